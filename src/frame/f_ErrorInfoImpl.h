// How the library gets the error collections of its managers: from the host's routine
// "NewErrorInfo" when the host has one, otherwise from a collection of its own, so that a
// manager always has somewhere to put its messages.
#pragma once

#include <cstdint>
#include <vector>

#include "../host/f_ErrorInfoIntf.h"

namespace tarnwick {

// A new, empty error collection; never nil. The host's routine is looked up the first time a
// factory can be found and kept until ResetErrorInfoRoutine. Without a factory or without
// such a routine, a collection of the library's own is made, and the first such time one
// error line "[NewErrorInfo]..." is written.
ComPtr<IErrorInfo> NewErrorInfo();
void NewErrorInfo(IErrorInfo** out);

// Forgets the host's routine (at unload), so that the next call looks it up again.
void ResetErrorInfoRoutine();

// The library's own collection, made directly.
ComPtr<IErrorInfo> NewLocalErrorInfo();

// One entry of the library's own collection. Hints carry code 0.
struct TErrorEntry {
  int32_t Code = 0;
  WideString Text;
  bool Hint = false;
};

// The entries of a collection of the library's own; empty for any other collection.
std::vector<TErrorEntry> LocalErrorEntries(IErrorInfo* info);

}  // namespace tarnwick
