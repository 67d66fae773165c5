// An integer field with two small spin buttons inside its right edge. The
// field is the line edit itself, so text, selection and accessibility are
// the native ones; this class only filters what is typed and adds stepping.
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <optional>

class QToolButton;

namespace platform {

class SpinEdit : public QLineEdit {
    Q_OBJECT
    // Most characters that can be typed; 0 means no limit. Pasted text is
    // never limited.
    Q_PROPERTY(int typingLimit READ typingLimit WRITE setTypingLimit)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)
    // A range applies only when maxValue > minValue.
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int value READ value WRITE setValue)

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int typingLimit() const { return typingLimit_; }
    void setTypingLimit(int limit) { typingLimit_ = limit; }
    int increment() const { return increment_; }
    void setIncrement(int increment) { increment_ = increment; }
    int minValue() const { return minValue_; }
    void setMinValue(int value) { minValue_ = value; }
    int maxValue() const { return maxValue_; }
    void setMaxValue(int value) { maxValue_ = value; }

    // The text read as an integer. Text that is not a number, or a number
    // beyond 32 bits, reads as minValue.
    std::int32_t value() const;
    // As value(), except that a well-formed number too large for 32 bits
    // gives no value.
    std::optional<std::int32_t> checkedValue() const;
    void setValue(std::int32_t value);

    // Adds `steps` increments to the value, as the Up key does.
    void stepBy(int steps);

signals:
    // Emitted each time input is refused with the system beep.
    void beeped();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool hasRange() const { return maxValue_ > minValue_; }
    std::int32_t clamped(std::int64_t value) const;
    bool isTypeable(const QString& typed) const;
    bool fitsTypingLimit(const QString& typed) const;
    bool acceptsTyped(const QString& typed) const;
    void refuse();
    QToolButton* addSpinButton(Qt::ArrowType arrow, int steps);
    void placeSpinButtons();

    bool focusedBefore_ = false;
    int typingLimit_ = 0;
    int increment_ = 1;
    int minValue_ = 0;
    int maxValue_ = 0;
    QToolButton* upButton_ = nullptr;
    QToolButton* downButton_ = nullptr;
};

} // namespace platform
