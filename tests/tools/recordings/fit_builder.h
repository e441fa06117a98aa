// FIT files written byte by byte from a description, for tests.
//
// FitBuilder writes one file, or a chain of files, in two ways that mix
// freely:
// - messages of an activity from their values in real units (degrees,
//   metres, seconds, metres per second; times as Unix seconds), with the
//   definitions they need written for them: file_id, record, event, lap,
//   session, activity;
// - definitions and data messages of any global number, fields, base
//   types and sizes, and raw bytes, for files the first way cannot make.
// A FitLayout chooses how the file is written: byte order, compressed
// timestamps, developer fields, fixed or changing definitions, header
// size, right or wrong checks, a wrong declared data size.
//
//   FitBuilder fit(FitLayout().compressed_timestamps());
//   fit.file_id(FitFileType::activity);
//   for (int i = 0; i <= 600; ++i)
//     fit.record(FitRecordFields(t0 + i).position(47.0 + i * 4.5e-5, 8.0).distance(5.0 * i));
//   fit.session(FitSessionFields().timestamp(t0 + 600).start_time(t0)
//                   .total_timer_time(600).total_distance(3000));
//   std::string bytes = fit.bytes();
//
// A value not set is written as its base type's "invalid" value under a
// fixed definition (as devices do), or left out of the definition with
// FitLayout().fixed_definitions(false). bytes() can be called at any time
// and the building go on; a cut file is a prefix of it. A multisport file
// is records and a session per sport; a chain is next_file() between two
// files. Field by field:
//
//   FitBuilder fit(FitLayout().big_endian().file_check(FitLayout::Check::wrong));
//   fit.definition(0, 20, {{253, 4, fit_type::uint32}, {5, 3, fit_type::uint16}});
//   fit.message(0, {FitBuilder::fit_seconds(t0), FitValue::of_bytes("\1\2\3")});
//   fit.compressed_message(0, 7, {});  // no fields given: all "invalid"
//   fit.raw("\x05");                   // a data message of an undefined type
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/recordings/fit_reader.h"

namespace velotrak::testing {

// Base type identifiers.
namespace fit_type {
inline constexpr std::uint8_t enum_ = 0x00, sint8 = 0x01, uint8 = 0x02, sint16 = 0x83,
                              uint16 = 0x84, sint32 = 0x85, uint32 = 0x86, string = 0x07,
                              float32 = 0x88, float64 = 0x89, uint8z = 0x0A, uint16z = 0x8B,
                              uint32z = 0x8C, byte = 0x0D, sint64 = 0x8E, uint64 = 0x8F,
                              uint64z = 0x90;
}  // namespace fit_type

// The size of one element of a base type (1 for strings and unknown types).
inline std::size_t fit_type_size(std::uint8_t type) {
  switch (type) {
    case fit_type::sint16:
    case fit_type::uint16:
    case fit_type::uint16z:
      return 2;
    case fit_type::sint32:
    case fit_type::uint32:
    case fit_type::float32:
    case fit_type::uint32z:
      return 4;
    case fit_type::float64:
    case fit_type::sint64:
    case fit_type::uint64:
    case fit_type::uint64z:
      return 8;
    default:
      return 1;
  }
}

// The "invalid" value of a base type as an unsigned integer of its size.
inline std::uint64_t fit_type_invalid(std::uint8_t type) {
  switch (type) {
    case fit_type::sint8:
      return 0x7F;
    case fit_type::sint16:
      return 0x7FFF;
    case fit_type::sint32:
      return 0x7FFFFFFF;
    case fit_type::sint64:
      return 0x7FFFFFFFFFFFFFFF;
    case fit_type::string:
    case fit_type::uint8z:
    case fit_type::uint16z:
    case fit_type::uint32z:
    case fit_type::uint64z:
      return 0;
    default:
      return ~std::uint64_t{0} >> (64 - 8 * fit_type_size(type));  // all bits set
  }
}

// The check of FIT files, a nibble at a time as the format states it.
inline std::uint16_t fit_builder_crc(std::uint16_t crc, std::string_view bytes) {
  static constexpr std::uint16_t table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
                                              0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401,
                                              0x5000, 0x9C01, 0x8801, 0x4400};
  for (const char c : bytes) {
    const unsigned byte = static_cast<unsigned char>(c);
    for (const unsigned nibble : {byte & 0xFu, byte >> 4u}) {
      const std::uint16_t tmp = table[crc & 0xF];
      crc = static_cast<std::uint16_t>((crc >> 4) & 0x0FFF);
      crc = static_cast<std::uint16_t>(crc ^ tmp ^ table[nibble]);
    }
  }
  return crc;
}

