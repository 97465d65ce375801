#pragma once
// Where every control of the main window lies, in logical pixels of the client area below the
// menu bar. The window places its controls from this table, and the tests, the benchmarks and
// the end-to-end scripts (through tests/print_layout) read it from here, so the layout is
// written down once.
//
// Only Qt Core types: the colour core's tests read the table without linking any widget code.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <string_view>

namespace MainLayout {

inline constexpr QSize Client{377, 449};

// A control's name (its field in the window) and its rectangle. A label sizes itself to its
// caption: only its top-left corner is fixed, and its height is at least the one given here.
struct Place
{
    std::string_view name;
    QRect bounds;
    bool sizesItself = false;

    [[nodiscard]] constexpr int width() const { return bounds.width(); }
    [[nodiscard]] constexpr int height() const { return bounds.height(); }
    [[nodiscard]] constexpr QSize size() const { return bounds.size(); }
    [[nodiscard]] constexpr QPoint topLeft() const { return bounds.topLeft(); }
};

inline constexpr int LabelHeight = 13;

inline constexpr Place lblR{"lblR", {24, 24, 0, LabelHeight}, true};
inline constexpr Place sbR{"sbR", {24, 40, 281, 17}};
inline constexpr Place pbR{"pbR", {25, 64, 279, 24}};
inline constexpr Place lblG{"lblG", {24, 96, 0, LabelHeight}, true};
inline constexpr Place sbG{"sbG", {24, 112, 281, 17}};
inline constexpr Place pbG{"pbG", {25, 136, 279, 24}};
inline constexpr Place lblB{"lblB", {24, 168, 0, LabelHeight}, true};
inline constexpr Place sbB{"sbB", {24, 184, 281, 17}};
inline constexpr Place pbB{"pbB", {25, 208, 279, 24}};
inline constexpr Place lblHexValue{"lblHexValue", {24, 248, 0, LabelHeight}, true};
inline constexpr Place txtHexValue{"txtHexValue", {24, 264, 281, 23}};
inline constexpr Place btnColorPicker{"btnColorPicker", {72, 304, 113, 33}};
inline constexpr Place btnWebSafe{"btnWebSafe", {192, 304, 113, 33}};
inline constexpr Place pbColor{"pbColor", {26, 306, 24, 24}};
inline constexpr Place btnDarker{"btnDarker", {72, 344, 113, 33}};
inline constexpr Place btnLighter{"btnLighter", {192, 344, 113, 33}};
inline constexpr Place ImageSpectrum1{"ImageSpectrum1", {26, 392, 276, 32}};
inline constexpr Place ImageSpectrum2{"ImageSpectrum2", {320, 41, 32, 383}};

// Every control, top to bottom.
inline constexpr std::array Controls{lblR,
                                     sbR,
                                     pbR,
                                     lblG,
                                     sbG,
                                     pbG,
                                     lblB,
                                     sbB,
                                     pbB,
                                     lblHexValue,
                                     txtHexValue,
                                     btnColorPicker,
                                     btnWebSafe,
                                     pbColor,
                                     btnDarker,
                                     btnLighter,
                                     ImageSpectrum1,
                                     ImageSpectrum2};

// The controls a colour is picked from with the pointer, in the order of the window's list.
inline constexpr std::array Pickable{pbR, pbG, pbB, ImageSpectrum1, ImageSpectrum2};

// The controls drawn with a black frame and a sunken bevel around them.
inline constexpr std::array Framed{pbR, pbG, pbB, pbColor, ImageSpectrum1, ImageSpectrum2};

// The etched lines between the groups of controls: from `left` up to, not including, `right`,
// the dark line on row `y` and the light one below it.
struct Separator
{
    int left;
    int y;
    int right;
};

inline constexpr std::array Separators{Separator{24, 240, 304}, Separator{24, 296, 304},
                                       Separator{24, 384, 304}};

} // namespace MainLayout
