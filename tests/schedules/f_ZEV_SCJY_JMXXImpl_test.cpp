/*
 * Drives TJMSXManager, and the items and lists it makes, against a host and a database that live
 * inside the test. Rows are built in memory, handed to the manager's save, loaded into other
 * objects and compared property by property, or counted with SQL that bypasses the manager.
 * Failures are injected through the database or the host, and each shows in up to four places: the
 * return code, the manager's error list, the debugger log and the rows left behind. gtest builds a
 * new fixture per test, so nothing stored carries over. Within one test the error list and the log
 * pile up until cleared, which is why loops either clear them or keep count.
 */
#include "schedules/f_ZEV_SCJY_JMXXImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "frame/f_ServiceIntf.h"
#include "host/f_CodeDictIntf.h"
#include "host/f_DBIntf.h"
#include "host/f_TaxNsrIntf.h"
#include "rh_AppServices.h"
#include "rh_CodeDict.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TCodeDict;
using refhost::TDatabase;
using refhost::TKjywrInfo;
using refhost::TNsrData;
using refhost::TRefHost;
using Entries = std::vector<std::tuple<bool, int32_t, WideString>>;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using testing_support::ExpectSameProps;
using testing_support::FillEveryProperty;
using testing_support::PropNames;
using testing_support::PropText;
using testing_support::TableColumns;
using testing_support::TManagerWorld;

// The raw SQL and the expected log texts below spell this agent as a literal 7, and one foreign
// row uses 8. Changing the value here means changing those strings too.
constexpr int32_t kAgent = 7;
// The period is passed around as text. The rows inserted with raw SQL repeat both dates as
// literals, so these constants and those statements have to stay equal.
const WideString kQ = u"2024-01-01";
const WideString kZ = u"2024-12-31";

// One raw unit is a ten-thousandth: Amount(10001) is 1.0001 and Amount(50000) is 5.0000. Tests
// that work in whole yuan use Currency::FromInt instead.
Currency Amount(int64_t tenThousandths) { return Currency::FromRaw(tenThousandths); }

// The service's world with the code dictionary of the fixture, the agent kAgent and a register
// of two persons.
class JMXXTest : public ::testing::Test {
 protected:
  // Runs after the member initializers, so the world, the agent and the dictionary exist already.
  // The agent has to be current before a test makes a treaty item, because a new item takes its
  // KJYWRID from the current agent.
  JMXXTest() {
    host_.GlobalAccess().SetKjywrInfo(agent_.get());
    host_.Factory().RegisterHostService(ICodeDict::IID, static_cast<ICodeDict*>(dict_.get()));
    TNsrData a{u"N001", u"张三", u"201", u"110101199001011234", u"1001"};
    // A treaty item reads its XDGJDM from this field of the attached record, so 702 is what the
    // treaty tests expect for N001.
    a.GJDM = u"702";
    TNsrData b{u"N002", u"O'Hara", u"208", u"E1234567", u"1002"};
    b.GJDM = u"392";
    host_.TaxNsr().Add(a);
    host_.TaxNsr().Add(b);
  }

  // The defaults place a row in report kind 1 of the period kQ to kZ, the key most loads below ask
  // for. Tests pass other values to make rows that such a load must leave out.
  ComPtr<IJMSXItem> Row(const WideString& nsrid, const WideString& jmsxdm, const WideString& jmxzdm, Currency jmse,
                        int32_t bblb = 1, const WideString& q = kQ, const WideString& z = kZ) {
    ComPtr<IJMSXItem> row;
    mgr_->NewJMSXItem(row.put());
    row->SetNSRID(nsrid);
    row->SetBBLB(bblb);
    row->SetSKSSQQ(q);
    row->SetSKSSQZ(z);
    row->SetJMSXDM(jmsxdm);
    row->SetJMXZDM(jmxzdm);
    row->SetJMSE(jmse);
    return row;
  }

  // The rows usually arrive as temporaries that end with the calling statement, while the tests
  // read them from the list later. The list therefore has to hold references of its own.
  ComPtr<IJMSXItems> List(std::initializer_list<ComPtr<IJMSXItem>> rows) {
    ComPtr<IJMSXItems> list;
    mgr_->NewJMSXItems(list.put());
    for (const auto& r : rows) list->Add(r.get());
    return list;
  }

  // A treaty item of person N001 with every field filled.
  ComPtr<ISSXDItem> TreatyItem(const WideString& nsrid = u"N001") {
    ComPtr<ISSXDItem> item;
    mgr_->NewSSXDItem(item.put());
    // The object attached here is the register's own, not a copy. Tests compare record pointers to
    // show that items of one person share it.
    ComPtr<INsrItem> record;
    host_.TaxNsr().FindNsrByNSRID(nsrid, record.put());
    item->SetNsrItem(record.get());
    item->SetNSRID(nsrid);
    item->SetSKSSQQ(kQ);
    item->SetSKSSQZ(kZ);
    item->SetBBLB(1);
    item->SetXDNR(u"01");
    item->SetSSXDDM(u"0384");
    item->SetSSXDTK(u"第七条");
    item->SetSSXDJMSXDM(u"SXA031901222");
    item->SetSSXDJMXZDM(u"0005049901");
    // The last two decimals do not survive storage: 123456.7891 is written as 123456.79 and comes
    // back as raw 1234567900.
    item->SetSRE(Amount(1234567891));  // 123456.7891
    item->SetJMSE(Amount(50000));      // 5.0000
    item->SetLXDZ_SHENG(u"广东省");
    item->SetLXDZ_SHI(u"深圳市");
    item->SetLXDZ_QX(u"南山区");
    item->SetLXDZ_JD(u"粤海街道");
    item->SetLXDZ_XXDZ(u"科技园 1 号");
    item->SetYZBM(u"518000");
    // Both apostrophes must be doubled inside the SQL literal. The round-trip test searches the
    // logged statement for the doubled form and then expects the plain text back.
    item->SetJMG_MC(u"O'Neil & Sons' Ltd");
    item->SetJMG_NSRSBH(u"T-0099");
    item->SetJMG_LXDH(u"+65 6000 0000");
    item->SetJMG_YZBM(u"018989");
    item->SetJMG_LXDZ(u"1 Marina Blvd");
    item->SetDZYX(u"a@b.example");
    item->SetSFQDZM(u"Y");
    item->SetZCBH(u"ZC-01");
    item->SetSM(u"备注");
    item->SetJMG_DQ(u"新加坡");
    item->SetZWMC(u"奥尼尔");
    item->SetLXDH(u"0755-1234");
    // Status 1 asks SaveSSXD to write the row and status 2 asks it to delete the row. A new item
    // starts at 0.
    item->SetUPDATESTATUS(1);
    return item;
  }

  // The table name is pasted into the statement, so pass literals. An injected FailStatement can
  // strike a SELECT as well, as the load cases show, so call this after the injected failure has
  // been used up.
  int64_t Count(const char* table) {
    ComPtr<IDBQuery> q;
    db_->CreateQuery(0, q.put());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(q->Open(ToWide(std::string("SELECT COUNT(*) AS N FROM ") + table)));
    ComPtr<IDBRecord> rec;
    q->GetRecord(rec.put());
    ComPtr<IDBValue> v;
    rec->GetValueByName(u"N", v.put());
    return v->AsInteger();
  }

  // Members are built in this order and destroyed in reverse, so the world with its host goes
  // first while the agent and the dictionary it was given still exist.
  ComPtr<TKjywrInfo> agent_ = MakeObject<TKjywrInfo>(kAgent);
  // TW_SOURCE_DIR comes from the build and must be a string literal, since it is joined to the
  // path by literal concatenation. The treaty tests need the codes 0702 and 0384 in this
  // dictionary.
  ComPtr<TCodeDict> dict_ = TCodeDict::LoadFromFile(TW_SOURCE_DIR "/tests/fixtures/codedict/codedict.json");
  TManagerWorld<TJMSXManager> w_{kAgent};
  // These three are references into w_, kept for shorter test code. They own nothing, and w_ has
  // to stay declared above them.
  ComPtr<TDatabase>& db_ = w_.db;
  TRefHost& host_ = w_.host;
  ComPtr<TJMSXManager>& mgr_ = w_.mgr;
};

