// The start-up of each service unit of the library: each adds its service's start and stop
// procedures to the frame's lists (AddServiceUnit). The library's main unit calls them once, in
// the fixed service order.
#pragma once

namespace tarnwick {

void InitTaxCommonUnit();  // TSRXXManager
void InitYJSBUnit();       // TYJSBManager
void InitNDSBUnit();       // TNDSBManager
void InitJMXXUnit();       // TJMSXManager
void InitSYJKBXUnit();     // TSYJKBXManager
void InitSYYLBXUnit();     // TSYYLBXManager

// TCYQYXTZQKBGManager, the last of the services.
void InitCYQYXTZQKBGUnit();

}  // namespace tarnwick
