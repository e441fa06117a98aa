#include "app/ride_options.h"

namespace velotrak {

// Not built yet: the menu returns at once.
void count_rides(Session&) {}

}  // namespace velotrak
