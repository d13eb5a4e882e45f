// The error collections of the managers: the host's, or the library's own stand-in.
#include "f_ErrorInfoImpl.h"

#include "f_CommonIntf.h"
#include "f_ServiceIntf.h"

namespace tarnwick {

namespace {

// Recognises our own collection among the ones a caller hands to AddErrors, so that its
// entries are copied with their codes and hint flags instead of as one joined text.
struct ILocalErrorInfo : IInterface {
  static constexpr TGUID IID = GuidFromText("{6A1F3C52-9D0E-4B7A-8E21-3F5C7B9D2A14}");
  using Parent = IInterface;
  virtual const std::vector<TErrorEntry>& Entries() const = 0;
};

class TLocalErrorInfo final : public TInterfacedImpl<IErrorInfo, ILocalErrorInfo> {
 public:
  void GetErrorText(WideString& out) override {
    out.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (i > 0) out += u"\r\n";
      out += entries_[i].Text;
    }
  }
  void AddHint(const WideString& message) override { entries_.push_back({0, message, true}); }
  void AddErrors(IErrorInfo* source) override {
    if (!source) return;
    if (ComPtr<ILocalErrorInfo> local = QueryAs<ILocalErrorInfo>(source)) {
      // A copy first: the source may be this collection.
      const std::vector<TErrorEntry> copied = local->Entries();
      entries_.insert(entries_.end(), copied.begin(), copied.end());
      return;
    }
    // A foreign collection shows only its joined text; it comes in as one business error.
    WideString text;
    source->GetErrorText(text);
    if (!text.empty()) AddError(kErrBusiness, text);
  }
  void Clear() override { entries_.clear(); }
  void AddError(int32_t code, const WideString& message) override { entries_.push_back({code, message, false}); }

  const std::vector<TErrorEntry>& Entries() const override { return entries_; }

 private:
  std::vector<TErrorEntry> entries_;
};

struct TRoutineState {
  bool lookedUp = false;  // a factory has been asked; `routine` is its answer
  TNewErrorInfoProc routine = nullptr;
  bool fallbackReported = false;
};

TRoutineState& State() {
  static TRoutineState state;
  return state;
}

TNewErrorInfoProc HostRoutine() {
  TRoutineState& s = State();
  if (!s.lookedUp) {
    // Until a factory turns up there is nobody to ask; the next call tries again.
    if (ComPtr<IServiceFactory> factory = GetServiceFactory()) {
      s.routine = reinterpret_cast<TNewErrorInfoProc>(factory->GetFunction(u"NewErrorInfo"));
      s.lookedUp = true;
    }
  }
  return s.routine;
}

}  // namespace

ComPtr<IErrorInfo> NewLocalErrorInfo() { return MakeObject<TLocalErrorInfo>(); }

void NewErrorInfo(IErrorInfo** out) {
  *out = nullptr;
  ComPtr<IErrorInfo> info;
  try {
    if (TNewErrorInfoProc routine = HostRoutine()) routine(info.put());
  } catch (...) {
    // Whatever the host's routine throws, the manager still gets a collection.
    ReportCaughtException("NewErrorInfo", nullptr);
    info = nullptr;
  }
  if (!info) {
    TRoutineState& s = State();
    if (!s.fallbackReported) {
      s.fallbackReported = true;
      LogError(WideString(u"[NewErrorInfo]未能通过宿主创建错误信息对象，改用本组件自带的错误信息对象。"));
    }
    info = NewLocalErrorInfo();
  }
  *out = info.detach();
}

ComPtr<IErrorInfo> NewErrorInfo() {
  ComPtr<IErrorInfo> info;
  NewErrorInfo(info.put());
  return info;
}

void ResetErrorInfoRoutine() { State() = TRoutineState{}; }

std::vector<TErrorEntry> LocalErrorEntries(IErrorInfo* info) {
  if (ComPtr<ILocalErrorInfo> local = QueryAs<ILocalErrorInfo>(info)) return local->Entries();
  return {};
}

}  // namespace tarnwick
