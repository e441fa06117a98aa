/*
 * Reads a data file line by line and turns failures into text for standard error. read_data_lines
 * does the reading; read_ride_lines wraps its callbacks to split rides from damaged lines, and
 * read_rides narrows that to the records. A failure is returned with the counts gathered so far,
 * so lines already handed on stay handed on.
 */
#include "tools/ride_reading.h"

#include <memory>

#include "data/file_names.h"

namespace velotrak {

std::optional<ReadFailure> read_data_lines(FileHost& files, const std::string& name,
                                           const std::function<void(const FileLine&)>& each,
                                           const std::function<void(const EndMark&)>& mark) {
  std::unique_ptr<OpenFile> file;
  try {
    // Raised inside the try so that a bad name is reported like a failed open, with at_open true.
    if (name.empty()) fatal_error(ErrorCode::BadFileNameOrNumber);
    if (!is_valid_file_name(name)) fatal_error(ErrorCode::BadFileName);
    file = files.open(name, OpenMode::read);
  } catch (const FatalError& error) {
    return ReadFailure{failure_line(name, error, std::nullopt), true};
  }
  RideLines lines(*file);
  FileLine line;
  for (;;) {
    // Only the reading is the file's failure.
    try {
      if (!lines.next(line)) break;
    } catch (const FatalError& error) {
      return ReadFailure{failure_line(name, error, std::nullopt), false};
    }
    // Kept outside the try: an error raised by the callback would otherwise be reported under the
    // data file's name.
    each(line);
  }
  try {
    // The mark callback is optional, and calling an empty std::function would throw.
    if (const std::optional<EndMark> found = lines.end_mark(); found && mark) mark(*found);
  } catch (const FatalError& error) {
    return ReadFailure{failure_line(name, error, std::nullopt), false};
  }
  return std::nullopt;
}

RideReading read_ride_lines(FileHost& files, const std::string& name,
                            const std::function<void(const FileLine&)>& each,
                            const std::function<void(std::string_view line)>& damaged) {
  RideReading reading;
  // Reused for every damaged line, so the view given to damaged holds only during that call.
  std::string message;
  reading.failure = read_data_lines(
      files, name,
      [&](const FileLine& line) {
        if (line.is_ride()) {
          each(line);
          return;
        }
        ++reading.damaged;
        message = "velotrak: " + name + ": line " + std::to_string(line.number) + ": ";
        message += damage_text(line);
        message += '\n';
        damaged(message);
      },
      [&](const EndMark& mark) {
        // Not counted in damaged; ok() tests this flag separately.
        reading.end_mark = true;
        damaged("velotrak: " + name + ": line " + std::to_string(mark.line) + ": " +
                end_mark_finding(mark) + '\n');
      });
  return reading;
}

RideReading read_rides(FileHost& files, const std::string& name,
                       const std::function<void(const RideRecord&)>& each,
                       const std::function<void(std::string_view line)>& damaged) {
  return read_ride_lines(
      files, name, [&](const FileLine& line) { each(line.ride); }, damaged);
}

std::string failure_line(const std::string& name, const FatalError& error,
                         std::optional<std::uint64_t> line) {
  if (error.code() == ErrorCode::FileNotFound) return "velotrak: " + name + ": No such file\n";
  // The host's reason replaces the whole text, name included, but only without a line number; with
  // one, the message of the error code is used.
  if (!line && !error.host_reason().empty()) return "velotrak: " + error.host_reason() + "\n";
  std::string text = "velotrak: " + name + ": ";
  if (line) text += "line " + std::to_string(*line) + ": ";
  text += error_message(error.code());
  return text + "\n";
}

}  // namespace velotrak
