/*
 * Checks RideFile against real files: raw bytes go in with put(), are read back as records or
 * lines, and written rides are compared byte for byte through get(). The fixture holds one
 * RideFile, which has one file open at a time, so a test closes it before opening the next name.
 * Reading loops ask at_end() before a read, because a read with no data left fails with an
 * ErrorCode. Table-driven cases cover the format's odd inputs. Tests that change process-wide
 * state or need a second writer fork a child, which reports back through its exit status.
 */
#include "data/ride_file.h"
#include "data/ride_lines.h"
#include "host/posix_file_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "failure.h"
#include "ride_fixtures.h"
#include "temp_directory.h"

namespace velotrak {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Each test runs in a fresh temporary directory, which is also the current
// directory, so that names are given as the program gives them.
class RideFileTest : public ::testing::Test {
 protected:
  // An ASSERT that stops a test midway leaves the file open, so it is closed here. After a test
  // that closed it already this does nothing.
  void TearDown() override { file_.close_file(); }

  // Replaces the whole content of the file. Binary mode keeps CR, LF, 0x00 and 0x1A as given, and
  // the stream closes on return, so the bytes are in the file before the next open_file.
  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }
  // A missing file also comes back as an empty string, so comparing with "" does not by itself
  // prove that the file exists.
  static std::string get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The order of these members matters: dir_ is initialised from temp_, and file_ is built on
  // files_. Destruction runs in reverse, so file_ goes before the host it refers to.
  TempDirectory temp_{true};
  const fs::path dir_ = temp_.path();
  PosixFileHost files_;
  RideFile file_{files_};
};

// The numbers are passed in field order: the first is max_speed, the second odometer, the fourth
// average_speed and the fifth total_time. They share one type, so the compiler does not notice two
// of them swapped.
RideRecord ride(std::string date, Single a, Single b, Single c, Single d, Single e,
                std::string comments) {
  return RideRecord{std::move(date), a, b, c, d, e, std::move(comments)};
}

TEST_F(RideFileTest, ExampleRideIsWrittenAsThe46ByteLineAndReadBack) {
  // These numbers have exact binary values and at most seven digits, so the record read back can
  // be compared for strict equality.
  const RideRecord example = ride("6-12-91", 25.5f, 1234.5f, 20.25f, 12.5f, 1.5f, "Sunny");
  file_.open_file("RideInfo.dat", OpenMode::append);
  file_.write_record(example);
  file_.close_file();
  // 44 bytes of text plus CR LF. NamesAreMatchedWithoutRegardToCase relies on the same split when
  // it takes the first 44 bytes.
  ASSERT_EQ(kSunnyRide.size(), 46u);
  EXPECT_EQ(get("RideInfo.dat"), kSunnyRide);

  file_.open_file("RideInfo.dat", OpenMode::read);
  ASSERT_FALSE(file_.at_end());
  EXPECT_EQ(file_.read_record(), example);
  // Holds only if read_record also took the CR LF after the closing quote; a line end left behind
  // would count as more data.
  EXPECT_TRUE(file_.at_end());
}

TEST_F(RideFileTest, NumbersAreStoredWithSevenDigitsAndReadBackRounded) {
  file_.open_file("r.dat", OpenMode::append);
  // Covers the forms a number can take: no zero before the point, no point for whole numbers, and
  // an exponent where seven digits do not fit. 12345678 has eight digits and is stored as
  // 1.234568E+07.
  file_.write_record(ride("d", 1.0f / 3.0f, -3.0f, 0.0f, 12345678.0f, 0.0123456789f, ""));
  file_.close_file();
  EXPECT_EQ(get("r.dat"), "\"d\",.3333333,-3,0,1.234568E+07,1.234568E-02,\"\"\r\n");
  file_.open_file("r.dat", OpenMode::read);
  const RideRecord back = file_.read_record();
  // Rounding at the write is permanent: .3333333 reads back as a Single slightly below 1.0f /
  // 3.0f, and 12345678 comes back as 12345680.
  EXPECT_EQ(back.max_speed, 0.3333333f);
  EXPECT_EQ(back.average_speed, 12345680.0f);
}

// The bytes of one file and the records expected from it, in order. An empty list together with
// then_past_end means that the very first read fails.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<RideRecord> records;
  bool then_past_end = false;  // the next read_record fails
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failing case is printed as the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const RideRecord kDC = ride("d", 1, 2, 3, 4, 5, "c");

class ReadRecordTest : public RideFileTest, public ::testing::WithParamInterface<ReadCase> {};

// After the expected records exactly one of two endings must hold: at_end() is true, or bytes
// remain that at_end() counts as data but that run out before a record is complete.
TEST_P(ReadRecordTest, ReadsTheRecords) {
  const ReadCase& c = GetParam();
  put("r.dat", c.bytes);
  file_.open_file("r.dat", OpenMode::read);
  for (const RideRecord& expected : c.records) {
    ASSERT_FALSE(file_.at_end());
    EXPECT_EQ(file_.read_record(), expected);
  }
  if (c.then_past_end) {
    ASSERT_FALSE(file_.at_end());
    EXPECT_EQ(failure_of([&] { file_.read_record(); }), ErrorCode::InputPastEndOfFile);
  } else {
    EXPECT_TRUE(file_.at_end());
  }
}

