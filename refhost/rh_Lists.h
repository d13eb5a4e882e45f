// The host's lists: texts, names with text values, and the service-class list.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "../src/host/f_ServiceFactoryIntf.h"

namespace tarnwick::refhost {

// Texts in order. Bad indexes raise EListError. Comma text follows the runtime's rules:
//  - written: entries joined by ","; an entry is put in double quotes, with each quote inside
//    doubled, only when it holds a blank (any character up to the space), a comma or a quote;
//    a list of one empty entry is written "" so that it reads back as one entry;
//  - read: the list is cleared, then split on commas and on blanks outside double quotes;
//    blanks around entries are skipped, a quoted part ends at a single quote (a doubled quote is
//    one quote inside it), two commas in a row give an empty entry, and so does a comma at the
//    end.
class TStringList : public TInterfacedImpl<IStringList> {
 public:
  TStringList() = default;

  const std::vector<WideString>& Strings() const { return items_; }

  // IStringList
  void Add(const WideString& text) override { items_.push_back(text); }
  // Copies the texts of another list; nil empties this one.
  void Assign(IStringList* source) override;
  void Clear() override { items_.clear(); }
  void GetCommaText(WideString& out) override;
  int32_t GetCount() override { return static_cast<int32_t>(items_.size()); }
  void GetString(int32_t index, WideString& out) override;
  // Letter case ignored; -1 when absent.
  int32_t IndexOf(const WideString& text) override;
  void SetCommaText(const WideString& text) override;

 private:
  std::vector<WideString> items_;
};

// Names with one text value each (value index 0), in insertion order, names compared without
// letter case. Another value index, or a bad position, raises EListError.
class TNamedValueList : public TInterfacedImpl<INamedValueList> {
 public:
  TNamedValueList() = default;

  // INamedValueList
  void Add(const WideString& name, const WideString& value) override;
  // Empty text for a name that is not in the list.
  void GetValue(const WideString& name, int32_t valueIndex, WideString& out) override;
  // Replaces the value of the first entry of that name; a new name is appended.
  void SetValue(const WideString& name, int32_t valueIndex, const WideString& value) override;
  int32_t GetCount() override { return static_cast<int32_t>(items_.size()); }
  void GetName(int32_t index, WideString& out) override;
  void GetValueAt(int32_t index, WideString& out) override;

 private:
  int32_t Find(const WideString& name) const;
  std::vector<std::pair<WideString, WideString>> items_;
};

// Names mapped to class references, in order; names compared without letter case. Add
// appends even when the name is present (the library tests IndexOf first). Bad indexes raise
// EListError.
class TNamedClassList : public TInterfacedImpl<INamedClassList> {
 public:
  TNamedClassList() = default;

  // Removes every entry whose class satisfies the predicate; answers how many went.
  template <class Pred>
  int RemoveIf(Pred pred) {
    int removed = 0;
    for (size_t i = items_.size(); i-- > 0;) {
      if (pred(items_[i].second)) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
      }
    }
    return removed;
  }

  // INamedClassList
  TClass GetClass(int32_t index) override;
  void SetClass(int32_t index, TClass cls) override;
  void Add(const WideString& name, TClass cls) override { items_.emplace_back(name, cls); }
  int32_t IndexOf(const WideString& name) override;
  void Delete(int32_t index) override;
  int32_t GetCount() override { return static_cast<int32_t>(items_.size()); }
  void GetName(int32_t index, WideString& out) override;

 private:
  void Check(int32_t index) const;
  std::vector<std::pair<WideString, TClass>> items_;
};

// The service-class list of this process. It lives as long as the process: a loaded library
// holds a reference to it until it unloads, whatever hosts come and go meanwhile.
TNamedClassList& ProcessClassList();

}  // namespace tarnwick::refhost
