#include "platform/modal_session.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Whether `object` is part of `window`: the dialogs are children of the
// main window.
bool within(const QObject* object, const QWidget& window) {
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        if (o == &window) {
            return true;
        }
    }
    return false;
}

// The buttons and commands of the windows a modal dialog blocks are disabled
// while it is shown: Qt's modality stops input events, not an accessibility
// client pressing a button or a menu item. They keep their look meanwhile,
// and the amount field keeps its focus and selection, so only what can act
// is disabled, and its disabled colours are its normal ones.
class ActionsDisabledMeanwhile {
public:
    explicit ActionsDisabledMeanwhile(const QWidget& modal) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != &modal && window->isVisible() && !modal.isAncestorOf(window)) {
                disable(window, modal);
            }
        }
    }
    ~ActionsDisabledMeanwhile() {
        for (const QPointer<QObject>& object : disabled_) {
            if (auto* button = qobject_cast<QAbstractButton*>(object)) {
                button->setEnabled(true);
            } else if (auto* action = qobject_cast<QAction*>(object)) {
                action->setEnabled(true);
            }
        }
    }
    ActionsDisabledMeanwhile(const ActionsDisabledMeanwhile&) = delete;
    ActionsDisabledMeanwhile& operator=(const ActionsDisabledMeanwhile&) = delete;

private:
    // The window keeps the look-alike palette for good: a palette set anew
    // for every dialog would give the style's cached drawings new keys each
    // time, and the cache would grow with every showing.
    static void disabledLookLikeNormal(QWidget* window) {
        static const char* const LookAlike = "disabledLooksNormal";
        if (window->property(LookAlike).toBool()) {
            return;
        }
        QPalette lookAlike = window->palette();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = static_cast<QPalette::ColorRole>(role);
            lookAlike.setBrush(QPalette::Disabled, r, lookAlike.brush(QPalette::Active, r));
        }
        window->setPalette(lookAlike);
        window->setProperty(LookAlike, true);
    }

    void disable(QWidget* window, const QWidget& modal) {
        disabledLookLikeNormal(window);
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isEnabled() && !within(button, modal)) {
                button->setEnabled(false);
                disabled_.emplace_back(button);
            }
        }
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->isEnabled() && !within(action, modal)) {
                action->setEnabled(false);
                disabled_.emplace_back(action);
            }
        }
    }

    std::vector<QPointer<QObject>> disabled_;
};

// A window that belongs to the dialog: the dialog itself, or one of its own.
bool belongsTo(const QWindow* window, const QWidget& dialog) {
    for (const QWindow* w = window; w != nullptr; w = w->transientParent()) {
        if (w == dialog.windowHandle()) {
            return true;
        }
    }
    return false;
}

// Whether the window system shows the window at all. Qt counts a window as
// exposed until the window system unmaps it; an X11 window manager may hide
// a window by unmapping the frame around it (i3's scratchpad, a workspace
// left), which leaves the window mapped but not viewable.
bool shown(const QWindow* window) {
    if (!window->isExposed()) {
        return false;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return true;
    }
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(
            connection,
            xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window->winId())),
            nullptr),
        &std::free);
    return attributes == nullptr || attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// A Wayland client learns that its window is out of sight only when the
// compositor stops answering its frames: the toolkit then counts the window
// as not exposed. A look at the dialog therefore asks it to draw first, and
// judges a little after the toolkit's own wait for that answer.
constexpr int LookAfterDrawingMs = 400;
// While a window the dialog blocks holds the keyboard (the user works there,
// or the desktop handed it the focus when it hid the dialog), the dialog is
// looked at this often: the user's clicks and keys never reach the program.
constexpr int BlockedFocusLookMs = 1000;
// A dialog shown anew that no window system has exposed in this time counts
// as out of sight too (put on another workspace, say).
constexpr int ExposeGraceMs = 5000;

