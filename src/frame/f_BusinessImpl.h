// TBusinessObject: the base of every row, list owner and manager, with generic access to its
// published properties by index or by name, as kind codes and as text.
//
// A class publishes its properties in one list, one line per property, which makes both the
// fields and the run-time descriptor table (in declaration order, base classes first):
//
//   #define TSAMPLEITEM_PROPS(P)
//     P(Integer,    KJYWRID)
//     P(WideString, NSRID)
//     P(Currency,   NDBF)
//     P(Intf,       SRCKDLItems, ISRCKDLItems)
//     P(WideString, XDGJDM, &TSampleItem::ReadXDGJDM, nullptr)
//   (each line but the last ending in a backslash)
//
//   class TSampleItem final : public TBusinessImpl<ISampleItem> {
//     TW_PUBLISHED(TSampleItem, TBusinessImpl<ISampleItem>, TSAMPLEITEM_PROPS)
//     ...
//   };
//
// A line with two more arguments reads through the given getter (nullptr: the field) and
// writes through the given setter (nullptr: the property has no write accessor). For every
// line without them the class also gets the getter and setter that its interface declares
// with TW_GETSET (f_BusinessIntf.h): Get<Name> and Set<Name>, texts through an out text,
// interfaces through an out pointer, other values returned. These carry `override`, so that the
// interface must declare each of them: a class whose interface declares none (a row of the
// tests, reached by property name only) uses TW_PUBLISHED_PLAIN instead, and a line whose
// property alone has no interface accessors ends with TW_NO_ACCESSORS:
//     P(WideString, JKQX, TW_NO_ACCESSORS)
#pragma once

#include <atomic>
#include <functional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "../platform/p_Currency.h"
#include "../platform/p_DateTime.h"
#include "f_BusinessIntf.h"

namespace tarnwick {

// The kinds of the runtime's type information that properties can have.
enum class TTypeKind {
  Integer,
  Int64,
  Char,
  WChar,
  LString,
  WString,
  Enumeration,
  Float,
  Set,
  Class,
  Method,
  Variant,
  Array,
  Record,
  Interface,
  DynArray,
};

// An enumeration type: its name and the names of its values, ordinals from 0.
struct TEnumTypeInfo {
  WideString TypeName;
  std::vector<WideString> Names;
};

// Declares the names of a C++ enumeration used as a published property:
//   template <> struct TEnumTraits<TMyKind> { static const TEnumTypeInfo& Info(); };
template <class E>
struct TEnumTraits;

// A property value in the form its kind is stored in.
using TPropValue =
    std::variant<std::monostate, int64_t, double, Currency, WideString, AnsiString, ComPtr<IInterface>, TObject*>;

struct TPropInfo {
  WideString Name;
  TTypeKind Kind = TTypeKind::Integer;
  WideString TypeName;  // "Integer", "Currency", "TDate", "Boolean", ...
  int64_t MinValue = 0;
  int64_t MaxValue = 0;
  const TEnumTypeInfo* Enum = nullptr;
  using TRead = TPropValue (*)(TBusinessObject& obj);
  using TWrite = void (*)(TBusinessObject& obj, const TPropValue& v);
  TRead Read = nullptr;    // nil: no read accessor
  TWrite Write = nullptr;  // nil: no write accessor

  int32_t DataType() const;
};

// Case-insensitive (ASCII) hashing for the name index.
struct TNameHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view s) const noexcept;
};
struct TNameEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept;
};

// The descriptor of a business class: its name, parent, published properties and virtual
// constructors. One static instance per class; its address is the class reference.
class TBusinessClass final : public TBusinessObjectClass {
 public:
  using TFactory = TBusinessObject* (*)();
  using TDeclare = void (*)(std::vector<TPropInfo>& own);

  TBusinessClass(const char16_t* name, const TBusinessClass* parent, TFactory factory, TDeclare declare);
  TBusinessClass(const TBusinessClass&) = delete;
  TBusinessClass& operator=(const TBusinessClass&) = delete;

