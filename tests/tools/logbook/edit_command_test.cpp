/*
 * Drives run_edit with lambdas in place of a text editor: each one pushed to edit.editors changes
 * the copy, and may also change the file behind it, as another program would. The data goes from
 * the code page 437 file to a UTF-8 copy, through the editor and the checks, and back to the file,
 * with the old content in R.DAT~. The tests look at the status, the messages, the files and
 * whether the copy was kept. Editors and answers have to be queued before the run. The last test
 * covers the choice of the editor command alone.
 */
#include "tools/logbook/edit_command.h"

#include <gtest/gtest.h>

#include <string>

#include "ride_fixtures.h"
#include "tools/logbook/memory_edit_host.h"
#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

using namespace std::string_literals;

// The byte 0x82 is é in code page 437; the copy below holds the same ride with é in UTF-8 and LF
// for CR LF.
const std::string kRide2 = "\"6-13-91\",30,1254.5,20,15,1.333333,\"Caf\x82\"\r\n";
const std::string kRide3 = "\"6-14-91\",28,1270,15.5,14,1.1,\"Rain\"\r\n";

// The editor's view of the same rides.
const std::string kCopy1 = "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"\n";
const std::string kCopy2 = "\"6-13-91\",30,1254.5,20,15,1.333333,\"Caf\u00e9\"\n";

// An editor that replaces `from` with `to` in the copy.
MemoryEditHost::Editor replacing(std::string from, std::string to) {
  return [from, to](std::string& copy) -> EditorFailure {
    const std::size_t at = copy.find(from);
    EXPECT_NE(at, std::string::npos) << from << " is not in the copy:\n" << copy;
    if (at != std::string::npos) copy.replace(at, from.size(), to);
    return std::nullopt;
  };
}

// An empty EditorFailure means that the editor ended well; a text in it is the reason for the
// failure.
MemoryEditHost::Editor leaving_alone() {
  return [](std::string&) -> EditorFailure { return std::nullopt; };
}

class EditCommandTest : public ::testing::Test {
 protected:
  EditCommandTest() {
    // Set so that the command is known: the tests find nano in edit.commands and in the messages
    // about a failed editor.
    host.settings["EDITOR"] = "nano";
    edit.files["R.DAT"] = kSunnyRide + kRide2;
  }

  int run() { return run_edit(EditOptions{"R.DAT"}, host, edit); }

  MemoryCommandHost host;
  MemoryEditHost edit;
};

TEST_F(EditCommandTest, AChangedRideIsSavedAndTheOldContentKept) {
  // The expectation inside the lambda is checked while run_edit waits for its editor, the one
  // moment at which the fresh copy can be seen.
  edit.editors.push_back([](std::string& copy) -> EditorFailure {
    EXPECT_EQ(copy, kCopy1 + kCopy2) << "the copy is UTF-8 with LF line ends";
    copy.replace(copy.find("Sunny"), 5, "Sonnig, \u00fcber 30\u00b0");
    return std::nullopt;
  });
  EXPECT_EQ(run(), 0) << host.errors;
  // ü goes back to 0x81 and ° to 0xF8. The literal is split after \x81 because the b and e of
  // "ber" are hex digits and would be read as part of the escape.
  EXPECT_EQ(edit.files["R.DAT"],
            "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sonnig, \x81"
            "ber 30\xf8\"\r\n" +
                kRide2);
  EXPECT_EQ(edit.files["R.DAT~"], kSunnyRide + kRide2);
  EXPECT_EQ(host.output, "R.DAT: 2 rides saved; the old content is in R.DAT~\n");
  EXPECT_EQ(host.errors, "");
  EXPECT_EQ(edit.commands, (std::vector<std::string>{"nano"}));
  EXPECT_EQ(edit.paths, (std::vector<std::string>{"/tmp/velotrak.test/R.DAT"}));
  // The file is locked once, for the save; the test without changes below finds no lock at all, so
  // none is held just for showing the copy.
  EXPECT_EQ(edit.locks, 1);
  EXPECT_TRUE(edit.folder_removed);
  EXPECT_FALSE(edit.kept_copy);
}

