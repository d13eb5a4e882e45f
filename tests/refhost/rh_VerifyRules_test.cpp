// The host's verification rules of taxpayer records: the rule texts of its rule table and the
// document types allowed per nationality, as a scratch record of the register applies them.
#include "rh_VerifyRules.h"

#include <gtest/gtest.h>

#include "rh_Host.h"

namespace tarnwick::refhost {
namespace {

TEST(VerifyRules, RuleTextsCheckTheirFieldInOrder) {
  TNsrData person;
  person.XM = u"张三";
  person.ZZLX = u"201";
  person.ZZHM = u"11010119900101123X";
  person.GJ = u"156";
  const struct {
    const char16_t* rule;
    const char16_t* message;  // nullptr: passes
  } cases[] = {
      {u"", nullptr},
      {u"  ", nullptr},
      {u"XM;required", nullptr},
      {u"xm ; required ; maxlen=2", nullptr},
      {u"XM;maxlen=1", u"[XM]不符合校验规则：maxlen=1"},
      {u"XM;minlen=3;msg=姓名太短", u"姓名太短"},
      {u"XM;nochars=0123456789", nullptr},
      {u"ZZHM;len=18;alnum", nullptr},
      {u"ZZHM;len=18;digits;msg=证件号码应为数字", u"证件号码应为数字"},
      {u"ZZLX;oneof=201,227", nullptr},
      {u"ZZLX;oneof=227,210", u"[ZZLX]不符合校验规则：oneof=227,210"},
      {u"GJ;len=3;digits", nullptr},
      {u"GJ;msg=国籍不符;len=2", u"国籍不符"},
      {u"XM;maxlen=1;required", u"[XM]不符合校验规则：maxlen=1"},
      // A rule the engine cannot read refuses, naming the rule.
      {u"NAME;required", u"无法识别的校验规则：NAME;required"},
      {u"XM;required;maxlength=5", u"无法识别的校验规则：XM;required;maxlength=5"},
      {u"XM;len=abc", u"无法识别的校验规则：XM;len=abc"},
  };
  TVerifyRules rules;
  for (const auto& c : cases) {
    WideString message = u"untouched";
    EXPECT_EQ(rules.Verify(person, c.rule, message), c.message ? -1 : 0) << ToAnsi(c.rule);
    EXPECT_EQ(message, c.message ? c.message : u"untouched") << ToAnsi(c.rule);
  }
}

TEST(VerifyRules, OnlyRequiredRefusesAnEmptyValue) {
  TNsrData empty;
  TVerifyRules rules;
  WideString message;
  EXPECT_EQ(rules.Verify(empty, u"ZZHM;len=18;digits;alnum;oneof=1;nochars=x;minlen=2", message), 0);
  EXPECT_EQ(rules.Verify(empty, u"ZZHM;len=18;required", message), -1);
  EXPECT_EQ(message, u"[ZZHM]不符合校验规则：required");
}

TEST(VerifyRules, DocumentTypesFitOnlyTheirNationalitiesAndUnlistedTypesFitAll) {
  auto rules = TVerifyRules::WithCommonPairs();
  EXPECT_EQ(rules->CheckZZLXWithGJ(u"201", u"156"), 0);
  EXPECT_EQ(rules->CheckZZLXWithGJ(u"201", u"344"), -1);
  EXPECT_EQ(rules->CheckZZLXWithGJ(u"210", u"446"), 0);
  EXPECT_EQ(rules->CheckZZLXWithGJ(u"213", u"156"), -1);
  EXPECT_EQ(rules->CheckZZLXWithGJ(u"208", u"840"), 0);
  rules->Allow(u"208", u"840");
  EXPECT_EQ(rules->CheckZZLXWithGJ(u"208", u"392"), -1);
}

// The register's scratch records carry the rules: a refusal lands in the record's error
// information, in the rule's own words.
TEST(VerifyRules, InstalledInTheRegisterTheyJudgeScratchRecords) {
  TRefHost host;
  host.TaxNsr().SetVerifier(TVerifyRules::WithCommonPairs());
  ComPtr<INsrItem> scratch;
  host.TaxNsr().NewNsrItem(scratch.put());
  scratch->SetXM(u"李四");
  scratch->SetZZLX(u"201");
  WideString var;
  EXPECT_EQ(scratch->VerifyProp(u"XM;required;maxlen=10", var), 0);
  EXPECT_EQ(scratch->VerifyProp(u"ZZHM;required;msg=请输入证件号码", var), -1);
  ComPtr<IErrorInfo> errors;
  scratch->GetErrorInfo(errors.put());
  WideString text;
  errors->GetErrorText(text);
  EXPECT_EQ(text, u"请输入证件号码");
  EXPECT_EQ(scratch->CheckZZLXWithGJ(u"201", u"158"), -1);
}

}  // namespace
}  // namespace tarnwick::refhost
