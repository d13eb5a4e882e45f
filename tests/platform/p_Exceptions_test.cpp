/*
 * Checks that error texts survive the move between wide strings and the UTF-8 bytes of what(), in
 * both directions, and that the error types can be caught through their bases.
 */
#include "platform/p_Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnwick {
namespace {

TEST(Exceptions, MessageIsKeptWideAndOfferedAsUTF8) {
  const EConvertError e(WideString(u"日期无效"));
  EXPECT_EQ(e.Message(), u"日期无效");
  EXPECT_STREQ(e.what(), "\xE6\x97\xA5\xE6\x9C\x9F\xE6\x97\xA0\xE6\x95\x88");
  const Exception fromAnsi(std::string_view("\xE5\xA4\xB1\xE8\xB4\xA5"));
  EXPECT_EQ(fromAnsi.Message(), u"失败");
}

TEST(Exceptions, ExceptionMessageOfAnyError) {
  try {
    throw ERangeError(WideString(u"超出范围"));
  } catch (const std::exception& e) {
    // The static type here is std::exception, yet the wide text comes back unchanged.
    EXPECT_EQ(ExceptionMessage(e), u"超出范围");
  }
  EXPECT_EQ(ExceptionMessage(std::runtime_error("\xE4\xB8\xAD boom")), u"中 boom");
}

TEST(Exceptions, DerivedErrorsAreCaughtAsTheBase) {
  EXPECT_THROW(throw EIntfCastError(WideString(u"x")), Exception);
  EXPECT_THROW(throw EPropertyError(WideString(u"x")), std::exception);
}

}  // namespace
}  // namespace tarnwick
