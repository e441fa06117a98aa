#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/file_host.h"

namespace velotrak {

// What a subcommand gets of the host: the data files, standard output and
// standard error, and the settings of its environment. host/ has the real
// one; the tests give an in-memory one.
class CommandHost {
 public:
  virtual ~CommandHost() = default;

  virtual FileHost& files() = 0;
  virtual void write_output(std::string_view text) = 0;
  virtual void write_error(std::string_view text) = 0;

  // An environment variable's value; nothing when it is not set.
  virtual std::optional<std::string> environment(std::string_view name) const = 0;
  // The width of the terminal on standard output; 0 when it is none or
  // does not tell.
  virtual int output_columns() const = 0;
  // Whether the user's locale writes UTF-8.
  virtual bool locale_is_utf8() const = 0;
};

}  // namespace velotrak
