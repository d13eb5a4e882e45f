// Commercial health insurance: the check of an investor's rows (the code rule, the dates and
// amounts, the code of another person in the table or in the open prepayment or annual
// declaration, the codes twice in the list, the period's total) and the query of a person's payments.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "annual/f_ZEV_SCJY_NDSBImpl.h"
#include "frame/f_ServiceIntf.h"
#include "prepayment/f_ZEV_SCJY_YJSBImpl.h"
#include "rh_Database.h"
#include "rh_HDXX.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "rh_Progress.h"
#include "schedules/f_ZEV_SCJY_JMXXImpl.h"
#include "schedules/f_ZEV_SCJY_SYJKBXImpl.h"
#include "schedules/f_ZEV_SCJY_SYYLBXImpl.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorText;
using TWorld = testing_support::TManagerWorld<TSYJKBXManager>;
using TEntries = std::vector<std::tuple<bool, int32_t, WideString>>;

// Eighteen characters: a four-digit year of 2015 or later, thirteen letters and a closing 1. The
// refusal cases below each break one of these points, and the other codes used here keep the same
// shape.
constexpr const char16_t* kCode = u"2024ABCDEFGHIJKLM1";

// Builds a row that passes the check as it stands, so a test changes just what it is about. The
// monthly 200 and the deduction of 1000 lie under the annual 2400, and two such rows total 2000,
// below the 2400 limit. A bblb of 1 marks a prepayment row, 2 an annual one.
ComPtr<TSYJKBXItem> Row(const WideString& sysbm = kCode, const WideString& nsrid = u"N1", int32_t bblb = 1) {
  ComPtr<TSYJKBXItem> r = NewObject<TSYJKBXItem>();
  r->NSRID = nsrid;
  r->BBLB = bblb;
  r->SKSSQQ = u"2024-01-01";
  r->SKSSQZ = u"2024-12-31";
  r->SYSBM = sysbm;
  r->BDSXRQ = u"2024-01-15";
  r->NDBF = Amount(u"2400");
  r->YDBF = Amount(u"200");
  r->JZBQKCJE = Amount(u"1000");
  return r;
}

// Callers pass ListOf(...).get() straight into the manager: the temporary lives until the end of
// the full expression, so the raw pointer holds for the whole call.
ComPtr<TSYJKBXItems> ListOf(std::initializer_list<ComPtr<TSYJKBXItem>> rows) {
  ComPtr<TSYJKBXItems> list = MakeObject<TSYJKBXItems>();
  for (const auto& r : rows) list->Add(static_cast<ISYJKBXItem*>(r.get()));
  return list;
}

// Compared with the complete error list, this demands exactly one entry, so a check that went on
// and reported a second broken rule would fail the test.
TEntries Refusal(const WideString& message) { return {{false, kErrBusiness, message}}; }

