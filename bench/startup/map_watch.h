// Notices the first map of a top-level window that belongs to a given process,
// and the first drawing into it.
#pragma once

#include <chrono>
#include <map>

#include <X11/Xlib.h>
#include <sys/types.h>

namespace probe {

// How a mapped window was tied to the process.
enum class MatchedBy {
    Pid,     // the window (or, under a reparenting window manager, the client
             // inside the frame) carries _NET_WM_PID equal to the process's PID
    FirstMap // nothing in it carries _NET_WM_PID: the first top-level mapped
             // after the start is taken as the program's
};

class MapWatch {
public:
    // Selects SubstructureNotify on the root window and waits until the server
    // has done so, so that no map after this call can be missed.
    explicit MapWatch(Display* display);

    // Handles the events that arrive within `slice`. True once a top-level
    // window of `pid` has been mapped; *matched_by then says how it was tied.
    bool Poll(pid_t pid, std::chrono::milliseconds slice, MatchedBy* matched_by);

    // After Poll has seen the map: handles the events that arrive within
    // `slice`. True once something has been drawn into a window created
    // since this watch began; *drawn is when that was seen. False at once,
    // for good, when the server has no DAMAGE extension.
    bool PollFrame(std::chrono::milliseconds slice, std::chrono::steady_clock::time_point* drawn);

    bool CanSeeFrames() const { return damage_event_base_ >= 0; }

private:
    bool WaitForInput(std::chrono::milliseconds slice);
    bool IsProgramsWindow(Window window, pid_t pid, MatchedBy* matched_by);
    void Handle(const XEvent& event);

    Display* display_;
    Window root_;
    Atom net_wm_pid_;
    int damage_event_base_ = -1;
    // Every top-level window created since the watch began, each with a
    // damage object that reports the first drawing into it.
    std::map<Window, unsigned long> damages_;
    std::chrono::steady_clock::time_point first_drawn_{};
    bool drawn_ = false;
    bool mapped_ = false;
};

} // namespace probe
