// Arbitrary file contents read with read_record or read_line until at_end.
// Any outcome but a crash, a hang or a stray exception is fine: a FatalError
// is how a bad file ends the program.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/ride_file.h"
#include "devices/run_time_error.h"

namespace {

const std::string& file_name() {
  static const std::string name = "/tmp/ride_file_fuzz_" + std::to_string(::getpid()) + ".dat";
  return name;
}

void write_file(const std::uint8_t* data, std::size_t size) {
  std::FILE* out = std::fopen(file_name().c_str(), "wb");
  if (out == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t how = data[0];
  write_file(data + 1, size - 1);

  velotrak::RideFile file;
  try {
    file.open_file(file_name(), velotrak::OpenMode::read);
    std::remove(file_name().c_str());  // the open channel keeps the bytes
    std::size_t reads = 0;
    while (!file.at_end()) {
      // Every read consumes at least one byte, so the count is bounded.
      if (++reads > size) std::abort();
      if (how & 1) {
        const velotrak::RideRecord record = file.read_record();
        if (record.date.size() >= size || record.comments.size() >= size) std::abort();
      } else {
        if (file.read_line().size() >= size) std::abort();
      }
    }
    file.close_file();
  } catch (const velotrak::FatalError&) {
  }
  return 0;
}
