// The client's resident memory while the stand-in server sends an answer without end, for the
// catalog, a poster and a clip, each under the program's default bounds. Prints a Markdown table:
// the resident memory before, at its peak and after each exchange, the error the client reports
// and how long it took to give up.

#include "exchangebounds.h"
#include "pairedapi.h"
#include "processmemory.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Row {
    std::string exchange;
    qint64 bound = 0; // the body's bound, bytes
    double before = 0, peak = 0, after = 0;
    std::string error;
    double seconds = 0;
};

Row measure(std::string exchange, qint64 bound,
            const std::function<std::optional<std::string>()> &run)
{
    Row row{std::move(exchange), bound};
    row.before = vt::bench::residentBytes();
    vt::bench::resetPeakResident();
    const auto start = std::chrono::steady_clock::now();
    row.error = run().value_or("(none)");
    row.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    row.peak = vt::bench::residentBytes("VmHWM");
    row.after = vt::bench::residentBytes();
    return row;
}

void printTable(const std::vector<Row> &rows)
{
    const auto mib = [](double bytes) { return bytes / double(vt::RequestBounds::kMiB); };
    std::printf("\n| exchange | bound | RSS before | peak RSS | RSS after | error | time |\n"
                "|---|---:|---:|---:|---:|---|---:|\n");
    for (const auto &row : rows)
        std::printf("| %s | %.0f MiB | %.1f MiB | %.1f MiB | %.1f MiB | %s | %.2f s |\n",
                    row.exchange.c_str(), mib(double(row.bound)), mib(row.before), mib(row.peak),
                    mib(row.after), row.error.c_str(), row.seconds);
    std::fflush(stdout);
}

void endlessAnswers(benchmark::State &state)
{
    vt::bench::PairedApi paired;
    auto &api = paired.api;
    // The token, the connection and the code paths of a first exchange stay out of the figures.
    vt::test::settle(api->getCatalog());

    const vt::ExchangeBounds bounds;
    const std::string clipJob = "job-seed-1"; // one of the jobs the stand-in server starts with
    const auto endless = [&](const std::string &path) {
        paired.emulator.fault({{"method", "GET"}, {"path", path}, {"endless", true}});
    };
    std::vector<Row> rows;
    for (auto _ : state) {
        rows.clear();
        endless("/v1/promoter/catalog");
        rows.push_back(measure("catalog", bounds.json.maxBody,
                               [&] { return vt::test::settle(api->getCatalog()).error; }));
        endless("/v1/promoter/poster/camp-nord-06");
        rows.push_back(measure("poster", bounds.poster.maxBody, [&] {
            return vt::test::settle(api->posterBlobUrl("camp-nord-06")).error;
        }));
        endless("/v1/promoter/clip/" + clipJob);
        rows.push_back(measure("clip", bounds.clip.maxBody,
                               [&] { return vt::test::settle(api->clipVideoUrl(clipJob)).error; }));
    }
    for (const auto &row : rows)
        state.counters["peak_MiB_" + row.exchange] = row.peak / double(vt::RequestBounds::kMiB);
    printTable(rows);
}
BENCHMARK(endlessAnswers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
