#include "base/fatal_error.h"

#include <string_view>

namespace velotrak {

namespace {

// A fixed 16-bit number for a source file: FNV-1a of its base name, folded.
// It stays the same from build to build as long as the file keeps its name.
std::uint16_t module_number(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

}  // namespace

ErrorLocation ErrorLocation::from(const SourceLocation& where) {
  return ErrorLocation{module_number(where.file), static_cast<std::uint16_t>(where.line & 0xFFFFu)};
}

const char* FatalError::what() const noexcept { return error_message(code_).data(); }

const char* ProgramEnd::what() const noexcept {
  return kind_ == Kind::Break ? "*Break*" : "normal end";
}

void fatal_error(ErrorCode code, SourceLocation where) {
  throw FatalError(code, ErrorLocation::from(where));
}

void fatal_error(ErrorCode code, std::string host_reason, SourceLocation where) {
  throw FatalError(code, ErrorLocation::from(where), std::move(host_reason));
}

void end_after_break() { throw ProgramEnd(ProgramEnd::Kind::Break); }

void end_program() { throw ProgramEnd(ProgramEnd::Kind::Normal); }

}  // namespace velotrak
