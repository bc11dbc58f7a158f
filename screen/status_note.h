// A line about the game that is not part of its picture (whether a server
// is watching it, say): set from any thread, shown by the window in its
// title and by the terminal below the cells where there is room. Beside it,
// the mark of a witnessed game: a word the front end draws outside the
// game's cells, in the game's font and palette.
#pragma once

#include <cstdint>
#include <string>

namespace status_note {

// Any thread. Calls the front end's waker when the text changes.
void set(const std::string& text);
std::string text();
// Counts the changes, so a front end can tell a new text from the one shown.
std::uint64_t version();

// The front end, before the game starts: how another thread wakes its loop.
void on_change(void (*wake)());

// Whether the server watches the game, as the mark shows it.
enum class Witness { none, witnessed, lost };
struct Mark {
  Witness state = Witness::none;
  int watchers = -1;             // how many watch it live, as the server last said; -1 before it says
  bool waiting_for_key = false;  // the game waits for a key: where there is no room beside the
                                 // picture, the mark may cover a corner of it until the key comes
  bool operator==(const Mark&) const = default;
};

// Any thread; each wakes the front end as set() does.
void set_witness(Witness state);
void set_watchers(int watchers);
void set_waiting_for_key(bool waiting);
Mark mark();

// The mark in words, at most 40 characters ("" for none): "WITNESSED",
// "WITNESSED  3 watching", "NOT WITNESSED".
std::string mark_text(const Mark& mark);
// Its colour in the text palette: green while witnessed, red once lost.
int mark_color(const Mark& mark);

}  // namespace status_note
