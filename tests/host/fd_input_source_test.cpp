/*
 * Waits on an FdInputSource over a real pipe and checks the status that each wait gives. The tests
 * keep both descriptors and close them themselves.
 */
#include "host/fd_input_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "base/requests.h"
#include "host/signals.h"

namespace velotrak {
namespace {

using Status = InputSource::Status;

TEST(FdInputSource, ReadsBytesThenEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  FdInputSource source(fds[0]);
  EXPECT_FALSE(source.is_terminal());
  std::string bytes;
  // A limit of 0 does not block. The pipe is open but empty, which is a timeout and not an end.
  EXPECT_EQ(source.wait_read(bytes, 0), Status::Timeout);
  ASSERT_EQ(::write(fds[1], "ab", 2), 2);
  EXPECT_EQ(source.wait_read(bytes, -1), Status::Data);
  EXPECT_EQ(bytes, "ab");
  ::close(fds[1]);
  EXPECT_EQ(source.wait_read(bytes, -1), Status::End);
  EXPECT_EQ(source.wait_read(bytes, -1), Status::End);
  ::close(fds[0]);
}

TEST(FdInputSource, SignalWakesTheWait) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  signals::install();
  FdInputSource source(fds[0]);
  ::raise(SIGINT);  // the handler sets the break request and wakes the wait
  std::string bytes;
  // The signal came before this unlimited wait, so a forgotten wake-up would hang here.
  EXPECT_EQ(source.wait_read(bytes, -1), Status::Woken);
  EXPECT_TRUE(take_break_request());
  EXPECT_EQ(source.wait_read(bytes, 0), Status::Timeout);  // the wake-up was used up
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace velotrak
