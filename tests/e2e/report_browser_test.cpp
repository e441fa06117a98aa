// The year report as a browser shows it: the page that `velotrak report`
// writes, opened in headless Chromium. Its text holds the figures of the
// JSON outputs; its screenshots at a phone's and a desktop's width, light
// and dark, show the charts where the layout puts them (found by their
// colours); it prints on at most two A4 pages; and it is the same page
// when every network request is refused.
//
// Without Chromium the tests are skipped, saying why, except under CI
// (CI=true), where they fail: scripts/deps --tests installs it.

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/calendar.h"
#include "harness/png_image.h"
#include "harness/terminal_session.h"

namespace velotrak::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Chromium starts slowly on a loaded machine.
constexpr Millis kBrowserTimeout = 180s;

std::optional<std::string> chromium_path() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
      const fs::path path = fs::path(folder) / name;
      if (::access(path.c_str(), X_OK) == 0) return path.string();
    }
  }
  return std::nullopt;
}

#define NEED_CHROMIUM()                                                               \
  do {                                                                                \
    if (!chromium_path()) {                                                           \
      const char* ci = std::getenv("CI");                                             \
      if (ci != nullptr && std::string(ci) == "true") {                               \
        FAIL() << "chromium is not installed (scripts/deps --tests installs it)";     \
      }                                                                               \
      GTEST_SKIP() << "chromium is not installed (scripts/deps --tests installs it)"; \
    }                                                                                 \
  } while (false)

// Six years of rides, one every other day or so, longer in summer, on two
// bikes; a garage with a chain over its interval; a goal.
std::string six_years() {
  std::string log;
  double odometer = 1000;
  for (int day = 0; day < 6 * 365; ++day) {
    if (day % 7 == 1 || day % 7 == 4 || day % 7 == 6) continue;
    const CalendarDate date = date_of_day_number(day_number({2021, 1, 1}) + day);
    const double season = 1.0 + 0.7 * std::sin((day % 365 - 100) / 365.0 * 6.283);
    const double distance = std::round((18 + (day * 37 % 41)) * season * 100) / 100;
    odometer += distance;
    const double hours = std::round(distance / 24.5 * 100) / 100;
    char line[200];
    std::snprintf(line, sizeof line, "\"%d-%d-%d\",%.1f,%.2f,%.2f,%.1f,%.2f,\"%s\"\r\n", date.month,
                  date.day, date.year, 40 + day % 15 * 1.0, odometer, distance, 24.5, hours,
                  day % 3 == 0 ? "to work #commute bike:city" : "loop climb:420m");
    log += line;
  }
  return log;
}

class ReportInBrowser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    dir_->write_file("RideInfo.dat", six_years());
    dir_->write_file("Garage.txt", "2026-01-01 RideInfo.dat chain KMC every 2000 km\n");
    env_ = new Environment;
    env_->set("VELOTRAK_GOAL", "6000");
    const HeadlessResult result = run_headless(
        *dir_, "", *env_, {velotrak_binary(), "report", "--year", "2026", "-o", "2026.html"});
    ASSERT_TRUE(result.status && *result.status == ExitStatus::exit_code(0)) << result.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete env_;
  }

  static nlohmann::json json_of(std::vector<std::string> args) {
    args.insert(args.begin(), velotrak_binary());
    const HeadlessResult result = run_headless(*dir_, "", *env_, args);
    EXPECT_TRUE(result.status && *result.status == ExitStatus::exit_code(0)) << result.err;
    return nlohmann::json::parse(result.out);
  }

  // Chromium on the report with its usual flags and `args`, in a profile
  // of its own.
  static HeadlessResult browse(std::vector<std::string> args, const char* page = "2026.html") {
    static int runs = 0;
    const std::string profile = (dir_->path() / ("profile" + std::to_string(++runs))).string();
    std::vector<std::string> argv = {*chromium_path(),
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--hide-scrollbars",
                                     "--user-data-dir=" + profile};
    if (::geteuid() == 0) argv.push_back("--no-sandbox");
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("file://" + (dir_->path() / page).string());
    return run_headless(*dir_, "", Environment(), argv, kBrowserTimeout);
  }

  static std::string dump_dom(std::vector<std::string> extra = {}) {
    extra.push_back("--dump-dom");
    const HeadlessResult result = browse(extra);
    EXPECT_TRUE(result.status.has_value()) << "chromium did not end in time";
    return result.out;
  }

  static ScratchDir* dir_;
  static Environment* env_;
};

