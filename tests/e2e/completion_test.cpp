// The shell completion that the build makes from the command table, tried
// in each shell: bash through its own completion function and compgen,
// fish through `complete -C`, zsh on a pseudo-terminal through zpty.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness/velotrak_screens.h"
#include "tools/command_table.h"
#include "tools/completion_script.h"

namespace velotrak::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the completion scripts in real shells and compares what they offer with literal lists or
// with command_table(). Each test builds a small shell script as a string, runs it through
// run_headless in a ScratchDir and reads the candidates back from standard output. For bash and
// fish the output goes through lines_of, so the order of candidates does not matter; for zsh the
// raw terminal text is searched. The last test runs completion_script on a table of its own
// instead of reading from this directory.
const std::string kScripts = VELOTRAK_COMPLETION_DIR;

// The path of a shell; empty when it is not installed.
std::string installed(const std::string& program) {
  // PATH is not consulted: the first of these directories that holds the program wins, and a shell
  // elsewhere counts as not installed.
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    if (fs::exists(fs::path(dir) / program)) return (fs::path(dir) / program).string();
  }
  return "";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // With an empty COMPREPLY, printf still prints one empty line; dropping it turns "nothing
    // offered" into an empty list.
    if (!line.empty()) lines.push_back(line);
  }
  // Sorted by byte value, so expected lists must be written that way: "--help", "-V", "-h",
  // "calendar". Duplicates stay, so a candidate offered twice fails the comparison.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A shell word in single quotes.
