// Starts one program on the current X display and prints, on one line, how
// long it took from the start to the first map of its top-level window and
// how much memory it holds once it has been idle for a moment.
//
//   startup_probe [--timeout-ms N] [--idle-ms N] [--] program [args...]
//
// Output: map_ms=… pss_kib=… rss_kib=… pss_anon_kib=… pss_file_kib=… matched_by=pid|first
// Exit status: 0 measured, 1 usage or setup error, 2 no map within the
// timeout, 3 the program ended before it mapped a window, 4 memory unreadable.
#include "child_process.h"
#include "map_watch.h"
#include "proc_memory.h"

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
        if (std::strcmp(argv[i], "--timeout-ms") == 0 && value.count() > 0) {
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

void PrintResult(double map_ms, const probe::MemoryUse& use, probe::MatchedBy matched_by) {
    std::printf("map_ms=%.1f pss_kib=%ld rss_kib=%ld pss_anon_kib=%ld pss_file_kib=%ld "
                "matched_by=%s\n",
                map_ms, use.pss_kib, use.rss_kib, use.pss_anon_kib, use.pss_file_kib,
                matched_by == probe::MatchedBy::Pid ? "pid" : "first");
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
        std::fprintf(stderr, "startup_probe: %s\n",
                     waited == Wait::Ended ? "program ended before it mapped a window"
                                           : "no window mapped within the timeout");
        probe::EndProgram(pid, milliseconds(2000));
        return waited == Wait::Ended ? 3 : 2;
    }
    std::this_thread::sleep_for(options.idle);
    probe::MemoryUse use;
    const bool read = probe::ReadMemoryUse(pid, &use);
    probe::EndProgram(pid, milliseconds(2000));
    if (!read) {
        std::fprintf(stderr, "startup_probe: cannot read /proc/%ld/smaps_rollup\n",
                     static_cast<long>(pid));
        return 4;
    }
    PrintResult(map_ms, use, matched_by);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s [--timeout-ms N] [--idle-ms N] [--] program [args...]\n",
                     argv[0]);
        return 1;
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
