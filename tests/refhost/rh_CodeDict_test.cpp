/*
 * Checks a code dictionary, loaded from a JSON fixture, through the table interfaces it hands out.
 * A small helper fetches one table, runs one lookup and returns the answer, so each table is
 * compared with the fixture in a single expression. The second test moves a reporting period
 * across the fixture's catalogue and compares the items listed for it. The last one writes
 * malformed JSON into a temporary folder and expects an exception that carries the path, then
 * loads an empty object and finds the defaults.
 */
#include "rh_CodeDict.h"

#include <gtest/gtest.h>

#include <string>

#include "../../src/platform/p_Exceptions.h"
#include "support/t_TempDir.h"

namespace tarnwick::refhost {
namespace {

const std::string kFixture = std::string(TW_SOURCE_DIR) + "/tests/fixtures/codedict/codedict.json";

// The getter comes in as a member pointer from which T is deduced, so one helper serves tables of
// different interface types.
template <class T, class F>
WideString Ask(ICodeDict& dict, void (ICodeDict::*get)(T**), F&& ask) {
  ComPtr<T> table;
  (dict.*get)(table.put());
  // A lookup that leaves its output alone would return this text, so it cannot pass for the empty
  // answer expected of an unknown code.
  WideString out = u"(not set)";
  ask(*table, out);
  return out;
}

TEST(CodeDict, NameTablesAnswerTheFixtureAndEmptyForUnknownCodes) {
  ComPtr<TCodeDict> dict = TCodeDict::LoadFromFile(kFixture);
  auto treaty = [&](const WideString& code) {
    return Ask(*dict, &ICodeDict::GetCodeTable34, [&](ICodeTable34& t, WideString& o) { t.Lookup39(code, o); });
  };
  EXPECT_EQ(treaty(u"0702"), u"中华人民共和国政府和新加坡共和国政府关于对所得避免双重征税和防止偷漏税的协定 第七条");
  EXPECT_EQ(treaty(u"0384"), u"中华人民共和国政府和科特迪瓦(Côte d'Ivoire)共和国政府的协定 第七条");
  // The same digits as "0702" without the leading zero find nothing: codes are compared as text,
  // not as numbers.
  EXPECT_EQ(treaty(u"702"), u"") << "codes match exactly";
  EXPECT_EQ(Ask(*dict, &ICodeDict::GetCodeTable34, [](ICodeTable34& t, WideString& o) { t.Lookup22(u"01", o); }),
            u"营业利润");
  EXPECT_EQ(Ask(*dict, &ICodeDict::GetCodeTable34, [](ICodeTable34& t, WideString& o) { t.Lookup45(o); }),
            u"SXA031901408");
  EXPECT_EQ(Ask(*dict, &ICodeDict::GetCodeTable20, [](ICodeTable20& t, WideString& o) { t.GetName(u"201", o); }),
            u"居民身份证");
  EXPECT_EQ(Ask(*dict, &ICodeDict::GetCodeTable21, [](ICodeTable21& t, WideString& o) { t.GetText71(o); }), u"A");
  EXPECT_EQ(Ask(*dict, &ICodeDict::GetCodeTable21, [](ICodeTable21& t, WideString& o) { t.GetText72(o); }),
            u"经营所得");
  EXPECT_EQ(Ask(*dict, &ICodeDict::GetCodeTable22, [](ICodeTable22& t, WideString& o) { t.GetName(u"392", o); }),
            u"日本");
  EXPECT_EQ(Ask(*dict, &ICodeDict::GetCodeTable30, [](ICodeTable30& t, WideString& o) { t.GetName(u"3", o); }),
            u"合伙企业");
  EXPECT_EQ(
      Ask(*dict, &ICodeDict::GetCodeTable48, [](ICodeTable48& t, WideString& o) { t.GetName(u"SXA031901222", o); }),
      u"个体工商户年应纳税所得额减半征收个人所得税");
  EXPECT_EQ(Ask(*dict, &ICodeDict::GetCodeTable65, [](ICodeTable65& t, WideString& o) { t.GetName(u"2", o); }),
            u"全额扣除捐赠");
  EXPECT_EQ(Ask(*dict, &ICodeDict::GetCodeTable65, [](ICodeTable65& t, WideString& o) { t.GetName(u"9", o); }), u"");

  // One table object per dictionary; later changes reach it.
  ComPtr<ICodeTable34> a, b;
  dict->GetCodeTable34(a.put());
  dict->GetCodeTable34(b.put());
  EXPECT_EQ(a.get(), b.get());
  // The entry is added after both pointers were taken. A table that had copied the treaties when
  // it was created would answer "" here.
  dict->Data().Treaties[u"0999"] = u"新协定";
  WideString name;
  a->Lookup39(u"0999", name);
  EXPECT_EQ(name, u"新协定");
}

TEST(CodeDict, CatalogueAnswersByPeriodUnderItsKeyOnly) {
  ComPtr<TCodeDict> dict = TCodeDict::LoadFromFile(kFixture);
  ComPtr<ICodeTable48> t;
  dict->GetCodeTable48(t.put());
  // Items enter and leave with the period: SXA031901029 is listed up to 2023-06-30 and gone from
  // 2023-07-01, while SXA031901409 appears for 2024 but not for 2023.
  struct Case {
    const char16_t* q;
    const char16_t* z;
    const char16_t* items;
    // Empty for 2020, a period in which SXA031901222 itself is not listed.
    const char16_t* naturesOf1222;
  } cases[] = {
      {u"2024-01-01", u"2024-12-31", u"SXA031901222,SXA031900470,SXA031901046,SXA031901408,SXA031901409",
       u"0005049901"},
      {u"2023-07-01", u"2023-12-31", u"SXA031901222,SXA031900470,SXA031901046,SXA031901408", u"0005049901"},
      {u"2023-01-01", u"2023-06-30", u"SXA031901222,SXA031900470,SXA031901046,SXA031901029,SXA031901408",
       u"0005049901"},
      {u"2020-01-01", u"2020-12-31", u"SXA031900470,SXA031901046,SXA031901029,SXA031901408", u""},
      {u"2027-12-31 00:00:00", u"2028-12-31", u"SXA031901222,SXA031900470,SXA031901046,SXA031901408,SXA031901409",
       u"0005049901"},  // only the first ten characters of a date count
  };
  for (const Case& c : cases) {
    WideString items, natures;
    t->Lookup30(0, u"A", c.q, c.z, items);
    t->Lookup32(0, u"A", u"SXA031901222", c.q, c.z, natures);
    EXPECT_EQ(items, c.items) << ToAnsi(c.q);
    EXPECT_EQ(natures, c.naturesOf1222) << ToAnsi(c.q);
  }
  WideString text = u"x";
  t->Lookup35(0, u"A", u"SXA031901046", u"0005013613", u"2024-01-01", u"2024-12-31", text);
  EXPECT_EQ(text, u"重点群体创业就业");
  // text still holds the answer of the lookup before, so the empty result shows that a miss
  // overwrites the output.
  t->Lookup35(0, u"A", u"SXA031901046", u"0005011805", u"2024-01-01", u"2024-12-31", text);
  EXPECT_EQ(text, u"");
  t->Lookup30(0, u"B", u"2024-01-01", u"2024-12-31", text);
  EXPECT_EQ(text, u"") << "another key than Text71";
  t->Lookup30(1, u"A", u"2024-01-01", u"2024-12-31", text);
  EXPECT_EQ(text, u"") << "another kind";

  // SetText38 and GetText37 work on the same text despite their numbers; it comes back unchanged.
  t->SetText38(u"[{\"jmxzDm\":\"0005013613\",\"ed\":3000}]");
  t->GetText37(text);
  EXPECT_EQ(text, u"[{\"jmxzDm\":\"0005013613\",\"ed\":3000}]");
}

TEST(CodeDict, MalformedFixturesAreRefusedNamingTheFile) {
  const testing_support::TTempDir dir;
  // Either the text is no JSON, or a value has the wrong type: an array as the root, a list in
  // place of the treaties object, a number as a treaty's name.
  const char* contents[] = {
      "[]",
      "{\"treaties\": []}",
      "{\"treaties\": {\"01\": 5}}",
      "{\"text71\": 1}",
      "{\"reductionNatures\": {}}",
      "{\"reductionNatures\": [1]}",
      "not json",
  };
  for (const char* content : contents) {
    const std::string path = dir.Write("codedict.json", content);
    try {
      TCodeDict::LoadFromFile(path);
      ADD_FAILURE() << "accepted: " << content;
    } catch (const Exception& e) {
      EXPECT_NE(ToAnsi(e.Message()).find(path), std::string::npos) << ToAnsi(e.Message());
    }
  }
  EXPECT_THROW(TCodeDict::LoadFromFile(::testing::TempDir() + "no_such_codedict.json"), Exception);
  // Sections may be missing altogether. Text71 then falls back to "A", the key the catalogue
  // lookups above use.
  ComPtr<TCodeDict> empty = TCodeDict::LoadFromFile(dir.Write("codedict.json", "{}"));
  EXPECT_EQ(empty->Data().Text71, u"A");
  EXPECT_TRUE(empty->Data().Treaties.empty());
}

}  // namespace
}  // namespace tarnwick::refhost
