// The operations of the annual service that are not offered yet: each keeps its slot and
// refuses, with "该功能暂不可用：" and its own name in the error information, rather than answer
// as if it had done its work: -1, texts empty.
#include "../frame/f_CommonIntf.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

int32_t TNDSBManager::NotYetAvailable(const char* method) {
  return Guarded(method, [&] { return Fail(u"该功能暂不可用：" + ToWide(method)); });
}

int32_t TNDSBManager::CheckNDSBData() { return NotYetAvailable("TNDSBManager.CheckNDSBData"); }

int32_t TNDSBManager::CheckDataForTZZItem(INDSBTZZItem* /*item*/) {
  return NotYetAvailable("TNDSBManager.CheckDataForTZZItem");
}

int32_t TNDSBManager::ExportNDSBData(const WideString& /*fileName*/, INDSBTZZItem* /*row*/, IInterface* /*context*/) {
  return NotYetAvailable("TNDSBManager.ExportNDSBData");
}

int32_t TNDSBManager::FillZxfjkc(INDSBTZZItem* /*item*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.FillZxfjkc");
}

int32_t TNDSBManager::QueryGdrcBmd(const WideString& /*text*/, INDSBTZZItems* /*items*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.QueryGdrcBmd");
}

int32_t TNDSBManager::ReCalculateTaxForGdrcJmse(INDSBTZZItem* /*item*/) {
  return NotYetAvailable("TNDSBManager.ReCalculateTaxForGdrcJmse");
}

int32_t TNDSBManager::CheckNDSBData4Profit(WideString& formName) {
  formName.clear();
  return NotYetAvailable("TNDSBManager.CheckNDSBData4Profit");
}

int32_t TNDSBManager::ClearZxfjkc(INDSBTZZItem* /*item*/) { return NotYetAvailable("TNDSBManager.ClearZxfjkc"); }

int32_t TNDSBManager::CheckNDSBData(INDSBTZZItems* /*items*/) { return NotYetAvailable("TNDSBManager.CheckNDSBData"); }

int32_t TNDSBManager::VerifyDoubleDipping(INDSBTZZItem* /*item*/, WideString& /*text*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.VerifyDoubleDipping");
}

int32_t TNDSBManager::HintedBeforeZHSBNDSB(INDSBTZZItem* /*item*/, WideString& /*text*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.HintedBeforeZHSBNDSB");
}

int32_t TNDSBManager::FillGrylj(INDSBTZZItem* /*item*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.FillGrylj");
}

int32_t TNDSBManager::ClearGrylj(INDSBTZZItem* /*item*/) { return NotYetAvailable("TNDSBManager.ClearGrylj"); }

int32_t TNDSBManager::FillTZDK(INDSBTZZItem* /*item*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.FillTZDK");
}

int32_t TNDSBManager::ClearTZDK(INDSBTZZItem* /*item*/) { return NotYetAvailable("TNDSBManager.ClearTZDK"); }

int32_t TNDSBManager::CheckJcfykcTips(const WideString& /*skssqq*/, const WideString& /*skssqz*/,
                                      INDSBTZZItems* /*items*/, INDSBTZZItems** /*tips*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.CheckJcfykcTips");
}

int32_t TNDSBManager::DownloadSCJYAJMSX(INDSBTZZItem* /*item*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.DownloadSCJYAJMSX");
}

int32_t TNDSBManager::DownloadGZQXX(const WideString& /*skssqq*/, const WideString& /*skssqz*/,
                                    INDSBTZZItems* /*items*/, bool /*sync*/, IProgressView* /*progress*/) {
  return NotYetAvailable("TNDSBManager.DownloadGZQXX");
}

}  // namespace tarnwick