// Fields are taken in sequence, not line by line, so a surplus field shifts what follows. In
// TooManyFieldsShiftTheNextLine the 9 becomes the next date, x reads as the number 0, then 1 to 4
// follow, 5 becomes the comments, and y starts a record that meets the end. Literals with a 0x00
// need the s suffix, or the string would stop there. The digit 5 follows a full \000 because \05
// would be a single byte.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadRecordTest,
    // clang-format off
    ::testing::Values(
        ReadCase{"BlanksAfterCommas", "\"d\", 1 , 2,  3,4,5 ,  \"c\"  \r\n", {kDC}},
        ReadCase{"UnquotedTexts", "d,1,2,3,4,5,c\r\n", {kDC}},
        ReadCase{"UnquotedTextsLoseTabsAndSpaces", " \t d x  ,1,2,3,4,5,\tc\t\r\n",
                 {ride("d x", 1, 2, 3, 4, 5, "c\t")}},
        ReadCase{"UnquotedTextStartingWithQuote", "\t\"d\" x,1,2,3,4,5,c\r\n", {kDC}},
        ReadCase{"LastLineWithoutLineEnd", "\"d\",1,2,3,4,5,\"c\"", {kDC}},
        ReadCase{"QuotedTextKeepsCommasAndLineEnds", "\"a,b\r\nc\",1,2,3,4,5,\"\"\r\n",
                 {ride("a,b\r\nc", 1, 2, 3, 4, 5, "")}},
        ReadCase{"NumberFieldTakesTheLeadingNumber", "\"d\",12abc,,3,4,5,\"c\"\r\n",
                 {ride("d", 12, 0, 3, 4, 5, "c")}},
        ReadCase{"SpaceSplitsANumberField", "\"d\",1 2,3,4,5,\"c\"\r\n", {kDC}},
        ReadCase{"EndByteAfterLastLine", "\"d\",1,2,3,4,5,\"c\"\r\n\x1a", {kDC}},
        ReadCase{"EndByteInTheMiddleHidesTheRest",
                 "\"d\",1,2,3,4,5,\"c\"\r\n\x1a\"e\",1,2,3,4,5,\"f\"\r\n", {kDC}},
        ReadCase{"EndByteInsideAQuotedText", "\"d\",1,2,3,4,5,\"c\x1a\"\r\n", {kDC}},
        ReadCase{"ZeroBytesArePassedOver", "\"\0d\"\0,1\0,2,3,4,\0\0005,\"c\0\"\r\0\n"s,
                 {kDC}},
        // at_end sees the 0x00 itself, so one more record is attempted.
        // A zero-filled tail (a crash) is the end of the data.
        ReadCase{"ZeroByteAfterLastLine", "\"d\",1,2,3,4,5,\"c\"\r\n\0"s, {kDC}},
        ReadCase{"ZeroBytesAfterLastLine",
                 "\"d\",1,2,3,4,5,\"c\"\r\n"s + std::string(70000, '\0'), {kDC}},
        // The LF after a quoted text stays and is dropped from the next
        // (unquoted) date, so the lines read right; the final LF then
        // begins a record that meets the end.
        ReadCase{"LineFeedOnlyFile", "\"d\",1,2,3,4,5,\"c\"\n\"e\",1,2,3,4,5,\"c\"\n",
                 {kDC, ride("e", 1, 2, 3, 4, 5, "c")}, true},
        ReadCase{"TooFewFields", "\"d\",1,2\r\n", {}, true},
        ReadCase{"TooManyFieldsShiftTheNextLine", "\"d\",1,2,3,4,5,\"c\",9\r\nx,1,2,3,4,5,y\r\n",
                 {kDC, ride("9", 0, 1, 2, 3, 4, "5")}, true},
        ReadCase{"QuoteInsideATextShiftsTheFields", "\"a\"b\",1,2,3,4,5,\"c\"\r\n",
                 {ride("a", 0, 1, 2, 3, 4, "5")}, true},
        ReadCase{"TrailingEmptyLine", "\"d\",1,2,3,4,5,\"c\"\r\n\r\n", {kDC}, true},
        ReadCase{"FieldsLongerThan255Bytes",
                 "\"" + std::string(70000, 'x') + "\",1,2,3,4,5," + std::string(300, 'y') + "\r\n",
                 {ride(std::string(70000, 'x'), 1, 2, 3, 4, 5, std::string(300, 'y'))}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });
// clang-format on

// read_record into the caller's record gives the records read_record()
// returns, nothing left over from the record's earlier strings, and quoted
// texts read whole wherever the buffer end, a 0x00 or the line end falls.
class ReadRecordInto : public RideFileTest {
 protected:
  // Every record of the file, read with one of the two forms.
  std::vector<RideRecord> records(const std::string& bytes, bool into) {
    // The same name serves for each call: put() replaces the old content, and the previous call
    // closed the file before it returned.
    put("r.dat", bytes);
    file_.open_file("r.dat", OpenMode::read);
    std::vector<RideRecord> result;
    // Stale strings longer than any field read here.
    RideRecord record{std::string(300, 'x'), 9, 9, 9, 9, 9, std::string(300, 'y')};
    // One record object is passed to all reads of the loop, so a text that was not cleared would
    // show up in the next result as well as in the first.
    while (!file_.at_end()) {
      if (into) {
        file_.read_record(record);
        result.push_back(record);
      } else {
        result.push_back(file_.read_record());
      }
    }
    // Needed before the next call, since a second open on the same RideFile fails with
    // FileAlreadyOpen.
    file_.close_file();
    return result;
  }
};

