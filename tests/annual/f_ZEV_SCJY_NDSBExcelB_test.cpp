// The form-B workbook: the export fills our host's template of the form and the host saves it
// as .xlsx. Each saved workbook is read back by an independent reader (openpyxl) and compared
// whole with what it must hold: the template's cells, the rows below each list where the list
// ends, and the cells the export writes, nothing else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "annual/t_NDSBWorld.h"
#include "rh_AppServices.h"
#include "rh_CodeDict.h"
#include "rh_Excel.h"
#include "rh_HDXX.h"
#include "rh_Schedule.h"
#include "schedules/f_ZEV_SCJY_JMXXImpl.h"
#include "schedules/f_ZEV_SCJY_SYJKBXImpl.h"
#include "schedules/f_ZEV_SCJY_SYYLBXImpl.h"
#include "support/t_WorkbookCheck.h"

namespace tarnwick::annual_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using testing_support::ExpectSavedCells;
using testing_support::RowRange;
using testing_support::TCell;
using testing_support::TFilledCells;
using testing_support::TSavedFile;
using testing_support::TSheetLayout;
using TValue = std::variant<std::monostate, WideString, double>;

// Closes the heading text of the main sheet and of both insurance sheets, after a run of spaces
// whose length differs: 21 on the main sheet, 20 in kSheetPeriod. The comparison is by whole cell
// text, so the number of spaces counts.
const WideString kUnit = u"金额单位：人民币元（列至角分）";
const WideString kName = u"王晓明";          // the assessed name
const WideString kRegisterName = u"王小明";  // the taxpayer register's
const WideString kNsrsbh = u"110101199001011234";
// Differs from kNsrsbh in the last digit alone, so a cell filled from the wrong one of the two
// numbers fails the comparison. The insurance lists must show this one, the main, treaty and
// donation sheets the other.
const WideString kZzhm = u"110101199001011235";
const WideString kAgentName = u"北京东四商贸合伙企业";
const WideString kAgentText = u"91110101MA00000001";
// The enterprise's period, expected on the two insurance sheets. The main sheet must start at the
// investor's 1 March instead, so the two sources can't be swapped unnoticed.
const WideString kSheetPeriod = u"税款所属期：2023年01月01日-2023年12月31日" + WideString(20, u' ') + kUnit;

// The main sheet's amount lines from row 6 on: the enterprise's 39, then the investor's 31.
const char* const kEnterpriseLines[] = {"SRZE",
                                        "GZLXSR",
                                        "CBFYZE",
                                        "CBFYZE_YYCB",
                                        "CBFYZE_YYFY",
                                        "CBFYZE_GLFY",
                                        "CBFYZE_CWFY",
                                        "CBFYZE_SJ",
                                        "CBFYZE_SS",
                                        "CBFYZE_QTZC",
                                        "LRZE",
                                        "NSTZZJE",
                                        "NSTZZJE_CGGDBZDXMJEHJ",
                                        "NSTZZJE_ZGFLF",
                                        "NSTZZJE_ZGJYJF",
                                        "NSTZZJE_GHJF",
                                        "NSTZZJE_LXZC",
                                        "NSTZZJE_YWZDF",
                                        "NSTZZJE_GGFHYWXCF",
                                        "NSTZZJE_JYHGYSYJZ",
                                        "NSTZZJE_ZFGJJ",
                                        "NSTZZJE_SHBXF",
                                        "NSTZZJE_ZJFY",
                                        "NSTZZJE_WXZCTX",
                                        "NSTZZJE_ZCSS",
                                        "NSTZZJE_QT",
                                        "NSTZZJE_BYXKCDXMJEHJ",
                                        "NSTZZJE_GRSDSSK",
                                        "NSTZZJE_SSZNJ",
                                        "NSTZZJE_FJFKHBMSCWDSS",
                                        "NSTZZJE_BFHKCGDDJZZC",
                                        "NSTZZJE_ZZZC",
                                        "NSTZZJE_YYGRHJTDZC",
                                        "NSTZZJE_YQDSCJYSRWGDQTZC",
                                        "NSTZZJE_TZZGZXJZC",
                                        "NSTZZJE_GJSWZJGDBZKCDZC",
                                        "NSTZJSE",
                                        "NSTZHSD",
                                        "YQNDKS"};
const char* const kInvestorLines[] = {"FPBL",
                                      "YXKCDGRFYJQTKC",
                                      "TZZJCFY",
                                      "ZXKCHJ",
                                      "ZXKC_JBYLAOBXF",
                                      "ZXKC_JBYLBXF",
                                      "ZXKC_SYBXF",
                                      "ZXKC_ZFGJJ",
                                      "ZXFJKCHJ",
                                      "ZXFJKC_ZNJY",
                                      "ZXFJKC_JXJY",
                                      "ZXFJKC_DBYL",
                                      "ZXFJKC_ZFDKLX",
                                      "ZXFJKC_ZFZJ",
                                      "ZXFJKC_SYLR",
                                      "ZXFJKC_YYEZH",
                                      "YFQDDQTKCHJ",
                                      "YFQDDQTKC_SYJKBX",
                                      "YFQDDQTKC_SYYLBX",
                                      "YFQDDQTKC_GRYLJ",
                                      "XZFJJCFY",
                                      "YFQDDQTKC_QT",
                                      "TZDK",
                                      "ZYKCDGRJZZC",
                                      "YNSSDE",
                                      "SL",
                                      "SSKCS",
                                      "YNSE",
                                      "JMSE",
                                      "YYJSE",
                                      "YBTSE"};

