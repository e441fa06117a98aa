/*
 * Shows the current file one ride at a time, numbered from 1, with a pause and a cleared work area
 * after each. The file stays open during the pauses and is closed before the final notice.
 */
#include "app/ride_block.h"
#include "app/ride_options.h"
#include "app/screens.h"

namespace velotrak {

void view_rides(Session& session) {
  TextScreen& screen = session.screen;
  RideFile& file = session.ride_file;
  draw_header(session);
  file.open_file(session.current_file, OpenMode::read);
  Single record_number = 0;
  // One record, its strings reused ride after ride.
  RideRecord ride;
  // The end is tested before each read, so an empty file goes straight to the notice.
  while (!file.at_end()) {
    file.read_record(ride);
    record_number = record_number + 1;
    screen.print_text("", true);
    screen.print_text("Record #", false);
    screen.print_number(record_number, true);
    screen.print_text("", true);
    print_ride_lines(screen, ride, RideBlock::view);
    screen.print_text("", true);
    screen.print_text("", true);
    screen.print_text("Press any key to continue...", true);
    wait_for_key(session);
    screen.clear_screen(ClearMode::WindowOnly);
  }
  file.close_file();
  screen.locate(12, 1);
  screen.set_color(20);
  screen.print_text("*** There are no more entries ***", true);
  screen.set_color(7);
  hint_wait_and_clear(session, "Press any key to continue...");
}

}  // namespace velotrak
