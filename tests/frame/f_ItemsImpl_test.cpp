/*
 * Pins down the ownership and index rules of the interface list behind IItems. Probes with a
 * reference count and a shared destruction counter show when the list takes, keeps or drops a
 * reference. Reading outside the list gives nil, while changing it there raises EListError. The
 * later tests record the notifications sent as entries come and go, and check that a typed list
 * casts entries when they are read.
 */
#include "frame/f_ItemsImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/p_Exceptions.h"

namespace tarnwick {
namespace {

struct IProbe : IInterface {
  static constexpr TGUID IID = GuidFromText("{3C0E8E51-2F7B-4D7E-9A61-5B1D7C2E9F30}");
  using Parent = IInterface;
  virtual int Id() = 0;
};

// Counts its destructions, so that a test sees an entry released exactly once.
class TProbe final : public TInterfacedImpl<IProbe> {
 public:
  // The counter is borrowed and written in the destructor, so it must outlive the probe.
  TProbe(int id, int* destroyed) : id_(id), destroyed_(destroyed) {}
  ~TProbe() override { ++*destroyed_; }
  int Id() override { return id_; }

 private:
  int id_;
  int* destroyed_;
};

struct IProbeItems : IItems {
  static constexpr TGUID IID = GuidFromText("{9E4A7B12-6C3D-4F85-8B20-A1D3E5F70C64}");
  using Parent = IItems;
  virtual ComPtr<IProbe> GetItem(int32_t index) = 0;
};

// A typed list as the schedules build theirs.
class TProbeItems final : public TItemsOf<IProbeItems> {
 public:
  // Gives nil for a nil entry or an index outside the list, and raises EIntfCastError for an entry
  // that is not an IProbe.
  ComPtr<IProbe> GetItem(int32_t index) override { return ItemAs<IProbe>(*this, index); }
};

class ItemsTest : public ::testing::Test {
 protected:
  ComPtr<IProbe> Probe(int id) { return MakeObject<TProbe>(id, &destroyed_); }
  // The downcast holds only because the fixture makes its probes as TProbe; the pointer must not
  // be nil.
  static int32_t RefCount(const ComPtr<IProbe>& p) { return static_cast<TProbe*>(p.get())->RefCount(); }
  // Dereferences without a check, so the index must be valid and the entry not nil.
  static int IdAt(IItems& items, int32_t index) { return ItemAs<IProbe>(items, index)->Id(); }

