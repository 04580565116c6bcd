#pragma once

#include "core/zp_string.h"

// Platform side of the start-up and the module.
// The file of the module handle (null: the file holding the library's code).
ZpString ZpSystemModulePath(void* instanceHandle);
// The running program's own module handle.
void* ZpSystemProcessModuleHandle();
void* ZpSystemLoadLibrary(const ZpString& path);
void* ZpSystemFindFunction(void* handle, const char* name);
void ZpSystemFreeLibrary(void* handle);
