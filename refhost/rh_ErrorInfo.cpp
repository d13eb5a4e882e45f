/*
 * Collects errors and hints in order of arrival and joins their texts on request; collections can
 * be appended to one another.
 */
#include "rh_ErrorInfo.h"

namespace tarnwick::refhost {

void TErrorInfo::GetErrorText(WideString& out) {
  out.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    // The separator goes before each entry but the first: two entries "a" and "b" give "a", CR LF,
    // "b".
    if (i > 0) out += u"\r\n";
    out += entries_[i].Text;
  }
}

void TErrorInfo::AddHint(const WideString& message) { entries_.push_back({true, 0, message}); }

void TErrorInfo::AddError(int32_t code, const WideString& message) { entries_.push_back({false, code, message}); }

void TErrorInfo::AddErrors(IErrorInfo* source) {
  if (!source) return;
  if (ComPtr<IErrorEntries> own = QueryAs<IErrorEntries>(source)) {
    // A copy first: the source may be this collection.
    const std::vector<TErrorEntry> copy = own->Entries();
    entries_.insert(entries_.end(), copy.begin(), copy.end());
    return;
  }
  WideString text;
  source->GetErrorText(text);
  // An entry is added even when the joined text is empty.
  entries_.push_back({false, kErrBusiness, text});
}

void NewErrorInfo(IErrorInfo** out) {
  if (!out) return;
  *out = MakeObject<TErrorInfo>().detach();
}

}  // namespace tarnwick::refhost
