/*
 * Checks the company service, which takes its parameters from JSON and answers them in two ways:
 * as a list for a group query, or one at a time by code and date. Tests fill it through
 * LoadFixture or AddFromJson and then read back the answers, the recorded queries and the error
 * information. The host is declared before the service in each test, so it is destroyed after it.
 */
#include "rh_DKDJCompany.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/p_DateTime.h"
#include "platform/p_Exceptions.h"
#include "rh_ErrorInfo.h"
#include "rh_Host.h"

namespace tarnwick::refhost {
namespace {

constexpr const char* kFixture = TW_SOURCE_DIR "/tests/fixtures/company/params.json";

// Google Test's ASSERT macros need a function returning void, so a text that doesn't parse is only
// reported here and the caller receives a null pointer.
ComPtr<ISuperObject> Json(const char* text) {
  ComPtr<ISuperObject> v = ParseJson(std::string_view(text));
  EXPECT_TRUE(v) << text;
  return v;
}

// GetParam leaves the pointer null when no version of the parameter fits the date. The marker
// keeps that case apart from a parameter whose value is empty text.
WideString ValueOf(TDKDJCompanyManager& company, const WideString& code, double date) {
  ComPtr<ICompanyParam> param;
  company.GetParam(code, date, param.put());
  if (!param) return u"<none>";
  WideString value;
  param->GetValue(value);
  return value;
}

TEST(DKDJCompanyManager, GroupQueryAnswersTheRequestedCodesInRequestOrder) {
  TRefHost host;
  ComPtr<TDKDJCompanyManager> company = MakeObject<TDKDJCompanyManager>();
  company->LoadFixture(kFixture);
  // Any object: the context is passed through, never used.
  ComPtr<TErrorInfo> object = MakeObject<TErrorInfo>();
  IInterface* context = static_cast<IErrorInfo*>(object.get());

  ComPtr<ISuperObject> answer;
  company->QueryParams(u"CS_SB_XGCS", u"TSRQ_JMSX_KXSKC_KCNF,SB_MISSING,SB_SCJY_JBZS_EDPZ", context, answer.put());
  ASSERT_TRUE(answer);
  // A parameter written as JSON in the fixture travels as its JSON text; unknown codes and
  // codes not asked for are left out.
  EXPECT_EQ(answer->AsJSon(),
            u"[{\"code\":\"TSRQ_JMSX_KXSKC_KCNF\",\"name\":\"2022\"},"
            u"{\"code\":\"SB_SCJY_JBZS_EDPZ\",\"name\":\"[{\\\"yxqq\\\":\\\"2024-01-01\\\",\\\"yxqz\\\":"
            u"\\\"2024-12-31\\\",\\\"jbzsed\\\":\\\"300000\\\"}]\"}]");
  // One call is recorded as one query, although it names three codes.
  ASSERT_EQ(company->Queries().size(), 1u);
  EXPECT_EQ(company->Queries()[0].Group, u"CS_SB_XGCS");
  // Compares addresses, so the service must record the very interface pointer it was given; the
  // object is still held here, which keeps the pointer valid.
  EXPECT_EQ(company->Queries()[0].Context, context);

  company->QueryParams(u"CS_NONE", u"TSRQ_JMSX_KXSKC_KCNF", nullptr, answer.put());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Length(), 0) << "a group without parameters answers an empty list, not nil";
}

TEST(DKDJCompanyManager, FailedQueryAnswersNilWithItsReasonAndClearsTheEarlierOne) {
  TRefHost host;
  ComPtr<TDKDJCompanyManager> company = MakeObject<TDKDJCompanyManager>();
  // The queryFailure text makes the queries below fail and is also the reason they report.
  company->AddFromJson(Json(R"({"queryFailure": "参数服务不可用"})").get(), "inline");
  ComPtr<ISuperObject> answer;
  company->QueryParams(u"CS_SB_XGCS", u"A", nullptr, answer.put());
  // The same failing query runs twice. If the second run added its error without clearing the
  // first, two entries would be found below instead of one.
  company->QueryParams(u"CS_SB_XGCS", u"A", nullptr, answer.put());
  EXPECT_FALSE(answer);
  ComPtr<IErrorInfo> errors;
  company->GetErrorInfo(errors.put());
  const auto entries = TRefHost::Entries(errors.get());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::get<1>(entries[0]), kErrBusiness);
  EXPECT_EQ(std::get<2>(entries[0]), u"参数服务不可用");
}

