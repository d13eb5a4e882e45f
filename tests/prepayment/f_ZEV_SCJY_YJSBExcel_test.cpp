// The form-A workbook: the export fills our host's template of the form and the host saves it
// as .xlsx. The saved workbook is read back by an independent reader (openpyxl); the row
// changes of the list sheets are checked on the host's in-memory workbook.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "prepayment/t_YJSBWorld.h"
#include "rh_AppServices.h"
#include "rh_CodeDict.h"
#include "rh_Excel.h"
#include "rh_HDXX.h"
#include "rh_Schedule.h"
#include "schedules/f_ZEV_SCJY_JMXXImpl.h"
#include "schedules/f_ZEV_SCJY_SYJKBXImpl.h"
#include "schedules/f_ZEV_SCJY_SYYLBXImpl.h"
#include "support/t_WorkbookCheck.h"

namespace tarnwick::prepayment_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using testing_support::ExpectSavedCells;
using testing_support::RowRange;
using testing_support::TCell;
using testing_support::TSavedFile;
using testing_support::TSheetLayout;

// Expected at the end of the period line on the two insurance sheets and of the taxpayer-number
// line on the declaration sheet, after a fixed run of spaces (20 and 21). The spaces are part of
// the compared text, so a change of width in the export fails the cell.
const WideString kUnit = u"金额单位：人民币元（列至角分）";
const WideString kDeclaration = u"声明：本表各项依据有关税收法律法规填写，内容真实、完整，纳税人对所填内容负责。";

