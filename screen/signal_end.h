// The end a desktop front end gives its process once a signal that ends
// it (SIGTERM, SIGINT, SIGHUP) has been handled: the recording written and
// the screen restored, the signal's own action, so that whoever sent it
// sees the game ended by it.
#pragma once

namespace signal_end {

// Ends the process by the signal's usual action; 128 + signal where that
// action is not to end.
[[noreturn]] void end_by(int signal);

}  // namespace signal_end
