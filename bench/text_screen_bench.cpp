// Time of the screen model's printing: one full screen of short items, and
// scrolling the window line by line.
#include <benchmark/benchmark.h>

#include <string>

#include "console/text_screen.h"

namespace velotrak {
namespace {

// 21 rows of the work area, each a label, a number and a comment.
void BM_PrintWorkArea(benchmark::State& state) {
  TextScreen screen;
  const std::string comment(40, 'c');
  screen.set_text_window(5, 25);
  for (auto _ : state) {
    screen.clear_screen();
    for (int row = 5; row <= 25; ++row) {
      screen.locate(row, 3);
      screen.print_text("Trip distance? ", false);
      screen.print_text(comment, false);
    }
    benchmark::DoNotOptimize(screen.cell(25, 80));
  }
  state.SetItemsProcessed(state.iterations() * 21 * 2);
}
BENCHMARK(BM_PrintWorkArea);

// Every line ends on the bottom row, so each one scrolls the window.
void BM_ScrollingLines(benchmark::State& state) {
  TextScreen screen;
  screen.set_text_window(5, 25);
  screen.locate(25, 1);
  const std::string line(60, 'x');
  for (auto _ : state) {
    screen.print_text(line, true);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScrollingLines);

}  // namespace
}  // namespace velotrak

BENCHMARK_MAIN();
