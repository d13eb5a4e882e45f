// The library's main unit: runs the initialization of the units in their fixed order when the
// library is loaded, and their finalization in reverse when it is unloaded.
#include "../frame/f_DateTextIntf.h"
#include "../frame/f_ErrorInfoImpl.h"
#include "../frame/f_ServiceIntf.h"
#include "TarnwickUnits.h"

namespace tarnwick {
namespace {

struct TUnits {
  TUnits() {
    // The frame's fixed date and time settings are built first.
    (void)FixedFormatSettings();
    // The service units add their start and stop procedures here, in service order.
    InitTaxCommonUnit();
    InitYJSBUnit();
    InitNDSBUnit();
    InitJMXXUnit();
    InitSYJKBXUnit();
    InitSYYLBXUnit();
    InitCYQYXTZQKBGUnit();
  }
  ~TUnits() {
    ForgetServiceCaches();
    ResetErrorInfoRoutine();
    ReleaseFrameState();
  }
};

const TUnits gUnits;

}  // namespace
}  // namespace tarnwick
