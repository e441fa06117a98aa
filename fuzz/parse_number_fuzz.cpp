// Arbitrary text through parse_number: it never crashes, raises nothing but
// Overflow and Type mismatch, keeps `next` inside the text, and every value
// it returns prints in at most 13 bytes that read back whole and without an
// error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/number_text.h"
#include "devices/run_time_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velotrak;
  if (size == 0) {
    parse_number({});
    return 0;
  }
  // The first byte picks the start position, the rest is the text.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t start = text.empty() ? 0 : data[0] % (text.size() + 1);
  try {
    const ParsedNumber p = parse_number(text, start);
    if (p.next < start || p.next > text.size()) std::abort();
    const std::string printed = format_number(p.value);
    if (printed.size() < 2 || printed.size() > 13) std::abort();
    if (parse_number(printed).next != printed.size()) std::abort();
  } catch (const FatalError& e) {
    if (e.code() != ErrorCode::Overflow && e.code() != ErrorCode::TypeMismatch) std::abort();
  }
  return 0;
}
