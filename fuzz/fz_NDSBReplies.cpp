// The reply handlers of the annual declaration fed arbitrary replies (see fz_ReplySupport.h).
// Beside the shared checks: the declared investor is unchanged after every input.
#include <cstdint>
#include <string>
#include <vector>

#include "annual/t_NDSBWorld.h"
#include "fz_ReplySupport.h"
#include "rh_AppServices.h"

using namespace tarnwick;

namespace {

// Declaration() puts this period on the header and on every row, and the operations that take
// dates pass the same two, so rows and requests agree.
const WideString kQ = u"2024-01-01", kZ = u"2024-12-31";
// All three investors share this name and number, and both go to RunDeclarationInput as
// identities, so a log line holding either one aborts the run, whichever investor it came from.
const WideString kName = u"欧阳明月", kIdNumber = u"110101199003077777";

ComPtr<INDSBTZZItem> Row(TNDSBManager& m, int32_t index) {
  ComPtr<INDSBTZZItem> row;
  m.FNDSBTZZItems->GetItem(index, row.put());
  return row;
}

using TOperation = fuzzing::TDeclarationOperation<TNDSBManager>;

// The first input byte modulo the table's size picks the entry: with 11 entries, byte 13 gives 13
// % 11 = 2, FillGrylj. Adding, removing or moving an entry therefore changes what a saved input
// runs. The lambdas capture nothing, as they must to convert to the plain function pointer `run`.
const TOperation kOperations[] = {
    {"DownloadYJXX",
     {u"NR009"},
     [](TNDSBManager& m) { return m.DownloadYJXX(kQ, kZ, m.FNDSBTZZItems.get(), nullptr); },
     false},
    {"FillZxfjkc", {u"NR011"}, [](TNDSBManager& m) { return m.FillZxfjkc(Row(m, 0).get(), nullptr); }, false},
    {"FillGrylj", {u"NR023"}, [](TNDSBManager& m) { return m.FillGrylj(Row(m, 0).get(), nullptr); }, false},
    {"VerifyDoubleDipping",
     {u"NR019"},
     [](TNDSBManager& m) {
       WideString text;
       return m.VerifyDoubleDipping(Row(m, 0).get(), text, nullptr);
     },
     true},
    {"HintedBeforeZHSBNDSB",
     {},
     [](TNDSBManager& m) {
       WideString text;
       return m.HintedBeforeZHSBNDSB(Row(m, 0).get(), text, nullptr);
     },
     true},
    {"QueryGdrcBmd",
     {u"NR013"},
     [](TNDSBManager& m) { return m.QueryGdrcBmd(u"2024", m.FNDSBTZZItems.get(), nullptr); },
     false},
    {"FillTZDK", {u"NR026"}, [](TNDSBManager& m) { return m.FillTZDK(Row(m, 0).get(), nullptr); }, false},
    {"CheckJcfykcTips",
     {u"NR028"},
     [](TNDSBManager& m) {
       ComPtr<INDSBTZZItems> tips;
       return m.CheckJcfykcTips(kQ, kZ, m.FNDSBTZZItems.get(), tips.put(), nullptr);
     },
     true},
    {"DownloadSCJYAJMSX",
     {u"NR029"},
     [](TNDSBManager& m) { return m.DownloadSCJYAJMSX(Row(m, 0).get(), nullptr); },
     false},
    {"DownloadGZQXX",
     {u"NR037", u"NR038"},
     [](TNDSBManager& m) { return m.DownloadGZQXX(kQ, kZ, m.FNDSBTZZItems.get(), true, nullptr); },
     false},
    {"DownloadMBYQNDKSSX", {u"NR025"}, [](TNDSBManager& m) { return m.DownloadMBYQNDKSSX(nullptr); }, false},
};

struct TWorld {
  TWorld() {
    agent->Data().Djxh = u"10011001";
    w.host.GlobalAccess().SetKjywrInfo(agent.get());
    // The fills recalculate on the annual service the host has registered: this one.
    w.host.Factory().RegisterService(INDSBManager::IID, static_cast<INDSBManager*>(w.mgr.get()));
    // Registered once for the whole run, whereas the rows are made anew for each input; Nsrid()
    // gives both the same keys, P001 to P003.
    for (int n = 1; n <= 3; ++n)
      w.host.TaxNsr().Add(Nsrid(n), kName, u"201", kIdNumber, ToWide(std::to_string(9000 + n)));
  }
  static WideString Nsrid(int n) { return u"P00" + IntToWide(n); }

  // A year of three investors, the third declared.
  void Declaration() {
    TNDSBManager& m = *w.mgr;
    // The service outlives each input, so the rows an earlier operation may have changed have to
    // go before new ones are added.
    m.FNDSBTZZItems->Clear();
    m.FNDSBQYItem->SetSKSSQQ(kQ);
    m.FNDSBQYItem->SetSKSSQZ(kZ);
    m.FNDSBQYItem->SetNSTZHSD(Currency::FromInt(300000));
    for (int n = 1; n <= 3; ++n) {
      ComPtr<INDSBTZZItem> row = testing_support::Held(m, &INDSBManager::NewNDSBTZZItem);
      row->SetNSRID(Nsrid(n));
      row->SetSKSSQQ(kQ);
      row->SetSKSSQZ(kZ);
      row->SetFPBL(Currency::FromInt(30));
      row->SetTZZJCFY(Currency::FromInt(60000));
      row->SetUPDATESTATUS(0);
      if (n == 3) row->SetSBZT(2);
      m.FNDSBTZZItems->Add(row.get());
    }
  }

  // Index 2 counts from zero and so means the row made with n == 3. It is fetched again after the
  // operation, so the comparison covers whichever row stands third by then.
  ComPtr<INDSBTZZItem> Locked() { return Row(*w.mgr, 2); }

  annual_testing::TNDSBWorld w;
  ComPtr<refhost::TKjywrInfo> agent = MakeObject<refhost::TKjywrInfo>(1001);
};

TWorld& World() {
  static TWorld* world = new TWorld;  // lives for the whole run
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::RunDeclarationInput(World(), kOperations, {kName, kIdNumber}, data, size);
}