ScratchDir* ReportInBrowser::dir_ = nullptr;
Environment* ReportInBrowser::env_ = nullptr;

std::string two_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

TEST_F(ReportInBrowser, ItsTextHoldsTheFiguresOfStatsJson) {
  NEED_CHROMIUM();
  const std::string dom = dump_dom();
  ASSERT_NE(dom.find("2026 in rides"), std::string::npos) << dom.substr(0, 400);
  const nlohmann::json stats = json_of({"stats", "--year", "2026", "--format", "json"});
  const auto holds = [&](const std::string& text) { return dom.find(text) != std::string::npos; };
  EXPECT_TRUE(holds("<dd>" + std::to_string(stats["rides"].get<int>()) + "</dd>"));
  EXPECT_TRUE(holds("<dd>" + two_decimals(stats["distance"].get<double>()) + " km</dd>"));
  // The time as hours and minutes of the same sum (JSON gives it to 0.01 h).
  const std::smatch time = [&] {
    std::smatch match;
    std::regex_search(dom, match, std::regex("<dt>Time</dt><dd>(\\d+):(\\d\\d)</dd>"));
    return match;
  }();
  ASSERT_EQ(time.size(), 3u);
  EXPECT_NEAR(std::stoi(time[1]) + std::stoi(time[2]) / 60.0, stats["time"].get<double>(), 0.01);
  char speed[64];
  std::snprintf(speed, sizeof speed, "<dd>%.1f km/h</dd>", stats["average_speed"].get<double>());
  EXPECT_TRUE(holds(speed)) << speed;
  for (const auto& period : stats["periods"]) {
    // The month's rides and distance in the table beside the chart.
    const std::string distance = two_decimals(period["distance"].get<double>()) + " km";
    EXPECT_TRUE(holds("<td>" + std::to_string(period["rides"].get<int>()) + "</td><td>" + distance +
                      "</td>"))
        << period.dump();
  }
  EXPECT_TRUE(
      holds("<dt>Climbing</dt><dd>" + std::to_string(stats["climb"].get<int>()) + " m</dd>"));
}

TEST_F(ReportInBrowser, ItsTextHoldsTheBikesOfStatsAndThePartsDueOfParts) {
  NEED_CHROMIUM();
  const std::string dom = dump_dom();
  const auto holds = [&](const std::string& text) { return dom.find(text) != std::string::npos; };
  const nlohmann::json bikes =
      json_of({"stats", "--by", "bike", "--year", "2026", "--format", "json"});
  ASSERT_EQ(bikes["bikes"].size(), 2u);
  for (const auto& bike : bikes["bikes"]) {
    const auto cell = [](const char* column) {
      return "<td class=\"n\" data-label=\"" + std::string(column) + "\">";
    };
    EXPECT_TRUE(holds(">" + bike["bike"].get<std::string>() + "</th>" + cell("Rides") +
                      std::to_string(bike["rides"].get<int>()) + "</td>" + cell("Distance") +
                      two_decimals(bike["distance"].get<double>()) + " km</td>"))
        << bike.dump();
    EXPECT_TRUE(holds(cell("Odometer") + two_decimals(bike["odometer"].get<double>()) + " km</td>"))
        << bike.dump();
  }
  const nlohmann::json parts = json_of({"parts", "--format", "json"});
  int due = 0;
  for (const auto& bike : parts["bikes"]) {
    for (const auto& part : bike["parts"]) {
      const std::string state = part["state"].get<std::string>();
      if (state != "due" && state != "over") continue;
      ++due;
      EXPECT_TRUE(holds(bike["bike"].get<std::string>() + " " + part["part"].get<std::string>() +
                        " <span class=\"" + state + "\">" + state + "</span>"))
          << part.dump();
      EXPECT_TRUE(holds("<td class=\"n\" data-label=\"Used\">" +
                        two_decimals(part["used"].get<double>()) + " km</td>"))
          << part.dump();
    }
  }
  EXPECT_EQ(due, 1) << "the chain over its interval";
}

