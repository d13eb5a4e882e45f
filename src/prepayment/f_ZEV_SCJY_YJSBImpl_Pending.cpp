// The operations of the prepayment service that are not offered yet: each keeps its slot and
// refuses, with "该功能暂不可用：" and its own name in the error information, rather than answer
// as if it had done its work. Integer results are -1, Boolean ones false, texts empty, made
// objects nil.
#include "../frame/f_CommonIntf.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {

void TYJSBManager::NotYetAvailable(const char* method) {
  TTraceScope trace(method);
  FErrorInfo->AddError(kErrBusiness, u"该功能暂不可用：" + ToWide(method));
}

int32_t TYJSBManager::DownloadHDXX_SNYYNSSDE(const WideString& /*skssqq*/, const WideString& /*skssqz*/,
                                             IProgressView* /*progress*/) {
  NotYetAvailable("TYJSBManager.DownloadHDXX_SNYYNSSDE");
  return -1;
}

int32_t TYJSBManager::DownloadYJXX(const WideString& /*skssqq*/, const WideString& /*skssqz*/, IYJSBTZZItems* /*items*/,
                                   IProgressView* /*progress*/) {
  NotYetAvailable("TYJSBManager.DownloadYJXX");
  return -1;
}

int32_t TYJSBManager::InitByHDXX(const WideString& /*skssqq*/, const WideString& /*skssqz*/) {
  NotYetAvailable("TYJSBManager.InitByHDXX");
  return -1;
}

int32_t TYJSBManager::ExportYJSBData(const WideString& /*fileName*/, IYJSBTZZItem* /*row*/, IInterface* /*context*/) {
  NotYetAvailable("TYJSBManager.ExportYJSBData");
  return -1;
}

int32_t TYJSBManager::MatchWithHDXX(const WideString& /*skssqq*/, const WideString& /*skssqz*/,
                                    IYJSBTZZItems** /*missing*/, IYJSBTZZItems** /*missingLocked*/) {
  NotYetAvailable("TYJSBManager.MatchWithHDXX");
  return -1;
}

void TYJSBManager::NewYQJNInfo(IYQJNInfo** out) {
  if (out) *out = nullptr;
  NotYetAvailable("TYJSBManager.NewYQJNInfo");
}

int32_t TYJSBManager::QueryYqjnxx(const WideString& /*skssqq*/, const WideString& /*skssqz*/, IYQJNInfo** /*info*/) {
  NotYetAvailable("TYJSBManager.QueryYqjnxx");
  return -1;
}

int32_t TYJSBManager::QuerySfscsb(const WideString& /*skssqq*/, const WideString& /*skssqz*/, IYQJNInfo** /*info*/) {
  NotYetAvailable("TYJSBManager.QuerySfscsb");
  return -1;
}

int32_t TYJSBManager::SaveYqjnqygm(const AnsiString& /*qyhxlxDm*/, const AnsiString& /*mdnd*/) {
  NotYetAvailable("TYJSBManager.SaveYqjnqygm");
  return -1;
}

int32_t TYJSBManager::DownloadMBYQNDKSSX(IProgressView* /*progress*/) {
  NotYetAvailable("TYJSBManager.DownloadMBYQNDKSSX");
  return -1;
}

int32_t TYJSBManager::CheckZhsdJcfy(const WideString& /*skssqq*/, const WideString& /*skssqz*/,
                                    IYJSBTZZItems* /*items*/, IProgressView* /*progress*/) {
  NotYetAvailable("TYJSBManager.CheckZhsdJcfy");
  return -1;
}

int32_t TYJSBManager::DownloadGZQXX(const WideString& /*skssqq*/, const WideString& /*skssqz*/,
                                    IYJSBTZZItems* /*items*/, IProgressView* /*progress*/) {
  NotYetAvailable("TYJSBManager.DownloadGZQXX");
  return -1;
}
}  // namespace tarnwick
