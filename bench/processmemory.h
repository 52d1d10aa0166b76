#pragma once

// A process's resident memory as Linux counts it in /proc/<process>/status.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace vt::bench {

// The resident set in bytes: all of it ("VmRSS"), or one part of it: the process's own memory
// ("RssAnon": heap, stacks, buffers), files' pages ("RssFile": libraries' code and data) or shared
// memory ("RssShmem"). process is a process id, or "self". 0 when it cannot be read.
inline double residentBytes(QByteArrayView field = "VmRSS",
                            const QString &process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:    123456 kB"
        if (line.startsWith(field) && line.size() > field.size() && line[field.size()] == ':')
            return line.mid(field.size() + 1).simplified().split(' ').value(0).toDouble() * 1024;
    }
    return 0;
}

// Lowers the kernel's record of this process's peak resident set ("VmHWM") to the present one, so
// that the peak read after some work is that work's own and not an earlier one's.
inline void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

} // namespace vt::bench