// ---- Lists ----

TEST_F(JMXXTest, ReductionListFindsTheLastMatchIgnoringCaseAndSumsExactly) {
  // Rows 0 and 2 carry the same two codes but different amounts, so a finder that stops at the
  // first match would return the wrong object.
  ComPtr<IJMSXItems> list = List({Row(u"N001", u"SXA031901222", u"0005049901", Amount(10001)),
                                  Row(u"N001", u"SXA031901222", u"0005049902", Amount(20000)),
                                  Row(u"N001", u"SXA031901222", u"0005049901", Amount(30000)),
                                  Row(u"N001", u"SXA031900470", u"0005011805", Amount(-5))});
  struct Case {
    const char16_t* jmsxdm;
    const char16_t* jmxzdm;
    int found;  // index of the expected row, -1 for none
    const char* why;
  } cases[] = {
      {u"SXA031901222", u"0005049901", 2, "two rows match: the later one"},
      {u"sxa031901222", u"0005049901", 2, "item code in lower case"},
      {u"SXA031901222", u"0005049902", 1, "the only row of that nature"},
      {u"SXA031900470", u"0005049901", -1, "item matches, nature does not"},
      {u"SXA031901046", u"0005011805", -1, "nature matches, item does not"},
      {u"", u"", -1, "empty codes"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that each case starts from null and a miss cannot show the hit
    // of the case before. Pointers are compared, so an equal copy of the row would not pass.
    ComPtr<IJMSXItem> found;
    list->FindByJMSXDMAndJMXZDM(c.jmsxdm, c.jmxzdm, found.put());
    ComPtr<IJMSXItem> expected;
    if (c.found >= 0) list->GetItem(c.found, expected.put());
    EXPECT_EQ(found.get(), expected.get()) << c.why;
  }

  ComPtr<IJMSXItem> none;
  // Valid indices run from 0 to GetCount() - 1. Both neighbours of that range, -1 and 4, give a
  // null row instead of raising.
  list->GetItem(-1, none.put());
  EXPECT_FALSE(none);
  list->GetItem(list->GetCount(), none.put());
  EXPECT_FALSE(none);
  // In raw units 10001 + 20000 + 30000 - 5 = 59996, which is 5.9996. Rounding to two decimals on
  // the way would give 6.00 and fail here.
  EXPECT_EQ(list->SumJMSE(), Amount(59996)) << "1.0001 + 2 + 3 - 0.0005, to the last decimal";
  EXPECT_EQ(List({})->SumJMSE(), Currency());
}

TEST_F(JMXXTest, IndividualBusinessListAnswersTheSharedLimit) {
  struct Case {
    std::vector<std::pair<const char16_t*, int64_t>> items;  // code, SYKKCJE in whole yuan
    bool joint;
    int64_t limit;
    const char* why;
  } cases[] = {
      {{{kJointJMSXDM1, 5000}}, false, 0, "only one of the two"},
      {{{kJointJMSXDM1, 5000}, {kJointJMSXDM2, 3000}}, true, 5000, "the larger, first code"},
      {{{kJointJMSXDM1, 2000}, {kJointJMSXDM2, 3000}}, true, 3000, "the larger, second code"},
      {{{kJointJMSXDM1, 4000}, {kJointJMSXDM2, 4000}}, true, 4000, "equal"},
      {{{kJointJMSXDM1, 9000}, {kJointJMSXDM2, 3000}, {kJointJMSXDM1, 1000}},
       true,
       3000,
       "the last item of a code counts"},
      {{{u"sxa031901046", 100}, {u"Sxa031901029", 200}}, true, 200, "codes in other letter case"},
      {{{u"SXA031900470", 7000}, {kJointJMSXDM2, 3000}}, false, 0, "another item does not pair"},
      {{}, false, 0, "empty"},
  };
  // The limit exists when both joint codes are present, and is the larger of their two amounts,
  // each taken from the last item with that code. With 9000, 3000 and then 1000 for the first code
  // again, the first code counts as 1000, so the limit is max(1000, 3000) = 3000.
  for (const Case& c : cases) {
    ComPtr<IGTGSJMSXItems> list;
    mgr_->NewGTGSJMSXItems(list.put());
    for (const auto& [code, amount] : c.items) {
      ComPtr<IGTGSJMSXItem> item;
      mgr_->NewGTGSJMSXItem(item.put());
      item->SetJMSXDM(code);
      item->SetSYKKCJE(Currency::FromInt(amount));
      list->Add(item.get());
    }
    EXPECT_EQ(list->HasJointJMSX(), c.joint) << c.why;
    // Without the pair the limit is zero, whatever the single items hold: one joint code with 5000
    // still answers 0.
    EXPECT_EQ(list->GetJointSYKKCJE(), Currency::FromInt(c.limit)) << c.why;
  }

  // The finder stops at the first item of a code.
  ComPtr<IGTGSJMSXItems> list;
  // Two items with one code, 100 and then 200. FindByJMSXDM must give the 100, unlike the joint
  // limit above and the reduction list's finder, which both take the last match.
  mgr_->NewGTGSJMSXItems(list.put());
  for (int64_t amount : {100, 200}) {
    ComPtr<IGTGSJMSXItem> item;
    mgr_->NewGTGSJMSXItem(item.put());
    item->SetJMSXDM(u"SXA031900470");
    item->SetSYKKCJE(Currency::FromInt(amount));
    list->Add(item.get());
  }
  ComPtr<IGTGSJMSXItem> found;
  list->FindByJMSXDM(u"sxa031900470", found.put());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetSYKKCJE(), Currency::FromInt(100));
  // The variable still held the earlier hit before this call. A miss has to end in null, not in
  // the previous item.
  list->FindByJMSXDM(u"SXA031901046", found.put());
  EXPECT_FALSE(found);
}

TEST_F(JMXXTest, TalentTableIsBuiltOnceInItsOrderAndFoundByEitherCode) {
  // The table comes filled with the manager; the test adds nothing to it. The reference stays
  // usable as long as mgr_ lives.
  IGDRCJMSXItems& table = *mgr_->FGDRCJMSXItems;
  const std::vector<std::tuple<WideString, WideString, WideString, WideString, bool>> expected = {
      {u"SXA031901196", u"0005039901", u"46", u"G012018", false},
      {u"SXA031901276", u"0005039902", u"440494", u"G012019A", false},
      {u"SXA031901277", u"0005039903", u"440494", u"G012019B", true},
      {u"SXA031901313", u"0005039904", u"440115", u"G012024A", true},
      {u"SXA031901314", u"0005039905", u"440115", u"G012024B", true},
      {u"SXA031901340", u"0005039906", u"", u"G012026", true},
      {u"SXA031901342", u"0005039907", u"", u"G012030", true},
  };
  // ASSERT, because the loop below indexes both the table and the expected rows up to 6.
  ASSERT_EQ(table.GetCount(), 7);
  for (int32_t i = 0; i < 7; ++i) {
    ComPtr<IGDRCJMSXItem> row;
    table.GetItem(i, row.put());
    WideString jmsxdm, jmxzdm, swjgdm, ywlxdm;
    row->GetJMSXDM(jmsxdm);
    row->GetJMXZDM(jmxzdm);
    row->GetSWJGDM(swjgdm);
    row->GetYWLXDM(ywlxdm);
    // Comparing by position fixes the order as well as the contents. The first two rows are the
    // ones that may not be edited.
    EXPECT_EQ(std::make_tuple(jmsxdm, jmxzdm, swjgdm, ywlxdm, row->GetCanEdit()), expected[i]) << i;
  }

  struct Case {
    bool byType;
    const char16_t* code;
    const char16_t* jmsxdm;  // nullptr: none
  } cases[] = {
      {false, u"sxa031901277", u"SXA031901277"},
      {false, u"SXA031909999", nullptr},
      {true, u"g012019a", u"SXA031901276"},
      {true, u"G012030", u"SXA031901342"},
      {true, u"G0120", nullptr},
  };
  // Both finders ignore letter case but need the whole code. G0120 is the beginning of all seven
  // type codes and must still find nothing, and g012019a must give the A row, not its B neighbour.
  for (const Case& c : cases) {
    ComPtr<IGDRCJMSXItem> row;
    if (c.byType)
      table.FindByYWLXDM(c.code, row.put());
    else
      table.FindByJMSXDM(c.code, row.put());
    if (!c.jmsxdm) {
      EXPECT_FALSE(row) << ToAnsi(c.code);
      continue;
    }
    ASSERT_TRUE(row) << ToAnsi(c.code);
    WideString jmsxdm;
    row->GetJMSXDM(jmsxdm);
    EXPECT_EQ(jmsxdm, c.jmsxdm);
  }
}