// One row per kind of quoted text: the bytes of one record, its date and
// comments as read.
TEST_F(ReadRecordInto, QuotedTexts) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string date, comments;
  };
  // In the row for a CR without LF, the CR still ends the record and the x after it starts a
  // second one. That second record is covered by the comparison of the two reading forms, not by
  // the columns here.
  const Case cases[] = {
      {"plain", "\"6-12-91\",1,2,3,4,5,\"Sunny\"\r\n", "6-12-91", "Sunny"},
      {"empty texts", "\"\",1,2,3,4,5,\"\"\r\n", "", ""},
      {"blanks after the quote", "\"d\"  ,1,2,3,4,5,\"c\"  \r\n", "d", "c"},
      {"zero byte inside", "\"d\0e\",1,2,3,4,5,\"c\0\"\r\n"s, "de", "c"},
      {"zero byte after the quote", "\"d\"\0,1,2,3,4,5,\"c\"\r\0\n"s, "d", "c"},
      {"CR without LF", "\"d\",1,2,3,4,5,\"c\"\rx,1,2,3,4,5,\"\"\r\n", "d", "c"},
      {"no closing quote", "\"d\",1,2,3,4,5,\"comm", "d", "comm"},
      {"end byte inside", "\"d\",1,2,3,4,5,\"co\x1amm\"\r\n", "d", "co"},
  };
  for (const Case& c : cases) {
    const std::vector<RideRecord> into = records(c.bytes, true);
    // An ASSERT rather than an EXPECT, because indexing an empty vector below would be undefined
    // behaviour.
    ASSERT_FALSE(into.empty()) << c.name;
    EXPECT_EQ(into[0].date, c.date) << c.name;
    EXPECT_EQ(into[0].comments, c.comments) << c.name;
    // The last number before the comments: a 5 here shows that the fields between the two texts
    // kept their places.
    EXPECT_EQ(into[0].total_time, 5.0f) << c.name;
    EXPECT_EQ(into, records(c.bytes, false)) << c.name;
  }
}

// A first record long enough to put the 64 KiB buffer's end at every byte
// of the second record's texts and of the line end after them.
TEST_F(ReadRecordInto, TextsCutByTheBufferEnd) {
  // The short record after the one under test shows that the line end before it was consumed
  // whole; a CR or LF left over would spoil its date.
  const std::string second = "\"6-12-91\",1,2,3,4,5,\"Sunny, warm\"\r\n\"x\",0,0,0,0,0,\"\"\r\n";
  const std::string first_fixed = "\"a\",1,2,3,4,5,\"\"\r\n";
  // Has to equal the size of RideFile's read buffer. With another value the cuts fall elsewhere
  // and the test passes without testing them.
  const std::size_t buffer = std::size_t{64} << 10;
  // clang-format off
  const std::vector<RideRecord> expected = {
      {"6-12-91", 1, 2, 3, 4, 5, "Sunny, warm"}, {"x", 0, 0, 0, 0, 0, ""}};
  // clang-format on
  for (std::size_t cut = 0; cut <= second.size(); ++cut) {
    // Makes the first record buffer - cut bytes long, so the buffer ends cut bytes into second.
    // The fixed part is 18 bytes: cut 0 gives 65536 - 0 - 18 = 65518 bytes of padding, and the
    // largest cut, 53, gives 65465, so the unsigned subtraction does not wrap.
    const std::size_t padding = buffer - cut - first_fixed.size();
    const std::string bytes = "\"a\",1,2,3,4,5,\"" + std::string(padding, 'p') + "\"\r\n" + second;
    for (const bool into : {true, false}) {
      const std::vector<RideRecord> read = records(bytes, into);
      // Stops here on a wrong count, since the three records are indexed below.
      ASSERT_EQ(read.size(), 3u) << cut;
      EXPECT_EQ(read[0].comments.size(), padding) << cut;
      EXPECT_EQ(read[1], expected[0]) << cut << " into " << into;
      EXPECT_EQ(read[2], expected[1]) << cut << " into " << into;
    }
  }
}

TEST_F(RideFileTest, NumberTooLargeEndsWithOverflow) {
  // 1E+39 is beyond the largest finite single-precision value, about 3.4E+38. The failure comes
  // from the read, not from the open.
  put("r.dat", "\"d\",1E+39,2,3,4,5,\"c\"\r\n");
  file_.open_file("r.dat", OpenMode::read);
  EXPECT_EQ(failure_of([&] { file_.read_record(); }), ErrorCode::Overflow);
}

// The bytes of a file and the lines expected from it, without their line ends.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ReadLineTest : public RideFileTest, public ::testing::WithParamInterface<LineCase> {};