// A record of records --format json as the page writes it: its figure and
// the ride, week, month or year of it.
struct RecordOfJson {
  const char* name;       // in the JSON
  const char* row;        // on the page
  const char* kind;       // "km", "time", "km/h" or "m"
  std::size_t date_size;  // the part of the date the page shows (10, 7 or 4)
  const char* date_before;
};
constexpr RecordOfJson kRecordsOfJson[] = {
    {"longest_ride", "Longest ride", "km", 10, ""},
    {"longest_time", "Longest in time", "time", 10, ""},
    {"fastest_average", "Fastest average", "km/h", 10, ""},
    {"highest_max_speed", "Highest maximum speed", "km/h", 10, ""},
    {"most_climbing", "Most climbing", "m", 10, ""},
    {"biggest_day", "Biggest day", "km", 10, ""},
    {"biggest_week", "Biggest week", "km", 10, "week of "},
    {"biggest_month", "Biggest month", "km", 7, ""},
    {"biggest_year", "Biggest year", "km", 4, ""},
};

std::string record_figure(const nlohmann::json& record, const RecordOfJson& line) {
  const double value = record["value"].get<double>();
  const std::string kind = line.kind;
  char text[64];
  if (kind == "time") {
    const long minutes = std::lround(value * 60);
    std::snprintf(text, sizeof text, "%ld:%02ld", minutes / 60, minutes % 60);
  } else if (kind == "km/h") {
    std::snprintf(text, sizeof text, "%.1f km/h", value);
  } else if (kind == "m") {
    std::snprintf(text, sizeof text, "%.0f m", value);
  } else {
    std::snprintf(text, sizeof text, "%.2f km", value);
  }
  return std::string(text) + "<span class=\"date\">" + line.date_before +
         record["date"].get<std::string>().substr(0, line.date_size) + "</span>";
}

// Each row of the records holds, in the year's column and in the all-time
// one, what records --format json gives with --year 2026 and without.
TEST_F(ReportInBrowser, ItsTextHoldsTheRecordsOfRecordsJson) {
  NEED_CHROMIUM();
  const std::string dom = dump_dom();
  const nlohmann::json year = json_of({"records", "--format", "json", "--year", "2026"});
  const nlohmann::json all = json_of({"records", "--format", "json"});
  const auto row = [](const std::string& name, const std::string& of_year,
                      const std::string& of_all) {
    return "<tr><th scope=\"row\">" + name + "</th><td class=\"n\" data-label=\"2026\">" + of_year +
           "</td><td class=\"n\" data-label=\"All time\">" + of_all + "</td></tr>";
  };
  for (const RecordOfJson& line : kRecordsOfJson) {
    SCOPED_TRACE(line.name);
    ASSERT_TRUE(year["records"][line.name].is_object());
    ASSERT_TRUE(all["records"][line.name].is_object());
    const std::string expected = row(line.row, record_figure(year["records"][line.name], line),
                                     record_figure(all["records"][line.name], line));
    EXPECT_NE(dom.find(expected), std::string::npos) << expected;
  }
  const auto streak = [](const nlohmann::json& json, const char* unit, const char* before) {
    const int length = json["length"].get<int>();
    return std::to_string(length) + " " + unit + (length == 1 ? "" : "s") +
           "<span class=\"date\">" + before + json["from"].get<std::string>() + " to " +
           json["to"].get<std::string>() + "</span>";
  };
  const auto& days = "longest_days";
  const auto& weeks = "longest_weeks";
  EXPECT_NE(dom.find(row("Days in a row", streak(year["streaks"][days], "day", ""),
                         streak(all["streaks"][days], "day", ""))),
            std::string::npos);
  EXPECT_NE(dom.find(row("Weeks in a row", streak(year["streaks"][weeks], "week", "weeks of "),
                         streak(all["streaks"][weeks], "week", "weeks of "))),
            std::string::npos);
  const auto eddington = [](const nlohmann::json& json, const std::string& unit) {
    const auto& number = json["eddington"][unit];
    const int days_for_next = number["days_for_next"].get<int>();
    const std::string next = std::to_string(number["number"].get<int>() + 1);
    return std::to_string(number["number"].get<int>()) + " " + unit + "<span class=\"date\">" +
           next + " needs " + std::to_string(days_for_next) + " more " +
           (days_for_next == 1 ? "day" : "days") + " of " + next + "</span>";
  };
  for (const std::string unit : {"km", "mi"}) {
    EXPECT_NE(
        dom.find(row("Eddington number in " + unit, eddington(year, unit), eddington(all, unit))),
        std::string::npos)
        << unit;
  }
}

