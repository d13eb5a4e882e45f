/*
 * Checks where error collections come from and how the library's own kind behaves. NewErrorInfo
 * looks up a routine in the host's factory and keeps the answer, so later calls skip the lookup
 * until ResetErrorInfoRoutine. When the factory lacks the function, or there is no factory, it
 * hands out a local collection instead. The later tests build local collections directly and check
 * how they take over entries from collections of either maker.
 */
#include "frame/f_ErrorInfoImpl.h"

#include <gtest/gtest.h>

#include "rh_ErrorInfo.h"
#include "rh_Host.h"

namespace tarnwick {
namespace {

using refhost::TLogLine;
using refhost::TRefHost;

// The routine is kept for the life of the library; every test starts and ends without it.
class NewErrorInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetErrorInfoRoutine(); }
  void TearDown() override { ResetErrorInfoRoutine(); }

  // The hint is needed because an empty collection shows no entries whoever made it. Clear then
  // wipes the whole collection, so probe before adding entries that matter.
  static bool IsHosts(IErrorInfo* info) {
    info->AddHint(u"probe");
    const bool hosts = !TRefHost::Entries(info).empty();
    info->Clear();
    return hosts;
  }
  static size_t FallbackLines(TRefHost& host) {
    size_t n = 0;
    // Searching backwards from position 0 can only match at the start, so a line that merely
    // mentions the tag is not counted.
    for (const TLogLine& line : host.Debugger().Lines())
      if (line.kind == TLogLine::Kind::ErrorW && line.text.rfind(u"[NewErrorInfo]", 0) == 0) ++n;
    return n;
  }
};

TEST_F(NewErrorInfoTest, HostMakesIndependentCollectionsAndIsAskedOnce) {
  TRefHost host;
  // Compared as a difference, so lookups made before this point do not matter.
  const int before = host.Factory().Counters().GetFunction;
  ComPtr<IErrorInfo> a = NewErrorInfo();
  ComPtr<IErrorInfo> b;
  NewErrorInfo(b.put());
  ComPtr<IErrorInfo> c = NewErrorInfo();
  EXPECT_EQ(host.Factory().Counters().GetFunction - before, 1);

  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  a->AddError(kErrBusiness, u"甲");
  WideString textB;
  b->GetErrorText(textB);
  EXPECT_EQ(textB, u"");
  EXPECT_EQ(TRefHost::Entries(a.get()).size(), 1u);
  EXPECT_TRUE(IsHosts(b.get()));
  EXPECT_EQ(FallbackLines(host), 0u);
}

TEST_F(NewErrorInfoTest, RoutineIsKeptOnceFound) {
  TRefHost host;
  NewErrorInfo();
  // From here a fresh lookup would fail, so a host collection can only come from the kept routine.
  host.Factory().SetFunctionAvailable(u"NewErrorInfo", false);
  EXPECT_TRUE(IsHosts(NewErrorInfo().get()));
}

TEST_F(NewErrorInfoTest, WithoutHostFunctionALocalCollectionWorks) {
  TRefHost host;
  host.Factory().SetFunctionAvailable(u"NewErrorInfo", false);
  ComPtr<IErrorInfo> a = NewErrorInfo();
  ComPtr<IErrorInfo> b = NewErrorInfo();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_FALSE(IsHosts(a.get()));

  a->AddError(kErrBusiness, u"[分配比例]不能小于0。");
  a->AddHint(u"提示");
  a->AddError(kErrException, u"异常");
  WideString text;
  a->GetErrorText(text);
  // Errors and hints are joined in the order added, with a line break between entries and none at
  // the end.
  EXPECT_EQ(text, u"[分配比例]不能小于0。\r\n提示\r\n异常");
  const std::vector<TErrorEntry> entries = LocalErrorEntries(a.get());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Code, kErrBusiness);
  EXPECT_TRUE(entries[1].Hint);
  EXPECT_EQ(entries[1].Code, 0);
  EXPECT_EQ(entries[2].Code, kErrException);
  // The variable still holds the text of the first collection, so this also shows that
  // GetErrorText overwrites it.
  b->GetErrorText(text);
  EXPECT_EQ(text, u"");

  // The host was asked once; the fallback is reported once.
  EXPECT_EQ(FallbackLines(host), 1u);
  NewErrorInfo();
  EXPECT_EQ(FallbackLines(host), 1u);
}

TEST_F(NewErrorInfoTest, WithoutFactoryALocalCollectionWorksAndTheHostIsAskedLater) {
  // No host object exists yet, so there is no factory to ask.
  ComPtr<IErrorInfo> local = NewErrorInfo();
  ASSERT_TRUE(local);
  local->AddError(kErrBusiness, u"x");
  EXPECT_EQ(LocalErrorEntries(local.get()).size(), 1u);

  // No factory was found, so nothing was remembered: a host that turns up is used.
  TRefHost host;
  EXPECT_TRUE(IsHosts(NewErrorInfo().get()));
}

TEST_F(NewErrorInfoTest, ResetForgetsTheRoutine) {
  TRefHost host;
  NewErrorInfo();
  ResetErrorInfoRoutine();
  // Read after the reset, so the difference of 1 is the second lookup alone.
  const int before = host.Factory().Counters().GetFunction;
  NewErrorInfo();
  EXPECT_EQ(host.Factory().Counters().GetFunction - before, 1);
}

// ---- The library's own collection ----

TEST(LocalErrorInfo, AddErrorsCopiesEntriesOfOursAndTextOfOthers) {
  ComPtr<IErrorInfo> mine = NewLocalErrorInfo();
  ComPtr<IErrorInfo> other = NewLocalErrorInfo();
  other->AddHint(u"注意");
  other->AddError(kErrException, u"异常");

  mine->AddErrors(other.get());
  // A null source adds nothing; the count below stays at 2.
  mine->AddErrors(nullptr);
  std::vector<TErrorEntry> entries = LocalErrorEntries(mine.get());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].Hint);
  EXPECT_EQ(entries[1].Code, kErrException);
  EXPECT_EQ(entries[1].Text, u"异常");

  // A collection of another maker gives its joined text, as one business error.
  ComPtr<refhost::TErrorInfo> foreign = MakeObject<refhost::TErrorInfo>();
  foreign->AddError(kErrBusiness, u"甲");
  foreign->AddError(kErrBusiness, u"乙");
  mine->Clear();
  mine->AddErrors(foreign.get());
  ComPtr<refhost::TErrorInfo> empty = MakeObject<refhost::TErrorInfo>();
  // An empty foreign collection must not leave a blank error behind, which would make the count 2.
  mine->AddErrors(empty.get());
  entries = LocalErrorEntries(mine.get());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Code, kErrBusiness);
  EXPECT_EQ(entries[0].Text, u"甲\r\n乙");

  // Appending to itself doubles the entries.
  mine->AddErrors(mine.get());
  // Source and target are the same list here, so the copy must stop at the entries present at the
  // start: 1 becomes 2.
  EXPECT_EQ(LocalErrorEntries(mine.get()).size(), 2u);
}

TEST(LocalErrorInfo, EntriesOfAnotherCollectionAreEmpty) {
  ComPtr<refhost::TErrorInfo> foreign = MakeObject<refhost::TErrorInfo>();
  foreign->AddError(kErrBusiness, u"甲");
  // An empty answer therefore does not mean that the collection holds no errors.
  EXPECT_TRUE(LocalErrorEntries(foreign.get()).empty());
  EXPECT_TRUE(LocalErrorEntries(nullptr).empty());
}

}  // namespace
}  // namespace tarnwick
