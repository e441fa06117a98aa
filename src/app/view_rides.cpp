#include "app/ride_options.h"

namespace velotrak {

// Not built yet: the menu returns at once.
void view_rides(Session&) {}

}  // namespace velotrak
