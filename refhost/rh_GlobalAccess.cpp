/*
 * Builds the default services up front but delays the connection and the shared query until they
 * are first asked for, the query taking its connection through the database getter.
 */
#include "rh_GlobalAccess.h"

#include "../src/platform/p_Exceptions.h"
#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_NetManager.h"

namespace tarnwick::refhost {
TGlobalAccess::TGlobalAccess()
    : appService_(MakeObject<TAppService>()),
      baseFuncs_(MakeObject<TBaseFuncs>()),
      kjywr_(MakeObject<TKjywrInfo>()),
      appPaths_(MakeObject<TAppPaths>()),
      appOptions_(MakeObject<TAppOptions>()),
      net_(MakeObject<TScriptedNetManager>()) {}

void TGlobalAccess::GetDBMechanism(IDBMechanism** out) {
  // The flag tells a nil given through the setter from a connection not yet made; if opening
  // throws, it stays false and the next call tries again.
  if (!db_ && !dbSet_) {
    db_ = TDatabase::OpenTemp();
    dbSet_ = true;
  }
  db_.copy_to(out);
}

void TGlobalAccess::GetDBQuery(IDBQuery** out) {
  if (!query_ && !querySet_) {
    // The shared query runs on the same connection as every other statement.
    ComPtr<IDBMechanism> db;
    GetDBMechanism(db.put());
    if (db) db->CreateQuery(0, query_.put());
    querySet_ = true;
  }
  query_.copy_to(out);
}

void TGlobalAccess::GetKjywrInfo(IKjywrInfo** out) {
  if (kjywrRaises_) throw Exception(WideString(u"当前扣缴义务人信息不可用"));
  kjywr_.copy_to(out);
}

}  // namespace tarnwick::refhost
