#include "app/ride_options.h"

namespace velotrak {

// Not built yet: the menu returns at once.
void search_rides(Session&) {}

}  // namespace velotrak