TEST_F(EditCommandTest, ADeletedRideAndEmptyLinesAreGone) {
  // The text replaced includes the LF of the second ride, so the third still starts on a line of
  // its own after the four blank ones.
  edit.files["R.DAT"] = kSunnyRide + kRide2 + kRide3;
  // Lines of blanks and tabs are empty lines too.
  edit.editors.push_back(replacing(kCopy2, "\n  \n\t\t\n \t \n"));
  EXPECT_EQ(run(), 0) << host.errors;
  EXPECT_EQ(edit.files["R.DAT"], kSunnyRide + kRide3);
  EXPECT_EQ(host.output, "R.DAT: 2 rides saved; the old content is in R.DAT~\n");
}

TEST_F(EditCommandTest, NoChangesWritesNothing) {
  // A file that a text editor wrote: LF line ends, no last line end, the
  // end byte 0x1A. Its copy differs from the file but was not edited.
  edit.files["R.DAT"] = "\"6-12-91\",1,2,3,4,5,\"a\"\n\"6-13-91\",1,2,3,4,5,\"b\"\x1a";
  // The copy has an LF after its last ride and no 0x1A, so comparing it with the file would find a
  // change. It has to be compared with the copy as first written.
  edit.editors.push_back(leaving_alone());
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(host.output, "no changes\n");
  EXPECT_EQ(host.errors, "");
  EXPECT_EQ(edit.files.count("R.DAT~"), 0u);
  EXPECT_EQ(edit.locks, 0);
  EXPECT_FALSE(edit.kept_copy);
}

TEST_F(EditCommandTest, AnErrorIsShownAndEditedAgainUntilMended) {
  // Takes the time out of the first ride, which leaves six fields. The cut line counts as an error
  // and not as a ride, so the report says 1 ride.
  edit.editors.push_back(replacing("1.5,\"Sunny\"", "\"Sunny\""));
  edit.editors.push_back([](std::string& copy) -> EditorFailure {
    EXPECT_NE(copy.find("1234.5,20.25,12.5,\"Sunny\""), std::string::npos)
        << "the second run gets the copy as the first left it";
    copy.replace(copy.find("\"Sunny\""), 7, "1.25,\"Sunny\"");
    return std::nullopt;
  });
  // An unknown letter and an empty answer bring the question again without a second report; the
  // blank before the e is passed over. That makes three questions for one return to the editor.
  edit.answers = {"x", "", " e"};
  EXPECT_EQ(run(), 0);
  const std::string question = "What now? (e)dit again, (d)iscard changes ";
  EXPECT_EQ(host.errors,
            "R.DAT:1: error: ends after the time: 6 of the 7 fields\n"
            "1 ride, 1 error, 0 warnings\n" +
                question + question + question);
  // The average 12.5 no longer fits 20.25 / 1.25 = 16.2, yet the save goes through without a word:
  // that is a doubt, not damage.
  EXPECT_EQ(edit.files["R.DAT"], "\"6-12-91\",25.5,1234.5,20.25,12.5,1.25,\"Sunny\"\r\n" + kRide2);
  EXPECT_EQ(edit.commands.size(), 2u);
}

TEST_F(EditCommandTest, ACharacterThatCodePage437LacksIsAnErrorAtItsLine) {
  edit.editors.push_back(replacing("Caf\u00e9", "5 \u20ac"));
  edit.answers = {"d"};
  EXPECT_EQ(run(), 1);
  // The answer is not echoed into host.errors, so the last message follows the question on the
  // same line.
  EXPECT_EQ(host.errors,
            "R.DAT:2: error: '\u20ac' (U+20AC) is a character that code page "
            "437 lacks\n"
            "1 ride, 1 error, 0 warnings\n"
            "What now? (e)dit again, (d)iscard changes "
            "velotrak: R.DAT: changes discarded; nothing written\n");
  EXPECT_EQ(edit.files["R.DAT"], kSunnyRide + kRide2);
  EXPECT_EQ(edit.files.count("R.DAT~"), 0u);
  EXPECT_FALSE(edit.kept_copy) << "discarded";
}

