#include "devices/printer.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "failure.h"

namespace velotrak {
namespace {

// Records what reaches the device.
struct Sink {
  std::string bytes;
  int opens = 0;
  int closes = 0;
};

class SinkDevice : public PrinterDevice {
 public:
  explicit SinkDevice(Sink& sink) : sink_(sink) {}
  void open() override { ++sink_.opens; }
  void write(std::string_view bytes) override { sink_.bytes.append(bytes); }
  void close() override { ++sink_.closes; }

 private:
  Sink& sink_;
};

std::string crlf() { return "\r\n"; }

// One print statement: its items in order, the last one ending the line.
struct Item {
  bool is_number;
  std::string text;
  Single number;
  bool end_line;
};
Item text(std::string t, bool end = true) { return {false, std::move(t), 0.0f, end}; }
Item number(Single v, bool end = true) { return {true, "", v, end}; }

struct StatementCase {
  const char* name;
  std::vector<Item> items;
  std::string expected;
};

void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.name; }

class PrinterStatements : public ::testing::TestWithParam<StatementCase> {};

TEST_P(PrinterStatements, SendsExactBytes) {
  Sink sink;
  Printer printer(std::make_unique<SinkDevice>(sink));
  for (const Item& item : GetParam().items) {
    if (item.is_number) {
      printer.print_number(item.number, item.end_line);
    } else {
      printer.print_text(item.text, item.end_line);
    }
  }
  EXPECT_EQ(sink.bytes, GetParam().expected);
}

const std::string k80(80, 'x');
const std::string k100 = std::string(80, 'a') + std::string(20, 'b');
const std::string kLabel = "Comments:          ";  // 19 bytes
const std::string k61(61, 'c');
const std::string k62(62, 'c');

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterStatements,
    // clang-format off
    ::testing::Values(
        StatementCase{"plain_line", {text("Ride Log")}, "Ride Log\r\n"},
        StatementCase{"empty_line", {text("")}, "\r\n"},
        StatementCase{"empty_item_without_line_end", {text("", false)}, ""},
        // The 80th byte starts a new line by itself; the statement's line
        // end then adds an empty line.
        StatementCase{"eighty_bytes", {text(k80)}, k80 + crlf() + crlf()},
        StatementCase{"hundred_bytes", {text(k100)}, std::string(80, 'a') + crlf() + std::string(20, 'b') + crlf()},
        StatementCase{"label_and_comment_that_fits", {text(kLabel, false), text(k61)}, kLabel + k61 + crlf() + crlf()},
        StatementCase{"label_and_comment_too_long", {text(kLabel, false), text(k62)}, kLabel + crlf() + k62 + crlf()},
        StatementCase{"label_and_number", {text("Maximum Speed:    ", false), number(25.5f)}, "Maximum Speed:     25.5 \r\n"},
        StatementCase{"negative_number", {number(-3.0f)}, "-3 \r\n"},
        // Three bytes left at column 77 fit " 5 "; at column 78 they do not.
        StatementCase{"number_fits_at_77", {text(std::string(77, 'x'), false), number(5.0f)}, std::string(77, 'x') + " 5 " + crlf() + crlf()},
        StatementCase{"number_moves_at_78", {text(std::string(78, 'x'), false), number(5.0f)}, std::string(78, 'x') + crlf() + " 5 " + crlf()},
        StatementCase{"form_feed_item", {text("\x0c")}, "\x0c\r\n"},
        // A backspace at the start of the line leaves the head there: 80
        // bytes after it still fill the line.
        StatementCase{"backspace_at_line_start", {text("\b" + k80)}, "\b" + k80 + crlf() + crlf()},
        // A 13 in the text goes out as 13 10, and a 10 right after it is
        // not sent a second time; a lone 10 is sent as it is.
        StatementCase{"cr_in_text", {text("a\rb")}, "a\r\nb\r\n"},
        StatementCase{"crlf_in_text", {text("a\r\nb")}, "a\r\nb\r\n"},
        StatementCase{"lf_in_text", {text("a\nb")}, "a\nb\r\n"},
        StatementCase{"two_lf_after_cr", {text("a\r\n\nb")}, "a\r\n\nb\r\n"},
        // Tabs and form feeds do not count as printed columns, so 80
        // printable bytes after a tab still make one line.
        StatementCase{"tab_not_counted", {text("\t" + k80)}, "\t" + k80 + crlf() + crlf()},
        // A backspace moves the count back, so 81 printable bytes with one
        // backspace among them fit before the automatic line end.
        StatementCase{"backspace_counted_back", {text(std::string(40, 'x') + "\b" + std::string(41, 'y'))},
                      std::string(40, 'x') + "\b" + std::string(41, 'y') + crlf() + crlf()},
        // An item of 256 bytes or more at column 1 or beyond starts a new
        // line even though the head is not at the end of a line.
        StatementCase{"long_item_after_text", {text("x", false), text(std::string(256, 'z'))},
                      "x\r\n" + std::string(80, 'z') + crlf() + std::string(80, 'z') + crlf() + std::string(80, 'z') + crlf() +
                          std::string(16, 'z') + crlf()}),
    [](const auto& case_info) { return std::string(case_info.param.name); });
