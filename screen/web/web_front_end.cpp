// The page as the game's front end. The game's main routine runs on the
// page's own thread and hands it back in every wait; where the desktop
// program would end, the page keeps its last picture and offers to start
// again. Every game is recorded, unless the page was opened to replay one.
#include <string>

#include "screen/command_line.h"
#include "screen/recording/replay_session.h"
#include "screen/screen.h"
#include "screen/web/web_gamepad.h"
#include "screen/web/web_input.h"
#include "screen/web/web_page.h"
#include "screen/web/web_picture.h"
#include "screen/web/web_recording.h"
#include "screen/web/web_replay.h"

// The page is the screen, shown from the start: there is nothing to open.
void open_screen(bool) {}

void hide_pointer() { web_page::hide_pointer(); }

void end_program(int code) {
  if (replay_session::active()) replay_session::end(code);
  web_recording::end(code);
  web_input::stop_game_keys();
  web_page::show_ended();
  web_page::stop_forever();
}

int run_front_end(int argc, char** argv, void (*game)()) {
  remember_arguments(argc, argv);
  web_picture::start();
  web_input::start();
  web_gamepad::start();
  if (!web_replay::start()) web_recording::start();
  game();
  end_program(0);
}
