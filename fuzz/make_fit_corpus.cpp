// Writes the seed corpus of fit_reader_fuzz with the tests' FIT builder:
//   make_fit_corpus DIRECTORY
// Each seed is one control byte (see fit_reader_fuzz.cpp) and a FIT file:
// rides in both byte orders, with compressed timestamps, developer fields,
// changing definitions, a chain with headers of 12 and 20 bytes, fields of
// odd sizes, arrays and floats, and a rollover of compressed timestamps.
#include <cstdio>
#include <string>

#include "tools/recordings/fit_builder.h"

namespace {

using namespace velotrak;
using namespace velotrak::testing;

// Builds each seed in memory with a FitBuilder, then hands the finished bytes to write(), which
// puts the control byte in front. The seeds that hold whole rides get their messages from ride(),
// so they differ in layout and length but tell the same story. The remaining seeds define their
// own messages field by field. Failures are gathered in one flag that decides the exit status.
constexpr std::int64_t t0 = 1781247600;  // 2026-06-12T07:00:00Z

void ride(FitBuilder& fit, int seconds) {
  fit.file_id(FitFileType::activity, t0);
  fit.event(FitEventFields().timestamp(t0).event_type(FitEventType::start));
  for (int i = 0; i <= seconds; ++i) {
    // Records after the halfway point come 40 s late, as after a pause. With 20 seconds, i = 10 is
    // at t0 + 10 and i = 11 at t0 + 51, a gap wider than the 32 s a compressed timestamp can span.
    FitRecordFields record(t0 + i + (i > seconds / 2 ? 40 : 0));
    if (i % 7 != 3) record.position(47.0 + i * 4.5e-5, 8.0);
    if (i % 5 != 4) record.distance(5.0 * i);
    record.speed(5.0);
    fit.record(record);
    if (i == seconds / 2)
      fit.event(FitEventFields().timestamp(t0 + i).event_type(FitEventType::stop_all));
  }
  fit.lap(FitLapFields().timestamp(t0 + seconds + 40).start_time(t0).total_distance(5.0 * seconds));
  fit.session(FitSessionFields()
                  .timestamp(t0 + seconds + 40)
                  .start_time(t0)
                  .sub_sport(FitSubSport::road)
                  .total_elapsed_time(seconds + 40.0)
                  .total_timer_time(seconds)
                  .total_distance(5.0 * seconds)
                  .enhanced_max_speed(5.0));
  fit.activity(FitActivityFields().timestamp(t0 + seconds + 41).local_timestamp(t0 + 7200));
}

bool write(const std::string& directory, const char* name, char control, const std::string& fit) {
  const std::string path = directory + "/" + name;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool ok =
      std::fputc(control, out) != EOF && std::fwrite(fit.data(), 1, fit.size(), out) == fit.size();
  // fclose comes first so that the file is closed even after a failed write, and an error in
  // flushing buffered bytes counts too.
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fit_corpus DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;

  FitBuilder little(FitLayout().compressed_timestamps().developer_bytes(3));
  ride(little, 20);
  // &= does not short-circuit, so a failed seed does not keep the later ones from being written.
  ok &= write(dir, "ride_compressed_developer", 0x40 | 6, little.bytes());

  FitBuilder big(FitLayout().big_endian().fixed_definitions(false).header_size(12));
  ride(big, 12);
  ok &= write(dir, "ride_big_endian_changing", 0x40 | 0, big.bytes());

  FitBuilder chain(FitLayout().header_size(12));
  ride(chain, 6);
  chain.next_file(FitLayout().header_size(20).local_base(2).big_endian().compressed_timestamps());
  ride(chain, 6);
  ok &= write(dir, "chain", 0x40 | 12, chain.bytes());

  FitBuilder fields;
  fields.definition(0, 20,
                    {{253, 4, fit_type::uint32},
                     {0, 8, fit_type::sint32},
                     {1, 4, fit_type::sint32},
                     {5, 3, fit_type::uint16},
                     {6, 4, fit_type::float32},
                     {73, 8, fit_type::float64},
                     {2, 5, fit_type::string}},
                    {{0, 2, 0}});
  // Values follow the order of the definition's fields. The explicit lengths matter: without the
  // 5, the string would end before its zero byte and fall short of the field's size.
  fields.message(0, {t0 - fit_epoch, FitValue::array({1 << 29, 5}), -(1 << 30),
                     FitValue::of_bytes(std::string("\1\2\3", 3)), FitValue::of_real(5.5),
                     FitValue::of_real(6.25), FitValue::of_bytes(std::string("road\0", 5))});
  fields.definition(1, 18, {{5, 2, fit_type::uint16}, {9, 8, fit_type::uint64}}, {}, true);
  fields.message(1, {2, 123456});
  fields.definition(2, 0xFF01, {{253, 4, fit_type::uint32}, {0, 16, fit_type::byte}});
  fields.message(2, {t0 - fit_epoch + 100});
  ok &= write(dir, "field_types", 0x40 | 2, fields.bytes());

  FitBuilder rollover;
  rollover.definition(0, 20, {{253, 4, fit_type::uint32}, {5, 4, fit_type::uint32}});
  rollover.definition(1, 20, {{5, 4, fit_type::uint32}});
  // Comes before any full timestamp, so its offset has no time to build on.
  rollover.compressed_message(1, 7, {1});
  rollover.message(0, {0x3B9ACA1D, 100});
  // The full timestamp ends in the five bits 0x1D (29), so 30 and 31 add 1 and 2 s. Offset 0 is
  // smaller than 31 and wraps to 0x3B9ACA20; the repeated 3 gives the same second twice.
  for (const std::uint8_t offset : {30, 31, 0, 3, 3, 29})
    rollover.compressed_message(1, offset, {});
  ok &= write(dir, "rollover", 0x40 | 1, rollover.bytes());

  FitBuilder cut;
  ride(cut, 4);
  const std::string bytes = cut.bytes();
  // Drops the two-byte checksum and the seven bytes before it, so the file ends inside its data.
  ok &= write(dir, "cut", 0x00 | 3, bytes.substr(0, bytes.size() - 9));

  if (!ok) std::perror(dir.c_str());
  return ok ? 0 : 1;
}
