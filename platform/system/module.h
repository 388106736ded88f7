// Libraries loaded by name and functions found in them by name. Here the
// libraries are built into the program: each is a table of exported names.
#pragma once
#include "platform/base/wintypes.h"
#include <cstddef>

// The module when it is already loaded, else null.
HMODULE GetModuleHandle(LPCSTR lpModuleName);
// Loads the module (names ignore case); null (last error 126) when there is none.
HMODULE LoadLibrary(LPCSTR lpLibFileName);
// Null (last error 127) when the module does not export that name.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// GetModuleFileName is with the processes (process.h).

// A found function as its real type, and back. The untyped pointer passes
// through void (*)(), the one function type every other converts from
// without a warning.
template <class F> F ProcAs(FARPROC pfn) { return reinterpret_cast<F>(reinterpret_cast<void (*)()>(pfn)); }
template <class F> FARPROC AsProc(F pfn) { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(pfn)); }

struct ModuleExport {
    const char* pszName;
    FARPROC pfn;
};
