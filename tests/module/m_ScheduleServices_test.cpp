// The schedule services as the desktop client reaches them: the built library loaded inside the
// reference host, started through its exports, each service class found by the text of its
// identifier, made by the host's factory and called through its interface only.
#include <gtest/gtest.h>

#include <vector>

#include "rh_AppServices.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "schedules/f_ZEV_SCJY_SYJKBXIntf.h"
#include "schedules/f_ZEV_SCJY_SYYLBXIntf.h"
#include "schedules/f_ZEV_SCJY_TaxCommonIntf.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TKjywrInfo;
using refhost::TLibrary;
using refhost::TRefHost;
using refhost::TScriptedNetManager;
using testing_support::ErrorText;
using testing_support::IndexInClassList;
using testing_support::MadeByTheHost;
using testing_support::StartServices;

// Looks up the three services by identifier, then drives each in a block of its own, so that its
// interfaces are released before the next one is made and before the library shuts down.
TEST(ScheduleServices, FoundByTheirIdentifiersMadeByTheHostAndAnsweringThroughTheirInterfaces) {
  TLibrary lib;  // before the host: the host goes first
  TRefHost host;
  host.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(1001).get());
  ComPtr<TScriptedNetManager> net = MakeObject<TScriptedNetManager>();
  host.GlobalAccess().SetNetManager(net.get());
  // Answers the customs export query at the end of the first block; the other calls in this test
  // need no scripted reply.
  net->Script().AddReply(u"NR036", u"{\"data\":{\"ckbgdExist\":\"Y\"}}");
  StartServices(lib);

  // The rows stand in the expected order of registration, because the position check below
  // compares neighbours. The same table is walked again after shut-down.
  const struct {
    TGUID iid;
    const char16_t* className;
  } services[] = {
      {ISRXXManager::IID, u"TSRXXManager"},
      {ISYJKBXManager::IID, u"TSYJKBXManager"},
      {ISYYLBXManager::IID, u"TSYYLBXManager"},
  };
  // Filled in table order, so positions[0] belongs to the first row of the table.
  std::vector<int32_t> positions;
  for (const auto& s : services) {
    WideString error = u"stale";
    TClass cls = lib.GetServiceClass(GuidToString(s.iid), error);
    ASSERT_NE(cls, nullptr) << ToAnsi(error);
    EXPECT_EQ(error, u"");
    EXPECT_EQ(cls->ClassName(), s.className);
    positions.push_back(IndexInClassList(s.iid));
  }
  EXPECT_TRUE(positions[0] < positions[1] && positions[1] < positions[2]) << "registered in service order";

  {
    // The income attachments: a row made by the service, saved and loaded back, and the
    // customs export query.
    ComPtr<ISRXXManager> srxx = MadeByTheHost<ISRXXManager>(host);
    ASSERT_TRUE(srxx);
    ComPtr<ISRMSSXItems> rows;
    srxx->NewSRMSSXItems(rows.put());
    ComPtr<ISRMSSXItem> row;
    srxx->NewSRMSSXItem(row.put());
    // The apostrophe is also the quote mark of an SQL literal, so this code shows whether a save
    // copes with it.
    row->SetMSSXDM(u"SXA'031");
    row->SetMSXZDM(u"0001");
    row->SetJMSE(Currency::FromInt(88));
    WideString msg;
    EXPECT_EQ(row->Verify(nullptr, msg), 0) << ToAnsi(msg);
    rows->Add(row.get());
    // The period and the 2 are passed as arguments; the row itself has none of them set yet. The
    // 1001 expected after loading comes from the KjywrInfo given to the host above.
    ASSERT_EQ(srxx->SaveMSSXYList(u"2024-01-01", u"2024-12-31", 2, rows.get(), nullptr), 0);
    ComPtr<ISRMSSXItems> back;
    ASSERT_EQ(srxx->LoadMSSXList(u"2024-01-01", u"2024-12-31", 2, back.put(), nullptr), 0);
    ASSERT_EQ(back->GetCount(), 1);
    ComPtr<ISRMSSXItem> loaded;
    back->GetItem(0, loaded.put());
    EXPECT_EQ(loaded->GetKJYWRID(), 1001) << "stored under the saved key";
    EXPECT_EQ(loaded->GetBBLB(), 2);
    // Gives the row in memory the key its stored copy carries, so that Equals compares two
    // complete rows.
    row->SetKJYWRID(1001);
    row->SetSKSSQQ(u"2024-01-01");
    row->SetSKSSQZ(u"2024-12-31");
    row->SetBBLB(2);
    EXPECT_TRUE(rows->Equals(back.get()));
    // Starts as false, so the true expected below has to come from the Y in the NR036 reply.
    bool has = false;
    EXPECT_EQ(srxx->HasHGCKSR(u"2024-01-01", u"2024-12-31", 2, has, nullptr), 0);
    EXPECT_TRUE(has);
    // The whole body is compared as text, so the order of the fields counts too. The 2 passed as
    // the third argument does not appear in it as a field of its own.
    EXPECT_EQ(net->Requests().back().Body,
              u"{\"skssqq\":\"2024-01-01\",\"skssqz\":\"2024-12-31\",\"ywlxDm\":\"A061001032\"}");
  }
  {
    ComPtr<ISYJKBXManager> health = MadeByTheHost<ISYJKBXManager>(host);
    ASSERT_TRUE(health);
    ComPtr<ISYJKBXItems> rows;
    health->NewSYJKBXItems(rows.put());
    ComPtr<ISYJKBXItem> row;
    health->NewSYJKBXItem(row.put());
    // SaveSYJKBX takes nothing but the list, so the taxpayer, the period and the BBLB used by the
    // load and the delete below must be set on the row first.
    row->SetNSRID(u"N1");
    row->SetBBLB(1);
    row->SetSKSSQQ(u"2024-01-01");
    row->SetSKSSQZ(u"2024-06-30");
    row->SetSYSBM(u"SY001");
    row->SetJZBQKCJE(Currency::FromInt(200));
    rows->Add(row.get());
    EXPECT_EQ(rows->SumJZBQKCJE(), Currency::FromInt(200));
    ASSERT_EQ(health->SaveSYJKBX(rows.get()), 0);
    ComPtr<ISYJKBXItems> back;
    ASSERT_EQ(health->LoadSYJKBXItems(u"2024-01-01", u"2024-06-30", 1, back.put()), 0);
    EXPECT_EQ(back->GetCount(), 1);
    ASSERT_EQ(health->DeleteSYJKBX(u"2024-01-01", u"2024-06-30", 1, u"N1"), 0);
    // Loading a period with no rows left still succeeds with 0 and answers an empty list; it is
    // not reported as an error.
    ASSERT_EQ(health->LoadSYJKBXItems(u"2024-01-01", u"2024-06-30", 1, back.put()), 0);
    EXPECT_EQ(back->GetCount(), 0);
  }
  {
    ComPtr<ISYYLBXManager> pension = MadeByTheHost<ISYYLBXManager>(host);
    ASSERT_TRUE(pension);
    ComPtr<ISYYLBXItems> rows;
    pension->NewSYYLBXItems(rows.put());
    ComPtr<ISYYLBXItem> row;
    pension->NewSYYLBXItem(row.put());
    row->SetSYYLZHBH(u"ZH001");
    row->SetBSJYM(u"0123");
    row->SetSBKCYF_Q(u"202401");
    row->SetSBKCYF_Z(u"202406");
    row->SetNDBF(Currency::FromInt(5000));
    row->SetYDBF(Currency::FromInt(400));
    // 3000 lies exactly on the ceiling named in the message below, and the first check accepts it:
    // the limit itself is allowed.
    row->SetBQKCJE(Currency::FromInt(3000));
    row->SetBBLB(1);
    rows->Add(row.get());
    EXPECT_EQ(pension->CheckSYYLBX(u"2024-01-01", u"2024-06-30", Currency::FromInt(100000), Currency::FromInt(50),
                                   rows.get()),
              0);
    // The raw value 30000100 is 3000.01, one cent above the ceiling. The list holds this same row
    // rather than a copy, so the second check sees the new amount without another Add.
    row->SetBQKCJE(Currency::FromRaw(30000100));
    EXPECT_EQ(pension->CheckSYYLBX(u"2024-01-01", u"2024-06-30", Currency::FromInt(100000), Currency::FromInt(50),
                                   rows.get()),
              -1);
    ComPtr<IErrorInfo> errors;
    // The check returns only -1; the reason is read from the service's error list, which gives the
    // ceiling with two decimals.
    pension->GetErrorInfo(errors.put());
    EXPECT_EQ(ErrorText(errors.get()), u"税延养老保险扣除上限为3000.00，您填写的值已超上限，请注意。");
  }

  lib.ServicesFinal();
  // The message is built from the identifier asked for, so each row of the table expects its own
  // text.
  for (const auto& s : services) {
    WideString error;
    EXPECT_EQ(lib.GetServiceClass(GuidToString(s.iid), error), nullptr);
    EXPECT_EQ(error, GuidToString(s.iid) + u"服务不存在或尚未注册！");
  }
}

}  // namespace
}  // namespace tarnwick
