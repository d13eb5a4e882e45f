// The validation of a prepayment declaration: one investor's rules in their order with their
// messages, the donation caps, the halved levy and the reductions service's check; the
// enterprise's rules; the walk over a whole declaration.
#include <gtest/gtest.h>

#include <functional>

#include "prepayment/t_YJSBWorld.h"
#include "support/t_DeclarationCheck.h"

namespace tarnwick {
namespace {

using prepayment_testing::Held;
using prepayment_testing::TYJSBWorld;
using testing_support::AddDonation;
using testing_support::AddHealthInsurance;
using testing_support::AddPensionInsurance;
using testing_support::Amount;
using testing_support::ErrorEntries;

// Fixture for the tests below. Google Test builds a new one for each TEST_F, so tests do not share
// state. The table-driven tests run many cases in one fixture, though, so their loops have to
// restore what a case may have changed before the next one starts.
class YJSBCheck : public ::testing::Test {
 public:
  // The baseline enterprise: filing mode 3, an income of 200000 and the three months from January
  // to March 2024. Many expected amounts derive from these figures, such as the deduction cap of 3
  // × 5000 = 15000, so a change here moves the expected messages too.
  YJSBCheck() {
    QY().SetSBFS(3);
    QY().SetSRZE(Amount(u"200000"));
    QY().SetSKSSQQ(u"2024-01-01");
    QY().SetSKSSQZ(u"2024-03-31");
    // -1 stands for "no limit known" on made-up losses, which turns that rule off. Zero would not
    // do: it is a real limit that refuses even 0.01.
    QY().SetMBYQNDKSSX(Amount(u"-1"));
  }

  // Looks the enterprise up through the manager at each call. The enterprise test replaces
  // FYJSBQYItem for every case, so a reference kept from before the swap would not be the item
  // under check.
  IYJSBQYItem& QY() { return *w.mgr->FYJSBQYItem; }

  // An investor that passes every rule: half of the business, a tax of 500, nothing else.
  ComPtr<IYJSBTZZItem> AddInvestor(const char16_t* name = u"张三", const char16_t* fpbl = u"50") {
    // The dates are the row's own period, separate from the enterprise's. Cases that move one
    // leave the other as it is, and the deduction cap follows the row's.
    return testing_support::AddCheckedInvestor(*w.mgr, &IYJSBManager::NewYJSBTZZItem, *w.mgr->FYJSBTZZItems,
                                               {name, name, fpbl, name}, u"2024-01-01", u"2024-03-31");
  }

  // The two codes default to empty, which is enough for the rules that compare amounts. A row
  // without them is still refused by the reductions service, the last rule to run.
  static void AddReduction(IYJSBTZZItem& row, const char16_t* jmse, const char16_t* jmsxdm = u"",
                           const char16_t* jmxzdm = u"") {
    testing_support::AddReductionRow(row, u"张三", jmse, jmsxdm, jmxzdm);
  }
  // The agent of an individual business entitled to the halved levy in 2024.
  void EntitleToHalvedLevy(IYJSBTZZItem& row) { testing_support::EntitleToHalvedLevy(w, *agent_, QY(), row, 3); }

  // By an actual profit of 100000, the row taking the deduction of its three months: a donation
  // of 1000 (ratio 2) deducted in full and one of 50000 (ratio 1, a cap of 10500) of which
  // `deducted` is deducted, `claimed` claimed in all.
  void DonateTwiceByActualProfit(IYJSBTZZItem& r, const char16_t* deducted, const char16_t* claimed) {
    // Filing mode 1 is by actual profit. In mode 3 the donation base is 0, so no donation could
    // pass and the caps of the rows would never be reached.
    QY().SetSBFS(1);
    QY().SetLRZE(Amount(u"100000"));
    // The deduction becomes 3 × 5000 = 15000, so the base is 100000 × 50 % − 15000 = 35000, and 30
    // % of it gives the cap of 10500.
    r.SetUPDATESTATUS(3);  // takes the deduction of its three months
    AddDonation(r, u"1000", 2, u"1000");
    // Must stay the second row added, because the expected message names row 2.
    AddDonation(r, u"50000", 1, deducted);
    r.SetZYKCDGRJZZC(Amount(claimed));
  }

