// Building a declaration from the assessment: the conversion to an enterprise and the register's
// persons of the assessed investors.
#include "f_DeclarationIntf.h"

namespace tarnwick {

int32_t HalvedLevyType(IQYXXGZRInfo& info, int32_t qylx, IHDXXManager& hdxx) {
  const WideString kind = TextOf(info, &IQYXXGZRInfo::GetSFGZQGTGSH);
  const auto classZero = [&] { return hdxx.GetCodeKind(TextOf(info, &IQYXXGZRInfo::GetZXQDJZCLXDM)) == 0; };
  if (SameText(kind, u"0")) return qylx == 0 ? 3 : 0;
  if (SameText(kind, u"1")) return classZero() ? 2 : 0;
  if (SameText(kind, u"2")) {
    if (qylx == 0) return 3;
    return classZero() ? 1 : 0;
  }
  return 0;
}

bool IsConversionOwner(IHDXXTZZItem& investor, INsrItem& owner) {
  return SameText(TextOf(investor, &IHDXXTZZItem::GetZZLX), TextOf(owner, &INsrItem::GetZZLX)) &&
         SameText(TextOf(investor, &IHDXXTZZItem::GetZZHM), TextOf(owner, &INsrItem::GetZZHM));
}

ComPtr<INsrItem> RegisteredPerson(IHDXXTZZItem& assessed) {
  const ComPtr<ITaxNsrManager> nsrs = Required(GetTaxNsrManager(), u"纳税人信息管理组件");
  ComPtr<INsrList> persons;
  nsrs->GetNsrList(persons.put());
  Required(persons, u"纳税人列表");
  const int32_t at =
      persons->IndexOfZZ(TextOf(assessed, &IHDXXTZZItem::GetZZLX), TextOf(assessed, &IHDXXTZZItem::GetZZHM));
  if (at == -1) return nullptr;
  ComPtr<INsrItem> person;
  persons->GetItem(at, person.put());
  return Required(person, u"纳税人信息");
}

void KeepConversionOwner(IHDXXTZZItems& assessed, INsrItem& owner) {
  for (int32_t i = assessed.GetCount() - 1; i >= 0; --i) {
    ComPtr<IHDXXTZZItem> investor;
    assessed.GetItem(i, investor.put());
    if (investor && !IsConversionOwner(*investor, owner)) assessed.Delete(i);
  }
}

}  // namespace tarnwick
