// Building a prepayment declaration from the host's assessment and matching a loaded one with
// the assessment as it stands now: levy mode, halved-levy type, investors and shares, the first
// calculation, and every outcome of the matching with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/f_CommonIntf.h"
#include "prepayment/t_YJSBWorld.h"
#include "rh_CodeDict.h"
#include "rh_HDXX.h"

namespace tarnwick {
namespace {

using prepayment_testing::Held;
using prepayment_testing::TYJSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorText;

// The quarter spans three months, and the expected figures depend on it: the assessed monthly
// amount is multiplied by 3 before the share is applied.
const WideString kQ = u"2024-01-01", kZ = u"2024-03-31";
// This text and the next both come with result 1. The first is expected when no investor is locked
// and the declaration was rebuilt, the second when a locked one kept it as it was.
const char16_t kRebuilt[] = u"由于核定信息发生变化，需要重新填写当前属期的报表。";
const char16_t kCorrection[] =
    u"当前税款所属期核定信息发生变化，若需要采用新的核定信息，请先启动更正并重新进入当前菜单。";
// Comes with result 4. The investors concerned follow it, each as name, document type and number
// with a line end of its own.
const char16_t kActualProfit[] =
    u"需采用查账征收方式进行申报，请先启动更正申报并重新进入当前菜单，需要更正申报的纳税人清单如下：\n\r";

// The conversion-to-enterprise answer as the remote service sends it.
WideString Conversion(const char* sfgzqgtgsh, const char* zxqdjzclxDm, const char* owner = nullptr) {
  // The arguments are joined into the JSON text without escaping, so only plain codes and numbers
  // may be passed. Without an owner the three owner fields are missing altogether, not empty.
  std::string data =
      std::string("{\"data\":{\"sfgzqgtgsh\":\"") + sfgzqgtgsh + "\",\"zxqdjzclxDm\":\"" + zxqdjzclxDm + "\"";
  if (owner) data += std::string(",\"tzzxm\":\"x\",\"tzzzjlxDm\":\"201\",\"tzzzjhm\":\"") + owner + "\"";
  return ToWide(data + "}}");
}

class YJSBHDXX : public ::testing::Test {
 protected:
  // A build needs the assessment, the register of persons and an answer from the conversion
  // service. All three are prepared here, so that a test sets up only what it wants to be
  // different.
  YJSBHDXX() {
    w.host.HDXX().LoadFixture(TW_SOURCE_DIR "/tests/fixtures/hdxx/prepayment_q1.json");
    w.host.TaxNsr().AddFromJson(refhost::ReadJsonFixture(TW_SOURCE_DIR "/tests/fixtures/nsr/persons.json").get(),
                                "persons.json");
    // The member keeps a reference for as long as the fixture lives, since the registration below
    // is handed a plain pointer.
    dict_ = refhost::TCodeDict::LoadFromFile(TW_SOURCE_DIR "/tests/fixtures/codedict/codedict.json");
    w.host.Factory().RegisterHostService(ICodeDict::IID, static_cast<ICodeDict*>(dict_.get()));
    Converted(Conversion("0", "171"));
  }

  // Earlier replies are dropped first, leaving the given one as the only answer to the next build.
  void Converted(const WideString& reply) {
    w.net->Script().Clear();
    w.net->Script().AddReply(u"NR037", reply);
  }

  // The enterprise's assessment of the quarter with these figures and investors.
  void Assess(int32_t qylx, int32_t jsbs, const char16_t* yynssde, std::vector<refhost::THDXXTZZData> investors) {
    // Calling this again for the quarter replaces what was assessed before, including the fixture
    // file's data. The loops below rely on that.
    w.host.HDXX().AddPeriod({kQ, kZ, refhost::THDXXQYData{qylx, u"08", jsbs, Amount(u"0"), Amount(yynssde), u"2024"},
                             std::move(investors)});
  }
  static refhost::THDXXTZZData Investor(const char16_t* nsrid, const char16_t* zzhm, const char16_t* fpbl,
                                        const char16_t* xm = u"某人") {
    return {nsrid, xm, u"201", zzhm, Amount(fpbl)};
  }

