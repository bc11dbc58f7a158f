/*
 * Carries calls from C++ into the page's script and brings answers back. The imports declared at
 * the top hold the JavaScript, and the web_page functions wrap them, turning bools into 0 or 1 and
 * strings into pointers the script decodes as UTF-8. Text coming back takes two steps: its size,
 * then a copy into a string C++ has sized for it. The asynchronous imports suspend the C++ stack
 * until their promise settles.
 */
#include "screen/web/web_page.h"

#include <emscripten/emscripten.h>

// Each of these hands over to Module.page, which page.js sets up. Their
// bodies stay plain calls: clang-format takes them for C++.
EM_ASYNC_JS(void, web_page_rest, (double milliseconds, int keys_wake),
            { await Module.page.rest(milliseconds, keys_wake); });
EM_ASYNC_JS(void, web_page_stop_forever, (), { await Module.page.stopForever(); });
EM_JS(void, web_page_key_arrived, (int first, int second), { Module.page.keyArrived(first, second); });
EM_JS(void, web_page_picture_changed, (), { Module.page.pictureChanged(); });
// timeOrigin is the Unix time in milliseconds at which the page began, so the sum is Unix time
// too, far too large for a 32-bit int.
EM_JS(double, web_page_now, (), { return Math.floor(performance.timeOrigin + performance.now()); });
EM_JS(void, web_page_toggle_full_screen, (), { Module.page.toggleFullScreen(); });
EM_JS(void, web_page_toggle_shape, (), { Module.page.toggleShape(); });
EM_JS(void, web_page_hide_pointer, (), { Module.page.hidePointer(); });
EM_JS(void, web_page_show_ended, (const char* message), { Module.page.showEnded(UTF8ToString(message)); });
EM_JS(void, web_page_show_replay, (double speed, int paused), { Module.page.showReplay(speed, paused); });
EM_JS(void, web_page_show_replay_end, (const char* note), { Module.page.showReplayEnd(UTF8ToString(note)); });
EM_JS(void, web_page_show_notice, (const char* text), { Module.page.showNotice(UTF8ToString(text)); });
EM_JS(int, web_page_replay_size, (), { return Module.page.replaySize(); });
EM_JS(void, web_page_copy_replay, (char* into), { Module.page.copyReplay(into); });
EM_JS(void, web_page_restart, (), { Module.page.restart(); });
// The awaited text is kept in commandText because only a number is returned here. The length
// counts UTF-16 units, which equal bytes only for ASCII text.
EM_ASYNC_JS(int, web_page_command_size, (), {
  Module.page.commandText = String(await Module.page.command());
  return Module.page.commandText.length;
});
EM_JS(void, web_page_copy_command, (char* into), { Module.page.copyCommand(into); });
EM_JS(double, web_page_replay_seek, (), { return Module.page.replaySeek(); });
EM_JS(void, web_page_replay_at, (double milliseconds, int level), { Module.page.replayAt(milliseconds, level); });
EM_JS(void, web_page_seek_done, (), { Module.page.seekDone(); });
EM_JS(void, web_page_replay_scanned, (double end), { Module.page.replayScanned(end); });
EM_JS(int, web_page_pads_wanted, (), { return Module.page.padsWanted() ? 1 : 0; });
EM_JS(void, web_page_pad_played, (), { Module.page.padPlayed(); });

namespace web_page {

void rest(double milliseconds, bool keys_wake) { web_page_rest(milliseconds, keys_wake ? 1 : 0); }

void stop_forever() {
  web_page_stop_forever();
  // The import is declared as an ordinary void call, so this line upholds [[noreturn]] for the
  // compiler; stopForever's promise must never settle.
  __builtin_unreachable();
}

// A key is one byte, or two for a named key (255 and its letter).
void key_arrived(const std::string& key) {
  // The cast keeps 255 from turning into -1 where char is signed, and a missing byte reads as 0:
  // Enter goes over as 13 and 0.
  const auto byte = [&key](std::size_t i) { return i < key.size() ? static_cast<unsigned char>(key[i]) : 0; };
  web_page_key_arrived(byte(0), byte(1));
}
void picture_changed() { web_page_picture_changed(); }
double now_milliseconds() { return web_page_now(); }
void toggle_full_screen() { web_page_toggle_full_screen(); }
void toggle_shape() { web_page_toggle_shape(); }
void hide_pointer() { web_page_hide_pointer(); }
void show_ended(const std::string& message) { web_page_show_ended(message.c_str()); }
void show_replay(double speed, bool paused) { web_page_show_replay(speed, paused ? 1 : 0); }
void show_replay_end(const std::string& note) { web_page_show_replay_end(note.c_str()); }
void show_notice(const std::string& text) { web_page_show_notice(text.c_str()); }

bool take_replay(std::string& text) {
  const int size = web_page_replay_size();
  if (size < 0) return false;
  // Sized before the copy, because the script is handed this memory to write into. A size of 0
  // still counts as a recording.
  text.assign(static_cast<std::size_t>(size), '\0');
  web_page_copy_replay(text.data());
  return true;
}
void restart() { web_page_restart(); }
std::string command() {
  // The size must be asked for first, as that call waits for the command.
  std::string text(static_cast<std::size_t>(web_page_command_size()), '\0');
  web_page_copy_command(text.data());
  return text;
}
double replay_seek() { return web_page_replay_seek(); }
void replay_at(double milliseconds, int level) { web_page_replay_at(milliseconds, level); }
void seek_done() { web_page_seek_done(); }
void replay_scanned(double end_milliseconds) { web_page_replay_scanned(end_milliseconds); }
bool pads_wanted() { return web_page_pads_wanted() != 0; }
void pad_played() { web_page_pad_played(); }

}  // namespace web_page
