// Opening an annual period from the assessment information: building a declaration (the year's
// investors, their shares, the halved-levy type, the first calculation), matching a held one
// with the assessment as it stands now, and every failure with its message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "annual/t_NDSBWorld.h"
#include "frame/f_ServiceIntf.h"
#include "prepayment/f_ZEV_SCJY_YJSBImpl.h"
#include "rh_HDXX.h"

namespace tarnwick {
namespace {

using annual_testing::At;
using annual_testing::Held;
using annual_testing::TNDSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorText;

const WideString kQ = u"2023-01-01", kZ = u"2023-12-31";
const char16_t kRebuilt[] = u"由于核定信息发生变化，需要重新填写当前属期的报表。";
const char16_t kCorrection[] =
    u"当前税款所属期核定信息发生变化，若需要采用新的核定信息，请先启动更正并重新进入当前菜单。";
const char16_t kUnknown[] = u"无名氏 不在纳税人信息中，未生成其年度申报记录。";

using TEntries = std::vector<std::tuple<bool, int32_t, WideString>>;
// The flag and code tell a notice from a business error: {true, 0} here, against {false,
// kErrBusiness} for the two texts about a changed assessment. A notice does not make the call
// fail: a build that leaves it in the list still returns 0.
const TEntries kUnknownNotice = {{true, 0, kUnknown}};

// The conversion-to-enterprise answer as the remote service sends it.
WideString Conversion(const char* sfgzqgtgsh, const char* zxqdjzclxDm, const char* owner = nullptr) {
  // Both the data object and the outer object stay open here so that the owner's fields can still
  // be appended; the "}}" added on return closes them.
  std::string data =
      std::string("{\"data\":{\"sfgzqgtgsh\":\"") + sfgzqgtgsh + "\",\"zxqdjzclxDm\":\"" + zxqdjzclxDm + "\"";
  // With a null owner the reply has no investor fields at all, not empty ones. The callers pass an
  // owner just for the answer "1".
  if (owner) data += std::string(",\"tzzxm\":\"x\",\"tzzzjlxDm\":\"201\",\"tzzzjhm\":\"") + owner + "\"";
  return ToWide(data + "}}");
}

// The world w is a member, so it is complete before the constructor body registers the prepayment
// service, and it is still alive when the destructor body takes that service out again.
class NDSBHDXX : public ::testing::Test {
 protected:
  // The assessments of 2023 (N001 70, N002 40, N004 30 and an unknown person), an individual
  // business that was not converted.
  NDSBHDXX() {
    RegisterService<IYJSBManager, TYJSBManager>();
    w.host.HDXX().LoadFixture(TW_SOURCE_DIR "/tests/fixtures/hdxx/annual_2023.json");
    w.host.TaxNsr().AddFromJson(refhost::ReadJsonFixture(TW_SOURCE_DIR "/tests/fixtures/nsr/persons.json").get(),
                                "persons.json");
    // Building asks for the conversion answer and fails when the query fails, so each test starts
    // with one in place. A test that needs another answer calls ConvertedBy or Converted, which
    // replace it.
    ConvertedBy("nr037_not_converted.json");
  }
  ~NDSBHDXX() override { UnregisterService<IYJSBManager>(); }

  void ConvertedBy(const char* fixture) {
    // Without clearing, the answer scripted before would still be there next to the new one, and a
    // loop over several answers could be served the wrong one.
    w.net->Script().Clear();
    w.net->LoadFixture(std::string(TW_SOURCE_DIR "/tests/fixtures/net/") + fixture);
  }
  void Converted(const WideString& reply) {
    w.net->Script().Clear();
    w.net->Script().AddReply(u"NR037", reply);
  }
  // The enterprise's assessment of the year.
  void AssessYear(int32_t qylx) {
    // The last braces are an empty investor list. After this call the partnership test still finds
    // N002 at 40 and N004 at 30, so the persons go on coming from the fixture while the enterprise
    // type comes from the period added last.
    w.host.HDXX().AddPeriod({kQ, kZ, refhost::THDXXQYData{qylx, u"10", 0, Amount(u"0"), Amount(u"0"), u"2023"}, {}});
  }
  // The person's annual declaration record.
  void Declared(const char* nsrid, int32_t sbzt) {
    // This changes the database alone. A row already held learns of the record through
    // InitDeclareInfo, which the matching test therefore calls after arranging its case.
    w.Exec("INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT, SBCS) VALUES (1001, '" +
           std::string(nsrid) + "', '2023-01-01', '2023-12-31', 2, 0, " + std::to_string(sbzt) + ", 0)");
  }

