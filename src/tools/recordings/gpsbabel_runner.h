#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velotrak {

// Chunks handed to a consumer, which returns false to stop the flow.
using ChunkSink = std::function<bool(std::string_view chunk)>;
// Chunks pulled from a producer: true with the next chunk (empty at the
// end), false with the reason in `error`.
using ChunkSource = std::function<bool(std::string_view& chunk, std::string& error)>;

// How a run of gpsbabel went.
struct GpsbabelOutcome {
  enum class Status {
    finished,       // it ran and ended; see exit_status
    not_installed,  // no gpsbabel program on the search path
    failed,         // it could not be run; see message
    input_failed,   // its standard input could not be produced; see message
  };
  Status status = Status::finished;
  int exit_status = 0;  // its exit code, or 128 + the signal that ended it
  // failed, input_failed: the reason. finished: the end of its standard
  // error output.
  std::string message;
};

// Runs the gpsbabel program. The host's implementation starts it with an
// argument vector (never through a shell); tests fake it.
class GpsbabelRunner {
 public:
  virtual ~GpsbabelRunner() = default;
  // Runs `gpsbabel arguments...`. With `standard_input` set, gpsbabel reads
  // the bytes it produces as its standard input (given as a regular file,
  // since some of its readers need to seek), else it reads /dev/null. Each
  // chunk of its standard output goes to `output`; once `output` returns
  // false the rest of its output is dropped.
  virtual GpsbabelOutcome run(const std::vector<std::string>& arguments,
                              const ChunkSource* standard_input, const ChunkSink& output) = 0;
};

}  // namespace velotrak
