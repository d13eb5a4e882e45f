#include "rh_GlobalAccess.h"

#include "../src/platform/p_Exceptions.h"
#include "rh_AppServices.h"

namespace tarnwick::refhost {
namespace {

// A service of the given interface that has no operations yet.
template <class I>
class TEmptyService final : public TInterfacedImpl<I> {
 public:
  TEmptyService() = default;
};

}  // namespace

TGlobalAccess::TGlobalAccess()
    : db_(MakeObject<TEmptyService<IDBMechanism>>()),
      appService_(MakeObject<TEmptyService<IAppService>>()),
      baseFuncs_(MakeObject<TBaseFuncs>()),
      kjywr_(MakeObject<TKjywrInfo>()),
      appPaths_(MakeObject<TEmptyService<IAppPaths>>()),
      appOptions_(MakeObject<TAppOptions>()),
      query_(MakeObject<TEmptyService<IDBQuery>>()),
      net_(MakeObject<TEmptyService<INetManager>>()) {}

void TGlobalAccess::GetKjywrInfo(IKjywrInfo** out) {
  if (kjywrRaises_) throw Exception(WideString(u"当前扣缴义务人信息不可用"));
  kjywr_.copy_to(out);
}

}  // namespace tarnwick::refhost
