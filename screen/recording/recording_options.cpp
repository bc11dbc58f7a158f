/*
 * Picks the recording options out of the command line and leaves the other arguments, in their
 * order, for the rest of the program. Mistakes do not stop the loop; they end up as one message in
 * the result, which the caller has to look at.
 */
#include "screen/recording/recording_options.h"

#include <string>
#include <string_view>

namespace recording_options {
namespace {

// "--name FILE" or "--name=FILE"; true when argv[i] is the option.
bool take_file(int argc, char** argv, int& i, std::string_view name, std::string& file, std::string& error) {
  const std::string_view word = argv[i];
  const std::string long_name = "--" + std::string(name);
  std::string value;
  if (word == long_name) {
    // The next word is taken as the name whatever it looks like: "--record --force" records to a
    // file called "--force".
    if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
      error = long_name + " needs a file name";
      return true;
    }
    // Moves the caller's index as well, so the file name does not land among the remaining
    // arguments.
    value = argv[++i];
  } else if (word.substr(0, long_name.size() + 1) == long_name + "=") {
    // The "=" is part of the comparison, so "--recorder" is left for others.
    value = word.substr(long_name.size() + 1);
    if (value.empty()) error = long_name + " needs a file name";
  } else {
    return false;
  }
  if (!file.empty() && error.empty()) error = long_name + " is given twice";
  file = value;
  return true;
}

}  // namespace

Options read(int argc, char** argv) {
  Options options;
  // The program's name stays first, so the rest has the shape of an argv.
  if (argc > 0) options.rest.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    if (take_file(argc, argv, i, "record", options.record, options.error)) continue;
    if (take_file(argc, argv, i, "replay", options.replay, options.error)) continue;
    if (std::string_view(argv[i]) == "--force") {
      options.force = true;
      continue;
    }
    options.rest.push_back(argv[i]);
  }
  // Combinations are judged after the loop, since the options may come in either order, and only
  // if no earlier mistake is noted.
  if (options.error.empty() && !options.record.empty() && !options.replay.empty()) {
    options.error = "--record and --replay do not go together";
  }
  if (options.error.empty() && options.force && options.record.empty()) {
    options.error = "--force goes only with --record";
  }
  return options;
}

}  // namespace recording_options
