#include "AccessibleLineEdit.h"

#include "TextBoundaries.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace Accessibility {
namespace {

// A line edit's text for assistive technology, read through the line edit's public API: the hex
// box and Qt's own line edits (the colour dialog's HTML field, its spin boxes). Unlike Qt's own
// interface, which reports an empty attribute run at every offset (a reader that merges runs
// then loses the last character), one run covers the whole text: a line edit has a single font.
// Words and sentences come from TextBoundaries, which answers at every offset; the walk Qt's
// interface makes for them never ends on a text that starts with "#". A password box gives
// what it shows, its mask characters, as Qt's own interface does; a box without echo gives
// nothing.
class LineEditInterface : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface
{
public:
    explicit LineEditInterface(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !edit()->isReadOnly();
        state.readOnly = edit()->isReadOnly();
        state.selectableText = true;
        state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        QString value;
        if (type == QAccessible::Value)
            value = shown();
        if (value.isEmpty())
            value = QAccessibleWidget::text(type);
        if (value.isEmpty() && type == QAccessible::Description)
            value = edit()->placeholderText();
        return value;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + int(edit()->selectedText().size());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = shown();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        return piece(TextBoundaries::before, offset, type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        return piece(TextBoundaries::at, offset, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        return piece(TextBoundaries::after, offset, type, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        // A character lies at the advance of the text between the caret and it, from where the
        // caret stands: a text wider than the box scrolls, and only the caret's place tells by
        // how much.
        const QString all = shown();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics(edit()->font());
        const int caret = std::min(edit()->cursorPosition(), int(all.size()));
        const QRect caretRect = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int left = caretRect.left() + CaretRectMargin +
                         metrics.horizontalAdvance(all.left(offset)) -
                         metrics.horizontalAdvance(all.left(caret));
        const QRect contents = edit()->contentsRect().marginsRemoved(edit()->textMargins());
        const int top = contents.top() + (contents.height() - metrics.height()) / 2;
        const QRect local(left, top, metrics.horizontalAdvance(all.at(offset)), metrics.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = edit()->mapFromGlobal(point);
        if (!edit()->rect().contains(local))
            return -1;
        return edit()->cursorPositionAt(local);
    }
    void scrollToSubstring(int, int) override {}

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = count;
        return {};
    }

    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (edit()->isReadOnly())
            return;
        // Through the selection, as typing would: the undo history and the length limit hold.
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->insert(text);
    }

private:
    // How far left of the caret QLineEdit starts the rectangle it gives for it.
    static constexpr int CaretRectMargin = 5;

    using Query = TextBoundaries::Span (*)(const QString&, TextBoundaries::Unit, int);

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }

    // The text a reader may have: a password box's mask characters as it shows them, nothing of
    // a box without echo.
    QString shown() const
    {
        return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
    }

    QString piece(Query query, int offset, QAccessible::TextBoundaryType type, int* startOffset,
                  int* endOffset) const
    {
        const QString all = shown();
        // -1 is the end of the text, -2 the cursor (AT-SPI's conventions, as Qt passes them on).
        if (offset == -1)
            offset = int(all.size());
        else if (offset == -2)
            offset = std::min(cursorPosition(), int(all.size()));
        TextBoundaries::Span span;
        if (type == QAccessible::NoBoundary) {
            if (offset >= 0 && offset <= all.size())
                span = query == TextBoundaries::at ? TextBoundaries::Span{0, int(all.size())}
                                                   : TextBoundaries::Span{offset, offset};
        } else {
            const auto unit = type == QAccessible::CharBoundary   ? TextBoundaries::Unit::Character
                              : type == QAccessible::WordBoundary ? TextBoundaries::Unit::Word
                              : type == QAccessible::SentenceBoundary
                                  ? TextBoundaries::Unit::Sentence
                                  : TextBoundaries::Unit::Line;
            span = query(all, unit, offset);
        }
        *startOffset = span.start;
        *endOffset = span.end;
        return span.start < 0 ? QString() : all.mid(span.start, span.end - span.start);
    }
};
} // namespace

QAccessibleInterface* lineEditInterface(QLineEdit* edit)
{
    return new LineEditInterface(edit);
}

} // namespace Accessibility
