// For tests: the built-in modules as a machine without them, or with a
// module that lacks an export, sees them.
#pragma once
#include "platform/base/wintypes.h"

void SetModuleInstalled(LPCSTR lpModuleName, bool bInstalled);
void SetModuleExportHidden(LPCSTR lpModuleName, LPCSTR lpProcName, bool bHidden);
// Every module installed and whole again.
void ResetModuleOverrides();
