#pragma once

#include "host/posix_file_host.h"
#include "host/standard_input_file.h"
#include "tools/command_host.h"

namespace velotrak {

// The subcommands' host: the data files of the file system, the process's
// standard output and error, its environment.
class PosixCommandHost final : public CommandHost {
 public:
  FileHost& files() override { return command_files_; }
  void write_output(std::string_view text) override;
  void finish_output() override;
  void write_error(std::string_view text) override;
  // Standard output was a pipe whose reader has gone (`velotrak export |
  // head`): the failure that ended the subcommand is not worth a message.
  bool output_broken() const { return output_broken_; }
  std::optional<std::string> environment(std::string_view name) const override;
  int output_columns() const override;
  int output_rows() const override;
  bool locale_is_utf8() const override;
  TextFile read_text_file(const std::string& path) override;
  std::optional<std::string> write_text_file(const std::string& path,
                                             std::string_view bytes) override;
  CalendarDate today() const override;

 private:
  [[noreturn]] void output_failed(int err);

  PosixFileHost files_;
  CommandFileHost command_files_{files_};
  bool output_broken_ = false;
};

}  // namespace velotrak
