#include "tools/recordings/fit_reader.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "tools/recordings/fit_crc.h"

namespace velotrak {
namespace {

// The field numbers kept of each message the sink gets, in the order of
// their places: place 0 is always the timestamp (253), which is kept of
// every message, known or not, for the compressed timestamps.
constexpr std::uint8_t timestamp_field = 253;

namespace file_id_field {
enum : std::size_t { type = 1, manufacturer, product, serial_number, time_created };
constexpr std::uint8_t numbers[] = {0, 1, 2, 3, 4};
}  // namespace file_id_field

namespace session_field {
enum : std::size_t {
  start_time = 1,
  sport,
  sub_sport,
  total_elapsed_time,
  total_timer_time,
  total_distance,
  avg_speed,
  max_speed,
  enhanced_avg_speed,
  enhanced_max_speed,
  total_moving_time,
  total_ascent,
};
constexpr std::uint8_t numbers[] = {2, 5, 6, 7, 8, 9, 14, 15, 124, 125, 59, 22};
}  // namespace session_field

namespace lap_field {
enum : std::size_t {
  start_time = 1,
  total_elapsed_time,
  total_timer_time,
  total_distance,
  avg_speed,
  max_speed,
  sport,
};
constexpr std::uint8_t numbers[] = {2, 7, 8, 9, 13, 14, 25};
}  // namespace lap_field

namespace record_field {
enum : std::size_t {
  position_lat = 1,
  position_long,
  distance,
  speed,
  enhanced_speed,
  altitude,
  enhanced_altitude,
};
constexpr std::uint8_t numbers[] = {0, 1, 5, 6, 73, 2, 78};
}  // namespace record_field

namespace event_field {
enum : std::size_t { event = 1, event_type };
constexpr std::uint8_t numbers[] = {0, 1};
}  // namespace event_field

namespace correlation_field {
enum : std::size_t { system_timestamp = 1 };
constexpr std::uint8_t numbers[] = {1};
}  // namespace correlation_field

namespace activity_field {
enum : std::size_t { total_timer_time = 1, num_sessions, local_timestamp };
constexpr std::uint8_t numbers[] = {0, 1, 5};
}  // namespace activity_field

enum : std::uint16_t {
  file_id_message = 0,
  session_message = 18,
  lap_message = 19,
  record_message = 20,
  event_message = 21,
  activity_message = 34,
  timestamp_correlation_message = 162,
};

std::span<const std::uint8_t> kept_fields(std::uint16_t global) {
  switch (global) {
    case file_id_message:
      return file_id_field::numbers;
    case session_message:
      return session_field::numbers;
    case lap_message:
      return lap_field::numbers;
    case record_message:
      return record_field::numbers;
    case event_message:
      return event_field::numbers;
    case activity_message:
      return activity_field::numbers;
    case timestamp_correlation_message:
      return correlation_field::numbers;
    default:
      return {};
  }
}

// The place of field `number` of message `global`, 0 for the timestamp,
// or max_kept_fields when it is not kept.
std::size_t place_of(std::uint16_t global, std::uint8_t number) {
  if (number == timestamp_field) return 0;
  const std::span<const std::uint8_t> numbers = kept_fields(global);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] == number) return i + 1;
  }
  return FitReader::max_kept_fields;
}

// How a field's element is read as a number; none: it is not one.
enum Kind : std::uint8_t { none, unsigned_int, signed_int, real };

struct BaseType {
  bool known = false;  // a base type of the format
  Kind kind = none;    // strings: none
  std::uint8_t size = 0;
  std::uint64_t invalid = 0;  // integers: the raw value that means "no value"
};

