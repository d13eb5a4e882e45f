/*
 * Creates the host's services in the constructor, the database first because the shared query is
 * made from it.
 */
#include "rh_GlobalAccess.h"

#include "../src/platform/p_Exceptions.h"
#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_NetManager.h"

namespace tarnwick::refhost {
// SetDBMechanism later replaces db_ alone; the query made here stays until SetDBQuery.
TGlobalAccess::TGlobalAccess()
    : db_(TDatabase::OpenTemp()),
      appService_(MakeObject<TAppService>()),
      baseFuncs_(MakeObject<TBaseFuncs>()),
      kjywr_(MakeObject<TKjywrInfo>()),
      appPaths_(MakeObject<TAppPaths>()),
      appOptions_(MakeObject<TAppOptions>()),
      net_(MakeObject<TScriptedNetManager>()) {
  // The shared query runs on the same connection as every other statement.
  db_->CreateQuery(0, query_.put());
}

void TGlobalAccess::GetKjywrInfo(IKjywrInfo** out) {
  // Raises before copy_to, so *out is left untouched.
  if (kjywrRaises_) throw Exception(WideString(u"当前扣缴义务人信息不可用"));
  kjywr_.copy_to(out);
}

}  // namespace tarnwick::refhost
