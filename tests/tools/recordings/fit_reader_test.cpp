/*
 * Feeds the FIT reader files built byte by byte, then recordings of real devices, and checks the
 * messages it hands over and the way it refuses damage. A test makes its bytes with FitBuilder or
 * loads them from disk; read_fit() runs a fresh reader over them, whole or in pieces, and then
 * calls finish(). The reader calls back into Transcript, which turns the messages into lines of
 * text and keeps records, sessions and file ids as structs for closer checks. Outcome carries that
 * transcript back with the reader's verdict. Many tests compare the text as a whole, so a change
 * to its format changes the expected strings across these tests.
 */
#include "tools/recordings/fit_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/recordings/fit_builder.h"

namespace velotrak {
namespace {

using testing::FitActivityFields;
using testing::FitBuilder;
using testing::FitEventFields;
using testing::FitFieldDef;
using testing::FitLapFields;
using testing::FitLayout;
using testing::FitRecordFields;
using testing::FitSessionFields;
using testing::FitValue;
namespace fit_type = testing::fit_type;
using namespace std::string_literals;

// 2026-06-12T07:00:00Z.
constexpr std::int64_t t0 = 1781247600;

// Ten significant digits keep the largest scaled values apart: 42949672.94 and 42949672.95 differ
// in the tenth digit. Trailing zeros are dropped, so 0.0 is written "0" and 5.50 is written "5.5".
// An absent value is "-", which no number can be mistaken for.
std::string show(std::optional<double> value) {
  if (!value) return "-";
  std::ostringstream out;
  out << std::setprecision(10) << *value;
  return out.str();
}

// The cast to long long lets one template serve enumerations and small integers alike: an
// enumeration has no to_string() of its own, and FitSport::cycling has to come out as "2".
template <typename T>
std::string show_int(std::optional<T> value) {
  return value ? std::to_string(static_cast<long long>(*value)) : "-";
}

// Degrees to 6 decimals (0.1 m): a semicircle is 8e-8 degrees.
std::string show_degrees(std::optional<double> value) {
  if (!value) return "-";
  std::ostringstream out;
  // Fixed notation keeps the zeros, so 47.5 is written "47.500000". Rounding to a whole semicircle
  // moves a value by at most about 4.2e-8 degrees, too little to change the sixth decimal of the
  // positions used here.
  out << std::fixed << std::setprecision(6) << *value;
  return out.str();
}

// The suffix "d" marks a count of device seconds, so that a wrong flag shows up in the text even
// when the number is right. The number has the FIT epoch added in both cases: raw 9 is written
// "631065609d".
std::string show(std::optional<FitTime> time) {
  if (!time) return "-";
  return std::to_string(time->unix_seconds) + (time->device_seconds ? "d" : "");
}

// Everything the reader hands over, a line per message, every value shown.
struct Transcript : FitSink {
  // The lines stand in the order of the callbacks, so comparing the text checks the order of the
  // messages as well as their values.
  std::string text;
  // Kept beside the text for tests that need a value exactly, or a member the text leaves out,
  // such as the result of track_point().
  std::vector<FitRecord> records;
  std::vector<FitSession> sessions;
  std::vector<FitFileId> file_ids;

