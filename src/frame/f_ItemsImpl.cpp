// The bookkeeping behind every typed list.
#include "f_ItemsImpl.h"

#include <utility>

#include "f_CommonIntf.h"

namespace tarnwick {

TItemList::~TItemList() { Clear(); }

void TItemList::Get(int32_t index, IInterface** out) const {
  *out = nullptr;
  if (index < 0 || index >= Count()) return;
  entries_[static_cast<size_t>(index)].copy_to(out);
}

void TItemList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
}

void TItemList::Notify(IInterface* entry, TListNotification action) {
  if (onNotify_) onNotify_.Code(onNotify_.Data, entry, action);
}

void TItemList::Put(int32_t index, IInterface* item) {
  CheckIndex(index);
  ComPtr<IInterface>& slot = entries_[static_cast<size_t>(index)];
  if (slot.get() == item) return;
  // The old reference is kept until both notifications have run, so the handler never sees a
  // released entry.
  ComPtr<IInterface> old = std::exchange(slot, ComPtr<IInterface>(item));
  Notify(old.get(), TListNotification::Deleted);
  Notify(item, TListNotification::Added);
}

void TItemList::Delete(int32_t index) {
  CheckIndex(index);
  auto at = entries_.begin() + index;
  ComPtr<IInterface> old = std::move(*at);
  entries_.erase(at);
  Notify(old.get(), TListNotification::Deleted);
}

void TItemList::Exchange(int32_t index1, int32_t index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(entries_[static_cast<size_t>(index1)], entries_[static_cast<size_t>(index2)]);
}

void TItemList::Clear() {
  // Each entry leaves the list before it is released: releasing may run the entry's own
  // destruction, which must find the list in a consistent state.
  while (!entries_.empty()) {
    ComPtr<IInterface> old = std::move(entries_.back());
    entries_.pop_back();
    Notify(old.get(), TListNotification::Deleted);
  }
  entries_.shrink_to_fit();
}

int32_t TItemList::Add(IInterface* item) {
  entries_.emplace_back(item);
  const int32_t index = Count() - 1;
  Notify(item, TListNotification::Added);
  return index;
}

ComPtr<IItems> NewItems() { return MakeObject<TItems>(); }

}  // namespace tarnwick
