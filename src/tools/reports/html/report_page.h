#pragma once

#include <string>

#include "tools/reports/html/year_report.h"

namespace velotrak {

// The year report as one HTML5 page that needs nothing else: its style
// sheet inline (light and dark, screen and A4 print), its charts inline
// SVG, no script, and no address of anything outside the page.
void append_report_page(std::string& out, const YearReport& report);

}  // namespace velotrak
