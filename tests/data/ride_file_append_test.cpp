// Appending with the in-memory host: a record never goes into a file that
// another program has put a new one in place of (by rename, as velotrak
// edit saves), and an import's one lock: its reading and its appends under
// the same lock, with one search for the end of the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ride_file.h"
#include "data/ride_format.h"
#include "data/ride_lines.h"
#include "memory_file_host.h"

namespace velotrak {
namespace {

using namespace std::string_literals;

RideRecord ride(const std::string& date, Single odometer = 1) {
  return RideRecord{date, 25.5f, odometer, 20.25f, 12.5f, 1.5f, "c"};
}

std::string line_of(const RideRecord& record) {
  std::string line;
  append_record_line(line, record);
  return line;
}

const std::string kOld = line_of(ride("old"));
const std::string kNew = line_of(ride("new"));

// Every append opens the name again when it refers to another file than
// the one open: put there between two records, or while the lock was
// waited for, or removed meanwhile.
TEST(AppendToAReplacedFile, LandsInTheFileTheNameRefersToNow) {
  struct Case {
    const char* name;
    bool while_waiting;               // replaced while the lock is waited for
    std::optional<std::string> with;  // the new file; none: removed
    std::string expected;
  };
  const Case cases[] = {
      {"renamed over between two appends", false, kNew, kNew + line_of(ride("b"))},
      {"renamed over while the lock is waited for", true, kNew, kNew + line_of(ride("b"))},
      {"removed between two appends", false, std::nullopt, line_of(ride("b"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileHost host;
    host.put("R.DAT", kOld);
    RideFile file(host);
    file.open_file("R.DAT", OpenMode::append);
    file.write_record(ride("a"));
    EXPECT_EQ(host.bytes("R.DAT"), kOld + line_of(ride("a")));
    const auto replace = [&] {
      if (c.with) {
        host.replace("R.DAT", *c.with);
      } else {
        host.remove("R.DAT");
      }
    };
    bool replaced = false;
    if (c.while_waiting) {
      host.on_lock = [&] {
        if (!std::exchange(replaced, true)) replace();
      };
    } else {
      replace();
    }
    file.write_record(ride("b"));
    file.close_file();
    EXPECT_EQ(host.bytes("R.DAT"), c.expected);
    EXPECT_EQ(host.counts.opens, 2);
    // Both files were written to: both synced.
    EXPECT_EQ(host.counts.syncs, 2);
    EXPECT_EQ(host.counts.locks, host.counts.unlocks + 1);  // the replaced one closed locked
  }
}

// A file of many rides, read and then appended to under one lock: one
// lock taken, the lines read once, the end of the data searched once, every
// record after the one before; the rest after a 0x1A cut first and a CR LF
// put before the first record, as for a single append.
TEST(HeldLock, ReadsThenAppendsWithOneSearchForTheEnd) {
  std::string before;
  for (int i = 0; i < 2000; ++i) before += line_of(ride("r" + std::to_string(i), Single(i)));
  before.resize(before.size() - 2);  // the last line unended
  MemoryFileHost host(4096);
  host.put("R.DAT", before + "\x1a" + "\r\n \0\x1a\r\n"s);
  RideFile file(host);
  file.open_file("R.DAT", OpenMode::append);
  file.hold_lock();
  RideLines lines = file.lines();
  FileLine line;
  Single last_odometer = -1;
  int rides = 0;
  while (lines.next(line)) {
    ASSERT_TRUE(line.is_ride()) << line.number << ": " << line.damage;
    last_odometer = line.ride.odometer;
    ++rides;
  }
  EXPECT_EQ(rides, 2000);
  const std::uint64_t read_for_lines = host.counts.bytes_read_at;
  std::string expected = before + "\r\n";
  for (int i = 1; i <= 1000; ++i) {
    const RideRecord added = ride("n" + std::to_string(i), last_odometer + Single(i));
    file.write_record(added);
    expected += line_of(added);
  }
  file.release_lock();
  file.close_file();
  EXPECT_EQ(host.bytes("R.DAT"), expected);
  EXPECT_EQ(host.counts.locks, 1);
  EXPECT_EQ(host.counts.unlocks, 1);
  EXPECT_EQ(host.counts.writes, 1000);
  EXPECT_EQ(host.counts.syncs, 1);
  // The lines up to the 0x1A, then the one search up to it: not one per
  // record.
  EXPECT_LE(read_for_lines, before.size() + 4096);
  EXPECT_LE(host.counts.bytes_read_at - read_for_lines, before.size() + 4096);
}

// A program that puts a new file under the name without waiting for the
// lock: the records after that go into the new file, after its data.
TEST(HeldLock, FollowsAFileReplacedMeanwhile) {
  MemoryFileHost host;
  host.put("R.DAT", kOld);
  RideFile file(host);
  file.open_file("R.DAT", OpenMode::append);
  file.hold_lock();
  file.write_record(ride("a"));
  host.replace("R.DAT", kNew + "\x1a");
  file.write_record(ride("b"));
  file.write_record(ride("c"));
  file.close_file();
  EXPECT_EQ(host.bytes("R.DAT"), kNew + line_of(ride("b")) + line_of(ride("c")));
  EXPECT_EQ(host.counts.locks, 2);
  EXPECT_EQ(host.counts.syncs, 2);
}

// Replaced while hold_lock waits: the lines read are the new file's.
TEST(HeldLock, TakenOnTheFileTheNameRefersTo) {
  MemoryFileHost host;
  host.put("R.DAT", kOld);
  RideFile file(host);
  file.open_file("R.DAT", OpenMode::append);
  bool replaced = false;
  host.on_lock = [&] {
    if (!std::exchange(replaced, true)) host.replace("R.DAT", kNew);
  };
  file.hold_lock();
  RideLines lines = file.lines();
  FileLine line;
  ASSERT_TRUE(lines.next(line));
  EXPECT_EQ(line.ride.date, "new");
  EXPECT_FALSE(lines.next(line));
  file.write_record(ride("a"));
  file.close_file();
  EXPECT_EQ(host.bytes("R.DAT"), kNew + line_of(ride("a")));
}

// A write that fails leaves the file where the record began, the records
// before it in place; the lock goes with the close.
TEST(HeldLock, FailedWriteLeavesTheRecordsBeforeIt) {
  MemoryFileHost host;
  host.put("R.DAT", kOld);
  host.failing_write = 2;
  RideFile file(host);
  file.open_file("R.DAT", OpenMode::append);
  file.hold_lock();
  file.write_record(ride("a"));
  file.write_record(ride("b"));
  EXPECT_EQ(outcome_of<int>([&] {
              file.write_record(ride("c"));
              return 0;
            }).code,
            ErrorCode::DiskFull);
  file.close_file();
  EXPECT_EQ(host.bytes("R.DAT"), kOld + line_of(ride("a")) + line_of(ride("b")));
  EXPECT_EQ(host.counts.unlocks, 1);
}

TEST(HeldLock, OnlyForAFileOpenForAppending) {
  MemoryFileHost host;
  host.put("R.DAT", kOld);
  RideFile file(host);
  const auto hold = [&] {
    return outcome_of<int>([&] {
      file.hold_lock();
      return 0;
    });
  };
  EXPECT_EQ(hold().code, ErrorCode::BadFileNameOrNumber);
  file.open_file("R.DAT", OpenMode::read);
  EXPECT_EQ(hold().code, ErrorCode::BadFileMode);
  file.close_file();
  file.open_file("R.DAT", OpenMode::append);
  EXPECT_FALSE(hold().failed);
  EXPECT_FALSE(hold().failed);  // held already: nothing more
  file.release_lock();
  file.release_lock();
  file.close_file();
  EXPECT_EQ(host.counts.locks, 1);
  EXPECT_EQ(host.counts.unlocks, 1);
}

}  // namespace
}  // namespace velotrak