  // Stores a status record for the quarter. The id goes into the statement as it is, so it must
  // not contain a quote. Rows already in memory learn of the record only through a build or
  // InitDeclareInfo.
  void Declared(const char* nsrid, int32_t sbzt, int32_t sblx = 0) {
    w.Exec("INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) VALUES (1001, '" +
           std::string(nsrid) + "', '2024-01-01', '2024-03-31', 1, " + std::to_string(sblx) + ", " +
           std::to_string(sbzt) + ")");
  }

  IYJSBQYItem& QY() { return *w.mgr->FYJSBQYItem; }
  // Copies references in list order, so the tests can address rows by position; the rows
  // themselves are still those of the manager.
  std::vector<ComPtr<IYJSBTZZItem>> Rows() {
    std::vector<ComPtr<IYJSBTZZItem>> rows;
    for (int32_t i = 0; i < w.mgr->FYJSBTZZItems->GetCount(); ++i) {
      ComPtr<IYJSBTZZItem> row;
      w.mgr->FYJSBTZZItems->GetItem(i, row.put());
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> Persons() {
    std::vector<std::string> names;
    for (const ComPtr<IYJSBTZZItem>& row : Rows()) names.push_back(ToAnsi(TextOf(*row, &IYJSBTZZItem::GetNSRID)));
    return names;
  }
  // A null list is read as an empty one, since the loop condition tests the pointer before asking
  // for the count.
  static std::vector<std::string> PersonsOf(IYJSBTZZItems* list) {
    std::vector<std::string> names;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
      ComPtr<IYJSBTZZItem> row;
      list->GetItem(i, row.put());
      names.push_back(ToAnsi(TextOf(*row, &IYJSBTZZItem::GetNSRID)));
    }
    return names;
  }
  // Both lists are results: the call hands them over through the two pointers, and the caller owns
  // them afterwards.
  int32_t Match(ComPtr<IYJSBTZZItems>& missing, ComPtr<IYJSBTZZItems>& locked) {
    return w.mgr->MatchWithHDXX(kQ, kZ, missing.put(), locked.put());
  }

  TYJSBWorld w;
  ComPtr<refhost::TCodeDict> dict_;
};

TEST_F(YJSBHDXX, BuildTakesLevyModeKnownInvestorsTheirSharesAndCalculatesThem) {
  // Leftovers of an earlier declaration. The build has to clear both, as the checks for zero and
  // for an empty text show.
  QY().SetLRZE(Amount(u"5"));
  QY().SetCSBZ(u"old");
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(QY().GetSBFS(), 6) << "assessed taxable income";
  EXPECT_EQ(QY().GetJSBS(), 4);
  EXPECT_EQ(QY().GetYYNSSDE(), Amount(u"10000"));
  EXPECT_EQ(QY().GetJBZSLX(), 3) << "\"0\" for an individual business";
  EXPECT_EQ(ToAnsi(TextOf(QY(), &IYJSBQYItem::GetSKSSQZ)), "2024-03-31");
  EXPECT_TRUE(QY().GetLRZE().IsZero());
  EXPECT_TRUE(TextOf(QY(), &IYJSBQYItem::GetCSBZ).empty());
  // N009 is unknown to the register: left out without a word.
  EXPECT_EQ(Persons(), (std::vector<std::string>{"N001", "N002"}));
  // Leaving out a person the register does not know is no error, so no entry may be recorded for
  // it.
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());

