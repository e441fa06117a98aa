/*
 * Checks the renderer by feeding its bytes to the libvterm emulator and comparing the emulated
 * screen with the ScreenImage that was drawn. The property test applies random changes to an
 * image, renders a frame, checks the byte sequences, feeds them and compares the cells, cursor and
 * bells. The renderer remembers what it has sent, so the order of frames matters, and a second
 * frame of an unchanged image must be empty. Fixed cases cover the size of small updates, the
 * exact colour sequences, bells, repainting after invalidate and the choice of colour mode.
 */
#include "console/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>

#include "base/cp437.h"

namespace velotrak {
namespace {

constexpr int kRows = TextScreen::kRows;
constexpr int kColumns = TextScreen::kColumns;

// A real terminal emulator fed with the renderer's bytes.
class Vt {
 public:
  // libvterm keeps the address of callbacks_ and of this object, so a Vt must stay where it was
  // built: a moved one would leave both pointers dangling.
  explicit Vt(bool auto_wrap) : vt_(vterm_new(kRows, kColumns), vterm_free) {
    // Without UTF-8 mode the multi-byte glyphs would be read as separate characters.
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    callbacks_.settermprop = &Vt::on_prop;
    callbacks_.bell = &Vt::on_bell;
    callbacks_.sb_pushline = &Vt::on_push;
    // Set before the reset, so that property values the reset reports already reach on_prop.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    // Turns auto-wrap off, so that a glyph written past column 80 stays in that column instead of
    // moving to the next row.
    if (!auto_wrap) feed("\x1b[?7l");
  }

  void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }

  // Takes one-based positions as ScreenImage does and converts them to libvterm's zero-based ones.
  // cursor() below stays zero-based, so its callers add 1.
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return pos;
  }

  bool cursor_visible = true;
  int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells = 0;
  // Counts lines pushed off the top of the screen. expect_shows requires it to stay zero.
  int scrolled_lines = 0;

 private:
  // Returning 1 tells libvterm that the event was handled.
  static int on_prop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Vt*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = value->number;
    return 1;
  }
  static int on_bell(void* user) {
    ++static_cast<Vt*>(user)->bells;
    return 1;
  }
  static int on_push(int, const VTermScreenCell*, void* user) {
    ++static_cast<Vt*>(user)->scrolled_lines;
    return 1;
  }

  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  // Borrowed from vt_, which frees it along with the terminal.
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
};

// Maps a PC colour to its ANSI number by swapping bits 0 and 2, because the PC has blue as 1 and
// red as 4 while ANSI has them the other way round. PC 6 (red and green) becomes ANSI 3.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Indexed by the PC colour, without the ANSI swap. Entry 6 is 0xAA5500, which the renderer sends
// as 170;85;0.
constexpr std::uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A 24-bit colour as 0xRRGGBB.
std::uint32_t rgb_of(const VTermColor& colour) {
  return std::uint32_t{colour.rgb.red} << 16 | std::uint32_t{colour.rgb.green} << 8 |
         std::uint32_t{colour.rgb.blue};
}

std::string describe(int row, int column) {
  return "cell (" + std::to_string(row) + ", " + std::to_string(column) + ")";
}

