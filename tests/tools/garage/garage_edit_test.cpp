// edit --garage: the garage edited as the log is, with the garage's check.
#include <gtest/gtest.h>

#include <string>

#include "tools/logbook/edit_command.h"
#include "tools/logbook/memory_edit_host.h"
#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

// Double blanks and two kinds of line end are mixed on purpose: a copy or save that tidied them
// would no longer equal this text.
const std::string kGarage =
    "# the bikes\n"
    "2026-03-01  BIKE.91  chain  KMC X11  every 3000 km\r\n";

// The data file sits in host and the garage in edit, two separate stores. The one ride makes
// gravel a known bike by its tag, so entries for it pass the check. GoogleTest builds a new
// fixture for each test, so nothing carries over.
class GarageEditTest : public ::testing::Test {
 protected:
  GarageEditTest() {
    host.settings["EDITOR"] = "nano";
    host.memory.files["BIKE.91"] = "\"3-1-2026\",30,100,20,20,1,\"bike:gravel\"\r\n";
    edit.files["Garage.txt"] = kGarage;
  }
  int run() { return run_edit(EditOptions{"", true}, host, edit); }
  MemoryCommandHost host;
  MemoryEditHost edit;
};

TEST_F(GarageEditTest, TheCopyIsTheGarageAsItIsAndIsSavedAsEdited) {
  // Each queued function plays one run of the editor: it changes the copy in place, and nullopt
  // means that the editor did not fail.
  edit.editors.push_back([](std::string& copy) -> EditorFailure {
    EXPECT_EQ(copy, kGarage);
    copy += "2026-06-01 gravel service";  // no line end after the last line
    return std::nullopt;
  });
  EXPECT_EQ(run(), 0) << host.errors;
  EXPECT_EQ(edit.files["Garage.txt"], kGarage + "2026-06-01 gravel service\n");
  EXPECT_EQ(edit.files["Garage.txt~"], kGarage);
  EXPECT_EQ(edit.paths, (std::vector<std::string>{"/tmp/velotrak.test/Garage.txt"}));
  EXPECT_EQ(host.output, "Garage.txt: 3 lines saved; the old content is in Garage.txt~\n");
  EXPECT_EQ(host.errors, "");
}

TEST_F(GarageEditTest, AnErrorOfTheGarageIsShownAndEditedAgain) {
  // The tandem line fails on its unit and so is no entry, which is why the summary counts 2
  // entries and nothing is said of the unknown bike.
  edit.editors.push_back([](std::string& copy) -> EditorFailure {
    copy += "2026-06-01 tandem chain every 3 parsecs\n2027-02-01 gravel bell\n";
    return std::nullopt;
  });
  edit.editors.push_back([](std::string& copy) -> EditorFailure {
    copy = kGarage;
    copy += "2026-06-01 gravel chain every 3 months\n";
    return std::nullopt;
  });
  // The answer "e" leads to the second queued editor, which puts the text right.
  edit.answers.push_back("e");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(host.errors,
            "Garage.txt:3: error: unknown unit 'parsecs' (km, mi, h, days, weeks, months, years)\n"
            "Garage.txt:4: error: the date 2027-02-01 is after today\n"
            "Garage.txt: 2 entries, 2 errors, 0 warnings\n"
            "What now? (e)dit again, (d)iscard changes ");
  EXPECT_EQ(edit.files["Garage.txt"], kGarage + "2026-06-01 gravel chain every 3 months\n");
}

TEST_F(GarageEditTest, LinesThatPartsAddAppendedMeanwhileAreKept) {
  edit.editors.push_back([&](std::string& copy) -> EditorFailure {
    copy.replace(copy.find("KMC X11"), 7, "KMC X12");
    // Appending to the stored file while the editor is open imitates another command writing in
    // between; the save must merge this line and not overwrite it.
    edit.files["Garage.txt"] += "2027-01-04 BIKE.91 tyre every 4000 km\n";
    return std::nullopt;
  });
  EXPECT_EQ(run(), 0) << host.errors;
  EXPECT_EQ(edit.files["Garage.txt"],
            "# the bikes\n"
            "2026-03-01  BIKE.91  chain  KMC X12  every 3000 km\r\n"
            "2027-01-04 BIKE.91 tyre every 4000 km\n");
  EXPECT_EQ(host.output,
            "Garage.txt: 2 lines saved, and 1 line added meanwhile kept after them; the old "
            "content is in Garage.txt~\n");
}

TEST_F(GarageEditTest, TheGarageSettingNamesTheFileAndAMissingOneIsNamed) {
  // No editor is queued, as the run has to end before one is opened.
  host.settings["VELOTRAK_GARAGE"] = "bikes/G.TXT";
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(host.errors, "velotrak: bikes/G.TXT: No such file\n");
}

}  // namespace
}  // namespace velotrak
