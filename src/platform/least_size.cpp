#include "platform/least_size.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {
namespace {

const char* const LeastSizeProperty = "leastSize";

// The least size of a window: its minimum, and no less than the size it had
// when first shown, which holds its content.
QSize LeastSize(const QWidget* window) {
    return window->property(LeastSizeProperty).toSize().expandedTo(window->minimumSize());
}

void TakeSizeBack(QWidget* window) {
    if (!window->isVisible() ||
        (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        return;
    }
    const QSize size = window->size().expandedTo(LeastSize(window));
    if (size != window->size()) {
        window->resize(size);
    }
}

class LeastSizeKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) {
            return false;
        }
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && !window->property(LeastSizeProperty).isValid()) {
            window->setProperty(LeastSizeProperty, window->size());
        } else if (event->type() == QEvent::Resize) {
            // Once Qt has done with the size it was given.
            QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
                if (window != nullptr) {
                    TakeSizeBack(window);
                }
            });
        }
        return false;
    }
};

} // namespace

void keepLeastSizes(QApplication& application) {
    application.installEventFilter(new LeastSizeKeeper(&application));
}

} // namespace platform
