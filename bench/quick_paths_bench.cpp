// The quick paths of reading a data file (src/data/quick_paths.cpp), each
// against the plain reading of the same bytes, in memory:
// - option T's count of one 64 KiB block of rides, count_block (AVX2 where
//   the processor has it) against count_block_plain;
// - option S's look at each of 1,000,000 rides, RideScanner, for a number
//   that no ride has, one near many rides' values and a date that every
//   tenth ride carries, against PlainRideReader reading every ride;
// - the subcommands' reading of one line as a ride, parse_ride_line (the
//   usual line's quick path) on one line and on lines that differ from one
//   to the next, against parse_ride_line_plain.
// bench/ride_file_bench.cpp times the same paths through RideFile and
// RideLines on a file, against wc -l and awk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "data/number_text.h"
#include "data/plain_ride_reader.h"
#include "data/quick_paths.h"
#include "data/ride_file.h"
#include "data/ride_lines.h"

namespace {

constexpr int kRides = 1000000;
constexpr std::size_t kBlock = std::size_t{64} << 10;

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
      t += "\"," + std::to_string(12 + i % 300 / 10) + ".5," + std::to_string(1000 + i / 10) + "," +
           std::to_string(5 + i % 400 / 8) + ".25,12.5," + (i % 97 == 0 ? "1.234568E+07" : "1.5") +
           ",\"ride " + std::to_string(i) + " " +
           std::string("sunny windy wet hills").substr(0, i % 22) + "\"\r\n";
    }
    return t;
  }();
  return text;
}

// Rides of about 46 bytes, as option A writes them.
std::string short_rides(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "\"6-12-91\",25.5,";
    text += std::to_string(1000 + i % 9000);
    text += ".5,20.25,12.5,1.5,\"Sunny\"\r\n";
  }
  return text;
}

void BM_CountBlock(benchmark::State& state) {
  const std::string block = short_rides(4000).substr(0, kBlock);
  for (auto _ : state) {
    velotrak::LineCount count;
    velotrak::count_block(count, block.data(), block.size(), velotrak::RideFile::max_text_size);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
  state.SetLabel(velotrak::count_block_kind());
}
BENCHMARK(BM_CountBlock);

void BM_CountBlockPlain(benchmark::State& state) {
  const std::string block = short_rides(4000).substr(0, kBlock);
  for (auto _ : state) {
    velotrak::LineCount count;
    velotrak::count_block_plain(count, block.data(), block.size(),
                                velotrak::RideFile::max_text_size);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_CountBlockPlain);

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

const std::string kUsualLine = "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"";

void BM_ParseUsualLine(benchmark::State& state) {
  velotrak::RideRecord ride;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velotrak::parse_ride_line(kUsualLine, ride));
    benchmark::DoNotOptimize(ride);
  }
}
BENCHMARK(BM_ParseUsualLine);

// Every 244th of the rides above (4096 in all), each without its line end.
void BM_ParseVariedLines(benchmark::State& state) {
  std::vector<std::string_view> lines;
  const std::string_view text = rides();
  std::size_t at = 0;
  for (int i = 0; lines.size() < 4096; ++i, at = text.find('\n', at) + 1) {
    if (i % 244 == 0) lines.push_back(text.substr(at, text.find('\r', at) - at));
  }
  velotrak::RideRecord ride;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velotrak::parse_ride_line(lines[i++ & 4095], ride));
    benchmark::DoNotOptimize(ride);
  }
}
BENCHMARK(BM_ParseVariedLines);

void BM_ParseUsualLinePlain(benchmark::State& state) {
  velotrak::RideRecord ride;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velotrak::parse_ride_line_plain(kUsualLine, ride));
    benchmark::DoNotOptimize(ride);
  }
}
BENCHMARK(BM_ParseUsualLinePlain);

}  // namespace

BENCHMARK_MAIN();
