// The printer channel line after line, as option P drives it: one write per
// ended line with exactly that line's bytes, long items wrapped at 80
// columns as before, and no allocation per printed line once the first
// lines are out (this executable counts the allocations of the program).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "devices/printer.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace velotrak {
namespace {

// Keeps the writes it is given, in storage reserved before the test counts.
class WritesDevice : public PrinterDevice {
 public:
  explicit WritesDevice(std::vector<std::string>& writes) : writes_(writes) {}
  void open() override {}
  void write(std::string_view bytes) override { writes_[count_++ % writes_.size()].assign(bytes); }
  void close() override {}
  std::size_t count() const { return count_; }

 private:
  std::vector<std::string>& writes_;
  std::size_t count_ = 0;
};

TEST(PrinterLines, OneWritePerLineAndNoAllocationPerLine) {
  std::vector<std::string> writes(16, std::string(512, ' '));
  auto device = std::make_unique<WritesDevice>(writes);
  WritesDevice& sink = *device;
  Printer printer(std::move(device));
  const std::string comment(150, 'c');  // wraps: 80 columns, then the rest
  const auto ride = [&] {
    printer.print_text("Date:              ", false);
    printer.print_text("6-12-91", true);
    printer.print_text("Maximum Speed:    ", false);
    printer.print_number(25.5f, true);
    printer.print_text("Comments:          ", false);
    printer.print_text(comment, true);
  };
  ride();  // the line's storage grows once
  const std::size_t writes_before = sink.count();
  const long allocations_before = g_allocations.load();
  for (int i = 0; i < 1000; ++i) ride();
  EXPECT_EQ(g_allocations.load(), allocations_before);
  EXPECT_EQ(sink.count() - writes_before, 3000u);  // one write per print statement that ends
  // The last ride's lines, as they reach the device.
  const std::size_t last = sink.count() - 1;
  EXPECT_EQ(writes[(last - 2) % writes.size()], "Date:              6-12-91\r\n");
  EXPECT_EQ(writes[(last - 1) % writes.size()], "Maximum Speed:     25.5 \r\n");
  // The comment does not fit behind its label: it starts a new line and
  // wraps after 80 columns.
  EXPECT_EQ(writes[last % writes.size()], "Comments:          \r\n" + comment.substr(0, 80) +
                                              "\r\n" + comment.substr(80) + "\r\n");
}

}  // namespace
}  // namespace velotrak
