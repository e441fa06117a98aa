#include "app/screens.h"
#include "base/requests.h"
#include "console/text_ops.h"
#include "console/today_text.h"

namespace velotrak {

void draw_header(Session& session) {
  TextScreen& screen = session.screen;
  check_events();
  screen.clear_screen(ClearMode::WindowAndBottomRow);
  screen.set_color(2);
  check_events();
  screen.print_text("                                    VELOTRAK", true);
  screen.print_text("", true);
  screen.print_text("Current File:  ", false);
  check_events();
  screen.locate(3, 55);
  screen.print_text("Current Date:", true);
  screen.set_color(15);
  check_events();
  // The name follows the label and comes before the date, so a long name
  // covers the date label and the date is written over it.
  screen.locate(3, 16);
  screen.print_text(session.current_file, true);
  check_events();
  screen.locate(3, 70);
  screen.print_text(today_text(session.clock), true);
  check_events();
  screen.set_color(2);
  screen.print_text(repeat_char(80, "-"), true);
  check_events();
  screen.set_text_window(5, 25);
  screen.set_color(7);
}

void hint_wait_and_clear(Session& session, std::string_view hint) {
  check_events();
  session.screen.locate(25, 1);
  session.screen.print_text(hint, true);
  wait_for_key(session);
  check_events();
  session.screen.clear_screen(ClearMode::WindowOnly);
}

void wait_for_key(Session& session) {
  Keyboard& keyboard = session.keyboard;
  check_events();
  // Polls without check_events between the polls, as the pause promises;
  // wait_for_input blocks between polls so the pause does not spin.
  while (keyboard.poll_key().empty()) keyboard.wait_for_input();
}

}  // namespace velotrak
