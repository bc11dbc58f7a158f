// The calls from the front end into the page's script (page.js): the only
// JavaScript the C++ side knows of.
#pragma once

#include <string>

namespace web_page {

// Rests until `milliseconds` have passed (never, when negative) or, with
// `keys_wake`, until a key arrives. Yields to the browser meanwhile.
void rest(double milliseconds, bool keys_wake);

// Never returns, and the game's code never runs again: the page stays as it is.
[[noreturn]] void stop_forever();

// A key went into the queue: wakes a rest that keys may end.
void key_arrived(const std::string& key);

// The picture changed: the page presents it at its next animation frame.
void picture_changed();

// Milliseconds of the system clock, whole.
double now_milliseconds();

void toggle_full_screen();
void toggle_shape();
void hide_pointer();

// The game or its replay has ended: the page says so ("" for the game's
// own words) and offers to start again.
void show_ended(const std::string& message = "");
void restart();

// A replay: the viewer's speed and whether it is paused, for the page to
// show; its end, where the last screen waits for a key (with a note, or "").
void show_replay(double speed, bool paused);
void show_replay_end(const std::string& note);

// Something the player should know (a recording the page cannot replay),
// shown on the page until the next key or click.
void show_notice(const std::string& text);

// The recording the page was reloaded to replay: true with its text, or
// false when there is none.
bool take_replay(std::string& text);

// The game's command line, once the page knows it: "" for an ordinary
// game, "--daily" for today's ("Daily"), "--daily=N" or "--seed=S" for a
// game the board's server witnesses, which the page first asks it for.
// Yields to the browser until then.
std::string command();

// A replay's timeline: where the replay should first run to unseen, in
// milliseconds of its recorded clock (-1: nowhere; infinity: through the
// whole recording, only to read it); where it stands and the level it
// shows (0 for none), at every rest; the moment it was sought reached; the
// whole recording read, ending at `end_milliseconds`.
double replay_seek();
void replay_at(double milliseconds, int level);
void seek_done();
void replay_scanned(double end_milliseconds);

// Whether to listen for pads from the start: the page's player last played
// with one. A pad has played: the page remembers it for the next visit.
bool pads_wanted();
void pad_played();

}  // namespace web_page
