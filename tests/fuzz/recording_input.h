// Raw bytes as a recording, for the fuzzer's second target: read and
// checked as the desktop program reads a file, and when they pass,
// replayed from program start on the headless front end with every frame
// of play checked. Refused, cut off, parted or ended are all fine ends;
// a crash, a hang or a failed check is a finding.
#pragma once

#include <string>

namespace recording_fuzz {

// "" when the bytes came to a fine end, otherwise what went wrong.
std::string play(const std::string& bytes);

}  // namespace recording_fuzz
