/*
 * Lets business objects read and write properties by name or index, and copy and clear them, from
 * tables of descriptors. AddPropInfo fills a class's descriptors, TBusinessClass joins them behind
 * its parent's into one list with a name index, and an object takes that list at first use unless
 * UsePropList has given it another. Text enters through SetPropInfoText and leaves through
 * PropValueToText, the property's kind and type name choosing the conversion. Access by index,
 * Assign and ClearProps follow the object's list, while text access by name asks the class.
 */
#include "f_BusinessImpl.h"

#include <charconv>
#include <cmath>

#include "../platform/p_FloatText.h"
#include "f_CommonIntf.h"

namespace tarnwick {

namespace {

char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// A Boolean is an enumeration told apart by its type name alone, so the name given in
// TPropTraits<bool>::Enum has to keep matching this one.
bool IsBooleanType(const TPropInfo& p) { return p.Kind == TTypeKind::Enumeration && SameText(p.TypeName, u"BOOLEAN"); }

// The kinds whose value is held as an int64_t number; characters count among them, enumerations do
// not, because Assign carries those across by name.
bool IsOrdinalNumber(TTypeKind k) {
  return k == TTypeKind::Integer || k == TTypeKind::Int64 || k == TTypeKind::Char || k == TTypeKind::WChar;
}

enum class TFloatKind { Plain, Currency, Date, Time, DateTime };

// Asked for every amount a row reads or writes: the names' lengths are known when compiled.
TFloatKind FloatKindOf(const TPropInfo& p) {
  using namespace std::string_view_literals;
  if (SameText(p.TypeName, u"Currency"sv)) return TFloatKind::Currency;
  if (SameText(p.TypeName, u"TDate"sv)) return TFloatKind::Date;
  if (SameText(p.TypeName, u"TTime"sv)) return TFloatKind::Time;
  if (SameText(p.TypeName, u"TDateTime"sv)) return TFloatKind::DateTime;
  // A floating-point type with another name counts as a plain number and is held as a double.
  return TFloatKind::Plain;
}

bool IsDateKind(TFloatKind k) { return k == TFloatKind::Date || k == TFloatKind::Time || k == TFloatKind::DateTime; }

double FloatOf(const TPropValue& v) {
  if (const Currency* c = std::get_if<Currency>(&v)) return c->ToDouble();
  if (const double* d = std::get_if<double>(&v)) return *d;
  return 0;
}

// The stored form of a floating-point value for a property of the given kind.
TPropValue FloatValue(const TPropInfo& p, double v) {
  // Currency properties take a Currency in the variant and the other floating-point ones a double,
  // so a value has to pass through here before it is given to Write.
  if (FloatKindOf(p) == TFloatKind::Currency) return Currency::FromDouble(v);
  return v;
}

// The same for an amount: a Currency property keeps it exactly.
TPropValue FloatValue(const TPropInfo& p, Currency v) {
  if (FloatKindOf(p) == TFloatKind::Currency) return v;
  return v.ToDouble();
}

// A failure of a write, before it is given the message that names the property.
struct TRangeFailure {};
struct TFormatFailure {};

// Cuts control characters as well as blanks, everything up to U+0020, from both ends; text made of
// nothing else becomes empty.
WideString Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return WideString(s.substr(b, e - b));
}

// What a reader of number text gave, or the failure of the write.
template <class T>
T ReadOrFail(TNumberText read, T value) {
  if (read == TNumberText::OutOfRange) throw TRangeFailure{};
  if (read == TNumberText::NoNumber) throw TFormatFailure{};
  return value;
}

// The text as a whole number by the rule of number text: rounded halves to even, then held
// against the bounds of the property's type.
int64_t TextToOrdinal(const WideString& text, int64_t minValue, int64_t maxValue) {
  int64_t value = 0;
  const TNumberText read = ReadWholeText(text, minValue, maxValue, value);
  return ReadOrFail(read, value);
}

// An amount text: thousands separators and the currency sign removed, empty read as 0, then
// read by the rule of number text with four decimals, the whole range included.
Currency TextToAmount(const WideString& text) {
  WideString s;
  s.reserve(text.size());
  // Separators are dropped wherever they stand, without a check of the grouping: "￥1,234.50"
  // becomes "1234.50", and "1,2,3" becomes "123".
  for (char16_t c : text)
    if (c != u',' && c != u'\uFFE5') s.push_back(c);
  // Trimmed after the sign is gone, so that the blank in "￥ 12" does not stay in front of the
  // digits.
  s = Trim(s);
  if (s.empty()) return Currency();
  Currency value;
  const TNumberText read = ReadAmountText(s, value);
  return ReadOrFail(read, value);
}

}  // namespace

