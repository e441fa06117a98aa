#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/line_item.h"
#include "console/text_screen.h"
#include "data/number_text.h"

namespace velotrak {

// Asks the rider for one value: prints the prompt, lets a line be typed and
// edited, and turns it into a text, a Single or a 16-bit integer. A line
// that cannot be taken is answered with "Redo from start" and asked again,
// so the caller only ever receives a valid value.
class LineInput {
 public:
  LineInput(TextScreen& screen, Keyboard& keyboard);

  std::string input_text(std::string_view prompt, bool question_mark = true);
  Single input_number(std::string_view prompt);
  std::int16_t input_integer(std::string_view prompt);

 private:
  // Shows the prompt, edits one line until Enter and ends the line at the
  // edit position. Ctrl+C and the break key end the program from here.
  std::string read_line(std::string_view prompt, bool question_mark);
  // Prints the refusal lines; the prompt then follows on the next row.
  void refuse(Refusal refusal);
  void output(std::string_view text);

  TextScreen& screen_;
  Keyboard& keyboard_;
};

}  // namespace velotrak
