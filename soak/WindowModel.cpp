/*
 * Checks the main window's views against the colour its three scroll bars hold, computing each
 * expectation apart from the window's own reads. Pixels are read straight from the images, labels
 * are built from the language's channel words, and the spectra are compared with pictures made
 * once in the constructor for both views. After each action the caller updates tags and hexEdited
 * and calls checkInvariants. Every broken expectation throws Broken, prefixed with actionsDone,
 * and note keeps the last 25 action lines for the failure report.
 */
#include "WindowModel.h"

#include "FormToolz.h"
#include "ImageControl.h"
#include "MainLayout.h"
#include "PaintBox.h"
#include "Toolz.h"
#include "WindowTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

namespace {

// The colour of an image's pixel, read from the image itself: the expectations must not come
// from the window's own pixel read, which the picks use.
QColor colourAt(const QImage& image, int x, int y)
{
    const QRgb rgb = image.pixel(x, y);
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// Where the pickable controls lie, in the order of WindowModel::pickables().
constexpr std::array<MainLayout::Place, WindowModel::PickableCount> PickablePlaces = {
    MainLayout::pbR, MainLayout::pbG, MainLayout::pbB, MainLayout::ImageSpectrum1,
    MainLayout::ImageSpectrum2};

// Each pickable is either a channel PaintBox or a spectrum ImageControl, so the static_cast after
// the failed qobject_cast covers the spectra.
const QImage& shownImage(const ImageView* control)
{
    if (const auto* box = qobject_cast<const PaintBox*>(control))
        return box->image();
    return static_cast<const ImageControl*>(control)->picture();
}

// Channels are 0 to 255, so the narrowing to uint8 keeps the value.
int webSafe(int v)
{
    return FormToolz::WebSafeChannel(static_cast<std::uint8_t>(v));
}

} // namespace

QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

WindowModel::WindowModel(TfrmMain& window, bool english) : w_(window), english_(english)
{
    // The labels are expected to use these words, so `english` must match the language the window
    // was shown in.
    words_ = english_
                 ? std::array<QString, 3>{QStringLiteral("Red"), QStringLiteral("Green"),
                                          QStringLiteral("Blue")}
                 : std::array<QString, 3>{QString::fromUtf16(u"Röd"), QString::fromUtf16(u"Grön"),
                                          QString::fromUtf16(u"Blå")};
    bars_ = {w_.sbR, w_.sbG, w_.sbB};
    pickables_ = {w_.pbR, w_.pbG, w_.pbB, w_.ImageSpectrum1, w_.ImageSpectrum2};
    // Builds the spectra for the exact view (false) and the web-safe view (true), indexed by the
    // bool. An empty optional from CreateSpectrumBitmap becomes a null image.
    for (const bool safe : {false, true}) {
        spectra_[safe][0] =
            FormToolz::CreateSpectrumBitmap(MainLayout::ImageSpectrum1.width(),
                                            MainLayout::ImageSpectrum1.height(), false, safe)
                .value_or(QImage());
        spectra_[safe][1] =
            FormToolz::CreateSpectrumBitmap(MainLayout::ImageSpectrum2.width(),
                                            MainLayout::ImageSpectrum2.height(), true, safe)
                .value_or(QImage());
    }
}

QColor WindowModel::position() const
{
    return WindowTestSupport::colourOf(w_);
}

// Clamps to the control's layout size, so a point outside it reads the nearest edge pixel. On a
// control 20 wide and 256 high, (-5, 300) reads (0, 255). The result is black when the clamped
// pixel lies outside the shown image, as with a null image.
QColor WindowModel::pickedAt(std::size_t i, QPoint at) const
{
    const QSize size = PickablePlaces[i].size();
    const int x = std::clamp(at.x(), 0, size.width() - 1);
    const int y = std::clamp(at.y(), 0, size.height() - 1);
    const QImage& image = shownImage(pickables_[i]);
    return image.valid(x, y) ? colourAt(image, x, y) : QColor(Qt::black);
}

void WindowModel::checkInvariants() const
{
    // RefreshBlocked must be false between actions.
    if (RefreshBlocked)
        fail(QStringLiteral("RefreshBlocked left set"));
    const QColor c = position();
    for (const int v : {c.red(), c.green(), c.blue()}) {
        if (v < 0 || v > 255)
            fail(QStringLiteral("position %1 out of range").arg(v));
    }
    checkHexBox(c);
    checkLabels(c);
    checkChannelBars(c);
    checkSwatch(c);
    // tags is kept in pickables() order, so tags[i] is the drag mark that pickable i must carry.
    for (std::size_t i = 0; i < pickables_.size(); ++i) {
        if (pickables_[i]->Tag != tags[i])
            fail(QStringLiteral("drag mark of control %1 is %2, expected %3")
                     .arg(i)
                     .arg(pickables_[i]->Tag)
                     .arg(tags[i]));
    }
}

void WindowModel::checkHexBox(const QColor& c) const
{
    // The range check above guarantees that each channel fits the uint8 casts unchanged.
    const QString code = Toolz::WriteHexCode(static_cast<std::uint8_t>(c.red()),
                                             static_cast<std::uint8_t>(c.green()),
                                             static_cast<std::uint8_t>(c.blue()));
    const QString text = w_.txtHexValue->text();
    // The box never holds more than 7 characters, even while typing. While hexEdited is set any
    // such text passes; otherwise the text must equal the code of the current colour.
    if (text.size() > 7)
        fail(QStringLiteral("hex box holds %1 characters").arg(text.size()));
    if (!hexEdited && text != code)
        fail(QStringLiteral("hex box reads \"%1\", the colour is %2").arg(text, code));
}

void WindowModel::checkLabels(const QColor& c) const
{
    const std::array<QLabel*, 3> labels = {w_.lblR, w_.lblG, w_.lblB};
    const std::array<int, 3> values = {c.red(), c.green(), c.blue()};
    for (std::size_t i = 0; i < 3; ++i) {
        const QString expected = QStringLiteral("&%1: (%2)").arg(words_[i]).arg(values[i]);
        if (labels[i]->text() != expected)
            fail(QStringLiteral("label reads \"%1\", expected \"%2\"")
                     .arg(labels[i]->text(), expected));
    }
}

// Each bar runs from its channel at 0 to its channel at 255, the other two channels as they are
// (web-safe rounded in the web-safe view).
void WindowModel::checkChannelBars(const QColor& c) const
{
    // In the web-safe view the two fixed channels are rounded, but the varied channel's ends stay
    // exactly 0 and 255. For (10, 200, 30) in the exact view, the red bar's rows must run from (0,
    // 200, 30) to (255, 200, 30).
    const auto ws = [](int v) { return WebSafeView ? webSafe(v) : v; };
    const std::array<PaintBox*, 3> boxes = {w_.pbR, w_.pbG, w_.pbB};
    for (std::size_t i = 0; i < 3; ++i) {
        std::array<int, 3> first = {ws(c.red()), ws(c.green()), ws(c.blue())};
        std::array<int, 3> last = first;
        first[i] = 0;
        last[i] = 255;
        const QColor from(first[0], first[1], first[2]);
        const QColor to(last[0], last[1], last[2]);
        const QImage& bar = boxes[i]->image();
        if (bar.size() != PickablePlaces[i].size())
            fail(QStringLiteral("channel bar %1 image is %2 x %3")
                     .arg(i)
                     .arg(bar.width())
                     .arg(bar.height()));
        // Only the first and last column of each row are compared, not the gradient between them.
        for (int y = 0; y < bar.height(); ++y) {
            const QColor left = colourAt(bar, 0, y);
            const QColor right = colourAt(bar, bar.width() - 1, y);
            if (left != from || right != to)
                fail(QStringLiteral("channel bar %1 row %2 runs %3 to %4, expected %5 to %6")
                         .arg(i)
                         .arg(y)
                         .arg(describe(left), describe(right), describe(from), describe(to)));
        }
    }
}

void WindowModel::checkSwatch(const QColor& c) const
{
    const QImage& swatch = w_.pbColor->image();
    if (swatch.size() != MainLayout::pbColor.size())
        fail(QStringLiteral("swatch image has the wrong size"));
    // Every pixel must equal the colour exactly, with no tolerance.
    for (int y = 0; y < swatch.height(); ++y) {
        for (int x = 0; x < swatch.width(); ++x) {
            if (colourAt(swatch, x, y) != c)
                fail(QStringLiteral("swatch pixel (%1, %2) is %3, the colour is %4")
                         .arg(x)
                         .arg(y)
                         .arg(describe(colourAt(swatch, x, y)), describe(c)));
        }
    }
}

void WindowModel::checkSpectra() const
{
    // WebSafeView, used as 0 or 1, selects the row of spectra_ to compare against.
    if (w_.ImageSpectrum1->picture() != spectra_[WebSafeView][0] ||
        w_.ImageSpectrum2->picture() != spectra_[WebSafeView][1])
        fail(QStringLiteral("spectra do not show the %1 pictures")
                 .arg(WebSafeView ? QStringLiteral("web-safe") : QStringLiteral("exact")));
}

void WindowModel::expectColour(const QColor& expected, const QString& what) const
{
    if (position() != expected)
        fail(QStringLiteral("%1: colour %2, expected %3")
                 .arg(what, describe(position()), describe(expected)));
}

void WindowModel::expectRefreshes(int before, int count, const QString& what) const
{
    // `before` is the refresh count the caller read before the action, and the difference must
    // equal `count` exactly.
    if (w_.refreshCount() - before != count)
        fail(QStringLiteral("%1: %2 refreshes, expected %3")
                 .arg(what)
                 .arg(w_.refreshCount() - before)
                 .arg(count));
}

void WindowModel::fail(const QString& what) const
{
    // std::runtime_error copies the message, so the temporary buffer behind qPrintable may end
    // with this statement.
    throw Broken(qPrintable(QStringLiteral("after action #%1: %2").arg(actionsDone).arg(what)));
}

void WindowModel::note(const QString& action)
{
    // Only the 25 most recent entries are kept, and the oldest is dropped first.
    history_.push_back(QStringLiteral("#%1 %2").arg(actionsDone).arg(action));
    if (history_.size() > 25)
        history_.pop_front();
}