// ---- Descriptors ----

void AddPropInfo(std::vector<TPropInfo>& out, const char16_t* name, TTypeKind kind, const char16_t* typeName,
                 int64_t minValue, int64_t maxValue, const TEnumTypeInfo* enumInfo, TPropInfo::TRead read,
                 TPropInfo::TWrite write) {
  TPropInfo& p = out.emplace_back();
  p.Name = name;
  p.Kind = kind;
  p.MinValue = minValue;
  p.Enum = enumInfo;
  // With `enumInfo` the arguments `typeName` and `maxValue` are ignored: the name comes from the
  // enumeration and the upper bound from its names, so two names give 1. The lower bound is the
  // caller's in both cases.
  if (enumInfo) {
    p.TypeName = enumInfo->TypeName;
    p.MaxValue = static_cast<int64_t>(enumInfo->Names.size()) - 1;
  } else {
    p.TypeName = typeName;
    p.MaxValue = maxValue;
  }
  p.Read = read;
  p.Write = write;
}

int32_t TPropInfo::DataType() const {
  switch (Kind) {
    case TTypeKind::Integer:
      return pdtInteger;
    case TTypeKind::Char:
    case TTypeKind::WChar:
    case TTypeKind::LString:
    case TTypeKind::WString:
      return pdtString;
    case TTypeKind::Float:
      switch (FloatKindOf(*this)) {
        case TFloatKind::Currency:
          return pdtCurrency;
        case TFloatKind::Date:
          return pdtDate;
        case TFloatKind::Time:
          return pdtTime;
        case TFloatKind::DateTime:
          return pdtDateTime;
        case TFloatKind::Plain:
          return pdtFloat;
      }
      return pdtFloat;
    case TTypeKind::Enumeration:
      return pdtEnumeration;
    case TTypeKind::Set:
      return pdtSet;
    case TTypeKind::Class:
      return pdtClass;
    case TTypeKind::Method:
      return pdtMethod;
    case TTypeKind::Variant:
      return pdtVariant;
    case TTypeKind::Array:
      return pdtArray;
    case TTypeKind::Record:
      return pdtRecord;
    case TTypeKind::Interface:
      return pdtInterface;
    case TTypeKind::Int64:
      return pdtInt64;
    case TTypeKind::DynArray:
      return pdtDynArray;
  }
  return pdtUnknown;
}

// Letters are folded before they are mixed in, so "skssqq" and "SKSSQQ" get the same hash. Names
// that TNameEqual holds equal must hash alike, or the index would miss them; a change to one needs
// the same change in the other.
size_t TNameHash::operator()(std::u16string_view s) const noexcept {
  size_t h = 1469598103934665603ull;
  for (char16_t c : s) h = (h ^ FoldAscii(c)) * 1099511628211ull;
  return h;
}

bool TNameEqual::operator()(std::u16string_view a, std::u16string_view b) const noexcept { return SameText(a, b); }