// Reads until at_end() and compares the whole list, so a surplus line fails as well as a missing
// one. One more read must then fail, also for the empty file.
TEST_P(ReadLineTest, ReadsTheLines) {
  const LineCase& c = GetParam();
  put("r.dat", c.bytes);
  file_.open_file("r.dat", OpenMode::read);
  std::vector<std::string> lines;
  while (!file_.at_end()) lines.push_back(file_.read_line());
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(failure_of([&] { file_.read_line(); }), ErrorCode::InputPastEndOfFile);
}

// A CR ends a line, with or without an LF after it, while an LF alone is text, and so is a CR that
// directly follows an LF. So "a\n\r\nb\r\n" is one line: the LF CR pair and the next LF are kept,
// and the CR after b ends it. In LineEndAcrossTheBufferEdge the CR is byte 65536, the last of the
// first 64 KiB, and the LF is the first byte of the next block. A hex digit straight after \x1a
// would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadLineTest,
    // clang-format off
    ::testing::Values(
        LineCase{"Empty", "", {}},
        LineCase{"CrLfLines", "a,\"b\"\r\n c \r\n", {"a,\"b\"", " c "}},
        LineCase{"LastLineWithoutLineEnd", "a\r\nb", {"a", "b"}},
        LineCase{"LineFeedOnlyIsOneLine", "a\nb\nc\n", {"a\nb\nc\n"}},
        LineCase{"LineFeedOnlyUpToFirstCr", "a\nb\r\nc", {"a\nb", "c"}},
        LineCase{"CrAfterLineFeedBelongsToTheLine", "a\n\r\nb\r\n", {"a\n\r\nb"}},
        LineCase{"LoneCrEndsALine", "a\rb\r\r\n", {"a", "b", ""}},
        LineCase{"TrailingEmptyLine", "a\r\n\r\n", {"a", ""}},
        LineCase{"EndByteAfterLastLine", "a\r\n\x1a", {"a"}},
        LineCase{"EndByteInTheMiddle", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
        LineCase{"ZeroBytesArePassedOver", "a\0b\r\0\n\0c"s, {"ab", "c"}},
        LineCase{"LineEndAcrossTheBufferEdge",
                 std::string(65535, 'x') + "\r\n" + std::string(70000, 'y'),
                 {std::string(65535, 'x'), std::string(70000, 'y')}},
        LineCase{"ZeroAndEndByteInALaterBlock",
                 std::string(65535, 'x') + "\0\r\0\n"s + std::string(70000, 'y') + "\0\x1az\r\n"s,
                 {std::string(65535, 'x'), std::string(70000, 'y')}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });
// clang-format on

TEST_F(RideFileTest, FileOfZeroBytesIsAtItsEnd) {
  // Zero bytes alone count as no data, so at_end() and read_line() must agree that nothing is
  // left.
  put("r.dat", "\0\0"s);
  file_.open_file("r.dat", OpenMode::read);
  EXPECT_TRUE(file_.at_end());
  EXPECT_EQ(failure_of([&] { file_.read_line(); }), ErrorCode::InputPastEndOfFile);
}

TEST_F(RideFileTest, ZeroBytesBeforeALineAreNotTheEnd) {
  // 70000 zero bytes are more than one 64 KiB buffer, so at_end() has to look past a full block of
  // them before it can answer.
  put("r.dat", std::string(70000, '\0') + "line\r\n\0"s);
  file_.open_file("r.dat", OpenMode::read);
  ASSERT_FALSE(file_.at_end());
  EXPECT_EQ(file_.read_line(), "line");
  EXPECT_TRUE(file_.at_end());
}

TEST_F(RideFileTest, LineOverTheTextLimitIsOutOfStringSpace) {
  // The smallest size that is refused, with no line end, so the limit has to be noticed while the
  // text is still growing.
  put("r.dat", std::string(RideFile::max_text_size + 1, 'x'));
  file_.open_file("r.dat", OpenMode::read);
  EXPECT_EQ(failure_of([&] { file_.read_line(); }), ErrorCode::OutOfStringSpace);
}

TEST_F(RideFileTest, AppendCreatesAnEmptyFileAndLeavesAnExistingOneAlone) {
  file_.open_file("new.dat", OpenMode::append);
  file_.close_file();
  EXPECT_EQ(get("new.dat"), "");
  // Opening for reading proves that the append created the file: a missing one would fail with
  // FileNotFound.
  file_.open_file("new.dat", OpenMode::read);
  EXPECT_TRUE(file_.at_end());
  file_.close_file();

  // The y stands behind the end byte, so it would be lost if the open itself cut the file. The cut
  // may happen no earlier than the first write.
  put("old.dat", "x\x1ay");
  file_.open_file("old.dat", OpenMode::append);
  file_.close_file();
  EXPECT_EQ(get("old.dat"), "x\x1ay");
}

// The complete content of a file before and after one ride is appended to it.
struct AppendCase {
  const char* name;
  std::string before;
  std::string after;
};

void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }

class AppendTest : public RideFileTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendTest, WritesAtTheEndOfTheData) {
  const AppendCase& c = GetParam();
  put("r.dat", c.before);
  file_.open_file("r.dat", OpenMode::append);
  file_.write_record(ride("6-12-91", 25.5f, 1234.5f, 20.25f, 12.5f, 1.5f, "Sunny"));
  file_.close_file();
  EXPECT_EQ(get("r.dat"), c.after);
}