TEST_F(JMXXTest, AssignMakesNewEqualRowsAndLeavesTheListAsItWasOnAFailure) {
  ComPtr<IJMSXItems> source =
      List({Row(u"N001", u"SXA031901222", u"0005049901", Amount(12345678)),
            Row(u"N002", u"SXA031900470", u"0005011805", Amount(1), 2), Row(u"N003", u"", u"", Amount(0))});
  // The target starts with a row of its own, so a count of 3 after the copy shows that Assign
  // replaces the contents; appending would give 4.
  ComPtr<IJMSXItems> copy = List({Row(u"OLD", u"X", u"Y", Amount(1))});
  copy->Assign(source.get());
  ASSERT_EQ(copy->GetCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    ComPtr<IJMSXItem> a, b;
    source->GetItem(i, a.put());
    copy->GetItem(i, b.put());
    EXPECT_NE(a.get(), b.get()) << "a new row, not the same object";
    for (const char16_t* prop : {u"NSRID", u"BBLB", u"SKSSQQ", u"SKSSQZ", u"JMSXDM", u"JMXZDM", u"JMSE"})
      EXPECT_EQ(PropText(*b, prop), PropText(*a, prop)) << i << " " << ToAnsi(prop);
    // Compared as a number too, because the text of an amount need not show every decimal: raw
    // 12345678 is 1234.5678.
    EXPECT_EQ(b->GetJMSE(), a->GetJMSE()) << "all four decimals";
  }

  // An Assign that empties the target before reading the source would lose the rows here, as both
  // are the same list.
  copy->Assign(copy.get());
  EXPECT_EQ(copy->GetCount(), 3) << "a list assigned to itself stays as it is";
  copy->Assign(nullptr);
  EXPECT_EQ(copy->GetCount(), 0);

  // An entry that is no reduction row stops the copy; the list keeps what it held, the caller
  // sees nothing but the log line.
  ComPtr<IJMSXItems> before = List({Row(u"OLD", u"X", u"Y", Amount(1))});
  copy->Assign(before.get());
  ComPtr<IGTGSJMSXItem> stranger;
  mgr_->NewGTGSJMSXItem(stranger.put());
  // Entry 0 is still a proper row, so the failure comes when part of the source could already have
  // been copied. The target must show neither that part nor an empty list.
  source->Put(1, stranger.get());
  // Emptied so that the single line expected below can come from this Assign alone.
  host_.Debugger().Clear();
  copy->Assign(source.get());
  ASSERT_EQ(copy->GetCount(), 1);
  ComPtr<IJMSXItem> kept;
  copy->GetItem(0, kept.put());
  EXPECT_EQ(PropText(*kept, u"NSRID"), u"OLD");
  const std::vector<WideString> lines = ErrorLines(host_.Debugger());
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 can match nowhere but at the start, so this is a starts-with test. The
  // prefix checks below use the same form.
  EXPECT_EQ(lines[0].rfind(u"[TJMSXItems.Assign]", 0), 0u) << ToAnsi(lines[0]);
}

// ---- The treaty item ----

TEST_F(JMXXTest, NewTreatyItemBelongsToTheAgentAndCarriesAnEmptyRecord) {
  ComPtr<ISSXDItem> item;
  mgr_->NewSSXDItem(item.put());
  EXPECT_EQ(item->GetKJYWRID(), kAgent);
  ComPtr<INsrItem> record;
  item->GetNsrItem(record.put());
  EXPECT_TRUE(record);
  EXPECT_EQ(item->GetJMSE(), Currency());
  EXPECT_EQ(item->GetSRE(), Currency());
  EXPECT_EQ(item->GetUPDATESTATUS(), 0);
  for (int32_t i = 0; i < item->GetPropCount(); ++i) {
    // Numeric properties such as KJYWRID have a text other than the empty one, so they are left
    // out. The derived texts SSXDMCJTK and XDGJDM are included and must be empty while there is
    // neither a treaty code nor a country.
    if (item->GetPropDataType(i) != pdtString) continue;
    WideString name, text;
    item->GetPropName(i, name);
    item->GetPropText(i, text);
    EXPECT_EQ(text, u"") << ToAnsi(name);
  }
}

TEST_F(JMXXTest, TreatyNameComesFromTheDictionaryAndCountryFromTheRecord) {
  ComPtr<ISSXDItem> item = TreatyItem(u"N001");
  struct Case {
    const char16_t* ssxddm;
    const char16_t* name;
  } cases[] = {
      {u"0702", u"中华人民共和国政府和新加坡共和国政府关于对所得避免双重征税和防止偷漏税的协定 第七条"},
      {u"0384", u"中华人民共和国政府和科特迪瓦(Côte d'Ivoire)共和国政府的协定 第七条"},
      {u"9999", u""},
      {u"", u""},
  };
  // The name is put together on reading: the dictionary's text for SSXDDM, a blank and SSXDTK. An
  // unknown or empty code gives an empty name, although the item still has its clause text.
  for (const Case& c : cases) {
    item->SetSSXDDM(c.ssxddm);
    // Neither this setter nor the one by name further down may change what the getter answers,
    // because the name always follows from the code and the clause.
    item->SetSSXDMCJTK(u"set by hand");
    WideString name;
    item->GetSSXDMCJTK(name);
    EXPECT_EQ(name, c.name) << ToAnsi(c.ssxddm);
    EXPECT_EQ(PropText(*item, u"SSXDMCJTK"), c.name) << "read by name alike";
    item->SetPropTextByName(u"SSXDMCJTK", u"set by name");
    EXPECT_EQ(PropText(*item, u"SSXDMCJTK"), c.name);
  }

  WideString country;
  item->GetXDGJDM(country);
  EXPECT_EQ(country, u"702");
  EXPECT_EQ(item->GetPropDataTypeByName(u"XDGJDM"), pdtString);
  // The country has no storage of its own, so it disappears with the record and reads as empty
  // text, not as a failure.
  item->SetNsrItem(nullptr);
  item->GetXDGJDM(country);
  EXPECT_EQ(country, u"");
}

TEST_F(JMXXTest, AssignedTreatyItemEqualsItsSourceAndSharesItsRecord) {
  ComPtr<ISSXDItem> a = TreatyItem(u"N002");
  ComPtr<ISSXDItem> b;
  mgr_->NewSSXDItem(b.put());
  // Both items have the same type, so one property list serves for both. The derived name and
  // country are compared as well, the country being equal because the record is shared.
  b->Assign(a.get());
  for (int32_t i = 0; i < a->GetPropCount(); ++i) {
    WideString name;
    a->GetPropName(i, name);
    EXPECT_EQ(PropText(*b, name), PropText(*a, name)) << ToAnsi(name);
  }
  ComPtr<INsrItem> ra, rb;
  a->GetNsrItem(ra.put());
  b->GetNsrItem(rb.put());
  EXPECT_EQ(ra.get(), rb.get());

  // A source that is no treaty item copies its same-named properties and leaves the record.
  b->Assign(Row(u"N009", u"", u"", Amount(70000)).get());
  // NSRID and JMSE exist on both types under one name, so they are taken over. The reduction row
  // has no record to give, hence the treaty item keeps the one it shares with a.
  EXPECT_EQ(PropText(*b, u"NSRID"), u"N009");
  EXPECT_EQ(b->GetJMSE(), Amount(70000));
  b->GetNsrItem(rb.put());
  EXPECT_EQ(rb.get(), ra.get());
}

