// Options C and T through a real terminal: the listing and the prompts,
// which file a typed name reaches or creates, the count and its report,
// and the names that end the program with a report.

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "harness/velotrak_screens.h"
#include "ride_fixtures.h"

namespace velotrak::e2e {
namespace {

namespace fs = std::filesystem;

const char kRide[] = "\"03-07-1991\",31.5,1204.7,22.25,14.6,1.5,\"windy\"\r\n";

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// Every path under the session's directory with its bytes ("<dir>" for a
// directory): what the program left there.
std::map<std::string, std::string> directory_contents(const TerminalSession& s) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(s.dir().path())) {
    const std::string name = fs::relative(entry.path(), s.dir().path()).string();
    contents[name] = entry.is_directory() ? "<dir>" : s.dir().read_file(name).value_or("?");
  }
  return contents;
}

// The 18-column field of a listed entry: the name up to its first "." cut
// at 8, the rest from there cut at 4, then the mark of a writable directory.
std::string listing_field(const fs::path& dir, const std::string& name) {
  const std::size_t dot = name.find('.');
  std::string base = name.substr(0, std::min(dot, name.size()));
  std::string rest = dot == std::string::npos ? "" : name.substr(dot);
  base.resize(std::min<std::size_t>(base.size(), 8));
  rest.resize(std::min<std::size_t>(rest.size(), 4));
  const fs::path full = dir / name;
  const bool writable_dir = fs::is_directory(full) && ::access(full.c_str(), W_OK) == 0;
  return base + spaces(8 - base.size()) + rest + spaces(4 - rest.size()) +
         (writable_dir ? "<DIR> " : spaces(6));
}

// The listed fields of a directory in the order the system returns them.
std::vector<std::string> listing_fields(const fs::path& dir) {
  std::vector<std::string> fields;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return fields;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name[0] == '.' && name != "." && name != "..") continue;
    fields.push_back(listing_field(dir, name));
  }
  ::closedir(d);
  return fields;
}

