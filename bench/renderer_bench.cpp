// Bytes and time of the renderer's frames, and the time from a key byte
// arriving to its frame written into a pipe.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/renderer.h"
#include "console/text_screen.h"
#include "host/terminal_display.h"

namespace velotrak {
namespace {

// The main menu as the program draws it: header band, menu, hint line.
void draw_typical_screen(TextScreen& screen) {
  screen.clear_screen();
  screen.set_color(14);
  screen.locate(1, 30);
  screen.print_text("Velotrak  Version 1.0", true);
  screen.set_color(11);
  screen.print_text("Current file: RideInfo.dat", true);
  screen.set_color(10);
  screen.print_text("Today: 05-17-2024", true);
  screen.set_color(7);
  screen.print_text(std::string(80, '-'), false);
  screen.set_text_window(5, 23);
  screen.set_color(15);
  const char* items[] = {"A - Add rides",      "V - View rides",  "P - Print rides",
                         "S - Search rides",   "C - Change file", "T - Count rides",
                         "E - Exit to system", "H - Help",        "Q - Quit"};
  int row = 7;
  for (const char* item : items) {
    screen.locate(row++, 25);
    screen.print_text(item, false);
  }
  screen.set_color(20);
  screen.locate(25, 1);
  screen.print_text("Press the letter of your choice", false);
  screen.set_color(7);
}

void BM_FullRepaint(benchmark::State& state) {
  TextScreen screen;
  draw_typical_screen(screen);
  ScreenImage image = ScreenImage::of(screen);
  Renderer renderer;
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    std::string out = renderer.frame(image);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRepaint);

void BM_OneCellChange(benchmark::State& state) {
  TextScreen screen;
  draw_typical_screen(screen);
  Renderer renderer;
  renderer.frame(screen);
  std::size_t bytes = 0;
  // Two cells far apart, so each frame needs an absolute cursor move.
  unsigned n = 0;
  for (auto _ : state) {
    std::uint8_t byte = (n & 2) ? 'a' : 'b';
    if (n % 2 == 0)
      screen.write_cell(15, 40, byte);
    else
      screen.write_cell(6, 70, byte);
    ++n;
    std::string out = renderer.frame(screen);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneCellChange);

// A prompt with the cursor mark shown; each typed byte is echoed at the end
// of the line, the line starting over before it reaches column 80.
void BM_TypedByteAtEndOfLine(benchmark::State& state) {
  TextScreen screen;
  draw_typical_screen(screen);
  screen.locate(20, 1);
  screen.print_text("Date? ", false);
  screen.set_cursor_mark(CursorMark::Underline);
  Renderer renderer;
  renderer.frame(screen);
  std::size_t bytes = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    if (screen.cursor_column() >= 79) {
      state.PauseTiming();
      screen.locate(20, 1);
      screen.print_text("Date? ", false);
      renderer.frame(screen);
      state.ResumeTiming();
    }
    screen.output_glyph('7');
    std::string out = renderer.frame(screen);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = frames ? static_cast<double>(bytes) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_TypedByteAtEndOfLine);

// From a key byte to the flushed frame: decode, echo into the model, render
// and write through the display into a pipe (drained outside the timing).
void BM_KeyToFrame(benchmark::State& state) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    state.SkipWithError("pipe");
    return;
  }
  ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  TextScreen screen;
  draw_typical_screen(screen);
  screen.locate(20, 1);
  screen.print_text("Date? ", false);
  screen.set_cursor_mark(CursorMark::Underline);
  TerminalDisplay display(screen, TerminalOutput{pipe_fds[1], {}}, nullptr, RendererOptions{});
  display.present();
  KeyDecoder decoder;
  std::vector<Key> keys;
  char sink[65536];
  while (::read(pipe_fds[0], sink, sizeof sink) > 0) {
  }
  for (auto _ : state) {
    if (screen.cursor_column() >= 79) {
      state.PauseTiming();
      screen.locate(20, 1);
      screen.print_text("Date? ", false);
      display.present();
      while (::read(pipe_fds[0], sink, sizeof sink) > 0) {
      }
      state.ResumeTiming();
    }
    keys.clear();
    decoder.feed("5", keys);
    for (const Key& key : keys) screen.output_glyph(key.code);
    display.present();
    state.PauseTiming();
    while (::read(pipe_fds[0], sink, sizeof sink) > 0) {
    }
    state.ResumeTiming();
  }
  display.finish(false);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}
BENCHMARK(BM_KeyToFrame);

}  // namespace
}  // namespace velotrak

BENCHMARK_MAIN();
