/*
 * Feeds JSON texts to ParseJson and compares what AsJSon writes back, so reader and writer are
 * checked against each other. Other tests build trees with the NewJson functions, change them
 * through Put, Add and Delete, and look at the result through the typed accessors. Texts that
 * cannot be read come back as a null pointer, which is why many tests assert the pointer before
 * they use it. The tables carry the input into the failure message, so a broken case names itself.
 * The last tests cover amounts and file numbers, whose digits must survive unchanged.
 */
#include "platform/p_Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/p_Exceptions.h"
#include "support/t_JsonAmounts.h"

namespace tarnwick {
namespace {

// A nil value becomes the text "<nil>", so a comparison on an unreadable text fails with a visible
// difference instead of a crash. That lets callers pass the result of ParseJson straight in.
std::string Json(ISuperObject* v) { return v ? ToAnsi(v->AsJSon()) : std::string("<nil>"); }

// ---- Reading and writing ----

TEST(Json, ReadsAndWritesCompactKeepingMemberOrder) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {R"({"z":1,"a":[true,false,null],"m":{"k":"v"}})", R"({"z":1,"a":[true,false,null],"m":{"k":"v"}})"},
      {"{\n  \"b\" : [ 1 , 2 ] ,\r\n\t\"a\" : { }\n}\n", R"({"b":[1,2],"a":{}})"},
      {"[]", "[]"},
      {"  \"top\"  ", R"("top")"},
      {"-0.0e+00", "-0.0e+00"},
      {"null", "null"},
      {R"({"":""})", R"({"":""})"},
      {R"(["\u4E2D\u6587","中文","\ud83d\ude00"])", "[\"中文\",\"中文\",\"\xF0\x9F\x98\x80\"]"},
      {R"(["a\/b","\n"])", "[\"a\\/b\",\"\n\"]"},
  };
  for (const Case& c : cases) {
    auto v = ParseJson(std::string_view(c.text));
    // ASSERT leaves the test at the first unreadable text, because the following lines dereference
    // v.
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(Json(v.get()), c.written) << c.text;
    // The written text reads back to the same text.
    EXPECT_EQ(Json(ParseJson(v->AsJSon()).get()), c.written) << c.text;
  }
}

TEST(Json, WriterEscapesOnlyQuoteBackslashSlashAndNul) {
  // The NUL is added as a one-character WideString, since inside a plain literal it would end the
  // text at that point.
  const WideString text = u"a\"b\\c/d" + WideString(1, u'\0') + u"e\t\n\x01\x1F中文\u00E9";
  const WideString expected = u"\"a\\\"b\\\\c\\/d\\u0000e\t\n\x01\x1F中文\u00E9\"";
  // The expected text includes the surrounding quotes. JsonQuote and AsJSon of a string value must
  // give the same result.
  EXPECT_EQ(JsonQuote(text), expected);
  EXPECT_EQ(NewJsonString(text)->AsJSon(), expected);

  // Control characters written as they are still read back: the writer's output is always
  // readable by the reader.
  auto back = ParseJson(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->AsString(), text);
}

TEST(Json, NoKeyOrValueCanChangeTheStructure) {
  // Written without escaping, these keys and values would close a string early, swallow its
  // closing quote or look like a comment. For example a","b":"c would turn one member into two.
  // None of them equals "after" or "list", or Put would replace a member and the count of 3 below
  // would no longer hold.
  const WideString hostile[] = {
      u"\"",  u"\\",     u"\\\"",       u"a\",\"b\":\"c", u"\"}]",
      u"x\\", u"/*",     u"//",         u"\"+\"",         u"\\u0022",
      u"",    u"\\\\\"", u"\"\n}\n{\"", u"end\\\\",       u"\x01\"\x02\\\x03",
  };
  for (const WideString& h : hostile) {
    auto body = NewJsonObject();
    body->Put(h, NewJsonString(h).get());
    body->Put(u"after", NewJsonString(u"kept").get());
    auto list = NewJsonArray();
    list->Add(NewJsonString(h).get());
    body->Put(u"list", list.get());

    auto back = ParseJson(body->AsJSon());
    ASSERT_TRUE(back) << ToAnsi(h);
    // Three members, in the order of the Put calls, show that neither the key nor the value broke
    // out of its string.
    ASSERT_EQ(back->MemberCount(), 3) << ToAnsi(h);
    EXPECT_EQ(back->MemberName(0), h);
    EXPECT_EQ(back->Get(h)->AsString(), h);
    EXPECT_EQ(back->Get(u"after")->AsString(), u"kept");
    ASSERT_EQ(back->Get(u"list")->Length(), 1);
    EXPECT_EQ(back->Get(u"list")->At(0)->AsString(), h);
  }
}

