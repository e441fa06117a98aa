#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velotrak {

struct WriteResult {
  std::size_t written = 0;  // bytes that reached the descriptor
  int error = 0;            // the errno that stopped the write; 0 when all were written
};

// Writes all of `bytes` to fd, at the file position or at `offset`
// (pwrite), looping over short writes. An interrupted or short write is
// tried again unless `keep_going_after_interrupt` is given and says no (the
// result then has EINTR). A write
// that takes nothing without an error counts as ENOSPC. Every write loop of
// the program goes through here; what to do about EAGAIN or a failure is
// the caller's.
WriteResult write_fully(int fd, std::string_view bytes,
                        std::optional<std::uint64_t> offset = std::nullopt,
                        bool (*keep_going_after_interrupt)() = nullptr);

}  // namespace velotrak
