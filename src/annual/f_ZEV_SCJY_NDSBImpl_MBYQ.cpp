// The loss make-up schedule of an annual declaration: its saving under the calendar year, the
// prefill of a year without a stored schedule from the previous year's and the enterprise's
// assessment, the checks of its lines and the remote upper limit of the make-up.
#include <map>
#include <optional>
#include <vector>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_RuleIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_HDXXIntf.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

// Every annual row of the status table is kept under report kind 2.
constexpr int32_t kAnnual = 2;

// The loss make-up schedule's own failure text.
constexpr const char16_t* kScheduleFailed = u"执行数据库操作失败，请联系主管税务机关。";

// The numerals of the captions "前一年度" to "前五年度".
constexpr const char16_t* kChineseNumerals[] = {u"零", u"一", u"二", u"三", u"四", u"五"};

// One line of a schedule; the agent and the calendar-year key are the saver's. The amounts go
// in with two decimals, unpadded.
const TRowWriter kScheduleLine("INSERT OR REPLACE INTO", "ZEV_SCJY_MBYQNDKCFB",
                               {{"KJYWRID"},
                                {"SKSSQQ"},
                                {"SKSSQZ"},
                                {"MBND"},
                                {"NDMC"},
                                {"NSTZHSD", "%.2f"},
                                {"DNKSE", "%.2f"},
                                {"DNDMBKSE", "%.2f"},
                                {"BNDSDMBYQKSE", "%.2f"},
                                {"KJZYHNDMBKSE", "%.2f"},
                                {"SFKT"},
                                {"NDLX"}});

WideString Formatted(std::string_view format, TFormatArgs args) { return ToWide(Format(format, args)); }

// The first failing rule of a line, numbered `n` from 1; `profitIncome` is the enterprise row's
// NSTZHSD, which the current year's line must repeat.
TRuleResult LineRuleFailure(IMBYQNDKSItem& line, int32_t n, Currency profitIncome) {
  const Currency zero;
  const Currency income = line.GetNSTZHSD();
  const Currency loss = line.GetDNKSE();
  const Currency open = line.GetDNDMBKSE();
  const Currency madeUp = line.GetBNDSDMBYQKSE();
  const WideString year = TextOf(line, &IMBYQNDKSItem::GetMBND);
  if (TextOf(line, &IMBYQNDKSItem::GetNDLX) == u"Y00") {
    if (profitIncome != income) return Formatted("第[%d]行：[纳税调整后所得]需等于主表中[纳税调整后所得]。", {n});
    if (open != loss) return Formatted("第[%d]行：[当年待弥补的亏损额]需等于[当年度亏损额]，请修改。", {n});
    if (income > zero && madeUp > income)
      return Formatted(
          "第[%d]行：[%s]年度[用本年度所得额弥补的以前年度亏损额]不可大于该年度[纳税调整后所得]，"
          "请准确填报前5年的相关金额。",
          {n, year});
    if (income <= zero && madeUp != zero)
      return Formatted(
          "第[%d]行：[%s]年度[用本年度所得额弥补的以前年度亏损额]不可大于0.00，请准确填报前5年的相关金额。", {n, year});
    return {};
  }
  if (open < zero) return Formatted("第[%d]行：[当年待弥补的亏损额]不能小于0，请修改。", {n});
  if (open > loss) return Formatted("第[%d]行：[当年待弥补的亏损额]不能大于[当年度亏损额]，请修改。", {n});
  if (madeUp < zero) return Formatted("第[%d]行：[用本年度所得额弥补的以前年度亏损额]不能小于0，请修改。", {n});
  if (madeUp > open)
    return Formatted("第[%d]行：[用本年度所得额弥补的以前年度亏损额]不能大于[当年度待弥补的亏损额]，请您再次确认。",
                     {n});
  return {};
}

}  // namespace

// ---- Storage ----

int32_t TNDSBManager::YearNumber(const WideString& year) {
  int32_t value = 0;
  for (char16_t c : year) {
    if (c < u'0' || c > u'9') value = -1;
    if (value >= 0) value = value * 10 + (c - u'0');
  }
  if (year.size() != 4 || value < 0) throw Exception(u"年度[" + year + u"]不是四位数字的年份。");
  return value;
}

