// The file name of the loaded module that holds a given address.
#pragma once

#include "p_String.h"

namespace tarnwick {

// Empty when the address belongs to no loaded module.
AnsiString GetModuleFileName(const void* addressInModule);

}  // namespace tarnwick
