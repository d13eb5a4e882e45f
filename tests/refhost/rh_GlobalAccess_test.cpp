/*
 * Checks that the global access object hands out its sub-services as stable single objects, that
 * its Kjywr getter can be made to raise or to answer null, and that a host offers the object by
 * creation but not by lookup. The first two tests work on a free-standing object, the last on the
 * one inside a TRefHost.
 */
#include "rh_GlobalAccess.h"

#include <gtest/gtest.h>

#include "../../src/platform/p_Exceptions.h"
#include "rh_Host.h"

namespace tarnwick::refhost {
namespace {

template <class I, class Getter>
void ExpectSameObjectEachCall(Getter get) {
  ComPtr<I> a, b;
  get(a.put());
  get(b.put());
  // A failed ASSERT leaves this helper but not the calling test, so the remaining sub-services are
  // still checked.
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  // The type of a depends on I, so the compiler needs the word template to read the angle brackets
  // as arguments.
  EXPECT_TRUE(a.template try_as<I>()) << "answers the query for its own interface";
}

TEST(GlobalAccess, EverySubServiceIsTheSameObjectOnEachCall) {
  auto ga = MakeObject<TGlobalAccess>();
  ExpectSameObjectEachCall<IDBMechanism>([&](IDBMechanism** o) { ga->GetDBMechanism(o); });
  ExpectSameObjectEachCall<IAppService>([&](IAppService** o) { ga->GetAppService(o); });
  ExpectSameObjectEachCall<IBaseFuncs>([&](IBaseFuncs** o) { ga->GetBaseFuncs(o); });
  ExpectSameObjectEachCall<IKjywrInfo>([&](IKjywrInfo** o) { ga->GetKjywrInfo(o); });
  ExpectSameObjectEachCall<IAppPaths>([&](IAppPaths** o) { ga->GetAppPaths(o); });
  ExpectSameObjectEachCall<IAppOptions>([&](IAppOptions** o) { ga->GetAppOptions(o); });
  ExpectSameObjectEachCall<IDBQuery>([&](IDBQuery** o) { ga->GetDBQuery(o); });
  ExpectSameObjectEachCall<INetManager>([&](INetManager** o) { ga->GetNetManager(o); });
}

TEST(GlobalAccess, KjywrInfoRaisesWhileSwitchedOn) {
  auto ga = MakeObject<TGlobalAccess>();
  ComPtr<IKjywrInfo> k;
  ga->SetKjywrInfoRaises(true);
  EXPECT_THROW(ga->GetKjywrInfo(k.put()), Exception);
  ga->SetKjywrInfoRaises(false);
  ga->GetKjywrInfo(k.put());
  EXPECT_TRUE(k);
  ga->SetKjywrInfo(nullptr);
  // k was filled just before, so finding it empty afterwards shows that the getter really hands
  // out null.
  ga->GetKjywrInfo(k.put());
  EXPECT_FALSE(k);
}

// The accessors of the library go find, then create, then register: the host's global access
// must be reachable by creation under its identifier text, and not be pre-registered.
TEST(GlobalAccess, HostOffersItForCreationUnderItsIdentifierText) {
  TRefHost host;
  ComPtr<IInterface> found;
  host.Factory().FindService(IGlobalAccess::IID, found.put());
  EXPECT_FALSE(found);
  ComPtr<IInterface> made;
  ASSERT_TRUE(host.Factory().CreateService(u"{5C139B2E-E55D-406F-918F-31B4A9740291}", IGlobalAccess::IID, made.put()));
  // Creation answers with the host's one instance, so settings made through host.GlobalAccess()
  // reach whoever created it.
  EXPECT_EQ(made.get(), static_cast<IGlobalAccess*>(&host.GlobalAccess()));
}

}  // namespace
}  // namespace tarnwick::refhost
