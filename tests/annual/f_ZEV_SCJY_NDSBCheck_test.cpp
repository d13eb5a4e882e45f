// The validation of an annual declaration: one investor's rules in their order with their exact
// messages, the enterprise's rules, and the whole declaration with its hint file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "annual/t_NDSBWorld.h"
#include "support/t_DeclarationCheck.h"

namespace tarnwick {
namespace {

using annual_testing::Held;
using annual_testing::TNDSBWorld;
using testing_support::AddDonation;
using testing_support::AddHealthInsurance;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::LogLines;

// The talent reliefs the tests use: two that hold in every region and are left as claimed, and
// one of the region "46" whose claimed amount must be its calculation.
constexpr const char16_t* kTalentA = u"SXA031901340";      // business type G012026
constexpr const char16_t* kTalentB = u"SXA031901342";      // business type G012030
constexpr const char16_t* kTalentFixed = u"SXA031901196";  // business type G012018, region 46

class NDSBCheck : public ::testing::Test {
 public:
  // The relief names put into the dictionary here come back in the expected texts, so changing one
  // of them means changing those texts too. The names of the three talent reliefs differ in their
  // last character, which lets a message show which relief it is about.
  NDSBCheck() {
    ResetEnterprise();
    w.host.GlobalAccess().SetBaseFuncs(funcs.get());
    refhost::TCodeDictData& dict = w.host.CodeDict().Data();
    dict.ReductionItems[kTalentA] = u"人才甲";
    dict.ReductionItems[kTalentB] = u"人才乙";
    dict.ReductionItems[kTalentFixed] = u"人才丙";
    dict.ReductionItems[u"SXA031900470"] = u"退役士兵从事个体经营扣减个人所得税";
    dict.ReductionItems[u"SXA031901046"] = u"重点群体从事个体经营扣减个人所得税";
    dict.ReductionItems[u"SXA031901029"] = u"登记失业人员从事个体经营扣减个人所得税";
    // This name appears before the document number in the lines of the hint file, as in
    // 居民身份证：110101199001011234.
    dict.IdentityDocumentTypes[u"201"] = u"居民身份证";
    dict.IdentityDocumentTypes[u"227"] = u"中国护照";
    // An office of the region "46", and a registration type outside the individual businesses.
    agent->Data().ZgswjgDm = u"14600000000";
    // With 171 a claimed relief for individual businesses draws a confirmation. The hints test
    // changes it to 410 to show the same claim passing without one.
    agent->Data().RegTypeCode = u"171";
    w.host.GlobalAccess().SetKjywrInfo(agent.get());
  }

  // The item is looked up at each call because ResetEnterprise() puts a new one in its place. A
  // reference kept from before a reset would not be the item the manager checks.
  INDSBQYItem& QY() { return *w.mgr->FNDSBQYItem; }

  // Replaces the whole item instead of setting fields back, so nothing that an earlier case set on
  // it, such as a loss schedule line or an export figure, reaches the next case. The figures
  // chosen here pass the enterprise's rules as they stand.
  void ResetEnterprise() {
    w.mgr->FNDSBQYItem = Held(*w.mgr, &INDSBManager::NewNDSBQYItem);
    QY().SetSKSSQQ(u"2024-01-01");
    QY().SetSKSSQZ(u"2024-12-31");
    QY().SetSRZE(Amount(u"200000"));
    QY().SetNSTZHSD(Amount(u"100000"));
    // Minus one means that no limit is known: a loss of 5000 made up then passes. Zero would be a
    // real limit, at which even 0.01 fails.
    QY().SetMBYQNDKSSX(Amount(u"-1"));
  }

  // An investor that passes every rule: half of the business, a tax of 500, nothing else; the
  // register knows the person.
  ComPtr<INDSBTZZItem> AddInvestor(const char16_t* nsrid = u"N1", const char16_t* name = u"张三",
                                   const char16_t* fpbl = u"50", const char16_t* zzhm = u"110101199001011234") {
    w.host.TaxNsr().Add(nsrid, name, u"201", zzhm, nsrid);
    return testing_support::AddCheckedInvestor(*w.mgr, &INDSBManager::NewNDSBTZZItem, *w.mgr->FNDSBTZZItems,
                                               {nsrid, name, fpbl, zzhm}, u"2024-01-01", u"2024-12-31");
  }

  static void SetPeriod(INDSBTZZItem& row, const char16_t* skssqq, const char16_t* skssqz) {
    row.SetSKSSQQ(skssqq);
    row.SetSKSSQZ(skssqz);
  }
  // A reduction of the year 2024 whatever the row's period, counted into the row's total.
  static void AddReduction(INDSBTZZItem& row, const char16_t* jmse, const char16_t* jmsxdm = u"",
                           const char16_t* jmxzdm = u"") {
    ComPtr<IJMSXItem> r =
        testing_support::AddReductionRow(row, TextOf(row, &INDSBTZZItem::GetNSRID), jmse, jmsxdm, jmxzdm);
    r->SetSKSSQQ(u"2024-01-01");
    r->SetSKSSQZ(u"2024-12-31");
    row.SetJMSE(row.GetJMSE() + Amount(jmse));
  }
  // A pension insurance row, counted into the row's total.
  static void AddPensionInsurance(INDSBTZZItem& row, const char16_t* amount) {
    testing_support::AddPensionInsurance(row, amount);
    row.SetYFQDDQTKC_SYYLBX(row.GetYFQDDQTKC_SYYLBX() + Amount(amount));
  }
  static void AddBusinessType(INDSBTZZItem& row, const char16_t* ywlxdm) {
    Held(row, &INDSBTZZItem::GetGdrcYwlxDms)->Add(ywlxdm);
  }

  // The agent of an individual business entitled to the halved levy in 2024, and the row's
  // prepaid-tax item of the kind that takes it.
  void EntitleToHalvedLevy(INDSBTZZItem& row) { testing_support::EntitleToHalvedLevy(w, *agent, QY(), row, 2); }

  // The texts of the entries the check left, each behind its code.
  std::vector<std::string> Entries() {
    // The hint part of each entry is dropped, leaving "code:text", for example "1:old". Comparing
    // the whole list also proves the order of the entries and that there are no others.
    std::vector<std::string> texts;
    for (const auto& [hint, code, text] : ErrorEntries(*w.mgr))
      texts.push_back(std::to_string(code) + ":" + ToAnsi(text));
    return texts;
  }
  // The one entry the check left: its text.
  std::string Message() {
    // With no entry or several, the count is returned as text, such as "(2 entries)". The
    // comparison in the test then fails with a readable reason instead of reading past the end of
    // the list.
    const std::vector<std::string> entries = Entries();
    if (entries.size() != 1) return "(" + std::to_string(entries.size()) + " entries)";
    // Cuts at the first colon, the one Entries() put behind the code, so colons inside the message
    // survive.
    return entries[0].substr(entries[0].find(':') + 1);
  }

