// The host's global access: the door to the application services, the database and the
// network manager. The services behind it start empty and are replaced as the host grows;
// each getter hands out the same object on every call (the database connection must be one).
// The database is a temporary one made when it is first asked for, unless one was set before:
// a host that brings its own database leaves no temporary file behind.
#pragma once

#include "../src/host/f_DBIntf.h"
#include "../src/host/f_GlobalAccessIntf.h"
#include "../src/host/f_NetMgrIntf.h"

namespace tarnwick::refhost {

class TGlobalAccess : public TInterfacedImpl<IGlobalAccess> {
 public:
  // Every sub-service starts as an empty counted object of its interface.
  TGlobalAccess();

  // Test switch: GetKjywrInfo raises a tarnwick::Exception while set.
  void SetKjywrInfoRaises(bool raises) { kjywrRaises_ = raises; }

  // Replacements for the sub-services; nil makes the getter answer nil.
  void SetDBMechanism(IDBMechanism* s) {
    db_ = s;
    dbSet_ = true;
  }
  void SetAppService(IAppService* s) { appService_ = s; }
  void SetBaseFuncs(IBaseFuncs* s) { baseFuncs_ = s; }
  void SetKjywrInfo(IKjywrInfo* s) { kjywr_ = s; }
  void SetAppPaths(IAppPaths* s) { appPaths_ = s; }
  void SetAppOptions(IAppOptions* s) { appOptions_ = s; }
  void SetDBQuery(IDBQuery* s) {
    query_ = s;
    querySet_ = true;
  }
  void SetNetManager(INetManager* s) { net_ = s; }

  // IGlobalAccess
  void GetDBMechanism(IDBMechanism** out) override;
  void GetAppService(IAppService** out) override { appService_.copy_to(out); }
  void GetBaseFuncs(IBaseFuncs** out) override { baseFuncs_.copy_to(out); }
  void GetKjywrInfo(IKjywrInfo** out) override;
  void GetAppPaths(IAppPaths** out) override { appPaths_.copy_to(out); }
  void GetAppOptions(IAppOptions** out) override { appOptions_.copy_to(out); }
  void GetDBQuery(IDBQuery** out) override;
  void GetNetManager(INetManager** out) override { net_.copy_to(out); }

 private:
  bool kjywrRaises_ = false;
  bool dbSet_ = false;     // SetDBMechanism was called: no temporary database
  bool querySet_ = false;  // SetDBQuery was called: the query is not made from the database
  ComPtr<IDBMechanism> db_;
  ComPtr<IAppService> appService_;
  ComPtr<IBaseFuncs> baseFuncs_;
  ComPtr<IKjywrInfo> kjywr_;
  ComPtr<IAppPaths> appPaths_;
  ComPtr<IAppOptions> appOptions_;
  ComPtr<IDBQuery> query_;
  ComPtr<INetManager> net_;
};

}  // namespace tarnwick::refhost
