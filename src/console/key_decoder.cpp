#include "console/key_decoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/cp437.h"
#include "base/utf8.h"

namespace velotrak {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;

// The keys a terminal sequence can name, before the modifiers are applied.
// clang-format off
enum class Name : std::uint8_t {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del,
  BackTab,
  Char,  // a keypad key in application mode that types a character
};
// clang-format on

// Modifier bits, as in the xterm parameter m = 1 + bits (meta counts as Alt).
constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kAlt = 2;
constexpr std::uint8_t kCtrl = 4;

struct Named {
  Name name;
  std::uint8_t mods = 0;
  std::uint8_t ch = 0;  // Name::Char only
};

Named with_mods(Named n, std::uint8_t mods) {
  n.mods = static_cast<std::uint8_t>(n.mods | mods);
  return n;
}

std::uint8_t mods_of_parameter(int m) {
  const int bits = m - 1;
  std::uint8_t mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & 2) mods |= kAlt;
  if (bits & 4) mods |= kCtrl;
  if (bits & 8) mods |= kAlt;  // meta
  return mods;
}

// ESC [ n ~ and its rxvt forms. F13 to F20 are what rxvt and the Linux
// console send for Shift+F3 to Shift+F10 (Shift+F1 and F2 come as F11, F12).
struct TildeRow {
  int number;
  Named key;
};
// clang-format off
constexpr TildeRow kTildeRows[] = {
    {1, {Name::Home}},       {2, {Name::Ins}},        {3, {Name::Del}},
    {4, {Name::End}},        {5, {Name::PgUp}},       {6, {Name::PgDn}},
    {7, {Name::Home}},       {8, {Name::End}},        {11, {Name::F1}},
    {12, {Name::F2}},        {13, {Name::F3}},        {14, {Name::F4}},
    {15, {Name::F5}},        {17, {Name::F6}},        {18, {Name::F7}},
    {19, {Name::F8}},        {20, {Name::F9}},        {21, {Name::F10}},
    {23, {Name::F11}},       {24, {Name::F12}},       {25, {Name::F3, kShift}},
    {26, {Name::F4, kShift}}, {28, {Name::F5, kShift}}, {29, {Name::F6, kShift}},
    {31, {Name::F7, kShift}}, {32, {Name::F8, kShift}}, {33, {Name::F9, kShift}},
    {34, {Name::F10, kShift}},
};
// clang-format on

// ESC [ X, ESC O X and ESC [ 1 ; m X.
struct LetterRow {
  char letter;
  Named key;
};
// clang-format off
constexpr LetterRow kLetterRows[] = {
    {'A', {Name::Up}},   {'B', {Name::Down}}, {'C', {Name::Right}}, {'D', {Name::Left}},
    {'H', {Name::Home}}, {'F', {Name::End}},  {'P', {Name::F1}},    {'Q', {Name::F2}},
    {'R', {Name::F3}},   {'S', {Name::F4}},   {'Z', {Name::BackTab, kShift}},
};
// clang-format on

// Sequences of one fixed form each.
struct FixedRow {
  const char* bytes;
  Named key;
};
// clang-format off
constexpr FixedRow kFixedRows[] = {
    // Linux console F1 to F5.
    {"\x1b[[A", {Name::F1}}, {"\x1b[[B", {Name::F2}}, {"\x1b[[C", {Name::F3}},
    {"\x1b[[D", {Name::F4}}, {"\x1b[[E", {Name::F5}},
    // rxvt: Shift+arrows and Ctrl+arrows.
    {"\x1b[a", {Name::Up, kShift}}, {"\x1b[b", {Name::Down, kShift}},
    {"\x1b[c", {Name::Right, kShift}}, {"\x1b[d", {Name::Left, kShift}},
    {"\x1bOa", {Name::Up, kCtrl}}, {"\x1bOb", {Name::Down, kCtrl}},
    {"\x1bOc", {Name::Right, kCtrl}}, {"\x1bOd", {Name::Left, kCtrl}},
    // The numeric keypad in application mode.
    {"\x1bOM", {Name::Char, 0, '\r'}}, {"\x1bOX", {Name::Char, 0, '='}},
    {"\x1bOj", {Name::Char, 0, '*'}}, {"\x1bOk", {Name::Char, 0, '+'}},
    {"\x1bOl", {Name::Char, 0, ','}}, {"\x1bOm", {Name::Char, 0, '-'}},
    {"\x1bOn", {Name::Char, 0, '.'}}, {"\x1bOo", {Name::Char, 0, '/'}},
    {"\x1bOp", {Name::Char, 0, '0'}}, {"\x1bOq", {Name::Char, 0, '1'}},
    {"\x1bOr", {Name::Char, 0, '2'}}, {"\x1bOs", {Name::Char, 0, '3'}},
    {"\x1bOt", {Name::Char, 0, '4'}}, {"\x1bOu", {Name::Char, 0, '5'}},
    {"\x1bOv", {Name::Char, 0, '6'}}, {"\x1bOw", {Name::Char, 0, '7'}},
    {"\x1bOx", {Name::Char, 0, '8'}}, {"\x1bOy", {Name::Char, 0, '9'}},
};
// clang-format on

