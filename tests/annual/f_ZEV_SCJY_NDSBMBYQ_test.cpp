// The loss make-up schedule of an annual declaration: loading a stored schedule or prefilling
// a year from the previous year's schedule and the assessment record, with the failures of
// each query; the checks of the lines and the confirmation of the oldest year; and the remote
// upper limit of the make-up over groups of investors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "annual/t_NDSBWorld.h"
#include "frame/f_ProgressImpl.h"
#include "platform/p_Json.h"
#include "rh_HDXX.h"
#include "rh_Progress.h"

namespace tarnwick {
namespace {

using annual_testing::At;
using annual_testing::Held;
using annual_testing::NewLine;
using annual_testing::TNDSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorText;

// The declaration period used throughout, one whole calendar year. The previous year that a
// prefill looks at is therefore 2022.
const WideString kQ = u"2023-01-01";
const WideString kZ = u"2023-12-31";

// TW_SOURCE_DIR expands to a string literal and is joined to the path at compile time, so the
// fixtures are found whatever the working directory is.
std::string Fixture(const char* name) { return std::string(TW_SOURCE_DIR "/tests/fixtures/net/") + name; }

// A stored schedule line of the agent: the year's key, MBND, NDLX and the two amounts a prefill
// takes from the previous year.
std::string StoredLine(const char* year, int mbnd, const char* ndlx, const char* nstzhsd, const char* carried) {
  // The two amounts are placed into the statement without quotes, so they must be valid SQL
  // numbers. The value called carried is stored in KJZYHNDMBKSE, and the other three amounts are
  // 0, which lets a test see which stored column a prefilled figure came from.
  return "INSERT INTO ZEV_SCJY_MBYQNDKCFB (KJYWRID, SKSSQQ, SKSSQZ, MBND, NDMC, NSTZHSD, DNKSE, DNDMBKSE, "
         "BNDSDMBYQKSE, KJZYHNDMBKSE, SFKT, NDLX) VALUES (1001, '" +
         std::string(year) + "-01-01', '" + year + "-12-31', '" + std::to_string(mbnd) + "', 'X', " + nstzhsd +
         ", 0, 0, 0, " + carried + ", '1', '" + ndlx + "')";
}

// The assessment record of 2023, whose text 22 names the first year that keeps its figures.
void Assessed(TNDSBWorld& w, const char16_t* text22) {
  // An empty text lets the six prefilled years count. A date such as 2021-01-01 makes the years
  // before 2021 lose their figures and get SFKT 0.
  refhost::THDXXQYData qy;
  qy.Text22 = text22;
  w.host.HDXX().AddPeriod({kQ, kZ, qy, {}});
}

// The previous year's schedule, lines 2016 to 2022: year y has NSTZHSD y - 2030 and carries
// 2 × (y - 2000) on.
void StorePreviousSchedule(TNDSBWorld& w) {
  // The lines before 2022 share the NDLX Y0x, so a prefill that picks the right figures must go by
  // MBND. As an example, 2018 gets -12 and 36, and 2022 gets -8 and 44.
  for (int y = 2016; y <= 2022; ++y)
    w.Exec(StoredLine("2022", y, y == 2022 ? "Y00" : "Y0x", std::to_string(y - 2030).c_str(),
                      std::to_string(2 * (y - 2000)).c_str()));
}

// An annual investor of 2022 with the status row `status` ("SBLX, SBZT"; nil: none).
void PreviousInvestor(TNDSBWorld& w, const char* nsrid, const char* status) {
  // The investor is written even when status is nil, which gives a previous year that has people
  // but no declaration state. The status text fills two columns at once and so must hold exactly
  // two values.
  w.Exec(std::string("INSERT INTO ZEV_SCJY_NDSB_TZZXX (KJYWRID, NSRID, SKSSQQ, SKSSQZ) VALUES (1001, '") + nsrid +
         "', '2022-01-01', '2022-12-31')");
  if (status)
    w.Exec(std::string("INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) VALUES (1001, '") +
           nsrid + "', '2022-01-01', '2022-12-31', 2, " + status + ")");
}

std::string Errors(TNDSBManager& m) { return ToAnsi(ErrorText(m.FErrorInfo.get())); }

class NDSBMBYQ : public ::testing::Test {
 protected:
  NDSBMBYQ() {
    // Loading takes the year from the enterprise row, so the period has to be in place before a
    // test calls the manager.
    QY().SetSKSSQQ(kQ);
    QY().SetSKSSQZ(kZ);
  }
  // The digits setting is shared by the whole process, not held by w. Without this reset, the
  // function one test installs would still be in force for the next.
  ~NDSBMBYQ() override { SetActivityDigits({}); }