// The terminal shows the image cell for cell: glyph, colours, blink, cursor.
void expect_shows(const Vt& vt, const ScreenImage& image, ColorMode mode) {
  // A failed ASSERT returns from this function alone, so the first wrong cell ends the comparison
  // but not the calling test, unless the caller wraps the call in ASSERT_NO_FATAL_FAILURE.
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& want = image.cells[place_of(row)][place_of(column)];
      VTermScreenCell got = vt.cell(row, column);
      ASSERT_EQ(got.chars[0], static_cast<std::uint32_t>(cp437_to_unicode(want.byte)))
          << describe(row, column) << " byte " << int(want.byte);
      ASSERT_EQ(got.attrs.blink, (want.attribute & 0x80) ? 1u : 0u) << describe(row, column);
      // Bits 0 to 3 hold the foreground, bits 4 to 6 the background and bit 7 blink. Attribute
      // 0x84 is blinking colour 4 on background 0.
      int fg = want.attribute & 0x0F;
      int bg = (want.attribute >> 4) & 0x07;
      switch (mode) {
        case ColorMode::Standard16:
          ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.fg)) << describe(row, column);
          // The brightness bit is kept apart from the swap. Colour 12 gives 8 + kAnsiOfPc[4] = 9,
          // the bright red that SGR 91 selects.
          ASSERT_EQ(got.fg.indexed.idx, (fg & 8) + kAnsiOfPc[fg & 7]) << describe(row, column);
          ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.bg)) << describe(row, column);
          ASSERT_EQ(got.bg.indexed.idx, kAnsiOfPc[bg]) << describe(row, column);
          break;
        case ColorMode::TrueColor: {
          ASSERT_TRUE(VTERM_COLOR_IS_RGB(&got.fg)) << describe(row, column);
          std::uint32_t rgb = rgb_of(got.fg);
          ASSERT_EQ(rgb, kVga[fg]) << describe(row, column);
          ASSERT_TRUE(VTERM_COLOR_IS_RGB(&got.bg)) << describe(row, column);
          rgb = rgb_of(got.bg);
          ASSERT_EQ(rgb, kVga[bg]) << describe(row, column);
          break;
        }
        case ColorMode::None:
          ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&got.fg)) << describe(row, column);
          // The image's background is dropped in this mode, so the default one is expected
          // whatever bits 4 to 6 say.
          ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&got.bg)) << describe(row, column);
          ASSERT_EQ(got.attrs.bold != 0, fg != 7) << describe(row, column);
          break;
      }
    }
  }
  bool shown = image.cursor_mark != CursorMark::Hidden;
  ASSERT_EQ(vt.cursor_visible, shown);
  if (shown) {
    VTermPos pos = vt.cursor();
    EXPECT_EQ(pos.row + 1, image.cursor_row);
    // Column 81 means that a wrap is pending after a full row. A terminal has no such column, so
    // its cursor must stand in column 80.
    EXPECT_EQ(pos.col + 1, std::min(image.cursor_column, kColumns));
    EXPECT_EQ(vt.cursor_shape, image.cursor_mark == CursorMark::Underline
                                   ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                   : VTERM_PROP_CURSORSHAPE_BLOCK);
  }
  // A line feed in the bottom row would scroll the terminal and lose its top line.
  EXPECT_EQ(vt.scrolled_lines, 0);
}

// Every control byte is one the renderer means (ESC, CR, LF, BS, BEL), and
// every ESC starts one of the sequences it composes: CSI with digits and
// semicolons ending in m, H, A, B, C or D; ESC[?25l/h; ESC[4 q / ESC[2 q.
::testing::AssertionResult only_composed_sequences(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x7F) return ::testing::AssertionFailure() << "DEL at " << i;
    if (b >= 0x20) continue;
    if (b == '\r' || b == '\n' || b == '\b' || b == '\a') continue;
    if (b != 0x1B)
      return ::testing::AssertionFailure() << "raw control byte " << int(b) << " at " << i;
    // The longest fixed sequence has six bytes, so eight are enough to compare. rfind with
    // position 0 tests for a prefix.
    std::string rest = bytes.substr(i, 8);
    if (rest.rfind("\x1b[?25l", 0) == 0 || rest.rfind("\x1b[?25h", 0) == 0) {
      // Stops on the last of the six bytes, and the loop's own increment then steps past it.
      i += 5;
      continue;
    }
    if (rest.rfind("\x1b[4 q", 0) == 0 || rest.rfind("\x1b[2 q", 0) == 0) {
      i += 4;
      continue;
    }
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      return ::testing::AssertionFailure() << "ESC without [ at " << i;
    }
    std::size_t j = i + 2;
    while (j < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';'))
      ++j;
    // No erase sequence is in this set, so blanks have to be written as glyphs. A sequence cut off
    // at the end of the string fails here as well.
    if (j >= bytes.size() || std::string_view("mHABCD").find(bytes[j]) == std::string_view::npos) {
      return ::testing::AssertionFailure() << "unexpected sequence at " << i;
    }
    i = j;
  }
  // UTF-8 must be well formed, so no byte can be read as a C1 control.
  for (std::size_t i = 0; i < bytes.size();) {
    auto b = static_cast<unsigned char>(bytes[i]);
    // Gives the length from the lead byte, or 0 for one that is not accepted. 0xC0 and 0xC1 could
    // only start overlong forms, and four-byte forms are refused because the code page 437 glyphs
    // need at most three bytes.
    std::size_t n = b < 0x80 ? 1 : (b >= 0xC2 && b < 0xE0) ? 2 : (b >= 0xE0 && b < 0xF0) ? 3 : 0;
    // The length test must come before the loop below, which reads up to bytes[i + n - 1].
    if (n == 0 || i + n > bytes.size())
      return ::testing::AssertionFailure() << "bad UTF-8 at " << i;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
        return ::testing::AssertionFailure() << "bad UTF-8 at " << i;
      }
    }
    i += n;
  }
  return ::testing::AssertionSuccess();
}

