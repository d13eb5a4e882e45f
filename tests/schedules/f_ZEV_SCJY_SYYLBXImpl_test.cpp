// Tax-deferred pension insurance rows: the check against the field rules and the deduction
// cap, and the service's storage in the host's database.
#include "schedules/f_ZEV_SCJY_SYYLBXImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "schedules/f_ZEV_SCJY_TaxCommonImpl.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TDatabase;
using refhost::TKjywrInfo;
using refhost::TRefHost;
using testing_support::ErrorText;
using testing_support::LogLines;
using testing_support::PropNames;
using testing_support::TableColumns;

constexpr int32_t kAgent = 1001;
const WideString kQ = u"2023-01-01";

Currency Yuan(double v) { return Currency::FromDouble(v); }

class TWorld {
 public:
  TWorld() {
    host.GlobalAccess().SetDBMechanism(db.get());
    host.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(kAgent).get());
    mgr = NewObject<TSYYLBXManager>();
  }

  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  TRefHost host;
  ComPtr<TSYYLBXManager> mgr;
};

// A row that passes every field rule.
ComPtr<TSYYLBXItem> Row(const WideString& account = u"ZH001", const WideString& code = u"0123") {
  ComPtr<TSYYLBXItem> r = NewObject<TSYYLBXItem>();
  r->NSRID = u"N1";
  r->BBLB = 1;
  r->SKSSQQ = kQ;
  r->SKSSQZ = u"2023-06-30";
  r->SYYLZHBH = account;
  r->BSJYM = code;
  r->SBKCYF_Q = u"202301";
  r->SBKCYF_Z = u"202306";
  r->NDBF = Yuan(5000);
  r->YDBF = Yuan(400);
  r->BQKCJE = Yuan(1000);
  return r;
}

ComPtr<TSYYLBXItems> ListOf(const std::vector<ComPtr<TSYYLBXItem>>& rows) {
  ComPtr<TSYYLBXItems> list = MakeObject<TSYYLBXItems>();
  for (const auto& r : rows) list->Add(static_cast<ISYYLBXItem*>(r.get()));
  return list;
}

TEST(SYYLBXItem, PublishedPropertiesAreTheTableColumnsBesideTheAgentKey) {
  TWorld w;
  const std::vector<WideString> columns = TableColumns(*w.db, "ZEV_SCJY_SYYLBXMXB");
  ASSERT_FALSE(columns.empty());
  std::vector<WideString> names = PropNames(*NewObject<TSYYLBXItem>()->AsBusinessObject());
  names.push_back(u"KJYWRID");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, columns);
}

// ---- The check ----

using TChange = std::function<void(TSYYLBXItem&)>;

struct TCheckCase {
  const char* what;
  std::vector<TChange> rows;  // one row per change, each from Row()
  const char16_t* skssqz;
  double income, rate;        // the base of the cap is income × rate / 100
  const char16_t* message;    // nullptr: passes
};

const TChange kAsIs = [](TSYYLBXItem&) {};
TChange Deduct(double bqkcje, double ndbf = 5000) {
  return [=](TSYYLBXItem& r) {
    r.BQKCJE = Yuan(bqkcje);
    r.NDBF = Yuan(ndbf);
  };
}
TChange Annual(double bqkcje, double ndbf) {
  return [=](TSYYLBXItem& r) {
    r.BBLB = 2;
    r.BQKCJE = Yuan(bqkcje);
    r.NDBF = Yuan(ndbf);
  };
}
TChange Other(const char16_t* account, const char16_t* code) {
  return [=](TSYYLBXItem& r) {
    r.SYYLZHBH = account;
    r.BSJYM = code;
  };
}

