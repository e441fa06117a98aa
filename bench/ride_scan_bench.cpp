// The search's look at each ride (src/data/ride_scan.cpp): RideScanner over
// 1,000,000 rides held in memory, for a number that no ride has, one near
// many rides' values and a date that every tenth ride carries, against
// reading every ride byte by byte with PlainRideReader
// (bench/ride_file_bench.cpp times RideFile::read_record on a file).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "data/plain_ride_reader.h"
#include "data/ride_scan.h"

namespace {

constexpr int kRides = 1000000;

// Rides as the program writes them: every tenth on 6-12-91, an exponent
// form now and then, comments of varying length.
const std::string& rides() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < kRides; ++i) {
      t += '"';
      t += i % 10 == 0 ? "6-12-91"
                       : std::to_string(i % 12 + 1) + "-" + std::to_string(i % 28 + 1) + "-9" +
                             std::to_string(i % 9);
      t += "\"," + std::to_string(12 + i % 300 / 10) + ".5," + std::to_string(1000 + i / 10) +
           "," + std::to_string(5 + i % 400 / 8) + ".25,12.5," +
           (i % 97 == 0 ? "1.234568E+07" : "1.5") + ",\"ride " + std::to_string(i) + " " +
           std::string("sunny windy wet hills").substr(0, i % 22) + "\"\r\n";
    }
    return t;
  }();
  return text;
}

void scan_all(benchmark::State& state, const velotrak::RideQuery& query) {
  const std::string& text = rides();
  for (auto _ : state) {
    const velotrak::RideScanner scanner(query);
    const char* p = text.data();
    const char* const last = p + text.size();
    int matches = 0;
    while (p != last) {
      std::size_t length = 0;
      const velotrak::RideScan scan = scanner.scan(p, last, length);
      if (scan == velotrak::RideScan::unsure) std::abort();  // every ride here is usual
      matches += scan == velotrak::RideScan::match;
      p += length;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(state.iterations() * kRides);
}

void BM_ScanNoMatch(benchmark::State& state) {
  scan_all(state, velotrak::RideQuery{velotrak::RideField::max_speed, "", -1.0f});
}
BENCHMARK(BM_ScanNoMatch)->Unit(benchmark::kMillisecond);

void BM_ScanNearMiss(benchmark::State& state) {
  // A value within the whole parts of many rides: those are converted.
  scan_all(state, velotrak::RideQuery{velotrak::RideField::max_speed, "", 20.25f});
}
BENCHMARK(BM_ScanNearMiss)->Unit(benchmark::kMillisecond);

void BM_ScanDate(benchmark::State& state) {
  scan_all(state, velotrak::RideQuery{velotrak::RideField::date, "6-12-91", 0.0f});
}
BENCHMARK(BM_ScanDate)->Unit(benchmark::kMillisecond);

void BM_PlainReadRecords(benchmark::State& state) {
  const std::string& text = rides();
  for (auto _ : state) {
    velotrak::MemoryRideBytes bytes(text);
    velotrak::PlainRideReader reader(bytes);
    velotrak::RideRecord ride;
    while (!reader.at_end()) {
      reader.read_record(ride);
      benchmark::DoNotOptimize(ride);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRides);
}
BENCHMARK(BM_PlainReadRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
