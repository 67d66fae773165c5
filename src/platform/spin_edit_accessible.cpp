/*
 * Answers a screen reader's queries by asking the SpinEdit afresh each time; no text, caret or
 * selection is cached here, so nothing can fall out of step with the field. Text edits pass
 * through replaceText to the field's own method of that name, which applies its length bound and
 * read-only rule, while setCurrentValue sets the text directly. Character geometry is worked out
 * relative to the caret, and hit testing is built on that geometry.
 */
#include "platform/spin_edit_accessible.h"

#include "platform/spin_edit.h"

#include <cstdint>
#include <limits>

namespace platform {

SpinEditAccessible::SpinEditAccessible(SpinEdit* edit)
    : QAccessibleWidget(edit, QAccessible::SpinBox) {}

SpinEdit* SpinEditAccessible::edit() const {
    // The cast holds because the constructor takes nothing but a SpinEdit.
    return static_cast<SpinEdit*>(widget());
}

QAccessible::State SpinEditAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !edit()->isReadOnly();
    state.readOnly = edit()->isReadOnly();
    state.selectableText = true;
    return state;
}

QString SpinEditAccessible::text(QAccessible::Text t) const {
    // The raw text, even when it is no number; currentValue gives the parsed integer.
    if (t == QAccessible::Value) {
        return edit()->text();
    }
    return QAccessibleWidget::text(t);
}

// Each interface is a separate base class at its own address within the object, so the pointer
// must be cast to that base before it becomes void*.
void* SpinEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

void SpinEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex == 0 && edit()->hasSelectedText()) {
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
}

int SpinEditAccessible::selectionCount() const {
    return edit()->hasSelectedText() ? 1 : 0;
}

void SpinEditAccessible::addSelection(int startOffset, int endOffset) {
    // The field has a single selection, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void SpinEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        edit()->deselect();
    }
}

void SpinEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        // The line edit wants a length, not an end: offsets 2 to 5 become start 2, length 3.
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
}

int SpinEditAccessible::cursorPosition() const {
    return edit()->cursorPosition();
}

void SpinEditAccessible::setCursorPosition(int position) {
    edit()->setCursorPosition(position);
}

QString SpinEditAccessible::text(int startOffset, int endOffset) const {
    return edit()->text().mid(startOffset, endOffset - startOffset);
}

int SpinEditAccessible::characterCount() const {
    return static_cast<int>(edit()->text().size());
}

// Measured from the caret, which the line edit places with its scrolling and
// alignment already applied.
QRect SpinEditAccessible::characterRect(int offset) const {
    const QString text = edit()->text();
    if (offset < 0 || offset >= text.size()) {
        return {};
    }
    const QFontMetrics metrics = edit()->fontMetrics();
    const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretX = caret.center().x();
    // With the caret at 3 and offset 1, this is the caret's x plus the width of one character
    // minus that of three, so the result lies two characters left of the caret.
    const int left = caretX + metrics.horizontalAdvance(text.left(offset)) -
                     metrics.horizontalAdvance(text.left(edit()->cursorPosition()));
    const QRect local(left, caret.top(), metrics.horizontalAdvance(text.at(offset)),
                      caret.height());
    return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
}

int SpinEditAccessible::offsetAtPoint(const QPoint& point) const {
    // Stops at the first hit. The point is in screen coordinates, as characterRect's result is; -1
    // means that no character lies there.
    for (int offset = 0; offset < characterCount(); ++offset) {
        if (characterRect(offset).contains(point)) {
            return offset;
        }
    }
    return -1;
}

void SpinEditAccessible::scrollToSubstring(int startIndex, int) {
    // The line edit scrolls to keep its caret visible, so moving the caret brings the start into
    // view; it also drops the selection.
    edit()->setCursorPosition(startIndex);
}

// One run of default attributes over the whole text: a reader that splits
// the text at attribute runs then reads it in one piece.
QString SpinEditAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// A negative offset, as the -1 readers pass, means the end of the text; the
// field clamps any other offset to the text.
void SpinEditAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, {});
}

void SpinEditAccessible::insertText(int offset, const QString& text) {
    // Resolved before the call: -1 passed on as both ends would run from 0 to the end and replace
    // the whole text.
    const int at = offset < 0 ? characterCount() : offset;
    replaceText(at, at, text);
}

void SpinEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // Only the end is resolved here; the field clamps a negative start to 0.
    const qsizetype end = endOffset < 0 ? edit()->text().size() : endOffset;
    edit()->replaceText(startOffset, end, text);
}

QVariant SpinEditAccessible::currentValue() const {
    // Text that is no number and a number beyond 32 bits both read as 0.
    return edit()->checkedValue().value_or(0);
}

void SpinEditAccessible::setCurrentValue(const QVariant& value) {
    edit()->setText(QString::number(value.toLongLong()));
}

QVariant SpinEditAccessible::maximumValue() const {
    return std::numeric_limits<std::int32_t>::max();
}

QVariant SpinEditAccessible::minimumValue() const {
    return std::numeric_limits<std::int32_t>::min();
}

QVariant SpinEditAccessible::minimumStepSize() const {
    return 1;
}

} // namespace platform