// ---- Stored rows against the host's schema ----

TEST_F(JMXXTest, StoredRowsMatchTheirTablesColumnForProperty) {
  struct Case {
    const char* table;
    ComPtr<IBusinessObject> row;
    std::set<WideString> columnsWithoutProperty;  // filled from elsewhere by the writer
    std::set<WideString> propertiesWithoutColumn;
  };
  ComPtr<ISSXDItem> treaty;
  mgr_->NewSSXDItem(treaty.put());
  // The agent column of a reduction row has no property because the save takes it from the current
  // agent. A treaty row's country and save status are properties that the table does not store.
  const Case cases[] = {
      {"ZEV_SCJY_JMSXB", Row(u"N001", u"", u"", Amount(0)), {u"KJYWRID"}, {}},
      {"ZEV_SCJY_SSXDSXB", treaty, {}, {u"XDGJDM", u"UPDATESTATUS"}},
  };
  for (const Case& c : cases) {
    const std::vector<WideString> propList = PropNames(*c.row), columnList = TableColumns(*db_, c.table);
    std::set<WideString> props(propList.begin(), propList.end());
    std::set<WideString> columns(columnList.begin(), columnList.end());
    ASSERT_FALSE(columns.empty()) << c.table;
    // erase answers how many elements it removed, so a listed exception that no longer exists
    // fails too. A stale entry cannot stay in the table of cases unnoticed.
    for (const WideString& col : c.columnsWithoutProperty) EXPECT_EQ(columns.erase(col), 1u) << ToAnsi(col);
    for (const WideString& p : c.propertiesWithoutColumn) EXPECT_EQ(props.erase(p), 1u) << ToAnsi(p);
    // With the exceptions gone the two sets must be identical. A new column without a property, or
    // a new property without a column, fails here until it is added on the other side or listed as
    // an exception.
    EXPECT_EQ(props, columns) << c.table;
  }
}

// ---- Reduction rows in the database ----

TEST_F(JMXXTest, ReductionRowsSaveLoadAndDeleteByPerson) {
  // The three rows cover rounding, a plain value and a negative amount. The apostrophe in the last
  // person's number has to survive quoting on the way in and come back unchanged.
  ASSERT_EQ(mgr_->SaveJMSX(List({Row(u"N001", u"SXA031901222", u"0005049901", Amount(12345678)),
                                 Row(u"N001", u"SXA031900470", u"0005011805", Amount(5000)),
                                 Row(u"N'02", u"sxa031901046", u"0005013613", Amount(-10000))})
                               .get()),
            0);
  // Rows of another period, report kind and agent stay out of the period's load.
  ASSERT_EQ(mgr_->SaveJMSX(List({Row(u"N001", u"A", u"B", Amount(1), 2),
                                 Row(u"N001", u"A", u"B", Amount(1), 1, u"2023-01-01", u"2023-12-31")})
                               .get()),
            0);
  // Inserted directly because SaveJMSX stores under the current agent and could not make a row for
  // agent 8. The values have no column names, so they depend on the column order of the table.
  db_->Execute("INSERT INTO ZEV_SCJY_JMSXB VALUES (8, 'N001', '2024-01-01', '2024-12-31', 1, 'A', 'B', 1)");

  // A list with stale rows is cleared first.
  ComPtr<IJMSXItems> loaded = List({Row(u"STALE", u"", u"", Amount(0))});
  // The loader takes the address of a pointer. Passing a plain copy of the pointer leaves the
  // ownership with the ComPtr and lets the next check see whether the loader exchanged the object.
  IJMSXItems* var = loaded.get();
  ASSERT_EQ(mgr_->LoadJMSXItems(kQ, kZ, 1, &var), 0);
  EXPECT_EQ(var, loaded.get()) << "the given list is filled, not replaced";
  ASSERT_EQ(loaded->GetCount(), 3);
  struct Expected {
    const char16_t* nsrid;
    const char16_t* jmsxdm;
    const char16_t* jmxzdm;
    Currency jmse;
  } expected[] = {
      {u"N001", u"SXA031901222", u"0005049901", Amount(12345700)},  // stored with two decimals
      {u"N001", u"SXA031900470", u"0005011805", Amount(5000)},
      {u"N'02", u"sxa031901046", u"0005013613", Amount(-10000)},
  };
  // Rows are matched by position, so the load has to return them in the order they were saved.
  for (int32_t i = 0; i < 3; ++i) {
    ComPtr<IJMSXItem> row;
    loaded->GetItem(i, row.put());
    EXPECT_EQ(PropText(*row, u"NSRID"), expected[i].nsrid);
    EXPECT_EQ(PropText(*row, u"JMSXDM"), expected[i].jmsxdm);
    EXPECT_EQ(PropText(*row, u"JMXZDM"), expected[i].jmxzdm);
    EXPECT_EQ(row->GetJMSE(), expected[i].jmse) << i;
    EXPECT_EQ(row->GetBBLB(), 1);
    EXPECT_EQ(PropText(*row, u"SKSSQQ"), kQ);
    EXPECT_EQ(PropText(*row, u"SKSSQZ"), kZ);
  }

  ASSERT_EQ(mgr_->DeleteJMSX(kQ, kZ, 1, u"N001"), 0);
  ComPtr<IJMSXItems> fresh;
  ASSERT_EQ(mgr_->LoadJMSXItems(kQ, kZ, 1, fresh.put()), 0);
  ASSERT_TRUE(fresh) << "a list is made when none is given";
  ASSERT_EQ(fresh->GetCount(), 1);
  ComPtr<IJMSXItem> left;
  fresh->GetItem(0, left.put());
  EXPECT_EQ(PropText(*left, u"NSRID"), u"N'02");
  // Six rows were stored: three in the period, one of another kind, one of another year and one of
  // agent 8. The delete matched the two of N001 in the period, and 6 - 2 = 4 remain.
  EXPECT_EQ(Count("ZEV_SCJY_JMSXB"), 4) << "other periods, kinds and agents untouched";

  // A period without rows is a success with an empty list; -1 is kept for real failures.
  ASSERT_EQ(mgr_->LoadJMSXItems(u"2025-01-01", u"2025-12-31", 1, fresh.put()), 0);
  EXPECT_EQ(fresh->GetCount(), 0);
  EXPECT_TRUE(ErrorEntries(*mgr_).empty());
}

TEST_F(JMXXTest, ReductionRowsAreSavedAllOrNone) {
  // Read before the save, so the difference shows what the save itself ran.
  const int64_t before = db_->StatementCount();
  EXPECT_EQ(mgr_->SaveJMSX(List({}).get()), 0);
  EXPECT_EQ(db_->StatementCount(), before) << "an empty list writes nothing";

  // Each row is one INSERT, so the third statement is the third row. Two rows are already in by
  // then, and the empty table below shows that they were rolled back.
  db_->FailStatement(3, u"disk I/O error");
  EXPECT_EQ(mgr_->SaveJMSX(List({Row(u"N001", u"A", u"1", Amount(10000)), Row(u"N001", u"B", u"2", Amount(20000)),
                                 Row(u"张三", u"C", u"3", Amount(30000))})
                               .get()),
            -1);
  EXPECT_EQ(Count("ZEV_SCJY_JMSXB"), 0);
  // A depth of 0 means the failed save closed its transaction; one left open would swallow the
  // work of the next operation.
  EXPECT_EQ(db_->TransactionDepth(), 0);
  const auto entries = ErrorEntries(*mgr_);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], std::make_tuple(false, kErrBusiness, WideString(u"保存减免事项失败。")));
  const std::vector<WideString> lines = ErrorLines(host_.Debugger());
  ASSERT_EQ(lines.size(), 1u);
  // The log carries the failed statement with each text value replaced by '***', while agent,
  // report kind and amount stay readable: raw 30000 appears as 3.00. The amount is padded on the
  // left in this statement, and the comparison is exact, so those blanks matter. The error entry
  // above has the message without any SQL.
  EXPECT_EQ(lines[0],
            u"[TJMSXManager.SaveJMSX]保存减免事项失败。 INSERT INTO ZEV_SCJY_JMSXB(KJYWRID, NSRID, SKSSQQ, SKSSQZ, "
            u"BBLB, JMSXDM, JMXZDM, JMSE) VALUES(7, '***', '***', '***', 1, '***', '***',             3.00) ");
}

