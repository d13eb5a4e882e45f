#include "f_ZEV_SCJY_SYJKBXImpl.h"

#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../module/TarnwickUnits.h"

namespace tarnwick {

namespace {

TServiceAccessor<ISYJKBXManager> gSYJKBXManager({ISYJKBXManager::IID, u"创建生产经营商业健康保险接口失败！",
                                                 u"[SYJKBXManager]"});

// The columns after the key of a person's rows, in the order of the INSERT.
const TPersonRowsTable kSYJKBXTable("ZEV_SCJY_SYJKBXMXB", u"商业健康保险",
                                    {{"SYSBM"}, {"BDSXRQ"}, {"NDBF"}, {"YDBF"}, {"JZBQKCJE"}});

}  // namespace

ComPtr<ISYJKBXManager> GetSYJKBXManager() { return gSYJKBXManager.Get(); }

TSYJKBXManager::TSYJKBXManager() : FRows(kSYJKBXTable) {}

// The checks compare the codes with the open prepayment and annual declarations, and the payments
// come from a request not offered yet: until then both refuse rather than answer what they have
// not looked at.
int32_t TSYJKBXManager::CheckSYJKBX(ISYJKBXItems* /*items*/) {
  static constexpr const char* kMethod = "TSYJKBXManager.CheckSYJKBX";
  return Guarded(kMethod, [&] { return Fail(u"该功能暂不可用：" + ToWide(kMethod)); });
}

int32_t TSYJKBXManager::DownloadJFQK(const WideString& /*zrrdah*/, const WideString& /*year*/, ISuperObject** out,
                                     IProgressView* /*progress*/) {
  static constexpr const char* kMethod = "TSYJKBXManager.DownloadJFQK";
  if (out) *out = nullptr;
  return Guarded(kMethod, [&] { return Fail(u"该功能暂不可用：" + ToWide(kMethod)); });
}

void InitSYJKBXUnit() { AddServiceUnit<ISYJKBXManager, TSYJKBXManager>(); }

}  // namespace tarnwick
