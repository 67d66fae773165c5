#include "platform/startup_trace.h"

#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace platform::startup_trace {
namespace {

double BootTimeMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The kernel keeps the start in clock ticks since boot: coarse (often 10 ms),
// but it is the only record of the moment before main.
double ProcessStartMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return BootTimeMs();
    }
    const QByteArray line = stat.readAll();
    // Fields after the command name, which may hold blanks, in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int StartTimeField = 19; // field 22 of the line, counted from field 3
    if (fields.size() <= StartTimeField) {
        return BootTimeMs();
    }
    const double ticks = fields[StartTimeField].toDouble();
    return ticks * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class FirstPaintWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            mark("first paint of the main window");
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void mark(const char* what) {
    static const double start = ProcessStartMs();
    std::fprintf(stderr, "startup: %8.1f ms  %s\n", BootTimeMs() - start, what);
}

void markFirstPaint(QWidget* window) {
    window->installEventFilter(new FirstPaintWatch(window));
}

} // namespace platform::startup_trace