TEST(Json, ReadsLeniently) {
  struct Case {
    std::string text;
    std::string written;
  };
  // The reader drops a byte-order mark, comments and one trailing comma, so the written form no
  // longer has them. NaN and Infinity are kept as words, and a raw tab inside a string is accepted
  // and written back raw.
  const Case cases[] = {
      {"\xEF\xBB\xBF{\"a\":1}", R"({"a":1})"},
      {"// head\n{\"a\":/* inside */1 // tail\n}", R"({"a":1})"},
      {"/* \" a quote in a comment */ [1]", "[1]"},
      {"{\"a\":[1,2,],}", R"({"a":[1,2]})"},
      {"[{},]", "[{}]"},
      {"[NaN,Infinity,-Infinity]", "[NaN,Infinity,-Infinity]"},
      {"{\"t\":\"tab\there\"}", "{\"t\":\"tab\there\"}"},
      {"\n\t {\"a\":\"x\"} \r\n", R"({"a":"x"})"},
  };
  for (const Case& c : cases) {
    auto v = ParseJson(std::string_view(c.text));
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(Json(v.get()), c.written) << c.text;
  }
  // The wide form, with its own byte-order mark.
  auto wide = ParseJson(std::u16string_view(u"\uFEFF{\"姓名\":\"张三\"}"));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->Get(u"姓名")->AsString(), u"张三");
  // Ill-formed UTF-8 inside a text does not make the reply unreadable.
  auto broken =
      ParseJson(std::string_view("[\"a\xFF"
                                 "b\"]"));
  // The literal above is split after \xFF because a hex escape takes in the hex digits that follow
  // it, and b is one.
  ASSERT_TRUE(broken);
  // The bad byte turns into one U+FFFD and its neighbours a and b survive.
  EXPECT_EQ(broken->At(0)->AsString(), u"a\uFFFDb");
}

TEST(Json, InvalidTextsAreNil) {
  // Many of these are near misses of texts that do read. A trailing comma needs an element before
  // it: [1,2,] reads, [,] and [1,,2] do not. A comment may stand before or inside the value but
  // not after it, and NaN is read while nan is not. The texts with a NUL are given their lengths,
  // 5 and 4 bytes, because a plain literal would end at the NUL.
  const std::string texts[] = {
      "",
      "   ",
      "\xEF\xBB\xBF",
      "{",
      "[1,2",
      "{\"a\"}",
      "{'a':1}",
      "{a:1}",
      "01",
      "1 2",
      "{} x",
      "{}{}",
      "tru",
      "\"abc",
      "[1,]]",
      "[,]",
      "{,}",
      "[1,,2]",
      "+1",
      ".5",
      "1.",
      "0x10",
      "\"\\x\"",
      "\"\\ud800\"",
      "\"\\udc00\"",  // a low surrogate alone, or not right after a high one
      "[\"a\\uDFFF\"]",
      "{\"\\uDC00\":1}",
      "\"\\ud800x\\udc00\"",
      "\"\\ud83d\\ude00\\ude00\"",
      "/* open",
      "{} /* c */",
      "nan",
      "[1]\x01",
      std::string("{}\0{}", 5),
      std::string("[\"a\0", 4),
  };
  for (const std::string& t : texts) {
    EXPECT_FALSE(ParseJson(std::string_view(t))) << "[" << t << "]";
  }
}

TEST(Json, NestingIsLimited) {
  // Gives as many opening as closing brackets, so nested(3) is [[[]]] and the argument is the
  // depth of arrays.
  const auto nested = [](int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
  };
  // The limit is inclusive: kJsonMaxDepth levels are read and one more is refused.
  EXPECT_TRUE(ParseJson(std::string_view(nested(kJsonMaxDepth))));
  EXPECT_FALSE(ParseJson(std::string_view(nested(kJsonMaxDepth + 1))));
  EXPECT_FALSE(ParseJson(std::string_view(nested(100000))));

  // The writer writes no tree that the reader would refuse.
  ComPtr<ISuperObject> root = NewJsonArray();
  // Both pointers refer to the same array at first. Later innermost moves down while root keeps
  // the whole tree alive.
  ComPtr<ISuperObject> innermost = root;
  // The root is level one, so the loop starts at 1 and adds kJsonMaxDepth - 1 containers, which
  // brings the tree exactly to the limit. Objects and arrays alternate, so both kinds are counted.
  for (int depth = 1; depth < kJsonMaxDepth; ++depth) {
    ComPtr<ISuperObject> inner = depth % 2 ? NewJsonObject() : NewJsonArray();
    if (innermost->DataType() == TJsonType::Array)
      innermost->Add(inner.get());
    else
      innermost->Put(u"k", inner.get());
    innermost = inner;
  }
  const WideString deepest = root->AsJSon();
  ASSERT_TRUE(ParseJson(std::u16string_view(deepest)));
  EXPECT_EQ(ParseJson(std::u16string_view(deepest))->AsJSon(), deepest);
  // One level more than the limit. Put needs an object here, and innermost is one because the last
  // depth of the loop, kJsonMaxDepth - 1, is odd; with an odd limit it would be an array and Put
  // itself would raise.
  innermost->Put(u"k", NewJsonArray().get());
  EXPECT_THROW(root->AsJSon(), Exception);
  // AsString of a container gives its JSON text, so it meets the same limit.
  EXPECT_THROW(root->AsString(), Exception);
}

