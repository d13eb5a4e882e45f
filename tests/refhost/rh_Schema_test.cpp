// The declaration tables of the host's schema: the keys the declaration's statements assume and
// the backups that must mirror their tables.
#include <gtest/gtest.h>

#include <vector>

#include "rh_DBWorld.h"

namespace tarnwick::refhost {
namespace {

// Column names in table order, so comparing two results also compares the order. A table that does
// not exist gives an empty list and no error.
std::vector<WideString> Columns(TDBWorld& w, const WideString& table) {
  std::vector<WideString> names;
  for (const std::vector<WideString>& row : w.Select(u"SELECT name FROM pragma_table_info('" + table + u"')"))
    names.push_back(row[0]);
  return names;
}

// Reports a failed statement as false, which the NULL key check relies on.
bool Exec(TDBWorld& w, const WideString& sql) {
  ComPtr<IDBQuery> cmd;
  w.db->CreateCommand(0, cmd.put());
  return cmd->ExecSQL(sql);
}

TEST(DeclarationSchema, ReplaceIntoTheSameKeyLeavesOneRowAndKeyColumnsRefuseNull) {
  struct Case {
    const char16_t* table;
    const char16_t* keyColumns;
    const char16_t* valueColumn;
    const char16_t* key;
    const char16_t* otherKey;  // differs in the last key column only
    const char16_t* nullKey;   // the first key column NULL
  } cases[] = {
      {u"ZEV_SCJY_YJSB_QYXX", u"KJYWRID, SKSSQQ, SKSSQZ", u"SRZE", u"1, '2024-01-01', '2024-03-31'",
       u"1, '2024-01-01', '2024-06-30'", u"NULL, '2024-01-01', '2024-03-31'"},
      {u"ZEV_SCJY_YJSB_TZZXX", u"KJYWRID, NSRID, SKSSQQ, SKSSQZ", u"FPBL", u"1, 'N1', '2024-01-01', '2024-03-31'",
       u"1, 'N1', '2024-01-01', '2024-06-30'", u"NULL, 'N1', '2024-01-01', '2024-03-31'"},
      {u"ZEV_SCJY_YJSB_QYXXBG", u"KJYWRID, SKSSQQ, SKSSQZ, NSRID", u"SRZE", u"1, '2024-01-01', '2024-03-31', 'N1'",
       u"1, '2024-01-01', '2024-03-31', 'N2'", u"NULL, '2024-01-01', '2024-03-31', 'N1'"},
      {u"ZEV_SCJY_ZYKCDJZZCMXB", u"KJYWRID, NSRID, SKSSQQ, SKSSQZ, FBLX, XH", u"JZJE",
       u"1, 'N1', '2024-01-01', '2024-03-31', 4, 0", u"1, 'N1', '2024-01-01', '2024-03-31', 4, 1",
       u"NULL, 'N1', '2024-01-01', '2024-03-31', 4, 0"},
  };
  // The second insert has the same key as the first and must replace it, the third differs in the
  // last key column and must stay beside it: 10, 20, 30 leaves 20 and 30. A key missing its last
  // column would leave just 30.
  for (const Case& c : cases) {
    TDBWorld w;
    const WideString head =
        WideString(u"REPLACE INTO ") + c.table + u" (" + c.keyColumns + u", " + c.valueColumn + u") VALUES (";
    ASSERT_TRUE(Exec(w, head + c.key + u", 10)")) << ToAnsi(c.table);
    ASSERT_TRUE(Exec(w, head + c.key + u", 20)"));
    ASSERT_TRUE(Exec(w, head + c.otherKey + u", 30)"));
    EXPECT_EQ(w.Select(WideString(u"SELECT ") + c.valueColumn + u" FROM " + c.table + u" ORDER BY 1"),
              (TDBWorld::Rows{{u"20.0"}, {u"30.0"}}))
        << ToAnsi(c.table);
    // SQLite accepts NULL in a primary key unless the column forbids it, and treats two NULLs as
    // different, so REPLACE would pile up rows instead of replacing.
    EXPECT_FALSE(Exec(w, head + c.nullKey + u", 40)")) << ToAnsi(c.table);
  }
}

TEST(DeclarationSchema, EachBackupHoldsTheColumnsOfItsTable) {
  TDBWorld w;
  for (const char16_t* table : {u"ZEV_SCJY_YJSB_QYXX", u"ZEV_SCJY_YJSB_TZZXX", u"ZEV_SCJY_SBZB", u"ZEV_SCJY_SYJKBXMXB",
                                u"ZEV_SCJY_JMSXB", u"ZEV_SCJY_SYYLBXMXB", u"ZEV_SCJY_SSXDSXB",
                                u"ZEV_SCJY_DLCKQYSWTQKFB", u"ZEV_SCJY_QYXTZCZSYFB", u"ZEV_SCJY_SRMSSXB"}) {
    std::vector<WideString> expected = Columns(w, table);
    // Without this check, a misspelt table and its absent backup would both give empty lists and
    // compare equal.
    ASSERT_FALSE(expected.empty()) << ToAnsi(table);
    // The enterprise row is backed up once per investor under correction.
    if (WideString(table) == u"ZEV_SCJY_YJSB_QYXX") expected.push_back(u"NSRID");
    // The order counts here too: a backup has its table's columns in the same sequence, with the
    // enterprise table's NSRID at the end.
    EXPECT_EQ(Columns(w, table + WideString(u"BG")), expected) << ToAnsi(table);
  }
}

}  // namespace
}  // namespace tarnwick::refhost