// A base type by its number, the low five bits of the definition's byte
// (the high bit only says whether the type has a byte order, which the
// definition's architecture decides). A number the format does not have is
// read as bytes.
constexpr BaseType base_type(std::uint8_t id) {
  switch (id & 0x1F) {
    case 0x00:
      return {true, unsigned_int, 1, 0xFF};  // enum
    case 0x01:
      return {true, signed_int, 1, 0x7F};
    case 0x02:
      return {true, unsigned_int, 1, 0xFF};
    case 0x03:
      return {true, signed_int, 2, 0x7FFF};
    case 0x04:
      return {true, unsigned_int, 2, 0xFFFF};
    case 0x05:
      return {true, signed_int, 4, 0x7FFFFFFF};
    case 0x06:
      return {true, unsigned_int, 4, 0xFFFFFFFF};
    case 0x07:
      return {true, none, 1, 0};  // string
    case 0x08:
      return {true, real, 4, 0};
    case 0x09:
      return {true, real, 8, 0};
    case 0x0A:
      return {true, unsigned_int, 1, 0};  // uint8z
    case 0x0B:
      return {true, unsigned_int, 2, 0};
    case 0x0C:
      return {true, unsigned_int, 4, 0};
    case 0x0D:
      return {true, unsigned_int, 1, 0xFF};  // byte: one element taken
    // The 64-bit types, whose "invalid" values follow the smaller ones'.
    case 0x0E:
      return {true, signed_int, 8, 0x7FFFFFFFFFFFFFFF};
    case 0x0F:
      return {true, unsigned_int, 8, 0xFFFFFFFFFFFFFFFF};
    case 0x10:
      return {true, unsigned_int, 8, 0};
    default:
      return {false, none, 1, 0};
  }
}

std::uint32_t little_u32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// An unsigned integer of `size` bytes (1, 2, 4 or 8) in the given byte
// order.
std::uint64_t read_bits(const unsigned char* p, std::size_t size, bool big_endian) {
  switch (size) {
    case 1:
      return p[0];
    case 2:
      return big_endian ? unsigned{p[0]} << 8 | p[1] : unsigned{p[1]} << 8 | p[0];
    case 4: {
      const std::uint32_t v = little_u32(p);
      return big_endian ? __builtin_bswap32(v) : v;
    }
    default: {
      const std::uint64_t v = std::uint64_t{little_u32(p + 4)} << 32 | little_u32(p);
      return big_endian ? __builtin_bswap64(v) : v;
    }
  }
}

bool is_whole_in(double value, double low, double high) {
  return value >= low && value <= high && value == std::floor(value);
}

FitTime time_of(std::uint32_t raw) {
  return {static_cast<std::int64_t>(raw) + fit_epoch, raw < 0x10000000};
}

// 180 / 2^31, exact in a double: a position in degrees is exact.
constexpr double degrees_per_semicircle = 180.0 / 2147483648.0;

}  // namespace

std::string fit_file_type_name(FitFileType type) {
  switch (type) {
    case FitFileType::device:
      return "device";
    case FitFileType::settings:
      return "settings";
    case FitFileType::sport:
      return "sport";
    case FitFileType::activity:
      return "activity";
    case FitFileType::workout:
      return "workout";
    case FitFileType::course:
      return "course";
    case FitFileType::weight:
      return "weight";
    case FitFileType::totals:
      return "totals";
    case FitFileType::monitoring_a:
    case FitFileType::monitoring_b:
      return "monitoring";
  }
  return "type " + std::to_string(static_cast<unsigned>(type));
}

std::string fit_sport_name(FitSport sport) {
  // The protocol's names of sports 0 to 48, in words.
  // clang-format off
  static constexpr const char* names[] = {
    "generic", "running", "cycling", "transition", "fitness equipment", "swimming", "basketball",
    "soccer", "tennis", "american football", "training", "walking", "cross country skiing",
    "alpine skiing", "snowboarding", "rowing", "mountaineering", "hiking", "multisport",
    "paddling", "flying", "e-biking", "motorcycling", "boating", "driving", "golf",
    "hang gliding", "horseback riding", "hunting", "fishing", "inline skating", "rock climbing",
    "sailing", "ice skating", "sky diving", "snowshoeing", "snowmobiling",
    "stand up paddleboarding", "surfing", "wakeboarding", "water skiing", "kayaking", "rafting",
    "windsurfing", "kitesurfing", "tactical", "jumpmaster", "boxing", "floor climbing",
  };
  // clang-format on
  const auto value = static_cast<std::size_t>(sport);
  if (value < std::size(names)) return names[value];
  return "sport " + std::to_string(value);
}

