#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "data/number_text.h"
#include "data/ride_record.h"

namespace velotrak {

// The bytes that shape a line of the data file.
inline constexpr char kQuote = '"';
inline constexpr char kFieldSeparator = ',';
inline constexpr std::string_view kRecordEnd = "\r\n";
// Ends the data wherever it stands on reading; never written.
inline constexpr char kEndOfData = 0x1A;
// The longest comment that A takes (and an import writes), in bytes.
inline constexpr std::size_t kLongestComment = 69;

// One of the seven fields of a ride: a text, written between quotes, or a
// number, written in its file form.
struct RecordField {
  std::string_view name;        // as the export and stats name it
  std::string_view rider_name;  // as messages to a rider name it
  std::string RideRecord::*text = nullptr;
  Single RideRecord::*number = nullptr;
  constexpr bool is_text() const { return text != nullptr; }
};

// The seven fields in the order of a line. The writer and every reader take
// the order and the kind of each field from here.
inline constexpr std::array<RecordField, 7> kRideFields{{
    {"date", "date", &RideRecord::date, nullptr},
    {"max_speed", "maximum speed", nullptr, &RideRecord::max_speed},
    {"odometer", "odometer", nullptr, &RideRecord::odometer},
    {"trip_distance", "distance", nullptr, &RideRecord::trip_distance},
    {"average_speed", "average speed", nullptr, &RideRecord::average_speed},
    {"total_time", "time", nullptr, &RideRecord::total_time},
    {"comments", "comment", &RideRecord::comments, nullptr},
}};

// The number fields of a ride line: all but the first and the last.
inline constexpr std::size_t kNumberFields = kRideFields.size() - 2;

// Reads one record field by field in the table's order, with a reader that
// has read_text_field(std::string&) and read_number_field() -> Single.
// Each reader of the format reads its records through here.
template <class Reader>
void read_fields(Reader& reader, RideRecord& record) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    const auto read_one = [&]<std::size_t N>(std::integral_constant<std::size_t, N>) {
      constexpr RecordField field = kRideFields[N];
      if constexpr (field.is_text()) {
        reader.read_text_field(record.*field.text);
      } else {
        record.*field.number = reader.read_number_field();
      }
    };
    (read_one(std::integral_constant<std::size_t, I>{}), ...);
  }
  (std::make_index_sequence<kRideFields.size()>{});
}

// Appends the line of one record, as write_record stores it, to `line`:
// each field in the table's order, a comma after each but the last, then
// CR LF. The format has no escape, so in a text a double quote (which would
// end the field early) is stored as an apostrophe and 0x1A (which would end
// the data) as a blank.
void append_record_line(std::string& line, const RideRecord& record);

}  // namespace velotrak
