#pragma once

#include <string>

#include "app/session.h"

namespace velotrak {

// The six ride options of the menu. Each is called with the whole screen as
// the text window and returns with the work area cleared and colour 7.
void add_rides(Session& session);
void view_rides(Session& session);
void print_rides(Session& session);
void search_rides(Session& session);
void change_file(Session& session);
void count_rides(Session& session);

// The name typed at C and T: empty gives "Rideinfo.dat", anything else is
// upper-cased and trimmed of blanks at both ends.
void normalise_file_name(std::string& name);

}  // namespace velotrak