  // 10000 a month × 3 months × the share; 5 % below 30000, no quick deduction.
  const struct {
    const char16_t *fpbl, *ynssde, *ynse;
  } expected[] = {{u"60", u"18000", u"900"}, {u"40", u"12000", u"600"}};
  const auto rows = Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    IYJSBTZZItem& row = *rows[i];
    EXPECT_EQ(row.GetFPBL(), Amount(expected[i].fpbl)) << i;
    EXPECT_EQ(row.GetYNSSDE(), Amount(expected[i].ynssde)) << i;
    EXPECT_EQ(row.GetSL(), Amount(u"0.05")) << i;
    EXPECT_EQ(row.GetYNSE(), Amount(expected[i].ynse)) << i;
    EXPECT_EQ(row.GetYBTSE(), Amount(expected[i].ynse)) << i;
    // Rows made by a build are flagged for saving and start as original declarations.
    EXPECT_EQ(row.GetUPDATESTATUS(), 1) << i;
    EXPECT_EQ(row.GetSBLX(), 0) << i;
    EXPECT_EQ(ToAnsi(TextOf(*Held(row, &IYJSBTZZItem::GetHDXXTZZItem), &IHDXXTZZItem::GetZZHM)),
              i == 0 ? "110101199001011234" : "110101198505055678");
  }
}

// The build translates the assessment's JSBS into the declaration's SBFS. A JSBS outside 0 to 4
// does not fail the build.
TEST_F(YJSBHDXX, LevyModeFollowsTheTaxBasisFlag) {
  const struct {
    int32_t jsbs, sbfs;
  } cases[] = {{0, 1}, {1, 7}, {2, 3}, {3, 5}, {4, 6}, {9, 2} /* no mode: the one before stays */};
  for (const auto& c : cases) {
    // 2 is the result of none of the five known flags. Finding it again for flag 9 therefore
    // proves that nothing was written, and finding it for another flag would show a missing
    // assignment.
    QY().SetSBFS(2);
    Assess(0, c.jsbs, u"0", {Investor(u"N001", u"110101199001011234", u"100")});
    ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0) << c.jsbs;
    EXPECT_EQ(QY().GetSBFS(), c.sbfs) << c.jsbs;
  }
}

TEST_F(YJSBHDXX, HalvedLevyTypeFromTheConversionAnswer) {
  // The answer alone does not settle the type. For "2", registration type 410 gives 1, while 171
  // gives 3 with enterprise kind 0 and none with kind 3. For "1", 410 gives 2 and 171 gives none.
  const struct {
    const char* sfgzqgtgsh;
    const char* zxqdjzclxDm;  // 410: a registration type of class 0
    int32_t qylx, jbzslx;
  } cases[] = {
      {"0", "171", 0, 3}, {"0", "410", 3, 0}, {"1", "410", 3, 2}, {"1", "171", 0, 0},
      {"2", "171", 0, 3}, {"2", "410", 3, 1}, {"2", "171", 3, 0}, {"9", "410", 0, 0},
  };
  for (const auto& c : cases) {
    Assess(c.qylx, 4, u"0", {Investor(u"N001", u"110101199001011234", u"100")});
    // A converted business ("1") is declared for its owner alone, who must be named.
    const bool converted = std::string(c.sfgzqgtgsh) == "1";
    Converted(Conversion(c.sfgzqgtgsh, c.zxqdjzclxDm, converted ? "110101199001011234" : nullptr));
    // 7 is no expected result, so a type left unset would be noticed. Unlike the levy mode, the
    // type is written even for an unknown answer: "9" has to end at 0.
    QY().SetJBZSLX(7);
    ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0) << c.sfgzqgtgsh << c.zxqdjzclxDm << c.qylx;
    EXPECT_EQ(QY().GetJBZSLX(), c.jbzslx) << c.sfgzqgtgsh << " " << c.zxqdjzclxDm << " " << c.qylx;
  }
}

TEST_F(YJSBHDXX, ANamedOwnerIsTheOnlyInvestorTaken) {
  // Both investors are known to the register and hold equal shares, so only the owner's document
  // number can explain why N001 is dropped.
  Assess(0, 4, u"10000",
         {Investor(u"N001", u"110101199001011234", u"50"), Investor(u"N004", u"11010119700707001X", u"50")});
  Converted(Conversion("1", "410", "11010119700707001x"));  // letter case does not count
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0);
  EXPECT_EQ(Persons(), (std::vector<std::string>{"N004"}));
  EXPECT_EQ(QY().GetJBZSLX(), 2);
}

