#include "app/ride_block.h"
#include "app/ride_options.h"
#include "app/screens.h"
#include "base/requests.h"

namespace velotrak {

namespace {

// clang-format off
constexpr const char* kCategoryLines[] = {
    "      1) Date",           "      2) Maximum Speed", "      3) Odometer Reading",
    "      4) Trip Distance",  "      5) Average Speed", "      6) Total Time",
};
// clang-format on

// The number match block: the ride, the searched field's line in colour 2,
// then the pause's hint.
void number_match(TextScreen& screen, const RideRecord& ride, int category) {
  print_ride_lines(screen, ride, RideBlock::search_by_number, category - 1);
  screen.print_text("", true);
  screen.print_text("Press any key to continue...", true);
}

// What the rider searches for: the category (1 the date, 2 to 6 one of the
// numbers) and the date or the number.
struct Search {
  int category = 0;
  std::string date;
  Single value = 0;
};

// The category list, then the category (asked again until it is 1 to 6)
// and the value to search for.
Search ask_for_search(TextScreen& screen, LineInput& input) {
  Search search;
  screen.print_text("", true);
  screen.print_text("Select a category to search:", true);
  screen.print_text("", true);
  screen.print_text("   Search by:", true);
  for (const char* line : kCategoryLines) screen.print_text(line, true);
  screen.print_text("", true);
  while (search.category < 1 || search.category > 6) {
    search.category = input.input_integer("Category (1-6):");
  }
  screen.print_text("", true);
  if (search.category == 1) {
    search.date = input.input_text("Enter date to search for:");
  } else {
    search.value = input.input_number("Enter the number to search for:");
  }
  return search;
}

// Lists the rides of the current file that match: date matches one after
// another, each number match on its own screen with a pause. True when any
// matched.
bool list_matches(Session& session, const Search& search) {
  TextScreen& screen = session.screen;
  RideFile& file = session.ride_file;
  file.open_file(session.current_file, OpenMode::read);
  // The rides that do not match are passed over without being built; the
  // reading acts on a break or an end request once per block.
  RideQuery query;
  query.field = static_cast<RideField>(search.category - 1);
  query.date = search.date;
  query.value = search.value;
  RideRecord ride;  // one record, its strings reused match after match
  bool found = false;
  for (;;) {
    // Date matches are listed without a pause, so a file of many matches is
    // a long step without a wait: a request is acted on match by match.
    end_if_requested();
    if (!file.find_record(query, ride)) break;
    found = true;
    if (search.category == 1) {
      // The date match block: the date's line in colour 2, no pause.
      print_ride_lines(screen, ride, RideBlock::search_by_date, 0);
    } else {
      number_match(screen, ride, search.category);
      wait_for_key(session);
      screen.clear_screen(ClearMode::WindowOnly);
    }
  }
  file.close_file();
  return found;
}

}  // namespace

void search_rides(Session& session) {
  TextScreen& screen = session.screen;
  draw_header(session);
  const Search search = ask_for_search(screen, session.line_input);
  screen.print_text("", true);
  screen.print_text("Search results:", true);
  screen.print_text("", true);
  if (!list_matches(session, search)) {
    screen.set_color(2);
    if (search.category == 1) {
      screen.print_text(search.date, false);
    } else {
      screen.print_number(search.value, false);
    }
    screen.set_color(7);
    screen.print_text(" not found in ", false);
    screen.print_text(session.current_file, false);
    screen.print_text(" file.", true);
  }
  hint_wait_and_clear(session, "Press any key to return to main menu...");
}

}  // namespace velotrak