  // Members are built in this order and destroyed in reverse, so the base functions and the agent
  // come after the world they are handed to in the constructor body.
  TNDSBWorld w;
  ComPtr<refhost::TBaseFuncs> funcs = MakeObject<refhost::TBaseFuncs>();
  ComPtr<refhost::TKjywrInfo> agent = MakeObject<refhost::TKjywrInfo>(1001);
};

// ---- One investor ----

TEST_F(NDSBCheck, AnInvestorFailsAtItsFirstFailingRuleWithItsExactMessage) {
  using Change = std::function<void(NDSBCheck&, INDSBTZZItem&)>;
  const auto set = [](void (INDSBTZZItem::*setter)(Currency), const char16_t* amount) -> Change {
    return [setter, amount](NDSBCheck&, INDSBTZZItem& r) { (r.*setter)(Amount(amount)); };
  };
  using R = INDSBTZZItem;
  const struct Case {
    const char* what;
    Change change;
    const char16_t* message;  // nullptr: passes
  } cases[] = {
      {"as made", [](NDSBCheck&, R&) {}, nullptr},
      // 1 to 6: the caps.
      {"continuing education at its cap", set(&R::SetZXFJKC_JXJY, u"8400"), nullptr},
      {"continuing education above its cap", set(&R::SetZXFJKC_JXJY, u"8400.01"), u"张三 [继续教育]不能超过8400元！"},
      {"housing loan interest above its cap", set(&R::SetZXFJKC_ZFDKLX, u"12000.01"),
       u"张三 [住房贷款利息]不能超过12000元！"},
      {"housing rent above its cap", set(&R::SetZXFJKC_ZFZJ, u"18000.01"), u"张三 [住房租金]不能超过18000元！"},
      {"housing rent above its cap and a negative share: the first rule alone",
       [](NDSBCheck&, R& r) {
         r.SetZXFJKC_ZFZJ(Amount(u"18000.01"));
         r.SetFPBL(Amount(u"-1"));
       },
       u"张三 [住房租金]不能超过18000元！"},
      {"housing loan interest and rent",
       [](NDSBCheck&, R& r) {
         r.SetZXFJKC_ZFDKLX(Amount(u"0.01"));
         r.SetZXFJKC_ZFZJ(Amount(u"0.01"));
       },
       u"张三 [住房贷款利息]与[住房租金]不能同时填写！"},
      {"housing loan interest alone", set(&R::SetZXFJKC_ZFDKLX, u"12000"), nullptr},
      {"elderly support of 30000 in 2022",
       [](NDSBCheck&, R& r) {
         SetPeriod(r, u"2022-01-01", u"2022-12-31");
         r.SetZXFJKC_SYLR(Amount(u"30000"));
       },
       u"张三 [赡养老人]不能超过24000元！"},
      {"elderly support of 30000 in 2023",
       [](NDSBCheck&, R& r) {
         SetPeriod(r, u"2023-01-01", u"2023-12-31");
         r.SetZXFJKC_SYLR(Amount(u"30000"));
       },
       nullptr},
      {"elderly support above its cap of 2024", set(&R::SetZXFJKC_SYLR, u"36000.5"),
       u"张三 [赡养老人]不能超过36000元！"},
      {"health insurance above its cap",
       [](NDSBCheck&, R& r) {
         AddHealthInsurance(r, u"2400.01");
         r.SetYFQDDQTKC_SYJKBX(Amount(u"2400.01"));
       },
       u"张三 [商业健康保险]不能超过2400！"},
      // 7 to 22: the signs.
      {"negative share", set(&R::SetFPBL, u"-1"), u"张三 [分配比例]不能小于0。"},
      {"negative basic deduction", set(&R::SetTZZJCFY, u"-1"), u"张三 [投资者减除费用]不能小于0。"},
      {"negative basic pension", set(&R::SetZXKC_JBYLAOBXF, u"-1"), u"张三 [基本养老保险]不能小于0。"},
      {"negative basic medical", set(&R::SetZXKC_JBYLBXF, u"-1"), u"张三 [基本医疗保险]不能小于0。"},
      {"negative unemployment", set(&R::SetZXKC_SYBXF, u"-1"), u"张三 [失业保险]不能小于0。"},
      {"negative housing fund", set(&R::SetZXKC_ZFGJJ, u"-1"), u"张三 [住房公积金]不能小于0。"},
      {"negative child education", set(&R::SetZXFJKC_ZNJY, u"-1"), u"张三 [子女教育]不能小于0。"},
      {"negative continuing education", set(&R::SetZXFJKC_JXJY, u"-1"), u"张三 [继续教育]不能小于0。"},
      {"negative serious illness", set(&R::SetZXFJKC_DBYL, u"-1"), u"张三 [大病医疗]不能小于0。"},
      {"negative housing loan interest", set(&R::SetZXFJKC_ZFDKLX, u"-1"), u"张三 [住房贷款利息]不能小于0。"},
      {"negative housing rent", set(&R::SetZXFJKC_ZFZJ, u"-1"), u"张三 [住房租金]不能小于0。"},
      {"negative elderly support", set(&R::SetZXFJKC_SYLR, u"-1"), u"张三 [赡养老人]不能小于0。"},
      {"negative infant care", set(&R::SetZXFJKC_YYEZH, u"-1"), u"张三 [3岁以下婴幼儿照护]不能小于0。"},
      {"negative health insurance", set(&R::SetYFQDDQTKC_SYJKBX, u"-1"), u"张三 [商业健康保险]不能小于0。"},
      {"negative pension insurance", set(&R::SetYFQDDQTKC_SYYLBX, u"-1"), u"张三 [税延养老保险]不能小于0。"},
      {"negative personal pension", set(&R::SetYFQDDQTKC_GRYLJ, u"-1"), u"张三 [个人养老金]不能小于0。"},
      // 23: the two pensions together before 2022.
      {"pension insurance and personal pension above 12000 in 2021",
       [](NDSBCheck& t, R& r) {
         SetPeriod(r, u"2021-01-01", u"2021-12-31");
         t.QY().SetSRZE(Amount(u"1000000"));
         AddPensionInsurance(r, u"8000");
         r.SetYFQDDQTKC_GRYLJ(Amount(u"5000"));
       },
       u"张三 [个人养老金]与[税延养老保险]合计不可超过12000.00元，请确认。"},
      {"pension insurance and personal pension above 12000 in 2022",
       [](NDSBCheck&, R& r) {
         SetPeriod(r, u"2022-01-01", u"2022-12-31");
         AddPensionInsurance(r, u"8000");
         r.SetYFQDDQTKC_GRYLJ(Amount(u"5000"));
       },
       nullptr},
      // 24 to 33: the signs of the other deductions and of the tax figures.
      {"negative other deduction", set(&R::SetYFQDDQTKC_QT, u"-1"), u"张三 [其他]不能小于0。"},
      {"negative investment deduction", set(&R::SetTZDK, u"-1"), u"张三 [投资抵扣]不能小于0。"},
      {"negative donation", set(&R::SetZYKCDGRJZZC, u"-1"), u"张三 [准予扣除的个人捐赠支出]不能小于0。"},
      {"negative taxable income", set(&R::SetYNSSDE, u"-1"), u"张三 [应纳税所得额]不能小于0。"},
      {"negative rate", set(&R::SetSL, u"-0.05"), u"张三 [税率]不能小于0。"},
      {"negative quick deduction", set(&R::SetSSKCS, u"-1"), u"张三 [速算扣除数]不能小于0。"},
      {"negative tax", set(&R::SetYNSE, u"-1"), u"张三 [应纳税额]不能小于0。"},
      {"negative relief", set(&R::SetJMSE, u"-1"), u"张三 [减免税额]不能小于0。"},
      {"negative prepaid tax", set(&R::SetYYJSE, u"-1"), u"张三 [已预缴税额]不能小于0。"},
      {"negative tax paid", set(&R::SetSJYJ, u"-1"), u"张三 [实际已缴]不能小于0。"},
      {"negative prepaid tax of a halved levy paid back",
       [](NDSBCheck&, R& r) {
         Held(r, &R::GetYJXXItem)->SetGtgzJbzs(true);
         r.SetYYJSE(Amount(u"-10"));
         r.SetSJYJ(Amount(u"-10"));
       },
       nullptr},
      // 34 to 38: the schedules, the pension cap, the relief.
      {"health insurance without rows", set(&R::SetYFQDDQTKC_SYJKBX, u"100"),
       u"张三 [商业健康保险]的主、附表填写金额不一致。"},
      {"health insurance as its rows",
       [](NDSBCheck&, R& r) {
         AddHealthInsurance(r, u"1000");
         AddHealthInsurance(r, u"1400");
         r.SetYFQDDQTKC_SYJKBX(Amount(u"2400"));
       },
       nullptr},
      // Before 2022 the cap is 6 % of the share: 100000 × 50 % × 6 % = 3000.
      {"pension insurance at the cap of the share in 2021",
       [](NDSBCheck& t, R& r) {
         SetPeriod(r, u"2021-01-01", u"2021-12-31");
         t.QY().SetSRZE(Amount(u"100000"));
         AddPensionInsurance(r, u"3000");
       },
       nullptr},
      {"pension insurance above the cap of the share in 2021",
       [](NDSBCheck& t, R& r) {
         SetPeriod(r, u"2021-01-01", u"2021-12-31");
         t.QY().SetSRZE(Amount(u"100000"));
         AddPensionInsurance(r, u"3000.01");
       },
       u"张三 [税延养老保险]不能超过3000！"},
      // 8333.75 × 100 % × 6 % = 500.025 exactly: half a cent, up to 500.03.
      {"pension insurance at a cap of half a cent",
       [](NDSBCheck& t, R& r) {
         SetPeriod(r, u"2021-01-01", u"2021-12-31");
         t.QY().SetSRZE(Amount(u"8333.75"));
         r.SetFPBL(Amount(u"100"));
         AddPensionInsurance(r, u"500.03");
       },
       nullptr},
      {"pension insurance above a cap of half a cent",
       [](NDSBCheck& t, R& r) {
         SetPeriod(r, u"2021-01-01", u"2021-12-31");
         t.QY().SetSRZE(Amount(u"8333.75"));
         r.SetFPBL(Amount(u"100"));
         AddPensionInsurance(r, u"500.04");
       },
       u"张三 [税延养老保险]不能超过500.03！"},
      {"pension insurance of a period ending in 2022: the cap of 12000",
       [](NDSBCheck& t, R& r) {
         SetPeriod(r, u"2021-01-01", u"2022-12-31");
         t.QY().SetSRZE(Amount(u"100000"));
         AddPensionInsurance(r, u"3000.01");
       },
       nullptr},
      {"pension insurance above 12000", [](NDSBCheck&, R& r) { AddPensionInsurance(r, u"12000.01"); },
       u"张三 [税延养老保险]不能超过12000！"},
      {"pension insurance without rows", set(&R::SetYFQDDQTKC_SYYLBX, u"100"),
       u"张三 [税延养老保险]的主、附表填写金额不一致。"},
      {"relief above the tax", [](NDSBCheck&, R& r) { AddReduction(r, u"500.01"); },
       u"张三 [减免税额]不能超过应纳税额！"},
      {"relief without rows", set(&R::SetJMSE, u"100"), u"张三 [减免税额]的主、附表填写金额不一致。"},
      {"relief of a treaty item",
       [](NDSBCheck&, R& r) {
         Held(r, &R::GetSSXDItem)->SetJMSE(Amount(u"100"));
         r.SetJMSE(Amount(u"100"));
       },
       nullptr},
      {"relief of a treaty item marked deleted",
       [](NDSBCheck&, R& r) {
         ComPtr<ISSXDItem> treaty = Held(r, &R::GetSSXDItem);
         treaty->SetJMSE(Amount(u"100"));
         treaty->SetUPDATESTATUS(2);
         r.SetJMSE(Amount(u"100"));
       },
       u"张三 [减免税额]的主、附表填写金额不一致。"},
      // 39, 40: the donations. Before 2021 the cap is the base: (100000 − 0) × 50 % = 50000, less
      // the deductions and the investment deduction.
      {"donation at the base before 2021",
       [](NDSBCheck&, R& r) {
         SetPeriod(r, u"2020-01-01", u"2020-12-31");
         AddDonation(r, u"100000", 2, u"100000");  // rows are not compared before 2021
         r.SetYXKCDGRFYJQTKC(Amount(u"10000.5"));
         r.SetTZDK(Amount(u"1000"));
         r.SetZYKCDGRJZZC(Amount(u"38999.5"));
       },
       nullptr},
      {"donation above the base before 2021",
       [](NDSBCheck&, R& r) {
         SetPeriod(r, u"2020-01-01", u"2020-12-31");
         AddDonation(r, u"100000", 2, u"100000");
         r.SetYXKCDGRFYJQTKC(Amount(u"10000.5"));
         r.SetTZDK(Amount(u"1000"));
         r.SetZYKCDGRJZZC(Amount(u"38999.51"));
       },
       u"张三 [准予扣除的个人捐赠支出]不能超过上限【38999.5】！"},
      // 1000.0001 × 50 % = 500.00005 exactly: half of the fourth decimal, up to 500.0001.
      {"donation at a base of half a fourth decimal",
       [](NDSBCheck& t, R& r) {
         SetPeriod(r, u"2020-01-01", u"2020-12-31");
         t.QY().SetNSTZHSD(Amount(u"1000.0001"));
         AddDonation(r, u"1000", 2, u"0");
         r.SetZYKCDGRJZZC(Amount(u"500.0001"));
       },
       nullptr},
      {"donation above a base of half a fourth decimal",
       [](NDSBCheck& t, R& r) {
         SetPeriod(r, u"2020-01-01", u"2020-12-31");
         t.QY().SetNSTZHSD(Amount(u"1000.0001"));
         AddDonation(r, u"1000", 2, u"0");
         r.SetZYKCDGRJZZC(Amount(u"500.0002"));
       },
       u"张三 [准予扣除的个人捐赠支出]不能超过上限【500.0001】！"},
      {"donation with a negative base: (100000 − 150000) × 50 %",
       [](NDSBCheck& t, R& r) {
         t.QY().SetYQNDKS(Amount(u"150000"));
         AddDonation(r, u"1000", 2, u"0");
         r.SetZYKCDGRJZZC(Amount(u"0.01"));
       },
       u"张三 [准予扣除的个人捐赠支出]不能超过上限【0】！"},
      {"donation without a summary",
       [](NDSBCheck&, R& r) {
         r.SetZYKCDJZZCSummaryItem(nullptr);
         r.SetZYKCDGRJZZC(Amount(u"1000000"));
       },
       nullptr},
      {"donation without detail rows", set(&R::SetZYKCDGRJZZC, u"1000000"), nullptr},
      // From 2021: the summary's caps for the base 50000 − 35000 = 15000: a full deduction of
      // 1000 and 30 % of the base, 4500, for a donation of 50000.
      {"donation above the summary's total",
       [](NDSBCheck&, R& r) {
         r.SetYXKCDGRFYJQTKC(Amount(u"35000"));
         AddDonation(r, u"1000", 2, u"1000");
         AddDonation(r, u"50000", 1, u"4500");
         r.SetZYKCDGRJZZC(Amount(u"5500.01"));
       },
       u"张三 [准予扣除的个人捐赠支出]不能超过上限【5500】！"},
      {"donation row above its cap",
       [](NDSBCheck&, R& r) {
         r.SetYXKCDGRFYJQTKC(Amount(u"35000"));
         AddDonation(r, u"1000", 2, u"1000");
         AddDonation(r, u"50000", 1, u"4500.01");
         r.SetZYKCDGRJZZC(Amount(u"5500"));
       },
       u"张三【捐赠扣除附表】第2行：[实际扣除金额]不能超过上限【4500.00】！"},
      {"donation row above its cap in 2021, the first year of the rows",
       [](NDSBCheck&, R& r) {
         SetPeriod(r, u"2021-01-01", u"2021-12-31");
         r.SetYXKCDGRFYJQTKC(Amount(u"35000"));
         AddDonation(r, u"1000", 2, u"1000");
         AddDonation(r, u"50000", 1, u"4500.01");
         r.SetZYKCDGRJZZC(Amount(u"5500"));
       },
       u"张三【捐赠扣除附表】第2行：[实际扣除金额]不能超过上限【4500.00】！"},
      {"donation rows within their caps",
       [](NDSBCheck&, R& r) {
         r.SetYXKCDGRFYJQTKC(Amount(u"35000"));
         AddDonation(r, u"1000", 2, u"1000");
         AddDonation(r, u"50000", 1, u"4500");
         r.SetZYKCDGRJZZC(Amount(u"5500"));
       },
       nullptr},
      // 41: the talent relief (3 and 4 in the table below); a relief of the region claimed as
      // its calculation passes: 500 − 15 % × 10000 is below 0.
      {"talent relief claimed as calculated",
       [](NDSBCheck&, R& r) {
         AddBusinessType(r, u"G012018");
         AddReduction(r, u"0", kTalentFixed, u"0005039901");
       },
       nullptr},
      // 42: the halved levy of individual businesses: half of the tax of 10000 is due.
      {"halved levy due and not claimed", [](NDSBCheck& t, R& r) { t.EntitleToHalvedLevy(r); },
       u"纳税人符合个体工商户减半征收个人所得税优惠政策，但未享受该减免，请修改。"},
      {"halved levy of nothing",
       [](NDSBCheck& t, R& r) {
         t.EntitleToHalvedLevy(r);
         r.SetYNSSDE(Currency());
       },
       nullptr},
      // 43: the reductions service's own rules.
      {"reduction row without its codes", [](NDSBCheck&, R& r) { AddReduction(r, u"100"); },
       u"第1行减免信息填写不完整，请检查。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.mgr->FNDSBTZZItems->Clear();
    ResetEnterprise();
    ComPtr<INDSBTZZItem> row = AddInvestor();
    c.change(*this, *row);
    w.mgr->FErrorInfo->AddError(1, u"old");
    const int32_t result = w.mgr->CheckDataForTZZItem(row.get());
    if (!c.message) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(Entries(), std::vector<std::string>());
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(Message(), ToAnsi(c.message));
    }
  }
}

// The hints that ask the user: a talent relief not claimed (4) or claimed at another amount
// than its calculation (3), and the reductions service's confirmation of the registration type
// (4). A failure of a later rule wins over a talent hint.
TEST_F(NDSBCheck, AnInvestorsHintsAskTheUserUnlessALaterRuleFails) {
  // The text for a single investor says 该纳税人. The hint file of a whole declaration uses 以下纳税人 for
  // the same relief, because a list of people follows there.
  const std::string unclaimed = "1:该纳税人符合人才甲政策，但未享受该减免，请确认是否继续。";
  // The confirmation lists three reliefs even when the investor claims just one of them. Their
  // names are the dictionary's, and each stands on its own line after "\n\r" and four spaces.
  const std::string registration =
      "1:以下减免政策一般适用于单位登记注册类型属于“个体工商户”或“个人合伙”的单位，当前被投资单位不在可享受范围内，"
      "请确认是否继续：\n\r    退役士兵从事个体经营扣减个人所得税\n\r    重点群体从事个体经营扣减个人所得税\n\r    "
      "登记失业人员从事个体经营扣减个人所得税";
  using Change = std::function<void(NDSBCheck&, INDSBTZZItem&)>;
  // The whole list of entries is expected here, not a single message, because one investor can
  // leave two hints.
  const struct Case {
    const char* what;
    Change change;
    // The results used are 0 for a pass, 3 for a recalculation to confirm, 4 for a hint to confirm
    // and −1 for a failure.
    int32_t result;
    std::vector<std::string> entries;
  } cases[] = {
      {"talent relief not claimed",
       [](NDSBCheck&, INDSBTZZItem& r) { AddBusinessType(r, u"G012026"); },
       4,
       {unclaimed}},
      {"talent relief of another region",
       [](NDSBCheck& t, INDSBTZZItem& r) {
         // An office outside the region "46". The business type would call for the relief of that
         // region, but it does not apply here, so no hint is left.
         t.agent->Data().ZgswjgDm = u"14400000000";
         AddBusinessType(r, u"G012018");
       },
       0,
       {}},
      {"talent relief claimed, left as entered",
       [](NDSBCheck&, INDSBTZZItem& r) {
         AddBusinessType(r, u"G012026");
         // The amount matches no calculation and still passes, because this relief is left as
         // entered. Claiming it is enough to silence the hint.
         AddReduction(r, u"123.45", kTalentA, u"0005039906");
       },
       0,
       {}},
      // 500000 taxed at 30 % less 40500 is 109500; less 15 % of 500000 the relief is 34500.
      {"talent relief claimed at another amount than its calculation",
       [](NDSBCheck&, INDSBTZZItem& r) {
         r.SetYNSSDE(Amount(u"500000"));
         r.SetYNSE(Amount(u"109500"));
         AddBusinessType(r, u"G012018");
         // One cent above the calculated 34500. The difference is not a failure: the result 3 asks
         // whether to calculate the relief again, and the row is judged as entered until then.
         AddReduction(r, u"34500.01", kTalentFixed, u"0005039901");
       },
       3,
       {"1:申报表信息发生变化，是否自动对人才丙进行减免税额的重新计算？"}},
      {"talent relief claimed at its calculation",
       [](NDSBCheck&, INDSBTZZItem& r) {
         r.SetYNSSDE(Amount(u"500000"));
         r.SetYNSE(Amount(u"109500"));
         AddBusinessType(r, u"G012018");
         // 500000 × 30 % − 40500 = 109500, less 75000, gives 34500. Equal to the calculation, so
         // there is nothing to ask.
         AddReduction(r, u"34500", kTalentFixed, u"0005039901");
       },
       0,
       {}},
      {"registration type of a relief for individual businesses",
       [](NDSBCheck&, INDSBTZZItem& r) { AddReduction(r, u"100", u"SXA031900470", u"0005011805"); },
       4,
       {registration}},
      {"registration type of an individual business",
       [](NDSBCheck& t, INDSBTZZItem& r) {
         // With this registration type the business is one the relief is meant for, and the same
         // row as above passes without a confirmation.
         t.agent->Data().RegTypeCode = u"410";
         AddReduction(r, u"100", u"SXA031900470", u"0005011805");
       },
       0,
       {}},
      {"talent relief not claimed and the registration type",
       [](NDSBCheck&, INDSBTZZItem& r) {
         AddBusinessType(r, u"G012026");
         // Both hints are kept in the order in which the rules run, the talent relief before the
         // registration type. The result is still a single 4.
         AddReduction(r, u"100", u"SXA031900470", u"0005011805");
       },
       4,
       {unclaimed, registration}},
      {"talent relief not claimed, the halved levy due",
       [](NDSBCheck& t, INDSBTZZItem& r) {
         AddBusinessType(r, u"G012026");
         // The levy rule comes after the talent rule and fails outright. The hint found before it
         // is dropped, so the user is not asked to confirm something that must be corrected
         // anyway.
         t.EntitleToHalvedLevy(r);
       },
       -1,
       {"1:纳税人符合个体工商户减半征收个人所得税优惠政策，但未享受该减免，请修改。"}},
      {"talent relief not claimed, a reduction row failing",
       [](NDSBCheck&, INDSBTZZItem& r) {
         AddBusinessType(r, u"G012026");
         // The row has no codes, so the reductions service refuses it. Its failure replaces the
         // earlier hint in the same way as the levy rule's does.
         AddReduction(r, u"100");
       },
       -1,
       {"1:第1行减免信息填写不完整，请检查。"}},
  };
  // This loop does not rebuild the enterprise. What the cases change on the agent and on the
  // enterprise therefore has to be set back by hand, and a new case that changes something else
  // needs its own line here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.mgr->FNDSBTZZItems->Clear();
    agent->Data().ZgswjgDm = u"14600000000";
    agent->Data().RegTypeCode = u"171";
    // Takes back what EntitleToHalvedLevy() set on the enterprise. The case after the levy case
    // expects the reductions service's message, which the levy rule would otherwise come before.
    QY().SetJBZSLX(0);
    ComPtr<INDSBTZZItem> row = AddInvestor();
    c.change(*this, *row);
    // Entries the reductions service holds from earlier calls are no findings of this check.
    ComPtr<IErrorInfo> theirs = Held(*GetJMSXManager(), &IJMSXManager::GetErrorInfo);
    theirs->AddError(1, u"earlier");
    EXPECT_EQ(w.mgr->CheckDataForTZZItem(row.get()), c.result);
    EXPECT_EQ(Entries(), c.entries);
  }
}

TEST_F(NDSBCheck, AnExceptionInAnInvestorCheckIsLoggedOnly) {
  // The donation base cannot be had: the income less the losses made up leaves the amounts.
  ComPtr<INDSBTZZItem> row = AddInvestor();
  // Currency::Max() − (−1) is larger than the type can hold, so working out the base raises an
  // exception inside the check.
  QY().SetNSTZHSD(Currency::Max());
  QY().SetYQNDKS(Amount(u"-1"));
  // The detail row is needed to get that far: without details the donation rule passes before it
  // works out a base.
  AddDonation(*row, u"100", 2, u"0");
  w.mgr->FErrorInfo->AddError(1, u"old");
  // The caller learns of the failure from the −1 alone. The entry put in before is gone as well,
  // so the list gives no reason and the log is the place to look.
  EXPECT_EQ(w.mgr->CheckDataForTZZItem(row.get()), -1);
  EXPECT_TRUE(Entries().empty());
  bool logged = false;
  // rfind with start 0 can match only at the beginning, so this asks whether a line starts with
  // the method's name. It does not search the rest of each line.
  for (const WideString& line : LogLines(w.host.Debugger()))
    logged = logged || line.rfind(u"[TNDSBManager.CheckDataForTZZItem]", 0) == 0;
  EXPECT_TRUE(logged);
}

// ---- The enterprise ----

TEST_F(NDSBCheck, TheEnterpriseFailsAtItsFirstFailingRule) {
  using Change = std::function<void(NDSBCheck&, INDSBQYItem&)>;
  // Two wordings exist for the same limit of 10000000000. Which one a field uses is part of the
  // expected text, so a new case must take the right one.
  const WideString range = u"值超出了范围，允许范围：[0]至[10000000000.00]";
  const WideString limit = u"不可超过限额100亿元，请修改";
  const auto set = [](void (INDSBQYItem::*setter)(Currency), const char16_t* amount) -> Change {
    return [setter, amount](NDSBCheck&, INDSBQYItem& q) { (q.*setter)(Amount(amount)); };
  };
  // One cent above the limit. The limit itself is allowed, as the case of an income of exactly
  // 10000000000 shows.
  const char16_t* above = u"10000000000.01";
  using Q = INDSBQYItem;
  // Puts one line for Y00, the declaration's own year, into the loss schedule. Its income must
  // equal the enterprise's 100000: 100000.01 makes the check fail and name the form to go to.
  const auto currentYear = [](const char16_t* nstzhsd) -> Change {
    return [nstzhsd](NDSBCheck&, Q& q) {
      ComPtr<IMBYQNDKSItem> line = annual_testing::NewLine();
      line->SetNDLX(u"Y00");
      line->SetNSTZHSD(Amount(nstzhsd));
      Held(q, &Q::GetMBYQNDKSItems)->AddItem(line.get());
    };
  };
  const struct Case {
    const char* what;
    Change change;
    // Some texts are put together from two strings at run time, so they are held as WideString,
    // and an empty one marks a pass where the investor table uses a null pointer.
    WideString message;  // empty: passes
  } cases[] = {
      {"as made", [](NDSBCheck&, Q&) {}, u""},
      {"bond interest above the income", set(&Q::SetGZLXSR, u"200000.01"), u"[其中：国债利息收入]不能大于[收入总额]。"},
      {"loss made up above the income", [](NDSBCheck&, Q& q) { q.SetYQNDKS(Amount(u"100000.01")); },
       u"[弥补以前年度亏损]不能大于[纳税调整后所得]。"},
      {"loss made up without an income",
       [](NDSBCheck&, Q& q) {
         // Without an income after adjustment the comparison is not made, so 5000 made up against
         // 0 passes here although it is larger.
         q.SetNSTZHSD(Currency());
         q.SetYQNDKS(Amount(u"5000"));
       },
       u""},
      {"negative income", set(&Q::SetSRZE, u"-1"), u"[其中：国债利息收入]不能大于[收入总额]。"},
      {"negative income, negative bond interest",
       [](NDSBCheck&, Q& q) {
         // The bond interest is compared with the income before the sign of the income is tested.
         // An income of −1 alone fails there, because 0 is larger than −1; an interest of −2 gets
         // past it and reaches the sign rule.
         q.SetSRZE(Amount(u"-1"));
         q.SetGZLXSR(Amount(u"-2"));
       },
       u"[收入总额]不能小于0。"},
      {"income at the limit", set(&Q::SetSRZE, u"10000000000"), u""},
      {"income above the limit", set(&Q::SetSRZE, above), u"[收入总额]" + range},
      {"negative bond interest", set(&Q::SetGZLXSR, u"-1"), u"[国债利息收入]不能小于0。"},
      {"negative own export", set(&Q::SetZYCKSR, u"-1"), u"[其中：自营出口收入]不能小于0。"},
      {"own export above the limit", set(&Q::SetZYCKSR, above), u"[其中：自营出口收入]" + range},
      {"negative commissioned export", set(&Q::SetWTCKSR, u"-1"), u"[其中：委托出口收入]不能小于0。"},
      {"commissioned export above the limit", set(&Q::SetWTCKSR, above), u"[其中：委托出口收入]" + range},
      {"negative agency fees", set(&Q::SetCKDLFSR, u"-1"), u"[其中：出口代理费收入]不能小于0。"},
      {"disposal gains above the limit, agency fees too",
       [above](NDSBCheck&, Q& q) {
         // Both figures break their limits, and the text names the disposal gains. Their rule
         // stands before the upper limit of the agency fees, though after their sign rule in the
         // table.
         q.SetSYYSS_QYXTZCZSY(Amount(above));
         q.SetCKDLFSR(Amount(above));
       },
       u"[其中：权益性投资处置收益]" + limit},
      {"agency fees above the limit", set(&Q::SetCKDLFSR, above), u"[其中：出口代理费收入]" + range},
      {"agency fees without the agents' summary", set(&Q::SetCKDLFSR, u"0.01"),
       u"您当前存在出口代理费收入，但尚未报送《代理出口企业受托出口情况汇总表》，请先报送后再继续申报。"},
      {"agency fees with the agents' summary",
       [](NDSBCheck&, Q& q) {
         q.SetCKDLFSR(Amount(u"0.01"));
         ComPtr<ISRCKDLItem> row = NewObject<TSRCKDLItem>();
         // One row in the list is enough, and it is left empty: the check wants the agents'
         // summary to exist and does not compare its amounts with the fees.
         Held(q, &Q::GetSRCKDLItems)->Add(row.get());
       },
       u""},
      {"negative operating cost", set(&Q::SetYYZC_YYCB, u"-1"), u"[营业成本]不能小于0。"},
      {"operating cost above the limit", set(&Q::SetYYZC_YYCB, above), u"[营业成本]" + limit},
      {"negative taxes and surcharges", set(&Q::SetYYZC_SJJFJ, u"-1"), u"[税金及附加]不能小于0。"},
      {"taxes and surcharges above the limit", set(&Q::SetYYZC_SJJFJ, above), u"[税金及附加]" + limit},
      {"negative selling expenses", set(&Q::SetYYZC_XSFY, u"-1"), u"[销售费用]不能小于0。"},
      {"selling expenses above the limit", set(&Q::SetYYZC_XSFY, above), u"[销售费用]" + limit},
      {"negative administrative expenses", set(&Q::SetYYZC_GLFY, u"-1"), u"[管理费用]不能小于0。"},
      {"administrative expenses above the limit", set(&Q::SetYYZC_GLFY, above), u"[管理费用]" + limit},
      {"negative financial expenses", set(&Q::SetYYZC_CWFY, u"-1"), u"[财务费用]不能小于0。"},
      {"financial expenses above the limit", set(&Q::SetYYZC_CWFY, above), u"[财务费用]" + limit},
      {"investment income above the limit", set(&Q::SetSYYSS_TZSY, above), u"[投资收益]" + limit},
      {"asset disposal gains above the limit", set(&Q::SetSYYSS_ZCCZSY, above), u"[资产处置收益]" + limit},
      {"net hedging gains above the limit", set(&Q::SetSYYSS_JCKTQSY, above), u"[净敞口套期收益]" + limit},
      {"fair value gains above the limit", set(&Q::SetSYYSS_GYJZBDSY, above), u"[公允价值变动收益]" + limit},
      {"negative other gains", set(&Q::SetSYYSS_QTSY, u"-1"), u"[其他收益]不能小于0。"},
      {"other gains above the limit", set(&Q::SetSYYSS_QTSY, above), u"[其他收益]" + limit},
      {"credit impairment above the limit", set(&Q::SetSYYSS_XYJZSS, above), u"[信用减值损失]" + limit},
      {"asset impairment above the limit", set(&Q::SetSYYSS_ZCJZSS, above), u"[资产减值损失]" + limit},
      {"gains and losses that may be negative",
       [](NDSBCheck&, Q& q) {
         // These fields can hold a loss, so −1 passes in each of them. They have an upper limit
         // only, which the cases above test one by one.
         for (auto setter : {&Q::SetSYYSS_TZSY, &Q::SetSYYSS_QYXTZCZSY, &Q::SetSYYSS_ZCCZSY, &Q::SetSYYSS_JCKTQSY,
                             &Q::SetSYYSS_GYJZBDSY, &Q::SetSYYSS_XYJZSS, &Q::SetSYYSS_ZCJZSS})
           (q.*setter)(Amount(u"-1"));
         q.SetMSSR(Amount(u"-1"));
       },
       u""},
      {"negative operating profit", set(&Q::SetYYLR, u"-1"), u"[营业利润]不能小于0。"},
      {"operating profit above the limit", set(&Q::SetYYLR, above), u"[营业利润]" + range},
      {"negative non-operating income", set(&Q::SetYYWSR, u"-1"), u"[营业外收入]不能小于0。"},
      {"non-operating income above the limit", set(&Q::SetYYWSR, above), u"[营业外收入]" + range},
      {"negative non-operating expenses", set(&Q::SetYYWZC, u"-1"), u"[营业外支出]不能小于0。"},
      {"non-operating expenses above the limit", set(&Q::SetYYWZC, above), u"[营业外支出]" + range},
      {"exempt income above the limit", set(&Q::SetMSSR, above), u"[免税收入]" + range},
      {"negative separately taxed income", set(&Q::SetDDJSSR, u"-1"), u"[单独计税收入]不能小于0。"},
      {"separately taxed income above the limit", set(&Q::SetDDJSSR, above), u"[单独计税收入]" + range},
      {"negative first adjustment", set(&Q::SetNSTZZJE_ZGFLF, u"-1"), u"[纳税调整增加额]中[职工福利费]不能小于0。"},
      {"negative last adjustment", set(&Q::SetNSTZZJE_GJSWZJGDBZKCDZC, u"-1"),
       u"[纳税调整增加额]中[国家税务总局规定不准扣除的支出]不能小于0。"},
      {"negative adjustment for penalties", set(&Q::SetNSTZZJE_FJFKHBMSCWDSS, u"-0.01"),
       u"[纳税调整增加额]中[罚金、罚款和被没收财物的损失]不能小于0。"},
      {"negative adjustment decrease", set(&Q::SetNSTZJSE, u"-1"), u"[纳税调整减少额]不能小于0。"},
      {"negative loss made up", set(&Q::SetYQNDKS, u"-1"), u"[弥补以前年度亏损]不能小于0。"},
      {"income as the loss schedule's", currentYear(u"100000"), u""},
      {"income other than the loss schedule's", currentYear(u"100000.01"),
       u"[纳税调整后所得]的金额与《弥补以前年度亏损明细表》中本年度的[纳税调整后所得]金额不一致，请确认是否前往修改？"},
      {"loss made up, no limit known", set(&Q::SetYQNDKS, u"5000"), u""},
      {"loss made up above the limit",
       [](NDSBCheck&, Q& q) {
         // The period starts in 2023, so the message names 2022: the limit comes from the
         // declaration of the year before.
         q.SetSKSSQQ(u"2023-01-01");
         // Zero is a known limit, unlike the −1 of ResetEnterprise(), and is written 0.00 in the
         // text.
         q.SetMBYQNDKSSX(Currency());
         q.SetYQNDKS(Amount(u"0.01"));
       },
       u"[弥补以前年度亏损额]不可超过【2022】年度经营所得申报《弥补以前年度亏损明细表》附表中[可结转以后年度弥补的亏"
       u"额合计]金额【0.00】元，请修改。"},
      {"loss made up at the limit",
       [](NDSBCheck&, Q& q) {
         q.SetMBYQNDKSSX(Amount(u"2000.005"));
         // Equal to the limit in all its decimals, so it passes.
         q.SetYQNDKS(Amount(u"2000.005"));
       },
       u""},
      {"loss made up above a limit of half a cent",
       [](NDSBCheck&, Q& q) {
         q.SetMBYQNDKSSX(Amount(u"2000.005"));
         // The amount equals the figure in the message, 2000.01, and still fails. The comparison
         // uses the unrounded 2000.005, and the rounding to cents is for the text alone.
         q.SetYQNDKS(Amount(u"2000.01"));
       },
       u"[弥补以前年度亏损额]不可超过【2023】年度经营所得申报《弥补以前年度亏损明细表》附表中[可结转以后年度弥补的亏"
       u"额合计]金额【2000.01】元，请修改。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEnterprise();
    c.change(*this, QY());
    // Cleared by the test itself, so that Message() sees just the entries of the call below.
    w.mgr->FErrorInfo->Clear();
    // The name is given a value beforehand to show that the check writes to it in one case alone
    // and leaves it untouched in the others, whether they pass or fail.
    WideString formName = u"kept";
    const int32_t result = w.mgr->CheckNDSBData4Profit(formName);
    // Picks out the mismatch with the loss schedule by a phrase of its text. The messages about
    // the limit mention the same schedule but go on with 附表中, so they do not match.
    const bool toSchedule = c.message.find(u"弥补以前年度亏损明细表》中本年度") != WideString::npos;
    EXPECT_EQ(ToAnsi(formName), toSchedule ? "MBYQNDFB" : "kept");
    if (c.message.empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(Entries().empty());
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(Message(), ToAnsi(c.message));
    }
  }
}

// The message about the limit needs the year before the period, so the year has to be read from
// the start date. A limit of 0 and a loss of 1 make the check reach that point.
TEST_F(NDSBCheck, AStartOfPeriodWithoutAYearFailsWithTheReason) {
  QY().SetSKSSQQ(u"20x4-01-01");
  QY().SetMBYQNDKSSX(Currency());
  QY().SetYQNDKS(Amount(u"1"));
  WideString formName;
  EXPECT_EQ(w.mgr->CheckNDSBData4Profit(formName), -1);
  // Here the reason is left for the user, under code 1000001 and with the method's name in front.
  // In the investor's check an exception goes to the log and leaves no entry.
  EXPECT_EQ(Entries(), std::vector<std::string>{
                           "1000001:[TNDSBManager.CheckNDSBData4Profit]税款所属期起[20x4-01-01]不是有效的日期。"});
}

// ---- The whole declaration ----

class NDSBCheckDeclaration : public NDSBCheck {
 public:
  // A folder for this test alone keeps parallel runs apart. The pattern has to be a writable array
  // because mkdtemp replaces its six X characters in place.
  NDSBCheckDeclaration() {
    char pattern[] = "/tmp/tarnwick-hints-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  // The files go first, since rmdir removes only an empty folder. Removing a path that was never
  // written just fails, and that is ignored.
  ~NDSBCheckDeclaration() override {
    for (const std::string& f : written_) std::remove(f.c_str());
    ::rmdir(dir_.c_str());
  }

  // The next hint file goes to `name` in the test's folder, which does not exist yet.
  std::string NextHintFile(const char* name) {
    // The path is noted for removal as soon as it is handed out, so the file goes away even when a
    // test stops early.
    const std::string path = dir_ + "/" + name;
    funcs->QueueTempFileName(ToWide(path));
    written_.push_back(path);
    return path;
  }
  // Read in binary mode, so that line ends and GBK bytes are compared exactly as written. A file
  // that cannot be opened gives an empty string.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Keeps the permission bits and drops the file type. A missing file gives 0, which no expected
  // mode equals, so the comparison fails.
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
  }
  // No log line holds a name or a document number of the declaration.
  void ExpectNoPersonInTheLog() {
    // Parts of the document numbers are searched for, not whole ones, so a shortened number in a
    // log line would be found too.
    for (const WideString& line : LogLines(w.host.Debugger()))
      for (const char16_t* secret : {u"张三", u"李四", u"王五", u"110101", u"E1234"})
        EXPECT_EQ(line.find(secret), WideString::npos) << ToAnsi(line);
  }

 private:
  std::string dir_;
  std::vector<std::string> written_;
};

TEST_F(NDSBCheckDeclaration, TheSharesOfAPartnershipAreThoseOfItsInvestorsNotMarkedDeleted) {
  // Type 3 is a partnership, whose shares are added up. The two live investors come to 60 + 40 =
  // 100; counting the deleted third as well would give 140.
  QY().SetQYLX(3);
  AddInvestor(u"N1", u"张三", u"60");
  ComPtr<INDSBTZZItem> second = AddInvestor(u"N2", u"李四", u"40");
  // A partner replaced: the row marked deleted stays in the list, with a share and a figure
  // that would fail its check.
  ComPtr<INDSBTZZItem> gone = AddInvestor(u"N3", u"王五", u"40");
  gone->SetUPDATESTATUS(2);
  gone->SetTZZJCFY(Amount(u"-1"));
  EXPECT_EQ(w.mgr->CheckNDSBData(), 0);
  EXPECT_TRUE(Entries().empty());

  // The sum is now 100.0001. The excess in the fourth decimal is enough, so the shares are not
  // rounded before the comparison.
  second->SetFPBL(Amount(u"40.0001"));
  EXPECT_EQ(w.mgr->CheckNDSBData(), -1);
  EXPECT_EQ(Message(), "当前投资者分配比例合计超过100%，请修改分配比例后再申报。");
  // The declaration's shares also when another list is checked; earlier entries stay in front.
  ComPtr<INDSBTZZItems> some = Held(*w.mgr, &INDSBManager::NewNDSBTZZItems);
  // The list handed over holds just the deleted investor, whose 40 would pass. The failure comes
  // from the 100.0001 of the declaration's own list.
  some->Add(gone.get());
  w.mgr->FErrorInfo->Clear();
  w.mgr->FErrorInfo->AddError(1, u"old");
  EXPECT_EQ(w.mgr->CheckNDSBData(some.get()), -1);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"1:old", "1:当前投资者分配比例合计超过100%，请修改分配比例后再申报。"}));
  // Not a partnership: the shares are not added up.
  QY().SetQYLX(2);
  EXPECT_EQ(w.mgr->CheckNDSBData(), 0);
  // A list of only a deleted row checks nobody.
  EXPECT_EQ(w.mgr->CheckNDSBData(some.get()), 0);
}

