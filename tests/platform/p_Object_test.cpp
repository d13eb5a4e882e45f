/*
 * Exercises reference counting, interface lookup and class naming on a small object with two
 * interface branches. Each interface links to its parent through Parent, and QueryInterface is
 * expected to answer for that whole chain. The counting tests share the fixture's counter, which
 * the object's destructor raises, so they can tell a live object from a destroyed one. A separate
 * chain of class references checks the walk of InheritsFrom.
 */
#include "platform/p_Object.h"

#include <gtest/gtest.h>

#include "platform/p_ComPtr.h"
#include "platform/p_Exceptions.h"

namespace tarnwick {
namespace object_test {

struct IBase : IInterface {
  static constexpr TGUID IID = GuidFromText("{6F1D0A10-0000-4000-8000-000000000001}");
  using Parent = IInterface;
  virtual int BaseValue() = 0;
};
struct IDerived : IBase {
  static constexpr TGUID IID = GuidFromText("{6F1D0A10-0000-4000-8000-000000000002}");
  using Parent = IBase;
  virtual int DerivedValue() = 0;
};
struct IOther : IInterface {
  static constexpr TGUID IID = GuidFromText("{6F1D0A10-0000-4000-8000-000000000003}");
  using Parent = IInterface;
  virtual int OtherValue() = 0;
};
struct IUnrelated : IInterface {
  static constexpr TGUID IID = GuidFromText("{6F1D0A10-0000-4000-8000-000000000004}");
  using Parent = IInterface;
};

// Both branches lead to IInterface, so the object holds two IInterface parts and a cast to
// IInterface must go through one of the branches. destroyed_ refers to the caller's counter, which
// must outlive the object.
class TCounted : public TInterfacedImpl<IDerived, IOther> {
 public:
  explicit TCounted(int& destroyed) : destroyed_(destroyed) {
    // A reference taken and dropped while constructing must not destroy the object.
    ComPtr<IDerived> self(this);
  }
  ~TCounted() override { ++destroyed_; }
  int BaseValue() override { return 1; }
  int DerivedValue() override { return 2; }
  int OtherValue() override { return 3; }

