// The subcommands' reading, a ride per line (src/data/ride_lines.cpp): one
// usual line through parse_ride_line and through the plain reader's reading
// (parse_ride_line_plain); then every line of a log of 1,000,000 rides
// through RideLines, against `awk -F, 'NF != 7'` (the check of the field
// count that `velotrak check` must not be slower than) and `wc -l` over the
// same file in the same run, with the ratios and the largest resident size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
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
  static const std::string path = "/tmp/ride_lines_bench_" + std::to_string(::getpid()) + ".dat";
  return path;
}

// A ride as write_record stores it, with varied numbers and comments (none
// holds a comma, so awk counts seven fields on every line and prints none).
std::string make_line(int i, std::mt19937& random, float& odometer) {
  std::uniform_real_distribution<float> speed(5.0f, 60.0f);
  std::uniform_int_distribution<int> day(1, 28);
  const float trip = speed(random);
  odometer += trip;
  std::string line(1, '"');
  line += std::to_string(day(random));
  line += '-';
  line += std::to_string(1 + i % 12);
  line += "-91\",";
  for (const float v : {speed(random), odometer, trip, speed(random) / 2, trip / 15}) {
    line += velotrak::file_form(v);
    line += ',';
  }
  line += (i % 3 == 0) ? "\"Sunny with a light wind from the west\"" : "\"\"";
  return line;
}

void make_log() {
  std::mt19937 random(11u);
  std::ofstream out(log_path(), std::ios::binary);
  float odometer = 100.0f;
  for (int i = 0; i < kRides; ++i) out << make_line(i, random, odometer) << "\r\n";
}

// 4096 lines of the log's kind, spread over its whole range of odometers.
std::vector<std::string> sample_lines() {
  std::mt19937 random(12u);
  std::vector<std::string> lines;
  float odometer = 100.0f;
  for (int i = 0; i < kRides; ++i) {
    std::string line = make_line(i, random, odometer);
    if (i % 244 == 0) lines.push_back(line);
  }
  lines.resize(4096);
  return lines;
}

const std::string kUsualLine = "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"";

void BM_ParseUsualLine(benchmark::State& state) {
  velotrak::RideRecord ride;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velotrak::parse_ride_line(kUsualLine, ride));
    benchmark::DoNotOptimize(ride);
  }
}
BENCHMARK(BM_ParseUsualLine);

// Lines that differ from one to the next, as in a file.
void BM_ParseVariedLines(benchmark::State& state) {
  const std::vector<std::string> lines = sample_lines();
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

std::map<std::string, double> g_seconds;  // best time of each file benchmark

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

void BM_FileRideLines(benchmark::State& state) {
  timed(state, "lines", [] {
    velotrak::PosixFileHost files;
    velotrak::RideFile file{files};
    file.open_file(log_path(), velotrak::OpenMode::read);
    velotrak::RideLines lines = file.lines();
    velotrak::FileLine line;
    int rides = 0;
    while (lines.next(line)) rides += line.is_ride();
    file.close_file();
    if (rides != kRides) std::abort();
  });
}

void BM_FileAwkFieldCount(benchmark::State& state) {
  timed(state, "awk", [] { run_tool("awk", "-F,", "NF != 7"); });
}

void BM_FileWcLines(benchmark::State& state) {
  timed(state, "wc", [] { run_tool("wc", "-l", "--"); });
}

BENCHMARK(BM_FileRideLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FileAwkFieldCount)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FileWcLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  make_log();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(log_path().c_str());
  if (g_seconds["awk"] > 0 && g_seconds["wc"] > 0) {
    std::printf("ride lines / awk -F, 'NF != 7': %.2fx (target at most 1); / wc -l: %.2fx\n",
                g_seconds["lines"] / g_seconds["awk"], g_seconds["lines"] / g_seconds["wc"]);
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("max RSS: %ld KiB\n", usage.ru_maxrss);
  return 0;
}
