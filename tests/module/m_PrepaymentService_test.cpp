// The prepayment service as the desktop client reaches it: the built library loaded inside the
// reference host and started through its exports, the service class found by the text of its
// identifier, the service made by the host's factory, and a saved period loaded through the
// interface only.
#include <gtest/gtest.h>

#include "prepayment/f_ZEV_SCJY_YJSBIntf.h"
#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TDatabase;
using refhost::TKjywrInfo;
using refhost::TLibrary;
using refhost::TRefHost;
using testing_support::ErrorText;
using testing_support::IndexInClassList;
using testing_support::MadeByTheHost;
using testing_support::StartServices;

TEST(PrepaymentService, FoundByItsIdentifierTextMadeByTheHostAndLoadingAPeriod) {
  TLibrary lib;  // before the host: the host goes first
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  TRefHost host;
  host.GlobalAccess().SetDBMechanism(db.get());
  host.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(1001).get());
  // Rows as the saver writes them: every column has a value.
  db->Execute(
      "INSERT INTO ZEV_SCJY_YJSB_QYXX (KJYWRID, SKSSQQ, SKSSQZ, QYLX, NSQXDM, JSBS, SBFS, SRZE, CBFYZE, LRZE, YQNDKS, "
      "YSSDL, YYNSSDE, BTZDWJYSD, CSBZ, ZYCKSR, WTCKSR, CKDLFSR, QYXTZCZSY, MSSR, DDJSSR) "
      "VALUES (1001, '2024-01-01', '2024-03-31', 0, '08', 1, 3, 120000.5, 0, 0, 0, 0.1, 0, 0, '', 0, 0, 0, 0, 0, 0);"
      "INSERT INTO ZEV_SCJY_YJSB_TZZXX (KJYWRID, NSRID, SKSSQQ, SKSSQZ, SNYYNSSDE, FPBL, YNSSDE, YNSE, SL, SSKCS, "
      "JMSE, YYJSE, SJYJ, SJYuJ, TZZJCFY, SYJKBX, SYYLBX, JBYLAOBXF, JBYLBXF, SYBXF, ZFGJJ, QTKC, YBTSE, ZYKCDGRJZZC, "
      "HXZGYJSE, XZFJJCFY) "
      "VALUES (1001, 'N1', '2024-01-01', '2024-03-31', 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
      "0);"
      "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) "
      "VALUES (1001, 'N1', '2024-01-01', '2024-03-31', 1, 0, 4);"
      "INSERT INTO ZEV_SCJY_JMSXB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, JMSXDM, JMXZDM, JMSE) "
      "VALUES (1001, 'N1', '2024-01-01', '2024-03-31', 1, 'SXA', '0001', 25);");
  StartServices(lib);

  WideString error = u"stale";
  TClass cls = lib.GetServiceClass(u"{76BEAE87-EC7B-4A58-A8CA-C168C2B8779B}", error);
  ASSERT_NE(cls, nullptr) << ToAnsi(error);
  EXPECT_EQ(error, u"");
  EXPECT_EQ(cls->ClassName(), u"TYJSBManager");
  const int32_t yjsb = IndexInClassList(IYJSBManager::IID);
  const int32_t srxx = IndexInClassList(GuidFromText("{206966DE-080C-42AB-8518-2233A3E8B4FF}"));
  const int32_t jmsx = IndexInClassList(GuidFromText("{51D4702A-CC47-4629-98DC-89D2EEC54832}"));
  EXPECT_TRUE(srxx < yjsb && yjsb < jmsx) << "registered second, after the income attachments";

  {
    ComPtr<IYJSBManager> mgr = MadeByTheHost<IYJSBManager>(host);
    ASSERT_TRUE(mgr);
    ComPtr<IErrorInfo> errors;
    mgr->GetErrorInfo(errors.put());
    ASSERT_EQ(mgr->Init(u"2024-01-01", u"2024-03-31"), 0) << ToAnsi(ErrorText(errors.get()));
    ComPtr<IYJSBQYItem> qy;
    mgr->GetYJSBQYItem(qy.put());
    EXPECT_EQ(qy->GetSBFS(), 3);
    EXPECT_EQ(qy->GetSRZE(), Currency::FromRaw(1200005000));
    ComPtr<IYJSBTZZItems> investors;
    mgr->GetYJSBTZZItems(investors.put());
    ASSERT_EQ(investors->GetCount(), 1);
    ComPtr<IYJSBTZZItem> n1;
    investors->FindByNSRID(u"N1", n1.put());
    ASSERT_TRUE(n1);
    EXPECT_EQ(n1->GetFPBL(), Currency::FromInt(60));
    EXPECT_TRUE(n1->SBLock()) << "declared";
    ComPtr<IJMSXItems> reductions;
    n1->GetJMSXItems(reductions.put());
    EXPECT_EQ(reductions->SumJMSE(), Currency::FromInt(25));
  }

  lib.ServicesFinal();
  EXPECT_EQ(lib.GetServiceClass(GuidToString(IYJSBManager::IID), error), nullptr);
  EXPECT_EQ(error, GuidToString(IYJSBManager::IID) + u"服务不存在或尚未注册！");
}

}  // namespace
}  // namespace tarnwick
