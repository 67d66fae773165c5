// The resident memory of this process, for the benchmarks that measure their
// own process.
#pragma once

#include <QByteArray>
#include <QFile>

// VmRSS in KiB, or -1 where /proc cannot be read.
inline long ownRssKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // A /proc file has no size, so it is read whole rather than to its end.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return -1;
}
