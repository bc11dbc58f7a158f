/*
 * Routes keys from the keyboard, gamepads and touch controls into the game's queue through one
 * helper, which also tells the page. A keydown is first read by web_keyboard, then queued, turned
 * into a page shortcut or left to the browser. One flag, which stop_game_keys sets and nothing
 * here clears, closes the queue to all three sources; after that a key can only restart.
 */
#include "screen/web/web_input.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "screen/keys.h"
#include "screen/web/web_keyboard.h"
#include "screen/web/web_page.h"

namespace web_input {
namespace {

bool game_ended = false;

void send_key(const std::string& key) {
  // The key is queued before the page is told, so a wait that wakes up finds it when it looks at
  // the queue again.
  keys::push(key);
  web_page::key_arrived(key);
}

// After the game has ended only Enter means anything: start again.
bool on_ended_key(const EmscriptenKeyboardEvent& event) {
  if (event.altKey || event.ctrlKey || event.metaKey) return false;
  if (std::string_view(event.key) != "Enter") return false;
  // A held Enter is taken but does not restart, so one still down from the game's last moments
  // needs a fresh press.
  if (!event.repeat) web_page::restart();
  return true;
}

// True when the page takes the key, so the browser does nothing with it:
// arrows, space and the page keys never scroll.
EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void*) {
  if (game_ended) return on_ended_key(*event);
  const web_keyboard::Modifiers modifiers{event->altKey != 0, event->ctrlKey != 0, event->metaKey != 0};
  const key_press::Press press = web_keyboard::read_key_down(event->key, modifiers, event->repeat != 0);
  switch (press.action) {
    case key_press::Action::none:
      return false;
    case key_press::Action::key:
      send_key(press.key);
      return true;
    case key_press::Action::toggle_full_screen:
      web_page::toggle_full_screen();
      return true;
    case key_press::Action::toggle_shape:
      web_page::toggle_shape();
      return true;
    case key_press::Action::held_shortcut:
      return true;
  }
  return false;
}

}  // namespace

void start() { emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, on_key_down); }

void send_pad_key(const std::string& key) {
  if (!game_ended) {
    send_key(key);
  } else if (key == "\x1B") {
    web_page::restart();
  }
}

void send_touch_key(const std::string& key) {
  if (!game_ended) send_key(key);
}

void stop_game_keys() {
  game_ended = true;
  keys::clear();
}

}  // namespace web_input

extern "C" EMSCRIPTEN_KEEPALIVE void web_touch_key(int first, int second) {
  std::string key(1, static_cast<char>(first));
  if (second != 0) key += static_cast<char>(second);
  web_input::send_touch_key(key);
}
