#include "Screenshot.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace Screenshot {

namespace {

QString failure(const QString& path, const QString& why)
{
    const QString where =
        path == u"-" ? QStringLiteral("the standard output") : QStringLiteral("\"%1\"").arg(path);
    return QStringLiteral("cannot write the screenshot to %1: %2").arg(where, why);
}

// The picture is encoded in memory first: the format handlers would report a failed write in
// lines of their own, and a pipe's reader gets the picture in one piece. The file is unbuffered:
// a disk that fills up part-way takes part of a write without an error, and only the next write
// says why the rest does not fit.
QString writeTo(QFileDevice& file, const QByteArray& data, const QString& path)
{
    for (qsizetype done = 0; done < data.size();) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        if (written <= 0)
            return failure(path, file.errorString());
        done += written;
    }
    if (!file.flush())
        return failure(path, file.errorString());
    return {};
}

} // namespace

QByteArrayList writableFormats()
{
    QByteArrayList formats = QImageWriter::supportedImageFormats();
    for (QByteArray& format : formats)
        format = format.toLower();
    return formats;
}

QString suffixOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

QByteArray formatFor(const QString& path)
{
    const QString suffix = path == u"-" ? QString() : suffixOf(path);
    if (suffix.isEmpty())
        return QByteArrayLiteral("png");
    const QByteArray format = suffix.toUtf8();
    return writableFormats().contains(format) ? format : QByteArray();
}

QString write(const QImage& image, const QString& path, const QByteArray& format)
{
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (!writer.write(image))
            return failure(path, writer.errorString());
    }

    if (path == u"-") {
        QFile out;
        if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
            return failure(path, out.errorString());
        return writeTo(out, data, path);
    }

    struct stat status = {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &status) == 0;
    if (exists && S_ISBLK(status.st_mode))
        return failure(path, QStringLiteral("it is a disk (a block device), not a file"));
    if (exists && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        // A pipe, a terminal or another device that a file must not replace: written as it
        // stands.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered))
            return failure(path, file.errorString());
        return writeTo(file, data, path);
    }

    // A regular file, or none yet: the picture appears whole or not at all.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(path, file.errorString());
    if (const QString error = writeTo(file, data, path); !error.isEmpty()) {
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return failure(path, file.errorString());
    return {};
}

} // namespace Screenshot
