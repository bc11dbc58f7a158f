// Players' names: what may stand in one, and which names are one name.
#include "server/names/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NamesCheck, KeepsGoodNamesNormalisedAndTrimmed) {
  struct Case {
    std::string raw, kept;
  };
  for (const auto& [raw, kept] : std::vector<Case>{
           {"Pelto", "Pelto"},
           {"  Ada  ", "Ada"},
           {"\u00a0Ada\u3000", "Ada"},              // no-break and ideographic spaces trimmed too
           {"E\u0301mile", "\u00c9mile"},           // NFC: E and a combining acute become É
           {"Pelto the Great", "Pelto the Great"},  // inner spaces stay
           {"\U0001F600", "\U0001F600"},
           {"\u0430lice", "\u0430lice"},  // kept as typed; only the key folds lookalikes
           {"Bob'); DROP TABLE x;--", "Bob'); DROP TABLE x;--"},
           {"<b>x</b><i>&amp;</i>", "<b>x</b><i>&amp;</i>"},
           {"123456789012345678901234", "123456789012345678901234"},  // 24: the longest
           {std::string(24, 'a') + "  ", std::string(24, 'a')},       // counted after the trim
           {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
            "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
            "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
            "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},  // 24 code points, 48 bytes
       }) {
    auto checked = names::check(raw);
    EXPECT_EQ(checked.fault, "") << raw;
    EXPECT_EQ(checked.name, kept) << raw;
  }
}

TEST(NamesCheck, RefusesWhatWillNotDoSayingWhy) {
  struct Case {
    std::string raw, told;
  };
  for (const auto& [raw, told] : std::vector<Case>{
           {"\xff"
            "Ada",
            "not UTF-8"},
           {"Ad\xc3", "not UTF-8"},        // cut in a sequence
           {"\xc0\xaf", "not UTF-8"},      // overlong
           {"\xed\xa0\x80", "not UTF-8"},  // a surrogate
           {"", "empty"},
           {"   ", "blank"},
           {"\u3164", "blank"},        // the Hangul filler draws nothing
           {"\u2800\u2800", "blank"},  // nor the braille blank
           {"1234567890123456789012345", "longer than 24"},
           {"Ada\tB", "control"},
           {"Ada\n", "control"},
           {std::string("A\0da", 4), "control"},
           {"A\u200bda", "formatting"},  // zero width space
           {"\ufeffAda", "formatting"},
           {"Ada\u202e", "formatting"},        // right-to-left override
           {"A\u2066da\u2069", "formatting"},  // isolates
           {"A\u00adda", "formatting"},        // soft hyphen
           {"Ada\u2028Lovelace", "line break"},
           {"Ada\u2029", "line break"},
           {"Ada\ue000", "private-use"},
           {"Ada\U000F0000", "private-use"},
           {"Ada\u0378", "not assigned"},
           {"Ada\ufdd0", "no character"},
           {"Ada\uffff", "no character"},
       }) {
    auto checked = names::check(raw);
    EXPECT_NE(checked.fault.find(told), std::string::npos)
        << "told \"" << checked.fault << "\" for a name of " << raw.size() << " bytes";
    EXPECT_EQ(checked.name, "");
  }
}

TEST(NamesKey, NamesThatLookAlikeShareOneAndOthersDoNot) {
  struct Case {
    std::string one, other;
    bool alike;
  };
  for (const auto& [one, other, alike] : std::vector<Case>{
           {"alice", "ALICE", true},
           {"alice", "\u0430lice", true},                      // a Cyrillic a
           {"Pelto", "\u0420elto", true},                      // a Cyrillic Er
           {"Pelto", "\uff30\uff45\uff4c\uff54\uff4f", true},  // fullwidth
           {"Pelto", "Pelt0", true},                           // a zero for an o
           {"Emil", "\u00c9mil", false},                       // an accent is a letter of its own
           {"\u00c9mile", "\u00e9mile", true},
           {"modern", "rnodern", true},
           {"Strasse", "Stra\u00dfe", true},
           {"Pelto", "Pelto the Great", false},
           {"Ada", "Adam", false},
           {"Ada", "Ad a", false},
       }) {
    EXPECT_EQ(names::key(one) == names::key(other), alike) << one << " / " << other;
  }
}

}  // namespace