// Row 1 stays valid and row 2 takes the change, so the messages of row rules carry 行2. The message
// for the period's total names no row, as it concerns the list as a whole.
TEST(SYJKBXChecks, TheFirstFailingRuleOfTheFirstFailingRowIsReported) {
  using Change = std::function<void(TSYJKBXItem&)>;
  const struct Case {
    const char* what;
    Change second;            // the change on row 2 of two
    const char16_t* message;  // nullptr: passes
  } cases[] = {
      {"as made", [](TSYJKBXItem&) {}, nullptr},
      {"a code of 2015", [](TSYJKBXItem& r) { r.SYSBM = u"2015ABCDEFGHIJKLM1"; }, nullptr},
      {"no code", [](TSYJKBXItem& r) { r.SYSBM = u""; }, u"【行2】税优识别码不能为空！"},
      {"17 characters", [](TSYJKBXItem& r) { r.SYSBM = u"2024ABCDEFGHIJKL1"; },
       u"【行2】税优识别码:2024ABCDEFGHIJKL1，不符合税优识别码规则，请重新填写！"},
      {"19 characters", [](TSYJKBXItem& r) { r.SYSBM = u"2024ABCDEFGHIJKLMN1"; },
       u"【行2】税优识别码:2024ABCDEFGHIJKLMN1，不符合税优识别码规则，请重新填写！"},
      {"ending in 2", [](TSYJKBXItem& r) { r.SYSBM = u"2024ABCDEFGHIJKLM2"; },
       u"【行2】税优识别码:2024ABCDEFGHIJKLM2，不符合税优识别码规则，请重新填写！"},
      {"no year", [](TSYJKBXItem& r) { r.SYSBM = u"20a5ABCDEFGHIJKLM1"; },
       u"【行2】税优识别码:20a5ABCDEFGHIJKLM1，不符合税优识别码规则，请重新填写！"},
      {"a year before 2015", [](TSYJKBXItem& r) { r.SYSBM = u"2014ABCDEFGHIJKLM1"; },
       u"【行2】税优识别码:2014ABCDEFGHIJKLM1，不符合税优识别码规则，请重新填写！"},
      {"no effective date", [](TSYJKBXItem& r) { r.BDSXRQ = u""; }, u"【行2】保单生效日期不能为空！"},
      {"effective after the period's year", [](TSYJKBXItem& r) { r.BDSXRQ = u"2025-01-01"; },
       u"【行2】保单生效日期不符合规则！"},
      {"effective on the period's last day", [](TSYJKBXItem& r) { r.BDSXRQ = u"2024-12-31"; }, nullptr},
      {"no annual premium", [](TSYJKBXItem& r) { r.NDBF = Currency(); }, u"【行2】年度保费不能小于等于0！"},
      {"annual premium too large", [](TSYJKBXItem& r) { r.NDBF = Amount(u"10000000000000"); },
       u"【行2】年度保费超过最大范围！"},
      {"no monthly premium", [](TSYJKBXItem& r) { r.YDBF = Amount(u"-1"); }, u"【行2】月度保费不能小于等于0！"},
      {"monthly premium too large",
       [](TSYJKBXItem& r) {
         // The annual premium is raised to just under the limit, otherwise its own rule would
         // answer first. The monthly premium now breaks two rules, being at the limit and above
         // the annual premium, and the expected message fixes that the range is tested before the
         // comparison.
         r.NDBF = Amount(u"9999999999999.9999");
         r.YDBF = Amount(u"10000000000000");
       },
       u"【行2】月度保费超过最大范围！"},
      {"monthly above the annual premium", [](TSYJKBXItem& r) { r.YDBF = Amount(u"2400.01"); },
       u"【行2】月度保费不能大于年度保费，请修改。"},
      {"monthly equal to the annual premium, deduction equal to it",
       [](TSYJKBXItem& r) {
         // Both bounds are met exactly: monthly 2400 against annual 2400, and 1000 from row 1 plus
         // 1400 here gives a total of 2400. Equality passes in both rules.
         r.YDBF = Amount(u"2400");
         r.JZBQKCJE = Amount(u"1400");
       },
       nullptr},
      {"no deduction", [](TSYJKBXItem& r) { r.JZBQKCJE = Currency(); }, u"【行2】本期扣除金额不能小于等于0！"},
      {"deduction too large",
       [](TSYJKBXItem& r) {
         // Same arrangement as for the monthly premium: the annual premium stays inside its range,
         // so the deduction's range rule is the first to fail, ahead of the comparison with the
         // annual premium.
         r.NDBF = Amount(u"9999999999999.9999");
         r.JZBQKCJE = Amount(u"10000000000000");
       },
       u"【行2】本期扣除金额超过最大范围！"},
      {"deduction above the annual premium",
       [](TSYJKBXItem& r) {
         // 500 still covers the monthly premium of 200, so that rule passes, and the total of
         // 1500.01 is under 2400. What remains is a deduction one cent above the annual premium.
         r.NDBF = Amount(u"500");
         r.JZBQKCJE = Amount(u"500.01");
       },
       u"【行2】本期扣除金额超过年度保费, 无法保存。"},
      {"the first row's code again, in other letter case", [](TSYJKBXItem& r) { r.SYSBM = u"2024abcdefghijklm1"; },
       u"【行2】税优识别码[2024abcdefghijklm1]已存在，不允许重复添加。"},
      {"a total of 2400", [](TSYJKBXItem& r) { r.JZBQKCJE = Amount(u"1400"); }, nullptr},
      {"a total above 2400", [](TSYJKBXItem& r) { r.JZBQKCJE = Amount(u"1400.01"); },
       u"本期扣除金额合计不能超过上限2400.00。"},
      {"a failing rule before the total",
       [](TSYJKBXItem& r) {
         // With row 1 the total would be 2400.01, over the limit, yet the missing date is the sole
         // error expected: row rules come before the total.
         r.JZBQKCJE = Amount(u"1400.01");
         r.BDSXRQ = u"";
       },
       u"【行2】保单生效日期不能为空！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so no error entry carries over from the case before.
    TWorld w;
    // The rows are of report kind 1, whose codes are compared with the open prepayment declaration
    // held by this service.
    RegisterService<IYJSBManager, TYJSBManager>();
    // A code different from row 1's, since repeating it would trip the duplicate rule. That rule
    // ignores letter case, as the case with lower-case letters shows.
    ComPtr<TSYJKBXItem> second = Row(u"2023ABCDEFGHIJKLM1");
    c.second(*second);
    EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row(), second}).get()), c.message ? -1 : 0);
    EXPECT_EQ(ErrorEntries(*w.mgr), c.message ? Refusal(c.message) : TEntries{});
    // Registration goes beyond the local world, so it is undone before w is destroyed. The checks
    // above are EXPECT, not ASSERT, so a failure still reaches this line.
    UnregisterService<IYJSBManager>();
  }
}

