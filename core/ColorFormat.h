#pragma once
// Colour codes in the formats people paste: one writer and one reader, used by the menus, the
// clipboard, the loupe and the command line alike.
//
// Every number is rounded to the nearest integer, an exact half away from zero, with the hue in
// 0..359; the 0..1 floats to three decimals. The arithmetic is done on integers, so exact halves
// round the same way on every machine.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ColorFormat {

struct Rgb
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class Format { Hex, HexBare, Rgb, Hsl, Hsv, Cmyk, Float, Int };

inline constexpr std::array<Format, 8> Formats = {Format::Hex,   Format::HexBare, Format::Rgb,
                                                  Format::Hsl,   Format::Hsv,     Format::Cmyk,
                                                  Format::Float, Format::Int};

// The short name the command line uses: "hex", "hex-bare", "rgb", ...
[[nodiscard]] QString nameOf(Format format);

// "#3366CC", "3366CC", "rgb(51, 102, 204)", "hsl(220, 60%, 50%)", "hsv(220, 75%, 80%)",
// "cmyk(75%, 50%, 0%, 20%)", "0.200, 0.400, 0.800", "0x3366CC".
[[nodiscard]] QString write(Format format, Rgb colour);

// How far, in steps of 0..255, a channel may move when a colour is written in `format` and read
// back: 0 for the exact formats; whole degrees and percentages cannot tell every colour apart,
// and these are the largest moves over all 16,777,216 colours (hsl 5, hsv 3, cmyk 2).
[[nodiscard]] constexpr int roundTripSteps(Format format)
{
    switch (format) {
    case Format::Hsl:
        return 5;
    case Format::Hsv:
        return 3;
    case Format::Cmyk:
        return 2;
    default:
        return 0;
    }
}

// The CSS name of exactly this colour ("rebeccapurple"); where two names share a colour (aqua
// and cyan, gray and grey), the first in alphabetical order. Empty when there is none.
[[nodiscard]] QString cssName(Rgb colour);

// The colour in every format, in the order of `Formats`, then its CSS name when it has one.
[[nodiscard]] QStringList choices(Rgb colour);

enum class ReadError { None, NotAColour, Transparent };

struct ReadResult
{
    std::optional<Rgb> colour;
    ReadError error = ReadError::NotAColour;
};

// Reads every format `write` writes, with any spacing and letter case, plus the CSS forms
// without commas ("rgb(51 102 204)", "hsl(220deg 60% 50%)"), "rgba()"/"hsla()", percentages in
// rgb(), "#rgb", a hex code without "#", "0x" with one to six digits, and the CSS colour names;
// white space around the code is ignored. A colour that is not fully opaque ("#RRGGBBAA",
// "rgb(... / 0.5)", "transparent") is refused as Transparent; an opacity of exactly 1 (or 100%,
// or FF) is accepted. Numbers out of their range are refused, except the hue, which turns.
[[nodiscard]] ReadResult read(QStringView text);

// At most `length` characters of `text` for a message, on one line: runs of white space and
// control characters become one blank, and a cut ends in "…".
[[nodiscard]] QString excerpt(QStringView text, qsizetype length = 40);

// `text` between double quotes for a message on a terminal, exactly as it was typed, spaces and
// all, on one line: a control or formatting character (a line break, an escape, a bidirectional
// override) is written as an escape such as \n or \u{202E}, and a text longer than `length`
// characters ends in "…" after the quote.
[[nodiscard]] QString quoted(QStringView text, qsizetype length = 60);

// The hex form that `read` takes `text` for ("#RRGGBBAA", "#RGB"...), or empty when it reads
// it as anything else: a message can say that "16777215" was read as a hex code.
[[nodiscard]] QString hexFormOf(QStringView text);

// What --format takes: the name of a format, or a template in which {hex} {r} {g} {b} {h} {s}
// {l} {v} {sv} {c} {m} {y} {k} {rf} {gf} {bf} stand for the colour's numbers ({s} is the
// saturation of hsl(), {sv} that of hsv()) and "{{" and "}}" for braces; a lone "}" is an error.
// A text without braces is a name, white space around it ignored.
class Pattern
{
public:
    // The hex format.
    Pattern();
    explicit Pattern(Format format);

    // The pattern the text describes, or nothing with `error` set to one line saying why.
    [[nodiscard]] static std::optional<Pattern> fromText(QStringView text, QString* error);

    [[nodiscard]] QString write(Rgb colour) const;

private:
    enum class Field {
        Literal,
        WholeFormat,
        Hex,
        Red,
        Green,
        Blue,
        Hue,
        HslSaturation,
        Lightness,
        Value,
        HsvSaturation,
        Cyan,
        Magenta,
        Yellow,
        Black,
        RedFloat,
        GreenFloat,
        BlueFloat
    };
    struct Piece
    {
        Field field = Field::Literal;
        QString literal;
        Format format = Format::Hex;
    };
    std::vector<Piece> pieces_;
};

} // namespace ColorFormat