  INDSBQYItem& QY() { return *w.mgr->FNDSBQYItem; }
  // The member hides the free function of the same name, so the call has to be qualified.
  std::string Errors() { return tarnwick::Errors(*w.mgr); }

  TNDSBWorld w;
};

TEST(NDSBMBYQLoad, LoadingGivesTheStoredLinesOrPrefillsSixLinesFromThePreviousDeclaredYear) {
  struct TCase {
    const char* name;
    bool stored;              // 2023 has stored lines (2021, 2019, 2023 written in this order)
    const char* statuses[2];  // status rows of two investors of 2022 ("SBLX, SBZT"; nil: none)
    const char16_t* text22;   // nil: no assessment record of 2023
    // Counts the statements of the load in the order they run: 1 reads the year's own schedule, 2
    // the status of the previous year, 3 the previous schedule. An additional query in between
    // would shift these numbers.
    int32_t failAt;           // statement to fail (0: none)
    int32_t result;
    std::vector<const char16_t*> years;  // MBND of the lines loaded
    bool carried;                        // the earlier years carry the previous schedule's figures
    const char16_t* sfkt;                // SFKT of the lines, in order ("" for stored lines)
    const char16_t* errors;
  };
  // The declared year and the five before it, oldest first, the order in which the prefill builds
  // its lines.
  const std::vector<const char16_t*> six = {u"2018", u"2019", u"2020", u"2021", u"2022", u"2023"};
  // The previous schedule is carried on when at least one status row shows a correction (SBLX 1)
  // or SBZT 2 or 4. Otherwise six lines still appear, with zero amounts in the earlier years. A
  // failed query returns -1, while a year without assessment record returns 0 with no lines and
  // the error text set. Stored lines of the year end the matter before any of this.
  const TCase cases[] = {
      {"stored lines in year order, no prefill",
       true,
       {"1, 4", nullptr},
       u"",
       0,
       0,
       {u"2019", u"2021", u"2023"},
       false,
       u"",
       u""},
      {"previous year without status rows", false, {nullptr, nullptr}, u"", 0, 0, six, false, u"111111", u""},
      {"previous year being corrected (SBLX 1)", false, {"0, 1", "1, 1"}, u"", 0, 0, six, true, u"111111", u""},
      {"previous year awaiting feedback (SBZT 2)", false, {"0, 2", nullptr}, u"", 0, 0, six, true, u"111111", u""},
      {"previous year declared (SBZT 4)", false, {"0, 4", nullptr}, u"", 0, 0, six, true, u"111111", u""},
      {"previous year failed (SBZT 3)", false, {"0, 3", "0, 1"}, u"", 0, 0, six, false, u"111111", u""},
      {"text 22 names 2021", false, {"0, 4", nullptr}, u"2021-01-01", 0, 0, six, true, u"000111", u""},
      {"the schedule's query fails",
       false,
       {nullptr, nullptr},
       u"",
       1,
       -1,
       {},
       false,
       u"",
       u"执行数据库操作失败，请联系主管税务机关。"},
      {"the status query fails",
       false,
       {"0, 4", nullptr},
       u"",
       2,
       -1,
       {},
       false,
       u"",
       u"执行数据库操作失败，请联系主管税务机关。"},
      {"the previous schedule's query fails",
       false,
       {"0, 4", nullptr},
       u"",
       3,
       -1,
       {},
       false,
       u"",
       u"执行数据库操作失败，请联系主管税务机关。"},
      {"the assessment query fails",
       false,
       {"0, 4", nullptr},
       nullptr,
       0,
       0,
       {},
       false,
       u"",
       u"未找到所属期2023-01-01至2023-12-31的核定信息"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per case, because rows inserted and failures armed for one case would change the
    // next.
    TNDSBWorld w;
    INDSBQYItem& qy = *w.mgr->FNDSBQYItem;
    qy.SetSKSSQQ(kQ);
    qy.SetSKSSQZ(kZ);
    qy.SetNSTZHSD(Amount(u"-123.45"));
    StorePreviousSchedule(w);
    if (c.stored)
      for (int y : {2021, 2019, 2023}) w.Exec(StoredLine("2023", y, y == 2023 ? "Y00" : "Y0x", "7", "0"));
    const char* persons[] = {"P1", "P2"};
    // The first person is stored in every case, the second just where it has a status. The pair
    // "0, 3" and "0, 1" shows that two undeclared states do not add up to a declared one.
    for (int i = 0; i < 2; ++i)
      if (c.statuses[i] || i == 0) PreviousInvestor(w, persons[i], c.statuses[i]);
    if (c.text22) Assessed(w, c.text22);
    // Armed last, after the inserts, so that the count starts with the load's own statements.
    if (c.failAt) w.db->FailStatement(c.failAt);

    ComPtr<IMBYQNDKSItems> lines = MakeObject<TMBYQNDKSItems>();
    lines->AddItem(NewLine().get());  // what the list held goes
    IMBYQNDKSItems* handed = lines.get();
    // Copying the pointer takes a second reference and detach hands it to the raw variable. The
    // load may then treat held as an in-out variable that owns its object, while lines keeps the
    // list alive for the identity check.
    IMBYQNDKSItems* held = ComPtr<IMBYQNDKSItems>(lines).detach();  // the variable's own reference
    ASSERT_EQ(w.mgr->DoLoadMBYQNDKCFromDB(&held, nullptr), c.result) << Errors(*w.mgr);
    ComPtr<IMBYQNDKSItems> loaded;
    // Takes over the reference that held owns without adding another. A plain assignment would add
    // one and leak the list.
    loaded.attach(held);
    EXPECT_EQ(loaded.get(), handed) << "filled in place";
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), c.errors);
    ASSERT_EQ(loaded->GetCount(), static_cast<int32_t>(c.years.size()));
    for (int32_t i = 0; i < loaded->GetCount(); ++i) {
      ComPtr<IMBYQNDKSItem> line = At<IMBYQNDKSItem>(*loaded, i);
      const WideString year = c.years[i];
      EXPECT_EQ(TextOf(*line, &IMBYQNDKSItem::GetMBND), year) << i;
      if (c.stored) continue;
      // k is the distance from the declared year and i the position: i = 0 is 2018 with Y05, i = 5
      // is 2023 with Y00.
      const int k = 5 - i;
      const int y = 2018 + i;
      EXPECT_EQ(TextOf(*line, &IMBYQNDKSItem::GetNDLX), u"Y0" + IntToWide(k));
      const char16_t* captions[] = {u"本年度", u"前一年度", u"前二年度", u"前三年度", u"前四年度", u"前五年度"};
      EXPECT_EQ(TextOf(*line, &IMBYQNDKSItem::GetNDMC), captions[k]);
      EXPECT_EQ(TextOf(*line, &IMBYQNDKSItem::GetSFKT), WideString(1, c.sfkt[i]));
      const bool counts = c.sfkt[i] == u'1';
      if (k == 0) {
        // The year's own line: the enterprise's income, its loss to make up, nothing made up.
        EXPECT_EQ(line->GetNSTZHSD(), Amount(u"-123.45"));
        // An income of -123.45 is a loss of 123.45. The year's own line takes it from the
        // enterprise row and not from a stored schedule, so it is the same whether or not the
        // previous year was declared.
        EXPECT_EQ(line->GetDNKSE(), Amount(u"123.45"));
        EXPECT_EQ(line->GetDNDMBKSE(), Amount(u"123.45"));
        EXPECT_EQ(line->GetBNDSDMBYQKSE(), Currency());
        continue;
      }
      // Both conditions are needed. With text 22 naming 2021, the lines of 2018 to 2020 stay at
      // zero although the previous year was declared, and those of 2021 and 2022 get their
      // figures.
      const bool carried = c.carried && counts;
      // For 2022 this expects -8, a loss of 8, and 44 both as the amount to make up and as the
      // amount to carry on. The 44 is what the previous schedule carried forward, so it need not
      // match the year's loss.
      EXPECT_EQ(line->GetNSTZHSD(), carried ? Currency::FromInt(y - 2030) : Currency()) << y;
      EXPECT_EQ(line->GetDNKSE(), carried ? Currency::FromInt(2030 - y) : Currency()) << y;
      EXPECT_EQ(line->GetDNDMBKSE(), carried ? Currency::FromInt(2 * (y - 2000)) : Currency()) << y;
      EXPECT_EQ(line->GetKJZYHNDMBKSE(), carried ? Currency::FromInt(2 * (y - 2000)) : Currency()) << y;
    }
  }
}

// The previous year was declared when any period inside its calendar year was: a business that
// began in July declares 2022-07-01 to 2022-12-31, and its schedule, kept under the calendar
// year, is carried forward.
TEST(NDSBMBYQLoad, APreviousYearDeclaredForAnyPeriodInsideItIsCarriedForward) {
  const struct {
    const char* skssqq;
    const char* skssqz;
    bool carried;
  } cases[] = {
      {"2022-01-01", "2022-12-31", true},  {"2022-07-01", "2022-12-31", true},  {"2022-04-01", "2022-06-30", true},
      {"2021-07-01", "2021-12-31", false}, {"2021-12-01", "2022-06-30", false},  // reaches into the year before
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.skssqq) + " " + c.skssqz);
    TNDSBWorld w;
    w.mgr->FNDSBQYItem->SetSKSSQQ(kQ);
    w.mgr->FNDSBQYItem->SetSKSSQZ(kZ);
    // The schedule is stored under the whole of 2022 in each case. Where nothing is carried, the
    // reason is the declared period and not an absent schedule.
    StorePreviousSchedule(w);
    const std::string period = std::string("'") + c.skssqq + "', '" + c.skssqz + "'";
    w.Exec("INSERT INTO ZEV_SCJY_NDSB_TZZXX (KJYWRID, NSRID, SKSSQQ, SKSSQZ) VALUES (1001, 'P1', " + period + ")");
    w.Exec("INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) VALUES (1001, 'P1', " +
           period + ", 2, 0, 4)");
    Assessed(w, u"");

