#include "tools/reports/html/report_command.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/command_table.h"
#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

// Three rides in 2026 (two on one day) and one in 2025, with the answers
// worked out by hand below.
const std::string kLog =
    "\"1-10-2026\",30,100,20.5,20.5,1,\"Morning\"\r\n"
    "\"1-10-2026\",25,110,10,20,.5,\"Back\"\r\n"
    "\"3-3-2026\",40,150,40,26.7,1.5,\"Hills climb:650m\"\r\n"
    "\"2-1-2025\",35,70,30,20,1.5,\"Last year\"\r\n";

CommandLine parsed(std::vector<std::string_view> args) {
  args.insert(args.begin(), "report");
  return std::get<CommandLine>(parse_command_line(command_table(), args));
}

int report(MemoryCommandHost& host, std::vector<std::string_view> args) {
  const auto settings = read_settings(host);
  if (const auto* error = std::get_if<std::string>(&settings)) {
    ADD_FAILURE() << *error;
    return 2;
  }
  const auto options =
      report_options(parsed(std::move(args)), std::get<SettingsReading>(settings).settings);
  if (const auto* error = std::get_if<UsageError>(&options)) {
    ADD_FAILURE() << error->message;
    return 2;
  }
  return run_report(std::get<ReportOptions>(options), host);
}

// What an XML parser sees of the page: whether it is well-formed, the
// elements by name, every attribute and the text, the text of each
// element with an id.
struct PageParse {
  bool well_formed = false;
  std::string error;
  std::multiset<std::string> elements;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
};

PageParse parse_page(const std::string& html) {
  PageParse page;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &page);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& into = *static_cast<PageParse*>(data);
        into.elements.insert(name);
        for (int i = 0; attributes[i] != nullptr; i += 2) {
          into.attributes.emplace_back(attributes[i], attributes[i + 1]);
        }
      },
      [](void*, const XML_Char*) {});
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    static_cast<PageParse*>(data)->text.append(text, static_cast<std::size_t>(length));
  });
  page.well_formed =
      XML_Parse(parser, html.data(), static_cast<int>(html.size()), 1) == XML_STATUS_OK;
  if (!page.well_formed) {
    page.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  return page;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Report, TheFiguresOfAHandMadeLog) {
  MemoryCommandHost host;
  host.memory.files["RideInfo.dat"] = kLog;
  host.settings["VELOTRAK_GOAL"] = "1000";
  ASSERT_EQ(report(host, {"--year", "2026"}), 0) << host.errors;
  EXPECT_EQ(host.errors, "");
  const std::string& page = host.output;
  for (const char* figure :
       {"<dt>Rides</dt><dd>3</dd>", "<dt>Distance</dt><dd>70.50 km</dd>",
        "<dt>Time</dt><dd>3:00</dd>", "<dt>Average speed</dt><dd>23.5 km/h</dd>",
        "<dt>Climbing</dt><dd>650 m</dd>",
        // The bike's row: its rides of the year and its last odometer.
        "<th scope=\"row\">RideInfo.dat</th><td class=\"n\" data-label=\"Rides\">3</td>"
        "<td class=\"n\" data-label=\"Distance\">70.50 km</td>"
        "<td class=\"n\" data-label=\"Time\">3:00</td>"
        "<td class=\"n\" data-label=\"Climbing\">650 m</td>"
        "<td class=\"n\" data-label=\"Odometer\">150.00 km</td>",
        // Records of the year beside all time's, with their dates; the
        // year's biggest year is the year itself.
        "<th scope=\"row\">Longest ride</th><td class=\"n\" data-label=\"2026\">40.00 km"
        "<span class=\"date\">2026-03-03</span></td><td class=\"n\" data-label=\"All time\">"
        "40.00 km<span class=\"date\">2026-03-03</span>",
        "<th scope=\"row\">Biggest month</th><td class=\"n\" data-label=\"2026\">40.00 km"
        "<span class=\"date\">2026-03</span></td>",
        "<th scope=\"row\">Biggest year</th><td class=\"n\" data-label=\"2026\">70.50 km"
        "<span class=\"date\">2026</span></td>",
        // The months, 2025's behind: January has two rides.
        "<th>January</th><td>2</td><td>30.50 km</td><td>0.00 km</td>",
        "<th>February</th><td>0</td><td>0.00 km</td><td>30.00 km</td>",
        "<th>March</th><td>1</td><td>40.00 km</td><td>0.00 km</td>",
        // Added up by the end of each month, against 2025 and the goal
        // (1000 km over 365 days: 84.93 by the end of January).
        "<th>January</th><td>30.50 km</td><td>0.00 km</td><td>84.93 km</td>",
        "<th>March</th><td>70.50 km</td><td>30.00 km</td><td>246.58 km</td>", "2026: 70.50 km",
        "2025: 30.00 km", "goal: 1000.00 km",
        // The calendar: the rides of one day summed.
        "<td>2026-01-10</td><td>30.50 km</td>", "<td>2026-03-03</td><td>40.00 km</td>",
        "<title>2026-01-10: 30.50 km</title>",
        "3 rides of RideInfo.dat, 2026-01-01 to 2026-12-31"}) {
    EXPECT_TRUE(has(page, figure)) << figure;
  }
  // A past year's line runs to its end; no day after it is shown ridden.
  EXPECT_FALSE(has(page, "<td>2025-02-01</td>"));
}