// The seed fixes the sequence of changes, so a failing seed and step can be replayed with the same
// standard library.
class RandomScreens {
 public:
  explicit RandomScreens(unsigned seed) : rng_(seed) {}

  // Both ends are included, and low must not exceed high.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  Cell random_cell() {
    Cell cell;
    cell.byte = static_cast<std::uint8_t>(pick(0, 255));
    int attribute = pick(0, 15) | (pick(0, 3) == 0 ? 0x80 : 0);
    // About one cell in ten gets a background. The shift keeps it in bits 4 to 6, clear of the
    // foreground and of the blink bit chosen above.
    if (pick(0, 9) == 0) attribute |= pick(0, 7) << 4;
    cell.attribute = static_cast<std::uint8_t>(attribute);
    return cell;
  }

  // One step of the kinds of change the program makes.
  void change(ScreenImage& image) {
    // The seven outcomes are equally likely, and 6 falls to the default.
    switch (pick(0, 6)) {
      case 0: {  // a few cells
        int n = pick(1, 5);
        for (int i = 0; i < n; ++i) {
          image.cells[place_of(pick(1, kRows))][place_of(pick(1, kColumns))] = random_cell();
        }
        break;
      }
      case 1: {  // a run of text in one colour
        Cell style = random_cell();
        int row = pick(0, kRows - 1), start = pick(0, kColumns - 1), length = pick(1, 100);
        // A run that would pass the right edge is cut there and does not continue in the next row.
        for (int c = start; c < std::min(kColumns, start + length); ++c) {
          image.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] =
              Cell{static_cast<std::uint8_t>(pick(32, 126)), style.attribute};
        }
        break;
      }
      case 2: {  // scroll a window up by one row
        // Top stops one row short of the last, so there is room for a bottom below it.
        int top = pick(0, kRows - 2), bottom = pick(top + 1, kRows - 1);
        // Copying from the top down reads a row before it is overwritten. The other direction
        // would spread the bottom row over the whole window.
        for (int r = top; r < bottom; ++r)
          image.cells[static_cast<std::size_t>(r)] = image.cells[static_cast<std::size_t>(r + 1)];
        image.cells[static_cast<std::size_t>(bottom)].fill(
            Cell{' ', static_cast<std::uint8_t>(pick(0, 15))});
        break;
      }
      case 3:  // clear everything
        // The mask drops bit 4, so 20 (0x14) becomes colour 4 and the cleared screen has neither
        // background nor blink.
        for (auto& row : image.cells)
          row.fill(Cell{' ', static_cast<std::uint8_t>(pick(0, 31) & 0x8F)});
        break;
      case 4:  // cursor mark and position
        image.cursor_mark = static_cast<CursorMark>(pick(0, 2));
        image.cursor_row = pick(1, kRows);
        // Includes column 81, the pending-wrap position.
        image.cursor_column = pick(1, kColumns + 1);
        break;
      case 5:
        image.bell_count += static_cast<std::uint64_t>(pick(0, 2));
        break;
      default:  // nothing changes
        break;
    }
  }

 private:
  std::mt19937 rng_;
};

