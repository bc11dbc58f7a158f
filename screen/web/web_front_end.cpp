// The page as the game's front end. The game's main routine runs on the
// page's own thread and hands it back in every wait, until a key comes or
// a timer falls due: nothing polls, and the tab rests. Where the desktop
// program would end, the page keeps its last picture and offers to start
// again. Every game is recorded, unless the page was opened to replay one.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "screen/command_line.h"
#include "screen/front_end.h"
#include "screen/keys.h"
#include "screen/recording/session.h"
#include "screen/recording/viewer.h"
#include "screen/screen.h"
#include "screen/web/web_gamepad.h"
#include "screen/web/web_input.h"
#include "screen/web/web_page.h"
#include "screen/web/web_recording.h"
#include "screen/web/web_replay.h"

namespace {

bool start(std::string&) {
  web_input::start();
  web_gamepad::start();
  if (!web_replay::start()) web_recording::start();
  return true;
}

void run(void (*game)()) {
  game();
  end_program(0);
}

// The page is the screen, shown from the start: there is nothing to open.
void open_screen(bool) {}

// The picture presents itself at the next animation frame, but not while
// a replay seeks; a replay's caption says how the viewer stands.
void picture_changed() {
  if (!web_replay::seeking()) web_page::picture_changed();
}

void rest_begins() {
  static double shown_speed = 0;
  static bool shown_paused = false;
  if (!session::replaying()) return;
  web_replay::rest_begins();
  const double speed = viewer::speed();
  const bool paused = viewer::paused();
  if (speed == shown_speed && paused == shown_paused) return;
  shown_speed = speed;
  shown_paused = paused;
  web_page::show_replay(speed, paused);
}

// While a replay seeks, its rests move the clock on instead of waiting, as
// the headless clock does, and the clock goes on from there afterwards.
double skipped_milliseconds = 0;
double now() { return web_page::now_milliseconds() + skipped_milliseconds; }

double clock_seconds() { return now() / 1000.0; }

// A seek hands the page back now and then, so that the tab stays alive.
void skip_to(double target) {
  static double handed_back_at = 0;
  keys::clear();  // a key pressed meanwhile would pause or end what it seeks
  skipped_milliseconds += std::max(0.0, target - now());
  if (web_page::now_milliseconds() - handed_back_at < 50) return;
  web_page::rest(0, false);
  handed_back_at = web_page::now_milliseconds();
}

// Until the clock reaches the first millisecond past the deadline, or a key
// waits when `keys_wake`. A timer that fires a little early only rests
// again. A replay that seeks goes straight on; one that would wait for
// ever has nothing left to seek.
void rest(double deadline, bool keys_wake) {
  const double target = std::round(deadline * 1000.0) + 1;
  for (;;) {
    if (web_replay::seeking() && deadline != front_end::forever) return skip_to(target);
    web_replay::stop_seeking();
    if (keys_wake && keys::waiting()) return;
    const double now = ::now();
    if (!(now < target)) return;
    web_page::rest(deadline == front_end::forever ? -1 : target - now, keys_wake);
  }
}

// The page stays as the game or the replay left it, with what it has to say.
[[noreturn]] void stay(const std::string& message) {
  web_input::stop_game_keys();
  web_page::show_ended(message);
  web_page::stop_forever();
}

void end(int) { stay(""); }

void end_replay(const ReplayEnding& ending) {
  using Kind = ReplayEnding::Kind;
  if (web_replay::scanning()) {
    web_page::replay_scanned(web_replay::position());
    web_page::stop_forever();
  }
  web_replay::stop_seeking();
  if (ending.kind == Kind::parted) stay("The replay parted from its recording: " + ending.why);
  if (ending.kind != Kind::stopped) {
    std::string note = ending.why;  // a sentence of its own on the page
    if (!note.empty())
      note = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0]))) + note.substr(1) + ".";
    web_page::show_replay_end(note);
    viewer::hold();
    stay(note.empty() ? "The replay has ended." : "The replay has ended. " + note);
  }
  stay("The replay has ended.");
}

const FrontEnd page{
    .name = "web",
    .start = start,
    .run = run,
    .open_screen = open_screen,
    .hide_pointer = web_page::hide_pointer,
    .picture_changed = picture_changed,
    .rest_begins = rest_begins,
    .read_key = keys::pop,
    .clock_seconds = clock_seconds,
    .rest = rest,
    .end = end,
    .end_replay = end_replay,
};

}  // namespace

// The page has no command line of its own: it gives the game one word or
// none (web_page::command), which is parsed as the desktop program's are,
// so that "--daily" resolves to today and the recording holds what the game
// was started with. A word the parser refuses leaves an ordinary game.
int run_front_end(int, char**, void (*game)()) {
  std::vector<std::string> words{"gulpquest"};
  std::istringstream command(web_page::command());
  for (std::string word; command >> word;) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  const command_line::Options options = command_line::parse(static_cast<int>(argv.size()), argv.data());
  set_argument_text(options.error.empty() ? options.arguments : "");
  front_end::use(page);
  std::string why;
  page.start(why);
  page.run(game);
  return 0;
}
