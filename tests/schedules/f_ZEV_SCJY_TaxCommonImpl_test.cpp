// The income attachments: the rows' input rules and comparison, and the service's storage in
// the host's database and its customs export query, all inside the reference host.
#include "schedules/f_ZEV_SCJY_TaxCommonImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "frame/f_ServiceIntf.h"
#include "host/f_DBIntf.h"
#include "host/f_ProgressIntf.h"
#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "rh_Progress.h"
#include "rh_VerifyRules.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TBaseFuncs;
using refhost::TDatabase;
using refhost::TRecordingProgressView;
using refhost::TScriptedNetManager;
using refhost::TVerifyRules;
using testing_support::ErrorLines;
using testing_support::ErrorText;
using testing_support::LogLines;
using testing_support::PropNames;
using testing_support::TableColumns;

// The expected log line in the loading test spells this value out as KJYWRID = 1001, so the two
// have to change together.
constexpr int32_t kAgent = testing_support::TManagerWorld<TSRXXManager>::kAgent;
// The period's first day and, below, its last. The disposal row's own date of 2024-02-15 lies
// between them, and both ends count as inside the period.
const WideString kQ = u"2024-01-01";
const WideString kZ = u"2024-03-31";
// Personal data that must never reach a log line in clear text.
const WideString kPersonName = u"张三'的店";
// Eighteen digits, so it also meets the ZZHM rule of 6 to 20 letters or digits and can serve as
// the number of a passing kind-0 exporter.
const WideString kPersonId = u"110101199001011234";

// The service's world with base functions whose verification rules a test may set, and the
// register's rules installed.
struct TWorld : testing_support::TManagerWorld<TSRXXManager> {
  // The base host and the member funcs are both built before this body runs, so the pointer handed
  // over here is already valid.
  TWorld() {
    host.GlobalAccess().SetBaseFuncs(funcs.get());
    host.TaxNsr().SetVerifier(TVerifyRules::WithCommonPairs());
  }

  // Reads the first column of the first record as an integer. It suits SELECT COUNT(*), which
  // yields one record even for an empty table. A failed Open is only noted by EXPECT_TRUE and the
  // reading goes on, so the statement text is added to the failure for finding the cause.
  int64_t Count(const std::string& sqlText) {
    ComPtr<IDBQuery> q;
    db->CreateQuery(0, q.put());
    EXPECT_TRUE(q->Open(ToWide(sqlText))) << sqlText;
    ComPtr<IDBRecord> rec;
    q->GetRecord(rec.put());
    ComPtr<IDBValue> v;
    rec->GetValue(0, v.put());
    return v->AsInteger();
  }

  // Kept as a member so that a test can still set verification rules after the host has been given
  // the object.
  ComPtr<TBaseFuncs> funcs = MakeObject<TBaseFuncs>();
};

// Calls an operation with an in-out list parameter holding what `var` holds.
template <class I, class F>
int32_t InOut(ComPtr<I>& var, F&& call) {
  // The reference moves out of `var` into the raw variable, and attach takes back whatever the
  // call left there. The count stays balanced whether the call filled the same list or put another
  // one in its place.
  I* raw = var.detach();
  const int32_t result = call(&raw);
  var.attach(raw);
  return result;
}

// ---- Rows against the host's schema ----

TEST(SRXXRows, EveryPublishedPropertyIsAColumnOfItsTableAndTheReverse) {
  // The schema is read from the world's live database, so a property added to a row without its
  // column, or a column without its property, shows up here before a statement fails on it.
  TWorld w;
  const struct {
    const char* table;
    ComPtr<IBusinessObject> row;
  } cases[] = {
      {"ZEV_SCJY_DLCKQYSWTQKFB", NewObject<TSRCKDLItem>()->AsBusinessObject()},
      {"ZEV_SCJY_QYXTZCZSYFB", NewObject<TSRQYXTZCZSYItem>()->AsBusinessObject()},
      {"ZEV_SCJY_SRMSSXB", NewObject<TSRMSSXItem>()->AsBusinessObject()},
  };
  // The two name lists are compared whole, which is what covers both directions: a surplus name on
  // either side makes them unequal.
  for (const auto& c : cases) EXPECT_EQ(PropNames(*c.row), TableColumns(*w.db, c.table)) << c.table;
}

// ---- Input rules ----

// An export row that passes, of the kind given.
ComPtr<TSRCKDLItem> ExportRow(const WideString& kind) {
  // The tests start from this passing row and spoil one thing, so a refusal can be put down to
  // that change alone.
  ComPtr<TSRCKDLItem> r = NewObject<TSRCKDLItem>();
  r->CKFLX = kind;
  r->HGCKBGDH = u"530120240000001";
  // 5000 is 50000000 in raw units of one ten-thousandth, the figure the comparison test builds on
  // with FromRaw(50000001).
  r->CKJE = Currency::FromInt(5000);
  r->CKFMC = u"张三";
  // A kind-0 exporter is a person and is identified by an identity document number; the other
  // kinds get a taxpayer number in the same field.
  r->CKFNSRSBH = kind == u"0" ? kPersonId : u"91110000MA00000000";
  // Type 201 and nationality 156 fit together under the common pairs. The same type with 344 is
  // refused, so these two values cannot be changed independently.
  r->ZZLX = u"201";
  r->GJ = u"156";
  return r;
}

