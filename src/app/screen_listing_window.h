#pragma once

#include <string_view>

#include "console/text_screen.h"
#include "devices/directory_listing.h"

namespace velotrak {

// The directory listing printed through the text window of the screen.
class ScreenListingWindow final : public ListingWindow {
 public:
  explicit ScreenListingWindow(TextScreen& screen) : screen_(screen) {}
  void show(std::string_view text) override;
  void print_item(std::string_view text) override { screen_.print_text(text, false); }
  void end_line() override { screen_.end_line(); }
  int cursor_column() const override { return screen_.cursor_column(); }
  int columns() const override { return TextScreen::kColumns; }

 private:
  TextScreen& screen_;
};

}  // namespace velotrak
