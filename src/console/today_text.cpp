#include "console/today_text.h"

#include "base/calendar.h"

namespace velotrak {

std::string today_text(const Clock& clock) {
  const LocalDate date = clock.today();
  // Every field as its last digits, so the text keeps its ten places.
  return date_text(
      CalendarDate{((date.year % 10000) + 10000) % 10000, date.month % 100, date.day % 100});
}

}  // namespace velotrak