TEST(Report, WellFormedWithEveryTextOfTheLogEscapedAndNothingFetched) {
  MemoryCommandHost host;
  const std::string hostile = "<script>alert(1)</script> <img src=x> url(http://x/) &amp; \"'";
  host.memory.files["R&D's.dat"] = "\"1-10-2026\",30,100,20.5,20.5,1,\"" + hostile.substr(0, 40) +
                                   " bike:<i>x\x82\"\r\n"
                                   "\"1-11-2026\",30,100,20.5,20.5,1,\"\x01\x1b[2J\"\r\n";
  host.memory.files["Garage.txt"] = "2026-01-01 R&D's.dat chain <b>x\x82</b> every 10 km\n";
  ASSERT_EQ(report(host, {"--year", "2026", "R&D's.dat"}), 0) << host.errors;
  const PageParse page = parse_page(host.output);
  ASSERT_TRUE(page.well_formed) << page.error;
  EXPECT_TRUE(host.output.starts_with("<!DOCTYPE html>\n<html lang=\"en\">"));
  for (const char* element : {"script", "img", "link", "iframe", "object", "embed", "image", "use",
                              "foreignObject", "a", "form", "base"}) {
    EXPECT_EQ(page.elements.count(element), 0u) << element;
  }
  EXPECT_GE(page.elements.count("svg"), 14u);  // the months, the progress, 12 calendar months
  for (const auto& [name, value] : page.attributes) {
    EXPECT_NE(name, "src");
    EXPECT_NE(name, "href");
    EXPECT_NE(name, "xlink:href");
    EXPECT_FALSE(name.starts_with("on")) << name;
    EXPECT_FALSE(has(value, "url(")) << name << "=" << value;
    if (name != "xmlns") {
      EXPECT_FALSE(has(value, "//")) << name << "=" << value;
    }
  }
  // The style sheet and the text hold no address: the log's own text is text.
  const std::string style = host.output.substr(0, host.output.find("</style>"));
  EXPECT_FALSE(has(style, "url(") || has(style, "@import") || has(style, "//"));
  EXPECT_TRUE(has(page.text, "R&D's.dat"));
  EXPECT_TRUE(has(page.text, "<i>x\xC3\xA9"));     // the bike: tag, é from code page 437
  EXPECT_TRUE(has(page.text, "R&D's.dat chain"));  // the part that is over
  // What the part is: UTF-8 as it is, another byte as code page 437 has it.
  EXPECT_TRUE(has(page.text, "<b>x\xC3\xA9</b>"));
}