TEST_F(NDSBCheckDeclaration, TheDeclarationChecksTheEnterpriseThenEveryInvestorInTurn) {
  // The investors are all in order here. The enterprise's failure ends the check before any of
  // them is looked at.
  QY().SetYYWSR(Amount(u"-1"));
  AddInvestor(u"N1", u"张三");
  ComPtr<INDSBTZZItem> second = AddInvestor(u"N2", u"李四");
  ComPtr<INDSBTZZItem> third = AddInvestor(u"N3", u"王五");
  EXPECT_EQ(w.mgr->CheckNDSBData(), -1);
  EXPECT_EQ(Message(), "[营业外收入]不能小于0。");

  QY().SetYYWSR(Currency());
  second->SetZXKC_ZFGJJ(Amount(u"-1"));
  third->SetZXKC_SYBXF(Amount(u"-1"));
  // Two investors fail and the first in the list is reported; the third is not reached. The
  // enterprise's entry from the call before is gone too, as the check of an investor starts by
  // emptying the list.
  EXPECT_EQ(w.mgr->CheckNDSBData(), -1);
  EXPECT_EQ(Message(), "李四 [住房公积金]不能小于0。");

  // An investor who must confirm a recalculation stops the walk, even after a hint; no file.
  AddBusinessType(*annual_testing::At<INDSBTZZItem>(*w.mgr->FNDSBTZZItems, 0), u"G012026");
  second->SetZXKC_ZFGJJ(Currency());
  second->SetYNSSDE(Amount(u"500000"));
  second->SetYNSE(Amount(u"109500"));
  AddBusinessType(*second, u"G012018");
  // Claimed at 1 against a calculation of 109500 − 75000 = 34500, so the second investor has to
  // confirm a recalculation.
  AddReduction(*second, u"1", kTalentFixed, u"0005039901");
  // The first investor's hint is not among the entries, and the third, who would still fail, is
  // not reached.
  EXPECT_EQ(w.mgr->CheckNDSBData(), 3);
  EXPECT_EQ(Entries(), std::vector<std::string>{"1:申报表信息发生变化，是否自动对人才丙进行减免税额的重新计算？"});

  // An empty list fails, whereas a list holding only a deleted row passes. A null list is refused
  // with the same result.
  ComPtr<INDSBTZZItems> none = Held(*w.mgr, &INDSBManager::NewNDSBTZZItems);
  w.mgr->FErrorInfo->Clear();
  w.mgr->FErrorInfo->AddError(1, u"old");
  EXPECT_EQ(w.mgr->CheckNDSBData(none.get()), -1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"1:old", "1:参数异常，投资者信息不能为空。"}));
  EXPECT_EQ(w.mgr->CheckNDSBData(nullptr), -1);
}