TEST_F(JMXXTest, FailedStatementsLeaveTheirMessageAndTheListsUntouched) {
  struct Case {
    const char* what;
    std::function<int32_t()> run;
    const char16_t* message;
    const char16_t* logPrefix;
  };
  ComPtr<IJMSXItems> list = List({Row(u"KEEP", u"", u"", Amount(0))});
  ComPtr<ISSXDItem> item = TreatyItem();
  // Both variables name the same item. The failing load gets it as its current value and must
  // leave the pointer as it is.
  ComPtr<ISSXDItem> loaded = item;
  // The lambdas capture the locals by reference and run later in the loop, so list, item and
  // loaded must stay declared before this table.
  const Case cases[] = {
      {"load rows",
       [&] {
         IJMSXItems* v = list.get();
         return mgr_->LoadJMSXItems(kQ, kZ, 1, &v);
       },
       u"查询减免事项信息失败。", u"[TJMSXManager.LoadJMSXItems]查询减免事项信息失败。 SELECT"},
      {"delete rows", [&] { return mgr_->DeleteJMSX(kQ, kZ, 1, u"N001"); }, u"删除减免事项失败。",
       u"[TJMSXManager.DeleteJMSX]删除减免事项失败。 DELETE"},
      {"save treaty", [&] { return mgr_->SaveSSXD(item.get()); }, u"保存税收协定信息失败。",
       u"[TJMSXManager.SaveSSXD]保存税收协定信息失败。 INSERT OR REPLACE INTO ZEV_SCJY_SSXDSXB(KJYWRID, NSRID, "
       u"SKSSQQ, SKSSQZ, BBLB, XDNR, SSXDMCJTK, SSXDDM, SSXDTK, SSXDJMSXDM, SSXDJMXZDM, SRE, JMSE, LXDZ_SHENG, "
       u"LXDZ_SHI, LXDZ_QX, LXDZ_JD, LXDZ_XXDZ, YZBM, JMG_MC, JMG_NSRSBH, JMG_LXDH, JMG_YZBM, JMG_LXDZ, DZYX, "
       u"SFQDZM, ZCBH, SM, JMG_DQ, ZWMC, LXDH) VALUES(7, '***', '***', '***', 1, '***', '***', '***', '***', "
       u"'***', '***', 123456.79, 5.00, '***'"},
      {"load treaty",
       [&] {
         ISSXDItem* v = loaded.get();
         const int32_t r = mgr_->LoadSSXDItem(u"N001", kQ, kZ, 1, &v);
         EXPECT_EQ(v, loaded.get()) << "the item is not replaced";
         return r;
       },
       u"查询税收协定信息失败。", u"[TJMSXManager.LoadSSXDItem]查询税收协定信息失败。 SELECT"},
      {"delete treaty", [&] { return mgr_->DeleteSSXD(kQ, kZ, 1, u"N001"); }, u"删除税收协定失败。",
       u"[TJMSXManager.DeleteSSXD]删除税收协定失败。 DELETE"},
  };
  // The error list is not cleared between cases, so it must grow by exactly one entry per failure:
  // after the fifth case there are five.
  size_t entryCount = 0;
  for (const Case& c : cases) {
    host_.Debugger().Clear();
    // Set anew in each round, because a failure is used up by the statement it strikes. Each of
    // the operations fails at its first statement.
    db_->FailStatement(1, u"database is locked");
    EXPECT_EQ(c.run(), -1) << c.what;
    const auto entries = ErrorEntries(*mgr_);
    ASSERT_EQ(entries.size(), ++entryCount) << c.what << ": earlier entries stay";
    EXPECT_EQ(entries.back(), std::make_tuple(false, kErrBusiness, WideString(c.message))) << c.what;
    const std::vector<WideString> lines = ErrorLines(host_.Debugger());
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0].rfind(c.logPrefix, 0), 0u) << ToAnsi(lines[0]);
    // N001 is part of each of these statements, so its absence shows that conditions are masked as
    // well as inserted values.
    EXPECT_EQ(lines[0].find(u"N001"), WideString::npos) << "texts are masked: " << ToAnsi(lines[0]);
    EXPECT_EQ(db_->TransactionDepth(), 0) << c.what;
  }
  // Checked after the loop: the failed load neither emptied the list nor added to it, so the KEEP
  // row is still there.
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(Count("ZEV_SCJY_SSXDSXB"), 0);
}

// Every storage operation that answers -1 for a caught exception has its message in the error
// information (code 1000001) and in the log.
TEST_F(JMXXTest, CaughtExceptionsAreLoggedAndReportedByEveryStorageOperation) {
  host_.GlobalAccess().SetKjywrInfoRaises(true);  // no current agent: every operation raises
  ComPtr<IJMSXItems> list = List({Row(u"N001", u"A", u"B", Amount(1))});
  // Made while the agent lookup already raises, so making and filling an item has to work without
  // a current agent.
  ComPtr<ISSXDItem> item = TreatyItem();
  struct Case {
    const char* method;
    std::function<int32_t()> run;
  };
  const Case cases[] = {
      {"TJMSXManager.LoadJMSXItems",
       [&] {
         ComPtr<IJMSXItems> l;
         return mgr_->LoadJMSXItems(kQ, kZ, 1, l.put());
       }},
      {"TJMSXManager.DeleteJMSX", [&] { return mgr_->DeleteJMSX(kQ, kZ, 1, u"N001"); }},
      {"TJMSXManager.SaveJMSX", [&] { return mgr_->SaveJMSX(list.get()); }},
      {"TJMSXManager.SaveSSXD", [&] { return mgr_->SaveSSXD(item.get()); }},
      {"TJMSXManager.LoadSSXDItem",
       [&] {
         ComPtr<ISSXDItem> i;
         return mgr_->LoadSSXDItem(u"N001", kQ, kZ, 1, i.put());
       }},
      {"TJMSXManager.DeleteSSXD", [&] { return mgr_->DeleteSSXD(kQ, kZ, 1, u"N001"); }},
  };
  for (const Case& c : cases) {
    host_.Debugger().Clear();
    // Cleared in each round, unlike in the test above, so that exactly one entry belongs to the
    // operation just run.
    mgr_->FErrorInfo->Clear();
    EXPECT_EQ(c.run(), -1) << c.method;
    const auto entries = ErrorEntries(*mgr_);
    ASSERT_EQ(entries.size(), 1u) << c.method;
    // A caught exception has a code of its own, apart from kErrBusiness, which failed statements
    // and refused input use.
    EXPECT_EQ(std::get<1>(entries[0]), kErrException) << c.method;
    EXPECT_FALSE(std::get<2>(entries[0]).empty()) << c.method;
    const std::vector<WideString> lines = ErrorLines(host_.Debugger());
    ASSERT_EQ(lines.size(), 1u) << c.method;
    // The log line is the method in brackets followed by the very text of the error entry, so the
    // two can be matched. The text itself comes from the exception and is checked only for not
    // being empty.
    EXPECT_EQ(lines[0], u"[" + ToWide(c.method) + u"]" + std::get<2>(entries[0])) << ToAnsi(lines[0]);
  }
  EXPECT_EQ(db_->TransactionDepth(), 0);
  EXPECT_EQ(Count("ZEV_SCJY_SSXDSXB"), 0);
}

