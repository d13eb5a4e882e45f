// The test plug-in's extra unit: registers TTestService at start-up like any service unit.
#include "frame/f_BusinessImpl.h"
#include "frame/f_ServiceIntf.h"
#include "m_TestServicesIntf.h"

namespace tarnwick::testplugin {
namespace {

#define TTESTDETAIL_PROPS(P) \
  P(WideString, XM)          \
  P(Currency, JE)

class TTestDetail final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TTestDetail, TBusinessObject, TTESTDETAIL_PROPS)
};

#define TTESTSERVICE_PROPS(P) \
  P(Integer, KJYWRID)         \
  P(WideString, NSRID)        \
  P(Currency, NDBF)           \
  P(Intf, DETAIL, IBusinessObject)

class TTestService final : public TBusinessImpl<ITestService> {
  TW_PUBLISHED_PLAIN(TTestService, TBusinessImpl<ITestService>, TTESTSERVICE_PROPS)
 public:
  // DETAIL is filled on construction so that a dotted name such as DETAIL.XM or DETAIL.JE has an
  // object behind it as soon as the service is made.
  TTestService() { DETAIL = TTestDetail::StaticClass().Create(); }
  void Describe(WideString& out) override { out = kTestServiceName; }
};

void RegisterTestService() { RegisterServiceClassByIID(ITestService::IID, &TTestService::StaticClass()); }
void UnregisterTestService() { UnregisterServiceClassByIID(ITestService::IID); }

// Loading the module runs this initialiser, which just queues the two procedures. The class is
// registered when the init procedures run, so a lookup before start-up finds nothing.
const bool gRegistered = [] {
  AddInitProc(&RegisterTestService);
  AddFinalProc(&UnregisterTestService);
  return true;
}();

}  // namespace
}  // namespace tarnwick::testplugin