  const WideString& ClassName() const override { return name_; }
  const TMetaClass* ClassParent() const override { return parent_; }
  ComPtr<IBusinessObject> Create() const override;
  ComPtr<IBusinessObject> CreateWithPropList(int32_t count, PPropList list) const override;
  int32_t PropCount() const override { return static_cast<int32_t>(list_.size()); }
  PPropList PropList() const override { return list_.data(); }

  // Index of the first property of that name, letter case ignored; -1 when none.
  int32_t IndexOf(std::u16string_view name) const;
  const TPropInfo* Find(std::u16string_view name) const;

 private:
  WideString name_;
  const TBusinessClass* parent_;
  TFactory factory_;
  std::vector<TPropInfo> own_;
  std::vector<const TPropInfo*> list_;
  std::unordered_map<WideString, int32_t, TNameHash, TNameEqual> index_;
};

class TBusinessObject : public TObject, public IBusinessObject {
 public:
  TBusinessObject();
  ~TBusinessObject() override;

  static const TBusinessClass& StaticClass();
  virtual const TBusinessClass& GetClass() const { return StaticClass(); }
  WideString ClassName() const override { return GetClass().ClassName(); }

  HRESULT QueryInterface(const TGUID& iid, void** out) override;
  int32_t _AddRef() override;
  int32_t _Release() override;

  void GetTag(WideString& out) override { out = FTag; }
  int32_t GetRefCount() override { return FRefCount.load(); }
  // The operations by index (GetPropDataType, GetPropName, GetPropText, SetPropText) raise the
  // list-index error for an index outside 0 to GetPropCount() - 1.
  int32_t GetPropDataType(int32_t index) override;
  int32_t GetPropDataTypeByName(const WideString& name) override;
  int32_t GetPropCount() override;
  void GetPropName(int32_t index, WideString& out) override;
  void GetPropText(int32_t index, WideString& out) override;
  void GetPropTextByName(const WideString& name, WideString& out) override;
  void SetTag(const WideString& text) override { FTag = text; }
  void SetPropText(int32_t index, const WideString& text) override;
  void SetPropTextByName(const WideString& name, const WideString& text) override;
  TBusinessObject* GetObject() override { return this; }
  void Assign(IBusinessObject* source) override;
  void ClearProps() override;
  bool HasProp(const WideString& name) override;
  int32_t IndexOfProp(const WideString& name) override;

  // Construction steps of the class reference: the count drops from 1 to 0 once the object
  // is complete; a given list replaces the object's own.
  void AfterConstruction();
  void UsePropList(int32_t count, PPropList list);
  IBusinessObject* AsBusinessObject() { return this; }
  // Whether the object uses its class's whole list, so that the class's name index (and the
  // indices a loader resolved once for the class) apply.
  bool UsesClassList();

 protected:
  // Sets one property from text. Raises the range or format message naming the class and
  // property; the property keeps its value then.
  virtual void SetPropInfoText(const TPropInfo& prop, const WideString& text);

 private:
  void EnsurePropList();
  // The descriptor at the index; an index outside 0 to count - 1 raises the list-index error.
  const TPropInfo* PropAt(int32_t index);

  bool FOwnsPropList = true;
  std::atomic<int32_t> FRefCount{1};
  PPropList FPropList = nullptr;
  int32_t FPropCount = 0;
  WideString FTag;
};

// Raises the runtime's list-index error, EListError "List index out of bounds (%d)" naming the
// index: the answer of every operation of the frame given an index outside its list or
// property table.
[[noreturn]] void RaiseListIndexError(int32_t index);

// The text form of a property value, as GetPropText gives it. Interface-, record- and
// array-typed values give empty text here.
WideString PropValueToText(const TPropInfo& prop, const TPropValue& value);

