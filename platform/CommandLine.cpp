/*
 * Returns the argument list fixed by start-up or a test when there is one, else the running Qt
 * application's arguments without the program path; resetting goes back to the live ones.
 */
#include "CommandLine.h"

#include <QCoreApplication>

#include <optional>

namespace platform {
namespace {

std::optional<QStringList>& fixedArguments()
{
    static std::optional<QStringList> arguments;
    return arguments;
}

} // namespace

QStringList CommandLineArguments()
{
    if (const auto& fixed = fixedArguments())
        return *fixed;
    // Without a QCoreApplication there are no arguments to read, so the list is empty.
    if (!QCoreApplication::instance())
        return {};
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments;
}

void setCommandLineArguments(const QStringList& arguments)
{
    fixedArguments() = arguments;
}

void resetCommandLineArguments()
{
    fixedArguments().reset();
}

} // namespace platform