    // Starts from nil, so the load makes the list and hands over a reference, which attach below
    // takes on.
    IMBYQNDKSItems* held = nullptr;
    ASSERT_EQ(w.mgr->DoLoadMBYQNDKCFromDB(&held, nullptr), 0) << Errors(*w.mgr);
    ComPtr<IMBYQNDKSItems> loaded;
    loaded.attach(held);
    ASSERT_EQ(loaded->GetCount(), 6);
    // Position 4 of six is the year before the declared one, whose stored figures are 2022 - 2030
    // = -8 and 2 × 22 = 44.
    ComPtr<IMBYQNDKSItem> previousYear = At<IMBYQNDKSItem>(*loaded, 4);
    ASSERT_EQ(TextOf(*previousYear, &IMBYQNDKSItem::GetMBND), u"2022");
    EXPECT_EQ(previousYear->GetNSTZHSD(), c.carried ? Currency::FromInt(-8) : Currency());
    EXPECT_EQ(previousYear->GetDNDMBKSE(), c.carried ? Currency::FromInt(44) : Currency());
  }
}

TEST_F(NDSBMBYQ, LoadingForTheDeclarationNeverPrefillsAndTheHostEntryMakesAListWhenGivenNone) {
  Assessed(w, u"");
  ComPtr<IMBYQNDKSItems> lines;
  // With prefilling switched off, a year without stored lines stays empty even though the
  // assessment record a prefill needs is there.
  ASSERT_EQ(w.mgr->LoadMBYQNDKCItems(kQ, false, lines, nullptr), 0) << Errors();
  EXPECT_EQ(lines->GetCount(), 0);

  IMBYQNDKSItems* none = nullptr;
  ASSERT_EQ(w.mgr->DoLoadMBYQNDKCFromDB(&none, nullptr), 0) << Errors();
  ComPtr<IMBYQNDKSItems> made;
  made.attach(none);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetCount(), 6);
}