// The amount text of a main-sheet line and the number its cell must hold: distinct amounts,
// with a negative one, zeros, the share in per cent and the rate as a fraction among them.
struct TLineAmount {
  // Handed to SetPropTextByName when the world is built.
  std::string text;
  // Compared with a number cell, so trailing zeros of the text don't matter here.
  double shown;
};
TLineAmount LineAmount(const std::string& name, int32_t line) {
  if (name == "LRZE") return {"-1500.5000", -1500.5};
  // Zero must arrive as a filled cell holding 0, not as a blank one.
  if (name == "CBFYZE_SJ" || name == "NSTZJSE" || name == "ZXFJKC_YYEZH") return {"0", 0};
  if (name == "FPBL") return {"100.0000", 100};
  // The one line whose cell differs in scale from its property: 0.2 is stored and 20 is shown.
  // FPBL above is stored in per cent already and passes unchanged.
  if (name == "SL") return {"0.2000", 20};
  if (name == "ZYKCDGRJZZC") return {"2500.7500", 2500.75};  // donations due
  const std::string text = std::to_string(line * 1000 + line) + "." + (line < 10 ? "0" : "") + std::to_string(line);
  return {text, std::stod(text)};
}

// The list rows of a test, the i-th of each list (from 0).
WideString Nth(const char16_t* prefix, int32_t i) { return prefix + IntToWide(i + 1); }
// The index is spliced in as digits, not added: row 0 is 12000.5, row 1 is 12001.5 and row 12 is
// 120012.5. The values stay distinct, so two swapped rows are noticed.
Currency PensionNDBF(int32_t i) { return Amount((u"1200" + IntToWide(i) + u".5").c_str()); }
// Spliced the same way: row 0 is 2400 and row 12 is 24012.
Currency HealthNDBF(int32_t i) { return Amount((u"240" + IntToWide(i)).c_str()); }
// Row 0 is 1.25 and row 1 is 2.25, so a list of two must show a total of 3.5.
Currency ReductionJMSE(int32_t i) { return Amount((IntToWide(i + 1) + u".25").c_str()); }
struct TReductionCode {
  const char16_t *jmsxdm, *jmxzdm, *item, *nature;
};
const TReductionCode kReductionCodes[] = {
    {u"SXA031901222", u"0005049901", u"个体工商户年应纳税所得额减半征收个人所得税", u"个体工商户减半征收"},
    {u"SXA031900470", u"0005011805", u"退役士兵从事个体经营扣减个人所得税", u"退役士兵创业就业"}};
// Alternates between the two codes, so lists of any length can be built from them; even rows take
// the first pair and odd rows the second.
const TReductionCode& ReductionCode(int32_t i) { return kReductionCodes[i % 2]; }
// The first donation is 100 in full; the others 1234.5 at the capped share, 30 deducted.
refhost::TSummaryDetailData DonationRow(int32_t i) {
  // The amounts carry four decimals on purpose: the donation sheet must show them as the texts 100
  // and 1234.5. KCBL 2 must come out as 全额扣除捐赠 and 1 as 公益性捐赠.
  return {.SZDWMC = Nth(u"受赠单位", i),
          .SZDWNSRSBH = Nth(u"53110000500000000", i),
          .JZPZH = Nth(u"PZ", i),
          .JZRQ = u"2023-05-01",
          .JZJE = i == 0 ? Amount(u"100.0000") : Amount(u"1234.5000"),
          .KCBL = i == 0 ? 2 : 1,
          .KCQQ = u"2023-01-01",
          .KCQZ = u"2023-12-31",
          .SJKCJE = i == 0 ? Amount(u"100") : Amount(u"30"),
          .BZ = Nth(u"备注", i)};
}

// What a test gives the exported investor.
struct TFixture {
  // Row counts of the four lists; 0 leaves a list empty. The tests fill this struct with
  // designated initializers, which must follow the order of declaration, so reordering the fields
  // breaks them.
  int32_t pension = 0, health = 0, reductions = 0, donations = 0;
  bool donationsDue = true;  // ZYKCDGRJZZC above 0
  // Chooses the ticked box on the pension sheet; the default 3 is the partnership box.
  int32_t qylx = 3;
  // Amount text. The treaty sheet is filled just when it is above zero, so by default that sheet
  // stays as the template has it.
  const char16_t* treatyJMSE = u"0";
  // When empty, the cell at column 4, row 9 of the treaty sheet keeps the template's content.
  WideString sfqdzm = u"1";
  // When empty, the treaty sheet's last cell holds the remark alone, without a separator in front.
  WideString zcbh = u"ZC001";
  bool pensionMonths = true;  // SBKCYF_Q and SBKCYF_Z given
};