TEST_F(YJSBHDXX, APartnershipKeepsTheSharesOfItsLastSavedPeriod) {
  // Enterprise kind 3 is what makes the build look for saved shares; with kind 0 the assessed ones
  // are taken.
  Assess(3, 4, u"10000",
         {Investor(u"N001", u"110101199001011234", u"50"), Investor(u"N002", u"110101198505055678", u"50")});
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0) << "no saved period at all: the assessed shares";
  EXPECT_EQ(Rows()[0]->GetFPBL(), Amount(u"50"));

  // N001 has two saved periods, and the later one with 70 must win over the one with 10. N003 was
  // saved too but is no longer assessed, so it must not come back as a third row.
  w.Exec(
      "INSERT INTO ZEV_SCJY_YJSB_TZZXX (KJYWRID, NSRID, SKSSQQ, SKSSQZ, FPBL) VALUES "
      "(1001, 'N001', '2023-10-01', '2023-12-31', 70), (1001, 'N003', '2023-10-01', '2023-12-31', 30), "
      "(1001, 'N001', '2023-07-01', '2023-09-30', 10)");
  Assess(3, 4, u"10000",
         {Investor(u"N001", u"110101199001011234", u"50"), Investor(u"N002", u"110101198505055678", u"50")});
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->GetFPBL(), Amount(u"70")) << "the latest saved period's share";
  EXPECT_EQ(rows[1]->GetFPBL(), Amount(u"50")) << "new: the assessed share";
  // 10000 a month for 3 months at 70 percent: the calculation uses the share that was kept, not
  // the assessed 50, which would give 15000.
  EXPECT_EQ(rows[0]->GetYNSSDE(), Amount(u"21000"));
}

TEST_F(YJSBHDXX, BuildFailuresNameTheirReason) {
  // No assessment of the period: the assessment service's message, nothing changed.
  QY().SetSBFS(2);
  // The preset mode 2 is still there afterwards, so the assessment is looked up before the
  // declaration is touched.
  EXPECT_EQ(w.mgr->InitByHDXX(u"2024-04-01", u"2024-06-30"), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"未找到所属期2024-04-01至2024-06-30的核定信息");
  EXPECT_EQ(QY().GetSBFS(), 2);

  // A missing date is refused without an error entry, so here the return value is the only sign of
  // failure.
  EXPECT_EQ(w.mgr->InitByHDXX(kQ, u""), -1);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());

  // Without the conversion answer the halved-levy type cannot be determined, so the build fails
  // and passes on the service's own text.
  w.net->Script().Clear();
  w.net->Script().AddFailure(u"NR037", u"连接超时");
  EXPECT_EQ(w.mgr->InitByHDXX(kQ, kZ), -1);
  EXPECT_NE(ToAnsi(ErrorText(w.mgr->FErrorInfo.get())).find("连接超时"), std::string::npos);

  // A known investor whose donations cannot be read is not declared without them.
  Converted(Conversion("0", "171"));
  // The conversion reply was restored just before, so the missing table is the only thing left
  // that can make this build fail.
  w.Exec("DROP TABLE ZEV_SCJY_ZYKCDJZZCMXB");
  EXPECT_EQ(w.mgr->InitByHDXX(kQ, kZ), -1);
  EXPECT_FALSE(ErrorEntries(*w.mgr).empty()) << "the schedule service's message";
}

