// Reading a log of 1,000,000 rides: counting its lines (count_lines, as
// option T), reading every line and every record, searching it for a
// number no ride has (find_record, as option S), and reading it a ride per
// line as the subcommands do (RideLines), against `wc -l`, against
// `awk -F, 'NF != 7'` (the check of the field count that `velotrak check`
// must not be slower than) and against read() of the file alone (what the
// kernel's copy costs) on the same file in the same run; and one ride
// appended to it. The report ends with the ratios and the process's
// largest resident size. bench/quick_paths_bench.cpp measures the quick
// paths of these readings on bytes in memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/number_text.h"
#include "data/ride_file.h"
#include "data/ride_lines.h"
#include "host/posix_file_host.h"

namespace {

constexpr int kRides = 1000000;

const std::string& log_path() {
  static const std::string path = "/tmp/ride_file_bench_" + std::to_string(::getpid()) + ".dat";
  return path;
}

// Writes the rides straight to the file in the format write_record uses
// (appending them one by one would rescan the growing file each time).
void make_log() {
  std::mt19937 random(11u);
  std::uniform_real_distribution<float> speed(5.0f, 60.0f);
  std::uniform_int_distribution<int> day(1, 28);
  std::ofstream out(log_path(), std::ios::binary);
  std::string line;
  float odometer = 100.0f;
  for (int i = 0; i < kRides; ++i) {
    const float trip = speed(random);
    odometer += trip;
    line.assign(1, '"');
    line += std::to_string(day(random));
    line += '-';
    line += std::to_string(1 + i % 12);
    line += "-91\",";
    for (const float v : {speed(random), odometer, trip, speed(random) / 2, trip / 15}) {
      line += velotrak::file_form(v);
      line += ',';
    }
    // No comma in a comment: awk counts seven fields on every line.
    line += (i % 3 == 0) ? "\"Sunny; light wind from the west\"\r\n" : "\"\"\r\n";
    out << line;
  }
}

std::map<std::string, double> g_seconds;  // best time of each benchmark

void note(benchmark::State& state, const char* name, double seconds) {
  auto [it, fresh] = g_seconds.emplace(name, seconds);
  if (!fresh && seconds < it->second) it->second = seconds;
  state.SetIterationTime(seconds);
}

template <class Body>
void timed(benchmark::State& state, const char* name, Body body) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    note(state, name, took.count());
  }
}

// Runs a command on the log with its output to /dev/null; aborts unless it
// succeeds.
void run_tool(const char* tool, const char* arg1, const char* arg2) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(127);
    ::execlp(tool, tool, arg1, arg2, log_path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

void BM_WcLines(benchmark::State& state) {
  timed(state, "wc", [] { run_tool("wc", "-l", "--"); });
}

void BM_AwkFieldCount(benchmark::State& state) {
  timed(state, "awk", [] { run_tool("awk", "-F,", "NF != 7"); });
}

void BM_ReadAlone(benchmark::State& state) {
  std::vector<char> block(std::size_t{64} << 10);
  timed(state, "read", [&] {
    const int fd = ::open(log_path().c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    while (::read(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  });
}

void BM_CountLines(benchmark::State& state) {
  timed(state, "count", [] {
    velotrak::PosixFileHost file_files;
    velotrak::RideFile file{file_files};
    file.open_file(log_path(), velotrak::OpenMode::read);
    const std::uint64_t lines = file.count_lines();
    file.close_file();
    if (lines != kRides) std::abort();
  });
}

void BM_ReadLines(benchmark::State& state) {
  timed(state, "lines", [] {
    velotrak::PosixFileHost file_files;
    velotrak::RideFile file{file_files};
    file.open_file(log_path(), velotrak::OpenMode::read);
    std::string line;
    int lines = 0;
    while (!file.at_end()) {
      file.read_line(line);
      benchmark::DoNotOptimize(line);
      ++lines;
    }
    file.close_file();
    if (lines != kRides) std::abort();
  });
}

void BM_FindNoMatch(benchmark::State& state) {
  timed(state, "find", [] {
    velotrak::PosixFileHost file_files;
    velotrak::RideFile file{file_files};
    file.open_file(log_path(), velotrak::OpenMode::read);
    velotrak::RideRecord ride;
    if (file.find_record({velotrak::RideField::max_speed, "", -1.0f}, ride)) std::abort();
    file.close_file();
  });
}

void BM_ReadRecords(benchmark::State& state) {
  timed(state, "records", [] {
    velotrak::PosixFileHost file_files;
    velotrak::RideFile file{file_files};
    file.open_file(log_path(), velotrak::OpenMode::read);
    int rides = 0;
    while (!file.at_end()) {
      benchmark::DoNotOptimize(file.read_record());
      ++rides;
    }
    file.close_file();
    if (rides != kRides) std::abort();
  });
}

// The same into one record whose strings are reused, as the search does.
void BM_ReadRecordsInto(benchmark::State& state) {
  timed(state, "records into", [] {
    velotrak::PosixFileHost file_files;
    velotrak::RideFile file{file_files};
    file.open_file(log_path(), velotrak::OpenMode::read);
    velotrak::RideRecord ride;
    int rides = 0;
    while (!file.at_end()) {
      file.read_record(ride);
      benchmark::DoNotOptimize(ride);
      ++rides;
    }
    file.close_file();
    if (rides != kRides) std::abort();
  });
}

// A ride per line, as the subcommands read.
void BM_RideLines(benchmark::State& state) {
  timed(state, "ride lines", [] {
    velotrak::PosixFileHost file_files;
    velotrak::RideFile file{file_files};
    file.open_file(log_path(), velotrak::OpenMode::read);
    velotrak::RideLines lines = file.lines();
    velotrak::FileLine line;
    int rides = 0;
    while (lines.next(line)) rides += line.is_ride();
    file.close_file();
    if (rides != kRides) std::abort();
  });
}

// One ride added to the end of the large log (the end of its data is found
// again for every record, and the file is synced on closing).
void BM_AppendOneRide(benchmark::State& state) {
  const velotrak::RideRecord ride{"6-12-91", 25.5f, 1234.5f, 20.25f, 12.5f, 1.5f, "Sunny"};
  timed(state, "append", [&] {
    velotrak::PosixFileHost file_files;
    velotrak::RideFile file{file_files};
    file.open_file(log_path(), velotrak::OpenMode::append);
    file.write_record(ride);
    file.close_file();
  });
}

BENCHMARK(BM_WcLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AwkFieldCount)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CountLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FindNoMatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadRecordsInto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RideLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AppendOneRide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  make_log();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(log_path().c_str());

  const auto best = [](const char* name) {
    const auto it = g_seconds.find(name);
    return it == g_seconds.end() ? 0.0 : it->second;
  };
  if (best("wc") > 0) {
    std::printf("count lines / wc -l: %.2fx\n", best("count") / best("wc"));
    std::printf("read lines / wc -l: %.2fx\n", best("lines") / best("wc"));
    std::printf("find, no match / wc -l: %.2fx\n", best("find") / best("wc"));
    std::printf("read records / wc -l: %.2fx\n", best("records") / best("wc"));
    std::printf("read records into one / wc -l: %.2fx\n", best("records into") / best("wc"));
    std::printf("read() alone / wc -l: %.2fx\n", best("read") / best("wc"));
  }
  if (best("awk") > 0) {
    std::printf("ride lines / awk -F, 'NF != 7': %.2fx (target at most 1)\n",
                best("ride lines") / best("awk"));
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("max RSS: %ld KiB\n", usage.ru_maxrss);
  return 0;
}
