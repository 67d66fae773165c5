// Notices, in a weston compositor's timeline, the first frame of a top-level
// window that a client commits from a given moment on.
//
// The timeline is what `weston-debug timeline` prints (weston started with
// --debug): one JSON object a line, surfaces described once when they are
// first named, events stamped with CLOCK_MONOTONIC.
#pragma once

#include <chrono>
#include <cstdio>
#include <set>
#include <string>

#include <time.h>

namespace probe {

class TimelineWatch {
public:
    // Opens the timeline file, which another process keeps appending to, and
    // skips what it holds already.
    explicit TimelineWatch(const char* path);
    ~TimelineWatch();
    TimelineWatch(const TimelineWatch&) = delete;
    TimelineWatch& operator=(const TimelineWatch&) = delete;

    bool isOpen() const { return file_ != nullptr; }

    // Reads what has been appended, waiting up to `slice` for more. True once
    // a top-level window's surface has committed at or after `since` (a time
    // on the compositor's clock); *committed is then that commit's time.
    bool poll(const timespec& since, std::chrono::milliseconds slice, timespec* committed);

private:
    bool handleLine(const std::string& line, const timespec& since, timespec* committed);

    std::FILE* file_ = nullptr;
    std::string partial_;
    std::set<long> toplevels_;
};

// The clock of weston's timeline stamps (CLOCK_MONOTONIC, whatever clock it
// uses for presentation).
timespec compositorNow();

double millisecondsBetween(const timespec& from, const timespec& to);

} // namespace probe