TEST(Json, SurrogateEscapesReadOnlyInPairs) {
  ComPtr<ISuperObject> pair = ParseJson(std::string_view("\"\\uD83D\\uDE00\\u00e9\""));
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->AsString(), u"\U0001F600\u00E9");
  // An escaped backslash before "u" is no escape, and comments are no texts.
  ComPtr<ISuperObject> text = ParseJson(std::string_view("/* \"\\uDC00\" */ [\"\\\\uDC00\" // \\uDC00\n]"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->At(0)->AsString(), u"\\uDC00");
}

// ---- Numbers ----

TEST(Json, NumbersKeepTheirExactText) {
  const std::string numbers[] = {
      "12345678901234567890",                      // 20 digits, past 64 bits
      "1234567890123456789012345678901234567890",  // 40 digits
      "-98765432109876543210987654321",
      "0.10000000000000000000000000001",
      "1.50",
      "1E+2",
      "-0",
      "123456789012345678901234567890e-10",
  };
  // Numbers are kept as text from reading to writing. Going through a double would turn 1.50 into
  // 1.5 and lose the later digits of the long ones.
  for (const std::string& n : numbers) {
    auto v = ParseJson(std::string_view("{\"n\":" + n + "}"));
    ASSERT_TRUE(v) << n;
    ASSERT_EQ(v->Get(u"n")->DataType(), TJsonType::Number);
    EXPECT_EQ(ToAnsi(v->Get(u"n")->AsString()), n);
    EXPECT_EQ(Json(v.get()), "{\"n\":" + n + "}");
    auto made = NewJsonNumber(n);
    ASSERT_TRUE(made) << n;
    EXPECT_EQ(Json(made.get()), n);
  }
}

TEST(Json, NewJsonNumberTakesOnlyJsonNumbers) {
  // NaN and Infinity are refused here although ParseJson reads them. The last entry is a digit of
  // another script, and only the ASCII digits count.
  const char* refused[] = {"",    "-",   "+1", "01", "-01", "1.",       ".5",  "1e",
                           "1e+", "0x1", " 1", "1 ", "NaN", "Infinity", "1,5", "١"};
  for (const char* t : refused) EXPECT_FALSE(NewJsonNumber(t)) << t;
  const char* taken[] = {"0", "-0", "10", "0.5", "-0.5e-7", "1E9"};
  for (const char* t : taken) EXPECT_TRUE(NewJsonNumber(t)) << t;
  // The smallest 64-bit integer has no positive counterpart, so code that negates before writing
  // would overflow on it.
  EXPECT_EQ(Json(NewJsonInteger(INT64_MIN).get()), "-9223372036854775808");
}

