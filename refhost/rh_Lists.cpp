/*
 * Implements a string list with comma-text conversion, a name/value list and a name/class list,
 * each kept in a vector, and holds the one class list the process shares. Searches compare with
 * SameText and scan from the front, so the first of several equal names wins. An index outside the
 * list raises EListError before the vector is touched.
 */
#include "rh_Lists.h"

#include "../src/platform/p_Exceptions.h"

namespace tarnwick::refhost {
namespace {

[[noreturn]] void RaiseIndexError(int32_t index) {
  throw EListError(u"List index out of bounds (" + IntToWide(index) + u")");
}

// Blanks and control characters both separate entries and force quotes.
bool IsBlank(char16_t c) { return c <= u' '; }

// Empty text needs no quotes here, since the commas around it keep its place; GetCommaText handles
// a lone empty entry itself.
bool NeedsQuotes(const WideString& s) {
  for (char16_t c : s) {
    if (IsBlank(c) || c == u',' || c == u'"') return true;
  }
  return false;
}

// Inner quotes are doubled, so a"b is written as "a""b".
WideString Quoted(const WideString& s) {
  WideString r = u"\"";
  for (char16_t c : s) {
    if (c == u'"') r += u'"';
    r += c;
  }
  r += u'"';
  return r;
}

}  // namespace

// ---- TStringList ----

void TStringList::Assign(IStringList* source) {
  // Without this test, assigning a list to itself would clear the entries before they were copied.
  // A nil source leaves the list empty.
  if (source == this) return;
  items_.clear();
  if (!source) return;
  const int32_t n = source->GetCount();
  items_.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    WideString s;
    source->GetString(i, s);
    items_.push_back(std::move(s));
  }
}

void TStringList::GetCommaText(WideString& out) {
  out.clear();
  // A single empty entry would otherwise be written as empty text, which SetCommaText reads back
  // as no entries.
  if (items_.size() == 1 && items_[0].empty()) {
    out = u"\"\"";
    return;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) out += u',';
    out += NeedsQuotes(items_[i]) ? Quoted(items_[i]) : items_[i];
  }
}

void TStringList::GetString(int32_t index, WideString& out) {
  if (index < 0 || index >= GetCount()) RaiseIndexError(index);
  out = items_[static_cast<size_t>(index)];
}

int32_t TStringList::IndexOf(const WideString& text) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (SameText(items_[i], text)) return static_cast<int32_t>(i);
  }
  return -1;
}

// Replaces the contents with the parsed entries. Blanks separate entries just as commas do: the
// text a "b c",d, gives a, then b c, then d, then an empty entry for the final comma.
void TStringList::SetCommaText(const WideString& text) {
  items_.clear();
  const size_t n = text.size();
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < n && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  // Blanks are skipped before each pass, so a pass starts on a quote, a comma or entry text and
  // consumes at least one character, which ends the loop.
  while (i < n) {
    WideString entry;
    if (text[i] == u'"') {
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          // A doubled quote stands for one quote in the entry, while a single one closes it. An
          // entry never closed runs to the end of the text.
          if (i + 1 < n && text[i + 1] == u'"') {
            entry += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        entry += text[i++];
      }
    } else {
      while (i < n && !IsBlank(text[i]) && text[i] != u',') entry += text[i++];
    }
    items_.push_back(std::move(entry));
    skipBlanks();
    // At most one comma is consumed per entry, so in a,,b the second comma starts a pass of its
    // own and yields an empty middle entry.
    if (i < n && text[i] == u',') {
      // The loop stops once i reaches n, so this entry has to be added here.
      if (i + 1 == n) items_.emplace_back();  // a comma at the end: one more, empty entry
      ++i;
      skipBlanks();
    }
  }
}

// ---- TNamedValueList ----

int32_t TNamedValueList::Find(const WideString& name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (SameText(items_[i].first, name)) return static_cast<int32_t>(i);
  }
  return -1;
}

// Duplicates are not checked: a repeated name goes to the end, where GetValueAt reaches it but
// GetValue still answers the first.
void TNamedValueList::Add(const WideString& name, const WideString& value) { items_.emplace_back(name, value); }

void TNamedValueList::GetValue(const WideString& name, int32_t valueIndex, WideString& out) {
  // A name holds a single value, so 0 is the only index accepted, even for an unknown name.
  if (valueIndex != 0) RaiseIndexError(valueIndex);
  const int32_t i = Find(name);
  // An unknown name reads as empty text, the same as a stored empty value.
  out = i < 0 ? WideString() : items_[static_cast<size_t>(i)].second;
}

void TNamedValueList::SetValue(const WideString& name, int32_t valueIndex, const WideString& value) {
  if (valueIndex != 0) RaiseIndexError(valueIndex);
  const int32_t i = Find(name);
  // An unknown name is appended; otherwise only the first match changes.
  if (i < 0) {
    items_.emplace_back(name, value);
  } else {
    items_[static_cast<size_t>(i)].second = value;
  }
}

void TNamedValueList::GetName(int32_t index, WideString& out) {
  if (index < 0 || index >= GetCount()) RaiseIndexError(index);
  out = items_[static_cast<size_t>(index)].first;
}

void TNamedValueList::GetValueAt(int32_t index, WideString& out) {
  if (index < 0 || index >= GetCount()) RaiseIndexError(index);
  out = items_[static_cast<size_t>(index)].second;
}

// ---- TNamedClassList ----

void TNamedClassList::Check(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(items_.size())) RaiseIndexError(index);
}

TClass TNamedClassList::GetClass(int32_t index) {
  Check(index);
  return items_[static_cast<size_t>(index)].second;
}

void TNamedClassList::SetClass(int32_t index, TClass cls) {
  Check(index);
  // Only the class is replaced; the entry keeps its name and position.
  items_[static_cast<size_t>(index)].second = cls;
}

int32_t TNamedClassList::IndexOf(const WideString& name) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (SameText(items_[i].first, name)) return static_cast<int32_t>(i);
  }
  return -1;
}

void TNamedClassList::Delete(int32_t index) {
  Check(index);
  // Later entries move down by one, so indexes obtained earlier for them no longer fit.
  items_.erase(items_.begin() + index);
}

void TNamedClassList::GetName(int32_t index, WideString& out) {
  Check(index);
  out = items_[static_cast<size_t>(index)].first;
}

// The list is made on the first call, and detach gives up the pointer's reference without
// releasing it, so that count keeps the list alive.
TNamedClassList& ProcessClassList() {
  // Deliberately never released: libraries still loaded at process exit hold references to
  // it, and their unloading may come after any static destructor of ours.
  static TNamedClassList* const list = MakeObject<TNamedClassList>().detach();
  return *list;
}

}  // namespace tarnwick::refhost
