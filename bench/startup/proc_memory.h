// Memory of a running process as the kernel accounts it.
#pragma once

#include <sys/types.h>

namespace probe {

// Kibibytes from /proc/PID/smaps_rollup; -1 where the kernel gave no figure.
struct MemoryUse {
    long pssKib = -1; // proportional set: shared pages split between their users
    long rssKib = -1; // resident set: every mapped page counted in full
};

// False when the file cannot be read (process gone, no permission, old kernel).
bool readMemoryUse(pid_t pid, MemoryUse* use);

} // namespace probe
