// Text that comes from data (names, addresses, the library's messages that quote them) on its
// way to a terminal. A name may carry control characters: an escape sequence would reach the
// terminal as a command (moving the cursor, retitling the window, rewriting what was printed),
// and a bidirectional override (U+202E) reorders the rest of the line it is printed on. These
// are written as visible escapes instead, so that what is printed is what the data holds.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::refhost {

enum class TLineBreaks {
  Escape,  // a line break is data like any other control (a cell of a table, a field)
  Keep,    // "\n" passes: a message of several lines
};

// `utf8` with every C0 control (U+0000-U+001F), DEL, every C1 control (U+0080-U+009F), the
// line and paragraph separators (U+2028, U+2029) and every bidirectional formatting character
// (the marks U+061C, U+200E, U+200F, the embeddings and overrides U+202A-U+202E, the isolates
// U+2066-U+2069) written as "\u{1B}", "\u{202E}": the code point in hexadecimal, at least two
// digits. A byte that is no part of well-formed UTF-8 is written "\x{FF}". Everything else,
// the backslash included, passes unchanged.
std::string EscapeForTerminal(std::string_view utf8, TLineBreaks breaks = TLineBreaks::Escape);

}  // namespace tarnwick::refhost