TEST(SRCKDLItemVerify, RulesInOrderWithThePersonCheckedByTheRegistersOwnRules) {
  TWorld w;
  // The four rules stand in the host's table under the names XM, ZZLX, ZZHM and GJ. The msg part
  // of a rule is the text that the row's check must hand on unchanged.
  w.funcs->SetVerifyRule(u"VERIFY_PROP", u"XM", u"XM;required;maxlen=10;nochars=0123456789;msg=姓名不能包含数字");
  w.funcs->SetVerifyRule(u"VERIFY_PROP", u"ZZLX", u"ZZLX;oneof=201,227,210,213;msg=证件类型代码不正确");
  w.funcs->SetVerifyRule(u"VERIFY_PROP", u"ZZHM", u"ZZHM;minlen=6;maxlen=20;alnum;msg=证件号码只能由字母和数字组成");
  w.funcs->SetVerifyRule(u"VERIFY_PROP", u"GJ", u"GJ;len=3;digits;msg=国籍代码应为三位数字");
  // Each case changes a passing row of the given kind. Where a case breaks two fields at once, the
  // message expected tells which check runs first.
  const struct {
    const char* what;
    const char16_t* kind;
    std::function<void(TSRCKDLItem&)> change;
    const char16_t* msg;  // nullptr: passes
  } cases[] = {
      {"no kind", u"1", [](TSRCKDLItem& r) { r.CKFLX.clear(); }, u"请选择实际委托出口方类型"},
      {"no declaration number", u"1", [](TSRCKDLItem& r) { r.HGCKBGDH.clear(); }, u"请输入海关出口报关单号"},
      {"zero amount", u"1", [](TSRCKDLItem& r) { r.CKJE = Currency(); }, u"请输入出口金额"},
      {"negative amount", u"1", [](TSRCKDLItem& r) { r.CKJE = Currency::FromRaw(-1); }, u"请输入出口金额"},
      {"no exporter name", u"1", [](TSRCKDLItem& r) { r.CKFMC.clear(); }, u"请输入实际委托出口方名称"},
      {"kind 1 without number", u"1", [](TSRCKDLItem& r) { r.CKFNSRSBH.clear(); }, u"实际委托出口方纳税人识别号"},
      {"kind 1 passes without the register", u"1", [](TSRCKDLItem& r) { r.CKFMC = u"张3"; }, nullptr},
      {"kind 2 passes after the first four", u"2",
       [](TSRCKDLItem& r) {
         // Number and nationality are both emptied and the row still passes: kind 2 ends after
         // kind, declaration number, amount and name, while kinds 0 and 1 go on to ask for a
         // number.
         r.CKFNSRSBH.clear();
         r.GJ.clear();
       },
       nullptr},
      {"kind 0 without type", u"0", [](TSRCKDLItem& r) { r.ZZLX.clear(); }, u"请输入实际委托出口方身份证件类型"},
      {"kind 0 without number", u"0", [](TSRCKDLItem& r) { r.CKFNSRSBH.clear(); }, u"请输入实际委托出口方身份证件号码"},
      {"kind 0 without nationality", u"0", [](TSRCKDLItem& r) { r.GJ.clear(); }, u"请输入实际委托出口方国籍（地区）"},
      {"kind 0 passes", u"0", [](TSRCKDLItem&) {}, nullptr},
      {"name refused in the host's words", u"0", [](TSRCKDLItem& r) { r.CKFMC = u"张3"; }, u"姓名不能包含数字"},
      {"type refused", u"0", [](TSRCKDLItem& r) { r.ZZLX = u"999"; }, u"证件类型代码不正确"},
      {"number refused", u"0", [](TSRCKDLItem& r) { r.CKFNSRSBH = u"1101-01"; }, u"证件号码只能由字母和数字组成"},
      {"nationality refused", u"0", [](TSRCKDLItem& r) { r.GJ = u"CHN"; }, u"国籍代码应为三位数字"},
      {"XM is asked before GJ", u"0",
       [](TSRCKDLItem& r) {
         // Name and nationality are both wrong here. Only the name's message may come back, which
         // fixes the order of the two questions to the register.
         r.GJ = u"CHN";
         r.CKFMC = u"张3";
       },
       u"姓名不能包含数字"},
      {"ZZHM is asked before GJ", u"0",
       [](TSRCKDLItem& r) {
         // The number 1-1 breaks ZZHM by its hyphen as well as its length, and both give the
         // rule's own msg, so the case depends only on ZZHM coming before GJ.
         r.GJ = u"CHN";
         r.CKFNSRSBH = u"1-1";
       },
       u"证件号码只能由字母和数字组成"},
      {"type does not fit the nationality", u"0", [](TSRCKDLItem& r) { r.GJ = u"344"; },
       u"证件类型与国籍(地区)不匹配，请确认。"},
      {"travel permit with Hong Kong", u"0",
       [](TSRCKDLItem& r) {
         // The counterpart of the case before: nationality 344 stays and the type changes from 201
         // to 210, after which the pair fits.
         r.ZZLX = u"210";
         r.GJ = u"344";
       },
       nullptr},
  };
  for (const auto& c : cases) {
    ComPtr<TSRCKDLItem> row = ExportRow(c.kind);
    c.change(*row);
    // A marker text rather than an empty one, so that a message left alone can be told from one
    // that was emptied.
    WideString msg = u"given";
    const int32_t result = row->Verify(nullptr, msg);
    if (c.msg) {
      // A refusal is -1 together with the exact text; checking the result alone would let a row
      // fail for the wrong reason.
      EXPECT_EQ(result, -1) << c.what;
      EXPECT_EQ(msg, c.msg) << c.what;
    } else {
      EXPECT_EQ(result, 0) << c.what;
      EXPECT_EQ(msg, u"given") << c.what << ": a passing row leaves the caller's text";
    }
  }
}

// With no VERIFY_PROP rules set, the name, type, number and nationality are not refused for their
// form, and the row passes because 201 and 156 fit together.
TEST(SRCKDLItemVerify, WithoutRulesTheRegisterOnlyMatchesTypeAndNationality) {
  TWorld w;
  WideString msg;
  EXPECT_EQ(ExportRow(u"0")->Verify(nullptr, msg), 0) << ToAnsi(msg);
  // A misspelt rule of the host's table refuses rather than passes unnoticed.
  w.funcs->SetVerifyRule(u"VERIFY_PROP", u"ZZHM", u"ZZHM;lenght=18");
  // The same row passed a moment ago, so the refusal comes from the rule itself. The message
  // quotes the rule whole, which lets the host's administrator find the misspelt entry.
  EXPECT_EQ(ExportRow(u"0")->Verify(nullptr, msg), -1);
  EXPECT_EQ(msg, u"无法识别的校验规则：ZZHM;lenght=18");
}

// A listed disposal row that passes.
ComPtr<TSRQYXTZCZSYItem> DisposalRow() {
  // A passing row for a listed company (kind 0). The gain CZSY is not set, since the check takes
  // no notice of it, and the storage cases overwrite the period given here.
  ComPtr<TSRQYXTZCZSYItem> r = NewObject<TSRQYXTZCZSYItem>();
  r->SKSSQQ = kQ;
  r->SKSSQZ = kZ;
  r->BDQYLX = u"0";
  r->BDQYNSRSBH = u"600001";
  r->BDQYNSRMC = u"某某股份";
  r->CZRQ = u"2024-02-15";
  // The share falls from 30 to 20 percent. A disposal may leave it equal but not higher, so
  // raising the second figure to 40 is enough to have the row refused.
  r->CZQDTZBL = 30;
  r->CZHDTZBL = 20;
  r->CZSL = 100;
  // Raw units are ten-thousandths, so 105000 is 10.50, and 100 pieces at that price make the
  // income of 1050 on the next line.
  r->CZDJ = Currency::FromRaw(105000);
  r->CZSR = Currency::FromInt(1050);
  r->CZZCYZ = Currency::FromInt(800);
  r->XGSF = Currency::FromInt(5);
  return r;
}