// The list holds pointers into `own_` and into the parent's descriptors. So the parent must be
// complete before this runs and must outlive the class, and `own_` must not grow once the pointers
// are taken.
TBusinessClass::TBusinessClass(const char16_t* name, const TBusinessClass* parent, TFactory factory, TDeclare declare)
    : name_(name), parent_(parent), factory_(factory) {
  if (declare) declare(own_);
  // The parent's list already contains its ancestors' properties, and they keep their indexes
  // here: with three inherited and two own properties, the inherited ones are 0 to 2 and the own
  // ones 3 and 4.
  if (parent_) list_.assign(parent_->list_.begin(), parent_->list_.end());
  for (const TPropInfo& p : own_) list_.push_back(&p);
  index_.reserve(list_.size());
  // A name that is already in the index keeps its first entry, so a property declared again under
  // an inherited name is found by name as the parent's, while both stay reachable by index.
  for (size_t i = 0; i < list_.size(); ++i) index_.emplace(list_[i]->Name, static_cast<int32_t>(i));
}

ComPtr<IBusinessObject> TBusinessClass::Create() const {
  // A class without a factory serves as a parent for others; asking it for an object raises.
  if (!factory_) throw EInvalidPointer(u"Abstract class " + name_ + u" cannot be created");
  TBusinessObject* obj = factory_();
  obj->AfterConstruction();
  return ComPtr<IBusinessObject>(obj->AsBusinessObject());
}

// The list replaces the class's own for this one object. It is kept as a pointer, not copied, so
// the caller must keep it alive as long as the object; a nil list leaves the class's list in use.
ComPtr<IBusinessObject> TBusinessClass::CreateWithPropList(int32_t count, PPropList list) const {
  ComPtr<IBusinessObject> obj = Create();
  obj->GetObject()->UsePropList(count, list);
  return obj;
}

// The index counts in the class's full list. It fits an object only while that object uses this
// list, which IndexOfProp checks first.
int32_t TBusinessClass::IndexOf(std::u16string_view name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? -1 : it->second;
}

const TPropInfo* TBusinessClass::Find(std::u16string_view name) const {
  const int32_t i = IndexOf(name);
  return i < 0 ? nullptr : list_[i];
}

// ---- Text of values ----

WideString PropValueToText(const TPropInfo& prop, const TPropValue& value) {
  // The variant must hold the alternative that belongs to the kind, since std::get throws
  // otherwise: int64_t for numbers, characters and enumerations, and a string type of its own for
  // each of the two string kinds.
  switch (prop.Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Int64:
      return IntToWide(std::get<int64_t>(value));
    case TTypeKind::Char:
    case TTypeKind::WChar:
      return WideString(1, static_cast<char16_t>(std::get<int64_t>(value)));
    case TTypeKind::LString:
      return ToWide(std::get<AnsiString>(value));
    case TTypeKind::WString:
      return std::get<WideString>(value);
    case TTypeKind::Enumeration: {
      const int64_t ordinal = std::get<int64_t>(value);
      // Booleans give "1" or "0" rather than their names; SetPropInfoText reads both forms back.
      if (IsBooleanType(prop)) return ordinal ? u"1" : u"0";
      // An ordinal without a name is shown as its number instead of reading past the names.
      if (prop.Enum && ordinal >= 0 && ordinal < static_cast<int64_t>(prop.Enum->Names.size()))
        return prop.Enum->Names[static_cast<size_t>(ordinal)];
      return IntToWide(ordinal);
    }
    case TTypeKind::Float:
      switch (FloatKindOf(prop)) {
        case TFloatKind::DateTime:
          return FormatDateTimeISO(FloatOf(value));
        case TFloatKind::Date: {
          // A date that carries a time of day shows it, so that nothing read back is lost.
          const double d = FloatOf(value);
          return HasTimeOfDay(d) ? FormatDateTimeISO(d) : FormatDateISO(d);
        }
        case TFloatKind::Time:
          return FormatTimeISO(FloatOf(value));
        case TFloatKind::Currency:
          // Text shows two decimals although an amount can carry four, so 1.2345 leaves as "1.23".
          // That is why Assign copies between equal types by value and not through text.
          if (const Currency* c = std::get_if<Currency>(&value)) return c->ToText(2);
          return ToWide(FloatToFixed(FloatOf(value), 2));
        case TFloatKind::Plain:
          return ToWide(FloatToFixed(FloatOf(value), 2));
      }
      return WideString();
    default:
      return WideString();
  }
}

// ---- TBusinessObject ----