TEST_F(EditCommandTest, NoAnswerKeepsTheEditedCopy) {
  // Drops the comma between the time and the comment. No answers are queued, which stands for
  // input that has ended; unlike an answer of d, that must not cost the rider the edited text.
  edit.editors.push_back(replacing(",\"Sunny\"", "\"Sunny\""));
  EXPECT_EQ(run(), 1);
  EXPECT_NE(host.errors.find("velotrak: no answer; nothing written; the edited copy is kept as "
                             "/tmp/velotrak.test/R.DAT\n"),
            std::string::npos)
      << host.errors;
  EXPECT_EQ(edit.kept_copy, kCopy1.substr(0, kCopy1.find(",\"Sunny\"")) + "\"Sunny\"\n" + kCopy2);
  EXPECT_EQ(edit.files["R.DAT"], kSunnyRide + kRide2);
}

// Rides that A or an import appended while the editor was open come after
// the edited ones, whether or not the data ended in a line end or 0x1A.
TEST_F(EditCommandTest, RidesAppendedMeanwhileAreKeptAfterTheEditedOnes) {
  // In each case the old data is still the start of the file when the editor ends, which is what
  // tells an append from any other change. The s suffix on the last case keeps its two 0x00 bytes;
  // a plain literal would add nothing.
  const struct {
    std::string before, appended;
  } cases[] = {
      {kSunnyRide + kRide2, kRide3},
      {kSunnyRide + kRide2 + "\x1a", kRide3},  // written where the 0x1A stood
      {kSunnyRide + kRide2.substr(0, kRide2.size() - 2), "\r\n" + kRide3},  // no last line end
      {kSunnyRide + kRide2 + "\0\0"s, kRide3 + kRide3},  // a rest of 0x00, two rides
  };
  for (const auto& c : cases) {
    MemoryCommandHost command_host;
    MemoryEditHost edit_host;
    edit_host.files["R.DAT"] = c.before;
    edit_host.editors.push_back([&](std::string& copy) -> EditorFailure {
      copy.replace(copy.find("Sunny"), 5, "Windy");
      // Another program appends as A does: at the end of the data.
      std::string& file = edit_host.files["R.DAT"];
      // Without a 0x1A, find gives npos and substr takes the whole file; with one, the new ride
      // overwrites the mark and what follows it.
      file = file.substr(0, file.find('\x1a')) + c.appended;
      return std::nullopt;
    });
    EXPECT_EQ(run_edit(EditOptions{"R.DAT"}, command_host, edit_host), 0) << command_host.errors;
    std::string expected = kSunnyRide + kRide2;
    expected.replace(expected.find("Sunny"), 5, "Windy");
    // Cuts the CR LF that the third case needs to finish its last line. The saved file already has
    // that line end from the edited rides, and a second one would leave an empty line.
    const std::string kept = c.appended.substr(c.appended.find('"'));
    EXPECT_EQ(edit_host.files["R.DAT"], expected + kept);
    // R.DAT~ holds the file as it stood at the save, with the appended rides, and not as it was
    // when the editor opened.
    EXPECT_EQ(edit_host.files["R.DAT~"], c.before.substr(0, c.before.find('\x1a')) + c.appended);
    const std::string rides = kept.size() > kRide3.size() ? "2 rides" : "1 ride";
    EXPECT_EQ(command_host.output, "R.DAT: 2 rides saved, and " + rides +
                                       " added meanwhile kept after them; the old content is in "
                                       "R.DAT~\n");
  }
}