TEST_F(NDSBMBYQ, SavingReplacesTheLinesOfTheYearAndAnEmptyScheduleRemovesThem) {
  Assessed(w, u"");
  ComPtr<IMBYQNDKSItems> lines;
  ASSERT_EQ(w.mgr->DoLoadMBYQNDKCFromDB(lines.put(), nullptr), 0);
  w.Exec(StoredLine("2022", 2022, "Y00", "1", "0"));
  // The second round shows that saving replaces: if it added lines, the year would hold twelve and
  // the comparison below would fail.
  for (int round = 0; round < 2; ++round) ASSERT_TRUE(w.mgr->SaveMBYQNDKCItems(u"2023", lines.get())) << Errors();
  ComPtr<IMBYQNDKSItems> back;
  // Saving takes the year and loading takes a date, of which the year matters: a day in June finds
  // the lines saved for 2023.
  ASSERT_EQ(w.mgr->LoadMBYQNDKCItems(u"2023-06-30", false, back, nullptr), 0);
  EXPECT_TRUE(back->Equals(lines.get())) << "six lines, saved twice";
  // A nil schedule counts as an empty one, so saving it deletes the year's lines. The 2022 line
  // stored earlier must survive this.
  ASSERT_TRUE(w.mgr->SaveMBYQNDKCItems(u"2023", nullptr));
  ASSERT_EQ(w.mgr->LoadMBYQNDKCItems(kQ, false, back, nullptr), 0);
  EXPECT_EQ(back->GetCount(), 0);
  ASSERT_EQ(w.mgr->LoadMBYQNDKCItems(u"2022-01-01", false, back, nullptr), 0);
  EXPECT_EQ(back->GetCount(), 1) << "another year's lines stay";
}

