// The base of every typed list of business objects: counted interface references in order,
// offered through IItems. A typed list derives from TItemsOf<its own interface>, which must
// derive from IItems, and adds GetItem/SetItem (through ItemAs) and its finders.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "f_BusinessIntf.h"

namespace tarnwick {

// The entries and their notifications, shared by every instantiation of TItemsOf.
//
// The notification handler is called after each entry enters or leaves the list, with the
// IInterface* held by the entry (nil for a nil entry): Add reports Added; Delete and Clear
// report Deleted while the list still holds the reference, which is released right after;
// Put reports the old entry Deleted and the new one Added (nothing when both are the same).
// Exchange moves entries without any entering or leaving and reports nothing.
class TItemList {
 public:
  TItemList() = default;
  TItemList(const TItemList&) = delete;
  TItemList& operator=(const TItemList&) = delete;
  // Releases every entry once (reported as Clear reports it).
  ~TItemList();

  // Nil, not an error, when the index is outside the list.
  void Get(int32_t index, IInterface** out) const;
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const TListNotifyEvent& OnNotify() const { return onNotify_; }
  void SetOnNotify(const TListNotifyEvent& handler) { onNotify_ = handler; }
  // Put, Delete and Exchange raise EListError "List index out of bounds (%d)" naming the
  // offending index.
  void Put(int32_t index, IInterface* item);
  void Delete(int32_t index);
  void Exchange(int32_t index1, int32_t index2);
  // Entries go from the last to the first.
  void Clear();
  int32_t Add(IInterface* item);

 private:
  void CheckIndex(int32_t index) const;
  void Notify(IInterface* entry, TListNotification action);

  std::vector<ComPtr<IInterface>> entries_;
  TListNotifyEvent onNotify_;
};

template <class Intf = IItems>
class TItemsOf : public TInterfacedImpl<Intf> {
  static_assert(std::is_base_of_v<IItems, Intf>, "a list interface derives from IItems");

 public:
  TItemsOf() = default;

  void Get(int32_t index, IInterface** out) override { list_.Get(index, out); }
  int32_t GetCount() override { return list_.Count(); }
  void GetOnNotify(TListNotifyEvent& out) override { out = list_.OnNotify(); }
  void SetOnNotify(const TListNotifyEvent& handler) override { list_.SetOnNotify(handler); }
  void Put(int32_t index, IInterface* item) override { list_.Put(index, item); }
  TObject* GetObject() override { return this; }
  void Clear() override { list_.Clear(); }
  void Delete(int32_t index) override { list_.Delete(index); }
  void Exchange(int32_t index1, int32_t index2) override { list_.Exchange(index1, index2); }
  int32_t Add(IInterface* item) override { return list_.Add(item); }

 protected:
  ~TItemsOf() override = default;
  TItemList& List() { return list_; }
  const TItemList& List() const { return list_; }

 private:
  TItemList list_;
};

using TItems = TItemsOf<IItems>;

// A new, empty plain list.
ComPtr<IItems> NewItems();

// The entry at the index as I: nil when the index is outside the list or the entry is nil;
// an entry of another kind raises the interface-cast error. Typed lists build GetItem on it.
template <class I>
ComPtr<I> ItemAs(IItems& items, int32_t index) {
  ComPtr<IInterface> entry;
  items.Get(index, entry.put());
  if (!entry) return nullptr;
  return entry.template as<I>();
}

}  // namespace tarnwick
