// Tax-deferred pension insurance rows: the check against the field rules and the deduction
// cap, and the service's storage in the host's database.
#include "schedules/f_ZEV_SCJY_SYYLBXImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "rh_Database.h"
#include "rh_Host.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using testing_support::Amount;
using testing_support::ErrorText;
using testing_support::ExpectSameProps;
using testing_support::FillEveryProperty;
using testing_support::LogLines;
using testing_support::PropNames;
using testing_support::PropText;
using testing_support::TableColumns;
using TWorld = testing_support::TManagerWorld<TSYYLBXManager>;

// Row() and Load() share this period, which is why rows saved from Row() come back from a plain
// Load(). The end month also matters to the cap: June allows 6 × 1000 = 6000.
const WideString kQ = u"2023-01-01";
const WideString kZ = u"2023-06-30";

// A row that passes every field rule.
ComPtr<TSYYLBXItem> Row(const WideString& account = u"ZH001", const WideString& code = u"0123") {
  ComPtr<TSYYLBXItem> r = NewObject<TSYYLBXItem>();
  r->NSRID = u"N1";
  r->BBLB = 1;
  r->SKSSQQ = kQ;
  r->SKSSQZ = kZ;
  r->SYYLZHBH = account;
  r->BSJYM = code;
  r->SBKCYF_Q = u"202301";
  r->SBKCYF_Z = u"202306";
  // The amounts keep clear of each other's rules: 400 a month lies below 5000 a year, and two
  // unchanged rows deduct 2000 together, under the 3000 that TCheckCase's default income and rate
  // allow. A test that breaks one rule therefore sees only that rule's message.
  r->NDBF = Amount(u"5000");
  r->YDBF = Amount(u"400");
  r->BQKCJE = Amount(u"1000");
  return r;
}

ComPtr<TSYYLBXItems> ListOf(const std::vector<ComPtr<TSYYLBXItem>>& rows) {
  ComPtr<TSYYLBXItems> list = MakeObject<TSYYLBXItems>();
  // Rows go in by vector order, so index 0 is the row the messages call 【行1】.
  for (const auto& r : rows) list->Add(static_cast<ISYYLBXItem*>(r.get()));
  return list;
}

// Ties the item's published properties to the table in both directions: a property without a
// column, or a column without a property, makes the two lists differ.
TEST(SYYLBXItem, PublishedPropertiesAreTheTableColumnsBesideTheAgentKey) {
  TWorld w;
  const std::vector<WideString> columns = TableColumns(*w.db, "ZEV_SCJY_SYYLBXMXB");
  ASSERT_FALSE(columns.empty());
  std::vector<WideString> names = PropNames(*NewObject<TSYYLBXItem>()->AsBusinessObject());
  // KJYWRID is the one column the item does not publish. It has to be added before the sort,
  // because the vectors are compared element by element.
  names.push_back(u"KJYWRID");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, columns);
}

// ---- The check ----

using TChange = std::function<void(TSYYLBXItem&)>;

// One run of the check. Cases use designated initializers, which must follow the order of
// declaration here, and a field left out keeps its default. The defaults give a base of 100000 ×
// 50 / 100 = 50000 and so a cap of 6 % = 3000, lower than the 6000 that six months allow.
struct TCheckCase {
  const char* what;
  std::vector<TChange> rows;  // one row per change, each from Row()
  const char16_t* skssqz = u"2023-06-30";
  const char16_t* income = u"100000";  // the base of the cap is income × rate / 100
  const char16_t* rate = u"50";
  const char16_t* message = nullptr;  // nullptr: passes
};