struct PropertyCase {
  ColorMode mode;
  bool auto_wrap;
};

class RendererProperty : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(RendererProperty, TerminalFollowsTheModelCellForCell) {
  const PropertyCase param = GetParam();
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomScreens random(seed);
    Vt vt(param.auto_wrap);
    Renderer renderer(RendererOptions{param.mode});
    ScreenImage image;
    std::uint64_t bells_before = 0;
    for (int step = 0; step < 150; ++step) {
      int changes = random.pick(1, 3);
      for (int i = 0; i < changes; ++i) random.change(image);
      // Forces a full repaint in about one step of 41, mixed in with the incremental frames.
      if (random.pick(0, 40) == 0) renderer.invalidate();
      std::string bytes = renderer.frame(image);
      // Checked before feeding, so that an unexpected sequence is reported by its offset and not
      // as a puzzling screen.
      ASSERT_TRUE(only_composed_sequences(bytes)) << "step " << step;
      vt.feed(bytes);
      ASSERT_NO_FATAL_FAILURE(expect_shows(vt, image, param.mode)) << "step " << step;
      // Both sides are running totals for this seed, so a bell lost or repeated in an earlier
      // frame would show.
      ASSERT_EQ(static_cast<std::uint64_t>(vt.bells), image.bell_count - bells_before);
      ASSERT_EQ(renderer.frame(image), "") << "a second frame of the same image";
    }
  }
}

std::string property_case_name(const ::testing::TestParamInfo<PropertyCase>& info) {
  // Indexed by the value of ColorMode, so the order must follow the enum, and a new mode needs a
  // name here.
  static const char* const kNames[] = {"Standard16", "TrueColor", "NoColor"};
  return std::string(kNames[static_cast<int>(info.param.mode)]) +
         (info.param.auto_wrap ? "AutoWrapOn" : "AutoWrapOff");
}

void PrintTo(const PropertyCase& c, std::ostream* os) {
  *os << property_case_name(::testing::TestParamInfo<PropertyCase>(c, 0));
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererProperty,
                         ::testing::Values(PropertyCase{ColorMode::Standard16, false},
                                           PropertyCase{ColorMode::Standard16, true},
                                           PropertyCase{ColorMode::TrueColor, false},
                                           PropertyCase{ColorMode::None, false}),
                         property_case_name);

ScreenImage typical_screen() {
  ScreenImage image;
  // Does no clipping: the text must fit between the column and the right edge, as the 80 dashes
  // from column 1 just do.
  auto put = [&image](int row, int column, std::string_view text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      image.cells[place_of(row)][place_of(column) + i] =
          Cell{static_cast<std::uint8_t>(text[i]), attribute};
    }
  };
  put(1, 30, "Velotrak  Version 1.0", 14);
  put(2, 1, "Current file: RideInfo.dat", 11);
  put(3, 1, "Today: 05-17-2024", 10);
  put(4, 1, std::string(80, '-'), 7);
  put(7, 20, "A - Add rides", 15);
  put(8, 20, "V - View rides", 15);
  put(25, 1, "Choose an option", 0x84);
  return image;
}

struct CostCase {
  const char* name;
  int row, column;
  Cell cell;
  CursorMark mark;
};

