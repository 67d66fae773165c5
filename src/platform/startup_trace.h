// Time stamps of start-up, printed to standard error when the environment
// variable KAVLO_STARTUP_TRACE is set, to see where start-up time goes.
// Off by default, and then it costs one getenv.
#pragma once

class QWidget;

namespace platform::startup_trace {

// Prints the milliseconds since the process started, and `what`.
void mark(const char* what);

// Marks the first time `window` is painted.
void markFirstPaint(QWidget* window);

} // namespace platform::startup_trace