std::string quoted(const std::string& text) {
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped quote
  // and opens it again: it's becomes 'it'\''s'.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// What bash's completion offers for the words typed so far; the last is the
// one being completed. As bash splits them, an = is a word of its own.
std::vector<std::string> bash_completes(const ScratchDir& dir,
                                        const std::vector<std::string>& words) {
  std::string array;
  for (const std::string& word : words) array += quoted(word) + " ";
  // Sets by hand the variables bash fills in on a Tab. COMP_CWORD counts from 0, so {"velotrak",
  // "e"} gives COMP_CWORD=1. words must not be empty, or size() - 1 wraps around.
  const std::string script = "source " + quoted(kScripts + "/velotrak.bash") + "\nCOMP_WORDS=(" +
                             array + ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
                             "\n_velotrak\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
  const HeadlessResult result = run_headless(dir, "", Environment(), {"/bin/bash", "-c", script});
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // the lines are still returned after a failure.
  EXPECT_TRUE(result.status && *result.status == ExitStatus::exit_code(0)) << result.err;
  return lines_of(result.out);
}

using Words = std::vector<std::string>;

TEST(BashCompletion, CommandsOptionsValuesAndFiles) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", "");
  dir.write_file("ride.gpx", "");
  // The space shows that a file name stays one candidate: split at the space, it would come back
  // as two lines.
  dir.write_file("Morning Ride.fit", "");
  // An empty last word stands for a cursor after a space, where everything that fits is offered;
  // an empty offered list means that nothing may be.
  const struct {
    Words typed;
    Words offered;
    // clang-format off
  } cases[] = {
      {{"velotrak", ""}, {"--help", "--version", "-V", "-h", "calendar", "check", "config", "edit",
                          "export", "help", "import", "parts", "progress", "records", "report",
                          "stats"}},
      {{"velotrak", "e"}, {"edit", "export"}},
      {{"velotrak", "parts", "--format", ""}, {"json", "text"}},
      {{"velotrak", "stats", "--"},
       {"--by", "--compare", "--format", "--from", "--help", "--no-tag", "--tag", "--to", "--year"}},
      {{"velotrak", "records", "--format", ""}, {"json", "text"}},
      {{"velotrak", "progress", "--"}, {"--goal", "--help", "--no-tag", "--tag", "--years"}},
      {{"velotrak", "stats", "--by", ""}, {"bike", "month", "week", "year"}},
      {{"velotrak", "stats", "--by", "=", "y"}, {"year"}},
      {{"velotrak", "stats", "--by", "="}, {"bike", "month", "week", "year"}},
      {{"velotrak", "stats", "--year", ""}, {}},
      {{"velotrak", "export", "--format", "j"}, {"json"}},
      {{"velotrak", "import", "--units", ""}, {"km", "mi"}},
      {{"velotrak", "import", "r"}, {"ride.gpx"}},
      {{"velotrak", "import", "M"}, {"Morning Ride.fit"}},
      {{"velotrak", "import", "--file", "R"}, {"RideInfo.dat"}},
      {{"velotrak", "check", ""}, {"Morning Ride.fit", "RideInfo.dat", "ride.gpx"}},
      {{"velotrak", "edit", "Ri"}, {"RideInfo.dat"}},
      {{"velotrak", "help", "ch"}, {"check"}},
      {{"velotrak", "--help", ""}, {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string typed;
    // The brackets make empty words visible in a failure message, as in [velotrak][stats][--by][].
    for (const std::string& word : c.typed) typed += "[" + word + "]";
    EXPECT_EQ(bash_completes(dir, c.typed), c.offered) << typed;
  }
}

// Every command and every choice of the table reaches the completion: a
// command added to the table needs nothing else.
TEST(BashCompletion, EveryCommandAndChoiceOfTheTable) {
  ScratchDir dir;
  // Entry 0 is skipped; in kTable below that place holds the program itself, with an empty name.
  for (const CommandEntry* command : command_table().subspan(1)) {
    const std::string name(command->name);
    const Words offered = bash_completes(dir, {"velotrak", name});
    // Searches instead of comparing the whole list, since a longer command may begin with the same
    // name.
    EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end()) << name;
    for (const OptionEntry& option : command->options) {
      if (option.choices.empty()) continue;
      // Copied so that the choices can be sorted like the output of lines_of while the table keeps
      // its own order.
      Words choices(option.choices.begin(), option.choices.end());
      std::sort(choices.begin(), choices.end());
      EXPECT_EQ(bash_completes(dir, {"velotrak", name, std::string(option.name), ""}), choices)
          << name << " " << option.name;
    }
  }
}

TEST(FishCompletion, CommandsWithTheirHelpAndChoices) {
  const std::string fish = installed("fish");
  if (fish.empty()) GTEST_SKIP() << "fish is not installed";
  ScratchDir dir;
  const auto completes = [&](const std::string& line) {
    // Quoting passes the line as one argument and keeps its trailing space, which makes fish
    // complete a new word after "--format ".
    const std::string script =
        "source " + quoted(kScripts + "/velotrak.fish") + "; complete -C " + quoted(line);
    const HeadlessResult result = run_headless(dir, "", Environment(), {fish, "-c", script});
    EXPECT_TRUE(result.status && *result.status == ExitStatus::exit_code(0)) << result.err;
    return lines_of(result.out);
  };
  // fish prints the candidate, a tab and its description on one line.
  EXPECT_EQ(
      completes("velotrak ch"),
      Words{"check\tcheck every line of FILE (default RideInfo.dat, - for standard input) and name "
            "what is wrong"});
  EXPECT_EQ(completes("velotrak stats --format "),
            (Words{"csv\ttext (the default), csv or json, with --compare too",
                   "json\ttext (the default), csv or json, with --compare too",
                   "text\ttext (the default), csv or json, with --compare too"}));
  EXPECT_EQ(completes("velotrak help ed"), Words{"edit"});
}

TEST(ZshCompletion, CompletesOnTheLineBeingTyped) {
  const std::string zsh = installed("zsh");
  if (zsh.empty()) GTEST_SKIP() << "zsh is not installed";
  ScratchDir dir;
  fs::create_directory(dir / "functions");
  // compinit looks in fpath for files whose names begin with an underscore, hence the new name.
  fs::copy_file(kScripts + "/velotrak.zsh", dir / "functions" / "_velotrak");
  // An interactive zsh on a pseudo-terminal, whose line is typed with a Tab
  // at its end; the line as zsh then shows it is read back.
  const auto completes = [&](const std::string& line) {
    // READY must show twice, once as the typed command and once as its output, before the line is
    // sent; by then compinit has run. The -n leaves out the newline, so the line is completed but
    // not executed. The second loop waits until something follows the typed text, then 0.2 seconds
    // more. Both loops are bounded, with sleeps of about 10 and 5 seconds in total; running out is
    // no error here, and the search for the completed line decides.
    const std::string script =
        "zmodload zsh/zpty\n"
        "zpty z 'PS1=\"> \" zsh -f -i'\n"
        "zpty -w z " +
        quoted("fpath=(" + (dir / "functions").string() +
               " $fpath); autoload -U compinit; compinit -u -D; velotrak() { :; }") +
        "\n"
        "zpty -w z 'print READY'\n"
        "out=; for i in {1..200}; do zpty -r -t z chunk && out+=$chunk; "
        "[[ $out == *READY*READY* ]] && break; sleep 0.05; done\n"
        "zpty -n -w z " +
        quoted(line) +
        "$'\\t'\n"
        "out=; for i in {1..100}; do zpty -r -t z chunk && out+=$chunk; "
        "[[ $out == *" +
        quoted(line) +
        "?* ]] && sleep 0.2 && break; sleep 0.05; done\n"
        "while zpty -r -t z chunk; do out+=$chunk; done\n"
        "print -r -- \"$out\"\n"
        "zpty -d z\n";
    const HeadlessResult result = run_headless(dir, "", Environment(), {zsh, "-f", "-c", script});
    EXPECT_TRUE(result.status && *result.status == ExitStatus::exit_code(0)) << result.err;
    return result.out;
  };
  for (const auto& [typed, completed] : std::vector<std::pair<std::string, std::string>>{
           {"velotrak st", "velotrak stats"},
           {"velotrak stats --by mo", "velotrak stats --by month"},
           {"velotrak import --un", "velotrak import --units"},
           {"velotrak help ed", "velotrak help edit"}}) {
    const std::string shown = completes(typed);
    // The typed text alone cannot match, because each completed line is longer than what was
    // typed.
    EXPECT_NE(shown.find(completed), std::string::npos) << typed << "\n" << shown;
  }
}

// Help texts with the shells' quoting characters in them still give
// scripts that each shell reads, with the texts as they were.
TEST(Completion, QuotesBracketsAndColonsInHelpTexts) {
  using namespace std::string_view_literals;
  static constexpr std::string_view kChoices[] = {"a'b"sv, "c"sv};
  static constexpr OptionEntry kOptions[] = {
      {"--say", 0, "WORD", kChoices, "it's [the] word: \"quoted\" \\ $HOME `x`"},
      kHelpOption,
  };
  static constexpr OptionEntry kProgramOptions[] = {kHelpOption};
  static const CommandEntry kProgram{"", "", 0, 0, kProgramOptions, "the program"};
  static const CommandEntry kSay{"say", "[FILE]", 0, 1, kOptions, "say it's [so]: done"};
  // A constexpr array of pointers needs entries with static storage, so the entries above are
  // static too.
  static constexpr const CommandEntry* kTable[] = {&kProgram, &kSay};
  ScratchDir dir;
  const struct {
    CompletionShell shell;
    std::string program;
    std::string name;
  } shells[] = {{CompletionShell::bash, "/bin/bash", "t.bash"},
                {CompletionShell::zsh, installed("zsh"), "t.zsh"},
                {CompletionShell::fish, installed("fish"), "t.fish"}};
  for (const auto& shell : shells) {
    // Passes over a missing shell instead of skipping the test, so the others are still checked.
    if (shell.program.empty()) continue;
    dir.write_file(shell.name, completion_script(shell.shell, kTable));
    const HeadlessResult result =
        run_headless(dir, "", Environment(), {shell.program, "-n", (dir / shell.name).string()});
    // With -n the shell parses the script without executing it. A missing status compares unequal,
    // so it fails here without being dereferenced.
    EXPECT_EQ(result.status, ExitStatus::exit_code(0)) << shell.name << "\n" << result.err;
  }
  // The words and the texts arrive as they are.
  const HeadlessResult bash =
      run_headless(dir, "", Environment(),
                   {"/bin/bash", "-c",
                    "source t.bash; COMP_WORDS=(velotrak say --say ''); COMP_CWORD=3; _velotrak; "
                    "printf '%s\\n' \"${COMPREPLY[@]}\""});
  // Word 3 is the empty value after --say, so both choices are due, the quote in a'b unchanged.
  EXPECT_EQ(lines_of(bash.out), (Words{"a'b", "c"})) << bash.err;
  if (const std::string fish = installed("fish"); !fish.empty()) {
    const HeadlessResult listed = run_headless(
        dir, "", Environment(), {fish, "-c", "source t.fish; complete -C 'velotrak s'"});
    // Only "say" begins with s, and its help text must come back without added escapes.
    EXPECT_EQ(lines_of(listed.out), Words{"say\tsay it's [so]: done"}) << listed.err;
  }
}

}  // namespace
}  // namespace velotrak::e2e
