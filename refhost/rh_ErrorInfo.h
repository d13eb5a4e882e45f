// The host's error collection and the host function "NewErrorInfo" that makes one per manager.
#pragma once

#include <vector>

#include "../src/host/f_ErrorInfoIntf.h"

namespace tarnwick::refhost {

struct TErrorEntry {
  bool IsHint = false;
  int32_t Code = 0;  // 0 for a hint
  WideString Text;
};

// The host's own view of its collections: how one collection copies another's entries and how
// tests read them. Not known to the library.
struct IErrorEntries : IInterface {
  static constexpr TGUID IID = GuidFromText("{48EA41D9-B251-45F0-83E8-B60179F469C6}");
  using Parent = IInterface;

  virtual const std::vector<TErrorEntry>& Entries() = 0;
};

class TErrorInfo : public TInterfacedImpl<IErrorInfo, IErrorEntries> {
 public:
  TErrorInfo() = default;

  // IErrorInfo. The text joins the entries, hints included, with CR LF between them and none
  // at the end, so that a single entry comes back exactly as its text.
  void GetErrorText(WideString& out) override;
  void AddHint(const WideString& message) override;
  // Copies every entry of the source, hints included; appending a collection to itself doubles
  // its entries. A collection of another maker is appended as one error entry of code 1 with
  // its joined text; nil appends nothing.
  void AddErrors(IErrorInfo* source) override;
  void Clear() override { entries_.clear(); }
  void AddError(int32_t code, const WideString& message) override;

  // IErrorEntries
  const std::vector<TErrorEntry>& Entries() override { return entries_; }

 private:
  std::vector<TErrorEntry> entries_;
};

// The routine published under "NewErrorInfo": fills *out with a counted reference to a new,
// empty collection. A plain function, because the library keeps its address for its life.
void NewErrorInfo(IErrorInfo** out);

}  // namespace tarnwick::refhost