TEST(Renderer, OneCellChangeIsCheap) {
  const CostCase cases[] = {
      {"middle, same colour", 12, 40, Cell{'x', 7}, CursorMark::Hidden},
      {"middle, new colour and blink", 12, 40, Cell{0xB2, 0x8C}, CursorMark::Hidden},
      {"last cell of the screen", 25, 80, Cell{'z', 15}, CursorMark::Hidden},
      {"first cell, cursor shown elsewhere", 1, 1, Cell{0x01, 2}, CursorMark::Underline},
      {"control byte as glyph", 20, 79, Cell{0x1B, 13}, CursorMark::HalfBlock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renderer renderer;
    ScreenImage image = typical_screen();
    image.cursor_mark = c.mark;
    image.cursor_row = 25;
    image.cursor_column = 17;
    Vt vt(false);
    // The first frame paints the whole screen. The next one is the one measured, and it should
    // carry the single changed cell.
    vt.feed(renderer.frame(image));
    image.cells[place_of(c.row)][place_of(c.column)] = c.cell;
    std::string bytes = renderer.frame(image);
    // The limit has to cover moving to the cell, a colour change, the glyph and, where the cursor
    // is shown, the way back to row 25, column 17.
    EXPECT_LT(bytes.size(), 40u);
    EXPECT_GT(bytes.size(), 0u);
    vt.feed(bytes);
    expect_shows(vt, image, ColorMode::Standard16);
  }
}

TEST(Renderer, NothingChangedCostsNothing) {
  Renderer renderer;
  ScreenImage image = typical_screen();
  image.cursor_mark = CursorMark::Underline;
  image.cursor_row = 10;
  // The terminal's cursor cannot reach column 81. Were the renderer to compare against 81 itself,
  // it might send a move in each frame.
  image.cursor_column = 81;
  EXPECT_FALSE(renderer.frame(image).empty());
  EXPECT_EQ(renderer.frame(image), "");
  EXPECT_EQ(renderer.frame(image), "");
}

TEST(Renderer, TypedByteAtTheCursorCostsOnlyItsGlyph) {
  Renderer renderer;
  ScreenImage image = typical_screen();
  image.cursor_mark = CursorMark::Underline;
  image.cursor_row = 12;
  image.cursor_column = 10;
  // The bytes are not needed. The call leaves the renderer with a painted screen and the cursor in
  // row 12, column 10.
  renderer.frame(image);
  for (std::uint8_t typed : {std::uint8_t{'a'}, std::uint8_t{'b'}, std::uint8_t{0x81}}) {
    image.cells[11][place_of(image.cursor_column)] = Cell{typed, 7};
    ++image.cursor_column;
    std::string expected;
    append_glyph_utf8(expected, typed);
    // Writing the glyph already moves the terminal's cursor one column on, so a cursor move or
    // colour sequence here would be waste. Byte 0x81 shows that a multi-byte glyph also advances
    // one column.
    EXPECT_EQ(renderer.frame(image), expected);
  }
}

TEST(Renderer, CursorInThePendingWrapColumnShowsInColumn80) {
  Renderer renderer;
  Vt vt(false);
  ScreenImage image;
  image.cursor_mark = CursorMark::HalfBlock;
  image.cursor_row = 5;
  image.cursor_column = 81;
  vt.feed(renderer.frame(image));
  expect_shows(vt, image, ColorMode::Standard16);
  EXPECT_EQ(vt.cursor().col, 79);
}

TEST(Renderer, SgrFormsOfEachColourMode) {
  struct Row {
    ColorMode mode;
    std::uint8_t attribute;
    const char* sgr;
  };
  // The full form starts with 0, so it does not depend on the colours set before. In attribute
  // 0x84 the 5 is blink, and colour 4 becomes 31 through the PC to ANSI swap.
  const Row rows[] = {
      {ColorMode::Standard16, 7, "\x1b[0;37;40m"},
      {ColorMode::Standard16, 1, "\x1b[0;34;40m"},
      {ColorMode::Standard16, 12, "\x1b[0;91;40m"},
      {ColorMode::Standard16, 0x84, "\x1b[0;5;31;40m"},
      {ColorMode::TrueColor, 6, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
      {ColorMode::TrueColor, 0x8F, "\x1b[0;5;38;2;255;255;255;48;2;0;0;0m"},
      // Without colours, a cell in any colour but 7 is bold.
      {ColorMode::None, 7, "\x1b[0m"},
      {ColorMode::None, 14, "\x1b[0;1m"},
      {ColorMode::None, 0x87, "\x1b[0;5m"},
      {ColorMode::None, 0x84, "\x1b[0;1;5m"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Renderer(RendererOptions{row.mode}).full_sgr(row.attribute), row.sgr)
        << "attribute " << int(row.attribute);
  }
}

TEST(Renderer, ResetOnlyWhenBlinkTurnsOff) {
  Renderer renderer;
  ScreenImage image;
  renderer.frame(image);
  image.cells[0][0] = Cell{'a', 0x84};  // blink on: no reset needed
  std::string on = renderer.frame(image);
  // The background has not changed, so its code 40 is left out.
  EXPECT_NE(on.find("\x1b[5;31m"), std::string::npos) << on;
  image.cells[0][1] = Cell{'b', 0x04};  // blink off: reset
  std::string off = renderer.frame(image);
  // The reset also clears the colours, so both have to be given again although neither changed.
  EXPECT_NE(off.find("\x1b[0;31;40m"), std::string::npos) << off;
}

TEST(Renderer, BellsRingOncePerRingAndNotAgainAfterInvalidate) {
  Renderer renderer;
  Vt vt(false);
  ScreenImage image;
  image.bell_count = 3;
  vt.feed(renderer.frame(image));
  EXPECT_EQ(vt.bells, 3);
  renderer.invalidate();
  vt.feed(renderer.frame(image));
  EXPECT_EQ(vt.bells, 3);
  image.bell_count = 4;
  // The exact match shows that a new ring repaints nothing, and that the renderer's count of bells
  // sent survived invalidate.
  EXPECT_EQ(renderer.frame(image), "\a");
}

TEST(Renderer, InvalidateRepaintsEveryCell) {
  Renderer renderer;
  ScreenImage image = typical_screen();
  renderer.frame(image);
  renderer.invalidate();
  // This terminal has not seen the first frame, so cells the renderer left out would show up as
  // wrong.
  Vt vt(false);
  // Leaves stray text, a moved cursor and a red foreground, none of which the repaint may rely on.
  vt.feed("garbage on the terminal\r\n\x1b[31mmore");
  vt.feed(renderer.frame(image));
  expect_shows(vt, image, ColorMode::Standard16);
}

TEST(Renderer, ColorModeFromEnvironment) {
  struct Row {
    const char* no_color;
    const char* colorterm;
    ColorMode mode;
  };
  // A non-empty no_color wins over colorterm, and an empty one counts as unset. Of the colorterm
  // values tried, truecolor and 24bit select 24-bit colour, while yes does not.
  const Row rows[] = {
      {nullptr, nullptr, ColorMode::Standard16}, {nullptr, "truecolor", ColorMode::TrueColor},
      {nullptr, "24bit", ColorMode::TrueColor},  {nullptr, "yes", ColorMode::Standard16},
      {"1", "truecolor", ColorMode::None},       {"", nullptr, ColorMode::Standard16},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(RendererOptions::from_settings(row.no_color, row.colorterm).color_mode, row.mode)
        << (row.no_color ? row.no_color : "-") << " " << (row.colorterm ? row.colorterm : "-");
  }
}

// The model's own output, every byte value included, reaches the terminal
// as the model holds it.
TEST(Renderer, ShowsTheTextScreenModel) {
  TextScreen screen;
  screen.set_text_window();
  screen.set_color(20);
  screen.print_text("Blinking red", true);
  screen.set_color(7);
  for (int byte = 0; byte < 256; ++byte) screen.output_glyph(static_cast<std::uint8_t>(byte));
  // Six letters from column 75 end in column 80, the last cell of the screen.
  screen.locate(25, 75);
  screen.print_text("corner", false);
  screen.set_cursor_mark(CursorMark::Underline);
  Renderer renderer;
  Vt vt(false);
  std::string bytes = renderer.frame(screen);
  EXPECT_TRUE(only_composed_sequences(bytes));
  vt.feed(bytes);
  expect_shows(vt, ScreenImage::of(screen), ColorMode::Standard16);
}

}  // namespace
}  // namespace velotrak
