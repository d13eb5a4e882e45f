// Reading a saved prepayment declaration: the enterprise row with its income attachments, the
// investors with their declaration status and schedules, the backed-up enterprise row of a
// correction, and the investors of the latest saved period.
#include <utility>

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

// The boundary of a reading step: traced; an exception is logged only and answers false, the
// host reading the messages the steps add themselves.
template <class F>
bool Reading(const char* method, F&& body) {
  return GuardedCall(method, nullptr, std::forward<F>(body), false);
}

// A service's failure: its messages appended to the manager's, and false.
template <class S>
bool ServiceFailed(IErrorInfo& errors, S& service) {
  ComPtr<IErrorInfo> theirs;
  service.GetErrorInfo(theirs.put());
  errors.AddErrors(theirs.get());
  return false;
}

// One income attachment of the enterprise row, loaded into the row's own list (a row without a
// list gets the one the loader makes).
template <class IList>
bool LoadIncome(IErrorInfo& errors, ISRXXManager& srxx,
                int32_t (ISRXXManager::*load)(const WideString&, const WideString&, int32_t, IList**, IProgressView*),
                IYJSBQYItem& item, void (IYJSBQYItem::*get)(IList**), void (IYJSBQYItem::*set)(IList*),
                const WideString& skssqq, const WideString& skssqz) {
  ComPtr<IList> list;
  (item.*get)(list.put());
  IList* held = list.detach();  // in-out: the loader fills it or puts another in its place
  const int32_t result = (srxx.*load)(skssqq, skssqz, kPrepayment, &held, nullptr);
  list.attach(held);
  if (result != 0) return ServiceFailed(errors, srxx);
  (item.*set)(list.get());
  return true;
}

// The rows of every person of the period from one schedule service, each handed to the list
// (`listOf`) of the investor of its NSRID; a row of a person who is no investor is dropped with
// the loaded list.
template <class IList, class IRow, class S>
bool LoadPersonRows(IErrorInfo& errors, S& service, void (S::*newList)(IList**),
                    int32_t (S::*load)(const WideString&, const WideString&, int32_t, IList**),
                    const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems& investors,
                    void (IYJSBTZZItem::*listOf)(IList**)) {
  ComPtr<IList> loaded;
  (service.*newList)(loaded.put());
  IList* held = loaded.detach();
  const int32_t result = (service.*load)(skssqq, skssqz, kPrepayment, &held);
  loaded.attach(held);
  if (result == -1) return ServiceFailed(errors, service);
  for (int32_t i = 0; i < loaded->GetCount(); ++i) {
    ComPtr<IRow> row;
    loaded->GetItem(i, row.put());
    if (!row) continue;
    ComPtr<IYJSBTZZItem> investor;
    investors.FindByNSRID(TextOf(*row, &IRow::GetNSRID), investor.put());
    if (!investor) continue;
    ComPtr<IList> list;
    ((*investor).*listOf)(list.put());
    Required(list, u"投资者的附表列表")->Add(row.get());
  }
  return true;
}

// Fills the object the investor holds (`get`) from `loaded` by the object's own Assign; an
// investor without one takes `loaded` itself.
template <class I>
void FillOwn(IYJSBTZZItem& investor, void (IYJSBTZZItem::*get)(I**), void (IYJSBTZZItem::*set)(I*), I* loaded) {
  ComPtr<I> own;
  (investor.*get)(own.put());
  if (own)
    own->Assign(loaded);
  else
    (investor.*set)(loaded);
}

}  // namespace

bool TYJSBManager::LoadYJSBQYItem(const WideString& skssqq, const WideString& skssqz, ComPtr<IYJSBQYItem>& item) {
  return Reading("TYJSBManager.LoadYJSBQYItem", [&] {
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
                      &IYJSBQYItem::SetSRCKDLItems, skssqq, skssqz) &&
           LoadIncome(*FErrorInfo, *srxx, &ISRXXManager::LoadQYXTZCZSYList, *item, &IYJSBQYItem::GetSRQYXTZCZSYItems,
                      &IYJSBQYItem::SetSRQYXTZCZSYItems, skssqq, skssqz) &&
           LoadIncome(*FErrorInfo, *srxx, &ISRXXManager::LoadMSSXList, *item, &IYJSBQYItem::GetSRMSSXItems,
                      &IYJSBQYItem::SetSRMSSXItems, skssqq, skssqz);
  });
}

bool TYJSBManager::GetYJSBQYItemFromDB(const AnsiString& sql, IYJSBQYItem& item) {
  static constexpr const char* kMethod = "TYJSBManager.GetYJSBQYItemFromDB";
  return Reading(kMethod, [&] {
    const ComPtr<IDBQuery> query = NewQuery();
    if (!query->Open(ToWide(sql))) {
      ReportFailedStatement(kMethod, FErrorInfo.get(), u"查询预缴申报企业信息失败。", sql, *query);
      return false;
    }
    // Only the first record counts; without one the row keeps what it held.
    if (!query->Eof()) TRowFiller(*query).Fill(item);
    query->Close();
    return true;
  });
}

bool TYJSBManager::LoadYJSBQYBGXX(const WideString& skssqq, const WideString& skssqz, const WideString& nsrid,
                                  ComPtr<IYJSBQYItem>& item) {
  return Reading("TYJSBManager.LoadYJSBQYBGXX", [&] {
    if (!item) NewYJSBQYItem(item.put());
    const AnsiString sql = FormatSQL(
        " SELECT * FROM ZEV_SCJY_YJSB_QYXXBG WHERE KJYWRID = %d AND SKSSQQ = %q AND SKSSQZ = %q AND NSRID = %q ",
        {CurrentKJYWRID(), skssqq, skssqz, nsrid});
    return GetYJSBQYItemFromDB(sql, *item);
  });
}

