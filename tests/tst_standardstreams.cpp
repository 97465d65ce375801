// The standard streams: every byte of the output reaches a slow reader on a pipe while signals
// interrupt the writes (short writes and EINTR), a write that fails says why, and closed
// standard streams are reopened on /dev/null for the direction they are not used in.
#include "StandardStreams.h"

#include <QFile>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void ignoreSignal(int) {}

// Standard output moved onto `fd` while it lives, and back after.
class StdoutOnto
{
public:
    explicit StdoutOnto(int fd) : saved_(::dup(STDOUT_FILENO)) { ::dup2(fd, STDOUT_FILENO); }
    ~StdoutOnto()
    {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    StdoutOnto(const StdoutOnto&) = delete;
    StdoutOnto& operator=(const StdoutOnto&) = delete;

private:
    int saved_;
};

// How many writes the calling thread has asked of the kernel so far (counted by the kernel,
// whether they wrote all, part or nothing), or -1 where the count cannot be read.
qint64 writesSoFar()
{
    QFile io(u"/proc/thread-self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("syscw:")) {
            bool ok = false;
            const qint64 count = line.mid(6).trimmed().toLongLong(&ok);
            return ok ? count : -1;
        }
    }
    return -1;
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

} // namespace

class tst_StandardStreams : public QObject
{
    Q_OBJECT

private slots:
    void slowReaderWithSignals_data();
    void slowReaderWithSignals();
    void failureSaysWhy();
    void reopensClosedStreams();
};

void tst_StandardStreams::slowReaderWithSignals_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<int>("chunk"); // what the reader takes at a time
    // The writer waits on the full pipe for hundreds of signals' time: some write is cut short.
    QTest::addColumn<bool>("interrupted");
    QTest::newRow("a screenshot's worth, small reads") << qsizetype(600 * 1024) << 512 << true;
    QTest::newRow("one pipe's worth and a byte") << qsizetype(64 * 1024 + 1) << 4096 << false;
    QTest::newRow("a colour code") << qsizetype(8) << 1 << false;
}

// A pipe holds 64 KiB: a longer write blocks until the reader has taken some. A signal that
// arrives meanwhile, with a handler installed without SA_RESTART, ends the write early: with
// part of the data written (a short write) or, when none was, with EINTR. Both must go on.
// Without signals a blocking write to a pipe returns only once all is written: a second write
// shows that a first one was cut short.
void tst_StandardStreams::slowReaderWithSignals()
{
    QFETCH(qsizetype, size);
    QFETCH(int, chunk);
    QFETCH(bool, interrupted);

    struct sigaction action = {};
    action.sa_handler = &ignoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: the write is interrupted
    struct sigaction previous = {};
    QCOMPARE(::sigaction(SIGUSR1, &action, &previous), 0);

    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    const QByteArray text = pattern(size);
    QByteArray received;
    std::atomic<bool> done = false;
    std::atomic<int> signalsSent = 0;

    std::thread reader([&] {
        char buffer[4096];
        while (true) {
            const ssize_t n = ::read(fds[0], buffer, std::size_t(chunk));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            received.append(buffer, n);
            // A slow reader: the writer waits on a full pipe most of the time.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    const pthread_t writer = ::pthread_self();
    std::thread interrupter([&] {
        while (!done) {
            ::pthread_kill(writer, SIGUSR1);
            ++signalsSent;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });

    // The signals are coming before the write starts.
    while (signalsSent == 0)
        std::this_thread::yield();
    QString error;
    qint64 writes = -1;
    {
        const StdoutOnto redirected(fds[1]);
        const qint64 before = writesSoFar();
        error = StandardStreams::writeOutput(text);
        const qint64 after = writesSoFar();
        if (before >= 0 && after >= 0)
            writes = after - before;
    }
    done = true;
    interrupter.join();
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    ::sigaction(SIGUSR1, &previous, nullptr);

    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(received.size(), text.size());
    QVERIFY(received == text);
    if (interrupted) {
        if (writes < 0)
            QSKIP("the kernel's count of this thread's writes cannot be read here");
        QVERIFY2(writes > 1, qPrintable(u"%1 write(s), none interrupted"_s.arg(writes)));
    }
}

void tst_StandardStreams::failureSaysWhy()
{
    // A standard output that was closed and reopened for reading, as reopenClosed leaves it.
    const int readOnly = ::open("/dev/null", O_RDONLY);
    QVERIFY(readOnly >= 0);
    QString error;
    {
        const StdoutOnto redirected(readOnly);
        error = StandardStreams::writeOutput("#336699\n");
    }
    ::close(readOnly);
    QCOMPARE(error, u"cannot write to the standard output: "_s + systemReason(EBADF));

    // A full disk.
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0)
        QSKIP("no /dev/full here");
    {
        const StdoutOnto redirected(full);
        error = StandardStreams::writeOutput("#336699\n");
    }
    ::close(full);
    QCOMPARE(error, u"cannot write to the standard output: "_s + systemReason(ENOSPC));
}

// In a child process, whose standard streams may be closed without harm to the test's output.
void tst_StandardStreams::reopensClosedStreams()
{
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
        StandardStreams::reopenClosed();
        int failures = 0;
        for (int fd = 0; fd <= 2; ++fd) {
            if (::fcntl(fd, F_GETFD) == -1)
                failures |= 1;
        }
        // The outputs are open for reading only, the input for writing only: using them in their
        // own direction still fails, as on a closed stream.
        char byte = 0;
        if (::write(STDOUT_FILENO, "x", 1) != -1 || errno != EBADF)
            failures |= 2;
        if (::write(STDERR_FILENO, "x", 1) != -1 || errno != EBADF)
            failures |= 4;
        if (::read(STDIN_FILENO, &byte, 1) != -1 || errno != EBADF)
            failures |= 8;
        // The next file opened does not land on a standard stream.
        const int next = ::open("/dev/null", O_RDONLY);
        if (next <= 2)
            failures |= 16;
        ::_exit(failures);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(tst_StandardStreams)
#include "tst_standardstreams.moc"
