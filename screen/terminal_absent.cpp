// Stands in for the terminal front end in a build without it (Windows): the
// window is then the only front end, and asking for the terminal says so.
#include <cstdlib>

#include "screen/terminal/terminal_front_end.h"

namespace terminal_front_end {
namespace {

bool start(std::string& why) {
  why = "this build has no terminal front end";
  return false;
}

// The rest is never reached: start() never succeeds.
[[noreturn]] void unreachable() { std::abort(); }

}  // namespace

const FrontEnd front_end{
    "terminal",
    start,
    [](void (*)()) { unreachable(); },
    [](bool) { unreachable(); },
    [] { unreachable(); },
    [] { unreachable(); },
    []() -> std::string { unreachable(); },
    []() -> double { unreachable(); },
    [](double, bool) { unreachable(); },
    [](int) { unreachable(); },
    [](const ReplayEnding&) { unreachable(); },
};

}  // namespace terminal_front_end