const TBusinessClass& TBusinessObject::StaticClass() {
  // Built on the first call, which C++ makes safe across threads. It is the root of the class
  // chain: no parent and no properties of its own.
  static const TBusinessClass cls(u"TBusinessObject", nullptr, &detail::NewBusinessObject<TBusinessObject>,
                                  [](std::vector<TPropInfo>&) {});
  return cls;
}

TBusinessObject::TBusinessObject() = default;
TBusinessObject::~TBusinessObject() = default;

HRESULT TBusinessObject::QueryInterface(const TGUID& iid, void** out) {
  if (!out) return E_NOINTERFACE;
  *out = nullptr;
  // Both interfaces are answered with the same pointer, and a successful answer adds a count that
  // the caller must release. On failure `*out` has already been set to nil.
  if (iid == IInterface::IID || iid == IBusinessObject::IID) {
    *out = static_cast<IBusinessObject*>(this);
    _AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

int32_t TBusinessObject::_AddRef() { return LockedIncrement(FRefCount); }

int32_t TBusinessObject::_Release() {
  // The new count is kept in a local because the object, and FRefCount with it, may be gone when
  // the result is returned.
  const int32_t n = LockedDecrement(FRefCount);
  if (n == 0) delete this;
  return n;
}

// Lowers the count without the check for zero that _Release makes, so the fresh object is not
// deleted before Create has put it into a ComPtr.
void TBusinessObject::AfterConstruction() { LockedDecrement(FRefCount); }

void TBusinessObject::UsePropList(int32_t count, PPropList list) {
  // A nil list changes nothing. The count is taken as given, and PropAt later checks indexes
  // against it, so it must not exceed the real length of the list.
  if (!list) return;
  FPropList = list;
  FPropCount = count;
  FOwnsPropList = false;
}

void TBusinessObject::EnsurePropList() {
  // A list set earlier stays. Methods that use FPropList or FPropCount directly call this first,
  // because neither is filled before then.
  if (FPropList) return;
  const TBusinessClass& cls = GetClass();
  FPropList = cls.PropList();
  FPropCount = cls.PropCount();
  FOwnsPropList = true;
}

void RaiseListIndexError(int32_t index) { throw EListError(ToWide(Format("List index out of bounds (%d)", {index}))); }

const TPropInfo* TBusinessObject::PropAt(int32_t index) {
  EnsurePropList();
  // The index comes from the host: one outside the table must not read beyond it.
  if (index < 0 || index >= FPropCount) RaiseListIndexError(index);
  return FPropList[index];
}

bool TBusinessObject::UsesClassList() {
  EnsurePropList();
  const TBusinessClass& cls = GetClass();
  // The count is compared too: a host may pass the class's own table with a smaller count, and the
  // class's name index could then answer an index beyond it.
  return FPropList == cls.PropList() && FPropCount == cls.PropCount();
}

int32_t TBusinessObject::GetPropCount() {
  EnsurePropList();
  return FPropCount;
}

int32_t TBusinessObject::GetPropDataType(int32_t index) { return PropAt(index)->DataType(); }

void TBusinessObject::GetPropName(int32_t index, WideString& out) { out = PropAt(index)->Name; }

void TBusinessObject::GetPropText(int32_t index, WideString& out) {
  out.clear();
  const TPropInfo* p = PropAt(index);
  // `out` was cleared above, so a property that cannot be read gives empty text; only a bad index
  // raises.
  if (p->Read) out = PropValueToText(*p, p->Read(*this));
}

int32_t TBusinessObject::IndexOfProp(const WideString& name) {
  EnsurePropList();
  const TBusinessClass& cls = GetClass();
  // The class's index is a hash lookup but is right only for the class's list. In a list from the
  // host the same property may stand elsewhere or be absent, so that list is searched in order,
  // and -1 means not found.
  if (UsesClassList()) return cls.IndexOf(name);
  for (int32_t i = 0; i < FPropCount; ++i)
    if (SameText(FPropList[i]->Name, name)) return i;
  return -1;
}

namespace {

// Splits a dotted name at its first ".": false when there is none.
bool SplitDotted(const WideString& name, std::u16string_view& head, std::u16string_view& rest) {
  // Only the first dot splits: "A.B.C" gives "A" and "B.C", and the nested object splits the rest
  // again. Both parts are views into `name` and must not outlive it.
  const size_t dot = name.find(u'.');
  if (dot == WideString::npos) return false;
  head = std::u16string_view(name).substr(0, dot);
  rest = std::u16string_view(name).substr(dot + 1);
  return true;
}

// Runs f on the business object held by a class- or interface-typed property, or answers
// `none` when the property is of another kind or holds nothing that is a business object.
// An object held by a class-typed property is owned elsewhere, so it is used uncounted.
template <class R, class F>
R WithNested(TBusinessObject& owner, const TPropInfo* head, R none, F&& f) {
  if (!head || !head->Read) return none;
  if (head->Kind == TTypeKind::Interface) {
    // `v` and `nested` hold the object until `f` has returned, so it stays alive even if `f` makes
    // its owner let go of it.
    TPropValue v = head->Read(owner);
    ComPtr<IBusinessObject> nested = QueryAs<IBusinessObject>(std::get<ComPtr<IInterface>>(v).get());
    return nested ? f(*nested) : none;
  }
  if (head->Kind == TTypeKind::Class) {
    // The cast gives nil both for an empty property and for an object that is not a business
    // object; either way the answer is `none`.
    auto* nested = dynamic_cast<TBusinessObject*>(std::get<TObject*>(head->Read(owner)));
    return nested ? f(*nested->AsBusinessObject()) : none;
  }
  return none;
}

}  // namespace

int32_t TBusinessObject::GetPropDataTypeByName(const WideString& name) {
  std::u16string_view head, rest;
  if (SplitDotted(name, head, rest)) {
    const WideString restName(rest);
    return WithNested(*this, GetClass().Find(head), int32_t{pdtUnknown},
                      [&](IBusinessObject& o) { return o.GetPropDataTypeByName(restName); });
  }
  EnsurePropList();
  // A plain name is looked up in the object's own list, while HasProp asks the class. With a list
  // from the host, a property left out of it is pdtUnknown here although HasProp finds it.
  for (int32_t i = 0; i < FPropCount; ++i)
    if (SameText(FPropList[i]->Name, name)) return FPropList[i]->DataType();
  return pdtUnknown;
}

bool TBusinessObject::HasProp(const WideString& name) {
  std::u16string_view head, rest;
  if (SplitDotted(name, head, rest)) {
    const WideString restName(rest);
    return WithNested(*this, GetClass().Find(head), false, [&](IBusinessObject& o) { return o.HasProp(restName); });
  }
  return GetClass().Find(name) != nullptr;
}

void TBusinessObject::GetPropTextByName(const WideString& name, WideString& out) {
  out.clear();
  std::u16string_view head, rest;
  if (SplitDotted(name, head, rest)) {
    const WideString restName(rest);
    out = WithNested(*this, GetClass().Find(head), WideString(), [&](IBusinessObject& o) {
      WideString text;
      o.GetPropTextByName(restName, text);
      return text;
    });
    return;
  }
  const TPropInfo* p = GetClass().Find(name);
  // An unknown name or an unreadable property gives empty text and no error, so a caller who must
  // tell these from an empty value asks HasProp first.
  if (!p || !p->Read) return;
  // These three kinds raise, while the others without a text form, such as sets and objects, give
  // empty text. An interface is reached by a dotted name instead.
  if (p->Kind == TTypeKind::Interface || p->Kind == TTypeKind::Record || p->Kind == TTypeKind::Array)
    throw EPropertyError(u"Invalid property type: " + p->TypeName);
  out = PropValueToText(*p, p->Read(*this));
}

void TBusinessObject::SetPropText(int32_t index, const WideString& text) { SetPropInfoText(*PropAt(index), text); }

void TBusinessObject::SetPropTextByName(const WideString& name, const WideString& text) {
  std::u16string_view head, rest;
  if (SplitDotted(name, head, rest)) {
    const WideString restName(rest);
    // When the first part holds no business object, nothing is written and nothing raised. The
    // true and false merely give WithNested a result type.
    WithNested(*this, GetClass().Find(head), false, [&](IBusinessObject& o) {
      o.SetPropTextByName(restName, text);
      return true;
    });
    return;
  }
  // Unknown names are ignored, so text for a property this class lacks has no effect.
  if (const TPropInfo* p = GetClass().Find(name)) SetPropInfoText(*p, text);
}

// The text is converted before Write is called, so text that cannot be read leaves the property as
// it was. `label` names the expected kind of data in the format message and is set before the
// conversion that may fail. A property without Write is skipped silently.
void TBusinessObject::SetPropInfoText(const TPropInfo& prop, const WideString& text) {
  if (!prop.Write) return;
  const char16_t* label = u"文本";
  try {
    switch (prop.Kind) {
      case TTypeKind::Integer:
      case TTypeKind::Int64:
        label = u"整型";
        prop.Write(*this, TextToOrdinal(text, prop.MinValue, prop.MaxValue));
        return;
      case TTypeKind::Char:
      case TTypeKind::WChar:
        prop.Write(*this, TextToOrdinal(text, prop.MinValue, prop.MaxValue));
        return;
      case TTypeKind::LString:
        prop.Write(*this, ToAnsi(text));
        return;
      case TTypeKind::WString:
        prop.Write(*this, text);
        return;
      case TTypeKind::Enumeration: {
        if (IsBooleanType(prop)) {
          label = u"布尔";
          if (SameText(text, u"1") || SameText(text, u"TRUE")) {
            prop.Write(*this, int64_t{1});
          } else if (SameText(text, u"0") || SameText(text, u"FALSE")) {
            prop.Write(*this, int64_t{0});
          } else {
            // Other text is read as a number between 0 and 1, so "2" is reported as out of range.
            prop.Write(*this, TextToOrdinal(text, 0, 1));
          }
          return;
        }
        label = u"枚举";
        int64_t ordinal = 0;
        bool byNumber = true;
        // A number is tried first, and any failure, an out-of-range number included, leads to the
        // search by name.
        try {
          ordinal = TextToOrdinal(text, prop.MinValue, prop.MaxValue);
        } catch (...) {
          byNumber = false;
        }
        if (!byNumber) {
          ordinal = -1;
          if (prop.Enum)
            for (size_t i = 0; i < prop.Enum->Names.size(); ++i)
              if (SameText(prop.Enum->Names[i], text)) ordinal = static_cast<int64_t>(i);
          // Text that is neither a valid ordinal nor a name ends here, so an unknown name is
          // reported as out of range and not as a wrong format.
          if (ordinal < 0) throw TRangeFailure{};
        }
        prop.Write(*this, ordinal);
        return;
      }
      case TTypeKind::Float: {
        const TFloatKind kind = FloatKindOf(prop);
        if (IsDateKind(kind)) {
          label = kind == TFloatKind::DateTime ? u"日期/时间" : kind == TFloatKind::Date ? u"日期" : u"时间";
          double v = 0;
          try {
            const AnsiString s = ToAnsi(text);
            v = kind == TFloatKind::DateTime ? StrToDateTimeEx(s)
                : kind == TFloatKind::Date   ? StrToDateEx(s)
                                             : StrToTimeEx(s);
          } catch (const ERangeError&) {
            throw TRangeFailure{};
          } catch (...) {
            throw TFormatFailure{};
          }
          prop.Write(*this, v);
          return;
        }
        label = u"金额";
        // Plain floating-point properties are read as amounts too: separators are accepted, empty
        // text gives 0, and the value passes through four decimals before it becomes a double.
        prop.Write(*this, FloatValue(prop, TextToAmount(text)));
        return;
      }
      default:
        // Sets, objects, methods, variants, arrays, records and interfaces are not written
        // from text.
        return;
    }
  } catch (const TRangeFailure&) {
    throw ERangeError(u"给[" + ClassName() + u"." + prop.Name + u"]属性赋值异常，[" + text + u"]数据过大或者过小。");
  } catch (const ERangeError&) {
    // Reached by range errors raised outside the converters above, such as one from the property's
    // own setter. This handler must stay before the general one, which would turn them into format
    // errors.
    throw ERangeError(u"给[" + ClassName() + u"." + prop.Name + u"]属性赋值异常，[" + text + u"]数据过大或者过小。");
  } catch (...) {
    throw EConvertError(u"给[" + ClassName() + u"." + prop.Name + u"]属性赋值异常，[" + text + u"]不是正确的" + label +
                        u"数据格式。");
  }
}

// Walks this object's list and looks the names up in the source's class, so properties the source
// lacks keep their values. An error part way through leaves the properties before it already
// copied.
void TBusinessObject::Assign(IBusinessObject* source) {
  if (!source) return;
  TBusinessObject* src = source->GetObject();
  if (!src) return;
  EnsurePropList();
  const TBusinessClass& srcClass = src->GetClass();
  for (int32_t i = 0; i < FPropCount; ++i) {
    const TPropInfo& dst = *FPropList[i];
    // Held objects and interfaces are not copied, so the two rows never come to share a nested
    // object through Assign.
    if (!dst.Write || dst.Kind == TTypeKind::Class || dst.Kind == TTypeKind::Interface) continue;
    const TPropInfo* sp = srcClass.Find(dst.Name);
    if (!sp || !sp->Read || sp->Kind == TTypeKind::Class || sp->Kind == TTypeKind::Interface) continue;
    const TPropValue value = sp->Read(*src);
    // Equal types pass the value on unchanged, which keeps all four decimals of an amount.
    if (sp->Kind == dst.Kind && SameText(sp->TypeName, dst.TypeName)) {
      dst.Write(*this, value);
    } else if (sp->Kind == TTypeKind::Float && dst.Kind == TTypeKind::Float) {
      dst.Write(*this, FloatValue(dst, FloatOf(value)));
    } else if (IsOrdinalNumber(sp->Kind) && IsOrdinalNumber(dst.Kind)) {
      // Characters travel as their code, "65" for "A", because that is what SetPropInfoText reads
      // for them. Going through text also holds the number against the target's bounds, so one
      // that does not fit raises instead of being cut.
      SetPropInfoText(dst, IntToWide(std::get<int64_t>(value)));
    } else {
      // Across kinds the value travels as text; enumerations travel by their names.
      SetPropInfoText(dst, PropValueToText(*sp, value));
    }
  }
}

void TBusinessObject::ClearProps() {
  EnsurePropList();
  for (int32_t i = 0; i < FPropCount; ++i) {
    const TPropInfo& p = *FPropList[i];
    if (!p.Write) continue;
    switch (p.Kind) {
      case TTypeKind::Integer:
      case TTypeKind::Int64:
      case TTypeKind::Char:
      case TTypeKind::WChar:
        p.Write(*this, int64_t{0});
        break;
      case TTypeKind::LString:
        p.Write(*this, AnsiString());
        break;
      case TTypeKind::WString:
        p.Write(*this, WideString());
        break;
      case TTypeKind::Float:
        // Dates and times are reset to kMinDateTime, not to 0; amounts and plain numbers become
        // zero in the form their type is held in.
        p.Write(*this, IsDateKind(FloatKindOf(p)) ? TPropValue(kMinDateTime) : FloatValue(p, 0));
        break;
      case TTypeKind::Enumeration:
        // Enumerations other than Boolean keep their value, as do the kinds under default, so a
        // cleared object is not necessarily equal to a new one.
        if (IsBooleanType(p)) p.Write(*this, int64_t{0});
        break;
      default:
        break;
    }
  }
}

namespace detail {
const TEnumTypeInfo* TPropTraits<bool>::Enum() {
  // The order gives False the ordinal 0 and True 1. The object is static because descriptors keep
  // a pointer to it.
  static const TEnumTypeInfo info{u"Boolean", {u"False", u"True"}};
  return &info;
}
}  // namespace detail

}  // namespace tarnwick