using SequenceTable = std::vector<std::pair<std::string, Named>>;

// Every known sequence with its key, the modifier variants generated from
// the templates above; sorted by bytes for lookup.
SequenceTable build_table() {
  SequenceTable table;
  const std::string csi = "\x1b[";
  const std::string ss3 = "\x1bO";
  for (const TildeRow& row : kTildeRows) {
    const std::string n = std::to_string(row.number);
    table.emplace_back(csi + n + "~", row.key);
    for (int m = 1; m <= 16; ++m) {
      table.emplace_back(csi + n + ";" + std::to_string(m) + "~",
                         with_mods(row.key, mods_of_parameter(m)));
    }
    table.emplace_back(csi + n + "^", with_mods(row.key, kCtrl));
    table.emplace_back(csi + n + "$", with_mods(row.key, kShift));
    table.emplace_back(csi + n + "@", with_mods(row.key, kCtrl | kShift));
  }
  for (const LetterRow& row : kLetterRows) {
    table.emplace_back(csi + row.letter, row.key);
    table.emplace_back(ss3 + row.letter, row.key);
    for (int m = 1; m <= 16; ++m) {
      const std::string mtext = std::to_string(m);
      const Named key = with_mods(row.key, mods_of_parameter(m));
      table.emplace_back(csi + "1;" + mtext + row.letter, key);
      // Older xterm: the modifier right after SS3 (ESC O 2 P for Shift+F1).
      if (m > 1) table.emplace_back(ss3 + mtext + row.letter, key);
    }
  }
  for (const FixedRow& row : kFixedRows) table.emplace_back(row.bytes, row.key);
  std::sort(table.begin(), table.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return table;
}

const SequenceTable& sequence_table() {
  static const SequenceTable table = build_table();
  return table;
}

std::optional<Named> look_up(std::string_view bytes) {
  const SequenceTable& table = sequence_table();
  auto it = std::lower_bound(table.begin(), table.end(), bytes,
                             [](const auto& row, std::string_view b) { return row.first < b; });
  if (it != table.end() && it->first == bytes) return it->second;
  return std::nullopt;
}

// The PC key of a named key with its modifiers, or nothing for a
// combination that the keyboard table does not list. For the function keys
// Alt wins over Ctrl and Ctrl over Shift; Shift does not change the cursor
// keys.
std::optional<Key> resolve(const Named& n) {
  const bool alt = n.mods & kAlt;
  const bool ctrl = n.mods & kCtrl;
  const bool shift = n.mods & kShift;
  const auto index = static_cast<int>(n.name);
  if (n.name <= Name::F10) {
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return Key::scan_code(static_cast<std::uint8_t>(base + index));
  }
  if (n.name <= Name::F12) {
    const int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
    return Key::scan_code(static_cast<std::uint8_t>(base + index - static_cast<int>(Name::F11)));
  }
  struct CursorRow {
    Name name;
    std::uint8_t plain;
    std::uint8_t with_ctrl;  // 0: not in the table
  };
  // clang-format off
  static constexpr CursorRow kCursorRows[] = {
      {Name::Home, scan::kHome, scan::kCtrlHome}, {Name::Up, scan::kUp, 0},
      {Name::PgUp, scan::kPgUp, scan::kCtrlPgUp}, {Name::Left, scan::kLeft, scan::kCtrlLeft},
      {Name::Right, scan::kRight, scan::kCtrlRight}, {Name::End, scan::kEnd, scan::kCtrlEnd},
      {Name::Down, scan::kDown, 0},               {Name::PgDn, scan::kPgDn, scan::kCtrlPgDn},
      {Name::Ins, scan::kIns, 0},                 {Name::Del, scan::kDel, 0},
  };
  // clang-format on
  for (const CursorRow& row : kCursorRows) {
    if (row.name != n.name) continue;
    if (alt) return std::nullopt;
    if (ctrl) {
      if (row.with_ctrl == 0) return std::nullopt;
      return Key::scan_code(row.with_ctrl);
    }
    return Key::scan_code(row.plain);
  }
  if (n.name == Name::BackTab) {
    if (alt || ctrl) return std::nullopt;
    return Key::scan_code(scan::kShiftTab);
  }
  if (n.name == Name::Char) {
    if (alt || ctrl) return std::nullopt;
    return Key::character(n.ch);
  }
  return std::nullopt;
}

// Alt with a letter, a digit, minus or equals: the scan code of that key.
std::optional<Key> alt_key(unsigned char c) {
  struct AltRow {
    const char* keys;
    std::uint8_t first_scan;
  };
  static constexpr AltRow kAltRows[] = {
      {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}, {"1234567890-=", 120}};
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  for (const AltRow& row : kAltRows) {
    const std::string_view keys = row.keys;
    const auto at = keys.find(static_cast<char>(c));
    if (at != std::string_view::npos) {
      return Key::scan_code(static_cast<std::uint8_t>(row.first_scan + at));
    }
  }
  return std::nullopt;
}

// What the bytes at the front of the pending ones come to.
struct Step {
  enum Kind {
    NeedMore,      // they could still become a longer sequence
    Done,          // `used` bytes decided: `key` if it has one, else dropped
    SkipSequence,  // `used` bytes start a control sequence too long to hold
    SkipString,    // `used` bytes start a terminal string (OSC, DCS)
  } kind = NeedMore;
  std::size_t used = 0;
  std::optional<Key> key;
};

Step need_more() { return {}; }
Step done(std::size_t used, std::optional<Key> key = std::nullopt) {
  return {Step::Done, used, key};
}

bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool is_parameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }

