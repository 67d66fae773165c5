#include "map_watch.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

namespace probe {

namespace {

// A window can vanish between its MapNotify and our questions about it; such
// errors only mean "not this one", so they must not end the probe.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// _NET_WM_PID of `window`, or 0 when it has none.
pid_t WindowPid(Display* display, Window window, Atom net_wm_pid) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1) {
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// Looks for `pid` on `window` and its descendants down to `depth` levels: a
// reparenting window manager maps its frame, with the client one level below.
// Sets *any_pid when some window in the tree carries _NET_WM_PID at all.
bool TreeHasPid(Display* display, Window window, Atom net_wm_pid, pid_t pid, int depth,
                bool* any_pid) {
    const pid_t found = WindowPid(display, window, net_wm_pid);
    if (found != 0) {
        *any_pid = true;
        return found == pid;
    }
    if (depth == 0) {
        return false;
    }
    Window root_return = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root_return, &parent, &children, &count) == 0) {
        return false;
    }
    bool hit = false;
    for (unsigned int i = 0; i < count && !hit; ++i) {
        hit = TreeHasPid(display, children[i], net_wm_pid, pid, depth - 1, any_pid);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return hit;
}

} // namespace

MapWatch::MapWatch(Display* display)
    : display_(display), root_(DefaultRootWindow(display)),
      net_wm_pid_(XInternAtom(display, "_NET_WM_PID", False)) {
    XSetErrorHandler(IgnoreXError);
    int damage_error_base = 0;
    if (XDamageQueryExtension(display_, &damage_event_base_, &damage_error_base) == 0) {
        damage_event_base_ = -1;
    }
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
}

void MapWatch::Handle(const XEvent& event) {
    if (event.type == CreateNotify && event.xcreatewindow.parent == root_ &&
        !event.xcreatewindow.override_redirect && CanSeeFrames()) {
        // Drawing comes after the map and the Expose that answers it, a round
        // trip after this request; only a starved probe could miss it.
        damages_[event.xcreatewindow.window] =
            XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty);
    } else if (CanSeeFrames() && event.type == damage_event_base_ + XDamageNotify && mapped_ &&
               !drawn_) {
        // Only drawing after the map counts: the first frame the user sees.
        drawn_ = true;
        first_drawn_ = std::chrono::steady_clock::now();
    }
}

bool MapWatch::Poll(pid_t pid, std::chrono::milliseconds slice, MatchedBy* matched_by) {
    if (XPending(display_) == 0 && !WaitForInput(slice)) {
        return false;
    }
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Handle(event);
        if (event.type == MapNotify && event.xmap.event == root_ && !event.xmap.override_redirect &&
            IsProgramsWindow(event.xmap.window, pid, matched_by)) {
            mapped_ = true;
            return true;
        }
    }
    return false;
}

bool MapWatch::PollFrame(std::chrono::milliseconds slice,
                         std::chrono::steady_clock::time_point* drawn) {
    if (!CanSeeFrames()) {
        return false;
    }
    if (!drawn_ && XPending(display_) == 0) {
        WaitForInput(slice);
    }
    while (!drawn_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Handle(event);
    }
    if (drawn_) {
        *drawn = first_drawn_;
    }
    return drawn_;
}

bool MapWatch::WaitForInput(std::chrono::milliseconds slice) {
    pollfd watched{ConnectionNumber(display_), POLLIN, 0};
    return poll(&watched, 1, static_cast<int>(slice.count())) > 0;
}

bool MapWatch::IsProgramsWindow(Window window, pid_t pid, MatchedBy* matched_by) {
    bool any_pid = false;
    if (TreeHasPid(display_, window, net_wm_pid_, pid, 2, &any_pid)) {
        *matched_by = MatchedBy::Pid;
        return true;
    }
    if (!any_pid) {
        *matched_by = MatchedBy::FirstMap;
        return true;
    }
    return false;
}

} // namespace probe
