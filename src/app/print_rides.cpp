#include "app/ride_options.h"

namespace velotrak {

// Not built yet: the menu returns at once.
void print_rides(Session&) {}

}  // namespace velotrak