TEST(SRQYXTZCZSYItemVerify, RulesInOrder) {
  // The check fetches the host's base functions, so a world has to exist even though no
  // verification rule is set in it.
  TWorld w;
  using R = TSRQYXTZCZSYItem;
  const struct {
    const char* what;
    std::function<void(R&)> change;
    const char16_t* msg;  // nullptr: passes
  } cases[] = {
      {"no kind", [](R& r) { r.BDQYLX.clear(); }, u"请选择是否为上市公司或新三板企业"},
      {"listed without code", [](R& r) { r.BDQYNSRSBH.clear(); }, u"请输入股票代码"},
      {"unlisted without number",
       [](R& r) {
         // The kind selects the wording: an empty number is a missing stock code for kind 0 and a
         // missing taxpayer number for kind 1.
         r.BDQYLX = u"1";
         r.BDQYNSRSBH.clear();
       },
       u"请输入权益性投资标的企业纳税人识别号"},
      {"stock code with a hyphen", [](R& r) { r.BDQYNSRSBH = u"600-001"; }, u"股票代码只允许输入数字或字母"},
      {"unlisted number with a hyphen",
       [](R& r) {
         // The rule of letters and digits only belongs to stock codes, so a hyphen that is refused
         // for kind 0 passes for kind 1.
         r.BDQYLX = u"1";
         r.BDQYNSRSBH = u"9111-00";
       },
       nullptr},
      {"listed without name", [](R& r) { r.BDQYNSRMC.clear(); }, u"请输入股票名称"},
      {"unlisted without name",
       [](R& r) {
         // The name is required for both kinds; only the text differs, share name for kind 0 and
         // company name for kind 1.
         r.BDQYLX = u"1";
         r.BDQYNSRMC.clear();
       },
       u"请输入权益性投资标的企业名称"},
      {"no date", [](R& r) { r.CZRQ.clear(); }, u"请选择处置日期"},
      {"first day of the period", [](R& r) { r.CZRQ = kQ; }, nullptr},
      {"last day of the period", [](R& r) { r.CZRQ = kZ; }, nullptr},
      {"day before", [](R& r) { r.CZRQ = u"2023-12-31"; }, u"处置日期不可超过税款属期限范围内"},
      {"day after", [](R& r) { r.CZRQ = u"2024-04-01"; }, u"处置日期不可超过税款属期限范围内"},
      {"empty period end", [](R& r) { r.SKSSQZ.clear(); }, u"处置日期不可超过税款属期限范围内"},
      {"negative ratio before", [](R& r) { r.CZQDTZBL = -0.01; }, u"处置前的投资比例不能小于0"},
      {"ratio before above 100", [](R& r) { r.CZQDTZBL = 100.01; }, u"处置前的投资比例不能大于100%"},
      {"ratio after above 100",
       [](R& r) {
         // 120 is over the limit and also more than the 100 before. The limit's message is
         // expected, so both upper limits are tested before the two ratios are compared.
         r.CZQDTZBL = 100;
         r.CZHDTZBL = 120;
       },
       u"处置后的投资比例不能大于100%"},
      {"100 before and after",
       [](R& r) {
         // The limit of 100 is inclusive, and equal ratios before and after are accepted.
         r.CZQDTZBL = 100;
         r.CZHDTZBL = 100;
       },
       nullptr},
      {"30 before, 40 after", [](R& r) { r.CZHDTZBL = 40; }, u"处置前的投资比例不可小于处置后的投资比例，请修改"},
      {"listed without quantity", [](R& r) { r.CZSL = 0; }, u"处置数量必须大于0"},
      {"listed without price", [](R& r) { r.CZDJ = Currency(); }, u"处置单价必须大于0"},
      {"listed with negative income", [](R& r) { r.CZSR = Currency::FromInt(-1); }, nullptr},
      {"unlisted with negative income",
       [](R& r) {
         // The same income of -1 passes in the case before for a listed company; the lower limit
         // of zero holds for kind 1.
         r.BDQYLX = u"1";
         r.CZSR = Currency::FromInt(-1);
       },
       u"处置收入不能小于0"},
      {"unlisted without quantity or price",
       [](R& r) {
         // Quantity and price have to be above zero for kind 0 only. Here both are zero and the
         // kind-1 row passes.
         r.BDQYLX = u"1";
         r.CZSL = 0;
         r.CZDJ = Currency();
       },
       nullptr},
      {"negative cost", [](R& r) { r.CZZCYZ = Currency::FromRaw(-1); }, u"处置资产原值不能小于0"},
      {"negative fees", [](R& r) { r.XGSF = Currency::FromRaw(-100); }, u"相关税费不能小于0"},
      {"gain and registration number unchecked",
       [](R& r) {
         // A gain of -9 does not agree with 1050 less 800 less 5, and the registration number is
         // empty, yet the row passes: neither field is part of the check.
         r.CZSY = Currency::FromInt(-9);
         r.BDQYDJXH.clear();
       },
       nullptr},
  };
  for (const auto& c : cases) {
    ComPtr<R> row = DisposalRow();
    c.change(*row);
    WideString msg = u"given";
    const int32_t result = row->Verify(nullptr, msg);
    EXPECT_EQ(result, c.msg ? -1 : 0) << c.what;
    // This differs from the export row, which leaves the caller's text as it was when it passes.
    // Here the marker must be gone after a pass too.
    EXPECT_EQ(msg, c.msg ? c.msg : u"") << c.what << ": the message is emptied first";
  }
}

// No world is built, so the checks of an exemption row have to work from the row alone, without a
// host service.
TEST(SRMSSXItemVerify, RulesInOrder) {
  using R = TSRMSSXItem;
  const struct {
    std::function<void(R&)> change;
    const char16_t* msg;
  } cases[] = {
      {[](R& r) { r.MSSXDM.clear(); }, u"请选择免税事项"},
      {[](R& r) { r.MSXZDM.clear(); }, u"请选择免税性质"},
      {[](R& r) { r.JMSE = Currency(); }, u"请输入免税收入"},
      {[](R& r) { r.JMSE = Currency::FromInt(-5); }, u"请输入免税收入"},
      {[](R&) {}, u"given"},
  };
  // The text "given" does double duty: as the expected message it marks the passing case, because
  // a pass leaves the caller's text alone, and the expected result is derived from it.
  for (const auto& c : cases) {
    ComPtr<R> row = NewObject<R>();
    row->MSSXDM = u"SXA031900001";
    row->MSXZDM = u"0001";
    row->JMSE = Currency::FromInt(10);
    c.change(*row);
    WideString msg = u"given";
    EXPECT_EQ(row->Verify(nullptr, msg), WideString(c.msg) == u"given" ? 0 : -1) << ToAnsi(c.msg);
    EXPECT_EQ(msg, c.msg);
  }
}

// A check that cannot reach a host service it needs fails with the exception's message, logged
// under the check's name, rather than raising or passing.
TEST(SRXXRowsVerify, AMissingHostServiceFailsTheCheckWithItsMessage) {
  TWorld w;
  // Taken away after the world has installed it. The rows look the service up when they are
  // checked, so those built from here on meet its absence.
  w.host.GlobalAccess().SetBaseFuncs(nullptr);
  WideString msg = u"given";
  EXPECT_EQ(ExportRow(u"0")->Verify(nullptr, msg), -1);
  EXPECT_EQ(msg, u"无法取得基础函数组件。");
  // The marker is put back so that the second message cannot be the one left over from the export
  // row.
  msg = u"given";
  EXPECT_EQ(DisposalRow()->Verify(nullptr, msg), -1);
  EXPECT_EQ(msg, u"无法取得基础函数组件。");
  // Kind 1 is decided before the register is consulted, so the row passes with the service missing
  // and adds no line to the log compared below.
  EXPECT_EQ(ExportRow(u"1")->Verify(nullptr, msg), 0) << "a kind-1 exporter needs no host service";
  const std::vector<WideString> lines = ErrorLines(w.host.Debugger());
  // The whole list is compared: two lines in the order of the calls, each under its own class and
  // method name, and none for the kind-1 row.
  EXPECT_EQ(lines, (std::vector<WideString>{u"[TSRCKDLItem.Verify]无法取得基础函数组件。",
                                            u"[TSRQYXTZCZSYItem.Verify]无法取得基础函数组件。"}));
}

// ---- Comparison and copying ----