// Sets up the two places where another person's code can be found: the stored table, filled
// through w.mgr, and the open declarations, filled through the registered managers.
class SYJKBXCodeOwners : public ::testing::Test {
 protected:
  // The member w is built before this body runs and destroyed after the destructor's body, so the
  // services are registered and removed while the world exists.
  SYJKBXCodeOwners() {
    RegisterService<IJMSXManager, TJMSXManager>();
    RegisterService<ISYJKBXManager, TSYJKBXManager>();
    RegisterService<ISYYLBXManager, TSYYLBXManager>();
    RegisterService<IYJSBManager, TYJSBManager>();
    RegisterService<INDSBManager, TNDSBManager>();
  }
  ~SYJKBXCodeOwners() override {
    UnregisterService<INDSBManager>();
    UnregisterService<IYJSBManager>();
    UnregisterService<ISYYLBXManager>();
    UnregisterService<ISYJKBXManager>();
    UnregisterService<IJMSXManager>();
  }

  // An investor of the open prepayment declaration with one insurance row of the code.
  void DeclareInvestor(const WideString& nsrid, const WideString& name, const WideString& code) {
    Declare(GetYJSBManager(), &IYJSBManager::NewYJSBTZZItem, &IYJSBManager::GetYJSBTZZItems, nsrid, name, code, 1);
  }
  // The same in the open annual declaration.
  void DeclareAnnualInvestor(const WideString& nsrid, const WideString& name, const WideString& code) {
    Declare(GetNDSBManager(), &INDSBManager::NewNDSBTZZItem, &INDSBManager::GetNDSBTZZItems, nsrid, name, code, 2);
  }