TEST(SYYLBXCheck, FieldRulesRepeatedAccountsAndTheCap) {
  const TCheckCase cases[] = {
      // Field rules, the first failing one reported with its row.
      {"no account", {[](TSYYLBXItem& r) { r.SYYLZHBH.clear(); }}, u"2023-06-30", 100000, 50,
       u"【行1】【税延养老账户编号】不能为空。"},
      {"no first month", {[](TSYYLBXItem& r) { r.SBKCYF_Q.clear(); }}, u"2023-06-30", 100000, 50,
       u"【行1】【申报扣除月份】不能为空。"},
      {"no last month", {[](TSYYLBXItem& r) { r.SBKCYF_Z.clear(); }}, u"2023-06-30", 100000, 50,
       u"【行1】【申报扣除月份】不能为空。"},
      {"month 00 passes", {[](TSYYLBXItem& r) { r.SBKCYF_Q = u"201800"; }}, u"2023-06-30", 100000, 50, nullptr},
      {"first after last", {[](TSYYLBXItem& r) { r.SBKCYF_Q = u"202306"; r.SBKCYF_Z = u"202305"; }}, u"2023-06-30",
       100000, 50, u"【行1】申报扣除月份起不能大于申报扣除月份止。"},
      {"no code", {[](TSYYLBXItem& r) { r.BSJYM.clear(); }}, u"2023-06-30", 100000, 50, u"【行1】【报税校验码】不能为空。"},
      {"code with a letter", {[](TSYYLBXItem& r) { r.BSJYM = u"12a4"; }}, u"2023-06-30", 100000, 50,
       u"【行1】【报税校验码】必须为四位数字。"},
      {"code of three", {[](TSYYLBXItem& r) { r.BSJYM = u"123"; }}, u"2023-06-30", 100000, 50,
       u"【行1】【报税校验码】必须为四位数字。"},
      {"no premium", {[](TSYYLBXItem& r) { r.NDBF = Currency(); }}, u"2023-06-30", 100000, 50,
       u"【行1】【年度保费】不能为空。"},
      {"negative premium", {[](TSYYLBXItem& r) { r.NDBF = Yuan(-100); r.YDBF = Yuan(-200); }}, u"2023-06-30", 100000,
       50, u"【行1】【年度保费】不能小于0。"},
      {"negative monthly premium", {[](TSYYLBXItem& r) { r.YDBF = Yuan(-0.01); }}, u"2023-06-30", 100000, 50,
       u"【行1】【月度保费】不能小于0。"},
      {"monthly above annual", {[](TSYYLBXItem& r) { r.YDBF = Yuan(5000.01); }}, u"2023-06-30", 100000, 50,
       u"【行1】【月度保费】不能大于【年度保费】。"},
      {"monthly equal to annual", {[](TSYYLBXItem& r) { r.YDBF = Yuan(5000); }}, u"2023-06-30", 100000, 50, nullptr},
      {"no deduction", {[](TSYYLBXItem& r) { r.BQKCJE = Currency(); }}, u"2023-06-30", 100000, 50,
       u"【行1】【本期扣除金额】不能为空。"},
      // A negative deduction would lower the total to the cap and hide the row above it.
      {"a row over the cap", {Deduct(4000)}, u"2023-06-30", 100000, 50,
       u"税延养老保险扣除上限为3000.00，您填写的值已超上限，请注意。"},
      {"the same row with a negative one beside it", {Deduct(4000), [](TSYYLBXItem& r) { r.SYYLZHBH = u"ZH002"; r.BQKCJE = Yuan(-1000); }},
       u"2023-06-30", 100000, 50, u"【行2】【本期扣除金额】不能小于0。"},
      // Repeated accounts.
      {"same account and code", {kAsIs, kAsIs}, u"2023-06-30", 100000, 50,
       u"【行2】税延养老账户编号/报税校验码【ZH001,0123】已存在，请勿重复添加。"},
      {"same account, letter case aside", {kAsIs, Other(u"zh001", u"0123")}, u"2023-06-30", 100000, 50,
       u"【行2】税延养老账户编号/报税校验码【zh001,0123】已存在，请勿重复添加。"},
      {"same account, other code", {kAsIs, Other(u"ZH001", u"0124")}, u"2023-06-30", 100000, 50, nullptr},
      // The cap: 6 % of the base against 1000 a month, 12000 for an annual declaration from
      // 2022, then no more than the premiums.
      {"6 % of 50000 is the cap", {Deduct(3000)}, u"2023-06-30", 100000, 50, nullptr},
      {"a cent over 6 %", {Deduct(3000.01)}, u"2023-06-30", 100000, 50,
       u"税延养老保险扣除上限为3000.00，您填写的值已超上限，请注意。"},
      {"1000 a month", {Deduct(1000)}, u"2023-01-31", 100000, 100, nullptr},
      {"a cent over 1000 a month", {Deduct(1000.01)}, u"2023-01-31", 100000, 100,
       u"税延养老保险扣除上限为1000.00，您填写的值已超上限，请注意。"},
      {"6 % rounded to cents", {Deduct(2000)}, u"2023-06-30", 33333.33, 100, nullptr},
      {"annual from 2022 limited by the premium", {Annual(5000, 5000)}, u"2023-12-31", 100000, 50, nullptr},
      {"a cent over the premium", {Annual(5000.01, 5000)}, u"2023-12-31", 100000, 50,
       u"税延养老保险扣除上限为5000.00，您填写的值已超上限，请注意。"},
      {"annual 2022 above 6 %", {Annual(12000, 20000)}, u"2022-12-31", 100000, 50, nullptr},
      {"annual 2022 a cent over 12000", {Annual(12000.01, 20000)}, u"2022-12-31", 100000, 50,
       u"税延养老保险扣除上限为12000.00，您填写的值已超上限，请注意。"},
      {"annual before 2022: 12000 is below 6 % of 500000", {Annual(12000, 20000)}, u"2021-12-31", 1000000, 50,
       nullptr},
      {"annual before 2022 a cent over", {Annual(12000.01, 20000)}, u"2021-12-31", 1000000, 50,
       u"税延养老保险扣除上限为12000.00，您填写的值已超上限，请注意。"},
      {"annual before 2022 by the month", {Annual(1001, 20000)}, u"2021-01-31", 1000000, 50,
       u"税延养老保险扣除上限为1000.00，您填写的值已超上限，请注意。"},
      {"only the first row's kind counts: prepayment first",
       {Deduct(3000.01, 5000), [](TSYYLBXItem& r) { r.BBLB = 2; r.SYYLZHBH = u"ZH002"; r.BQKCJE = Yuan(0.01); }},
       u"2023-12-31", 100000, 50, u"税延养老保险扣除上限为3000.00，您填写的值已超上限，请注意。"},
      {"only the first row's kind counts: annual first",
       {Annual(6000, 5000), [](TSYYLBXItem& r) { r.SYYLZHBH = u"ZH002"; r.BQKCJE = Yuan(0.01); }}, u"2023-12-31",
       100000, 50, nullptr},
      {"no rows", {}, u"no date", 0, 0, nullptr},
  };
  for (const TCheckCase& c : cases) {
    TWorld w;
    std::vector<ComPtr<TSYYLBXItem>> rows;
    for (const TChange& change : c.rows) {
      rows.push_back(Row());
      change(*rows.back());
    }
    w.mgr->FErrorInfo->AddError(1, u"stale");
    const int32_t result = w.mgr->CheckSYYLBX(kQ, c.skssqz, Yuan(c.income), Yuan(c.rate), ListOf(rows).get());
    EXPECT_EQ(result, c.message ? -1 : 0) << c.what;
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), c.message ? c.message : u"") << c.what;
  }
}

