/*
 * Resizes the label after QLabel has taken a new text or font, so adjustSize() measures the
 * current one.
 */
#include "platform/label.h"

#include <QEvent>

namespace platform {

Label::Label(QWidget* parent) : QLabel(parent) {}

void Label::setText(const QString& text) {
    QLabel::setText(text);
    adjustSize();
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        adjustSize();
    }
}

} // namespace platform