namespace detail {

template <class T>
TBusinessObject* NewBusinessObject() {
  return new T();
}

// Answers the identifiers of Intf and its parents up to, not including, Stop.
template <class Intf, class Stop, class Self>
bool QueryUntil(Self* self, const TGUID& iid, void** out) {
  if constexpr (std::is_same_v<Intf, Stop> || std::is_same_v<Intf, IInterface>) {
    return false;
  } else {
    if (Intf::IID == iid) {
      *out = static_cast<Intf*>(self);
      return true;
    }
    return QueryUntil<typename Intf::Parent, Stop>(static_cast<Intf*>(self), iid, out);
  }
}

// ---- Mapping C++ field types to property kinds and values ----
// The conversions are kept out of line: every property of a type shares them, so that a wide
// row costs one small thunk per property rather than an inlined variant per property.

template <class T, class = void>
struct TPropTraits;

template <>
struct TPropTraits<int32_t> {
  static constexpr TTypeKind kKind = TTypeKind::Integer;
  static constexpr const char16_t* kTypeName = u"Integer";
  static constexpr int64_t kMin = INT32_MIN, kMax = INT32_MAX;
  [[gnu::noinline]] static TPropValue To(int32_t v) { return int64_t{v}; }
  static int32_t From(const TPropValue& v) { return static_cast<int32_t>(std::get<int64_t>(v)); }
};
template <>
struct TPropTraits<int64_t> {
  static constexpr TTypeKind kKind = TTypeKind::Int64;
  static constexpr const char16_t* kTypeName = u"Int64";
  static constexpr int64_t kMin = INT64_MIN, kMax = INT64_MAX;
  [[gnu::noinline]] static TPropValue To(int64_t v) { return v; }
  static int64_t From(const TPropValue& v) { return std::get<int64_t>(v); }
};
template <>
struct TPropTraits<char16_t> {
  static constexpr TTypeKind kKind = TTypeKind::WChar;
  static constexpr const char16_t* kTypeName = u"WideChar";
  static constexpr int64_t kMin = 0, kMax = 0xFFFF;
  [[gnu::noinline]] static TPropValue To(char16_t v) { return int64_t{v}; }
  static char16_t From(const TPropValue& v) { return static_cast<char16_t>(std::get<int64_t>(v)); }
};
template <>
struct TPropTraits<bool> {
  static constexpr TTypeKind kKind = TTypeKind::Enumeration;
  static constexpr const char16_t* kTypeName = u"Boolean";
  static constexpr int64_t kMin = 0, kMax = 1;
  static const TEnumTypeInfo* Enum();
  [[gnu::noinline]] static TPropValue To(bool v) { return int64_t{v ? 1 : 0}; }
  [[gnu::noinline]] static bool From(const TPropValue& v) { return std::get<int64_t>(v) != 0; }
};
template <>
struct TPropTraits<WideString> {
  static constexpr TTypeKind kKind = TTypeKind::WString;
  static constexpr const char16_t* kTypeName = u"WideString";
  static constexpr int64_t kMin = 0, kMax = 0;
  [[gnu::noinline]] static TPropValue To(const WideString& v) { return v; }
  [[gnu::noinline]] static WideString From(const TPropValue& v) { return std::get<WideString>(v); }
};
template <>
struct TPropTraits<AnsiString> {
  static constexpr TTypeKind kKind = TTypeKind::LString;
  static constexpr const char16_t* kTypeName = u"AnsiString";
  static constexpr int64_t kMin = 0, kMax = 0;
  [[gnu::noinline]] static TPropValue To(const AnsiString& v) { return v; }
  [[gnu::noinline]] static AnsiString From(const TPropValue& v) { return std::get<AnsiString>(v); }
};
template <>
struct TPropTraits<Currency> {
  static constexpr TTypeKind kKind = TTypeKind::Float;
  static constexpr const char16_t* kTypeName = u"Currency";
  static constexpr int64_t kMin = 0, kMax = 0;
  [[gnu::noinline]] static TPropValue To(Currency v) { return v; }
  [[gnu::noinline]] static Currency From(const TPropValue& v) { return std::get<Currency>(v); }
};
template <>
struct TPropTraits<double> {
  static constexpr TTypeKind kKind = TTypeKind::Float;
  static constexpr const char16_t* kTypeName = u"Double";
  static constexpr int64_t kMin = 0, kMax = 0;
  [[gnu::noinline]] static TPropValue To(double v) { return v; }
  [[gnu::noinline]] static double From(const TPropValue& v) { return std::get<double>(v); }
};
#define TW_DETAIL_DATE_TRAITS(T)                                          \
  template <>                                                             \
  struct TPropTraits<T> {                                                 \
    static constexpr TTypeKind kKind = TTypeKind::Float;                  \
    static constexpr const char16_t* kTypeName = u"" #T;                  \
    static constexpr int64_t kMin = 0, kMax = 0;                          \
    static TPropValue To(T v) { return v.Value; }                         \
    static T From(const TPropValue& v) { return T{std::get<double>(v)}; } \
  };
TW_DETAIL_DATE_TRAITS(TDate)
TW_DETAIL_DATE_TRAITS(TTime)
TW_DETAIL_DATE_TRAITS(TDateTime)
#undef TW_DETAIL_DATE_TRAITS

template <class I>
struct TPropTraits<ComPtr<I>> {
  static constexpr TTypeKind kKind = TTypeKind::Interface;
  static constexpr const char16_t* kTypeName = u"IInterface";
  static constexpr int64_t kMin = 0, kMax = 0;
  [[gnu::noinline]] static TPropValue To(const ComPtr<I>& v) {
    return ComPtr<IInterface>(static_cast<IInterface*>(v.get()));
  }
  [[gnu::noinline]] static ComPtr<I> From(const TPropValue& v) {
    return QueryAs<I>(std::get<ComPtr<IInterface>>(v).get());
  }
};

template <class T>
struct TPropTraits<T*, std::enable_if_t<std::is_base_of_v<TObject, T>>> {
  static constexpr TTypeKind kKind = TTypeKind::Class;
  static constexpr const char16_t* kTypeName = u"TObject";
  static constexpr int64_t kMin = 0, kMax = 0;
  [[gnu::noinline]] static TPropValue To(T* v) { return static_cast<TObject*>(v); }
  static T* From(const TPropValue& v) { return dynamic_cast<T*>(std::get<TObject*>(v)); }
};

template <class E>
struct TPropTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr TTypeKind kKind = TTypeKind::Enumeration;
  static constexpr int64_t kMin = 0;
  static const TEnumTypeInfo* Enum() { return &TEnumTraits<E>::Info(); }
  [[gnu::noinline]] static TPropValue To(E v) { return static_cast<int64_t>(v); }
  [[gnu::noinline]] static E From(const TPropValue& v) { return static_cast<E>(std::get<int64_t>(v)); }
};

