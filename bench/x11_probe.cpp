// x11_probe: watches the game's window on an X display for bench/measure.sh.
//
//   x11_probe title START_NS    waits until the screen shows the whole title (its cyan name, light green
//                               Pelto and light grey last line) and prints the milliseconds since START_NS,
//                               a CLOCK_REALTIME reading in nanoseconds (date +%s%N)
//   x11_probe latency SAMPLES   on a level waiting with "(Press any key to begin)", presses Space, then
//                               Escape and N in turn, and times each press until the message line shows,
//                               pixel for pixel, the quit question or a blank line
//
// Keys go in through XTest, as a keyboard's would, each after a random pause of up to 20 ms; the message
// line is read back with XGetImage every 0.2 ms. The game's picture is found in its window the way the
// window front end places it: the largest whole factor that fits, centred.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "screen/glyphs.h"

namespace {

constexpr std::uint32_t cyan = 0x00AAAA;
constexpr std::uint32_t light_green = 0x55FF55;
constexpr std::uint32_t light_grey = 0xAAAAAA;
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr double give_up_seconds = 1;  // a key that takes longer met a catch, not a slow screen
constexpr auto poll_pause = std::chrono::microseconds(200);

double now_seconds() {
  timespec reading;
  clock_gettime(CLOCK_REALTIME, &reading);
  return static_cast<double>(reading.tv_sec) + reading.tv_nsec * 1e-9;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "x11_probe: %s\n", message.c_str());
  std::exit(1);
}

struct Area {
  int x, y, width, height;
};

