#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "data/ride_record.h"

namespace velotrak {

// The places that show a ride's seven lines, each with its own labels.
enum class RideBlock : std::size_t { view, print, search_by_date, search_by_number };

// One line of a ride block: the field it shows (a text or a number) and its
// label in each block. The screen's labels are 20 bytes before a text and 19
// before a number, the printer's one shorter, so that every value starts in
// one column (a number's display form begins with its sign position).
struct RideLine {
  std::string RideRecord::*text = nullptr;
  Single RideRecord::*number = nullptr;
  std::array<std::string_view, 4> labels;
};

// clang-format off
inline const RideLine kRideLines[] = {
    {&RideRecord::date, nullptr,
     {"Date:               ", "Date:              ", "Date:              ",
      "Date:               "}},
    {nullptr, &RideRecord::max_speed,
     {"Maximum Speed:     ", "Maximum Speed:    ", "Maximum Speed:     ",
      "Maximum Speed:     "}},
    {nullptr, &RideRecord::odometer,
     {"Odometer Reading:  ", "Odometer Reading: ", "Odometer Reading:  ",
      "Odometer Reading:  "}},
    {nullptr, &RideRecord::trip_distance,
     {"Trip Distance:     ", "Trip Distance:    ", "Trip Distance:     ",
      "Trip Distance:     "}},
    {nullptr, &RideRecord::average_speed,
     {"Average Speed:     ", "Average Speed:    ", "Average Speed:     ",
      "Average Speed:     "}},
    {nullptr, &RideRecord::total_time,
     {"Total Time:        ", "Total Time:       ", "Total Time:        ",
      "Total Time:        "}},
    {&RideRecord::comments, nullptr,
     {"Comments:           ", "Comments:          ", "Comment:            ",
      "Comment:            "}},
};
// clang-format on

// Prints the seven lines of `ride` to the screen or the printer (both have
// print_text and print_number), each ended. The line at index `highlighted`
// (0 the date ... 6 the comment; none when -1) stands in colour 2 on the
// screen, the colour going back to 7 after its line end.
template <class Target>
void print_ride_lines(Target& target, const RideRecord& ride, RideBlock block,
                      int highlighted = -1) {
  int index = 0;
  for (const RideLine& line : kRideLines) {
    const bool highlight = index++ == highlighted;
    if constexpr (requires { target.set_color(2); }) {
      if (highlight) target.set_color(2);
    }
    target.print_text(line.labels[static_cast<std::size_t>(block)], false);
    if (line.text != nullptr) {
      target.print_text(ride.*line.text, true);
    } else {
      target.print_number(ride.*line.number, true);
    }
    if constexpr (requires { target.set_color(7); }) {
      if (highlight) target.set_color(7);
    }
  }
}

}  // namespace velotrak
