/*
 * Checks that exporting rides as CSV or JSON loses nothing. A data file is written, read by
 * RideFile into records, exported by RideExport, and the export is parsed again by libcsv or
 * nlohmann, so that independent readers judge the format. The records as RideFile gave them are
 * the standard of comparison, not the bytes of the data file. Hand-written and generated files go
 * through this round trip, while the last tests pin the exact text, the iso_date column and the
 * export of no rides.
 */
#include "tools/reports/ride_export.h"

#include <gtest/gtest.h>

#include <csv.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/ride_file.h"
#include "host/posix_file_host.h"
#include "temp_directory.h"
#include "tools/reports/output_text.h"
#include "tools/reports/ride_date.h"

namespace velotrak {
namespace {

using namespace std::string_literals;

// JSON read with Single numbers (strtof), so that a number text is judged
// by the type it was written for.
using SingleJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                        std::uint64_t, float>;

// The name is relative, so put and this reader must run in the same current directory. The file
// host is declared before the file built on it and is therefore destroyed after it.
std::vector<RideRecord> read_rides(const std::string& name) {
  PosixFileHost file_files;
  RideFile file{file_files};
  file.open_file(name, OpenMode::read);
  std::vector<RideRecord> rides;
  while (!file.at_end()) rides.push_back(file.read_record());
  file.close_file();
  return rides;
}

// The exporter is called in a fixed order: begin once, add for each ride, finish once. With no
// rides begin and finish still run, and together they give the header line or the empty array.
std::string export_rides(ExportFormat format, const std::vector<RideRecord>& rides) {
  RideExport exporter(format);
  std::string out;
  exporter.begin(out);
  for (const RideRecord& ride : rides) exporter.add(out, ride);
  exporter.finish(out);
  return out;
}

// libcsv calls back through plain function pointers, so the lambdas capture nothing and reach the
// rows through the data pointer. It also strips blanks around unquoted fields, so a text such as "
// 6/13/91 " survives only if the exporter quotes it.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  struct Rows {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
  } rows;
  csv_parser parser;
  // Strict mode makes a stray quote an error instead of guessing at its meaning; the second flag
  // does the same for a quoted field still open at the end.
  EXPECT_EQ(csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI), 0);
  const auto on_field = [](void* field, std::size_t length, void* data) {
    // A null field is taken as an empty text, because a string must not be built from a null
    // pointer.
    static_cast<Rows*>(data)->row.emplace_back(field == nullptr ? "" : static_cast<char*>(field),
                                               length);
  };
  const auto on_row = [](int, void* data) {
    auto* r = static_cast<Rows*>(data);
    r->rows.push_back(std::move(r->row));
    // A moved-from vector has no specified content, so it is cleared before the next row's fields
    // arrive.
    r->row.clear();
  };
  // csv_parse returns how many bytes it took; fewer than the whole text means that it stopped at
  // an error.
  EXPECT_EQ(csv_parse(&parser, text.data(), text.size(), on_field, on_row, &rows), text.size())
      << csv_strerror(csv_error(&parser));
  // This delivers a last field or row that no line end has closed, so it has to come before the
  // rows are returned.
  EXPECT_EQ(csv_fini(&parser, on_field, on_row, &rows), 0) << csv_strerror(csv_error(&parser));
  csv_free(&parser);
  return rows.rows;
}

// The expected text comes from the conversion that the OutputText tests pin by themselves; here it
// serves as the yardstick for both formats.
std::string utf8_of(const std::string& bytes) {
  std::string text;
  append_ride_text_utf8(text, bytes);
  return text;
}

// Reads straight into a float, without a detour through double that could round twice, and
// independent of the locale. The end pointer is checked because from_chars is content with a valid
// beginning and would accept "1.5x" as 1.5.
float single_of_text(const std::string& text) {
  float value = 0.0f;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(result.ec == std::errc{} && result.ptr == text.data() + text.size()) << text;
  return value;
}

// Comparing bits tells -0 from 0, which == takes for equal.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The iso_date of a ride's date: empty when the reports cannot read it.
std::string iso_of(const std::string& date) {
  const std::optional<CalendarDate> read = read_ride_date(date);
  return read ? iso_date_text(*read) : "";
}