template <class M>
struct TMemberOf;
template <class C, class T>
struct TMemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

template <class F>
struct TGetterOf;
template <class C, class T>
struct TGetterOf<T (C::*)() const> {
  using Type = std::remove_cvref_t<T>;
};
template <class C, class T>
struct TGetterOf<T (C::*)()> {
  using Type = std::remove_cvref_t<T>;
};

}  // namespace detail

// Appends one descriptor; out of line, so that a class's property list costs its thunks only.
// With an enumeration the type name and the largest value come from it.
void AddPropInfo(std::vector<TPropInfo>& out, const char16_t* name, TTypeKind kind, const char16_t* typeName,
                 int64_t minValue, int64_t maxValue, const TEnumTypeInfo* enumInfo, TPropInfo::TRead read,
                 TPropInfo::TWrite write);

// Marks a property written through its field.
struct TViaField {};

// Builds the descriptors of one class's own published properties.
template <class C>
class TPropTableBuilder {
 public:
  explicit TPropTableBuilder(std::vector<TPropInfo>& out) : out_(out) {}

  // A property of the field's type, read through Getter (nullptr: the field itself) and
  // written through Setter (the field itself by default; nullptr: no write accessor).
  template <auto Field, auto Getter = nullptr, auto Setter = TViaField{}>
  void Add(const char16_t* name) {
    using T = typename detail::TMemberOf<decltype(Field)>::Type;
    using Traits = detail::TPropTraits<T>;
    TPropInfo::TWrite write = nullptr;
    if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(Setter)>, std::nullptr_t>)
      write = &WriteThunk<Field, Setter>;
    if constexpr (requires { Traits::Enum(); })
      AddPropInfo(out_, name, Traits::kKind, nullptr, Traits::kMin, 0, Traits::Enum(), &ReadThunk<Field, Getter>,
                  write);
    else
      AddPropInfo(out_, name, Traits::kKind, Traits::kTypeName, Traits::kMin, Traits::kMax, nullptr,
                  &ReadThunk<Field, Getter>, write);
  }

 private:
  template <auto Field, auto Getter>
  static TPropValue ReadThunk(TBusinessObject& obj) {
    using T = typename detail::TMemberOf<decltype(Field)>::Type;
    C& self = static_cast<C&>(obj);
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Getter)>, std::nullptr_t>)
      return detail::TPropTraits<T>::To(self.*Field);
    else
      return detail::TPropTraits<T>::To(static_cast<T>((self.*Getter)()));
  }

  template <auto Field, auto Setter>
  static void WriteThunk(TBusinessObject& obj, const TPropValue& v) {
    using T = typename detail::TMemberOf<decltype(Field)>::Type;
    C& self = static_cast<C&>(obj);
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Setter)>, TViaField>)
      self.*Field = detail::TPropTraits<T>::From(v);
    else
      (self.*Setter)(detail::TPropTraits<T>::From(v));
  }

  std::vector<TPropInfo>& out_;
};