  int destroyed_ = 0;
};

TEST_F(ItemsTest, AddAnswersTheIndexAndGetHandsOutCountedReferences) {
  ComPtr<IItems> items = NewItems();
  ComPtr<IProbe> a = Probe(1), b = Probe(2);
  EXPECT_EQ(items->Add(a.get()), 0);
  EXPECT_EQ(items->Add(b.get()), 1);
  EXPECT_EQ(items->GetCount(), 2);
  // One reference is held by the variable and one by the list.
  EXPECT_EQ(RefCount(a), 2);

  ComPtr<IInterface> got;
  items->Get(1, got.put());
  EXPECT_EQ(got.get(), static_cast<IInterface*>(b.get()));
  // Variable, list and the out-parameter each hold one.
  EXPECT_EQ(RefCount(b), 3);
}

TEST_F(ItemsTest, GetOutsideTheListGivesNil) {
  ComPtr<IItems> items = NewItems();
  items->Add(Probe(1).get());
  // With one entry only index 0 is valid: these are below the range, equal to the count, and far
  // beyond it.
  for (int32_t index : {-1, 1, 100}) {
    ComPtr<IInterface> got = Probe(9);  // an out-parameter is overwritten, not kept
    items->Get(index, got.put());
    EXPECT_FALSE(got) << index;
    EXPECT_FALSE(ItemAs<IProbe>(*items, index)) << index;
  }
}

TEST_F(ItemsTest, NilEntriesAreAllowed) {
  ComPtr<IItems> items = NewItems();
  EXPECT_EQ(items->Add(nullptr), 0);
  EXPECT_EQ(items->GetCount(), 1);
  EXPECT_FALSE(ItemAs<IProbe>(*items, 0));
  // The temporary ends with this statement and leaves the list as sole owner, so putting nil over
  // the probe destroys it.
  items->Put(0, Probe(1).get());
  EXPECT_EQ(IdAt(*items, 0), 1);
  items->Put(0, nullptr);
  EXPECT_EQ(destroyed_, 1);
}

TEST_F(ItemsTest, DeleteShiftsLaterEntriesAndReleasesTheDeletedOne) {
  ComPtr<IItems> items = NewItems();
  ComPtr<IProbe> a = Probe(1);
  items->Add(a.get());
  items->Add(Probe(2).get());
  items->Add(Probe(3).get());

  items->Delete(0);
  EXPECT_EQ(items->GetCount(), 2);
  EXPECT_EQ(IdAt(*items, 0), 2);
  EXPECT_EQ(IdAt(*items, 1), 3);
  EXPECT_EQ(RefCount(a), 1);

  // After the shift, index 1 is probe 3, which only the list holds, so deleting it destroys it.
  items->Delete(1);
  EXPECT_EQ(destroyed_, 1);
  EXPECT_EQ(IdAt(*items, 0), 2);
}

TEST_F(ItemsTest, PutReplacesAndReleasesTheOldEntry) {
  ComPtr<IItems> items = NewItems();
  ComPtr<IProbe> a = Probe(1), b = Probe(2);
  items->Add(a.get());
  items->Put(0, b.get());
  EXPECT_EQ(RefCount(a), 1);
  EXPECT_EQ(RefCount(b), 2);
  EXPECT_EQ(IdAt(*items, 0), 2);
  items->Put(0, b.get());  // the same entry again changes nothing
  EXPECT_EQ(RefCount(b), 2);
}

TEST_F(ItemsTest, ExchangeSwaps) {
  ComPtr<IItems> items = NewItems();
  for (int id : {1, 2, 3}) items->Add(Probe(id).get());
  items->Exchange(0, 2);
  EXPECT_EQ(IdAt(*items, 0), 3);
  EXPECT_EQ(IdAt(*items, 1), 2);
  EXPECT_EQ(IdAt(*items, 2), 1);
  items->Exchange(1, 1);
  EXPECT_EQ(IdAt(*items, 1), 2);
  // The list alone holds the probes, so a reference lost in a swap would show up here.
  EXPECT_EQ(destroyed_, 0);
}

TEST_F(ItemsTest, ClearReleasesEveryEntryAndKeepsTheList) {
  ComPtr<IItems> items = NewItems();
  ComPtr<IProbe> kept = Probe(1);
  items->Add(kept.get());
  items->Add(Probe(2).get());
  items->Add(Probe(3).get());
  items->Clear();
  EXPECT_EQ(items->GetCount(), 0);
  // Probes 2 and 3 die with their last reference; the first is still held by the test.
  EXPECT_EQ(destroyed_, 2);
  EXPECT_EQ(RefCount(kept), 1);
  EXPECT_EQ(items->Add(kept.get()), 0);
}

TEST_F(ItemsTest, DestroyingTheListReleasesEachEntryOnce) {
  ComPtr<IProbe> twice = Probe(1);
  {
    ComPtr<IItems> items = NewItems();
    items->Add(twice.get());
    items->Add(Probe(2).get());
    items->Add(twice.get());
    items->Add(nullptr);
    // The same object may be listed twice, and each entry holds its own reference: 1 + 2 = 3.
    EXPECT_EQ(RefCount(twice), 3);
  }
  EXPECT_EQ(RefCount(twice), 1);
  // Only probe 2 is gone; the nil entry needs no release.
  EXPECT_EQ(destroyed_, 1);
}

TEST_F(ItemsTest, BadIndexRaisesListErrorNamingIt) {
  ComPtr<IItems> items = NewItems();
  items->Add(Probe(1).get());
  items->Add(Probe(2).get());
  struct Case {
    const char* what;
    std::function<void()> call;
    // The index the message must name; for Exchange, whichever of the two is out of range.
    int32_t index;
  };
  IItems* l = items.get();
  const Case cases[] = {
      {"Put -1", [l] { l->Put(-1, nullptr); }, -1},
      {"Put count", [l] { l->Put(2, nullptr); }, 2},
      {"Delete -1", [l] { l->Delete(-1); }, -1},
      {"Delete count", [l] { l->Delete(2); }, 2},
      {"Exchange second bad", [l] { l->Exchange(0, 2); }, 2},
      {"Exchange first bad", [l] { l->Exchange(-5, 1); }, -5},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), u"List index out of bounds (" + IntToWide(c.index) + u")") << c.what;
    }
  }
  // A refused call leaves the list as it was.
  EXPECT_EQ(items->GetCount(), 2);
  EXPECT_EQ(destroyed_, 0);
}

