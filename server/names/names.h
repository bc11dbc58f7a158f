// Players' names: what a name may hold, and the key that makes names which
// look alike one name. Both engines of the store take the key from here, so
// that they agree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace names {

// The longest name, in code points (after normalising).
inline constexpr std::size_t max_length = 24;

struct Checked {
  std::string name;   // NFC, without the white space at either end
  std::string fault;  // why the name will not do, for the player; empty when it will
};

// Refuses what is not UTF-8, empty, blank only, longer than max_length, or
// holding a control, a format character (U+200B, U+FEFF, the bidirectional
// controls and the rest), a line or paragraph separator, a private-use,
// unassigned or non-character code point. Markup or SQL is only text here.
Checked check(std::string_view raw);

// Names that look alike share a key: the name case-folded (NFKC_Casefold,
// so that fullwidth letters fold too), then reduced to its confusable
// skeleton (Unicode's security mechanisms, uspoof_getSkeleton), then folded
// again (a skeleton may map a digit to a capital: "0" to "O"). "alice",
// "ALICE" and "аlice" (a Cyrillic a) share one.
std::string key(std::string_view checked_name);

}  // namespace names
