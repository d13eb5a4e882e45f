// Reading a saved prepayment declaration: the enterprise row with its income attachments, the
// investors with their declaration status and schedules, the backed-up enterprise row of a
// correction, and the investors of the latest saved period.
#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {

namespace {

// Every prepayment row of the schedules is stored under report kind 1.
constexpr int32_t kPrepayment = 1;
// The host's donation summaries of a prepayment declaration.
constexpr int32_t kPrepaymentSummary = 4;

}  // namespace

// Fills the enterprise row from the database, then its three income lists. The chain stops at the
// first failure, so after false the item may be partly filled and must not be taken for a loaded
// declaration.
bool TYJSBManager::LoadYJSBQYItem(const WideString& skssqq, const WideString& skssqz, ComPtr<IYJSBQYItem>& item) {
  return LoggedStep("TYJSBManager.LoadYJSBQYItem", [&] {
    // A reused row drops its prefill info, so that what was fetched for the former state is not
    // shown with the one now read.
    if (!item)
      NewYJSBQYItem(item.put());
    else
      item->SetPrefillProfitInfo(nullptr);
    const AnsiString sql =
        FormatSQL(" SELECT * FROM ZEV_SCJY_YJSB_QYXX WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q ",
                  {CurrentKJYWRID(), skssqq, skssqz});
    if (!GetYJSBQYItemFromDB(sql, *item)) return false;

    const ComPtr<ISRXXManager> srxx = Required(GetSRXXManager(), u"收入附表服务");
    return LoadIncome(*FErrorInfo, *srxx, &ISRXXManager::LoadDLCKQYSTCKQKList, *item, &IYJSBQYItem::GetSRCKDLItems,
                      &IYJSBQYItem::SetSRCKDLItems, skssqq, skssqz, kPrepayment) &&
           LoadIncome(*FErrorInfo, *srxx, &ISRXXManager::LoadQYXTZCZSYList, *item, &IYJSBQYItem::GetSRQYXTZCZSYItems,
                      &IYJSBQYItem::SetSRQYXTZCZSYItems, skssqq, skssqz, kPrepayment) &&
           LoadIncome(*FErrorInfo, *srxx, &ISRXXManager::LoadMSSXList, *item, &IYJSBQYItem::GetSRMSSXItems,
                      &IYJSBQYItem::SetSRMSSXItems, skssqq, skssqz, kPrepayment);
  });
}

// Takes the finished statement, so that the current row and the backed-up row, kept in two tables,
// share one reader and one failure message.
bool TYJSBManager::GetYJSBQYItemFromDB(const AnsiString& sql, IYJSBQYItem& item) {
  static constexpr const char* kMethod = "TYJSBManager.GetYJSBQYItemFromDB";
  return LoggedStep(kMethod,
                    [&] { return ReadFirstRecord(kMethod, *FErrorInfo, u"查询预缴申报企业信息失败。", sql, item); });
}

// Reads the backup row for one NSRID. Unlike LoadYJSBQYItem it loads no income lists, and a reused
// item keeps its prefill info.
bool TYJSBManager::LoadYJSBQYBGXX(const WideString& skssqq, const WideString& skssqz, const WideString& nsrid,
                                  ComPtr<IYJSBQYItem>& item) {
  return LoggedStep("TYJSBManager.LoadYJSBQYBGXX", [&] {
    if (!item) NewYJSBQYItem(item.put());
    const AnsiString sql = FormatSQL(
        " SELECT * FROM ZEV_SCJY_YJSB_QYXXBG WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q AND NSRID = %q ",
        {CurrentKJYWRID(), skssqq, skssqz, nsrid});
    return GetYJSBQYItemFromDB(sql, *item);
  });
}