// A transaction the database refuses to commit (another connection holds a read lock) fails the
// save with the host's reason, and nothing is stored.
TEST_F(JMXXTest, RefusedCommitFailsTheSaveWithItsReason) {
  const WideString reason = u"提交事务失败：database is locked";
  // The statements themselves still run under the lock; it is the commit that is refused. The lock
  // stays on for both saves and is released before the tables are counted.
  db_->HoldReadLock(true);
  EXPECT_EQ(mgr_->SaveSSXD(TreatyItem().get()), -1);
  EXPECT_EQ(mgr_->SaveJMSX(List({Row(u"N001", u"A", u"1", Amount(10000))}).get()), -1);
  db_->HoldReadLock(false);
  // A refused commit puts the host's reason behind a colon, whereas a failed statement leaves the
  // bare message and puts its SQL in the log.
  EXPECT_EQ(ErrorEntries(*mgr_), (Entries{{false, kErrBusiness, u"保存税收协定信息失败：" + reason},
                                          {false, kErrBusiness, u"保存减免事项失败：" + reason}}));
  const std::vector<WideString> lines = ErrorLines(host_.Debugger());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], u"[TJMSXManager.SaveSSXD]保存税收协定信息失败：" + reason);
  EXPECT_EQ(db_->TransactionDepth(), 0);
  EXPECT_EQ(Count("ZEV_SCJY_SSXDSXB"), 0);
  EXPECT_EQ(Count("ZEV_SCJY_JMSXB"), 0);
}

// Every column of each stored row comes back from the property it was written from: rows filled
// with a distinct value per property, saved, loaded and compared property by property.
TEST_F(JMXXTest, StoredRowsComeBackWithEveryProperty) {
  ComPtr<IJMSXItems> rows = List({});
  for (int32_t seed : {1, 2}) {
    ComPtr<IJMSXItem> row;
    mgr_->NewJMSXItem(row.put());
    // Fills the key properties too, so the shared period, the report kind and the person must be
    // set after this call. The other way round they would be overwritten and the load would not
    // find both rows.
    FillEveryProperty(*row, seed);
    row->SetNSRID(u"N'" + IntToWide(seed));  // the row's own key: every row of one period
    row->SetSKSSQQ(kQ);
    row->SetSKSSQZ(kZ);
    row->SetBBLB(1);
    rows->Add(row.get());
  }
  ASSERT_EQ(mgr_->SaveJMSX(rows.get()), 0);
  ComPtr<IJMSXItems> loaded;
  ASSERT_EQ(mgr_->LoadJMSXItems(kQ, kZ, 1, loaded.put()), 0);
  ASSERT_EQ(loaded->GetCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    ComPtr<IJMSXItem> saved, back;
    rows->GetItem(i, saved.put());
    loaded->GetItem(i, back.put());
    // Pairs the rows by position. Since each property was filled with a different value, two
    // columns swapped between the INSERT and the load show up as a difference.
    ExpectSameProps(*saved, *back);
  }

  ComPtr<ISSXDItem> item;
  mgr_->NewSSXDItem(item.put());
  // The status is filled along with the rest and must not come out as 2, or the save would delete
  // the row instead of writing it.
  FillEveryProperty(*item, 3);
  item->SetKJYWRID(kAgent);  // the saver's: the current agent
  // SaveSSXD refuses a claim for a person the register does not know, so the generated NSRID has
  // to be replaced by a real one.
  item->SetNSRID(u"N001");   // a person of the register
  item->SetSSXDDM(u"0702");  // a treaty the dictionary names
  ASSERT_EQ(mgr_->SaveSSXD(item.get()), 0);
  ComPtr<ISSXDItem> back;
  // Period and report kind are the item's own generated values, not kQ, kZ and 1, since the row
  // was stored under them.
  ASSERT_EQ(
      mgr_->LoadSSXDItem(u"N001", PropText(*item, u"SKSSQQ"), PropText(*item, u"SKSSQZ"), item->GetBBLB(), back.put()),
      0);
  ASSERT_TRUE(back);
  // XDGJDM is the record's (the loader gives the register's), UPDATESTATUS the save's status.
  ExpectSameProps(*item, *back, {u"XDGJDM", u"UPDATESTATUS"});
  // Comparing the two items would also pass if both names were empty, so this makes sure that the
  // dictionary really supplied one.
  EXPECT_NE(PropText(*back, u"SSXDMCJTK"), u"");
  EXPECT_TRUE(ErrorEntries(*mgr_).empty());
}

// ---- Treaty rows in the database ----

TEST_F(JMXXTest, TreatyItemRoundTripKeepsEveryTextAndOneRowPerPerson) {
  ComPtr<ISSXDItem> item = TreatyItem(u"N001");
  ASSERT_EQ(mgr_->SaveSSXD(item.get()), 0);
  // Looks at the last statement run, so it has to come before the load, whose own statement would
  // take that place.
  EXPECT_NE(db_->StatementLog().back().find(u"'O''Neil & Sons'' Ltd'"), WideString::npos)
      << "the name goes in as one quoted literal";

  ComPtr<ISSXDItem> back;
  ASSERT_EQ(mgr_->LoadSSXDItem(u"N001", kQ, kZ, 1, back.put()), 0);
  ASSERT_TRUE(back);
  for (int32_t i = 0; i < item->GetPropCount(); ++i) {
    WideString name;
    item->GetPropName(i, name);
    if (name == u"UPDATESTATUS") continue;  // a save status, not stored
    // The texts of SRE agree although the stored value has lost two decimals, so the exact amount
    // is checked separately below.
    EXPECT_EQ(PropText(*back, name), PropText(*item, name)) << ToAnsi(name);
  }
  WideString text;
  back->GetJMG_MC(text);
  EXPECT_EQ(text, u"O'Neil & Sons' Ltd");
  back->GetSSXDMCJTK(text);
  EXPECT_EQ(text, u"中华人民共和国政府和科特迪瓦(Côte d'Ivoire)共和国政府的协定 第七条");
  EXPECT_EQ(back->GetSRE(), Amount(1234567900)) << "stored with two decimals";
  back->GetXDGJDM(text);
  EXPECT_EQ(text, u"702");
  ComPtr<INsrItem> record, registered;
  back->GetNsrItem(record.put());
  host_.TaxNsr().FindNsrByNSRID(u"N001", registered.put());
  // The same object, not an equal one: a change made to the register's record is visible through
  // the loaded item.
  EXPECT_EQ(record.get(), registered.get()) << "the loader gives the register's record";

  // Saved again with changes: the row is replaced, not added.
  item->SetJMG_MC(u"''");
  item->SetJMSE(Amount(990000));
  ASSERT_EQ(mgr_->SaveSSXD(item.get()), 0);
  // Saving without a change in between must also keep a single row. The statement is INSERT OR
  // REPLACE, so this rests on the table's unique key.
  ASSERT_EQ(mgr_->SaveSSXD(item.get()), 0);
  EXPECT_EQ(Count("ZEV_SCJY_SSXDSXB"), 1);
  ISSXDItem* var = back.detach();  // handed over: the loader releases it when it replaces it
  ASSERT_EQ(mgr_->LoadSSXDItem(u"N001", kQ, kZ, 1, &var), 0);
  // Takes back whatever pointer the loader left, as the counterpart of detach. The loader of
  // reduction rows differs: it fills the given list and leaves the pointer alone.
  back.attach(var);
  back->GetJMG_MC(text);
  EXPECT_EQ(text, u"''");
  EXPECT_EQ(back->GetJMSE(), Amount(990000));

  // Another report kind of the same person is a row of its own.
  item->SetBBLB(2);
  ASSERT_EQ(mgr_->SaveSSXD(item.get()), 0);
  EXPECT_EQ(Count("ZEV_SCJY_SSXDSXB"), 2);
  ASSERT_EQ(mgr_->DeleteSSXD(kQ, kZ, 1, u"N001"), 0);
  EXPECT_EQ(Count("ZEV_SCJY_SSXDSXB"), 1);
  EXPECT_TRUE(ErrorEntries(*mgr_).empty());
}

