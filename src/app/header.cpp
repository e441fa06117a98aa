#include "app/screens.h"
#include "base/requests.h"
#include "console/text_ops.h"
#include "console/today_text.h"

namespace velotrak {

void draw_header(Session& session) {
  TextScreen& screen = session.screen;
  screen.clear_screen(ClearMode::WindowAndBottomRow);
  screen.set_color(2);
  screen.print_text("                                    VELOTRAK", true);
  screen.print_text("", true);
  screen.print_text("Current File:  ", false);
  screen.locate(3, 55);
  screen.print_text("Current Date:", true);
  screen.set_color(15);
  // The name follows the label and comes before the date, so a long name
  // covers the date label and the date is written over it.
  screen.locate(3, 16);
  screen.print_text(session.current_file, true);
  screen.locate(3, 70);
  screen.print_text(today_text(session.clock), true);
  screen.set_color(2);
  screen.print_text(repeat_char(80, "-"), true);
  screen.set_text_window(5, 25);
  screen.set_color(7);
}

void hint_wait_and_clear(Session& session, std::string_view hint) {
  session.screen.locate(25, 1);
  session.screen.print_text(hint, true);
  wait_for_key(session);
  session.screen.clear_screen(ClearMode::WindowOnly);
}

void wait_for_key(Session& session) {
  Keyboard& keyboard = session.keyboard;
  // A request pending before the pause ends the program here, also when a
  // key typed ahead would end the pause at once. One that comes while it
  // waits is acted on when a key ends the wait (wait_for_input), so a break
  // at a pause shows nothing until the next key.
  end_if_requested();
  // wait_for_input blocks between polls so the pause does not spin.
  while (keyboard.poll_key().empty()) keyboard.wait_for_input();
}

}  // namespace velotrak
