// The business-object interface, the list interface and the class references through which
// the host makes business objects. Every row, list owner and manager of the library is
// reached through these.
#pragma once

#include <cstdint>

#include "../platform/p_Currency.h"
#include "../platform/p_DateTime.h"
#include "../platform/p_Object.h"

namespace tarnwick {

// Type names of the published kinds, as the declaration lists write them.
using Integer = int32_t;
using Int64 = int64_t;
using Boolean = bool;

class TBusinessObject;
struct TPropInfo;
// A pointer to an array of property descriptors (opaque to the host).
using PPropList = const TPropInfo* const*;

// Kind codes of published properties, as GetPropDataType answers them. 7 is not used.
enum TPropDataType : int32_t {
  pdtUnknown = -1,
  pdtInteger = 0,
  pdtString = 1,
  pdtFloat = 2,
  pdtCurrency = 3,
  pdtDate = 4,
  pdtTime = 5,
  pdtDateTime = 6,
  pdtEnumeration = 8,
  pdtSet = 9,
  pdtClass = 10,
  pdtMethod = 11,
  pdtArray = 12,
  pdtVariant = 13,
  pdtRecord = 14,
  pdtInterface = 15,
  pdtInt64 = 16,
  pdtDynArray = 17,
};

struct IBusinessObject : IInterface {
  static constexpr TGUID IID = GuidFromText("{925E9B5F-73A0-40C5-BA2A-36DFC8282801}");
  using Parent = IInterface;

  virtual void GetTag(WideString& out) = 0;
  virtual int32_t GetRefCount() = 0;
  // Operations by index raise the list-index error for an index outside 0 to count - 1.
  virtual int32_t GetPropDataType(int32_t index) = 0;
  // -1 when there is no such property. Dotted names reach into nested objects.
  virtual int32_t GetPropDataTypeByName(const WideString& name) = 0;
  virtual int32_t GetPropCount() = 0;
  virtual void GetPropName(int32_t index, WideString& out) = 0;
  virtual void GetPropText(int32_t index, WideString& out) = 0;
  virtual void GetPropTextByName(const WideString& name, WideString& out) = 0;
  virtual void SetTag(const WideString& text) = 0;
  virtual void SetPropText(int32_t index, const WideString& text) = 0;
  virtual void SetPropTextByName(const WideString& name, const WideString& text) = 0;
  // The implementing object itself.
  virtual TBusinessObject* GetObject() = 0;
  // Copies the same-named plain properties of the source; a nil source copies nothing.
  virtual void Assign(IBusinessObject* source) = 0;
  virtual void ClearProps() = 0;
  virtual bool HasProp(const WideString& name) = 0;
  // Letter case ignored; dotted names are not split here.
  virtual int32_t IndexOfProp(const WideString& name) = 0;
};

// The class reference of a business class, with its virtual constructors. This is what the
// library registers in the host's class list and what the host makes services from.
class TBusinessObjectClass : public TMetaClass {
 public:
  // A new object with every published property zero, empty or nil.
  virtual ComPtr<IBusinessObject> Create() const = 0;
  // As Create, then the object uses the given list (when not nil) instead of its own; the
  // caller keeps the list alive for as long as such objects live.
  virtual ComPtr<IBusinessObject> CreateWithPropList(int32_t count, PPropList list) const = 0;
  virtual int32_t PropCount() const = 0;
  virtual PPropList PropList() const = 0;
  const TBusinessObjectClass* AsBusinessClass() const final { return this; }
};

// Changes of a list, as reported to its notification handler.
enum class TListNotification : int32_t { Added = 0, Extracted = 1, Deleted = 2 };

// A method reference: a handler and the object it belongs to.
struct TListNotifyEvent {
  void (*Code)(void* data, void* entry, TListNotification action) = nullptr;
  void* Data = nullptr;
  explicit operator bool() const { return Code != nullptr; }
};

struct IItems : IInterface {
  static constexpr TGUID IID = GuidFromText("{0D9245BA-BE8E-4BD3-A675-9062D92C523F}");
  using Parent = IInterface;

