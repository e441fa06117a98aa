#pragma once

#include <string>
#include <string_view>

#include "app/session.h"

namespace velotrak {

// The program's entry once the console is set up; returns after Q with the
// screen cleared. A break, an end request and a failure end it by their
// exceptions instead (base/fatal_error.h).
void main_program(Session& session);

// The title screen: name and version for 10 seconds or until a key.
void show_splash(Session& session);
// Clears the screen, draws the header band (rows 1-4) and makes the work
// area (rows 5-25) the text window, cursor at (5, 1), colour 7.
void draw_header(Session& session);
// Draws the menu, reads one key and returns it as read (not upper-cased).
std::string show_menu(Session& session);
// The help screen, until a key.
void show_help(Session& session);
// The "Press any key" pause: one end_if_requested, then polls until a key. A
// break request that comes meanwhile ends the program once the key is there.
void wait_for_key(Session& session);
// The last step of a screen: the hint on the bottom row (the work area
// scrolls up by one, so it stands on row 24), the pause, and the work area
// cleared.
void hint_wait_and_clear(Session& session, std::string_view hint);

}  // namespace velotrak
