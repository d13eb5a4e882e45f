/*
 * Exercises run-time property access on small sample classes whose properties are declared once as
 * macro rows. A row's position becomes its index, and its declared type decides the kind code, the
 * text form and which write errors are possible. Most tests make an object with NewObject, set
 * fields directly or through text, then read back through the other route, so both routes must
 * agree on the same storage. The rest covers dotted names, copying, clearing, reference counts,
 * shared property lists, index bounds and the number-text rules. Each test builds its own objects.
 */
#include "frame/f_BusinessImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame/f_FormatIntf.h"
#include "platform/p_DateTime.h"
#include "platform/p_Exceptions.h"

namespace tarnwick {
namespace {

// Declared ahead because the OWNED accessors of ISampleItem name this class before its definition.
class TChildItem;
enum class TSampleKind { skNone, skAll, skSome };

// Declares the accessors of every field-backed property of TSampleItem (of every type token),
// as a row's interface must now that the generated accessors override.
struct ISampleItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{1D0C4A43-51E7-4B8F-9C3B-2F6A1E0D5B01}");
  using Parent = IBusinessObject;
  // A plain interface method with no property row behind it; TSampleItem answers it from its NDBF
  // field.
  virtual Currency GetAmount() = 0;
  // Accessors in an order of the interface's own, getters then setters.
  TW_GET(WideString, NSRID)
  TW_GET(Currency, NDBF)
  TW_GET(Intf, CHILD, IBusinessObject)
  TW_SET(WideString, NSRID)
  TW_SET(Currency, NDBF)
  TW_SET(Intf, CHILD, IBusinessObject)
  TW_GETSET(Integer, KJYWRID)
  TW_GETSET(Int64, BIG)
  TW_GETSET(AnsiString, BZ)
  TW_GETSET(Boolean, SFYX)
  TW_GETSET(Double, BL)
  TW_GETSET(TDate, RQ)
  TW_GETSET(TDateTime, SJ)
  TW_GETSET(TTime, SK)
  TW_GETSET(Enum, KIND, TSampleKind)
  TW_GETSET(Object, OWNED, TChildItem)
};
}  // namespace

// A specialization has to sit in a namespace that encloses the primary template, so the unnamed
// namespace is closed before this point and reopened after it.
template <>
struct TEnumTraits<TSampleKind> {
  static const TEnumTypeInfo& Info() {
    // Built once, on first use. The names stand in enumerator order because number and name are
    // interchangeable in text: writing "1" to KIND reads back as "skAll".
    static const TEnumTypeInfo info{u"TSampleKind", {u"skNone", u"skAll", u"skSome"}};
    return info;
  }
};

namespace {

class TSampleItem;

// The list is a macro that takes another macro P and applies it to each row, so one list can
// generate several pieces of code. Row order is index order: XM is 0 and NL is 1.
#define TCHILDITEM_PROPS(P) \
  P(WideString, XM)         \
  P(Integer, NL)

// Implements no ISampleItem, which makes it the object for the failing interface cast as well as
// the nested object for dotted names.
class TChildItem final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TChildItem, TBusinessObject, TCHILDITEM_PROPS)
};

// The tests hard-code positions in this list: NSRID is 2, CHILD is 11, COMPUTED is 13 and the
// count is 14. Inserting or moving a row means updating those numbers. The last row names a read
// accessor and a null write accessor, which makes COMPUTED read-only.
#define TSAMPLEITEM_PROPS(P)      \
  P(Integer, KJYWRID)             \
  P(Int64, BIG)                   \
  P(WideString, NSRID)            \
  P(AnsiString, BZ)               \
  P(Boolean, SFYX)                \
  P(Currency, NDBF)               \
  P(Double, BL)                   \
  P(TDate, RQ)                    \
  P(TDateTime, SJ)                \
  P(TTime, SK)                    \
  P(Enum, KIND, TSampleKind)      \
  P(Intf, CHILD, IBusinessObject) \
  P(Object, OWNED, TChildItem)    \
  P(WideString, COMPUTED, &TSampleItem::ReadComputed, nullptr)

class TSampleItem final : public TBusinessImpl<ISampleItem> {
  TW_PUBLISHED(TSampleItem, TBusinessImpl<ISampleItem>, TSAMPLEITEM_PROPS)
 public:
  Currency GetAmount() override { return NDBF; }
  // Derived from NSRID at each read and stored nowhere, so a change to NSRID shows at once in
  // COMPUTED.
  WideString ReadComputed() const { return u"C-" + NSRID; }
};

