// Every reply handler of the prepayment declaration fed arbitrary replies through the host's
// recorded network manager, with request groups whose polls and failures come in arbitrary
// order. After each input: no exception escaped, every request group was freed exactly once, the
// locked (declared) investor is unchanged, no name or document number reached the log, and a
// call whose every answer was no JSON did not answer 0.
//
// An input is: one byte choosing the operation, one byte choosing the groups' script, then the
// replies the remote service gives in turn, separated by the byte 0xFF; a reply starting with
// 0xFE is a refused exchange with the rest as its reason.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fz_Support.h"
#include "platform/p_Json.h"
#include "prepayment/t_YJSBWorld.h"
#include "rh_AppServices.h"

using namespace tarnwick;

namespace {

const WideString kQ = u"2024-01-01", kZ = u"2024-03-31";
const WideString kName = u"欧阳明月", kIdNumber = u"110101199003077777";

struct TOperation {
  const char* name;
  int32_t (*run)(TYJSBManager&);
};

const TOperation kOperations[] = {
    {"DownloadHDXX_SNYYNSSDE", [](TYJSBManager& m) { return m.DownloadHDXX_SNYYNSSDE(kQ, kZ, nullptr); }},
    {"DownloadYJXX", [](TYJSBManager& m) { return m.DownloadYJXX(kQ, kZ, m.FYJSBTZZItems.get(), nullptr); }},
    {"QueryYqjnxx",
     [](TYJSBManager& m) {
       ComPtr<IYQJNInfo> info;
       return m.QueryYqjnxx(kQ, kZ, info.put());
     }},
    {"QuerySfscsb",
     [](TYJSBManager& m) {
       ComPtr<IYQJNInfo> info;
       return m.QuerySfscsb(kQ, kZ, info.put());
     }},
    {"SaveYqjnqygm", [](TYJSBManager& m) { return m.SaveYqjnqygm("03", "2024"); }},
    {"DownloadMBYQNDKSSX", [](TYJSBManager& m) { return m.DownloadMBYQNDKSSX(nullptr); }},
    {"CheckZhsdJcfy", [](TYJSBManager& m) { return m.CheckZhsdJcfy(kQ, kZ, m.FYJSBTZZItems.get(), nullptr); }},
    {"DownloadGZQXX", [](TYJSBManager& m) { return m.DownloadGZQXX(kQ, kZ, m.FYJSBTZZItems.get(), nullptr); }},
};

const char16_t* const kCodes[] = {u"NR005", u"NR009", u"NR016", u"NR017", u"NR018",
                                  u"NR025", u"NR027", u"NR037", u"NR038"};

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

TWorld& World() {
  static TWorld* world = new TWorld;  // lives for the whole run
  return *world;
}

// Every property's text, in order.
std::vector<WideString> Texts(IBusinessObject& row) {
  std::vector<WideString> texts;
  for (int32_t i = 0; i < row.GetPropCount(); ++i) {
    WideString t;
    row.GetPropText(i, t);
    texts.push_back(t);
  }
  return texts;
}

refhost::TGroupScript GroupScript(uint8_t choice) {
  refhost::TGroupScript s;
  s.Order = (choice & 1) ? refhost::TGroupScript::TOrder::Reversed : refhost::TGroupScript::TOrder::Fifo;
  if (choice & 2) s.EmptyPolls = {1, 3};
  if (choice & 4) s.PendingAt = {{2, 0}};
  if (choice & 8) s.FailAtPoll = 1 + (choice >> 5);
  if (choice & 16) s.FailAtAdd = 1 + (choice >> 5);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  TWorld& world = World();
  const TOperation& op = kOperations[data[0] % std::size(kOperations)];

  std::vector<refhost::TNetReply> replies;
  bool everyAnswerNoJson = true;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\xFF', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view piece = rest.substr(start, end - start);
    if (!piece.empty() && piece[0] == '\xFE') {
      replies.push_back(refhost::TNetReply::Failure(ToWide(piece.substr(1))));
    } else {
      replies.push_back(refhost::TNetReply::Answer(ToWide(piece)));
      if (ParseJson(piece)) everyAnswerNoJson = false;
    }
    start = end + 1;
  }

  refhost::TScriptedNetManager& net = *world.w.net;
  net.Script().Clear();
  net.ClearRecording();
  net.SetGroupScript(GroupScript(data[1]));
  for (const char16_t* code : kCodes) net.Script().AddSequence(code, replies);
  world.w.host.Debugger().Clear();
  world.Declaration();
  world.w.mgr->FErrorInfo->Clear();
  const std::vector<WideString> lockedBefore = Texts(*world.Locked());

  int32_t result = 0;
  fuzzing::MustNotThrow(op.name, [&] { result = op.run(*world.w.mgr); });

  fuzzing::Require(Texts(*world.Locked()) == lockedBefore, "the declared investor changed", ToWide(op.name));

  std::map<int32_t, int> freed;
  for (int32_t h : net.FreedGroups()) ++freed[h];
  for (const std::string& call : net.Calls()) {
    const std::string made = "NewBatch()->";
    if (call.rfind(made, 0) != 0) continue;
    const int32_t handle = std::stoi(call.substr(made.size()));
    if (handle > 0) fuzzing::Require(freed[handle] == 1, "a request group was not freed exactly once", ToWide(op.name));
  }

  for (const WideString& line : testing_support::LogLines(world.w.host.Debugger()))
    fuzzing::Require(line.find(kName) == WideString::npos && line.find(kIdNumber) == WideString::npos,
                     "a person's identity reached the log", line);

  // Only what the service answered counts: a refused exchange is no answer at all.
  bool answered = false;
  for (const refhost::TSentRequest& r : net.Requests()) answered = answered || r.Result == 0;
  if (answered && everyAnswerNoJson)
    fuzzing::Require(result != 0, "a call whose every answer was no JSON answered 0", ToWide(op.name));
  return 0;
}
