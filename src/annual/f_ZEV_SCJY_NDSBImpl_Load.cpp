// Reading a saved annual declaration: the enterprise row with its loss make-up schedule and
// income attachments, the investors with their declaration status and schedules, the backed-up
// enterprise row of a correction, and the stored loss make-up schedule of a year.

#include <optional>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ProgressImpl.h"
#include "../frame/f_ServiceIntf.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

// Every annual row of the schedules is stored under report kind 2.
constexpr int32_t kAnnual = 2;
// The host's donation summaries of an annual declaration.
constexpr int32_t kAnnualSummary = 6;

// The loss make-up schedule's own failure text.
constexpr const char16_t* kScheduleFailed = u"执行数据库操作失败，请联系主管税务机关。";

// The display of the schedule's loading: shown with the range 100, its two ranges split at a
// point that moves from load to load (only to show activity), closed on every way out.
class TScheduleProgress {
 public:
  // A null view is replaced by a default one here, so the other methods call view_ without testing
  // it. Schedule loads that pass no progress, such as the one in LoadNDSBQYItem, rely on this.
  explicit TScheduleProgress(IProgressView* view)
      : view_(view ? ComPtr<IProgressView>(view) : ComPtr<IProgressView>(MakeObject<TDefaultProgressView>())) {
    view_->ShowProgress(u"正在处理中，请稍候...", 100, u"进度");
  }
  // An exit before the first Range has no range to end; open_ keeps EndRange paired with a
  // BeginRange.
  ~TScheduleProgress() {
    if (open_) view_->EndRange();
    view_->HideProgress();
  }
  // A copy would end the range and hide the display a second time.
  TScheduleProgress(const TScheduleProgress&) = delete;
  TScheduleProgress& operator=(const TScheduleProgress&) = delete;

  // Ends the running range before beginning the next, so the two never nest; the last one is left
  // to the destructor.
  void Range(int32_t from, int32_t to) {
    if (open_) view_->EndRange();
    view_->BeginRange(from, to);
    open_ = true;
  }
  static int32_t SplitPoint() {
    const int32_t half = ActivityDigit(1);
    return 40 + 10 * half + ActivityDigit(6);
  }

 private:
  ComPtr<IProgressView> view_;
  bool open_ = false;
};

}  // namespace

// Fills the item in place, so a step that fails leaves it partly loaded: the row may be new while
// the schedule or the attachments are still the former ones.
bool TNDSBManager::LoadNDSBQYItem(const WideString& skssqq, const WideString& skssqz, ComPtr<INDSBQYItem>& item) {
  return LoggedStep("TNDSBManager.LoadNDSBQYItem", [&] {
    // A reused item may still carry the profit prefill of an earlier load, which must not pass for
    // part of this declaration.
    if (!item)
      NewNDSBQYItem(item.put());
    else
      item->SetPrefillProfitInfo(nullptr);
    const AnsiString sql =
        FormatSQL(" SELECT * FROM ZEV_SCJY_NDSB_QYXX WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q ",
                  {CurrentKJYWRID(), skssqq, skssqz});
    if (!GetNDSBQYItemFromDB(sql, *item)) return false;

    // The null list makes the callee create one, and false keeps the prefill out: only stored
    // lines reach the item. The call also clears the error information, so messages left by
    // earlier steps do not survive it.
    ComPtr<IMBYQNDKSItems> schedule;
    if (LoadMBYQNDKCItems(skssqq, false, schedule, nullptr) != 0) return false;
    item->SetMBYQNDKSItems(schedule.get());

    const ComPtr<ISRXXManager> srxx = Required(GetSRXXManager(), u"收入附表服务");
    // The chain stops at the first list that fails, and the ones after it are not read.
    return LoadIncome(*FErrorInfo, *srxx, &ISRXXManager::LoadDLCKQYSTCKQKList, *item, &INDSBQYItem::GetSRCKDLItems,
                      &INDSBQYItem::SetSRCKDLItems, skssqq, skssqz, kAnnual) &&
           LoadIncome(*FErrorInfo, *srxx, &ISRXXManager::LoadQYXTZCZSYList, *item, &INDSBQYItem::GetSRQYXTZCZSYItems,
                      &INDSBQYItem::SetSRQYXTZCZSYItems, skssqq, skssqz, kAnnual) &&
           LoadIncome(*FErrorInfo, *srxx, &ISRXXManager::LoadMSSXList, *item, &INDSBQYItem::GetSRMSSXItems,
                      &INDSBQYItem::SetSRMSSXItems, skssqq, skssqz, kAnnual);
  });
}

