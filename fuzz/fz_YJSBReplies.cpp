// The reply handlers of the prepayment declaration and of the schedules it downloads, fed
// arbitrary replies (see fz_ReplySupport.h). Beside the shared checks: the declared investor is
// unchanged after every input.
#include <cstdint>
#include <string>
#include <vector>

#include "fz_ReplySupport.h"
#include "prepayment/t_YJSBWorld.h"
#include "rh_AppServices.h"
#include "schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "schedules/f_ZEV_SCJY_SYJKBXIntf.h"

using namespace tarnwick;

namespace {

const WideString kQ = u"2024-01-01", kZ = u"2024-03-31";
const WideString kName = u"欧阳明月", kIdNumber = u"110101199003077777";

using TOperation = fuzzing::TDeclarationOperation<TYJSBManager>;

// No entry sets the last field, so each operation here must return nonzero when the service
// answered and none of its answers was JSON. Byte 19 picks 19 % 10 = 9, DownloadJFQK.
const TOperation kOperations[] = {
    {"DownloadHDXX_SNYYNSSDE", {u"NR005"}, [](TYJSBManager& m) { return m.DownloadHDXX_SNYYNSSDE(kQ, kZ, nullptr); }},
    {"DownloadYJXX",
     {u"NR009"},
     [](TYJSBManager& m) { return m.DownloadYJXX(kQ, kZ, m.FYJSBTZZItems.get(), nullptr); }},
    {"QueryYqjnxx",
     {u"NR016"},
     [](TYJSBManager& m) {
       ComPtr<IYQJNInfo> info;
       return m.QueryYqjnxx(kQ, kZ, info.put());
     }},
    {"QuerySfscsb",
     {u"NR017"},
     [](TYJSBManager& m) {
       ComPtr<IYQJNInfo> info;
       return m.QuerySfscsb(kQ, kZ, info.put());
     }},
    {"SaveYqjnqygm", {u"NR018"}, [](TYJSBManager& m) { return m.SaveYqjnqygm("03", "2024"); }},
    {"DownloadMBYQNDKSSX", {u"NR025"}, [](TYJSBManager& m) { return m.DownloadMBYQNDKSSX(nullptr); }},
    {"CheckZhsdJcfy",
     {u"NR027"},
     [](TYJSBManager& m) { return m.CheckZhsdJcfy(kQ, kZ, m.FYJSBTZZItems.get(), nullptr); }},
    {"DownloadGZQXX",
     {u"NR037", u"NR038"},
     [](TYJSBManager& m) { return m.DownloadGZQXX(kQ, kZ, m.FYJSBTZZItems.get(), nullptr); }},
    {"DownloadTsGTGSJMSX",
     {u"NR030"},
     [](TYJSBManager&) {
       // This schedule service comes from a global lookup, not from the manager passed in, yet the
       // checks afterwards still read the world's own network manager, log and declared row. P001
       // is the key of the first investor registered below.
       ComPtr<IJMSXManager> jmsx = GetJMSXManager();
       ComPtr<IGTGSJMSXItems> items;
       jmsx->NewGTGSJMSXItems(items.put());
       return jmsx->DownloadTsGTGSJMSX(items.get(), u"P001", kQ, kZ, 1, nullptr);
     }},
    {"DownloadJFQK",
     {u"NR032"},
     [](TYJSBManager&) {
       ComPtr<ISuperObject> data;
       // The temporary pointer from GetSYJKBXManager() lives until the end of the full expression,
       // so it holds the service throughout the call. 9001 is the last text registered for the
       // first investor, 9000 + 1.
       return GetSYJKBXManager()->DownloadJFQK(u"9001", u"2024", data.put(), nullptr);
     }},
};

struct TWorld {
  TWorld() {
    agent->Data().Djxh = u"10011001";
    w.host.GlobalAccess().SetKjywrInfo(agent.get());
    for (int n = 1; n <= 3; ++n)
      w.host.TaxNsr().Add(Nsrid(n), kName, u"201", kIdNumber, ToWide(std::to_string(9000 + n)));
  }
  static WideString Nsrid(int n) { return u"P00" + IntToWide(n); }

  // A declaration of three investors, the third declared.
  void Declaration() {
    TYJSBManager& m = *w.mgr;
    // Header fields are overwritten and rows replaced for each input, because the same manager
    // serves the whole run and an operation may have changed both.
    m.FYJSBTZZItems->Clear();
    m.FYJSBQYItem->SetSKSSQQ(kQ);
    m.FYJSBQYItem->SetSKSSQZ(kZ);
    m.FYJSBQYItem->SetSBFS(1);
    m.FYJSBQYItem->SetLRZE(Currency::FromInt(120000));
    for (int n = 1; n <= 3; ++n) {
      ComPtr<IYJSBTZZItem> row = testing_support::Held(m, &IYJSBManager::NewYJSBTZZItem);
      row->SetNSRID(Nsrid(n));
      row->SetSKSSQQ(kQ);
      row->SetSKSSQZ(kZ);
      row->SetFPBL(Currency::FromInt(30));
      row->SetSNYYNSSDE(Currency::FromInt(5));
      row->SetUPDATESTATUS(0);
      // Only the third row gets this status; Locked() finds it by position, so the loop's order
      // and the index 2 there must stay in step.
      if (n == 3) row->SetSBZT(2);
      m.FYJSBTZZItems->Add(row.get());
    }
  }
  ComPtr<IYJSBTZZItem> Locked() {
    ComPtr<IYJSBTZZItem> row;
    w.mgr->FYJSBTZZItems->GetItem(2, row.put());
    return row;
  }

  prepayment_testing::TYJSBWorld w;
  ComPtr<refhost::TKjywrInfo> agent = MakeObject<refhost::TKjywrInfo>(1001);
};

// Built on the first call and reached through a pointer that is never deleted, so no destructor of
// the world runs at exit.
TWorld& World() {
  static TWorld* world = new TWorld;  // lives for the whole run
  return *world;
}

}  // namespace

// World() is evaluated before the input is read, so even an input under two bytes builds the
// world, though it then returns 0 without running an operation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::RunDeclarationInput(World(), kOperations, {kName, kIdNumber}, data, size);
}