TrackPoint FitRecord::track_point() const {
  TrackPoint point;
  if (timestamp) point.time = static_cast<double>(timestamp->unix_seconds);
  if (latitude && longitude) {
    point.has_position = true;
    point.latitude = *latitude;
    point.longitude = *longitude;
  }
  if (distance) {
    point.has_distance = true;
    point.distance_m = *distance;
  }
  if (altitude) {
    point.has_elevation = true;
    point.elevation_m = *altitude;
  }
  return point;
}

FitReader::FitReader(FitSink& sink) : sink_(sink) {}

bool FitReader::feed(std::string_view chunk) {
  if (failed_) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
  const auto* const end = p + chunk.size();
  // The check is carried over runs of the chunk, not step by step: from
  // `checked` to where the reading is, leaving out the file's check bytes.
  const unsigned char* checked = p;
  const auto check_to_here = [&] {
    crc_ = fit_crc(crc_,
                   {reinterpret_cast<const char*>(checked), static_cast<std::size_t>(p - checked)});
    checked = p;
  };
  for (;;) {
    if (step_ == Step::file_check) check_to_here();
    // Each step takes a known number of bytes: straight from the chunk
    // when they are all there, else gathered in unit_ across chunks.
    const unsigned char* unit = nullptr;
    const auto available = static_cast<std::size_t>(end - p);
    if (staged_ == 0 && available >= need_) {
      unit = p;
      p += need_;
    } else {
      const std::size_t take = std::min(need_ - staged_, available);
      if (unit_.size() < need_) unit_.resize(need_);
      if (take > 0) std::memcpy(unit_.data() + staged_, p, take);
      staged_ += take;
      p += take;
      if (staged_ < need_) {
        if (step_ == Step::file_check) {
          checked = p;
        } else {
          check_to_here();
        }
        return true;
      }
      staged_ = 0;
      unit = unit_.data();
    }
    if (step_ == Step::file_check) {
      checked = p;
    } else if (step_ == Step::header_rest) {
      check_to_here();  // the header's check covers its first 12 bytes
    }
    if (!step(unit)) return false;
  }
}

bool FitReader::finish() {
  if (failed_) return false;
  if (step_ == Step::header_size && files_ > 0) return true;
  return fail("FIT file cut short");
}

bool FitReader::fail(std::string reason) {
  failed_ = true;
  error_ = {0, std::move(reason)};
  return false;
}

bool FitReader::damaged(std::string_view reason) {
  return fail("damaged FIT file: " + std::string(reason));
}

// The next step, of `size` bytes within the declared data.
bool FitReader::expect(Step next, std::size_t size) {
  if (size > data_left_) return damaged("a message runs past the end of the data");
  data_left_ -= size;
  step_ = next;
  need_ = size;
  return true;
}

bool FitReader::start_record_or_check() {
  if (data_left_ > 0) return expect(Step::record_header, 1);
  step_ = Step::file_check;
  need_ = 2;
  return true;
}