TEST(SRXXRowsAndLists, EqualityIgnoresLatinCaseAndCopiesAreNewRows) {
  ComPtr<TSRCKDLItem> a = ExportRow(u"1"), b = ExportRow(u"1");
  // The only difference is ma against MA, which the comparison treats as the same number.
  b->CKFNSRSBH = u"91110000ma00000000";
  EXPECT_TRUE(a->Equals(b.get()));
  b->CKJE = Currency::FromRaw(50000001);  // 5000.0001: the same at two decimals
  EXPECT_TRUE(a->Equals(b.get()));
  // 50000100 is 5000.01, one hundredth above the 5000.00 of the other row. That is the smallest
  // step that counts at two decimals.
  b->CKJE = Currency::FromRaw(50000100);
  EXPECT_FALSE(a->Equals(b.get()));
  EXPECT_FALSE(a->Equals(nullptr));

  ComPtr<TSRCKDLItems> one = MakeObject<TSRCKDLItems>(), other = MakeObject<TSRCKDLItems>();
  EXPECT_TRUE(one->Equals(other.get())) << "two empty lists";
  EXPECT_FALSE(one->Equals(nullptr));
  one->Add(static_cast<ISRCKDLItem*>(a.get()));
  EXPECT_FALSE(one->Equals(other.get())) << "different lengths";
  // Assign builds new rows from the source's values. The checks below rely on both halves of that:
  // equal contents, yet different objects.
  other->Assign(one.get());
  ASSERT_EQ(other->GetCount(), 1);
  EXPECT_TRUE(other->Equals(one.get()));
  ComPtr<ISRCKDLItem> copy;
  other->GetItem(0, copy.put());
  EXPECT_NE(copy->GetObject(), a->GetObject()) << "a copy, not the source's row";
  // Changing the copied row has to upset the equality of the lists while the source row keeps its
  // old name, which the next lines read back.
  copy->SetCKFMC(u"李四");
  EXPECT_FALSE(other->Equals(one.get()));
  WideString name;
  a->GetCKFMC(name);
  EXPECT_EQ(name, u"张三");

  ComPtr<ISRCKDLItem> none;
  // The list holds one row, so index 1 is just past the end. The answer is an empty pointer rather
  // than an exception.
  other->GetItem(1, none.put());
  EXPECT_FALSE(none);
  // An Assign that emptied the target before reading the source would lose the rows here. The
  // pointer comparison below shows that even the row object is the same one.
  other->Assign(other.get());
  ASSERT_EQ(other->GetCount(), 1) << "a list assigned to itself stays as it is";
  other->GetItem(0, none.put());
  EXPECT_EQ(none.get(), copy.get());
  // Assigning nil empties the list, in line with the savers, which take a nil list for an empty
  // one.
  other->Assign(nullptr);
  EXPECT_EQ(other->GetCount(), 0);
}

// ---- Storage ----

struct TKey {
  // The four fields under which an attachment's rows are stored. The agent's number is not an
  // argument of the savers and loaders, which find it through the host; it is here for writing a
  // row's own key and for comparison.
  int32_t kjywrid;
  WideString skssqq, skssqz;
  int32_t bblb;
};
// BBLB is 1 here. Tests that need a second key in the same period use the same fields with BBLB 2.
const TKey kKey{kAgent, kQ, kZ, 1};

// What the table-driven storage tests need of one attachment.
struct TAttachmentCase {
  // Used to count the stored rows directly with SQL, past the loaders, and to name the attachment
  // when a check fails.
  const char* table;
  // The attachment's name as it stands in the error messages; the storage tests put their expected
  // texts together from it.
  const char16_t* title;
  const char* saver;  // the saver's name, as its log lines give it
  // A list of n filled rows, each carrying `own` as its key fields (nullopt: left empty).
  std::function<ComPtr<IItems>(int n, const std::optional<TKey>& own)> make;
  // The list comes in through the interface that the attachments share, and each case queries it
  // for the type its saver takes.
  std::function<int32_t(TSRXXManager&, const TKey&, IItems*)> save;
  // Loads into a fresh list variable; the list comes back through `out`.
  std::function<int32_t(TSRXXManager&, const TKey&, ComPtr<IItems>&)> load;
};

// The key is written as text by property name, so one function serves all three row classes.
// Without a key the row is left as it is, and it is for the caller to see that its key fields are
// empty.
void PutKey(IBusinessObject& row, const std::optional<TKey>& own) {
  if (!own) return;
  row.SetPropTextByName(u"KJYWRID", IntToWide(own->kjywrid));
  row.SetPropTextByName(u"SKSSQQ", own->skssqq);
  row.SetPropTextByName(u"SKSSQZ", own->skssqz);
  row.SetPropTextByName(u"BBLB", IntToWide(own->bblb));
}

// Built once and shared by the tests. The order matters: the loading test takes the exemptions as
// entry 2.
const std::vector<TAttachmentCase>& Attachments() {
  static const std::vector<TAttachmentCase> cases = {
      {.table = "ZEV_SCJY_DLCKQYSWTQKFB",
       .title = u"委托代理出口收入",
       .saver = "SaveDLCKQYSTCKQKList",
       .make =
           [](int n, const std::optional<TKey>& own) {
             ComPtr<TSRCKDLItems> list = MakeObject<TSRCKDLItems>();
             for (int i = 0; i < n; ++i) {
               // Kind 0 puts an identity number in the row, and the next line adds the name with a
               // quote in it, so the log checks have two personal texts to look for.
               ComPtr<TSRCKDLItem> r = ExportRow(u"0");
               r->CKFMC = kPersonName;
               // W0, W1 and so on keep the rows of one list distinct in their identifiers.
               r->WYID = u"W" + IntToWide(i);
               PutKey(*r->AsBusinessObject(), own);
               list->Add(static_cast<ISRCKDLItem*>(r.get()));
             }
             return ComPtr<IItems>(static_cast<IItems*>(list.get()));
           },
       .save =
           [](TSRXXManager& m, const TKey& k, IItems* l) {
             return m.SaveDLCKQYSTCKQKList(k.skssqq, k.skssqz, k.bblb, QueryAs<ISRCKDLItems>(l).get(), nullptr);
           },
       .load =
           [](TSRXXManager& m, const TKey& k, ComPtr<IItems>& out) {
             // The variable starts out nil, so the loader has to create the list; filling an
             // existing one is covered by the loading test.
             ComPtr<ISRCKDLItems> list;
             const int32_t r = m.LoadDLCKQYSTCKQKList(k.skssqq, k.skssqz, k.bblb, list.put(), nullptr);
             out = QueryAs<IItems>(list.get());
             return r;
           }},
      {.table = "ZEV_SCJY_QYXTZCZSYFB",
       .title = u"权益性投资处置收益",
       .saver = "SaveQYXTZCZSYList",
       .make =
           [](int n, const std::optional<TKey>& own) {
             ComPtr<TSRQYXTZCZSYItems> list = MakeObject<TSRQYXTZCZSYItems>();
             for (int i = 0; i < n; ++i) {
               ComPtr<TSRQYXTZCZSYItem> r = DisposalRow();
               r->BDQYNSRMC = kPersonName;
               // An identity number is placed in the registration field so that the search of the
               // log for it also covers this table.
               r->BDQYDJXH = kPersonId;
               // DisposalRow has already filled in a period, which would pass for a key of the
               // row's own. It is emptied here, before PutKey, so that nullopt really gives a row
               // without one.
               r->KJYWRID = 0;
               r->SKSSQQ.clear();
               r->SKSSQZ.clear();
               PutKey(*r->AsBusinessObject(), own);
               list->Add(static_cast<ISRQYXTZCZSYItem*>(r.get()));
             }
             return ComPtr<IItems>(static_cast<IItems*>(list.get()));
           },
       .save =
           [](TSRXXManager& m, const TKey& k, IItems* l) {
             return m.SaveQYXTZCZSYList(k.skssqq, k.skssqz, k.bblb, QueryAs<ISRQYXTZCZSYItems>(l).get(), nullptr);
           },
       .load =
           [](TSRXXManager& m, const TKey& k, ComPtr<IItems>& out) {
             ComPtr<ISRQYXTZCZSYItems> list;
             const int32_t r = m.LoadQYXTZCZSYList(k.skssqq, k.skssqz, k.bblb, list.put(), nullptr);
             out = QueryAs<IItems>(list.get());
             return r;
           }},
      {.table = "ZEV_SCJY_SRMSSXB",
       .title = u"免税收入",
       .saver = "SaveMSSXYList",
       .make =
           [](int n, const std::optional<TKey>& own) {
             ComPtr<TSRMSSXItems> list = MakeObject<TSRMSSXItems>();
             for (int i = 0; i < n; ++i) {
               ComPtr<TSRMSSXItem> r = NewObject<TSRMSSXItem>();
               r->MSSXDM = kPersonName;  // stands in for any text the statement quotes
               // The code counts up from 0000 and the amount below from 10, so two rows of a list
               // differ in both.
               r->MSXZDM = u"000" + IntToWide(i);
               r->JMSE = Currency::FromInt(10 + i);
               PutKey(*r->AsBusinessObject(), own);
               list->Add(static_cast<ISRMSSXItem*>(r.get()));
             }
             return ComPtr<IItems>(static_cast<IItems*>(list.get()));
           },
       .save =
           [](TSRXXManager& m, const TKey& k, IItems* l) {
             return m.SaveMSSXYList(k.skssqq, k.skssqz, k.bblb, QueryAs<ISRMSSXItems>(l).get(), nullptr);
           },
       .load =
           [](TSRXXManager& m, const TKey& k, ComPtr<IItems>& out) {
             ComPtr<ISRMSSXItems> list;
             const int32_t r = m.LoadMSSXList(k.skssqq, k.skssqz, k.bblb, list.put(), nullptr);
             out = QueryAs<IItems>(list.get());
             return r;
           }},
  };
  return cases;
}

