/*
 * Checks how a host makes its service factory reachable: a table of routines is published through
 * a registered window class, and the table's GetFactory answers with the factory of whichever host
 * is current. Hosts nest, the innermost being current until it is destroyed. The class and its
 * table outlive the hosts unless the class is withdrawn, so the order in which hosts come and go
 * is what these tests vary.
 */
#include <gtest/gtest.h>

#include "../../src/platform/p_WindowClass.h"
#include "rh_Host.h"

namespace tarnwick::refhost {
namespace {

const TServiceFactoryRoutines* PublishedRoutines() {
  TWndClassInfo info;
  if (!GetClassInfo(0, HostWindowClassName(), info)) return nullptr;
  // The WndProc field carries the address of the routine table here, so it must be read as data
  // and not called as a window procedure.
  return static_cast<const TServiceFactoryRoutines*>(info.WndProc);
}

IServiceFactory* AsFactory(TRefHost& host) { return static_cast<IServiceFactory*>(&host.Factory()); }

// What a library that found the routine table once gets on a later call.
ComPtr<IServiceFactory> CallRoutine(const TServiceFactoryRoutines* routines) {
  ComPtr<IServiceFactory> f;
  routines->GetFactory(f.put());
  return f;
}

TEST(RefHost, OneRoutineTableAnswersWhicheverHostIsCurrent) {
  const TServiceFactoryRoutines* routines = nullptr;
  {
    TRefHost outer;
    routines = PublishedRoutines();
    ASSERT_NE(routines, nullptr);
    ASSERT_NE(routines->GetFactory, nullptr);
    EXPECT_EQ(CallRoutine(routines).get(), AsFactory(outer));
    {
      TRefHost inner;
      EXPECT_EQ(PublishedRoutines(), routines) << "the table is one per process";
      EXPECT_EQ(TRefHost::Current(), &inner);
      EXPECT_EQ(CallRoutine(routines).get(), AsFactory(inner));
      EXPECT_EQ(inner.Factory().Counters().Routine, 1);
    }
    EXPECT_EQ(CallRoutine(routines).get(), AsFactory(outer));
    // One call before the inner host existed and one after it ended. The call in between counted
    // on the inner factory alone.
    EXPECT_EQ(outer.Factory().Counters().Routine, 2);
  }
  EXPECT_EQ(TRefHost::Current(), nullptr);
  // The count runs on across hosts and tests in the process, so just its increase is compared.
  const long before = TRefHost::RoutineCalls();
  EXPECT_FALSE(CallRoutine(routines)) << "no host installed: nil";
  EXPECT_EQ(TRefHost::RoutineCalls(), before + 1);
  EXPECT_EQ(PublishedRoutines(), routines) << "the class stays registered without a host";
}

TEST(RefHost, RoutineHandsOutACountedReference) {
  TRefHost host;
  const int32_t before = host.Factory().RefCount();
  {
    ComPtr<IServiceFactory> f = CallRoutine(PublishedRoutines());
    // GetFactory adds a reference that the caller owns. The ComPtr gives it back at the end of
    // this scope, and the count must return to its old value.
    EXPECT_EQ(host.Factory().RefCount(), before + 1);
  }
  EXPECT_EQ(host.Factory().RefCount(), before);
}

TEST(RefHost, WindowClassCanBeWithdrawnAndIsPublishedAgainByTheNextHost) {
  {
    TRefHost host;
    TRefHost::WithdrawWindowClass();
    EXPECT_EQ(PublishedRoutines(), nullptr);
    TRefHost::PublishWindowClass();
    EXPECT_NE(PublishedRoutines(), nullptr);
    // Withdrawn again while the host still lives, so that the class is absent afterwards and its
    // return can come from constructing the next host alone.
    TRefHost::WithdrawWindowClass();
  }
  EXPECT_EQ(PublishedRoutines(), nullptr);
  TRefHost next;
  EXPECT_NE(PublishedRoutines(), nullptr);
}

}  // namespace
}  // namespace tarnwick::refhost