// Reads the data file with the program's reader, exports it both ways and
// reads both exports back with the libraries: every field as the reader
// gave it, texts in UTF-8, numbers bit for bit.
void check_round_trips(const std::string& name) {
  const std::vector<RideRecord> rides = read_rides(name);

  const std::vector<std::vector<std::string>> rows =
      parse_csv(export_rides(ExportFormat::csv, rides));
  // The row count, one header and one row a ride, must hold before rows are indexed. A failed
  // ASSERT leaves only this function, and the calling test goes on.
  ASSERT_EQ(rows.size(), rides.size() + 1);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"date", "max_speed", "odometer", "trip_distance",
                                      "average_speed", "total_time", "comments", "iso_date"}));
  for (std::size_t i = 0; i < rides.size(); ++i) {
    const RideRecord& r = rides[i];
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), 8u) << "ride " << i;
    EXPECT_EQ(row[0], utf8_of(r.date)) << "ride " << i;
    EXPECT_EQ(bits(single_of_text(row[1])), bits(r.max_speed)) << "ride " << i;
    EXPECT_EQ(bits(single_of_text(row[2])), bits(r.odometer)) << "ride " << i;
    EXPECT_EQ(bits(single_of_text(row[3])), bits(r.trip_distance)) << "ride " << i;
    EXPECT_EQ(bits(single_of_text(row[4])), bits(r.average_speed)) << "ride " << i;
    EXPECT_EQ(bits(single_of_text(row[5])), bits(r.total_time)) << "ride " << i;
    EXPECT_EQ(row[6], utf8_of(r.comments)) << "ride " << i;
    EXPECT_EQ(row[7], iso_of(r.date)) << "ride " << i;
  }

  // nlohmann rejects text that is not valid UTF-8.
  const SingleJson array = SingleJson::parse(export_rides(ExportFormat::json, rides));
  ASSERT_TRUE(array.is_array());
  ASSERT_EQ(array.size(), rides.size());
  for (std::size_t i = 0; i < rides.size(); ++i) {
    const RideRecord& r = rides[i];
    const SingleJson& object = array[i];
    ASSERT_EQ(object.size(), 8u) << "ride " << i;
    EXPECT_EQ(object.at("date").get<std::string>(), utf8_of(r.date)) << "ride " << i;
    // A number without a point, such as 12345678, is parsed as an integer and converted to float
    // here, so the comparison covers both ways of writing it.
    EXPECT_EQ(bits(object.at("max_speed").get<float>()), bits(r.max_speed)) << "ride " << i;
    EXPECT_EQ(bits(object.at("odometer").get<float>()), bits(r.odometer)) << "ride " << i;
    EXPECT_EQ(bits(object.at("trip_distance").get<float>()), bits(r.trip_distance)) << "ride " << i;
    EXPECT_EQ(bits(object.at("average_speed").get<float>()), bits(r.average_speed)) << "ride " << i;
    EXPECT_EQ(bits(object.at("total_time").get<float>()), bits(r.total_time)) << "ride " << i;
    EXPECT_EQ(object.at("comments").get<std::string>(), utf8_of(r.comments)) << "ride " << i;
    // A date that cannot be read is null in JSON, while the CSV column, having no null, is left
    // empty.
    if (iso_of(r.date).empty()) {
      EXPECT_TRUE(object.at("iso_date").is_null()) << "ride " << i;
    } else {
      EXPECT_EQ(object.at("iso_date").get<std::string>(), iso_of(r.date)) << "ride " << i;
    }
  }
}

class RideExportTest : public ::testing::Test {
 protected:
  // Binary mode keeps the bytes, \r\n included, as given. The stream closes on return, so the data
  // is on file before a reader opens it.
  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }

  // gtest builds a new fixture object for each test, so none shares this member with another.
  TempDirectory temp_{true};
};

