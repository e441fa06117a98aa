// Reading and writing the number fields of a large ride file.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/number_text.h"

namespace {

// The fixed seed gives both benchmarks the same values. Odd places hold speeds below 60, even
// places odometer readings below 99,999.
std::vector<velotrak::Single> ride_values() {
  std::mt19937 random(7u);
  std::uniform_real_distribution<float> speed(0.0f, 60.0f);
  std::uniform_real_distribution<float> odometer(0.0f, 99999.0f);
  std::vector<velotrak::Single> values;
  for (int i = 0; i < 4096; ++i) values.push_back(i % 2 ? speed(random) : odometer(random));
  return values;
}

void BM_FormatNumber(benchmark::State& state) {
  const auto values = ride_values();
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index (4096 & 4095 is 0), which works because the number of values is a
    // power of two; change both together.
    benchmark::DoNotOptimize(velotrak::format_number(values[i++ & 4095]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatNumber);

void BM_ParseNumber(benchmark::State& state) {
  std::vector<std::string> texts;
  // The texts are made before the timed loop, so only parse_number is measured.
  for (const auto v : ride_values()) texts.push_back(velotrak::file_form(v));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velotrak::parse_number(texts[i++ & 4095]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseNumber);

}  // namespace

BENCHMARK_MAIN();