bool TYJSBManager::LoadYJSBTZZItems(const WideString& skssqq, const WideString& skssqz) {
  return Reading("TYJSBManager.LoadYJSBTZZItems", [&] {
    const AnsiString sql = FormatSQL(
        "SELECT A.*, IFNULL(B.SBLX, 0) SBLX, IFNULL(B.SBZT, 1) SBZT FROM  ZEV_SCJY_YJSB_TZZXX A LEFT JOIN "
        "ZEV_SCJY_SBZB B  ON A.KJYWRID = B.KJYWRID AND A.NSRID = B.NSRID AND A.SKSSQQ = B.SKSSQQ AND A.SKSSQZ = "
        "B.SKSSQZ AND B.BBLB = %d  WHERE A.KJYWRID=%d AND A.SKSSQQ=%q AND A.SKSSQZ=%q ",
        {kPrepayment, CurrentKJYWRID(), skssqq, skssqz});
    if (!GetYJSBTZZItemsFromDB(sql, FYJSBTZZItems)) return false;
    IYJSBTZZItems& investors = *FYJSBTZZItems;

    // The schedule services load the rows of every person of the period at once.
    const ComPtr<IJMSXManager> jmsx = Required(GetJMSXManager(), u"减免事项服务");
    const ComPtr<ISYJKBXManager> health = Required(GetSYJKBXManager(), u"商业健康保险服务");
    const ComPtr<ISYYLBXManager> pension = Required(GetSYYLBXManager(), u"税延养老保险服务");
    if (!LoadPersonRows<IJMSXItems, IJMSXItem>(*FErrorInfo, *jmsx, &IJMSXManager::NewJMSXItems,
                                               &IJMSXManager::LoadJMSXItems, skssqq, skssqz, investors,
                                               &IYJSBTZZItem::GetJMSXItems) ||
        !LoadPersonRows<ISYJKBXItems, ISYJKBXItem>(*FErrorInfo, *health, &ISYJKBXManager::NewSYJKBXItems,
                                                   &ISYJKBXManager::LoadSYJKBXItems, skssqq, skssqz, investors,
                                                   &IYJSBTZZItem::GetSYJKBXItems) ||
        !LoadPersonRows<ISYYLBXItems, ISYYLBXItem>(*FErrorInfo, *pension, &ISYYLBXManager::NewSYYLBXItems,
                                                   &ISYYLBXManager::LoadSYYLBXItems, skssqq, skssqz, investors,
                                                   &IYJSBTZZItem::GetSYYLBXItems))
      return false;

    // The treaty items, then the donation summaries, person by person.
    for (int32_t i = 0; i < investors.GetCount(); ++i) {
      ComPtr<IYJSBTZZItem> investor;
      investors.GetItem(i, investor.put());
      if (!investor) continue;
      ComPtr<ISSXDItem> treaty;
      if (jmsx->LoadSSXDItem(TextOf(*investor, &IYJSBTZZItem::GetNSRID), skssqq, skssqz, kPrepayment, treaty.put()) ==
          -1)
        return ServiceFailed(*FErrorInfo, *jmsx);
      FillOwn(*investor, &IYJSBTZZItem::GetSSXDItem, &IYJSBTZZItem::SetSSXDItem, treaty.get());
    }
    const ComPtr<IScheduleManager> schedules = Required(GetScheduleManager(), u"附表管理组件");
    for (int32_t i = 0; i < investors.GetCount(); ++i) {
      ComPtr<IYJSBTZZItem> investor;
      investors.GetItem(i, investor.put());
      if (!investor) continue;
      ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary;
      if (schedules->LoadSummaryItem(summary.put(), kPrepaymentSummary, TextOf(*investor, &IYJSBTZZItem::GetNSRID),
                                     skssqq, skssqz, 0) == -1)
        return ServiceFailed(*FErrorInfo, *schedules);
      FillOwn(*investor, &IYJSBTZZItem::GetZYKCDJZZCSummaryItem, &IYJSBTZZItem::SetZYKCDJZZCSummaryItem, summary.get());
    }
    return true;
  });
}

bool TYJSBManager::GetYJSBTZZItemsFromDB(const AnsiString& sql, ComPtr<IYJSBTZZItems>& items) {
  static constexpr const char* kMethod = "TYJSBManager.GetYJSBTZZItemsFromDB";
  return Reading(kMethod, [&] {
    const ComPtr<IDBQuery> query = NewQuery();
    if (!query->Open(ToWide(sql))) {
      ReportFailedStatement(kMethod, FErrorInfo.get(), u"查询预缴申报投资者信息失败。", sql, *query);
      return false;
    }
    if (!items) NewYJSBTZZItems(items.put());
    items->Clear();
    if (!query->Eof()) {
      TRowFiller filler(*query);
      for (; !query->Eof(); query->Next()) {
        ComPtr<IYJSBTZZItem> row;
        NewYJSBTZZItem(row.put());
        filler.Fill(*row);
        row->SetUPDATESTATUS(0);  // as stored
        items->Add(row.get());
      }
    }
    query->Close();
    return true;
  });
}

bool TYJSBManager::GetLastFilledYJSBTZZItems(IYJSBTZZItems** items) {
  return Reading("TYJSBManager.GetLastFilledYJSBTZZItems", [&] {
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
    return read;
  });
}

}  // namespace tarnwick