  // The investor is given its assessment record here: a declaration loaded from the tables has
  // none until it is matched with the assessment information.
  template <class IManager, class IInvestor, class IInvestors>
  static void Declare(const ComPtr<IManager>& service, void (IManager::*make)(IInvestor**),
                      void (IManager::*held)(IInvestors**), const WideString& nsrid, const WideString& name,
                      const WideString& code, int32_t bblb) {
    // A failed ASSERT leaves this function alone; the calling test carries on, so its later
    // expectations may fail as a consequence.
    ASSERT_TRUE(service);
    ComPtr<IInvestor> investor;
    (service.get()->*make)(investor.put());
    ASSERT_TRUE(investor);
    investor->SetNSRID(nsrid);
    // This record is the one place the name goes in, and the refusal message quotes it as the
    // holder of the code.
    investor->SetHDXXTZZItem(
        MakeObject<refhost::THDXXTZZItem>(refhost::THDXXTZZData{nsrid, name, u"201", nsrid, Amount(u"100")}).get());
    // The list handed out must be the investor's own, as the row added to it is what the check
    // later finds.
    ComPtr<ISYJKBXItems> rows;
    investor->GetSYJKBXItems(rows.put());
    rows->Add(static_cast<ISYJKBXItem*>(Row(code, nsrid, bblb).get()));
    ComPtr<IInvestors> investors;
    (service.get()->*held)(investors.put());
    // Adds to the investors already held, so repeated calls build up a declaration of several
    // people.
    investors->Add(investor.get());
  }

  TWorld w;
};

TEST_F(SYJKBXCodeOwners, ACodeStoredForAnotherPersonIsRefusedWithThatPersonsName) {
  // Stored with report kind 2 while the checked rows are of kind 1: the search of the table
  // crosses report kinds, unlike the comparison with the open declarations.
  ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(kCode, u"N2", 2)}).get()), 0);
  // The same person's own rows and a person the register does not know name nobody.
  EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row(kCode, u"N2")}).get()), 0);
  EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row()}).get()), 0);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());

  // Once the register can name N2, the row of N1 that passed above is refused. The unused code
  // placed before it shows that the message carries the row's own position, 2.
  w.host.TaxNsr().Add(u"N2", u"李四", u"201", u"110101199001011235", u"1002");
  EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row(u"2023ABCDEFGHIJKLM1"), Row()}).get()), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr), Refusal(u"【行2】税优识别码[2024ABCDEFGHIJKLM1]已经被 [李四] 使用，请检查。"));
}

// When the lookup fails the check refuses the row instead of taking the code as free. Two entries
// are expected in order: the database error, then the business message naming the row and the
// code.
TEST_F(SYJKBXCodeOwners, ATableThatCannotBeReadFailsTheCheck) {
  w.db->FailStatement(1);
  EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row()}).get()), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr),
            (TEntries{{false, 1000002, u"执行数据库操作失败，请联系主管税务机关。"},
                      {false, kErrBusiness,
                       u"【行1】无法确认税优识别码[2024ABCDEFGHIJKLM1]是否已被他人使用，请稍后重试。"}}));
}

TEST_F(SYJKBXCodeOwners, ACodeOfAnotherInvestorOfTheOpenPrepaymentDeclarationIsRefused) {
  DeclareInvestor(u"N1", u"张三", kCode);  // the person's own row
  EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row()}).get()), 0);

  // N1's own entry remains in the declaration, so the search has to go past the person's own match
  // to reach N3.
  DeclareInvestor(u"N3", u"王五", kCode);
  EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row()}).get()), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr), Refusal(u"【行1】税优识别码[2024ABCDEFGHIJKLM1]已经被 [王五] 使用，请检查。"));

  // Compared exactly: the same letters in another case are another code.
  w.mgr->FErrorInfo->Clear();
  EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row(u"2024abcdefghijklm1")}).get()), 0);
  // A row of the annual declaration is not compared with the prepayment one.
  EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row(kCode, u"N1", 2)}).get()), 0);
}

