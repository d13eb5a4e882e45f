// A row written and read back through the library's own path to the host database: SQL made
// with FormatSQL, the connection reached through GetDBMechanism, and the loaded object filled
// column by column from the property of the same name.
#include <gtest/gtest.h>

#include "frame/f_BusinessImpl.h"
#include "frame/f_CommonIntf.h"
#include "frame/f_ServiceIntf.h"
#include "host/f_DBIntf.h"
#include "rh_Database.h"
#include "rh_Host.h"

namespace tarnwick {
namespace {

using refhost::TDatabase;
using refhost::TRefHost;

#define TROUNDTRIPITEM_PROPS(P) \
  P(Integer, KJYWRID)           \
  P(WideString, NSRID)          \
  P(WideString, MC)             \
  P(WideString, DM)             \
  P(Currency, JE)               \
  P(Currency, BL)               \
  P(WideString, BZ)

// BZ has no column; the table's LRSJ has no property.
class TRoundTripItem final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TRoundTripItem, TBusinessObject, TROUNDTRIPITEM_PROPS)
};

// A fixture table laid out by the host's schema rules: texts and codes TEXT, amounts REAL, the
// key that REPLACE INTO assumes.
constexpr const char* kTable =
    "CREATE TABLE T_ROUNDTRIP (KJYWRID INTEGER NOT NULL, NSRID TEXT NOT NULL, MC TEXT, DM TEXT, "
    "JE REAL, BL REAL, LRSJ TEXT, UNIQUE (KJYWRID, NSRID))";

// Written the way the savers write: one command inside a transaction, Commit when it ran,
// else Rollback.
bool SaveItem(const TRoundTripItem& item) {
  ComPtr<IDBQuery> cmd;
  GetDBMechanism()->CreateCommand(0, cmd.put());
  GetDBMechanism()->BeginTrans();
  const bool ok = cmd->ExecSQL(ToWide(FormatSQL(
      "REPLACE INTO T_ROUNDTRIP (KJYWRID, NSRID, MC, DM, JE, BL, LRSJ) VALUES (%d, %q, %q, %q, %16.2f, %16.4f, %q)",
      {item.KJYWRID, item.NSRID, item.MC, item.DM, item.JE, item.BL, "2024-05-06 07:08:09"})));
  if (ok)
    GetDBMechanism()->Commit();
  else
    GetDBMechanism()->Rollback();
  return ok;
}

// Read the way the loaders read: a whole-row select, then each column whose name is a property.
ComPtr<TRoundTripItem> LoadItem(int32_t kjywrid, const WideString& nsrid) {
  ComPtr<IDBQuery> q;
  GetDBMechanism()->CreateQuery(0, q.put());
  if (!q->Open(ToWide(FormatSQL("SELECT * FROM T_ROUNDTRIP WHERE KJYWRID=%d AND NSRID=%q", {kjywrid, nsrid}))))
    return nullptr;
  if (q->GetRecordCount() == 0) return nullptr;
  ComPtr<TRoundTripItem> item = NewObject<TRoundTripItem>();
  item->BZ = u"kept";
  ComPtr<IDBFields> fields;
  ComPtr<IDBRecord> record;
  q->GetFields(fields.put());
  q->GetRecord(record.put());
  for (int32_t i = 0; i < q->GetFieldCount(); ++i) {
    ComPtr<IDBField> field;
    WideString name, text;
    fields->GetField(i, field.put());
    field->GetFieldName(name);
    if (!item->HasProp(name)) continue;
    ComPtr<IDBValue> value;
    record->GetValueByName(name, value.put());
    value->AsString(text);
    item->SetPropTextByName(name, text);
  }
  return item;
}

Currency Amount(int64_t tenThousandths) { return Currency::FromRaw(tenThousandths); }

TEST(DBRoundTrip, TextsComeBackUnchangedAndAmountsAtTheirStoredPrecision) {
  struct Case {
    const char16_t* nsrid;
    const char16_t* mc;
    const char16_t* dm;
    Currency je, bl;              // written
    Currency storedJe, storedBl;  // read back: amounts with two decimals, ratios with four
  } cases[] = {
      {u"O'Brien", u"张三's 商店", u"08", Amount(12345678), Amount(3333), Amount(12345700), Amount(3333)},
      {u"'", u"''", u"007", Amount(0), Amount(10000), Amount(0), Amount(10000)},
      {u"a'b'c'", u"x'); DROP TABLE T_ROUNDTRIP; --", u"", Amount(-100), Amount(-1250), Amount(-100), Amount(-1250)},
      {u"P4", u"", u"0", Amount(50), Amount(5), Amount(100), Amount(5)},  // 0.005 rounds away from zero
      {u"P5", u"末尾'", u"99", Amount(999999999999900), Amount(99999), Amount(999999999999900), Amount(99999)},
  };
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  db->Execute(kTable);
  TRefHost host;
  host.GlobalAccess().SetDBMechanism(db.get());

  for (const Case& c : cases) {
    ComPtr<TRoundTripItem> item = NewObject<TRoundTripItem>();
    item->KJYWRID = 7;
    item->NSRID = c.nsrid;
    item->MC = c.mc;
    item->DM = c.dm;
    item->JE = c.je;
    item->BL = c.bl;
    ASSERT_TRUE(SaveItem(*item)) << ToAnsi(db->StatementLog().back());

    ComPtr<TRoundTripItem> back = LoadItem(7, c.nsrid);
    ASSERT_TRUE(back) << ToAnsi(c.nsrid);
    EXPECT_EQ(back->KJYWRID, 7);
    EXPECT_EQ(back->NSRID, c.nsrid);
    EXPECT_EQ(back->MC, c.mc);
    EXPECT_EQ(back->DM, c.dm) << "a code keeps its leading zeros";
    EXPECT_EQ(back->JE, c.storedJe) << ToAnsi(back->JE.ToText(4));
    EXPECT_EQ(back->BL, c.storedBl) << ToAnsi(back->BL.ToText(4));
    EXPECT_EQ(back->BZ, u"kept") << "a property without a column keeps its value";
  }
  EXPECT_EQ(db->StatementCount(), 2 * static_cast<int64_t>(std::size(cases))) << "every statement reached our host";
  EXPECT_NE(db->StatementLog()[0].find(u"'O''Brien'"), WideString::npos);
  EXPECT_NE(db->DumpFile().find("T:x'); DROP TABLE T_ROUNDTRIP; --"), std::string::npos) << "committed to the file";
}

// A loader that finds no row, and a save whose statement fails: the failure comes back as
// False with SQLite's message, and the transaction is rolled back.
TEST(DBRoundTrip, FailedSaveRollsBackAndMissingRowLoadsNothing) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  db->Execute(kTable);
  TRefHost host;
  host.GlobalAccess().SetDBMechanism(db.get());

  EXPECT_FALSE(LoadItem(7, u"nobody"));
  ComPtr<TRoundTripItem> item = NewObject<TRoundTripItem>();
  item->NSRID = u"A'";
  db->FailStatement(1, u"database is locked");
  EXPECT_FALSE(SaveItem(*item));
  EXPECT_EQ(db->TransactionDepth(), 0);
  EXPECT_FALSE(LoadItem(0, u"A'"));
  ASSERT_TRUE(SaveItem(*item));
  EXPECT_TRUE(LoadItem(0, u"A'"));
}

}  // namespace
}  // namespace tarnwick
