#include "console/keyboard.h"
// STUB
namespace velotrak {
Keyboard::Keyboard(InputSource& i, Clock& c, Display& d, CommandShell& s) : input_(i), clock_(c), display_(d), shell_(s) {}
std::string Keyboard::read_key() { return "q"; }
std::string Keyboard::poll_key() { return "q"; }
void Keyboard::wait_for_input() {}
void Keyboard::sleep_or_key(std::int32_t) {}
Key Keyboard::read_editing_key() { return Key::character(13); }
void Keyboard::discard_typeahead() {}
std::string Keyboard::today_text() const { return "01-01-2000"; }
void Keyboard::run_shell(std::string_view) {}
void Keyboard::check_events() {}
bool Keyboard::fill(int) { return false; }
}  // namespace velotrak
