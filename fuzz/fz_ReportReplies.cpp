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

struct TOperation {
  const char* name;
  int32_t (*run)(TCYQYXTZQKBGManager&, ICYQYXTZQKBGItem*);
};

const TOperation kOperations[] = {
    {"QueryQyxtzxx",
     [](TCYQYXTZQKBGManager& m, ICYQYXTZQKBGItem*) {
       ComPtr<ICYQYXTZQKBGQueryCondition> condition;
       m.NewCYQYXTZQKBGQueryCondition(condition.put());
       condition->SetBGRQQ(u"2024-01-01");
       condition->SetBGRQZ(u"2024-12-31");
       ICYQYXTZQKBGItems* list = nullptr;
       const int32_t result = m.QueryQyxtzxx(&list, condition.get(), nullptr);
       ComPtr<ICYQYXTZQKBGItems> owned;
       owned.attach(list);
       return result;
     }},
    {"SaveQyxtzxx", [](TCYQYXTZQKBGManager& m, ICYQYXTZQKBGItem* item) { return m.SaveQyxtzxx(item, nullptr); }},
    {"QuerySFCYQYXTZ",
     [](TCYQYXTZQKBGManager& m, ICYQYXTZQKBGItem*) {
       bool holds = false;
       return m.QuerySFCYQYXTZ(holds, nullptr);
     }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::TReplyInput input;
  if (!fuzzing::ReadReplyInput(data, size, std::size(kOperations) * 2, input)) return 0;
  TWorld& world = World();
  // Both kinds of filing: a new holding (NR021) and a change of a filed one (NR034).
  const TOperation& op = kOperations[input.Operation % std::size(kOperations)];
  ComPtr<ICYQYXTZQKBGItem> holding = Holding(*world.mgr, input.Operation >= std::size(kOperations) ? u"QX001" : u"");
  fuzzing::ScriptReplies(*world.net, input, {u"NR020", u"NR021", u"NR034", u"NR035"});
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