// A second class sharing some names, for Assign across classes.
#define TOTHERITEM_PROPS(P) \
  P(WideString, NSRID)      \
  P(WideString, NDBF)       \
  P(Integer, OTHER)

// NSRID has the same kind as in TSampleItem, NDBF is text here but an amount there, and OTHER has
// no counterpart. That gives Assign one case each of a direct copy, a conversion and a property to
// leave alone.
class TOtherItem final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TOtherItem, TBusinessObject, TOTHERITEM_PROPS)
};

// Turns the out-parameter read into a return value for use inside EXPECT_EQ. An unknown name gives
// an empty string.
WideString Text(TBusinessObject& o, const WideString& name) {
  WideString t;
  o.GetPropTextByName(name, t);
  return t;
}

// Returns the message of a failed write. A write that succeeds returns a marker text instead, so a
// missing error fails the comparison. Only exceptions derived from Exception are caught; anything
// else escapes into the test.
WideString ErrorOf(TBusinessObject& o, const WideString& name, const WideString& text) {
  try {
    o.SetPropTextByName(name, text);
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(no error)";
}

TEST(BusinessObject, PropertyListInDeclarationOrderWithKindCodes) {
  ComPtr<TSampleItem> item = NewObject<TSampleItem>();
  // Fatal on a mismatch, because the loop below indexes the fixed table of 14 expected rows.
  ASSERT_EQ(item->GetPropCount(), 14);
  // Kind codes are coarser than the declared types: Boolean shares pdtEnumeration with KIND, and
  // WideString shares pdtString with AnsiString.
  const std::vector<std::pair<WideString, int32_t>> expected = {
      {u"KJYWRID", pdtInteger},  {u"BIG", pdtInt64},      {u"NSRID", pdtString},     {u"BZ", pdtString},
      {u"SFYX", pdtEnumeration}, {u"NDBF", pdtCurrency},  {u"BL", pdtFloat},         {u"RQ", pdtDate},
      {u"SJ", pdtDateTime},      {u"SK", pdtTime},        {u"KIND", pdtEnumeration}, {u"CHILD", pdtInterface},
      {u"OWNED", pdtClass},      {u"COMPUTED", pdtString}};
  for (int32_t i = 0; i < 14; ++i) {
    WideString name;
    item->GetPropName(i, name);
    EXPECT_EQ(name, expected[i].first);
    EXPECT_EQ(item->GetPropDataType(i), expected[i].second) << i;
    EXPECT_EQ(item->GetPropDataTypeByName(name), expected[i].second);
  }
  EXPECT_EQ(item->GetPropDataTypeByName(u"ndbf"), pdtCurrency);
  EXPECT_EQ(item->GetPropDataTypeByName(u"NOPE"), pdtUnknown);
  EXPECT_EQ(item->IndexOfProp(u"nsrid"), 2);
  // An index refers to a row of the object's own table, so a dotted name has none.
  EXPECT_EQ(item->IndexOfProp(u"CHILD.XM"), -1);
  EXPECT_EQ(item->IndexOfProp(u"NOPE"), -1);
}

TEST(BusinessObject, InheritedPropertiesComeFirst) {
  struct TDerived;
#define TDERIVED_PROPS(P) P(Integer, EXTRA)
  struct TDerived final : TBusinessObject {
    TW_PUBLISHED_PLAIN(TDerived, TBusinessObject, TDERIVED_PROPS)
  };
  // A class derived from a class with properties lists the parent's first.
  EXPECT_EQ(TChildItem::StaticClass().PropCount(), 2);
  // Classes are compared by address, which relies on StaticClass answering with the same object on
  // each call.
  EXPECT_EQ(TDerived::StaticClass().ClassParent(), &TBusinessObject::StaticClass());
  // The ancestry holds although TBusinessImpl stands between the two classes.
  EXPECT_TRUE(TSampleItem::StaticClass().InheritsFrom(&TBusinessObject::StaticClass()));
}

TEST(BusinessObject, TextReadsTable) {
  ComPtr<TSampleItem> item = NewObject<TSampleItem>();
  item->KJYWRID = -42;
  // This is 2^53 + 1, which a double cannot hold. A conversion that passed through floating point
  // would print ...992.
  item->BIG = 9007199254740993LL;
  item->NSRID = u"张三";
  item->BZ = "备注";
  item->SFYX = true;
  item->NDBF = Currency::FromRaw(12345678);  // 1234.5678
  // The nearest double lies slightly below 2.675, so rounding its exact binary value would give
  // 2.67. The expected 2.68 requires rounding the decimal form.
  item->BL = 2.675;
  item->RQ = TDate{EncodeDate(2024, 1, 31)};
  // The date contributes whole days and the time a fraction of a day, so their sum is one moment.
  item->SJ = TDateTime{EncodeDate(2024, 1, 31) + EncodeTime(12, 30, 5, 0)};
  item->SK = TTime{EncodeTime(8, 5, 0, 0)};
  item->KIND = TSampleKind::skSome;
  struct Case {
    const char16_t* name;
    const char16_t* text;
  } cases[] = {
      {u"KJYWRID", u"-42"},
      {u"BIG", u"9007199254740993"},
      {u"NSRID", u"张三"},
      {u"BZ", u"备注"},
      {u"SFYX", u"1"},
      {u"NDBF", u"1234.57"},
      {u"BL", u"2.68"},
      {u"RQ", u"2024-01-31"},
      {u"SJ", u"2024-01-31 12:30:05"},
      {u"SK", u"08:05:00"},
      {u"KIND", u"skSome"},
      {u"COMPUTED", u"C-张三"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(*item, c.name), WideString(c.text)) << ToAnsi(c.name);

  // A zero amount has the text "0.00", not an empty one.
  item->NDBF = Currency();
  EXPECT_EQ(Text(*item, u"NDBF"), u"0.00");
  item->NDBF = -Currency::FromRaw(15000);
  EXPECT_EQ(Text(*item, u"NDBF"), u"-1.50");
  // A date that carries a time of day keeps it in its text.
  item->RQ = TDate{EncodeDate(2024, 1, 31) + EncodeTime(6, 0, 0, 0)};
  EXPECT_EQ(Text(*item, u"RQ"), u"2024-01-31 06:00:00");

  // By index an interface-typed property reads empty; by name it is refused.
  WideString t = u"x";
  // Index 11 is CHILD. The text starts as "x" so that an empty result proves the call wrote to it.
  item->GetPropText(11, t);
  EXPECT_EQ(t, u"");
  EXPECT_THROW(item->GetPropTextByName(u"CHILD", t), EPropertyError);
  EXPECT_EQ(Text(*item, u"NOPE"), u"");
}

TEST(BusinessObject, TextWritesTable) {
  ComPtr<TSampleItem> item = NewObject<TSampleItem>();
  struct Case {
    const char16_t* name;
    const char16_t* text;
    // Text is normalised rather than echoed. Whole numbers round halves to even, so 2.5 becomes 2
    // and 3.5 becomes 4; amounts lose their grouping commas and currency sign and gain two
    // decimals.
    const char16_t* readBack;
  } cases[] = {
      {u"KJYWRID", u"17", u"17"},
      {u"KJYWRID", u" 2.5 ", u"2"},
      {u"KJYWRID", u"3.5", u"4"},
      {u"KJYWRID", u"-2147483648", u"-2147483648"},
      {u"BIG", u"9007199254740993", u"9007199254740993"},
      {u"NDBF", u"1,234.50", u"1234.50"},
      {u"NDBF", u"￥1,234.50", u"1234.50"},
      {u"NDBF", u"", u"0.00"},
      {u"NDBF", u"  -7 ", u"-7.00"},
      {u"NDBF", u"100.0", u"100.00"},
      {u"SFYX", u"true", u"1"},
      {u"SFYX", u"FALSE", u"0"},
      {u"SFYX", u"1", u"1"},
      {u"SFYX", u"0", u"0"},
      {u"KIND", u"1", u"skAll"},
      {u"KIND", u"skNone", u"skNone"},
      {u"RQ", u"2024/1/31", u"2024-01-31"},
      {u"NSRID", u"O'Brien", u"O'Brien"},
      {u"BZ", u"中文", u"中文"},
  };
  // One object serves all the rows, so later writes land on earlier values. NSRID ends as
  // "O'Brien", which the COMPUTED check at the end of the test depends on.
  for (const Case& c : cases) {
    item->SetPropTextByName(c.name, c.text);
    EXPECT_EQ(Text(*item, c.name), WideString(c.readBack)) << ToAnsi(c.name) << " <- " << ToAnsi(c.text);
  }
  // Amounts are held with four decimals, halves to even beyond them.
  item->SetPropTextByName(u"NDBF", u"1.23456");
  // 1.23456 is 12345.6 ten-thousandths, which rounds to 12346.
  EXPECT_EQ(item->NDBF, Currency::FromRaw(12346));
  // A floating-point property written from text is also cut to four decimals, although a direct
  // assignment to the field is not.
  item->SetPropTextByName(u"BL", u"1.23456");
  EXPECT_DOUBLE_EQ(item->BL, 1.2346);
  item->SetPropTextByName(u"ndbf", u"5");  // names ignore letter case
  EXPECT_EQ(item->NDBF, Currency::FromInt(5));
  // A property without a write accessor and an unknown name are left alone, silently.
  item->SetPropTextByName(u"COMPUTED", u"zzz");
  item->SetPropTextByName(u"NOPE", u"zzz");
  EXPECT_EQ(Text(*item, u"COMPUTED"), u"C-O'Brien");
}

TEST(BusinessObject, WriteFailuresNameClassPropertyAndText) {
  ComPtr<TSampleItem> item = NewObject<TSampleItem>();
  item->KJYWRID = 9;
  struct Case {
    const char16_t* name;
    const char16_t* text;
    // Two failures are told apart: text of the wrong form, and a value outside the type. For SFYX,
    // "2" is a number but out of range, while "yes" is no boolean at all. An unknown enumeration
    // name such as "skMany" counts as out of range.
    const char16_t* message;
  } cases[] = {
      {u"KJYWRID", u"abc", u"给[TSampleItem.KJYWRID]属性赋值异常，[abc]不是正确的整型数据格式。"},
      {u"KJYWRID", u"3000000000", u"给[TSampleItem.KJYWRID]属性赋值异常，[3000000000]数据过大或者过小。"},
      {u"BIG", u"99999999999999999999", u"给[TSampleItem.BIG]属性赋值异常，[99999999999999999999]数据过大或者过小。"},
      {u"SFYX", u"2", u"给[TSampleItem.SFYX]属性赋值异常，[2]数据过大或者过小。"},
      {u"SFYX", u"yes", u"给[TSampleItem.SFYX]属性赋值异常，[yes]不是正确的布尔数据格式。"},
      {u"KIND", u"skMany", u"给[TSampleItem.KIND]属性赋值异常，[skMany]数据过大或者过小。"},
      {u"NDBF", u"12a", u"给[TSampleItem.NDBF]属性赋值异常，[12a]不是正确的金额数据格式。"},
      {u"NDBF", u"1e300", u"给[TSampleItem.NDBF]属性赋值异常，[1e300]数据过大或者过小。"},
      {u"SJ", u"not a date", u"给[TSampleItem.SJ]属性赋值异常，[not a date]不是正确的日期/时间数据格式。"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(*item, c.name, c.text), WideString(c.message)) << ToAnsi(c.text);
  EXPECT_EQ(item->KJYWRID, 9);  // a failed write keeps the old value
  // The message alone does not fix the type of the exception, so one case of each is checked:
  // ERangeError for a value that does not fit, EConvertError for malformed text.
  EXPECT_THROW(item->SetPropTextByName(u"KJYWRID", u"3000000000"), ERangeError);
  EXPECT_THROW(item->SetPropTextByName(u"KJYWRID", u"abc"), EConvertError);
}

TEST(BusinessObject, DottedNamesReachNestedObjects) {
  ComPtr<TSampleItem> item = NewObject<TSampleItem>();
  // Interface-typed head: nil answers the empty forms.
  EXPECT_FALSE(item->HasProp(u"CHILD.XM"));
  EXPECT_EQ(item->GetPropDataTypeByName(u"CHILD.XM"), pdtUnknown);
  // A write through a nil head is dropped without an error.
  item->SetPropTextByName(u"CHILD.XM", u"ignored");

  ComPtr<TChildItem> child = NewObject<TChildItem>();
  // CHILD and the local pointer now refer to one object, so a write through the dotted name must
  // show up in child->XM.
  item->CHILD = ComPtr<IBusinessObject>(child->AsBusinessObject());
  EXPECT_TRUE(item->HasProp(u"CHILD.XM"));
  EXPECT_TRUE(item->HasProp(u"child.nl"));
  EXPECT_FALSE(item->HasProp(u"CHILD.NOPE"));
  item->SetPropTextByName(u"CHILD.XM", u"李四");
  EXPECT_EQ(child->XM, u"李四");
  EXPECT_EQ(Text(*item, u"CHILD.XM"), u"李四");
  EXPECT_EQ(item->GetPropDataTypeByName(u"CHILD.NL"), pdtInteger);

  // Class-typed head: the rest is asked of the nested object (which stays uncounted).
  TChildItem owned;
  owned.NL = 7;
  // A class-typed property holds a bare pointer and adds no reference, so the stack object must
  // outlive its use here.
  item->OWNED = &owned;
  EXPECT_TRUE(item->HasProp(u"OWNED.NL"));
  // The lookup repeats at each dot: the first OWNED is found, but TChildItem has no OWNED of its
  // own.
  EXPECT_FALSE(item->HasProp(u"OWNED.OWNED.NL"));
  EXPECT_EQ(Text(*item, u"OWNED.NL"), u"7");
  // owned is declared after item and is therefore destroyed first; clearing the pointer keeps item
  // from being left with a dangling one.
  item->OWNED = nullptr;
  // A head of any other kind has nothing behind it.
  EXPECT_FALSE(item->HasProp(u"NSRID.XM"));
  EXPECT_FALSE(item->HasProp(u"NOPE.XM"));
}

TEST(BusinessObject, AssignCopiesSameNamedPlainProperties) {
  ComPtr<TSampleItem> a = NewObject<TSampleItem>();
  a->NSRID = u"N1";
  a->NDBF = Currency::FromRaw(12345);
  a->KJYWRID = 5;
  a->CHILD = ComPtr<IBusinessObject>(NewObject<TChildItem>()->AsBusinessObject());

  ComPtr<TSampleItem> b = NewObject<TSampleItem>();
  b->Assign(a->AsBusinessObject());
  EXPECT_EQ(b->NSRID, u"N1");
  // 1.2345 survives whole. A copy through text would have left 1.23, since the text form has two
  // decimals.
  EXPECT_EQ(b->NDBF, Currency::FromRaw(12345));  // same kind: full precision
  EXPECT_EQ(b->KJYWRID, 5);
  EXPECT_FALSE(b->CHILD);  // interfaces are not copied

  ComPtr<TOtherItem> other = NewObject<TOtherItem>();
  other->OTHER = 3;
  other->Assign(a->AsBusinessObject());
  EXPECT_EQ(other->NSRID, u"N1");
  EXPECT_EQ(other->NDBF, u"1.23");  // across kinds through the text form
  EXPECT_EQ(other->OTHER, 3);       // no counterpart: unchanged
  // A null source changes nothing.
  other->Assign(nullptr);
  EXPECT_EQ(other->NSRID, u"N1");
}

TEST(BusinessObject, ClearPropsResetsWritableProperties) {
  ComPtr<TSampleItem> item = NewObject<TSampleItem>();
  item->KJYWRID = 1;
  item->NSRID = u"x";
  item->SFYX = true;
  item->NDBF = Currency::FromInt(3);
  item->SJ = TDateTime{100};
  item->KIND = TSampleKind::skSome;
  item->ClearProps();
  EXPECT_EQ(item->KJYWRID, 0);
  EXPECT_EQ(item->NSRID, u"");
  EXPECT_FALSE(item->SFYX);
  EXPECT_TRUE(item->NDBF.IsZero());
  // A cleared date-time becomes kMinDateTime.
  EXPECT_EQ(item->SJ.Value, kMinDateTime);
  // KIND and SFYX report the same kind code, yet only the boolean is reset, so clearing cannot go
  // by that code alone.
  EXPECT_EQ(item->KIND, TSampleKind::skSome);  // other enumerations stay
}

TEST(BusinessObject, ReferenceCountingAndInterfaces) {
  // Static because a member of a local class cannot use the function's automatic variables.
  static int destroyed = 0;
  struct TCounted final : TBusinessObject {
    ~TCounted() override { ++destroyed; }
  };
  destroyed = 0;
  TCounted* raw = new TCounted();
  // Called by hand because the object comes from plain new. The count is 0 afterwards, so the
  // first _AddRef makes the first owner.
  raw->AfterConstruction();
  EXPECT_EQ(raw->GetRefCount(), 0);
  raw->_AddRef();
  raw->_AddRef();
  raw->_Release();
  EXPECT_EQ(destroyed, 0);
  // The last release brings the count to 0 and deletes the object; raw must not be used after
  // this.
  raw->_Release();
  EXPECT_EQ(destroyed, 1);

  ComPtr<TSampleItem> item = NewObject<TSampleItem>();
  EXPECT_EQ(item->GetRefCount(), 1);
  ComPtr<ISampleItem> viaIntf = item.as<IBusinessObject>().as<ISampleItem>();
  // The intermediate IBusinessObject pointer is gone by the end of its statement, leaving item and
  // viaIntf as the two owners.
  EXPECT_EQ(item->GetRefCount(), 2);
  // Starts as a non-null value so that the null seen afterwards proves a failed query clears its
  // result.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(item->QueryInterface(GuidFromText("{00000000-0000-0000-0000-000000000001}"), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_THROW(ComPtr<IBusinessObject>(NewObject<TChildItem>()->AsBusinessObject()).as<ISampleItem>(), EIntfCastError);
  // The generated accessors serve the interface.
  viaIntf->SetNDBF(Currency::FromInt(12));
  EXPECT_EQ(item->NDBF, Currency::FromInt(12));
  WideString nsrid;
  viaIntf->SetNSRID(u"A1");
  viaIntf->GetNSRID(nsrid);
  EXPECT_EQ(nsrid, u"A1");
  ComPtr<IBusinessObject> child;
  viaIntf->GetCHILD(child.put());
  EXPECT_FALSE(child);
  ComPtr<TChildItem> made = NewObject<TChildItem>();
  viaIntf->SetCHILD(made->AsBusinessObject());
  viaIntf->GetCHILD(child.put());
  // Compared through GetObject because pointers to different interfaces of one object may differ
  // in address.
  EXPECT_EQ(child->GetObject(), made->GetObject());
  // Whatever interface it is reached through, it is the same object.
  EXPECT_EQ(viaIntf->GetObject(), item->GetObject());
  viaIntf->SetPropTextByName(u"NSRID", u"via");
  EXPECT_EQ(item->NSRID, u"via");
}

TEST(BusinessObject, ClassReferenceMakesObjectsWithOwnOrSharedList) {
  const TBusinessObjectClass& cls = TSampleItem::StaticClass();
  EXPECT_EQ(cls.ClassName(), u"TSampleItem");
  EXPECT_EQ(cls.AsBusinessClass(), &cls);
  ComPtr<IBusinessObject> obj = cls.Create();
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->GetRefCount(), 1);
  EXPECT_EQ(obj->GetObject()->ClassName(), u"TSampleItem");
  EXPECT_TRUE(obj.try_as<ISampleItem>());

  // A shared list of fewer properties: the object sees only that list by index.
  PPropList list = cls.PropList();
  // The 3 is the number of leading rows the new object may use, although the list passed in has
  // 14. NSRID at 2 is still found; NDBF at 5 is not.
  ComPtr<IBusinessObject> shared = cls.CreateWithPropList(3, list);
  EXPECT_EQ(shared->GetPropCount(), 3);
  EXPECT_EQ(shared->IndexOfProp(u"NSRID"), 2);
  EXPECT_EQ(shared->IndexOfProp(u"NDBF"), -1);
  // With no list given, the object falls back to the full list of its class.
  ComPtr<IBusinessObject> own = cls.CreateWithPropList(0, nullptr);
  EXPECT_EQ(own->GetPropCount(), 14);
}

TEST(BusinessObject, IndexOutsideThePropertyTableRaisesTheListIndexError) {
  ComPtr<TSampleItem> item = NewObject<TSampleItem>();
  // A shared list shorter than the class's: its own count bounds the index, not the class's.
  const TBusinessObjectClass& cls = TSampleItem::StaticClass();
  ComPtr<IBusinessObject> shared = cls.CreateWithPropList(3, cls.PropList());
  struct Op {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so all four calls share one
    // table.
    void (*call)(IBusinessObject& o, int32_t index);
  } ops[] = {
      {"GetPropDataType", [](IBusinessObject& o, int32_t i) { o.GetPropDataType(i); }},
      {"GetPropName",
       [](IBusinessObject& o, int32_t i) {
         WideString out;
         o.GetPropName(i, out);
       }},
      {"GetPropText",
       [](IBusinessObject& o, int32_t i) {
         WideString out;
         o.GetPropText(i, out);
       }},
      {"SetPropText", [](IBusinessObject& o, int32_t i) { o.SetPropText(i, u"1"); }},
  };
  struct Target {
    IBusinessObject* object;
    std::vector<int32_t> indexes;
  } targets[] = {
      {item->AsBusinessObject(), {-1, 14, 15, INT32_MAX, INT32_MIN}},
      {shared.get(), {-1, 3, 13, INT32_MAX}},
  };
  for (const Target& t : targets) {
    for (const Op& op : ops) {
      for (int32_t index : t.indexes) {
        try {
          op.call(*t.object, index);
          ADD_FAILURE() << op.what << "(" << index << ") must raise";
        } catch (const EListError& e) {
          // The message must carry the index exactly as it was passed, including negative ones.
          EXPECT_EQ(e.Message(), u"List index out of bounds (" + IntToWide(index) + u")") << op.what;
        }
      }
    }
  }
  // The last valid index still works, and the failed writes changed nothing.
  EXPECT_EQ(item->GetPropDataType(13), pdtString);
  WideString name;
  shared->GetPropName(2, name);
  EXPECT_EQ(name, u"NSRID");
  // KJYWRID is row 0, so it would hold 1 if a bad index had been clamped to the start of the
  // table.
  EXPECT_EQ(item->KJYWRID, 0);
  EXPECT_EQ(shared->GetObject()->GetPropCount(), 3);
}

TEST(BusinessObject, ForeignExceptionOfASetterBecomesTheFormatMessage) {
  struct TRefusing;
// The row leaves the read accessor null and names a write accessor, so a text write ends in
// WriteMC.
#define TREFUSING_PROPS(P) P(WideString, MC, nullptr, &TRefusing::WriteMC)
  struct TRefusing final : TBusinessObject {
    TW_PUBLISHED_PLAIN(TRefusing, TBusinessObject, TREFUSING_PROPS)
    void WriteMC(const WideString&) { throw 42; }
  };
  ComPtr<TRefusing> item = NewObject<TRefusing>();
  const WideString message = u"给[TRefusing.MC]属性赋值异常，[x]不是正确的文本数据格式。";
  // WriteMC throws an int, which ErrorOf does not catch. The comparison is reached only if the
  // property write has already turned it into an Exception.
  EXPECT_EQ(ErrorOf(*item, u"MC", u"x"), message);
  try {
    // The write by index must convert the error in the same way as the write by name.
    item->SetPropText(0, u"x");
    ADD_FAILURE() << "SetPropText must raise";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// An amount written as text is read exactly into its fixed-point value, up to the largest and
// smallest amount; beyond them the write fails with the range message and keeps the old value.
TEST(BusinessObject, AmountTextIsReadExactlyOverTheWholeRange) {
  ComPtr<TSampleItem> item = NewObject<TSampleItem>();
  struct Case {
    const char16_t* text;
    // The amount times 10000. Several of these exceed 2^53, so reading them through a double would
    // lose the last digit.
    int64_t raw;
  } cases[] = {
      {u"1000000000000.0001", 10000000000000001},    {u"999999999999.9999", 9999999999999999},
      {u"-999,999,999,999.9999", -9999999999999999}, {u"922337203685477.5807", INT64_MAX},
      {u"￥922,337,203,685,477.5807", INT64_MAX},    {u" -922337203685477.5808 ", INT64_MIN},
      {u"123456789012.34565", 1234567890123456},  // past four decimals: halves to even
  };
  for (const Case& c : cases) {
    // Reset before each row so that a value left by the previous one cannot pass for the new one.
    item->NDBF = Currency();
    item->SetPropTextByName(u"NDBF", c.text);
    // In the last row, 123456789012.34565 is 1234567890123456.5 ten-thousandths; the half goes to
    // the even neighbour, ...456.
    EXPECT_EQ(item->NDBF.Raw(), c.raw) << ToAnsi(c.text);
  }
  item->NDBF = Currency::FromInt(7);
  // The first two lie one ten-thousandth outside the limits. 1e15 looks modest, but scaled by
  // 10000 it is 1e19, above INT64_MAX.
  for (const char16_t* text : {u"922337203685477.5808", u"-922337203685477.5809", u"1e15"}) {
    EXPECT_EQ(ErrorOf(*item, u"NDBF", text),
              u"给[TSampleItem.NDBF]属性赋值异常，[" + WideString(text) + u"]数据过大或者过小。");
    EXPECT_THROW(item->SetPropTextByName(u"NDBF", text), ERangeError);
  }
  EXPECT_EQ(item->NDBF, Currency::FromInt(7));
}

// Every reader of number text under its one rule: the amount of a reply or setting (with the
// loss limit's fallback -1.00), the ratio of a reply, and an amount and a whole-number property
// written from text. "none": no number, each reader's fallback; "range": the range error.
TEST(NumberText, EveryReaderKeepsTheOneRule) {
  const std::string kNone = "none", kRange = "range";
  const struct {
    const char16_t* text;
    // The same text gives three results: the amount rounds at four decimals, the ratio keeps its
    // digits and the whole number rounds to an integer. 100015E-5 is 1.00015, or 10001.5
    // ten-thousandths, so the amount is 1.0002. 9.2233720368547758075e14 ends in a half that
    // rounds up past INT64_MAX, so only its amount is out of range.
    std::string amount, ratio, whole;
  } cases[] = {
      {u"12.34567", "12.3457", "12.34567", "12"},
      {u"1.00005", "1.0000", "1.00005", "1"},  // halves to even at four decimals
      {u"1.00005e0", "1.0000", "1.00005", "1"},
      {u"100015E-5", "1.0002", "1.00015", "1"},
      {u"+0.5", "0.5", "0.5", "0"},
      {u" -2.5e1\t", "-25", "-25", "-25"},
      {u".5", "0.5", "0.5", "0"},
      {u"5.", "5", "5", "5"},
      {u"2.50000000000000001", "2.5", "2.5", "3"},  // past a double's digits
      {u"0.00005", "0", "0.00005", "0"},
      {u"0.00015", "0.0002", "0.00015", "0"},
      {u"922337203685477.5807", "922337203685477.5807", "922337203685477.5807", "922337203685478"},
      {u"-922337203685477.5808", "-922337203685477.5808", "-922337203685477.5808", "-922337203685478"},
      {u"922337203685477.5808", kRange, "922337203685477.5808", "922337203685478"},
      {u"9.2233720368547758074e14", "922337203685477.5807", "922337203685477.58074", "922337203685478"},
      {u"9.2233720368547758075e14", kRange, "922337203685477.58075", "922337203685478"},  // rounds past it
      {u"1e20", kRange, "1e20", kRange},
      {u"1e400", kRange, kRange, kRange},
      {u"-1e400", kRange, kRange, kRange},
      {u"1e99999999999999999999", kRange, kRange, kRange},
      {u"1e-400", "0", "0", "0"},
      {u"0e99999999999999999999", "0", "0", "0"},
      {u"abc", kNone, kNone, kNone},
      {u"12a", kNone, kNone, kNone},
      {u"0x10", kNone, kNone, kNone},
      {u"inf", kNone, kNone, kNone},
      {u"NaN", kNone, kNone, kNone},
      {u"1e", kNone, kNone, kNone},
      {u"e5", kNone, kNone, kNone},
      {u".", kNone, kNone, kNone},
      {u"--1", kNone, kNone, kNone},
      {u"1 2", kNone, kNone, kNone},
      {u"\uFF11\uFF12", kNone, kNone, kNone},  // full-width digits
  };
  // No row expects an amount of -1, so this result can only mean that the fallback was used.
  const Currency kLossLimitFallback = Currency::FromInt(-1);
  ComPtr<TSampleItem> item = NewObject<TSampleItem>();
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.text));
    if (c.amount == kNone) {
      // Text that is no number splits the readers: AmountFromText answers with the fallback, while
      // the property write throws.
      EXPECT_EQ(AmountFromText(c.text, kLossLimitFallback), kLossLimitFallback);
      EXPECT_THROW(item->SetPropTextByName(u"NDBF", c.text), EConvertError);
    } else if (c.amount == kRange) {
      // A number too large is an error here too; the fallback stands in only for text that is no
      // number.
      EXPECT_THROW(AmountFromText(c.text, kLossLimitFallback), ERangeError);
      EXPECT_THROW(item->SetPropTextByName(u"NDBF", c.text), ERangeError);
    } else {
      Currency expected;
      // Fatal, because a mistyped expectation would leave nothing valid to compare with.
      ASSERT_TRUE(Currency::TryParse(ToWide(c.amount), expected));
      EXPECT_EQ(AmountFromText(c.text, kLossLimitFallback), expected);
      item->SetPropTextByName(u"NDBF", c.text);
      EXPECT_EQ(item->NDBF, expected);
    }
    if (c.ratio == kNone)
      EXPECT_EQ(RatioFromText(c.text, -1), -1);
    else if (c.ratio == kRange)
      EXPECT_THROW(RatioFromText(c.text), ERangeError);
    else
      EXPECT_EQ(RatioFromText(c.text, -1), std::strtod(c.ratio.c_str(), nullptr));
    if (c.whole == kNone) {
      EXPECT_THROW(item->SetPropTextByName(u"BIG", c.text), EConvertError);
    } else if (c.whole == kRange) {
      EXPECT_THROW(item->SetPropTextByName(u"BIG", c.text), ERangeError);
    } else {
      // BIG is used because its 64 bits hold results such as 922337203685478, which do not fit
      // KJYWRID.
      item->SetPropTextByName(u"BIG", c.text);
      EXPECT_EQ(Text(*item, u"BIG"), ToWide(c.whole));
    }
  }
  // Blank text is no number for a reply; a property written with it reads it as 0.
  EXPECT_EQ(AmountFromText(u" \t", kLossLimitFallback), kLossLimitFallback);
  // With no fallback passed, RatioFromText answers 0.
  EXPECT_EQ(RatioFromText(u""), 0);
  item->SetPropTextByName(u"NDBF", u" ");
  EXPECT_TRUE(item->NDBF.IsZero());
}

}  // namespace
}  // namespace tarnwick
