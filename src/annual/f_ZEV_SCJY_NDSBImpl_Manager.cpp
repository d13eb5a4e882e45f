// The annual service: construction, the held declaration, the factories, Init and the start-up
// of the unit.
#include "../frame/f_CommonIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../module/TarnwickUnits.h"
#include "../schedules/f_ZEV_SCJY_SLXXImpl.h"
#include "../schedules/f_ZEV_SCJY_YJXXImpl.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

TServiceAccessor<INDSBManager> gNDSBManager({INDSBManager::IID, u"创建生产经营年度申报接口失败！", u"[NDSBManager]"});

}  // namespace

ComPtr<INDSBManager> GetNDSBManager() { return gNDSBManager.Get(); }

void InitNDSBUnit() { AddServiceUnit<INDSBManager, TNDSBManager>(); }

TNDSBManager::TNDSBManager() {
  // The annual service's callers find a caught exception under the operation's name.
  FCaughtEntry = TCaughtEntry::LogLine;
  NewNDSBQYItem(FNDSBQYItem.put());
  NewNDSBTZZItems(FNDSBTZZItems.put());
  FSLXXManager = NewObject<TSLXXManager>();
  FYJXXManager = NewObject<TYJXXManager>();
}

void TNDSBManager::NewNDSBQYItem(INDSBQYItem** out) { ComPtr<INDSBQYItem>(NewObject<TNDSBQYItem>()).copy_to(out); }

void TNDSBManager::NewNDSBTZZItem(INDSBTZZItem** out) {
  // A row needs the schedule services; when one cannot be had the reason goes to the log and
  // the caller gets nil rather than an exception in the host.
  ComPtr<INDSBTZZItem> row;
  LoggedCall("TNDSBManager.NewNDSBTZZItem", [&] { row = NewObject<TNDSBTZZItem>(); });
  row.copy_to(out);
}

void TNDSBManager::NewNDSBTZZItems(INDSBTZZItems** out) {
  ComPtr<INDSBTZZItems>(MakeObject<TNDSBTZZItems>()).copy_to(out);
}

int32_t TNDSBManager::Init(const WideString& skssqq, const WideString& skssqz) {
  // A caught exception is logged only: the host reads the steps' own messages.
  return GuardedCall(
      "TNDSBManager.Init", nullptr,
      [&] {
        FErrorInfo->Clear();
        if (LoadNDSBData(skssqq, skssqz) == -1) return -1;
        if (FNDSBTZZItems->GetCount() > 0) return MatchWithHDXX(skssqq, skssqz);
        if (InitByHDXX(skssqq, skssqz) == -1) return -1;
        const int32_t saved = SaveNDSBData();
        // The save starts from an empty error information: the build's notices are given again,
        // also when it fails (a year whose investors the register does not know has no row to
        // save, and the notice is then all that tells why).
        for (const WideString& notice : FUnknownInvestors) FErrorInfo->AddHint(notice);
        return saved == -1 ? -1 : 0;
      },
      -1);
}

int32_t TNDSBManager::LoadNDSBData(const WideString& skssqq, const WideString& skssqz) {
  return GuardedCall(
      "TNDSBManager.LoadNDSBData", nullptr,
      [&] {
        FErrorInfo->Clear();
        if (skssqq.empty() || skssqz.empty()) return -1;
        if (!LoadNDSBQYItem(skssqq, skssqz, FNDSBQYItem)) return -1;
        if (!LoadNDSBTZZItems(skssqq, skssqz)) return -1;
        return 0;
      },
      -1);
}

}  // namespace tarnwick
