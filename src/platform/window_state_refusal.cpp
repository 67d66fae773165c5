#include "platform/window_state_refusal.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace platform {
namespace {

// The window system may ignore a request to leave the maximised state that
// comes before the maximised window has been drawn, so the one request waits
// for that, a few seconds at most. A window system that keeps the window
// maximised after it (a kiosk compositor) is not asked again: the window
// takes the size it was given.
constexpr int DrawnCheckMs = 100;
constexpr int MaxDrawnChecks = 50;

constexpr QSize Unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

const QString GuardName = QStringLiteral("windowStateRefusal");

bool OffersMaximise(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}

// One top-level widget's guard; a child object of the widget.
class WindowGuard : public QObject {
public:
    explicit WindowGuard(QWidget* window) : QObject(window), window_(window) {
        setObjectName(GuardName);
        window->installEventFilter(this);
        drawnCheck_.setInterval(DrawnCheckMs);
        connect(&drawnCheck_, &QTimer::timeout, this, &WindowGuard::askForNormalState);
        watchHandle();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            watchHandle();
            break;
        case QEvent::Hide:
            drawnCheck_.stop();
            restoreLimit();
            break;
        case QEvent::Paint:
            drawnMaximised_ = window_->isMaximized();
            break;
        case QEvent::WindowStateChange:
            stateGranted();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watchHandle() {
        QWindow* handle = window_->windowHandle();
        if (handle == nullptr || handle == handle_) {
            return;
        }
        if (handle_ != nullptr) {
            disconnect(handle_, nullptr, this, nullptr);
        }
        handle_ = handle;
        // Emitted as soon as something asks for a state, before the window
        // system has answered.
        connect(handle, &QWindow::windowStateChanged, this, &WindowGuard::stateAsked);
    }

    void stateAsked(Qt::WindowState state) {
        if (state == Qt::WindowMaximized && !OffersMaximise(window_)) {
            liftLimit();
        }
    }

    // The widget's state follows what the window system granted.
    void stateGranted() {
        if (OffersMaximise(window_)) {
            return;
        }
        if (window_->isMaximized()) {
            liftLimit();
            drawnMaximised_ = false;
            drawnChecks_ = 0;
            drawnCheck_.start();
            // The window system may tell the state only after the window was
            // drawn at its new size; the request waits for a drawing.
            window_->update();
        } else {
            drawnCheck_.stop();
            restoreLimit();
        }
    }

    void askForNormalState() {
        if (!window_->isMaximized() || handle_ == nullptr || ++drawnChecks_ > MaxDrawnChecks) {
            drawnCheck_.stop();
            return;
        }
        if (!drawnMaximised_) {
            return;
        }
        drawnCheck_.stop();
        // Through the window, not the widget: the widget must stay
        // maximised, and so unlimited, until the window system agrees.
        handle_->setWindowStates(window_->windowState() &
                                 ~(Qt::WindowMaximized | Qt::WindowActive));
    }

    // A maximised window must take the size it is given, whatever its limit.
    void liftLimit() {
        if (!keptLimit_ && window_->maximumSize() != Unlimited) {
            keptLimit_ = window_->maximumSize();
            window_->setMaximumSize(Unlimited);
        }
    }

    void restoreLimit() {
        if (keptLimit_) {
            window_->setMaximumSize(*keptLimit_);
            keptLimit_.reset();
        }
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    QTimer drawnCheck_;
    int drawnChecks_ = 0;
    bool drawnMaximised_ = false;
    std::optional<QSize> keptLimit_;
};

// Gives each top-level widget its guard when it is first shown.
class GuardInstaller : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() &&
                widget->findChild<QObject*>(GuardName, Qt::FindDirectChildrenOnly) == nullptr) {
                new WindowGuard(widget);
            }
        }
        return false;
    }
};

} // namespace

void refuseUnofferedWindowStates(QApplication& application) {
    application.installEventFilter(new GuardInstaller(&application));
}

} // namespace platform