// One investor in one enterprise, with the register, agent, code dictionary and template folder an
// export draws on, plus a temporary folder for its files. The constructor sets what stays the same
// between cases; Give sets the schedules and can be called again before each export.
class TFormBWorld : public TNDSBWorld {
 public:
  TFormBWorld() {
    ForgetServiceCaches();  // the Excel service's cache is one no host clears
    // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tw_formb_XXXXXX";
    dir = mkdtemp(pattern);
    host.CodeDict().AddFromJson(refhost::ReadJsonFixture(kCodeDict).get(), kCodeDict);
    // The name here differs from the assessed one, which shows whether a sheet took its name from
    // the register or from the assessment record.
    host.TaxNsr().Add(refhost::TNsrData{.NSRID = u"N1",
                                        .XM = kRegisterName,
                                        .ZZLX = u"201",
                                        .ZZHM = kZzhm,
                                        .ZRRDAH = u"10011001",
                                        .NSRSBH = kNsrsbh,
                                        .MC = u"王小明个人",
                                        .LXDZ = u"北京市东城区东四大街1号",
                                        .LXDH = u"010-12345678"});
    auto agent = MakeObject<refhost::TKjywrInfo>(kAgent);
    agent->Data().Name = kAgentName;
    agent->Data().FormText32 = kAgentText;
    host.GlobalAccess().SetKjywrInfo(agent.get());
    SetTemplateDir(refhost::TExcelService::TemplateFolder());
    // The manager's own enterprise object, not a copy: Export passes just the investor's row, so
    // what the sheets say of the enterprise has to be set here.
    enterprise = mgr->FNDSBQYItem;
    enterprise->SetSKSSQQ(u"2023-01-01");
    enterprise->SetSKSSQZ(u"2023-12-31");
    row = NewObject<TNDSBTZZItem>();
    row->SetNSRID(u"N1");
    row->SetSKSSQQ(u"2023-03-01");  // the main sheet's period is the investor's
    row->SetSKSSQZ(u"2023-12-31");
    // k + 1 is the line number Expected counts with, so both sides derive the same amount for a
    // name.
    for (size_t k = 0; k < std::size(kEnterpriseLines); ++k)
      enterprise->SetPropTextByName(ToWide(kEnterpriseLines[k]),
                                    ToWide(LineAmount(kEnterpriseLines[k], static_cast<int32_t>(k) + 1).text));
    // Continues the numbering after the enterprise's 39 lines; starting again at 1 would give
    // lines of both lists equal amounts and hide a mix-up.
    for (size_t k = 0; k < std::size(kInvestorLines); ++k)
      row->SetPropTextByName(
          ToWide(kInvestorLines[k]),
          ToWide(LineAmount(kInvestorLines[k], static_cast<int32_t>(std::size(kEnterpriseLines) + k) + 1).text));
    row->SetHDXXTZZItem(Assessed(kName).get());
    // Built on the register and tied to N1 by SetOwner, which is why the donation sheet is
    // expected to show the register's name while the main and insurance sheets show the assessed
    // one.
    summary = MakeObject<refhost::TZYKCDJZZCSummaryItem>(ComPtr<ITaxNsrManager>(&host.TaxNsr()));
    summary->SetOwner(u"N1", u"2023-01-01", u"2023-12-31");
    row->SetZYKCDJZZCSummaryItem(summary.get());
    treaty = NewObject<TSSXDItem>();
    row->SetSSXDItem(treaty.get());
  }
  ~TFormBWorld() {
    // Clears again on the way out, so the next test doesn't start with what this one left in the
    // caches.
    ForgetServiceCaches();
    std::error_code ignored;
    // The saved workbooks go with the folder, so they must be checked while the world is alive.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(dir, ignored);
  }

  // `folder` must end in a slash, as the template's file name is appended to it directly.
  void SetTemplateDir(const std::string& folder) {
    host.GlobalAccess().SetAppPaths(MakeObject<refhost::TAppPaths>(folder).get());
  }

  // An assessment record with just the owner and the name filled. An empty `xm` gives a record
  // that exists but names nobody, which differs from having no record.
  static ComPtr<refhost::THDXXTZZItem> Assessed(const WideString& xm) {
    refhost::THDXXTZZData data;
    data.NSRID = u"N1";
    data.XM = xm;
    return MakeObject<refhost::THDXXTZZItem>(data);
  }

  // The investor's schedules as `f` describes them, in place of what it had.
  void Give(const TFixture& f) {
    enterprise->SetQYLX(f.qylx);
    // Held fetches the lists the row already has, so they are changed in place and the row need
    // not be given new ones.
    ComPtr<ISYYLBXItems> pension = Held(*row, &INDSBTZZItem::GetSYYLBXItems);
    ComPtr<ISYJKBXItems> health = Held(*row, &INDSBTZZItem::GetSYJKBXItems);
    ComPtr<IJMSXItems> reductions = Held(*row, &INDSBTZZItem::GetJMSXItems);
    // Without clearing, a second case in the same world would export the first one's rows as well.
    pension->Clear();
    health->Clear();
    reductions->Clear();
    for (int32_t i = 0; i < f.pension; ++i) {
      ComPtr<TSYYLBXItem> p = NewObject<TSYYLBXItem>();
      p->SetSYYLZHBH(Nth(u"YL", i));
      // Each item is new, so leaving out both setters leaves the months unset; the sheet must then
      // show a dash in place of 202301-202312.
      if (f.pensionMonths) {
        p->SetSBKCYF_Q(u"202301");
        p->SetSBKCYF_Z(u"202312");
      }
      p->SetBSJYM(Nth(u"JY", i));
      p->SetNDBF(PensionNDBF(i));
      p->SetYDBF(Amount(u"1000"));
      p->SetBQKCJE(Amount(u"0"));
      pension->Add(static_cast<ISYYLBXItem*>(p.get()));
    }
    for (int32_t i = 0; i < f.health; ++i) {
      ComPtr<TSYJKBXItem> h = NewObject<TSYJKBXItem>();
      h->SetSYSBM(Nth(u"SY", i));
      // Must be shown as 2023年01月15日, so the export has to reformat it.
      h->SetBDSXRQ(u"2023-01-15");
      h->SetNDBF(HealthNDBF(i));
      h->SetYDBF(Amount(u"200"));
      h->SetJZBQKCJE(Amount(u"100.25"));
      health->Add(static_cast<ISYJKBXItem*>(h.get()));
    }
    for (int32_t i = 0; i < f.reductions; ++i) {
      ComPtr<TJMSXItem> j = NewObject<TJMSXItem>();
      j->SetJMSXDM(ReductionCode(i).jmsxdm);
      j->SetJMXZDM(ReductionCode(i).jmxzdm);
      j->SetJMSE(ReductionJMSE(i));
      reductions->Add(static_cast<IJMSXItem*>(j.get()));
    }
    // The details are filled whether or not donations are due. That lets a case hold three rows
    // with nothing due and expect an untouched sheet.
    summary->Details().Clear();
    for (int32_t i = 0; i < f.donations; ++i) summary->Details().Add(DonationRow(i));
    // Overwrites what the constructor set for this line. The amount has to equal LineAmount's
    // 2500.75 for ZYKCDGRJZZC, since Expected takes the main sheet's value from there.
    row->SetZYKCDGRJZZC(f.donationsDue ? Amount(u"2500.75") : Currency());
    ComPtr<INsrItem> person;
    // Looked up again on each call, so the treaty item has its taxpayer record back even if a test
    // took it away.
    host.TaxNsr().FindNsrByNSRID(u"N1", person.put());
    treaty->SetNsrItem(person.get());
    treaty->SetJMSE(Amount(f.treatyJMSE));
    treaty->SetSRE(Amount(u"8000"));
    treaty->SetJMG_MC(u"Wang Xiaoming");
    treaty->SetJMG_NSRSBH(u"S1234567A");
    treaty->SetYZBM(u"100010");
    treaty->SetJMG_LXDZ(u"1 Raffles Place");
    treaty->SetJMG_YZBM(u"048616");
    treaty->SetJMG_LXDH(u"+65 61234567");
    // This and the two treaty codes below go in as codes, while Expected holds names and an
    // article text; they must stay among the entries the loaded dictionary can resolve.
    treaty->SetJMG_DQ(u"702");
    treaty->SetDZYX(u"wxm@example.com");
    treaty->SetSSXDDM(u"0702");
    treaty->SetXDNR(u"01");
    treaty->SetSFQDZM(f.sfqdzm);
    treaty->SetZCBH(f.zcbh);
    treaty->SetSM(u"说明");
  }

