// Decoding FIT (src/tools/recordings/fit_reader.cpp): an activity of
// 100,000 records (a ride of 28 hours at one per second, positions,
// distances and speeds, as a bicycle computer writes them) built by the
// tests' FIT builder, decoded in memory whole and in 64 KiB chunks; the
// file's check eight bytes a step against the format's nibble steps; then
// the same file on disk read by `gpsbabel -i garmin_fit ... -o unicsv -F
// /dev/null`, with the ratio (that command reads every record but writes
// no track; with -t it writes the track points too, timed once).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/recordings/fit_builder.h"
#include "tools/recordings/fit_crc.h"
#include "tools/recordings/fit_reader.h"

namespace {

using namespace velotrak;

constexpr int kRecords = 100000;
constexpr std::int64_t kStart = 1781247600;  // 2026-06-12T07:00:00Z

const std::string& activity() {
  static const std::string bytes = [] {
    testing::FitBuilder fit;
    fit.file_id(FitFileType::activity, kStart);
    fit.event(testing::FitEventFields().timestamp(kStart).event_type(FitEventType::start));
    for (int i = 0; i < kRecords; ++i) {
      fit.record(testing::FitRecordFields(kStart + i)
                     .position(47.0 + (i % 2000) * 4.5e-5, 8.0 + i * 1e-6)
                     .distance(5.0 * i)
                     .speed(5.0 + (i % 10) * 0.1));
    }
    const std::int64_t end = kStart + kRecords - 1;
    fit.event(testing::FitEventFields().timestamp(end).event_type(FitEventType::stop_all));
    fit.lap(
        testing::FitLapFields().timestamp(end).start_time(kStart).total_distance(5.0 * kRecords));
    fit.session(testing::FitSessionFields()
                    .timestamp(end)
                    .start_time(kStart)
                    .total_elapsed_time(kRecords - 1.0)
                    .total_timer_time(kRecords - 1.0)
                    .total_distance(5.0 * (kRecords - 1))
                    .max_speed(5.9));
    fit.activity(testing::FitActivityFields().timestamp(end).local_timestamp(end + 7200));
    return fit.bytes();
  }();
  return bytes;
}

// Counts what it is handed, as the import's sink does its sums.
struct CountingSink : FitSink {
  std::size_t records = 0, positions = 0;
  double distance = 0.0;
  void record(const FitRecord& record) override {
    ++records;
    if (record.latitude) ++positions;
    if (record.distance) distance = *record.distance;
  }
};

void decode(std::size_t chunk) {
  CountingSink sink;
  FitReader reader(sink);
  const std::string_view bytes = activity();
  bool ok = true;
  for (std::size_t at = 0; ok && at < bytes.size(); at += chunk) {
    ok = reader.feed(bytes.substr(at, chunk));
  }
  if (!ok || !reader.finish() || sink.records != kRecords || sink.positions != kRecords) {
    std::abort();
  }
  benchmark::DoNotOptimize(sink.distance);
}

std::map<std::string, double> g_seconds;  // best time of each timed benchmark

template <class Body>
void timed(benchmark::State& state, const char* name, Body body) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    auto [it, fresh] = g_seconds.emplace(name, took.count());
    if (!fresh && took.count() < it->second) it->second = took.count();
    state.SetIterationTime(took.count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * activity().size()));
}

void BM_FitDecodeWhole(benchmark::State& state) {
  timed(state, "whole", [] { decode(activity().size()); });
}

void BM_FitDecodeChunks(benchmark::State& state) {
  timed(state, "chunks", [] { decode(std::size_t{64} << 10); });
}

void BM_FitCrc(benchmark::State& state) {
  timed(state, "crc", [] { benchmark::DoNotOptimize(fit_crc(0, activity())); });
}

void BM_FitCrcNibbles(benchmark::State& state) {
  timed(state, "crc_nibbles", [] { benchmark::DoNotOptimize(fit_crc_nibbles(0, activity())); });
}

const std::string& fit_path() {
  static const std::string path = "/tmp/fit_reader_bench_" + std::to_string(::getpid()) + ".fit";
  return path;
}

// Runs gpsbabel with `args`, its output discarded. False when it cannot
// be started.
bool run_gpsbabel(std::vector<const char*> args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(127);
    args.insert(args.begin(), "gpsbabel");
    args.push_back(nullptr);
    ::execvp("gpsbabel", const_cast<char* const*>(args.data()));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return true;
}

// gpsbabel reading the file written to disk; with -t first when `tracks`.
void gpsbabel(benchmark::State& state, const char* name, bool tracks) {
  static const bool installed = run_gpsbabel({"-V"});
  if (!installed) {
    state.SkipWithError("gpsbabel is not installed");
    return;
  }
  std::vector<const char*> args = {"-i", "garmin_fit", "-f", fit_path().c_str(),
                                   "-o", "unicsv",     "-F", "/dev/null"};
  if (tracks) args.insert(args.begin(), "-t");
  timed(state, name, [&] { run_gpsbabel(args); });
}

void BM_Gpsbabel(benchmark::State& state) { gpsbabel(state, "gpsbabel", false); }
void BM_GpsbabelTracks(benchmark::State& state) { gpsbabel(state, "gpsbabel_tracks", true); }

BENCHMARK(BM_FitDecodeWhole)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitDecodeChunks)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitCrc)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitCrcNibbles)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gpsbabel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GpsbabelTracks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::ofstream(fit_path(), std::ios::binary) << activity();
  std::printf("FIT activity of %d records, %zu bytes\n", kRecords, activity().size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(fit_path().c_str());
  if (g_seconds["gpsbabel"] > 0 && g_seconds["chunks"] > 0) {
    std::printf(
        "gpsbabel / decoding in chunks: %.0fx (with -t: %.0fx); check by nibbles / by eight "
        "bytes: %.1fx\n",
        g_seconds["gpsbabel"] / g_seconds["chunks"],
        g_seconds["gpsbabel_tracks"] / g_seconds["chunks"],
        g_seconds["crc_nibbles"] / g_seconds["crc"]);
  }
  return 0;
}
