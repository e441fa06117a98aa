/*
 * Checks how the decoder turns a terminal's raw bytes into PC-style keys, either characters or
 * scan codes. A table pairs byte strings with the keys they must give, and each row is decoded
 * whole, cut in two at every position, and byte by byte. The tests after the table cover what its
 * rows cannot show: when a key comes out, what stays pending, and how very long or unfinished
 * sequences end. A decoder keeps its state between feeds, so each run starts with a new one, and
 * the timeout comes after the last bytes, standing for a pause in the input.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velotrak {
namespace {

// The closing timeout settles whatever the bytes leave open: a lone ESC becomes character 27 only
// there, and an unfinished "\x1b[1;5" is dropped. Because it is always called, a result from here
// does not tell whether a key came out at once or only after the pause.
std::vector<Key> decode_all(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed(bytes, keys);
  decoder.timeout(keys);
  return keys;
}

// Character and scan code are kept apart by these two helpers, since their numbers overlap: S(72)
// is the Up key, while C(72) would be the letter H. Codes must lie in 0 to 255, as the cast would
// silently wrap a larger one.
constexpr Key C(int code) { return Key::character(static_cast<std::uint8_t>(code)); }
constexpr Key S(int scan) { return Key::scan_code(static_cast<std::uint8_t>(scan)); }

// An empty `keys` means that the bytes must be swallowed without giving a key. `bytes` is a
// std::string so that it can hold a NUL: the Ctrl+2 row builds it by length, because a plain "\0"
// literal would convert to an empty string.
struct Row {
  const char* terminal;
  std::string bytes;
  std::vector<Key> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Row.
void PrintTo(const Row& row, std::ostream* os) { *os << row.terminal; }

// In xterm's form the number after the semicolon is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and
// Meta 8. So "\x1b[1;7P" carries 6, Alt and Ctrl, and the row expects Alt to win: 104. F1 to F10
// run on from 59 plain, 84 with Shift, 94 with Ctrl and 104 with Alt, so Shift+F5 is 84 + 4 = 88.
// Literals such as "\x1b" "a" are in two parts because a hex escape takes every hex digit that
// follows, and "\x1ba" would be a single escape too large for a char.
const std::vector<Row>& rows() {
  // clang-format off
  static const std::vector<Row> kRows = {
      // xterm, normal and application cursor mode
      {"xterm Up", "\x1b[A", {S(72)}},
      {"xterm Down", "\x1b[B", {S(80)}},
      {"xterm Right", "\x1b[C", {S(77)}},
      {"xterm Left", "\x1b[D", {S(75)}},
      {"xterm app Up", "\x1bOA", {S(72)}},
      {"xterm app Left", "\x1bOD", {S(75)}},
      {"xterm Home", "\x1b[H", {S(71)}},
      {"xterm End", "\x1b[F", {S(79)}},
      {"xterm app Home", "\x1bOH", {S(71)}},
      {"xterm app End", "\x1bOF", {S(79)}},
      {"xterm Ins", "\x1b[2~", {S(82)}},
      {"xterm Del", "\x1b[3~", {S(83)}},
      {"xterm PgUp", "\x1b[5~", {S(73)}},
      {"xterm PgDn", "\x1b[6~", {S(81)}},
      {"xterm F1", "\x1bOP", {S(59)}},
      {"xterm F2", "\x1bOQ", {S(60)}},
      {"xterm F3", "\x1bOR", {S(61)}},
      {"xterm F4", "\x1bOS", {S(62)}},
      {"xterm F5", "\x1b[15~", {S(63)}},
      {"xterm F6", "\x1b[17~", {S(64)}},
      {"xterm F7", "\x1b[18~", {S(65)}},
      {"xterm F8", "\x1b[19~", {S(66)}},
      {"xterm F9", "\x1b[20~", {S(67)}},
      {"xterm F10", "\x1b[21~", {S(68)}},
      {"xterm F11", "\x1b[23~", {S(133)}},
      {"xterm F12", "\x1b[24~", {S(134)}},
      {"xterm Shift+F1", "\x1b[1;2P", {S(84)}},
      {"xterm Ctrl+F1", "\x1b[1;5P", {S(94)}},
      {"xterm Alt+F1", "\x1b[1;3P", {S(104)}},
      {"xterm Ctrl+Alt+F1 is Alt+F1", "\x1b[1;7P", {S(104)}},
      {"xterm Shift+F5", "\x1b[15;2~", {S(88)}},
      {"xterm Shift+F10", "\x1b[21;2~", {S(93)}},
      {"xterm Ctrl+F10", "\x1b[21;5~", {S(103)}},
      {"xterm Alt+F10", "\x1b[21;3~", {S(113)}},
      {"xterm Shift+F11", "\x1b[23;2~", {S(135)}},
      {"xterm Shift+F12", "\x1b[24;2~", {S(136)}},
      {"xterm Ctrl+F11", "\x1b[23;5~", {S(137)}},
      {"xterm Ctrl+F12", "\x1b[24;5~", {S(138)}},
      {"xterm Alt+F11", "\x1b[23;3~", {S(139)}},
      {"xterm Alt+F12", "\x1b[24;3~", {S(140)}},
      {"xterm Meta+F12 is Alt+F12", "\x1b[24;9~", {S(140)}},
      {"xterm Ctrl+Left", "\x1b[1;5D", {S(115)}},
      {"xterm Ctrl+Right", "\x1b[1;5C", {S(116)}},
      {"xterm Ctrl+End", "\x1b[1;5F", {S(117)}},
      {"xterm Ctrl+PgDn", "\x1b[6;5~", {S(118)}},
      {"xterm Ctrl+Home", "\x1b[1;5H", {S(119)}},
      {"xterm Ctrl+PgUp", "\x1b[5;5~", {S(132)}},
      {"xterm Ctrl+Shift+Left is Ctrl+Left", "\x1b[1;6D", {S(115)}},
      {"xterm Shift+Up is Up", "\x1b[1;2A", {S(72)}},
      {"xterm Shift+Tab", "\x1b[Z", {S(15)}},
      {"old xterm Shift+F1", "\x1bO2P", {S(84)}},
      {"xterm Ctrl+Up is not a key", "\x1b[1;5A", {}},
      {"xterm Ctrl+Del is not a key", "\x1b[3;5~", {}},
      {"xterm Alt+Left is not a key", "\x1b[1;3D", {}},
      {"xterm keypad centre is not a key", "\x1b[E", {}},
      {"xterm keypad Enter", "\x1bOM", {C(13)}},
      {"xterm keypad 5", "\x1bOu", {C('5')}},
      // VT220 and the Linux console
      {"vt220 Home", "\x1b[1~", {S(71)}},
      {"vt220 End", "\x1b[4~", {S(79)}},
      {"linux F1", "\x1b[[A", {S(59)}},
      {"linux F2", "\x1b[[B", {S(60)}},
      {"linux F3", "\x1b[[C", {S(61)}},
      {"linux F4", "\x1b[[D", {S(62)}},
      {"linux F5", "\x1b[[E", {S(63)}},
      {"linux keypad centre is not a key", "\x1b[G", {}},
      {"linux Shift+F3 (F13)", "\x1b[25~", {S(86)}},
      // rxvt
      {"rxvt Home", "\x1b[7~", {S(71)}},
      {"rxvt End", "\x1b[8~", {S(79)}},
      {"rxvt F1", "\x1b[11~", {S(59)}},
      {"rxvt F4", "\x1b[14~", {S(62)}},
      {"rxvt Ctrl+F1", "\x1b[11^", {S(94)}},
      {"rxvt Shift+F3", "\x1b[25~", {S(86)}},
      {"rxvt Shift+F10", "\x1b[34~", {S(93)}},
      {"rxvt Shift+F11", "\x1b[23$", {S(135)}},
      {"rxvt Ctrl+F12", "\x1b[24^", {S(138)}},
      {"rxvt Ctrl+Shift+F3 is Ctrl+F3", "\x1b[25^", {S(96)}},
      {"rxvt Shift+Ins", "\x1b[2$", {S(82)}},
      {"rxvt Ctrl+Home", "\x1b[7^", {S(119)}},
      {"rxvt Ctrl+End", "\x1b[8^", {S(117)}},
      {"rxvt Ctrl+PgUp", "\x1b[5^", {S(132)}},
      {"rxvt Ctrl+PgDn", "\x1b[6^", {S(118)}},
      {"rxvt Ctrl+Left", "\x1bOd", {S(115)}},
      {"rxvt Ctrl+Right", "\x1bOc", {S(116)}},
      {"rxvt Ctrl+Up is not a key", "\x1bOa", {}},
      {"rxvt Shift+Left is Left", "\x1b[d", {S(75)}},
      {"rxvt Alt+F1", "\x1b\x1b[11~", {S(104)}},
      {"rxvt Alt+F5 in app mode", "\x1b\x1b[15~", {S(108)}},
      {"rxvt Alt+Up is not a key", "\x1b\x1bOA", {}},
      // tmux and screen
      {"screen Home", "\x1b[1~", {S(71)}},
      {"screen End", "\x1b[4~", {S(79)}},
      {"tmux Ctrl+Left", "\x1b[1;5D", {S(115)}},
      {"tmux Ctrl+Home", "\x1b[1;5~", {S(119)}},
      {"tmux Shift+F1", "\x1b[1;2P", {S(84)}},
      // Plain bytes
      {"letter", "a", {C('a')}},
      {"Enter", "\r", {C(13)}},
      {"Ctrl+J", "\n", {C(10)}},
      {"Tab", "\t", {C(9)}},
      {"Ctrl+C", "\x03", {C(3)}},
      {"DEL is Backspace", "\x7f", {C(8)}},
      {"Ctrl+2", std::string(1, '\0'), {S(3)}},
      {"UTF-8 e acute", "\xc3\xa9", {C(0x82)}},
      {"UTF-8 medium shade", "\xe2\x96\x92", {C(0xB1)}},
      {"UTF-8 alpha passes as 224", "\xce\xb1", {C(224)}},
      {"UTF-8 identical-to passes as 240", "\xe2\x89\xa1", {C(240)}},
      {"UTF-8 superscript two (253) is discarded", "\xc2\xb2", {}},
      {"UTF-8 euro has no glyph", "\xe2\x82\xac", {}},
      // Pasted glyphs of control bytes must not act as Enter or Esc.
      {"UTF-8 eighth note (glyph of 13) is not Enter", "\xe2\x99\xaa", {}},
      {"UTF-8 left arrow (glyph of 27) is not Esc", "\xe2\x86\x90", {}},
      {"UTF-8 smiling face (glyph of 1) is discarded", "\xe2\x98\xba", {}},
      {"UTF-8 overlong slash", "\xc0\xaf", {}},
      {"UTF-8 surrogate", "\xed\xa0\x80", {}},
      {"UTF-8 broken by a letter", "\xc3z", {C('z')}},
      // Alt as ESC and the key
      {"Alt+a", "\x1b" "a", {S(30)}},
      {"Alt+Shift+A", "\x1b" "A", {S(30)}},
      {"Alt+q", "\x1bq", {S(16)}},
      {"Alt+p", "\x1bp", {S(25)}},
      {"Alt+l", "\x1bl", {S(38)}},
      {"Alt+z", "\x1bz", {S(44)}},
      {"Alt+m", "\x1bm", {S(50)}},
      {"Alt+1", "\x1b" "1", {S(120)}},
      {"Alt+9", "\x1b" "9", {S(128)}},
      {"Alt+0", "\x1b" "0", {S(129)}},
      {"Alt+minus", "\x1b-", {S(130)}},
      {"Alt+equals", "\x1b=", {S(131)}},
      {"Alt+Shift+O alone", "\x1bO", {S(24)}},
      {"Alt+Shift+P alone", "\x1bP", {S(25)}},
      {"Alt+Enter is not a key", "\x1b\r", {}},
      {"Alt+Backspace is not a key", "\x1b\x7f", {}},
      {"Alt+! is not a key", "\x1b!", {}},
      {"Alt+e acute is not a key", "\x1b\xc3\xa9", {}},
      {"lone ESC", "\x1b", {C(27)}},
      {"Alt+Esc (two ESC within the timeout) is not a key", "\x1b\x1b", {}},
      {"Alt+Esc, then a key", "\x1b\x1bx", {C('x')}},
      {"Alt+Esc, then a lone ESC", "\x1b\x1b\x1b", {C(27)}},
      // Unknown sequences vanish whole and the next key comes through.
      {"unknown tilde number", "\x1b[99~x", {C('x')}},
      {"unknown CSI with private parameters", "\x1b[?1;2cx", {C('x')}},
      {"unknown SS3", "\x1bO5zx", {C('x')}},
      {"bracketed paste marker", "\x1b[200~x", {C('x')}},
      {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07x", {C('x')}},
      {"OSC ended by ST", "\x1b]0;title\x1b\\x", {C('x')}},
      {"DCS ended by ST", "\x1bP1$r0m\x1b\\x", {C('x')}},
      {"CSI broken by Enter", "\x1b[1;5\r", {C(13)}},
      {"Linux console prefix broken", "\x1b[[\rx", {C(13), C('x')}},
      {"incomplete CSI at the timeout", "\x1b[1;5", {}},
      {"keys around a sequence", "a\x1b[Ab", {C('a'), S(72), C('b')}},
  };
  // clang-format on
  return kRows;
}

class DecoderTable : public testing::TestWithParam<Row> {};

TEST_P(DecoderTable, GivesTheKeysOfTheTable) {
  const Row& row = GetParam();
  EXPECT_EQ(decode_all(row.bytes), row.keys);
}

// Terminal input can arrive in pieces of any size, so a cut must not change the result. The
// comparison is with the whole decoding, not with the table's keys, so a failure here points to
// the splitting alone.
TEST_P(DecoderTable, EverySplitDecodesTheSame) {
  const Row& row = GetParam();
  const std::vector<Key> whole = decode_all(row.bytes);
  // Both pieces are non-empty, and a row of one byte skips the loop. No timeout comes between the
  // pieces, or the ESC of "\x1b[A" cut after its first byte would count as a key of its own.
  for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed(row.bytes.substr(0, cut), keys);
    decoder.feed(row.bytes.substr(cut), keys);
    decoder.timeout(keys);
    EXPECT_EQ(keys, whole) << "split at " << cut;
  }
  // One decoder now stops at every boundary in turn: the seven bytes of "\x1b[15;2~" take seven
  // feeds, where a single cut tests one stop at a time.
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (char c : row.bytes) decoder.feed(std::string(1, c), keys);
  decoder.timeout(keys);
  EXPECT_EQ(keys, whole) << "byte by byte";
}

// No name generator is given, so the tests are numbered by row from 0, and a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Terminals, DecoderTable, testing::ValuesIn(rows()));

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.has_pending());
  decoder.timeout(keys);
  EXPECT_EQ(keys, std::vector<Key>{C(27)});
  EXPECT_FALSE(decoder.has_pending());
}

// No timeout is called here, so the keys must come from feed itself: Enter cannot belong to the
// sequence, which is dropped while Enter is kept.
TEST(KeyDecoder, ByteThatCannotContinueResolvesAtOnce) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed("\x1b[1;5\r", keys);
  EXPECT_EQ(keys, std::vector<Key>{C(13)});
  EXPECT_FALSE(decoder.has_pending());
  // Feed appends to the vector, so the Enter from the first part has to be removed before the next
  // comparison.
  keys.clear();
  decoder.feed("\x1bx", keys);  // Alt+X, no timeout needed
  EXPECT_EQ(keys, std::vector<Key>{S(45)});
  EXPECT_FALSE(decoder.has_pending());
}

// The digits make a number far beyond any integer type, yet none may leak out as a typed
// character, and the final "~" or "P" must still end the sequence without giving a key such as F1.
TEST(KeyDecoder, OverlongSequenceIsSkippedWhole) {
  const std::string digits(100000, '1');
  EXPECT_EQ(decode_all("\x1b[" + digits + "~x"), std::vector<Key>{C('x')});
  EXPECT_EQ(decode_all("\x1bO" + digits + "Px"), std::vector<Key>{C('x')});
}

// The body has no terminator and is exactly as long as the bound. A smaller limit would let a 'z'
// through, and a larger one would swallow the 'x' as well.
TEST(KeyDecoder, UnterminatedStringEndsAtItsBound) {
  const std::string body(KeyDecoder::kMaxString, 'z');
  EXPECT_EQ(decode_all("\x1b]" + body + "x"), std::vector<Key>{C('x')});
}

// A string whose terminator never comes must not eat what is typed after a pause. Keys are
// compared only at the end, which also shows that neither the title nor the timeout gave one.
TEST(KeyDecoder, PauseEndsASkippedString) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed("\x1b]0;title", keys);
  EXPECT_TRUE(decoder.has_pending());
  decoder.timeout(keys);
  decoder.feed("a", keys);
  EXPECT_EQ(keys, std::vector<Key>{C('a')});
}

}  // namespace
}  // namespace velotrak
