#include "platform/scrolling_form.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace platform {

ScrollingForm::ScrollingForm(QWidget* parent) : QScrollArea(parent) {}

void ScrollingForm::wheelEvent(QWheelEvent* event) {
    const QPoint turned = event->angleDelta();
    const bool acrossOnly = horizontalScrollBar()->isVisible() && !verticalScrollBar()->isVisible();
    if (acrossOnly && qAbs(turned.y()) > qAbs(turned.x())) {
        // A scroll bar takes either turn of the wheel along itself.
        QCoreApplication::sendEvent(horizontalScrollBar(), event);
        return;
    }
    QScrollArea::wheelEvent(event);
}

} // namespace platform
