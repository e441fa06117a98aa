/*
 * Parses the garage text into entries and errors, and turns an entry back into a line. A line is
 * taken apart from the left, date, bike and part, and what remains is split into a description and
 * an interval found at its end. Errors travel back as strings in a variant, so one bad line does
 * not stop the rest. Writing relies on reading: garage_line_text parses its own result to see
 * whether the description needs quotes.
 */
#include "tools/garage/garage_file.h"

#include <array>
#include <charconv>
#include <cmath>

#include "data/file_names.h"
#include "tools/reports/ride_date.h"

namespace velotrak {

namespace {

struct UnitName {
  std::string_view text;
  IntervalUnit unit;
};

// The units as the garage writes them, then the other spellings read.
constexpr std::array<UnitName, 11> kUnitNames = {{{"km", IntervalUnit::km},
                                                  {"mi", IntervalUnit::mi},
                                                  {"h", IntervalUnit::hours},
                                                  {"days", IntervalUnit::days},
                                                  {"weeks", IntervalUnit::weeks},
                                                  {"months", IntervalUnit::months},
                                                  {"years", IntervalUnit::years},
                                                  {"day", IntervalUnit::days},
                                                  {"week", IntervalUnit::weeks},
                                                  {"month", IntervalUnit::months},
                                                  {"year", IntervalUnit::years}}};

constexpr std::string_view kUnitList = "km, mi, h, days, weeks, months, years";
constexpr std::string_view kIntervalForm = "an interval reads 'every N UNIT' (every 3000 km)";

// A carriage return is not a blank here; read_garage_line takes it off the end of the line itself.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters stay as
// they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

// The word at the start of `text` (after blanks), which is moved past it.
std::string_view take_word(std::string_view& text) {
  // Gives an empty word when nothing is left. The views point into the caller's text, which must
  // outlive them.
  text = trimmed(text);
  std::size_t end = 0;
  while (end < text.size() && !is_blank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// The words of `text`, with where each starts.
struct Word {
  std::string_view text;
  // Counted from the start of the text given to words_of, so it can cut that same text.
  std::size_t at = 0;
};
std::vector<Word> words_of(std::string_view text) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_blank(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    words.push_back({text.substr(start, i - start), start});
  }
  return words;
}

bool is_every(std::string_view word) { return equal_ignoring_case(word, "every"); }

// A positive number: digits, maybe grouped by commas in threes ("3,000"),
// maybe with a decimal part.
std::optional<double> read_amount(std::string_view text) {
  // "3,000" counts one digit, starts again at the comma, counts three and gives 3000. "1,00" fails
  // at the end with two digits after the comma, and "1234,000" fails at the comma because four
  // digits stand before it.
  std::string plain;
  std::size_t digits_since_comma = 0;
  bool grouped = false, in_fraction = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      plain += c;
      ++digits_since_comma;
    } else if (c == ',' && !in_fraction && !plain.empty() &&
               (!grouped || digits_since_comma == 3)) {
      if (!grouped && digits_since_comma > 3) return std::nullopt;
      grouped = true;
      digits_since_comma = 0;
    } else if (c == '.' && !in_fraction && !plain.empty()) {
      if (grouped && digits_since_comma != 3) return std::nullopt;
      in_fraction = true;
      // The last group was complete, so the check at the end must not count the decimals as a
      // group: "1,234.5" is read as 1234.5.
      grouped = false;
      plain += c;
    } else {
      return std::nullopt;
    }
  }
  // Refuses empty text, a trailing point as in "5." and an unfinished group as in "3,".
  if (plain.empty() || plain.back() == '.' || (grouped && digits_since_comma != 3))
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // The whole text must be used up, and the comparison is written so that 0 is refused too.
  if (error != std::errc() || end != plain.data() + plain.size() || !(value > 0))
    return std::nullopt;
  return value;
}

bool is_calendar(IntervalUnit unit) {
  return unit == IntervalUnit::days || unit == IntervalUnit::weeks ||
         unit == IntervalUnit::months || unit == IntervalUnit::years;
}

// What follows the part: what it is and the interval.
struct PartText {
  std::string what;
  std::optional<ServiceInterval> every;
};

// Looks for the interval in the last three words only, so an "every" further to the front stays
// part of the description.
std::variant<PartText, std::string> read_interval_words(std::string_view what,
                                                        const std::vector<Word>& words) {
  PartText part;
  part.what = std::string(what);
  if (words.empty()) return part;
  const std::size_t n = words.size();
  if (n >= 3 && is_every(words[n - 3].text)) {
    const auto interval = read_interval(words[n - 2].text, words[n - 1].text);
    if (const auto* why = std::get_if<std::string>(&interval)) return *why;
    part.every = std::get<ServiceInterval>(interval);
    return part;
  }
  // "every" as the last word or the one before it is taken for an unfinished interval and refused,
  // rather than slipping into the description unnoticed.
  if (is_every(words[n - 1].text) || (n >= 2 && is_every(words[n - 2].text))) {
    return std::string(kIntervalForm);
  }
  return part;
}

// The rest of a line after its part.
std::variant<PartText, std::string> read_part_text(std::string_view rest) {
  rest = trimmed(rest);
  if (rest.starts_with('"')) {
    // The next double quote ends the text. There is no escape, so a quoted description cannot hold
    // one.
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos)
      return std::string("the text in double quotes is not closed");
    const std::string_view what = rest.substr(1, close - 1);
    const std::string_view after = trimmed(rest.substr(close + 1));
    const std::vector<Word> words = words_of(after);
    // Either nothing follows or exactly three words starting with "every", so read_interval_words
    // below finds an interval whenever there are words.
    if (!words.empty() && (words.size() != 3 || !is_every(words[0].text))) {
      return std::string("after the text in double quotes only an interval may follow: ") +
             std::string(kIntervalForm);
    }
    auto part = read_interval_words(what, words);
    return part;
  }
  const std::vector<Word> words = words_of(rest);
  const std::size_t n = words.size();
  // Must match the test in read_interval_words, which reports the interval but cannot cut it off.
  // In "new chain every 3000 km" the "every" starts at 10, so the first 10 characters, trimmed,
  // leave "new chain".
  const bool interval = n >= 3 && is_every(words[n - 3].text);
  const std::string_view what = interval ? trimmed(rest.substr(0, words[n - 3].at)) : rest;
  return read_interval_words(what, words);
}

}  // namespace

