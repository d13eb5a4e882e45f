#include "rh_HDXX.h"

#include <gtest/gtest.h>

#include <string>

#include "rh_Host.h"

namespace tarnwick::refhost {
namespace {

ComPtr<ISuperObject> Json(const char* text) {
  // Unparsable text gives a null pointer. That is recorded as a failure with the text shown, but
  // null is still returned and the test goes on.
  ComPtr<ISuperObject> v = ParseJson(std::string_view(text));
  EXPECT_TRUE(v) << text;
  return v;
}

Currency Amount(const char16_t* text) {
  Currency c;
  EXPECT_TRUE(Currency::TryParse(text, c));
  return c;
}

TEST(HDXXManager, CodeKindsFromTheFixtureWithADefault) {
  TRefHost host;
  ComPtr<THDXXManager> hdxx = MakeObject<THDXXManager>();
  EXPECT_EQ(hdxx->GetCodeKind(u"410"), 1);  // nothing loaded: every code of class 1
  hdxx->LoadFixture(TW_SOURCE_DIR "/tests/fixtures/hdxx/code_kinds.json");
  EXPECT_EQ(hdxx->GetCodeKind(u"410"), 0);
  EXPECT_EQ(hdxx->GetCodeKind(u"420"), 0);
  EXPECT_EQ(hdxx->GetCodeKind(u"171"), 1);
  EXPECT_EQ(hdxx->GetCodeKind(u""), 1);
  // A later load adds to the earlier one. Code 171 has no kind of its own, so it follows the
  // default from 1 to 7.
  hdxx->AddFromJson(Json(R"({"defaultCodeKind": 7})").get(), "inline");
  EXPECT_EQ(hdxx->GetCodeKind(u"171"), 7);
  // Queries are logged in call order, including the one before any fixture was loaded and the one
  // with an empty code.
  EXPECT_EQ(hdxx->CodeKindQueries(), (std::vector<WideString>{u"410", u"410", u"420", u"171", u"", u"171"}));
}

TEST(HDXXManager, AssessmentOfAPeriodAndItsInvestors) {
  TRefHost host;
  ComPtr<THDXXManager> hdxx = MakeObject<THDXXManager>();
  // Amounts are accepted both as JSON text and as numbers, hence "0.1" beside 1234.5 and "60"
  // beside 40. The second period has an empty investor list and no enterprise record.
  hdxx->AddFromJson(Json(R"({
      "count35": {"2024-03-31": 2}, "value38": {"2024-03-31": true}, "flag37": true, "mode33": 1,
      "periods": [{"SKSSQQ": "2024-01-01", "SKSSQZ": "2024-03-31",
                   "QY": {"QYLX": 3, "NSQXDM": "08", "JSBS": 1, "YSSDL": "0.1", "YYNSSDE": 1234.5, "TEXT22": "2024"},
                   "TZZ": [{"NSRID": "N001", "XM": "张三", "ZZLX": "201", "ZZHM": "110101199001011234", "FPBL": "60"},
                           {"NSRID": "N002", "XM": "李四", "FPBL": 40}]},
                  {"SKSSQQ": "2024-04-01", "SKSSQZ": "2024-06-30", "TZZ": []}]})")
                        .get(),
                    "inline");

  ComPtr<IHDXXQYItem> qy;
  ASSERT_EQ(hdxx->QueryHDXX(u"2024-01-01", u"2024-03-31", 1, qy.put()), 0);
  WideString text;
  EXPECT_EQ(qy->GetQYLX(), 3);
  qy->GetNSQXDM(text);
  EXPECT_EQ(text, u"08");
  EXPECT_EQ(qy->GetJSBS(), 1);
  EXPECT_EQ(qy->GetYSSDL(), Amount(u"0.1"));
  EXPECT_EQ(qy->GetYYNSSDE(), Amount(u"1234.5"));
  qy->GetText22(text);
  EXPECT_EQ(text, u"2024");

