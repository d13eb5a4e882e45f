// The equity-investment report service as the desktop client reaches it: the built library
// loaded inside the reference host, started through its exports, the class found by the text
// of its identifier, made by its virtual constructor and called through its interface only.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "report/f_ZEV_SCJY_CYQYXTZQKBGMgrIntf.h"
#include "rh_AppServices.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TKjywrInfo;
using refhost::TLibrary;
using refhost::TRefHost;
using refhost::TScriptedNetManager;
using testing_support::ErrorText;
using testing_support::StartServices;

// Serves as the lookup key, as the expected last name in the host's class list, and as the start
// of the message expected once the service is gone.
const WideString kReportService = u"{70455548-946C-4C9E-991B-CB766AD96DC5}";

TEST(ReportService, RegisteredLastMadeByItsConstructorAndAnsweringThroughItsInterface) {
  TLibrary lib;  // before the host: the host goes first
  TRefHost host;
  host.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(1001).get());
  ComPtr<TScriptedNetManager> net = MakeObject<TScriptedNetManager>();
  host.GlobalAccess().SetNetManager(net.get());
  // The scripted replies stand in for the server: the save below takes its serial from NR021 and
  // the query its single row from NR020. NR035 is left without a reply on purpose, so that the
  // last call fails.
  net->Script().AddReply(u"NR021", u"{\"data\":{\"qyxtzxxxh\":\"XH0001\"}}");
  net->Script().AddReply(u"NR020", u"{\"data\":[{\"qyxtzxxxh\":\"XH0001\",\"sfcyqyxtz\":\"Y\",\"cycb\":\"12.5\"}]}");
  StartServices(lib);

  // A leftover text shows that a successful lookup clears the message instead of leaving it alone.
  WideString error = u"stale";
  TClass cls = lib.GetServiceClass(kReportService, error);
  ASSERT_NE(cls, nullptr) << ToAnsi(error);
  EXPECT_EQ(error, u"");
  EXPECT_EQ(cls->ClassName(), u"TCYQYXTZQKBGManager");
  INamedClassList* list = TRefHost::ClassList();
  // Without entries the index below would be -1, so the test stops here on an empty list.
  ASSERT_GT(list->GetCount(), 0);
  WideString last;
  list->GetName(list->GetCount() - 1, last);
  EXPECT_EQ(last, kReportService) << "the last service registered";

  {
    // All interfaces obtained from the service live inside this block, so they are released before
    // ServicesFinal shuts the library down.
    ASSERT_NE(cls->AsBusinessClass(), nullptr);
    ComPtr<IBusinessObject> made = cls->AsBusinessClass()->Create();
    ComPtr<ICYQYXTZQKBGManager> mgr = made.try_as<ICYQYXTZQKBGManager>();
    ASSERT_TRUE(mgr);
    ComPtr<IErrorInfo> errors;
    mgr->GetErrorInfo(errors.put());
    ASSERT_TRUE(errors);

    ComPtr<ICYQYXTZQKBGItem> item;
    mgr->NewCYQYXTZQKBGItem(item.put());
    ASSERT_TRUE(item);
    item->SetSFCYQYXTZ(u"Y");
    item->SetBTZDWMC(u"丁公司");
    item->SetCYBL(0.5);
    ASSERT_EQ(mgr->SaveQyxtzxx(item.get(), nullptr), 0) << ToAnsi(ErrorText(errors.get()));
    // The serial was never set on the item; the save has to write the one from the reply back into
    // it.
    WideString serial;
    item->GetQYXTZXXXH(serial);
    EXPECT_EQ(serial, u"XH0001");

    ComPtr<ICYQYXTZQKBGQueryCondition> condition;
    mgr->NewCYQYXTZQKBGQueryCondition(condition.put());
    condition->SetBGRQQ(u"2024-01-01");
    condition->SetBGRQZ(u"2024-12-31");
    // The query hands its list out through a plain pointer, and attach takes over that reference,
    // so nothing here releases it by hand.
    ICYQYXTZQKBGItems* raw = nullptr;
    ASSERT_EQ(mgr->QueryQyxtzxx(&raw, condition.get(), nullptr), 0) << ToAnsi(ErrorText(errors.get()));
    ComPtr<ICYQYXTZQKBGItems> items;
    items.attach(raw);
    ASSERT_EQ(items->GetCount(), 1);
    ComPtr<ICYQYXTZQKBGItem> found;
    items->GetItem(0, found.put());
    // Amounts count ten-thousandths, so the reply's 12.5 becomes 125000.
    EXPECT_EQ(found->GetCYCB(), Currency::FromRaw(125000));
    EXPECT_EQ(net->Requests().back().Body, u"{\"bgrqq\":\"2024-01-01\",\"bgrqz\":\"2024-12-31\"}");

    // Starts as true so that the failed call is seen to reset it.
    bool holds = true;
    EXPECT_EQ(mgr->QuerySFCYQYXTZ(holds, nullptr), -1) << "no reply recorded for NR035";
    EXPECT_FALSE(holds);
    EXPECT_NE(ErrorText(errors.get()), u"");
  }

  lib.ServicesFinal();
  EXPECT_EQ(lib.GetServiceClass(kReportService, error), nullptr);
  EXPECT_EQ(error, kReportService + u"服务不存在或尚未注册！");
}

// The host program built beside the library lists the service among those it registered.
TEST(ReportService, ListedByTheHostProgram) {
  std::string program = TW_LIBRARY_PATH;
  // Swaps the library's file name for the program's. In a path without a slash rfind gives npos,
  // which wraps to 0 when 1 is added, leaving the bare program name.
  program = program.substr(0, program.rfind('/') + 1) + "tarnwick-host";
  // The single quotes keep a path with spaces in one piece for the shell. Error output is dropped
  // so that only the listing is searched, and pclose runs when the pipe goes out of scope.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("'" + program + "' services 2>/dev/null").c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string listed;
  // A line longer than the buffer arrives in several pieces, which the appending joins again.
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get())) listed += line;
  EXPECT_NE(listed.find("  {70455548-946C-4C9E-991B-CB766AD96DC5}  TCYQYXTZQKBGManager\n"), std::string::npos)
      << listed;
}

}  // namespace
}  // namespace tarnwick
