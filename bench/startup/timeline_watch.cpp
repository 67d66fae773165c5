/*
 * Follows a compositor's growing text log and reports the first commit to a top-level surface at
 * or after a given time. poll gathers the text into whole lines and handleLine sorts them: surface
 * descriptions fill the set of top-level ids, and commits are checked against that set. The set
 * and a half-read line survive between polls, so a surface described in one slice is recognised in
 * a later one.
 */
#include "timeline_watch.h"

#include <cstring>
#include <thread>

namespace probe {

namespace {

// The number after `key` in a line, or -1 when the key is not there.
long numberAfter(const std::string& line, const char* key) {
    const auto at = line.find(key);
    if (at == std::string::npos) {
        return -1;
    }
    return std::strtol(line.c_str() + at + std::strlen(key), nullptr, 10);
}

bool notBefore(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec >= b.tv_nsec;
}

} // namespace

TimelineWatch::TimelineWatch(const char* path) : file_(std::fopen(path, "r")) {
    if (file_ != nullptr) {
        // Starts at the present end, so lines written before the watch are not read.
        std::fseek(file_, 0, SEEK_END);
    }
}

TimelineWatch::~TimelineWatch() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool TimelineWatch::poll(const timespec& since, std::chrono::milliseconds slice,
                         timespec* committed) {
    const auto deadline = std::chrono::steady_clock::now() + slice;
    do {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, file_) != nullptr) {
            partial_ += buffer;
            if (partial_.empty() || partial_.back() != '\n') {
                continue; // the writer is in the middle of a line
            }
            const bool found = handleLine(partial_, since, committed);
            partial_.clear();
            if (found) {
                return true;
            }
        }
        std::clearerr(file_); // at the end for now; more may come
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool TimelineWatch::handleLine(const std::string& line, const timespec& since,
                               timespec* committed) {
    // { "id":2, "type":"weston_surface", "desc":"top-level window 'Title' of app.id" }
    if (line.find("\"type\":\"weston_surface\"") != std::string::npos) {
        if (line.find("\"desc\":\"top-level window") != std::string::npos) {
            toplevels_.insert(numberAfter(line, "\"id\":"));
        }
        return false;
    }
    // { "T":[1158, 480903963], "N":"core_commit_damage", "ws":2 }
    if (line.find("\"N\":\"core_commit_damage\"") == std::string::npos ||
        toplevels_.count(numberAfter(line, "\"ws\":")) == 0) {
        return false;
    }
    const auto stamp = line.find("\"T\":[");
    if (stamp == std::string::npos) {
        return false;
    }
    timespec when{};
    char* rest = nullptr;
    when.tv_sec = std::strtol(line.c_str() + stamp + 5, &rest, 10);
    // rest stands on the comma after the seconds, and strtol skips the space behind it, so [1158,
    // 480903963] gives 1158 and 480903963.
    when.tv_nsec = std::strtol(rest + 1, nullptr, 10);
    // A commit stamped before since is passed over even if its line is read later.
    if (!notBefore(when, since)) {
        return false;
    }
    *committed = when;
    return true;
}

// Uses the monotonic clock because the result is compared with the stamps in the timeline;
// wall-clock time would not be comparable.
timespec compositorNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

double millisecondsBetween(const timespec& from, const timespec& to) {
    // The nanosecond difference may be negative and the sum still holds: from 1.9 s to 2.1 s is
    // 1000 - 800 = 200 ms.
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e3 +
           static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e6;
}

} // namespace probe