  void file_id(const FitFileId& m) override {
    file_ids.push_back(m);
    text += "file_id " + show_int(m.type) + " " + show_int(m.manufacturer) + " " +
            show_int(m.product) + " " + show_int(m.serial_number) + " " + show(m.time_created) +
            "\n";
  }
  void session(const FitSession& m) override {
    sessions.push_back(m);
    // Nine values follow the word, with "-" holding the place of an absent one, so a value that
    // lands in the wrong member moves to another column and the comparison fails.
    text += "session " + show(m.timestamp) + " " + show(m.start_time) + " " + show_int(m.sport) +
            " " + show_int(m.sub_sport) + " " + show(m.total_elapsed_time) + " " +
            show(m.total_timer_time) + " " + show(m.total_distance) + " " + show(m.avg_speed) +
            " " + show(m.max_speed) + "\n";
  }
  void lap(const FitLap& m) override {
    text += "lap " + show(m.timestamp) + " " + show(m.start_time) + " " + show_int(m.sport) + " " +
            show(m.total_elapsed_time) + " " + show(m.total_timer_time) + " " +
            show(m.total_distance) + " " + show(m.avg_speed) + " " + show(m.max_speed) + "\n";
  }
  void record(const FitRecord& m) override {
    records.push_back(m);
    // The position is written with fixed decimals, while distance and speed use the shorter form:
    // a record with a distance of 0 ends in "0", one without a distance in "-".
    text += "record " + show(m.timestamp) + " " + show_degrees(m.latitude) + " " +
            show_degrees(m.longitude) + " " + show(m.distance) + " " + show(m.speed) + "\n";
  }
  void event(const FitEvent& m) override {
    text += "event " + show(m.timestamp) + " " + show_int(m.event) + " " + show_int(m.event_type) +
            "\n";
  }
  void activity(const FitActivity& m) override {
    text += "activity " + show(m.timestamp) + " " + show(m.total_timer_time) + " " +
            show_int(m.num_sessions) + " " + show(m.local_timestamp) + "\n";
  }
  // Marks where a file of a chain ended. A chain of two files has two of these lines, with the
  // messages of the second file between them.
  void file_end() override { text += "file_end\n"; }
};

// The result of one run of the reader. The files count is meaningful after a failure too: it tells
// how many files were read whole before the damage.
struct Outcome {
  bool ok = false;
  std::string error;
  std::size_t files = 0;
  Transcript transcript;
};

// Reads `bytes` fed in pieces of `piece` bytes (0: all at once).
Outcome read_fit(std::string_view bytes, std::size_t piece = 0) {
  Outcome outcome;
  // The reader writes into the transcript inside the outcome that is returned, so the outcome is
  // declared first and outlives the reader.
  FitReader reader(outcome.transcript);
  bool ok = true;
  // A piece of 0 needs a branch of its own: the loop below steps by the piece size and would never
  // move on.
  if (piece == 0) {
    ok = reader.feed(bytes);
  } else {
    // The loop ends at the first piece the reader refuses. substr() shortens the last piece by
    // itself: 10 bytes in pieces of 4 are fed as 4, 4 and 2. With no bytes at all the loop feeds
    // nothing and finish() alone decides.
    for (std::size_t at = 0; ok && at < bytes.size(); at += piece) {
      ok = reader.feed(bytes.substr(at, piece));
    }
  }
  // finish() is where input that stops too early turns into an error, since feed() cannot know
  // that nothing more will come. It is skipped once a piece has been refused.
  outcome.ok = ok && reader.finish();
  // Checked on every run: the returned results and failed() must tell the same story.
  EXPECT_EQ(outcome.ok, !reader.failed());
  outcome.error = reader.error().reason;
  outcome.files = reader.files();
  return outcome;
}

// A short ride: a file_id, a timer start, four records (one without a
// position, one without a distance), a pause, a lap, a session, the
// activity.
void short_ride(FitBuilder& fit) {
  fit.file_id(FitFileType::activity, t0 - 5);
  // The event sets the builder's last timestamp. Under a compressed layout the record at t0 just
  // after it is therefore already written with a compressed header, 0 s on.
  fit.event(FitEventFields().timestamp(t0).event_type(FitEventType::start));
  fit.record(FitRecordFields(t0).position(47.5, 8.25).distance(0.0).speed(0.0));
  // The longitude changes sign between two records, so a reader that took the signed field for an
  // unsigned one would be found out. The distance is stored as 550 hundredths of a metre, the
  // speed as 5500 thousandths of a metre per second.
  fit.record(FitRecordFields(t0 + 1).position(47.50005, -8.25).distance(5.5).speed(5.5));
  // Field 73 alone gives the speed here; field 6 is "invalid" or left out, depending on the
  // layout. The 5.75 in the transcript can come from nowhere else.
  fit.record(FitRecordFields(t0 + 2).distance(11.25).enhanced_speed(5.75));
  fit.event(FitEventFields().timestamp(t0 + 3).event_type(FitEventType::stop_all));
  // The last timestamp before this one is the pause event's at t0 + 3. The gap of 37 s is more
  // than the 31 s a compressed header can span, so this record carries a full timestamp in every
  // layout.
  fit.record(FitRecordFields(t0 + 40).position(-33.75, 151.125).speed(6.5));
  fit.lap(FitLapFields()
              .timestamp(t0 + 40)
              .start_time(t0)
              .total_elapsed_time(40.0)
              .total_timer_time(3.5)
              .total_distance(17.5)
              .avg_speed(5.0)
              .max_speed(6.5)
              .sport(FitSport::cycling));
  // The sport is not set and stays at the default, cycling, which the transcript shows as 2. The
  // enhanced maximum of 6.625 differs from the plain 6.5, so the text tells which of the two was
  // taken; the average has the plain value alone.
  fit.session(FitSessionFields()
                  .timestamp(t0 + 40)
                  .start_time(t0)
                  .sub_sport(FitSubSport::road)
                  .total_elapsed_time(40.0)
                  .total_timer_time(3.5)
                  .total_distance(17.5)
                  .avg_speed(5.0)
                  .max_speed(6.5)
                  .enhanced_max_speed(6.625));
  // The local time is two hours ahead: t0 + 41 + 7200 is 1781254841, the last value of the
  // transcript's activity line. The number of sessions is the default, 1.
  fit.activity(
      FitActivityFields().timestamp(t0 + 41).total_timer_time(3.5).local_timestamp(t0 + 41 + 7200));
}

// The one text that every layout of short_ride() must give. Any change to the ride or to the line
// formats of Transcript has to be carried over here.
const std::string short_ride_transcript =
    "file_id 4 1 2 12345 1781247595\n"
    "event 1781247600 0 0\n"
    "record 1781247600 47.500000 8.250000 0 0\n"
    "record 1781247601 47.500050 -8.250000 5.5 5.5\n"
    "record 1781247602 - - 11.25 5.75\n"
    "event 1781247603 0 4\n"
    "record 1781247640 -33.750000 151.125000 - 6.5\n"
    "lap 1781247640 1781247600 2 40 3.5 17.5 5 6.5\n"
    "session 1781247640 1781247600 2 7 40 3.5 17.5 5 6.625\n"
    "activity 1781247641 3.5 1 1781254841\n"
    "file_end\n";

// The layout changes the bytes and must not change the messages: each row writes the same ride and
// is held to the same transcript.
TEST(FitReaderTest, AShortRideInEveryLayout) {
  struct Row {
    const char* what;
    FitLayout layout;
  };
  using Check = FitLayout::Check;
  // Some rows sit at a limit. A local base of 3 is the highest that still fits the two bits a
  // compressed header has for the local type, and it moves the activity message to local type 9. A
  // header of 255 bytes is the largest its one-byte size can state. With changing definitions, the
  // record without a position has other fields than the one before it, so the same local type is
  // defined again in the middle of the ride.
  const Row rows[] = {
      {"little-endian, 14-byte header", FitLayout()},
      {"big-endian", FitLayout().big_endian()},
      {"compressed timestamps", FitLayout().compressed_timestamps()},
      {"compressed, big-endian", FitLayout().big_endian().compressed_timestamps()},
      {"developer fields", FitLayout().developer_bytes(5)},
      {"definitions of the present values only", FitLayout().fixed_definitions(false)},
      {"changing definitions, big-endian, compressed",
       FitLayout().big_endian().compressed_timestamps().developer_bytes(1).fixed_definitions(
           false)},
      {"other local types", FitLayout().local_base(3)},
      {"12-byte header", FitLayout().header_size(12)},
      {"14-byte header with a zero check", FitLayout().header_check(Check::zero)},
      {"20-byte header", FitLayout().header_size(20)},
      {"255-byte header", FitLayout().header_size(255).header_check(Check::zero)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FitBuilder fit(row.layout);
    short_ride(fit);
    const Outcome outcome = read_fit(fit.bytes());
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.files, 1u);
    EXPECT_EQ(outcome.transcript.text, short_ride_transcript);
  }
}

TEST(FitReaderTest, CompressedHeadersAreUsedWhereTheyFit) {
  // The layout really writes them: a minute of records is 59 timestamp
  // fields (4 bytes each) shorter, less the definition of the compressed
  // record (24 bytes); the reader gives the same records.
  FitBuilder plain, compressed(FitLayout().compressed_timestamps());
  // Both builders get exactly the same calls, so any difference in size comes from the layout.
  for (FitBuilder* fit : {&plain, &compressed}) {
    for (int i = 0; i < 60; ++i) fit->record(FitRecordFields(t0 + i).distance(i * 5.0));
  }
  // The first record has no timestamp before it and is written in full in both files. The
  // compressed record's definition is 6 bytes and 6 fields of 3 bytes, 24 in all, so the
  // difference is 236 - 24 = 212 bytes.
  EXPECT_EQ(plain.bytes().size() - compressed.bytes().size(), 59u * 4 - 24);
  const Outcome a = read_fit(plain.bytes()), b = read_fit(compressed.bytes());
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(a.transcript.text, b.transcript.text);
  EXPECT_EQ(b.transcript.records.size(), 60u);
}

TEST(FitReaderTest, AnyPiecesGiveTheSameMessages) {
  FitBuilder fit(FitLayout().compressed_timestamps().developer_bytes(2));
  short_ride(fit);
  // The second file differs from the first in byte order and header size, so state left over from
  // the first file would spoil the second.
  fit.next_file(FitLayout().big_endian().header_size(12));
  short_ride(fit);
  const std::string bytes = fit.bytes();
  const Outcome whole = read_fit(bytes);
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.transcript.text, short_ride_transcript + short_ride_transcript);
  // Pieces of one byte cut through every header, definition, value and check. The other small
  // sizes put the cuts at shifting places, and the large ones hold several messages at a time.
  for (const std::size_t piece : {1u, 2u, 3u, 5u, 7u, 13u, 64u, 1000u}) {
    SCOPED_TRACE(piece);
    const Outcome pieces = read_fit(bytes, piece);
    EXPECT_TRUE(pieces.ok) << pieces.error;
    EXPECT_EQ(pieces.transcript.text, whole.transcript.text);
  }
}

TEST(FitReaderTest, CompressedTimestampsRollOver) {
  // Raw times: a full timestamp 0x3B9ACA1D (low five bits 29), then
  // offsets 30, 31, 0, 3: the times step on and roll over past 0x...3F.
  // A message of an unknown kind sets the last timestamp too; an offset
  // equal to the last low bits is the same second.
  const std::int64_t last = 0x3B9ACA1D;
  FitBuilder fit;
  fit.definition(0, 20, {{253, 4, fit_type::uint32}, {5, 4, fit_type::uint32}});
  // This record has no timestamp field, so its time can come from the compressed header alone.
  fit.definition(1, 20, {{5, 4, fit_type::uint32}});
  fit.definition(2, 0xFF00, {{253, 4, fit_type::uint32}, {3, 2, fit_type::uint16}});
  fit.message(0, {last, 100});
  fit.compressed_message(1, 30, {200});
  fit.compressed_message(1, 31, {300});
  fit.compressed_message(1, 0, {400});  // 0x3B9ACA20: rolled over
  fit.compressed_message(1, 3, {500});
  // 0x5E ends in the five bits 11110, which is 30. The next offset, 1, is smaller, so the time
  // moves into the next block of 32 s: 0x40 + 1 + 0x20 = 0x61.
  fit.message(2, {0x3B9ACA5E, 7});      // unknown message, low bits 30
  fit.compressed_message(1, 1, {600});  // 0x3B9ACA61
  fit.compressed_message(1, 1, {700});  // the same second
  // The longest step an offset can express: the low bits of 0x61 are 1, offset 0 lies below that,
  // and 0x60 + 0 + 0x20 = 0x80 is 31 s later.
  fit.compressed_message(1, 0, {800});  // 0x3B9ACA80: 31 s on
  const Outcome outcome = read_fit(fit.bytes());
  ASSERT_TRUE(outcome.ok) << outcome.error;
  const std::int64_t expected[] = {0x3B9ACA1D, 0x3B9ACA1E, 0x3B9ACA1F, 0x3B9ACA20,
                                   0x3B9ACA23, 0x3B9ACA61, 0x3B9ACA61, 0x3B9ACA80};
  const auto& records = outcome.transcript.records;
  // Eight records from nine messages: the one of the unknown kind moves the time on and is not
  // handed over.
  ASSERT_EQ(records.size(), std::size(expected));
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(records[i].timestamp);
    EXPECT_EQ(records[i].timestamp->unix_seconds, expected[i] + fit_epoch);
    EXPECT_FALSE(records[i].timestamp->device_seconds);
    // The raw distances run 100, 200 and so on to 800, which is 1 m to 8 m. They number the
    // records, so one lost or repeated would show here.
    EXPECT_EQ(records[i].distance, static_cast<double>(i + 1));
  }
}