TEST_F(NDSBCheckDeclaration, UnclaimedReliefsAndConfirmationsGoIntoOneHintFileTheHostNamed) {
  const std::string path = NextHintFile("hints.~tmp");
  // Two investors of one relief, one of another (listed later in the relief codes) placed
  // before them, one the register does not know, and one claiming a relief of individual
  // businesses for a business of another registration type.
  AddBusinessType(*AddInvestor(u"N0", u"王五", u"10", u"E12345678"), u"G012030");
  AddBusinessType(*AddInvestor(u"N1", u"张三", u"10", u"110101199001011234"), u"G012026");
  ComPtr<INDSBTZZItem> unknown = AddInvestor(u"N9", u"赵六", u"10", u"110101197007070010");
  AddBusinessType(*unknown, u"G012026");
  // Changed after AddInvestor() registered N9, so the lookup finds nobody. The investor's hint is
  // left out of the file, and 赵六 does not appear in the expected text.
  unknown->SetNSRID(u"N9-unknown");
  // This one's assessment record has no name: the register's stands in the line.
  ComPtr<INDSBTZZItem> nameless = AddInvestor(u"N2", u"李四", u"10", u"110101198505055678");
  AddBusinessType(*nameless, u"G012026");
  // The replaced record has neither a name nor a document number. The expected line for 李四 shows
  // both, and they come from the register.
  nameless->SetHDXXTZZItem(
      MakeObject<refhost::THDXXTZZItem>(refhost::THDXXTZZData{u"N2", u"", u"201", u"", Amount(u"10")}).get());
  ComPtr<INDSBTZZItem> business = AddInvestor(u"N4", u"钱七", u"10", u"110101196606060066");
  AddReduction(*business, u"100", u"SXA031900470", u"0005011805");

  // Each investor's result is a pass or a hint, so the walk goes on to the end and the hints are
  // gathered by relief.
  EXPECT_EQ(w.mgr->CheckNDSBData(), 4);
  // Line feed comes before carriage return, in the file as in the hint texts. Swapping them would
  // break the comparison byte for byte.
  const std::string line = "\n\r";
  const std::string separator = std::string(66, '-') + line;
  // The groups follow the order of the relief codes and not that of the investors: 王五 comes first
  // in the declaration but stands in the second group. Each group is a heading, one line for each
  // person and a separator, and the registration type's group closes the file.
  const std::string expected =
      ToGBK(u"以下纳税人符合人才甲政策，但未享受该减免，请确认是否继续。") + line +
      ToGBK(u"张三【居民身份证：110101199001011234】") + line + ToGBK(u"李四【居民身份证：110101198505055678】") +
      line + separator + ToGBK(u"以下纳税人符合人才乙政策，但未享受该减免，请确认是否继续。") + line +
      ToGBK(u"王五【居民身份证：E12345678】") + line + separator +
      ToGBK(
          u"以下减免政策一般适用于单位登记注册类型属于“个体工商户”或“个人合伙”的单位，当前被投资单位不在可享受范围内，"
          u"请确认是否继续：\n\r    退役士兵从事个体经营扣减个人所得税\n\r    重点群体从事个体经营扣减个人所得税\n\r   "
          u" 登记失业人员从事个体经营扣减个人所得税") +
      line + ToGBK(u"钱七【居民身份证：110101196606060066】") + line + separator;
  EXPECT_EQ(Bytes(path), expected);
  // The file holds names and document numbers, so its owner alone may read and write it.
  EXPECT_EQ(Mode(path), 0600u);
  // The last investor's own confirmation, then the file's name under code 2.
  const std::vector<std::string> entries = Entries();
  // Hints of the earlier investors are no longer in the list, because each investor's check
  // empties it. Their place is the file.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1], "2:" + path);
  ExpectNoPersonInTheLog();
}

