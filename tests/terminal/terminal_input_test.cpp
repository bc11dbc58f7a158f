// Keys as real terminals send them, read through curses the way the game
// reads them: curses starts on a pseudo-terminal under the terminal type's
// own description, the test types the bytes that terminal sends into the
// other end, and the game's key texts come out.
#include "screen/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

#include "tests/terminal/pseudo_terminal.h"

namespace {

struct Sent {
  const char* key;    // as the player knows it
  std::string bytes;  // what the terminal sends
  std::string text;   // what the game reads; "" for a key it has no text for
};

struct Terminal {
  const char* type;  // TERM
  std::vector<Sent> keys;
};

std::string named(char letter) { return std::string{'\xFF', letter}; }

const std::string escape = "\x1B";
const std::string up = named('H'), down = named('P'), left = named('K'), right = named('M');
const std::string insert = named('R'), del = named('S'), home = named('G'), end = named('O');
const std::string page_up = named('I'), page_down = named('Q');

// F6 to F12 send the same on all of these terminals; the game names F1 to F10.
const std::vector<Sent> f6_to_f12 = {
    {"F6", "\033[17~", named('@')}, {"F7", "\033[18~", named('A')},  {"F8", "\033[19~", named('B')},
    {"F9", "\033[20~", named('C')}, {"F10", "\033[21~", named('D')}, {"F11", "\033[23~", ""},
    {"F12", "\033[24~", ""},
};
const Sent xterm_f5 = {"F5", "\033[15~", named('?')};
const std::vector<Sent> pf1_to_pf4 = {
    {"F1", "\033OP", named(';')},
    {"F2", "\033OQ", named('<')},
    {"F3", "\033OR", named('=')},
    {"F4", "\033OS", named('>')},
};
const std::vector<Sent> application_arrows = {
    {"Up", "\033OA", up},
    {"Down", "\033OB", down},
    {"Right", "\033OC", right},
    {"Left", "\033OD", left},
};
const std::vector<Sent> ansi_arrows = {
    {"Up", "\033[A", up},
    {"Down", "\033[B", down},
    {"Right", "\033[C", right},
    {"Left", "\033[D", left},
};
const std::vector<Sent> editing_keys = {
    {"Insert", "\033[2~", insert},
    {"Delete", "\033[3~", del},
    {"Page Up", "\033[5~", page_up},
    {"Page Down", "\033[6~", page_down},
};
const std::vector<Sent> vt220_home_end = {{"Home", "\033[1~", home}, {"End", "\033[4~", end}};

// The keys every terminal sends alike.
const std::vector<Sent> plain_keys = {
    {"Escape alone", escape, escape},
    {"Enter", "\r", "\r"},
    {"Tab", "\t", "\t"},
    {"y", "y", "y"},
    {"B", "B", "B"},
    {"space", " ", " "},
    {"e acute, in UTF-8", "\xC3\xA9", "\x82"},
    {"pound sign, in UTF-8", "\xC2\xA3", "\x9C"},
    {"a letter the code page lacks", "\xE4\xB8\x80", ""},
};

std::vector<Sent> joined(std::initializer_list<std::vector<Sent>> parts) {
  std::vector<Sent> all = plain_keys;
  for (const std::vector<Sent>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// xterm once the game has asked for keypad transmit mode (its arrows then
// start "ESC O"), and as terminals send them that ignore the request.
const std::vector<Sent> xterm_keys = joined({
    application_arrows,
    ansi_arrows,
    editing_keys,
    pf1_to_pf4,
    f6_to_f12,
    {xterm_f5,
     {"Home", "\033OH", home},
     {"End", "\033OF", end},
     {"Home, outside keypad mode", "\033[H", home},
     {"End, outside keypad mode", "\033[F", end},
     {"Shift+Up", "\033[1;2A", up},
     {"Shift+Left", "\033[1;2D", left},
     {"Backspace", "\x7F", "\b"}},
});

// tmux and screen in their own descriptions.
const std::vector<Sent> multiplexer_keys = joined({
    application_arrows,
    editing_keys,
    vt220_home_end,
    pf1_to_pf4,
    f6_to_f12,
    {xterm_f5, {"Backspace", "\x7F", "\b"}},
});

const std::vector<Sent> linux_console_keys = joined({
    ansi_arrows,
    editing_keys,
    vt220_home_end,
    f6_to_f12,
    {{"F1", "\033[[A", named(';')},
     {"F2", "\033[[B", named('<')},
     {"F3", "\033[[C", named('=')},
     {"F4", "\033[[D", named('>')},
     {"F5", "\033[[E", named('?')},
     {"Backspace", "\x7F", "\b"}},
});

// The VT100's keypad sends PF1-PF4 for F1-F4; it has no editing keys.
const std::vector<Sent> vt100_keys = joined({
    application_arrows,
    pf1_to_pf4,
    {{"Backspace", "\b", "\b"}, {"Delete, its rubout key", "\x7F", "\b"}},
});

// The VT220's Find and Select stand where Home and End are; its F1 to F5
// are the terminal's own, and its keypad's PF1 to PF4 stand in for them.
const std::vector<Sent> vt220_keys = joined({
    ansi_arrows,
    editing_keys,
    vt220_home_end,
    pf1_to_pf4,
    f6_to_f12,
    {{"Backspace", "\x7F", "\b"}},
});

void PrintTo(const Terminal& terminal, std::ostream* out) { *out << terminal.type; }

const Terminal terminals[] = {
    {"xterm", xterm_keys},        {"xterm-256color", xterm_keys}, {"tmux-256color", multiplexer_keys},
    {"screen", multiplexer_keys}, {"linux", linux_console_keys},  {"vt100", vt100_keys},
    {"vt220", vt220_keys},
};

// Curses on a pseudo-terminal, set up by the game's own start: the test is
// the keyboard at the other end.
class KeysFromATerminal : public testing::TestWithParam<Terminal> {
 protected:
  static void SetUpTestSuite() { std::setlocale(LC_ALL, "C.UTF-8"); }
  static void TearDownTestSuite() { std::setlocale(LC_ALL, "C"); }

  void SetUp() override {
    const PseudoTerminal::Started started = terminal.start(GetParam().type);
    if (started == PseudoTerminal::Started::unknown_type) GTEST_SKIP() << "no terminfo entry for " << GetParam().type;
    ASSERT_EQ(started, PseudoTerminal::Started::yes) << "no pseudo-terminal";
    terminal_input::start();
  }

  // Types the bytes and returns every key text the game reads from them.
  std::vector<std::string> type(const std::string& bytes) {
    EXPECT_TRUE(terminal.type(bytes)) << "the bytes never reached the terminal";
    std::vector<std::string> texts;
    for (terminal_input::Input key = terminal_input::read(); key.waiting; key = terminal_input::read()) {
      if (!key.resized) texts.push_back(key.key);
    }
    terminal.discard_output();
    return texts;
  }

  PseudoTerminal terminal;
};

TEST_P(KeysFromATerminal, EachKeyIsOneKeyTextOfTheGame) {
  for (const Sent& sent : GetParam().keys) {
    EXPECT_EQ(type(sent.bytes), std::vector<std::string>{sent.text}) << GetParam().type << ": " << sent.key;
  }
}

TEST_P(KeysFromATerminal, KeysTypedTogetherComeInOrder) {
  const std::vector<Sent>& keys = GetParam().keys;
  std::string bytes;
  std::vector<std::string> texts;
  for (const Sent& sent : keys) {
    if (sent.bytes == escape) continue;  // alone, it waits to be told from a sequence
    bytes += sent.bytes;
    texts.push_back(sent.text);
  }
  EXPECT_EQ(type(bytes), texts) << GetParam().type;
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysFromATerminal, testing::ValuesIn(terminals),
                         [](const testing::TestParamInfo<Terminal>& info) {
                           std::string name = info.param.type;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
