#include "server/names/names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace names {

namespace {

bool is_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t at = 0; at < length;) {
    UChar32 c;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) return false;
  }
  return true;
}

// What a name may not hold anywhere, as the player is told it; "" for a
// code point that may stand in a name.
const char* refused(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT)) return "a code point that is no character";
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
      return "a control character";
    case U_FORMAT_CHAR:
      return "an invisible formatting character";
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return "a line break";
    case U_PRIVATE_USE_CHAR:
      return "a private-use character";
    case U_UNASSIGNED:
    case U_SURROGATE:
      return "a code point Unicode has not assigned";
    default:
      return "";
  }
}

// Shows nothing: spaces, and the fillers that draw no ink.
bool blank(UChar32 c) {
  return u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || c == 0x2800;
}

bool space(UChar32 c) { return u_charType(c) == U_SPACE_SEPARATOR; }

// Without the spaces at either end; a tab or a line break there stays, to be refused.
icu::UnicodeString trimmed(const icu::UnicodeString& text) {
  std::int32_t begin = 0, end = text.length();
  while (begin < end && space(text.char32At(begin))) begin = text.moveIndex32(begin, 1);
  while (end > begin) {
    std::int32_t before = text.moveIndex32(end, -1);
    if (!space(text.char32At(before))) break;
    end = before;
  }
  return icu::UnicodeString(text, begin, end - begin);
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

void check_status(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string("names: ") + what + ": " + u_errorName(status));
}

// One checker for the process: ICU allows concurrent use of a configured one.
const USpoofChecker& spoof_checker() {
  static const std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* made = uspoof_open(&status);
    check_status(status, "opening the confusables");
    return std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)>(made, uspoof_close);
  }();
  return *checker;
}

// Case-folded with the compatibility forms made plain (NFKC_Casefold): a
// fullwidth "Ｐ" is a "p", as the skeleton alone would not make it.
icu::UnicodeString folded(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
  check_status(status, "loading NFKC_Casefold");
  icu::UnicodeString out = fold->normalize(text, status);
  check_status(status, "folding");
  return out;
}

}  // namespace

Checked check(std::string_view raw) {
  if (!is_utf8(raw)) return {"", "The name is not UTF-8 text."};
  if (raw.empty()) return {"", "The name is empty."};
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  check_status(status, "loading NFC");
  icu::UnicodeString name = trimmed(nfc->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(raw.data(), static_cast<std::int32_t>(raw.size()))), status));
  check_status(status, "normalising");
  bool all_blank = true;
  for (std::int32_t at = 0; at < name.length(); at = name.moveIndex32(at, 1)) {
    UChar32 c = name.char32At(at);
    if (const char* why = refused(c); *why) return {"", std::string("The name holds ") + why + "."};
    all_blank = all_blank && blank(c);
  }
  if (all_blank) return {"", "The name is only blank space."};
  if (static_cast<std::size_t>(name.countChar32()) > max_length) {
    return {"", "The name is longer than " + std::to_string(max_length) + " characters."};
  }
  return {utf8(name), ""};
}

std::string key(std::string_view checked_name) {
  icu::UnicodeString name = icu::UnicodeString::fromUTF8(
      icu::StringPiece(checked_name.data(), static_cast<std::int32_t>(checked_name.size())));
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString skeleton;
  uspoof_getSkeletonUnicodeString(&spoof_checker(), 0, folded(name), skeleton, &status);
  check_status(status, "making a skeleton");
  return utf8(folded(skeleton));
}

}  // namespace names
