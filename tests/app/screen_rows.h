#pragma once

// What the velotrak screens show, row by row, without trailing blanks: for
// the unit tests of app/ and for the end-to-end tests, which read the same
// rows back through a terminal emulator.

#include <string>
#include <utility>
#include <vector>

namespace velotrak::screens {

using Rows = std::vector<std::pair<int, std::string>>;

inline std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The header band, rows 1 to 4, with a file name short enough to leave the
// date's label standing, and the date as MM-DD-YYYY.
inline Rows header_rows(const std::string& current_file, const std::string& date) {
  std::string row3 = "Current File:  " + current_file;
  row3 += spaces(54 - static_cast<int>(row3.size()));
  row3 += "Current Date:  " + date;
  return {{1, spaces(36) + "VELOTRAK"}, {2, ""}, {3, row3}, {4, std::string(80, '-')}};
}

// The title screen: name and version alone on the cleared screen.
inline Rows title_rows() {
  Rows rows;
  for (int row = 1; row <= 25; ++row) {
    rows.push_back({row, row == 11   ? spaces(34) + "Velotrak"
                         : row == 13 ? spaces(33) + "Version 1.0"
                                     : ""});
  }
  return rows;
}

// Rows 5 to 25 of the main menu while it waits for a key.
inline const Rows& menu_rows() {
  static const Rows rows = {
      {5, ""},
      {6, ""},
      {7, ""},
      {8, spaces(14) + "SELECT an option:"},
      {9, ""},
      {10, spaces(19) + "ADD a ride"},
      {11, spaces(19) + "VIEW past rides."},
      {12, spaces(19) + "PRINT all rides to printer"},
      {13, spaces(19) + "SEARCH for a specific ride(s)"},
      {14, spaces(19) + "CHANGE velotrak filename"},
      {15, spaces(19) + "COUNT number of rides entered so far"},
      {16, spaces(19) + "EXIT temporarily to DOS (type 'exit' to return)"},
      {17, spaces(19) + "Help"},
      {18, ""},
      {19, spaces(19) + "QUIT Velotrak program"},
      {20, ""},
      {21, ""},
      {22, "Choice?:"},
      {23, ""},
      {24, ""},
      {25, "Press the highlighted letter..."},
  };
  return rows;
}

// Rows 5 to 25 of the help screen while it waits for a key.
inline const Rows& help_rows() {
  static const Rows rows = {
      {5, ""},
      {6, "All catagory selection are made by pressing the highlighted letter."},
      {7, ""},
      {8, "          'A' to add ride information."},
      {9, "          'V' to view all of the rides in the selected file."},
      {10, "          'P' to print all of the rides in a selected file."},
      {11, "          'S' search a file by 1 of 6 catagories."},
      {12, "          'C' to change the file name of the file you are working"},
      {13, "              with or to create a new file name (i.e. Bike.91 for all"},
      {14, "              rides in 1991)."},
      {15, "          'T' to count the number of rides in a file."},
      {16, "          'E' to shell to DOS (type EXIT to return to the log)."},
      {17, "          'H' gets this screen."},
      {18, "          'Q' to quit."},
      {19, ""},
      {20, ""},
      {21, ""},
      {22, ""},
      {23, ""},
      {24, "Press any key to continue..."},
      {25, ""},
  };
  return rows;
}

}  // namespace velotrak::screens