// Implements the class's own interface Intf (derived from IBusinessObject) on top of Base.
// The interface's inherited operations all lead to the one implementation in Base, so the
// object has one count and one set of properties whichever interface it is reached through.
template <class Intf, class Base = TBusinessObject>
class TBusinessImpl : public Base, public Intf {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (out && detail::QueryUntil<Intf, IBusinessObject>(this, iid, out)) {
      Base::_AddRef();
      return S_OK;
    }
    return Base::QueryInterface(iid, out);
  }
  int32_t _AddRef() override { return Base::_AddRef(); }
  int32_t _Release() override { return Base::_Release(); }
  void GetTag(WideString& out) override { Base::GetTag(out); }
  int32_t GetRefCount() override { return Base::GetRefCount(); }
  int32_t GetPropDataType(int32_t index) override { return Base::GetPropDataType(index); }
  int32_t GetPropDataTypeByName(const WideString& name) override { return Base::GetPropDataTypeByName(name); }
  int32_t GetPropCount() override { return Base::GetPropCount(); }
  void GetPropName(int32_t index, WideString& out) override { Base::GetPropName(index, out); }
  void GetPropText(int32_t index, WideString& out) override { Base::GetPropText(index, out); }
  void GetPropTextByName(const WideString& name, WideString& out) override { Base::GetPropTextByName(name, out); }
  void SetTag(const WideString& text) override { Base::SetTag(text); }
  void SetPropText(int32_t index, const WideString& text) override { Base::SetPropText(index, text); }
  void SetPropTextByName(const WideString& name, const WideString& text) override {
    Base::SetPropTextByName(name, text);
  }
  TBusinessObject* GetObject() override { return Base::GetObject(); }
  void Assign(IBusinessObject* source) override { Base::Assign(source); }
  void ClearProps() override { Base::ClearProps(); }
  bool HasProp(const WideString& name) override { return Base::HasProp(name); }
  int32_t IndexOfProp(const WideString& name) override { return Base::IndexOfProp(name); }
  IBusinessObject* AsBusinessObject() { return Base::AsBusinessObject(); }
};

// Makes a business object of class T with its first counted reference.
template <class T>
ComPtr<T> NewObject() {
  T* p = new T();
  p->AfterConstruction();
  return ComPtr<T>(p);
}