TEST_F(JMXXTest, TreatyLoaderGivesANewItemWithTheRecordWhenNoRowIsStored) {
  struct Case {
    const char16_t* nsrid;
    bool hasRecord;
  } cases[] = {{u"N002", true}, {u"N404", false}};
  // Finding no row is not an error. The caller gets 0 and a usable item, and can tell it from a
  // stored one by its empty NSRID. The record is looked up independently of the row, so N404 gets
  // an item without one.
  for (const Case& c : cases) {
    ComPtr<ISSXDItem> item;
    ASSERT_EQ(mgr_->LoadSSXDItem(c.nsrid, kQ, kZ, 1, item.put()), 0);
    ASSERT_TRUE(item);
    EXPECT_EQ(PropText(*item, u"NSRID"), u"") << "nothing stored, nothing filled";
    EXPECT_EQ(item->GetKJYWRID(), kAgent);
    ComPtr<INsrItem> record;
    item->GetNsrItem(record.put());
    EXPECT_EQ(static_cast<bool>(record), c.hasRecord) << ToAnsi(c.nsrid);
  }
}

// A claim for nobody or for a person the register does not know fails (see the treaty failure
// cases at the end); here: what each save runs and leaves.
TEST_F(JMXXTest, TreatySaveWritesOnlyForPersonsOfTheRegisterButAlwaysDeletes) {
  // The stored row of each case, put there first.
  auto stored = [&](const WideString& nsrid) {
    db_->Execute("DELETE FROM ZEV_SCJY_SSXDSXB");
    db_->Execute("INSERT INTO ZEV_SCJY_SSXDSXB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB) VALUES (7, '" + ToAnsi(nsrid) +
                 "', '2024-01-01', '2024-12-31', 1)");
  };
  // Read statements and rowsAfter together: 0 and 1 mean the planted row was not touched, 1 and 1
  // that it was replaced in place, 1 and 0 that it was deleted.
  struct Case {
    const char* why;
    const char16_t* nsrid;
    int32_t status;
    bool withRecord;
    int64_t statements;  // run by the save
    int64_t rowsAfter;
    int32_t result = 0;
  } cases[] = {
      {.why = "empty NSRID, a claim for nobody: refused",
       .nsrid = u"",
       .status = 1,
       .withRecord = true,
       .statements = 0,
       .rowsAfter = 1,
       .result = -1},
      {.why = "empty NSRID, deleted: nothing",
       .nsrid = u"",
       .status = 2,
       .withRecord = true,
       .statements = 0,
       .rowsAfter = 1},
      {.why = "item without its record: written for the person of the register",
       .nsrid = u"N001",
       .status = 1,
       .withRecord = false,
       .statements = 1,
       .rowsAfter = 1},
      {.why = "not in the register: refused",
       .nsrid = u"N404",
       .status = 1,
       .withRecord = true,
       .statements = 0,
       .rowsAfter = 1,
       .result = -1},
      {.why = "deleted: the row goes",
       .nsrid = u"N001",
       .status = 2,
       .withRecord = true,
       .statements = 1,
       .rowsAfter = 0},
      {.why = "deleted without a record: the row goes all the same",
       .nsrid = u"N001",
       .status = 2,
       .withRecord = false,
       .statements = 1,
       .rowsAfter = 0},
      {.why = "deleted, no longer in the register: the row goes all the same",
       .nsrid = u"N404",
       .status = 2,
       .withRecord = true,
       .statements = 1,
       .rowsAfter = 0},
      {.why = "written", .nsrid = u"N001", .status = 1, .withRecord = true, .statements = 1, .rowsAfter = 1},
  };
  for (const Case& c : cases) {
    stored(c.nsrid);
    // Built for N001 with claim data and its record, then given the NSRID of the case. With N404
    // the attached record therefore belongs to somebody else, and the save must still go by the
    // NSRID and refuse.
    ComPtr<ISSXDItem> item = TreatyItem(u"N001");
    item->SetNSRID(c.nsrid);
    item->SetUPDATESTATUS(c.status);
    if (!c.withRecord) item->SetNsrItem(nullptr);
    // Taken after the row was planted, so that the helper's DELETE and INSERT are not counted as
    // the save's.
    const int64_t before = db_->StatementCount();
    EXPECT_EQ(mgr_->SaveSSXD(item.get()), c.result) << c.why;
    EXPECT_EQ(db_->StatementCount() - before, c.statements) << c.why;
    EXPECT_EQ(Count("ZEV_SCJY_SSXDSXB"), c.rowsAfter) << c.why;
  }
  // No item means nothing to save, which is a success, not a failure.
  EXPECT_EQ(mgr_->SaveSSXD(nullptr), 0);
}

// ---- The service object ----

TEST_F(JMXXTest, ServiceKeepsOneErrorListAndItsConfiguration) {
  ComPtr<IErrorInfo> first, second;
  mgr_->GetErrorInfo(first.put());
  mgr_->GetErrorInfo(second.put());
  EXPECT_EQ(first.get(), second.get());
  EXPECT_TRUE(mgr_->FSLXXManager);
  EXPECT_EQ(mgr_->FKCNF, u"");
  EXPECT_EQ(mgr_->FJMXZMCPZ, u"");
  EXPECT_EQ(mgr_->FJBZSEDPZ, u"");

  struct Case {
    const char16_t* kcnf;
    const char16_t* date;
    bool after;
  } cases[] = {
      {u"2022", u"2023-01-01", true}, {u"2022", u"2022-12-31", false}, {u"2022", u"2021-06-30", false},
      {u"2022", u"", false},          {u"", u"2000-01-01", true},      {u"", u"", false},
      {u"2022", u"2023", true},       {u"2022", u"20221231", false},
  };
  // The results fit a text comparison of the date's first four characters with FKCNF. "2022-12-31"
  // gives "2022", which is not greater than "2022", so false; "2023" is greater, so true. An empty
  // setting lies below any date, but two empty texts are equal and answer false.
  for (const Case& c : cases) {
    mgr_->FKCNF = c.kcnf;
    EXPECT_EQ(mgr_->IsAfterKCNF(c.date), c.after) << ToAnsi(c.kcnf) << " " << ToAnsi(c.date);
  }
}

TEST_F(JMXXTest, TalentCalculationItemIsMadeEmptyWithItsThreeProperties) {
  ComPtr<IGDRCJMSECALItem> calc;
  mgr_->NewGDRCJMSECALItem(calc.put());
  ASSERT_TRUE(calc);
  EXPECT_EQ(calc->GetPropCount(), 3);
}

// The service through the frame: registered under its identifier text, made by the host's
// factory and cached by its accessor.
TEST_F(JMXXTest, AccessorFindsTheRegisteredServiceOrLogsWhyNot) {
  // Nothing is registered yet, so the accessor answers null and logs one line. The failure must
  // not be remembered, because the same call has to succeed after the registration below.
  EXPECT_FALSE(GetJMSXManager());
  const std::vector<WideString> lines = ErrorLines(host_.Debugger());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], u"[JMSXManager]创建生产经营减免事项接口失败！");

  RegisterService<IJMSXManager, TJMSXManager>();
  ComPtr<IJMSXManager> svc = GetJMSXManager();
  ASSERT_TRUE(svc);
  EXPECT_EQ(svc->GetObject()->ClassName(), u"TJMSXManager");
  EXPECT_EQ(GetJMSXManager().get(), svc.get()) << "one service per host";
  // Registration takes no host argument, so it is undone here instead of relying on the fixture's
  // end. The first step of this test depends on nothing being registered.
  UnregisterService<IJMSXManager>();
}

// ---- Rows saved where the next load and delete look ----