// The first match wins, so the spelling to be written must stand before the others in the table:
// days gives "days", not "day".
std::string_view interval_unit_text(IntervalUnit unit) {
  for (const UnitName& name : kUnitNames) {
    if (name.unit == unit) return name.text;
  }
  return "";
}

std::string interval_text(const ServiceInterval& interval) {
  char number[64];
  // Fixed format keeps out exponents, which read_amount would refuse: 3000 is written "3000", and
  // 12.5 stays "12.5".
  const auto [end, error] =
      std::to_chars(number, number + sizeof number, interval.amount, std::chars_format::fixed);
  std::string text = "every ";
  text.append(number, error == std::errc() ? end : number);
  // Of the spellings written, only the calendar units end in s, so "km", "mi" and "h" are left
  // alone.
  std::string_view unit = interval_unit_text(interval.unit);
  // "every 1 month", "every 6 months".
  if (interval.amount == 1 && unit.ends_with('s')) unit.remove_suffix(1);
  text += ' ';
  text += unit;
  return text;
}

std::variant<ServiceInterval, std::string> read_interval(std::string_view amount,
                                                         std::string_view unit) {
  // Units are matched without regard to case, but the messages quote the word as it was typed.
  const std::string unit_name = lowered(unit);
  const UnitName* found = nullptr;
  for (const UnitName& name : kUnitNames) {
    if (name.text == unit_name) found = &name;
  }
  if (found == nullptr) {
    return "unknown unit '" + std::string(unit) + "' (" + std::string(kUnitList) + ")";
  }
  const std::optional<double> value = read_amount(amount);
  if (!value) return "the interval '" + std::string(amount) + "' is no number above 0";
  // Calendar units take whole amounts up to 100000, while distances and hours may have a fraction:
  // "1.5 h" passes and "1.5 months" does not.
  if (is_calendar(found->unit) && (*value != std::floor(*value) || *value > 100000)) {
    return "the interval '" + std::string(amount) + " " + std::string(unit) +
           "' is no whole number of " + std::string(interval_unit_text(found->unit));
  }
  return ServiceInterval{*value, found->unit};
}

