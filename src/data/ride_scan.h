#pragma once

#include <cstddef>

#include "data/ride_query.h"

namespace velotrak {

// What scan_ride found out about the ride at the start of its bytes.
enum class RideScan {
  no_match,  // the ride reads as usual and does not match
  match,     // it reads as usual and matches
  unsure,    // read_record must read it (it is not whole in the bytes, or
             // not in the usual form, or a field of it may be refused)
};

// Looks at the ride at `first`, whose bytes up to `last` hold no 0x00 and
// no 0x1A, without building it: the compared field is converted, the other
// fields are only passed over. A ride in the usual form lies whole before
// `last`: "date",n,n,n,n,n,"comment" and CR LF, each number field made of
// bytes other than comma, space, CR and LF. For no_match and match
// `length` is its size with the CR LF; read_record would read the same
// ride from the same bytes, and the same compared value.
RideScan scan_ride(const char* first, const char* last, const RideQuery& query,
                   std::size_t& length);

}  // namespace velotrak
