#pragma once
// The standard streams of a program started with one of them closed ("tintwell --pick >&-").
// The lowest free file descriptor goes to whatever opens a file next: left closed, descriptor 1
// or 2 could become the X connection, and the colour or a warning would be written into it.
#include <QByteArrayView>
#include <QString>

namespace StandardStreams {

// Puts /dev/null on each of the descriptors 0, 1 and 2 that is closed. Each is opened for the
// direction it is not used in, so that writing to a standard output or error that was closed
// still fails (with "Bad file descriptor") as it did before, instead of vanishing unnoticed.
// Call it first thing, before anything can open a file.
void reopenClosed();

// Writes all of `text` to the standard output. Returns one error line with the system's
// reason (a closed output, a full disk), or nothing.
[[nodiscard]] QString writeOutput(QByteArrayView text);

// Writes "tintwell: ", `line` and a line end to the standard error.
void printError(const QString& line);

} // namespace StandardStreams