// A treaty item that claims a benefit must name a person of the register, or its relief would
// count in the tax and never be stored. An item that claims nothing is skipped: every
// investor's save passes its item.
TEST_F(JMXXTest, TreatyClaimForNobodyTheRegisterKnowsFailsNamingIt) {
  struct Case {
    const char* why;
    const char16_t* nsrid;
    std::function<void(ISSXDItem&)> fill;
    int32_t result;
    const char16_t* message;  // nullptr: none
  };
  const auto contactOnly = [](ISSXDItem& i) { i.SetLXDH(u"0755-1234"); };
  // A treaty code, a reduction amount or a reduction item code makes an item a claim, each on its
  // own; a phone number does not. An unknown person is named in the message, while an empty NSRID
  // has a message of its own.
  const Case cases[] = {
      {"a claim for a person not in the register", u"N404", [](ISSXDItem& i) { i.SetSSXDDM(u"0384"); }, -1,
       u"保存税收协定信息失败：纳税人[N404]不在纳税人信息中。"},
      {"a reduction amount alone is a claim", u"N404", [](ISSXDItem& i) { i.SetJMSE(Amount(10000)); }, -1,
       u"保存税收协定信息失败：纳税人[N404]不在纳税人信息中。"},
      {"a claim for nobody", u"", [](ISSXDItem& i) { i.SetSSXDJMSXDM(u"SXA031901222"); }, -1,
       u"保存税收协定信息失败：未指明享受税收协定待遇的纳税人。"},
      {"contact data claims nothing", u"N404", contactOnly, 0, nullptr},
      {"an empty item", u"", [](ISSXDItem&) {}, 0, nullptr},
  };
  for (const Case& c : cases) {
    mgr_->FErrorInfo->Clear();
    ComPtr<ISSXDItem> item;
    // Made bare instead of with TreatyItem, whose filled treaty fields would turn each case into a
    // claim.
    mgr_->NewSSXDItem(item.put());
    item->SetNSRID(c.nsrid);
    item->SetSKSSQQ(kQ);
    item->SetSKSSQZ(kZ);
    item->SetBBLB(1);
    item->SetUPDATESTATUS(1);
    c.fill(*item);
    const int64_t before = db_->StatementCount();
    EXPECT_EQ(mgr_->SaveSSXD(item.get()), c.result) << c.why;
    // Holds for the skipped items as well as the refused ones: no case reaches the database, so a
    // result of 0 here does not mean that something was stored.
    EXPECT_EQ(db_->StatementCount(), before) << c.why;
    const Entries expected = c.message ? Entries{{false, kErrBusiness, c.message}} : Entries{};
    EXPECT_EQ(ErrorEntries(*mgr_), expected) << c.why;
  }
}

// An item made while no agent was current carries agent 0; it is stored under the current
// agent, where loading and deleting look.
TEST_F(JMXXTest, TreatyItemIsStoredUnderTheCurrentAgent) {
  host_.GlobalAccess().SetKjywrInfo(nullptr);
  ComPtr<ISSXDItem> item = TreatyItem(u"N001");
  ASSERT_EQ(item->GetKJYWRID(), 0);
  // The agent has to be back before the save, which stores under the current one. The item itself
  // still carries 0 at that point.
  host_.GlobalAccess().SetKjywrInfo(agent_.get());

  ASSERT_EQ(mgr_->SaveSSXD(item.get()), 0);
  ComPtr<ISSXDItem> back;
  ASSERT_EQ(mgr_->LoadSSXDItem(u"N001", kQ, kZ, 1, back.put()), 0);
  // Not enough by itself: when no row is found the loader gives a new item, which also carries the
  // current agent. The treaty code checked next can come only from the stored row.
  EXPECT_EQ(back->GetKJYWRID(), kAgent);
  EXPECT_EQ(PropText(*back, u"SSXDDM"), u"0384") << "the stored row comes back";
  ASSERT_EQ(mgr_->DeleteSSXD(kQ, kZ, 1, u"N001"), 0);
  EXPECT_EQ(Count("ZEV_SCJY_SSXDSXB"), 0);
}

// The caller deletes a person's reduction rows and then saves the person's list: each row goes
// under the key deleted by, whatever key it carries, so the next load finds it and the next
// delete removes it. The key serves that one save; without one a row goes under its own key,
// and a row without a person, period or report kind fails rather than land where nothing looks.
TEST_F(JMXXTest, ReductionRowsAreSavedUnderTheKeyTheyWereDeletedBy) {
  ComPtr<IJMSXItem> bare;
  mgr_->NewJMSXItem(bare.put());
  bare->SetJMSXDM(u"A");
  bare->SetJMXZDM(u"1");
  bare->SetJMSE(Amount(10000));
  // The second row has a complete key of its own, different in person, year and kind. It shows
  // that the key of the delete replaces a filled key as well as an empty one.
  ComPtr<IJMSXItems> list = List({bare, Row(u"N002", u"B", u"2", Amount(20000), 2, u"2023-01-01", u"2023-12-31")});
  const WideString refused = u"保存减免事项失败：第1行未指明纳税人、所属期或报表类别。";

  // No delete has run yet, so each row stands on its own key and the bare first row is refused.
  // The message counts rows from 1, and the complete second row is not stored either.
  EXPECT_EQ(mgr_->SaveJMSX(list.get()), -1);
  EXPECT_EQ(ErrorEntries(*mgr_), (Entries{{false, kErrBusiness, refused}}));
  EXPECT_EQ(Count("ZEV_SCJY_JMSXB"), 0);

  // The table is empty, so this removes nothing, but its success alone leaves the key for the next
  // save.
  ASSERT_EQ(mgr_->DeleteJMSX(kQ, kZ, 1, u"N001"), 0);
  ASSERT_EQ(mgr_->SaveJMSX(list.get()), 0);
  ComPtr<IJMSXItems> loaded;
  ASSERT_EQ(mgr_->LoadJMSXItems(kQ, kZ, 1, loaded.put()), 0);
  ASSERT_EQ(loaded->GetCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    ComPtr<IJMSXItem> row;
    loaded->GetItem(i, row.put());
    EXPECT_EQ(PropText(*row, u"NSRID"), u"N001") << i;
    EXPECT_EQ(PropText(*row, u"SKSSQQ"), kQ) << i;
    EXPECT_EQ(PropText(*row, u"SKSSQZ"), kZ) << i;
    EXPECT_EQ(row->GetBBLB(), 1) << i;
  }
  EXPECT_EQ(PropText(*bare, u"NSRID"), u"") << "the rows in memory keep what they carry";
  ASSERT_EQ(mgr_->DeleteJMSX(kQ, kZ, 1, u"N001"), 0);
  EXPECT_EQ(Count("ZEV_SCJY_JMSXB"), 0);

  // No key serves a later save: one taken already, one of a failed delete, one of another agent.
  mgr_->FErrorInfo->Clear();
  // The successful delete above left a key. Saving an empty list writes nothing yet uses the key
  // up, so the save after it falls back on the rows' own keys and is refused.
  EXPECT_EQ(mgr_->SaveJMSX(List({}).get()), 0);
  EXPECT_EQ(mgr_->SaveJMSX(list.get()), -1);
  db_->FailStatement(1);
  EXPECT_EQ(mgr_->DeleteJMSX(kQ, kZ, 1, u"N001"), -1);
  // The delete before this one failed, so it left no key. Otherwise the save could add new rows
  // beside old ones that were never removed.
  EXPECT_EQ(mgr_->SaveJMSX(list.get()), -1);
  ASSERT_EQ(mgr_->DeleteJMSX(kQ, kZ, 1, u"N001"), 0);
  // The key just left belongs to agent 7. With agent 8 current it must not be applied, or the rows
  // would land under an agent for whom nothing was deleted.
  host_.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(kAgent + 1).get());
  EXPECT_EQ(mgr_->SaveJMSX(list.get()), -1);
  // Four entries for three refused saves and one failed delete, in the order they happened. The
  // empty save and the successful delete add none.
  EXPECT_EQ(ErrorEntries(*mgr_), (Entries{{false, kErrBusiness, refused},
                                          {false, kErrBusiness, u"删除减免事项失败。"},
                                          {false, kErrBusiness, refused},
                                          {false, kErrBusiness, refused}}));
  EXPECT_EQ(Count("ZEV_SCJY_JMSXB"), 0);
}

}  // namespace
}  // namespace tarnwick