// A colour of the page's style sheet and how close a pixel must come to it.
struct Colour {
  int r, g, b;
  int tolerance;
};

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int pixels = 0;
  bool found() const { return pixels > 0; }
};

bool near(const PngImage::Pixel& p, const Colour& c) {
  return std::abs(p.r - c.r) <= c.tolerance && std::abs(p.g - c.g) <= c.tolerance &&
         std::abs(p.b - c.b) <= c.tolerance;
}

// Where the pixels of a colour are, above the row `below` only. A solid
// colour counts only inside an area of it (the pixel and its four
// neighbours), so that the edges of text, which pass through many colours,
// do not count.
Box box_of(const PngImage& image, const Colour& colour, bool solid, int below = 1 << 30) {
  Box box;
  const auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height && near(image.at(x, y), colour);
  };
  for (int y = 0; y < std::min(image.height, below); ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!in(x, y)) continue;
      if (solid && !(in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1))) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.pixels;
    }
  }
  return box;
}

// The colours of the page that mark its parts, light and dark: the page's
// ground, the faint bars of the year before (the months), the line of the
// most recent year before (the progress), the lightest shade of a ridden
// day (the calendar).
struct Scheme {
  const char* name;
  Colour ground, previous_bar, previous_line, calendar;
};
constexpr Scheme kLight{"light",
                        {255, 255, 255, 2},
                        {0xc6, 0xce, 0xd6, 4},
                        {0xa3, 0x54, 0x00, 40},
                        {0xb9, 0xe4, 0xd0, 4}};
constexpr Scheme kDark{"dark",
                       {0x0f, 0x14, 0x19, 2},
                       {0x3b, 0x48, 0x55, 4},
                       {0xf0, 0xa3, 0x5e, 40},
                       {0x1f, 0x6b, 0x50, 4}};

PngImage screenshot(const HeadlessResult& result, const fs::path& file) {
  EXPECT_TRUE(result.status.has_value()) << "chromium did not end in time";
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  const std::optional<PngImage> image = read_png(bytes, why);
  EXPECT_TRUE(image.has_value()) << file << ": " << why << "\n" << result.err;
  return image.value_or(PngImage{});
}

TEST_F(ReportInBrowser, ScreenshotsShowTheChartsWhereTheLayoutPutsThem) {
  NEED_CHROMIUM();
  for (const Scheme* each : {&kLight, &kDark}) {
    const Scheme& scheme = *each;
    for (const int width : {360, 1280}) {
      SCOPED_TRACE(std::string(scheme.name) + " " + std::to_string(width));
      const fs::path file =
          dir_->path() / (std::string(scheme.name) + std::to_string(width) + ".png");
      const PngImage image =
          screenshot(browse({"--window-size=" + std::to_string(width) + ",3200",
                             std::string("--blink-settings=preferredColorScheme=") +
                                 (each == &kDark ? "0" : "1"),
                             "--screenshot=" + file.string()}),
                     file);
      ASSERT_EQ(image.width, width);
      EXPECT_TRUE(near(image.at(1, 1), scheme.ground)) << "the ground of the page";
      const Box calendar = box_of(image, scheme.calendar, true);
      const Box months = box_of(image, scheme.previous_bar, true, calendar.top);
      const Box progress = box_of(image, scheme.previous_line, false, calendar.top);
      ASSERT_GT(calendar.pixels, 300);
      ASSERT_GT(months.pixels, 200);
      ASSERT_GT(progress.pixels, 50);
      EXPECT_GT(calendar.right - calendar.left, width * 6 / 10) << "the calendar spans the page";
      if (width == 1280) {
        // Side by side: the months on the left, the progress on the right.
        EXPECT_LT(months.right, width / 2);
        EXPECT_GT(progress.left, width / 2);
        EXPECT_LT(months.top, progress.bottom);
        EXPECT_LT(progress.top, months.bottom);
      } else {
        // One above the other, each within the width.
        EXPECT_LT(months.bottom, progress.top);
        EXPECT_LT(months.right, width);
        EXPECT_LT(progress.right, width);
      }
      EXPECT_LT(std::max(months.bottom, progress.bottom), calendar.top);
    }
  }
}

