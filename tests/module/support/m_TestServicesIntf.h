// A service that only the test plug-in carries: the library's frame with one extra unit, so
// that the tests can drive a registered business class through the five exports alone.
#pragma once

#include "frame/f_BusinessIntf.h"

namespace tarnwick::testplugin {

struct ITestService : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{3B0E9C71-6D2A-4F5E-8A47-0C5D9E2B7A11}");
  using Parent = IBusinessObject;

  // Answers the identifier text of the service it is.
  virtual void Describe(WideString& out) = 0;
};

inline constexpr const char16_t* kTestServiceName = u"{3B0E9C71-6D2A-4F5E-8A47-0C5D9E2B7A11}";

}  // namespace tarnwick::testplugin