  // Builds the path only. A name with a subfolder, such as missing/out.xlsx, points to a folder
  // that doesn't exist, which one test relies on.
  std::string Target(const std::string& name) const { return dir + "/" + name; }
  // 0 means the workbook was saved and -1 that the export was refused.
  int32_t Export(const std::string& file) { return mgr->ExportNDSBData(ToWide(file), row.get(), nullptr); }

  // TW_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time.
  static constexpr const char* kCodeDict = TW_SOURCE_DIR "/tests/fixtures/codedict/codedict.json";
  std::string dir;
  std::string target;  // where a refused export must leave no file
  ComPtr<INDSBQYItem> enterprise;
  // Tests may set this to null to export without an investor; Give dereferences it and must be
  // called before that.
  ComPtr<INDSBTZZItem> row;
  ComPtr<refhost::TZYKCDJZZCSummaryItem> summary;
  ComPtr<TSSXDItem> treaty;
};

// A workbook as the saved file must hold it: per sheet its cells by (row, column).
class TBook {
 public:
  // The template's own cells.
  TBook() {
    // Expected cells start from the same template the export fills, so a changed template text
    // needs no change here, while moved rows or columns do.
    const std::string path =
        refhost::TExcelService::TemplateFileFor(refhost::TExcelService::TemplateFolder() + "生产经营B表.xls");
    for (const auto& sheet : refhost::TExcelService::LoadTemplate(path)) {
      auto& cells = sheets_.emplace_back();
      for (int32_t r = 0; r < sheet->RowCount(); ++r)
        for (const auto& [c, v] : sheet->Rows()[static_cast<size_t>(r)].cells)
          cells[{r, c}] = v.kind == refhost::TExcelValue::Kind::Text ? TValue(v.text) : TValue(v.number);
    }
  }

  // Takes the column before the row, as the host's sheets do, but the key is stored as (row,
  // column). Both count from 0. An empty value removes the cell, so it is then expected to be
  // blank.
  void Put(int32_t sheet, int32_t col, int32_t row, TValue value) {
    if (std::holds_alternative<std::monostate>(value)) {
      sheets_.at(static_cast<size_t>(sheet)).erase({row, col});
    } else {
      sheets_.at(static_cast<size_t>(sheet))[{row, col}] = std::move(value);
    }
  }
  // The template's rows from `from` on follow the list from `to` on, intact and in order.
  void RowsFollowFrom(int32_t sheet, int32_t from, int32_t to) {
    // Rows before `from` keep their place and the rest shift by to - from: with 29 and 13, row 29
    // goes to 13 and row 30 to 14. Building a second map avoids overwriting cells not yet moved.
    // Where two cells meet, the one from the lower template row wins, as the map is walked in row
    // order.
    std::map<std::pair<int32_t, int32_t>, TValue> moved;
    for (auto& [at, v] : sheets_.at(static_cast<size_t>(sheet)))
      moved[{at.first >= from ? at.first - from + to : at.first, at.second}] = v;
    sheets_[static_cast<size_t>(sheet)] = std::move(moved);
  }

  // Lists the expected cells and also the number of filled cells per sheet. The count covers what
  // the list can't: a cell the export filled by mistake is in no entry, but makes the number
  // differ. A sheet without cells still gets its count of 0.
  TSavedFile Saved(const std::string& file) const {
    TSavedFile saved{file, {}, {}};
    for (size_t s = 0; s < sheets_.size(); ++s) {
      for (const auto& [at, v] : sheets_[s]) saved.cells.push_back({static_cast<int32_t>(s), at.second, at.first, v});
      saved.filled.push_back({static_cast<int32_t>(s), static_cast<int32_t>(sheets_[s].size())});
    }
    return saved;
  }

 private:
  // Indexed by sheet number from 0, in the template's order.
  std::vector<std::map<std::pair<int32_t, int32_t>, TValue>> sheets_;
};