bool TNDSBManager::GetNDSBQYItemFromDB(const AnsiString& sql, INDSBQYItem& item) {
  static constexpr const char* kMethod = "TNDSBManager.GetNDSBQYItemFromDB";
  return LoggedStep(
      kMethod, [&] { return ReadFirstRecord(kMethod, *FErrorInfo, u"查询年度汇缴申报企业信息失败。", sql, item); });
}

// Unlike LoadNDSBQYItem this looks up one NSRID in the backup tables and reads no income
// attachments.
bool TNDSBManager::LoadNDSBQYBGXX(const WideString& skssqq, const WideString& skssqz, const WideString& nsrid,
                                  ComPtr<INDSBQYItem>& item) {
  return LoggedStep("TNDSBManager.LoadNDSBQYBGXX", [&] {
    if (!item) NewNDSBQYItem(item.put());
    const int32_t kjywrid = CurrentKJYWRID();
    const AnsiString sql = FormatSQL(
        " SELECT * FROM ZEV_SCJY_NDSB_QYXXBG WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q AND NSRID = %q ",
        {kjywrid, skssqq, skssqz, nsrid});
    if (!GetNDSBQYItemFromDB(sql, *item)) return false;
    // The schedule's backup is kept under the calendar year, as the schedule itself.
    const ComPtr<IMBYQNDKSItems> schedule = MakeObject<TMBYQNDKSItems>();
    // A declaration begun on 2023-04-01 has its row under that date, but its schedule lines under
    // the key of 2023.
    const TScheduleYear year = ScheduleYearOf(skssqq);
    const AnsiString lines = FormatSQL(
        "SELECT * FROM ZEV_SCJY_MBYQNDKCFBBG WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q AND NSRID = %q",
        {kjywrid, year.SKSSQQ, year.SKSSQZ, nsrid});
    // The schedule is handed over only after a complete read; on failure the item keeps the
    // schedule it had.
    if (!DoLoadMBYQNDKCFromDB(lines, *schedule)) return false;
    item->SetMBYQNDKSItems(schedule.get());
    return true;
  });
}

bool TNDSBManager::LoadNDSBTZZItems(const WideString& skssqq, const WideString& skssqz) {
  static constexpr const char* kMethod = "TNDSBManager.LoadNDSBTZZItems";
  return LoggedStep(kMethod, [&] {
    // The report kind is tested in the join and not in WHERE, where it would drop investors
    // without a status row. Those stay in the result with SBLX 0 and SBZT 1.
    const AnsiString sql = FormatSQL(
        " SELECT A.*, IFNULL(B.SBLX, 0) SBLX, IFNULL(B.SBZT, 1) SBZT FROM  ZEV_SCJY_NDSB_TZZXX A LEFT JOIN "
        "ZEV_SCJY_SBZB B  ON A.KJYWRID = B.KJYWRID AND A.NSRID = B.NSRID AND A.SKSSQQ = B.SKSSQQ AND A.SKSSQZ = "
        "B.SKSSQZ AND B.BBLB = %d  WHERE A.KJYWRID=%d AND A.SKSSQQ=%q AND A.SKSSQZ=%q ",
        {kAnnual, CurrentKJYWRID(), skssqq, skssqz});
    // Opened before the held list is cleared, so a failed query leaves the investors as they were.
    // A failure further down leaves a partial list.
    const ComPtr<IDBQuery> query =
        OpenReportedQuery(kMethod, FErrorInfo.get(), u"查询年度汇缴申报投资者信息失败。", sql);
    if (!query) return false;
    INDSBTZZItems& investors = *FNDSBTZZItems;
    investors.Clear();
    // No rows is a success with an empty list, which Init takes as the sign to build the
    // declaration from the assessment.
    if (!query->Eof()) {
      TRowFiller filler(*query, {kMethod, FErrorInfo.get(), sql});
      for (; !query->Eof(); query->Next()) {
        ComPtr<INDSBTZZItem> row;
        NewNDSBTZZItem(row.put());
        // The factory logs its exception and gives null, so the error for the user has to be added
        // here.
        if (!row) {
          query->Close();
          FErrorInfo->AddError(kErrBusiness, u"创建年度汇缴申报投资者失败。");
          return false;
        }
        if (!filler.Fill(*row)) {
          query->Close();
          return false;
        }
        // Set after the fill, so that it overwrites whatever status the filling left.
        row->SetUPDATESTATUS(0);  // as stored
        investors.Add(row.get());
      }
    }
    query->Close();

    return LoadInvestorSchedules(
        *FErrorInfo, investors, skssqq, skssqz, kAnnual, kAnnualSummary, *Required(GetJMSXManager(), u"减免事项服务"),
        *Required(GetSYJKBXManager(), u"商业健康保险服务"), *Required(GetSYYLBXManager(), u"税延养老保险服务"),
        *Required(GetScheduleManager(), u"附表管理组件"));
  });
}