  // The one entry the check left: its text.
  WideString Message() {
    // A count other than one is returned as text, such as "(0 entries)", so the caller's
    // comparison fails and shows how many there were. A check that went on past its first failure
    // would be caught here.
    const auto entries = ErrorEntries(*w.mgr);
    if (entries.size() != 1) return u"(" + ToWide(std::to_string(entries.size())) + u" entries)";
    // EXPECT and not ASSERT: the fatal assertions of Google Test return without a value and so do
    // not compile in a function that returns one.
    EXPECT_EQ(std::get<1>(entries[0]), kErrBusiness);
    return std::get<2>(entries[0]);
  }

  TYJSBWorld w;
  ComPtr<refhost::TKjywrInfo> agent_ = MakeObject<refhost::TKjywrInfo>(1001);
};

// The rules run in a fixed order and stop at the first failure. A case for a late rule therefore
// has to satisfy the earlier ones, which is why many cases set a matching row or a second figure
// besides the one they are about. Moving a rule changes which message such a case gets.
TEST_F(YJSBCheck, AnInvestorFailsAtItsFirstFailingRuleWithItsNameInFront) {
  using Change = std::function<void(YJSBCheck&, IYJSBTZZItem&)>;
  // Each case changes a newly made, passing investor, and through the fixture the enterprise where
  // the rule depends on it.
  const struct Case {
    const char* what;
    Change change;
    const char16_t* message;  // nullptr: passes
  } cases[] = {
      {"as made", [](YJSBCheck&, IYJSBTZZItem&) {}, nullptr},
      // 1: the deduction of three months.
      {"deduction of three months", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetTZZJCFY(Amount(u"15000")); }, nullptr},
      {"deduction above three months", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetTZZJCFY(Amount(u"20000")); },
       u"张三 [投资者减除费用]必须是5000的倍数且不能超过15000元！"},
      {"deduction with cents", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetTZZJCFY(Amount(u"15000.01")); },
       u"张三 [投资者减除费用]必须是5000的倍数且不能超过15000元！"},
      {"deduction no multiple", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetTZZJCFY(Amount(u"12500")); },
       u"张三 [投资者减除费用]必须是5000的倍数且不能超过15000元！"},
      {"period ending before it starts",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // The row's period now starts after its end on 2024-03-31, which counts as no months and
         // gives a cap of 0. The 5000 is a proper multiple, so it is the cap that refuses it.
         r.SetSKSSQQ(u"2024-04-01");
         r.SetTZZJCFY(Amount(u"5000"));
       },
       u"张三 [投资者减除费用]必须是5000的倍数且不能超过0元！"},
      // 2, 3: the reductions.
      {"reduction above the tax",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // The row and the total agree on 600, so the comparison of the two cannot be what fails;
         // 600 against the tax of 500 is.
         AddReduction(r, u"600");
         r.SetJMSE(Amount(u"600"));
       },
       u"张三 [减免税额]不能超过应纳税额！"},
      {"reduction without rows", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetJMSE(Amount(u"100")); },
       u"张三 [减免税额]的主、附表填写金额不一致。"},
      {"reduction of a treaty item marked deleted",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // The treaty item counts towards the attachments' total just as reduction rows do, unless
         // it is marked deleted. Here the attachments therefore add up to 0 against the 100
         // declared.
         ComPtr<ISSXDItem> treaty = Held(r, &IYJSBTZZItem::GetSSXDItem);
         treaty->SetJMSE(Amount(u"100"));
         treaty->SetUPDATESTATUS(2);
         r.SetJMSE(Amount(u"100"));
       },
       u"张三 [减免税额]的主、附表填写金额不一致。"},
      {"reduction of a treaty item",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // The same amounts with the item live: 100 against 100. No reduction row is needed for
         // the two sides to agree.
         Held(r, &IYJSBTZZItem::GetSSXDItem)->SetJMSE(Amount(u"100"));
         r.SetJMSE(Amount(u"100"));
       },
       nullptr},
      // 4, 5: health insurance.
      {"health insurance at its cap",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // The row has to match the total, since their agreement is the next rule. The cap is the
         // full 2400 although the period has three months.
         AddHealthInsurance(r, u"2400");
         r.SetSYJKBX(Amount(u"2400"));
       },
       nullptr},
      {"health insurance above its cap",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         AddHealthInsurance(r, u"2400.01");
         r.SetSYJKBX(Amount(u"2400.01"));
       },
       u"张三 [商业健康保险]不能超过2400！"},
      {"health insurance without rows", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetSYJKBX(Amount(u"100")); },
       u"张三 [商业健康保险]的主、附表填写金额不一致。"},
      // 6: pension insurance: Min(200000 × 50 % × 6 %, 3 × 1000) = 3000.
      {"pension insurance at its cap",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // The share's side is 200000 × 50 % × 6 % = 6000, so the month cap of 3000 is the lower
         // one and decides.
         AddPensionInsurance(r, u"3000");
         r.SetSYYLBX(Amount(u"3000"));
       },
       nullptr},
      {"pension insurance above its cap",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         AddPensionInsurance(r, u"3000.01");
         r.SetSYYLBX(Amount(u"3000.01"));
       },
       u"张三 [税延养老保险]不能超过Min（收入总额*分配比例*6%，12000）！"},
      // 100000.05 × 50 % × 6 % = 3000.0015: the cap of the share, 3000.00, below the month cap
      // of June.
      {"pension insurance above the cap of the share",
       [](YJSBCheck& t, IYJSBTZZItem& r) {
         // Half of this income at 6 % is just above 3000, while the six months up to June raise
         // the month cap to 6 × 1000 = 6000. So the share's side decides this time, and one cent
         // above 3000.00 is refused.
         t.QY().SetSRZE(Amount(u"100000.05"));
         t.QY().SetSKSSQZ(u"2024-06-30");
         AddPensionInsurance(r, u"3000.01");
         r.SetSYYLBX(Amount(u"3000.01"));
       },
       u"张三 [税延养老保险]不能超过Min（收入总额*分配比例*6%，12000）！"},
      // 7 to 23: the signs.
      {"negative share (no income)",
       [](YJSBCheck& t, IYJSBTZZItem& r) {
         // Without income the pension cap is 0 and the claim of 0 passes it, so the check gets as
         // far as the sign of the share. With the usual income the cap would be 200000 × -1 % × 6
         // % = -120, and a claim of 0 already exceeds that, as the next case shows.
         t.QY().SetSRZE(Currency());
         r.SetFPBL(Amount(u"-1"));
       },
       u"张三 [分配比例]不能小于0。"},
      {"negative share: the pension cap fails first", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetFPBL(Amount(u"-1")); },
       u"张三 [税延养老保险]不能超过Min（收入总额*分配比例*6%，12000）！"},
      {"negative taxable income", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetYNSSDE(Amount(u"-1")); },
       u"张三 [应纳税所得额]不能小于0。"},
      {"negative tax",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // A reduction of -2 is not above the tax of -1 and matches its row, so both reduction
         // rules pass. The tax's sign is checked before the reduction's, so its message is the one
         // reported. Left at 0, the reduction would exceed the tax and fail first.
         AddReduction(r, u"-2");
         r.SetJMSE(Amount(u"-2"));
         r.SetYNSE(Amount(u"-1"));
       },
       u"张三 [应纳税额]不能小于0。"},
      {"negative tax: the reduction above it fails first",
       [](YJSBCheck&, IYJSBTZZItem& r) { r.SetYNSE(Amount(u"-1")); }, u"张三 [减免税额]不能超过应纳税额！"},
      {"negative rate", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetSL(Amount(u"-0.05")); }, u"张三 [税率]不能小于0。"},
      {"negative quick deduction", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetSSKCS(Amount(u"-1")); },
       u"张三 [速算扣除数]不能小于0。"},
      {"negative prepaid tax", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetYYJSE(Amount(u"-10")); },
       u"张三 [已预缴税额]不能小于0。"},
      {"negative prepaid tax of a halved levy paid back",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // This flag lifts the sign rule for the prepaid tax and for the tax paid alike. Without
         // it -10 is refused, as in the case before.
         Held(r, &IYJSBTZZItem::GetYJXXItem)->SetGtgzJbzs(true);
         r.SetYYJSE(Amount(u"-10"));
         r.SetSJYJ(Amount(u"-10"));
       },
       nullptr},
      {"negative tax paid", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetSJYJ(Amount(u"-1")); },
       u"张三 [实际已缴]不能小于0。"},
      {"negative deduction", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetTZZJCFY(Amount(u"-5000")); },
       u"张三 [投资者减除费用]不能小于0。"},
      {"negative reduction",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // The matching row gets the case past the comparison with the attachments, which comes
         // before the signs.
         AddReduction(r, u"-1");
         r.SetJMSE(Amount(u"-1"));
       },
       u"张三 [减免税额]不能小于0。"},
      {"negative health insurance",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // Health insurance is compared with its rows before the signs are checked, so a row is
         // needed here. The pension rows are compared after the signs, so the negative pension
         // insurance below needs none.
         AddHealthInsurance(r, u"-1");
         r.SetSYJKBX(Amount(u"-1"));
       },
       u"张三 [商业健康保险]不能小于0。"},
      {"negative pension insurance", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetSYYLBX(Amount(u"-1")); },
       u"张三 [税延养老保险]不能小于0。"},
      {"negative basic pension", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetJBYLAOBXF(Amount(u"-1")); },
       u"张三 [基本养老保险]不能小于0。"},
      {"negative basic medical", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetJBYLBXF(Amount(u"-1")); },
       u"张三 [基本医疗保险]不能小于0。"},
      {"negative unemployment", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetSYBXF(Amount(u"-1")); },
       u"张三 [失业保险]不能小于0。"},
      {"negative housing fund", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetZFGJJ(Amount(u"-1")); },
       u"张三 [住房公积金]不能小于0。"},
      {"negative other deduction", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetQTKC(Amount(u"-1")); },
       u"张三 [其他扣除]不能小于0。"},
      {"negative donation", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetZYKCDGRJZZC(Amount(u"-1")); },
       u"张三 [准予扣除的捐赠额]不能小于0。"},
      // 24: the donations. Not by actual profit: the base is 0.
      {"donation without a base", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetZYKCDGRJZZC(Amount(u"0.01")); },
       u"张三 [准予扣除的捐赠额]不能超过上限【0.00】！"},
      {"donation before the detail schedule, without a base",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // These are the row's dates; the enterprise stays in 2024. The total cap thus holds for a
         // period before 2021 as well, where donation rows are not yet in use.
         r.SetSKSSQQ(u"2020-01-01");
         r.SetSKSSQZ(u"2020-03-31");
         r.SetZYKCDGRJZZC(Amount(u"1"));
       },
       u"张三 [准予扣除的捐赠额]不能超过上限【0.00】！"},
      // By actual profit: 100000 × 50 % − (15000 + 1000.005) = 33999.995, shown to the cent
      // halves away from zero; without the pension deduction 35000, of which 30 % is 10500.
      {"donation above the total cap",
       [](YJSBCheck& t, IYJSBTZZItem& r) {
         // The claim of 34000 is compared with the unrounded cap of 33999.995 and exceeds it,
         // although the message shows the cap rounded to the same 34000.00.
         t.QY().SetSBFS(1);
         t.QY().SetLRZE(Amount(u"100000"));
         r.SetUPDATESTATUS(3);  // takes the deduction of its three months
         r.SetJBYLAOBXF(Amount(u"1000.005"));
         AddDonation(r, u"50000", 2, u"0");
         r.SetZYKCDGRJZZC(Amount(u"34000"));
       },
       u"张三 [准予扣除的捐赠额]不能超过上限【34000.00】！"},
      {"donation row above its cap",
       [](YJSBCheck& t, IYJSBTZZItem& r) { t.DonateTwiceByActualProfit(r, u"10500.01", u"11000"); },
       u"张三【捐赠扣除附表】第2行：[实际扣除金额]不能超过上限【10500.00】！"},
      {"donation row above its cap in 2021, the first year of the rows",
       [](YJSBCheck& t, IYJSBTZZItem& r) {
         // Still three months, so the deduction of 15000 and the cap of 10500 are those of the
         // 2024 case.
         r.SetSKSSQQ(u"2021-01-01");
         r.SetSKSSQZ(u"2021-03-31");
         t.DonateTwiceByActualProfit(r, u"10500.01", u"11000");
       },
       u"张三【捐赠扣除附表】第2行：[实际扣除金额]不能超过上限【10500.00】！"},
      {"donation rows within their caps",
       [](YJSBCheck& t, IYJSBTZZItem& r) { t.DonateTwiceByActualProfit(r, u"10500", u"11500"); }, nullptr},
      // 25: the pension rows.
      {"pension insurance without rows", [](YJSBCheck&, IYJSBTZZItem& r) { r.SetSYYLBX(Amount(u"100")); },
       u"张三 [税延养老保险]的主、附表填写金额不一致。"},
      // 26: the halved levy: half of the tax of 10000 is missing.
      {"halved levy missing", [](YJSBCheck& t, IYJSBTZZItem& r) { t.EntitleToHalvedLevy(r); },
       u"纳税人符合个体工商户减半征收个人所得税优惠政策，但未享受该减免，请修改。"},
      {"halved levy of nothing",
       [](YJSBCheck& t, IYJSBTZZItem& r) {
         // The entitlement alone makes the check fail, as in the case above. With a taxable income
         // of 0 there is no levy to halve, so nothing is reported as missing.
         t.EntitleToHalvedLevy(r);
         r.SetYNSSDE(Currency());
       },
       nullptr},
      // 27: the reductions service's own rules.
      {"reduction row without its codes",
       [](YJSBCheck&, IYJSBTZZItem& r) {
         // The amounts agree and are below the tax, so the investor's own rules pass and the
         // service's complaint about the empty codes comes through. Its text carries no investor
         // name in front.
         AddReduction(r, u"100");
         r.SetJMSE(Amount(u"100"));
       },
       u"第1行减免信息填写不完整，请检查。"},
  };
  // One manager serves all the cases, so the list and the enterprise figures set here are put back
  // first. LRZE is not among them: a case by actual profit has to set its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.mgr->FYJSBTZZItems->Clear();
    QY().SetSBFS(3);
    QY().SetSRZE(Amount(u"200000"));
    QY().SetSKSSQZ(u"2024-03-31");
    QY().SetJBZSLX(0);
    ComPtr<IYJSBTZZItem> row = AddInvestor();
    c.change(*this, *row);
    // A leftover entry from before the check. Both outcomes below depend on its being cleared: a
    // pass expects an empty list and a failure exactly one entry.
    w.mgr->FErrorInfo->AddError(1, u"old");
    const int32_t result = w.mgr->CheckDataForTZZItem(row.get());
    if (!c.message) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(ToAnsi(Message()), ToAnsi(c.message));
    }
  }
}