TEST_F(YJSBHDXX, MatchingHandsBackInvestorsNoLongerAssessedAndAddsNewOnes) {
  // The status records have to exist before InitDeclareInfo runs below, as that call reads them
  // into the rows.
  Declared("N003", 4);     // locked
  Declared("N004", 1, 1);  // a correction under way, not locked
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0);
  // Three persons the assessment does not name, added as if they had been declared earlier.
  // UPDATESTATUS 0 makes them count as saved, in contrast to rows fresh from a build.
  for (const char16_t* nsrid : {u"N003", u"N004", u"N005"}) {
    ComPtr<IYJSBTZZItem> row = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem);
    row->SetNSRID(nsrid);
    row->SetUPDATESTATUS(0);
    w.mgr->FYJSBTZZItems->Add(row.get());
  }
  // Gives N003 and N004 the state of their records. Without it they would look the same as N005,
  // which has none, and the match could not tell the two groups apart.
  ASSERT_TRUE(w.mgr->InitDeclareInfo(w.mgr->FYJSBTZZItems.get()));
  w.host.TaxNsr().Add(u"N006", u"孙八", u"201", u"110101200001010006", u"66");
  // Only the investors and their shares differ from the first assessment. The monthly amount is
  // still 10000, so the match returns 0 instead of reporting a change that needs a rebuild.
  Assess(0, 4, u"10000",
         {Investor(u"N001", u"110101199001011234", u"40"), Investor(u"N002", u"110101198505055678", u"30"),
          Investor(u"N006", u"110101200001010006", u"30"), Investor(u"N009", u"110101190001010000", u"10")});

  ComPtr<IYJSBTZZItems> missing, locked;
  ASSERT_EQ(Match(missing, locked), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  EXPECT_EQ(PersonsOf(missing.get()), (std::vector<std::string>{"N005"}));
  // N003 is declared and N004 is in a correction; both have a status record. N005 has none and is
  // the only one in the first list.
  EXPECT_EQ(PersonsOf(locked.get()), (std::vector<std::string>{"N003", "N004"}));
  // Nobody leaves the declaration here; the new person is added, calculated and to be saved.
  EXPECT_EQ(Persons(), (std::vector<std::string>{"N001", "N002", "N003", "N004", "N005", "N006"}));
  const auto rows = Rows();
  // 10000 a month for 3 months at the new person's 30 percent.
  EXPECT_EQ(rows[5]->GetYNSSDE(), Amount(u"9000"));
  EXPECT_EQ(rows[5]->GetUPDATESTATUS(), 1);
  // A saved investor keeps its share and figures; only its assessment record is refreshed.
  EXPECT_EQ(rows[0]->GetFPBL(), Amount(u"60"));
  EXPECT_EQ(Held(*rows[0], &IYJSBTZZItem::GetHDXXTZZItem)->GetFPBL(), Amount(u"40"));
  EXPECT_EQ(rows[2]->GetSBZT(), 4);
}

TEST_F(YJSBHDXX, MatchingFailuresNameTheAssessmentService) {
  ComPtr<IYJSBTZZItems> missing, locked;
  EXPECT_EQ(w.mgr->MatchWithHDXX(u"2024-04-01", u"2024-06-30", missing.put(), locked.put()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()),
            u"查询核定信息失败，失败原因【未找到所属期2024-04-01至2024-06-30的核定信息】");
  // A period that is there but has no enterprise assessment is treated like one that does not
  // exist, with the same message.
  w.host.HDXX().AddPeriod({u"2024-04-01", u"2024-06-30", std::nullopt, {}});
  EXPECT_EQ(w.mgr->MatchWithHDXX(u"2024-04-01", u"2024-06-30", missing.put(), locked.put()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()),
            u"查询核定信息失败，失败原因【未找到所属期2024-04-01至2024-06-30的核定信息】");
}

