// Preloaded into the sanitizer build of the game by window_test.sh. The game
// ends through _Exit, which skips the leak check LeakSanitizer runs at exit;
// this _Exit runs the check first, then ends the process as the real one
// does. A leak is reported on standard error and ends the process with
// LeakSanitizer's own exit code instead.
#include <sanitizer/lsan_interface.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" [[noreturn]] void _Exit(int code) {
  __lsan_do_leak_check();
  for (;;) syscall(SYS_exit_group, code);
}

// SDL unloads the X libraries it loaded when it quits; kept loaded, every
// frame of a leak report still names its library, and the suppressions can
// tell the libraries' leaks from the game's.
extern "C" int dlclose(void*) { return 0; }
