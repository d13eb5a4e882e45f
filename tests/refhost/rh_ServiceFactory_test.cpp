/*
 * Tests the host's service factory: registering and finding services by identifier, with or
 * without a name, creating them by text name, and handing out functions, lists and the debugger.
 * Creation looks in the host's own class table first and then in a class list shared by the whole
 * process, where small fake classes stand in for library ones. Several tests read reference
 * counts, because a registered service is held by the factory and must be let go when the host is
 * destroyed. Hosts are therefore often built in an inner block, with the checks after it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "rh_ErrorInfo.h"
#include "rh_Host.h"
#include "rh_Lists.h"

namespace tarnwick::refhost {
namespace {

// Has its own identifier, so a created object can be asked for an interface that the host's own
// services do not offer.
struct IFakeService : IInterface {
  static constexpr TGUID IID = GuidFromText("{13CD517B-2E12-4D58-8E7B-8AA823C4050A}");
  using Parent = IInterface;
  virtual int32_t Answer() = 0;
};

// A business object as a library manager would be: made through its class reference.
class FakeManager final : public TInterfacedImpl<IBusinessObject, IFakeService> {
 public:
  // The answer tells the tests which class made an object; the property methods below just satisfy
  // the interface.
  explicit FakeManager(int32_t answer) : answer_(answer) {}
  int32_t Answer() override { return answer_; }

  void GetTag(WideString& out) override { out.clear(); }
  int32_t GetRefCount() override { return RefCount(); }
  int32_t GetPropDataType(int32_t) override { return pdtUnknown; }
  int32_t GetPropDataTypeByName(const WideString&) override { return pdtUnknown; }
  int32_t GetPropCount() override { return 0; }
  void GetPropName(int32_t, WideString& out) override { out.clear(); }
  void GetPropText(int32_t, WideString& out) override { out.clear(); }
  void GetPropTextByName(const WideString&, WideString& out) override { out.clear(); }
  void SetTag(const WideString&) override {}
  void SetPropText(int32_t, const WideString&) override {}
  void SetPropTextByName(const WideString&, const WideString&) override {}
  TBusinessObject* GetObject() override { return nullptr; }
  void Assign(IBusinessObject*) override {}
  void ClearProps() override {}
  bool HasProp(const WideString&) override { return false; }
  int32_t IndexOfProp(const WideString&) override { return -1; }

 private:
  int32_t answer_;
};

// Class reference for the fake manager. With fails set, Create throws, which stands for a
// constructor that fails.
class FakeManagerClass final : public TBusinessObjectClass {
 public:
  explicit FakeManagerClass(int32_t answer, bool fails = false) : answer_(answer), fails_(fails) {}
  const WideString& ClassName() const override { return name_; }
  const TMetaClass* ClassParent() const override { return nullptr; }
  ComPtr<IBusinessObject> Create() const override {
    if (fails_) throw std::runtime_error("constructor failed");
    return MakeObject<FakeManager>(answer_);
  }
  ComPtr<IBusinessObject> CreateWithPropList(int32_t, PPropList) const override { return Create(); }
  int32_t PropCount() const override { return 0; }
  PPropList PropList() const override { return nullptr; }

 private:
  WideString name_ = u"TFakeManager";
  int32_t answer_;
  bool fails_;
};

// A class reference that is not a TBusinessObjectClass and so has no Create; the factory must turn
// it down.
class PlainClass final : public TMetaClass {
 public:
  const WideString& ClassName() const override { return name_; }
  const TMetaClass* ClassParent() const override { return nullptr; }

 private:
  WideString name_ = u"TPlain";
};

// Registers a class in the process-wide list for the length of a test.
class ScopedClass {
 public:
  ScopedClass(const WideString& name, TClass cls) : name_(name) { TRefHost::ClassList()->Add(name, cls); }
  // The list outlives the test, so the entry has to go. It is looked up by name because its index
  // may have moved, and an entry that is already gone is accepted. The class object must be
  // declared before this guard, so that it is destroyed after the entry is removed.
  ~ScopedClass() {
    INamedClassList* list = TRefHost::ClassList();
    if (int32_t i = list->IndexOf(name_); i >= 0) list->Delete(i);
  }

 private:
  WideString name_;
};

constexpr TGUID kIidA = GuidFromText("{B95C27E1-418B-44FA-BC47-AFC112848418}");
constexpr TGUID kIidB = GuidFromText("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

// Returns the result as an owning pointer; it is empty when nothing is registered.
ComPtr<IInterface> Find(TServiceFactory& f, const TGUID& iid) {
  ComPtr<IInterface> r;
  f.FindService(iid, r.put());
  return r;
}

ComPtr<IInterface> FindNamed(TServiceFactory& f, const TGUID& iid, const WideString& name) {
  ComPtr<IInterface> r;
  f.FindNamedService(iid, name, r.put());
  return r;
}

// Querying an object for IInterface gives the same address whichever of its interfaces one starts
// from, so two such results can be compared. The count is released before returning, so the
// pointer serves for comparison only.
IInterface* Identity(IInterface* p) { return QueryAs<IInterface>(p).get(); }

TEST(ServiceFactory, FindsWhatWasRegisteredByIdentifierAndHoldsACount) {
  auto a = MakeObject<TErrorInfo>();
  auto b = MakeObject<TErrorInfo>();
  {
    TRefHost host;
    TServiceFactory& f = host.Factory();
    EXPECT_FALSE(Find(f, kIidA));
    f.RegisterService(kIidA, static_cast<IErrorInfo*>(a.get()));
    // One count for the local variable and one for the factory.
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_EQ(Identity(Find(f, kIidA).get()), Identity(static_cast<IErrorInfo*>(a.get())));
    EXPECT_FALSE(Find(f, kIidB));
    f.RegisterService(kIidA, static_cast<IErrorInfo*>(b.get()));  // replaces, releasing the first
    // Back to the local count alone: the factory let go of it, and the pointers given out by Find
    // are gone as well.
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(Identity(Find(f, kIidA).get()), Identity(static_cast<IErrorInfo*>(b.get())));
    // Registering null removes the entry.
    f.RegisterService(kIidA, nullptr);
    EXPECT_FALSE(Find(f, kIidA));
    f.RegisterService(kIidB, static_cast<IErrorInfo*>(b.get()));
    EXPECT_EQ(b->RefCount(), 2);
  }
  // Checked after the block, when the host has been destroyed.
  EXPECT_EQ(b->RefCount(), 1) << "the host's teardown drops the services it held";
}

TEST(ServiceFactory, NamedServicesAreKeyedByIdentifierAndName) {
  auto excel = MakeObject<TErrorInfo>();
  TRefHost host;
  TServiceFactory& f = host.Factory();
  f.RegisterNamedService(kIidA, u"Default", static_cast<IErrorInfo*>(excel.get()));
  // Names are matched without regard to letter case, and the null registration below removes the
  // entry under yet another spelling.
  EXPECT_TRUE(FindNamed(f, kIidA, u"default"));
  EXPECT_FALSE(FindNamed(f, kIidA, u"Other"));
  EXPECT_FALSE(FindNamed(f, kIidB, u"Default"));
  EXPECT_FALSE(Find(f, kIidA)) << "a named service is not found without its name";
  f.RegisterNamedService(kIidA, u"DEFAULT", nullptr);
  EXPECT_FALSE(FindNamed(f, kIidA, u"Default"));
}

TEST(ServiceFactory, CreatesHostServicesByIdentifierTextUnlessRefused) {
  TRefHost host;
  TServiceFactory& f = host.Factory();
  const WideString name = GuidToString(IGlobalAccess::IID);
  ComPtr<IInterface> out;
  ASSERT_TRUE(f.CreateService(name, IGlobalAccess::IID, out.put()));
  // The cast gives the address of this one interface; the factory must return exactly that, as
  // callers use the pointer without another query.
  EXPECT_EQ(out.get(), static_cast<IGlobalAccess*>(&host.GlobalAccess())) << "queried for the identifier";
  EXPECT_TRUE(f.CreateService(u"{5c139b2e-e55d-406f-918f-31b4a9740291}", IGlobalAccess::IID, out.put()))
      << "the name is matched without letter case";

  EXPECT_FALSE(f.CreateService(name, IDebugger::IID, out.put())) << "the service lacks the interface";
  // The variable still held the service from the calls before, so a failed creation has to clear
  // it.
  EXPECT_FALSE(out);
  EXPECT_FALSE(f.CreateService(u"{00000000-0000-0000-0000-000000000001}", IGlobalAccess::IID, out.put()));

  // Refusal goes by interface identifier and covers both ways of creating; passing false lifts it
  // again.
  f.RefuseCreation(IGlobalAccess::IID);
  EXPECT_FALSE(f.CreateService(name, IGlobalAccess::IID, out.put()));
  EXPECT_FALSE(f.CreateNamedService(name, IGlobalAccess::IID, u"Default", out.put()));
  f.RefuseCreation(IGlobalAccess::IID, false);
  EXPECT_TRUE(f.CreateNamedService(name, IGlobalAccess::IID, u"Default", out.put()));
  EXPECT_FALSE(Find(f, IGlobalAccess::IID)) << "creating does not register";
}

TEST(ServiceFactory, MakesLibraryClassesFromTheClassListThroughTheirConstructor) {
  // Declared before the guards on purpose: the class list refers to these objects, and locals are
  // destroyed in reverse order.
  const FakeManagerClass cls(42), failing(0, true);
  const PlainClass plain;
  const WideString name = u"{6143527D-BB9E-4F5E-B262-219F6B0FBAE9}";
  ScopedClass registered(name, &cls), notBusiness(u"{PLAIN}", &plain), broken(u"{BROKEN}", &failing);

  TRefHost host;
  TServiceFactory& f = host.Factory();
  ComPtr<IInterface> first, second;
  ASSERT_TRUE(f.CreateService(name, IFakeService::IID, first.put()));
  ASSERT_TRUE(f.CreateService(name, IFakeService::IID, second.put()));
  // The cast is valid because the creation asked for IFakeService, so the pointer belongs to that
  // interface.
  EXPECT_EQ(static_cast<IFakeService*>(first.get())->Answer(), 42);
  EXPECT_NE(first.get(), second.get()) << "each creation constructs a new object";

  ComPtr<IInterface> out;
  EXPECT_FALSE(f.CreateService(name, IDebugger::IID, out.put()));
  EXPECT_FALSE(f.CreateService(u"{PLAIN}", IFakeService::IID, out.put())) << "not a business class";
  // Emptied first, so that the one line expected below can come only from the failed construction.
  // The exception itself must not reach the caller.
  host.Debugger().Clear();
  EXPECT_FALSE(f.CreateService(u"{BROKEN}", IFakeService::IID, out.put()));
  ASSERT_EQ(host.Debugger().Lines().size(), 1u) << "a failed construction is logged";
  // Refusing an interface also stops classes from the class list, although the name used here is a
  // different text.
  f.RefuseCreation(IFakeService::IID);
  EXPECT_FALSE(f.CreateService(name, IFakeService::IID, out.put()));
}

TEST(ServiceFactory, HostClassTableComesBeforeTheClassList) {
  const FakeManagerClass libraryClass(1);
  const WideString name = u"{SHARED-NAME}";
  // The same name is known in both places; the answer tells them apart, 1 for the library's class
  // and 2 for the host's.
  ScopedClass registered(name, &libraryClass);
  TRefHost host;
  host.Factory().RegisterHostClass(name, [] {
    auto made = MakeObject<FakeManager>(2);
    // The object has two interfaces that both lead to IInterface, so the cast names which one to
    // return.
    return ComPtr<IInterface>(static_cast<IFakeService*>(made.get()));
  });
  ComPtr<IInterface> out;
  ASSERT_TRUE(host.Factory().CreateService(name, IFakeService::IID, out.put()));
  EXPECT_EQ(static_cast<IFakeService*>(out.get())->Answer(), 2);
}

TEST(ServiceFactory, TeardownWritesNilIntoRecordedCachesWithoutReleasing) {
  auto service = MakeObject<TErrorInfo>();
  // The slots are plain pointers without a count of their own. They are declared outside the block
  // because the host writes into the recorded one while it is being destroyed.
  void* recorded = static_cast<IErrorInfo*>(service.get());
  void* unrecorded = recorded;
  {
    TRefHost host;
    TServiceFactory& f = host.Factory();
    EXPECT_FALSE(f.IsCacheRegistered(&recorded));
    f.RegisterCache(&recorded);
    // Recording the same slot twice has no further effect; the count below stays 1.
    f.RegisterCache(&recorded);
    EXPECT_TRUE(f.IsCacheRegistered(&recorded));
    EXPECT_FALSE(f.IsCacheRegistered(&unrecorded));
    EXPECT_EQ(f.CacheCount(), 1u);
  }
  EXPECT_EQ(recorded, nullptr);
  // A slot that was not recorded keeps its old value, so code that caches a service has to
  // register the slot.
  EXPECT_EQ(unrecorded, static_cast<IErrorInfo*>(service.get()));
  EXPECT_EQ(service->RefCount(), 1) << "a cache holds no count, so clearing releases nothing";
}

TEST(ServiceFactory, GetFunctionGivesNewErrorInfoUnlessSwitchedOff) {
  TRefHost host;
  TServiceFactory& f = host.Factory();
  void* routine = f.GetFunction(u"NewErrorInfo");
  ASSERT_EQ(routine, reinterpret_cast<void*>(&NewErrorInfo));
  ComPtr<IErrorInfo> info;
  // The factory hands out an untyped address; it must be cast back to the routine's real type
  // before it is called.
  reinterpret_cast<TNewErrorInfoProc>(routine)(info.put());
  ASSERT_TRUE(info);
  EXPECT_EQ(f.GetFunction(u"NoSuchFunction"), nullptr);
  f.SetFunctionAvailable(u"NewErrorInfo", false);
  EXPECT_EQ(f.GetFunction(u"NewErrorInfo"), nullptr);
  f.SetFunctionAvailable(u"NewErrorInfo", true);
  EXPECT_EQ(f.GetFunction(u"NewErrorInfo"), routine);
}

TEST(ServiceFactory, ObjectProviderGivesTheProcessClassListAndFreshLists) {
  // Kept beyond the first host, so that its list can be compared with the one a second host gives.
  ComPtr<INamedClassList> firstHostList;
  {
    TRefHost host;
    ComPtr<IObjectProvider> provider;
    host.Factory().GetObjectProvider(provider.put());
    ASSERT_TRUE(provider);
    provider->GetNamedClassList(389, firstHostList.put());
    EXPECT_EQ(firstHostList.get(), TRefHost::ClassList());
    ComPtr<INamedClassList> other;
    // A number other than 389 yields no list, and the named value list below is just as strict,
    // also clearing a variable that was filled before.
    provider->GetNamedClassList(1, other.put());
    EXPECT_FALSE(other);

    ComPtr<IStringList> s1, s2;
    provider->NewStringList(s1.put());
    provider->NewStringList(s2.put());
    ASSERT_TRUE(s1 && s2);
    // Each call makes a new string list, so callers do not share entries.
    EXPECT_NE(s1.get(), s2.get());
    EXPECT_EQ(s1->GetCount(), 0);
    ComPtr<INamedValueList> v;
    provider->NewNamedValueList(389, v.put());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->GetCount(), 0);
    provider->NewNamedValueList(0, v.put());
    EXPECT_FALSE(v);
  }
  TRefHost second;
  ComPtr<IObjectProvider> provider;
  second.Factory().GetObjectProvider(provider.put());
  ComPtr<INamedClassList> list;
  provider->GetNamedClassList(389, list.put());
  EXPECT_EQ(list.get(), firstHostList.get()) << "one list for the process, whatever host";
}

TEST(ServiceFactory, GetDebuggerGivesTheHostLoggerUnlessSwitchedOff) {
  TRefHost host;
  ComPtr<IDebugger> d;
  host.Factory().GetDebugger(d.put());
  EXPECT_EQ(d.get(), static_cast<IDebugger*>(&host.Debugger()));
  // The debugger is then given as null, so code that asks for it must cope without one.
  host.Factory().SetDebuggerAvailable(false);
  host.Factory().GetDebugger(d.put());
  EXPECT_FALSE(d);
}

TEST(ServiceFactory, CountsEachOperation) {
  TRefHost host;
  TServiceFactory& f = host.Factory();
  // Building the host may already have used the factory, so counting starts from zero here.
  f.ResetCounters();
  ComPtr<IInterface> out;
  void* cache = nullptr;
  f.FindService(kIidA, out.put());
  f.FindService(kIidA, out.put());
  // A creation that finds nothing is counted like any other, and so are the two searches above
  // that find nothing.
  f.CreateService(u"{NONE}", kIidA, out.put());
  f.RegisterService(kIidA, nullptr);
  f.IsCacheRegistered(&cache);
  f.RegisterCache(&cache);
  f.GetFunction(u"NewErrorInfo");
  const TFactoryCounters& c = f.Counters();
  EXPECT_EQ(c.FindService, 2);
  EXPECT_EQ(c.CreateService, 1);
  EXPECT_EQ(c.RegisterService, 1);
  EXPECT_EQ(c.IsCacheRegistered, 1);
  EXPECT_EQ(c.RegisterCache, 1);
  EXPECT_EQ(c.GetFunction, 1);
  // Checks in one sum that the unnamed calls above were not counted as named ones.
  EXPECT_EQ(c.FindNamedService + c.CreateNamedService + c.RegisterNamedService, 0);
}

}  // namespace
}  // namespace tarnwick::refhost