// Two logs joined with cat, each ending in its mark: the copy shows the
// rides after the first mark too, and the save joins them without it.
TEST_F(EditCommandTest, TheRidesAfterAnEndMarkAreShownAndJoinedBySaving) {
  // Both marks go in the save, the one between the rides and the one at the end, while R.DAT~
  // keeps them byte for byte.
  edit.files["R.DAT"] = kSunnyRide + "\x1a" + kRide2 + kRide3 + "\x1a";
  edit.editors.push_back([](std::string& copy) -> EditorFailure {
    EXPECT_EQ(copy, kCopy1 + kCopy2 + "\"6-14-91\",28,1270,15.5,14,1.1,\"Rain\"\n");
    copy.replace(copy.find("Rain"), 4, "Hail");
    return std::nullopt;
  });
  EXPECT_EQ(run(), 0) << host.errors;
  std::string joined = kSunnyRide + kRide2 + kRide3;
  joined.replace(joined.find("Rain"), 4, "Hail");
  EXPECT_EQ(edit.files["R.DAT"], joined);
  EXPECT_EQ(edit.files["R.DAT~"], kSunnyRide + "\x1a" + kRide2 + kRide3 + "\x1a");
  EXPECT_EQ(host.output,
            "R.DAT: 3 rides saved (the end-of-data mark that hid rides left out); the old content "
            "is in R.DAT~\n");
}

// The rider who was told that edit joins them and leaves the editor
// without a change: what the editor showed, the joined log, is saved.
TEST_F(EditCommandTest, AnUnchangedCopyOfJoinedLogsIsSavedJoined) {
  const std::string joined_by_cat = kSunnyRide + "\x1a" + kRide2 + kRide3 + "\x1a";
  edit.files["R.DAT"] = joined_by_cat;
  // An untouched copy usually means that nothing is written. Here rides stand behind the first
  // mark, so the save goes ahead; a mark with nothing after it, as in the test without changes,
  // does not cause one.
  edit.editors.push_back([](std::string&) -> EditorFailure { return std::nullopt; });
  EXPECT_EQ(run(), 0) << host.errors;
  EXPECT_EQ(edit.files["R.DAT"], kSunnyRide + kRide2 + kRide3);
  EXPECT_EQ(edit.files["R.DAT~"], joined_by_cat);
  EXPECT_EQ(host.output,
            "R.DAT: 3 rides saved (the end-of-data mark that hid rides left out); the old content "
            "is in R.DAT~\n");
}

// A program that takes no lock appended a damaged line meanwhile: it is
// kept as written after the edited rides, and named at its new line.
TEST_F(EditCommandTest, DamagedLinesAppendedMeanwhileAreNamedAndKept) {
  edit.editors.push_back([&](std::string& copy) -> EditorFailure {
    copy.replace(copy.find("Sunny"), 5, "Windy");
    // Appends to the file itself, not to the copy, so these lines do not pass the check that can
    // send the rider back to the editor.
    edit.files["R.DAT"] += kRide3 + "\"6-15-91\",28,1290\r\n";
    return std::nullopt;
  });
  EXPECT_EQ(run(), 0) << host.errors;
  std::string expected = kSunnyRide + kRide2 + kRide3 + "\"6-15-91\",28,1290\r\n";
  expected.replace(expected.find("Sunny"), 5, "Windy");
  EXPECT_EQ(edit.files["R.DAT"], expected);
  EXPECT_EQ(host.errors,
            "velotrak: R.DAT: line 4: ends after the odometer: 3 of the 7 fields (added meanwhile "
            "by another program)\n");
  EXPECT_EQ(host.output,
            "R.DAT: 2 rides saved, and 1 ride added meanwhile kept after them, with 1 damaged line "
            "added meanwhile; the old content is in R.DAT~\n");
}

