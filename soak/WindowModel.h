#pragma once
// What the soak program expects of the main window, and the checks of every view against it;
// the sizes come from the window's layout table. The colour state is the three scroll-bar
// positions; the model adds what the window keeps out of sight: the drag mark each pickable control
// must carry, and whether the hex box holds the user's own text. A broken expectation throws
// `Broken` with the action count.
#include "Main.h"

#include <QColor>
#include <QImage>
#include <QStringList>

#include <array>
#include <deque>
#include <stdexcept>

class ImageView;
class QScrollBar;

// Raised by a broken invariant; ends the run with the action history.
class Broken : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "(r, g, b)".
[[nodiscard]] QString describe(const QColor& colour);

class WindowModel
{
public:
    static constexpr std::size_t PickableCount = 5;

    WindowModel(TfrmMain& window, bool english);

    [[nodiscard]] TfrmMain& window() const { return w_; }
    [[nodiscard]] bool english() const { return english_; }
    [[nodiscard]] const std::array<QScrollBar*, 3>& bars() const { return bars_; }
    // The channel bars, then the horizontal and the vertical spectrum.
    [[nodiscard]] const std::array<ImageView*, PickableCount>& pickables() const
    {
        return pickables_;
    }

    // The colour the scroll bars hold.
    [[nodiscard]] QColor position() const;
    // What a pick at `at` on pickable control `i` must give: the colour shown at the nearest
    // pixel inside it.
    [[nodiscard]] QColor pickedAt(std::size_t i, QPoint at) const;

    // The drag mark each pickable control must carry (its Tag).
    std::array<int, PickableCount> tags{};
    // The hex box holds the user's text, not the colour's code, until the next refresh.
    bool hexEdited = false;
    qint64 actionsDone = 0;

    // Every view against the positions and the drag marks against `tags`.
    void checkInvariants() const;
    // Both spectra show the pictures of the current view (exact or web-safe).
    void checkSpectra() const;
    void expectColour(const QColor& expected, const QString& what) const;
    void expectRefreshes(int before, int count, const QString& what) const;
    [[noreturn]] void fail(const QString& what) const;

    // The last actions, shown beside a failure.
    void note(const QString& action);
    [[nodiscard]] QStringList history() const { return {history_.begin(), history_.end()}; }

private:
    void checkHexBox(const QColor& c) const;
    void checkLabels(const QColor& c) const;
    void checkChannelBars(const QColor& c) const;
    void checkSwatch(const QColor& c) const;

    TfrmMain& w_;
    bool english_;
    std::array<QString, 3> words_;
    std::array<QScrollBar*, 3> bars_{};
    std::array<ImageView*, PickableCount> pickables_{};
    // The spectra as they must look: [web-safe][horizontal, vertical].
    std::array<std::array<QImage, 2>, 2> spectra_;
    std::deque<QString> history_;
};
