// An integer field with two small spin buttons inside its right edge. The
// field is the line edit itself, so text, selection and accessibility are
// the native ones; this class only filters what is typed and adds stepping.
#pragma once

#include <QClipboard>
#include <QLineEdit>

#include <cstdint>
#include <optional>

class QKeyEvent;
class QToolButton;

namespace platform {

class SpinEdit : public QLineEdit {
    Q_OBJECT
    // Most characters that can be typed; 0 means no limit. No limit applies
    // to pasted text.
    Q_PROPERTY(int typingLimit READ typingLimit WRITE setTypingLimit)

public:
    explicit SpinEdit(QWidget* parent = nullptr);
    ~SpinEdit() override;

    int typingLimit() const { return typingLimit_; }
    void setTypingLimit(int limit) { typingLimit_ = limit; }

    // The text read as an integer: 0 for text that is no number, nothing for
    // a well-formed number beyond 32 bits.
    std::optional<std::int32_t> checkedValue() const;

    // Adds `steps` to the value, as the Up key does. Nothing is clamped.
    void stepBy(int steps);

    // Pastes the clipboard (Ctrl+V, Shift+Insert, the context menu) or the
    // selection (a middle click).
    void pasteText(QClipboard::Mode mode = QClipboard::Clipboard);

    // Replaces the characters from `start` up to `end` by `inserted` as a
    // paste over them would: unfiltered, within the field's bounds (false,
    // with the bell, when the text would grow too long), undoable unless
    // large. Offsets are clamped to the text; a reversed range, or a
    // read-only field, changes nothing and returns false.
    bool replaceText(qsizetype start, qsizetype end, const QString& inserted);

    // What refused input rings: the system beep, or another bell that a
    // test listens to. Returns the bell it replaces.
    using Bell = void (*)();
    static Bell setBell(Bell bell);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isTypeable(const QString& typed) const;
    bool fitsTypingLimit(const QString& typed) const;
    bool acceptsTyped(const QString& typed) const;
    void refuse();
    // Replaces text as the user's edits do, within the field's bounds; false,
    // with the bell, when the result would be too long.
    bool replaceSelection(const QString& inserted);
    bool replaceRange(qsizetype start, qsizetype length, const QString& inserted);
    // Edits by a key that removes or replaces more than the undo history
    // takes; true when the key has been dealt with.
    bool editsLargeSelection(const QKeyEvent& event);
    QToolButton* addSpinButton(Qt::ArrowType arrow, int steps);
    void placeSpinButtons();
    void updateCaretBlinking();
    void tellSelectionAfterEdit();

    bool focusedBefore_ = false;
    // The desktop's caret flash time while this field holds it steady.
    std::optional<int> desktopFlashTime_;
    int typingLimit_ = 0;
    QToolButton* upButton_ = nullptr;
    QToolButton* downButton_ = nullptr;
};

} // namespace platform