TEST(FitReaderTest, CompressedTimestampsStartFromZeroInEachFile) {
  // Before any full timestamp the last one is 0, so the offset alone is
  // the time (device seconds); the next file of a chain starts again.
  FitBuilder fit;
  fit.definition(0, 20, {{253, 4, fit_type::uint32}});
  // A definition without fields: its data message is the header byte alone, and the time is all
  // the record holds.
  fit.definition(3, 20, {});
  fit.compressed_message(3, 9, {});
  fit.message(0, {0x20000000});
  fit.compressed_message(3, 2, {});
  fit.next_file();
  // The new file has to define local type 3 again, since definitions do not carry over from one
  // file to the next.
  fit.definition(3, 20, {});
  fit.compressed_message(3, 4, {});
  const Outcome outcome = read_fit(fit.bytes());
  ASSERT_TRUE(outcome.ok) << outcome.error;
  // Raw 9 and 4 become 631065609 and 631065604 with the epoch added, both marked as device
  // seconds. 0x20000000 is 536870912 and becomes 1167936512. Had the last timestamp been carried
  // into the second file, its record would read 1167936516 instead.
  EXPECT_EQ(outcome.transcript.text,
            "record 631065609d - - - -\n"
            "record 1167936512 - - - -\n"
            "record 1167936514 - - - -\n"
            "file_end\n"
            "record 631065604d - - - -\n"
            "file_end\n");
}

TEST(FitReaderTest, DeviceSecondsAreFlagged) {
  struct Row {
    std::int64_t raw;
    bool device_seconds;
  };
  // The flag changes between 0x0FFFFFFF and 0x10000000, and both sides are tried. 0xFFFFFFFE is
  // the largest count a uint32 can hold, as the value above it means "invalid".
  const Row rows[] = {
      {0, true}, {17217864, true}, {0x0FFFFFFF, true}, {0x10000000, false}, {0xFFFFFFFE, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.raw);
    FitBuilder fit;
    // The same count goes into the timestamp and the start time, because both must follow the same
    // rule.
    fit.definition(0, 18, {{253, 4, fit_type::uint32}, {2, 4, fit_type::uint32}});
    fit.message(0, {row.raw, row.raw});
    const Outcome outcome = read_fit(fit.bytes());
    ASSERT_TRUE(outcome.ok) << outcome.error;
    ASSERT_EQ(outcome.transcript.sessions.size(), 1u);
    const FitSession& session = outcome.transcript.sessions[0];
    const FitTime want{row.raw + fit_epoch, row.device_seconds};
    EXPECT_EQ(session.timestamp, want);
    EXPECT_EQ(session.start_time, want);
    // raw() takes the epoch off again and must give back the count that was written, for dates and
    // device seconds alike.
    EXPECT_EQ(session.start_time->raw(), row.raw);
  }
}