TEST_F(RideExportTest, HandWrittenFileRoundTrips) {
  // Each line has its own difficulty: a comma in quotes, outer blanks and upper-half bytes, quotes
  // inside unquoted text, control bytes with a line break, empty texts, and a backslash. Among the
  // numbers, 16777217 has no exact Single (its neighbours are 16777216 and 16777218), and
  // 1.175494E-38 lies just below the smallest normal one.
  put("Rides.dat",
      "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny, then rain\"\r\n"
      "\"  6/13/91 \",.5,1.234568E+07,-3,0,1E-05,\"caf\x82 \x9b\xe1\xff\"\r\n"
      "say \"hi\",1,2,3,4,5,a \"quoted\" word\r\n"
      "\"\x01\x07\t\x7f\",-0,16777217,3.402823E+38,1.175494E-38,7,\"line\r\nbreak\"\r\n"
      "\"\",0,0,0,0,0,\"\"\r\n"
      "\"1,2\",1,2,3,4,5,\"\\,\"\r\n"s);
  const std::vector<RideRecord> rides = read_rides("Rides.dat");
  // The reader gives what the round trip must keep.
  ASSERT_EQ(rides.size(), 6u);
  // check_round_trips trusts the reader's records, so a blank or quote lost in reading would go
  // unnoticed there; these lines rule that out first.
  EXPECT_EQ(rides[0].comments, "Sunny, then rain");
  EXPECT_EQ(rides[1].date, "  6/13/91 ");
  EXPECT_EQ(rides[1].comments, "caf\x82 \x9b\xe1\xff");
  EXPECT_EQ(rides[2].date, "say \"hi\"");
  EXPECT_EQ(rides[2].comments, "a \"quoted\" word");
  EXPECT_EQ(rides[3].date, "\x01\x07\t\x7f");
  EXPECT_EQ(rides[3].comments, "line\r\nbreak");
  EXPECT_EQ(rides[5].date, "1,2");
  check_round_trips("Rides.dat");
}

TEST_F(RideExportTest, GeneratedFilesRoundTrip) {
  // The fixed seed repeats the same files on each run with one standard library; the
  // distribution's results may differ between libraries.
  std::mt19937 random(20261224);
  // Gives 0 to n - 1. n must be at least 1, as n - 1 would wrap around at 0.
  const auto below = [&](unsigned n) {
    return static_cast<unsigned>(std::uniform_int_distribution<unsigned>(0, n - 1)(random));
  };
  // Commas and quotes, code page 437 bytes, a few control bytes and line
  // ends, as riders (or their editors) leave them in texts. Neither 0x00
  // (passed over on reading) nor 0x1A (the end of the data) is in a text.
  const std::string common = "aZ9 -/.,'\\\x80\x82\x9b\xa4\xb2\xdb\xe1\xfe\xff\x01\x07\t\x1b\x7f";
  const auto text_field = [&]() {
    std::string text;
    const unsigned length = below(12);
    // One text in four is unquoted. The leading u keeps it from being empty or starting with a
    // quote, which would turn it into a quoted field.
    if (below(4) == 0) {
      // Unquoted: no comma, line end or blank, but quotes inside.
      text += 'u';
      for (unsigned i = 0; i < length; ++i) {
        const char c = common[below(static_cast<unsigned>(common.size()))];
        // A comma would end the unquoted field, so it becomes a quote, as blanks and tabs do; that
        // also supplies the quotes inside.
        text += c == ',' || c == ' ' || c == '\t' ? '"' : c;
      }
      return text;
    }
    text += '"';
    for (unsigned i = 0; i < length; ++i) {
      // About one character in ten is a lone CR or LF. The common characters include no double
      // quote, so the field cannot close early.
      text += below(10) == 0 ? (below(2) == 0 ? '\r' : '\n')
                             : common[below(static_cast<unsigned>(common.size()))];
    }
    text += '"';
    return text;
  };
  const auto number_field = [&]() {
    // Any finite Single in its file form; the reader's value is compared.
    float value = 0.0f;
    // Random bits reach tiny and huge values, subnormals and both zeros alike. Patterns for
    // infinity and NaN are drawn again.
    do {
      value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    } while (!std::isfinite(value));
    // Half of the values are replaced by ones of everyday size, from 0.00 to 999.99.
    if (below(2) == 0) value = static_cast<float>(below(100000)) / 100.0f;
    return file_form(value);
  };
  for (int file = 0; file < 5; ++file) {
    std::string bytes;
    for (int line = 0; line < 100; ++line) {
      bytes += text_field();
      for (int i = 0; i < 5; ++i) bytes += "," + number_field();
      bytes += "," + text_field() + "\r\n";
    }
    const std::string name = "gen" + std::to_string(file) + ".dat";
    put(name, bytes);
    // Exactly 100 rides: a line end inside quotes must not split one in two.
    ASSERT_EQ(read_rides(name).size(), 100u);
    check_round_trips(name);
  }
}

