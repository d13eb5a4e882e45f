// The base of every typed list of business objects: counted interface references in order,
// offered through IItems. A typed list derives from TItemsOf<its own interface>, which must
// derive from IItems, and adds GetItem/SetItem (through ItemAs) and its finders.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "../platform/p_Currency.h"
#include "../platform/p_Exceptions.h"
#include "f_BoundaryIntf.h"
#include "f_BusinessImpl.h"
#include "f_BusinessIntf.h"
#include "f_DBAccessIntf.h"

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

// The rows of a typed list (TTypedItems below): GetItem and SetItem of IList, the copy and the
// comparison its Assign and Equals are made of, and the helpers of finders and sums.
template <class IList, class IRow, class TRow>
class TTypedRows : public TItemsOf<IList> {
 public:
  void GetItem(int32_t index, IRow** out) override { ItemAs<IRow>(*this, index).copy_to(out); }
  void SetItem(int32_t index, IRow* item) override { this->Put(index, item); }

 protected:
  ~TTypedRows() override = default;

  // Assign of a list whose interface has it. This list becomes new rows of TRow, each a copy
  // (TRow's own Assign) of the source's row at the same place; a nil entry stays nil, a nil
  // source empties the list. A list assigned to itself stays as it is. The copies are made
  // before anything is removed, so a copy that fails leaves the list as it was; the failure is
  // logged, never raised.
  void AssignRows(IList* source) {
    if (source == static_cast<IList*>(this)) return;
    LoggedCall(AssignTag(), [&] {
      std::vector<ComPtr<IRow>> copies;
      for (int32_t i = 0; source && i < source->GetCount(); ++i) {
        ComPtr<IRow> from;
        source->GetItem(i, from.put());
        ComPtr<IRow> copy;
        if (from) {
          copy = NewRow();
          copy->Assign(from.get());
        }
        copies.push_back(std::move(copy));
      }
      this->Clear();
      for (ComPtr<IRow>& copy : copies) this->Add(static_cast<IInterface*>(copy.get()));
    });
  }

  // Equals of a list whose interface has it: as many entries, and each row Equals the other's
  // row at the same place (two nil entries are equal, a nil and a row are not); false for nil.
  bool EqualsRows(IList* other) {
    if (!other || other->GetCount() != this->GetCount()) return false;
    for (int32_t i = 0; i < this->GetCount(); ++i) {
      ComPtr<IRow> mine = Row(i), theirs;
      other->GetItem(i, theirs.put());
      if (!mine || !theirs) {
        if (mine || theirs) return false;
        continue;
      }
      if (!mine->Equals(theirs.get())) return false;
    }
    return true;
  }

  // A new row of the list's class, as TRow's factories make it.
  virtual ComPtr<IRow> NewRow() { return NewObject<TRow>(); }

  // The row at the index; nil for a nil entry or an index outside the list.
  ComPtr<IRow> Row(int32_t index) { return ItemAs<IRow>(*this, index); }

  // The first (or, with `last`, the last) row that `match` accepts; nil when none does.
  template <class P>
  ComPtr<IRow> Find(P&& match, bool last = false) {
    ComPtr<IRow> found;
    for (int32_t i = 0; i < this->GetCount(); ++i) {
      ComPtr<IRow> row = Row(i);
      if (!row || !match(*row)) continue;
      found = row;
      if (!last) break;
    }
    return found;
  }

  // The exact sum of one amount over the rows (nil entries add nothing).
  Currency Sum(Currency (IRow::*amount)()) {
    Currency total;
    for (int32_t i = 0; i < this->GetCount(); ++i)
      if (ComPtr<IRow> row = Row(i)) total += ((*row).*amount)();
    return total;
  }

 private:
  static const char* AssignTag() {
    static const AnsiString tag = ToAnsi(TRow::StaticClass().ClassName()) + "s.Assign";
    return tag.c_str();
  }
};