// Used twice in one case it yields two identical rows, the plainest repeat.
const TChange kAsIs = [](TSYYLBXItem&) {};
// The premium defaults to 5000, above the default cap of 3000, so the premium is not what limits
// these cases. The closure keeps only the pointers, which stay valid because the callers pass
// string literals.
TChange Deduct(const char16_t* bqkcje, const char16_t* ndbf = u"5000") {
  return [=](TSYYLBXItem& r) {
    r.BQKCJE = Amount(bqkcje);
    r.NDBF = Amount(ndbf);
  };
}
// Report kind 2 is what makes the check apply the annual rules. The monthly premium stays at
// Row()'s 400, so `ndbf` must not be lower than that, or the field rules fail before the cap is
// reached.
TChange Annual(const char16_t* bqkcje, const char16_t* ndbf) {
  return [=](TSYYLBXItem& r) {
    r.BBLB = 2;
    r.BQKCJE = Amount(bqkcje);
    r.NDBF = Amount(ndbf);
  };
}
// Another account (so that the row is no repeat) deducting `bqkcje`, of report kind `bblb`.
TChange Beside(const char16_t* bqkcje, int32_t bblb = 1) {
  // The premium of 5000 from Row() stays and counts toward the premiums of the whole list: after
  // Annual(6000, 5000) they come to 10000, so a total of 6000.01 passes although it exceeds either
  // row's own premium.
  return [=](TSYYLBXItem& r) {
    r.SYYLZHBH = u"ZH002";
    r.BBLB = bblb;
    r.BQKCJE = Amount(bqkcje);
  };
}
// Account and code together decide whether a row is a repeat, so both are set here and a case can
// vary just one of them.
TChange Other(const char16_t* account, const char16_t* code) {
  return [=](TSYYLBXItem& r) {
    r.SYYLZHBH = account;
    r.BSJYM = code;
  };
}

// Runs one case in a world of its own, so no error or state carries over from the case before. The
// whole error text is compared, which also catches a second message added after the expected one.
void ExpectCheck(const TCheckCase& c) {
  TWorld w;
  std::vector<ComPtr<TSYYLBXItem>> rows;
  for (const TChange& change : c.rows) {
    rows.push_back(Row());
    change(*rows.back());
  }
  // The check has to drop what an earlier operation left behind: with this entry still present,
  // even a passing case would not end with an empty text.
  w.mgr->FErrorInfo->AddError(1, u"stale");
  const int32_t result = w.mgr->CheckSYYLBX(kQ, c.skssqz, Amount(c.income), Amount(c.rate), ListOf(rows).get());
  EXPECT_EQ(result, c.message ? -1 : 0) << c.what;
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), c.message ? c.message : u"") << c.what;
}

TEST(SYYLBXCheck, TheFirstFailingFieldRuleNamesItsRow) {
  // The cases also fix the order of the checks. Field rules come before the cap: 4000 and -1000
  // add up to exactly 3000, yet row 2's negative amount is what gets reported. An empty list
  // passes before the period end is read, so "no date" does no harm there.
  const TCheckCase cases[] = {
      {.what = "no account",
       .rows = {[](TSYYLBXItem& r) { r.SYYLZHBH.clear(); }},
       .message = u"【行1】【税延养老账户编号】不能为空。"},
      {.what = "no first month",
       .rows = {[](TSYYLBXItem& r) { r.SBKCYF_Q.clear(); }},
       .message = u"【行1】【申报扣除月份】不能为空。"},
      {.what = "no last month",
       .rows = {[](TSYYLBXItem& r) { r.SBKCYF_Z.clear(); }},
       .message = u"【行1】【申报扣除月份】不能为空。"},
      {.what = "month 00 passes", .rows = {[](TSYYLBXItem& r) { r.SBKCYF_Q = u"201800"; }}},
      {.what = "first after last",
       .rows = {[](TSYYLBXItem& r) {
         // Row() ends in 202306, so the last month is lowered as well. Both texts are well formed,
         // and only their order is wrong.
         r.SBKCYF_Q = u"202306";
         r.SBKCYF_Z = u"202305";
       }},
       .message = u"【行1】申报扣除月份起不能大于申报扣除月份止。"},
      {.what = "no code",
       .rows = {[](TSYYLBXItem& r) { r.BSJYM.clear(); }},
       .message = u"【行1】【报税校验码】不能为空。"},
      {.what = "code with a letter",
       .rows = {[](TSYYLBXItem& r) { r.BSJYM = u"12a4"; }},
       .message = u"【行1】【报税校验码】必须为四位数字。"},
      {.what = "code of three",
       .rows = {[](TSYYLBXItem& r) { r.BSJYM = u"123"; }},
       .message = u"【行1】【报税校验码】必须为四位数字。"},
      {.what = "no premium",
       .rows = {[](TSYYLBXItem& r) { r.NDBF = Currency(); }},
       .message = u"【行1】【年度保费】不能为空。"},
      {.what = "negative premium",
       .rows = {[](TSYYLBXItem& r) {
         // Both premiums are negative, and -200 is not above -100, so the comparison of the two is
         // not broken. The message names the annual premium, which shows that it is tested before
         // the monthly one.
         r.NDBF = Amount(u"-100");
         r.YDBF = Amount(u"-200");
       }},
       .message = u"【行1】【年度保费】不能小于0。"},
      {.what = "negative monthly premium",
       .rows = {[](TSYYLBXItem& r) { r.YDBF = Amount(u"-0.01"); }},
       .message = u"【行1】【月度保费】不能小于0。"},
      {.what = "monthly above annual",
       .rows = {[](TSYYLBXItem& r) { r.YDBF = Amount(u"5000.01"); }},
       .message = u"【行1】【月度保费】不能大于【年度保费】。"},
      {.what = "monthly equal to annual", .rows = {[](TSYYLBXItem& r) { r.YDBF = Amount(u"5000"); }}},
      {.what = "no deduction",
       .rows = {[](TSYYLBXItem& r) { r.BQKCJE = Currency(); }},
       .message = u"【行1】【本期扣除金额】不能为空。"},
      // A negative deduction would lower the total to the cap and hide the row above it.
      {.what = "a row over the cap",
       .rows = {Deduct(u"4000")},
       .message = u"税延养老保险扣除上限为3000.00，您填写的值已超上限，请注意。"},
      {.what = "the same row with a negative one beside it",
       .rows = {Deduct(u"4000"), Beside(u"-1000")},
       .message = u"【行2】【本期扣除金额】不能小于0。"},
      {.what = "no rows", .rows = {}, .skssqz = u"no date", .income = u"0", .rate = u"0"},
  };
  for (const TCheckCase& c : cases) ExpectCheck(c);
}