// One field of a definition: field number, size in bytes, base type. A
// developer field has the developer data index in place of the base type.
struct FitFieldDef {
  std::uint8_t number = 0, size = 0, base_type = 0;
};

// The content of one field of a data message. An integer (or a list of
// them, an array) is written element by element in the base type's size and
// the definition's byte order, signed values as two's complement; a real
// is written as float32 or float64 after the base type; bytes are written
// as they are and must fill the field. Elements the value does not give,
// and a field given no value, hold the base type's "invalid" value.
struct FitValue {
  std::vector<std::uint64_t> elements;
  std::optional<double> real;
  std::optional<std::string> bytes;

  FitValue() = default;
  FitValue(std::int64_t integer) : elements{static_cast<std::uint64_t>(integer)} {}
  static FitValue array(std::initializer_list<std::int64_t> integers) {
    FitValue value;
    for (const std::int64_t i : integers) value.elements.push_back(static_cast<std::uint64_t>(i));
    return value;
  }
  static FitValue of_real(double number) {
    FitValue value;
    value.real = number;
    return value;
  }
  static FitValue of_bytes(std::string raw) {
    FitValue value;
    value.bytes = std::move(raw);
    return value;
  }
  static FitValue invalid() { return {}; }
};

// How a file is written; each setter returns the layout, so that
// FitLayout().big_endian().header_size(12) reads as it is.
struct FitLayout {
  enum class Check { computed, zero, wrong };

  // Definitions (so their global numbers and the data of their messages)
  // in big-endian byte order.
  bool big_endian_ = false;
  FitLayout& big_endian(bool on = true) {
    big_endian_ = on;
    return *this;
  }
  // Records 0 to 31 s after the last timestamp carry their time in a
  // compressed timestamp header instead of a field.
  bool compressed_timestamps_ = false;
  FitLayout& compressed_timestamps(bool on = true) {
    compressed_timestamps_ = on;
    return *this;
  }
  // Every record's definition also names one developer field of this many
  // bytes (0: none), filled with 0xD5 in each record.
  std::uint8_t developer_bytes_ = 0;
  FitLayout& developer_bytes(std::uint8_t value) {
    developer_bytes_ = value;
    return *this;
  }
  // True: one definition per message kind with every field, absent values
  // written as "invalid". False: a definition names the values present,
  // and is written again whenever that set changes.
  bool fixed_definitions_ = true;
  FitLayout& fixed_definitions(bool value) {
    fixed_definitions_ = value;
    return *this;
  }
  // The local types of the activity messages start at this one (0-3): the
  // record with a compressed header is here, file_id, the full record,
  // event, lap, session and activity follow in that order.
  std::uint8_t local_base_ = 0;
  FitLayout& local_base(std::uint8_t value) {
    local_base_ = value;
    return *this;
  }
  // 12, 14 or more: the bytes past 14 are written as 0.
  std::uint8_t header_size_ = 14;
  FitLayout& header_size(std::uint8_t value) {
    header_size_ = value;
    return *this;
  }
  // The header's check (14-byte headers and larger); zero: written as 0.
  Check header_check_ = Check::computed;
  FitLayout& header_check(Check value) {
    header_check_ = value;
    return *this;
  }
  // The file's check.
  Check file_check_ = Check::computed;
  FitLayout& file_check(Check value) {
    file_check_ = value;
    return *this;
  }
  // The data size written into the header in place of the true one.
  std::optional<std::uint32_t> declared_data_size_;
  FitLayout& declared_data_size(std::optional<std::uint32_t> value) {
    declared_data_size_ = value;
    return *this;
  }
};