// One field of a record, written under a definition of its own, both byte
// orders: the distance it gives (field 5, scale 100).
TEST(FitReaderTest, FieldValuesByBaseType) {
  struct Row {
    const char* what;
    FitFieldDef field;
    FitValue value;
    std::optional<double> distance;
  };
  const double nan = std::nan("");
  const double infinity = HUGE_VAL;
  // The raw value is divided by 100, or absent if it is the "invalid" value of the type it is
  // written in, not of the type the field usually has. The z types have 0 as "invalid", so 0xFF in
  // a uint8z is a plain 2.55. A -1 in a uint64 sets all its bits. Of an array the first element
  // counts, and an invalid first element is not replaced by the second. A size that is no multiple
  // of the element, such as 3 bytes of uint16, gives no value.
  const Row rows[] = {
      {"uint32", {5, 4, fit_type::uint32}, 123456, 1234.56},
      {"uint32 invalid", {5, 4, fit_type::uint32}, 0xFFFFFFFF, std::nullopt},
      {"uint32 largest", {5, 4, fit_type::uint32}, 0xFFFFFFFE, 42949672.94},
      {"uint16 in place of uint32", {5, 2, fit_type::uint16}, 500, 5.0},
      {"uint16 invalid", {5, 2, fit_type::uint16}, 0xFFFF, std::nullopt},
      {"uint8", {5, 1, fit_type::uint8}, 254, 2.54},
      {"uint8 invalid", {5, 1, fit_type::uint8}, 0xFF, std::nullopt},
      {"enum invalid", {5, 1, fit_type::enum_}, 0xFF, std::nullopt},
      {"sint8", {5, 1, fit_type::sint8}, -128, -1.28},
      {"sint8 invalid", {5, 1, fit_type::sint8}, 0x7F, std::nullopt},
      {"sint16", {5, 2, fit_type::sint16}, -2, -0.02},
      {"sint16 invalid", {5, 2, fit_type::sint16}, 0x7FFF, std::nullopt},
      {"sint32", {5, 4, fit_type::sint32}, -100, -1.0},
      {"sint32 invalid", {5, 4, fit_type::sint32}, 0x7FFFFFFF, std::nullopt},
      {"uint8z", {5, 1, fit_type::uint8z}, 0xFF, 2.55},
      {"uint8z invalid", {5, 1, fit_type::uint8z}, 0, std::nullopt},
      {"uint16z invalid", {5, 2, fit_type::uint16z}, 0, std::nullopt},
      {"uint32z", {5, 4, fit_type::uint32z}, 0xFFFFFFFF, 42949672.95},
      {"uint32z invalid", {5, 4, fit_type::uint32z}, 0, std::nullopt},
      {"byte", {5, 1, fit_type::byte}, 7, 0.07},
      {"byte invalid", {5, 1, fit_type::byte}, 0xFF, std::nullopt},
      {"sint64", {5, 8, fit_type::sint64}, -300, -3.0},
      {"sint64 invalid", {5, 8, fit_type::sint64}, 0x7FFFFFFFFFFFFFFF, std::nullopt},
      {"uint64", {5, 8, fit_type::uint64}, 300, 3.0},
      {"uint64 invalid", {5, 8, fit_type::uint64}, -1, std::nullopt},
      {"uint64z invalid", {5, 8, fit_type::uint64z}, 0, std::nullopt},
      {"float32", {5, 4, fit_type::float32}, FitValue::of_real(1250.5), 12.505},
      {"float32 NaN", {5, 4, fit_type::float32}, FitValue::of_real(nan), std::nullopt},
      {"float32 invalid", {5, 4, fit_type::float32}, FitValue::invalid(), std::nullopt},
      {"float32 infinite", {5, 4, fit_type::float32}, FitValue::of_real(infinity), std::nullopt},
      {"float64", {5, 8, fit_type::float64}, FitValue::of_real(-0.125), -0.00125},
      {"float64 invalid", {5, 8, fit_type::float64}, FitValue::invalid(), std::nullopt},
      {"string", {5, 4, fit_type::string}, FitValue::of_bytes("123\0"s), std::nullopt},
      {"array: the first element",
       {5, 12, fit_type::uint32},
       FitValue::array({1000, 2000, 3}),
       10.0},
      {"array whose first element is invalid",
       {5, 8, fit_type::uint32},
       FitValue::array({0xFFFFFFFF, 2000}),
       std::nullopt},
      {"size not a multiple: bytes",
       {5, 3, fit_type::uint16},
       FitValue::of_bytes("\1\0\0"s),
       std::nullopt},
      {"size not a multiple, one byte more",
       {5, 5, fit_type::uint32},
       FitValue::of_bytes("\1\0\0\0\0"s),
       std::nullopt},
      {"absent from the definition", {6, 2, fit_type::uint16}, 500, std::nullopt},
  };
  for (const Row& row : rows) {
    for (const bool big_endian : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (big_endian ? ", big-endian" : ""));
      FitBuilder fit(FitLayout().big_endian(big_endian));
      // The tested field stands between the timestamp and an unknown field. A wrong size or offset
      // could therefore disturb its neighbours, and the timestamp is checked below.
      fit.definition(0, 20, {{253, 4, fit_type::uint32}, row.field, {99, 3, fit_type::uint8}});
      fit.message(0, {t0 - fit_epoch, row.value, FitValue::array({1, 2, 3})});
      const Outcome outcome = read_fit(fit.bytes());
      ASSERT_TRUE(outcome.ok) << outcome.error;
      ASSERT_EQ(outcome.transcript.records.size(), 1u);
      const FitRecord& record = outcome.transcript.records[0];
      // Comparing the shown text covers presence and value in one step, and a failure prints "-"
      // against a number.
      EXPECT_EQ(show(record.distance), show(row.distance));
      if (row.distance) {
        // Allows for the last few bits, since a scaled value need not be the very double that the
        // literal gives.
        EXPECT_DOUBLE_EQ(*record.distance, *row.distance);
      }
      ASSERT_TRUE(record.timestamp);
      EXPECT_EQ(record.timestamp->unix_seconds, t0);
    }
  }
}