TEST(Json, ScalarsByValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string json;
    std::string asString;
    int64_t asInteger;
    double asDouble;
    bool asBoolean;
  };
  // AsInteger cuts toward zero (-12.75 gives -12) and stops at the ends of the 64-bit range (1e300
  // gives INT64_MAX). A string is read as a number if it holds one, spaces around it included, and
  // gives 0 otherwise. true still answers 0 as a number, while the string TRUE is true as a
  // Boolean. -1e-400 underflows to -0.0 and therefore counts as false.
  const Case cases[] = {
      {"9223372036854775807", "9223372036854775807", INT64_MAX, 9223372036854775807.0, true},
      {"-9223372036854775808", "-9223372036854775808", INT64_MIN, -9223372036854775808.0, true},
      {"12345678901234567890", "12345678901234567890", INT64_MAX, 12345678901234567890.0, true},
      {"-12.75", "-12.75", -12, -12.75, true},
      {"1e300", "1e300", INT64_MAX, 1e300, true},
      {"-1e300", "-1e300", INT64_MIN, -1e300, true},
      {"-1e-400", "-1e-400", 0, -0.0, false},
      {"0.0000", "0.0000", 0, 0.0, false},
      {"NaN", "NaN", 0, nan, false},
      {"\" 42 \"", " 42 ", 42, 42.0, true},
      {"\"+7.5\"", "+7.5", 7, 7.5, true},
      {"\"1e3\"", "1e3", 1000, 1000.0, true},
      {"\"0\"", "0", 0, 0.0, false},
      {"\"TRUE\"", "TRUE", 0, 0.0, true},
      {"\"abc\"", "abc", 0, 0.0, false},
      {"\"\"", "", 0, 0.0, false},
      {"\"inf\"", "inf", 0, 0.0, false},
      {"true", "true", 0, 0.0, true},
      {"false", "false", 0, 0.0, false},
      {"null", "", 0, 0.0, false},
      {"[1, \"a\"]", "[1,\"a\"]", 0, 0.0, false},
      {"{\"a\" : {}}", "{\"a\":{}}", 0, 0.0, false},
  };
  for (const Case& c : cases) {
    auto v = ParseJson(std::string_view(c.json));
    ASSERT_TRUE(v) << c.json;
    EXPECT_EQ(ToAnsi(v->AsString()), c.asString) << c.json;
    EXPECT_EQ(v->AsInteger(), c.asInteger) << c.json;
    // NaN is unequal to itself, so it needs its own test.
    if (std::isnan(c.asDouble)) {
      EXPECT_TRUE(std::isnan(v->AsDouble())) << c.json;
    } else {
      EXPECT_EQ(v->AsDouble(), c.asDouble) << c.json;
      // 0.0 and -0.0 compare equal; the sign bit tells them apart.
      EXPECT_EQ(std::signbit(v->AsDouble()), std::signbit(c.asDouble)) << c.json;
    }
    EXPECT_EQ(v->AsBoolean(), c.asBoolean) << c.json;
  }
  // Past the double range a number made with its text still has a value.
  EXPECT_EQ(NewJsonNumber("1e400")->AsDouble(), inf);
  // A one with 400 zeros is 1e400, past the largest double of about 1.8e308. The next text is
  // 1e-401, below the smallest double, and gives 0.
  EXPECT_EQ(NewJsonNumber("-1" + std::string(400, '0'))->AsDouble(), -inf);
  EXPECT_EQ(NewJsonNumber("0." + std::string(400, '0') + "1")->AsDouble(), 0.0);
  EXPECT_EQ(NewJsonNumber("1e400")->AsInteger(), INT64_MAX);
}

// ---- Objects and arrays ----

TEST(Json, PutAgainReplacesInPlace) {
  auto o = NewJsonObject();
  o->Put(u"a", NewJsonInteger(1).get());
  o->Put(u"b", NewJsonInteger(2).get());
  o->Put(u"c", NewJsonInteger(3).get());
  o->Put(u"b", NewJsonString(u"two").get());
  EXPECT_EQ(Json(o.get()), R"({"a":1,"b":"two","c":3})");
  o->Put(u"B", nullptr);  // keys are exact; nil is stored as null
  EXPECT_EQ(Json(o.get()), R"({"a":1,"b":"two","c":3,"B":null})");
  o->Delete(u"b");
  o->Delete(u"missing");
  EXPECT_EQ(Json(o.get()), R"({"a":1,"c":3,"B":null})");
  // b was deleted, so it returns at the end, while c is still there and keeps its place when it is
  // replaced.
  o->Put(u"b", NewJsonBoolean(true).get());
  o->Put(u"c", NewJsonInteger(30).get());
  EXPECT_EQ(Json(o.get()), R"({"a":1,"c":30,"B":null,"b":true})");
  ASSERT_EQ(o->MemberCount(), 4);
  EXPECT_EQ(o->MemberName(3), u"b");
  // An index outside the members gives an empty name and does not raise.
  EXPECT_EQ(o->MemberName(4), u"");
  EXPECT_EQ(o->MemberName(-1), u"");
  EXPECT_TRUE(o->Has(u"B"));
  EXPECT_FALSE(o->Has(u"x"));

  // A key read twice keeps the last value at the place of the first.
  auto read = ParseJson(std::string_view(R"({"a":1,"b":2,"a":3})"));
  EXPECT_EQ(Json(read.get()), R"({"a":3,"b":2})");
}