// The values of the activity messages, in the units named; set with
// their setters, for example FitRecordFields(t).position(47.5, 8.25).distance(10).
// Times are Unix seconds.
struct FitRecordFields {
  explicit FitRecordFields(std::int64_t time) : time_(time) {}
  std::int64_t time_;
  std::optional<double> latitude_, longitude_;  // degrees
  FitRecordFields& position(double latitude, double longitude) {
    latitude_ = latitude;
    longitude_ = longitude;
    return *this;
  }
  // m
  std::optional<double> distance_;
  FitRecordFields& distance(std::optional<double> value) {
    distance_ = value;
    return *this;
  }
  // m/s, field 6 (16 bits)
  std::optional<double> speed_;
  FitRecordFields& speed(std::optional<double> value) {
    speed_ = value;
    return *this;
  }
  // m/s, field 73 (32 bits)
  std::optional<double> enhanced_speed_;
  FitRecordFields& enhanced_speed(std::optional<double> value) {
    enhanced_speed_ = value;
    return *this;
  }
  // m above sea level, 16 bits (/5 - 500)
  std::optional<double> altitude_;
  FitRecordFields& altitude(std::optional<double> value) {
    altitude_ = value;
    return *this;
  }
};

struct FitSessionFields {
  std::optional<std::int64_t> timestamp_;
  FitSessionFields& timestamp(std::optional<std::int64_t> value) {
    timestamp_ = value;
    return *this;
  }
  std::optional<std::int64_t> start_time_;
  FitSessionFields& start_time(std::optional<std::int64_t> value) {
    start_time_ = value;
    return *this;
  }
  // Cycling unless set (std::nullopt: none).
  std::optional<FitSport> sport_ = FitSport::cycling;
  FitSessionFields& sport(std::optional<FitSport> value) {
    sport_ = value;
    return *this;
  }
  std::optional<FitSubSport> sub_sport_;
  FitSessionFields& sub_sport(std::optional<FitSubSport> value) {
    sub_sport_ = value;
    return *this;
  }
  // s
  std::optional<double> total_elapsed_time_;
  FitSessionFields& total_elapsed_time(std::optional<double> value) {
    total_elapsed_time_ = value;
    return *this;
  }
  // s
  std::optional<double> total_timer_time_;
  FitSessionFields& total_timer_time(std::optional<double> value) {
    total_timer_time_ = value;
    return *this;
  }
  // m
  std::optional<double> total_distance_;
  FitSessionFields& total_distance(std::optional<double> value) {
    total_distance_ = value;
    return *this;
  }
  // m/s, 16 bits
  std::optional<double> avg_speed_;
  FitSessionFields& avg_speed(std::optional<double> value) {
    avg_speed_ = value;
    return *this;
  }
  std::optional<double> max_speed_;
  FitSessionFields& max_speed(std::optional<double> value) {
    max_speed_ = value;
    return *this;
  }
  // m/s, 32 bits
  std::optional<double> enhanced_avg_speed_;
  FitSessionFields& enhanced_avg_speed(std::optional<double> value) {
    enhanced_avg_speed_ = value;
    return *this;
  }
  std::optional<double> enhanced_max_speed_;
  FitSessionFields& enhanced_max_speed(std::optional<double> value) {
    enhanced_max_speed_ = value;
    return *this;
  }
  // m
  std::optional<double> total_ascent_;
  FitSessionFields& total_ascent(std::optional<double> value) {
    total_ascent_ = value;
    return *this;
  }
};

