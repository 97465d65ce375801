/*
 * Holds the title in a function-local static, created on first use and empty until set.
 */
#include "ApplicationTitle.h"

namespace platform {
namespace {

QString& title()
{
    static QString value;
    return value;
}

} // namespace

QString ApplicationTitle()
{
    return title();
}

void setApplicationTitle(const QString& value)
{
    title() = value;
}

} // namespace platform