TEST_F(YJSBHDXX, MatchingOutcomes) {
  // Each case builds from a first assessment, marks the rows as saved, replaces the assessment and
  // then matches. With nobody locked, a change rebuilds the rows. With a locked investor the rows
  // stay, and the result is 1 or, for reason code 2 or 5, 4 with the locked investors listed.
  const struct Case {
    const char* name;
    std::vector<const char*> declared;  // persons with a record SBZT 2 (locked) before the build
    int32_t savedJsbs;
    const char16_t* newYynssde;  // the assessment after the build ("10000": unchanged)
    // Code 2 puts the sentence about general VAT taxpayers before the list, 5 gives the list alone
    // and 0 asks only for a correction.
    int32_t count35;
    int32_t result;
    WideString message;
    // N001 holds 60 percent: 10000 for 3 months gives 18000, and a rebuild with 12000 gives 21600.
    // A case that stays at 18000 after the change shows that its rows were kept.
    const char16_t* n001Ynssde;  // N001's taxable income after the match
  } cases[] = {
      {"unchanged", {}, 4, u"10000", 0, 0, u"", u"18000"},
      {"changed, rebuilt", {}, 4, u"12000", 2, 1, kRebuilt, u"21600"},
      // By actual profit without income: no taxable income; the reason code does not count.
      {"changed, locked, by actual profit", {"N002"}, 0, u"12000", 2, 1, kCorrection, u"0"},
      {"changed, locked, no reason", {"N002"}, 4, u"12000", 0, 1, kCorrection, u"18000"},
      {"changed, locked, reason 2",
       {"N002"},
       4,
       u"12000",
       2,
       4,
       WideString(u"企业为增值税一般纳税人，") + kActualProfit + u"李四[居民身份证:110101198505055678]\n\r",
       u"18000"},
      {"changed, locked, reason 5",
       {"N002", "N003"},
       4,
       u"12000",
       5,
       4,
       WideString(kActualProfit) + u"李四[居民身份证:110101198505055678]\n\r" + u"Wang \"Wu\"[中国护照:E12345678]\n\r",
       u"18000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one database, so a record left from the previous case would lock an investor
    // in this one.
    w.Exec("DELETE FROM ZEV_SCJY_SBZB");
    for (const char* nsrid : c.declared) Declared(nsrid, 2);
    Assess(0, c.savedJsbs, u"10000",
           {Investor(u"N001", u"110101199001011234", u"60", u"张三"),
            Investor(u"N002", u"110101198505055678", u"40", u"李四")});
    ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0);
    // The searched value is a std::string so that the text is compared; with two plain character
    // pointers it would be the addresses.
    if (std::find(c.declared.begin(), c.declared.end(), std::string("N003")) != c.declared.end()) {
      // A declared investor who is no longer assessed, named from the register.
      ComPtr<IYJSBTZZItem> row = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem);
      // Only the id is set. The name and passport in the last expected message therefore have to
      // come from the register.
      row->SetNSRID(u"N003");
      w.mgr->FYJSBTZZItems->Add(row.get());
      ASSERT_TRUE(w.mgr->InitDeclareInfo(w.mgr->FYJSBTZZItems.get()));
    }
    // The build leaves 1 on its rows. Setting 0 here makes a 1 after the match proof that the row
    // was built anew.
    for (const ComPtr<IYJSBTZZItem>& row : Rows()) row->SetUPDATESTATUS(0);
    w.host.HDXX().SetCount35(kZ, c.count35);
    // The investors and shares are repeated unchanged, so the monthly amount is the only
    // difference the match can find.
    Assess(0, c.savedJsbs, c.newYynssde,
           {Investor(u"N001", u"110101199001011234", u"60", u"张三"),
            Investor(u"N002", u"110101198505055678", u"40", u"李四")});

    ComPtr<IYJSBTZZItems> missing, locked;
    EXPECT_EQ(Match(missing, locked), c.result);
    const auto entries = ErrorEntries(*w.mgr);
    if (c.message.empty()) {
      EXPECT_TRUE(entries.empty());
    } else {
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(std::get<1>(entries[0]), kErrBusiness);
      EXPECT_EQ(ToAnsi(std::get<2>(entries[0])), ToAnsi(c.message));
    }
    ComPtr<IYJSBTZZItem> n001;
    w.mgr->FYJSBTZZItems->FindByNSRID(u"N001", n001.put());
    ASSERT_TRUE(n001);
    EXPECT_EQ(n001->GetYNSSDE(), Amount(c.n001Ynssde));
    // Result 1 alone does not tell a rebuild, as the locked cases can return it too, so the
    // expectation also asks for an empty list of declared persons.
    EXPECT_EQ(n001->GetUPDATESTATUS(), c.result == 1 && c.declared.empty() ? 1 : 0) << "rebuilt rows are new";
  }
}

