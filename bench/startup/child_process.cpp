/*
 * Starts a child with fork and exec, polls for its exit without blocking, and ends it with a
 * polite signal before a forced one. The PID is the only state, so waitpid alone tells whether the
 * child is still there.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace probe {

pid_t startProgram(char* const argv[]) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execvp(argv[0], argv);
    std::fprintf(stderr, "startup_probe: cannot run %s: %s\n", argv[0], std::strerror(errno));
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
}

bool hasEnded(pid_t pid) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    // ECHILD means an earlier call already reaped the child, so asking again stays true.
    return got == pid || (got < 0 && errno == ECHILD);
}

void endProgram(pid_t pid, std::chrono::milliseconds grace) {
    if (hasEnded(pid)) {
        return;
    }
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (hasEnded(pid)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace probe