unsigned char at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

std::optional<Key> key_of_sequence(std::string_view bytes, std::uint8_t extra_mods) {
  const std::optional<Named> named = look_up(bytes);
  if (!named) return std::nullopt;
  return resolve(with_mods(*named, extra_mods));
}

// A plain byte or a UTF-8 character.
Step decode_plain(std::string_view s, bool at_end) {
  const unsigned char b = at(s, 0);
  if (b == 0) return done(1, Key::scan_code(scan::kCtrl2));
  if (b == 0x7F) return done(1, Key::character(8));  // DEL is Backspace
  if (b < 0x80) return done(1, Key::character(b));
  const Utf8Sequence sequence = read_utf8(s);
  if (sequence.kind == Utf8Sequence::Kind::cut) return at_end ? done(s.size()) : need_more();
  if (sequence.kind == Utf8Sequence::Kind::invalid) return done(sequence.length);
  const std::size_t length = sequence.length;
  const char32_t code_point = sequence.code_point;
  const std::optional<std::uint8_t> byte = unicode_to_cp437(code_point);
  // A glyph that stands for a control byte (a pasted arrow or note) is not
  // taken as that control key: pasted text must never act as Enter, Esc or
  // another editing key. Those bytes are typed with their Ctrl keys.
  if (!byte || *byte < 0x20 || *byte == 253) return done(length);
  return done(length, Key::character(*byte));
}

// ESC [ ..., with `extra_mods` for an Alt prefix (ESC ESC [ ...).
Step decode_csi(std::string_view s, bool at_end, std::uint8_t extra_mods) {
  if (s.size() == 2) return at_end ? done(2) : need_more();
  if (at(s, 2) == '[') {  // Linux console: ESC [ [ A to E
    if (s.size() == 3) return at_end ? done(3) : need_more();
    if (!is_final(at(s, 3))) return done(3);
    return done(4, key_of_sequence(s.substr(0, 4), extra_mods));
  }
  std::size_t i = 2;
  // rxvt ends its modifier forms with '$', which is otherwise an
  // intermediate byte; as key input it is always the last byte.
  while (i < s.size() &&
         (is_parameter(at(s, i)) || (is_intermediate(at(s, i)) && at(s, i) != '$'))) {
    ++i;
    if (i > KeyDecoder::kMaxSequence) return {Step::SkipSequence, i, std::nullopt};
  }
  if (i == s.size()) return at_end ? done(i) : need_more();
  const unsigned char c = at(s, i);
  if (is_final(c) || c == '$') return done(i + 1, key_of_sequence(s.substr(0, i + 1), extra_mods));
  return done(i);  // a byte that cannot continue the sequence starts afresh
}

