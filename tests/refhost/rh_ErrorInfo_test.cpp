/*
 * Exercises the collection handed out by NewErrorInfo through two views of it: the joined text
 * from GetErrorText, and the tuples of hint flag, code and message that TRefHost::Entries reads
 * back. New makes a collection, the test fills it, and Text or Entries is compared with the
 * expected content. A second implementation of the interface stands in for a source whose single
 * entries cannot be read.
 */
#include "rh_ErrorInfo.h"

#include <gtest/gtest.h>

#include "rh_Host.h"

namespace tarnwick::refhost {
namespace {

ComPtr<IErrorInfo> New() {
  ComPtr<IErrorInfo> info;
  NewErrorInfo(info.put());
  return info;
}

// The text starts non-empty, so a GetErrorText that left its argument untouched for an empty
// collection would not pass as "".
WideString Text(IErrorInfo* info) {
  WideString text = u"stale";
  info->GetErrorText(text);
  return text;
}

using Entries = std::vector<std::tuple<bool, int32_t, WideString>>;

TEST(ErrorInfo, JoinsEntriesWithCrLfAndNoneAtTheEnd) {
  const struct {
    std::vector<WideString> messages;
    WideString text;
  } cases[] = {
      {{}, u""},
      {{u"[职工福利费]不能小于0。"}, u"[职工福利费]不能小于0。"},
      {{u"a", u"b", u"c"}, u"a\r\nb\r\nc"},
      {{u"", u"b"}, u"\r\nb"},
  };
  // The separator stands between entries even when one is empty: "" and "b" give CR LF and then b,
  // and three entries give two separators.
  for (const auto& c : cases) {
    auto info = New();
    for (const auto& m : c.messages) info->AddError(kErrBusiness, m);
    EXPECT_EQ(Text(info.get()), c.text);
  }
}

TEST(ErrorInfo, HintsAreFlaggedAndJoinedWithErrors) {
  auto info = New();
  info->AddError(kErrBusiness, u"e1");
  info->AddHint(u"h1");
  info->AddError(kErrException, u"e2");
  EXPECT_EQ(TRefHost::Entries(info.get()),
            (Entries{{false, kErrBusiness, u"e1"}, {true, 0, u"h1"}, {false, kErrException, u"e2"}}));
  EXPECT_EQ(Text(info.get()), u"e1\r\nh1\r\ne2");
  info->Clear();
  EXPECT_EQ(Text(info.get()), u"");
  EXPECT_TRUE(TRefHost::Entries(info.get()).empty());
}

TEST(ErrorInfo, AddErrorsCopiesEveryEntryOfTheSource) {
  auto sub = New();
  sub->AddError(kErrFileName, u"/tmp/hint.txt");
  sub->AddHint(u"notice");
  auto info = New();
  info->AddError(kErrBusiness, u"first");
  info->AddErrors(sub.get());
  info->AddErrors(nullptr);
  const Entries expected{
      {false, kErrBusiness, u"first"}, {false, kErrFileName, u"/tmp/hint.txt"}, {true, 0, u"notice"}};
  EXPECT_EQ(TRefHost::Entries(info.get()), expected);
  // Copies, not shared entries: changing the source afterwards changes nothing here.
  sub->Clear();
  EXPECT_EQ(TRefHost::Entries(info.get()), expected);
}

TEST(ErrorInfo, AddErrorsOfItselfDoublesItsEntries) {
  auto info = New();
  info->AddError(kErrBusiness, u"a");
  info->AddHint(u"b");
  // Source and target are one object, so a loop running up to a live count would chase its own
  // additions. Two entries must become four, in the order a, b, a, b.
  info->AddErrors(info.get());
  EXPECT_EQ(Text(info.get()), u"a\r\nb\r\na\r\nb");
}

// A collection that is not one of ours, as another host service might hand out.
class ForeignErrorInfo final : public TInterfacedImpl<IErrorInfo> {
 public:
  void GetErrorText(WideString& out) override { out = u"x\r\ny"; }
  void AddHint(const WideString&) override {}
  void AddErrors(IErrorInfo*) override {}
  void Clear() override {}
  void AddError(int32_t, const WideString&) override {}
};

TEST(ErrorInfo, ForeignSourceIsAppendedAsOneEntryWithItsText) {
  auto info = New();
  auto foreign = MakeObject<ForeignErrorInfo>();
  info->AddErrors(foreign.get());
  EXPECT_EQ(TRefHost::Entries(info.get()), (Entries{{false, kErrBusiness, u"x\r\ny"}}));
  // A foreign collection and a null one both read back as an empty list, although the foreign one
  // does have a text.
  EXPECT_TRUE(TRefHost::Entries(foreign.get()).empty());
  EXPECT_TRUE(TRefHost::Entries(nullptr).empty());
}

TEST(ErrorInfo, EachCallMakesANewCountedCollection) {
  IErrorInfo* a = nullptr;
  IErrorInfo* b = nullptr;
  NewErrorInfo(&a);
  NewErrorInfo(&b);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  a->AddError(kErrBusiness, u"only in a");
  EXPECT_EQ(Text(b), u"");
  // Handed out with exactly one reference: the caller's release frees it.
  EXPECT_EQ(a->_AddRef(), 2);
  EXPECT_EQ(a->_Release(), 1);
  // The count reached zero here, so a must not be used after this line.
  EXPECT_EQ(a->_Release(), 0);
  b->_Release();
}

}  // namespace
}  // namespace tarnwick::refhost