struct FitLapFields {
  std::optional<std::int64_t> timestamp_;
  FitLapFields& timestamp(std::optional<std::int64_t> value) {
    timestamp_ = value;
    return *this;
  }
  std::optional<std::int64_t> start_time_;
  FitLapFields& start_time(std::optional<std::int64_t> value) {
    start_time_ = value;
    return *this;
  }
  // s
  std::optional<double> total_elapsed_time_;
  FitLapFields& total_elapsed_time(std::optional<double> value) {
    total_elapsed_time_ = value;
    return *this;
  }
  // s
  std::optional<double> total_timer_time_;
  FitLapFields& total_timer_time(std::optional<double> value) {
    total_timer_time_ = value;
    return *this;
  }
  // m
  std::optional<double> total_distance_;
  FitLapFields& total_distance(std::optional<double> value) {
    total_distance_ = value;
    return *this;
  }
  // m/s
  std::optional<double> avg_speed_;
  FitLapFields& avg_speed(std::optional<double> value) {
    avg_speed_ = value;
    return *this;
  }
  std::optional<double> max_speed_;
  FitLapFields& max_speed(std::optional<double> value) {
    max_speed_ = value;
    return *this;
  }
  std::optional<FitSport> sport_;
  FitLapFields& sport(std::optional<FitSport> value) {
    sport_ = value;
    return *this;
  }
};

struct FitEventFields {
  std::optional<std::int64_t> timestamp_;
  FitEventFields& timestamp(std::optional<std::int64_t> value) {
    timestamp_ = value;
    return *this;
  }
  // The timer, unless set.
  std::optional<FitEventCode> event_ = FitEventCode::timer;
  FitEventFields& event(std::optional<FitEventCode> value) {
    event_ = value;
    return *this;
  }
  std::optional<FitEventType> event_type_;
  FitEventFields& event_type(std::optional<FitEventType> value) {
    event_type_ = value;
    return *this;
  }
};

struct FitActivityFields {
  std::optional<std::int64_t> timestamp_;
  FitActivityFields& timestamp(std::optional<std::int64_t> value) {
    timestamp_ = value;
    return *this;
  }
  // s
  std::optional<double> total_timer_time_;
  FitActivityFields& total_timer_time(std::optional<double> value) {
    total_timer_time_ = value;
    return *this;
  }
  // 1 unless set.
  std::optional<std::uint16_t> num_sessions_ = 1;
  FitActivityFields& num_sessions(std::optional<std::uint16_t> value) {
    num_sessions_ = value;
    return *this;
  }
  // The local time of the end, counted as if it were UTC.
  std::optional<std::int64_t> local_timestamp_;
  FitActivityFields& local_timestamp(std::optional<std::int64_t> value) {
    local_timestamp_ = value;
    return *this;
  }
};

class FitBuilder {
 public:
  explicit FitBuilder(FitLayout layout = {}) : layout_(layout) {}

  // Ends the file under way and begins the next file of the chain, with
  // its own layout, definitions and last timestamp.
  FitBuilder& next_file(FitLayout layout = {}) {
    done_ += finished();
    layout_ = layout;
    records_.clear();
    locals_ = {};
    last_time_.reset();
    return *this;
  }

  // The whole chain so far, each file with its header and check.
  std::string bytes() const { return done_ + finished(); }

  // ---- Messages of an activity, from their values ----

  // A file_id of manufacturer 1, product 2, serial number 12345.
  FitBuilder& file_id(FitFileType type, std::optional<std::int64_t> time_created = {}) {
    std::vector<Item> items = {{{0, 1, fit_type::enum_}, static_cast<std::uint8_t>(type)},
                               {{1, 2, fit_type::uint16}, 1},
                               {{2, 2, fit_type::uint16}, 2},
                               {{3, 4, fit_type::uint32z}, 12345},
                               {{4, 4, fit_type::uint32}, time_value(time_created)}};
    return items_message(local(1), 0, std::move(items), {});
  }