  // The field is read anew at each call, so the reference belongs to the row the service holds at
  // that moment.
  INDSBQYItem& QY() { return *w.mgr->FNDSBQYItem; }
  // The result is null when the list holds no such person; callers that dereference it at once
  // rely on the person being there.
  ComPtr<INDSBTZZItem> Row(const char16_t* nsrid) {
    ComPtr<INDSBTZZItem> row;
    w.mgr->FNDSBTZZItems->FindByNSRID(nsrid, row.put());
    return row;
  }
  // The held investors as "NSRID=FPBL", in list order.
  std::string Persons() {
    // The shares are printed without decimals, 70 as "70", and the rows in list order, so a
    // comparison with this text checks the persons, their order and their shares together.
    std::string all;
    for (int32_t i = 0; i < w.mgr->FNDSBTZZItems->GetCount(); ++i) {
      ComPtr<INDSBTZZItem> row = At<INDSBTZZItem>(*w.mgr->FNDSBTZZItems, i);
      all += (all.empty() ? "" : " ") + ToAnsi(TextOf(*row, &INDSBTZZItem::GetNSRID)) + "=" +
             ToAnsi(row->GetFPBL().ToText(0));
    }
    return all;
  }

  TNDSBWorld w;
};

TEST_F(NDSBHDXX, BuildTakesTheYearsKnownInvestorsNamesTheUnknownAndCalculatesThem) {
  w.Exec(TNDSBWorld::Donation(u"N002", {kQ, kZ, 2, 6}, 6, "500.25"));
  // An income, a levy type and an exempt item are left over on purpose, to show that building
  // starts from a reset enterprise row and not from what was held before.
  QY().SetSRZE(Amount(u"5"));
  // The row's Clear keeps JBZSLX, so a 7 still standing after the build would mean that the type
  // was not decided anew.
  QY().SetJBZSLX(7);
  Held(QY(), &INDSBQYItem::GetSRMSSXItems)->Add(Held(*GetSRXXManager(), &ISRXXManager::NewSRMSSXItem).get());
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));

  EXPECT_EQ(ToAnsi(TextOf(QY(), &INDSBQYItem::GetSKSSQQ)), "2023-01-01");
  EXPECT_EQ(ToAnsi(TextOf(QY(), &INDSBQYItem::GetSKSSQZ)), "2023-12-31");
  EXPECT_EQ(QY().GetQYLX(), 0);
  EXPECT_TRUE(QY().GetSRZE().IsZero()) << "cleared";
  EXPECT_EQ(Held(QY(), &INDSBQYItem::GetSRMSSXItems)->GetCount(), 0);
  EXPECT_EQ(QY().GetJBZSLX(), 3) << "an individual business not converted";
  // Every person of the year once, with the latest quarter's share; the unknown one named.
  EXPECT_EQ(Persons(), "N001=70 N002=40 N004=30");
  EXPECT_EQ(ErrorEntries(*w.mgr), kUnknownNotice);

