/*
 * Exercises the reference host's services directly, without a database: decimal rounding, turning
 * JSON members into text, reading the withholding agent's identifier from a file, and the option
 * switch. The rounding and JSON tests run tables of cases through one service object, then probe
 * inputs that do not fit the table, such as NaN or a null JSON pointer. The identifier tests go
 * through real files, either fixtures or ones written to a temporary directory.
 */
#include "rh_AppServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "../../src/platform/p_Exceptions.h"
#include "support/t_TempDir.h"

namespace tarnwick::refhost {
namespace {

std::string Fixture(const std::string& name) { return std::string(TW_SOURCE_DIR) + "/tests/fixtures/" + name; }

// ---- RoundTo ----

TEST(BaseFuncs, RoundToHalvesAwayFromZeroOnTheDecimalValue) {
  struct Case {
    double value;
    int32_t digits;
    double expected;
  };
  // The expected values are compared exactly, not within a tolerance. The literal 2.675 is stored
  // slightly below the half, yet must give the very double that 2.68 denotes.
  const Case cases[] = {
      // Doubles just below the written half: scaling in binary (value * 100, round, / 100)
      // gives 2.67, 1.00 and 1.01 here.
      {2.675, 2, 2.68},
      {1.005, 2, 1.01},
      {-2.675, 2, -2.68},
      {1.015, 2, 1.02},
      {123456.785, 2, 123456.79},
      {1234.56789, 4, 1234.5679},
      {0.00005, 4, 0.0001},
      {-0.00005, 4, -0.0001},
      // Halves of the integer part, both signs: away from zero, never to even.
      {0.5, 0, 1.0},
      {1.5, 0, 2.0},
      {2.5, 0, 3.0},
      {-2.5, 0, -3.0},
      // Below a half stays down, whatever follows.
      {1.4999999, 0, 1.0},
      {2.6749999, 2, 2.67},
      // A carry through every digit.
      {9.995, 2, 10.0},
      {-99.9999, 2, -100.0},
      // A binary sum keeps its decimal value.
      {0.1 + 0.2, 2, 0.3},
      {0.30000000000000004, 16, 0.3},
      // Nothing below half a unit of the last digit kept.
      {0.0049, 2, 0.0},
      {0.005, 2, 0.01},
      {-0.004, 2, 0.0},
      {1e-320, 2, 0.0},
      // Nothing to drop: the value unchanged.
      {1.23, 4, 1.23},
      {1e20, 2, 1e20},
      {std::numeric_limits<double>::max(), 2, std::numeric_limits<double>::max()},
      {-12.5, 1, -12.5},
      // Negative digits round to tens and hundreds.
      {1234.5, -2, 1200.0},
      {1250.0, -2, 1300.0},
      {-1250.0, -2, -1300.0},
      {49.0, -2, 0.0},
      {50.0, -2, 100.0},
      {0.0, 2, 0.0},
  };
  auto f = MakeObject<TBaseFuncs>();
  for (const Case& c : cases) {
    const double r = f->RoundTo(c.value, c.digits);
    EXPECT_EQ(r, c.expected) << c.value << " to " << c.digits;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check; -0.004 to two
    // digits is the case that could return a negative zero.
    if (c.expected == 0) {
      EXPECT_FALSE(std::signbit(r)) << c.value << ": zero comes back as +0";
    }
  }
  // NaN is unequal even to itself, so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(f->RoundTo(std::nan(""), 2)));
  EXPECT_EQ(f->RoundTo(-std::numeric_limits<double>::infinity(), 2), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(f->RoundTo(2.5, std::numeric_limits<int32_t>::max()), 2.5);
  // The extreme digit counts guard the arithmetic on digits itself: the smallest int32_t has no
  // positive counterpart, so simply negating it would overflow.
  EXPECT_EQ(f->RoundTo(2.5, std::numeric_limits<int32_t>::min()), 0.0);
}

// ---- GetJsonStr ----

TEST(BaseFuncs, GetJsonStrGivesEachKindAsText) {
  // The number n is above the int64_t range and has more digits than a double holds, and d ends in
  // a zero, so both come back intact only if the written digits are kept.
  auto json =
      ParseJson(std::string_view(R"({"s":"文本 \"q\"","n":12345678901234567890,"d":-1.50,"t":true,"f":false,"z":null,)"
                                 R"("a":[1,"x",{"k":null}],"o":{"k":"v/w"},"e":"","num":"007"})"));
  ASSERT_TRUE(json);
  struct Case {
    const char16_t* key;
    const char16_t* text;
  };
  // A null, an empty string and a missing key all give empty text, so callers cannot tell them
  // apart; a null nested in an array is still written as null. The slash in v/w comes back
  // escaped.
  const Case cases[] = {
      {u"s", u"文本 \"q\""},
      {u"n", u"12345678901234567890"},
      {u"d", u"-1.50"},
      {u"t", u"true"},
      {u"f", u"false"},
      {u"z", u""},
      {u"a", u"[1,\"x\",{\"k\":null}]"},
      {u"o", u"{\"k\":\"v\\/w\"}"},
      {u"e", u""},
      {u"num", u"007"},
      {u"missing", u""},
      {u"S", u""},  // keys are exact
  };
  auto f = MakeObject<TBaseFuncs>();
  for (const Case& c : cases) {
    // Starting from a non-empty value shows that the output is overwritten even when the result is
    // empty.
    WideString out = u"stale";
    f->GetJsonStr(json.get(), c.key, out);
    EXPECT_EQ(out, c.text) << ToAnsi(c.key);
  }
  // An array's text reads back as that array.
  WideString text;
  f->GetJsonStr(json.get(), u"a", text);
  auto back = ParseJson(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Length(), 3);
  EXPECT_EQ(back->At(2)->Get(u"k")->DataType(), TJsonType::Null);

  WideString out = u"stale";
  f->GetJsonStr(nullptr, u"s", out);
  EXPECT_EQ(out, u"");
  out = u"stale";
  f->GetJsonStr(json->Get(u"a").get(), u"0", out);
  EXPECT_EQ(out, u"") << "an array has no members";
}

// ---- Withholding agent and options ----

TEST(KjywrInfo, ReadsItsIdentifierFromAFixture) {
  const testing_support::TTempDir dir;
  EXPECT_EQ(TKjywrInfo::LoadFromFile(Fixture("kjywr/agent.json"))->GetKJYWRID(), 1001);
  EXPECT_EQ(TKjywrInfo::LoadFromFile(dir.Write("agent.json", R"({"KJYWRID":"-42"})"))->GetKJYWRID(), -42);

  // Each entry breaks one rule: a whole number, digits throughout, not empty, within int32_t
  // (2147483648 is one too many), number or string, exact key case, an object at the top, valid
  // JSON.
  const std::string refused[] = {
      R"({"KJYWRID":1.5})",
      R"({"KJYWRID":"12a"})",
      R"({"KJYWRID":""})",
      R"({"KJYWRID":2147483648})",
      R"({"KJYWRID":true})",
      R"({"kjywrid":1})",
      R"([1])",
      "not json",
  };
  for (const std::string& content : refused) {
    EXPECT_THROW(TKjywrInfo::LoadFromFile(dir.Write("agent.json", content)), Exception) << content;
  }
  EXPECT_THROW(TKjywrInfo::LoadFromFile(Fixture("kjywr/no-such-file.json")), Exception);
}

TEST(AppOptions, OnlyOptionZeroIsSwitched) {
  auto o = MakeObject<TAppOptions>();
  EXPECT_FALSE(o->GetOption(0));
  o->SetOption0(true);
  EXPECT_TRUE(o->GetOption(0));
  // Asked while option 0 is on, so a lookup that ignored its index would be caught.
  EXPECT_FALSE(o->GetOption(1));
  EXPECT_FALSE(o->GetOption(-1));
  o->SetOption0(false);
  EXPECT_FALSE(o->GetOption(0));
}

}  // namespace
}  // namespace tarnwick::refhost
