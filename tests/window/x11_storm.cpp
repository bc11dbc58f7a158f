// x11_storm: what a busy desktop can throw at the game's window, faster than
// xdotool can, for window_test.sh.
//
//   x11_storm keys WINDOW COUNT SECONDS [FIRST]
//       COUNT key presses (each with its release) through XTest, spread
//       evenly over SECONDS, cycling through keys the game ignores in play
//       and in its questions. With FIRST (a key name such as y), that key is
//       pressed 0.2 s before the flood and "first=NS" gives the CLOCK_REALTIME
//       nanoseconds just before it went out. Then "sent=N seconds=S
//       delivered=M": M is how many of the presses the X server delivered to
//       WINDOW, counted by listening on it as well.
//   x11_storm close WINDOW COUNT
//       COUNT close requests (WM_DELETE_WINDOW), as a window manager sends
//       them, as fast as they go.
//   x11_storm resize WINDOW COUNT
//       COUNT size changes as fast as they go, cycling through tiny, odd and
//       huge sizes. The window manager may hold a size to the window's
//       limits; without one, the window takes each size as it comes.
//
// Keys go to the focused window, as a keyboard's would: focus WINDOW first.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

using steady = std::chrono::steady_clock;

// Nothing the game acts on: no Escape, no arrows, no B, Y or N, no window
// shortcuts. Letters, digits, the space bar and named keys, so that both the
// text and the named-key paths of the window are flooded.
constexpr KeySym ignored_keys[] = {XK_x, XK_z, XK_q, XK_1, XK_2, XK_space, XK_F1, XK_F5, XK_Home, XK_Delete};

// Sizes a storm of resizes goes through; the largest is as large as X allows.
constexpr int storm_sizes[][2] = {
    {1, 1}, {2, 3}, {320, 200}, {319, 199}, {32767, 32767}, {5000, 40}, {40, 5000}, {961, 601}, {1280, 1024}, {7, 7},
};

constexpr auto first_key_lead = std::chrono::milliseconds(200);

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "x11_storm: %s\n", message.c_str());
  std::exit(1);
}

long long realtime_ns() {
  timespec reading;
  clock_gettime(CLOCK_REALTIME, &reading);
  return static_cast<long long>(reading.tv_sec) * 1000000000LL + reading.tv_nsec;
}

double seconds_since(steady::time_point start) { return std::chrono::duration<double>(steady::now() - start).count(); }

void press(Display* display, KeyCode code) {
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
}

// Counts the presses delivered to the window so far.
int count_delivered(Display* display) {
  int delivered = 0;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == KeyPress) ++delivered;
  }
  return delivered;
}

int flood_keys(Display* display, Window window, int count, double seconds, const char* first) {
  XSelectInput(display, window, KeyPressMask);
  XSync(display, False);
  std::vector<KeyCode> codes;
  for (KeySym key : ignored_keys) codes.push_back(XKeysymToKeycode(display, key));
  if (first != nullptr) {
    const KeySym key = XStringToKeysym(first);
    if (key == NoSymbol) fail(std::string("no key named ") + first);
    std::printf("first=%lld\n", realtime_ns());
    press(display, XKeysymToKeycode(display, key));
    XFlush(display);
    // Time for the game to take it: fifteen keys of the flood arriving first
    // would push it out of the queue.
    std::this_thread::sleep_for(first_key_lead);
  }
  // A hundred bursts a second, each sent at its moment.
  const int bursts = std::max(1, static_cast<int>(seconds * 100));
  const steady::time_point start = steady::now();
  int sent = 0;
  int delivered = 0;
  for (int burst = 1; burst <= bursts; ++burst) {
    const int until = static_cast<int>(static_cast<long long>(count) * burst / bursts);
    for (; sent < until; ++sent) press(display, codes[sent % codes.size()]);
    XFlush(display);
    delivered += count_delivered(display);
    std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds * burst / bursts));
  }
  XSync(display, False);
  const double taken = seconds_since(start);
  // The last deliveries may trail the sending a little.
  const steady::time_point sent_at = steady::now();
  while (delivered < count + (first != nullptr ? 1 : 0) && seconds_since(sent_at) < 5) {
    delivered += count_delivered(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (first != nullptr) --delivered;
  std::printf("sent=%d seconds=%.3f delivered=%d\n", sent, taken, delivered);
  return 0;
}

int request_close(Display* display, Window window, int count) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const steady::time_point start = steady::now();
  for (int i = 0; i < count; ++i) {
    if (XSendEvent(display, window, False, NoEventMask, &event) == 0) fail("cannot send a close request");
  }
  XSync(display, False);
  std::printf("sent=%d seconds=%.3f\n", count, seconds_since(start));
  return 0;
}

int storm_sizes_at(Display* display, Window window, int count) {
  const steady::time_point start = steady::now();
  constexpr int kinds = sizeof storm_sizes / sizeof storm_sizes[0];
  for (int i = 0; i < count; ++i) {
    XResizeWindow(display, window, storm_sizes[i % kinds][0], storm_sizes[i % kinds][1]);
    if (i % 16 == 0) XFlush(display);
  }
  XSync(display, False);
  std::printf("sent=%d seconds=%.3f\n", count, seconds_since(start));
  return 0;
}

// X errors (a window gone mid-storm) fail the tool instead of aborting it
// with Xlib's message only.
int on_error(Display*, XErrorEvent* error) {
  std::fprintf(stderr, "x11_storm: X error %d\n", error->error_code);
  std::exit(1);
}

int run(Display* display, const std::string& command, Window window, int count, int argc, char** argv) {
  if (command == "keys" && argc >= 5) {
    return flood_keys(display, window, count, std::strtod(argv[4], nullptr), argc >= 6 ? argv[5] : nullptr);
  }
  if (command == "close") return request_close(display, window, count);
  if (command == "resize") return storm_sizes_at(display, window, count);
  fail("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) fail("usage: x11_storm keys|close|resize WINDOW COUNT [SECONDS [FIRST]]");
  const auto window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
  const int count = std::max(0, std::atoi(argv[3]));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) fail("cannot open the display");
  XSetErrorHandler(on_error);
  const int status = run(display, argv[1], window, count, argc, argv);
  XCloseDisplay(display);
  return status;
}