bool FitReader::step(const unsigned char* unit) {
  switch (step_) {
    case Step::header_size:
      header_size_ = unit[0];
      if (header_size_ < 12 || header_size_ == 13) return damaged("bad header");
      step_ = Step::header_rest;
      need_ = 11;
      return true;
    case Step::header_rest:
      return read_header(unit);
    case Step::header_extra: {
      const unsigned check = unsigned{unit[0]} | unsigned{unit[1]} << 8;
      if (check != 0 && check != header_crc_) return damaged("wrong header checksum");
      return start_record_or_check();
    }
    case Step::record_header:
      return read_record_header(unit[0]);
    case Step::definition: {
      // Reserved byte, byte order, global message number, field count.
      if (unit[1] > 1) return damaged("bad message definition");
      const bool big_endian = unit[1] == 1;
      pending_.big_endian = big_endian;
      pending_.global = static_cast<std::uint16_t>(read_bits(unit + 2, 2, big_endian));
      pending_fields_ = unit[4];
      return expect(Step::definition_fields, 3 * pending_fields_ + (pending_developer_ ? 1 : 0));
    }
    case Step::definition_fields:
      return read_definition_fields(unit);
    case Step::developer_fields: {
      const std::size_t count = need_ / 3;
      for (std::size_t i = 0; i < count; ++i) pending_.size += unit[3 * i + 1];
      definitions_[pending_local_] = pending_;
      return start_record_or_check();
    }
    case Step::data_message:
      return read_data_message(unit) && start_record_or_check();
    case Step::file_check: {
      const unsigned check = unsigned{unit[0]} | unsigned{unit[1]} << 8;
      if (check != crc_) return damaged("wrong checksum");
      ++files_;
      crc_ = 0;  // the next file of a chain has its own check
      sink_.file_end();
      step_ = Step::header_size;
      need_ = 1;
      return true;
    }
  }
  return damaged("bad header");
}

// Header bytes 1 to 11: versions, data size, ".FIT".
bool FitReader::read_header(const unsigned char* bytes) {
  if (std::memcmp(bytes + 7, ".FIT", 4) != 0) return damaged("bad header");
  data_left_ = little_u32(bytes + 3);
  header_crc_ = crc_;
  definitions_ = {};
  last_time_ = 0;
  if (header_size_ > 12) {
    step_ = Step::header_extra;
    need_ = header_size_ - 12;
    return true;
  }
  return start_record_or_check();
}

bool FitReader::read_record_header(unsigned char header) {
  compressed_time_.reset();
  std::size_t local = header & 0x0F;
  if (header & 0x80) {
    // A compressed timestamp header: local type in bits 5-6, the time's
    // low five bits in bits 0-4, rolling over past the last full time.
    local = (header >> 5) & 0x03;
    const std::uint32_t offset = header & 0x1F;
    std::uint32_t time = (last_time_ & ~std::uint32_t{0x1F}) + offset;
    if (offset < (last_time_ & 0x1F)) time += 0x20;
    compressed_time_ = time;
  } else if (header & 0x40) {
    pending_ = {};
    pending_.defined = true;
    pending_local_ = local;
    pending_developer_ = (header & 0x20) != 0;
    return expect(Step::definition, 5);
  }
  const Definition& definition = definitions_[local];
  if (!definition.defined) return damaged("a message of an undefined type");
  current_ = &definition;
  return expect(Step::data_message, definition.size);
}

bool FitReader::read_definition_fields(const unsigned char* bytes) {
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < pending_fields_; ++i) {
    const std::uint8_t number = bytes[3 * i], size = bytes[3 * i + 1], type = bytes[3 * i + 2];
    const BaseType base = base_type(type);
    if (size == 0) return damaged("bad message definition");
    const std::size_t place = place_of(pending_.global, number);
    if (place < max_kept_fields) {
      // A size that is not a multiple of the element's is bytes.
      const bool is_number = base.kind != none && size % base.size == 0;
      pending_.fields[place] = {offset, is_number ? base.kind : none, base.size, base.invalid};
    }
    offset += size;
  }
  pending_.size = offset;
  if (pending_developer_) return expect(Step::developer_fields, 3 * bytes[3 * pending_fields_]);
  definitions_[pending_local_] = pending_;
  return start_record_or_check();
}

// The first element of the field at `place` as a number: false when it
// has none. Inlined into each reading of a field, where the place is a
// constant (a sixth fewer instructions per record).
[[gnu::always_inline]] inline bool FitReader::number(const unsigned char* body, std::size_t place,
                                                     double& value) const {
  const Field& field = current_->fields[place];
  if (field.kind == none) return false;
  const std::uint64_t bits = read_bits(body + field.offset, field.size, current_->big_endian);
  switch (field.kind) {
    case unsigned_int:
      value = static_cast<double>(bits);
      return bits != field.invalid;
    case signed_int: {
      const auto shift = static_cast<unsigned>(64 - 8 * field.size);
      value = static_cast<double>(static_cast<std::int64_t>(bits << shift) >> shift);
      return bits != field.invalid;
    }
    case real:
      value = field.size == 4 ? std::bit_cast<float>(static_cast<std::uint32_t>(bits))
                              : std::bit_cast<double>(bits);
      return std::isfinite(value);
    default:
      return false;
  }
}