// A changed assessment rebuilds the declaration; the investor it no longer has goes with the
// next save, schedules and record included, and does not come back with the next load. A
// correction under way that is no longer assessed stays stored.
TEST_F(YJSBHDXX, ARebuiltDeclarationSavedAndLoadedHoldsTheAssessedInvestorsAlone) {
  Declared("N004", 1, 1);
  Assess(0, 4, u"10000",
         {Investor(u"N001", u"110101199001011234", u"50"), Investor(u"N002", u"110101198505055678", u"50"),
          Investor(u"N004", u"11010119700707001X", u"0")});
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0);
  ASSERT_EQ(w.mgr->SaveObject(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  int32_t seed = 1;
  w.StorePerson(u"N002", {kQ, kZ, 1, 4}, 2, seed);
  const auto stored = [&](const char* table, const char* nsrid) {
    return testing_support::TableRows(*w.db, table).find(std::string("|") + nsrid + "|") != std::string::npos;
  };
  ASSERT_TRUE(stored("ZEV_SCJY_JMSXB", "N002"));

  // Sole proprietor N001 alone, at a new assessed income.
  Assess(0, 4, u"12000", {Investor(u"N001", u"110101199001011234", u"100")});
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  ASSERT_EQ(Persons(), (std::vector<std::string>{"N001", "N002", "N004"}));
  ComPtr<IYJSBTZZItems> missing, locked;
  ASSERT_EQ(Match(missing, locked), 1);
  EXPECT_EQ(ToAnsi(ErrorText(w.mgr->FErrorInfo.get())), ToAnsi(kRebuilt));
  ASSERT_EQ(w.mgr->SaveObject(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));

  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  EXPECT_EQ(Persons(), (std::vector<std::string>{"N001", "N004"}));
  for (const char* table : {"ZEV_SCJY_YJSB_TZZXX", "ZEV_SCJY_JMSXB", "ZEV_SCJY_SYJKBXMXB", "ZEV_SCJY_SYYLBXMXB",
                            "ZEV_SCJY_SSXDSXB", "ZEV_SCJY_ZYKCDJZZCMXB", "ZEV_SCJY_SBZB"}) {
    SCOPED_TRACE(table);
    EXPECT_FALSE(stored(table, "N002"));
  }
  EXPECT_TRUE(stored("ZEV_SCJY_SBZB", "N004"));
}

// A partnership rebuilt for a changed assessment holds the investor it dropped marked deleted
// until the next save; checked before that save, the declaration is the assessed investors'
// alone: the dropped share does not count and the dropped row's figures are not checked.
TEST_F(YJSBHDXX, ARebuiltPartnershipIsCheckedWithoutTheInvestorItDropped) {
  Assess(3, 4, u"10000",
         {Investor(u"N001", u"110101199001011234", u"50"), Investor(u"N002", u"110101198505055678", u"50")});
  ASSERT_EQ(w.mgr->InitByHDXX(kQ, kZ), 0);
  Rows()[1]->SetQTKC(Amount(u"-1"));  // a figure N002's own check refuses
  ASSERT_EQ(w.mgr->SaveObject(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));

  // N002 gives way to N004, at a new assessed income.
  Assess(3, 4, u"12000",
         {Investor(u"N001", u"110101199001011234", u"50"), Investor(u"N004", u"11010119700707001X", u"50")});
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  ComPtr<IYJSBTZZItems> missing, locked;
  ASSERT_EQ(Match(missing, locked), 1);
  ASSERT_EQ(Persons(), (std::vector<std::string>{"N001", "N004", "N002"}));
  ASSERT_EQ(Rows()[2]->GetUPDATESTATUS(), 2);

  EXPECT_EQ(w.mgr->CheckYJSBData(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(w.mgr->CheckYJSBData(w.mgr->FYJSBTZZItems.get()), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
}

}  // namespace
}  // namespace tarnwick
