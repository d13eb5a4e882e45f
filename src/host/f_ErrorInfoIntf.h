// The host's error collection: every manager keeps one and the host reads it after a call.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

// Codes put into error entries.
inline constexpr int32_t kErrBusiness = 1;         // business rule, validation, remote or database failure
inline constexpr int32_t kErrFileName = 2;         // the name of a file written for the user to read
inline constexpr int32_t kErrException = 1000001;  // an exception caught at an operation's boundary

struct IErrorInfo : IInterface {
  static constexpr TGUID IID = GuidFromText("{47E59546-745A-4695-BB19-1B2166794D00}");
  using Parent = IInterface;

  // All entries as one text. One entry comes back exactly as its text.
  virtual void GetErrorText(WideString& out) = 0;
  // A notice that is not an error.
  virtual void AddHint(const WideString& message) = 0;
  // Appends all entries of another collection.
  virtual void AddErrors(IErrorInfo* source) = 0;
  virtual void Clear() = 0;
  virtual void AddError(int32_t code, const WideString& message) = 0;
};

}  // namespace tarnwick