TEST_F(NDSBCheckDeclaration, AHintOfAPersonTheRegisterDoesNotKnowWritesNoFile) {
  // The investor does have an unclaimed relief, but the row's number no longer leads to the
  // register.
  ComPtr<INDSBTZZItem> unknown = AddInvestor(u"N1", u"张三");
  AddBusinessType(*unknown, u"G012026");
  unknown->SetNSRID(u"N1-unknown");
  // With nobody to list there is nothing to confirm, so the declaration passes instead of
  // returning 4 without a file.
  EXPECT_EQ(w.mgr->CheckNDSBData(), 0);
  // A hint of the investor's own check may remain in the list. What must not be there is an entry
  // under code 2, which would name a file that was not written.
  for (const std::string& entry : Entries()) EXPECT_NE(entry.rfind("2:", 0), 0u) << entry;
}

TEST_F(NDSBCheckDeclaration, AHintFileTheHostCreatedKeepsItsNameAndItsText) {
  AddBusinessType(*AddInvestor(u"N1", u"张三"), u"G012026");
  // The host's own temporary file (made for the user alone).
  EXPECT_EQ(w.mgr->CheckNDSBData(), 4);
  const std::vector<std::string> entries = Entries();
  ASSERT_FALSE(entries.empty());
  // The file's entry is the last one; the first two characters are its code and colon.
  const std::string path = entries.back().substr(2);
  EXPECT_EQ(path.substr(path.size() - 5), ".~tmp");
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_NE(Bytes(path).find(ToGBK(u"张三【居民身份证：110101199001011234】")), std::string::npos);
  // The fixture does not know this path, since it was not handed out by NextHintFile(), so the
  // test removes the file itself.
  std::remove(path.c_str());
}

