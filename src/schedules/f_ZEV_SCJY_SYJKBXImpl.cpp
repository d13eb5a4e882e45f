#include "f_ZEV_SCJY_SYJKBXImpl.h"

#include <optional>
#include <utility>
#include <vector>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ErrorInfoImpl.h"
#include "../host/f_ProgressIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../platform/p_Exceptions.h"
#include "f_ZEV_SCJY_TaxCommonImpl.h"

namespace tarnwick {

namespace {

TServiceAccessor<ISYJKBXManager> gSYJKBXManager(
    {ISYJKBXManager::IID, u"创建生产经营商业健康保险接口失败！", u"[SYJKBXManager]"});

}  // namespace

ComPtr<ISYJKBXManager> GetSYJKBXManager() { return gSYJKBXManager.Get(); }

// ---- The list ----

void TSYJKBXItems::GetItem(int32_t index, ISYJKBXItem** out) { ItemAs<ISYJKBXItem>(*this, index).copy_to(out); }

void TSYJKBXItems::SetItem(int32_t index, ISYJKBXItem* item) { Put(index, item); }

void TSYJKBXItems::Assign(ISYJKBXItems* source) {
  try {
    Clear();
    for (int32_t i = 0; source && i < source->GetCount(); ++i) {
      ComPtr<ISYJKBXItem> from;
      source->GetItem(i, from.put());
      ComPtr<TSYJKBXItem> copy = NewObject<TSYJKBXItem>();
      copy->Assign(from.get());
      Add(static_cast<ISYJKBXItem*>(copy.get()));
    }
  } catch (const std::exception& e) {
    LogError(u"[TSYJKBXItems.Assign]" + ExceptionMessage(e));
  }
}

Currency TSYJKBXItems::SumJZBQKCJE() {
  Currency sum;
  for (int32_t i = 0; i < GetCount(); ++i)
    if (ComPtr<ISYJKBXItem> row = ItemAs<ISYJKBXItem>(*this, i)) sum += row->GetJZBQKCJE();
  return sum;
}

// ---- The service ----

TSYJKBXManager::TSYJKBXManager() { FErrorInfo = NewErrorInfo(); }

int32_t TSYJKBXManager::LoadSYJKBXItems(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                        ISYJKBXItems** items) {
  static constexpr const char* kMethod = "TSYJKBXManager.LoadSYJKBXItems";
  return GuardedCall(kMethod, nullptr, [&] {
    if (!items) throw Exception(WideString(u"没有接收列表的参数。"));
    const AnsiString sql = FormatSQL(
        " SELECT * FROM ZEV_SCJY_SYJKBXMXB WHERE KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
        {CurrentKJYWRID(), skssqq, skssqz, bblb});
    auto target = [&]() -> IItems& {
      if (!*items) NewSYJKBXItems(items);
      return **items;
    };
    return LoadScheduleRows(kMethod, FErrorInfo.get(), u"查询商业健康保险失败。", sql, target, [] {
      ComPtr<TSYJKBXItem> row = NewObject<TSYJKBXItem>();
      return ComPtr<IBusinessObject>(row->AsBusinessObject());
    });
  }, -1);
}

int32_t TSYJKBXManager::CheckSYJKBX(ISYJKBXItems* /*items*/) {
  static constexpr const char* kMethod = "TSYJKBXManager.CheckSYJKBX";
  return GuardedCall(kMethod, nullptr, [&] {
    // The checks compare the codes with the open prepayment and annual declarations; until
    // those services exist the check refuses rather than pass rows it has not looked at.
    if (FErrorInfo) FErrorInfo->AddError(kErrBusiness, u"该功能暂不可用：" + ToWide(kMethod));
    return -1;
  }, -1);
}

int32_t TSYJKBXManager::DeleteSYJKBX(const WideString& skssqq, const WideString& skssqz, int32_t bblb,
                                     const WideString& nsrid) {
  static constexpr const char* kMethod = "TSYJKBXManager.DeleteSYJKBX";
  return GuardedCall(kMethod, nullptr, [&] {
    FDeletedKey.reset();
    const int32_t kjywrid = CurrentKJYWRID();
    const AnsiString sql = FormatSQL(
        " DELETE FROM ZEV_SCJY_SYJKBXMXB WHERE KJYWRID=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
        {kjywrid, nsrid, skssqq, skssqz, bblb});
    const int32_t result = ExecScheduleStatement(kMethod, FErrorInfo.get(), u"删除商业健康保险失败。", sql);
    if (result == 0) FDeletedKey = TRowsKey{kjywrid, nsrid, skssqq, skssqz, bblb};
    return result;
  }, -1);
}

int32_t TSYJKBXManager::SaveSYJKBX(ISYJKBXItems* items) {
  static constexpr const char* kMethod = "TSYJKBXManager.SaveSYJKBX";
  return GuardedCall(kMethod, nullptr, [&] {
    // The key of the delete before, taken by this save whatever comes of it; one deleted
    // under another agent is none of this save's.
    std::optional<TRowsKey> deleted = std::exchange(FDeletedKey, std::nullopt);
    const int32_t kjywrid = CurrentKJYWRID();
    if (deleted && deleted->KJYWRID != kjywrid) deleted.reset();
    const int32_t count = items ? items->GetCount() : 0;
    std::vector<std::optional<TRowsKey>> keys(count);
    for (int32_t i = 0; i < count; ++i) {
      ComPtr<ISYJKBXItem> row;
      items->GetItem(i, row.put());
      if (!row) continue;
      if (deleted) {
        keys[i] = *deleted;
        continue;
      }
      // Without a delete before it a row goes under its own key, which must then be whole.
      TRowsKey own{kjywrid, {}, {}, {}, row->GetBBLB()};
      row->GetNSRID(own.NSRID);
      row->GetSKSSQQ(own.SKSSQQ);
      row->GetSKSSQZ(own.SKSSQZ);
      if (!own.Whole()) {
        FErrorInfo->AddError(kErrBusiness, u"保存商业健康保险失败：第" + IntToWide(i + 1) +
                                               u"行未指明纳税人、所属期或报表类别。");
        return -1;
      }
      keys[i] = std::move(own);
    }
    return InsertScheduleRows(kMethod, FErrorInfo.get(), u"保存商业健康保险失败。", count,
                              [&](int32_t i) -> std::optional<AnsiString> {
      ComPtr<ISYJKBXItem> row;
      items->GetItem(i, row.put());
      if (!row || !keys[i]) return std::nullopt;
      const TRowsKey& key = *keys[i];
      WideString sysbm, bdsxrq;
      row->GetSYSBM(sysbm);
      row->GetBDSXRQ(bdsxrq);
      return FormatSQL(
          " INSERT INTO ZEV_SCJY_SYJKBXMXB(KJYWRID, NSRID, SKSSQQ, SKSSQZ,  BBLB, SYSBM, BDSXRQ, NDBF, YDBF, "
          "JZBQKCJE) VALUES(%d, %q, %q, %q,  %d, %q, %q, %16.2f, %16.2f, %16.2f) ",
          {key.KJYWRID, key.NSRID, key.SKSSQQ, key.SKSSQZ, key.BBLB, sysbm, bdsxrq, row->GetNDBF(), row->GetYDBF(),
           row->GetJZBQKCJE()});
    });
  }, -1);
}

void TSYJKBXManager::NewSYJKBXItem(ISYJKBXItem** out) { ComPtr<ISYJKBXItem>(NewObject<TSYJKBXItem>()).copy_to(out); }

void TSYJKBXManager::NewSYJKBXItems(ISYJKBXItems** out) {
  ComPtr<ISYJKBXItems>(MakeObject<TSYJKBXItems>()).copy_to(out);
}

int32_t TSYJKBXManager::DownloadJFQK(const WideString& /*zrrdah*/, const WideString& /*year*/, ISuperObject** out,
                                     IProgressView* /*progress*/) {
  static constexpr const char* kMethod = "TSYJKBXManager.DownloadJFQK";
  if (out) *out = nullptr;
  return GuardedCall(kMethod, nullptr, [&] {
    if (FErrorInfo) FErrorInfo->AddError(kErrBusiness, u"该功能暂不可用：" + ToWide(kMethod));
    return -1;
  }, -1);
}

// ---- Registration ----

void RegisterSYJKBXManager() { RegisterServiceClassByIID(ISYJKBXManager::IID, &TSYJKBXManager::StaticClass()); }

void UnregisterSYJKBXManager() { UnregisterServiceClassByIID(ISYJKBXManager::IID); }

void InitSYJKBXUnit() {
  AddInitProc(&RegisterSYJKBXManager);
  AddFinalProc(&UnregisterSYJKBXManager);
}

}  // namespace tarnwick