TEST(SYYLBXCheck, AMonthAbove12AndTheBadFormatsNameTheirRule) {
  const struct {
    std::function<void(TSYYLBXItem&)> change;
    const char16_t* message;
  } cases[] = {
      {[](TSYYLBXItem& r) { r.SBKCYF_Q = u"20231"; }, u"申报扣除月份格式不正确，请填写格式如：201801"},
      {[](TSYYLBXItem& r) { r.SBKCYF_Q = u"201813"; }, u"申报扣除月份格式不正确，请填写格式如：201801，月份不能超过12"},
      {[](TSYYLBXItem& r) { r.SBKCYF_Z = u"2023061"; }, u"申报扣除月份格式不正确，请填写格式如：201801"},
      {[](TSYYLBXItem& r) { r.SBKCYF_Z = u"202313"; }, u"申报扣除月份格式不正确，请填写格式如：201801，月份不能超过12"},
  };
  for (const auto& c : cases) {
    TWorld w;
    ComPtr<TSYYLBXItem> second = Row(u"ZH002");
    c.change(*second);
    EXPECT_EQ(w.mgr->CheckSYYLBX(kQ, u"2023-06-30", Yuan(100000), Yuan(50), ListOf({Row(), second}).get()), -1);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), WideString(u"【行2】") + c.message);
  }
}

TEST(SYYLBXCheck, APeriodEndThatIsNoDateFailsNamingIt) {
  TWorld w;
  EXPECT_EQ(w.mgr->CheckSYYLBX(kQ, u"2023-13-45", Yuan(100000), Yuan(50), ListOf({Row()}).get()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()),
            u"税款所属期止[2023-13-45]不是有效的日期，无法计算税延养老保险扣除上限。");
}

// ---- Storage ----

ComPtr<ISYYLBXItems> Load(TSYYLBXManager& mgr, int32_t bblb = 1) {
  ComPtr<ISYYLBXItems> list;
  EXPECT_EQ(mgr.LoadSYYLBXItems(kQ, u"2023-06-30", bblb, list.put()), 0);
  return list;
}

