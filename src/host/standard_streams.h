#pragma once

#include <string_view>

namespace velotrak {

// The program's own standard input and output, as the start and the end
// sequence use them (the screen goes through host/terminal_display.h).
inline constexpr int kStandardInput = 0;
bool standard_input_is_terminal();

// Opens /dev/null on each of standard input, output and error that the
// program was started with closed, so that no file the program opens takes
// its number (output meant for standard output would go into a data file).
// Afterwards standard_output_was_closed() tells whether it had been closed.
void reserve_standard_streams();
bool standard_output_was_closed();
bool standard_output_is_terminal();

// Writes all of `text` to standard output. A stream that fails is given up
// on silently, and so is a stalled terminal once an end is requested: the
// run is ending anyway.
void write_standard_output(std::string_view text);

bool standard_error_is_terminal();
// The same for standard error (the host's reasons after a report, the
// messages of the command line).
void write_standard_error(std::string_view text);

// Drops every byte typed and not yet read from the terminal on standard
// input.
void discard_terminal_input();

// Waits for one key on standard input (a terminal in raw mode) and consumes
// it whole: the rest of a multi-byte key sequence is dropped with it, so no
// stray bytes reach the shell after the exit. An end request ends the wait.
void wait_for_any_key();

// The width of the terminal on standard output; 0 when it is none or does
// not tell.
int standard_output_columns();
// Its height in rows; 0 likewise.
int standard_output_rows();

// True when the user's locale (LC_ALL, LC_CTYPE, LANG) writes UTF-8.
bool locale_is_utf8();

// Waits `milliseconds` (the closing prompt's short pause).
void pause_for(int milliseconds);

}  // namespace velotrak
