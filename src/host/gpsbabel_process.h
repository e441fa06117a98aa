#pragma once

#include <string>
#include <vector>

#include "tools/recordings/gpsbabel_runner.h"

namespace velotrak {

// Runs gpsbabel as a child process: posix_spawnp with an argument vector,
// its standard output and standard error read through pipes. Standard
// input, when given, is written to an unlinked temporary file first (in
// TMPDIR, else /tmp), since gpsbabel's FIT reader needs to seek.
class GpsbabelProcess : public GpsbabelRunner {
 public:
  // `program` is looked up on PATH; tests may name another.
  explicit GpsbabelProcess(std::string program = "gpsbabel") : program_(std::move(program)) {}

  GpsbabelOutcome run(const std::vector<std::string>& arguments, const ChunkSource* standard_input,
                      const ChunkSink& output) override;

  // How much of the end of its standard error output is kept.
  static constexpr std::size_t kept_error_size = 4096;

 private:
  std::string program_;
};

}  // namespace velotrak