// The kept fields of one data message, read as the messages want them:
// each reader sets its value only where the field has one, in place (no
// optional is copied).
class FitReader::MessageFields {
 public:
  // `timed`: the message has a time, `last_time` (raw).
  MessageFields(const FitReader& reader, const unsigned char* body, bool timed,
                std::uint32_t last_time)
      : reader_(reader), body_(body), timed_(timed), last_time_(last_time) {}

  // The message's own time: its full timestamp or its compressed header's.
  void timestamp(std::optional<FitTime>& out) const {
    if (timed_) out.emplace(time_of(last_time_));
  }
  void scaled(std::optional<double>& out, std::size_t place, double scale) const {
    double value = 0.0;
    if (reader_.number(body_, place, value)) out = value / scale;
  }
  // The 32-bit field when it has a value, else the 16-bit one.
  void enhanced(std::optional<double>& out, std::size_t wide, std::size_t narrow,
                double scale) const {
    double value = 0.0;
    if (reader_.number(body_, wide, value) || reader_.number(body_, narrow, value)) {
      out = value / scale;
    }
  }
  template <typename Enumeration>
  void enumeration(std::optional<Enumeration>& out, std::size_t place) const {
    double value = 0.0;
    if (whole(place, 254, value)) out = static_cast<Enumeration>(static_cast<std::uint8_t>(value));
  }
  template <typename Integer>
  void integer(std::optional<Integer>& out, std::size_t place, double high) const {
    double value = 0.0;
    if (whole(place, high, value)) out = static_cast<Integer>(value);
  }
  void time(std::optional<FitTime>& out, std::size_t place) const {
    double value = 0.0;
    if (whole(place, 0xFFFFFFFE, value)) out.emplace(time_of(static_cast<std::uint32_t>(value)));
  }
  // Both halves of a position in semicircles, as degrees within range.
  void position(FitRecord& record, std::size_t north_place, std::size_t east_place) const {
    double north = 0.0, east = 0.0;
    if (!reader_.number(body_, north_place, north) || !reader_.number(body_, east_place, east)) {
      return;
    }
    north *= degrees_per_semicircle;
    east *= degrees_per_semicircle;
    if (std::abs(north) <= 90.0 && std::abs(east) <= 180.0) {
      record.latitude = north;
      record.longitude = east;
    }
  }

 private:
  bool whole(std::size_t place, double high, double& value) const {
    return reader_.number(body_, place, value) && is_whole_in(value, 0, high);
  }

  const FitReader& reader_;
  const unsigned char* body_;
  bool timed_;
  std::uint32_t last_time_;
};

