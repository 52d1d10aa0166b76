// 100 posters requested at once from the stand-in server over loopback: the time until all have
// arrived as blob addresses, and the bytes the registry holds before and after their release.

#include "pairedapi.h"

#include <benchmark/benchmark.h>

namespace {

void hundredPosters(benchmark::State &state)
{
    vt::bench::PairedApi paired;
    auto &api = paired.api;
    auto &blobs = paired.blobs;
    const auto catalog = *vt::test::settle(api->getCatalog()).value;

    qsizetype held = 0;
    for (auto _ : state) {
        std::vector<QCoro::Task<QString>> tasks;
        for (int i = 0; i < 100; ++i)
            tasks.push_back(api->posterBlobUrl(catalog.items[std::size_t(i) % 8].campaign_id));
        std::vector<QString> addresses;
        for (auto &task : tasks)
            addresses.push_back(*vt::test::settle(std::move(task)).value);
        held = blobs.bytesHeld();
        for (const auto &address : addresses)
            blobs.release(address);
    }
    state.counters["bytes_held_100"] = double(held);
    state.counters["bytes_held_after_release"] = double(blobs.bytesHeld());
}
BENCHMARK(hundredPosters)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