TEST(RideExport, CsvAndJsonTextOfOneRide) {
  const RideRecord ride{"6-12-91", 25.5f, 1234.5f, 20.25f, 12.5f, 1.5f, " Caf\x82, \"ok\"\x01"};
  EXPECT_EQ(export_rides(ExportFormat::csv, {ride}),
            "date,max_speed,odometer,trip_distance,average_speed,total_time,comments,iso_date\r\n"
            "6-12-91,25.5,1234.5,20.25,12.5,1.5,\" Caf\u00e9, \"\"ok\"\"\x01\",1991-06-12\r\n");
  EXPECT_EQ(export_rides(ExportFormat::json, {ride, ride}),
            "[\n"
            "  {\"date\": \"6-12-91\", \"max_speed\": 25.5, \"odometer\": 1234.5, "
            "\"trip_distance\": 20.25, \"average_speed\": 12.5, \"total_time\": 1.5, "
            "\"comments\": \" Caf\u00e9, \\\"ok\\\"\\u0001\", \"iso_date\": \"1991-06-12\"},\n"
            "  {\"date\": \"6-12-91\", \"max_speed\": 25.5, \"odometer\": 1234.5, "
            "\"trip_distance\": 20.25, \"average_speed\": 12.5, \"total_time\": 1.5, "
            "\"comments\": \" Caf\u00e9, \\\"ok\\\"\\u0001\", \"iso_date\": \"1991-06-12\"}\n"
            "]\n");
}

// The one column in the form of one calendar: every form a rider types
// gives the same text, and a date the reports cannot read gives none.
TEST(RideExport, IsoDateOfEveryFormAndNoneForTheUnread) {
  const struct {
    const char* date;
    const char* csv_field;
    const char* json_value;
  } cases[] = {
      {"6-2-91", "1991-06-02", "\"1991-06-02\""},
      {"06/02/1991", "1991-06-02", "\"1991-06-02\""},
      {"6.2.91", "1991-06-02", "\"1991-06-02\""},
      {" 1991-6-2 ", "1991-06-02", "\"1991-06-02\""},
      {"2-29-2000", "2000-02-29", "\"2000-02-29\""},
      {"2-29-1900", "", "null"},
      {"someday", "", "null"},
      {"", "", "null"},
  };
  for (const auto& c : cases) {
    const RideRecord ride{c.date, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, "c"};
    const std::string csv = export_rides(ExportFormat::csv, {ride});
    // The comment "c" serves as a marker: what follows the last ",c," is the iso_date field with
    // its line end.
    const std::string last_line = csv.substr(csv.rfind(",c,") + 3);
    EXPECT_EQ(last_line, std::string(c.csv_field) + "\r\n") << c.date;
    const std::string json = export_rides(ExportFormat::json, {ride});
    // The closing brace in the search makes sure that the value ends there and is the object's
    // last.
    EXPECT_NE(json.find(std::string("\"iso_date\": ") + c.json_value + "}"), std::string::npos)
        << c.date << "\n"
        << json;
  }
}

TEST(RideExport, NoRidesGiveTheHeaderOrAnEmptyArray) {
  EXPECT_EQ(export_rides(ExportFormat::csv, {}),
            "date,max_speed,odometer,trip_distance,average_speed,total_time,comments,iso_date\r\n");
  EXPECT_EQ(export_rides(ExportFormat::json, {}), "[]\n");
}

}  // namespace
}  // namespace velotrak