bool TYJSBManager::LoadYJSBTZZItems(const WideString& skssqq, const WideString& skssqz) {
  return LoggedStep("TYJSBManager.LoadYJSBTZZItems", [&] {
    // The report kind stands in the join condition and not in WHERE, where it would drop investors
    // without a declaration record. Such an investor comes back with SBLX 0 and SBZT 1, which
    // SBLock reads as open.
    const AnsiString sql = FormatSQL(
        "SELECT A.*, IFNULL(B.SBLX, 0) SBLX, IFNULL(B.SBZT, 1) SBZT FROM  ZEV_SCJY_YJSB_TZZXX A LEFT JOIN "
        "ZEV_SCJY_SBZB B  ON A.KJYWRID = B.KJYWRID AND A.NSRID = B.NSRID AND A.SKSSQQ = B.SKSSQQ AND A.SKSSQZ = "
        "B.SKSSQZ AND B.BBLB = %d  WHERE A.KJYWRID=%d AND A.SKSSQQ=%q AND A.SKSSQZ=%q ",
        {kPrepayment, CurrentKJYWRID(), skssqq, skssqz});
    // The rows come first, because the schedules are then loaded onto the rows of this list.
    if (!GetYJSBTZZItemsFromDB(sql, FYJSBTZZItems)) return false;
    return LoadInvestorSchedules(
        *FErrorInfo, *FYJSBTZZItems, skssqq, skssqz, kPrepayment, kPrepaymentSummary,
        *Required(GetJMSXManager(), u"减免事项服务"), *Required(GetSYJKBXManager(), u"商业健康保险服务"),
        *Required(GetSYYLBXManager(), u"税延养老保险服务"), *Required(GetScheduleManager(), u"附表管理组件"));
  });
}

bool TYJSBManager::GetYJSBTZZItemsFromDB(const AnsiString& sql, ComPtr<IYJSBTZZItems>& items) {
  static constexpr const char* kMethod = "TYJSBManager.GetYJSBTZZItemsFromDB";
  return LoggedStep(kMethod, [&] {
    const ComPtr<IDBQuery> query = OpenReportedQuery(kMethod, FErrorInfo.get(), u"查询预缴申报投资者信息失败。", sql);
    if (!query) return false;
    if (!items) NewYJSBTZZItems(items.put());
    items->Clear();
    if (!query->Eof()) {
      TRowFiller filler(*query, {kMethod, FErrorInfo.get(), sql});
      for (; !query->Eof(); query->Next()) {
        ComPtr<IYJSBTZZItem> row;
        NewYJSBTZZItem(row.put());
        if (!filler.Fill(*row)) {
          query->Close();
          return false;
        }
        row->SetUPDATESTATUS(0);  // as stored
        items->Add(row.get());
      }
    }
    query->Close();
    return true;
  });
}

// Reads the investors of the latest saved period, found by the greatest SKSSQZ: with periods
// ending in March and June, only June's rows come back. With nothing saved MAX yields NULL, which
// matches no row, so the list is empty and the result still true. Schedules and declaration status
// are not read.
bool TYJSBManager::GetLastFilledYJSBTZZItems(IYJSBTZZItems** items) {
  return LoggedStep("TYJSBManager.GetLastFilledYJSBTZZItems", [&] {
    if (!items) throw Exception(u"没有接收列表的参数。");
    const int32_t kjywrid = CurrentKJYWRID();
    const AnsiString sql = FormatSQL(
        " SELECT * FROM ZEV_SCJY_YJSB_TZZXX WHERE KJYWRID=%d  AND SKSSQZ=(SELECT MAX(SKSSQZ) FROM "
        "ZEV_SCJY_YJSB_TZZXX WHERE KJYWRID=%d) ",
        {kjywrid, kjywrid});
    ComPtr<IYJSBTZZItems> list;
    list.attach(*items);  // in-out: a nil list is made here
    const bool read = GetYJSBTZZItemsFromDB(sql, list);
    *items = list.detach();
    // Returned only after the list is back in the caller's pointer, so the caller owns it whether
    // or not the read succeeded.
    return read;
  });
}

}  // namespace tarnwick
