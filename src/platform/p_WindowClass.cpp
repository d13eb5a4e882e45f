#include "p_WindowClass.h"

#include <map>
#include <mutex>

#ifndef TW_HOST_CLASS_NAME
#define TW_HOST_CLASS_NAME u"TTarnwickServiceHost"
#endif

namespace tarnwick {

namespace {

// Orders names with ASCII letter case ignored, as class names are compared.
struct NoCaseLess {
  bool operator()(const WideString& a, const WideString& b) const { return UpperCase(a) < UpperCase(b); }
};

struct Registry {
  std::mutex lock;
  std::map<WideString, TWndClassInfo, NoCaseLess> classes;
};

// One registry per process: this library is shared, so the host and the plug-in see the same.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

const WideString& HostWindowClassName() {
  static const WideString name = TW_HOST_CLASS_NAME;
  return name;
}

bool RegisterWindowClass(const WideString& className, const void* wndProc, THandle instance) {
  if (className.empty()) return false;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  TWndClassInfo info;
  info.WndProc = wndProc;
  info.Instance = instance;
  info.ClassName = className;
  r.classes.insert_or_assign(className, std::move(info));
  return true;
}

bool UnregisterWindowClass(const WideString& className) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  return r.classes.erase(className) != 0;
}

bool GetClassInfo(THandle, const WideString& className, TWndClassInfo& info) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  const auto it = r.classes.find(className);
  if (it == r.classes.end()) return false;
  info = it->second;
  return true;
}

}  // namespace tarnwick