 private:
  int& destroyed_;
};

template <class T>
class TBox : public TObject {};

class Counting : public ::testing::Test {
 protected:
  int destroyed = 0;
};

TEST_F(Counting, LastReleaseDestroysExactlyOnce) {
  {
    ComPtr<TCounted> obj = MakeObject<TCounted>(destroyed);
    EXPECT_EQ(obj->RefCount(), 1);
    ComPtr<IDerived> copy = obj;
    ComPtr<IOther> other = obj.as<IOther>();
    // One reference each for obj, copy and other.
    EXPECT_EQ(obj->RefCount(), 3);
    copy.reset();
    other = nullptr;
    EXPECT_EQ(obj->RefCount(), 1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Counting, OwnershipMovesOnlyThroughNamedCalls) {
  ComPtr<TCounted> obj = MakeObject<TCounted>(destroyed);
  IDerived* raw = nullptr;
  // The temporary ComPtr drops its own reference at the end of the statement; the one left in raw
  // makes the count 2.
  ComPtr<IDerived>(obj).copy_to(&raw);
  EXPECT_EQ(obj->RefCount(), 2);

  ComPtr<IDerived> adopted;
  adopted.attach(raw);  // the count copy_to handed out
  EXPECT_EQ(obj->RefCount(), 2);

  // detach hands the reference over without releasing it, so the count stays 2 until the explicit
  // _Release brings it to 1.
  IDerived* given = adopted.detach();
  EXPECT_FALSE(adopted);
  EXPECT_EQ(obj->RefCount(), 2);
  given->_Release();

  ComPtr<IOther> out = obj.as<IOther>();
  EXPECT_EQ(obj->RefCount(), 2);
  obj->QueryInterface(IOther::IID, out.put_void());  // put() drops the old reference first
  EXPECT_EQ(obj->RefCount(), 2);
  out.reset();
  obj.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Counting, QueryInterfaceAnswersTheParentChain) {
  ComPtr<TCounted> obj = MakeObject<TCounted>(destroyed);
  // The expected pointers pin which part of the object each IID yields. IInterface must come from
  // the IDerived branch, not from IOther.
  const struct {
    TGUID iid;
    void* expected;
  } hits[] = {
      {IInterface::IID, static_cast<IInterface*>(static_cast<IDerived*>(obj.get()))},
      {IBase::IID, static_cast<IBase*>(obj.get())},
      {IDerived::IID, static_cast<IDerived*>(obj.get())},
      {IOther::IID, static_cast<IOther*>(obj.get())},
  };
  for (const auto& h : hits) {
    void* p = nullptr;
    ASSERT_EQ(obj->QueryInterface(h.iid, &p), S_OK) << ToAnsi(GuidToString(h.iid));
    EXPECT_EQ(p, h.expected);
    // Gives back the reference the successful query took, as p is a plain pointer; otherwise the
    // count after the loop would not be 1.
    static_cast<IInterface*>(static_cast<IDerived*>(obj.get()))->_Release();
  }
  EXPECT_EQ(obj.as<IBase>()->BaseValue(), 1);
  EXPECT_EQ(obj.as<IOther>()->OtherValue(), 3);
  EXPECT_EQ(obj->RefCount(), 1);

  // Starts as a non-null value to show that a miss writes null.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(obj->QueryInterface(IUnrelated::IID, &p), E_NOINTERFACE);
  EXPECT_EQ(E_NOINTERFACE, static_cast<HRESULT>(0x80004002u));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(obj->QueryInterface(IBase::IID, nullptr), E_NOINTERFACE);
  EXPECT_EQ(obj->RefCount(), 1) << "a miss takes no reference";
}

TEST_F(Counting, MissesRaiseOrAnswerEmpty) {
  ComPtr<TCounted> obj = MakeObject<TCounted>(destroyed);
  EXPECT_THROW(obj.as<IUnrelated>(), EIntfCastError);
  EXPECT_FALSE(obj.try_as<IUnrelated>());
  EXPECT_FALSE(ComPtr<IDerived>().try_as<IBase>());
  EXPECT_FALSE(QueryAs<IBase>(static_cast<IOther*>(nullptr)));
  // Crosses from the IOther branch to IBase. The temporary result releases its reference, so the
  // count is still 1 below.
  EXPECT_TRUE(QueryAs<IBase>(static_cast<IOther*>(obj.get())));
  EXPECT_EQ(obj->RefCount(), 1);
}

TEST(Object, ClassNameIsTheDynamicTypeWithoutNamespaces) {
  int destroyed = 0;
  ComPtr<TCounted> obj = MakeObject<TCounted>(destroyed);
  const TObject& asObject = *obj.get();
  EXPECT_EQ(asObject.ClassName(), u"TCounted");
  using Box = TBox<std::pair<int, int>>;
  // Only the outer name loses its namespaces; the std:: inside the template argument stays.
  EXPECT_EQ(Box().ClassName(), u"TBox<std::pair<int, int> >");
}

// A three-level chain of class references: TRoot <- TMiddle <- TLeaf.
class TTestClass : public TMetaClass {
 public:
  // The parent is not owned and must outlive this object.
  TTestClass(const char16_t* name, const TMetaClass* parent) : name_(name), parent_(parent) {}
  const WideString& ClassName() const override { return name_; }
  const TMetaClass* ClassParent() const override { return parent_; }

 private:
  WideString name_;
  const TMetaClass* parent_;
};

TEST(Object, InheritsFromWalksTheParentsSelfIncluded) {
  const TTestClass root(u"TRoot", nullptr), middle(u"TMiddle", &root), leaf(u"TLeaf", &middle);
  const TTestClass stranger(u"TStranger", nullptr);
  EXPECT_TRUE(leaf.InheritsFrom(&leaf));
  EXPECT_TRUE(leaf.InheritsFrom(&middle));
  EXPECT_TRUE(leaf.InheritsFrom(&root));
  EXPECT_FALSE(root.InheritsFrom(&leaf));
  EXPECT_FALSE(leaf.InheritsFrom(&stranger));
  // The parent of root is null, yet null does not count as an ancestor.
  EXPECT_FALSE(leaf.InheritsFrom(nullptr));
  EXPECT_EQ(leaf.AsBusinessClass(), nullptr);
}

}  // namespace object_test
}  // namespace tarnwick
