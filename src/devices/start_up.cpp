#include "devices/start_up.h"
// STUB
namespace velotrak {
int start_up() { return 0; }
}  // namespace velotrak
