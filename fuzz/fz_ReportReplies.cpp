// The reply handlers of the report on holdings of equity investments, fed arbitrary replies
// (see fz_ReplySupport.h). Beside the shared checks: a filing that did not succeed leaves the
// holding as it was.
#include <cstdint>
#include <vector>

#include "fz_ReplySupport.h"
#include "report/f_ZEV_SCJY_CYQYXTZQKBGMgrImpl.h"

using namespace tarnwick;

namespace {

using TWorld = testing_support::TManagerWorld<TCYQYXTZQKBGManager>;

TWorld& World() {
  static TWorld* world = new TWorld;  // lives for the whole run
  return *world;
}

ComPtr<ICYQYXTZQKBGItem> Holding(TCYQYXTZQKBGManager& m, const WideString& serial) {
  ComPtr<ICYQYXTZQKBGItem> item;
  m.NewCYQYXTZQKBGItem(item.put());
  item->SetQYXTZXXXH(serial);
  item->SetSFCYQYXTZ(u"Y");
  item->SetYXQQ(u"2024-01-01");
  item->SetYXQZ(u"2024-12-31");
  item->SetBTZDWNSRSBH(u"91320100MA1X");
  item->SetBTZDWMC(u"某某有限公司");
  item->SetCYBL(0.25);
  item->SetCYCB(Currency::FromInt(1000));
  return item;
}

int32_t Query(TCYQYXTZQKBGManager& m, ICYQYXTZQKBGItem*) {
  ComPtr<ICYQYXTZQKBGQueryCondition> condition;
  m.NewCYQYXTZQKBGQueryCondition(condition.put());
  condition->SetBGRQQ(u"2024-01-01");
  condition->SetBGRQZ(u"2024-12-31");
  ICYQYXTZQKBGItems* list = nullptr;
  const int32_t result = m.QueryQyxtzxx(&list, condition.get(), nullptr);
  ComPtr<ICYQYXTZQKBGItems> owned;
  owned.attach(list);
  return result;
}

int32_t Save(TCYQYXTZQKBGManager& m, ICYQYXTZQKBGItem* item) { return m.SaveQyxtzxx(item, nullptr); }

struct TOperation {
  const char* name;
  std::vector<const char16_t*> codes;  // of the requests it sends
  const char16_t* serial;              // of the holding it is given: empty for a new one
  int32_t (*run)(TCYQYXTZQKBGManager&, ICYQYXTZQKBGItem*);
};

// Both kinds of filing: a new holding (NR021) and a change of a filed one (NR034).
const TOperation kOperations[] = {
    {"QueryQyxtzxx", {u"NR020"}, u"", Query},
    {"SaveQyxtzxx", {u"NR021"}, u"", Save},
    {"SaveQyxtzxx of a filed holding", {u"NR034"}, u"QX001", Save},
    {"QuerySFCYQYXTZ",
     {u"NR035"},
     u"",
     [](TCYQYXTZQKBGManager& m, ICYQYXTZQKBGItem*) {
       bool holds = false;
       return m.QuerySFCYQYXTZ(holds, nullptr);
     }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::TReplyInput input;
  static const std::vector<const char16_t*> codes = fuzzing::CodesOf(kOperations);
  if (!fuzzing::ReadReplyInput(data, size, std::size(kOperations), input)) return 0;
  TWorld& world = World();
  const TOperation& op = kOperations[input.Operation];
  ComPtr<ICYQYXTZQKBGItem> holding = Holding(*world.mgr, op.serial);
  fuzzing::ScriptReplies(*world.net, input, codes);
  world.host.Debugger().Clear();
  const std::vector<WideString> before = fuzzing::PropTexts(*holding);

  int32_t result = 0;
  fuzzing::MustNotThrow(op.name, [&] { result = op.run(*world.mgr, holding.get()); });

  if (result != 0)
    fuzzing::Require(fuzzing::PropTexts(*holding) == before, "a failed filing changed the holding", ToWide(op.name));
  fuzzing::RequireGroupsFreed(*world.net, op.name);
  fuzzing::RequireNoJsonNotSuccess(*world.net, input, result, op.name);
  return 0;
}
