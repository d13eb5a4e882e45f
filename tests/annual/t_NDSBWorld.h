// The world of an annual test: the declaration world of the annual service, and the objects its
// out-pointer getters hand out.
#pragma once

#include "annual/f_ZEV_SCJY_NDSBImpl.h"
#include "frame/f_CommonIntf.h"
#include "support/t_DeclarationWorld.h"

namespace tarnwick::annual_testing {

using testing_support::ExpectSameStored;
using testing_support::Held;
using testing_support::TKey;
using TNDSBWorld = testing_support::TDeclarationWorld<TNDSBManager>;

// The row at `index` of a typed list.
template <class IRow, class IList>
ComPtr<IRow> At(IList& list, int32_t index) {
  ComPtr<IRow> row;
  list.GetItem(index, row.put());
  return row;
}

// A new, empty loss make-up line.
inline ComPtr<IMBYQNDKSItem> NewLine() { return NewObject<TMBYQNDKSItem>(); }

}  // namespace tarnwick::annual_testing