TEST_F(NDSBCheckDeclaration, AHintFileThatCannotBeHadOrWrittenFailsSayingWhy) {
  // An unclaimed relief is needed for a file to be asked for at all. Without it the refusals below
  // would never be met.
  AddBusinessType(*AddInvestor(u"N1", u"张三"), u"G012026");
  const struct Case {
    const char* what;
    std::function<void(NDSBCheckDeclaration&)> refuse;
    std::string message;
  } cases[] = {
      {"no name", [](NDSBCheckDeclaration& t) { t.funcs->SetTempFileNameFails(true); },
       "1:无法取得提示文件的文件名：No temporary file can be made"},
      {"an empty name", [](NDSBCheckDeclaration& t) { t.funcs->QueueTempFileName(u""); },
       "1:无法取得提示文件的文件名：主程序未给出文件名。"},
      {"a name in a folder that does not exist",
       [](NDSBCheckDeclaration& t) { t.funcs->QueueTempFileName(u"/nonexistent-folder/hints.~tmp"); },
       "1:无法写入提示文件：Cannot create file \"/nonexistent-folder/hints.~tmp\": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The switch would stay on from the first case and hide the other two. Queued names need no
    // such reset, as each call of the check takes the one queued for it.
    funcs->SetTempFileNameFails(false);
    c.refuse(*this);
    EXPECT_EQ(w.mgr->CheckNDSBData(), -1);
    const std::vector<std::string> entries = Entries();
    ASSERT_FALSE(entries.empty());
    // The reason comes last, behind the hints the investor's check may have left. The loop below
    // makes sure that no file name is reported along with it.
    EXPECT_EQ(entries.back(), c.message);
    for (const std::string& entry : entries) EXPECT_NE(entry.rfind("2:", 0), 0u) << entry;
  }
  // The failures are checked for this as well, since an error path could easily write the text it
  // was unable to save into the log.
  ExpectNoPersonInTheLog();
}

}  // namespace
}  // namespace tarnwick