  FitBuilder& record(const FitRecordFields& r) {
    std::vector<Item> items = {
        {{0, 4, fit_type::sint32}, semicircles(r.latitude_)},
        {{1, 4, fit_type::sint32}, semicircles(r.longitude_)},
        {{5, 4, fit_type::uint32}, scaled(r.distance_, 100)},
        {{6, 2, fit_type::uint16}, scaled(r.speed_, 1000)},
        {{73, 4, fit_type::uint32}, scaled(r.enhanced_speed_, 1000)},
        {{2, 2, fit_type::uint16},
         scaled(r.altitude_ ? std::optional(*r.altitude_ + 500.0) : std::nullopt, 5)},
    };
    std::vector<FitFieldDef> developer;
    if (layout_.developer_bytes_ > 0) developer.push_back({0, layout_.developer_bytes_, 0});
    const std::int64_t raw = r.time_ - fit_epoch;
    if (layout_.compressed_timestamps_ && last_time_ && raw >= *last_time_ &&
        raw - *last_time_ <= 31) {
      return items_message(local(0), 20, std::move(items), developer,
                           static_cast<std::uint32_t>(raw) & 0x1F);
    }
    items.insert(items.begin(), Item{{253, 4, fit_type::uint32}, FitValue(raw)});
    return items_message(local(2), 20, std::move(items), developer);
  }

  FitBuilder& event(const FitEventFields& e) {
    std::vector<Item> items = {{{253, 4, fit_type::uint32}, time_value(e.timestamp_)},
                               {{0, 1, fit_type::enum_}, integer(e.event_)},
                               {{1, 1, fit_type::enum_}, integer(e.event_type_)}};
    return items_message(local(3), 21, std::move(items), {});
  }

  FitBuilder& lap(const FitLapFields& l) {
    std::vector<Item> items = {{{253, 4, fit_type::uint32}, time_value(l.timestamp_)},
                               {{2, 4, fit_type::uint32}, time_value(l.start_time_)},
                               {{7, 4, fit_type::uint32}, scaled(l.total_elapsed_time_, 1000)},
                               {{8, 4, fit_type::uint32}, scaled(l.total_timer_time_, 1000)},
                               {{9, 4, fit_type::uint32}, scaled(l.total_distance_, 100)},
                               {{13, 2, fit_type::uint16}, scaled(l.avg_speed_, 1000)},
                               {{14, 2, fit_type::uint16}, scaled(l.max_speed_, 1000)},
                               {{25, 1, fit_type::enum_}, sport(l.sport_)}};
    return items_message(local(4), 19, std::move(items), {});
  }

  FitBuilder& session(const FitSessionFields& s) {
    std::vector<Item> items = {
        {{253, 4, fit_type::uint32}, time_value(s.timestamp_)},
        {{2, 4, fit_type::uint32}, time_value(s.start_time_)},
        {{5, 1, fit_type::enum_}, sport(s.sport_)},
        {{6, 1, fit_type::enum_}, integer(s.sub_sport_)},
        {{7, 4, fit_type::uint32}, scaled(s.total_elapsed_time_, 1000)},
        {{8, 4, fit_type::uint32}, scaled(s.total_timer_time_, 1000)},
        {{9, 4, fit_type::uint32}, scaled(s.total_distance_, 100)},
        {{14, 2, fit_type::uint16}, scaled(s.avg_speed_, 1000)},
        {{15, 2, fit_type::uint16}, scaled(s.max_speed_, 1000)},
        {{124, 4, fit_type::uint32}, scaled(s.enhanced_avg_speed_, 1000)},
        {{125, 4, fit_type::uint32}, scaled(s.enhanced_max_speed_, 1000)},
        {{22, 2, fit_type::uint16}, scaled(s.total_ascent_, 1)},
    };
    return items_message(local(5), 18, std::move(items), {});
  }

  FitBuilder& activity(const FitActivityFields& a) {
    std::vector<Item> items = {{{253, 4, fit_type::uint32}, time_value(a.timestamp_)},
                               {{0, 4, fit_type::uint32}, scaled(a.total_timer_time_, 1000)},
                               {{1, 2, fit_type::uint16}, integer(a.num_sessions_)},
                               {{5, 4, fit_type::uint32}, time_value(a.local_timestamp_)}};
    return items_message(local(6), 34, std::move(items), {});
  }

  // ---- Messages of any kind, field by field ----

