// The slot layout of an interface as the host sees it: which operation sits at which position of
// the virtual table, read from the compiler itself, so that a test can hold each interface's
// operations against the order the host calls them in.
//
// How the position is read: GCC and Clang on Linux follow the Itanium C++ ABI, where a pointer to
// a virtual member function is a pair {ptr, adj} holding the operation's byte offset in the
// virtual table of the class it is named through (the table's address point, so offset 0 is
// the first slot, QueryInterface). The generic ABI (x86-64 and most others) stores ptr = 1 +
// offset and adj = the this-adjustment; the ARM variant (32- and 64-bit ARM, where code
// addresses may be odd) stores ptr = offset and adj = 2 * this-adjustment + 1. Either way the
// low bit that marks "virtual" tells which form it is; the slot is the offset over the size of a
// slot (a code pointer). A function that is not virtual gives -1. New virtual functions of a
// class with one non-virtual base go after the base's slots in declaration order, so the
// position after an interface's last slot is that of a function declared in a struct derived
// from it (TSlotEnd).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarnwick::testing_support {

template <class C, class F>
int32_t SlotOf(F C::*method) {
  static_assert(sizeof(method) == sizeof(uintptr_t) + sizeof(ptrdiff_t), "not the Itanium ABI's member pointer");
  struct {
    uintptr_t ptr;
    ptrdiff_t adj;
  } rep;
  std::memcpy(&rep, &method, sizeof rep);
  uintptr_t offset = 0;
  if ((rep.ptr & 1) != 0)
    offset = rep.ptr - 1;  // the generic form
  else if ((rep.adj & 1) != 0)
    offset = rep.ptr;  // the ARM form
  else
    return -1;
  return static_cast<int32_t>(offset / sizeof(void (*)()));
}

// One slot past the last of interface I.
template <class I>
struct TSlotEnd : I {
  virtual void TwSlotEnd() = 0;
};
template <class I>
int32_t SlotEnd() {
  return SlotOf(&TSlotEnd<I>::TwSlotEnd);
}

struct TNamedSlot {
  const char* Name;
  int32_t Slot;
};

// The own operations of interface I (after those of I::Parent) against `expected`, the names in
// the order the host calls them: the number of own slots, and a line "<own position> <name>" a
// slot (a failure shows the difference line by line). A listed operation outside I's own slots
// (an inherited one) shows at the end as "outside <name>", an unlisted slot as "?".
template <class I>
void ExpectOwnSlots(const std::vector<TNamedSlot>& expected) {
  const int32_t first = SlotEnd<typename I::Parent>();
  const int32_t count = SlotEnd<I>() - first;
  std::vector<std::string> at(static_cast<size_t>(count > 0 ? count : 0), "?");
  std::string want, outside;
  for (size_t i = 0; i < expected.size(); ++i) {
    const TNamedSlot& s = expected[i];
    want += std::to_string(i) + " " + s.Name + "\n";
    const int32_t own = s.Slot - first;
    if (own >= 0 && own < count && at[own] == "?")
      at[own] = s.Name;
    else
      outside += std::string("outside ") + s.Name + "\n";
  }
  std::string got;
  for (size_t i = 0; i < at.size(); ++i) got += std::to_string(i) + " " + at[i] + "\n";
  EXPECT_EQ(count, static_cast<int32_t>(expected.size())) << "own slots";
  EXPECT_EQ(got + outside, want);
}

}  // namespace tarnwick::testing_support

// {"Name", slot} of the operation Name of interface I; TW_SLOT_AS names one overload by its type
// (a pointer to member function type of I).
#define TW_SLOT(I, Name) \
  ::tarnwick::testing_support::TNamedSlot { #Name, ::tarnwick::testing_support::SlotOf(&I::Name) }
#define TW_SLOT_AS(I, Name, Type) \
  ::tarnwick::testing_support::TNamedSlot { #Name, ::tarnwick::testing_support::SlotOf(static_cast <Type>(&I::Name)) }