// ---- The loss make-up schedule ----

int32_t TNDSBManager::LoadMBYQNDKCItems(const WideString& date, bool allowPrefill, ComPtr<IMBYQNDKSItems>& items,
                                        IProgressView* progress) {
  return Guarded("TNDSBManager.LoadMBYQNDKCItems", [&] {
    FErrorInfo->Clear();
    TScheduleProgress display(progress);
    if (!items)
      items = MakeObject<TMBYQNDKSItems>();
    else
      items->Clear();
    // Taken once and kept: a second call could give another point, and the two ranges would no
    // longer meet.
    const int32_t split = TScheduleProgress::SplitPoint();
    display.Range(0, split);
    const WideString year = date.substr(0, 4);
    if (!DoLoadMBYQNDKCItems(year, items)) return -1;
    display.Range(split, 100);
    // A single stored line is enough to prevent the prefill.
    if (items->GetCount() == 0 && allowPrefill) {
      // The previous year's schedule counts only when that year was declared. When that cannot
      // be told nothing is prefilled: a prefill without the previous year would lose its losses
      // for good once saved.
      const WideString previous = IntToWide(YearNumber(year) - 1);
      const TScheduleYear previousYear = ScheduleYearOf(previous);
      const std::optional<bool> declared = IsExistSuccessedDeclare(previousYear.SKSSQQ, previousYear.SKSSQZ);
      if (!declared) return -1;
      ComPtr<IMBYQNDKSItems> previousItems;
      // For an undeclared previous year the list stays null, and the prefill then makes its lines
      // without earlier losses.
      if (*declared && !DoLoadMBYQNDKCItems(previous, previousItems)) return -1;
      // For 2024 this adds six lines, 2019 to 2024. If the 2023 schedule carries 500.00 in
      // KJZYHNDMBKSE on its 2022 line, the new 2022 line (Y02) starts with DNDMBKSE 500.00.
      DoPreFillMBYQNDKSFB(year, previousItems.get(), *items);
    }
    return 0;
  });
}

// Reads one year without touching the error information or the display, so LoadMBYQNDKCItems can
// call it for two years in a row.
bool TNDSBManager::DoLoadMBYQNDKCItems(const WideString& year, ComPtr<IMBYQNDKSItems>& items) {
  return GuardedCall(
      "TNDSBManager.DoLoadMBYQNDKCItems", FErrorInfo.get(),
      [&] {
        if (!items)
          items = MakeObject<TMBYQNDKSItems>();
        else
          items->Clear();
        return DoLoadMBYQNDKCFromDB(
            FormatSQL("SELECT * FROM ZEV_SCJY_MBYQNDKCFB WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q ORDER "
                      "BY MBND ASC",
                      {CurrentKJYWRID(), ScheduleYearOf(year).SKSSQQ, ScheduleYearOf(year).SKSSQZ}),
            *items);
      },
      false, FCaughtEntry);
}

// Serves both the schedule and its backup table. Nothing here empties the list, so callers pass a
// new or cleared one.
bool TNDSBManager::DoLoadMBYQNDKCFromDB(const AnsiString& sql, IMBYQNDKSItems& items) {
  static constexpr const char* kMethod = "TNDSBManager.DoLoadMBYQNDKCFromDB";
  return GuardedCall(
      kMethod, FErrorInfo.get(),
      [&] {
        const ComPtr<IDBQuery> query = OpenReportedQuery(kMethod, FErrorInfo.get(), kScheduleFailed, sql);
        if (!query) return false;
        // The result is held back so that the query is closed whether or not the rows could be
        // filled.
        const bool filled = AppendRows(
            *query, items, [] { return ComPtr<IBusinessObject>(NewObject<TMBYQNDKSItem>()->AsBusinessObject()); },
            {kMethod, FErrorInfo.get(), sql});
        query->Close();
        return filled;
      },
      false, FCaughtEntry);
}

}  // namespace tarnwick