// The record goes where the data ends, over a 0x1A and the padding behind it, while zero bytes
// stay in place. Whether a CR LF is put in first depends on the last byte that is not zero: after
// "a\0\0" that is a, so one is added; after "a\r\n\0" it is the LF, so none is. A lone CR or LF
// also counts as a line end.
INSTANTIATE_TEST_SUITE_P(
    Files, AppendTest,
    // clang-format off
    ::testing::Values(
        AppendCase{"Empty", "", kSunnyRide},
        AppendCase{"AfterLastLine", "a\r\n", "a\r\n" + kSunnyRide},
        AppendCase{"OverTheEndByte", "a\r\n\x1a", "a\r\n" + kSunnyRide},
        AppendCase{"OverPaddingAfterTheEndByte",
                   "a\r\n\x1a" + std::string(300, ' ') + "\r\n\0\t\x1a"s, "a\r\n" + kSunnyRide},
        // A last line without its line end gets one before the record.
        AppendCase{"AfterAHalfLine", "a", "a\r\n" + kSunnyRide},
        AppendCase{"AfterAHalfLineAndZeroBytes", "a\0\0"s, "a\0\0\r\n"s + kSunnyRide},
        AppendCase{"AfterAHalfLineAndAnEndByte", "a\x1a\r\n", "a\r\n" + kSunnyRide},
        AppendCase{"AfterAnLfOnlyLine", "a\n", "a\n" + kSunnyRide},
        AppendCase{"AfterALoneCr", "a\r", "a\r" + kSunnyRide},
        AppendCase{"AfterZeroBytesOnly", "\0\0"s, "\0\0"s + kSunnyRide},
        AppendCase{"AfterALineAndZeroBytes", "a\r\n\0"s, "a\r\n\0"s + kSunnyRide}),
    [](const auto& case_info) { return std::string(case_info.param.name); });
// clang-format on

// Two old logs joined with cat, each ending in its end mark: an append at
// the first mark would write over the second log. It is refused before
// anything is written, naming the mark, the rides after it and the way out.
TEST_F(RideFileTest, AnAppendIsRefusedWhereRidesFollowTheEndMark) {
  const std::string before = kSunnyRide + "\x1a" + kSunnyRide + kSunnyRide + "\x1a";
  put("r.dat", before);
  // The open itself succeeds; the refusal comes from expect_appendable() and from write_record().
  file_.open_file("r.dat", OpenMode::append);
  try {
    // Caught by hand because the reason text is checked here along with the error code.
    file_.expect_appendable();
    ADD_FAILURE() << "not refused";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), ErrorCode::PathFileAccessError);
    EXPECT_EQ(error.host_reason(),
              "r.dat: line 2: an end-of-data mark (0x1A): the 2 rides after it are not read; "
              "nothing added (velotrak edit joins them)");
  }
  // The write has to refuse with the same code, and the file must still hold its old bytes
  // afterwards.
  EXPECT_EQ(failure_of([&] { file_.write_record(ride("x", 1, 2, 3, 4, 5, "y")); }),
            ErrorCode::PathFileAccessError);
  file_.close_file();
  EXPECT_EQ(get("r.dat"), before);
}

TEST_F(RideFileTest, QuoteAndEndByteInTextsAreStoredSafely) {
  file_.open_file("r.dat", OpenMode::append);
  // A double quote is stored as a single one and 0x1A as a blank, so the text a, 0x1A, "b" becomes
  // a 'b'. Kept as they are, the quote would end the text early and shift the fields, and the end
  // byte would hide the ride written next.
  file_.write_record(ride("6\"12", 1, 2, 3, 4, 5, "a\x1a\"b\""));
  file_.write_record(ride("x", 1, 2, 3, 4, 5, "y"));
  file_.close_file();
  EXPECT_EQ(get("r.dat"),
            "\"6'12\",1,2,3,4,5,\"a 'b'\"\r\n"
            "\"x\",1,2,3,4,5,\"y\"\r\n");
  file_.open_file("r.dat", OpenMode::read);
  EXPECT_EQ(file_.read_record(), ride("6'12", 1, 2, 3, 4, 5, "a 'b'"));
  EXPECT_EQ(file_.read_record(), ride("x", 1, 2, 3, 4, 5, "y"));
  EXPECT_TRUE(file_.at_end());
}

