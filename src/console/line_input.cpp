/*
 * Gets one value from typed keys: each public call loops over reading a line and parsing it, and
 * leaves the loop only with an accepted value. A line is built by handing keys one by one to an
 * editor that lives for that line. The parsers only report a refusal; its wording is chosen here.
 */
#include "console/line_input.h"

#include "base/fatal_error.h"
#include "console/line_editor.h"

namespace velotrak {

namespace {

// Hides the cursor mark however the wait for a key ends, the break key's
// unwinding included.
class CursorMarkShown {
 public:
  CursorMarkShown(TextScreen& screen, bool insert) : screen_(screen) {
    screen_.set_cursor_mark(insert ? CursorMark::HalfBlock : CursorMark::Underline);
  }
  ~CursorMarkShown() { screen_.set_cursor_mark(CursorMark::Hidden); }
  CursorMarkShown(const CursorMarkShown&) = delete;
  CursorMarkShown& operator=(const CursorMarkShown&) = delete;

 private:
  TextScreen& screen_;
};

}  // namespace

LineInput::LineInput(TextScreen& screen, Keyboard& keyboard)
    : screen_(screen), keyboard_(keyboard) {}

std::string LineInput::input_text(std::string_view prompt, bool question_mark) {
  for (;;) {
    TextItem item = text_item(read_line(prompt, question_mark));
    // The value is a member of a local, so without the move it would be copied.
    if (item.refusal == Refusal::None) return std::move(item.value);
    refuse(item.refusal);
  }
}

Single LineInput::input_number(std::string_view prompt) {
  for (;;) {
    const NumberItem item = number_item(read_line(prompt, true));
    if (item.refusal == Refusal::None) return item.value;
    refuse(item.refusal);
  }
}

std::int16_t LineInput::input_integer(std::string_view prompt) {
  for (;;) {
    const IntegerItem item = integer_item(read_line(prompt, true));
    if (item.refusal == Refusal::None) return item.value;
    refuse(item.refusal);
  }
}

std::string LineInput::read_line(std::string_view prompt, bool question_mark) {
  output(prompt);
  if (question_mark) output("? ");
  // Built only after the prompt is out, since the editor takes the cursor's cell as the start of
  // the line.
  LineEditor editor(screen_);
  for (;;) {
    Key key;
    {
      // A new mark for each key, because the last one may have switched the insert flag. It is
      // gone before the key is applied, so the editor draws with the mark hidden.
      CursorMarkShown mark(screen_, editor.insert_mode());
      key = keyboard_.read_editing_key();
    }
    switch (editor.apply(key)) {
      case EditResult::Continue:
        break;
      case EditResult::Accept:
        screen_.end_line();
        // Enter in the middle of the line still returns the text to the right of the cursor.
        return editor.line();
      case EditResult::Break:
        keyboard_.discard_typeahead();
        end_after_break();
    }
  }
}

void LineInput::refuse(Refusal refusal) {
  screen_.end_line();
  if (refusal == Refusal::Overflow || refusal == Refusal::TypeMismatch) {
    output(error_message(refusal == Refusal::Overflow ? ErrorCode::Overflow
                                                      : ErrorCode::TypeMismatch));
    screen_.end_line();
  }
  output("Redo from start");
  screen_.end_line();
}

void LineInput::output(std::string_view text) {
  for (const char c : text) screen_.output_byte(static_cast<std::uint8_t>(c));
}

}  // namespace velotrak
