/*
 * Checks that an address is traced to the shared library that contains it, and to an empty string
 * where no module does.
 */
#include "platform/p_Module.h"

#include <gtest/gtest.h>

#include "platform/p_Guid.h"

namespace tarnwick {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size check comes first because the subtraction would wrap around for a tail longer than s.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Module, NamesTheSharedLibraryHoldingAnAddress) {
  const std::string name = GetModuleFileName(reinterpret_cast<const void*>(&GuidToString));
  EXPECT_TRUE(EndsWith(name, "/libtarnwick_platform.so")) << name;
}

TEST(Module, EmptyForAnAddressOutsideEveryModule) {
  int onTheStack = 0;
  EXPECT_EQ(GetModuleFileName(&onTheStack), "");
  EXPECT_EQ(GetModuleFileName(nullptr), "");
}

}  // namespace
}  // namespace tarnwick
