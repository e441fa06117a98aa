#include "console/today_text.h"

#include <cstdio>

namespace velotrak {

std::string today_text(const Clock& clock) {
  const LocalDate date = clock.today();
  const int year = ((date.year % 10000) + 10000) % 10000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month % 100, date.day % 100, year);
  return text;
}

}  // namespace velotrak
