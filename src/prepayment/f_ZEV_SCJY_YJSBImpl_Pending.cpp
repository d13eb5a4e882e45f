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
}  // namespace tarnwick
