/*
 * Checks three list types: strings with their comma text, named values, and classes registered by
 * name. Read and Write wrap the two directions of the comma text, so one table of cases can test
 * writing and parsing against each other, while a second table holds texts that can only be read.
 * The other tests fix the shared habits of the lists: names found regardless of case, insertion
 * order kept, and EListError for a bad index.
 */
#include "rh_Lists.h"

#include <gtest/gtest.h>

#include "../../src/platform/p_Exceptions.h"

namespace tarnwick::refhost {
namespace {

using Strings = std::vector<WideString>;

Strings Read(const WideString& text) {
  auto list = MakeObject<TStringList>();
  list->Add(u"left over");  // reading replaces what was there
  list->SetCommaText(text);
  return list->Strings();
}

WideString Write(const Strings& items) {
  auto list = MakeObject<TStringList>();
  for (const auto& s : items) list->Add(s);
  WideString text;
  list->GetCommaText(text);
  return text;
}

// One list and its text, with the reason for the case, which is printed when a comparison fails.
struct CommaCase {
  const char* why;
  Strings items;
  WideString text;
};

// Each case holds in both directions: the list is written as the text and the text reads back
// as the list.
const CommaCase kBothWays[] = {
    {"empty list", {}, u""},
    {"plain entries", {u"a", u"b", u"c"}, u"a,b,c"},
    {"a blank forces quotes", {u"a b", u"c"}, u"\"a b\",c"},
    {"a comma forces quotes", {u"x,y"}, u"\"x,y\""},
    {"quotes inside are doubled", {u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
    {"one empty entry", {u""}, u"\"\""},
    {"empty entry at the end", {u"a", u""}, u"a,"},
    {"empty entry at the start", {u"", u"a"}, u",a"},
    {"two empty entries", {u"", u""}, u","},
    {"empty entry inside", {u"a", u"", u"b"}, u"a,,b"},
    {"wide text unquoted", {u"中文", u"01"}, u"中文,01"},
    {"column names", {u"KJYWRID", u"NSRID", u"SKSSQQ"}, u"KJYWRID,NSRID,SKSSQQ"},
};

// A lone empty entry is written as a pair of quotes because no text at all already means an empty
// list. From two entries on the commas suffice: "a" and "" give a, with the comma at the end.
TEST(StringListCommaText, WritesAndReadsBack) {
  for (const auto& c : kBothWays) {
    EXPECT_EQ(Write(c.items), c.text) << c.why;
    EXPECT_EQ(Read(c.text), c.items) << c.why;
  }
}

// Blanks separate entries as commas do, and blanks around a comma add none. A closing quote ends
// its entry, so "a"b gives a and b; a missing one takes the rest of the text. After "a, " nothing
// follows but a blank and the result is a alone, while "a," without the blank reads as two
// entries.
TEST(StringListCommaText, SplitsOnBlanksOutsideQuotes) {
  const struct {
    WideString text;
    Strings items;
  } cases[] = {
      {u"a b", {u"a", u"b"}},  {u"  a ,  b  ", {u"a", u"b"}},          {u"1 2,3", {u"1", u"2", u"3"}},
      {u"a\tb", {u"a", u"b"}}, {u"\"a b\" c", {u"a b", u"c"}},         {u"\"a\"b", {u"a", u"b"}},
      {u"a, ", {u"a"}},        {u"\"unterminated", {u"unterminated"}}, {u"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text), c.items) << ToAnsi(c.text);
}

TEST(StringList, IndexOfIgnoresCaseAndBadIndexRaises) {
  auto list = MakeObject<TStringList>();
  list->SetCommaText(u"0101,abc,0102");
  EXPECT_EQ(list->IndexOf(u"0102"), 2);
  EXPECT_EQ(list->IndexOf(u"ABC"), 1);
  // The whole entry has to match: 01 is a prefix of 0101 and 0102 but is not found.
  EXPECT_EQ(list->IndexOf(u"01"), -1);
  WideString s;
  EXPECT_THROW(list->GetString(3, s), EListError);
  EXPECT_THROW(list->GetString(-1, s), EListError);
}

TEST(StringList, AssignCopiesAndNilEmpties) {
  auto source = MakeObject<TStringList>();
  source->SetCommaText(u"a,b");
  auto target = MakeObject<TStringList>();
  target->Add(u"old");
  target->Assign(source.get());
  EXPECT_EQ(target->Strings(), (Strings{u"a", u"b"}));
  source->Add(u"c");
  EXPECT_EQ(target->GetCount(), 2) << "a copy, not a view";
  // Assigning a list to itself must keep its entries, which clearing the target before copying
  // would lose.
  target->Assign(target.get());
  EXPECT_EQ(target->GetCount(), 2);
  target->Assign(nullptr);
  EXPECT_EQ(target->GetCount(), 0);
}

TEST(NamedValueList, KeepsInsertionOrderAndFindsByNameIgnoringCase) {
  auto list = MakeObject<TNamedValueList>();
  list->Add(u"B", u"");
  list->Add(u"A", u"");
  // The lower-case name hits the existing B, whose value changes while its place and spelling stay
  // as added.
  list->SetValue(u"b", 0, u"2");
  list->SetValue(u"C", 0, u"3");  // a new name is appended
  ASSERT_EQ(list->GetCount(), 3);
  const WideString names[] = {u"B", u"A", u"C"};
  const WideString values[] = {u"2", u"", u"3"};
  for (int32_t i = 0; i < 3; ++i) {
    WideString n, v;
    list->GetName(i, n);
    list->GetValueAt(i, v);
    EXPECT_EQ(n, names[i]);
    EXPECT_EQ(v, values[i]);
  }
  // The text starts as x to show that a missing name overwrites it with an empty one instead of
  // leaving it alone.
  WideString v = u"x";
  list->GetValue(u"missing", 0, v);
  EXPECT_EQ(v, u"");
  list->GetValue(u"c", 0, v);
  EXPECT_EQ(v, u"3");
  // An index of 1 on an existing name raises, although a missing name at index 0 just gave an
  // empty text.
  EXPECT_THROW(list->GetValue(u"A", 1, v), EListError);
  EXPECT_THROW(list->GetName(3, v), EListError);
}

// The least a TMetaClass needs here: a name and no parent. ClassName returns a reference to the
// member, which is valid as long as the object lives.
struct FakeClass final : TMetaClass {
  explicit FakeClass(WideString n) : name(std::move(n)) {}
  const WideString& ClassName() const override { return name; }
  const TMetaClass* ClassParent() const override { return nullptr; }
  WideString name;
};

TEST(NamedClassList, RegistryOperations) {
  // The list is given the addresses of these objects. Declared before it, they are destroyed after
  // it.
  const FakeClass a(u"TA"), b(u"TB"), c(u"TC");
  auto list = MakeObject<TNamedClassList>();
  list->Add(u"{AAAA}", &a);
  list->Add(u"{BBBB}", &b);
  EXPECT_EQ(list->IndexOf(u"{bbbb}"), 1);
  EXPECT_EQ(list->IndexOf(u"{CCCC}"), -1);
  // Replaces the class at this position, while the name {BBBB} stays and is still found after the
  // deletion below.
  list->SetClass(1, &c);
  EXPECT_EQ(list->GetClass(1), &c);
  // The later entry moves up, {BBBB} from 1 to 0, so index 1 is out of range in the checks that
  // follow.
  list->Delete(0);
  ASSERT_EQ(list->GetCount(), 1);
  WideString name;
  list->GetName(0, name);
  EXPECT_EQ(name, u"{BBBB}");
  EXPECT_EQ(list->IndexOf(u"{AAAA}"), -1);
  EXPECT_THROW(list->GetClass(1), EListError);
  EXPECT_THROW(list->SetClass(-1, &a), EListError);
  EXPECT_THROW(list->Delete(1), EListError);
}

}  // namespace
}  // namespace tarnwick::refhost
