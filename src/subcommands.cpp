#include "subcommands.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "base/fatal_error.h"
#include "data/ride_file.h"
#include "host/file_chunk_reader.h"
#include "host/gpsbabel_process.h"
#include "host/posix_file_host.h"
#include "host/standard_streams.h"
#include "tools/recordings/import_run.h"
#include "tools/reports/ride_export.h"
#include "tools/reports/ride_totals.h"
#include "tools/reports/stats_report.h"

namespace velotrak {

namespace {

constexpr const char* kDefaultFile = "RideInfo.dat";
// Output is handed on in pieces of about this size, so that memory stays
// the same for any file.
constexpr std::size_t kOutputPiece = std::size_t{64} << 10;

std::string file_operand(const CommandLine& line) {
  return line.operands.empty() ? std::string(kDefaultFile) : line.operands.front();
}

// The line on standard error for a failure while a data file was read.
std::string failure_line(const std::string& file, const FatalError& error,
                         std::optional<std::uint64_t> line) {
  if (error.code() == ErrorCode::FileNotFound) return "velotrak: " + file + ": No such file\n";
  if (!line && !error.host_reason().empty()) return "velotrak: " + error.host_reason() + "\n";
  std::string text = "velotrak: " + file + ": ";
  if (line) text += "line " + std::to_string(*line) + ": ";
  text += error_message(error.code());
  return text + "\n";
}

// The line where the ride that failed began (at `start`), for a failure of
// the file's contents; nothing for a failure of the host, or when the file
// is not open to be looked at.
std::optional<std::uint64_t> line_of_failure(RideFile& file, const FatalError& error,
                                             std::uint64_t start) {
  if (!error.host_reason().empty() || !file.is_open()) return std::nullopt;
  try {
    return file.line_at(start);
  } catch (const FatalError&) {
    return std::nullopt;  // no line to name: the message alone
  }
}

// Why reading a data file stopped: the line for standard error, and
// whether the file could not even be opened (then there is nothing to
// report or export).
struct ReadFailure {
  std::string message;
  bool at_open = false;
};

// Reads every ride of `file` with the program's reader, handing each to
// `each`. On a failure the rides before it have been handed on; the
// message names the line where the ride that failed began.
std::optional<ReadFailure> read_rides(const std::string& file,
                                      const std::function<void(const RideRecord&)>& each) {
  PosixFileHost files;
  RideFile ride_file(files);
  try {
    ride_file.open_file(file, OpenMode::read);
  } catch (const FatalError& error) {
    return ReadFailure{failure_line(file, error, std::nullopt), true};
  }
  RideRecord ride;
  std::uint64_t start = 0;
  try {
    while (!ride_file.at_end()) {
      start = ride_file.read_offset();
      ride_file.read_record(ride);
      each(ride);
    }
    ride_file.close_file();
  } catch (const FatalError& error) {
    return ReadFailure{failure_line(file, error, line_of_failure(ride_file, error, start)), false};
  }
  return std::nullopt;
}

// The report or export on standard output, then the failure, if any, on
// standard error; the exit status.
int hand_out(const std::string& out, const std::optional<ReadFailure>& failure) {
  write_standard_output(out);
  if (!failure) return 0;
  write_standard_error(failure->message);
  return 1;
}

PeriodKind period_of(std::string_view by) {
  if (by == "week") return PeriodKind::week;
  if (by == "year") return PeriodKind::year;
  return PeriodKind::month;
}

// The width of the text report: COLUMNS, else the terminal's, else 80.
int report_width() {
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr) {
    char* end = nullptr;
    const long value = std::strtol(columns, &end, 10);
    if (end != columns && *end == '\0' && value > 0 && value < 10000) return static_cast<int>(value);
  }
  const int terminal = standard_output_columns();
  return terminal > 0 ? terminal : 80;
}

// The rides already in the data file, for the import: none when it does
// not exist yet.
class FileRides : public RideSource {
 public:
  FileRides(FileHost& files, std::string name) : file_(files), name_(std::move(name)) {}
  bool next(RideRecord& ride) override {
    if (!opened_) {
      opened_ = true;
      try {
        file_.open_file(name_, OpenMode::read);
      } catch (const FatalError& error) {
        if (error.code() == ErrorCode::FileNotFound) return false;
        throw;
      }
    }
    if (!file_.is_open()) return false;
    if (file_.at_end()) {
      file_.close_file();
      return false;
    }
    start_ = file_.read_offset();
    file_.read_record(ride);
    return true;
  }
  RideFile& file() { return file_; }
  std::uint64_t start() const { return start_; }

