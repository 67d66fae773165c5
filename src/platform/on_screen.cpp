#include "platform/on_screen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

int FittedStart(int start, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

// Keeps a form from growing beyond what the screens can show together: the
// window system would otherwise let a resize request of any size through, and
// the form's backing store would grow with it. Nor does it shrink below the
// size it was given, which holds its content: a form laid out by hand has no
// layout to tell the window system so, which would let it be dragged smaller
// than its content. The form moves back onto its screen once it is first
// shown framed, and whenever the screens change.
class ScreenLimit : public QObject {
public:
    explicit ScreenLimit(QWidget* form) : form_(form), content_(form->size()) {
        connect(qApp, &QGuiApplication::screenAdded, this, &ScreenLimit::watch);
        connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenLimit::apply,
                Qt::QueuedConnection);
        for (QScreen* screen : QGuiApplication::screens()) {
            watch(screen);
        }
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // By its first paint the window manager has framed the window.
        if (watched == form_ && event->type() == QEvent::Paint) {
            form_->removeEventFilter(this);
            QTimer::singleShot(0, this, &ScreenLimit::apply);
        }
        return false;
    }

private:
    void watch(QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &ScreenLimit::apply);
        connect(screen, &QScreen::availableGeometryChanged, this, &ScreenLimit::apply);
        apply();
    }

    void apply() {
        QRect screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens |= screen->geometry();
        }
        if (form_ == nullptr || screens.isEmpty()) {
            return;
        }
        // A minimum above the maximum is an error on Wayland, which ends the
        // program: on screens too small for the form, the screens win.
        form_->setMinimumSize(content_.boundedTo(screens.size()));
        form_->setMaximumSize(screens.size());
        if (form_->isVisible()) {
            fitOnScreen(form_);
        }
    }

    QPointer<QWidget> form_;
    QSize content_;
};

} // namespace

QPoint FittedCorner(const QRect& frame, const QRect& area) {
    return {FittedStart(frame.x(), frame.width(), area.x(), area.width()),
            FittedStart(frame.y(), frame.height(), area.y(), area.height())};
}

void fitOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        return;
    }
    // Qt rounds each side of the frame to whole device-independent pixels:
    // above scale one, a border thinner than one of them (openbox draws one
    // device pixel) rounds away. A pixel more on each side keeps it on screen.
    const int slack = window->devicePixelRatio() > 1.0 ? 1 : 0;
    const QRect frame = window->frameGeometry().adjusted(-slack, -slack, slack, slack);
    const QPoint corner = FittedCorner(frame, screen->availableGeometry());
    if (corner != frame.topLeft()) {
        // Placed by its client area, as move() drifts by the frame on some
        // window managers.
        const QRect client = window->geometry();
        window->setGeometry(QRect(client.topLeft() + corner - frame.topLeft(), client.size()));
    }
}

std::unique_ptr<QObject> keepOnScreen(QWidget* form) {
    return std::make_unique<ScreenLimit>(form);
}

} // namespace platform
