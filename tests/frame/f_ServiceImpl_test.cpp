#include "frame/f_ServiceIntf.h"
#include "host/f_GlobalAccessIntf.h"
#include "host/f_HDXXIntf.h"

#include <gtest/gtest.h>

#include "frame/f_BusinessImpl.h"
#include "platform/p_Application.h"
#include "rh_Host.h"

namespace tarnwick {
namespace {

using refhost::TLogLine;
using refhost::TRefHost;

TEST(ServiceRegistry, ParamValueTable) {
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"SERVICEDLL=C:\\a\\b.dll;X=1", "C:\\a\\b.dll"},
      {"X=1;SERVICEDLL=/opt/t/libtarnwick.so", "/opt/t/libtarnwick.so"},  // runs to the end
      {"servicedll=abc", ""},                                             // letter case matters
      {"XSERVICEDLL=a;SERVICEDLL=b", "a"},                                // found inside a longer key
      {"SERVICEDLL=;X=1", ""},
      {"SERVICEDLL= spaced ;", " spaced "},  // nothing trimmed
      {"", ""},
  };
  // A value runs from behind the first "SERVICEDLL=" up to the next semicolon or the end of the
  // text. In "XSERVICEDLL=a;SERVICEDLL=b" that first match lies inside the longer key, which gives
  // "a".
  for (const Case& c : cases) EXPECT_EQ(GetParamValue(c.text, "SERVICEDLL"), c.value) << c.text;
  // An empty name yields an empty value, although the text has an equals sign with "x" behind it.
  EXPECT_EQ(GetParamValue("=x", ""), "");
}

TEST(ServiceRegistry, ServiceDllAndFolder) {
  // Each call replaces the DLL path of the one before. The folder is the path up to and including
  // its last backslash, slash or drive colon, so "D:b.dll" gives "D:".
  RunServicesInit(u"SERVICEDLL=C:\\a\\b.dll;X=1");
  EXPECT_EQ(ServiceDll(), "C:\\a\\b.dll");
  EXPECT_EQ(ServiceDir(), "C:\\a\\");
  RunServicesInit(u"SERVICEDLL=D:b.dll");
  EXPECT_EQ(ServiceDir(), "D:");
  RunServicesInit(u"SERVICEDLL=/usr/lib/x/libt.so");
  EXPECT_EQ(ServiceDir(), "/usr/lib/x/");
}

// Each procedure appends its own number, so the vector shows both which ones ran and in what
// order.
std::vector<int> gCalls;
void ProcA() { gCalls.push_back(1); }
void ProcB() {
  // Recorded before the throw, so the list proves that the raising procedure was entered.
  gCalls.push_back(2);
  throw Exception(std::string_view("start failure"));
}
void ProcC() { gCalls.push_back(3); }

TEST(ServiceRegistry, StartAndStopListsRunGuardedInTheirOrder) {
  // This test program has no service units, so the lists are its own.
  GetInitProcs().clear();
  GetFinalProcs().clear();
  AddInitProc(&ProcA);
  AddInitProc(&ProcB);
  AddInitProc(nullptr);
  AddInitProc(&ProcA);  // already listed: ignored
  AddInitProc(&ProcC);
  EXPECT_EQ(GetInitProcs().size(), 3u);
  AddFinalProc(&ProcA);
  AddFinalProc(&ProcB);
  AddFinalProc(&ProcB);

  gCalls.clear();
  RunServicesInit(u"");
  EXPECT_EQ(gCalls, (std::vector<int>{1, 2, 3}));  // the raising one does not stop the rest
  gCalls.clear();
  RunServicesFinal();
  EXPECT_EQ(gCalls, (std::vector<int>{2, 1}));  // last added first, each once
  GetInitProcs().clear();
  GetFinalProcs().clear();
}

#define TREGSAMPLE_PROPS(P) P(WideString, NAME)
class TRegSample final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TRegSample, TBusinessObject, TREGSAMPLE_PROPS)
};
#define TREGOTHER_PROPS(P) P(Integer, N)
class TRegOther final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TRegOther, TBusinessObject, TREGOTHER_PROPS)
};

TEST(ServiceRegistry, RegisterReplaceAndUnregister) {
  TRefHost host;
  constexpr TGUID iid = GuidFromText("{11111111-2222-3333-4444-555555555555}");
  // The class list is keyed by the text form of the IID, braces included, so this name finds what
  // the ByIID calls register.
  const WideString name = u"{11111111-2222-3333-4444-555555555555}";
  WideString error;
  EXPECT_EQ(FindServiceClass(name, error), nullptr);
  EXPECT_EQ(error, name + u"服务不存在或尚未注册！");

  RegisterServiceClassByIID(iid, &TRegSample::StaticClass());
  RegisterServiceClassByIID(iid, &TRegOther::StaticClass());  // replaces, one entry
  INamedClassList* list = TRefHost::ClassList();
  // Taken after both registrations, as the base for the later checks: the empty name must leave it
  // unchanged, and the double removal must lower it by exactly one.
  const int32_t count = list->GetCount();
  EXPECT_EQ(FindServiceClass(name, error), &TRegOther::StaticClass());
  // A successful lookup clears the message left in the variable by the failed one above.
  EXPECT_EQ(error, u"");
  RegisterServiceClass(u"", &TRegSample::StaticClass());  // an empty name does nothing
  EXPECT_EQ(list->GetCount(), count);

  UnregisterServiceClassByIID(iid);
  UnregisterServiceClassByIID(iid);  // a second time is harmless
  EXPECT_EQ(FindServiceClass(name, error), nullptr);
  EXPECT_EQ(list->GetCount(), count - 1);
}