// The check is not read-only: by actual profit it writes the deduction into a row with
// UPDATESTATUS 3, here 3 × 5000 = 15000, and the other rules then work with that figure.
TEST_F(YJSBCheck, ByActualProfitANewRowTakesTheDeductionOfItsMonths) {
  QY().SetSBFS(1);
  QY().SetLRZE(Amount(u"100000"));
  ComPtr<IYJSBTZZItem> row = AddInvestor();
  row->SetUPDATESTATUS(3);
  EXPECT_EQ(w.mgr->CheckDataForTZZItem(row.get()), 0);
  EXPECT_EQ(row->GetTZZJCFY(), Amount(u"15000"));
}

// The enterprise's counterpart of the investor table. Its rules also stop at the first failure,
// and the messages name the field without an investor's name.
TEST_F(YJSBCheck, TheEnterpriseFailsAtItsFirstFailingRule) {
  using Change = std::function<void(YJSBCheck&, IYJSBQYItem&)>;
  const char16_t* range = u"值超出了范围，允许范围：[0]至[10000000000.00]";
  const WideString assessed =
      u"收入总额必须大于等于定期定额申报的\"累计计税依据合计值\"和\"累计核定计税依据合计值\"取大值";
  // Builds a change that adds an investor whose assessed income is the given amount. The inner
  // lambda keeps just the pointer, so the argument must outlive the table; a string literal does.
  const auto assessedIncome = [](const char16_t* hxzgsre) {
    return [hxzgsre](YJSBCheck& t, IYJSBQYItem&) {
      Held(*t.AddInvestor(), &IYJSBTZZItem::GetYJXXItem)->SetHXZGSRE(Amount(hxzgsre));
    };
  };
  const struct Case {
    const char* what;
    Change change;
    WideString message;  // empty: passes
  } cases[] = {
      {"as made", [](YJSBCheck&, IYJSBQYItem&) {}, u""},
      {"loss made up at a negative profit",
       [](YJSBCheck&, IYJSBQYItem& q) {
         // The smallest made-up loss is enough at a negative profit. The limit is still unknown
         // here, so this rule and not the limit refuses it.
         q.SetLRZE(Amount(u"-1"));
         q.SetYQNDKS(Amount(u"0.01"));
       },
       u"[利润总额]为负数，[弥补以前年度亏损]只能填0。"},
      {"negative profit, nothing made up", [](YJSBCheck&, IYJSBQYItem& q) { q.SetLRZE(Amount(u"-1")); }, u""},
      {"negative income", [](YJSBCheck&, IYJSBQYItem& q) { q.SetSRZE(Amount(u"-1")); }, u"[收入总额]不能小于0。"},
      {"income at the limit", [](YJSBCheck&, IYJSBQYItem& q) { q.SetSRZE(Amount(u"10000000000")); }, u""},
      {"income above the limit", [](YJSBCheck&, IYJSBQYItem& q) { q.SetSRZE(Amount(u"10000000000.01")); },
       u"[收入总额]" + WideString(range)},
      {"negative own export", [](YJSBCheck&, IYJSBQYItem& q) { q.SetZYCKSR(Amount(u"-1")); },
       u"[其中：自营出口收入]不能小于0。"},
      {"own export above the limit", [](YJSBCheck&, IYJSBQYItem& q) { q.SetZYCKSR(Amount(u"10000000000.01")); },
       u"[其中：自营出口收入]" + WideString(range)},
      {"negative agency export", [](YJSBCheck&, IYJSBQYItem& q) { q.SetWTCKSR(Amount(u"-1")); },
       u"[其中：委托出口收入]不能小于0。"},
      {"agency export above the limit", [](YJSBCheck&, IYJSBQYItem& q) { q.SetWTCKSR(Amount(u"10000000000.01")); },
       u"[其中：委托出口收入]" + WideString(range)},
      {"negative agency fees", [](YJSBCheck&, IYJSBQYItem& q) { q.SetCKDLFSR(Amount(u"-1")); },
       u"[其中：出口代理费收入]不能小于0。"},
      {"disposal gains above the limit",
       [](YJSBCheck&, IYJSBQYItem& q) {
         // Both figures are above the limit and the gains' message is expected, which fixes the
         // order: the gains are checked before the upper limit of the agency fees.
         q.SetQYXTZCZSY(Amount(u"10000000000.01"));
         q.SetCKDLFSR(Amount(u"10000000000.01"));
       },
       u"[其中：权益性投资处置收益]不可超过限额100亿元，请修改"},
      {"negative disposal gains and exempt income",
       [](YJSBCheck&, IYJSBQYItem& q) {
         // These two fields have an upper limit but no sign rule, unlike the income and export
         // figures around them.
         q.SetQYXTZCZSY(Amount(u"-1"));
         q.SetMSSR(Amount(u"-1"));
       },
       u""},
      {"agency fees above the limit", [](YJSBCheck&, IYJSBQYItem& q) { q.SetCKDLFSR(Amount(u"10000000000.01")); },
       u"[其中：出口代理费收入]" + WideString(range)},
      {"exempt income above the limit", [](YJSBCheck&, IYJSBQYItem& q) { q.SetMSSR(Amount(u"10000000000.01")); },
       u"[免税收入]" + WideString(range)},
      {"negative separately taxed income", [](YJSBCheck&, IYJSBQYItem& q) { q.SetDDJSSR(Amount(u"-1")); },
       u"[单独计税收入]不能小于0。"},
      {"separately taxed income above the limit",
       [](YJSBCheck&, IYJSBQYItem& q) { q.SetDDJSSR(Amount(u"10000000000.01")); },
       u"[单独计税收入]" + WideString(range)},
      {"agency fees without the attachment", [](YJSBCheck&, IYJSBQYItem& q) { q.SetCKDLFSR(Amount(u"0.01")); },
       u"您当前存在出口代理费收入，但尚未报送《代理出口企业受托出口情况汇总表》，请先报送后再继续申报。"},
      {"agency fees with the attachment",
       [](YJSBCheck&, IYJSBQYItem& q) {
         // The same fee as in the case before. One item in the list is enough to count as the
         // attachment, even with nothing filled in.
         q.SetCKDLFSR(Amount(u"0.01"));
         ComPtr<ISRCKDLItem> item = NewObject<TSRCKDLItem>();
         Held(q, &IYJSBQYItem::GetSRCKDLItems)->Add(item.get());
       },
       u""},
      {"income below the assessed income", assessedIncome(u"200000.5"), assessed + u"200000.5元。"},
      {"income at the assessed income", assessedIncome(u"200000"), u""},
      {"assessed income of a partnership",
       [&](YJSBCheck& t, IYJSBQYItem& q) {
         // With an income of 200000 the assessed 300000 would fail in the baseline. A partnership
         // (QYLX 3) is exempt from the comparison.
         assessedIncome(u"300000")(t, q);
         q.SetQYLX(3);
       },
       u""},
      {"assessed income in a levy mode without it",
       [&](YJSBCheck& t, IYJSBQYItem& q) {
         // Filing mode 4 skips the comparison too; mode 3, used by the failing case above, makes
         // it.
         assessedIncome(u"300000")(t, q);
         q.SetSBFS(4);
       },
       u""},
      {"negative cost", [](YJSBCheck&, IYJSBQYItem& q) { q.SetCBFYZE(Amount(u"-1")); }, u"[成本费用]不能小于0。"},
      {"negative loss make-up", [](YJSBCheck&, IYJSBQYItem& q) { q.SetYQNDKS(Amount(u"-1")); },
       u"[弥补以前年度亏损]不能小于0。"},
      {"loss make-up, no limit known", [](YJSBCheck&, IYJSBQYItem& q) { q.SetYQNDKS(Amount(u"5000")); }, u""},
      {"loss make-up above the limit",
       [](YJSBCheck&, IYJSBQYItem& q) {
         // Zero is a known limit, so one cent is too much. The message names 2023, the year before
         // the period's start in 2024, and shows the limit with two decimals.
         q.SetMBYQNDKSSX(Currency());
         q.SetYQNDKS(Amount(u"0.01"));
       },
       u"[弥补以前年度亏损额]不可超过【2023】年度经营所得申报《弥补以前年度亏损明细表》附表中["
       u"可结转以后年度弥补的亏额合计]"
       u"金额【0.00】元，请修改。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.mgr->FYJSBTZZItems->Clear();
    // A new enterprise for each case, so no figure from an earlier case can trip a rule. The
    // baseline has to be set again, since the fixture's constructor filled the item being
    // replaced.
    ComPtr<IYJSBQYItem> fresh = Held(*w.mgr, &IYJSBManager::NewYJSBQYItem);
    w.mgr->FYJSBQYItem = fresh;
    QY().SetSBFS(3);
    QY().SetSRZE(Amount(u"200000"));
    QY().SetSKSSQQ(u"2024-01-01");
    QY().SetSKSSQZ(u"2024-03-31");
    QY().SetMBYQNDKSSX(Amount(u"-1"));
    c.change(*this, QY());
    // Leaves an empty list, so the entries counted after the check belong to this case.
    w.mgr->FErrorInfo->Clear();
    const int32_t result = w.mgr->CheckYjsbData4Profit();
    if (c.message.empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(ToAnsi(Message()), ToAnsi(c.message));
    }
  }
}

// An unreadable date makes the check fail with an entry that gives the reason; no exception
// reaches the caller.
TEST_F(YJSBCheck, AStartOfPeriodWithoutAYearFailsWithTheReason) {
  QY().SetSKSSQQ(u"20x4-01-01");
  // A known limit of 0 and a made-up loss of 1 lead into the loss limit rule, whose message needs
  // the year before the period's start. That year cannot be worked out from "20x4".
  QY().SetMBYQNDKSSX(Currency());
  QY().SetYQNDKS(Amount(u"1"));
  EXPECT_EQ(w.mgr->CheckYjsbData4Profit(), -1);
  const auto entries = ErrorEntries(*w.mgr);
  ASSERT_EQ(entries.size(), 1u);
  // The kind is kErrException, not the kErrBusiness of a broken rule. Message() expects the
  // latter, so the entry is read directly here.
  EXPECT_EQ(std::get<1>(entries[0]), kErrException);
  EXPECT_EQ(std::get<2>(entries[0]), u"税款所属期起[20x4-01-01]不是有效的日期。");
}

TEST_F(YJSBCheck, TheDeclarationChecksSharesThenTheEnterpriseThenEveryInvestor) {
  // A partnership whose shares exceed the whole fails before anything else.
  QY().SetQYLX(3);
  // A second fault on purpose: the enterprise would fail on this income, yet the shares, 60 + 50 =
  // 110, must be reported first.
  QY().SetSRZE(Amount(u"-1"));
  AddInvestor(u"张三", u"60");
  ComPtr<IYJSBTZZItem> second = AddInvestor(u"李四", u"50");
  EXPECT_EQ(w.mgr->CheckYJSBData(), -1);
  EXPECT_EQ(Message(), u"当前投资者分配比例合计超过100%，请修改分配比例后再申报。");
  // The shares are the declaration's even when another list is checked.
  ComPtr<IYJSBTZZItems> none = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItems);
  // The list passed in is empty, so the 110 % can only come from the manager's own list.
  EXPECT_EQ(w.mgr->CheckYJSBData(none.get()), -1);
  EXPECT_EQ(Message(), u"当前投资者分配比例合计超过100%，请修改分配比例后再申报。");

  // 60 + 40 = 100 is allowed, so the check moves on to the enterprise and meets the negative
  // income.
  second->SetFPBL(Amount(u"40"));
  EXPECT_EQ(w.mgr->CheckYJSBData(), -1);
  EXPECT_EQ(Message(), u"[收入总额]不能小于0。");

  // The second investor fails and the third would: the second's message alone.
  QY().SetSRZE(Amount(u"200000"));
  // Makes room for the third investor: 60 + 20 + 20 = 100 keeps the share rule satisfied.
  second->SetFPBL(Amount(u"20"));
  second->SetQTKC(Amount(u"-1"));
  ComPtr<IYJSBTZZItem> third = AddInvestor(u"王五", u"20");
  third->SetZFGJJ(Amount(u"-1"));
  EXPECT_EQ(w.mgr->CheckYJSBData(), -1);
  EXPECT_EQ(Message(), u"李四 [其他扣除]不能小于0。");

  // Only the given list's investors are checked.
  ComPtr<IYJSBTZZItems> some = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItems);
  // The second investor is still wrong in the manager's list but is not in this one, so the
  // third's message appears instead.
  some->Add(third.get());
  EXPECT_EQ(w.mgr->CheckYJSBData(some.get()), -1);
  EXPECT_EQ(Message(), u"王五 [住房公积金]不能小于0。");

  second->SetQTKC(Currency());
  third->SetZFGJJ(Currency());
  // As in the investor table, a stale entry shows that a passing check leaves the list empty.
  w.mgr->FErrorInfo->AddError(1, u"old");
  EXPECT_EQ(w.mgr->CheckYJSBData(), 0);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());

  // An explicit null is an error with its own message. It does not mean the manager's list, which
  // is what the call without an argument checks.
  EXPECT_EQ(w.mgr->CheckYJSBData(nullptr), -1);
  EXPECT_EQ(Message(), u"未指明要检查的投资者列表。");
}

