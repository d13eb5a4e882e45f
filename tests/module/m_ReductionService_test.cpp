// The reductions service as the host sees it: found by its identifier text once the built
// library has started, made by the host's factory, and driven through its interface alone.
#include <gtest/gtest.h>

#include "platform/p_Guid.h"
#include "rh_CodeDict.h"
#include "rh_Host.h"
#include "schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TCodeDict;
using refhost::TLibrary;
using refhost::TRefHost;
using testing_support::ErrorEntries;
using testing_support::MadeByTheHost;
using testing_support::StartServices;

TEST(ReductionService, FoundAfterStartUpMadeByTheFactoryAndAnswering) {
  TLibrary lib;  // before the host: the host goes first
  TRefHost host;
  ComPtr<TCodeDict> dict = TCodeDict::LoadFromFile(TW_SOURCE_DIR "/tests/fixtures/codedict/codedict.json");
  host.Factory().RegisterHostService(ICodeDict::IID, static_cast<ICodeDict*>(dict.get()));
  host.TaxNsr().Add(u"N001", u"张三", u"201", u"110101199001011234", u"1001");
  const WideString name = GuidToString(IJMSXManager::IID);
  ASSERT_EQ(name, u"{51D4702A-CC47-4629-98DC-89D2EEC54832}");

  WideString error;
  EXPECT_EQ(lib.GetServiceClass(name, error), nullptr) << "not before start-up";
  StartServices(lib);
  TClass cls = lib.GetServiceClass(name, error);
  ASSERT_NE(cls, nullptr) << ToAnsi(error);
  EXPECT_EQ(cls->ClassName(), u"TJMSXManager");
  {
    ComPtr<IJMSXManager> svc = MadeByTheHost<IJMSXManager>(host);
    ASSERT_TRUE(svc);

    // Reduction rows: saved and read back through the interface.
    ComPtr<IJMSXItems> rows;
    svc->NewJMSXItems(rows.put());
    ComPtr<IJMSXItem> row;
    svc->NewJMSXItem(row.put());
    row->SetNSRID(u"N001");
    row->SetBBLB(1);
    row->SetSKSSQQ(u"2024-01-01");
    row->SetSKSSQZ(u"2024-12-31");
    row->SetJMSXDM(u"SXA031901222");
    row->SetJMXZDM(u"0005049901");
    row->SetJMSE(Currency::FromRaw(14250 * 10000));
    rows->Add(row.get());
    ASSERT_EQ(svc->SaveJMSX(rows.get()), 0);
    ComPtr<IJMSXItems> loaded;
    ASSERT_EQ(svc->LoadJMSXItems(u"2024-01-01", u"2024-12-31", 1, loaded.put()), 0);
    ASSERT_EQ(loaded->GetCount(), 1);
    ComPtr<IJMSXItem> back;
    loaded->FindByJMSXDMAndJMXZDM(u"sxa031901222", u"0005049901", back.put());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetJMSE(), Currency::FromInt(14250));
    EXPECT_EQ(loaded->SumJMSE(), Currency::FromInt(14250));

    // The treaty item reaches the host's register and dictionary from inside the library.
    ComPtr<ISSXDItem> treaty;
    ASSERT_EQ(svc->LoadSSXDItem(u"N001", u"2024-01-01", u"2024-12-31", 1, treaty.put()), 0);
    treaty->SetNSRID(u"N001");
    treaty->SetSKSSQQ(u"2024-01-01");
    treaty->SetSKSSQZ(u"2024-12-31");
    treaty->SetBBLB(1);
    treaty->SetSSXDDM(u"0702");
    treaty->SetJMG_MC(u"D'Arcy");
    ASSERT_EQ(svc->SaveSSXD(treaty.get()), 0);
    ComPtr<ISSXDItem> stored;
    ASSERT_EQ(svc->LoadSSXDItem(u"N001", u"2024-01-01", u"2024-12-31", 1, stored.put()), 0);
    WideString text;
    stored->GetJMG_MC(text);
    EXPECT_EQ(text, u"D'Arcy");
    stored->GetSSXDMCJTK(text);
    EXPECT_EQ(text, u"中华人民共和国政府和新加坡共和国政府关于对所得避免双重征税和防止偷漏税的协定 第七条");

    EXPECT_TRUE(ErrorEntries(*svc).empty());
  }
  lib.ServicesFinal();
  EXPECT_EQ(lib.GetServiceClass(name, error), nullptr) << "gone after shut-down";
}

}  // namespace
}  // namespace tarnwick
