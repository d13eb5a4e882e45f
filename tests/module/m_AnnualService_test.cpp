// The annual service as the desktop client reaches it: the built library loaded inside the
// reference host and started through its exports, the service class found by the text of its
// identifier, registered third, made by the host's factory, and a saved period opened through
// the interface only.
#include <gtest/gtest.h>

#include "annual/f_ZEV_SCJY_NDSBIntf.h"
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

TEST(AnnualService, FoundByItsIdentifierTextMadeByTheHostAndOpeningASavedPeriod) {
  TLibrary lib;  // before the host: the host goes first
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  TRefHost host;
  host.GlobalAccess().SetDBMechanism(db.get());
  host.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(1001).get());
  db->Execute(
      "INSERT INTO ZEV_SCJY_NDSB_QYXX (KJYWRID, SKSSQQ, SKSSQZ, QYLX, SRZE, NSTZHSD, CSBZ) "
      "VALUES (1001, '2023-01-01', '2023-12-31', 3, 240000.5, -1000, '');"
      "INSERT INTO ZEV_SCJY_MBYQNDKCFB (KJYWRID, SKSSQQ, SKSSQZ, MBND, NDMC, NSTZHSD, DNKSE, DNDMBKSE, BNDSDMBYQKSE, "
      "KJZYHNDMBKSE, SFKT, NDLX) VALUES (1001, '2023-01-01', '2023-12-31', '2023', '本年度', -1000, 1000, 1000, 0, "
      "1000, '1', 'Y00');"
      "INSERT INTO ZEV_SCJY_NDSB_TZZXX (KJYWRID, NSRID, SKSSQQ, SKSSQZ, FPBL, TZZJCFY) "
      "VALUES (1001, 'N1', '2023-01-01', '2023-12-31', 60, 60000);"
      "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) "
      "VALUES (1001, 'N1', '2023-01-01', '2023-12-31', 2, 0, 4);"
      "INSERT INTO ZEV_SCJY_JMSXB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, JMSXDM, JMXZDM, JMSE) "
      "VALUES (1001, 'N1', '2023-01-01', '2023-12-31', 2, 'SXA', '0001', 25);");
  StartServices(lib);

  WideString error = u"stale";
  TClass cls = lib.GetServiceClass(u"{665F69DF-E9C5-44F3-B309-DBE1B0301A60}", error);
  ASSERT_NE(cls, nullptr) << ToAnsi(error);
  EXPECT_EQ(error, u"");
  EXPECT_EQ(cls->ClassName(), u"TNDSBManager");
  const int32_t yjsb = IndexInClassList(IYJSBManager::IID);
  const int32_t ndsb = IndexInClassList(INDSBManager::IID);
  const int32_t jmsx = IndexInClassList(GuidFromText("{51D4702A-CC47-4629-98DC-89D2EEC54832}"));
  EXPECT_TRUE(yjsb < ndsb && ndsb < jmsx) << "registered third, after the prepayment service";

  {
    ComPtr<INDSBManager> mgr = MadeByTheHost<INDSBManager>(host);
    ASSERT_TRUE(mgr);
    ComPtr<IErrorInfo> errors;
    mgr->GetErrorInfo(errors.put());
    // The stored investors are loaded, then matched with the assessment information, which
    // this host does not hold for the year.
    EXPECT_EQ(mgr->Init(u"2023-01-01", u"2023-12-31"), -1);
    EXPECT_EQ(ErrorText(errors.get()), u"查询核定信息失败，失败原因【未找到所属期2023-01-01至2023-12-31的核定信息】");
    ComPtr<INDSBQYItem> qy;
    mgr->GetNDSBQYItem(qy.put());
    EXPECT_EQ(qy->GetQYLX(), 3);
    EXPECT_EQ(qy->GetSRZE(), Currency::FromRaw(2400005000));
    ComPtr<IMBYQNDKSItems> lines;
    qy->GetMBYQNDKSItems(lines.put());
    ComPtr<IMBYQNDKSItem> current;
    lines->FindCurrentYearItem(current.put());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->GetKJZYHNDMBKSE(), Currency::FromInt(1000));
    ComPtr<INDSBTZZItems> investors;
    mgr->GetNDSBTZZItems(investors.put());
    ASSERT_EQ(investors->GetCount(), 1);
    ComPtr<INDSBTZZItem> n1;
    investors->FindByNSRID(u"N1", n1.put());
    ASSERT_TRUE(n1);
    EXPECT_EQ(n1->GetFPBL(), Currency::FromInt(60));
    EXPECT_TRUE(n1->SBLock()) << "declared";
    ComPtr<IJMSXItems> reductions;
    n1->GetJMSXItems(reductions.put());
    EXPECT_EQ(reductions->SumJMSE(), Currency::FromInt(25));
  }

  lib.ServicesFinal();
  EXPECT_EQ(lib.GetServiceClass(GuidToString(INDSBManager::IID), error), nullptr);
  EXPECT_EQ(error, GuidToString(INDSBManager::IID) + u"服务不存在或尚未注册！");
}

}  // namespace
}  // namespace tarnwick
