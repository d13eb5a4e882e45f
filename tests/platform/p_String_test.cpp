#include "platform/p_String.h"

#include <gtest/gtest.h>

#include <climits>

namespace tarnwick {
namespace {

struct WellFormed {
  std::string utf8;
  WideString utf16;
};

TEST(String, WellFormedTextConvertsBothWays) {
  const WellFormed cases[] = {
      {"", u""},
      {"Name", u"Name"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"中文"},
      {"\xC3\xA9\xE2\x82\xAC", u"é€"},                       // two- and three-byte forms
      {"a\xF0\x9F\x98\x80z", {u'a', 0xD83D, 0xDE00, u'z'}},  // U+1F600, a surrogate pair
      {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},                // U+10FFFF, the last one
      {"\xEF\xBF\xBD", {0xFFFD}},
      // ASCII runs before, between and after the others, and a NUL inside
      {"SET SM='\xE5\x90\x8D' WHERE ID=1", u"SET SM='名' WHERE ID=1"},
      {"\xE5\x90\x8D"
       "ab\xF0\x9F\x98\x80"
       "cd",
       {0x540D, u'a', u'b', 0xD83D, 0xDE00, u'c', u'd'}},
      {std::string("a\0b", 3), WideString(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(ToAnsi(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(String, IllFormedBytesBecomeReplacementCharacters) {
  constexpr char16_t R = 0xFFFD;
  const WellFormed cases[] = {
      {"\x80", {R}},  // lone continuation byte
      {"\xFF", {R}},
      {"\xC3", {R}},         // truncated at the end
      {"\xC3(", {R, u'('}},  // truncated, next byte starts afresh
      {"\xE2\x82"
       "A",
       {R, u'A'}},  // one replacement for the whole prefix
      {"\xF0\x9F\x98", {R}},
      {"\xC0\xAF", {R, R}},                // overlong '/'
      {"\xE0\x80\xAF", {R, R, R}},         // overlong, three bytes
      {"\xED\xA0\x80", {R, R, R}},         // an encoded surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // above U+10FFFF
      {"a\xE4\xB8z", {u'a', R, u'z'}},
  };
  for (const auto& c : cases) EXPECT_EQ(ToWide(c.utf8), c.utf16) << c.utf8.size() << " bytes";
}

TEST(String, UnpairedSurrogatesBecomeReplacementCharacters) {
  const std::string R = "\xEF\xBF\xBD";
  EXPECT_EQ(ToAnsi(WideString{0xD800}), R);
  EXPECT_EQ(ToAnsi(WideString{u'a', 0xDC00, u'b'}), "a" + R + "b");
  EXPECT_EQ(ToAnsi(WideString{0xDE00, 0xD83D}), R + R);  // the pair in the wrong order
  EXPECT_EQ(ToAnsi(WideString{0xD83D, u'x'}), R + "x");
}

TEST(String, GBKHoldsChineseAndMarksTheRest) {
  EXPECT_EQ(ToGBK(u"中文"), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(ToGBK(u"A1 个人所得税"), "A1 \xB8\xF6\xC8\xCB\xCB\xF9\xB5\xC3\xCB\xB0");
  // One '?' per character GBK cannot hold, a surrogate pair counting as one character.
  EXPECT_EQ(ToGBK(WideString{u'x', 0xD83D, 0xDE00, u'中'}), "x?\xD6\xD0");
  EXPECT_EQ(ToGBK(WideString{0xDC00, u'y'}), "?y");
}

TEST(String, CaseFoldingTouchesOnlyASCIILetters) {
  EXPECT_EQ(UpperCase(u"abz@[`{AZ 中é"), u"ABZ@[`{AZ 中é");
  EXPECT_TRUE(SameText(u"ServiceName", u"SERVICENAME"));
  EXPECT_TRUE(SameText(u"", u""));
  EXPECT_FALSE(SameText(u"Name", u"Names"));
  EXPECT_FALSE(SameText(u"é", u"É"));
  EXPECT_FALSE(SameText(u"@", u"`"));  // 0x40 and 0x60 differ by the case bit but are not letters
}

TEST(String, IntToWide) {
  EXPECT_EQ(IntToWide(0), u"0");
  EXPECT_EQ(IntToWide(-42), u"-42");
  EXPECT_EQ(IntToWide(LLONG_MIN), u"-9223372036854775808");
}

}  // namespace
}  // namespace tarnwick