// ESC O ..., which is also Alt+Shift+O when nothing of a sequence follows.
Step decode_ss3(std::string_view s, bool at_end, std::uint8_t extra_mods) {
  if (s.size() == 2) return at_end ? done(2, alt_key('O')) : need_more();
  std::size_t i = 2;
  while (i < s.size() && is_parameter(at(s, i))) {
    ++i;
    if (i > KeyDecoder::kMaxSequence) return {Step::SkipSequence, i, std::nullopt};
  }
  if (i == s.size()) return at_end ? done(i) : need_more();
  const unsigned char c = at(s, i);
  if (is_final(c)) return done(i + 1, key_of_sequence(s.substr(0, i + 1), extra_mods));
  if (i == 2) return done(2, alt_key('O'));
  return done(i);
}

Step decode(std::string_view s, bool at_end) {
  if (at(s, 0) != kEsc) return decode_plain(s, at_end);
  if (s.size() == 1) return at_end ? done(1, Key::character(kEsc)) : need_more();
  const unsigned char c = at(s, 1);
  switch (c) {
    case '[':
      return decode_csi(s, at_end, 0);
    case 'O':
      return decode_ss3(s, at_end, 0);
    case ']':
    case 'P':
      // OSC and DCS strings (terminal replies) run to BEL or ESC \. Alone,
      // ESC P is Alt+Shift+P and ESC ] is Alt+], which the table lacks.
      if (s.size() == 2) {
        if (!at_end) return need_more();
        return done(2, c == 'P' ? alt_key('P') : std::nullopt);
      }
      return {Step::SkipString, 2, std::nullopt};
    case kEsc: {
      // ESC ESC [ ... is the key of the sequence with Alt (rxvt's meta
      // prefix). Otherwise the two bytes, which came within the ESC timeout
      // of each other, are Alt+Esc: a key the keyboard table does not list,
      // dropped whole (two Esc presses further apart are resolved one by one
      // by the timeout).
      if (s.size() == 2) return at_end ? done(2) : need_more();
      const unsigned char next = at(s, 2);
      if (next != '[' && next != 'O') return done(2);
      Step inner = next == '[' ? decode_csi(s.substr(1), at_end, kAlt)
                               : decode_ss3(s.substr(1), at_end, kAlt);
      if (inner.kind != Step::NeedMore) ++inner.used;
      return inner;
    }
    default: {
      // ESC and a key: that key with Alt.
      Step inner = decode_plain(s.substr(1), at_end);
      if (inner.kind == Step::NeedMore) return inner;
      return done(inner.used + 1, c < 0x80 ? alt_key(c) : std::nullopt);
    }
  }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
  for (char byte : bytes) push_byte(static_cast<unsigned char>(byte), out);
}

void KeyDecoder::push_byte(unsigned char byte, std::vector<Key>& out) {
  if (skip_ == Skip::Sequence) {
    if (is_parameter(byte) || is_intermediate(byte)) return;
    skip_ = Skip::None;
    if (is_final(byte)) return;
    // Any other byte ends the sequence and is a key of its own.
  } else if (skip_ == Skip::String) {
    if (string_escape_) {
      string_escape_ = false;
      skip_ = Skip::None;
      if (byte == '\\') return;  // ST
      // ESC and another byte: the string ended without ST; decode the byte.
    } else if (byte == kBel) {
      skip_ = Skip::None;
      return;
    } else if (byte == kEsc) {
      string_escape_ = true;
      return;
    } else if (++skipped_ <= kMaxString) {
      return;
    } else {
      skip_ = Skip::None;  // no terminator in sight: back to keys
    }
  }
  pending_.push_back(static_cast<char>(byte));
  drain(out, false);
}

void KeyDecoder::drain(std::vector<Key>& out, bool at_end) {
  while (!pending_.empty()) {
    const Step step = decode(pending_, at_end);
    if (step.kind == Step::NeedMore) return;
    if (step.kind == Step::Done) {
      if (step.key) out.push_back(*step.key);
      pending_.erase(0, step.used);
      continue;
    }
    // The rest is skipped unstored; bytes already held after the start of
    // the skip go through the skipping too.
    const std::string rest = pending_.substr(step.used);
    pending_.clear();
    skip_ = step.kind == Step::SkipString ? Skip::String : Skip::Sequence;
    skipped_ = 0;
    string_escape_ = false;
    for (char byte : rest) push_byte(static_cast<unsigned char>(byte), out);
    return;
  }
}

void KeyDecoder::timeout(std::vector<Key>& out) {
  // A pause ends any sequence or string being skipped: the terminal sends
  // each of them in one go.
  skip_ = Skip::None;
  string_escape_ = false;
  drain(out, true);
  pending_.clear();
}

}  // namespace velotrak
