// Writing the screenshot: the format its file name chooses, a regular file replaced whole, and
// pipes and devices written through rather than replaced by a file.
#include "Screenshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A small picture in two colours that every format keeps apart.
QImage picture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixelColor(x, y, QColor(20, 40, 220));
    return image;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t fileType(const QString& path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & S_IFMT;
}

ino_t inode(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// A device node of our own in a temporary folder, so that a fault here can never replace a
// system one. Only root may make them, and a character device must open as well: a container may
// refuse the device, or have its temporary folder on a file system mounted without devices.
bool makeNode(const QString& path, mode_t type, unsigned major, unsigned minor)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mknod(name.constData(), type | 0600, makedev(major, minor)) != 0)
        return false;
    if (type != S_IFCHR)
        return true;
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        ::unlink(name.constData());
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace

class tst_Screenshot : public QObject
{
    Q_OBJECT

private slots:
    void formatFollowsSuffix_data();
    void formatFollowsSuffix();
    void replacesRegularFileWhole();
    void writesThroughSymlinkToItsTarget();
    void writesThroughFifo();
    void writesThroughCharacterDevice();
    void reportsDeviceWriteFailure();
    void refusesBlockDevice();
    void reportsWhyPartOfThePictureDidNotFit();
    void reportsUnwritablePaths_data();
    void reportsUnwritablePaths();
};

void tst_Screenshot::formatFollowsSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic"); // how files of the format begin

    QTest::newRow("png") << "shot.png" << QByteArray("\x89PNG\r\n\x1a\n");
    QTest::newRow("no suffix is PNG") << "shot" << QByteArray("\x89PNG\r\n\x1a\n");
    QTest::newRow("jpg") << "shot.jpg" << QByteArray("\xff\xd8\xff");
    QTest::newRow("JPEG") << "shot.JPEG" << QByteArray("\xff\xd8\xff");
    QTest::newRow("bmp") << "shot.bmp" << QByteArray("BM");
    QTest::newRow("ppm") << "shot.ppm" << QByteArray("P6");
}

void tst_Screenshot::formatFollowsSuffix()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray format = Screenshot::formatFor(path);
    QVERIFY(!format.isEmpty());
    QCOMPARE(Screenshot::write(picture(), path, format), QString());

    QVERIFY2(contents(path).startsWith(magic), contents(path).left(8).toHex().constData());
    const QImage back(path);
    QCOMPARE(back.size(), QSize(40, 30));
    // JPEG is lossy: near enough, on both halves.
    for (const auto& [at, colour] : {std::pair{QPoint(20, 5), QColor(20, 40, 220)},
                                     std::pair{QPoint(20, 25), QColor(200, 40, 40)}}) {
        const QColor got = back.pixelColor(at);
        QVERIFY2(qAbs(got.red() - colour.red()) < 24 && qAbs(got.green() - colour.green()) < 24 &&
                     qAbs(got.blue() - colour.blue()) < 24,
                 qPrintable(got.name()));
    }
}

void tst_Screenshot::replacesRegularFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shot.png"_s);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    const ino_t before = inode(path);
    QCOMPARE(Screenshot::write(picture(), path, "png"), QString());
    QVERIFY(contents(path).startsWith("\x89PNG"));
    QCOMPARE(QImage(path).size(), QSize(40, 30));
    // A new file renamed over the old one: a reader never sees half a picture.
    QVERIFY(inode(path) != before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"shot.png"_s});
}

void tst_Screenshot::writesThroughSymlinkToItsTarget()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target.png"_s);
    const QString link = dir.filePath(u"link.png"_s);
    QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(target, link));
    QCOMPARE(Screenshot::write(picture(), link, "png"), QString());
    QCOMPARE(fileType(link), mode_t(S_IFLNK));
    QVERIFY(contents(target).startsWith("\x89PNG"));
}

void tst_Screenshot::writesThroughFifo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pipe.png"_s);
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    // The reader is there first, as a shell's `cat pipe.png` would be; the small picture fits
    // in the pipe's buffer, so it is read once the writing is done.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);

    const QString error = Screenshot::write(picture(), path, "png");
    QByteArray received;
    char chunk[4096];
    for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) > 0;)
        received.append(chunk, n);
    ::close(reader);

    QCOMPARE(error, QString());
    QCOMPARE(fileType(path), mode_t(S_IFIFO));
    QVERIFY(received.startsWith("\x89PNG"));
    QCOMPARE(QImage::fromData(received).size(), QSize(40, 30));
}

void tst_Screenshot::writesThroughCharacterDevice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"null"_s);
    if (!makeNode(path, S_IFCHR, 1, 3)) // the null device
        QSKIP("cannot make or open device nodes here");
    QCOMPARE(Screenshot::write(picture(), path, "png"), QString());
    QCOMPARE(fileType(path), mode_t(S_IFCHR));
}

void tst_Screenshot::reportsDeviceWriteFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"full"_s);
    if (!makeNode(path, S_IFCHR, 1, 7)) // the full device: no write ever finds room
        QSKIP("cannot make or open device nodes here");
    const QString error = Screenshot::write(picture(), path, "png");
    QVERIFY2(error.contains(path) && error.contains(u"space"_s, Qt::CaseInsensitive),
             qPrintable(error));
    QCOMPARE(fileType(path), mode_t(S_IFCHR));
}

void tst_Screenshot::refusesBlockDevice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"disk"_s);
    if (!makeNode(path, S_IFBLK, 7, 255)) // a loop device
        QSKIP("cannot make device nodes here");
    const QString error = Screenshot::write(picture(), path, "png");
    QVERIFY2(error.contains(path) && error.contains(u"block device"_s), qPrintable(error));
    QCOMPARE(fileType(path), mode_t(S_IFBLK));
}

// A file that can take the start of the picture but not all of it, as on a disk that fills up
// part-way: the first write is cut short without an error, and the reason is only told by the
// next one. Here the limit is the process's file size limit instead of a full disk.
void tst_Screenshot::reportsWhyPartOfThePictureDidNotFit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shot.png"_s);
    struct rlimit before = {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    // Past the limit a write fails with EFBIG; ignored, the signal would end the test.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 64;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    const QString error = Screenshot::write(picture(), path, "png");
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(error, u"cannot write the screenshot to \""_s + path + u"\": "_s +
                        QString::fromLocal8Bit(std::strerror(EFBIG)));
    // Nothing is left: neither a part of a picture nor the file it was written into.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_Screenshot::reportsUnwritablePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << "missing/shot.png";
    QTest::newRow("a folder") << "folder";
}

void tst_Screenshot::reportsUnwritablePaths()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    const QString path = dir.filePath(name);
    const QString error = Screenshot::write(picture(), path, "png");
    QVERIFY2(error.startsWith(u"cannot write the screenshot to \""_s + path + u'"'),
             qPrintable(error));
    QVERIFY(!error.contains(u'\n'));
    QVERIFY(QFileInfo(dir.filePath(u"folder"_s)).isDir());
}

QTEST_GUILESS_MAIN(tst_Screenshot)
#include "tst_screenshot.moc"