// Numbers that A would answer with "Redo from start" are errors: what is
// saved, A could have typed.
TEST_F(EditCommandTest, ANumberThatATakesOtherwiseIsAnError) {
  // The first has a letter O for the zero. check takes 1:30 as a warning of the kind number-text;
  // here it is an error.
  edit.editors.push_back(replacing("20.25,12.5,1.5", "2O.25,12.5,1:30"));
  edit.answers = {"d"};
  EXPECT_EQ(run(), 1);
  // One line can have several errors. With all seven fields present it still counts as a ride, so
  // the report says 2 rides, where a cut line would leave 1.
  EXPECT_EQ(host.errors,
            "R.DAT:1: error: the distance '2O.25' is not a number\n"
            "R.DAT:1: error: the time '1:30' is not a number\n"
            "2 rides, 2 errors, 0 warnings\n"
            "What now? (e)dit again, (d)iscard changes "
            "velotrak: R.DAT: changes discarded; nothing written\n");
  EXPECT_EQ(edit.files["R.DAT"], kSunnyRide + kRide2);
}

// A hang-up while the editor holds unsaved changes in a swap file beside
// the unchanged copy: the folder is kept whole and named.
TEST_F(EditCommandTest, AnEndRequestKeepsTheFolderWhenTheEditorLeftFilesInIt) {
  edit.editors.push_back([&](std::string&) -> EditorFailure {
    // The copy is left as it was, so the files of the editor are the one reason to keep anything.
    // The flag has to be set before the throw, which ends the lambda.
    edit.editor_left_files = true;
    throw ProgramEnd(ProgramEnd::Kind::Normal);
  });
  // run_edit writes its message and keeps the folder, then lets the ProgramEnd go on to its caller
  // instead of turning it into a status.
  EXPECT_THROW(run(), ProgramEnd);
  EXPECT_EQ(host.errors,
            "velotrak: ended by a signal; nothing written; the edit's folder, with the editor's "
            "files, is kept as /tmp/velotrak.test\n");
  EXPECT_TRUE(edit.kept_folder);
  EXPECT_EQ(edit.files["R.DAT"], kSunnyRide + kRide2);
}

// A file the rider may not write is refused before the editor starts.
TEST_F(EditCommandTest, AFileTheRiderMayNotWriteIsRefusedFirst) {
  edit.read_only.insert("R.DAT");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(host.errors, "velotrak: R.DAT: Permission denied\n");
  // No editor is queued either: the refusal has to come before the rider has put any work into a
  // copy.
  EXPECT_TRUE(edit.commands.empty());
}

TEST_F(EditCommandTest, AnyOtherChangeMeanwhileWritesNothingAndKeepsTheCopy) {
  // None of these starts with the whole old content, so none can be taken for an append. The last
  // has the old length and differs in one letter, which a comparison of sizes would miss.
  const std::string others[] = {
      kSunnyRide,                         // a ride removed
      kRide2 + kSunnyRide,                // rides moved
      kSunnyRide + kRide2.substr(0, 20),  // cut
      "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunnx\"\r\n" + kRide2,
  };
  for (const std::string& other : others) {
    MemoryCommandHost command_host;
    MemoryEditHost edit_host;
    edit_host.files["R.DAT"] = kSunnyRide + kRide2;
    edit_host.editors.push_back([&](std::string& copy) -> EditorFailure {
      copy.replace(copy.find("Sunny"), 5, "Windy");
      edit_host.files["R.DAT"] = other;
      return std::nullopt;
    });
    EXPECT_EQ(run_edit(EditOptions{"R.DAT"}, command_host, edit_host), 1);
    EXPECT_EQ(edit_host.files["R.DAT"], other);
    // The other program's content stays in place, and no R.DAT~ is made, since nothing was
    // replaced.
    EXPECT_EQ(edit_host.files.count("R.DAT~"), 0u);
    EXPECT_EQ(command_host.errors,
              "velotrak: R.DAT was changed by another program while it was edited; nothing "
              "written; the edited copy is kept as /tmp/velotrak.test/R.DAT\n");
    // ASSERT ends the test here if there is no copy, before the next line looks into it.
    ASSERT_TRUE(edit_host.kept_copy);
    EXPECT_NE(edit_host.kept_copy->find("Windy"), std::string::npos);
  }
}