bool TNDSBManager::SaveMBYQNDKCItems(const WideString& year, IMBYQNDKSItems* items) {
  static constexpr const char* kMethod = "TNDSBManager.SaveMBYQNDKCItems";
  return GuardedCall(
      kMethod, FErrorInfo.get(),
      [&] {
        FErrorInfo->Clear();
        const TScheduleYear key = ScheduleYearOf(year);
        const int32_t kjywrid = CurrentKJYWRID();
        if (!items || items->GetCount() == 0)
          return ExecuteSaveStatement(
              kMethod, *FErrorInfo, kScheduleFailed,
              FormatSQL("DELETE FROM ZEV_SCJY_MBYQNDKCFB WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q",
                        {kjywrid, key.SKSSQQ, key.SKSSQZ}));
        // Each line replaces the stored line of its year; stored lines of other years stay.
        for (int32_t i = 0; i < items->GetCount(); ++i) {
          ComPtr<IMBYQNDKSItem> line;
          items->GetItem(i, line.put());
          if (!line) continue;
          if (!ExecuteSaveStatement(kMethod, *FErrorInfo, kScheduleFailed,
                                    kScheduleLine.Statement(
                                        *line, {{"KJYWRID", kjywrid}, {"SKSSQQ", key.SKSSQQ}, {"SKSSQZ", key.SKSSQZ}})))
            return false;
        }
        return true;
      },
      false, FCaughtEntry);
}

int32_t TNDSBManager::DoLoadMBYQNDKCFromDB(IMBYQNDKSItems** items, IProgressView* progress) {
  return Guarded("TNDSBManager.DoLoadMBYQNDKCFromDB", [&] {
    if (!items) throw EInvalidPointer(u"Invalid pointer operation");
    // In-out: a list given is filled in place; without one the new list is handed back.
    ComPtr<IMBYQNDKSItems> list(*items);
    const int32_t result = LoadMBYQNDKCItems(TextOf(*FNDSBQYItem, &INDSBQYItem::GetSKSSQQ), true, list, progress);
    if (!*items) *items = list.detach();
    return result;
  });
}

// ---- The prefill ----

std::optional<bool> TNDSBManager::IsExistSuccessedDeclare(const WideString& skssqq, const WideString& skssqz) {
  static constexpr const char* kMethod = "TNDSBManager.IsExistSuccessedDeclare";
  return GuardedCall(
      kMethod, FErrorInfo.get(),
      [&]() -> std::optional<bool> {
        // Any declared period from `skssqq` to `skssqz` counts: a year begun or ended in its
        // course is declared for a shorter period, and its schedule is still kept under the
        // calendar year. The dates are "yyyy-mm-dd" texts, which sort as the days do.
        const AnsiString sql = FormatSQL(
            "SELECT B.SBLX, B.SBZT FROM  ZEV_SCJY_NDSB_TZZXX A LEFT JOIN ZEV_SCJY_SBZB B  ON A.KJYWRID = B.KJYWRID "
            "AND A.NSRID = B.NSRID AND A.SKSSQQ = B.SKSSQQ AND A.SKSSQZ = B.SKSSQZ AND B.BBLB = %d  WHERE "
            "A.KJYWRID=%d AND A.SKSSQQ>=%q AND A.SKSSQZ<=%q",
            {kAnnual, CurrentKJYWRID(), skssqq, skssqz});
        const ComPtr<IDBQuery> query = OpenReportedQuery(kMethod, FErrorInfo.get(), kScheduleFailed, sql);
        if (!query) return std::nullopt;
        bool declared = false;
        for (; !query->Eof() && !declared; query->Next()) {
          ComPtr<IDBRecord> record;
          query->GetRecord(record.put());
          ComPtr<IDBValue> sblx, sbzt;
          Required(record, u"查询结果")->GetValue(0, sblx.put());
          record->GetValue(1, sbzt.put());
          const int32_t status = Required(sbzt, u"查询结果")->AsInteger();
          declared = Required(sblx, u"查询结果")->AsInteger() == 1 || status == 2 || status == 4;
        }
        query->Close();
        return declared;
      },
      std::optional<bool>(), FCaughtEntry);
}