// At a phone's width nothing needs a sideways swipe. A page without
// scripts cannot measure itself, and what is wider than the window is cut
// from the screenshot, so the test opens a copy of the page whose tables
// draw past their box instead of scrolling in it (the only thing on the
// page that can scroll sideways): whatever is too wide then reaches into
// the page's right margin, which must keep the ground's colour all the way
// down.
TEST_F(ReportInBrowser, NothingWiderThanAPhonesScreen) {
  NEED_CHROMIUM();
  std::string page = dir_->read_file("2026.html").value_or("");
  const std::string scrolling = ".scroll{overflow-x:auto}";
  const std::size_t at = page.find(scrolling);
  ASSERT_NE(at, std::string::npos);
  page.replace(at, scrolling.size(), ".scroll{overflow-x:visible}");
  dir_->write_file("unscrolled.html", page);
  const fs::path file = dir_->path() / "unscrolled.png";
  const PngImage image = screenshot(
      browse({"--window-size=360,5000", "--screenshot=" + file.string()}, "unscrolled.html"), file);
  ASSERT_EQ(image.width, 360);
  int outside = 0;
  for (int y = 0; y < image.height; ++y) {
    // The page's margin is 12 px; its last 10 px are left to the ground.
    for (int x = 350; x < 360; ++x) outside += near(image.at(x, y), kLight.ground) ? 0 : 1;
  }
  EXPECT_EQ(outside, 0) << "pixels in the right margin at 360 px";
}

TEST_F(ReportInBrowser, PrintsOnAtMostTwoA4Pages) {
  NEED_CHROMIUM();
  const fs::path pdf = dir_->path() / "2026.pdf";
  const HeadlessResult result =
      browse({"--no-pdf-header-footer", "--print-to-pdf=" + pdf.string()});
  ASSERT_TRUE(result.status.has_value()) << "chromium did not end in time";
  const std::string bytes = dir_->read_file("2026.pdf").value_or("");
  ASSERT_TRUE(bytes.starts_with("%PDF-")) << result.err;
  // Each page is an object "/Type /Page" (the tree of them "/Type /Pages").
  const std::regex page("/Type\\s*/Page[^s]");
  const auto pages =
      std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator());
  EXPECT_GE(pages, 1);
  EXPECT_LE(pages, 2);
  // A4 is 595 x 842 points (Chromium writes 594.96 x 841.92).
  std::smatch box;
  ASSERT_TRUE(std::regex_search(
      bytes, box, std::regex("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)")));
  EXPECT_NEAR(std::stod(box[1]), 595, 1);
  EXPECT_NEAR(std::stod(box[2]), 842, 1);
}

TEST_F(ReportInBrowser, TheSamePageWithEveryNetworkRequestRefused) {
  NEED_CHROMIUM();
  const std::string online = dump_dom();
  const std::string offline =
      dump_dom({"--host-resolver-rules=MAP * ~NOTFOUND", "--no-proxy-server"});
  ASSERT_FALSE(online.empty());
  EXPECT_EQ(offline, online);
}

}  // namespace
}  // namespace velotrak::e2e
