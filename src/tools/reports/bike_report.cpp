/*
 * Writes the statistics gathered per bike as text, CSV or JSON, appending to the caller's string.
 * The three writers read the same BikeTotals, taking its bikes in their stored order and its
 * overall figures as they stand. The text form collects rows for a table and then for a chart,
 * while the other two write each bike out as they reach it. Nothing is summed here, so the rides
 * must have been added before a writer is called.
 */
#include "tools/reports/bike_report.h"

#include <vector>

#include "tools/reports/figure_text.h"
#include "tools/reports/output_text.h"
#include "tools/reports/text_table.h"

namespace velotrak {

namespace {

// The odometer holds its default of 0 until a ride is added, so a bike without rides shows a dash
// instead of a reading.
std::string odometer_cell(const BikeFigures& bike, Units units) {
  return bike.figures.rides > 0 ? distance_text(static_cast<double>(bike.odometer), units) : "-";
}

void append_bike_table(std::string& out, const BikeTotals& totals, const TextForm& form) {
  std::vector<TableRow> rows;
  rows.reserve(totals.bikes().size() + 2);
  TableRow& titles = rows.emplace_back(TableRow{"Bike"});
  for (std::string& title : figure_titles()) titles.push_back(std::move(title));
  titles.emplace_back("Odometer");
  for (const BikeFigures& bike : totals.bikes()) {
    TableRow& row = rows.emplace_back(TableRow{printable_name(bike.bike, form.utf8)});
    for (std::string& cell : figure_cells(bike.figures, form.units)) row.push_back(std::move(cell));
    row.push_back(odometer_cell(bike, form.units));
  }
  TableRow& total = rows.emplace_back(TableRow{"Total"});
  for (std::string& cell : figure_cells(totals.totals(), form.units))
    total.push_back(std::move(cell));
  // An empty cell stands under Odometer, so the total row has as many cells as the others.
  total.emplace_back();
  append_table(out, rows);
}

}  // namespace

void append_bike_text(std::string& out, const BikeTotals& totals, std::string_view head,
                      const TextForm& form) {
  out += printable_name(head, form.utf8);
  out += "\n\n";
  if (totals.bikes().empty()) {
    out += "No rides.\n";
    return;
  }
  append_bike_table(out, totals, form);
  out += "\nDistance per bike\n";
  std::vector<PeriodFigures> rows;
  rows.reserve(totals.bikes().size());
  for (const BikeFigures& bike : totals.bikes()) {
    rows.push_back(PeriodFigures{printable_name(bike.bike, form.utf8), bike.figures});
  }
  append_distance_chart(out, rows, form);
}

void append_bike_csv(std::string& out, const BikeTotals& totals, Units units) {
  out += "bike,rides,distance,time,average_speed,max_speed,climb,odometer\r\n";
  std::string name;
  for (const BikeFigures& bike : totals.bikes()) {
    name.clear();
    append_name_utf8(name, bike.bike);
    append_csv_text(out, name);
    append_csv_figures(out, bike.figures, units);
    out += ',';
    append_shortest(out, bike.odometer);
    out += "\r\n";
  }
  out += "total";
  // No comma is written before the figures, here or in the bike lines, so append_csv_figures has
  // to begin with its own.
  append_csv_figures(out, totals.totals(), units);
  // The lone comma leaves the odometer field empty, which keeps this line at the header's eight
  // fields.
  out += ",\r\n";
}

void append_bike_json(std::string& out, const BikeTotals& totals, const RideSelection& selection,
                      Units units) {
  out += "{\n";
  append_json_head(out, selection, units);
  append_json_figures(out, totals.totals(), units, "\n  ");
  out += ",\n  \"bikes\": [";
  std::string name;
  for (std::size_t i = 0; i < totals.bikes().size(); ++i) {
    const BikeFigures& bike = totals.bikes()[i];
    // The separator goes before each bike but the first, so no comma trails the last one.
    out += i == 0 ? "\n    {\"bike\": " : ",\n    {\"bike\": ";
    name.clear();
    append_name_utf8(name, bike.bike);
    append_json_string(out, name);
    append_json_figures(out, bike.figures, units, " ");
    out += ", \"odometer\": ";
    append_json_number(out, bike.odometer);
    out += '}';
  }
  out += totals.bikes().empty() ? "]\n}\n" : "\n  ]\n}\n";
}

}  // namespace velotrak
