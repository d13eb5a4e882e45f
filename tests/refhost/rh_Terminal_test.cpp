#include "rh_Terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::refhost {
namespace {

// Some literals are split in two because a \x escape takes in every hex digit that follows: "\x9b"
// directly before "31m" would be read as one longer number.
TEST(Terminal, ControlAndBidirectionalCharactersAreWrittenAsVisibleEscapes) {
  struct Case {
    // A std::string, not a pointer, so that the case with an embedded NUL keeps its full length of
    // three.
    std::string text;
    std::string shown;
    const char* why;
  } cases[] = {
      {"张三 Zhang, 个体户 (A&B) \\n", "张三 Zhang, 个体户 (A&B) \\n", "printable text and the backslash pass"},
      {"𠀋家 🙂", "𠀋家 🙂", "characters beyond the basic plane pass"},
      {"\x1b]0;owned\x07name\x1b[2J", "\\u{1B}]0;owned\\u{07}name\\u{1B}[2J", "a window title and a screen clear"},
      {std::string("a\0b", 3), "a\\u{00}b", "NUL"},
      {"a\tb\nc\rd\x7f", "a\\u{09}b\\u{0A}c\\u{0D}d\\u{7F}", "tab, line breaks and DEL"},
      {"\xc2\x80\xc2\x9b"
       "31m\xc2\x9f",
       "\\u{80}\\u{9B}31m\\u{9F}", "C1 controls, CSI among them, at both ends"},
      {"\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9", "the first characters after the C1 range pass"},
      {"abc\xe2\x80\xae"
       "fdp.exe",
       "abc\\u{202E}fdp.exe", "a right-to-left override"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u{202A}\\u{202B}\\u{202C}\\u{202D}",
       "the embeddings and the pop"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u{2066}\\u{2067}\\u{2068}\\u{2069}", "the isolates"},
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c\xe2\x80\xa8\xe2\x80\xa9", "\\u{200E}\\u{200F}\\u{61C}\\u{2028}\\u{2029}",
       "the marks and the line and paragraph separators"},
      {"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa", "\\u{2029}\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
       "the neighbours of the ranges pass"},
      {"a\xff"
       "b\x80",
       "a\\x{FF}b\\x{80}", "bytes of no character"},
      {"\xe5\xbc\xa0\xe5\xbc", "\xe5\xbc\xa0\\x{E5}\\x{BC}", "a character cut short at the end"},
      {"\xc0\xaf\xe0\x80\xaf", "\\x{C0}\\x{AF}\\x{E0}\\x{80}\\x{AF}", "overlong forms"},
      {"\xed\xa0\x80", "\\x{ED}\\x{A0}\\x{80}", "a surrogate"},
      {"\xf4\x90\x80\x80", "\\x{F4}\\x{90}\\x{80}\\x{80}", "beyond U+10FFFF"},
      {"\xe2\x1b", "\\x{E2}\\u{1B}", "a control right after a cut sequence is still escaped"},
      {"", "", "nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeForTerminal(c.text), c.shown) << c.why;
}

TEST(Terminal, AMessageOfSeveralLinesKeepsItsLineBreaks) {
  // Only the line feed is kept: the carriage return before it and the escape character are still
  // written as escapes.
  EXPECT_EQ(EscapeForTerminal("first\nsecond\r\n\x1b[1mthird", TLineBreaks::Keep),
            "first\nsecond\\u{0D}\n\\u{1B}[1mthird");
  EXPECT_EQ(EscapeForTerminal("a\nb"), "a\\u{0A}b") << "a field escapes them";
}

}  // namespace
}  // namespace tarnwick::refhost