  for (const char16_t* nsrid : {u"N001", u"N002", u"N004"}) {
    SCOPED_TRACE(ToAnsi(nsrid));
    ComPtr<INDSBTZZItem> row = Row(nsrid);
    EXPECT_EQ(ToAnsi(TextOf(*row, &INDSBTZZItem::GetSKSSQQ)), "2023-01-01");
    EXPECT_EQ(ToAnsi(TextOf(*row, &INDSBTZZItem::GetSKSSQZ)), "2023-12-31");
    EXPECT_EQ(row->GetSBLX(), 0);
    EXPECT_EQ(row->GetSBZT(), 1);
    // A row fresh from NewNDSBTZZItem has update status 3 and declaration status 0; both being 1
    // here shows that building set them.
    EXPECT_EQ(row->GetUPDATESTATUS(), 1);
    EXPECT_TRUE(row->GetTZZJCFY().IsZero()) << "no income yet: no basic deduction";
    ComPtr<IHDXXTZZItem> own = Held(*row, &INDSBTZZItem::GetHDXXTZZItem);
    ASSERT_TRUE(own);
    EXPECT_FALSE(TextOf(*own, &IHDXXTZZItem::GetXM).empty()) << "the record copied";
    ComPtr<ISummaryDetails> donations =
        Held(*Held(*row, &INDSBTZZItem::GetZYKCDJZZCSummaryItem), &IZEV_ZYKCDJZZCSummaryItem::GetDetails);
    // Wrapping the literal in a WideString makes this a comparison of texts; two plain char16_t
    // pointers would be compared by address.
    EXPECT_EQ(donations->GetCount(), nsrid == WideString(u"N002") ? 1 : 0) << "the person's own annual summary";
  }
}

TEST_F(NDSBHDXX, HalvedLevyTypeFromTheConversionAnswer) {
  // Read as rules, the rows say: "0" and "2" give 3 for enterprise type 0. For type 3, "0" gives
  // 0, while "2" gives 1 with 410 and 0 with 171. "1" gives 2 with 410 and 0 with 171. An empty or
  // unknown answer gives 0.
  const struct {
    const char* sfgzqgtgsh;
    const char* zxqdjzclxDm;  // 410: a registration type of class 0
    int32_t qylx, jbzslx;
  } cases[] = {
      {"0", "171", 0, 3}, {"0", "410", 3, 0}, {"1", "410", 3, 2}, {"1", "171", 0, 0}, {"2", "171", 0, 3},
      {"2", "410", 3, 1}, {"2", "171", 3, 0}, {"", "410", 0, 0},  {"9", "410", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sfgzqgtgsh) + " " + c.zxqdjzclxDm + " " + std::to_string(c.qylx));
    AssessYear(c.qylx);
    // A converted business ("1") is declared for its owner alone, who must be named.
    const bool converted = std::string(c.sfgzqgtgsh) == "1";
    Converted(Conversion(c.sfgzqgtgsh, c.zxqdjzclxDm, converted ? "110101199001011234" : nullptr));
    // No case expects 7, so a type that was left untouched cannot pass for a result. It is put
    // back before matching for the same reason.
    QY().SetJBZSLX(7);
    ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    EXPECT_EQ(QY().GetJBZSLX(), c.jbzslx);
    // Matching decides it again, from the held enterprise type.
    QY().SetJBZSLX(7);
    ASSERT_EQ(w.mgr->MatchWithHDXX(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    EXPECT_EQ(QY().GetJBZSLX(), c.jbzslx);
  }
}

TEST_F(NDSBHDXX, AConvertedBusinessIsDeclaredForTheNamedInvestorAlone) {
  ConvertedBy("nr037_converted_owner_n004.json");  // the number in another letter case
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(Persons(), "N004=30");
  EXPECT_EQ(QY().GetJBZSLX(), 2) << "\"1\" of a class-0 registration type";
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty()) << "the unknown person was passed over as no owner";

  // Converted, the investor not named: every investor, when the service may leave the name out.
  w.host.HDXX().SetCodeKind(u"410", 1);
  ConvertedBy("nr037_converted_name_only.json");
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(Persons(), "N001=70 N002=40 N004=30");
}

