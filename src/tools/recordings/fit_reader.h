#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/recordings/track_metrics.h"
#include "tools/recordings/track_reader.h"

namespace velotrak {

// The FIT epoch, 1989-12-31T00:00:00 UTC, in Unix seconds.
inline constexpr std::int64_t fit_epoch = 631065600;

// A FIT date_time. Raw values below 0x10000000 are not dates but seconds
// since the device was switched on (a device without a clock); they are
// still given as `unix_seconds` by the same rule, flagged.
struct FitTime {
  std::int64_t unix_seconds = 0;  // the raw value + fit_epoch
  bool device_seconds = false;    // raw value below 0x10000000
  std::uint32_t raw() const { return static_cast<std::uint32_t>(unix_seconds - fit_epoch); }
  friend bool operator==(const FitTime&, const FitTime&) = default;
};

// The values of the enumerations that an activity reader looks at. A field
// may hold any other value of its byte as well (0-254).
enum class FitFileType : std::uint8_t {
  device = 1,
  settings = 2,
  sport = 3,
  activity = 4,
  workout = 5,
  course = 6,
  weight = 9,
  totals = 10,
  monitoring_a = 15,
  monitoring_b = 32,
};

enum class FitSport : std::uint8_t {
  generic = 0,
  running = 1,
  cycling = 2,
  transition = 3,
  fitness_equipment = 4,
  swimming = 5,
  training = 10,
  walking = 11,
  hiking = 17,
  multisport = 18,
  e_biking = 21,
};

// Sub-sports of cycling.
enum class FitSubSport : std::uint8_t {
  indoor_cycling = 6,
  road = 7,
  mountain = 8,
  downhill = 9,
  cyclocross = 11,
  gravel_cycling = 46,
  virtual_activity = 58,
};

enum class FitEventCode : std::uint8_t { timer = 0 };
enum class FitEventType : std::uint8_t { start = 0, stop = 1, stop_all = 4 };

// The names riders read: "activity", "settings", "monitoring" (both kinds)
// and so on; "type 7" for a value without a name here.
std::string fit_file_type_name(FitFileType type);
// "running", "cycling", "e-biking" and so on; "sport 42" for others.
std::string fit_sport_name(FitSport sport);

// The messages handed to a FitSink. Every value is absent when the file
// does not have it: the field is not in the message's definition, holds
// its base type's "invalid" value, is of a base type that cannot hold a
// number (a string, or bytes: a size that is not a multiple of the base
// type's, or a base type the format does not have), or is a float that is
// not finite. A base type is the low five bits of its byte. An array gives its first
// element. Enumerations are absent outside 0-254 (a wider base type).
// Units: seconds, metres, metres per second, degrees.

struct FitFileId {  // global message 0, one at the start of each file
  std::optional<FitFileType> type;
  std::optional<std::uint16_t> manufacturer, product;
  std::optional<std::uint32_t> serial_number;
  std::optional<FitTime> time_created;
};

// The summary of one sport of the activity (global message 18), as the
// device counted it. The enhanced speeds (32 bits) take the place of the
// 16-bit ones when they have a value.
struct FitSession {
  std::optional<FitTime> timestamp, start_time;
  std::optional<FitSport> sport;
  std::optional<FitSubSport> sub_sport;
  std::optional<double> total_elapsed_time;    // s, pauses included
  std::optional<double> total_timer_time;      // s, the device's pauses left out
  std::optional<double> total_distance;        // m
  std::optional<double> avg_speed, max_speed;  // m/s
  std::optional<double> total_moving_time;     // s, the time in motion
  std::optional<double> total_ascent;          // m, the device's own climbing
};

struct FitLap {  // global message 19: a split of a session
  std::optional<FitTime> timestamp, start_time;
  std::optional<FitSport> sport;
  std::optional<double> total_elapsed_time, total_timer_time;  // s
  std::optional<double> total_distance;                        // m
  std::optional<double> avg_speed, max_speed;                  // m/s
};

// One sample (global message 20). The time is the message's full
// timestamp, else the one its compressed header gives (every message's
// timestamp field, known or not, counts as the last full one).
struct FitRecord {
  std::optional<FitTime> timestamp;
  // Both or neither: a position needs both halves, within 90 and 180
  // degrees (a field of a wider or unsigned base type can hold more).
  std::optional<double> latitude, longitude;  // degrees
  std::optional<double> distance;             // m, the device's running distance
  std::optional<double> speed;                // m/s, enhanced_speed when it has a value
  std::optional<double> altitude;             // m, enhanced_altitude when it has a value

