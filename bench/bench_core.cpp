// Validation cost against the JSON reader's own cost on a 10,000-offer catalog, and money
// formatting throughput.

#include "money.h"
#include "wirerecords.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Descriptions alternate so that validation meets both forms of the field: offer 0 carries text,
// offer 1 a null.
std::string catalogBody(int count)
{
    vt::Json items = vt::Json::array();
    for (int i = 0; i < count; ++i) {
        items.push_back({{"campaign_id", "camp-" + std::to_string(i)},
                         {"brand_name", "Брусника"},
                         {"title", "Скидка 20% на первый заказ"},
                         {"description", i % 2 ? vt::Json(nullptr) : vt::Json("Доставка за час")},
                         {"disclosure_label", "Реклама. ООО «Брусника», ИНН 7700000000"},
                         {"jurisdiction", "RU"},
                         {"thumbnail_url", nullptr},
                         {"score", 0.5}});
    }
    return vt::Json{{"items", items}}.dump();
}

// The body is built on the first call and kept, so the three catalog benchmarks work on identical
// bytes.
const std::string &catalog()
{
    static const std::string body = catalogBody(10000);
    return body;
}

void parseCatalog(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::Json::parse(catalog()));
    state.SetBytesProcessed(state.iterations() * std::int64_t(catalog().size()));
}
BENCHMARK(parseCatalog)->Unit(benchmark::kMillisecond);

// Parses afresh in each iteration, so the time beyond parseCatalog's is what validation adds.
void parseAndValidateCatalog(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::validate<vt::CatalogResponse>(vt::Json::parse(catalog())));
    state.SetBytesProcessed(state.iterations() * std::int64_t(catalog().size()));
}
BENCHMARK(parseAndValidateCatalog)->Unit(benchmark::kMillisecond);

void validateParsedCatalog(benchmark::State &state)
{
    // Parsed once ahead of the timed loop, which leaves validation alone in the figure.
    const vt::Json parsed = vt::Json::parse(catalog());
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::validate<vt::CatalogResponse>(parsed));
}
BENCHMARK(validateParsedCatalog)->Unit(benchmark::kMillisecond);

void formatMoney100k(benchmark::State &state)
{
    // The strings are prepared before timing starts, so building them is not counted as
    // formatting.
    std::vector<std::string> amounts;
    // The fraction is not padded: i = 5 gives "185.5" and i = 142 gives "5254.42". The largest
    // product, 99999 * 37 = 3699963, fits an int.
    for (int i = 0; i < 100000; ++i)
        amounts.push_back(std::to_string(i * 37) + "." + std::to_string(i % 100));
    for (auto _ : state) {
        for (const auto &amount : amounts)
            benchmark::DoNotOptimize(vt::formatMoney(amount, "₽"));
    }
    // Must match the number of amounts built above, or the reported items per second are off.
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(formatMoney100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
