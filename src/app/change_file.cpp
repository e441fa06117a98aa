#include "app/ride_options.h"

namespace velotrak {

// Not built yet: the menu returns at once.
void change_file(Session&) {}

}  // namespace velotrak