  // The sample as a point of TrackMetrics: the time in Unix seconds (0
  // without a timestamp; device seconds as they are), the position, the
  // distance and the elevation where present.
  TrackPoint track_point() const;
};

struct FitEvent {  // global message 21; timer events are the device's pauses
  std::optional<FitTime> timestamp;
  std::optional<FitEventCode> event;
  std::optional<FitEventType> event_type;
};

struct FitActivity {  // global message 34, usually once at the end
  std::optional<FitTime> timestamp;
  std::optional<double> total_timer_time;  // s
  std::optional<std::uint16_t> num_sessions;
  // The local time of the activity's end, a date_time counted in the
  // local zone: its difference from `timestamp` is the zone's offset.
  std::optional<FitTime> local_timestamp;
};

// How the device's own seconds (a FitTime flagged device_seconds) map to
// dates (global message 162): at `timestamp` (UTC) the device counted
// `system_timestamp`.
struct FitTimestampCorrelation {
  std::optional<FitTime> timestamp;
  std::optional<std::uint32_t> system_timestamp;
};

// Receives the messages of a FIT file as the reader decodes them, in the
// file's order. Every function does nothing unless overridden. Messages
// arrive before the file's check is read at its end: a caller keeps what
// it gathered only once FitReader::finish() has returned true (or counts
// a file as whole at its file_end()).
class FitSink {
 public:
  virtual ~FitSink() = default;
  virtual void file_id(const FitFileId&) {}
  virtual void session(const FitSession&) {}
  virtual void lap(const FitLap&) {}
  virtual void record(const FitRecord&) {}
  virtual void event(const FitEvent&) {}
  virtual void activity(const FitActivity&) {}
  virtual void timestamp_correlation(const FitTimestampCorrelation&) {}
  // The end of one file of the chain, its check found right.
  virtual void file_end() {}
};

// Decodes a FIT file fed in chunks of any size, in constant memory: the
// definitions of the 16 local message types and at most one message (at
// most about 128 KiB, the largest a definition can describe) are kept,
// nothing per message read.
//
// A file is a header (12, 14 or more bytes: extra ones are skipped; a
// header check of 0 is not computed), `data_size` bytes of definition and
// data messages, and a 2-byte check of all of it. Definitions in either
// byte order; compressed timestamp headers; developer fields, unknown
// messages and unknown fields skipped by their size. Several files may
// follow one another (a chain), each with its own definitions and check;
// whatever follows a complete file is read as the next file of the chain,
// so a tail that is not a FIT header makes the whole file damaged.
//
// Errors (ReadError, line 0), in a rider's words:
// - "FIT file cut short": the input ends inside a header, a message, the
//   declared data or the check (or holds nothing at all);
// - "damaged FIT file: REASON", the reason one of "wrong checksum" (of the
//   file), "wrong header checksum", "bad header", "bad message definition"
//   (a byte order other than 0 or 1, a field of size 0), "a message of an undefined type" (no
//   definition of its local type in this file), "a message runs past the
//   end of the data" (the declared data size).
// Bytes that are no FIT file at all are for content detection to tell:
// fed here they are a damaged file.
class FitReader {
 public:
  explicit FitReader(FitSink& sink);

  // The next chunk. False once an error is known.
  bool feed(std::string_view chunk);
  // The end of the input. False on an error, the cut short one included.
  bool finish();

  bool failed() const { return failed_; }
  const ReadError& error() const { return error_; }
  // The files of the chain read whole so far.
  std::size_t files() const { return files_; }

  // The most fields a message keeps a place for (253 and the rest).
  static constexpr std::size_t max_kept_fields = 13;

 private:
  enum class Step : unsigned char {
    header_size,
    header_rest,
    header_extra,
    record_header,
    definition,
    definition_fields,
    developer_fields,
    data_message,
    file_check,
  };

  // How a kept field of a data message is read: where it lies, and its
  // base type's element, worked out once from the definition.
  struct Field {
    std::uint32_t offset = 0;
    std::uint8_t kind = 0;  // 0: no number (not defined, a string, bytes)
    std::uint8_t size = 0;  // of one element
    std::uint64_t invalid = 0;
  };

  struct Definition {
    bool defined = false;
    bool big_endian = false;
    std::uint16_t global = 0;
    std::uint32_t size = 0;                       // bytes of a data message after its header
    std::array<Field, max_kept_fields> fields{};  // [0]: timestamp (253)
  };

  bool step(const unsigned char* unit);
  bool expect(Step next, std::size_t size);
  bool start_record_or_check();
  bool read_header(const unsigned char* bytes);
  bool read_record_header(unsigned char header);
  bool read_definition_fields(const unsigned char* bytes);
  class MessageFields;
  bool read_data_message(const unsigned char* body);
  bool number(const unsigned char* body, std::size_t place, double& value) const;
  bool fail(std::string reason);
  bool damaged(std::string_view reason);

  FitSink& sink_;

  Step step_ = Step::header_size;
  std::size_t need_ = 1;             // bytes of the step under way
  std::vector<unsigned char> unit_;  // a step's bytes that came in pieces
  std::size_t staged_ = 0;

  // The file under way.
  std::uint16_t crc_ = 0;
  std::size_t header_size_ = 0;
  std::uint64_t data_left_ = 0;   // of the declared data size
  std::uint16_t header_crc_ = 0;  // of header bytes 0-11
  std::array<Definition, 16> definitions_{};
  Definition pending_;  // the definition being read
  std::size_t pending_local_ = 0;
  std::size_t pending_fields_ = 0;
  bool pending_developer_ = false;
  const Definition* current_ = nullptr;  // of the data message being read
  std::optional<std::uint32_t> compressed_time_;
  std::uint32_t last_time_ = 0;  // the last full timestamp, raw

  std::size_t files_ = 0;
  ReadError error_;
  bool failed_ = false;
};

}  // namespace velotrak
