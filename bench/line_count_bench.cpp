// Counting line ends (src/data/line_count.cpp): one 64 KiB block of rides
// through count_block (AVX2 where the processor has it) and through
// count_block_plain, byte by byte; then a whole file of 1,000,000 rides
// through RideFile::count_lines, against read() of the same file alone
// (what the kernel's copy costs) and against `wc -l`, with the ratios.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/line_count.h"
#include "data/ride_file.h"
#include "host/posix_file_host.h"

namespace {

constexpr int kRides = 1000000;
constexpr std::size_t kBlock = std::size_t{64} << 10;

// Rides of about 46 bytes, as option A writes them.
std::string ride_text(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "\"6-12-91\",25.5,";
    text += std::to_string(1000 + i % 9000);
    text += ".5,20.25,12.5,1.5,\"Sunny\"\r\n";
  }
  return text;
}

const std::string& log_path() {
  // The static fixes the name on the first call, which main makes before any fork; a first call in
  // a child would put the child's process id in the path and miss the file.
  static const std::string path = "/tmp/line_count_bench_" + std::to_string(::getpid()) + ".dat";
  return path;
}

void BM_CountBlock(benchmark::State& state) {
  // 4000 rides make 184,000 bytes, enough to cut 65,536 from. The block holds 1424 whole rides
  // (65,504 bytes) and 32 bytes of the next, so it ends in the middle of a line.
  const std::string block = ride_text(4000).substr(0, kBlock);
  for (auto _ : state) {
    // A fresh count each time, so no state carries over from the block before.
    velotrak::LineCount count;
    velotrak::count_block(count, block.data(), block.size(), velotrak::RideFile::max_text_size);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
  state.SetLabel(velotrak::count_block_kind());
}
BENCHMARK(BM_CountBlock);

void BM_CountBlockPlain(benchmark::State& state) {
  const std::string block = ride_text(4000).substr(0, kBlock);
  for (auto _ : state) {
    velotrak::LineCount count;
    velotrak::count_block_plain(count, block.data(), block.size(),
                                velotrak::RideFile::max_text_size);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_CountBlockPlain);

std::map<std::string, double> g_seconds;  // best time of each file benchmark

// Runs `body` once per iteration and reports its wall-clock time by hand, so its benchmarks must
// be registered with UseManualTime. The best time also goes into g_seconds under `name`, where
// main looks it up.
template <class Body>
void timed(benchmark::State& state, const char* name, Body body) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // emplace leaves an existing entry alone, so a later run replaces it only when faster: 12 ms,
    // then 15, then 11 leaves 11.
    auto [it, fresh] = g_seconds.emplace(name, took.count());
    if (!fresh && took.count() < it->second) it->second = took.count();
    state.SetIterationTime(took.count());
  }
}

void BM_FileCountLines(benchmark::State& state) {
  timed(state, "count", [] {
    velotrak::PosixFileHost files;
    velotrak::RideFile file{files};
    file.open_file(log_path(), velotrak::OpenMode::read);
    const std::uint64_t lines = file.count_lines();
    file.close_file();
    // A wrong count ends the program, so no time is reported for a faulty result.
    if (lines != kRides) std::abort();
  });
}

void BM_FileReadAlone(benchmark::State& state) {
  // Allocated once outside the timed body, so only open, read and close are measured.
  std::vector<char> block(kBlock);
  timed(state, "read", [&] {
    const int fd = ::open(log_path().c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    while (::read(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  });
}

void BM_FileWcLines(benchmark::State& state) {
  timed(state, "wc", [] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child leaves through _exit, so it neither flushes stdio buffers copied from the parent
      // nor runs the parent's exit handlers.
      if (!std::freopen("/dev/null", "w", stdout)) ::_exit(127);
      ::execlp("wc", "wc", "-l", log_path().c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  });
}

BENCHMARK(BM_FileCountLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FileReadAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FileWcLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the benchmarks open it.
  std::ofstream(log_path(), std::ios::binary) << ride_text(kRides);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(log_path().c_str());
  // A benchmark left out by a filter has no entry and reads as 0; without a time for wc there is
  // nothing to divide by.
  if (g_seconds["wc"] > 0) {
    std::printf("count_lines / wc -l: %.2fx; read() alone / wc -l: %.2fx\n",
                g_seconds["count"] / g_seconds["wc"], g_seconds["read"] / g_seconds["wc"]);
  }
  return 0;
}