// Asking a value of the wrong kind gives nil or 0, while changing it raises, so a misdirected Put
// or Add cannot go unnoticed.
TEST(Json, WrongKindsAnswerEmptyOrRaise) {
  auto arr = NewJsonArray();
  arr->Add(NewJsonInteger(1).get());
  arr->Add(nullptr);
  EXPECT_EQ(Json(arr.get()), "[1,null]");
  EXPECT_FALSE(arr->At(2));
  EXPECT_FALSE(arr->At(-1));
  EXPECT_FALSE(arr->Get(u"a"));
  EXPECT_EQ(arr->MemberCount(), 0);
  EXPECT_THROW(arr->Put(u"a", nullptr), Exception);
  EXPECT_THROW(arr->Delete(u"a"), Exception);

  auto obj = NewJsonObject();
  EXPECT_EQ(obj->Length(), 0);
  EXPECT_FALSE(obj->At(0));
  EXPECT_THROW(obj->Add(nullptr), Exception);
  EXPECT_THROW(NewJsonString(u"x")->Put(u"a", nullptr), Exception);
}

TEST(Json, ValuesAreSharedAndCloneIsDeep) {
  auto inner = NewJsonArray();
  auto outer = NewJsonObject();
  outer->Put(u"list", inner.get());
  // The object holds the array itself, not a copy, so an element added after Put shows up in
  // outer.
  inner->Add(NewJsonInteger(1).get());
  EXPECT_EQ(Json(outer.get()), R"({"list":[1]})");

  auto copy = outer->Clone();
  // From here the two trees go separate ways: 2 goes into the original list and "c" into the
  // cloned one, and neither appears in the other.
  inner->Add(NewJsonInteger(2).get());
  copy->Get(u"list")->Add(NewJsonString(u"c").get());
  copy->Put(u"extra", NewJsonNull().get());
  EXPECT_EQ(Json(outer.get()), R"({"list":[1,2]})");
  EXPECT_EQ(Json(copy.get()), R"({"list":[1,"c"],"extra":null})");
  EXPECT_EQ(copy->Get(u"extra")->DataType(), TJsonType::Null);
}

// ---- Amounts and file numbers ----

TEST(Json, AmountText) {
  for (const testing_support::TJsonAmount& c : testing_support::JsonAmounts()) {
    EXPECT_EQ(JsonAmountText(c.Amount), c.Text) << c.Amount.Raw();
    auto n = NewJsonAmount(c.Amount);
    EXPECT_EQ(n->DataType(), TJsonType::Number);
    EXPECT_EQ(n->AsJSon(), c.Text) << "written as a number, without quotes";
  }
}

TEST(Json, FileNumbers) {
  struct Case {
    const char16_t* zrrdah;
    const char16_t* element;
  };
  // A file number is written as a JSON number if it is 0 or consists of ASCII digits with no
  // leading zero; the other texts are quoted. That holds for -5 and 1.5 too, although they are
  // valid JSON numbers, and for 0123, which is not.
  const Case cases[] = {
      {u"12345678901234567890", u"12345678901234567890"},  // 20 digits stay 20 digits
      {u"1234567890123456789012345678901234567890", u"1234567890123456789012345678901234567890"},
      {u"10000000000000001", u"10000000000000001"},  // not through a double (would give ...0000)
      {u"9", u"9"},
      {u"0", u"0"},
      {u"0123", u"\"0123\""},
      {u"00", u"\"00\""},
      {u"-5", u"\"-5\""},
      {u"+5", u"\"+5\""},
      {u"1.5", u"\"1.5\""},
      {u"1e3", u"\"1e3\""},
      {u"A12", u"\"A12\""},
      {u"12A", u"\"12A\""},
      {u" 12", u"\" 12\""},
      {u"12 ", u"\"12 \""},
      {u"１２", u"\"１２\""},
      {u"", u"\"\""},
      {u"12\"3", u"\"12\\\"3\""},
      {u"true", u"\"true\""},
  };
  for (const Case& c : cases) {
    auto e = JsonFileNumber(c.zrrdah);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->AsJSon(), c.element) << ToAnsi(c.zrrdah);
    EXPECT_EQ(e->AsString(), c.zrrdah) << "the text reads back unchanged";
  }
  // In a person list the digits survive writing and reading again.
  auto list = NewJsonArray();
  list->Add(JsonFileNumber(u"12345678901234567890").get());
  list->Add(JsonFileNumber(u"0123").get());
  auto back = ParseJson(list->AsJSon());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->At(0)->DataType(), TJsonType::Number);
  EXPECT_EQ(back->At(0)->AsString(), u"12345678901234567890");
  // The leading zero survives because 0123 went out as a string.
  EXPECT_EQ(back->At(1)->DataType(), TJsonType::String);
}

}  // namespace
}  // namespace tarnwick