TEST_F(RideFileTest, OpenFailures) {
  // The table needs a directory to open as if it were a file, and ok.dat to stand where a
  // directory belongs.
  fs::create_directory("rides");
  put("ok.dat", "");
  struct Row {
    const char* name;
    OpenMode mode;
    ErrorCode code;
  };
  const Row rows[] = {
      {"", OpenMode::read, ErrorCode::BadFileNameOrNumber},
      {"", OpenMode::append, ErrorCode::BadFileNameOrNumber},
      {"missing.dat", OpenMode::read, ErrorCode::FileNotFound},
      {"rides/missing.dat", OpenMode::read, ErrorCode::FileNotFound},
      {"nodir/x.dat", OpenMode::read, ErrorCode::PathNotFound},
      {"nodir/x.dat", OpenMode::append, ErrorCode::PathNotFound},
      {"ok.dat/x.dat", OpenMode::read, ErrorCode::PathNotFound},
      {"rides", OpenMode::read, ErrorCode::PathFileAccessError},
      {"rides", OpenMode::append, ErrorCode::PathFileAccessError},
      {"a+b.dat", OpenMode::append, ErrorCode::BadFileName},
      {"a.b.dat", OpenMode::read, ErrorCode::BadFileName},
      {"ride*.dat", OpenMode::read, ErrorCode::BadFileName},
      {"ab:c.dat", OpenMode::append, ErrorCode::BadFileName},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(failure_of([&] { file_.open_file(row.name, row.mode); }), row.code);
    // A failed open must leave the object closed, otherwise the next row would meet
    // FileAlreadyOpen instead of its own error.
    EXPECT_FALSE(file_.is_open());
  }
  // An append creates a missing file, so these two rows must be refused before anything is made on
  // disk.
  EXPECT_FALSE(fs::exists("a+b.dat"));
  EXPECT_FALSE(fs::exists("ab:c.dat"));
}

TEST_F(RideFileTest, SecondOpenIsRefusedAfterTheNameChecks) {
  put("r.dat", "");
  file_.open_file("r.dat", OpenMode::read);
  EXPECT_EQ(failure_of([&] { file_.open_file("r.dat", OpenMode::read); }),
            ErrorCode::FileAlreadyOpen);
  // With a file already open, a bad name still gives its own error: the name is judged first. The
  // first file stays open through the refused attempts.
  EXPECT_EQ(failure_of([&] { file_.open_file("r|.dat", OpenMode::read); }), ErrorCode::BadFileName);
  EXPECT_EQ(failure_of([&] { file_.open_file("", OpenMode::read); }),
            ErrorCode::BadFileNameOrNumber);
  EXPECT_TRUE(file_.is_open());
}

TEST_F(RideFileTest, OperationsAgainstTheMode) {
  const RideRecord r = ride("d", 1, 2, 3, 4, 5, "c");
  // No file open.
  EXPECT_EQ(failure_of([&] { file_.at_end(); }), ErrorCode::BadFileNameOrNumber);
  EXPECT_EQ(failure_of([&] { file_.read_record(); }), ErrorCode::BadFileNameOrNumber);
  EXPECT_EQ(failure_of([&] { file_.read_line(); }), ErrorCode::BadFileNameOrNumber);
  EXPECT_EQ(failure_of([&] { file_.write_record(r); }), ErrorCode::BadFileNameOrNumber);
  file_.close_file();  // nothing open: does nothing

  // In append mode at_end() reports the wrong mode, while the two reads report the end of input.
  // The codes differ on purpose of the interface, so they are checked one by one.
  file_.open_file("r.dat", OpenMode::append);
  EXPECT_EQ(failure_of([&] { file_.at_end(); }), ErrorCode::BadFileMode);
  EXPECT_EQ(failure_of([&] { file_.read_record(); }), ErrorCode::InputPastEndOfFile);
  EXPECT_EQ(failure_of([&] { file_.read_line(); }), ErrorCode::InputPastEndOfFile);
  file_.close_file();

  file_.open_file("r.dat", OpenMode::read);
  EXPECT_EQ(failure_of([&] { file_.write_record(r); }), ErrorCode::BadFileMode);
  file_.close_file();
  // The append open created the file, and none of the refused calls may have put a byte into it.
  EXPECT_EQ(get("r.dat"), "");
}

TEST_F(RideFileTest, NamesAreMatchedWithoutRegardToCase) {
  put("RideInfo.dat", kSunnyRide);
  for (const char* name : {"Rideinfo.dat", "RIDEINFO.DAT", "rideinfo.dat"}) {
    SCOPED_TRACE(name);
    file_.open_file(name, OpenMode::read);
    EXPECT_EQ(file_.read_line(), kSunnyRide.substr(0, 44));
    file_.close_file();
  }
  file_.open_file("RIDEINFO.DAT", OpenMode::append);
  file_.write_record(ride("x", 1, 2, 3, 4, 5, "y"));
  file_.close_file();
  EXPECT_EQ(get("RideInfo.dat"), kSunnyRide + "\"x\",1,2,3,4,5,\"y\"\r\n");

  // A name that matches no existing file is created with the spelling given.
  file_.open_file("NewRides.DAT", OpenMode::append);
  file_.close_file();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  // Directory iteration has no fixed order. Two names in the result also show that the append to
  // RIDEINFO.DAT made no second file.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NewRides.DAT", "RideInfo.dat"}));
}

