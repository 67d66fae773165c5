// Notices, on an X display without a window manager, the first drawing into
// a top-level window created after the watch began: the first frame of a
// program started then.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

namespace probe {

class FrameWatch {
public:
    // Selects SubstructureNotify on the root window and waits until the
    // server has done so, so that no window created later can be missed.
    explicit FrameWatch(Display* display);

    // False when the server has no DAMAGE extension.
    bool canSeeFrames() const { return damageEventBase_ >= 0; }

    // Handles the events that arrive within `slice`. True once something has
    // been drawn into such a window.
    bool poll(std::chrono::milliseconds slice);

private:
    Display* display_;
    int damageEventBase_ = -1;
};

} // namespace probe
