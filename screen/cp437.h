// Code page 437: the characters the PC's 256 glyphs stand for, for whatever
// shows or reads them as text (the terminal, the window's and the page's
// keyboards, the glyph tool), and what a terminal shows for a glyph whose
// character its locale cannot write.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace cp437 {

using Table = std::array<char32_t, 256>;

// Every code's character, eight codes a line. Codes 1-31 and 127 are the
// PC's pictures (1 is the smiling face), not controls; code 0 is 0, the
// blank cell. Among them the game's own: 0x01 the hero (a smiling face),
// 0x9D a monster (yen), 0xEC food (infinity), 0xC9 and 0xCD the frame's
// corner and edge.
inline constexpr Table characters = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    U' ',   U'!',   U'"',   U'#',   U'$',   U'%',   U'&',   U'\'',   // 0x20
    U'(',   U')',   U'*',   U'+',   U',',   U'-',   U'.',   U'/',    //
    U'0',   U'1',   U'2',   U'3',   U'4',   U'5',   U'6',   U'7',    // 0x30
    U'8',   U'9',   U':',   U';',   U'<',   U'=',   U'>',   U'?',    //
    U'@',   U'A',   U'B',   U'C',   U'D',   U'E',   U'F',   U'G',    // 0x40
    U'H',   U'I',   U'J',   U'K',   U'L',   U'M',   U'N',   U'O',    //
    U'P',   U'Q',   U'R',   U'S',   U'T',   U'U',   U'V',   U'W',    // 0x50
    U'X',   U'Y',   U'Z',   U'[',   U'\\',  U']',   U'^',   U'_',    //
    U'`',   U'a',   U'b',   U'c',   U'd',   U'e',   U'f',   U'g',    // 0x60
    U'h',   U'i',   U'j',   U'k',   U'l',   U'm',   U'n',   U'o',    //
    U'p',   U'q',   U'r',   U's',   U't',   U'u',   U'v',   U'w',    // 0x70
    U'x',   U'y',   U'z',   U'{',   U'|',   U'}',   U'~',   0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// A piece of the line drawing terminals have of their own, named by the
// ways its lines leave the cell.
enum class Line : unsigned char {
  none,
  down_right,  // a top left corner
  down_left,   // a top right corner
  up_right,    // a bottom left corner
  up_left,     // a bottom right corner
  tee_right,   // a vertical line and a branch to the right
  tee_left,    // a vertical line and a branch to the left
  tee_down,    // a horizontal line and a branch down
  tee_up,      // a horizontal line and a branch up
  cross,
  horizontal,
  vertical,
};

// What shows a glyph where its character cannot be shown: its line piece,
// single for double, when it is one and the terminal draws lines; else a
// printable ASCII character that keeps the glyph's meaning.
struct StandIn {
  char text;
  Line line = Line::none;
};

namespace pieces {
constexpr StandIn drawn(Line line, char text) { return StandIn{text, line}; }
inline constexpr StandIn dr = drawn(Line::down_right, '+'), dl = drawn(Line::down_left, '+'),
                         ur = drawn(Line::up_right, '+'), ul = drawn(Line::up_left, '+'),
                         tr = drawn(Line::tee_right, '+'), tl = drawn(Line::tee_left, '+'),
                         td = drawn(Line::tee_down, '+'), tu = drawn(Line::tee_up, '+'), cr = drawn(Line::cross, '+'),
                         hz = drawn(Line::horizontal, '-'), vt = drawn(Line::vertical, '|');
}  // namespace pieces

