#pragma once
// The pieces of a one-line text that assistive technology walks through: characters (grapheme
// clusters), words, sentences and the line. A text is cut into spans that cover it without gap
// or overlap (a word span is a word or the run of other characters between two words), and a
// query names the span at, before or after an offset. Every query answers at once, for every
// offset and every text, the empty one included.
#include <QString>

namespace TextBoundaries {

enum class Unit { Character, Word, Sentence, Line };

struct Span
{
    int start = -1;
    int end = -1;
    friend bool operator==(const Span&, const Span&) = default;
};

// An offset outside 0..size gives {-1, -1}. At the end of the text (offset == size) the span
// "at" it is the last word, sentence or line, and an empty character span {size, size}; where
// nothing lies before or after, the answer is an empty span at the start or end of the text.
[[nodiscard]] Span at(const QString& text, Unit unit, int offset);
[[nodiscard]] Span before(const QString& text, Unit unit, int offset);
[[nodiscard]] Span after(const QString& text, Unit unit, int offset);

} // namespace TextBoundaries
