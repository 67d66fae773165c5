// Starts one program on the current X display and prints, on one line, how
// long it took from the start to the first map of its top-level window and
// how much memory it holds once it has been idle for a moment.
//
//   startup_probe [--timeout-ms N] [--idle-ms N] [--wayland-timeline FILE] [--] program [args...]
//
// With --wayland-timeline the program runs on the Wayland compositor that
// its environment names, and the map is the first frame that a top-level
// window commits, as the compositor's timeline in FILE records it (weston
// --debug, `weston-debug timeline >FILE`); no X display is used.
//
// Output: map_ms=… frame_ms=… pss_kib=… rss_kib=… pss_anon_kib=… pss_file_kib=…
// matched_by=pid|first frame_ms is when the first drawing into a window created since the start was
// seen, after the map (X11: the DAMAGE extension; no window manager may draw frames meanwhile). On
// Wayland a window maps with its first frame, so frame_ms equals map_ms, and matched_by is "first":
// the timeline names no PIDs. Exit status: 0 measured, 1 usage or setup error, 2 no map within the
// timeout, 3 the program ended before it mapped a window, 4 memory unreadable,
// 5 the window was not drawn into within the timeout.
#include "child_process.h"
#include "map_watch.h"
#include "proc_memory.h"
#include "timeline_watch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <X11/Xlib.h>
#include <fcntl.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Options {
    milliseconds timeout{10000};
    milliseconds idle{300};
    const char* timeline = nullptr;
    char** program = nullptr;
};

bool ParseOptions(int argc, char** argv, Options* options) {
    int i = 1;
    // Each option takes one value; "--" ends the options.
    while (i < argc && std::strncmp(argv[i], "--", 2) == 0) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (i + 1 >= argc) {
            return false;
        }
        const milliseconds value{std::atol(argv[i + 1])};
        if (std::strcmp(argv[i], "--wayland-timeline") == 0) {
            options->timeline = argv[i + 1];
        } else if (std::strcmp(argv[i], "--timeout-ms") == 0 && value.count() > 0) {
            options->timeout = value;
        } else if (std::strcmp(argv[i], "--idle-ms") == 0 && value.count() >= 0) {
            options->idle = value;
        } else {
            return false;
        }
        i += 2;
    }
    options->program = argv + i;
    return i < argc;
}

enum class Wait { Mapped, TimedOut, Ended };

Wait WaitForMap(probe::MapWatch& watch, pid_t pid, milliseconds timeout,
                probe::MatchedBy* matched_by) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (watch.Poll(pid, milliseconds(20), matched_by)) {
            return Wait::Mapped;
        }
        if (probe::HasEnded(pid)) {
            return Wait::Ended;
        }
    }
    return Wait::TimedOut;
}

void PrintResult(double map_ms, double frame_ms, const probe::MemoryUse& use,
                 probe::MatchedBy matched_by) {
    std::printf("map_ms=%.1f frame_ms=%.1f pss_kib=%ld rss_kib=%ld pss_anon_kib=%ld "
                "pss_file_kib=%ld matched_by=%s\n",
                map_ms, frame_ms, use.pss_kib, use.rss_kib, use.pss_anon_kib, use.pss_file_kib,
                matched_by == probe::MatchedBy::Pid ? "pid" : "first");
}

// After the program's window has mapped: idles, reads its memory, ends it.
int Finish(pid_t pid, double map_ms, double frame_ms, probe::MatchedBy matched_by,
           const Options& options) {
    std::this_thread::sleep_for(options.idle);
    probe::MemoryUse use;
    const bool read = probe::ReadMemoryUse(pid, &use);
    probe::EndProgram(pid, milliseconds(2000));
    if (!read) {
        std::fprintf(stderr, "startup_probe: cannot read /proc/%ld/smaps_rollup\n",
                     static_cast<long>(pid));
        return 4;
    }
    PrintResult(map_ms, frame_ms, use, matched_by);
    return 0;
}

int Failed(pid_t pid, Wait waited) {
    std::fprintf(stderr, "startup_probe: %s\n",
                 waited == Wait::Ended ? "program ended before it mapped a window"
                                       : "no window mapped within the timeout");
    probe::EndProgram(pid, milliseconds(2000));
    return waited == Wait::Ended ? 3 : 2;
}

int Measure(Display* display, const Options& options) {
    probe::MapWatch watch(display);
    const auto start = Clock::now();
    const pid_t pid = probe::StartProgram(options.program);
    if (pid < 0) {
        std::perror("startup_probe: fork");
        return 1;
    }
    probe::MatchedBy matched_by = probe::MatchedBy::Pid;
    const Wait waited = WaitForMap(watch, pid, options.timeout, &matched_by);
    const double map_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (waited != Wait::Mapped) {
        return Failed(pid, waited);
    }
    Clock::time_point drawn;
    while (!watch.PollFrame(milliseconds(20), &drawn)) {
        if (!watch.CanSeeFrames() || Clock::now() >= start + options.timeout) {
            std::fprintf(stderr, "startup_probe: %s\n",
                         watch.CanSeeFrames() ? "the window was not drawn into within the timeout"
                                              : "the X server has no DAMAGE extension");
            probe::EndProgram(pid, milliseconds(2000));
            return 5;
        }
    }
    const double frame_ms = std::chrono::duration<double, std::milli>(drawn - start).count();
    return Finish(pid, map_ms, frame_ms, matched_by, options);
}

int MeasureOnWayland(const Options& options) {
    probe::TimelineWatch watch(options.timeline);
    if (!watch.IsOpen()) {
        std::perror("startup_probe: the timeline file");
        return 1;
    }
    const timespec start = probe::CompositorNow();
    const pid_t pid = probe::StartProgram(options.program);
    if (pid < 0) {
        std::perror("startup_probe: fork");
        return 1;
    }
    const auto deadline = Clock::now() + options.timeout;
    timespec committed{};
    Wait waited = Wait::TimedOut;
    while (Clock::now() < deadline) {
        if (watch.Poll(start, milliseconds(20), &committed)) {
            waited = Wait::Mapped;
            break;
        }
        if (probe::HasEnded(pid)) {
            waited = Wait::Ended;
            break;
        }
    }
    if (waited != Wait::Mapped) {
        return Failed(pid, waited);
    }
    const double map_ms = probe::MillisecondsBetween(start, committed);
    return Finish(pid, map_ms, map_ms, probe::MatchedBy::FirstMap, options);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: %s [--timeout-ms N] [--idle-ms N] [--wayland-timeline FILE] [--] "
                     "program [args...]\n",
                     argv[0]);
        return 1;
    }
    if (options.timeline != nullptr) {
        return MeasureOnWayland(options);
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open display %s\n", XDisplayName(nullptr));
        return 1;
    }
    // The measured program must not inherit our connection to the server.
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    const int status = Measure(display, options);
    XCloseDisplay(display);
    return status;
}