TEST(FitReaderTest, PositionsNeedBothHalvesWithinRange) {
  struct Row {
    const char* what;
    FitValue latitude, longitude;
    std::optional<double> want_latitude, want_longitude;
    // The last member, so that a row can leave it out and get the usual signed type. Longitudes of
    // 180 degrees and more do not fit a sint32 and need uint32.
    std::uint8_t longitude_type = fit_type::sint32;
  };
  // 2^31 semicircles are 180 degrees, so 2^30 are 90.
  const std::int64_t quarter = std::int64_t{1} << 30;  // 90 degrees
  // The limits themselves are accepted and one semicircle past the pole is not. 2^31 - 2 is the
  // largest valid sint32, as 2^31 - 1 means "invalid"; it gives 180 - 180 / 2^30 degrees. When one
  // half is absent or out of range, the other half is dropped too, even if it is good.
  const Row rows[] = {
      {"north pole", quarter, -2 * quarter, 90.0, -180.0},
      {"south", -quarter, 2 * quarter - 2, -90.0, 180.0 - 180.0 / quarter},
      {"beyond the pole", quarter + 1, 0, std::nullopt, std::nullopt},
      {"no latitude", FitValue::invalid(), 5, std::nullopt, std::nullopt},
      {"no longitude", 5, FitValue::invalid(), std::nullopt, std::nullopt},
      {"east of 180 degrees", 0, 3 * quarter, std::nullopt, std::nullopt, fit_type::uint32},
      {"180 degrees east", 0, 2 * quarter, 0.0, 180.0, fit_type::uint32},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FitBuilder fit;
    // No timestamp is defined, which is why the track point checked below has the time 0.
    fit.definition(0, 20, {{0, 4, fit_type::sint32}, {1, 4, row.longitude_type}});
    fit.message(0, {row.latitude, row.longitude});
    const Outcome outcome = read_fit(fit.bytes());
    ASSERT_TRUE(outcome.ok) << outcome.error;
    ASSERT_EQ(outcome.transcript.records.size(), 1u);
    const FitRecord& record = outcome.transcript.records[0];
    EXPECT_EQ(record.latitude, row.want_latitude);
    EXPECT_EQ(record.longitude, row.want_longitude);
    EXPECT_FALSE(record.timestamp);
    // track_point() has no optional members: it tells absent values by its flags, so has_position
    // has to follow the record's latitude.
    const TrackPoint point = record.track_point();
    EXPECT_EQ(point.time, 0.0);
    EXPECT_EQ(point.has_position, row.want_latitude.has_value());
    EXPECT_FALSE(point.has_distance);
  }
}

TEST(FitReaderTest, TheTrackPointOfARecord) {
  FitBuilder fit;
  // These values survive the file's units without rounding: 45 degrees are 2^29 semicircles, -90
  // degrees are -2^30, and 12.5 m are 1250 hundredths. The checks below can therefore ask for
  // equality.
  fit.record(FitRecordFields(t0).position(45.0, -90.0).distance(12.5));
  fit.record(FitRecordFields(t0 + 1).distance(13.0));
  const Outcome outcome = read_fit(fit.bytes());
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_EQ(outcome.transcript.records.size(), 2u);
  const TrackPoint first = outcome.transcript.records[0].track_point();
  EXPECT_EQ(first.time, static_cast<double>(t0));
  EXPECT_TRUE(first.has_position);
  EXPECT_EQ(first.latitude, 45.0);
  EXPECT_EQ(first.longitude, -90.0);
  EXPECT_TRUE(first.has_distance);
  EXPECT_EQ(first.distance_m, 12.5);
  const TrackPoint second = outcome.transcript.records[1].track_point();
  EXPECT_EQ(second.time, static_cast<double>(t0 + 1));
  EXPECT_FALSE(second.has_position);
  EXPECT_EQ(second.distance_m, 13.0);
}

TEST(FitReaderTest, EnhancedSpeedsWinWhereTheyHaveAValue) {
  FitBuilder fit;
  // 70.25 m/s would be 70250 in field 6, more than its 16 bits can hold; the 32-bit field has room
  // for it.
  fit.record(FitRecordFields(t0).speed(1.5).enhanced_speed(70.25));
  // The enhanced speed is still part of the fixed definition and is written as "invalid". The
  // reader has to look at the value, not at whether the field is there, and fall back to 1.5.
  fit.record(FitRecordFields(t0 + 1).speed(1.5));
  // This session has an enhanced average and no enhanced maximum, the next one the reverse. The
  // choice is made for each speed by itself: 100.5 with 2, then 1 with 99. The sport is cleared
  // because it would otherwise be cycling.
  fit.session(FitSessionFields()
                  .sport(std::nullopt)
                  .avg_speed(1.0)
                  .max_speed(2.0)
                  .enhanced_avg_speed(100.5));
  fit.session(FitSessionFields()
                  .sport(std::nullopt)
                  .avg_speed(1.0)
                  .max_speed(2.0)
                  .enhanced_max_speed(99.0));
  const Outcome outcome = read_fit(fit.bytes());
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.transcript.text,
            "record 1781247600 - - - 70.25\n"
            "record 1781247601 - - - 1.5\n"
            "session - - - - - - - 100.5 2\n"
            "session - - - - - - - 1 99\n"
            "file_end\n");
}

TEST(FitReaderTest, EnumerationsOutsideAByteAreAbsent) {
  // A sport written in a wider field: its value counts when it fits.
  FitBuilder fit;
  fit.definition(0, 18, {{5, 2, fit_type::uint16}, {6, 2, fit_type::sint16}});
  fit.message(0, {2, 46});
  // 300 is too large for a byte and -1 lies below its range. Cut down to eight bits they would
  // pass for 44 and 255, so the range has to be checked before the value is narrowed.
  fit.message(0, {300, -1});
  // 255 is an ordinary value of a uint16, yet still "invalid" as a byte enumeration, so the sport
  // is absent. 254 is kept as a number.
  fit.message(0, {255, 254});
  const Outcome outcome = read_fit(fit.bytes());
  ASSERT_TRUE(outcome.ok) << outcome.error;
  const auto& sessions = outcome.transcript.sessions;
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[0].sport, FitSport::cycling);
  EXPECT_EQ(sessions[0].sub_sport, FitSubSport::gravel_cycling);
  EXPECT_EQ(sessions[1].sport, std::nullopt);
  EXPECT_EQ(sessions[1].sub_sport, std::nullopt);
  EXPECT_EQ(sessions[2].sport, std::nullopt);
  EXPECT_EQ(sessions[2].sub_sport, static_cast<FitSubSport>(254));
}

TEST(FitReaderTest, UnknownMessagesFieldsAndDeveloperFieldsAreSkipped) {
  // Unknown fields around the known ones, developer fields after them,
  // a message of an unknown kind (with a string) in between: the known
  // values still come out.
  FitBuilder fit;
  // Known and unknown fields alternate, and each data message ends in 9 + 1 developer bytes. If
  // the reader left any of these out of its count, the next message would start at the wrong byte.
  fit.definition(0, 20,
                 {{99, 7, fit_type::byte},
                  {253, 4, fit_type::uint32},
                  {3, 1, fit_type::uint8},
                  {5, 4, fit_type::uint32},
                  {200, 2, fit_type::uint16}},
                 {{0, 9, 0}, {1, 1, 1}});
  fit.definition(1, 0xFFFE, {{0, 16, fit_type::string}, {253, 4, fit_type::uint32}});
  fit.message(0, {FitValue::of_bytes("\x05\0\0\0\0\0\0"s), t0 - fit_epoch, 140, 1234, 0x1405});
  // The length is given because the string ends in two zero bytes: 14 letters and spaces and the
  // two zeros fill the 16 bytes of the field. Without it the text would stop at the first zero and
  // the builder would throw.
  fit.message(1, {FitValue::of_bytes(std::string("Lake Constance\0\0", 16)), 0x40000000});
  // The value for field 200 is left out, so the builder writes it as "invalid".
  fit.message(0, {FitValue::invalid(), t0 + 1 - fit_epoch, 141, 1734});
  fit.raw("");
  const Outcome outcome = read_fit(fit.bytes());
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.transcript.text,
            "record 1781247600 - - 12.34 -\n"
            "record 1781247601 - - 17.34 -\n"
            "file_end\n");
}