// There is no condition on the key, so a row stored under a wrong key is counted as well, although
// a loader would miss it.
std::string RowsOf(const char* table) { return std::string("SELECT COUNT(*) FROM ") + table; }

// Reads one field of a list entry as text, whatever its row class, by going through the property
// interface.
WideString Prop(IItems& list, int32_t index, const char16_t* name) {
  ComPtr<IInterface> entry;
  list.Get(index, entry.put());
  WideString text;
  QueryAs<IBusinessObject>(entry.get())->GetPropTextByName(name, text);
  return text;
}

// Each attachment's own values survive a save and a load, compared by Equals, amounts and
// ratios at their two stored decimals and texts with single quotes.
TEST(SRXXStorage, SaveThenLoadGivesEqualRows) {
  TWorld w;
  ComPtr<TSRCKDLItems> exports = MakeObject<TSRCKDLItems>();
  // Three places for the quote: inside a Latin name, as the whole text, and after Chinese
  // characters. A statement that failed to double it would break off at a different point for
  // each.
  for (const WideString& name : {WideString(u"O'Brien & Co"), WideString(u"'"), WideString(u"张三'的店")}) {
    ComPtr<TSRCKDLItem> r = ExportRow(u"0");
    PutKey(*r->AsBusinessObject(), kKey);
    r->WYID = u"id'" + name;
    r->CKFMC = name;
    // The leading zeros are there on purpose: a value treated as a number on the way would come
    // back as 12.
    r->CKFDAH = u"0012";
    r->CKJE = Currency::FromRaw(12345678);  // 1234.5678 is stored as 1234.57
    exports->Add(static_cast<ISRCKDLItem*>(r.get()));
  }
  ComPtr<TSRQYXTZCZSYItems> disposals = MakeObject<TSRQYXTZCZSYItems>();
  {
    ComPtr<TSRQYXTZCZSYItem> r = DisposalRow();
    PutKey(*r->AsBusinessObject(), kKey);
    r->WYID = u"d'1";
    r->BDQYDJXH = u"10011234";
    // Neither ratio fits two decimals: 33.333 is stored as 33.33 and the 0.004 below as 0.00.
    // Equals still has to accept them, as it compares at the stored precision.
    r->CZQDTZBL = 33.333;
    r->CZHDTZBL = 0.004;
    // This is -1.2345, which covers a negative amount that is cut to two decimals.
    r->CZSY = Currency::FromRaw(-12345);
    disposals->Add(static_cast<ISRQYXTZCZSYItem*>(r.get()));
  }
  ComPtr<TSRMSSXItems> exempt = MakeObject<TSRMSSXItems>();
  {
    ComPtr<TSRMSSXItem> r = NewObject<TSRMSSXItem>();
    PutKey(*r->AsBusinessObject(), kKey);
    r->MSSXDM = u"SXA'031";
    r->MSXZDM = u"0001";
    // 9.9995 is stored as 10.00, so the rounding carries through all the digits into a new place.
    r->JMSE = Currency::FromRaw(99995);
    exempt->Add(static_cast<ISRMSSXItem*>(r.get()));
  }
  ASSERT_EQ(w.mgr->SaveDLCKQYSTCKQKList(kQ, kZ, 1, exports.get(), nullptr), 0)
      << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  ASSERT_EQ(w.mgr->SaveQYXTZCZSYList(kQ, kZ, 1, disposals.get(), nullptr), 0);
  ASSERT_EQ(w.mgr->SaveMSSXYList(kQ, kZ, 1, exempt.get(), nullptr), 0);

  ComPtr<ISRCKDLItems> exportsBack;
  ComPtr<ISRQYXTZCZSYItems> disposalsBack;
  ComPtr<ISRMSSXItems> exemptBack;
  ASSERT_EQ(w.mgr->LoadDLCKQYSTCKQKList(kQ, kZ, 1, exportsBack.put(), nullptr), 0);
  ASSERT_EQ(w.mgr->LoadQYXTZCZSYList(kQ, kZ, 1, disposalsBack.put(), nullptr), 0);
  ASSERT_EQ(w.mgr->LoadMSSXList(kQ, kZ, 1, exemptBack.put(), nullptr), 0);
  EXPECT_TRUE(exports->Equals(exportsBack.get()));
  EXPECT_TRUE(disposals->Equals(disposalsBack.get()));
  EXPECT_TRUE(exempt->Equals(exemptBack.get()));

  ComPtr<ISRCKDLItem> first;
  exportsBack->GetItem(0, first.put());
  EXPECT_EQ(first->GetCKJE(), Currency::FromRaw(12345700)) << "amounts are stored with two decimals";
  ComPtr<ISRQYXTZCZSYItem> disposal;
  disposalsBack->GetItem(0, disposal.put());
  EXPECT_EQ(disposal->GetCZQDTZBL(), 33.33);
  std::vector<WideString> names;
  for (int32_t i = 0; i < exportsBack->GetCount(); ++i) names.push_back(Prop(*exportsBack, i, u"CKFMC"));
  // Sorting makes the comparison independent of the order in which the rows were loaded.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<WideString>{u"'", u"O'Brien & Co", u"张三'的店"}));
  // Entry 0 is the DELETE that opens the exports' save and entry 1 its first INSERT, the one with
  // O'Brien. This holds because the exports are the first list saved in this world.
  EXPECT_NE(w.db->StatementLog()[1].find(u"'O''Brien & Co'"), WideString::npos) << "the quote is doubled";
}

