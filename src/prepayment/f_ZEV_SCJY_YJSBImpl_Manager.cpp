// The prepayment service: construction, the held declaration, the factories, Init and the
// start-up of the unit.
#include "../frame/f_CommonIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../module/TarnwickUnits.h"
#include "../schedules/f_ZEV_SCJY_SLXXImpl.h"
#include "../schedules/f_ZEV_SCJY_YJXXImpl.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {

namespace {

TServiceAccessor<IYJSBManager> gYJSBManager({IYJSBManager::IID, u"创建生产经营预缴申报接口失败！", u"[YJSBManager]"});

}  // namespace

ComPtr<IYJSBManager> GetYJSBManager() { return gYJSBManager.Get(); }

void InitYJSBUnit() { AddServiceUnit<IYJSBManager, TYJSBManager>(); }

TYJSBManager::TYJSBManager() {
  NewYJSBQYItem(FYJSBQYItem.put());
  NewYJSBTZZItems(FYJSBTZZItems.put());
  FSLXXManager = NewObject<TSLXXManager>();
  FYJXXManager = NewObject<TYJXXManager>();
}

void TYJSBManager::NewYJSBQYItem(IYJSBQYItem** out) { ComPtr<IYJSBQYItem>(NewObject<TYJSBQYItem>()).copy_to(out); }

void TYJSBManager::NewYJSBTZZItem(IYJSBTZZItem** out) { ComPtr<IYJSBTZZItem>(NewObject<TYJSBTZZItem>()).copy_to(out); }

void TYJSBManager::NewYJSBTZZItems(IYJSBTZZItems** out) {
  ComPtr<IYJSBTZZItems>(MakeObject<TYJSBTZZItems>()).copy_to(out);
}

TRuleResult TYJSBManager::MissingPart(bool row, bool list) const {
  if (row && !FYJSBQYItem) return FailsWith(FYJSBQYItem.MissingText());
  if (list && !FYJSBTZZItems) return FailsWith(FYJSBTZZItems.MissingText());
  return Passes();
}

int32_t TYJSBManager::Init(const WideString& skssqq, const WideString& skssqz) {
  // A caught exception is logged only: the host reads the loaders' own messages.
  return GuardedCall(
      "TYJSBManager.Init", nullptr,
      [&] {
        FErrorInfo->Clear();
        if (skssqq.empty() || skssqz.empty()) return -1;
        if (!LoadYJSBQYItem(skssqq, skssqz, FYJSBQYItem)) return -1;
        if (!LoadYJSBTZZItems(skssqq, skssqz)) return -1;
        return 0;
      },
      -1);
}

}  // namespace tarnwick
