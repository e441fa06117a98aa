#pragma once

#include <cstddef>
#include <cstdint>

namespace velotrak {

// Counting the lines of a data file block by block, without building them:
// the lines that read_line would return one after another until at_end.
// What the line reader has in hand between two blocks is kept here.
struct LineCount {
  std::uint64_t lines = 0;        // lines ended so far
  std::uint64_t open_length = 0;  // bytes of the line begun (0x00 bytes aside)
  bool last_is_lf = false;        // its last byte is an LF: a CR then belongs to it
  bool after_cr = false;          // a line has just ended at a CR: an LF next is its end too
  // The lines in all, the one begun included (it ends at the end of the data).
  std::uint64_t total() const { return lines + (open_length > 0 ? 1 : 0); }
};

// How a block left the count.
enum class BlockEnd {
  more,           // the data may go on in the next block
  end_of_data,    // a 0x1A ended the data in this block
  line_too_long,  // a line grew past the longest text (`limit` bytes)
};

// Takes `size` bytes of the data into the count: 0x00 bytes are passed
// over, the data ends at a 0x1A, and a line longer than `limit` bytes stops
// the count (the line reader's "Out of string space"). Looks at each byte
// once; a block that holds 0x00 or 0x1A, a CR right after an LF, or the end
// of a line near `limit` goes through count_block_plain. Chooses its
// vector code for the processor it runs on.
BlockEnd count_block(LineCount& count, const char* data, std::size_t size, std::uint64_t limit);

// The same, byte by byte: the reference for count_block.
BlockEnd count_block_plain(LineCount& count, const char* data, std::size_t size,
                           std::uint64_t limit);

// Which code count_block runs here: "avx2" or "plain".
const char* count_block_kind();

}  // namespace velotrak