// Every code's stand-in, eight codes a line: ASCII stands for itself; the
// hero is '@', food '%', a monster 'M'; the others look or read alike.
inline constexpr std::array<StandIn, 256> stand_ins = [] {
  using namespace pieces;
  return std::array<StandIn, 256>{{
      {' '}, {'@'}, {'@'}, {'v'}, {'+'},  {'&'}, {'^'}, {'.'},   // 0x00
      {'#'}, {'o'}, {'0'}, {'m'}, {'f'},  {'d'}, {'d'}, {'*'},   //
      {'>'}, {'<'}, {'|'}, {'!'}, {'P'},  {'S'}, {'_'}, {'|'},   // 0x10
      {'^'}, {'v'}, {'>'}, {'<'}, {'L'},  {'-'}, {'^'}, {'v'},   //
      {' '}, {'!'}, {'"'}, {'#'}, {'$'},  {'%'}, {'&'}, {'\''},  // 0x20
      {'('}, {')'}, {'*'}, {'+'}, {','},  {'-'}, {'.'}, {'/'},   //
      {'0'}, {'1'}, {'2'}, {'3'}, {'4'},  {'5'}, {'6'}, {'7'},   // 0x30
      {'8'}, {'9'}, {':'}, {';'}, {'<'},  {'='}, {'>'}, {'?'},   //
      {'@'}, {'A'}, {'B'}, {'C'}, {'D'},  {'E'}, {'F'}, {'G'},   // 0x40
      {'H'}, {'I'}, {'J'}, {'K'}, {'L'},  {'M'}, {'N'}, {'O'},   //
      {'P'}, {'Q'}, {'R'}, {'S'}, {'T'},  {'U'}, {'V'}, {'W'},   // 0x50
      {'X'}, {'Y'}, {'Z'}, {'['}, {'\\'}, {']'}, {'^'}, {'_'},   //
      {'`'}, {'a'}, {'b'}, {'c'}, {'d'},  {'e'}, {'f'}, {'g'},   // 0x60
      {'h'}, {'i'}, {'j'}, {'k'}, {'l'},  {'m'}, {'n'}, {'o'},   //
      {'p'}, {'q'}, {'r'}, {'s'}, {'t'},  {'u'}, {'v'}, {'w'},   // 0x70
      {'x'}, {'y'}, {'z'}, {'{'}, {'|'},  {'}'}, {'~'}, {'^'},   //
      {'C'}, {'u'}, {'e'}, {'a'}, {'a'},  {'a'}, {'a'}, {'c'},   // 0x80
      {'e'}, {'e'}, {'e'}, {'i'}, {'i'},  {'i'}, {'A'}, {'A'},   //
      {'E'}, {'a'}, {'A'}, {'o'}, {'o'},  {'o'}, {'u'}, {'u'},   // 0x90
      {'y'}, {'O'}, {'U'}, {'c'}, {'L'},  {'M'}, {'P'}, {'f'},   //
      {'a'}, {'i'}, {'o'}, {'u'}, {'n'},  {'N'}, {'a'}, {'o'},   // 0xA0
      {'?'}, {'-'}, {'-'}, {'/'}, {'/'},  {'!'}, {'<'}, {'>'},   //
      {':'}, {'#'}, {'#'}, vt,    tl,     tl,    tl,    dl,      // 0xB0
      dl,    tl,    vt,    dl,    ul,     ul,    ul,    dl,      //
      ur,    tu,    td,    tr,    hz,     cr,    tr,    tr,      // 0xC0
      ur,    dr,    tu,    td,    tr,     hz,    cr,    tu,      //
      tu,    td,    td,    ur,    ur,     dr,    dr,    cr,      // 0xD0
      cr,    ul,    dr,    {'#'}, {'_'},  {'['}, {']'}, {'"'},   //
      {'a'}, {'B'}, {'G'}, {'p'}, {'S'},  {'s'}, {'u'}, {'t'},   // 0xE0
      {'F'}, {'O'}, {'O'}, {'d'}, {'%'},  {'f'}, {'e'}, {'n'},   //
      {'='}, {'+'}, {'>'}, {'<'}, {'('},  {')'}, {'/'}, {'~'},   // 0xF0
      {'o'}, {'.'}, {'.'}, {'v'}, {'n'},  {'2'}, {'#'}, {' '},   //
  }};
}();

// The code showing the character, or -1 when the code page lacks it.
int code_of(char32_t character);

// The code of one character written in UTF-8, or -1 when it is not one
// character or the code page lacks it. ASCII, controls included, is its
// own code.
int code_of_utf8(std::string_view character);

// Appends the character as UTF-8 (the terminal's and the tests' text).
void append_utf8(std::string& out, char32_t character);

}  // namespace cp437
