// front_end_reference: what the front-end table compares every front end
// with, worked out on the headless front end.
//
//   front_end_reference glyphs
//     the palette's 16 text colours, the 256 glyphs and the character each
//     stands for, so pictures of the screen can be read back into cells
//   front_end_reference timeline RECORDING
//     the recording replayed headless: every screen it shows between two
//     key reads, in order, with the recorded clock when it first showed,
//     then the screen it ends on, and how it ended
//
// Both print one JSON object. A screen is "codes" (1000 cells as two hex
// digits each, row by row) and "colours" (one hex digit a cell).

#include <cstdio>
#include <string>
#include <string_view>

#include "game/flow.h"
#include "game/state.h"
#include "recording/format.h"
#include "screen/cells.h"
#include "screen/cp437.h"
#include "screen/glyphs.h"
#include "screen/headless/headless.h"
#include "screen/headless/headless_recording.h"
#include "screen/picture.h"
#include "screen/recording/files.h"

namespace {

int print_glyphs() {
  const cp437::Table& characters = cp437::characters;
  std::printf("{\"palette\":[");
  for (int colour = 0; colour < 16; ++colour) {
    std::printf("%s%u", colour ? "," : "", static_cast<unsigned>(cells::palette[colour]));
  }
  std::printf("],\"glyphs\":[");
  for (int code = 0; code < 256; ++code) {
    std::printf("%s[", code ? "," : "");
    for (int row = 0; row < picture::glyph_size; ++row) std::printf("%s%d", row ? "," : "", glyphs[code][row]);
    std::printf("]");
  }
  std::printf("],\"characters\":[");
  for (int code = 0; code < 256; ++code) {
    std::printf("%s%u", code ? "," : "", static_cast<unsigned>(characters[code]));
  }
  std::printf("]}\n");
  return 0;
}

struct Screen {
  std::string codes;
  std::string colours;
  bool operator==(const Screen&) const = default;
};

Screen screen_now() {
  Screen screen;
  for (int row = 1; row <= cells::rows; ++row) {
    screen.codes += picture::row_hex_codes(row);
    screen.colours += picture::row_colours(row, 0);
  }
  return screen;
}

// The screens, as JSON, as they come.
struct Timeline {
  Screen last;
  bool any = false;

  void look() {
    const Screen now = screen_now();
    if (any && now == last) return;
    std::printf("%s{\"ms\":%lld,\"codes\":\"%s\",\"colours\":\"%s\"}", any ? ",\n" : "",
                static_cast<long long>(recording::to_milliseconds(headless::now())), now.codes.c_str(),
                now.colours.c_str());
    last = now;
    any = true;
  }
};

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c >= ' ' ? c : '?';
  }
  return out + '"';
}

int print_timeline(const char* path) {
  std::string text;
  const std::string why = recording_file::read(path, recording::max_file_bytes, text);
  if (!why.empty()) {
    std::fprintf(stderr, "front_end_reference: %s: %s\n", path, why.c_str());
    return 1;
  }
  headless::reset();
  reset_state();
  Timeline timeline;
  std::printf("{\"screens\":[\n");
  const std::string ending = headless::play_to_the_end([&] {
    headless::replay(text);
    headless::on_read_key([&timeline] { timeline.look(); });
    run_game();
  });
  timeline.look();
  std::printf("],\n\"ending\":%s}\n", quoted(ending).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "glyphs" && argc == 2) return print_glyphs();
  if (command == "timeline" && argc == 3) return print_timeline(argv[2]);
  std::fputs("Usage: front_end_reference glyphs | timeline RECORDING\n", stderr);
  return 2;
}
