// The amounts both JSON writers of amounts are tried with (the library's text of an amount and
// the JSON number of the platform), each with the text it must be written as: the decimals that
// are not zero, two at the least, and the ends of the range in full.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/p_Currency.h"
#include "platform/p_String.h"

namespace tarnwick::testing_support {

struct TJsonAmount {
  Currency Amount;
  const char16_t* Text;
};

inline std::vector<TJsonAmount> JsonAmounts() {
  const auto exact = [](const char16_t* text) {
    Currency c;
    EXPECT_TRUE(Currency::TryParse(text, c)) << ToAnsi(text);
    return c;
  };
  return {
      {Currency(), u"0.00"},
      {exact(u"1"), u"1.00"},
      {exact(u"1.5"), u"1.5"},
      {exact(u"1.23"), u"1.23"},
      {exact(u"1.2345"), u"1.2345"},
      {exact(u"0.0005"), u"0.0005"},
      {exact(u"-0.0005"), u"-0.0005"},
      {exact(u"-12.3"), u"-12.3"},
      {exact(u"100"), u"100.00"},
      {exact(u"-100"), u"-100.00"},
      {exact(u"10.01"), u"10.01"},
      {exact(u"0.1"), u"0.1"},
      {exact(u"30000.01"), u"30000.01"},
      {Currency::Max(), u"922337203685477.5807"},
      {Currency::Min(), u"-922337203685477.5808"},
  };
}

}  // namespace tarnwick::testing_support
