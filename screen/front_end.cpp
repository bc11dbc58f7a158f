#include "screen/front_end.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/cells.h"

namespace {

const FrontEnd* chosen = nullptr;
// Never destroyed: the last words are said as the process ends.
std::string& last_words = *new std::string;
void (*recording_keeper)() = nullptr;

}  // namespace

void front_end::use(const FrontEnd& front_end) {
  chosen = &front_end;
  cells::set_change_hook(front_end.picture_changed);
}

const FrontEnd& front_end::playing() { return *chosen; }

void front_end::say(const std::string& text) { last_words += "gulpquest: " + text + "\n"; }

// The game's thread is parked in its front end's end, so nothing of the
// program is torn down: the process ends here.
void front_end::leave(int code) {
  std::fputs(last_words.c_str(), stderr);
  std::fflush(nullptr);
  std::_Exit(code);
}

void front_end::keep_recording_with(void (*keeper)()) { recording_keeper = keeper; }

void front_end::keep_recording() {
  if (recording_keeper != nullptr) recording_keeper();
}