TEST(DKDJCompanyManager, ParametersByDateAndTheirValues) {
  TRefHost host;
  ComPtr<TDKDJCompanyManager> company = MakeObject<TDKDJCompanyManager>();
  company->LoadFixture(kFixture);

  // The stored list comes back whole, with the empty entry in the middle and the trailing comma
  // kept; splitting it is left to the reader of the value.
  EXPECT_EQ(ValueOf(*company, u"SB_JYSD_GTGSHJBZS_QYMC_PZ", 0), u"有限公司,,分公司,");
  EXPECT_EQ(ValueOf(*company, u"SB_NONE", 0), u"<none>");
  // This code has two versions that meet at the turn of 2023 to 2024, so the dates on both sides
  // of the boundary are asked. 2022-12-31 lies before the first version and finds nothing, whereas
  // date 0 is not matched against the periods and takes the first one.
  const WideString code = u"SB_JYSD_SCJYB_SXRQ";
  EXPECT_EQ(ValueOf(*company, code, 0), u"2023-06-30") << "date 0: the first version";
  EXPECT_EQ(ValueOf(*company, code, EncodeDate(2023, 12, 31)), u"2023-06-30");
  EXPECT_EQ(ValueOf(*company, code, EncodeDate(2024, 1, 1)), u"2024-06-30");
  EXPECT_EQ(ValueOf(*company, code, EncodeDate(2030, 5, 1)), u"2024-06-30") << "open end";
  EXPECT_EQ(ValueOf(*company, code, EncodeDate(2022, 12, 31)), u"<none>");

  // Mode 1 asks whether the value is one entry of the comma-separated parameter, mode 0 whether it
  // is the whole text. For a parameter holding "1,2", mode 1 accepts "2" but not "1,2", and mode 0
  // the reverse. Entries match in full, so "9" is not found in "93", and an unknown code is false
  // even for an empty value.
  struct Case {
    const char16_t* code;
    const char16_t* value;
    int32_t mode;
    bool is;
  } cases[] = {
      {u"SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ", u"2", 1, true},    {u"SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ", u"3", 1, false},
      {u"SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ", u"1,2", 1, false}, {u"SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ", u"1,2", 0, true},
      {u"SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ", u"2", 0, false},   {u"SB_JYSD_GTGSHJBZS_SHXYDM_PZ", u"93", 1, true},
      {u"SB_JYSD_GTGSHJBZS_SHXYDM_PZ", u"9", 1, false},     {u"SB_NONE", u"", 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(company->IsParamValue(c.code, c.value, c.mode), c.is) << ToAnsi(c.code) << " " << ToAnsi(c.value);

  company->SetParam(u"SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ", u"5");
  EXPECT_TRUE(company->IsParamValue(u"SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ", u"5", 1)) << "set again: replaced";
  company->RemoveParam(u"SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ");
  // The question that was just answered true must now be false, as for a code that never existed.
  EXPECT_FALSE(company->IsParamValue(u"SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ", u"5", 1));
}

TEST(DKDJCompanyManager, MalformedFixturesAreRefusedWithTheirSource) {
  TRefHost host;
  ComPtr<TDKDJCompanyManager> company = MakeObject<TDKDJCompanyManager>();
  // Wrong shapes at different depths: the root, the groups section, a single group, and an entry
  // in a parameter's list of versions.
  const char* bad[] = {R"([])", R"({"groups": []})", R"({"groups": {"G": "x"}})", R"({"params": {"P": [1]}})"};
  for (const char* text : bad) {
    try {
      // The name is only a label for messages, since the JSON is already parsed and no such file
      // is opened. The catch below expects to find it in the error text.
      company->AddFromJson(Json(text).get(), "bad.json");
      ADD_FAILURE() << text;
    } catch (const Exception& e) {
      EXPECT_NE(ToAnsi(e.Message()).find("bad.json"), std::string::npos) << text;
    }
  }
  EXPECT_THROW(company->LoadFixture(TW_SOURCE_DIR "/tests/fixtures/company/none.json"), Exception);
}

}  // namespace
}  // namespace tarnwick::refhost
