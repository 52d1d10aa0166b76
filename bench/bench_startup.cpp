// Start-up of the program as a promoter starts it: the built program, run ten times in turn under
// the session's display (scripts/test-session gives an Xvfb display with a Secret Service, where
// nothing is paired, so the pairing screen shows). For each start it reads the scene graph's own
// timing log from the program's error output and prints the medians of:
//   - first frame: exec → the first frame swapped to the window;
//   - settled: exec → the last frame of the start (none follows for a second);
//   - CPU in the first 3 s of the process (user + system);
//   - resident memory 2 s after the start settled;
//   - CPU and frames over the 5 s after that, which must both be 0: nothing moves on the screen.
// It complements ../shared/startup-probe, which compares pixels on screen with a minimal window.
//
//   build/bench/bench/bench_startup [program] [runs]     (default: the program of this build, 10)

#include "processmemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

struct Start {
    qint64 firstFrameMs = -1;
    qint64 settledMs = -1;
    double cpuFirst3s = 0;
    double residentMiB = 0;
    double idleCpu = 0;
    int idleFrames = 0;
};

// User + system CPU seconds of a process, from /proc/<pid>/stat.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

void waitUntil(const QElapsedTimer &clock, qint64 ms)
{
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

std::optional<Start> startOnce(const QString &program)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.scenegraph.time.renderloop=true"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());

    Start start;
    qint64 lastFrameMs = -1;
    int frames = 0;
    QElapsedTimer clock;
    QByteArray pending;
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
        pending += process.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            if (pending.left(end).contains("frame rendered")) {
                lastFrameMs = clock.elapsed();
                if (start.firstFrameMs < 0)
                    start.firstFrameMs = lastFrameMs;
                ++frames;
            }
            pending.remove(0, end + 1);
        }
    });
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted())
        return std::nullopt;
    const qint64 pid = process.processId();

    waitUntil(clock, 3000);
    start.cpuFirst3s = cpuSeconds(pid);
    // Settled: a second without a frame.
    while (lastFrameMs < 0 || clock.elapsed() - lastFrameMs < 1000) {
        if (clock.elapsed() > 20000 || process.state() != QProcess::Running)
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    start.settledMs = lastFrameMs;
    waitUntil(clock, start.settledMs + 2000);
    start.residentMiB = vt::bench::residentBytes("VmRSS", QString::number(pid)) / (1024 * 1024);
    const double cpuBefore = cpuSeconds(pid);
    const int framesBefore = frames;
    waitUntil(clock, clock.elapsed() + 5000);
    start.idleCpu = cpuSeconds(pid) - cpuBefore;
    start.idleFrames = frames - framesBefore;

    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    return start;
}

template<class Field> double median(std::vector<Start> starts, Field field)
{
    std::vector<double> values;
    for (const auto &start : starts)
        values.push_back(double(field(start)));
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString program = arguments.value(1, QCoreApplication::applicationDirPath() +
                                                   QStringLiteral("/../host/vitrella-promoter"));
    const int runs = arguments.value(2, QStringLiteral("10")).toInt();
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        std::fprintf(stderr,
                     "bench_startup: needs a display (run it under scripts/test-session)\n");
        return 1;
    }

    std::vector<Start> starts;
    for (int run = 0; run < runs; ++run) {
        const auto start = startOnce(program);
        if (!start) {
            std::fprintf(stderr, "bench_startup: %s did not start and settle\n",
                         qPrintable(program));
            return 1;
        }
        std::fprintf(stderr, "start %d: first frame %lld ms, settled %lld ms\n", run + 1,
                     start->firstFrameMs, start->settledMs);
        starts.push_back(*start);
    }
    std::printf("medians of %d starts\n", runs);
    std::printf("first frame:            %6.0f ms\n",
                median(starts, [](auto &s) { return s.firstFrameMs; }));
    std::printf("settled:                %6.0f ms\n",
                median(starts, [](auto &s) { return s.settledMs; }));
    std::printf("CPU in the first 3 s:   %6.2f s\n",
                median(starts, [](auto &s) { return s.cpuFirst3s; }));
    std::printf("resident when settled:  %6.1f MiB\n",
                median(starts, [](auto &s) { return s.residentMiB; }));
    std::printf("idle CPU over 5 s:      %6.2f s\n",
                median(starts, [](auto &s) { return s.idleCpu; }));
    std::printf("idle frames over 5 s:   %6.0f\n",
                median(starts, [](auto &s) { return s.idleFrames; }));
    return 0;
}