// clang-format off
// ---- What one line of a property list expands to ----
// The first argument of a line is a type token: WideString, AnsiString, Integer, Int64,
// Boolean, Currency, Double, TDate, TTime, TDateTime, or Intf(interface), Object(class),
// Enum(enumeration) with the type as the line's third argument.

#define TW_FIELD_TYPE_WideString(...) ::tarnwick::WideString
#define TW_FIELD_TYPE_AnsiString(...) ::tarnwick::AnsiString
#define TW_FIELD_TYPE_Integer(...) ::tarnwick::Integer
#define TW_FIELD_TYPE_Int64(...) ::tarnwick::Int64
#define TW_FIELD_TYPE_Boolean(...) bool
#define TW_FIELD_TYPE_Currency(...) ::tarnwick::Currency
#define TW_FIELD_TYPE_Double(...) double
#define TW_FIELD_TYPE_TDate(...) ::tarnwick::TDate
#define TW_FIELD_TYPE_TTime(...) ::tarnwick::TTime
#define TW_FIELD_TYPE_TDateTime(...) ::tarnwick::TDateTime
#define TW_FIELD_TYPE_Intf(I, ...) ::tarnwick::ComPtr<I>
#define TW_FIELD_TYPE_Object(C, ...) C*
#define TW_FIELD_TYPE_Enum(E, ...) E
#define TW_DETAIL_FIELD(Type, Name, ...) TW_FIELD_TYPE_##Type(__VA_ARGS__) Name{};

#define TW_DETAIL_PUBLISH_PLAIN(Name, ...) b.template Add<&TwSelf::Name __VA_OPT__(, ) __VA_ARGS__>(u"" #Name);
#define TW_PUBLISH_WideString(Name, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_AnsiString(Name, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_Integer(Name, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_Int64(Name, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_Boolean(Name, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_Currency(Name, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_Double(Name, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_TDate(Name, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_TTime(Name, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_TDateTime(Name, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_Intf(Name, I, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_Object(Name, C, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_PUBLISH_Enum(Name, E, ...) TW_DETAIL_PUBLISH_PLAIN(Name, __VA_ARGS__)
#define TW_DETAIL_PUBLISH(Type, Name, ...) TW_PUBLISH_##Type(Name, __VA_ARGS__)