TEST(SYYLBXStorage, SaveThenLoadGivesEqualRows) {
  TWorld w;
  ComPtr<TSYYLBXItem> a = Row(u"ZH'001", u"0007"), b = Row(u"ZH002");
  b->NSRID = u"N'2";
  a->BQKCJE = Currency::FromRaw(12345678);  // 1234.5678, stored as 1234.57
  ComPtr<TSYYLBXItems> saved = ListOf({a, b});
  ASSERT_EQ(w.mgr->SaveSYYLBX(saved.get()), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  ComPtr<ISYYLBXItems> back = Load(*w.mgr);
  ASSERT_EQ(back->GetCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    ComPtr<ISYYLBXItem> loaded;
    back->GetItem(i, loaded.put());
    WideString account;
    loaded->GetSYYLZHBH(account);
    const ComPtr<TSYYLBXItem>& original = account == u"ZH'001" ? a : b;
    EXPECT_TRUE(SamePropTexts(*loaded, original->AsBusinessObject())) << ToAnsi(account);
  }
  const WideString& insert = w.db->StatementLog()[0];
  EXPECT_NE(insert.find(u"'0007', '202301', '202306',          5000.00,"), WideString::npos)
      << "months and codes quoted, amounts with two decimals: " << ToAnsi(insert);
  EXPECT_EQ(MakeObject<TSYYLBXItems>()->SumBQKCJE(), Currency());
  EXPECT_EQ(saved->SumBQKCJE(), Currency::FromRaw(22345678));
}

TEST(SYYLBXStorage, AFailedInsertLeavesTheTableAsItWas) {
  TWorld w;
  ASSERT_EQ(w.mgr->SaveSYYLBX(ListOf({Row(u"OLD")}).get()), 0);
  const std::string before = w.db->DumpFile();
  w.db->FailStatement(3);
  EXPECT_EQ(w.mgr->SaveSYYLBX(ListOf({Row(u"A"), Row(u"B"), Row(u"C")}).get()), -1);
  EXPECT_EQ(w.db->DumpFile(), before);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"保存税延养老保险失败。");

  w.mgr->FErrorInfo->Clear();
  w.db->FailStatement(1);
  EXPECT_EQ(w.mgr->DeleteSYYLBX(kQ, u"2023-06-30", 1, u"N1"), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"删除税延养老保险失败。");
  for (const WideString& line : LogLines(w.host.Debugger()))
    EXPECT_EQ(line.find(u"'N1'"), WideString::npos) << ToAnsi(line);
  ASSERT_EQ(w.mgr->DeleteSYYLBX(kQ, u"2023-06-30", 1, u"N1"), 0);
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 0);
}

TEST(SYYLBXStorage, AnEmptyListInsideAnEnclosingTransactionKeepsTheEnclosingWork) {
  TWorld w;
  w.db->BeginTrans();
  ASSERT_EQ(w.mgr->SaveSYYLBX(ListOf({Row(u"A"), Row(u"B")}).get()), 0);
  EXPECT_EQ(w.mgr->SaveSYYLBX(MakeObject<TSYYLBXItems>().get()), 0);
  EXPECT_EQ(w.db->TransactionDepth(), 1);
  w.db->Commit();
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 2);
}

// The caller deletes a person's rows and then saves the person's list: each row goes under the
// key deleted by, whatever key it carries, so the next load finds it and the next delete
// removes it. Without a delete before it a row goes under its own key, and one without a
// person, period or report kind fails rather than land where nothing looks.
TEST(SYYLBXStorage, RowsAreSavedUnderTheKeyTheyWereDeletedBy) {
  TWorld w;
  ComPtr<TSYYLBXItem> bare = Row(u"BARE");
  bare->NSRID.clear();
  bare->BBLB = 0;
  bare->SKSSQQ.clear();
  bare->SKSSQZ.clear();
  ComPtr<TSYYLBXItem> other = Row(u"OTHER");
  other->NSRID = u"N2";
  other->BBLB = 2;
  ComPtr<TSYYLBXItems> list = ListOf({bare, other});

  EXPECT_EQ(w.mgr->SaveSYYLBX(list.get()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"保存税延养老保险失败：第1行未指明纳税人、所属期或报表类别。");
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 0);

  ASSERT_EQ(w.mgr->DeleteSYYLBX(kQ, u"2023-06-30", 1, u"N1"), 0);
  ASSERT_EQ(w.mgr->SaveSYYLBX(list.get()), 0);
  ComPtr<ISYYLBXItems> back = Load(*w.mgr);
  ASSERT_EQ(back->GetCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    ComPtr<ISYYLBXItem> row;
    back->GetItem(i, row.put());
    EXPECT_EQ(testing_support::PropText(*row, u"NSRID"), u"N1") << i;
    EXPECT_EQ(row->GetBBLB(), 1) << i;
  }
  ASSERT_EQ(w.mgr->DeleteSYYLBX(kQ, u"2023-06-30", 1, u"N1"), 0);
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 0);
  EXPECT_EQ(w.mgr->SaveSYYLBX(MakeObject<TSYYLBXItems>().get()), 0);
  EXPECT_EQ(w.mgr->SaveSYYLBX(list.get()), -1) << "the key served one save";
}

}  // namespace
}  // namespace tarnwick