TEST(FitReaderTest, TheLargestMessageADefinitionCanDescribe) {
  // 255 fields of 255 bytes and 255 developer fields of 255 bytes: the
  // distance lies at byte 64,770, and the record after it is still found,
  // whole and in pieces.
  std::vector<FitFieldDef> fields(254, FitFieldDef{200, 255, fit_type::byte});
  // 252 is the largest multiple of 4 that fits the one-byte size. With 255 the size would not be a
  // whole number of uint32 elements and the field would give no value. The 254 fields before it
  // take 254 * 255 = 64,770 bytes.
  fields.push_back({5, 252, fit_type::uint32});
  const std::vector<FitFieldDef> developer(255, FitFieldDef{1, 255, 0});
  FitBuilder fit;
  fit.definition(0, 20, fields, developer);
  // No value is given for the distance, so it is written as "invalid" and the record comes out
  // empty. The next message gives no values at all, with the same result.
  fit.message(0, std::vector<FitValue>(254, FitValue::array({0})));
  fit.message(0, {});
  fit.definition(1, 20, {{5, 4, fit_type::uint32}});
  // A small record right after two large ones: it is read properly only if their full length was
  // passed over.
  fit.message(1, {777});
  std::vector<FitValue> last(254);
  // Two of the field's 63 elements; the builder fills the rest with "invalid", and the first one
  // gives the 43.21 m.
  last.push_back(FitValue::array({4321, 1}));
  fit.message(0, last);
  const std::string bytes = fit.bytes();
  // One large message is 1 + 64,770 + 252 + 65,025 = 130,048 bytes. Three of them and the
  // definitions exceed this bound, which shows that the file really is as large as meant.
  ASSERT_GT(bytes.size(), 3u * 130050);
  // Even pieces of 65,536 bytes are smaller than one large message, so it has to be put together
  // from several of them.
  for (const std::size_t piece : {0u, 1000u, 65536u}) {
    SCOPED_TRACE(piece);
    const Outcome outcome = read_fit(bytes, piece);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.transcript.text,
              "record - - - - -\nrecord - - - - -\nrecord - - - 7.77 -\nrecord - - - 43.21 -\n"
              "file_end\n");
  }
}

TEST(FitReaderTest, ALaterDefinitionReplacesAnEarlierOne) {
  // Local type 0 is a record, then a session in the other byte order with
  // its fields elsewhere, then a record again with only a distance.
  FitBuilder fit;
  fit.definition(0, 20, {{253, 4, fit_type::uint32}, {5, 4, fit_type::uint32}});
  fit.message(0, {t0 - fit_epoch, 100});
  // The last argument sets big-endian for this definition alone, against the layout. The distance
  // comes before the sport, so a reader still using the old offsets, kind or byte order would get
  // other values.
  fit.definition(0, 18, {{9, 4, fit_type::uint32}, {5, 1, fit_type::enum_}}, {}, true);
  fit.message(0, {250000, 2});
  // Back in the layout's byte order and without a timestamp: the record's time is then absent, not
  // carried over from the first record.
  fit.definition(0, 20, {{5, 2, fit_type::uint16}});
  fit.message(0, {300});
  const Outcome outcome = read_fit(fit.bytes());
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.transcript.text,
            "record 1781247600 - - 1 -\n"
            "session - - 2 - - - 2500 - -\n"
            "record - - - 3 -\n"
            "file_end\n");
}

TEST(FitReaderTest, ChainedFilesEachWithTheirOwnDefinitions) {
  // The second file uses the local types for other messages, in the other
  // byte order; the third one's message of a type defined only in the
  // first file is damage.
  FitBuilder fit;
  short_ride(fit);
  // With a local base of 2 the full record takes local type 4, which was the lap in the first
  // file, and the session takes 7.
  fit.next_file(FitLayout().big_endian().local_base(2));
  fit.record(FitRecordFields(t0 + 100).distance(100.0));
  fit.session(FitSessionFields().timestamp(t0 + 100).start_time(t0 + 50).sport(FitSport::running));
  const std::string two = fit.bytes();
  const Outcome outcome = read_fit(two);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.files, 2u);
  EXPECT_EQ(outcome.transcript.text, short_ride_transcript +
                                         "record 1781247700 - - 100 -\n"
                                         "session 1781247700 1781247650 1 - - - - - -\n"
                                         "file_end\n");

  fit.next_file();
  // Local type 2 was the full record in the first file and is not defined in the second or third.
  fit.raw(std::string(1, '\x02'));  // a data message of local type 2
  const Outcome third = read_fit(fit.bytes());
  EXPECT_FALSE(third.ok);
  EXPECT_EQ(third.error, "damaged FIT file: a message of an undefined type");
  // The two whole files before the damage still count.
  EXPECT_EQ(third.files, 2u);
}

