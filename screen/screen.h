// The services the game stands on: a 40 x 25 character screen of code page 437
// glyphs in the 16-colour text palette, a queue of key presses, a clock and a
// generator of random fractions. The game includes this header and nothing
// else of the machine. It is written once (services.cpp and the character
// screen's files) over whichever front end plays (front_end.h): the window,
// the terminal, the page or the headless one, each of which may be
// recording the game or replaying one (recording/session.h). Rows and
// columns count from 1.
#pragma once

#include <cstdint>
#include <string>

// Opens the 320 x 200 screen, full screen or in a window; if that form
// fails, the other. Called once, by the title screen.
void open_screen(bool windowed);

// Moves the mouse pointer to pixel (319, 199) and hides it over the screen.
void hide_pointer();

// Paints every cell in colour 0; the cursor goes to row 1, column 1.
void clear_screen();

// Moves the cursor only.
void locate(int row, int column);

// Colour of the glyphs printed from now on; the background stays 0.
void set_color(int foreground);

// Prints up to the end of the text or its first code 0; with line_end, a
// code 10 follows. Codes 10 and 13 start the next row, 9 tabs to the column
// after the next multiple of 8, every other code paints its whole cell.
// Going below row 25 scrolls; 40 characters on row 25 without a line end do
// not.
void print_text(const std::string& text, bool line_end);

// The oldest waiting key, or "" when none waits: one character as typed
// (Escape is code 27), or code 255 and a letter for a named key ("H" up,
// "P" down, "K" left, "M" right; the window's close request is "X").
std::string read_key();

// Returns once a key waits, leaving it queued. Rests, however long that
// takes: nothing polls.
void wait_key();

// Rests until a key waits or the clock has passed `seconds`, whichever
// comes first; returns at once when either already holds. The frame loop
// rests here when a frame read no key, until its next step falls due.
void rest_until(double seconds);

// Rests until the clock has passed `seconds`, whatever keys come meanwhile
// (they stay queued): the wipe's row pauses.
void pause_until(double seconds);

// Seconds since the system started, counted in milliseconds.
double clock_seconds();

// Seeds the generator with the value truncated to an integer, then draws
// and drops one value.
void seed_random(double seconds);

// Seeds the generator for a layout of `level` (the title's too): as
// seed_random(clock_seconds()) does, or in a daily (--daily) or seeded
// (--seed) game from the day or the seed, the level and how many layouts
// the run has had before, so that every player of that day or seed gets
// the same layouts in the same order.
void seed_layout(std::int32_t level);

// The next value k / 32768 of the generator, k from 0 to 32767.
double random_unit();

// Decimal text, "-" for negatives, no leading space.
std::string number_text(std::int32_t n);

// Letters a to z become A to Z; every other code stays.
std::string upper_ascii(const std::string& text);

// The program's arguments joined by single blanks; "" when there are none.
std::string argument_text();

// Position, from 1, of the first occurrence of pattern in text; 0 if none.
int find_text(const std::string& text, const std::string& pattern);

// Closes the screen and ends the process with the code.
[[noreturn]] void end_program(int code);

// Program entry, one for each program (the desktop program, the page, the
// headless tools): reads the command line, chooses the front end, makes the
// services ready and runs `game`, the game's own main routine, which ends
// the process through end_program. Called by main() and nothing else.
int run_front_end(int argc, char** argv, void (*game)());
