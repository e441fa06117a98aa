#pragma once

#include <cstddef>
#include <cstdint>

#include "data/ride_query.h"

namespace velotrak {

// What RideScanner found out about the ride at the start of its bytes.
enum class RideScan {
  no_match,  // the ride reads as usual and does not match
  match,     // it reads as usual and matches
  unsure,    // read_record must read it (it is not whole in the bytes, or
             // not in the usual form, or a field of it may be refused)
};

// The search's look at one ride, without building it: the compared field
// is judged, the other fields are only passed over.
class RideScanner {
 public:
  explicit RideScanner(const RideQuery& query);

  // Looks at the ride at `first`, whose bytes up to `last` hold no 0x00 and
  // no 0x1A. A ride in the usual form lies whole before `last`:
  // "date",n,n,n,n,n,"comment" and CR LF, each number field made of bytes
  // other than comma, space, CR and LF. For no_match and match `length` is
  // its size with the CR LF, and read_record would read the same ride from
  // the same bytes and compare it the same way.
  RideScan scan(const char* first, const char* last, std::size_t& length) const;

 private:
  bool number_matches(const char* first, const char* last) const;

  RideQuery query_;
  int compared_ = -1;  // the number field compared, 0 to 4; -1 for the date
  // The whole parts that a plain decimal reading as the value can have.
  std::uint64_t lowest_whole_ = 0;
  std::uint64_t highest_whole_ = 0;
};

}  // namespace velotrak
