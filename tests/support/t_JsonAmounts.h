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
  // Each amount as exact decimal text, and its JSON text.
  const char16_t* const written[][2] = {
      {u"0", u"0.00"},
      {u"1", u"1.00"},
      {u"1.5", u"1.5"},
      {u"1.23", u"1.23"},
      {u"1.2345", u"1.2345"},
      {u"0.0005", u"0.0005"},
      {u"-0.0005", u"-0.0005"},
      {u"-12.3", u"-12.3"},
      {u"100", u"100.00"},
      {u"-100", u"-100.00"},
      {u"10.01", u"10.01"},
      {u"0.1", u"0.1"},
      {u"30000.01", u"30000.01"},
  };
  std::vector<TJsonAmount> amounts;
  for (const auto& [text, json] : written) {
    Currency c;
    EXPECT_TRUE(Currency::TryParse(text, c)) << ToAnsi(text);
    amounts.push_back({c, json});
  }
  amounts.push_back({Currency::Max(), u"922337203685477.5807"});
  amounts.push_back({Currency::Min(), u"-922337203685477.5808"});
  return amounts;
}

}  // namespace tarnwick::testing_support
