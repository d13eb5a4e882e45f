// The operations of the annual service that are not offered yet: each keeps its slot and
// refuses, with "该功能暂不可用：" and its own name in the error information, rather than answer
// as if it had done its work: -1, texts empty.
#include "../frame/f_CommonIntf.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

int32_t TNDSBManager::NotYetAvailable(const char* method) {
  return Guarded(method, [&] { return Fail(u"该功能暂不可用：" + ToWide(method)); });
}

int32_t TNDSBManager::CheckCanRunGZForTZZItem(INDSBTZZItem* /*item*/) {
  return NotYetAvailable("TNDSBManager.CheckCanRunGZForTZZItem");
}

int32_t TNDSBManager::RunGZ(INDSBTZZItems* /*items*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.RunGZ");
}

int32_t TNDSBManager::CheckCanRollBackGZForTZZItem(INDSBTZZItem* /*item*/) {
  return NotYetAvailable("TNDSBManager.CheckCanRollBackGZForTZZItem");
}

int32_t TNDSBManager::RollBackGZ(INDSBTZZItems* /*items*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.RollBackGZ");
}

int32_t TNDSBManager::MatchWithHDXX(const WideString& /*skssqq*/, const WideString& /*skssqz*/) {
  return NotYetAvailable("TNDSBManager.MatchWithHDXX");
}

int32_t TNDSBManager::InitByHDXX(const WideString& /*skssqq*/, const WideString& /*skssqz*/) {
  return NotYetAvailable("TNDSBManager.InitByHDXX");
}

}  // namespace tarnwick
