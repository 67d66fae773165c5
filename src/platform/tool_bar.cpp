#include "platform/tool_bar.h"

#include <QEvent>
#include <QPainter>

namespace platform {

ToolBar::ToolBar(QWidget* parent) : QWidget(parent) {
    watchParent();
}

bool ToolBar::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        watchParent();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        // Geometry given by the form description is corrected here too.
        fitToParent();
        break;
    default:
        break;
    }
    return handled;
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::Resize) {
        fitToParent();
    }
    return QWidget::eventFilter(watched, event);
}

void ToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An etched line: dark over light.
    painter.fillRect(0, 0, width(), 1, palette().color(QPalette::Dark));
    painter.fillRect(0, 1, width(), 1, palette().color(QPalette::Light));
}

void ToolBar::watchParent() {
    if (watched_ != nullptr) {
        watched_->removeEventFilter(this);
    }
    watched_ = parentWidget();
    if (watched_ != nullptr) {
        watched_->installEventFilter(this);
    }
    fitToParent();
}

void ToolBar::fitToParent() {
    if (watched_ == nullptr) {
        return;
    }
    const QRect fitted(0, y(), watched_->width(), height());
    if (geometry() != fitted) {
        setGeometry(fitted);
    }
}

} // namespace platform
