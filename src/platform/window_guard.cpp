#include "platform/window_guard.h"

#include "platform/on_screen.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <optional>

namespace platform {
namespace {

// The window system may ignore a request to leave the maximised state that
// comes before the maximised window has been drawn, so the one request waits
// for that, a few seconds at most.
constexpr int DrawnCheckMs = 100;
constexpr int MaxDrawnChecks = 50;

constexpr QSize Unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

const QString GuardName = QStringLiteral("windowGuard");

bool offersMaximise(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}

// The most device-independent pixels whose device pixels at this ratio fit
// in `size` scaled ones: Qt rounds a screen's scaled size to the nearest
// whole pixel, which may be a fraction more than the screen holds.
int wholeFit(int size, qreal ratio) {
    return int(std::floor(std::floor(size * ratio) / ratio));
}

QSize screensSize() {
    QRect screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens |= screen->geometry();
    }
    return screens.size();
}

bool squeezed(const QSize& size, const QSize& least) {
    return size.width() < least.width() || size.height() < least.height();
}

// One top-level widget's guard; a child object of the widget.
class WindowGuard : public QObject {
public:
    explicit WindowGuard(QWidget* window) : QObject(window), window_(window) {
        setObjectName(GuardName);
        window->installEventFilter(this);
        drawnCheck_.setInterval(DrawnCheckMs);
        connect(&drawnCheck_, &QTimer::timeout, this, &WindowGuard::askForNormalState);
        connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watchScreen(screen);
            screensChanged();
        });
        connect(qApp, &QGuiApplication::screenRemoved, this, &WindowGuard::screensChanged,
                Qt::QueuedConnection);
        for (QScreen* screen : QGuiApplication::screens()) {
            watchScreen(screen);
        }
        watchHandle();
        // Told before the window is mapped, so that it first shows whole.
        designed_ = window->size();
        designedMaximum_ = window->maximumSize();
        applyLimits();
        // A window that fixes its own size while it is being shown (a message
        // box) is designed at that size.
        QTimer::singleShot(0, this, [this] {
            if (window_->minimumSize() == window_->maximumSize()) {
                designed_ = designedMaximum_ = window_->size();
                applyLimits();
            }
        });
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
            setMaximisedLimits(false);
            break;
        case QEvent::Paint:
            painted();
            break;
        case QEvent::Resize:
            // Once Qt has done with the size it was given.
            QTimer::singleShot(0, this, &WindowGuard::takeSizeBack);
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
    void watchScreen(QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &WindowGuard::screensChanged);
        connect(screen, &QScreen::availableGeometryChanged, this, &WindowGuard::screensChanged);
    }

    void screensChanged() {
        applyLimits();
        if (window_->isVisible() && !maximised_) {
            fitOnScreen(window_);
        }
    }

    // The least size within the window's screen, and the largest within all
    // screens: a minimum above the maximum is an error on Wayland, which ends
    // the program.
    void applyLimits() {
        const QScreen* screen = window_->screen();
        const QSize screens = screensSize();
        if (screen == nullptr || screens.isEmpty() || !designed_.isValid()) {
            return;
        }
        // What the screen holds besides the window's frame, once it has one.
        const QWindow* handle = window_->windowHandle();
        const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
        const QSize available = screen->availableGeometry().size().shrunkBy(frame);
        const qreal ratio = window_->devicePixelRatio();
        least_ = designed_.boundedTo(
            {wholeFit(available.width(), ratio), wholeFit(available.height(), ratio)});
        const bool sizeable = designedMaximum_ != designed_;
        window_->setMinimumSize(toldMinimumSize(QGuiApplication::platformName(), sizeable, least_));
        window_->setMaximumSize(
            maximised_ ? Unlimited : designedMaximum_.boundedTo(screens).expandedTo(least_));
    }

    void painted() {
        drawnMaximised_ = window_->isMaximized();
        // By its first paint the window manager has framed the window.
        if (!framed_) {
            framed_ = true;
            QTimer::singleShot(0, this, [this] {
                applyLimits();
                fitOnScreen(window_);
            });
        }
    }

    void takeSizeBack() {
        const Qt::WindowStates states =
            Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
        const QSize size = window_->size();
        if (!window_->isVisible() || (window_->windowState() & states) || !squeezed(size, least_) ||
            window_->windowHandle() == nullptr) {
            if (size != takenBackTo_) {
                takenBackFrom_.reset();
            }
            return;
        }
        const QMargins frame = window_->windowHandle()->frameMargins();
        const bool withinFrame = least_.width() - size.width() <= frame.left() + frame.right() &&
                                 least_.height() - size.height() <= frame.top() + frame.bottom();
        if (!withinFrame || takenBackFrom_ == size) {
            return; // the window system's size; the form scrolls
        }
        takenBackFrom_ = size;
        takenBackTo_ = size.expandedTo(least_);
        window_->resize(takenBackTo_);
    }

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
        if (state == Qt::WindowMaximized && !offersMaximise(window_)) {
            setMaximisedLimits(true);
        }
    }

    // The widget's state follows what the window system granted.
    void stateGranted() {
        if (offersMaximise(window_)) {
            return;
        }
        if (window_->isMaximized()) {
            setMaximisedLimits(true);
            drawnMaximised_ = false;
            drawnChecks_ = 0;
            drawnCheck_.start();
            // The window system may tell the state only after the window was
            // drawn at its new size; the request waits for a drawing.
            window_->update();
        } else {
            drawnCheck_.stop();
            setMaximisedLimits(false);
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
    void setMaximisedLimits(bool maximised) {
        if (maximised_ != maximised) {
            maximised_ = maximised;
            applyLimits();
        }
    }

    QWidget* window_;
    // The sizes the window was designed with, as it first showed, and the
    // least of them that its screen can show.
    QSize designed_;
    QSize designedMaximum_;
    QSize least_;
    QPointer<QWindow> handle_;
    QTimer drawnCheck_;
    int drawnChecks_ = 0;
    bool drawnMaximised_ = false;
    bool maximised_ = false;
    bool framed_ = false;
    // The squeezed size last taken back from, and to: given again, it is
    // kept; given any other size, it may be taken back again.
    std::optional<QSize> takenBackFrom_;
    QSize takenBackTo_;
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

QSize toldMinimumSize(QStringView platformName, bool sizeable, QSize least) {
    // Qt's Wayland client holds a window at its minimum against the size the
    // compositor gives it, and a tiling compositor then cuts the window off
    // at its tile: there a sizeable window takes the size it is given, and
    // its form scrolls.
    const bool holdsMinimum = platformName.startsWith(u"wayland");
    return holdsMinimum && sizeable ? QSize(0, 0) : least;
}

void guardWindows(QApplication& application) {
    application.installEventFilter(new GuardInstaller(&application));
}

} // namespace platform
