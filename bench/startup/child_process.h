// Starting the measured program and ending it again, always by its PID.
#pragma once

#include <chrono>

#include <sys/types.h>

namespace probe {

// Forks and execs argv[0] (searched in PATH). The child's stdout goes to our
// stderr so that our one result line stays alone on stdout. Returns -1 when
// fork fails; a failed exec shows up as the child exiting with 127.
pid_t startProgram(char* const argv[]);

// True once the child has exited (it is then reaped).
bool hasEnded(pid_t pid);

// SIGTERM, then SIGKILL if it is still there after `grace`; reaps it either way.
void endProgram(pid_t pid, std::chrono::milliseconds grace);

} // namespace probe
