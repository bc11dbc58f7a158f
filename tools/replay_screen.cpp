// gulpquest-replay-screen: replays a recording on the headless front end,
// as fast as it goes, and prints the screen it ends on: the 25 rows as
// text (code page 437 shown as Unicode, blank cells as spaces), then the
// colour of every cell as a hex digit ('.' for a blank cell), then how the
// replay ended. A recording made in the window or the terminal ends on the
// screen its player last saw.
//
// With --png OUT.png [--scale N] it also writes that screen as a PNG,
// every pixel N x N, to compare with a picture of the window.
//
// Status 0 when the replay went to the end of the recording, 1 when the
// file is not a recording it can play or the replay parted from it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "game/flow.h"
#include "game/state.h"
#include "screen/cells.h"
#include "screen/cp437.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "screen/recording/files.h"
#include "screen/recording/format.h"
#ifdef GULPQUEST_REPLAY_PNG
#include "tools/png_file.h"
#endif

namespace {

void print_screen() {
  const cp437::Table& table = cp437::characters;
  std::string text;
  std::string colours;
  for (int row = 1; row <= cells::rows; ++row) {
    for (int column = 1; column <= cells::columns; ++column) {
      const cells::Cell cell = headless::cell(row, column);
      const bool blank = cell.code == 0 || cell.code == ' ' || cell.code == 255;
      cp437::append_utf8(text, blank ? U' ' : table[cell.code]);
      colours += blank ? '.' : "0123456789abcdef"[cell.color & 15];
    }
    text += '\n';
    colours += '\n';
  }
  std::fputs(text.c_str(), stdout);
  std::fputs(colours.c_str(), stdout);
}

bool write_picture(const std::string& path, int scale) {
#ifdef GULPQUEST_REPLAY_PNG
  IndexedPicture picture{cells::width, cells::height, {}};
  for (int y = 0; y < cells::height; ++y) {
    for (int x = 0; x < cells::width; ++x) picture.indices.push_back(headless::pixel(x, y));
  }
  const std::string why = write_png(path, scaled(picture, scale), cells::palette);
  if (why.empty()) return true;
  std::fprintf(stderr, "gulpquest-replay-screen: %s: %s\n", path.c_str(), why.c_str());
#else
  std::fprintf(stderr, "gulpquest-replay-screen: built without libpng, no picture for %s (scale %d)\n", path.c_str(),
               scale);
#endif
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string png;
  int scale = 1;
  int at = 1;
  for (; at + 1 < argc; at += 2) {
    const std::string option = argv[at];
    if (option == "--png") {
      png = argv[at + 1];
    } else if (option == "--scale") {
      scale = std::atoi(argv[at + 1]);
    } else {
      break;
    }
  }
  if (at + 1 != argc || scale < 1 || scale > 16) {
    std::fputs("Usage: gulpquest-replay-screen [--png OUT.png [--scale N]] RECORDING\n", stderr);
    return 1;
  }
  const char* path = argv[at];
  std::string text;
  const std::string why = recording_file::read(path, recording::max_file_bytes, text);
  if (!why.empty()) {
    std::fprintf(stderr, "gulpquest-replay-screen: %s: %s\n", path, why.c_str());
    return 1;
  }
  headless::reset();
  reset_state();
  const std::string ending = headless::play_to_the_end([&text] {
    headless::replay(text);
    run_game();
  });
  // Ended, returned or run out of recording: anything else stopped it.
  if (ending.rfind("ended ", 0) != 0 && ending != "returned" && ending != headless::recording_ran_out) {
    std::fprintf(stderr, "gulpquest-replay-screen: %s: %s\n", path, ending.c_str());
    return 1;
  }
  if (!png.empty() && !write_picture(png, scale)) return 1;
  print_screen();
  std::printf("%s\n", ending.c_str());
  return 0;
}