TEST_F(NDSBHDXX, APartnershipTakesTheSharesOfTheLatestSavedPrepaymentPeriod) {
  AssessYear(3);
  // N001 and N003 have shares in the last quarter, N004 one in the quarter before. N001 therefore
  // takes 55, N004 keeps its assessed 30 instead of 12, and N003 gets no row because the
  // assessment does not have this person.
  w.Exec(
      "INSERT INTO ZEV_SCJY_YJSB_TZZXX (KJYWRID, NSRID, SKSSQQ, SKSSQZ, FPBL) VALUES "
      "(1001, 'N001', '2023-10-01', '2023-12-31', 55), (1001, 'N003', '2023-10-01', '2023-12-31', 45), "
      "(1001, 'N004', '2023-07-01', '2023-09-30', 12)");
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(Persons(), "N001=55 N002=40 N004=30") << "only the latest period counts; the others keep the assessment";

  // The saved prepayment rows are still in the table, so the return to 70 comes from the
  // enterprise type alone.
  AssessYear(0);
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0);
  EXPECT_EQ(Persons(), "N001=70 N002=40 N004=30") << "an individual business keeps the assessment's shares";
}

TEST_F(NDSBHDXX, BuildAndMatchFailuresNameTheirReason) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char16_t* skssqq;
    const char16_t* skssqz;
    const char16_t* built;    // the error text of InitByHDXX
    const char16_t* matched;  // the error text of MatchWithHDXX
  } cases[] = {
      {"empty period", [] {}, u"", u"2023-12-31", u"", u""},
      {"no assessment of the year", [] {}, u"2022-01-01", u"2022-12-31",
       u"未找到所属期2022-01-01至2022-12-31的核定信息",
       u"查询核定信息失败，失败原因【未找到所属期2022-01-01至2022-12-31的核定信息】"},
      {"the investors cannot be read", [] {}, u"2021-01-01", u"2021-12-31", u"核定信息服务暂不可用",
       u"查询核定信息失败，失败原因【核定信息服务暂不可用】"},
      {"the conversion query fails", [&] { ConvertedBy("nr037_service_fails.json"); }, kQ.c_str(), kZ.c_str(),
       u"连接超时", u"连接超时"},
      {"the owner cannot be named", [&] { ConvertedBy("nr037_converted_name_only.json"); }, kQ.c_str(), kZ.c_str(),
       u"投资者信息获取失败，请前往税务大厅进行办理。", u"投资者信息获取失败，请前往税务大厅进行办理。"},
      {"a donation summary cannot be read", [&] { w.host.Schedule().FailSummaryLoads(u"N002", u"磁盘错误"); },
       kQ.c_str(), kZ.c_str(), u"读取捐赠扣除明细失败：磁盘错误", u"读取捐赠扣除明细失败：磁盘错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The good answer is restored first because the build on the next line must succeed; it
    // supplies the held rows that the failing match then works on.
    ConvertedBy("nr037_not_converted.json");
    ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0);
    // The held declaration without N002, so that matching has to make its row.
    w.mgr->FNDSBTZZItems->Delete(1);
    c.arrange();
    // Matching goes first, while the rows of the successful build are still held; the failing
    // build after it is then free to replace them.
    EXPECT_EQ(w.mgr->MatchWithHDXX(c.skssqq, c.skssqz), -1);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), c.matched);
    EXPECT_EQ(w.mgr->InitByHDXX(c.skssqq, c.skssqz), -1);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), c.built);
    w.host.Schedule().StopFailingSummaryLoads();
  }
}

