// The cost of the line editor's keys: appending a byte redraws one cell,
// inserting at the start redraws the rest of the line.
#include <benchmark/benchmark.h>

#include "console/line_editor.h"
#include "console/text_screen.h"

namespace {

using velotrak::Key;
using velotrak::LineEditor;
using velotrak::TextScreen;

// Types a full line of 255 bytes at its end, one key at a time.
void BM_AppendFullLine(benchmark::State& state) {
  for (auto _ : state) {
    TextScreen screen;
    screen.locate(10, 20);
    LineEditor editor(screen);
    for (int i = 0; i < 255; ++i) editor.apply(Key::character('a'));
    benchmark::DoNotOptimize(editor.line().data());
  }
  state.SetItemsProcessed(state.iterations() * 255);
}
BENCHMARK(BM_AppendFullLine);

// Types a full line of 255 bytes in insert mode at its start.
void BM_InsertFullLineAtStart(benchmark::State& state) {
  for (auto _ : state) {
    TextScreen screen;
    screen.locate(10, 20);
    LineEditor editor(screen);
    for (int i = 0; i < 255; ++i) {
      // Home switches the insert flag off, so Ins comes after it.
      editor.apply(Key::scan_code(velotrak::scan::kHome));
      editor.apply(Key::scan_code(velotrak::scan::kIns));
      editor.apply(Key::character('a'));
    }
    benchmark::DoNotOptimize(editor.line().data());
  }
  state.SetItemsProcessed(state.iterations() * 255);
}
BENCHMARK(BM_InsertFullLineAtStart);

}  // namespace

BENCHMARK_MAIN();