// Each column is written from its own property and read back into it: rows whose every
// property has a value of its own (texts with a quote) come back alike, property by property,
// under the key the saver writes.
TEST(SRXXStorage, EveryPropertyComesBackFromItsOwnColumn) {
  for (const TAttachmentCase& c : Attachments()) {
    TWorld w;
    ComPtr<IItems> list = c.make(2, std::nullopt);
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      ComPtr<IInterface> entry;
      list->Get(i, entry.put());
      ComPtr<IBusinessObject> row = QueryAs<IBusinessObject>(entry.get());
      // The filler takes a different seed for each row, 1 and 2, so an exchange between the rows
      // shows as well as one between columns.
      testing_support::FillEveryProperty(*row, i + 1);
      // This has to follow the filling, which sets the key fields too. With the saver's key put
      // back, the rows can be compared in full with what is loaded.
      PutKey(*row, kKey);
    }
    ASSERT_EQ(c.save(*w.mgr, kKey, list.get()), 0) << c.table << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    ComPtr<IItems> back;
    ASSERT_EQ(c.load(*w.mgr, kKey, back), 0) << c.table;
    ASSERT_EQ(back->GetCount(), 2) << c.table;
    for (int32_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(i));
      ComPtr<IInterface> mine, theirs;
      list->Get(i, mine.put());
      back->Get(i, theirs.put());
      testing_support::ExpectSameProps(*QueryAs<IBusinessObject>(mine.get()), *QueryAs<IBusinessObject>(theirs.get()));
    }
  }
}

// An exception on the way (here: the host knows no withholding agent) answers -1 with its
// message in the error information under code 1000001, loaders and savers alike.
TEST(SRXXStorage, AnExceptionAnswersMinusOneWithItsMessage) {
  for (const TAttachmentCase& c : Attachments()) {
    TWorld w;
    // The world is complete up to this point, so the missing agent is the only reason the calls
    // below can fail.
    w.host.GlobalAccess().SetKjywrInfo(nullptr);
    const std::vector<std::tuple<bool, int32_t, WideString>> raised = {
        {false, kErrException, u"未取得当前扣缴义务人信息。"}};
    ComPtr<IItems> back;
    EXPECT_EQ(c.load(*w.mgr, kKey, back), -1) << c.table;
    EXPECT_EQ(testing_support::ErrorEntries(*w.mgr), raised) << c.table << " load";
    // Without this the entry that the loader left could be taken for the saver's own.
    w.mgr->FErrorInfo->Clear();
    // The list is a temporary, which lives to the end of the whole expression and so outlasts the
    // call that uses its pointer.
    EXPECT_EQ(c.save(*w.mgr, kKey, c.make(1, std::nullopt).get()), -1) << c.table;
    EXPECT_EQ(testing_support::ErrorEntries(*w.mgr), raised) << c.table << " save";
  }
}

// The rows that the declarations hand in are new rows of the host, which carry no key of their
// own, or rows copied from another period: each comes back on the next load of the key it was
// saved under, and the next save of that key replaces it.
TEST(SRXXStorage, EveryRowHandedToASaverComesBackUnderTheSavedKey) {
  // Three origins: a row without a key, one from the previous quarter with BBLB 2, and one of
  // agent 7 in the same period. Between them all four key fields differ somewhere from the key
  // saved under.
  const std::optional<TKey> owns[] = {std::nullopt, TKey{kAgent, u"2023-10-01", u"2023-12-31", 2}, TKey{7, kQ, kZ, 1}};
  for (const TAttachmentCase& c : Attachments()) {
    TWorld w;
    ComPtr<IItems> list = c.make(0, std::nullopt);
    for (const auto& own : owns) {
      // Lists of one row are made and their row moved into the common list, because `make` gives
      // all rows of a list the same key.
      ComPtr<IItems> one = c.make(1, own);
      ComPtr<IInterface> row;
      one->Get(0, row.put());
      list->Add(row.get());
    }
    ASSERT_EQ(c.save(*w.mgr, kKey, list.get()), 0) << c.table;

    ComPtr<IItems> back;
    ASSERT_EQ(c.load(*w.mgr, kKey, back), 0) << c.table;
    ASSERT_EQ(back->GetCount(), 3) << c.table << ": no row is lost";
    for (int32_t i = 0; i < 3; ++i) {
      // The agent's number comes from the host, so even the row that carried agent 7 has to come
      // back under kAgent.
      EXPECT_EQ(Prop(*back, i, u"KJYWRID"), IntToWide(kAgent)) << c.table;
      EXPECT_EQ(Prop(*back, i, u"SKSSQQ"), kQ) << c.table;
      EXPECT_EQ(Prop(*back, i, u"SKSSQZ"), kZ) << c.table;
      EXPECT_EQ(Prop(*back, i, u"BBLB"), u"1") << c.table;
    }
    EXPECT_EQ(w.Count(RowsOf(c.table)), 3) << c.table << ": nothing stored under another key";

    // Saving an empty list comes down to deleting the key's rows. A row that had been stored under
    // its own old key would survive this and still be counted.
    ComPtr<IItems> empty = c.make(0, std::nullopt);
    ASSERT_EQ(c.save(*w.mgr, kKey, empty.get()), 0);
    EXPECT_EQ(w.Count(RowsOf(c.table)), 0) << c.table << ": the next save reaches every row";
  }
}

