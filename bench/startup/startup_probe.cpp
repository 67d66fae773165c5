// Starts one program and prints, on one line, the time from its start to its
// first frame and the memory it holds once it has idled for a moment.
//
//   startup_probe [--wayland-timeline FILE] [--] program [args...]
//
// On X11 (DISPLAY, with no window manager drawing) the first frame is the
// first drawing into a top-level window created after the start. With
// --wayland-timeline the program runs on the compositor its environment
// names, and the first frame is the first commit of a top-level surface in
// that compositor's timeline (weston --debug, `weston-debug timeline >FILE`).
// Both are stamped on the monotonic clock.
//
// Output: frame_ms=… pss_kib=… rss_kib=…
// Exit status: 0 measured, 1 usage or set-up error, 2 no frame within the
// timeout, 3 the program ended first, 4 its memory could not be read.
#include "child_process.h"
#include "frame_watch.h"
#include "proc_memory.h"
#include "timeline_watch.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include <X11/Xlib.h>
#include <fcntl.h>

namespace {

using std::chrono::milliseconds;

constexpr milliseconds Timeout{15000};
constexpr milliseconds Slice{20};
constexpr milliseconds Idle{300};
constexpr milliseconds Grace{2000};

// Runs `program`, calls `firstFrame` in slices until it sets the time of the
// first frame, then idles, reads the program's memory, ends it and prints.
int measure(char** program, const std::function<bool(timespec*)>& firstFrame) {
    const timespec start = probe::compositorNow();
    const pid_t pid = probe::startProgram(program);
    if (pid < 0) {
        std::perror("startup_probe: fork");
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    timespec drawn{};
    while (!firstFrame(&drawn)) {
        if (probe::hasEnded(pid)) {
            std::fprintf(stderr, "startup_probe: the program ended before its first frame\n");
            return 3;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "startup_probe: no frame within the timeout\n");
            probe::endProgram(pid, Grace);
            return 2;
        }
    }
    std::this_thread::sleep_for(Idle);
    probe::MemoryUse use;
    const bool read = probe::readMemoryUse(pid, &use);
    probe::endProgram(pid, Grace);
    if (!read) {
        std::fprintf(stderr, "startup_probe: cannot read /proc/%ld/smaps_rollup\n",
                     static_cast<long>(pid));
        return 4;
    }
    std::printf("frame_ms=%.1f pss_kib=%ld rss_kib=%ld\n", probe::millisecondsBetween(start, drawn),
                use.pssKib, use.rssKib);
    return 0;
}

int measureOnX11(char** program) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open display %s\n", XDisplayName(nullptr));
        return 1;
    }
    // The measured program must not inherit our connection to the server.
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    probe::FrameWatch watch(display);
    int status = 1;
    if (watch.canSeeFrames()) {
        status = measure(program, [&watch](timespec* drawn) {
            const bool seen = watch.poll(Slice);
            *drawn = probe::compositorNow();
            return seen;
        });
    } else {
        std::fprintf(stderr, "startup_probe: the X server has no DAMAGE extension\n");
    }
    XCloseDisplay(display);
    return status;
}

int measureOnWayland(const char* timeline, char** program) {
    probe::TimelineWatch watch(timeline);
    if (!watch.isOpen()) {
        std::perror("startup_probe: the timeline file");
        return 1;
    }
    const timespec since = probe::compositorNow();
    return measure(program, [&watch, since](timespec* committed) {
        return watch.poll(since, Slice, committed);
    });
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    const char* timeline = nullptr;
    if (first + 1 < argc && std::strcmp(argv[first], "--wayland-timeline") == 0) {
        timeline = argv[first + 1];
        first += 2;
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0) {
        ++first;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--wayland-timeline FILE] [--] program [args...]\n",
                     argv[0]);
        return 1;
    }
    return timeline != nullptr ? measureOnWayland(timeline, argv + first)
                               : measureOnX11(argv + first);
}
