// The rows of a prepayment declaration and the investor list.
#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../schedules/f_ZEV_SCJY_TaxCommonImpl.h"
#include "../schedules/f_ZEV_SCJY_YJXXImpl.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {

namespace {

// Empties the list (when there is one) and lets it go.
template <class I>
void EmptyAndDrop(ComPtr<I>& list) {
  // Clear acts on the list object itself, so anyone else still holding this list finds it empty.
  if (list) list->Clear();
  list.reset();
}

}  // namespace

// ---- The enterprise row ----

TYJSBQYItem::TYJSBQYItem()
    : FSRCKDLItems(MakeObject<TSRCKDLItems>()),
      FSRQYXTZCZSYItems(MakeObject<TSRQYXTZCZSYItems>()),
      FSRMSSXItems(MakeObject<TSRMSSXItems>()) {}

// The lists are emptied and not just released: their rows are let go even if a list outlives the
// enterprise row.
TYJSBQYItem::~TYJSBQYItem() {
  EmptyAndDrop(FSRCKDLItems);
  EmptyAndDrop(FSRQYXTZCZSYItems);
  EmptyAndDrop(FSRMSSXItems);
}

// Cheap tests come first: nil is unequal, the same object equal. After that the property texts and
// the three income lists must all agree, and the first difference ends the comparison.
bool TYJSBQYItem::Equals(IYJSBQYItem* other) {
  const auto same = [&] {
    if (!other) return false;
    if (other == static_cast<IYJSBQYItem*>(this)) return true;
    return SamePropTexts(*AsBusinessObject(), other) &&
           SameRows(FSRCKDLItems, OutOf(other, &IYJSBQYItem::GetSRCKDLItems)) &&
           SameRows(FSRQYXTZCZSYItems, OutOf(other, &IYJSBQYItem::GetSRQYXTZCZSYItems)) &&
           SameRows(FSRMSSXItems, OutOf(other, &IYJSBQYItem::GetSRMSSXItems));
  };
  return LoggedCall("TYJSBQYItem.Equals", same, false);
}

void TYJSBQYItem::AssignFrom(IYJSBQYItem* source) {
  // Compares the implementing objects, as two interface pointers to one object may differ. Copying
  // a row onto itself would otherwise run its lists through their own Assign.
  if (!source || source->GetObject() == this) return;
  TBusinessObject::Assign(source);
  // The contents go into this row's own lists. The pointer OutOf returns is a temporary that lives
  // to the end of the statement, long enough for Assign.
  if (FSRCKDLItems) FSRCKDLItems->Assign(OutOf(source, &IYJSBQYItem::GetSRCKDLItems).get());
  if (FSRQYXTZCZSYItems) FSRQYXTZCZSYItems->Assign(OutOf(source, &IYJSBQYItem::GetSRQYXTZCZSYItems).get());
  if (FSRMSSXItems) FSRMSSXItems->Assign(OutOf(source, &IYJSBQYItem::GetSRMSSXItems).get());
}

// ---- The investor row ----

TYJSBTZZItem::TYJSBTZZItem() {
  // A row starts as new; GetYJSBTZZItemsFromDB sets 0 for stored rows, and the builders set 1
  // after calculating.
  UPDATESTATUS = 3;
  const ComPtr<IJMSXManager> jmsx = GetJMSXManager();
  FJMSXItems = OutOf(jmsx.get(), &IJMSXManager::NewJMSXItems);
  FSYJKBXItems = OutOf(GetSYJKBXManager().get(), &ISYJKBXManager::NewSYJKBXItems);
  FSYYLBXItems = OutOf(GetSYYLBXManager().get(), &ISYYLBXManager::NewSYYLBXItems);
  FSSXDItem = OutOf(jmsx.get(), &IJMSXManager::NewSSXDItem);
  ComPtr<TYJXXItem> prepaid = NewObject<TYJXXItem>();
  // On this object 2 means a download is still due; on the investor row itself 2 marks a deletion.
  prepaid->UPDATESTATUS = 2;  // not yet downloaded
  FYJXXItem = prepaid;
  FHDXXTZZItem = OutOf(GetHDXXManager().get(), &IHDXXManager::NewHDXXTZZItem);
  FZYKCDJZZCSummaryItem = OutOf(GetScheduleManager().get(), &IScheduleManager::NewSummaryItem);
  FGTGSJMSXItems = OutOf(jmsx.get(), &IJMSXManager::NewGTGSJMSXItems);
}

