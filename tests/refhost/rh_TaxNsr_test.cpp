/*
 * Loads the register of persons from a JSON fixture and looks records up by their NSRID. The tests
 * fix the exact text of each field, above all the file number, which must survive the way from the
 * fixture through a record into a request body. They also cover replacing a person under the same
 * key, the contents a load refuses with an exception, and handing the register out as a service of
 * the host.
 */
#include "rh_TaxNsr.h"

#include <gtest/gtest.h>

#include <string>

#include "../../src/platform/p_Exceptions.h"
#include "../../src/platform/p_Guid.h"
#include "rh_Host.h"
#include "support/t_TempDir.h"

namespace tarnwick::refhost {
namespace {

// Built from a path set at compile time, so the tests do not depend on the working directory.
const std::string kPersons = std::string(TW_SOURCE_DIR) + "/tests/fixtures/nsr/persons.json";

// Null means that no record has this key; callers test the pointer.
ComPtr<INsrItem> Find(ITaxNsrManager& reg, const WideString& nsrid) {
  ComPtr<INsrItem> item;
  reg.FindNsrByNSRID(nsrid, item.put());
  return item;
}

TEST(TaxNsrManager, LoadsEveryFieldFromTheFixture) {
  auto reg = TTaxNsrManager::LoadFromFile(kPersons);
  ASSERT_EQ(reg->Count(), 5);
  struct Case {
    const char16_t* nsrid;
    const char16_t* xm;
    const char16_t* zzlx;
    const char16_t* zzhm;
    const char16_t* zrrdah;
  };
  // The first file number stands unquoted in the JSON. It is above 9223372036854775807, the
  // largest signed 64-bit value, and a double would lose its last digits, so the loader has to
  // keep the digits as text.
  const Case cases[] = {
      {u"N001", u"张三", u"201", u"110101199001011234", u"12345678901234567890"},  // unquoted, all 20 digits
      {u"N002", u"李四", u"201", u"110101198505055678", u"0012345"},
      {u"N003", u"Wang \"Wu\"", u"227", u"E12345678", u"A1002003"},
      {u"N004", u"赵六", u"201", u"11010119700707001X", u"7"},
      {u"N005", u"钱七", u"201", u"110101196606060066", u""},  // no file number yet
  };
  for (const Case& c : cases) {
    auto item = Find(*reg, c.nsrid);
    ASSERT_TRUE(item) << ToAnsi(c.nsrid);
    WideString nsrid, xm, zzlx, zzhm, zrrdah;
    item->GetNSRID(nsrid);
    item->GetXM(xm);
    item->GetZZLX(zzlx);
    item->GetZZHM(zzhm);
    item->GetZrrdah(zrrdah);
    EXPECT_EQ(nsrid, c.nsrid);
    EXPECT_EQ(xm, c.xm);
    EXPECT_EQ(zzlx, c.zzlx);
    EXPECT_EQ(zzhm, c.zzhm);
    EXPECT_EQ(zrrdah, c.zrrdah);
  }
  EXPECT_FALSE(Find(*reg, u"N999"));
  EXPECT_FALSE(Find(*reg, u"n001")) << "the key is matched exactly";
  EXPECT_FALSE(Find(*reg, u""));
  // Two lookups give the same object, not two copies of the record.
  EXPECT_EQ(Find(*reg, u"N001").get(), Find(*reg, u"N001").get()) << "one record object";
}

// The person list of a request: one element per person with a record, the file number taken
// by its rule, persons without a record left out.
TEST(TaxNsrManager, FileNumbersReachThePersonListUnchanged) {
  auto reg = TTaxNsrManager::LoadFromFile(kPersons);
  auto list = NewJsonArray();
  for (const char16_t* nsrid : {u"N001", u"N999", u"N002", u"N003", u"N004"}) {
    if (auto item = Find(*reg, nsrid)) {
      WideString zrrdah;
      item->GetZrrdah(zrrdah);
      list->Add(JsonFileNumber(zrrdah).get());
    }
  }
  auto body = NewJsonObject();
  body->Put(u"zrrdahList", list.get());
  // The order is that of the keys asked for, and N999 leaves no gap. File numbers of digits alone
  // become JSON numbers, as 7 does. "0012345" stays a text, because its leading zeros would be
  // lost, and so does "A1002003" with its letter.
  EXPECT_EQ(body->AsJSon(), u"{\"zrrdahList\":[12345678901234567890,\"0012345\",\"A1002003\",7]}");
}

TEST(TaxNsrManager, AddReplacesThePersonOfTheSameKey) {
  auto reg = MakeObject<TTaxNsrManager>();
  reg->Add(u"A", u"甲", u"201", u"1", u"100");
  reg->Add(u"B", u"乙", u"201", u"2", u"200");
  // Held across the replacement below, to show that Add puts a new record in place and leaves the
  // old object alone.
  auto before = Find(*reg, u"A");
  reg->Add(TNsrData{u"A", u"甲二", u"201", u"1", u"101"});
  ASSERT_EQ(reg->Count(), 2);
  WideString zrrdah;
  Find(*reg, u"A")->GetZrrdah(zrrdah);
  EXPECT_EQ(zrrdah, u"101");
  EXPECT_EQ(reg->Items()[0]->Data().XM, u"甲二") << "keeps its place";
  before->GetZrrdah(zrrdah);
  EXPECT_EQ(zrrdah, u"100") << "a record handed out earlier is not changed behind its holder";
  reg->Clear();
  EXPECT_EQ(reg->Count(), 0);
  EXPECT_FALSE(Find(*reg, u"A"));
}

TEST(TaxNsrManager, RefusesMalformedFixtures) {
  const testing_support::TTempDir dir;
  // In order: no array at the top, an element that is no object, a missing key, an empty key, an
  // array and an object as field values, and an array that is never closed.
  const std::string refused[] = {
      R"({"NSRID":"A"})",   R"([{"NSRID":"A"}, 5])",           R"([{"XM":"no key"}])",
      R"([{"NSRID":""}])",  R"([{"NSRID":"A","ZRRDAH":[1]}])", R"([{"NSRID":{"k":1}}])",
      "[{\"NSRID\":\"A\"}",
  };
  for (const std::string& content : refused) {
    EXPECT_THROW(TTaxNsrManager::LoadFromFile(dir.Write("persons.json", content)), Exception) << content;
  }
  EXPECT_THROW(TTaxNsrManager::LoadFromFile(kPersons + ".missing"), Exception);
  // null members are empty, an empty array an empty register.
  EXPECT_EQ(TTaxNsrManager::LoadFromFile(dir.Write("persons.json", R"([{"NSRID":"A","ZRRDAH":null}])"))->Count(), 1);
  EXPECT_EQ(TTaxNsrManager::LoadFromFile(dir.Write("persons.json", "[]"))->Count(), 0);
}

TEST(TaxNsrManager, HostHandsItOutAsItsService) {
  TRefHost host;
  auto reg = TTaxNsrManager::LoadFromFile(kPersons);
  host.Factory().RegisterHostService(ITaxNsrManager::IID, static_cast<ITaxNsrManager*>(reg.get()));
  ComPtr<IInterface> made;
  // The service is asked for by the text form of its identifier but was registered under the
  // binary one, so the two forms must agree.
  ASSERT_TRUE(host.Factory().CreateService(GuidToString(ITaxNsrManager::IID), ITaxNsrManager::IID, made.put()));
  auto found = made.as<ITaxNsrManager>();
  EXPECT_EQ(found.get(), static_cast<ITaxNsrManager*>(reg.get()));
  EXPECT_TRUE(Find(*found, u"N001"));
}

}  // namespace
}  // namespace tarnwick::refhost