// Five or seven characters break the format, while month 13 has a message of its own.
TEST(SYYLBXCheck, AMonthAbove12AndTheBadFormatsNameTheirRule) {
  const struct {
    TChange change;
    const char16_t* message;
  } cases[] = {
      {[](TSYYLBXItem& r) { r.SBKCYF_Q = u"20231"; }, u"申报扣除月份格式不正确，请填写格式如：201801"},
      {[](TSYYLBXItem& r) { r.SBKCYF_Q = u"201813"; }, u"申报扣除月份格式不正确，请填写格式如：201801，月份不能超过12"},
      {[](TSYYLBXItem& r) { r.SBKCYF_Z = u"2023061"; }, u"申报扣除月份格式不正确，请填写格式如：201801"},
      {[](TSYYLBXItem& r) { r.SBKCYF_Z = u"202313"; }, u"申报扣除月份格式不正确，请填写格式如：201801，月份不能超过12"},
  };
  for (const auto& c : cases) {
    TWorld w;
    // The bad row comes second, behind a good one, so the row number in the message must be
    // counted and cannot be a constant 1. The different account keeps it from being a repeat.
    ComPtr<TSYYLBXItem> second = Row(u"ZH002");
    c.change(*second);
    EXPECT_EQ(w.mgr->CheckSYYLBX(kQ, kZ, Amount(u"100000"), Amount(u"50"), ListOf({Row(), second}).get()), -1);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), WideString(u"【行2】") + c.message);
  }
}

TEST(SYYLBXCheck, AnAccountAndCodeStandOnceLetterCaseAside) {
  // The message quotes the account as the later row spells it, zh001, not as the first row does.
  // In each case the two rows deduct 2000 in total, so the cap plays no part.
  const TCheckCase cases[] = {
      {.what = "same account and code",
       .rows = {kAsIs, kAsIs},
       .message = u"【行2】税延养老账户编号/报税校验码【ZH001,0123】已存在，请勿重复添加。"},
      {.what = "same account, letter case aside",
       .rows = {kAsIs, Other(u"zh001", u"0123")},
       .message = u"【行2】税延养老账户编号/报税校验码【zh001,0123】已存在，请勿重复添加。"},
      {.what = "same account, other code", .rows = {kAsIs, Other(u"ZH001", u"0124")}},
  };
  for (const TCheckCase& c : cases) ExpectCheck(c);
}

