#include "app/ride_block.h"
#include "app/ride_options.h"
#include "app/screens.h"

namespace velotrak {

namespace {

constexpr const char* kCategoryLines[] = {
    "      1) Date",           "      2) Maximum Speed", "      3) Odometer Reading",
    "      4) Trip Distance",  "      5) Average Speed", "      6) Total Time",
};

// The number a category compares: 2 maximum speed ... 6 total time, the
// ride block's lines 1 to 5.
Single category_field(const RideRecord& ride, int category) {
  return ride.*kRideLines[category - 1].number;
}

// The number match block: the ride, the searched field's line in colour 2,
// then the pause's hint.
void number_match(TextScreen& screen, const RideRecord& ride, int category) {
  print_ride_lines(screen, ride, RideBlock::search_by_number, category - 1);
  screen.print_text("", true);
  screen.print_text("Press any key to continue...", true);
}

}  // namespace

void search_rides(Session& session) {
  TextScreen& screen = session.screen;
  Keyboard& keyboard = session.keyboard;
  LineInput& input = session.line_input;
  RideFile& file = session.ride_file;
  int category = 0;
  bool found = false;
  draw_header(session);
  keyboard.check_events();
  screen.print_text("", true);
  screen.print_text("Select a category to search:", true);
  screen.print_text("", true);
  screen.print_text("   Search by:", true);
  for (const char* line : kCategoryLines) screen.print_text(line, true);
  screen.print_text("", true);
  keyboard.check_events();
  while (category < 1 || category > 6) {
    keyboard.check_events();
    category = input.input_integer("Category (1-6):");
    keyboard.check_events();
  }
  std::string search_date;
  Single search_value = 0;
  keyboard.check_events();
  screen.print_text("", true);
  if (category == 1) {
    search_date = input.input_text("Enter date to search for:");
  } else {
    search_value = input.input_number("Enter the number to search for:");
  }
  keyboard.check_events();
  screen.print_text("", true);
  screen.print_text("Search results:", true);
  screen.print_text("", true);
  keyboard.check_events();
  file.open_file(session.current_file, OpenMode::read);
  keyboard.check_events();
  // One record, its strings reused ride after ride.
  RideRecord ride;
  while (!file.at_end()) {
    keyboard.check_events();
    file.read_record(ride);
    keyboard.check_events();
    if (category == 1) {
      if (ride.date == search_date) {
        found = true;
        // The date match block: the date's line in colour 2, no pause.
        print_ride_lines(screen, ride, RideBlock::search_by_date, 0);
      }
    } else if (search_value == category_field(ride, category)) {
      found = true;
      number_match(screen, ride, category);
      wait_for_key(session);
      keyboard.check_events();
      screen.clear_screen(ClearMode::WindowOnly);
    }
    keyboard.check_events();
  }
  keyboard.check_events();
  file.close_file();
  keyboard.check_events();
  if (!found) {
    screen.set_color(2);
    if (category == 1) {
      screen.print_text(search_date, false);
    } else {
      screen.print_number(search_value, false);
    }
    screen.set_color(7);
    screen.print_text(" not found in ", false);
    screen.print_text(session.current_file, false);
    screen.print_text(" file.", true);
  }
  hint_wait_and_clear(session, "Press any key to return to main menu...");
}

}  // namespace velotrak
