#include "p_Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tarnwick {

TObject::~TObject() = default;

// The dynamic type's name as written in source, without its namespaces or enclosing classes:
// "tarnwick::frame::TFoo" answers "TFoo". Template arguments are kept.
WideString TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  const std::string full = status == 0 && demangled ? demangled.get() : mangled;
  // The last "::" outside any template argument list.
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i + 1 < full.size(); ++i) {
    if (full[i] == '<')
      ++depth;
    else if (full[i] == '>')
      --depth;
    else if (depth == 0 && full[i] == ':' && full[i + 1] == ':')
      start = i + 2, ++i;
  }
  return ToWide(std::string_view(full).substr(start));
}

TMetaClass::~TMetaClass() = default;

bool TMetaClass::InheritsFrom(const TMetaClass* other) const {
  if (!other) return false;
  for (const TMetaClass* c = this; c; c = c->ClassParent())
    if (c == other) return true;
  return false;
}

}  // namespace tarnwick