  // A definition of local type `local` (0-15) for message `global`, in the
  // layout's byte order unless `big_endian` says otherwise. Developer
  // fields set bit 5 of the header; their bytes follow the fields in each
  // data message, filled with 0xD5.
  FitBuilder& definition(std::uint8_t local, std::uint16_t global, std::vector<FitFieldDef> fields,
                         std::vector<FitFieldDef> developer = {},
                         std::optional<bool> big_endian = {}) {
    const bool big = big_endian.value_or(layout_.big_endian_);
    std::string out;
    out += static_cast<char>(0x40 | (developer.empty() ? 0 : 0x20) | (local & 0x0F));
    out += '\0';  // reserved
    out += static_cast<char>(big ? 1 : 0);
    put(out, global, 2, big);
    out += static_cast<char>(fields.size());
    for (const FitFieldDef& f : fields) out += {char(f.number), char(f.size), char(f.base_type)};
    if (!developer.empty()) {
      out += static_cast<char>(developer.size());
      for (const FitFieldDef& f : developer)
        out += {char(f.number), char(f.size), char(f.base_type)};
    }
    records_ += out;
    locals_[local & 0x0F] = Local{true, global, big, std::move(fields), std::move(developer)};
    return *this;
  }

  // A data message of local type `local` with a normal header; `values`
  // in the order of the definition's fields (fields past them invalid).
  FitBuilder& message(std::uint8_t local, std::vector<FitValue> values) {
    records_ += static_cast<char>(local & 0x0F);
    return body(local & 0x0F, values);
  }

  // A data message with a compressed timestamp header: local type 0-3 and
  // the time's low five bits. The builder's last timestamp follows the
  // format's rule.
  FitBuilder& compressed_message(std::uint8_t local, std::uint8_t offset,
                                 std::vector<FitValue> values) {
    records_ += static_cast<char>(0x80 | (local & 0x03) << 5 | (offset & 0x1F));
    const std::uint32_t last = static_cast<std::uint32_t>(last_time_.value_or(0));
    std::uint32_t time = (last & ~std::uint32_t{0x1F}) + (offset & 0x1F);
    if ((offset & 0x1F) < (last & 0x1F)) time += 0x20;
    last_time_ = time;
    return body(local & 0x03, values);
  }

  // Bytes put among the messages as they are.
  FitBuilder& raw(std::string_view bytes) {
    records_ += bytes;
    return *this;
  }

  // The FIT count of seconds of a Unix time.
  static std::int64_t fit_seconds(std::int64_t unix_seconds) { return unix_seconds - fit_epoch; }

 private:
  struct Local {
    bool defined = false;
    std::uint16_t global = 0;
    bool big_endian = false;
    std::vector<FitFieldDef> fields, developer;
  };
  struct Item {
    FitFieldDef field;
    FitValue value;
  };

  std::uint8_t local(std::uint8_t index) const {
    return static_cast<std::uint8_t>((layout_.local_base_ + index) & 0x0F);
  }

  static FitValue time_value(std::optional<std::int64_t> unix_seconds) {
    if (!unix_seconds) return {};
    return FitValue(*unix_seconds - fit_epoch);
  }
  static FitValue scaled(std::optional<double> value, double scale) {
    if (!value) return {};
    return FitValue(std::llround(*value * scale));
  }
  static FitValue semicircles(std::optional<double> degrees) {
    if (!degrees) return {};
    return FitValue(std::llround(*degrees * 2147483648.0 / 180.0));
  }
  template <typename T>
  static FitValue integer(std::optional<T> value) {
    if (!value) return {};
    return FitValue(static_cast<std::int64_t>(*value));
  }
  static FitValue sport(std::optional<FitSport> value) {
    if (!value) return {};
    return FitValue(static_cast<std::int64_t>(*value));
  }

  static bool given(const FitValue& v) { return !v.elements.empty() || v.real || v.bytes; }