// The workbook of an export of the world's investor given `f`: the cells of both maps.
TBook Expected(const TFixture& f) {
  // Later writes replace earlier ones, so the template comes first, then for each list sheet the
  // shift of its lower rows, then the list.
  TBook b;
  // The main sheet: the investor's period, the person, the agent and the 70 amounts.
  b.Put(0, 0, 1, u"税款所属期：2023年03月01日-2023年12月31日");
  b.Put(0, 0, 2, u"纳税人姓名：" + kName);
  b.Put(0, 0, 3, u"纳税人识别号：" + kNsrsbh + WideString(21, u' ') + kUnit);
  b.Put(0, 3, 4, kAgentName);
  b.Put(0, 7, 4, kAgentText);
  int32_t line = 1;
  for (const char* name : kEnterpriseLines) {
    b.Put(0, 8, 5 + line, LineAmount(name, line).shown);
    ++line;
  }
  for (const char* name : kInvestorLines) {
    const bool donations = std::string(name) == "ZYKCDGRJZZC";
    // With nothing due the cell must hold the number 0; it doesn't go blank.
    b.Put(0, 8, 5 + line, donations && !f.donationsDue ? 0.0 : LineAmount(name, line).shown);
    ++line;
  }

  // An empty list leaves the whole sheet as the template has it, heading and agent included. The
  // health and reduction sheets follow the same rule.
  if (f.pension > 0) {
    b.Put(1, 0, 1, kSheetPeriod);
    const WideString other = u"□ 个人独资企业投资者        □ 合伙企业自然人合伙人       ■ 其他";
    // Type 0 ticks its box in row 3, the others in row 4. Just the row with the ticked box is
    // replaced; the other keeps the template's text.
    switch (f.qylx) {
      case 0:
        b.Put(1, 3, 3, u"□ 扣缴义务人                ■ 个体工商户和承包承租经营者");
        break;
      case 2:
        b.Put(1, 3, 4, u"■ 个人独资企业投资者        □ 合伙企业自然人合伙人       □ 其他");
        break;
      case 3:
        b.Put(1, 3, 4, u"□ 个人独资企业投资者        ■ 合伙企业自然人合伙人       □ 其他");
        break;
      default:
        b.Put(1, 3, 4, other);
    }
    b.Put(1, 3, 5, kAgentName);
    b.Put(1, 10, 5, kAgentText);
    // The template has 19 prepared rows, 10 to 28. Three rows pull the lower part up to row 13, 19
    // leave it in place and 20 push it down by one. This must precede the list: with 40 rows the
    // list reaches row 49, and its rows from 29 on would otherwise be shifted too.
    b.RowsFollowFrom(1, 29, 10 + f.pension);
    for (int32_t i = 0; i < f.pension; ++i) {
      const int32_t r = 10 + i;
      // The sequence number is expected as text, while the amounts further on are numbers; the
      // comparison tells the two kinds apart.
      b.Put(1, 0, r, IntToWide(i + 1));
      b.Put(1, 1, r, kName);
      b.Put(1, 2, r, u"居民身份证");
      b.Put(1, 4, r, kZzhm);
      b.Put(1, 5, r, Nth(u"YL", i));
      b.Put(1, 8, r, f.pensionMonths ? u"202301-202312" : u"-");
      b.Put(1, 9, r, Nth(u"JY", i));
      b.Put(1, 10, r, PensionNDBF(i).ToDouble());
      b.Put(1, 11, r, 1000.0);
      // Zero is written as a number here as well, not left blank.
      b.Put(1, 12, r, 0.0);
    }
  }
  if (f.health > 0) {
    b.Put(2, 0, 1, kSheetPeriod);
    b.Put(2, 1, 3, kAgentName);
    b.Put(2, 7, 3, kAgentText);
    // Again 19 prepared rows, here 7 to 25.
    b.RowsFollowFrom(2, 26, 7 + f.health);
    for (int32_t i = 0; i < f.health; ++i) {
      const int32_t r = 7 + i;
      b.Put(2, 0, r, IntToWide(i + 1));
      b.Put(2, 1, r, kName);
      b.Put(2, 2, r, u"居民身份证");
      b.Put(2, 4, r, kZzhm);
      b.Put(2, 6, r, Nth(u"SY", i));
      b.Put(2, 8, r, u"2023年01月15日");
      b.Put(2, 10, r, HealthNDBF(i).ToDouble());
      b.Put(2, 11, r, 200.0);
      b.Put(2, 12, r, 100.25);
    }
  }
  if (f.reductions > 0) {
    // Prepared rows 3 to 21; template row 22 is the total row and lands directly below the last
    // reduction.
    b.RowsFollowFrom(3, 22, 3 + f.reductions);
    Currency total;
    for (int32_t i = 0; i < f.reductions; ++i) {
      const int32_t r = 3 + i;
      b.Put(3, 0, r, IntToWide(i + 1));
      b.Put(3, 1, r, u"经营所得");
      b.Put(3, 3, r, ReductionCode(i).item);
      b.Put(3, 5, r, ReductionCode(i).nature);
      b.Put(3, 6, r, ReductionJMSE(i).ToDouble());
      total = total + ReductionJMSE(i);
    }
    // Has to come after the shift, since only then is the total row at this index. Two reductions
    // put 3.5 in row 5.
    b.Put(3, 6, 3 + f.reductions, total.ToDouble());  // on the template's total row
  }
  // Strictly above zero: 0.01 fills the sheet, while 0 and -0.01 leave the template untouched.
  if (Amount(f.treatyJMSE) > Currency()) {
    b.Put(4, 1, 3, u"王小明个人");
    b.Put(4, 4, 3, kNsrsbh);
    b.Put(4, 1, 4, u"Wang Xiaoming");
    b.Put(4, 4, 4, u"S1234567A");
    // Address and postcode share one cell, parted by a semicolon and a CR LF line break.
    b.Put(4, 1, 5, u"北京市东城区东四大街1号;\r\n100010");
    b.Put(4, 4, 5, u"010-12345678");
    b.Put(4, 1, 6, u"1 Raffles Place;\r\n048616");
    b.Put(4, 4, 6, u"+65 61234567");
    b.Put(4, 1, 7, u"新加坡");
    b.Put(4, 4, 7, u"wxm@example.com");
    b.Put(4, 1, 8, u"中华人民共和国政府和新加坡共和国政府关于对所得避免双重征税和防止偷漏税的协定 第七条");
    b.Put(4, 4, 8, u"营业利润");
    if (!f.sfqdzm.empty()) b.Put(4, 4, 9, u"个体工商户");
    b.Put(4, 1, 10, 8000.0);
    b.Put(4, 4, 10, Amount(f.treatyJMSE).ToDouble());
    b.Put(4, 4, 11, f.zcbh.empty() ? WideString(u"说明") : f.zcbh + u";\r\n说明");
  }
  // Decided by the amount due, not by the number of rows: with an amount due and no rows the
  // heading is still filled, and with rows but nothing due the sheet stays the template.
  if (f.donationsDue) {
    b.Put(5, 2, 1, u"2023年");
    b.Put(5, 2, 2, kRegisterName);  // the summary's own record
    b.Put(5, 2, 3, kNsrsbh);
    b.Put(5, 2, 4, kAgentName);
    b.Put(5, 3, 5, kAgentText);
    // Unlike the other lists this one never shrinks below its 5 prepared rows, 9 to 13. Two
    // donations leave row 14 in place; seven move it to row 16.
    b.RowsFollowFrom(5, 14, 9 + std::max(f.donations, 5));
    for (int32_t i = 0; i < f.donations; ++i) {
      const int32_t r = 9 + i;
      const refhost::TSummaryDetailData d = DonationRow(i);
      b.Put(5, 0, r, IntToWide(i + 1));
      b.Put(5, 1, r, kRegisterName);
      b.Put(5, 2, r, kNsrsbh);
      b.Put(5, 3, r, d.SZDWMC);
      b.Put(5, 4, r, d.SZDWNSRSBH);
      b.Put(5, 5, r, d.JZPZH);
      b.Put(5, 6, r, d.JZRQ);
      // On this sheet the amounts are texts, with the trailing zeros of the source dropped.
      b.Put(5, 7, r, i == 0 ? u"100" : u"1234.5");
      b.Put(5, 8, r, i == 0 ? u"全额扣除捐赠" : u"公益性捐赠");
      b.Put(5, 9, r, u"经营所得");
      b.Put(5, 10, r, u"2023-01-01至2023-12-31");
      b.Put(5, 11, r, i == 0 ? u"100" : u"30");
      b.Put(5, 12, r, d.BZ);
    }
  }
  return b;
}

