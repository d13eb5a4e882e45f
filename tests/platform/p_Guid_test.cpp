/*
 * Checks that GUID text and the binary TGUID convert into each other, at compile time through
 * GuidFromText and at run time through TryStringToGuid and GuidToString. One sample value ties the
 * routes together. Reading takes either letter case but only the braced form, and writing gives
 * capitals.
 */
#include "platform/p_Guid.h"

#include <gtest/gtest.h>

#include "platform/p_Interface.h"
#include "platform/p_String.h"

namespace tarnwick {
namespace {

constexpr TGUID kSample = GuidFromText("{1a2B3c4D-5e6F-7A8b-9C0d-E1f2A3b4C5d6}");

TEST(Guid, CompileTimeParseFillsTheFieldsInTextOrder) {
  static_assert(kSample.D1 == 0x1A2B3C4Du && kSample.D2 == 0x5E6F && kSample.D3 == 0x7A8B);
  // The fourth group fills the first two bytes of D4 and the last group the other six, so E1 is at
  // index 2.
  static_assert(kSample.D4[0] == 0x9C && kSample.D4[1] == 0x0D && kSample.D4[2] == 0xE1 && kSample.D4[7] == 0xD6);
}

TEST(Guid, TextIsBracedUpperCase) {
  EXPECT_EQ(GuidToString(IInterface::IID), u"{00000000-0000-0000-C000-000000000046}");
  EXPECT_EQ(GuidToString(kSample), u"{1A2B3C4D-5E6F-7A8B-9C0D-E1F2A3B4C5D6}");
}

TEST(Guid, ReadsEitherCaseAndRoundTrips) {
  for (const std::u16string text :
       {u"{1a2b3c4d-5e6f-7a8b-9c0d-e1f2a3b4c5d6}", u"{1A2B3C4D-5E6F-7A8B-9C0D-E1F2A3B4C5D6}"}) {
    TGUID g;
    ASSERT_TRUE(TryStringToGuid(text, g));
    EXPECT_EQ(g, kSample);
  }
  TGUID back;
  ASSERT_TRUE(TryStringToGuid(GuidToString(kSample), back));
  EXPECT_EQ(back, kSample);
}

TEST(Guid, RefusesWhatIsNotTheBracedForm) {
  // The accepted form has 38 characters. The texts with the misplaced dash, the G, the full-width
  // digit and the parentheses have 38 too, so a length check alone would not refuse them.
  const std::u16string refused[] = {
      u"",
      u"1A2B3C4D-5E6F-7A8B-9C0D-E1F2A3B4C5D6",     // no braces
      u"{1A2B3C4D-5E6F-7A8B-9C0D-E1F2A3B4C5D}",    // one digit short
      u"{1A2B3C4D-5E6F-7A8B-9C0D-E1F2A3B4C5D6 }",  // trailing character inside
      u"{1A2B3C4D5-E6F-7A8B-9C0D-E1F2A3B4C5D6}",   // dash misplaced
      u"{1A2B3C4G-5E6F-7A8B-9C0D-E1F2A3B4C5D6}",   // not hexadecimal
      u"{1A2B3C4D-5E6F-7A8B-9C0D-E1F2A3B4C5D６}",  // full-width digit
      u"(1A2B3C4D-5E6F-7A8B-9C0D-E1F2A3B4C5D6)",
  };
  for (const auto& text : refused) {
    // Starting from a filled value shows if a failed read clears the result.
    TGUID g = kSample;
    EXPECT_FALSE(TryStringToGuid(text, g)) << ToAnsi(text);
    EXPECT_EQ(g, kSample) << "the out-parameter is left alone on failure";
  }
}

}  // namespace
}  // namespace tarnwick