  // A message of the activity kinds: defined when its local type does not
  // yet hold this definition, then written.
  FitBuilder& items_message(std::uint8_t local, std::uint16_t global, std::vector<Item> items,
                            const std::vector<FitFieldDef>& developer,
                            std::optional<std::uint32_t> compressed_offset = {}) {
    std::vector<FitFieldDef> fields;
    std::vector<FitValue> values;
    for (Item& item : items) {
      if (!layout_.fixed_definitions_ && !given(item.value)) continue;
      fields.push_back(item.field);
      values.push_back(std::move(item.value));
    }
    const Local& current = locals_[local];
    const bool same =
        current.defined && current.global == global && current.big_endian == layout_.big_endian_ &&
        same_fields(current.fields, fields) && same_fields(current.developer, developer);
    if (!same) definition(local, global, fields, developer);
    if (compressed_offset) {
      return compressed_message(local, static_cast<std::uint8_t>(*compressed_offset), values);
    }
    return message(local, values);
  }

  static bool same_fields(const std::vector<FitFieldDef>& a, const std::vector<FitFieldDef>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].number != b[i].number || a[i].size != b[i].size ||
          a[i].base_type != b[i].base_type) {
        return false;
      }
    }
    return true;
  }

  FitBuilder& body(std::uint8_t local, const std::vector<FitValue>& values) {
    const Local& def = locals_[local];
    if (!def.defined) throw std::logic_error("FitBuilder: a message of an undefined local type");
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      const FitFieldDef& field = def.fields[i];
      const FitValue value = i < values.size() ? values[i] : FitValue{};
      records_ += encode(field, value, def.big_endian);
      if (field.number == 253 && value.elements.size() == 1) {
        last_time_ = static_cast<std::uint32_t>(value.elements[0]);
      }
    }
    for (const FitFieldDef& field : def.developer) records_.append(field.size, '\xD5');
    return *this;
  }

  static void put(std::string& out, std::uint64_t bits, std::size_t size, bool big_endian) {
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t shift = 8 * (big_endian ? size - 1 - i : i);
      out += static_cast<char>(shift < 64 ? (bits >> shift) & 0xFF : 0);
    }
  }

  static std::string encode(const FitFieldDef& field, const FitValue& value, bool big_endian) {
    if (value.bytes) {
      if (value.bytes->size() != field.size) {
        throw std::logic_error("FitBuilder: bytes that do not fill their field");
      }
      return *value.bytes;
    }
    const std::size_t element = fit_type_size(field.base_type);
    std::string out;
    for (std::size_t index = 0; index < field.size / element; ++index) {
      std::uint64_t bits = fit_type_invalid(field.base_type);
      if (value.real && index == 0) {
        bits = field.base_type == fit_type::float32
                   ? std::bit_cast<std::uint32_t>(static_cast<float>(*value.real))
                   : std::bit_cast<std::uint64_t>(*value.real);
      } else if (index < value.elements.size()) {
        bits = value.elements[index];
      }
      put(out, bits, element, big_endian);
    }
    out.append(field.size - out.size(), '\xFF');  // bytes past the last whole element
    return out;
  }

  std::string finished() const {
    const std::uint32_t data_size =
        layout_.declared_data_size_.value_or(static_cast<std::uint32_t>(records_.size()));
    std::string file;
    file += static_cast<char>(layout_.header_size_);
    file += '\x20';             // protocol version 2.0
    put(file, 2132, 2, false);  // profile version
    put(file, data_size, 4, false);
    file += ".FIT";
    if (layout_.header_size_ >= 14) {
      std::uint16_t check = fit_builder_crc(0, file);
      if (layout_.header_check_ == FitLayout::Check::zero) check = 0;
      if (layout_.header_check_ == FitLayout::Check::wrong) check ^= 0x0101;
      put(file, check, 2, false);
      file.append(layout_.header_size_ - 14, '\0');
    }
    file += records_;
    std::uint16_t check = fit_builder_crc(0, file);
    if (layout_.file_check_ == FitLayout::Check::zero) check = 0;
    if (layout_.file_check_ == FitLayout::Check::wrong) check ^= 0x8001;
    put(file, check, 2, false);
    return file;
  }

  FitLayout layout_;
  std::string done_;     // the files of the chain already ended
  std::string records_;  // the messages of the file under way
  std::array<Local, 16> locals_{};
  std::optional<std::uint32_t> last_time_;  // raw, of the file under way
};

}  // namespace velotrak::testing
