#include "platform/on_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

int fittedStart(int start, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

QPoint fittedCorner(const QRect& frame, const QRect& area) {
    return {fittedStart(frame.x(), frame.width(), area.x(), area.width()),
            fittedStart(frame.y(), frame.height(), area.y(), area.height())};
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
    QRect frame = window->frameGeometry().adjusted(-slack, -slack, slack, slack);
    const QRect area = screen->availableGeometry();
    // Larger than the screen, it takes what the screen holds, frame and all.
    const QSize fitting = window->size().boundedTo(area.size() - (frame.size() - window->size()));
    if (fitting != window->size() && !fitting.isEmpty()) {
        frame.setSize(frame.size() - (window->size() - fitting));
        window->resize(fitting);
    }
    const QPoint corner = fittedCorner(frame, area);
    if (corner == frame.topLeft()) {
        return;
    }
    if (!window->isVisible()) {
        // Not framed yet: its place is its frame's, which keeps the corner
        // it was given wherever that fits.
        window->move(window->pos() + corner - frame.topLeft());
        return;
    }
    // Placed by its client area, as move() drifts by the frame on some
    // window managers.
    const QRect client = window->geometry();
    window->setGeometry(QRect(client.topLeft() + corner - frame.topLeft(), client.size()));
}

} // namespace platform
