#include "tools/reports/selection_options.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "data/file_names.h"

namespace velotrak {

namespace {

std::optional<UsageError> take_tags(const CommandLine& line, std::string_view option,
                                    std::vector<std::string>& filters) {
  for (std::string& filter : line.values(option)) {
    if (!is_tag_filter(filter)) {
      return UsageError{"velotrak: invalid value '" + filter + "' for '" + std::string(option) +
                        "' (a tag: NAME, #NAME or NAME:VALUE)"};
    }
    filters.push_back(std::move(filter));
  }
  return std::nullopt;
}

// The operands, each file once. A file named twice (`stats RideInfo.dat
// rideinfo.dat`, or a shell pattern that matched a file already named) is
// counted once, as `du` counts a file once, and without a word: its rides
// are the same whichever name comes first, while counting them twice
// would double every total, and refusing would fail a pattern for no gain.
// The first name given stays, as the head shows it.
std::vector<std::string> distinct_files(const std::vector<std::string>& operands) {
  std::vector<std::string> files;
  for (const std::string& file : operands) {
    const bool named = std::any_of(files.begin(), files.end(), [&](const std::string& earlier) {
      return same_file_name(earlier, file);
    });
    if (!named) files.push_back(file);
  }
  return files;
}

}  // namespace

std::variant<RideSelection, UsageError> selection_options(const CommandLine& line,
                                                          const RiderSettings& settings) {
  RideSelection selection;
  selection.files = distinct_files(line.operands);
  if (selection.files.empty()) selection.files.emplace_back(kDefaultFileName);
  if (auto error = take_tags(line, kTagOption.name, selection.with_tags)) return *error;
  if (auto error = take_tags(line, kNoTagOption.name, selection.without_tags)) return *error;
  const auto given = [&](std::string_view option) -> std::optional<std::string_view> {
    const auto it = line.options.find(option);
    if (it == line.options.end()) return std::nullopt;
    return it->second;
  };
  const auto range = date_range_of(given(kYearOption.name), given(kFromOption.name),
                                   given(kToOption.name), settings.date_order);
  if (const auto* message = std::get_if<std::string>(&range)) return UsageError{*message};
  selection.range = std::get<DateRange>(range);
  return selection;
}

}  // namespace velotrak