  ComPtr<IHDXXTZZItems> tzz;
  ASSERT_EQ(hdxx->QueryHDXXTZZItems(u"2024-01-01", u"2024-03-31", 1, 1, tzz.put()), 0);
  ASSERT_EQ(tzz->GetCount(), 2);
  ComPtr<IHDXXTZZItem> item;
  tzz->FindByNSRID(u"N002", item.put());
  ASSERT_TRUE(item);
  item->GetXM(text);
  EXPECT_EQ(text, u"李四");
  EXPECT_EQ(item->GetFPBL(), Amount(u"40"));
  // The lookup is exact in case: N002 was found above, n002 leaves the pointer null.
  tzz->FindByNSRID(u"n002", item.put());
  EXPECT_FALSE(item);

  // The list handed out is the caller's: deleting from it leaves the host's assessment whole.
  tzz->Delete(0);
  EXPECT_EQ(tzz->GetCount(), 1);
  EXPECT_THROW(tzz->Delete(5), EListError);
  ComPtr<IHDXXTZZItems> again;
  ASSERT_EQ(hdxx->QueryHDXXTZZItemsByYear(u"2024-01-01", u"2024-03-31", 1, 1, again.put()), 0);
  EXPECT_EQ(again->GetCount(), 2);

  // A record of the caller's own takes a copy.
  ComPtr<IHDXXTZZItem> own;
  hdxx->NewHDXXTZZItem(own.put());
  again->GetItem(0, item.put());
  own->Assign(item.get());
  own->GetZZHM(text);
  EXPECT_EQ(text, u"110101199001011234");
  // Reading past the end gives null, while Delete with a bad index raises EListError.
  again->GetItem(2, item.put());
  EXPECT_FALSE(item);

