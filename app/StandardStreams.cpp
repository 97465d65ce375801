#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace StandardStreams {

void reopenClosed()
{
    // The standard input is only read, the outputs only written.
    constexpr int unusedDirection[] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is `fd` itself, since those below it are open by now.
        const int opened = ::open("/dev/null", unusedDirection[fd]);
        if (opened != fd && opened >= 0) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

QString writeOutput(QByteArrayView text)
{
    const char* data = text.data();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const QString why = written < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                            : QStringLiteral("it takes no more data");
            return QStringLiteral("cannot write to the standard output: %1").arg(why);
        }
        data += written;
        left -= written;
    }
    return {};
}

void printError(const QString& line)
{
    std::fprintf(stderr, "tintwell: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

} // namespace StandardStreams