// A row the host marked deleted (UPDATESTATUS 2) stays in the list until the save removes it,
// and is no investor of the declaration: its share is not counted and its figures are not
// checked, whether the manager's list or a given one is checked.
TEST_F(YJSBCheck, AnInvestorMarkedDeletedIsLeftOutOfTheDeclarationsCheck) {
  // A partnership, so that the share rule applies to the total of the investors.
  QY().SetQYLX(3);
  const struct Case {
    const char* what;
    // The live investors already make up 100 %, so 30 would bring the total to 130. The second
    // case uses 0, which leaves the total at 100 and lets the check reach the row's own figures.
    const char16_t* share;
    bool failingFigure;
  } cases[] = {
      {"its share beyond the live investors' whole", u"30", false},
      {"a figure its own check refuses", u"0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.mgr->FYJSBTZZItems->Clear();
    AddInvestor(u"张三", u"60");
    AddInvestor(u"李四", u"40");
    ComPtr<IYJSBTZZItem> deleted = AddInvestor(u"王五", c.share);
    if (c.failingFigure) deleted->SetQTKC(Amount(u"-1"));
    // Set last, after the figures, so the row differs from a failing live one just by its mark.
    deleted->SetUPDATESTATUS(2);
    EXPECT_EQ(w.mgr->CheckYJSBData(), 0) << ToAnsi(Message());
    // Passing the manager's list explicitly must give the same result as the call without an
    // argument. The text after << is evaluated only if the expectation fails.
    EXPECT_EQ(w.mgr->CheckYJSBData(w.mgr->FYJSBTZZItems.get()), 0) << ToAnsi(Message());

    // Live again, it counts and is checked.
    deleted->SetUPDATESTATUS(1);
    EXPECT_EQ(w.mgr->CheckYJSBData(), -1);
    // Shows that the mark alone kept the row out: the same figures now fail, by the share total of
    // 130 or by the negative deduction.
    EXPECT_EQ(Message(), c.failingFigure ? WideString(u"王五 [其他扣除]不能小于0。")
                                         : WideString(u"当前投资者分配比例合计超过100%，请修改分配比例后再申报。"));
  }
}

}  // namespace
}  // namespace tarnwick