// ---- The checks ----

struct TLine {
  // These members have no defaults and are filled by position, so inserting one in the middle
  // would shift the values of the cases below.
  const char16_t* ndlx;
  const char16_t* mbnd;
  const char16_t* nstzhsd;
  const char16_t* dnkse;
  const char16_t* dndmbkse;
  const char16_t* bndsdmbyqkse;
};

ComPtr<IMBYQNDKSItems> Schedule(const std::vector<TLine>& lines) {
  ComPtr<IMBYQNDKSItems> schedule = MakeObject<TMBYQNDKSItems>();
  for (const TLine& l : lines) {
    ComPtr<IMBYQNDKSItem> line = NewLine();
    line->SetNDLX(l.ndlx);
    line->SetMBND(l.mbnd);
    line->SetNSTZHSD(Amount(l.nstzhsd));
    line->SetDNKSE(Amount(l.dnkse));
    line->SetDNDMBKSE(Amount(l.dndmbkse));
    line->SetBNDSDMBYQKSE(Amount(l.bndsdmbyqkse));
    schedule->AddItem(line.get());
  }
  return schedule;
}

TEST_F(NDSBMBYQ, EachRuleOfTheLinesAndTheConfirmationOfTheOldestYear) {
  // A current-year line that meets the rules when the enterprise row's income is 300. It lets a
  // case put the failing line in second place and check that the message counts lines from 1.
  const TLine passing = {u"Y00", u"2023", u"300", u"0", u"0", u"0"};
  // A line reports the first rule it breaks and no further one, while each failing line adds its
  // own sentence. Result 1 is a question, not a failure: of the oldest year's 500 just 200 is made
  // up, 300 remains, and the income of 300 exceeds the 200 used. With an income of 200 nothing
  // more could have been made up, so the result is 0.
  const struct {
    const char* name;
    const char16_t* profit;  // the enterprise row's NSTZHSD
    std::vector<TLine> lines;
    int32_t result;
    const char16_t* message;
  } cases[] = {
      {"rule 1 only, though rule 2 fails too",
       u"300",
       {{u"Y00", u"2023", u"299.99", u"0", u"1", u"0"}},
       -1,
       u"第[1]行：[纳税调整后所得]需等于主表中[纳税调整后所得]。\r\n"},
      {"rule 2",
       u"300",
       {{u"Y00", u"2023", u"300", u"0", u"0.01", u"0"}},
       -1,
       u"第[1]行：[当年待弥补的亏损额]需等于[当年度亏损额]，请修改。\r\n"},
      {"rule 3",
       u"300",
       {{u"Y00", u"2023", u"300", u"0", u"0", u"300.01"}},
       -1,
       u"第[1]行：[2023]年度[用本年度所得额弥补的以前年度亏损额]不可大于该年度[纳税调整后所得]，请准确填报前5年的相关"
       u"金额。\r\n"},
      {"rule 3 passes at the income", u"100", {{u"Y00", u"2023", u"100", u"0", u"0", u"100"}}, 0, u""},
      {"rule 4",
       u"0",
       {{u"Y00", u"2023", u"0", u"0", u"0", u"0.01"}},
       -1,
       u"第[1]行：[2023]年度[用本年度所得额弥补的以前年度亏损额]不可大于0.00，请准确填报前5年的相关金额。\r\n"},
      {"rule 5",
       u"300",
       {passing, {u"Y01", u"2022", u"0", u"0", u"-0.01", u"0"}},
       -1,
       u"第[2]行：[当年待弥补的亏损额]不能小于0，请修改。\r\n"},
      {"rule 6",
       u"300",
       {passing, {u"Y01", u"2022", u"0", u"10", u"10.01", u"0"}},
       -1,
       u"第[2]行：[当年待弥补的亏损额]不能大于[当年度亏损额]，请修改。\r\n"},
      {"rule 7",
       u"300",
       {passing, {u"Y02", u"2021", u"0", u"10", u"10", u"-0.01"}},
       -1,
       u"第[2]行：[用本年度所得额弥补的以前年度亏损额]不能小于0，请修改。\r\n"},
      {"rule 8",
       u"300",
       {passing, {u"Y02", u"2021", u"0", u"10", u"10", u"10.01"}},
       -1,
       u"第[2]行：[用本年度所得额弥补的以前年度亏损额]不能大于[当年度待弥补的亏损额]，请您再次确认。\r\n"},
      {"two failing lines, one entry",
       u"300",
       {{u"Y00", u"2023", u"1", u"0", u"0", u"0"}, {u"Y01", u"2022", u"0", u"0", u"-1", u"0"}, passing},
       -1,
       u"第[1]行：[纳税调整后所得]需等于主表中[纳税调整后所得]。\r\n第[2]行：[当年待弥补的亏损额]"
       u"不能小于0，请修改。\r\n"},
      {"the oldest year's loss left over",
       u"300",
       {{u"Y05", u"2018", u"0", u"500", u"500", u"200"}, passing},
       1,
       u"第[1]行：[2018]年度存在未弥补完的亏损额，前五年度未弥补完的亏损额在下一年度将不可继续弥补，请确认是否继续保存"
       u"？"},
      {"the income no more than made up",
       u"200",
       {{u"Y05", u"2018", u"0", u"500", u"500", u"200"}, {u"Y00", u"2023", u"200", u"0", u"0", u"0"}},
       0,
       u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QY().SetNSTZHSD(Amount(c.profit));
    // An entry left from earlier work. The check has to clear it, which is why a passing schedule
    // must end with no entries and a failing one with exactly one.
    w.mgr->FErrorInfo->AddError(1, u"之前");
    EXPECT_EQ(w.mgr->CheckMBYQNDKS(Schedule(c.lines).get()), c.result);
    const auto entries = ErrorEntries(*w.mgr);
    if (c.result == 0) {
      EXPECT_TRUE(entries.empty()) << Errors();
      continue;
    }
    ASSERT_EQ(entries.size(), 1u) << Errors();
    EXPECT_EQ(std::get<1>(entries[0]), 1);
    EXPECT_EQ(std::get<2>(entries[0]), c.message);
  }
  w.mgr->FErrorInfo->AddError(1, u"之前");
  // A nil schedule is refused without a message, yet the earlier entry is cleared here too, so the
  // caller has to go by the result and not by the error text.
  EXPECT_EQ(w.mgr->CheckMBYQNDKS(nullptr), -1);
  EXPECT_EQ(Errors(), "");
}

// ---- The upper limit ----

class NDSBLossLimit : public NDSBMBYQ {
 protected:
  // Investors 1 .. count, each in the taxpayer register with file number 9000 + n; the last
  // `locked` of them declared.
  void Investors(int count, int locked) {
    for (int n = 1; n <= count; ++n) {
      ComPtr<INDSBTZZItem> row = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
      const WideString nsrid = u"P" + IntToWide(n);
      row->SetNSRID(nsrid);
      // Marks the tail of the list: with 120 investors and 30 locked, numbers 91 to 120 get status
      // 4.
      if (n > count - locked) row->SetSBZT(4);
      w.mgr->FNDSBTZZItems->Add(row.get());
      // The file number goes into the register and not onto the row, so the download has to look
      // it up by NSRID. A number such as 9051 therefore tells which investor a request meant.
      w.host.TaxNsr().Add(nsrid, u"某人", u"201", nsrid, IntToWide(9000 + n));
    }
  }
  std::vector<ComPtr<ISuperObject>> Bodies() {
    std::vector<ComPtr<ISuperObject>> bodies;
    // Keeps the order of sending, so body i is group i. Requests with another code are passed
    // over.
    for (const refhost::TSentRequest& r : w.net->Requests())
      if (r.Code == u"NR025") bodies.push_back(ParseJson(std::u16string_view(r.Body)));
    return bodies;
  }
};

TEST_F(NDSBLossLimit, TheLimitIsTheGreatestAnswerOverGroupsOfFiftyOfAllInvestors) {
  // The declared investors 91 to 120 fall into the second and third group. Group sizes of 50, 50
  // and 20 thus show that locked rows are asked about as well.
  Investors(120, 30);
  SetActivityDigits([](int32_t) { return 4; });
  w.net->LoadFixture(Fixture("nr025_annual_answers.json"));
  ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
  // Unlike the check of the lines, the download keeps entries that were there before, so a caller
  // running several steps does not lose earlier messages.
  w.mgr->FErrorInfo->AddError(1, u"之前");
  ASSERT_EQ(w.mgr->DownloadMBYQNDKSSX(view.get()), 0) << Errors();
  EXPECT_EQ(QY().GetMBYQNDKSSX(), Amount(u"2500.50"));
  EXPECT_EQ(Errors(), "之前") << "not cleared";

  const auto bodies = Bodies();
  ASSERT_EQ(bodies.size(), 3u);
  const int first[] = {1, 51, 101}, count[] = {50, 50, 20};
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    ISuperObject& body = *bodies[i];
    ASSERT_EQ(body.MemberCount(), 4);
    const char* keys[] = {"skssqq", "skssqz", "bblxDm", "zrrdahList"};
    for (int32_t m = 0; m < 4; ++m) EXPECT_EQ(ToAnsi(body.MemberName(m)), keys[m]);
    EXPECT_EQ(body.Get(u"skssqq")->AsString(), kQ);
    EXPECT_EQ(body.Get(u"skssqz")->AsString(), kZ);
    EXPECT_EQ(body.Get(u"bblxDm")->AsString(), u"2");
    ComPtr<ISuperObject> persons = body.Get(u"zrrdahList");
    ASSERT_EQ(persons->Length(), count[i]);
    // The ends of each group are checked: the first runs from 9001 to 9050 and the last from 9101
    // to 9120, so no investor is skipped or sent twice at a boundary.
    EXPECT_EQ(persons->At(0)->AsString(), IntToWide(9000 + first[i])) << "file numbers, in list order";
    EXPECT_EQ(persons->At(count[i] - 1)->AsString(), IntToWide(9000 + first[i] + count[i] - 1));
  }
  EXPECT_NE(std::find(view->Changes().begin(), view->Changes().end(), "SetPosition(44)"), view->Changes().end());
}

