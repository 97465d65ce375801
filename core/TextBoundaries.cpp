#include "TextBoundaries.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace TextBoundaries {
namespace {

// The offsets where the text is cut into spans of `unit`, ascending, 0 and the size included.
QList<int> cuts(const QString& text, Unit unit)
{
    const int size = int(text.size());
    QList<int> found{0};
    if (unit != Unit::Line && size > 0) {
        const auto type = unit == Unit::Character ? QTextBoundaryFinder::Grapheme
                          : unit == Unit::Word    ? QTextBoundaryFinder::Word
                                                  : QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(type, text);
        // Each step moves forward or gives -1, so the walk ends after at most size steps.
        for (int position = finder.toNextBoundary(); position > 0 && position < size;
             position = finder.toNextBoundary()) {
            // A word span ends only where a word starts or ends, not at every break.
            if (unit == Unit::Word &&
                !(finder.boundaryReasons() &
                  (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)))
                continue;
            if (position > found.last())
                found.append(position);
        }
    }
    if (size > 0)
        found.append(size);
    return found;
}

struct Located
{
    QList<int> cuts;
    int index = 0; // of the span the offset lies in; spanCount() at the end of a character walk
    [[nodiscard]] int spanCount() const { return int(cuts.size()) - 1; }
    [[nodiscard]] Span span(int i) const
    {
        if (i < 0)
            return {0, 0};
        if (i >= spanCount())
            return {cuts.last(), cuts.last()};
        return {cuts.at(i), cuts.at(i + 1)};
    }
};

Located locate(const QString& text, Unit unit, int offset)
{
    Located where{cuts(text, unit)};
    const int count = where.spanCount();
    if (offset >= int(text.size()))
        where.index = unit == Unit::Character ? count : std::max(count - 1, 0);
    else
        where.index = int(std::upper_bound(where.cuts.cbegin(), where.cuts.cend(), offset) -
                          where.cuts.cbegin()) -
                      1;
    return where;
}

bool outside(const QString& text, int offset)
{
    return offset < 0 || offset > text.size();
}

} // namespace

Span at(const QString& text, Unit unit, int offset)
{
    if (outside(text, offset))
        return {};
    const Located where = locate(text, unit, offset);
    return where.span(where.index);
}

Span before(const QString& text, Unit unit, int offset)
{
    if (outside(text, offset))
        return {};
    const Located where = locate(text, unit, offset);
    return where.span(where.index - 1);
}

Span after(const QString& text, Unit unit, int offset)
{
    if (outside(text, offset))
        return {};
    const Located where = locate(text, unit, offset);
    return where.span(where.index + 1);
}

} // namespace TextBoundaries