// The cases share one world, so they also show that an export carries nothing over from the one
// before. Each case saves under its own name, because the files are read back together at the end.
TEST(NDSBExcelBTest, SavedWorkbooksHoldBothMapsAndOtherwiseTheTemplate) {
  TFormBWorld w;
  const struct {
    const char* name;
    TFixture f;
  } kCases[] = {
      {"fixture", {.pension = 3, .health = 2, .reductions = 2, .donations = 7, .treatyJMSE = u"50.5"}},
      {"no schedules", {.donationsDue = false}},
      {"enterprise type 0", {.pension = 1, .qylx = 0}},
      {"enterprise type 2", {.pension = 1, .qylx = 2}},
      {"enterprise type 1 is other", {.pension = 1, .qylx = 1}},
      {"no deduction months", {.pension = 1, .pensionMonths = false}},
      {"treaty relief -0.01", {.treatyJMSE = u"-0.01"}},
      {"treaty relief 0.01, no certificate, no number", {.treatyJMSE = u"0.01", .sfqdzm = u"", .zcbh = u""}},
      {"donations not due", {.donations = 3, .donationsDue = false}},
  };
  std::vector<TSavedFile> files;
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    w.Give(c.f);
    const std::string file = w.Target("case" + std::to_string(n++) + ".xlsx");
    // Stops the test at the first refused export, with the manager's error text in the message;
    // the later comparison would have no file to read.
    ASSERT_EQ(w.Export(file), 0) << ToAnsi(testing_support::ErrorText(w.mgr->FErrorInfo.get()));
    files.push_back(Expected(c.f).Saved(file));
  }
  ExpectSavedCells(w.dir, files);
}

TEST(NDSBExcelBTest, ListSheetsHoldExactlyTheListWithTheTemplateRowsBelow) {
  TFormBWorld w;
  // Chosen around the prepared rows: none, one, exactly full (19 and 5), one too many (20 and 6),
  // and far beyond, where the list runs past the template's lower rows.
  const int32_t kLists[][2] = {{0, 0}, {1, 1}, {19, 5}, {20, 6}, {40, 20}};  // sheets 1 to 3, donations
  std::vector<TSavedFile> files;
  for (const auto& [rows, donations] : kLists) {
    const TFixture f{.pension = rows, .health = rows, .reductions = rows, .donations = donations};
    w.Give(f);
    // Named by the row count, so the counts in kLists must differ or one workbook replaces another
    // before the check.
    const std::string file = w.Target("list" + std::to_string(rows) + ".xlsx");
    ASSERT_EQ(w.Export(file), 0) << rows;
    files.push_back(Expected(f).Saved(file));
  }
  ExpectSavedCells(w.dir, files);
}