TEST_F(NDSBLossLimit, AnswersWithoutALimitFailingGroupsAndRepliesWithoutData) {
  // 60 investors make two groups, 50 and 10, which the case with a failing second group needs.
  Investors(60, 0);
  const struct {
    const char* fixture;
    int32_t result;
    // The limit is written once all groups have answered: when the second fails, the 77 from
    // before stays even though the first succeeded. Answers without a number give -1, which
    // replaces the old value and is no failure.
    const char* limit;    // after the download, from 77
    const char* message;  // the manager's error text
  } cases[] = {
      {"nr025_empty.json", 0, "-1", ""},
      {"nr025_no_number.json", 0, "-1", ""},
      {"nr025_fails.json", -1, "77", "应答超时"},
      {"nr025_second_fails.json", -1, "77", "第二组应答超时"},
      {"nr025_no_data.json", -1, "77", "[TNDSBManager.DownloadMBYQNDKSSX]远程服务的应答没有data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    // The script and the group script are both emptied before the next fixture, or answers left
    // from the previous case could be served first.
    w.net->Script().Clear();
    w.net->SetGroupScript(refhost::TGroupScript{});
    w.net->LoadFixture(Fixture(c.fixture));
    // The download does not clear the error list itself, so without this the text of one failing
    // case would remain in the next.
    w.mgr->FErrorInfo->Clear();
    QY().SetMBYQNDKSSX(Amount(u"77"));
    w.host.Debugger().Clear();
    EXPECT_EQ(w.mgr->DownloadMBYQNDKSSX(nullptr), c.result);
    EXPECT_EQ(QY().GetMBYQNDKSSX(), Amount(ToWide(c.limit).c_str()));
    EXPECT_EQ(Errors(), c.message);
    // A failure is also logged.
    const std::vector<WideString> lines = testing_support::ErrorLines(w.host.Debugger());
    EXPECT_EQ(lines.size(), c.result == 0 ? 0u : 1u);
    if (!lines.empty()) {
      EXPECT_EQ(ToAnsi(lines[0]), c.message);
    }
  }
}

}  // namespace
}  // namespace tarnwick
