// The base of the library's services (managers): the business-object base of the service's
// interface with the error information that every operation reports into.
#pragma once

#include <cstdint>
#include <utility>

#include "../host/f_ErrorInfoIntf.h"
#include "f_BoundaryIntf.h"
#include "f_BusinessImpl.h"
#include "f_ErrorInfoImpl.h"

namespace tarnwick {

// I is the service's interface, which declares GetErrorInfo. A manager derives from it and
// publishes its (usually no) properties with
//   TW_PUBLISHED(TFooManager, TManagerImpl<IFooManager>, TW_NO_PROPS)
template <class I>
class TManagerImpl : public TBusinessImpl<I> {
 public:
  TManagerImpl() : FErrorInfo(NewErrorInfo()) {}

  void GetErrorInfo(IErrorInfo** out) override { FErrorInfo.copy_to(out); }

  // The manager's error information; never nil.
  ComPtr<IErrorInfo> FErrorInfo;

 protected:
  // The boundary of an operation that reports into this manager's error information: traced,
  // a caught exception logged, added with code 1000001 (as FCaughtEntry says) and answered -1.
  template <class F>
  [[nodiscard]] int32_t Guarded(const char* method, F&& body) {
    return GuardedCall(method, FErrorInfo.get(), std::forward<F>(body), int32_t{-1}, FCaughtEntry);
  }
  // What Guarded adds for a caught exception; a service whose callers read the log line's text
  // in its entries sets LogLine in its constructor.
  TCaughtEntry FCaughtEntry = TCaughtEntry::Message;
  // An operation's business failure: the message added with code 1, answered -1.
  int32_t Fail(const WideString& message) {
    FErrorInfo->AddError(kErrBusiness, message);
    return -1;
  }
};

}  // namespace tarnwick