// How form B prints after lists of `count` rows on each list sheet: the table's lines and its
// rows' merges reach the list's last row, the marker row after it stays out of print (the check
// sees to that) and the declaration follows. An empty insurance or reduction list leaves its
// sheet as the template has it, with 19 prepared rows; the donation sheet keeps its 5.
std::vector<TSheetLayout> FormBLayout(const std::string& file, int32_t count) {
  // The rows here count from 1 as in a spreadsheet, unlike TBook's: the first pension row is 11
  // here and 10 there. With 20 rows the pension table ends at M30 and the declaration is in row
  // 32.
  const int32_t rows = count > 0 ? count : 19;
  const int32_t donations = std::max(count, 5);
  const auto to = [](char col, int32_t row) { return std::string(1, col) + std::to_string(row); };
  std::vector<TSheetLayout> sheets = {
      {file, 0, false, "6:6", {"A1:I1", "A3:I3", "D5:E5", "H5:I5", "A6:G6", "A7:G7", "A76:G76", "A78:I78"}, {"A5:I76"}},
      {file, 1, true, "9:10", {"A1:M1", "D6:H6", "K6:M6", RowRange('A', 'M', 12 + rows)}, {"A9:" + to('M', 10 + rows)}},
      {file, 2, true, "6:7", {"A1:M1", "B4:E4", "H4:M4", RowRange('A', 'M', 9 + rows)}, {"A6:" + to('M', 7 + rows)}},
      {file, 3, true, "3:3", {"A1:H1", RowRange('B', 'F', 4 + rows)}, {"A3:" + to('H', 4 + rows)}},
      {file, 4, false, "", {"A1:E1", "B4:C4", "B9:C10", "B11:C12"}, {"A4:E12"}},
      {file,
       5,
       true,
       "8:9",
       {"A1:M1", "C2:M2", "D6:M6", RowRange('A', 'M', 11 + donations)},
       {"A8:" + to('M', 9 + donations)}},
  };
  // The merges inside the table repeat for each list row, starting at rows 11, 8 and 4 of the
  // three sheets. With an empty list they cover the 19 prepared rows.
  for (int32_t r = 0; r < rows; ++r) {
    // The first pair names its type so that the element type of the list can be deduced; the bare
    // braces after it can't supply one.
    for (const auto& [from, last] : {std::pair{'C', 'D'}, {'F', 'H'}})
      sheets[1].merges.push_back(RowRange(from, last, 11 + r));
    for (const auto& [from, last] : {std::pair{'C', 'D'}, {'E', 'F'}, {'G', 'H'}, {'I', 'J'}})
      sheets[2].merges.push_back(RowRange(from, last, 8 + r));
    for (const auto& [from, last] : {std::pair{'B', 'C'}, {'D', 'E'}})
      sheets[3].merges.push_back(RowRange(from, last, 4 + r));
  }
  return sheets;
}

TEST(NDSBExcelBTest, SavedWorkbooksPrintAsTheFormAfterListsOfAnyLength) {
  TFormBWorld w;
  // 0 keeps the prepared rows, 1 removes most of them, and 20 and 25 need more than the template
  // offers, so merges and borders must be extended.
  for (const int32_t count : {0, 1, 20, 25}) {
    SCOPED_TRACE(std::to_string(count) + " rows");
    w.Give({.pension = count, .health = count, .reductions = count, .donations = count, .treatyJMSE = u"50.5"});
    const std::string file = w.Target("layout" + std::to_string(count) + ".xlsx");
    ASSERT_EQ(w.Export(file), 0);
    testing_support::ExpectSavedLayout(w.dir, FormBLayout(file, count));
  }
}

// A donation schedule of no detail list.
class TSummaryWithoutDetails final : public TInterfacedImpl<IZEV_ZYKCDJZZCSummaryItem> {
 public:
  explicit TSummaryWithoutDetails(ComPtr<INsrItem> person) : person_(std::move(person)) {}
  void Assign(IZEV_ZYKCDJZZCSummaryItem*) override {}
  // Hands out null while the person is present, so the missing detail list is the one thing wrong
  // with this schedule.
  void GetDetails(ISummaryDetails** out) override { *out = nullptr; }
  void Calculate(Currency) override {}
  Currency GetTotal() override { return {}; }
  Currency GetAmount(int32_t) override { return {}; }
  void GetNsrItem(INsrItem** out) override { person_.copy_to(out); }

 private:
  ComPtr<INsrItem> person_;
};