// A save that fails at its n-th statement leaves the table exactly as it was, the message
// names what failed, and the log line keeps the statement without its text literals.
TEST(SRXXStorage, AFailedStatementLeavesTheTableAsItWasAndSaysWhatFailed) {
  const struct {
    int32_t failAt;  // 1 the DELETE, 2 the first INSERT, 4 the third
    const char* what;
  } failures[] = {{1, "delete"}, {2, "first insert"}, {4, "third insert"}};
  for (const TAttachmentCase& c : Attachments()) {
    for (const auto& f : failures) {
      for (bool enclosed : {false, true}) {
        TWorld w;
        // The same agent and period with BBLB 2, so the caller's earlier work goes into the same
        // table without being touched by the DELETE for kKey.
        const TKey other{kAgent, kQ, kZ, 2};
        ASSERT_EQ(c.save(*w.mgr, kKey, c.make(2, std::nullopt).get()), 0);
        // Taken after the first save, so it holds two rows that the failing save's DELETE will
        // remove and its rollback must restore.
        const std::string before = w.db->DumpFile();

        if (enclosed) {
          // The save now runs inside a transaction it did not open. It has to undo its own part on
          // failure without ending this one.
          w.db->BeginTrans();
          ASSERT_EQ(c.save(*w.mgr, other, c.make(1, std::nullopt).get()), 0);
        }
        // Armed after the preparing saves, so the count starts with the DELETE of the save under
        // test.
        w.db->FailStatement(f.failAt);
        // Three rows give four statements, enough for failure point 4. There the DELETE and two
        // INSERTs have already been carried out and must be undone.
        EXPECT_EQ(c.save(*w.mgr, kKey, c.make(3, std::nullopt).get()), -1) << c.table << " " << f.what;
        // A failed DELETE has no row to name. For an INSERT the row number is the statement's
        // number less one: the fourth statement is reported as row 3.
        const WideString expected = f.failAt == 1 ? WideString(u"删除") + c.title + u"失败：disk I/O error"
                                                  : WideString(u"保存") + c.title + u"失败（第" +
                                                        IntToWide(f.failAt - 1) + u"行）：disk I/O error";
        EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), expected) << c.table;
        if (enclosed) {
          EXPECT_EQ(w.db->TransactionDepth(), 1) << "the caller's transaction stays the caller's";
          // The caller can still commit after the failure. Loading both keys afterwards shows what
          // the commit kept: one row of its own and the two old ones.
          w.db->Commit();
          ComPtr<IItems> kept;
          ASSERT_EQ(c.load(*w.mgr, other, kept), 0);
          EXPECT_EQ(kept->GetCount(), 1) << c.table << ": the caller's earlier work is kept";
          ComPtr<IItems> old;
          ASSERT_EQ(c.load(*w.mgr, kKey, old), 0);
          EXPECT_EQ(old->GetCount(), 2) << c.table << ": the failed save wrote nothing";
        } else {
          EXPECT_EQ(w.db->TransactionDepth(), 0);
          EXPECT_EQ(w.db->DumpFile(), before) << c.table << " " << f.what;
        }

        bool logged = false;
        for (const WideString& line : LogLines(w.host.Debugger())) {
          // The search is for the part of the name before its quote, so masking that went wrong at
          // the doubled quote would still be noticed.
          EXPECT_EQ(line.find(u"张三"), WideString::npos) << ToAnsi(line);
          EXPECT_EQ(line.find(kPersonId), WideString::npos) << ToAnsi(line);
          // Both marks must be on the same line: the statement's opening text and a masked
          // literal. That shows that the statement was logged and not merely left out.
          if (line.find(u"执行SQL[") != WideString::npos && line.find(u"'***'") != WideString::npos) logged = true;
        }
        EXPECT_TRUE(logged) << c.table << ": the statement is logged, masked";
      }
    }
  }
}

TEST(SRXXStorage, AnEmptyListInsideAnEnclosingTransactionKeepsTheEnclosingWork) {
  for (const TAttachmentCase& c : Attachments()) {
    TWorld w;
    const TKey other{kAgent, kQ, kZ, 2};
    ASSERT_EQ(c.save(*w.mgr, kKey, c.make(2, std::nullopt).get()), 0);
    // With no rows to insert a save has little more to do than its DELETE. This test makes sure
    // that such a short save still leaves the outer transaction open.
    w.db->BeginTrans();
    ASSERT_EQ(c.save(*w.mgr, other, c.make(1, std::nullopt).get()), 0);
    EXPECT_EQ(c.save(*w.mgr, kKey, c.make(0, std::nullopt).get()), 0);
    // The key's rows are already gone by now, so this also shows that deleting nothing counts as
    // success.
    EXPECT_EQ(c.save(*w.mgr, kKey, nullptr), 0) << "nil is an empty list";
    w.db->Commit();
    ComPtr<IItems> back;
    ASSERT_EQ(c.load(*w.mgr, other, back), 0);
    EXPECT_EQ(back->GetCount(), 1) << c.table;
    ASSERT_EQ(c.load(*w.mgr, kKey, back), 0);
    EXPECT_EQ(back->GetCount(), 0) << c.table << ": the key's rows are replaced by none";
  }
}

TEST(SRXXLoading, ReplacesTheListAndRefusesEmptyPeriodsAndFailedQueries) {
  TWorld w;
  // Entry 2 of the cases is the exemptions, stored here through their saver with two rows under
  // kKey.
  ASSERT_EQ(w.mgr->SaveMSSXYList(kQ, kZ, 1, QueryAs<ISRMSSXItems>(Attachments()[2].make(2, kKey).get()).get(), nullptr),
            0);
  ComPtr<ISRMSSXItems> list;
  w.mgr->NewSRMSSXItems(list.put());
  // Holds a reference of its own, so the first list stays alive and its address cannot be given to
  // another object before the comparison below.
  ComPtr<IInterface> held = list.get();
  ComPtr<TRecordingProgressView> view = MakeObject<TRecordingProgressView>();
  // Passes the same list variable in and out again, so successive loads work on one list as they
  // would for a host that keeps it.
  auto load = [&](const WideString& q, const WideString& z, IProgressView* progress) {
    return InOut(list, [&](ISRMSSXItems** var) { return w.mgr->LoadMSSXList(q, z, 1, var, progress); });
  };
  ASSERT_EQ(load(kQ, kZ, view.get()), 0);
  // The calls are compared in full and in order: progress begins before the first position is set,
  // and hiding it comes last.
  EXPECT_EQ(view->Changes(), (std::vector<std::string>{"ShowProgress(正在加载，请稍后....,100,进度)", "SetPosition(20)",
                                                       "pump", "SetPosition(100)", "pump", "HideProgress()"}));
  ASSERT_EQ(load(kQ, kZ, nullptr), 0);
  EXPECT_EQ(list->GetCount(), 2) << "a second load replaces, never duplicates";
  EXPECT_EQ(static_cast<IInterface*>(list.get()), held.get()) << "the caller's list is filled";

  // Nothing asked for: no statement, no message, the list as it was.
  w.mgr->FErrorInfo->AddError(1, u"stale");
  // Taken right before the two refused calls, so an equal count afterwards proves that neither
  // reached the database.
  const int64_t statements = w.db->StatementCount();
  EXPECT_EQ(load(u"", kZ, nullptr), -1);
  EXPECT_EQ(load(kQ, u"", nullptr), -1);
  EXPECT_EQ(w.db->StatementCount(), statements);
  // The entry put in as stale is gone although nothing was loaded: a refused call clears the error
  // information and adds no message of its own.
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");
  EXPECT_EQ(list->GetCount(), 2);

  w.db->FailStatement(1, u"no such table");
  EXPECT_EQ(load(kQ, kZ, nullptr), -1);
  // The user sees a general text; the database's reason, no such table, goes to the log line
  // checked below.
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"执行数据库操作失败，请联系主管税务机关。");
  EXPECT_EQ(list->GetCount(), 2) << "a failed query leaves the list alone";
  const std::vector<WideString> lines = LogLines(w.host.Debugger());
  ASSERT_FALSE(lines.empty());
  // The numbers of the key, 1001 and 1, stay readable while the two dates, being text literals,
  // are masked.
  EXPECT_EQ(lines.back(),
            u"TSRXXManager.LoadMSSXList执行SQL[SELECT * FROM ZEV_SCJY_SRMSSXB WHERE KJYWRID = 1001 AND SKSSQQ = "
            u"'***' AND SKSSQZ = '***' AND BBLB = 1]异常：no such table ");

  ComPtr<ISRMSSXItems> none;
  // Nothing was saved under BBLB 2. Finding no rows is a success with an empty list, not a
  // failure.
  ASSERT_EQ(w.mgr->LoadMSSXList(kQ, kZ, 2, none.put(), nullptr), 0);
  ASSERT_TRUE(none) << "a nil list variable gets a new list";
  EXPECT_EQ(none->GetCount(), 0);
}

// ---- The customs export query ----