// Runs `body` in a child process and returns its exit status (or -1 when
// it died of a signal).
int in_child(const std::function<int()>& body) {
  // The child is a copy of the test program, so it must leave through _exit: returning would run
  // the remaining tests a second time. Failed EXPECTs in the child do not reach the parent's
  // results, so a body reports through its return value.
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 99;
    try {
      status = body();
    } catch (...) {
      // An exception must not unwind into the copied test runner, so it becomes a status of its
      // own that no body here returns.
      status = 98;
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RideFileTest, ReadOnlyFileCannotBeAppendedTo) {
  put("ro.dat", "a\r\n");
  fs::permissions("ro.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Opens the directory to the unprivileged user, so that the refusal comes from the file's own
  // permissions.
  fs::permissions(".", fs::perms::all);
  // Runs in a child because giving up root cannot be undone. The group is changed first: after
  // setuid the process may no longer change it. Status 2 means that the user could not be changed.
  const int status = in_child([] {
    // Root may write to any file: try as an ordinary user instead.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
    PosixFileHost file_files;
    RideFile file{file_files};
    const auto code = failure_of([&] { file.open_file("ro.dat", OpenMode::append); });
    // 0 is the expected error, 3 another error and 4 no error, so a failing status tells which one
    // happened.
    return !code ? 4 : *code == ErrorCode::PathFileAccessError ? 0 : 3;
  });
  if (status == 2) GTEST_SKIP() << "cannot leave root to test a read-only file";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(get("ro.dat"), "a\r\n");
}

TEST_F(RideFileTest, FullDiskLeavesNoHalfLine) {
  // The end mark and the padding make the write cut the file before it adds the line, so both
  // steps are in play when the disk fills.
  const std::string before = kSunnyRide + "\x1a" + "\r\n  \x1a";
  put("r.dat", before);
  // The size limit and the ignored signal apply to the whole process, so they are confined to a
  // child.
  const int status = in_child([] {
    // The size limit lets the cut file grow by 20 bytes: the line is
    // written in part, then the write fails.
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit is on the size of the file, not on the bytes added: 46 + 20 = 66, while the full
    // line would need 92. With SIGXFSZ ignored the write returns an error; by default the signal
    // would end the child.
    const rlimit limit{kSunnyRide.size() + 20, kSunnyRide.size() + 20};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    PosixFileHost file_files;
    RideFile file{file_files};
    file.open_file("r.dat", OpenMode::append);
    const auto code = failure_of(
        [&] { file.write_record(ride("6-12-91", 25.5f, 1234.5f, 20.25f, 12.5f, 1.5f, "Sunny")); });
    return !code ? 4 : *code == ErrorCode::DiskFull ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
  // Cut at the end of the data, and the half-written line taken back.
  EXPECT_EQ(get("r.dat"), kSunnyRide);
}

// Only a regular file holds rides: a FIFO, a device or a socket, also behind
// a symbolic link, is refused at the open, in both modes.
TEST_F(RideFileTest, WhatIsNotARegularFileIsRefusedAtTheOpen) {
  // A plain blocking open of a FIFO for reading waits for a writer, so an open that did not guard
  // against this would hang here instead of failing.
  ASSERT_EQ(::mkfifo("fifo.dat", 0600), 0);
  fs::create_symlink("/dev/zero", "zero.dat");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A relative name places the socket in the current directory, beside the other files, and is
  // short enough for sun_path.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "sock.dat");
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const char* name : {"fifo.dat", "zero.dat", "sock.dat", "/dev/null", "/dev/full"}) {
    for (const OpenMode mode : {OpenMode::read, OpenMode::append}) {
      EXPECT_EQ(failure_of([&] { file_.open_file(name, mode); }), ErrorCode::PathFileAccessError)
          << name << (mode == OpenMode::read ? " read" : " append");
      EXPECT_FALSE(file_.is_open()) << name;
    }
  }
  ::close(sock);
}

TEST_F(RideFileTest, TwoWritersAppendingAtOnceNeverMixTheirLines) {
  put("r.dat", "");
  constexpr int kRides = 300;
  // Returns the body for one writer. The tag is captured by value because the inner lambda
  // outlives this call's parameter.
  const auto writer = [](char tag) {
    return [tag] {
      PosixFileHost file_files;
      RideFile file{file_files};
      for (int i = 0; i < kRides; ++i) {
        // Opens and closes the file for each ride, so the two processes get many chances to
        // interleave, at the open as well as at the write.
        file.open_file("r.dat", OpenMode::append);
        file.write_record(
            ride(std::string(1, tag), static_cast<Single>(i), 2, 3, 4, 5, std::string(200, tag)));
        file.close_file();
      }
      return 0;
    };
  };
  // Writer a has to be started before in_child runs b, because in_child waits for its child to
  // finish. The extra process in between just passes on the status of a.
  const pid_t a = ::fork();
  if (a == 0) ::_exit(in_child(writer('a')));
  EXPECT_EQ(in_child(writer('b')), 0);
  int status = 0;
  ::waitpid(a, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  file_.open_file("r.dat", OpenMode::read);
  int count[2] = {0, 0};
  while (!file_.at_end()) {
    const RideRecord r = file_.read_record();
    ASSERT_TRUE(r.date == "a" || r.date == "b") << r.date;
    const int which = r.date == "a" ? 0 : 1;
    // Each writer numbers its rides from 0, so the number must equal the count of its rides seen
    // so far. A lost, repeated or reordered ride breaks this, while the two writers may alternate
    // in any way.
    EXPECT_EQ(r.max_speed, static_cast<Single>(count[which]));
    EXPECT_EQ(r.comments, std::string(200, r.date[0]));
    ++count[which];
  }
  EXPECT_EQ(count[0], kRides);
  EXPECT_EQ(count[1], kRides);
}

// What velotrak edit does to save: a new file written beside the data file
// and renamed over it.
void replace_by_rename(const std::string& name, const std::string& bytes) {
  {
    std::ofstream out(name + ".new", std::ios::binary);
    out << bytes;
  }
  fs::rename(name + ".new", name);
}

TEST_F(RideFileTest, AppendFollowsAFileReplacedByRename) {
  put("r.dat", kSunnyRide);
  file_.open_file("R.DAT", OpenMode::append);
  file_.write_record(ride("a", 1, 2, 3, 4, 5, ""));
  // Ride a disappears with the replaced file. Ride b has to follow the name to the new one,
  // although file_ was opened before the rename.
  replace_by_rename("r.dat", "\"new\",1,2,3,4,5,\"\"\r\n");
  file_.write_record(ride("b", 1, 2, 3, 4, 5, ""));
  file_.close_file();
  EXPECT_EQ(get("r.dat"), "\"new\",1,2,3,4,5,\"\"\r\n\"b\",1,2,3,4,5,\"\"\r\n");
}

// Another program holds the lock, puts a new file under the name and lets
// the lock go while this one waits for it: the record lands in the new file.
TEST_F(RideFileTest, AppendWaitingForTheLockLandsInTheFileThatReplacedIt) {
  put("r.dat", kSunnyRide);
  file_.open_file("r.dat", OpenMode::append);
  // Two pipes fix the order: locked tells the parent that the editor has the lock, writing tells
  // the editor that the parent is about to write.
  int locked[2];
  int writing[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(writing), 0);
  const pid_t editor = ::fork();
  if (editor == 0) {
    // A flock lock belongs to the open file description, and descriptors inherited through fork
    // share the parent's. Opening the file anew gives the editor a lock that really excludes the
    // parent.
    const int fd = ::open("r.dat", O_RDWR);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(2);
    char c = 'l';
    if (::write(locked[1], &c, 1) != 1 || ::read(writing[0], &c, 1) != 1) ::_exit(3);
    replace_by_rename("r.dat", "\"new\",1,2,3,4,5,\"\"\r\n");
    ::_exit(0);  // the lock goes with the process
  }
  char c = 0;
  ASSERT_EQ(::read(locked[0], &c, 1), 1);
  // From here the two processes run freely: the rename may come before the write starts or while
  // it waits for the lock. The result must be the same either way.
  ASSERT_EQ(::write(writing[1], &c, 1), 1);
  file_.write_record(ride("b", 1, 2, 3, 4, 5, ""));
  file_.close_file();
  int status = 0;
  ::waitpid(editor, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(get("r.dat"), "\"new\",1,2,3,4,5,\"\"\r\n\"b\",1,2,3,4,5,\"\"\r\n");
  for (int fd : {locked[0], locked[1], writing[0], writing[1]}) ::close(fd);
}

// Two importers at once, each reading the last odometer and appending its
// rides after it under one held lock: every ride once, the odometer one
// more from each ride to the next.
TEST_F(RideFileTest, HeldLockKeepsTwoImportersInOrder) {
  constexpr int kRounds = 20;
  constexpr int kRidesEach = 25;
  const auto importer = [](char tag) {
    return [tag] {
      PosixFileHost files;
      RideFile file{files};
      for (int round = 0; round < kRounds; ++round) {
        file.open_file("r.dat", OpenMode::append);
        // Has to come before the lines are read. Otherwise both importers could see the same last
        // odometer, say 25, and both go on to write 26 to 50.
        file.hold_lock();
        RideLines lines = file.lines();
        FileLine line;
        // Stays 0 for an empty file, so the first ride gets odometer 1. Otherwise the loop leaves
        // the value of the last ride.
        Single odometer = 0;
        while (lines.next(line)) {
          // A line that does not parse as a ride would mean mixed or broken output, so the
          // importer gives up with a status the parent sees as a failure.
          if (!line.is_ride()) return 3;
          odometer = line.ride.odometer;
        }
        for (int i = 1; i <= kRidesEach; ++i) {
          file.write_record(ride(std::string(1, tag), 1, odometer + Single(i), 3, 4, 5, ""));
        }
        // Ends the round and gives the other importer its turn at the lock; nothing earlier in the
        // loop gives it up.
        file.close_file();
      }
      return 0;
    };
  };
  const pid_t a = ::fork();
  if (a == 0) ::_exit(in_child(importer('a')));
  EXPECT_EQ(in_child(importer('b')), 0);
  int status = 0;
  ::waitpid(a, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  file_.open_file("r.dat", OpenMode::read);
  int count = 0;
  while (!file_.at_end()) {
    const RideRecord r = file_.read_record();
    ++count;
    // The odometer must equal the position in the file, whichever importer wrote the ride. The
    // values run up to 2 * 20 * 25 = 1000, which a Single holds exactly.
    ASSERT_EQ(r.odometer, Single(count)) << "ride " << count;
  }
  EXPECT_EQ(count, 2 * kRounds * kRidesEach);
}

}  // namespace
}  // namespace velotrak