// A row that holds text anywhere, searched from the top; 0 when none.
int row_holding(const TerminalSession& s, const std::string& text) {
  for (int row = 1; row <= s.rows(); ++row) {
    if (s.row_text(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

class ChangeCountTest : public VelotrakTest {
 protected:
  // Waits until the prompt stands with the cursor shown right behind it
  // (the cursor comes last in a frame).
  ::testing::AssertionResult wait_for_prompt(int row, const std::string& prompt) {
    auto shown = s.wait_until(
        [&] {
          return s.text(row, 1, static_cast<int>(prompt.size())) == prompt &&
                 s.cursor_is(row, static_cast<int>(prompt.size()) + 1);
        },
        kDefaultTimeout, "prompt \"" + prompt + "\" on row " + std::to_string(row));
    if (!shown) return shown << "\n" << s.dump();
    return shown;
  }

  // Waits for "Filename:" at the bottom of option C's screen and returns its row.
  int wait_for_filename_prompt() {
    int row = 0;
    EXPECT_TRUE(s.wait_until(
        [&] {
          row = row_starting_with(s, "Filename:");
          return row > 0 && s.cursor_is(row, 10);
        },
        kDefaultTimeout, "the Filename: prompt"))
        << s.dump();
    return row;
  }

  // The header band drawn next, here by the help screen, shows the name;
  // the menu keeps the band the option drew before the name was typed.
  ::testing::AssertionResult next_header_shows(const std::string& name) {
    s.send("h");
    if (auto help = s.wait_for([&] { return help_shown(s); }); !help) return help;
    auto shown = header_shown(s, name);
    s.send(" ");
    if (auto menu = wait_for_menu(); !menu) return menu;
    return shown;
  }

  // Runs option C with the typed name and waits for the menu again.
  void change_to(const std::string& typed) {
    s.send("c");
    ASSERT_GT(wait_for_filename_prompt(), 0);
    s.send(typed + "\r");
    ASSERT_TRUE(wait_for_menu()) << s.dump();
  }

  // The message of the fatal error report, after which the program waits
  // at the closing prompt; ends the run with a key and checks status 1.
  std::string fatal_report() {
    const std::string message = wait_for_report_message(s);
    if (message.empty()) ADD_FAILURE() << "no report line\n" << s.dump();
    s.send("k");
    EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1)) << s.dump();
    return message;
  }
};

TEST_F(ChangeCountTest, ChangeScreenListsTheDirectoryAndAsksForTheName) {
  s.dir().write_file("rides.dat", kRide);
  start_at_menu();
  s.send("C");
  // ".", "..", RideInfo.dat and rides.dat: four fields fill row 11, so an
  // empty line stands before the free space.
  ASSERT_EQ(wait_for_filename_prompt(), 18);
  EXPECT_TRUE(header_shown(s));
  EXPECT_TRUE(s.row_is(5, ""));
  EXPECT_TRUE(
      s.row_is(6, "Use this option to create a new Bike database file or open an existing one."));
  EXPECT_TRUE(s.row_is(7, ""));
  EXPECT_TRUE(s.row_is(8, "The current directory contains the following files:"));
  EXPECT_TRUE(s.row_is(9, ""));
  EXPECT_TRUE(s.row_is(10, fs::canonical(s.dir().path()).string()));
  const std::vector<std::string> fields = listing_fields(s.dir().path());
  ASSERT_EQ(fields.size(), 4u);
  std::string row11;
  for (const std::string& f : fields) row11 += f;
  EXPECT_TRUE(s.row_is(11, row11));
  EXPECT_NE(row11.find("rides   .dat      "), std::string::npos) << row11;
  EXPECT_NE(row11.find("RideInfo.dat      "), std::string::npos) << row11;
  EXPECT_TRUE(s.row_is(12, ""));
  EXPECT_TRUE(std::regex_match(s.row_text(13), std::regex(" [0-9]+ Bytes free *"))) << s.dump();
  EXPECT_TRUE(s.row_is(14, ""));
  EXPECT_TRUE(s.row_is(15, "What Bike data file would you like to work with?"));
  EXPECT_TRUE(s.row_is(16, "(Press enter for default database file Rideinfo.dat)"));
  EXPECT_TRUE(s.row_is(17, ""));
  EXPECT_TRUE(s.row_is(18, "Filename:"));
  for (int row = 19; row <= 25; ++row) EXPECT_TRUE(s.row_is(row, ""));
  for (auto [row, col] : {std::pair{6, 1}, {6, 75}, {10, 1}, {11, 1}, {13, 2}, {18, 1}}) {
    EXPECT_EQ(s.cell(row, col).fg, 7) << row << "," << col;
  }
  EXPECT_TRUE(s.cursor_visible());

  s.send("rides.dat");
  ASSERT_TRUE(s.wait_for_text(18, "Filename:rides.dat", 1));
  s.send("\r");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_TRUE(header_shown(s)) << "the band drawn before the name was typed";
  EXPECT_TRUE(next_header_shows("RIDES.DAT"));
  // The existing file is reached whatever its case: nothing new, nothing changed.
  EXPECT_EQ(directory_contents(s),
            (std::map<std::string, std::string>{{"RideInfo.dat", ""}, {"rides.dat", kRide}}));
}

TEST_F(ChangeCountTest, LongListingScrollsUnderTheHeader) {
  for (int i = 0; i < 100; ++i) {
    std::string name = std::to_string(i);
    name.insert(0, 1, 'F');
    name.append(".DAT");
    s.dir().write_file(name, "");
  }
  start_at_menu();
  s.send("C");
  // 103 entries make 26 lines; with the texts around them they pass the
  // bottom of the work area, which scrolls without waiting for a key.
  ASSERT_EQ(wait_for_filename_prompt(), 25);
  EXPECT_TRUE(header_shown(s));
  EXPECT_TRUE(s.row_is(24, ""));
  EXPECT_TRUE(s.row_is(23, "(Press enter for default database file Rideinfo.dat)"));
  EXPECT_TRUE(s.row_is(22, "What Bike data file would you like to work with?"));
  EXPECT_TRUE(s.row_is(21, ""));
  EXPECT_TRUE(std::regex_match(s.row_text(20), std::regex(" [0-9]+ Bytes free *"))) << s.dump();
  // 103 = 25 * 4 + 3: the last line holds three fields.
  const std::vector<std::string> fields = listing_fields(s.dir().path());
  ASSERT_EQ(fields.size(), 103u);
  EXPECT_TRUE(s.row_is(19, fields[100] + fields[101] + fields[102]));
  EXPECT_TRUE(s.row_is(18, fields[96] + fields[97] + fields[98] + fields[99]));
  s.send("\r");
  ASSERT_TRUE(wait_for_menu());
}

struct ChangeCase {
  const char* name;
  std::map<std::string, std::string> before;  // written before the start
  bool remove_default = false;                // RideInfo.dat removed at the menu
  std::string typed;
  std::string header;
  std::map<std::string, std::string> after;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangeFile : public ChangeCountTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeFile, ReachesOrCreatesTheNamedFile) {
  const ChangeCase& c = GetParam();
  for (const auto& [name, bytes] : c.before) {
    fs::create_directories((s.dir() / name).parent_path());
    s.dir().write_file(name, bytes);
  }
  start_at_menu();
  if (c.remove_default) fs::remove(s.dir() / "RideInfo.dat");
  change_to(c.typed);
  EXPECT_TRUE(next_header_shows(c.header));
  EXPECT_EQ(directory_contents(s), c.after);
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ChangeFile,
    // clang-format off
    ::testing::Values(
        ChangeCase{"EnterAloneCreatesRideinfo", {}, true, "", "Rideinfo.dat", {{"Rideinfo.dat", ""}}},
        ChangeCase{"EnterAloneReachesRideInfo",
                   {{"RideInfo.dat", kRide}}, false, "", "Rideinfo.dat", {{"RideInfo.dat", kRide}}},
        ChangeCase{"NewNameUpperCased",
                   {}, false, "bike.91", "BIKE.91", {{"RideInfo.dat", ""}, {"BIKE.91", ""}}},
        ChangeCase{"QuotedBlanksAroundAreTrimmed",
                   {}, false, "\"  bike.91  \"", "BIKE.91", {{"RideInfo.dat", ""}, {"BIKE.91", ""}}},
        ChangeCase{"ExistingLowerCaseName",
                   {{"rides.dat", kRide}}, false, "rides.dat", "RIDES.DAT",
                   {{"RideInfo.dat", ""}, {"rides.dat", kRide}}},
        ChangeCase{"InSubdirectory",
                   {{"old/y.dat", kRide}}, false, "OLD\\Y.DAT", "OLD\\Y.DAT",
                   {{"RideInfo.dat", ""}, {"old", "<dir>"}, {"old/y.dat", kRide}}}),
    [](const ::testing::TestParamInfo<ChangeCase>& case_info) { return std::string(case_info.param.name); });
// clang-format on

TEST_F(ChangeCountTest, RidesAddedAfterChangeGoToTheNewFile) {
  start_at_menu();
  change_to("bike.91");
  s.send("A");
  // clang-format off
  const std::pair<const char*, const char*> entries[] = {
      {"Date of Ride:? ", "6-12-91"}, {"Maximum Speed:? ", "25.5"}, {"Odometer Reading:? ", "1234.5"},
      {"Trip Distance:? ", "20.25"},  {"Average Speed:? ", "12.5"}, {"Time:? ", "1.5"},
      {"Comments:? ", "Sunny"}};
  // clang-format on
  for (const auto& entry : entries) {
    // Not a structured binding: clang 14 cannot capture one in a lambda.
    const char* prompt = entry.first;
    const char* typed = entry.second;
    ASSERT_TRUE(s.wait_until([&] { return row_holding(s, prompt) > 0; }, kDefaultTimeout, prompt))
        << s.dump();
    s.send(std::string(typed) + "\r");
  }
  const std::string& line = kSunnyRide;
  ASSERT_TRUE(s.wait_until([&] { return s.dir().read_file("BIKE.91") == line; }, kDefaultTimeout,
                           "the ride in BIKE.91"));
  ASSERT_TRUE(wait_for_prompt(8, "Date of Ride:? "));
  s.send("END\r");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_TRUE(header_shown(s, "BIKE.91"));  // drawn by A
  EXPECT_EQ(directory_contents(s),
            (std::map<std::string, std::string>{{"RideInfo.dat", ""}, {"BIKE.91", line}}));
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

struct CountCase {
  const char* name;
  std::string file_name;
  std::string bytes;
  std::string typed;
  std::string shown;  // the name as the report and the header show it
  int count;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountRides : public ChangeCountTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountRides, ReportsTheCountAndMakesTheFileCurrent) {
  const CountCase& c = GetParam();
  s.dir().write_file(c.file_name, c.bytes);
  const auto before = [&] {
    auto contents = directory_contents(s);
    contents.emplace("RideInfo.dat", "");  // created at the start when missing
    return contents;
  }();
  start_at_menu();
  s.send("t");
  ASSERT_TRUE(wait_for_prompt(10, "Enter the name of the file:? "));
  EXPECT_TRUE(screen_is(s, "count_prompt"));

  s.send(c.typed + "\r");
  // The pause hides the cursor, which comes last in its frame.
  ASSERT_TRUE(s.wait_until(
      [&] { return s.text(8, 1, 28) == "Press any key to continue..." && !s.cursor_visible(); },
      kDefaultTimeout, "the count and its pause"));
  // The header is the band drawn before the name was typed; the count in
  // its display form, a blank, the digits and a blank.
  EXPECT_TRUE(screen_is(s, std::string("count_report_") + c.name));
  EXPECT_EQ(s.cell(5, 1).fg, 7);
  EXPECT_TRUE(s.running());

  s.send(" ");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_TRUE(next_header_shows(c.shown));
  EXPECT_EQ(directory_contents(s), before);
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CountRides,
    // clang-format off
    ::testing::Values(
        CountCase{"ThreeRides", "three.dat",
                  std::string(kRide) + kRide + "\"x\",1,2,3,4,5,\"y\"\r\n", "three.dat", "THREE.DAT",
                  3},
        CountCase{"EmptyFile", "EMPTY.DAT", "", "empty.dat", "EMPTY.DAT", 0},
        CountCase{"EnterAloneCountsRideInfo", "RideInfo.dat", std::string(kRide) + kRide, "",
                  "Rideinfo.dat", 2},
        // The data ends at 0x1A; a last line without its line end counts.
        CountCase{"EndMarkAndLastLineWithoutEnd", "MARK.DAT",
                  std::string(kRide) + "last line\x1a" + kRide, "mark.dat", "MARK.DAT", 2}),
    [](const ::testing::TestParamInfo<CountCase>& case_info) { return std::string(case_info.param.name); });
// clang-format on

TEST_F(ChangeCountTest, CountedFileIsUsedByTheNextOption) {
  s.dir().write_file("other.dat", kRide);
  start_at_menu();
  s.send("T");
  ASSERT_TRUE(wait_for_prompt(10, "Enter the name of the file:? "));
  s.send("other.dat\r");
  ASSERT_TRUE(s.wait_for_text(8, "Press any key to continue...", 1));
  s.send(" ");
  ASSERT_TRUE(wait_for_menu());
  // Viewing now shows the ride of other.dat, not the empty RideInfo.dat.
  s.send("V");
  ASSERT_TRUE(s.wait_until([&] { return row_holding(s, "03-07-1991") > 0; }, kDefaultTimeout,
                           "the ride of other.dat"))
      << s.dump();
  EXPECT_TRUE(header_shown(s, "OTHER.DAT"));
}

struct BadName {
  const char* name;
  char option;
  std::string typed;
  std::string message;
};

void PrintTo(const BadName& b, std::ostream* os) { *os << b.name; }

class BadNameEnds : public ChangeCountTest, public ::testing::WithParamInterface<BadName> {};

TEST_P(BadNameEnds, WithTheReportAndNothingCreated) {
  const BadName& b = GetParam();
  fs::create_directory(s.dir() / "sub");
  start_at_menu();
  s.send(std::string(1, b.option));
  if (b.option == 'C') {
    ASSERT_GT(wait_for_filename_prompt(), 0);
  } else {
    ASSERT_TRUE(wait_for_prompt(10, "Enter the name of the file:? "));
  }
  s.send(b.typed + "\r");
  EXPECT_EQ(fatal_report(), b.message);
  EXPECT_EQ(directory_contents(s),
            (std::map<std::string, std::string>{{"RideInfo.dat", ""}, {"sub", "<dir>"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, BadNameEnds,
    ::testing::Values(BadName{"ChangeLessThan", 'C', "a<b", "Bad file name"},
                      BadName{"ChangeStar", 'C', "a*b", "Bad file name"},
                      BadName{"ChangeQuotedPlus", 'C', "\"a+b\"", "Bad file name"},
                      BadName{"ChangeSecondDot", 'C', "a.b.c", "Bad file name"},
                      BadName{"CountQuestionMark", 'T', "a?b", "Bad file name"},
                      BadName{"ChangeQuotedBlanks", 'C', "\"   \"", "Bad file name or number"},
                      BadName{"CountQuotedBlanks", 'T', "\"   \"", "Bad file name or number"},
                      BadName{"ChangeDirectory", 'C', "sub", "Path/File access error"},
                      BadName{"CountDirectory", 'T', "SUB", "Path/File access error"},
                      BadName{"ChangeMissingDirectory", 'C', "nodir/x.dat", "Path not found"},
                      BadName{"CountMissingFile", 'T', "nofile.dat", "File not found"},
                      BadName{"CountMissingDirectory", 'T', "nodir/x.dat", "Path not found"}),
    [](const ::testing::TestParamInfo<BadName>& case_info) {
      return std::string(case_info.param.name);
    });

// The line editor keeps 255 bytes of the 300 typed: the name is what the
// rider sees on the screen, a legal host name, and that file is created.
TEST_F(ChangeCountTest, VeryLongNameIsCutByTheEditor) {
  start_at_menu();
  s.send("C");
  ASSERT_GT(wait_for_filename_prompt(), 0);
  s.send(std::string(300, 'a'));
  EXPECT_TRUE(s.wait_until([&] { return s.bells() > 0; }, kDefaultTimeout, "a bell"))
      << "the bytes past 255 are refused";
  s.send("\r");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_EQ(directory_contents(s), (std::map<std::string, std::string>{
                                       {"RideInfo.dat", ""}, {std::string(255, 'A'), ""}}));
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

}  // namespace
}  // namespace velotrak::e2e