// Makes this row a copy with objects of its own: properties first, then lists, then single
// objects, and the declaration record last. Members that are nil in this row are passed over, so a
// copy has no more parts than the target can hold.
void TYJSBTZZItem::Assign(IBusinessObject* source) {
  LoggedCall("TYJSBTZZItem.Assign", [&] {
    // A row copied onto itself stays as it is (emptying its lists first would lose them).
    if (!source || source->GetObject() == this) return;
    TBusinessObject::Assign(source);
    const ComPtr<IYJSBTZZItem> from = ComPtr<IBusinessObject>(source).as<IYJSBTZZItem>();

    const ComPtr<IJMSXManager> jmsx = Required(GetJMSXManager(), u"减免事项服务");
    // The factory supplies the rows for the target list, so that source and copy can be edited
    // apart. The other lists below are copied in the same way.
    if (FJMSXItems)
      CopyRows<IJMSXItems, IJMSXItem>(*FJMSXItems, OutOf(from.get(), &IYJSBTZZItem::GetJMSXItems).get(),
                                      [&] { return OutOf(jmsx.get(), &IJMSXManager::NewJMSXItem); });
    const ComPtr<ISYJKBXManager> health = Required(GetSYJKBXManager(), u"商业健康保险服务");
    if (FSYJKBXItems)
      CopyRows<ISYJKBXItems, ISYJKBXItem>(*FSYJKBXItems, OutOf(from.get(), &IYJSBTZZItem::GetSYJKBXItems).get(),
                                          [&] { return OutOf(health.get(), &ISYJKBXManager::NewSYJKBXItem); });
    const ComPtr<ISYYLBXManager> pension = Required(GetSYYLBXManager(), u"税延养老保险服务");
    if (FSYYLBXItems)
      CopyRows<ISYYLBXItems, ISYYLBXItem>(*FSYYLBXItems, OutOf(from.get(), &IYJSBTZZItem::GetSYYLBXItems).get(),
                                          [&] { return OutOf(pension.get(), &ISYYLBXManager::NewSYYLBXItem); });

    // The objects stay the row's own: each is filled from the source's counterpart.
    if (FYJXXItem) FYJXXItem->Assign(OutOf(from.get(), &IYJSBTZZItem::GetYJXXItem).get());
    if (FHDXXTZZItem) FHDXXTZZItem->Assign(OutOf(from.get(), &IYJSBTZZItem::GetHDXXTZZItem).get());
    if (FSSXDItem) FSSXDItem->Assign(OutOf(from.get(), &IYJSBTZZItem::GetSSXDItem).get());

    if (FGTGSJMSXItems)
      CopyRows<IGTGSJMSXItems, IGTGSJMSXItem>(*FGTGSJMSXItems, OutOf(from.get(), &IYJSBTZZItem::GetGTGSJMSXItems).get(),
                                              [&] { return OutOf(jmsx.get(), &IJMSXManager::NewGTGSJMSXItem); });
    if (FZYKCDJZZCSummaryItem)
      FZYKCDJZZCSummaryItem->Assign(OutOf(from.get(), &IYJSBTZZItem::GetZYKCDJZZCSummaryItem).get());

    // The constructor does not make this member: nil says that no declaration record is attached.
    // A nil source therefore clears the target's record, which would otherwise belong to another
    // declaration.
    const ComPtr<ISCJYDeclareInfo> record = OutOf(from.get(), &IYJSBTZZItem::GetSCJYDeclareInfo);
    if (!record) {
      FSCJYDeclareInfo.reset();
      return;
    }
    if (!FSCJYDeclareInfo)
      FSCJYDeclareInfo =
          OutOf(Required(GetDecFeedManager(), u"申报反馈服务").get(), &ISCJYDecFeedManager::NewDeclareInfo);
    FSCJYDeclareInfo->Assign(record.get());
  });
}

// Added up on each call, so it cannot lag behind the fields: 800 + 200 + 50 + 1000 gives 2050.
Currency TYJSBTZZItem::GetZXKCHJ() { return JBYLAOBXF + JBYLBXF + SYBXF + ZFGJJ; }

// Shares no field with GetZXKCHJ, so adding both totals counts nothing twice: 200 + 1000 + 0 + 300
// gives 1500.
Currency TYJSBTZZItem::GetYFQDDQTKCHJ() { return SYJKBX + SYYLBX + QTKC + XZFJJCFY; }

// SBZT 2 and 4 lock the row; 1, the state of a new row, leaves it open. SBLX plays no part, which
// is why MatchWithHDXX tests it separately.
bool TYJSBTZZItem::SBLock() {
  const auto locked = [&] { return SBZT == 2 || SBZT == 4; };
  return LoggedCall("TYJSBTZZItem.SBLock", locked, false);
}

// ---- The investor list ----

void TYJSBTZZItems::FindByNSRID(const WideString& nsrid, IYJSBTZZItem** out) {
  // Takes a row whose NSRID is exactly the same text. MatchWithHDXX relies on nil for an unknown
  // person: it then builds a new row.
  Find([&](IYJSBTZZItem& row) { return TextOf(row, &IYJSBTZZItem::GetNSRID) == nsrid; }).copy_to(out);
}

}  // namespace tarnwick