TEST_F(ItemsTest, GetObjectAnswersTheList) {
  ComPtr<TItems> impl = MakeObject<TItems>();
  ComPtr<IItems> items = impl;
  EXPECT_EQ(items->GetObject(), static_cast<TObject*>(impl.get()));
}

// ---- Notifications ----

struct TNotifyRecord {
  // Plain pointers without a reference, so that recording an entry does not keep it alive and
  // distort the destruction counts.
  std::vector<std::pair<IInterface*, TListNotification>> calls;
  // Runs parallel to the calls: the counter's value at the moment of each one.
  std::vector<int> destroyedAtCall;
  // Must be set before the event is attached, because the handler reads through it on each call.
  const int* destroyed = nullptr;

  static void Handler(void* data, void* entry, TListNotification action) {
    auto* self = static_cast<TNotifyRecord*>(data);
    self->calls.emplace_back(static_cast<IInterface*>(entry), action);
    self->destroyedAtCall.push_back(*self->destroyed);
  }
  // The event carries this record's address, so the record must stay in place while a list may
  // still call it.
  TListNotifyEvent Event() { return TListNotifyEvent{&Handler, this}; }
};

TEST_F(ItemsTest, HandlerSeesEntriesEnterAndLeaveWhileStillHeld) {
  ComPtr<IItems> items = NewItems();
  // Declared after the list and so destroyed before it; the Clear below leaves no entry to report
  // once the record is gone.
  TNotifyRecord rec;
  rec.destroyed = &destroyed_;
  items->SetOnNotify(rec.Event());
  TListNotifyEvent got;
  items->GetOnNotify(got);
  EXPECT_EQ(got.Code, &TNotifyRecord::Handler);
  EXPECT_EQ(got.Data, &rec);

  IInterface* a = nullptr;
  IInterface* b = nullptr;
  {
    ComPtr<IProbe> pa = Probe(1), pb = Probe(2);
    a = pa.get();
    b = pb.get();
    items->Add(pa.get());
    items->Put(0, pb.get());
    items->Add(nullptr);
  }
  items->Exchange(0, 1);  // nothing enters or leaves
  // The exchange turned b, nil into nil, b, so b now sits at index 1.
  items->Delete(1);       // b, held only by the list
  items->Clear();         // the nil entry

  using N = TListNotification;
  // Replacing an entry reports the old one leaving before the new one enters, and nil entries are
  // reported like others.
  const std::vector<std::pair<IInterface*, N>> expected = {
      {a, N::Added}, {a, N::Deleted}, {b, N::Added}, {nullptr, N::Added}, {b, N::Deleted}, {nullptr, N::Deleted},
  };
  EXPECT_EQ(rec.calls, expected);
  // When b's deletion was reported, b was still alive.
  EXPECT_EQ(rec.destroyedAtCall[4], 1);
  EXPECT_EQ(destroyed_, 2);
}

TEST_F(ItemsTest, WithoutHandlerNothingIsCalled) {
  ComPtr<IItems> items = NewItems();
  // Filled beforehand, so that the empty result proves GetOnNotify overwrites it.
  TListNotifyEvent got{&TNotifyRecord::Handler, this};
  items->GetOnNotify(got);
  EXPECT_FALSE(got);
  items->Add(Probe(1).get());
  items->Delete(0);
  EXPECT_EQ(destroyed_, 1);
}

// ---- Typed lists ----

TEST_F(ItemsTest, TypedListCastsItsEntries) {
  ComPtr<IProbeItems> items = MakeObject<TProbeItems>();
  items->Add(Probe(7).get());
  items->Add(NewItems().get());  // an entry of another kind
  EXPECT_EQ(items->GetItem(0)->Id(), 7);
  EXPECT_FALSE(items->GetItem(2));
  // Adding does not check the kind of an entry; the mismatch surfaces only on reading, as an error
  // and not as nil.
  EXPECT_THROW(items->GetItem(1), EIntfCastError);
  // Reached through its base interface as any list.
  ComPtr<IItems> base = items.try_as<IItems>();
  ASSERT_TRUE(base);
  EXPECT_EQ(base->GetCount(), 2);
}

}  // namespace
}  // namespace tarnwick