TEST(SRXXHasHGCKSR, AnswersByTheRemoteFlagAndLeavesHasAloneOnFailure) {
  TWorld w;
  TScriptedNetManager* net = w.net.get();
  net->LoadFixture(std::string(TW_SOURCE_DIR) + "/tests/fixtures/net/nr036_ckbgd.json");
  // The start date picks the scripted reply, while the end date is the same throughout. The last
  // two dates stand for queries that fail.
  const struct {
    const char16_t* skssqq;
    int32_t result;
    bool has;  // when the result is 0
  } cases[] = {
      {u"2024-01-01", 0, true},  {u"2024-02-01", 0, true},  {u"2024-03-01", 0, false},  {u"2024-04-01", 0, false},
      {u"2024-05-01", 0, false}, {u"2024-06-01", 0, false}, {u"2024-07-01", -1, false}, {u"2024-08-01", -1, false},
  };
  for (const auto& c : cases) {
    // Both starting values are tried: with one alone, an answer equal to it could not be told from
    // a variable that was not written.
    for (bool start : {false, true}) {
      bool has = start;
      EXPECT_EQ(w.mgr->HasHGCKSR(c.skssqq, u"2024-12-31", 1, has, nullptr), c.result) << ToAnsi(c.skssqq);
      EXPECT_EQ(has, c.result == 0 ? c.has : start) << ToAnsi(c.skssqq);
    }
  }
  // The body of the first request, field by field. BBLB 1 goes out as the code ending in 31; the
  // query with 2 further down must end in 32.
  EXPECT_EQ(net->Requests().front().Body,
            u"{\"skssqq\":\"2024-01-01\",\"skssqz\":\"2024-12-31\",\"ywlxDm\":\"A061001031\"}");

  bool has = true;
  EXPECT_EQ(w.mgr->HasHGCKSR(u"2024-07-01", u"2024-12-31", 1, has, nullptr), -1);
  EXPECT_NE(ErrorText(w.mgr->FErrorInfo.get()).find(u"远程服务连接超时"), WideString::npos)
      << "the network manager's reason";
  // A query that succeeds directly after the failed one, so an error text left standing would be
  // caught.
  EXPECT_EQ(w.mgr->HasHGCKSR(u"2024-03-01", u"2024-12-31", 2, has, nullptr), 0);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"") << "each query clears the error information";
  EXPECT_NE(net->Requests().back().Body.find(u"\"ywlxDm\":\"A061001032\""), WideString::npos);

  // Counted before the two refused calls; `has` is set to true so that a refusal writing false to
  // it would show.
  const size_t sent = net->Requests().size();
  has = true;
  EXPECT_EQ(w.mgr->HasHGCKSR(u"", u"2024-12-31", 1, has, nullptr), -1);
  EXPECT_EQ(w.mgr->HasHGCKSR(u"2024-01-01", u"", 1, has, nullptr), -1);
  EXPECT_EQ(net->Requests().size(), sent) << "an empty period sends nothing";
  EXPECT_TRUE(has);

  // A reply that cannot be read (the host gives no base functions) fails, and the reason is logged.
  w.host.GlobalAccess().SetBaseFuncs(nullptr);
  has = false;
  // The same period was answered with 0 at the start of the test. What has changed is the missing
  // base functions, so the failure lies in reading the reply.
  EXPECT_EQ(w.mgr->HasHGCKSR(u"2024-01-01", u"2024-12-31", 1, has, nullptr), -1);
  EXPECT_FALSE(has);
  const std::vector<WideString> errors = ErrorLines(w.host.Debugger());
  // Searched for rather than compared as a whole, since the earlier failed queries may have left
  // lines of their own.
  EXPECT_NE(std::find(errors.begin(), errors.end(), u"[TSRXXManager.HasHGCKSR]无法取得基础函数组件。"), errors.end());
}

// ---- The service as the host reaches it ----

TEST(SRXXManagerService, RegisteredUnderItsIdentifierAndReachedThroughTheAccessor) {
  TWorld w;
  // This early call also produces the failure line that is looked for at the end of the test.
  EXPECT_FALSE(GetSRXXManager()) << "not registered yet";
  RegisterService<ISRXXManager, TSRXXManager>();
  ComPtr<ISRXXManager> svc = GetSRXXManager();
  ASSERT_TRUE(svc);
  EXPECT_EQ(svc->GetObject()->ClassName(), u"TSRXXManager");
  EXPECT_EQ(GetSRXXManager().get(), svc.get()) << "the same service on every call";
  ComPtr<IErrorInfo> errors;
  svc->GetErrorInfo(errors.put());
  EXPECT_TRUE(errors);
  // The registration would outlast this test and change what the accessor returns in others, so it
  // is taken back here. `svc` keeps its own reference.
  UnregisterService<ISRXXManager>();
  bool failureLogged = false;
  for (const WideString& line : LogLines(w.host.Debugger()))
    if (line.find(u"[f_ZEV_SCJY_TaxCommonIntf]创建生产经营公共信息管理接口失败！") == 0) failureLogged = true;
  // The accessor is not called after the service is withdrawn, so the line can only come from the
  // first call, made before the registration.
  EXPECT_TRUE(failureLogged);
}

// ---- A transaction the host refuses ----

// A save whose Commit the host refuses (a second program reading the database keeps it busy),
// or whose transaction it refuses to begin (inside a caller's transaction that the database
// has rolled back by itself), answers -1 with what failed and the host's reason, logs that
// reason, and leaves the table as it was.
TEST(SRXXStorage, ARefusedTransactionAnswersMinusOneWithTheReasonAndLeavesTheTableAsItWas) {
  for (const testing_support::TRefusal& r : testing_support::TransactionRefusals()) {
    for (const TAttachmentCase& saver : Attachments()) {
      TWorld w;
      // All three tables are filled, not just the one under test, so the comparison of the dumps
      // also covers the other two.
      for (const TAttachmentCase& c : Attachments()) ASSERT_EQ(c.save(*w.mgr, kKey, c.make(2, std::nullopt).get()), 0);
      const std::string before = w.db->DumpFile();
      w.mgr->FErrorInfo->Clear();
      // Clears away what the preparing saves logged, so the reason searched for below has to come
      // from the refused save.
      w.host.Debugger().Clear();

      r.refuse(*w.db);
      EXPECT_EQ(saver.save(*w.mgr, kKey, saver.make(3, std::nullopt).get()), -1) << r.what << " " << saver.saver;
      // The obstacle is removed before the checks, so that the depth and the dump describe the
      // database after the refusal and not the refusal's own set-up.
      r.release(*w.db);
      // Unlike the message for a failed INSERT there is no row number, because the transaction as
      // a whole was refused.
      EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"保存" + WideString(saver.title) + u"失败：" + r.reason)
          << r.what << " " << saver.saver;
      EXPECT_EQ(w.db->TransactionDepth(), 0);
      EXPECT_EQ(w.db->DumpFile(), before) << r.what << " " << saver.saver;
      bool logged = false;
      for (const WideString& line : LogLines(w.host.Debugger())) {
        // The saver's name and the reason must share one line; a reason logged under another name
        // does not count.
        if (line.find(ToWide(saver.saver)) == WideString::npos) continue;
        logged = logged || line.find(r.reason) != WideString::npos;
      }
      EXPECT_TRUE(logged) << r.what << " " << saver.saver << ": the reason is logged";
    }
  }
}

}  // namespace
}  // namespace tarnwick