 private:
  RideFile file_;
  std::string name_;
  bool opened_ = false;
  std::uint64_t start_ = 0;
};

// New rides go through the program's own append path: the lock, one write
// per record, no half line. The file is opened at the first ride.
class FileAppend : public RideSink {
 public:
  FileAppend(FileHost& files, std::string name) : file_(files), name_(std::move(name)) {}
  void append(const RideRecord& ride) override {
    if (!file_.is_open()) file_.open_file(name_, OpenMode::append);
    file_.write_record(ride);
  }
  void finish() { file_.close_file(); }

 private:
  RideFile file_;
  std::string name_;
};

}  // namespace

int run_stats_command(const CommandLine& line) {
  const std::string file = file_operand(line);
  RideTotals totals(period_of(line.value("--by", "month")));
  const std::optional<ReadFailure> failure =
      read_rides(file, [&](const RideRecord& ride) { totals.add(ride); });
  if (failure && failure->at_open) return hand_out("", failure);
  std::string out;
  const std::string format = line.value("--format", "text");
  if (format == "csv") {
    append_stats_csv(out, totals);
  } else if (format == "json") {
    append_stats_json(out, totals, file);
  } else {
    append_stats_text(out, totals, file, report_width(), locale_is_utf8());
  }
  return hand_out(out, failure);
}

int run_export_command(const CommandLine& line) {
  const std::string file = file_operand(line);
  RideExport exporter(line.value("--format", "csv") == "json" ? ExportFormat::json
                                                               : ExportFormat::csv);
  std::string out;
  exporter.begin(out);
  const std::optional<ReadFailure> failure = read_rides(file, [&](const RideRecord& ride) {
    exporter.add(out, ride);
    if (out.size() >= kOutputPiece) {
      write_standard_output(out);
      out.clear();
    }
  });
  if (failure && failure->at_open) return hand_out("", failure);
  exporter.finish(out);
  return hand_out(out, failure);
}

int run_import_command(const CommandLine& line) {
  ImportOptions options;
  std::string units = line.value("--units", "");
  if (units.empty()) {
    const char* setting = std::getenv("VELOTRAK_UNITS");
    units = setting != nullptr ? setting : "km";
  }
  const std::optional<DistanceUnit> unit = parse_distance_unit(units);
  if (!unit) {
    write_standard_error("velotrak: VELOTRAK_UNITS: '" + units + "' is neither km nor mi\n");
    return 2;
  }
  options.unit = *unit;
  options.dry_run = line.has("--dry-run");
  options.data_file_name = line.value("--file", kDefaultFile);

  PosixFileHost files;
  FileRides existing(files, options.data_file_name);
  FileAppend sink(files, options.data_file_name);
  FileChunkReader tracks;
  GpsbabelProcess gpsbabel;
  ImportReport report;
  int status = 0;
  try {
    status = run_import(line.operands, options, existing, sink, tracks, gpsbabel, report);
    sink.finish();
  } catch (const FatalError& error) {
    // The data file itself failed: damaged (the line of the ride that could
    // not be read), or not to be opened or written.
    const std::optional<std::uint64_t> where =
        line_of_failure(existing.file(), error, existing.start());
    write_standard_output(report.output);
    write_standard_error(report.errors);
    write_standard_error(failure_line(options.data_file_name, error, where));
    return 1;
  }
  write_standard_output(report.output);
  write_standard_error(report.errors);
  return status;
}

}  // namespace velotrak
