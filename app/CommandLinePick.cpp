/*
 * Runs one screen pick from the command line. A picker made for the desktop reports picked,
 * cancelled or failed, and each handler writes to the standard streams and ends the event loop
 * with exit code 0 or 1. The same Pattern formats both the printed line and the loupe's text. The
 * loupe callback is therefore installed before start() and cleared once exec() returns, while
 * `format` is still alive.
 */
#include "CommandLinePick.h"

#include "Application.h"
#include "ScreenPicking.h"
#include "StandardStreams.h"
#include "Texts.h"
#include "Toolz.h"

#include <cstdint>
#include <memory>

namespace CommandLinePick {

namespace {

// Narrows each 0-255 channel of the QRgb to a byte and drops alpha; the pattern writes the text.
QString formatted(const ColorFormat::Pattern& format, QRgb colour)
{
    return format.write({static_cast<std::uint8_t>(qRed(colour)),
                         static_cast<std::uint8_t>(qGreen(colour)),
                         static_cast<std::uint8_t>(qBlue(colour))});
}

} // namespace

int run(const ColorFormat::Pattern& format)
{
    const std::unique_ptr<ScreenPicking::ScreenColorPicker> picker = ScreenPicking::makePicker();
    QObject::connect(
        picker.get(), &ScreenPicking::ScreenColorPicker::picked, [&format](QRgb colour) {
            const QString code = formatted(format, colour);
            const QString error = StandardStreams::writeOutput((code + u'\n').toLocal8Bit());
            if (!error.isEmpty())
                StandardStreams::printError(error);
            // Only a failed write to the standard output turns a successful pick into exit code 1.
            Application::exit(error.isEmpty() ? 0 : 1);
        });
    QObject::connect(picker.get(), &ScreenPicking::ScreenColorPicker::cancelled, [] {
        StandardStreams::printError(Texts::text(Texts::PickNothing, Toolz::UseSwedish()));
        Application::exit(1);
    });
    QObject::connect(picker.get(), &ScreenPicking::ScreenColorPicker::failed,
                     [](ScreenPicking::PickFailure why) {
                         StandardStreams::printError(ScreenPicking::unavailableText(why));
                         Application::exit(1);
                     });
    // The loupe shows the colour under the pointer in the format that will be printed.
    ScreenPicking::setColourFormat([&format](QRgb colour) { return formatted(format, colour); });
    picker->start();
    const int code = Application::exec();
    // The callback captures `format` by reference, so it must not stay installed past this call.
    ScreenPicking::setColourFormat({});
    return code;
}

} // namespace CommandLinePick