// Matching a held declaration: each case changes the held rows or the assessment, then matches.
TEST_F(NDSBHDXX, MatchingAddsNewPersonsKeepsLockedRowsAndAsksWhenTheTypeChanged) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    int32_t result;
    TEntries entries;
    const char* persons;
    int32_t qylx;  // of the held enterprise row afterwards
  } cases[] = {
      {"unchanged; a held share stays though the assessment's differs", [] {}, 0, kUnknownNotice,
       "N001=99 N002=40 N004=30", 0},
      {"a new person gets a row with the assessment's share and the basic deduction",
       [&] {
         w.mgr->FNDSBTZZItems->Delete(2);
         QY().SetSRZE(Amount(u"100000"));
       },
       0, kUnknownNotice, "N001=99 N002=40 N004=30", 0},
      {"the type changed, none locked: rebuilt",
       [&] { QY().SetQYLX(3); },
       1,
       {{true, 0, kUnknown}, {false, kErrBusiness, kRebuilt}},
       "N001=70 N002=40 N004=30",
       0},
      {"the type changed, one declared: kept, asked to correct",
       [&] {
         QY().SetQYLX(3);
         Declared("N002", 4);
       },
       1,
       {{false, kErrBusiness, kCorrection}, {true, 0, kUnknown}},
       "N001=99 N002=40 N004=30",
       3},
      {"a conversion naming N004: unlocked others out, locked kept",
       [&] {
         Declared("N002", 2);
         ConvertedBy("nr037_converted_owner_n004.json");
       },
       0,
       {},
       "N002=40 N004=30",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w.Exec("DELETE FROM ZEV_SCJY_SBZB");
    ConvertedBy("nr037_not_converted.json");
    ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0);
    Row(u"N001")->SetFPBL(Amount(u"99"));
    c.arrange();
    // A declared person's row is locked as loaded; its stored record keeps it so.
    ComPtr<INDSBTZZItem> n002 = Row(u"N002");
    ASSERT_TRUE(w.mgr->InitDeclareInfo(w.mgr->FNDSBTZZItems.get()));
    const ComPtr<INDSBTZZItem> before = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
    before->Assign(n002.get());
    const bool locked = n002->SBLock();

    EXPECT_EQ(w.mgr->MatchWithHDXX(kQ, kZ), c.result);
    EXPECT_EQ(ErrorEntries(*w.mgr), c.entries);
    EXPECT_EQ(Persons(), c.persons);
    EXPECT_EQ(QY().GetQYLX(), c.qylx);
    if (locked) {
      ASSERT_EQ(Row(u"N002").get(), n002.get());
      annual_testing::ExpectSameStored(*before, *n002, "ZEV_SCJY_NDSB_TZZXX");
      EXPECT_EQ(n002->GetSBZT(), before->GetSBZT());
      EXPECT_EQ(n002->GetUPDATESTATUS(), before->GetUPDATESTATUS());
    }
    if (ComPtr<INDSBTZZItem> n004 = Row(u"N004")) {
      EXPECT_EQ(n004->GetTZZJCFY(), QY().GetSRZE().IsZero() ? Amount(u"0") : Amount(u"60000"));
      EXPECT_EQ(ToAnsi(TextOf(*Held(*n004, &INDSBTZZItem::GetHDXXTZZItem), &IHDXXTZZItem::GetZZHM)),
                "11010119700707001X");
    }
  }
}

