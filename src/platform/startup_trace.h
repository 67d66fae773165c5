// Time stamps of start-up, printed to standard error, to see where start-up
// time goes. A development tool: built only with the CMake option
// KAVLO_STARTUP_TRACE; otherwise the calls compile to nothing.
#pragma once

class QWidget;

namespace platform::startup_trace {

#ifdef KAVLO_STARTUP_TRACE
// Prints the milliseconds since the process started, and `what`.
void mark(const char* what);

// Marks the first time `window` is painted.
void markFirstPaint(QWidget* window);
#else
inline void mark(const char*) {}
inline void markFirstPaint(QWidget*) {}
#endif

} // namespace platform::startup_trace