TEST(FitReaderTest, DamagedFiles) {
  struct Row {
    const char* what;
    std::string bytes;
    const char* error;
    std::size_t files;  // read whole before the damage
  };
  using Check = FitLayout::Check;
  const auto ride = [](FitLayout layout) {
    FitBuilder fit(layout);
    short_ride(fit);
    return fit.bytes();
  };
  // Takes a builder by value, so that a row can build its file in one expression. The chained
  // calls return a reference to the temporary, and std::move lets it be moved into the parameter.
  const auto with = [](FitBuilder fit) { return fit.bytes(); };
  const std::string good = ride(FitLayout());
  std::string header_13 = ride(FitLayout().header_size(12));
  // The first byte states the header's size. 13 is neither the short header of 12 bytes nor one of
  // 14 or more, which has room for the check.
  header_13[0] = 13;
  std::string not_fit = good;
  // Byte 11 is the last letter of ".FIT", which fills bytes 8 to 11 of the header.
  not_fit[11] = 'X';
  const std::string chained_wrong = good + ride(FitLayout().file_check(Check::wrong));
  const auto data_size = [&](std::size_t size) {
    return FitLayout().declared_data_size(static_cast<std::uint32_t>(size));
  };
  // Some rows count bytes. The true data size is the file less 14 bytes of header and 2 of check;
  // 3 less than that ends inside the last message. A definition with one field has 9 bytes and
  // runs past a declared 5. The header 0xA5 is compressed, with local type 1 and offset 5, while
  // local type 0 alone is defined. The tail "junk..." starts with 106, a possible header size, so
  // it is the missing ".FIT" that gives it away.
  const Row rows[] = {
      {"wrong check", ride(FitLayout().file_check(Check::wrong)),
       "damaged FIT file: wrong checksum", 0},
      {"zero check", ride(FitLayout().file_check(Check::zero)), "damaged FIT file: wrong checksum",
       0},
      {"wrong header check", ride(FitLayout().header_check(Check::wrong)),
       "damaged FIT file: wrong header checksum", 0},
      {"wrong check of a large header",
       ride(FitLayout().header_size(16).header_check(Check::wrong)),
       "damaged FIT file: wrong header checksum", 0},
      {"header of 13 bytes", header_13, "damaged FIT file: bad header", 0},
      {"header of 11 bytes", std::string(1, '\x0b') + good.substr(1),
       "damaged FIT file: bad header", 0},
      {"no .FIT", not_fit, "damaged FIT file: bad header", 0},
      {"wrong check of the second file", chained_wrong, "damaged FIT file: wrong checksum", 1},
      {"undefined local type",
       with(std::move(FitBuilder().definition(1, 20, {{5, 4, fit_type::uint32}}).raw("\x02"))),
       "damaged FIT file: a message of an undefined type", 0},
      {"undefined local type, compressed header",
       with(std::move(FitBuilder().definition(0, 20, {}).raw("\xA5"))),
       "damaged FIT file: a message of an undefined type", 0},
      {"byte order 2", with(std::move(FitBuilder().raw(std::string("\x40\0\2\24\0\0", 6)))),
       "damaged FIT file: bad message definition", 0},
      {"field of size 0",
       with(std::move(FitBuilder().definition(0, 20, {{5, 0, fit_type::uint32}}))),
       "damaged FIT file: bad message definition", 0},
      {"a message past the declared data", ride(data_size(good.size() - 14 - 2 - 3)),
       "damaged FIT file: a message runs past the end of the data", 0},
      {"a definition past the declared data",
       with(std::move(FitBuilder(data_size(5)).definition(0, 20, {{5, 4, fit_type::uint32}}))),
       "damaged FIT file: a message runs past the end of the data", 0},
      {"declared data beyond the end", ride(data_size(good.size())), "FIT file cut short", 0},
      {"nothing", "", "FIT file cut short", 0},
      {"a tail that is no header", good + "junk after the file", "damaged FIT file: bad header", 1},
      {"a tail of zeros", good + std::string(20, '\0'), "damaged FIT file: bad header", 1},
      {"a tail of one header byte", good + "\x0e", "FIT file cut short", 1},
      {"a tail of a cut header", good + good.substr(0, 13), "FIT file cut short", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Fed whole and byte by byte: the error and the count of files must not depend on where the
    // input was divided.
    for (const std::size_t piece : {0u, 1u}) {
      const Outcome outcome = read_fit(row.bytes, piece);
      EXPECT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.error, row.error);
      EXPECT_EQ(outcome.files, row.files);
    }
  }
}

TEST(FitReaderTest, AfterAnErrorNothingMoreIsRead) {
  FitBuilder fit(FitLayout().file_check(FitLayout::Check::wrong));
  short_ride(fit);
  Transcript transcript;
  FitReader reader(transcript);
  // The wrong check is reported by the very call that brings the last bytes, without waiting for
  // finish().
  EXPECT_FALSE(reader.feed(fit.bytes()));
  const std::string seen = transcript.text;
  FitBuilder good;
  short_ride(good);
  // A good file after the error is refused as well, and finish() does not clear the failure. The
  // transcript stays as it was, so nothing of the good file was handed over.
  EXPECT_FALSE(reader.feed(good.bytes()));
  EXPECT_FALSE(reader.finish());
  EXPECT_EQ(transcript.text, seen);
  EXPECT_EQ(reader.error().reason, "damaged FIT file: wrong checksum");
  EXPECT_EQ(reader.error().line, 0u);
}

TEST(FitReaderTest, ACutFileIsCutShortAtEveryByte) {
  // Two chained files: every prefix is cut short, except the ends of the
  // files, and the messages handed over are the start of the whole
  // file's, never more.
  FitBuilder fit(FitLayout().compressed_timestamps().developer_bytes(2));
  short_ride(fit);
  // bytes() does not end the building, so the length of the first file can be taken here before
  // the chain goes on.
  const std::size_t first_end = fit.bytes().size();
  fit.next_file(FitLayout().big_endian().header_size(12));
  short_ride(fit);
  const std::string bytes = fit.bytes();
  const Outcome whole = read_fit(bytes);
  ASSERT_TRUE(whole.ok) << whole.error;
  // Runs from no bytes at all up to and including the whole chain.
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    SCOPED_TRACE(size);
    const Outcome cut = read_fit(std::string_view(bytes).substr(0, size));
    // A cut exactly between the files leaves one complete file, which cannot be told from a file
    // that was never chained, so it is accepted.
    if (size == first_end || size == bytes.size()) {
      EXPECT_TRUE(cut.ok) << cut.error;
      EXPECT_EQ(cut.files, size == first_end ? 1u : 2u);
    } else {
      ASSERT_FALSE(cut.ok);
      ASSERT_EQ(cut.error, "FIT file cut short");
    }
    // A cut may lose messages at the end but must not change, reorder or add any.
    ASSERT_TRUE(whole.transcript.text.starts_with(cut.transcript.text));
  }
}

TEST(FitReaderTest, NamesOfFileTypesAndSports) {
  EXPECT_EQ(fit_file_type_name(FitFileType::settings), "settings");
  EXPECT_EQ(fit_file_type_name(FitFileType::monitoring_a), "monitoring");
  EXPECT_EQ(fit_file_type_name(FitFileType::monitoring_b), "monitoring");
  // A number without a name comes out as the number itself, so a message about an unusual file
  // still says what was found. 49 among the sports is treated the same way, while 42 has a name.
  EXPECT_EQ(fit_file_type_name(static_cast<FitFileType>(7)), "type 7");
  EXPECT_EQ(fit_sport_name(FitSport::running), "running");
  EXPECT_EQ(fit_sport_name(FitSport::e_biking), "e-biking");
  EXPECT_EQ(fit_sport_name(static_cast<FitSport>(42)), "rafting");
  EXPECT_EQ(fit_sport_name(static_cast<FitSport>(49)), "sport 49");
}

// ---- The recordings of real devices (in the tree: tests/data/recordings) ----