namespace detail {

template <class IList>
concept TListHasAssign = requires(IList* list) {
  list->Assign(list);
};
template <class IList>
concept TListHasEquals = requires(IList* list) {
  list->Equals(list);
};

// Assign and Equals over the rows, as overrides of IList's own where IList declares them (and
// nothing where it does not), so that each carries `override` and one missing from IList stops
// the build.
template <class Base, class IList>
class TListAssign : public Base {
 protected:
  ~TListAssign() override = default;
};
template <class Base, class IList>
requires TListHasAssign<IList>
class TListAssign<Base, IList> : public Base {
 public:
  void Assign(IList* source) override { this->AssignRows(source); }

 protected:
  ~TListAssign() override = default;
};
template <class Base, class IList>
class TListEquals : public Base {
 protected:
  ~TListEquals() override = default;
};
template <class Base, class IList>
requires TListHasEquals<IList>
class TListEquals<Base, IList> : public Base {
 public:
  bool Equals(IList* other) override { return this->EqualsRows(other); }

 protected:
  ~TListEquals() override = default;
};

}  // namespace detail

// A typed list of rows: offered as IList (derived from IItems), holding rows reached as IRow and
// copied into new rows of class TRow; with IList's Assign and Equals when it declares them.
// Every typed list of the library derives from it and adds only its own finders and sums,
// written with Find and Sum.
template <class IList, class IRow, class TRow>
class TTypedItems : public detail::TListEquals<detail::TListAssign<TTypedRows<IList, IRow, TRow>, IList>, IList> {
 protected:
  ~TTypedItems() override = default;
};

// The typed side of a TPersonRowsTable for the service that keeps it: lists of class TList
// holding rows of class TRow, and the key of the service's last delete. Each operation is the
// whole of the service's slot of that kind: traced under `method`, an exception reported into
// `errors` as Guarded reports it (code 1000001, -1).
template <class TList, class TRow>
class TPersonRows {
 public:
  explicit TPersonRows(const TPersonRowsTable& table) : table_(table) {}

  // The rows in place of what *items held (*items nil: a new list).
  template <class IList>
  [[nodiscard]] int32_t Load(const char* method, IErrorInfo* errors, const WideString& skssqq, const WideString& skssqz,
                             int32_t bblb, IList** items) {
    return GuardedCall(
        method, errors,
        [&] {
          if (!items) throw Exception(u"没有接收列表的参数。");
          auto target = [&]() -> IItems& {
            if (!*items) NewList(items);
            return **items;
          };
          return table_.Load(method, errors, skssqq, skssqz, bblb, target,
                             [] { return ComPtr<IBusinessObject>(NewObject<TRow>()->AsBusinessObject()); });
        },
        int32_t{-1});
  }
  [[nodiscard]] int32_t Delete(const char* method, IErrorInfo* errors, const WideString& skssqq,
                               const WideString& skssqz, int32_t bblb, const WideString& nsrid) {
    deleted_.Forget();  // also when the delete does not get as far as its statement
    return GuardedCall(
        method, errors,
        [&] {
          return table_.Delete(method, errors, {CurrentKJYWRID(), nsrid, skssqq, skssqz, bblb}, deleted_);
        },
        int32_t{-1});
  }
  [[nodiscard]] int32_t Save(const char* method, IErrorInfo* errors, IItems* items) {
    // The key of the delete before is taken whatever comes of the save.
    TDeletedKey deleted = std::move(deleted_);
    deleted_.Forget();
    return GuardedCall(
        method, errors, [&] { return table_.Save(method, errors, items, deleted); }, int32_t{-1});
  }

  template <class IRow>
  static void NewRow(IRow** out) {
    ComPtr<IRow>(NewObject<TRow>()).copy_to(out);
  }
  template <class IList>
  static void NewList(IList** out) {
    ComPtr<IList>(MakeObject<TList>()).copy_to(out);
  }

 private:
  const TPersonRowsTable& table_;
  TDeletedKey deleted_;
};

}  // namespace tarnwick
