// Property text on a row with every kind of text property: a text is accepted or refused with
// the library's own exception, never anything else, and what an accepted text reads back as is
// accepted again and reads back the same.
#include <cstdint>
#include <string_view>

#include "frame/f_BusinessImpl.h"
#include "fz_Support.h"

namespace tarnwick {
namespace {
enum class TFuzzKind { fkNone, fkAll, fkSome };
}  // namespace

template <>
struct TEnumTraits<TFuzzKind> {
  static const TEnumTypeInfo& Info() {
    static const TEnumTypeInfo info{u"TFuzzKind", {u"fkNone", u"fkAll", u"fkSome"}};
    return info;
  }
};

namespace {

#define TFUZZITEM_PROPS(P) \
  P(Integer, KJYWRID)      \
  P(Int64, BIG)            \
  P(WideString, NSRID)     \
  P(AnsiString, BZ)        \
  P(Boolean, SFYX)         \
  P(Currency, NDBF)        \
  P(Double, BL)            \
  P(TDate, RQ)             \
  P(TDateTime, SJ)         \
  P(TTime, SK)             \
  P(Enum, KIND, TFuzzKind)

class TFuzzItem final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TFuzzItem, TBusinessObject, TFUZZITEM_PROPS)
};

// Sets the text; false when the row refuses it with the library's exception.
bool Accepts(TFuzzItem& item, const WideString& name, const WideString& text) {
  bool accepted = false;
  fuzzing::MustNotThrow("SetPropTextByName", [&] {
    try {
      item.SetPropTextByName(name, text);
      accepted = true;
    } catch (const EConvertError&) {
    } catch (const ERangeError&) {}
  });
  return accepted;
}

WideString TextOf(TFuzzItem& item, const WideString& name) {
  WideString text;
  fuzzing::MustNotThrow("GetPropTextByName", [&] { item.GetPropTextByName(name, text); });
  return text;
}

}  // namespace
}  // namespace tarnwick

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ComPtr<TFuzzItem> item = NewObject<TFuzzItem>();
  const int32_t index = data[0] % item->GetPropCount();
  WideString name;
  item->GetPropName(index, name);
  const WideString text = ToWide(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (!Accepts(*item, name, text)) return 0;
  const WideString shown = TextOf(*item, name);
  ComPtr<TFuzzItem> again = NewObject<TFuzzItem>();
  fuzzing::Require(Accepts(*again, name, shown), "a property refuses the text it shows", name + u"=" + shown);
  fuzzing::Require(TextOf(*again, name) == shown, "a property shows its own text differently", name + u"=" + shown);
  return 0;
}
