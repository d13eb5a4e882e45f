// The host's view of a plug-in: classes registered at start-up, made through their virtual
// constructors and driven through their interfaces, all through the five exports.
#include <gtest/gtest.h>

#include "frame/f_BusinessIntf.h"
#include "m_TestServicesIntf.h"
#include "rh_Host.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TLibrary;
using refhost::TRefHost;
using testing_support::PropText;
using testing_support::StartServices;
using testplugin::ITestService;
using testplugin::kTestServiceName;

TEST(TestPlugin, ServiceLifecycleThroughTheExports) {
  TLibrary lib(TW_TEST_PLUGIN_PATH);  // before the host: the host goes first
  TRefHost host;
  WideString error;
  EXPECT_EQ(lib.GetServiceClass(kTestServiceName, error), nullptr);
  EXPECT_EQ(error, WideString(kTestServiceName) + u"服务不存在或尚未注册！");

  StartServices(lib);
  StartServices(lib);  // registering again replaces
  int32_t entries = 0;
  for (int32_t i = 0; i < TRefHost::ClassList()->GetCount(); ++i) {
    WideString name;
    TRefHost::ClassList()->GetName(i, name);
    if (name == kTestServiceName) ++entries;
  }
  EXPECT_EQ(entries, 1);

  TClass cls = lib.GetServiceClass(kTestServiceName, error);
  ASSERT_NE(cls, nullptr) << ToAnsi(error);
  EXPECT_EQ(error, u"");
  ASSERT_NE(cls->AsBusinessClass(), nullptr);
  EXPECT_EQ(cls->ClassName(), u"TTestService");
  {
    ComPtr<IBusinessObject> obj = cls->AsBusinessClass()->Create();
    ASSERT_TRUE(obj);
    ComPtr<ITestService> svc = obj.try_as<ITestService>();
    ASSERT_TRUE(svc);
    WideString described;
    svc->Describe(described);
    EXPECT_EQ(described, kTestServiceName);

    obj->SetPropTextByName(u"NSRID", u"N'01");
    obj->SetPropTextByName(u"ndbf", u"￥1,234.5678");
    obj->SetPropTextByName(u"DETAIL.XM", u"王五");
    EXPECT_EQ(PropText(*obj, u"NSRID"), u"N'01");
    EXPECT_EQ(PropText(*obj, u"NDBF"), u"1234.57");
    EXPECT_EQ(PropText(*obj, u"DETAIL.XM"), u"王五");
    EXPECT_TRUE(obj->HasProp(u"DETAIL.JE"));
    EXPECT_FALSE(obj->HasProp(u"DETAIL.NOPE"));
    try {
      obj->SetPropTextByName(u"KJYWRID", u"abc");
      FAIL() << "a bad integer must be refused";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"给[TTestService.KJYWRID]属性赋值异常，[abc]不是正确的整型数据格式。");
    }

    // The host factory makes the same class under its identifier text.
    ComPtr<IInterface> made;
    ASSERT_TRUE(host.Factory().CreateService(kTestServiceName, ITestService::IID, made.put()));
    EXPECT_TRUE(made.try_as<ITestService>());
  }

  lib.ServicesFinal();
  EXPECT_EQ(lib.GetServiceClass(kTestServiceName, error), nullptr);
  EXPECT_EQ(error, WideString(kTestServiceName) + u"服务不存在或尚未注册！");
}

}  // namespace
}  // namespace tarnwick