// Each case takes a world that would export and spoils one thing in it. The cases without an open
// fail before the template is asked for; the others fail with the workbook at hand and must still
// leave no file.
TEST(NDSBExcelBTest, RefusedExportsAnswerMinusOneAndWriteNoFile) {
  const struct {
    const char* name;
    std::function<void(TFormBWorld&)> arrange;
    const char* logged;  // the error line after the method's name; nullptr: none
    bool opens = true;   // whether the template was asked for
  } kCases[] = {
      {"an empty file name", [](TFormBWorld& w) { w.target.clear(); }, nullptr, false},
      {"a nil row", [](TFormBWorld& w) { w.row = nullptr; }, nullptr, false},
      {"a person without a register record", [](TFormBWorld& w) { w.row->SetNSRID(u"N2"); }, nullptr, false},
      {"a missing template", [](TFormBWorld& w) { w.SetTemplateDir(w.dir + "/"); },
       "无法打开模板文件：<dir>/生产经营B表.xls"},
      {"a missing template, the host opening nothing",
       [](TFormBWorld& w) {
         w.SetTemplateDir(w.dir + "/");
         // The open then yields nothing instead of failing loudly; both ways must end in the same
         // log line.
         w.host.Excel().SetOpenFailsQuietly(true);
       },
       "无法打开模板文件：<dir>/生产经营B表.xls"},
      {"a template without the donation sheet",
       [](TFormBWorld& w) {
         // Holds the main sheet and four schedules, so the fifth is absent. The stream is a
         // temporary and closes at the end of the statement, so the file is complete before the
         // export reads it.
         std::ofstream(w.dir + "/生产经营B表.json")
             << R"({"sheets": [{"name": "B表"}, {"name": "1"}, {"name": "2"}, {"name": "3"}, {"name": "4"}]})";
         w.SetTemplateDir(w.dir + "/");
       },
       "模板文件中没有第5张附表：<dir>/生产经营B表.xls"},
      {"a refused save", [](TFormBWorld& w) { w.target = w.Target("missing/out.xlsx"); }, nullptr},
      {"a treaty item without its taxpayer record", [](TFormBWorld& w) { w.treaty->SetNsrItem(nullptr); },
       "导出时缺少税收协定待遇的纳税人信息。"},
      {"donations due without a donation schedule", [](TFormBWorld& w) { w.row->SetZYKCDJZZCSummaryItem(nullptr); },
       "导出时缺少捐赠扣除明细。"},
      {"a donation schedule without its taxpayer record",
       [](TFormBWorld& w) {
         // Made without a register, so it has no taxpayer to name. The detail row added next makes
         // sure the refusal isn't due to an empty list.
         auto orphan = MakeObject<refhost::TZYKCDJZZCSummaryItem>(nullptr);
         orphan->Details().Add(DonationRow(0));
         w.row->SetZYKCDJZZCSummaryItem(orphan.get());
       },
       "导出时缺少捐赠扣除明细的纳税人信息。"},
      {"a donation schedule without details",
       [](TFormBWorld& w) {
         ComPtr<INsrItem> person;
         w.host.TaxNsr().FindNsrByNSRID(u"N1", person.put());
         w.row->SetZYKCDJZZCSummaryItem(MakeObject<TSummaryWithoutDetails>(person).get());
       },
       "导出时缺少捐赠扣除明细行。"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new world per case, since the changes break it and the open count has to start at 0.
    TFormBWorld w;
    // Pension rows, a treaty claim above zero and donations due make the export reach the treaty
    // and donation checks; with either amount at zero those sheets would be skipped and the
    // refusals not occur.
    w.Give({.pension = 2, .donations = 2, .treatyJMSE = u"1"});
    // Set before the case's change, which may replace or clear it.
    w.target = w.Target("out.xlsx");
    c.arrange(w);
    // Cleared after the change, so the lines counted below come from the export alone.
    w.host.Debugger().Clear();
    EXPECT_EQ(w.mgr->ExportNDSBData(ToWide(w.target), w.row.get(), nullptr), -1);
    EXPECT_FALSE(fs::exists(w.target));
    // A refusal goes to the debugger's log at most; the manager's own error list must stay empty.
    EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
    const std::vector<WideString> errors = ErrorLines(w.host.Debugger());
    if (c.logged) {
      std::string line = c.logged;
      // The temporary folder's name is random, so the expected line carries a placeholder of 5
      // characters that is replaced here.
      if (const size_t at = line.find("<dir>"); at != std::string::npos) line.replace(at, 5, w.dir);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(ToAnsi(errors[0]), "[TNDSBManager.ExportNDSBData]" + line);
    } else {
      EXPECT_TRUE(errors.empty());
    }
    // An attempt that fails still counts as one open.
    EXPECT_EQ(w.host.Excel().OpenCalls(), c.opens ? 1 : 0);
  }
}

TEST(NDSBExcelBTest, RowWithoutAnAssessedNameShowsTheRegistersName) {
  TFormBWorld w;
  w.Give({.pension = 1, .health = 1});
  // Two ways of lacking a name: a record with an empty name, and no record. Both must fall back to
  // the register.
  for (const bool withRecord : {true, false}) {
    SCOPED_TRACE(withRecord);
    w.row->SetHDXXTZZItem(withRecord ? TFormBWorld::Assessed(u"").get() : nullptr);
    ASSERT_EQ(w.Export(w.Target("names.xlsx")), 0);
    // Reads the host's sheets in memory, not the saved file, and fetches them after each export.
    // Text takes the column first, so (1, 10) is the name in the first pension row.
    const auto& sheets = w.host.Excel().Sheets();
    EXPECT_EQ(ToAnsi(sheets.at(0)->Text(0, 2)), "纳税人姓名：王小明");
    EXPECT_EQ(ToAnsi(sheets.at(1)->Text(1, 10)), "王小明");
    EXPECT_EQ(ToAnsi(sheets.at(2)->Text(1, 7)), "王小明");
  }
}

TEST(NDSBExcelBTest, TreatySheetShowsOnlyAClaimStillHeld) {
  TFormBWorld w;
  // The smallest positive amount, so the status alone decides whether the sheet is filled.
  w.Give({.treatyJMSE = u"0.01"});
  // A treaty item marked deleted is left out of the tax, so the form leaves it out as well.
  for (const auto& [status, shown] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
    SCOPED_TRACE(status);
    w.treaty->SetUPDATESTATUS(status);
    ASSERT_EQ(w.Export(w.Target("treaty.xlsx")), 0);
    const refhost::TExcelSheet& sheet = *w.host.Excel().Sheets().at(4);
    // Column 4, row 10 holds the relief amount and column 1, row 4 the claimant's foreign name.
    // Both are blank in the template, so a filled cell means the claim was written.
    EXPECT_EQ(sheet.Value(4, 10).kind != refhost::TExcelValue::Kind::Empty, shown);
    EXPECT_EQ(sheet.Text(1, 4).empty(), !shown);
  }
}

}  // namespace
}  // namespace tarnwick::annual_testing