// Nothing is saved to the table here, so a refusal can come from an open declaration alone. Each
// foreign code is tried with both kinds: kAnnual fails for 2 and passes for 1, kPrepaid the
// reverse.
TEST_F(SYJKBXCodeOwners, EachReportKindIsComparedWithItsOwnOpenDeclaration) {
  constexpr const char16_t* kPrepaid = u"2023PREPAIDCODEXX1";
  constexpr const char16_t* kAnnual = u"2023ANNUALCODEXXX1";
  DeclareAnnualInvestor(u"N1", u"张三", kCode);  // the person's own row
  DeclareAnnualInvestor(u"N4", u"赵六", kAnnual);
  DeclareInvestor(u"N3", u"王五", kPrepaid);  // held by the prepayment service only, not stored
  const struct Case {
    const char16_t* code;
    int32_t bblb;
    const char16_t* message;  // nullptr: passes
  } cases[] = {
      {kCode, 2, nullptr},
      {kAnnual, 2, u"【行1】税优识别码[2023ANNUALCODEXXX1]已经被 [赵六] 使用，请检查。"},
      {kAnnual, 1, nullptr},
      {kPrepaid, 2, nullptr},
      {kPrepaid, 1, u"【行1】税优识别码[2023PREPAIDCODEXX1]已经被 [王五] 使用，请检查。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToAnsi(c.code) + " of report kind " + std::to_string(c.bblb));
    // The cases share one manager, and an entry left from an earlier refusal would spoil the exact
    // comparison below.
    w.mgr->FErrorInfo->Clear();
    EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row(c.code, u"N1", c.bblb)}).get()), c.message ? -1 : 0);
    EXPECT_EQ(ErrorEntries(*w.mgr), c.message ? Refusal(c.message) : TEntries{});
  }
}

// Three outcomes in turn: an answer handed out, a reply holding no payments, and a failed
// connection. Both failures return -1 and leave the out pointer empty, even though it held the
// first answer before.
TEST(SYJKBXPayments, TheRemoteAnswerIsHandedOutOrTheFailureSaysWhy) {
  TWorld w;
  w.net->LoadFixture(TW_SOURCE_DIR "/tests/fixtures/net/nr032_jfqk.json");
  ComPtr<refhost::TRecordingProgressView> progress = MakeObject<refhost::TRecordingProgressView>();

  ComPtr<ISuperObject> data;
  EXPECT_EQ(w.mgr->DownloadJFQK(u"10001", u"2024", data.put(), progress.get()), 0);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->AsJSon(),
            u"{\"jfqk\":[{\"sysbm\":\"2024ABCDEFGHIJKLM1\",\"jfje\":\"2400.00\",\"jfyf\":\"202401\"}]}");
  // Fatal on purpose, because the next lines index the first request.
  ASSERT_EQ(w.net->Requests().size(), 1u);
  EXPECT_EQ(w.net->Requests()[0].Code, u"NR032");
  EXPECT_EQ(w.net->Requests()[0].Body, u"{\"zrrdah\":\"10001\",\"ssnf\":\"2024\"}");
  // The progress view must not be left showing once the call returns. The later calls pass
  // nullptr, so a caller may do without one.
  EXPECT_FALSE(progress->Shown());
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());

  // A reply without payments is no answer.
  EXPECT_EQ(w.mgr->DownloadJFQK(u"10002", u"2024", data.put(), nullptr), -1);
  EXPECT_FALSE(data);
  EXPECT_EQ(ErrorEntries(*w.mgr), Refusal(u"未获取到商业健康保险缴费情况，请稍后重试。"));

  // Cleared so that the text found below can come from this third call alone.
  w.mgr->FErrorInfo->Clear();
  EXPECT_EQ(w.mgr->DownloadJFQK(u"10003", u"2024", data.put(), nullptr), -1);
  EXPECT_FALSE(data);
  // Looks for the connection timeout wording within the error text, leaving the rest of the
  // message open.
  EXPECT_NE(ErrorText(w.mgr->FErrorInfo.get()).find(u"连接超时"), WideString::npos);
}

}  // namespace
}  // namespace tarnwick
