#include "frame_watch.h"

#include <X11/extensions/Xdamage.h>
#include <poll.h>

namespace probe {

namespace {

// A window can vanish before we ask for its damage; that only means "not
// this one", so it must not end the probe.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

FrameWatch::FrameWatch(Display* display) : display_(display) {
    XSetErrorHandler(ignoreXError);
    int damageErrorBase = 0;
    if (XDamageQueryExtension(display_, &damageEventBase_, &damageErrorBase) == 0) {
        damageEventBase_ = -1;
    }
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

bool FrameWatch::poll(std::chrono::milliseconds slice) {
    if (XPending(display_) == 0) {
        pollfd watched{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&watched, 1, static_cast<int>(slice.count()));
    }
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect &&
            event.xcreatewindow.parent == DefaultRootWindow(display_)) {
            // An unmapped window takes no drawing, so the first damage comes
            // after the map and the Expose that answers it, long after this.
            XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == damageEventBase_ + XDamageNotify) {
            return true;
        }
    }
    return false;
}

} // namespace probe
