#pragma once

#include <string>
#include <string_view>

#include "tools/reports/ride_records.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The records as `velotrak records` writes them.

// For the terminal: the head, then a line a record with its figure (with
// its unit), its date and FILE:LINE, the streaks, the Eddington numbers in
// both units with what the next takes. File names are made printable
// (`utf8`: UTF-8, else ASCII). Lines end in LF.
void append_records_text(std::string& out, const RideRecords& records, std::string_view head,
                         Units units, bool utf8);

// One JSON object: the selection and units (as stats writes them), rides,
// records (each {value, date, file, line} or null; climbing in the height
// unit), streaks ({length, from, to, file, line}, the current ones with
// length 0 when none goes on) and eddington (by unit: {number,
// days_for_next}).
void append_records_json(std::string& out, const RideRecords& records,
                         const RideSelection& selection, Units units);

}  // namespace velotrak