// One filled-in form per object: host registers, an enterprise, one investor row, its donation
// summary and its treaty item, plus a scratch folder for the saved files. Tests change single
// fields through the public handles and then call Export, so the constructor's values are the
// baseline that the expected cells are worked out from.
class TFormAWorld : public TYJSBWorld {
 public:
  TFormAWorld() {
    // Done again in the destructor, so cached state neither reaches this world from the previous
    // one nor leaves it for the next.
    ForgetServiceCaches();  // the Excel service's cache is one no host clears
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal. The unique folder keeps parallel or repeated runs from meeting each
    // other's files.
    char pattern[] = "/tmp/tw_forma_XXXXXX";
    dir = mkdtemp(pattern);
    host.CodeDict().AddFromJson(refhost::ReadJsonFixture(kCodeDict).get(), kCodeDict);
    // The near-equal values are deliberate test data: ZZHM and NSRSBH differ only in their last
    // digit, and XM, MC and the assessment record's name are three different texts. A cell filled
    // from the wrong field therefore fails instead of matching by chance.
    host.TaxNsr().Add(refhost::TNsrData{.NSRID = u"N1",
                                        .XM = u"王小明",
                                        .ZZLX = u"201",
                                        .ZZHM = u"110101199001011235",
                                        .ZRRDAH = u"10011001",
                                        .NSRSBH = u"110101199001011234",
                                        .MC = u"王小明个人",
                                        .LXDZ = u"北京市东城区东四大街1号",
                                        .LXDH = u"010-12345678"});
    // Name and FormText32 are expected on the declaration sheet, both insurance sheets and the
    // donation sheet.
    auto agent = MakeObject<refhost::TKjywrInfo>(kAgent);
    agent->Data().Name = u"北京东四商贸合伙企业";
    agent->Data().FormText32 = u"91110101MA00000001";
    host.GlobalAccess().SetKjywrInfo(agent.get());
    SetTemplateDir(refhost::TExcelService::TemplateFolder());

    enterprise = mgr->FYJSBQYItem;
    // The enterprise's period is April to June while the investor row's is January to March. The
    // declaration sheet must show the row's period and the insurance sheets the enterprise's, so
    // the two must stay different for a mix-up to be noticed.
    enterprise->SetSKSSQQ(u"2024-04-01");
    enterprise->SetSKSSQZ(u"2024-06-30");
    // With SBFS 1 the first levy option is expected to be marked, and with QYLX 3 the partnership
    // box. Other values are tried by the tests that loop over modes and types.
    enterprise->SetSBFS(1);
    enterprise->SetQYLX(3);
    enterprise->SetSRZE(Amount(u"500000"));
    enterprise->SetCBFYZE(Amount(u"320000.50"));
    enterprise->SetLRZE(Amount(u"179999.50"));
    enterprise->SetYQNDKS(Amount(u"10000"));
    enterprise->SetYSSDL(Amount(u"0.1"));

    ComPtr<TYJSBTZZItem> r = NewObject<TYJSBTZZItem>();
    // The member keeps the interface the tests and the export use, while r keeps the concrete type
    // for the setters below; both refer to the same object.
    row = r;
    r->SetNSRID(u"N1");
    r->SetSKSSQQ(u"2024-01-01");
    r->SetSKSSQZ(u"2024-03-31");
    // The share is expected in the form as it stands, 33.3333, whereas the rates YSSDL 0.1 and SL
    // 0.2 are expected multiplied by 100, as 10 and 20.
    r->SetFPBL(Amount(u"33.3333"));
    // These amounts feed the form's subtotals: 800 + 300.50 + 100 + 0 = 1200.50 for the first
    // group of deductions and 100 + 50 + 30 + 20 = 200 for the second. With the 15000 here they
    // make the 16400.5 expected above them. Changing one means changing its subtotal and the total
    // as well.
    r->SetTZZJCFY(Amount(u"15000"));
    r->SetJBYLAOBXF(Amount(u"800"));
    r->SetJBYLBXF(Amount(u"300.50"));
    r->SetSYBXF(Amount(u"100"));
    r->SetZFGJJ(Amount(u"0"));
    r->SetSYJKBX(Amount(u"100"));
    r->SetSYYLBX(Amount(u"50"));
    r->SetXZFJJCFY(Amount(u"30"));
    r->SetQTKC(Amount(u"20"));
    r->SetZYKCDGRJZZC(Amount(u"1000"));
    r->SetYNSSDE(Amount(u"40000"));
    r->SetSL(Amount(u"0.2"));
    r->SetSSKCS(Amount(u"10500"));
    r->SetYNSE(Amount(u"2500"));
    r->SetJMSE(Amount(u"300.50"));
    r->SetYYJSE(Amount(u"100"));
    r->SetYBTSE(Amount(u"2099.50"));
    // The record's name differs from the register's XM by one character, which shows that the
    // sheets take the assessed name when there is one.
    r->SetHDXXTZZItem(Assessed(u"王晓明").get());
    summary = MakeObject<refhost::TZYKCDJZZCSummaryItem>(ComPtr<ITaxNsrManager>(&host.TaxNsr()));
    // Same person and period as the row above.
    summary->SetOwner(u"N1", u"2024-01-01", u"2024-03-31");
    r->SetZYKCDJZZCSummaryItem(summary.get());
    // The treaty item starts without an amount or a person. Tests that need the treaty sheet
    // filled set both.
    treaty = NewObject<TSSXDItem>();
    r->SetSSXDItem(treaty.get());
  }
  ~TFormAWorld() {
    ForgetServiceCaches();
    // The overload with an error code reports failure through its argument instead of throwing a
    // filesystem error, which must not escape a destructor.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // Replaces the paths set by the constructor, so a test can call it later to point the export at
  // a folder that holds no template.
  void SetTemplateDir(const std::string& folder) {
    host.GlobalAccess().SetAppPaths(MakeObject<refhost::TAppPaths>(folder).get());
  }

  // `count` rows on each list sheet: pension, health insurance, reductions and donations.
  void AddListRows(int32_t count) {
    // The rows are appended to whatever the lists already hold, so a test that wants other rows
    // clears the list first. A count of 0 adds nothing.
    ComPtr<ISYYLBXItems> pension = Held(*row, &IYJSBTZZItem::GetSYYLBXItems);
    ComPtr<ISYJKBXItems> health = Held(*row, &IYJSBTZZItem::GetSYJKBXItems);
    ComPtr<IJMSXItems> reductions = Held(*row, &IYJSBTZZItem::GetJMSXItems);
    for (int32_t i = 0; i < count; ++i) {
      // One-based, so the texts built from it run Y1, SY1 and so on, in step with the running
      // number expected in the first column.
      const WideString n = IntToWide(i + 1);
      ComPtr<TSYYLBXItem> p = NewObject<TSYYLBXItem>();
      p->SetSYYLZHBH(u"Y" + n);
      p->SetSBKCYF_Q(u"202401");
      p->SetSBKCYF_Z(u"202403");
      p->SetBSJYM(u"A1B2");
      p->SetNDBF(Amount(u"12000"));
      p->SetYDBF(Amount(u"1000"));
      p->SetBQKCJE(Amount(u"50"));
      pension->Add(static_cast<ISYYLBXItem*>(p.get()));
      ComPtr<TSYJKBXItem> h = NewObject<TSYJKBXItem>();
      h->SetSYSBM(u"SY" + n);
      h->SetBDSXRQ(u"2024-01-15");
      h->SetNDBF(Amount(u"2400"));
      h->SetYDBF(Amount(u"200"));
      h->SetJZBQKCJE(Amount(u"100"));
      health->Add(static_cast<ISYJKBXItem*>(h.get()));
      ComPtr<TJMSXItem> j = NewObject<TJMSXItem>();
      j->SetJMSXDM(u"SXA031901222");
      j->SetJMXZDM(u"0005049901");
      // A fixed 10 per row makes the expected total of the reduction sheet simply 10 times the
      // count.
      j->SetJMSE(Amount(u"10"));
      reductions->Add(static_cast<IJMSXItem*>(j.get()));
      // Donations hang on the summary object and not on a list of the row. The row's own donation
      // amount, ZYKCDGRJZZC, is set separately and is not recalculated here.
      summary->Details().Add({.SZDWMC = u"希望基金会" + n, .JZJE = Amount(u"100"), .KCBL = 1, .SJKCJE = Amount(u"30")});
    }
  }

  // The investor's assessment record under the name `xm`.
  static ComPtr<refhost::THDXXTZZItem> Assessed(const WideString& xm) {
    refhost::THDXXTZZData data;
    data.NSRID = u"N1";
    data.XM = xm;
    return MakeObject<refhost::THDXXTZZItem>(data);
  }

  std::string Target(const std::string& name) const { return dir + "/" + name; }
  // Passes on the manager's result: the tests expect 0 for a saved file and -1 for a refusal.
  int32_t Export(const std::string& file) { return mgr->ExportYJSBData(ToWide(file), row.get(), nullptr); }
  // Reads the host's workbook in memory as the latest export left it, so it has to be called after
  // Export. A sheet index out of range throws instead of reading past the end.
  const refhost::TExcelSheet& Sheet(int32_t index) { return *host.Excel().Sheets().at(static_cast<size_t>(index)); }

  // Adjacent string literals are joined at compile time, so TW_SOURCE_DIR has to be defined as a
  // string literal.
  static constexpr const char* kCodeDict = TW_SOURCE_DIR "/tests/fixtures/codedict/codedict.json";
  std::string dir;
  ComPtr<IYJSBQYItem> enterprise;
  ComPtr<IYJSBTZZItem> row;
  ComPtr<refhost::TZYKCDJZZCSummaryItem> summary;
  ComPtr<TSSXDItem> treaty;
};

// The levy-mode line with the option `marked` (0 to 4) chosen; `other` the fifth option's text.
WideString LevyLine(int marked, const WideString& other = u"税务机关认可的其他方式 ______ ") {
  const WideString options[] = {u"查账征收（据实预缴）", u"查账征收（按上年应纳税所得额预缴）", u"核定应税所得率征收",
                                u"核定应纳税所得额征收", other};
  // The widths of the four gaps between the five options. They are uneven and belong to the
  // compared text: LevyLine(1) is an empty box with the first option, 5 spaces, a filled box with
  // the second, 16 spaces, and so on.
  const size_t gaps[] = {5, 16, 7, 24};
  WideString line;
  for (int i = 0; i < 5; ++i) {
    // The first option has no gap before it, hence the shift by one in the index.
    if (i > 0) line += WideString(gaps[i - 1], u' ');
    line += (i == marked ? u"■" : u"□") + options[i];
  }
  return line;
}

// All workbooks are exported first and read back together at the end, each under its own file
// name. The main one has to be exported before the loop over the modes changes SBFS, since its
// cells expect the baseline mode.
TEST(YJSBExcelTest, SavedWorkbookHoldsEveryCellOfTheFormAtItsAddress) {
  TFormAWorld w;
  w.AddListRows(1);
  // Three reductions: 100, 200.5 and 0 make a total of 300.5.
  ComPtr<IJMSXItems> reductions = Held(*w.row, &IYJSBTZZItem::GetJMSXItems);
  // Drops the row that AddListRows put there; otherwise the sheet would have four rows and a total
  // of 310.5.
  reductions->Clear();
  // The zero amount checks that such a reduction still gets its row and is written as the number
  // 0, not left blank.
  const struct {
    const char16_t *jmsxdm, *jmxzdm, *jmse;
  } kReductions[] = {{u"SXA031901222", u"0005049901", u"100"},
                     {u"SXA031900470", u"0005011805", u"200.50"},
                     {u"SXA031901046", u"0005013613", u"0"}};
  for (const auto& k : kReductions) {
    ComPtr<TJMSXItem> j = NewObject<TJMSXItem>();
    j->SetJMSXDM(k.jmsxdm);
    j->SetJMXZDM(k.jmxzdm);
    j->SetJMSE(Amount(k.jmse));
    reductions->Add(static_cast<IJMSXItem*>(j.get()));
  }
  // The treaty sheet's own name, number, address and telephone come from this register entry, not
  // from the assessment record, so it shows the MC text.
  ComPtr<INsrItem> person;
  w.host.TaxNsr().FindNsrByNSRID(u"N1", person.put());
  w.treaty->SetNsrItem(person.get());
  w.treaty->SetJMSE(Amount(u"50"));
  w.treaty->SetSRE(Amount(u"8000"));
  w.treaty->SetJMG_MC(u"Wang Xiaoming");
  w.treaty->SetJMG_NSRSBH(u"S1234567A");
  w.treaty->SetYZBM(u"100010");
  w.treaty->SetJMG_LXDZ(u"1 Raffles Place");
  w.treaty->SetJMG_YZBM(u"048616");
  w.treaty->SetJMG_LXDH(u"+65 61234567");
  // Codes go in and readable text is expected out: 702 has to appear as the country's name, and
  // the agreement and its article as their full titles.
  w.treaty->SetJMG_DQ(u"702");
  w.treaty->SetDZYX(u"wxm@example.com");
  w.treaty->SetSSXDDM(u"0702");
  w.treaty->SetXDNR(u"01");
  w.treaty->SetSFQDZM(u"1");
  w.treaty->SetZCBH(u"ZC001");
  w.treaty->SetSM(u"说明");
  // Seven donations: two rows inserted before the prepared last one.
  w.summary->Details().Clear();
  // The amounts carry trailing zeros on purpose. On this sheet they are expected as text with the
  // zeros trimmed: 1000.00 as 1000, 1234.50 as 1234.5 and 0.1250 as 0.125.
  for (int i = 1; i <= 7; ++i) {
    w.summary->Details().Add({.SZDWMC = u"受赠单位" + IntToWide(i),
                              .SZDWNSRSBH = u"5311000050000000" + IntToWide(i),
                              .JZPZH = u"PZ" + IntToWide(i),
                              .JZRQ = u"2024-02-0" + IntToWide(i),
                              .JZJE = i == 1 ? Amount(u"1000.00") : Amount(u"1234.50"),
                              .KCBL = 2,
                              .KCQQ = u"2024-01-01",
                              .KCQZ = u"2024-03-31",
                              .SJKCJE = i == 1 ? Amount(u"1000") : Amount(u"0.1250"),
                              .BZ = u"备注" + IntToWide(i)});
  }

  const std::string main = w.Target("investor.xlsx");
  ASSERT_EQ(w.Export(main), 0) << ToAnsi(testing_support::ErrorText(Held(*w.mgr, &TYJSBManager::GetErrorInfo).get()));
  const WideString name = u"王晓明";
  const WideString agent = u"北京东四商贸合伙企业";
  const WideString agentText = u"91110101MA00000001";
  const WideString zzhm = u"110101199001011235";
  const WideString sheetPeriod = u"税款所属期：2024年04月01日-2024年06月30日" + WideString(20, u' ') + kUnit;
  // Each entry is sheet, column, row and value, with all three positions counted from zero: {0, 1,
  // 5} is B6 on the first sheet. A number must be stored as a number and a text as text; an empty
  // value stands for a blank cell.
  std::vector<TCell> cells = {
      // The declaration sheet: the investor's period, names, levy mode and figures.
      {0, 0, 1, u"税款所属期：2024年01月01日-2024年03月31日"},
      {0, 1, 2, name},
      {0, 0, 3, u"纳税人识别号：110101199001011234" + WideString(21, u' ') + kUnit},
      {0, 2, 4, agent},
      {0, 5, 4, agentText},
      {0, 1, 5, LevyLine(0)},
      {0, 6, 8, 500000.0},
      {0, 6, 9, 320000.5},
      {0, 6, 10, 179999.5},
      {0, 6, 11, 10000.0},
      {0, 6, 12, 10.0},  // 0.1 in per cent
      {0, 6, 13, 33.3333},
      {0, 6, 14, 16400.5},  // 15000 + 1200.50 + 200
      {0, 6, 15, 15000.0},
      {0, 6, 16, 1200.5},
      {0, 6, 17, 800.0},
      {0, 6, 18, 300.5},
      {0, 6, 19, 100.0},
      {0, 6, 20, 0.0},
      {0, 6, 21, 200.0},
      {0, 6, 22, 100.0},
      {0, 6, 23, 50.0},
      {0, 6, 24, 30.0},
      {0, 6, 25, 20.0},
      {0, 6, 26, 1000.0},
      {0, 6, 27, 40000.0},
      {0, 6, 28, 20.0},  // 0.2 in per cent
      {0, 6, 29, 10500.0},
      {0, 6, 30, 2500.0},
      {0, 6, 31, 300.5},
      {0, 6, 32, 100.0},
      {0, 6, 33, 2099.5},
      {0, 0, 8, u"收入总额"},  // the template's labels stay
      {0, 0, 35, kDeclaration},
      // Pension insurance: one row, the unused prepared rows removed.
      {1, 0, 1, sheetPeriod},
      {1, 3, 3, u"□ 扣缴义务人                □ 个体工商户和承包承租经营者"},
      {1, 3, 4, u"□ 个人独资企业投资者        ■ 合伙企业自然人合伙人       □ 其他"},
      {1, 3, 5, agent},
      {1, 10, 5, agentText},
      {1, 0, 10, u"1"},
      {1, 1, 10, name},
      {1, 2, 10, u"居民身份证"},
      {1, 4, 10, zzhm},
      {1, 5, 10, u"Y1"},
      {1, 8, 10, u"202401-202403"},
      {1, 9, 10, u"A1B2"},
      {1, 10, 10, 12000.0},
      {1, 11, 10, 1000.0},
      {1, 12, 10, 50.0},
      {1, 0, 11, kDeclaration},
      // Health insurance: one row.
      {2, 0, 1, sheetPeriod},
      {2, 1, 3, agent},
      {2, 8, 3, agentText},
      {2, 0, 7, u"1"},
      {2, 1, 7, name},
      {2, 2, 7, u"居民身份证"},
      {2, 4, 7, zzhm},
      {2, 6, 7, u"SY1"},
      {2, 8, 7, u"2024年01月15日"},
      {2, 10, 7, 2400.0},
      {2, 11, 7, 200.0},
      {2, 12, 7, 100.0},
      {2, 0, 8, kDeclaration},
      // Reductions: three rows, the total in the template's total row moved up.
      {3, 0, 3, u"1"},
      {3, 2, 3, u"经营所得"},
      {3, 4, 3, u"个体工商户年应纳税所得额减半征收个人所得税"},
      {3, 6, 3, u"个体工商户减半征收"},
      {3, 7, 3, 100.0},
      {3, 8, 3, {}},
      {3, 0, 4, u"2"},
      {3, 4, 4, u"退役士兵从事个体经营扣减个人所得税"},
      {3, 6, 4, u"退役士兵创业就业"},
      {3, 7, 4, 200.5},
      {3, 0, 5, u"3"},
      {3, 7, 5, 0.0},
      {3, 0, 6, u"合计"},
      {3, 7, 6, 300.5},
      {3, 0, 7, kDeclaration},
      // The tax treaty.
      {4, 1, 3, u"王小明个人"},
      {4, 4, 3, u"110101199001011234"},
      {4, 1, 4, u"Wang Xiaoming"},
      {4, 4, 4, u"S1234567A"},
      {4, 1, 5, u"北京市东城区东四大街1号;\r\n100010"},
      {4, 4, 5, u"010-12345678"},
      {4, 1, 6, u"1 Raffles Place;\r\n048616"},
      {4, 4, 6, u"+65 61234567"},
      {4, 1, 7, u"新加坡"},
      {4, 4, 7, u"wxm@example.com"},
      {4, 1, 8, u"中华人民共和国政府和新加坡共和国政府关于对所得避免双重征税和防止偷漏税的协定 第七条"},
      {4, 4, 8, u"营业利润"},
      {4, 4, 9, u"个体工商户"},
      {4, 1, 10, 8000.0},
      {4, 4, 10, 50.0},
      {4, 4, 11, u"ZC001;\r\n说明"},
      // Donations: year, person, agent, seven rows, the rows below moved down by two.
      {5, 2, 1, u"2024年"},
      {5, 2, 2, u"王小明"},
      {5, 2, 3, u"110101199001011234"},
      {5, 2, 4, agent},
      {5, 3, 5, agentText},
      {5, 0, 9, u"1"},
      {5, 1, 9, u"王小明"},
      {5, 2, 9, u"110101199001011234"},
      {5, 3, 9, u"受赠单位1"},
      {5, 4, 9, u"53110000500000001"},
      {5, 5, 9, u"PZ1"},
      {5, 6, 9, u"2024-02-01"},
      {5, 7, 9, u"1000"},
      {5, 8, 9, u"全额扣除捐赠"},
      {5, 9, 9, u"经营所得"},
      {5, 10, 9, u"2024-01-01至2024-03-31"},
      {5, 11, 9, u"1000"},
      {5, 12, 9, u"备注1"},
      {5, 0, 15, u"7"},
      {5, 7, 15, u"1234.5"},
      {5, 11, 15, u"0.125"},
      {5, 0, 16, kDeclaration},
  };
  std::vector<TSavedFile> files = {{main, cells}};

  // The levy-mode line of every mode, those outside 1 to 7 included.
  const struct {
    // Modes 3 and 4 share the third option, 5 and 7 share the fifth but replace its blank with
    // different words, and 0, 8 and -1 fall back to the first.
    int32_t sbfs;
    WideString line;
  } kModes[] = {{0, LevyLine(0)}, {1, LevyLine(0)},
                {2, LevyLine(1)}, {3, LevyLine(2)},
                {4, LevyLine(2)}, {5, LevyLine(4, u"税务机关认可的其他方式（所得率）")},
                {6, LevyLine(3)}, {7, LevyLine(4, u"税务机关认可的其他方式（征收率）")},
                {8, LevyLine(0)}, {-1, LevyLine(0)}};
  for (const auto& m : kModes) {
    w.enterprise->SetSBFS(m.sbfs);
    const std::string file = w.Target("mode" + std::to_string(m.sbfs) + ".xlsx");
    ASSERT_EQ(w.Export(file), 0) << m.sbfs;
    files.push_back({file, {{0, 1, 5, m.line}}});
  }
  ExpectSavedCells(w.dir, files);
}

// A new world per count, because the rows of one pass would otherwise add to the next.
TEST(YJSBExcelTest, ListSheetsKeepTheTemplateRowsBelowTheList) {
  // Per list sheet: its index, first list row, prepared rows, whether unused prepared rows are
  // removed, and the template's texts of the first rows after the prepared ones.
  const struct {
    // Rows are zero-based, as in the cell list of the test above.
    int32_t sheet, first, prepared;
    bool removes;
    std::vector<WideString> below;
  } kSheets[] = {{1, 10, 19, true, {kDeclaration, u"纳税人（扣缴义务人）签字："}},
                 {2, 7, 19, true, {kDeclaration, u"纳税人（扣缴义务人）签字："}},
                 {3, 3, 19, true, {u"合计", kDeclaration, u"纳税人签字："}},
                 {5, 9, 5, false, {kDeclaration, u"纳税人签字："}}};
  // The counts sit on and next to the limits: 5 and 6 around the donation sheet's five prepared
  // rows, 19 and 20 around the nineteen of the others, with 0, 1 and 25 well to either side.
  for (const int32_t count : {0, 1, 5, 6, 19, 20, 25}) {
    TFormAWorld w;
    w.AddListRows(count);
    ASSERT_EQ(w.Export(w.Target("lists.xlsx")), 0) << count;
    for (const auto& s : kSheets) {
      SCOPED_TRACE("sheet " + std::to_string(s.sheet) + ", " + std::to_string(count) + " rows");
      const refhost::TExcelSheet& sheet = w.Sheet(s.sheet);
      // An empty insurance or reduction list leaves its sheet as the template has it.
      const bool filled = count > 0 || s.sheet == 5;
      // The number of rows the list takes up after the export. On the pension sheet one row leaves
      // 1, so the declaration is at 10 + 1 = 11, and 25 rows put it at 35. On the donation sheet
      // one row still leaves 5, so it stays at 14, and six rows move it to 15.
      const int32_t used = filled && (s.removes || count > s.prepared) ? count : s.prepared;
      for (int32_t i = 0; i < count; ++i) EXPECT_EQ(ToAnsi(sheet.Text(0, s.first + i)), std::to_string(i + 1));
      // Runs only where prepared rows are left over; they must carry no running number.
      for (int32_t i = count; i < used; ++i) EXPECT_EQ(ToAnsi(sheet.Text(0, s.first + i)), "");
      // The texts must follow the list directly and in order, which fails if a row too many or too
      // few is inserted or removed.
      for (size_t k = 0; k < s.below.size(); ++k)
        EXPECT_EQ(ToAnsi(sheet.Text(0, s.first + used + static_cast<int32_t>(k))), ToAnsi(s.below[k]));
      if (s.sheet == 3 && count > 0) {
        // The total row comes right after the list, at index 3 + count: 25 rows give 250 at row
        // 28. With no reductions the template's row is left alone, so no total is looked for.
        EXPECT_EQ(sheet.Value(7, s.first + count).number, 10.0 * count);
      }
    }
  }
}

// How form A prints after lists of `count` rows on each list sheet: the table's lines and its
// rows' merges reach the list's last row and the declaration follows it. An empty insurance or
// reduction list leaves its sheet as the template has it, with 19 prepared rows; the donation
// sheet keeps its 5.
std::vector<TSheetLayout> FormALayout(const std::string& file, int32_t count) {
  // With a count of 0 the template's nineteen rows remain, so the layout is that of nineteen rows.
  const int32_t rows = count > 0 ? count : 19;
  const int32_t donations = std::max(count, 5);
  // Addresses here are in spreadsheet form with rows counted from one, so the pension list that
  // starts at index 10 in the other tests starts at row 11.
  const auto to = [](char col, int32_t row) { return std::string(1, col) + std::to_string(row); };
  // With 25 rows the pension table's lines run from A9 to M35 and the merged declaration is row
  // 36. On the reduction sheet the lines go one row further than the list, because the total row
  // belongs to the table: one reduction in row 4 gives the total in row 5 and lines to I5.
  std::vector<TSheetLayout> sheets = {
      {file, 0, false, "8:8", {"A1:G1", "B3:G3", "C5:D5", "F5:G5", "B6:G6", "A8:E8", "A36:G36"}, {"A5:G6", "A8:G34"}},
      {file, 1, true, "9:10", {"A1:M1", "D6:H6", "K6:M6", RowRange('A', 'M', 11 + rows)}, {"A9:" + to('M', 10 + rows)}},
      {file, 2, true, "6:7", {"A1:M1", "B4:F4", "I4:M4", RowRange('A', 'M', 8 + rows)}, {"A6:" + to('M', 7 + rows)}},
      {file, 3, true, "3:3", {"A1:I1", RowRange('A', 'G', 4 + rows)}, {"A3:" + to('I', 4 + rows)}},
      {file, 4, false, "", {"A1:E1", "B4:C4", "B9:C10", "B11:C12"}, {"A4:E12"}},
      {file,
       5,
       true,
       "8:9",
       {"A1:M1", "C2:M2", "D6:M6", RowRange('A', 'M', 10 + donations)},
       {"A8:" + to('M', 9 + donations)}},
  };
  // The template's list rows have merged cells, so inserted rows need the same merges and removed
  // rows must leave none behind. The donation rows have no merges and get no entry here.
  for (int32_t r = 0; r < rows; ++r) {
    for (const auto& [from, last] : {std::pair{'C', 'D'}, {'F', 'H'}})
      sheets[1].merges.push_back(RowRange(from, last, 11 + r));
    for (const auto& [from, last] : {std::pair{'C', 'D'}, {'E', 'F'}, {'G', 'H'}, {'I', 'J'}})
      sheets[2].merges.push_back(RowRange(from, last, 8 + r));
    for (const auto& [from, last] : {std::pair{'A', 'B'}, {'C', 'D'}, {'E', 'F'}})
      sheets[3].merges.push_back(RowRange(from, last, 4 + r));
  }
  return sheets;
}

// Covers the unfilled template, rows removed, one row inserted and several inserted on the sheets
// with nineteen prepared rows. The check is made on the saved file, as merges and lines could be
// right in memory and still be lost on saving.
TEST(YJSBExcelTest, SavedWorkbooksPrintAsTheFormAfterListsOfAnyLength) {
  for (const int32_t count : {0, 1, 20, 25}) {
    SCOPED_TRACE(std::to_string(count) + " rows");
    TFormAWorld w;
    w.AddListRows(count);
    const std::string file = w.Target("layout" + std::to_string(count) + ".xlsx");
    ASSERT_EQ(w.Export(file), 0);
    testing_support::ExpectSavedLayout(w.dir, FormALayout(file, count));
  }
}

TEST(YJSBExcelTest, RefusedExportsAnswerMinusOneAndWriteNoFile) {
  // Each case sets one flag, so a refusal can be put down to that one cause.
  const struct {
    const char* name;
    bool emptyFileName, unknownPerson, noTemplate, noTarget, noAssessment;
    const char* logged;  // the error line, after the method's name; nullptr: none
  } kCases[] = {
      {"an empty file name", true, false, false, false, false, nullptr},
      {"a person without a taxpayer record", false, true, false, false, false, nullptr},
      {"a template that cannot be opened", false, false, true, false, false, "无法打开模板文件：<dir>/生产经营A表.xls"},
      {"a file that cannot be written", false, false, false, true, false, nullptr},
      {"an investor without an assessment record", false, false, false, false, true, "导出时缺少投资者的核定信息。"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TFormAWorld w;
    w.AddListRows(2);
    // The folder "missing" is not created, so saving there has to fail.
    const std::string target = c.noTarget ? w.Target("missing/out.xlsx") : w.Target("out.xlsx");
    if (c.unknownPerson) w.row->SetNSRID(u"N2");
    // The scratch folder is new and empty at this point.
    if (c.noTemplate) w.SetTemplateDir(w.dir);  // a folder without the form's template
    if (c.noAssessment) w.row->SetHDXXTZZItem(nullptr);
    // Drops what building the world may have logged, so the lines counted below come from the
    // export.
    w.host.Debugger().Clear();
    EXPECT_EQ(w.mgr->ExportYJSBData(c.emptyFileName ? WideString() : ToWide(target), w.row.get(), nullptr), -1);
    EXPECT_FALSE(fs::exists(target));
    // A refusal is told by the result, and in two cases by the log, but adds no entry to the
    // manager's own error list.
    EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
    const std::vector<WideString> errors = ErrorLines(w.host.Debugger());
    if (c.logged) {
      std::string line = c.logged;
      // The folder's name changes with every run, so the table holds a five-character placeholder
      // that is replaced here.
      if (const size_t at = line.find("<dir>"); at != std::string::npos) line.replace(at, 5, w.dir);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(ToAnsi(errors[0]), "[TYJSBManager.ExportYJSBData]" + line);
    } else {
      EXPECT_TRUE(errors.empty());
    }
    // Refused before the Excel service is used, unless the failure is the service's own.
    EXPECT_EQ(w.host.Excel().OpenCalls(), c.emptyFileName || c.unknownPerson ? 0 : 1);
  }
}

TEST(YJSBExcelTest, NamesTypesAndOptionalCellsFollowTheRows) {
  TFormAWorld w;
  w.AddListRows(1);
  // An assessment record without a name: the register's name on every sheet that shows it.
  w.row->SetHDXXTZZItem(TFormAWorld::Assessed(u"").get());
  ComPtr<INsrItem> person;
  w.host.TaxNsr().FindNsrByNSRID(u"N1", person.put());
  w.treaty->SetNsrItem(person.get());
  // The smallest amount, one cent, is enough for the treaty sheet to be filled.
  w.treaty->SetJMSE(Amount(u"0.01"));
  w.treaty->SetSM(u"仅说明");
  // The two type lines with no box marked. A type marks a box in one of them and the other must
  // stay like this; type 3 is covered by the test of the saved cells.
  const WideString untouched3 = u"□ 扣缴义务人                □ 个体工商户和承包承租经营者";
  const WideString untouched4 = u"□ 个人独资企业投资者        □ 合伙企业自然人合伙人       □ 其他";
  // Type 9 is outside the listed types and is expected to end in the same box as type 1, the one
  // for others.
  const struct {
    int32_t qylx;
    WideString cell3, cell4;
  } kTypes[] = {{0, u"□ 扣缴义务人                ■ 个体工商户和承包承租经营者", untouched4},
                {1, untouched3, u"□ 个人独资企业投资者        □ 合伙企业自然人合伙人       ■ 其他"},
                {2, untouched3, u"■ 个人独资企业投资者        □ 合伙企业自然人合伙人       □ 其他"},
                {9, untouched3, u"□ 个人独资企业投资者        □ 合伙企业自然人合伙人       ■ 其他"}};
  // The same world is exported again for each type. Since only the current type's box may be
  // marked, each export has to start from a fresh template and not from the previous result.
  for (const auto& t : kTypes) {
    SCOPED_TRACE(t.qylx);
    w.enterprise->SetQYLX(t.qylx);
    ASSERT_EQ(w.Export(w.Target("types.xlsx")), 0);
    EXPECT_EQ(ToAnsi(w.Sheet(1).Text(3, 3)), ToAnsi(t.cell3));
    EXPECT_EQ(ToAnsi(w.Sheet(1).Text(3, 4)), ToAnsi(t.cell4));
    EXPECT_EQ(ToAnsi(w.Sheet(0).Text(1, 2)), "王小明");
    EXPECT_EQ(ToAnsi(w.Sheet(1).Text(1, 10)), "王小明");
    EXPECT_EQ(ToAnsi(w.Sheet(2).Text(1, 7)), "王小明");
    // An empty registration number writes the explanation alone; an empty certificate kind
    // leaves the template's cell.
    EXPECT_EQ(ToAnsi(w.Sheet(4).Text(4, 11)), "仅说明");
    EXPECT_EQ(ToAnsi(w.Sheet(4).Text(4, 9)), "");
    EXPECT_EQ(ToAnsi(w.Sheet(4).Text(3, 9)), "取得的居民身份证明");
  }
  // No tax-treaty amount and no donations: both sheets stay as the template has them.
  w.treaty->SetJMSE(Currency());
  // The summary still holds the donation added by AddListRows. The sheet must stay blank all the
  // same, so it is the row's amount that decides, not the number of entries.
  w.row->SetZYKCDGRJZZC(Currency());
  ASSERT_EQ(w.Export(w.Target("none.xlsx")), 0);
  // Asks for the kind of the cell and not its text, so a written 0 or an empty string would not
  // pass as untouched.
  EXPECT_EQ(w.Sheet(4).Value(4, 10).kind, refhost::TExcelValue::Kind::Empty);
  EXPECT_EQ(w.Sheet(5).Value(2, 1).kind, refhost::TExcelValue::Kind::Empty);
  EXPECT_EQ(ToAnsi(w.Sheet(5).Text(0, 9)), "");
}

TEST(YJSBExcelTest, TreatySheetShowsOnlyAClaimStillHeld) {
  TFormAWorld w;
  ComPtr<INsrItem> person;
  w.host.TaxNsr().FindNsrByNSRID(u"N1", person.put());
  w.treaty->SetNsrItem(person.get());
  w.treaty->SetJMSE(Amount(u"0.01"));
  w.treaty->SetJMG_MC(u"Wang Xiaoming");
  // A treaty item marked deleted is left out of the tax, so the form leaves it out as well.
  for (const auto& [status, shown] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
    SCOPED_TRACE(status);
    // Only the status changes between passes; amount, person and name stay set, so a blank sheet
    // at status 2 can come from nothing else.
    w.treaty->SetUPDATESTATUS(status);
    ASSERT_EQ(w.Export(w.Target("treaty.xlsx")), 0);
    // Amount and foreign name are checked together: the sheet is filled or left alone as a whole.
    EXPECT_EQ(w.Sheet(4).Value(4, 10).kind != refhost::TExcelValue::Kind::Empty, shown);
    EXPECT_EQ(w.Sheet(4).Text(1, 4).empty(), !shown);
  }
}

}  // namespace
}  // namespace tarnwick::prepayment_testing
