// The test front end: the services of screen.h over an in-memory screen, a
// scripted keyboard and a clock that only the script moves. Everything runs
// on the caller's thread and no call ever sleeps.
//
// The clock moves by `clock_step` on every clock_seconds() read; wait_key()
// and the rests move it straight to the next scripted key or to the first
// millisecond past their deadline, so a simulated hour costs only the
// frames in which something happens. The game is
// stopped by exceptions the test catches: Ended when it calls end_program,
// Stopped when it waits for a key the script no longer holds or runs past
// the time limit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "screen/cells.h"
#include "screen/front_end.h"

namespace headless {

// The test front end, in use from the start and after every reset().
extern const FrontEnd front_end;

struct Ended {
  int code;
};

struct Stopped {
  std::string why;
};

// Runs `game` until it ends the program, stops or returns, and tells how:
// "ended N", the reason it stopped, or "returned".
std::string play_to_the_end(const std::function<void()>& game);

// A fresh machine: blank screen, no keys, clock at `start` seconds, no
// time limit, a clock step of 1 ms, no arguments, screen not open.
void reset(double start = 1000.0);

// Keys: queued now, or arriving when the clock reaches a time.
void type(const std::string& key);
void type_at(double seconds, const std::string& key);
void type_after(double seconds, const std::string& key);
int keys_waiting();   // in the queue now
int keys_scripted();  // still to arrive

// Named keys as read_key gives them.
std::string up();
std::string down();
std::string left();
std::string right();
std::string escape();
std::string close_request();

// The clock.
double now();
void set_clock(double seconds);
void advance(double seconds);
void set_clock_step(double seconds);
void stop_at(double seconds);     // Stopped once the clock passes it
void stop_after(double seconds);  // relative to now

// How many times wait_key() returned, and clock_seconds() was read.
int waits();
std::int64_t clock_reads();

// Called at the start of every read_key(), before the key is taken: a
// driver can look at the game between its frames and type what comes next.
void on_read_key(std::function<void()> observer);

// The command line as argument_text() gives it.
void set_arguments(const std::string& text);

// What the program did with the screen.
bool screen_open();
bool windowed();
bool pointer_hidden();

// What a player would see.
cells::Cell cell(int row, int column);
std::string row_text(int row);  // 40 codes; blank cells as spaces
std::uint8_t pixel(int x, int y);

}  // namespace headless