// The cap: 6 % of income × rate / 100 against 1000 a month up to the period end's month, 12000
// for an annual declaration from 2022 on, then no more than the premiums.
TEST(SYYLBXCheck, TheDeductionsStayWithinTheCap) {
  // A total equal to the cap passes and one cent more fails, so most limits appear as a pair. Two
  // traces: with rate 100 and a January end, 6 % gives 6000 but one month gives 1000, which wins.
  // For an annual row ending in 2021 with income 1000000, 6 % of 500000 is 30000 and twelve months
  // give 12000, so 12000 is the cap.
  const TCheckCase cases[] = {
      {.what = "6 % of 50000 is the cap", .rows = {Deduct(u"3000")}},
      {.what = "a cent over 6 %",
       .rows = {Deduct(u"3000.01")},
       .message = u"税延养老保险扣除上限为3000.00，您填写的值已超上限，请注意。"},
      {.what = "1000 a month", .rows = {Deduct(u"1000")}, .skssqz = u"2023-01-31", .rate = u"100"},
      {.what = "a cent over 1000 a month",
       .rows = {Deduct(u"1000.01")},
       .skssqz = u"2023-01-31",
       .rate = u"100",
       .message = u"税延养老保险扣除上限为1000.00，您填写的值已超上限，请注意。"},
      {.what = "6 % rounded to cents", .rows = {Deduct(u"2000")}, .income = u"33333.33", .rate = u"100"},
      // 6 % of 2468.50 × 50 / 100 = 1234.25 is exactly 74.055: the half cent goes up (a double
      // holds 74.05499…).
      {.what = "a half cent rounds away from zero", .rows = {Deduct(u"74.06")}, .income = u"2468.50"},
      {.what = "a cent over the half cent rounded up",
       .rows = {Deduct(u"74.07")},
       .income = u"2468.50",
       .message = u"税延养老保险扣除上限为74.06，您填写的值已超上限，请注意。"},
      // The base is an amount before 6 % is taken: 99.62 × 66.67 / 100 = 66.416654 becomes
      // 66.4167, whose 6 % is 3.985002: 3.99 (the unrounded base would give 3.98499924: 3.98).
      {.what = "the base at four decimals", .rows = {Deduct(u"3.99")}, .income = u"99.62", .rate = u"66.67"},
      {.what = "a cent over the base at four decimals",
       .rows = {Deduct(u"4.00")},
       .income = u"99.62",
       .rate = u"66.67",
       .message = u"税延养老保险扣除上限为3.99，您填写的值已超上限，请注意。"},
      // 27.25 × 54.74 / 100 = 14.91665 is a half: to even, 14.9166, whose 6 % is 0.894996: 0.89.
      {.what = "a base of a half rounds to even",
       .rows = {Deduct(u"0.90")},
       .income = u"27.25",
       .rate = u"54.74",
       .message = u"税延养老保险扣除上限为0.89，您填写的值已超上限，请注意。"},
      {.what = "annual from 2022 limited by the premium", .rows = {Annual(u"5000", u"5000")}, .skssqz = u"2023-12-31"},
      {.what = "a cent over the premium",
       .rows = {Annual(u"5000.01", u"5000")},
       .skssqz = u"2023-12-31",
       .message = u"税延养老保险扣除上限为5000.00，您填写的值已超上限，请注意。"},
      {.what = "annual 2022 above 6 %", .rows = {Annual(u"12000", u"20000")}, .skssqz = u"2022-12-31"},
      {.what = "annual 2022 a cent over 12000",
       .rows = {Annual(u"12000.01", u"20000")},
       .skssqz = u"2022-12-31",
       .message = u"税延养老保险扣除上限为12000.00，您填写的值已超上限，请注意。"},
      {.what = "annual before 2022: 12000 is below 6 % of 500000",
       .rows = {Annual(u"12000", u"20000")},
       .skssqz = u"2021-12-31",
       .income = u"1000000"},
      {.what = "annual before 2022 a cent over",
       .rows = {Annual(u"12000.01", u"20000")},
       .skssqz = u"2021-12-31",
       .income = u"1000000",
       .message = u"税延养老保险扣除上限为12000.00，您填写的值已超上限，请注意。"},
      {.what = "annual before 2022 by the month",
       .rows = {Annual(u"1001", u"20000")},
       .skssqz = u"2021-01-31",
       .income = u"1000000",
       .message = u"税延养老保险扣除上限为1000.00，您填写的值已超上限，请注意。"},
      {.what = "only the first row's kind counts: prepayment first",
       .rows = {Deduct(u"3000.01"), Beside(u"0.01", 2)},
       .skssqz = u"2023-12-31",
       .message = u"税延养老保险扣除上限为3000.00，您填写的值已超上限，请注意。"},
      {.what = "only the first row's kind counts: annual first",
       .rows = {Annual(u"6000", u"5000"), Beside(u"0.01")},
       .skssqz = u"2023-12-31"},
  };
  for (const TCheckCase& c : cases) ExpectCheck(c);
}