// The colours of an area of a window, as 0xRRGGBB.
std::vector<std::uint32_t> colours_in(Display* display, Window window, const Area& area) {
  XImage* image = XGetImage(display, window, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
  if (image == nullptr) fail("cannot read the window");
  std::vector<std::uint32_t> colours;
  colours.reserve(static_cast<std::size_t>(area.width) * area.height);
  // 32 bits a pixel in this machine's order is read straight; XGetPixel takes
  // about 15 ms for a 1024 x 768 screen, longer than the game needs to start.
  const bool straight = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (int y = 0; y < area.height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
    for (int x = 0; x < area.width; ++x) {
      colours.push_back((straight ? row[x] : XGetPixel(image, x, y)) & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  return colours;
}

// The message line as the game draws a message: white glyphs centred at column 20 - (length >> 1).
std::vector<std::uint32_t> message_picture(const std::string& text, int factor) {
  std::string row(40, ' ');
  row.replace(19 - (text.size() >> 1), text.size(), text);
  std::vector<std::uint32_t> colours;
  for (int y = 0; y < 8 * factor; ++y) {
    for (int x = 0; x < 320 * factor; ++x) {
      const auto code = static_cast<unsigned char>(row[x / factor / 8]);
      const bool lit = glyphs[code][y / factor] >> (7 - x / factor % 8) & 1;
      colours.push_back(lit ? white : black);
    }
  }
  return colours;
}

Window find_window(Display* display, Window under, const std::string& name) {
  char* title = nullptr;
  if (XFetchName(display, under, &title) != 0 && title != nullptr) {
    const bool found = name == title;
    XFree(title);
    if (found) return under;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = find_window(display, children[i], name);
  if (children != nullptr) XFree(children);
  return found;
}

// Whether the picture holds the title's three colours.
bool shows_title(XImage* image) {
  bool seen_cyan = false, seen_green = false, seen_grey = false;
  const bool straight = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (int y = 0; y < image->height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
    for (int x = 0; x < image->width; ++x) {
      const std::uint32_t colour = (straight ? row[x] : XGetPixel(image, x, y)) & 0xFFFFFF;
      seen_cyan |= colour == cyan;
      seen_green |= colour == light_green;
      seen_grey |= colour == light_grey;
    }
    if (seen_cyan && seen_green && seen_grey) return true;
  }
  return false;
}

// The whole screen, read every millisecond. Through shared memory where the
// X server offers it: a read through the socket keeps a 1024 x 768 server
// busy for milliseconds, and the game's first frame waits behind it.
class ScreenReader {
 public:
  explicit ScreenReader(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root_, &attributes);
    width_ = attributes.width;
    height_ = attributes.height;
    if (!XShmQueryExtension(display)) return;
    shared_ =
        XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr, &segment_, width_, height_);
    if (shared_ == nullptr) return;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(shared_->bytes_per_line) * height_, IPC_CREAT | 0600);
    segment_.shmaddr = shared_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    XShmAttach(display, &segment_);
    XSync(display, False);
    shmctl(segment_.shmid, IPC_RMID, nullptr);
  }

  // The screen shows the title.
  bool shows_title_now() {
    if (shared_ != nullptr) return XShmGetImage(display_, root_, shared_, 0, 0, AllPlanes) && shows_title(shared_);
    XImage* image = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
    if (image == nullptr) fail("cannot read the screen");
    const bool shown = shows_title(image);
    XDestroyImage(image);
    return shown;
  }

 private:
  Display* display_;
  Window root_;
  int width_ = 0;
  int height_ = 0;
  XImage* shared_ = nullptr;
  XShmSegmentInfo segment_{};
};

int wait_for_title(Display* display, double start) {
  ScreenReader screen(display);
  while (now_seconds() - start < 30) {
    if (screen.shows_title_now()) {
      std::printf("%.1f\n", (now_seconds() - start) * 1000);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  fail("the title did not show within 30 s");
}

// Row 25 of the picture, in window coordinates.
int picture_factor(Display* display, Window window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  return std::max(1, std::min(attributes.width / 320, attributes.height / 200));
}

// Row 25 of the picture, in window coordinates.
Area message_line(Display* display, Window window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  const int factor = picture_factor(display, window);
  const int left = (attributes.width - 320 * factor) / 2;
  const int top = (attributes.height - 200 * factor) / 2;
  return Area{left, top + 192 * factor, 320 * factor, 8 * factor};
}

void press(Display* display, KeySym key) {
  const KeyCode code = XKeysymToKeycode(display, key);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

// A pause of 0 to 20 ms before each press, so that presses fall at every point of the display's refresh
// rather than in step with it.
void pause_a_little() {
  static std::mt19937 chance(437);
  std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(chance)));
}

// Whether the message line shows `wanted` within the seconds given.
bool shows_within(Display* display, Window window, const Area& line, const std::vector<std::uint32_t>& wanted,
                  double seconds) {
  const double start = now_seconds();
  while (now_seconds() - start < seconds) {
    if (colours_in(display, window, line) == wanted) return true;
    std::this_thread::sleep_for(poll_pause);
  }
  return false;
}

// Seconds from the key press until the message line shows `wanted`; -1 if it does not within a second.
double time_key(Display* display, Window window, const Area& line, KeySym key,
                const std::vector<std::uint32_t>& wanted) {
  pause_a_little();
  const double start = now_seconds();
  press(display, key);
  return shows_within(display, window, line, wanted, give_up_seconds) ? now_seconds() - start : -1;
}

double percentile(std::vector<double> samples, double p) {
  std::sort(samples.begin(), samples.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[at];
}

int measure_latency(Display* display, int wanted) {
  const Window window = find_window(display, DefaultRootWindow(display), "Gulpquest");
  if (window == 0) fail("no window named Gulpquest");
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  const Area line = message_line(display, window);
  const int factor = picture_factor(display, window);
  const auto waiting = message_picture("(Press any key to begin)", factor);
  const auto question = message_picture("Are you sure? (Y/N)", factor);
  const auto blank = message_picture("", factor);
  if (colours_in(display, window, line) != waiting) fail("the level does not wait with its message");
  // Space begins the level; then every Escape asks the quit question and every N takes it away. A monster
  // that catches Pelto meanwhile takes the line for its message and wipe; once the level is laid out again
  // and waits, Space begins it and the timing goes on.
  enum class Next { begin, ask, answer } next = Next::begin;
  std::vector<double> samples;
  int catches = 0;
  bool stopped = false;
  while (!stopped && static_cast<int>(samples.size()) < wanted) {
    const double taken = next == Next::begin ? time_key(display, window, line, XK_space, blank)
                         : next == Next::ask ? time_key(display, window, line, XK_Escape, question)
                                             : time_key(display, window, line, XK_n, blank);
    if (taken >= 0) {
      samples.push_back(taken);
      next = next == Next::ask ? Next::answer : Next::ask;
    } else if (shows_within(display, window, line, waiting, 5)) {
      ++catches;
      next = Next::begin;
    } else {
      std::fprintf(stderr, "x11_probe: the screen stopped answering keys; stopped at %zu samples\n", samples.size());
      stopped = true;
    }
  }
  if (!stopped && next == Next::answer) press(display, XK_n);  // the question is still up
  if (samples.empty()) fail("no key press changed the message line");
  std::printf("samples=%zu (%d catches) p50=%.2f p95=%.2f p99=%.2f max=%.2f ms\n", samples.size(), catches,
              percentile(samples, 0.5) * 1000, percentile(samples, 0.95) * 1000, percentile(samples, 0.99) * 1000,
              *std::max_element(samples.begin(), samples.end()) * 1000);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: x11_probe title START_NS | x11_probe latency SAMPLES");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) fail("cannot open the display");
  const std::string command = argv[1];
  if (command == "title") return wait_for_title(display, std::strtod(argv[2], nullptr) / 1e9);
  if (command == "latency") return measure_latency(display, std::max(1, std::atoi(argv[2])));
  fail("unknown command " + command);
}
