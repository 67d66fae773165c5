// An integer field with two small spin buttons inside its right edge. The
// field is the line edit itself, so text, selection and accessibility are
// the native ones; this class only filters what is typed and adds stepping.
#pragma once

#include <QClipboard>
#include <QLineEdit>

#include <cstdint>
#include <optional>

class QToolButton;

namespace platform {

class SpinEdit : public QLineEdit {
    Q_OBJECT
    // Most characters that can be typed; 0 means no limit. No limit applies
    // to pasted text.
    Q_PROPERTY(int typingLimit READ typingLimit WRITE setTypingLimit)

public:
    explicit SpinEdit(QWidget* parent = nullptr);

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

signals:
    // Emitted each time input is refused with the system beep.
    void beeped();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isTypeable(const QString& typed) const;
    bool fitsTypingLimit(const QString& typed) const;
    bool acceptsTyped(const QString& typed) const;
    void refuse();
    QToolButton* addSpinButton(Qt::ArrowType arrow, int steps);
    void placeSpinButtons();

    bool focusedBefore_ = false;
    int typingLimit_ = 0;
    QToolButton* upButton_ = nullptr;
    QToolButton* downButton_ = nullptr;
};

} // namespace platform