// Keeps one modal session's dialog within the user's reach until answered.
class ModalKeeper : public QObject {
public:
    ModalKeeper(QDialog& dialog, const bool& answered) : dialog_(dialog), answered_(answered) {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &ModalKeeper::focusMoved);
        focusLook_.setInterval(BlockedFocusLookMs);
        connect(&focusLook_, &QTimer::timeout, this, [this] { lookSoon(false); });
        look_.setSingleShot(true);
        look_.setInterval(LookAfterDrawingMs);
        connect(&look_, &QTimer::timeout, this, &ModalKeeper::look);
    }
    ~ModalKeeper() override { qApp->removeEventFilter(this); }
    ModalKeeper(const ModalKeeper&) = delete;
    ModalKeeper& operator=(const ModalKeeper&) = delete;

    void show() {
        dialog_.setWindowState(dialog_.windowState() & ~Qt::WindowMinimized);
        exposedSinceShown_ = false;
        shown_.start();
        dialog_.show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Close:
            return refuseClose(watched, event);
        case QEvent::Expose:
            if (watched->isWindowType()) {
                exposed(static_cast<QWindow*>(watched));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool blocks(const QWindow* window) const {
        return window != nullptr && !belongsTo(window, dialog_);
    }

    // The desktop's close of a blocked window (its title bar, a window menu,
    // a compositor that closes it by itself) is refused, as the window
    // system refuses input to it.
    bool refuseClose(QObject* watched, QEvent* event) {
        if (!watched->isWidgetType()) {
            return false;
        }
        const auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget == &dialog_ || dialog_.isAncestorOf(widget)) {
            return false;
        }
        event->ignore();
        return true;
    }

    // A window system that hides, unmaps or maps a window of the program
    // exposes or conceals it: the dialog may be out of sight now, or a
    // window it blocks back in sight without it (a group restored, a
    // workspace shown again).
    void exposed(QWindow* window) {
        if (window == dialog_.windowHandle()) {
            exposedSinceShown_ = exposedSinceShown_ || window->isExposed();
        } else if (!blocks(window)) {
            return;
        }
        lookSoon(false);
    }

    void focusMoved(QWindow* focus) {
        if (blocks(focus)) {
            focusLook_.start();
            lookSoon(true);
        } else {
            focusLook_.stop();
        }
    }

    // Asks the dialog to draw, and looks once the window system could have
    // told whether it shows it; `toFront` brings a dialog in sight to the
    // front too.
    void lookSoon(bool toFront) {
        toFront_ = toFront_ || toFront;
        dialog_.update();
        if (!look_.isActive()) {
            look_.start();
        }
    }

    bool outOfSight() const {
        const QWindow* handle = dialog_.windowHandle();
        if (!dialog_.isVisible() || dialog_.isMinimized() || handle == nullptr) {
            return true;
        }
        return exposedSinceShown_ ? !shown(handle)
                                  : !shown(handle) && shown_.hasExpired(ExposeGraceMs);
    }

    // Whether the user sees a window the dialog blocks. While none shows
    // (all minimised together, another workspace), the dialog stays where the
    // window system put it.
    bool blockedWindowInSight() const {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.cbegin(), windows.cend(), [this](const QWindow* window) {
            return blocks(window) && shown(window);
        });
    }

    void look() {
        const bool toFront = std::exchange(toFront_, false);
        if (answered_) {
            return;
        }
        if (outOfSight() && blockedWindowInSight()) {
            showAnew();
        } else if (!toFront) {
            return;
        }
        dialog_.raise();
        dialog_.activateWindow();
    }

    // A window system that lost the window, or keeps it minimised, maps a
    // window shown anew; on Wayland that is the only way back.
    void showAnew() {
        if (dialog_.isVisible()) {
            dialog_.hide();
        }
        show();
    }

    QDialog& dialog_;
    const bool& answered_;
    bool toFront_ = false;
    bool exposedSinceShown_ = false;
    QElapsedTimer shown_;
    QTimer look_;
    QTimer focusLook_;
};

} // namespace

int runModal(QDialog& dialog) {
    QEventLoop session;
    bool answered = false;
    QObject::connect(&dialog, &QDialog::finished, &session, [&](int result) {
        answered = true;
        session.exit(result);
    });
    const ActionsDisabledMeanwhile blocked(dialog);
    ModalKeeper keeper(dialog, answered);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setResult(QDialog::Rejected);
    keeper.show();
    return session.exec(QEventLoop::DialogExec);
}

} // namespace platform