bool is_part_name(std::string_view part) {
  if (part.empty()) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(part.front())) return false;
  for (const char c : part) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
  }
  return true;
}

GarageLine read_garage_line(std::string_view text, DateOrder order) {
  if (text.ends_with('\r')) text.remove_suffix(1);
  std::string_view rest = trimmed(text);
  if (rest.empty() || rest.starts_with('#')) return std::monostate{};
  const std::string_view date_word = take_word(rest);
  const std::string_view bike = take_word(rest);
  const std::string_view part = take_word(rest);
  // take_word gives empty words once the line is used up, so testing the last of the three catches
  // a missing date or bike too.
  if (part.empty()) return std::string("a line needs a date, a bike and a part");
  const std::optional<CalendarDate> date = read_ride_date(date_word, order);
  if (!date) return "the date '" + std::string(date_word) + "' cannot be read (YYYY-MM-DD)";
  if (!is_part_name(part)) {
    return "the part '" + std::string(part) +
           "' is no word (a letter, then letters, digits, '-', '_')";
  }
  auto part_text = read_part_text(rest);
  if (auto* why = std::get_if<std::string>(&part_text)) return std::move(*why);
  PartText& read = std::get<PartText>(part_text);
  // The part is lowered so that Chain and chain are one part; the bike keeps its spelling.
  return GarageEntry{0, *date, std::string(bike), lowered(part), std::move(read.what), read.every};
}

GarageReading read_garage(std::string_view text, DateOrder order) {
  GarageReading reading;
  std::uint64_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // Without a line feed the rest of the text is the last line, and clearing it ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Blank lines and comments are counted too, so that the numbers agree with those in an editor.
    ++number;
    GarageLine read = read_garage_line(line, order);
    if (auto* entry = std::get_if<GarageEntry>(&read)) {
      entry->line = number;
      reading.entries.push_back(std::move(*entry));
    } else if (auto* why = std::get_if<std::string>(&read)) {
      reading.errors.push_back({number, std::move(*why)});
    }
  }
  return reading;
}

// Gives nothing for an entry that could not be read back as it is; a blank in the bike, for one,
// would push its second half into the part.
std::optional<std::string> garage_line_text(const GarageEntry& entry) {
  if (entry.bike.empty() || entry.bike.find_first_of(" \t\r\n") != std::string::npos ||
      entry.bike.starts_with('#') || !is_part_name(entry.part) ||
      entry.what.find_first_of("\r\n") != std::string::npos) {
    return std::nullopt;
  }
  std::string line = iso_date_text(entry.date) + " " + entry.bike + " " + entry.part;
  if (!entry.what.empty()) {
    const std::string plain = line + " " + entry.what;
    const GarageLine read = read_garage_line(plain, DateOrder::month_first);
    const auto* back = std::get_if<GarageEntry>(&read);
    // A description is written bare only if it reads back unchanged and without an interval.
    // "cleaned every 2 weeks" would turn into an interval, so it goes into quotes. If it needs
    // quotes but holds one itself, there is no way to write it.
    if (back != nullptr && back->what == entry.what && !back->every) {
      line = plain;
    } else if (entry.what.find('"') == std::string::npos) {
      line += " \"" + entry.what + "\"";
    } else {
      return std::nullopt;
    }
  }
  // Comes last because the reader looks for it in the last three words, and after a closing quote
  // nothing else may follow.
  if (entry.every) line += " " + interval_text(*entry.every);
  return line + "\n";
}

// Keeps the slash, so that a file name can be put straight after it: "rides/a.txt" gives "rides/",
// and "a.txt" gives an empty text.
std::string_view folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string garage_path(const RiderSettings& settings, std::string_view first_file) {
  // The setting wins over the folder of the first file and is used as it stands.
  if (settings.garage) return *settings.garage;
  return std::string(folder_of(first_file)) + "Garage.txt";
}

}  // namespace velotrak
