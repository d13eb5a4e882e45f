// Stand-in for the operating system's window-class registry, through which the host publishes
// the address of its factory routines under a class name that both sides know.
#pragma once

#include <cstdint>

#include "p_String.h"

namespace tarnwick {

using THandle = uintptr_t;

struct TWndClassInfo {
  const void* WndProc = nullptr;  // the host stores its routine table here
  THandle Instance = 0;
  WideString ClassName;
};

// The class name shared by the host and the library, fixed at build time.
const WideString& HostWindowClassName();

// Registers (or replaces) a class; false for an empty name.
bool RegisterWindowClass(const WideString& className, const void* wndProc, THandle instance = 0);
bool UnregisterWindowClass(const WideString& className);
// Looks the class up by name (letter case ignored, as the operating system does). The
// instance handle of the caller is accepted for fidelity and not used.
bool GetClassInfo(THandle instance, const WideString& className, TWndClassInfo& info);

}  // namespace tarnwick