// The relative luminance of "#rrggbb" and the contrast of two colours.
double luminance(const std::string& hex) {
  double sum = 0;
  const double weights[] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    const double c =
        std::stoi(hex.substr(1 + 2 * static_cast<std::size_t>(i), 2), nullptr, 16) / 255.0;
    sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

double contrast(const std::string& a, const std::string& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour variables of the first `:root{...}` at or after `from`.
std::map<std::string, std::string> colours(const std::string& css, std::size_t from) {
  std::map<std::string, std::string> vars;
  const std::size_t start = css.find(":root{", from);
  const std::size_t end = css.find('}', start);
  std::size_t pos = start;
  while ((pos = css.find("--", pos)) != std::string::npos && pos < end) {
    const std::size_t colon = css.find(':', pos);
    const std::size_t stop = css.find_first_of(";}", colon);
    vars[css.substr(pos + 2, colon - pos - 2)] = css.substr(colon + 1, stop - colon - 1);
    pos = stop;
  }
  return vars;
}

TEST(Report, ColoursKeepTheirContrastInLightAndDark) {
  MemoryCommandHost host;
  host.memory.files["RideInfo.dat"] = kLog;
  ASSERT_EQ(report(host, {}), 0) << host.errors;
  const std::string& css = host.output;
  for (const std::size_t from : {std::size_t{0}, css.find("prefers-color-scheme:dark")}) {
    const auto vars = colours(css, from);
    ASSERT_GE(vars.size(), 18u);
    for (const char* ground : {"bg", "card"}) {
      // Text: 4.5:1 (AA); the marks that carry the charts: 3:1.
      for (const char* text : {"fg", "muted", "accent", "p1", "p4"}) {
        EXPECT_GE(contrast(vars.at(text), vars.at(ground)), 4.5) << text << " on " << ground;
      }
      for (const char* mark : {"prev-edge", "goal", "p2", "p3", "p5", "s4"}) {
        EXPECT_GE(contrast(vars.at(mark), vars.at(ground)), 3.0) << mark << " on " << ground;
      }
    }
  }
}

TEST(Report, TenYearsOfRidesMakeAPageUnder200KB) {
  MemoryCommandHost host;
  std::string log;
  for (int day = 0; day < 3653; ++day) {
    const CalendarDate date = date_of_day_number(day_number({2017, 1, 1}) + day);
    for (const char* bike : {"bike:road", "bike:gravel #commute climb:420m"}) {
      log += "\"" + date_text(date) + "\",40.5,1234.5,33.33,25.1,1.33,\"A ride " + bike + "\"\r\n";
    }
  }
  host.memory.files["RideInfo.dat"] = log;
  host.settings["VELOTRAK_GOAL"] = "20000";
  ASSERT_EQ(report(host, {"--year", "2026"}), 0) << host.errors;
  EXPECT_TRUE(has(host.output, "<dt>Rides</dt><dd>730</dd>"));
  EXPECT_LT(host.output.size(), 200u * 1024u);
}

TEST(Report, TheCurrentYearByDefaultAndItsLineEndsToday) {
  MemoryCommandHost host;
  host.date = {2026, 3, 3};
  host.memory.files["RideInfo.dat"] = kLog;
  host.settings["VELOTRAK_GOAL"] = "1000";
  ASSERT_EQ(report(host, {}), 0) << host.errors;
  EXPECT_TRUE(has(host.output, "<title>2026 in rides</title>"));
  EXPECT_TRUE(has(host.output, "<th>February</th><td>30.50 km</td><td>30.00 km</td>"));
  EXPECT_TRUE(has(host.output, "<th>March</th><td>-</td><td>30.00 km</td>"));
  EXPECT_TRUE(has(host.output, "<th>April</th><td>-</td><td>30.00 km</td>"));
  // The months to come have no figure, and no bar.
  EXPECT_TRUE(has(host.output, "<th>April</th><td>-</td><td>-</td><td>0.00 km</td>"));
  std::size_t bars = 0;
  for (std::size_t at = 0; (at = host.output.find("class=\"bar\"/>", at)) != std::string::npos;
       ++at)
    ++bars;
  EXPECT_EQ(bars, 3u);
  // The days to come are outlines; the pace: 70.50 km in 62 days, 929.50
  // km in the 303 days left: 21.47 km a week, rounded up as progress says it
  EXPECT_TRUE(has(host.output, "class=\"later\"><title>2026-03-04</title>"));
  EXPECT_TRUE(has(host.output, "1000 km: 71 km done, 22 km a week from now on"));
}

TEST(Report, OutputFileAndFailures) {
  MemoryCommandHost host;
  host.memory.files["RideInfo.dat"] = kLog;
  ASSERT_EQ(report(host, {"--output", "out/2026.html", "--year", "2026"}), 0) << host.errors;
  EXPECT_EQ(host.output, "");
  EXPECT_TRUE(host.texts["out/2026.html"].starts_with("<!DOCTYPE html>"));

  host.texts["full.html"] = "!No space left on device";
  EXPECT_EQ(report(host, {"-o", "full.html"}), 1);
  EXPECT_EQ(host.errors, "velotrak: full.html: No space left on device\n");

  // No file to read: no page, status 1.
  MemoryCommandHost empty;
  EXPECT_EQ(report(empty, {"Missing.dat"}), 1);
  EXPECT_EQ(empty.output, "");
  EXPECT_TRUE(has(empty.errors, "Missing.dat")) << empty.errors;

  // A damaged line is named, the page still written, the status 1.
  MemoryCommandHost damaged;
  damaged.memory.files["RideInfo.dat"] = kLog + "broken\r\n";
  EXPECT_EQ(report(damaged, {"--year", "2026"}), 1);
  EXPECT_TRUE(has(damaged.output, "<dt>Rides</dt><dd>3</dd>"));
  EXPECT_TRUE(has(damaged.errors, "RideInfo.dat: line 5")) << damaged.errors;
}

TEST(Report, TagsChooseTheRides) {
  MemoryCommandHost host;
  host.memory.files["RideInfo.dat"] =
      "\"1-10-2026\",30,100,20.5,20.5,1,\"to work #commute\"\r\n"
      "\"1-11-2026\",30,120,10,20,.5,\"#commute #indoor\"\r\n"
      "\"1-12-2026\",30,160,40,20,2,\"long one\"\r\n";
  ASSERT_EQ(report(host, {"--year", "2026", "--tag", "commute", "--no-tag", "#indoor"}), 0)
      << host.errors;
  EXPECT_TRUE(has(host.output, "<dt>Distance</dt><dd>20.50 km</dd>"));
  EXPECT_TRUE(has(host.output,
                  "1 ride of RideInfo.dat, with #commute, without #indoor, "
                  "2026-01-01 to 2026-12-31"));
}

TEST(Report, WithoutFilesTheBikesOfTheGarageToo) {
  MemoryCommandHost host;
  host.memory.files["RideInfo.dat"] = kLog;
  host.memory.files["BIKE.91"] = "\"5-5-2026\",30,100,50,25,2,\"\"\r\n";
  host.memory.files["Garage.txt"] =
      "2026-01-01 BIKE.91 chain every 40 km\n2026-01-01 RideInfo.dat chain every 1000 km\n";
  ASSERT_EQ(report(host, {"--year", "2026"}), 0) << host.errors;
  EXPECT_TRUE(has(host.output, "4 rides of RideInfo.dat and BIKE.91"));
  EXPECT_TRUE(has(host.output, "<dt>Distance</dt><dd>120.50 km</dd>"));
  // The chain of BIKE.91 is over; RideInfo.dat's has 70.50 km of 1000.
  EXPECT_TRUE(has(host.output, "BIKE.91 chain <span class=\"over\">over</span>"));
  EXPECT_TRUE(has(host.output, "<td class=\"n\" data-label=\"Used\">50.00 km</td>"));
  EXPECT_FALSE(has(host.output, "RideInfo.dat chain"));
}

TEST(Report, TellsNothingOfWhereTheLogIsKept) {
  MemoryCommandHost host;
  host.memory.files["/home/alice/rides/RideInfo.dat"] = kLog;
  ASSERT_EQ(report(host, {"--year", "2026", "/home/alice/rides/RideInfo.dat"}), 0) << host.errors;
  EXPECT_TRUE(has(host.output, "3 rides of RideInfo.dat, 2026-01-01 to 2026-12-31"));
  EXPECT_FALSE(has(host.output, "alice"));
}

TEST(Report, OptionsRefused) {
  const auto tag = report_options(parsed({"--tag", "two words"}), {});
  ASSERT_TRUE(std::holds_alternative<UsageError>(tag));
  EXPECT_EQ(std::get<UsageError>(tag).message,
            "velotrak: invalid value 'two words' for '--tag' (a tag: NAME, #NAME or NAME:VALUE)");
  for (const char* year : {"26", "20261", "year"}) {
    const auto options = report_options(parsed({"--year", year}), {});
    ASSERT_TRUE(std::holds_alternative<UsageError>(options)) << year;
    EXPECT_EQ(std::get<UsageError>(options).message,
              "velotrak: invalid value '" + std::string(year) + "' for '--year'");
  }
}

}  // namespace
}  // namespace velotrak