namespace {

template <typename Fields>
[[gnu::always_inline]] inline FitFileId file_id_of(const Fields& fields) {
  namespace f = file_id_field;
  FitFileId id;
  fields.enumeration(id.type, f::type);
  fields.integer(id.manufacturer, f::manufacturer, 0xFFFF);
  fields.integer(id.product, f::product, 0xFFFF);
  fields.integer(id.serial_number, f::serial_number, 0xFFFFFFFF);
  fields.time(id.time_created, f::time_created);
  return id;
}

template <typename Fields>
[[gnu::always_inline]] inline FitSession session_of(const Fields& fields) {
  namespace f = session_field;
  FitSession session;
  fields.timestamp(session.timestamp);
  fields.time(session.start_time, f::start_time);
  fields.enumeration(session.sport, f::sport);
  fields.enumeration(session.sub_sport, f::sub_sport);
  fields.scaled(session.total_elapsed_time, f::total_elapsed_time, 1000);
  fields.scaled(session.total_timer_time, f::total_timer_time, 1000);
  fields.scaled(session.total_distance, f::total_distance, 100);
  fields.enhanced(session.avg_speed, f::enhanced_avg_speed, f::avg_speed, 1000);
  fields.enhanced(session.max_speed, f::enhanced_max_speed, f::max_speed, 1000);
  fields.scaled(session.total_moving_time, f::total_moving_time, 1000);
  fields.scaled(session.total_ascent, f::total_ascent, 1);
  return session;
}

template <typename Fields>
[[gnu::always_inline]] inline FitLap lap_of(const Fields& fields) {
  namespace f = lap_field;
  FitLap lap;
  fields.timestamp(lap.timestamp);
  fields.time(lap.start_time, f::start_time);
  fields.enumeration(lap.sport, f::sport);
  fields.scaled(lap.total_elapsed_time, f::total_elapsed_time, 1000);
  fields.scaled(lap.total_timer_time, f::total_timer_time, 1000);
  fields.scaled(lap.total_distance, f::total_distance, 100);
  fields.scaled(lap.avg_speed, f::avg_speed, 1000);
  fields.scaled(lap.max_speed, f::max_speed, 1000);
  return lap;
}

template <typename Fields>
[[gnu::always_inline]] inline FitRecord record_of(const Fields& fields) {
  namespace f = record_field;
  FitRecord record;
  fields.timestamp(record.timestamp);
  fields.position(record, f::position_lat, f::position_long);
  fields.scaled(record.distance, f::distance, 100);
  fields.enhanced(record.speed, f::enhanced_speed, f::speed, 1000);
  fields.enhanced(record.altitude, f::enhanced_altitude, f::altitude, 5);
  if (record.altitude) *record.altitude -= 500.0;
  return record;
}

template <typename Fields>
[[gnu::always_inline]] inline FitEvent event_of(const Fields& fields) {
  namespace f = event_field;
  FitEvent event;
  fields.timestamp(event.timestamp);
  fields.enumeration(event.event, f::event);
  fields.enumeration(event.event_type, f::event_type);
  return event;
}

template <typename Fields>
[[gnu::always_inline]] inline FitActivity activity_of(const Fields& fields) {
  namespace f = activity_field;
  FitActivity activity;
  fields.timestamp(activity.timestamp);
  fields.scaled(activity.total_timer_time, f::total_timer_time, 1000);
  fields.integer(activity.num_sessions, f::num_sessions, 0xFFFF);
  fields.time(activity.local_timestamp, f::local_timestamp);
  return activity;
}

template <typename Fields>
[[gnu::always_inline]] inline FitTimestampCorrelation correlation_of(const Fields& fields) {
  FitTimestampCorrelation correlation;
  fields.timestamp(correlation.timestamp);
  fields.integer(correlation.system_timestamp, correlation_field::system_timestamp, 0xFFFFFFFE);
  return correlation;
}

}  // namespace

bool FitReader::read_data_message(const unsigned char* body) {
  // The message's time: its compressed header's, or better its own full
  // timestamp, which also becomes the last one.
  bool timed = false;
  if (compressed_time_) {
    last_time_ = *compressed_time_;
    timed = true;
  }
  double full = 0.0;
  if (number(body, 0, full) && is_whole_in(full, 0, 0xFFFFFFFE)) {
    last_time_ = static_cast<std::uint32_t>(full);
    timed = true;
  }
  const MessageFields fields(*this, body, timed, last_time_);
  switch (current_->global) {
    case file_id_message:
      sink_.file_id(file_id_of(fields));
      break;
    case session_message:
      sink_.session(session_of(fields));
      break;
    case lap_message:
      sink_.lap(lap_of(fields));
      break;
    case record_message:
      sink_.record(record_of(fields));
      break;
    case event_message:
      sink_.event(event_of(fields));
      break;
    case activity_message:
      sink_.activity(activity_of(fields));
      break;
    case timestamp_correlation_message:
      sink_.timestamp_correlation(correlation_of(fields));
      break;
    default:
      break;
  }
  return true;
}

}  // namespace velotrak