TEST(SYYLBXCheck, APeriodEndThatIsNoDateFailsNamingIt) {
  TWorld w;
  // The row is valid on purpose: the date is needed only for the cap, which is worked out after
  // the field rules have passed.
  EXPECT_EQ(w.mgr->CheckSYYLBX(kQ, u"2023-13-45", Amount(u"100000"), Amount(u"50"), ListOf({Row()}).get()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()),
            u"税款所属期止[2023-13-45]不是有效的日期，无法计算税延养老保险扣除上限。");
}

TEST(SYYLBXCheck, AnExceptionInTheFieldRulesIsLoggedAndFailsTheRowWithoutAMessage) {
  TWorld w;
  // Without the base functions the field rules throw. The caller then sees only the row prefix
  // with no reason behind it, and the reason stands in the log alone.
  w.host.GlobalAccess().SetBaseFuncs(nullptr);
  EXPECT_EQ(w.mgr->CheckSYYLBX(kQ, kZ, Amount(u"100000"), Amount(u"50"), ListOf({Row()}).get()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"【行1】");
  // A position of 0 means the line starts with this text; whatever follows it is left open.
  EXPECT_EQ(LogLines(w.host.Debugger()).back().find(u"[TSYYLBXManager.DoCheckSYYLBX]无法取得基础函数组件。"), 0u);
}

// ---- Storage ----

ComPtr<ISYYLBXItems> Load(TSYYLBXManager& mgr, int32_t bblb = 1, const WideString& q = kQ, const WideString& z = kZ) {
  // The defaults are the key Row() carries. The load takes a period and a report kind but no
  // person. The result is checked with EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  ComPtr<ISYYLBXItems> list;
  EXPECT_EQ(mgr.LoadSYYLBXItems(q, z, bblb, list.put()), 0) << ToAnsi(ErrorText(mgr.FErrorInfo.get()));
  return list;
}

TEST(SYYLBXStorage, EveryColumnComesBackAsSaved) {
  TWorld w;
  ComPtr<TSYYLBXItem> row = NewObject<TSYYLBXItem>();
  FillEveryProperty(*row->AsBusinessObject(), 3);
  ASSERT_EQ(w.mgr->SaveSYYLBX(ListOf({row}).get()), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  // Filling every property also replaced the period and report kind, so the load must use the
  // row's own values instead of the defaults.
  ComPtr<ISYYLBXItems> back = Load(*w.mgr, row->BBLB, row->SKSSQQ, row->SKSSQZ);
  ASSERT_EQ(back->GetCount(), 1);
  ComPtr<ISYYLBXItem> loaded;
  back->GetItem(0, loaded.put());
  ExpectSameProps(*loaded, *row->AsBusinessObject());
}

TEST(SYYLBXStorage, MonthsAndCodesAreQuotedTextsAndAmountsHaveTwoDecimals) {
  TWorld w;
  // The apostrophe in the account would end the SQL text early if it were not escaped, and 0007
  // keeps its zeros only when stored as text.
  ComPtr<TSYYLBXItem> a = Row(u"ZH'001", u"0007"), b = Row(u"ZH002");
  a->BQKCJE = Amount(u"1234.5678");
  ComPtr<TSYYLBXItems> saved = ListOf({a, b});
  ASSERT_EQ(w.mgr->SaveSYYLBX(saved.get()), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  const WideString& insert = w.db->StatementLog()[0];
  // The blanks in front of 5000.00 are part of the expected statement.
  EXPECT_NE(insert.find(u"'0007', '202301', '202306',          5000.00,"), WideString::npos) << ToAnsi(insert);
  ComPtr<ISYYLBXItems> back = Load(*w.mgr);
  ASSERT_EQ(back->GetCount(), 2);
  EXPECT_EQ(back->SumBQKCJE(), Amount(u"2234.57")) << "stored as 1234.57";
  // Rounding to cents happens on the way into the table: the caller's list still sums to 1234.5678
  // + 1000.
  EXPECT_EQ(saved->SumBQKCJE(), Amount(u"2234.5678"));
  EXPECT_EQ(MakeObject<TSYYLBXItems>()->SumBQKCJE(), Currency());
}

TEST(SYYLBXStorage, AFailedInsertLeavesTheTableAsItWas) {
  TWorld w;
  ASSERT_EQ(w.mgr->SaveSYYLBX(ListOf({Row(u"OLD")}).get()), 0);
  // The dump already holds OLD, so the comparison below shows both that the failed save left
  // nothing of its own and that earlier rows survived.
  const std::string before = w.db->DumpFile();
  // The failure comes after the first statement, when there is already something to undo.
  w.db->FailStatement(3);
  EXPECT_EQ(w.mgr->SaveSYYLBX(ListOf({Row(u"A"), Row(u"B"), Row(u"C")}).get()), -1);
  EXPECT_EQ(w.db->DumpFile(), before);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"保存税延养老保险失败。");

  // Clears the save's message so that the next comparison sees the delete's alone.
  w.mgr->FErrorInfo->Clear();
  w.db->FailStatement(1);
  EXPECT_EQ(w.mgr->DeleteSYYLBX(kQ, kZ, 1, u"N1"), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"删除税延养老保险失败。");
  // The person's ID must not reach the log, not even as the quoted value of the statement that
  // failed.
  for (const WideString& line : LogLines(w.host.Debugger()))
    EXPECT_EQ(line.find(u"'N1'"), WideString::npos) << ToAnsi(line);
  // The injected failure is used up, so the same delete now succeeds and takes OLD with it.
  ASSERT_EQ(w.mgr->DeleteSYYLBX(kQ, kZ, 1, u"N1"), 0);
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 0);
}

TEST(SYYLBXStorage, AnEmptyListInsideAnEnclosingTransactionKeepsTheEnclosingWork) {
  TWorld w;
  w.db->BeginTrans();
  ASSERT_EQ(w.mgr->SaveSYYLBX(ListOf({Row(u"A"), Row(u"B")}).get()), 0);
  EXPECT_EQ(w.mgr->SaveSYYLBX(MakeObject<TSYYLBXItems>().get()), 0);
  // A depth of 1 means that neither save ended the transaction opened here. Had the empty save
  // rolled back or committed it, the two rows would be lost or the Commit below would have nothing
  // to close.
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
  // This row carries no key at all, while the next has a complete one for another person and kind.
  // Together they show that the key deleted by fills in missing values and also replaces existing
  // ones.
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

  // Nothing is stored yet, so this delete removes no row; it matters only because it sets the key
  // for the save that follows.
  ASSERT_EQ(w.mgr->DeleteSYYLBX(kQ, kZ, 1, u"N1"), 0);
  ASSERT_EQ(w.mgr->SaveSYYLBX(list.get()), 0);
  ComPtr<ISYYLBXItems> back = Load(*w.mgr);
  ASSERT_EQ(back->GetCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    ComPtr<ISYYLBXItem> row;
    back->GetItem(i, row.put());
    EXPECT_EQ(PropText(*row, u"NSRID"), u"N1") << i;
    EXPECT_EQ(row->GetBBLB(), 1) << i;
  }
  ASSERT_EQ(w.mgr->DeleteSYYLBX(kQ, kZ, 1, u"N1"), 0);
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 0);
  // Even an empty list uses up the key from the delete above. The next save therefore falls back
  // on the rows' own keys and fails on the bare row, as the first one did.
  EXPECT_EQ(w.mgr->SaveSYYLBX(MakeObject<TSYYLBXItems>().get()), 0);
  EXPECT_EQ(w.mgr->SaveSYYLBX(list.get()), -1) << "the key served one save";
}

}  // namespace
}  // namespace tarnwick