std::optional<std::string> read_recording(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(VELOTRAK_TREE_RECORDINGS_DIR) / name;
  // Binary mode keeps the bytes as they are on platforms that translate line ends in text files.
  std::ifstream in(path, std::ios::binary);
  // A recording that cannot be opened gives no value, and the tests stop at their ASSERT_TRUE
  // under the file's name instead of reading an empty file.
  if (!in) return std::nullopt;
  // Stream buffer iterators copy every byte; the formatted kind would skip those that look like
  // white space.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "2013-02-06 12:11:14" for a date, the raw count for device seconds.
std::string start_text(const FitTime& time) {
  if (time.device_seconds) return std::to_string(time.raw());
  using namespace std::chrono;
  const sys_seconds at{seconds{time.unix_seconds}};
  // Splits the time into a whole day and the rest. A day counted from the epoch converts directly
  // to a calendar date, and the rest is less than 24 hours, which hh_mm_ss breaks up.
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss clock{at - day};
  std::ostringstream out;
  // setfill() stays in force but setw() holds for the next value alone, so it is repeated. The
  // casts to plain numbers matter: a month streamed as it is would be written by name.
  out << std::setfill('0') << static_cast<int>(date.year()) << '-' << std::setw(2)
      << static_cast<unsigned>(date.month()) << '-' << std::setw(2)
      << static_cast<unsigned>(date.day()) << ' ' << std::setw(2) << clock.hours().count() << ':'
      << std::setw(2) << clock.minutes().count() << ':' << std::setw(2) << clock.seconds().count();
  return out.str();
}

TEST(FitReaderRecordingsTest, WhatTheDevicesRecorded) {
  struct Row {
    const char* file;
    FitFileType type;
    std::size_t records, with_position;
    // The session's; no sport: no session at all.
    std::optional<FitSport> sport;
    // In UTC, as start_text() writes it, so it need not match the time in the file's name:
    // 08-43-15 in the second row is 15:43:15 here.
    const char* start;
    double distance, timer;
    // Optional, because a missing maximum is to be told apart from a maximum of 0.
    std::optional<double> max_speed;
  };
  using S = FitSport;
  using T = FitFileType;
  // The rows cover activities with and without positions, files that are no activities and so have
  // no session, and one start in device seconds, 17217864. The indoor trainer's distance is a real
  // 0.0, while its maximum speed is absent.
  const Row rows[] = {
      {"2013-02-06-12-11-14.fit", T::activity, 590, 583, S::running, "2013-02-06 12:11:14", 4835.38,
       2625.14, 5.222},
      {"2015-10-13-08-43-15.fit", T::activity, 221, 221, S::cycling, "2015-10-13 15:43:15",
       11536.43, 1558.198, 13.784},
      {"Activity.fit", T::activity, 14, 14, S::running, "2012-04-09 21:22:26", 5.73, 13.749, 0.368},
      {"MonitoringFile.fit", T::monitoring_b, 0, 0, {}, "", 0, 0, {}},
      {"Settings.fit", T::settings, 0, 0, {}, "", 0, 0, {}},
      {"WorkoutIndividualSteps.fit", T::workout, 0, 0, {}, "", 0, 0, {}},
      {"compressed-speed-distance.fit", T::activity, 755, 0, S::running, "17217864", 10248.67,
       3772.75, 4.41},
      {"developer-types-sample.fit", T::activity, 3424, 3424, S::running, "2017-01-17 17:06:47",
       6753.99, 3424.0, 2.545},
      {"elemnt-bolt-no-application-id-inside-developer-data-id.fit", T::activity, 132, 131,
       S::cycling, "2017-08-21 08:18:00", 963.65, 132.0, 10.596},
      {"event_timestamp.fit", T::activity, 4376, 0, S::swimming, "2017-06-13 13:42:30", 2606.04,
       4371.56, 1.316},
      {"garmin-edge-820-bike.fit", T::activity, 15, 15, S::cycling, "2017-06-12 16:10:15", 457.12,
       64.524, 7.194},
      {"garmin-fenix-5-bike.fit", T::activity, 19, 19, S::cycling, "2017-06-12 16:09:22", 459.52,
       60.363, 8.65},
      {"garmin-fenix-5-run.fit", T::activity, 21, 21, S::running, "2017-06-11 14:34:09", 157.56,
       56.887, 3.658},
      {"garmin-fenix-5-walk.fit", T::activity, 17, 17, S::walking, "2017-06-11 14:32:51", 67.85,
       45.379, 1.605},
      {"sample-activity-indoor-trainer.fit",
       T::activity,
       2263,
       0,
       S::cycling,
       "2011-11-02 12:54:19",
       0.0,
       2261.85,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::optional<std::string> bytes = read_recording(row.file);
    ASSERT_TRUE(bytes);
    // Pieces of 4096 bytes, as when reading from a disk, so that longer recordings are divided at
    // arbitrary places.
    const Outcome outcome = read_fit(*bytes, 4096);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    const Transcript& t = outcome.transcript;
    ASSERT_FALSE(t.file_ids.empty());
    EXPECT_EQ(t.file_ids[0].type, row.type);
    EXPECT_EQ(t.records.size(), row.records);
    std::size_t with_position = 0;
    // Adds 1 for each record with a latitude. The longitude needs no check, as the reader gives
    // both halves or neither.
    for (const FitRecord& record : t.records) with_position += record.latitude.has_value();
    EXPECT_EQ(with_position, row.with_position);
    // Without a session there is nothing to compare the remaining columns with, so the row ends
    // here.
    if (!row.sport) {
      EXPECT_TRUE(t.sessions.empty());
      continue;
    }
    // Fatal, because the next line takes the first session.
    ASSERT_EQ(t.sessions.size(), 1u);
    const FitSession& session = t.sessions[0];
    EXPECT_EQ(session.sport, row.sport);
    ASSERT_TRUE(session.start_time);
    EXPECT_EQ(start_text(*session.start_time), row.start);
    // An absent value is not equal to any number, so this also checks that the session has a
    // distance, even where 0.0 is expected.
    EXPECT_EQ(session.total_distance, row.distance);
    EXPECT_EQ(session.total_timer_time, row.timer);
    EXPECT_EQ(session.max_speed, row.max_speed);
  }
}

TEST(FitReaderRecordingsTest, DamagedRecordingsAreRefused) {
  struct Row {
    const char* file;
    const char* error;
  };
  // One file for each way a recording can go bad: its check, its header, its length. The texts are
  // the same as for the files built in DamagedFiles.
  const Row rows[] = {
      {"activity-filecrc.fit", "damaged FIT file: wrong checksum"},
      {"activity-settings-corruptheader.fit", "damaged FIT file: bad header"},
      {"activity-unexpected-eof.fit", "FIT file cut short"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::optional<std::string> bytes = read_recording(row.file);
    ASSERT_TRUE(bytes);
    const Outcome outcome = read_fit(*bytes);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, row.error);
  }
}

}  // namespace
}  // namespace velotrak