// clang-format on

TEST(Printer, OpensAtFirstByteAndStaysOpenAcrossPrintouts) {
  Sink sink;
  Printer printer(std::make_unique<SinkDevice>(sink));
  printer.print_text("", false);
  EXPECT_EQ(sink.opens, 0);
  EXPECT_FALSE(printer.is_open());
  printer.print_text("one", true);
  printer.print_text("two", true);
  EXPECT_EQ(sink.opens, 1);
  EXPECT_EQ(sink.closes, 0);
  printer.close();
  EXPECT_EQ(sink.closes, 1);
  EXPECT_EQ(sink.bytes, "one\r\ntwo\r\n");  // closing sends nothing
  printer.close();
  EXPECT_EQ(sink.closes, 1);
}

TEST(Printer, ColumnCarriesAcrossStatementsWithoutLineEnd) {
  Sink sink;
  Printer printer(std::make_unique<SinkDevice>(sink));
  printer.print_text(std::string(70, 'a'), false);
  EXPECT_EQ(printer.column(), 70);
  printer.print_text(std::string(20, 'b'), true);
  EXPECT_EQ(sink.bytes, std::string(70, 'a') + "\r\n" + std::string(20, 'b') + "\r\n");
  EXPECT_EQ(printer.column(), 0);
}

TEST(Printer, NeverClosedDeviceIsNotClosed) {
  Sink sink;
  { Printer printer(std::make_unique<SinkDevice>(sink)); }
  EXPECT_EQ(sink.opens, 0);
  EXPECT_EQ(sink.closes, 0);
}

// A device that takes `room` bytes and then reports the errno, like a
// printer that runs out of paper in the middle of a printout.
class LimitedDevice : public PrinterDevice {
 public:
  LimitedDevice(std::string& out, std::size_t room) : out_(out), room_(room) {}
  void open() override {}
  void write(std::string_view bytes) override {
    const std::size_t taken = std::min(room_, bytes.size());
    out_.append(bytes.substr(0, taken));
    room_ -= taken;
    if (taken < bytes.size()) fatal_error(ErrorCode::OutOfPaper);
  }
  void close() override {}

 private:
  std::string& out_;
  std::size_t room_;
};

TEST(Printer, FailureInTheMiddleKeepsTheBytesBeforeIt) {
  std::string out;
  Printer printer(std::make_unique<LimitedDevice>(out, 10));
  printer.print_text("line 1", true);
  EXPECT_EQ(failure_of([&] { printer.print_text("line 2", true); }), ErrorCode::OutOfPaper);
  EXPECT_EQ(out, "line 1\r\nli");
}

}  // namespace
}  // namespace velotrak
