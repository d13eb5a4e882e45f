// The built library as the desktop client sees it: loaded with dlopen inside the reference
// host and driven through its five exports only.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>

#include "../../src/platform/p_Application.h"
#include "rh_Host.h"
#include "support/t_HostSupport.h"

namespace tarnwick::refhost {
namespace {

using testing_support::StartServices;

const WideString kNotRegistered = u"服务不存在或尚未注册！";
const WideString kYJSBManager = u"{76BEAE87-EC7B-4A58-A8CA-C168C2B8779B}";

TEST(LibraryExports, DynamicSymbolTableHoldsExactlyTheFiveExports) {
  const std::string command = std::string("nm -D --defined-only '") + TW_LIBRARY_PATH + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::set<std::string> names;
  std::string all;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get())) {
    all += line;
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) names.insert(name);
  }
  const std::set<std::string> expected{kGetServiceClassExport, kServicesFinalExport, kServicesInitExport,
                                       kSetServiceFactoryExport, kSetAppHandleExport};
  EXPECT_EQ(names, expected) << all;
}

TEST(LibraryExports, UnknownNamesGiveNilAndTheNotRegisteredMessage) {
  TLibrary lib;
  TRefHost host;
  const WideString names[] = {
      kYJSBManager,  // a service of the library itself, asked for before ServicesInit
      u"{00000000-0000-0000-0000-000000000000}",
      u"no such service",
  };
  for (const WideString& name : names) {
    WideString error = u"stale";
    EXPECT_EQ(lib.GetServiceClass(name, error), nullptr) << ToAnsi(name);
    EXPECT_EQ(error, name + kNotRegistered);
  }
  StartServices(lib);
  WideString error;
  EXPECT_EQ(lib.GetServiceClass(u"{00000000-0000-0000-0000-000000000000}", error), nullptr);
  EXPECT_EQ(error, u"{00000000-0000-0000-0000-000000000000}" + kNotRegistered);
  lib.ServicesFinal();
}

TEST(LibraryExports, StartAndStopLeaveTheClassListAsTheyFoundIt) {
  TLibrary lib;
  TRefHost host;
  INamedClassList* list = TRefHost::ClassList();
  const int32_t before = list->GetCount();
  lib.SetAppHandle(0x5150);
  StartServices(lib);
  // Every class the library registered is handed out again by its name.
  for (int32_t i = before; i < list->GetCount(); ++i) {
    WideString name, error = u"stale";
    list->GetName(i, name);
    EXPECT_EQ(lib.GetServiceClass(name, error), list->GetClass(i)) << ToAnsi(name);
    EXPECT_EQ(error, u"");
  }
  lib.ServicesFinal();
  EXPECT_EQ(list->GetCount(), before);
}

// The handle is adopted on every call; what was there before the call is what unloading gives
// back, so after two calls the library gives back the handle its first call installed.
TEST(LibraryExports, AdoptsTheHostHandleAndGivesTheSavedOneBackWhenUnloaded) {
  const struct {
    std::vector<THandle> adopted;
    THandle afterUnload;
  } cases[] = {
      {{0x1001}, 0x0A0A},
      {{0x1001, 0x2002}, 0x1001},
  };
  for (const auto& c : cases) {
    Application().SetHandle(0x0A0A);
    {
      TLibrary lib;
      for (THandle h : c.adopted) {
        lib.SetAppHandle(h);
        EXPECT_EQ(Application().Handle(), h);
      }
    }
    EXPECT_EQ(Application().Handle(), c.afterUnload) << c.adopted.size() << " call(s)";
  }
}

TEST(LibraryExports, SetServiceFactoryIsAcceptedAndIgnored) {
  TLibrary lib;
  TRefHost host;
  lib.SetServiceFactory(&host.Factory());
  lib.SetServiceFactory(nullptr);
  WideString error;
  EXPECT_EQ(lib.GetServiceClass(kYJSBManager, error), nullptr);
  EXPECT_EQ(error, kYJSBManager + kNotRegistered) << "the factory is still found through the window class";
}

// Without a host the library can reach no class list: the exports must still run, and
// GetServiceClass must answer nil with some message. Either the window class is there and the
// routine yields nil, or the library finds no window class at all.
TEST(LibraryExports, WithoutAHostEveryExportRunsAndLookupsFailWithAMessage) {
  for (bool published : {true, false}) {
    if (published) {
      TRefHost::PublishWindowClass();
    } else {
      TRefHost::WithdrawWindowClass();
    }
    ASSERT_EQ(TRefHost::Current(), nullptr);
    TLibrary lib;
    lib.SetAppHandle(0x77);
    StartServices(lib);
    WideString error;
    EXPECT_EQ(lib.GetServiceClass(kYJSBManager, error), nullptr) << published;
    EXPECT_FALSE(error.empty()) << published;
    lib.ServicesFinal();
  }
  TRefHost::PublishWindowClass();
}

// A lookup that failed for want of a host is tried again on the next call.
TEST(LibraryExports, FindsTheHostThatCameAfterAFailedLookup) {
  TRefHost::PublishWindowClass();
  TLibrary lib;
  WideString error;
  EXPECT_EQ(lib.GetServiceClass(kYJSBManager, error), nullptr);
  EXPECT_NE(error, kYJSBManager + kNotRegistered);
  TRefHost host;
  EXPECT_EQ(lib.GetServiceClass(kYJSBManager, error), nullptr);
  EXPECT_EQ(error, kYJSBManager + kNotRegistered);
  EXPECT_GT(host.Factory().Counters().Routine, 0);
}

TEST(LibraryLoader, ReportsALibraryThatCannotBeLoaded) {
  try {
    TLibrary lib("/nonexistent/libtarnwick.so");
    FAIL() << "loaded a library that does not exist";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/libtarnwick.so"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tarnwick::refhost