  // Nil when the index is below 0 or not below the count.
  virtual void Get(int32_t index, IInterface** out) = 0;
  virtual int32_t GetCount() = 0;
  virtual void GetOnNotify(TListNotifyEvent& out) = 0;
  virtual void SetOnNotify(const TListNotifyEvent& handler) = 0;
  // A bad index raises the list's index error.
  virtual void Put(int32_t index, IInterface* item) = 0;
  virtual TObject* GetObject() = 0;
  virtual void Clear() = 0;
  virtual void Delete(int32_t index) = 0;
  virtual void Exchange(int32_t index1, int32_t index2) = 0;
  // Appends a counted reference (nil allowed) and answers its index.
  virtual int32_t Add(IInterface* item) = 0;
};

}  // namespace tarnwick

// ---- Accessors of published properties in interfaces ----
// TW_GET(Type, Name), TW_SET(Type, Name) and TW_GETSET(Type, Name) declare the getter
// Get<Name> and the setter Set<Name> of a property, with the type tokens of the property lists
// (f_BusinessImpl.h): texts come out through an out text, interfaces through an out pointer
// (TW_GET(Intf, Name, IFoo)), other values are returned; setters take the value.
#define TW_IGET_TEXT(T, Name) virtual void Get##Name(T& out) = 0;
#define TW_ISET_TEXT(T, Name) virtual void Set##Name(const T& v) = 0;
#define TW_IGET_VALUE(T, Name) virtual T Get##Name() = 0;
#define TW_ISET_VALUE(T, Name) virtual void Set##Name(T v) = 0;
#define TW_IGET_WideString(Name, ...) TW_IGET_TEXT(::tarnwick::WideString, Name)
#define TW_ISET_WideString(Name, ...) TW_ISET_TEXT(::tarnwick::WideString, Name)
#define TW_IGET_AnsiString(Name, ...) TW_IGET_TEXT(::tarnwick::AnsiString, Name)
#define TW_ISET_AnsiString(Name, ...) TW_ISET_TEXT(::tarnwick::AnsiString, Name)
#define TW_IGET_Integer(Name, ...) TW_IGET_VALUE(::tarnwick::Integer, Name)
#define TW_ISET_Integer(Name, ...) TW_ISET_VALUE(::tarnwick::Integer, Name)
#define TW_IGET_Int64(Name, ...) TW_IGET_VALUE(::tarnwick::Int64, Name)
#define TW_ISET_Int64(Name, ...) TW_ISET_VALUE(::tarnwick::Int64, Name)
#define TW_IGET_Boolean(Name, ...) TW_IGET_VALUE(bool, Name)
#define TW_ISET_Boolean(Name, ...) TW_ISET_VALUE(bool, Name)
#define TW_IGET_Currency(Name, ...) TW_IGET_VALUE(::tarnwick::Currency, Name)
#define TW_ISET_Currency(Name, ...) TW_ISET_VALUE(::tarnwick::Currency, Name)
#define TW_IGET_Double(Name, ...) TW_IGET_VALUE(double, Name)
#define TW_ISET_Double(Name, ...) TW_ISET_VALUE(double, Name)
#define TW_IGET_TDate(Name, ...) TW_IGET_VALUE(::tarnwick::TDate, Name)
#define TW_ISET_TDate(Name, ...) TW_ISET_VALUE(::tarnwick::TDate, Name)
#define TW_IGET_TTime(Name, ...) TW_IGET_VALUE(::tarnwick::TTime, Name)
#define TW_ISET_TTime(Name, ...) TW_ISET_VALUE(::tarnwick::TTime, Name)
#define TW_IGET_TDateTime(Name, ...) TW_IGET_VALUE(::tarnwick::TDateTime, Name)
#define TW_ISET_TDateTime(Name, ...) TW_ISET_VALUE(::tarnwick::TDateTime, Name)
#define TW_IGET_Enum(Name, E, ...) TW_IGET_VALUE(E, Name)
#define TW_ISET_Enum(Name, E, ...) TW_ISET_VALUE(E, Name)
#define TW_IGET_Object(Name, C, ...) TW_IGET_VALUE(C*, Name)
#define TW_ISET_Object(Name, C, ...) TW_ISET_VALUE(C*, Name)
#define TW_IGET_Intf(Name, I, ...) virtual void Get##Name(I** out) = 0;
#define TW_ISET_Intf(Name, I, ...) virtual void Set##Name(I* v) = 0;
#define TW_GET(Type, Name, ...) TW_IGET_##Type(Name, __VA_ARGS__)
#define TW_SET(Type, Name, ...) TW_ISET_##Type(Name, __VA_ARGS__)
#define TW_GETSET(Type, Name, ...) TW_GET(Type, Name, __VA_ARGS__) TW_SET(Type, Name, __VA_ARGS__)