TEST_F(EditCommandTest, AFailedEditorWritesNothingAndKeepsOnlyAChangedCopy) {
  edit.editors.push_back([](std::string&) -> EditorFailure { return "exit status 2"; });
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(host.errors, "velotrak: the editor failed (nano: exit status 2); nothing written\n");
  EXPECT_FALSE(edit.kept_copy);

  // A second command host gives an empty errors text for the second run. It needs its own EDITOR
  // setting, while edit is used again with the next editor in its queue.
  MemoryCommandHost changed_host;
  changed_host.settings["EDITOR"] = "nano";
  edit.editors.push_back([](std::string& copy) -> EditorFailure {
    // The added text is no ride, but no error is reported for its line: the failure of the editor
    // ends the run before the copy is checked.
    copy += "half a ride";
    return "killed by signal 9";
  });
  EXPECT_EQ(run_edit(EditOptions{"R.DAT"}, changed_host, edit), 1);
  EXPECT_EQ(changed_host.errors,
            "velotrak: the editor failed (nano: killed by signal 9); nothing written; the edited "
            "copy is kept as /tmp/velotrak.test/R.DAT\n");
  EXPECT_EQ(edit.files["R.DAT"], kSunnyRide + kRide2);
}

TEST_F(EditCommandTest, AFullDiskWritesNothingAndKeepsTheCopy) {
  edit.disk_full = true;
  edit.editors.push_back(replacing("Sunny", "Windy"));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(host.errors,
            "velotrak: R.DAT: No space left on device; nothing written; the edited copy is kept "
            "as /tmp/velotrak.test/R.DAT\n");
  EXPECT_EQ(edit.files["R.DAT"], kSunnyRide + kRide2);
  // The failed save leaves no R.DAT~ behind, so a later reader does not find a backup of a change
  // that was not made.
  EXPECT_EQ(edit.files.count("R.DAT~"), 0u);
  ASSERT_TRUE(edit.kept_copy);
}

TEST_F(EditCommandTest, AMissingOrBadlyNamedFileIsNamed) {
  EXPECT_EQ(run_edit(EditOptions{"NONE.DAT"}, host, edit), 1);
  EXPECT_EQ(host.errors, "velotrak: NONE.DAT: No such file\n");
  // The messages are added to host.errors, so the first has to go before the second run is
  // compared.
  host.errors.clear();
  // This file does not exist either, yet the message is about its name: the name is checked before
  // the file is looked for.
  EXPECT_EQ(run_edit(EditOptions{"A+B.DAT"}, host, edit), 1);
  EXPECT_EQ(host.errors, "velotrak: A+B.DAT: Bad file name\n");
  EXPECT_TRUE(edit.commands.empty());
}

TEST(EditorCommand, VisualElseEditorElseEditorElseVi) {
  // An empty VISUAL or EDITOR counts as not set, so the choice moves on to the next. The first
  // case also shows that a command with arguments is passed on whole.
  const struct {
    std::optional<std::string> visual, editor;
    bool editor_program;
    std::string command;
    // clang-format off
  } cases[] = {
      {"emacs -nw", "nano", true, "emacs -nw"},
      {"", "nano", true, "nano"},
      {std::nullopt, "nano", true, "nano"},
      {std::nullopt, "", true, "editor"},
      {std::nullopt, std::nullopt, true, "editor"},
      {std::nullopt, std::nullopt, false, "vi"},
  };
  // clang-format on
  for (const auto& c : cases) {
    MemoryCommandHost host;
    MemoryEditHost edit;
    // A nullopt leaves the variable out of the settings, which keeps the case of an unset variable
    // apart from that of an empty one.
    if (c.visual) host.settings["VISUAL"] = *c.visual;
    if (c.editor) host.settings["EDITOR"] = *c.editor;
    if (c.editor_program) edit.programs.insert("editor");
    EXPECT_EQ(editor_command(host, edit), c.command);
  }
}

}  // namespace
}  // namespace velotrak
