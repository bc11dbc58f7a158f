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
// --help prints the usage on standard output. Statuses, for scripts:
//   0  the replay went to the end of the recording: the game ended there
//   1  the file is not a recording it can play, the replay parted from it,
//      or the command line is wrong
//   3  the recording was cut off: the screen is the one its game had come
//      to, and the last line printed names the recording's last line

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "game/flow.h"
#include "game/state.h"
#include "recording/format.h"
#include "screen/cells.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "screen/picture.h"
#include "screen/recording/files.h"
#ifdef GULPQUEST_REPLAY_PNG
#include "tools/png_file.h"
#endif

namespace {

void print_screen() {
  std::string text;
  std::string colours;
  for (int row = 1; row <= cells::rows; ++row) {
    text += picture::row_unicode(row) + '\n';
    colours += picture::row_colours(row, '.') + '\n';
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
  const std::string why = write_png(path, scaled(picture, scale));
  if (why.empty()) return true;
  std::fprintf(stderr, "gulpquest-replay-screen: %s: %s\n", path.c_str(), why.c_str());
#else
  std::fprintf(stderr, "gulpquest-replay-screen: built without libpng, no picture for %s (scale %d)\n", path.c_str(),
               scale);
#endif
  return false;
}

}  // namespace

namespace {

constexpr int cut_off_status = 3;
constexpr const char* usage = "Usage: gulpquest-replay-screen [--png OUT.png [--scale N]] RECORDING\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(usage, stdout);
    return 0;
  }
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
    std::fputs(usage, stderr);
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
  const bool cut_off = headless::ran_out(ending);
  if (ending.rfind("ended ", 0) != 0 && ending != "returned" && !cut_off) {
    std::fprintf(stderr, "gulpquest-replay-screen: %s: %s\n", path, ending.c_str());
    return 1;
  }
  if (!png.empty() && !write_picture(png, scale)) return 1;
  print_screen();
  std::printf("%s\n", ending.c_str());
  return cut_off ? cut_off_status : 0;
}