void TNDSBManager::DoPreFillMBYQNDKSFB(const WideString& year, IMBYQNDKSItems* prevItems, IMBYQNDKSItems& items) {
  // The prefill has no result: a failed assessment query or a caught exception leaves `items`
  // as it was and the reason in the error information; the loading still succeeds.
  (void)GuardedCall(
      "TNDSBManager.DoPreFillMBYQNDKSFB", FErrorInfo.get(),
      [&] {
        const int32_t y = YearNumber(year);
        const ComPtr<IHDXXManager> hdxx = Required(GetHDXXManager(), u"核定信息组件");
        const TScheduleYear whole = ScheduleYearOf(year);
        ComPtr<IHDXXQYItem> assessed;
        if (hdxx->QueryHDXX(whole.SKSSQQ, whole.SKSSQZ, CurrentKJYWRID(), assessed.put()) != 0)
          return ServiceFailed(*FErrorInfo, *hdxx);
        const WideString firstKept = TextOf(*Required(assessed, u"核定信息"), &IHDXXQYItem::GetText22).substr(0, 4);

        std::map<WideString, ComPtr<IMBYQNDKSItem>> previous;
        for (int32_t i = 0; prevItems && i < prevItems->GetCount(); ++i) {
          ComPtr<IMBYQNDKSItem> line;
          prevItems->GetItem(i, line.put());
          if (line) previous.emplace(TextOf(*line, &IMBYQNDKSItem::GetMBND), line);
        }
        for (int32_t k = 5; k >= 0; --k) {
          const ComPtr<IMBYQNDKSItem> line = NewObject<TMBYQNDKSItem>();
          const WideString mbnd = IntToWide(y - k);
          line->SetMBND(mbnd);
          line->SetNDLX(Formatted("Y0%d", {k}));
          line->SetSFKT(mbnd < firstKept ? u"0" : u"1");
          if (k == 0) {
            line->SetNDMC(u"本年度");
            line->SetNSTZHSD(FNDSBQYItem->GetNSTZHSD());
          } else {
            line->SetNDMC(Formatted("前%s年度", {kChineseNumerals[k]}));
            // What the previous year's schedule carried on becomes this year's loss to make up.
            const auto found = previous.find(mbnd);
            if (found != previous.end()) {
              line->SetNSTZHSD(found->second->GetNSTZHSD());
              line->SetDNDMBKSE(found->second->GetKJZYHNDMBKSE());
            }
          }
          items.Add(line.get());
        }
        items.CalculateAll(0);
        return true;
      },
      false, FCaughtEntry);
}

// ---- Checks and the upper limit ----

int32_t TNDSBManager::CheckMBYQNDKS(IMBYQNDKSItems* items) {
  return Guarded("TNDSBManager.CheckMBYQNDKS", [&] {
    FErrorInfo->Clear();
    if (!items) return -1;
    const Currency profitIncome = FNDSBQYItem->GetNSTZHSD();
    WideString messages;
    ComPtr<IMBYQNDKSItem> current, oldest;
    for (int32_t i = 0; i < items->GetCount(); ++i) {
      ComPtr<IMBYQNDKSItem> line;
      items->GetItem(i, line.put());
      if (!line) continue;
      if (const TRuleResult failure = LineRuleFailure(*line, i + 1, profitIncome)) messages += *failure + u"\r\n";
      const WideString kind = TextOf(*line, &IMBYQNDKSItem::GetNDLX);
      if (kind == u"Y00") current = line;
      if (kind == u"Y05") oldest = line;
    }
    if (!messages.empty()) return Fail(messages);
    // The oldest year's loss cannot be carried further: the user confirms leaving it unmade.
    if (current && oldest && oldest->GetDNDMBKSE() > oldest->GetBNDSDMBYQKSE() &&
        current->GetNSTZHSD() > oldest->GetBNDSDMBYQKSE()) {
      FErrorInfo->AddError(kErrBusiness,
                           Formatted("第[1]行：[%s]年度存在未弥补完的亏损额，前五年度未弥补完的亏损额在下一年度将不可"
                                     "继续弥补，请确认是否继续保存？",
                                     {TextOf(*oldest, &IMBYQNDKSItem::GetMBND)}));
      return 1;
    }
    return 0;
  });
}

int32_t TNDSBManager::DownloadMBYQNDKSSX(IProgressView* progress) {
  static constexpr const char* kMethod = "TNDSBManager.DownloadMBYQNDKSSX";
  return Guarded(kMethod, [&] {
    // Every investor counts, locked ones too: the limit is the enterprise's.
    std::vector<WideString> nsrids;
    for (int32_t i = 0; i < FNDSBTZZItems->GetCount(); ++i) {
      ComPtr<INDSBTZZItem> row;
      FNDSBTZZItems->GetItem(i, row.put());
      if (row) nsrids.push_back(TextOf(*row, &INDSBTZZItem::GetNSRID));
    }
    const std::optional<Currency> limit =
        DownloadLossLimit(kMethod, FErrorInfo.get(), progress, TextOf(*FNDSBQYItem, &INDSBQYItem::GetSKSSQQ),
                          TextOf(*FNDSBQYItem, &INDSBQYItem::GetSKSSQZ), u"2", nsrids);
    if (!limit) return -1;
    // -1.00 when no answer named a limit: no limit is known.
    FNDSBQYItem->SetMBYQNDKSSX(*limit);
    return 0;
  });
}

}  // namespace tarnwick
