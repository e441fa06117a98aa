#include "host/posix_command_host.h"

#include <cstdlib>

#include "host/standard_streams.h"

namespace velotrak {

void PosixCommandHost::write_output(std::string_view text) { write_standard_output(text); }

void PosixCommandHost::write_error(std::string_view text) { write_standard_error(text); }

std::optional<std::string> PosixCommandHost::environment(std::string_view name) const {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

int PosixCommandHost::output_columns() const { return standard_output_columns(); }

bool PosixCommandHost::locale_is_utf8() const { return velotrak::locale_is_utf8(); }

}  // namespace velotrak
