/*
 * Checks how run-time errors are worded and raised: an error code and a location become a one-line
 * report, fatal_error records where it was called, and the two ways of ending the program differ
 * in their ProgramEnd kind.
 */
#include "devices/run_time_error.h"

#include <gtest/gtest.h>

#include <regex>

#include "failure.h"

namespace velotrak {
namespace {

TEST(RunTimeError, ReportNamesTheMessageAndTheLocation) {
  const FatalError error(ErrorCode::OutOfPaper, ErrorLocation{0x1F2A, 0x03C4});
  // Both halves of the address are padded to four upper-case hex digits, so 0x03C4 keeps its
  // leading zero.
  EXPECT_EQ(fatal_report_text(error),
            "Out of paper in line No line number in module VELODATA at address 1F2A:03C4");
}

TEST(RunTimeError, FatalErrorCarriesCodeAndThisFilesLine) {
  // The + 1 points at the fatal_error call in the next statement, so the two lines must stay
  // adjacent.
  const auto line = SourceLocation::current().line + 1;
  const auto error = fatal_error_raised_by([] { fatal_error(ErrorCode::DiskFull); });
  ASSERT_TRUE(error) << "fatal_error returned";
  EXPECT_EQ(error->code(), ErrorCode::DiskFull);
  EXPECT_EQ(error->where().line, line);
  // The same file always gets the same module number.
  EXPECT_EQ(error->where().module, ErrorLocation::from(SourceLocation::current()).module);
  // The address depends on the build, so only its form is matched.
  EXPECT_TRUE(std::regex_match(fatal_report_text(*error),
                               std::regex("Disk full in line No line number in module VELODATA "
                                          "at address [0-9A-F]{4}:[0-9A-F]{4}")));
}

TEST(RunTimeError, EveryCodeHasItsMessage) {
  const std::pair<ErrorCode, const char*> cases[] = {
      {ErrorCode::IllegalFunctionCall, "Illegal function call"},
      {ErrorCode::InputPastEndOfFile, "Input past end of file"},
      {ErrorCode::PathFileAccessError, "Path/File access error"},
      {ErrorCode::DiskMediaError, "Disk-media error"},
      {ErrorCode::BadFileNameOrNumber, "Bad file name or number"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(error_message(code), text);
  // A value outside the table above gets the fallback text.
  EXPECT_EQ(error_message(static_cast<ErrorCode>(99)), "Unprintable error");
}

TEST(RunTimeError, EndsAreDistinguished) {
  // EXPECT_THROW hides the exception object, so the inner catch checks the kind and rethrows.
  EXPECT_THROW(
      {
        try {
          end_after_break();
        } catch (const ProgramEnd& end) {
          EXPECT_EQ(end.kind(), ProgramEnd::Kind::Break);
          throw;
        }
      },
      ProgramEnd);
  try {
    end_program();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::Normal);
  }
}

}  // namespace
}  // namespace velotrak
