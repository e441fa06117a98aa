#include "app/ride_block.h"
#include "app/ride_options.h"
#include "app/screens.h"
#include "base/requests.h"

namespace velotrak {

namespace {

constexpr const char* kCategoryLines[] = {
    "      1) Date",           "      2) Maximum Speed", "      3) Odometer Reading",
    "      4) Trip Distance",  "      5) Average Speed", "      6) Total Time",
};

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
  LineInput& input = session.line_input;
  RideFile& file = session.ride_file;
  int category = 0;
  bool found = false;
  draw_header(session);
  screen.print_text("", true);
  screen.print_text("Select a category to search:", true);
  screen.print_text("", true);
  screen.print_text("   Search by:", true);
  for (const char* line : kCategoryLines) screen.print_text(line, true);
  screen.print_text("", true);
  while (category < 1 || category > 6) {
    category = input.input_integer("Category (1-6):");
  }
  std::string search_date;
  Single search_value = 0;
  screen.print_text("", true);
  if (category == 1) {
    search_date = input.input_text("Enter date to search for:");
  } else {
    search_value = input.input_number("Enter the number to search for:");
  }
  screen.print_text("", true);
  screen.print_text("Search results:", true);
  screen.print_text("", true);
  file.open_file(session.current_file, OpenMode::read);
  // The rides that do not match are passed over without being built; the
  // reading acts on a break or an end request once per block.
  RideQuery query;
  query.field = static_cast<RideField>(category - 1);
  query.date = search_date;
  query.value = search_value;
  RideRecord ride;  // one record, its strings reused match after match
  for (;;) {
    // Date matches are listed without a pause, so a file of many matches is
    // a long step without a wait: a request is acted on match by match.
    check_events();
    if (!file.find_record(query, ride)) break;
    found = true;
    if (category == 1) {
      // The date match block: the date's line in colour 2, no pause.
      print_ride_lines(screen, ride, RideBlock::search_by_date, 0);
    } else {
      number_match(screen, ride, category);
      wait_for_key(session);
      screen.clear_screen(ClearMode::WindowOnly);
    }
  }
  file.close_file();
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
