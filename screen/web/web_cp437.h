// Code page 437 on the page: which code shows a character.
#pragma once

namespace web_cp437 {

// The code showing the character, or -1 when the code page lacks it.
int code_of(char32_t character);

}  // namespace web_cp437