// The interface accessors of a field-backed property (see TW_GETSET in f_BusinessIntf.h): a
// property with its own getter or setter writes its interface accessors by hand. The first
// argument S is what follows each accessor's parameter list: `override` for a class whose
// interface declares the accessors (TW_PUBLISHED), so that an accessor the interface lacks, or
// one it declares with another signature, stops the build instead of moving the host's slots;
// nothing for a class whose interface has none (TW_PUBLISHED_PLAIN).
#define TW_DETAIL_CAT(a, b) TW_DETAIL_CAT_I(a, b)
#define TW_DETAIL_CAT_I(a, b) a##b
#define TW_DETAIL_KEEP(...) __VA_ARGS__
#define TW_DETAIL_KEEP_SKIP(...)
#define TW_DETAIL_UNLESS(...) TW_DETAIL_CAT(TW_DETAIL_KEEP, __VA_OPT__(_SKIP))
#define TW_DETAIL_ACC_VALUE(S, T, Name, ...)            \
  TW_DETAIL_UNLESS(__VA_ARGS__)(T Get##Name() S { return Name; } void Set##Name(T v) S { Name = v; })
#define TW_ACC_WideString(S, Name, ...)                                                  \
  TW_DETAIL_UNLESS(__VA_ARGS__)(void Get##Name(::tarnwick::WideString& out) S { out = Name; } \
                                void Set##Name(const ::tarnwick::WideString& v) S { Name = v; })
#define TW_ACC_AnsiString(S, Name, ...)                                                  \
  TW_DETAIL_UNLESS(__VA_ARGS__)(void Get##Name(::tarnwick::AnsiString& out) S { out = Name; } \
                                void Set##Name(const ::tarnwick::AnsiString& v) S { Name = v; })
#define TW_ACC_Integer(S, Name, ...) TW_DETAIL_ACC_VALUE(S, ::tarnwick::Integer, Name, __VA_ARGS__)
#define TW_ACC_Int64(S, Name, ...) TW_DETAIL_ACC_VALUE(S, ::tarnwick::Int64, Name, __VA_ARGS__)
#define TW_ACC_Boolean(S, Name, ...) TW_DETAIL_ACC_VALUE(S, bool, Name, __VA_ARGS__)
#define TW_ACC_Currency(S, Name, ...) TW_DETAIL_ACC_VALUE(S, ::tarnwick::Currency, Name, __VA_ARGS__)
#define TW_ACC_Double(S, Name, ...) TW_DETAIL_ACC_VALUE(S, double, Name, __VA_ARGS__)
#define TW_ACC_TDate(S, Name, ...) TW_DETAIL_ACC_VALUE(S, ::tarnwick::TDate, Name, __VA_ARGS__)
#define TW_ACC_TTime(S, Name, ...) TW_DETAIL_ACC_VALUE(S, ::tarnwick::TTime, Name, __VA_ARGS__)
#define TW_ACC_TDateTime(S, Name, ...) TW_DETAIL_ACC_VALUE(S, ::tarnwick::TDateTime, Name, __VA_ARGS__)
#define TW_ACC_Object(S, Name, C, ...) TW_DETAIL_ACC_VALUE(S, C*, Name, __VA_ARGS__)
#define TW_ACC_Enum(S, Name, E, ...) TW_DETAIL_ACC_VALUE(S, E, Name, __VA_ARGS__)
#define TW_ACC_Intf(S, Name, I, ...)                                                  \
  TW_DETAIL_UNLESS(__VA_ARGS__)(void Get##Name(I** out) S { Name.copy_to(out); } \
                                void Set##Name(I* v) S { Name = v; })
// The last arguments of a line whose property the interface gives no accessors (read and written
// by name only): published through its field, no accessor generated.
#define TW_NO_ACCESSORS nullptr, ::tarnwick::TViaField{}
#define TW_DETAIL_ACCESSORS(Type, Name, ...) TW_ACC_##Type(override, Name, __VA_ARGS__)
#define TW_DETAIL_PLAIN_ACCESSORS(Type, Name, ...) TW_ACC_##Type(, Name, __VA_ARGS__)

#define TW_DETAIL_PUBLISHED(Self, Base, PROPS, ACCESSORS)                                           \
 public:                                                                                            \
  PROPS(TW_DETAIL_FIELD)                                                                            \
  PROPS(ACCESSORS)                                                                                  \
  using TwSelf = Self;                                                                              \
  static const ::tarnwick::TBusinessClass& StaticClass() {                                          \
    static const ::tarnwick::TBusinessClass cls(u"" #Self, &Base::StaticClass(),                    \
                                                &::tarnwick::detail::NewBusinessObject<Self>,       \
                                                [](std::vector<::tarnwick::TPropInfo>& own) {       \
                                                  ::tarnwick::TPropTableBuilder<Self> b(own);       \
                                                  (void)b;                                          \
                                                  PROPS(TW_DETAIL_PUBLISH)                          \
                                                });                                                 \
    return cls;                                                                                     \
  }                                                                                                 \
  const ::tarnwick::TBusinessClass& GetClass() const override { return StaticClass(); }

// Declares the published properties of a business class (see the top of this file); its
// interface declares the accessor pair of every line without its own getter and setter.
#define TW_PUBLISHED(Self, Base, PROPS) TW_DETAIL_PUBLISHED(Self, Base, PROPS, TW_DETAIL_ACCESSORS)
// The same for a class whose interface declares no accessors (a row reached only by property
// name, as in the tests): its accessors are plain members.
#define TW_PUBLISHED_PLAIN(Self, Base, PROPS) TW_DETAIL_PUBLISHED(Self, Base, PROPS, TW_DETAIL_PLAIN_ACCESSORS)

#define TW_NO_PROPS(P)

// clang-format on

}  // namespace tarnwick