TEST(ServiceAccessors, CreateRegisterCacheThenServeFromCache) {
  TRefHost host;
  auto& f = host.Factory();
  // Resetting here makes the counts below cover the accessor calls alone.
  f.ResetCounters();
  ComPtr<IGlobalAccess> first = GetGlobalAccess();
  ASSERT_TRUE(first);
  const auto after = f.Counters();
  EXPECT_EQ(after.FindService, 1);
  EXPECT_EQ(after.CreateService, 1);
  EXPECT_EQ(after.RegisterService, 1);
  EXPECT_EQ(after.RegisterCache, 1);

  ComPtr<IGlobalAccess> second = GetGlobalAccess();
  EXPECT_EQ(second.get(), first.get());
  EXPECT_EQ(f.Counters().FindService, 1);  // no further lookup, creation or registration
  EXPECT_EQ(f.Counters().CreateService, 1);
  EXPECT_EQ(f.Counters().RegisterService, 1);
}

TEST(ServiceAccessors, FoundServiceIsQueriedNotCreated) {
  TRefHost host;
  ComPtr<IGlobalAccess> own(&host.GlobalAccess());
  // With the service registered under its IID beforehand, the accessor's lookup succeeds and the
  // creation branch is not taken.
  host.Factory().RegisterService(IGlobalAccess::IID, own.get());
  host.Factory().ResetCounters();
  EXPECT_EQ(GetGlobalAccess().get(), own.get());
  EXPECT_EQ(host.Factory().Counters().CreateService, 0);
  EXPECT_EQ(host.Factory().Counters().RegisterService, 0);
  // The cache address is registered only when the host does not know it yet.
  EXPECT_EQ(host.Factory().Counters().RegisterCache, 1);
  // Forgetting empties the cached pointer, so the next call goes to the host again. It asks a
  // second time whether the cache address is known, finds that it is, and does not register it
  // twice.
  ForgetServiceCaches();
  EXPECT_TRUE(GetGlobalAccess());
  EXPECT_EQ(host.Factory().Counters().IsCacheRegistered, 2);
  EXPECT_EQ(host.Factory().Counters().RegisterCache, 1);
}

TEST(ServiceAccessors, RefusedCreationLogsOrRaisesAsEachAccessorDoes) {
  TRefHost host;
  host.Factory().RefuseCreation(IHDXXManager::IID);
  host.Factory().RefuseCreation(IGlobalAccess::IID);
  host.Debugger().Clear();
  // This accessor reports a refused creation as a single log line and returns nil, while
  // GetGlobalAccess below raises; callers must handle the two differently.
  EXPECT_FALSE(GetHDXXManager());
  ASSERT_EQ(host.Debugger().Lines().size(), 1u);
  const TLogLine& line = host.Debugger().Lines()[0];
  EXPECT_EQ(line.kind, TLogLine::Kind::ErrorW);
  EXPECT_EQ(line.text, u"[HDXXManager]创建核定信息系统管理接口失败！");
  try {
    GetGlobalAccess();
    FAIL() << "GetGlobalAccess must raise";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"创建全局访问接口失败！");
  }
  // A forwarder whose accessor raises passes it on.
  EXPECT_THROW(GetDBMechanism(), Exception);
}

TEST(ServiceAccessors, KjywrInfoForwarderTurnsHostFailureIntoNil) {
  TRefHost host;
  EXPECT_TRUE(GetKjywrInfo());
  // The raise happens inside the host's global access, and the forwarder catches it and returns
  // nil. GetDBMechanism, by contrast, lets an exception from its accessor through.
  host.GlobalAccess().SetKjywrInfoRaises(true);
  EXPECT_FALSE(GetKjywrInfo());
}

// No TRefHost is created here, so the test relies on the hosts of other tests having gone with
// their scopes. Most accessors asked here return nil, but GetCodeDict raises.
TEST(ServiceAccessors, NoHostMeansNoFactoryAndNilServices) {
  // Without an installed host the published routine yields nil.
  EXPECT_FALSE(ServiceFactoryAvailable());
  EXPECT_FALSE(GetObjectProvider());
  EXPECT_FALSE(GetDebugger());
  EXPECT_FALSE(GetTaxNsrManager());
  EXPECT_THROW(GetCodeDict(), Exception);
}

TEST(ServiceRegistry, AppHandleAdoptionSavesThePreviousHandle) {
  const THandle original = Application().Handle();
  // The first call saves the original handle and installs 0x1111; the second saves 0x1111 in its
  // place, so only one previous handle is remembered.
  AdoptAppHandle(0x1111);
  AdoptAppHandle(0x2222);
  EXPECT_EQ(Application().Handle(), 0x2222u);
  EXPECT_EQ(SavedAppHandle(), 0x1111u);  // the handle the first call installed
  // The application object is shared by the whole test program, so the handle is put back for the
  // tests that follow.
  Application().SetHandle(original);
}

TEST(ServiceAccessors, ForeignExceptionOfTheHostIsLoggedNotRaised) {
  TRefHost host;
  // The host's creation throws something that is no exception class of ours or the library's.
  host.Factory().RegisterHostClass(GuidToString(IHDXXManager::IID), []() -> ComPtr<IInterface> { throw 42; });
  host.Debugger().Clear();
  ComPtr<IHDXXManager> svc;
  // The thrown int matches no handler for a class type and carries no message, so the logged text
  // is the accessor's tag with a fixed wording.
  EXPECT_NO_THROW(svc = GetHDXXManager());
  EXPECT_FALSE(svc);
  ASSERT_EQ(host.Debugger().Lines().size(), 1u);
  EXPECT_EQ(host.Debugger().Lines()[0].text, u"[HDXXManager]unknown exception");
}

}  // namespace
}  // namespace tarnwick