TEST_F(NDSBHDXX, InitBuildsAndSavesAnEmptyPeriodAndOnlyMatchesAStoredOne) {
  EXPECT_EQ(w.mgr->Init(u"", kZ), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");

  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(ErrorEntries(*w.mgr), kUnknownNotice) << "the notice outlives the save";
  const auto stored = [&] {
    ComPtr<IDBQuery> q;
    w.db->CreateQuery(0, q.put());
    EXPECT_TRUE(q->Open(
        u"SELECT NSRID || '=' || CAST(FPBL AS INTEGER) || '/' || CAST(TZZJCFY AS INTEGER) FROM ZEV_SCJY_NDSB_TZZXX "
        u"WHERE SKSSQQ = '2023-01-01' ORDER BY NSRID"));
    ComPtr<IDBRecord> record;
    // The record is fetched once and read again after each Next, so it follows the query's current
    // row.
    q->GetRecord(record.put());
    std::string all;
    for (; !q->Eof(); q->Next()) {
      ComPtr<IDBValue> v;
      record->GetValue(0, v.put());
      WideString text;
      v->AsString(text);
      all += ToAnsi(text) + " ";
    }
    return all;
  };
  EXPECT_EQ(stored(), "N001=70/0 N002=40/0 N004=30/0 ");

  // Opened again: the stored investors are matched, nothing is written.
  Row(u"N001")->SetFPBL(Amount(u"1"));
  const std::string saved = w.db->DumpFile();
  EXPECT_EQ(w.mgr->Init(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(Persons(), "N001=70 N002=40 N004=30") << "as stored";
  EXPECT_EQ(w.db->DumpFile(), saved);

  // Another period replaces the held investors, also when its build fails.
  EXPECT_EQ(w.mgr->Init(u"2022-01-01", u"2022-12-31"), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"未找到所属期2022-01-01至2022-12-31的核定信息");
  // The list must be empty here: rows of 2023 left behind by a failed opening of 2022 would look
  // like that year's investors.
  EXPECT_EQ(Persons(), "");
  EXPECT_EQ(w.db->DumpFile(), saved);
}

// A changed enterprise type rebuilds the year; the investor the assessment no longer has goes
// with the next save, its reductions and insurances included, and does not come back with the
// next open. A correction under way that is no longer assessed stays stored.
TEST_F(NDSBHDXX, ARebuiltYearSavedAndOpenedHoldsTheAssessedInvestorsAlone) {
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  w.Exec(
      "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT, SBCS) VALUES (1001, 'N003', "
      "'2023-01-01', '2023-12-31', 2, 1, 1, 1)");
  for (const char16_t* nsrid : {u"N003", u"N005"}) {
    ComPtr<INDSBTZZItem> row = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
    row->SetNSRID(nsrid);
    row->SetSKSSQQ(kQ);
    row->SetSKSSQZ(kZ);
    row->SetUPDATESTATUS(1);
    w.mgr->FNDSBTZZItems->Add(row.get());
  }
  ASSERT_EQ(w.mgr->SaveNDSBData(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  int32_t seed = 1;
  w.Exec("DELETE FROM ZEV_SCJY_SSXDSXB WHERE NSRID='N005'");  // the empty one the save wrote
  w.StorePerson(u"N005", {kQ, kZ, 2, 6}, 2, seed);
  const auto stored = [&](const char* table, const char* nsrid) {
    return testing_support::TableRows(*w.db, table).find(std::string("|") + nsrid + "|") != std::string::npos;
  };
  ASSERT_TRUE(stored("ZEV_SCJY_JMSXB", "N005"));

  w.Exec("UPDATE ZEV_SCJY_NDSB_QYXX SET QYLX=3");
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 1);
  EXPECT_EQ(std::get<2>(ErrorEntries(*w.mgr).back()), kRebuilt);
  ASSERT_EQ(w.mgr->SaveNDSBData(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));

  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(Persons(), "N001=70 N002=40 N003=0 N004=30");
  for (const char* table : {"ZEV_SCJY_NDSB_TZZXX", "ZEV_SCJY_JMSXB", "ZEV_SCJY_SYJKBXMXB", "ZEV_SCJY_SYYLBXMXB"}) {
    SCOPED_TRACE(table);
    EXPECT_FALSE(stored(table, "N005"));
  }
}

// A year whose only investor the register does not know gives no row: there is nothing to save
// and Init fails, but the notice that names the person stays.
TEST_F(NDSBHDXX, InitOfAYearWithoutAKnownInvestorFailsAndStillNamesTheUnknownPerson) {
  const refhost::THDXXQYData business{0, u"10", 0, Amount(u"0"), Amount(u"0"), u"2020"};
  w.host.HDXX().AddPeriod({u"2020-01-01", u"2020-12-31", business, {}});
  w.host.HDXX().AddPeriod(
      {u"2020-01-01", u"2020-03-31", business, {{u"N009", u"无名氏", u"201", u"110101190001010000", Amount(u"100")}}});
  const std::string before = w.db->DumpFile();

  EXPECT_EQ(w.mgr->Init(u"2020-01-01", u"2020-12-31"), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr), kUnknownNotice);
  EXPECT_EQ(Persons(), "");
  EXPECT_EQ(w.db->DumpFile(), before) << "nothing saved";
}

}  // namespace
}  // namespace tarnwick