  EXPECT_EQ(hdxx->GetCount35(u"2024-03-31"), 2);
  // A date without an entry answers 0 here, and false for the value below.
  EXPECT_EQ(hdxx->GetCount35(u"2024-06-30"), 0);
  EXPECT_TRUE(hdxx->GetValue38(u"2024-03-31"));
  EXPECT_FALSE(hdxx->GetValue38(u"2024-06-30"));
  EXPECT_TRUE(hdxx->GetFlag37());
  EXPECT_EQ(hdxx->GetMode33(), 1);
}

// A period the host does not know, or without the enterprise's assessment, answers -1 with the
// reason; each query starts with an empty error information.
TEST(HDXXManager, UnknownPeriodFails) {
  TRefHost host;
  ComPtr<THDXXManager> hdxx = MakeObject<THDXXManager>();
  // This period is known but has no enterprise record: QueryHDXX has to fail for it, while the
  // investor query succeeds with an empty list.
  hdxx->AddPeriod({u"2024-04-01", u"2024-06-30", std::nullopt, {}});
  ComPtr<IErrorInfo> errors;
  // Fetched once, before any query: later queries change the content of this same object, so it
  // need not be fetched again.
  hdxx->GetErrorInfo(errors.put());

  ComPtr<IHDXXQYItem> qy;
  EXPECT_EQ(hdxx->QueryHDXX(u"2024-01-01", u"2024-03-31", 1, qy.put()), -1);
  EXPECT_FALSE(qy);
  EXPECT_EQ(hdxx->QueryHDXX(u"2024-04-01", u"2024-06-30", 1, qy.put()), -1);
  WideString text;
  errors->GetErrorText(text);
  // Two queries failed, yet only the second one's text is present, because the first one's was
  // cleared when the second began.
  EXPECT_EQ(text, u"未找到所属期2024-04-01至2024-06-30的核定信息");

  ComPtr<IHDXXTZZItems> tzz;
  EXPECT_EQ(hdxx->QueryHDXXTZZItems(u"2024-01-01", u"2024-03-31", 1, 1, tzz.put()), -1);
  EXPECT_FALSE(tzz);
  // An empty investor list is a success, so the result is 0, the list is not null and the reason
  // from the failed query above is gone.
  EXPECT_EQ(hdxx->QueryHDXXTZZItems(u"2024-04-01", u"2024-06-30", 1, 1, tzz.put()), 0);
  EXPECT_EQ(tzz->GetCount(), 0);
  errors->GetErrorText(text);
  EXPECT_EQ(text, u"");
}

TEST(HDXXManager, MalformedFixtureNamesTheFault) {
  TRefHost host;
  // The faults in turn: the top level is not an object, a code kind is text that is no number, a
  // period lacks its end date, and an investor's share is not numeric.
  for (const char* text : {R"([])", R"({"codeKinds": {"410": "zero"}})", R"({"periods": [{"SKSSQQ": "2024-01-01"}]})",
                           R"({"periods": [{"SKSSQQ": "a", "SKSSQZ": "b", "TZZ": [{"FPBL": "sixty"}]}]})"}) {
    SCOPED_TRACE(text);
    ComPtr<THDXXManager> hdxx = MakeObject<THDXXManager>();
    try {
      hdxx->AddFromJson(Json(text).get(), "bad.json");
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      // The second argument of AddFromJson is the name used in error messages, so whoever reads
      // one can tell which fixture to correct.
      EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
    }
  }
}

// The investors of a year: every person assessed in a period of the range once, in the order
// they first appear by period end, with the latest period's record; a failing period fails the
// query.
TEST(HDXXManager, InvestorsOfAYearAcrossItsPeriods) {
  TRefHost host;
  ComPtr<THDXXManager> hdxx = MakeObject<THDXXManager>();
  hdxx->LoadFixture(TW_SOURCE_DIR "/tests/fixtures/hdxx/annual_2023.json");
  ComPtr<IErrorInfo> errors;
  hdxx->GetErrorInfo(errors.put());
  // Renders each investor as the ZZHM from its fifteenth character on, then the share without
  // decimals: 110101199001011234 with 70 becomes "1234=70 ". A ZZHM shorter than 14 characters
  // would make substr throw.
  const auto persons = [](IHDXXTZZItems& list) {
    std::string all;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      ComPtr<IHDXXTZZItem> item;
      list.GetItem(i, item.put());
      WideString zzhm;
      item->GetZZHM(zzhm);
      all += ToAnsi(zzhm).substr(14) + "=" + ToAnsi(item->GetFPBL().ToText(0)) + " ";
    }
    return all;
  };
  ComPtr<IHDXXTZZItems> tzz;
  ASSERT_EQ(hdxx->QueryHDXXTZZItemsByYear(u"2023-01-01", u"2023-12-31", 1, 1, tzz.put()), 0);
  // Investor 1234 has 60 in the half-year query below and 70 here: the later record replaces the
  // share, but the place in the list stays that of the first appearance.
  EXPECT_EQ(persons(*tzz), "1234=70 5678=40 001X=30 0000=10 ");
  ASSERT_EQ(hdxx->QueryHDXXTZZItemsByYear(u"2023-01-01", u"2023-06-30", 1, 1, tzz.put()), 0);
  EXPECT_EQ(persons(*tzz), "1234=60 5678=40 ");
  // The same dates asked for as a single period succeed with no investors, so this query does not
  // gather those of the shorter periods inside the range.
  EXPECT_EQ(hdxx->QueryHDXXTZZItems(u"2023-01-01", u"2023-12-31", 1, 1, tzz.put()), 0);
  EXPECT_EQ(tzz->GetCount(), 0) << "the period's own query stays exact";

  WideString text;
  EXPECT_EQ(hdxx->QueryHDXXTZZItemsByYear(u"2022-01-01", u"2022-12-31", 1, 1, tzz.put()), -1);
  // tzz still held the list of the previous query, so a failing query must not leave an old result
  // behind.
  EXPECT_FALSE(tzz);
  errors->GetErrorText(text);
  EXPECT_EQ(text, u"未找到所属期2022-01-01至2022-12-31的核定信息");
  // For 2021 both investor queries fail with a message of their own, not with the one for an
  // unknown period.
  for (const bool byYear : {true, false}) {
    EXPECT_EQ(byYear ? hdxx->QueryHDXXTZZItemsByYear(u"2021-01-01", u"2021-12-31", 1, 1, tzz.put())
                     : hdxx->QueryHDXXTZZItems(u"2021-01-01", u"2021-12-31", 1, 1, tzz.put()),
              -1);
    errors->GetErrorText(text);
    EXPECT_EQ(text, u"核定信息服务暂不可用");
  }
  ComPtr<IHDXXQYItem> qy;
  // The failure set for 2021 concerns the investors alone.
  EXPECT_EQ(hdxx->QueryHDXX(u"2021-01-01", u"2021-12-31", 1, qy.put()), 0) << "the enterprise's query answers";
}

}  // namespace
}  // namespace tarnwick::refhost
