/*
 * Answers module and function lookups from a fixed table of built-in libraries, with no file
 * loaded from disk. LoadLibrary marks a table entry as loaded and hands out a handle, which
 * GetProcAddress turns back into the entry to search its exports. Two sets of overrides can make a
 * module or a single export appear absent. One mutex guards the overrides and the loaded flags,
 * and the helpers that touch them expect the caller to hold it.
 */
#include "platform/system/module.h"

#include "platform/base/lasterror.h"
#include "platform/system/ras.h"

#include <mutex>
#include <set>
#include <string>

namespace {

constexpr DWORD kModuleNotFound = 126;
constexpr DWORD kProcNotFound = 127;

struct BuiltinModule {
    const char* pszName;
    const ModuleExport* (*pfnExports)(size_t* pnCount);
    void (*pfnAttach)();  // runs when the module is first loaded
    bool bLoaded;
};

// The built-in libraries. The table is fixed, so their code is always linked.
BuiltinModule g_modules[] = {
    {"RASAPI32.DLL", &RasApiExports, &RasApiAttach, false},
    {"RNAPH32.DLL", &RnaphExports, nullptr, false},
};

// Changes only ASCII letters, whatever the locale; null gives an empty string.
std::string Upper(LPCSTR psz)
{
    std::string s = psz ? psz : "";
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

struct Overrides {
    std::set<std::string> missingModules;
    std::set<std::string> hiddenExports;  // "MODULE!Name"
};

Overrides& TheOverrides()
{
    static Overrides o;
    return o;
}

std::mutex& Lock()
{
    static std::mutex m;
    return m;
}

// Handles are the table index + 1, so null means none.
BuiltinModule* FromHandle(HMODULE h)
{
    // With two entries, handles 1 and 2 give indexes 0 and 1, and 3 is refused.
    const uintptr_t n = reinterpret_cast<uintptr_t>(h);
    if (n == 0 || n > std::size(g_modules))
        return nullptr;
    return &g_modules[n - 1];
}

BuiltinModule* Find(LPCSTR pszName, HMODULE* pHandle)
{
    // A name without a dot gets the extension: "rasapi32" is looked up as "RASAPI32.DLL".
    std::string strName = Upper(pszName);
    if (strName.find('.') == std::string::npos)
        strName += ".DLL";
    if (TheOverrides().missingModules.count(strName))
        return nullptr;
    for (size_t i = 0; i < std::size(g_modules); ++i) {
        if (strName == g_modules[i].pszName) {
            *pHandle = reinterpret_cast<HMODULE>(uintptr_t(i + 1));
            return &g_modules[i];
        }
    }
    return nullptr;
}

}  // namespace

HMODULE GetModuleHandle(LPCSTR lpModuleName)
{
    std::lock_guard g(Lock());
    HMODULE h = nullptr;
    BuiltinModule* pModule = Find(lpModuleName, &h);
    // Find fills in h even for a module not loaded yet, so the flag decides here.
    if (!pModule || !pModule->bLoaded) {
        SetLastError(kModuleNotFound);
        return nullptr;
    }
    return h;
}

HMODULE LoadLibrary(LPCSTR lpLibFileName)
{
    HMODULE h = nullptr;
    void (*pfnAttach)() = nullptr;
    {
        std::lock_guard g(Lock());
        BuiltinModule* pModule = Find(lpLibFileName, &h);
        if (!pModule) {
            SetLastError(kModuleNotFound);
            return nullptr;
        }
        if (!pModule->bLoaded)
            pfnAttach = pModule->pfnAttach;
        pModule->bLoaded = true;
    }
    // Runs after the lock is released: the mutex is not recursive, so an attach function that
    // calls back into this module would otherwise deadlock. The flag was set under the lock, so
    // only one of several first callers gets the pointer.
    if (pfnAttach)
        pfnAttach();
    return h;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    std::lock_guard g(Lock());
    BuiltinModule* pModule = FromHandle(hModule);
    // A handle obtained before the module was marked missing finds nothing either.
    if (!pModule || !lpProcName || TheOverrides().missingModules.count(pModule->pszName)) {
        SetLastError(kProcNotFound);
        return nullptr;
    }
    if (TheOverrides().hiddenExports.count(std::string(pModule->pszName) + "!" + lpProcName)) {
        SetLastError(kProcNotFound);
        return nullptr;
    }
    size_t nCount = 0;
    // Called with the lock held, so an export function must not call back into these lookups.
    const ModuleExport* pExports = pModule->pfnExports(&nCount);
    for (size_t i = 0; i < nCount; ++i)
        if (std::string(pExports[i].pszName) == lpProcName)
            return pExports[i].pfn;
    SetLastError(kProcNotFound);
    return nullptr;
}

// The overrides tests set (their support header moduleoverrides.h declares them).
void SetModuleInstalled(LPCSTR lpModuleName, bool bInstalled)
{
    std::lock_guard g(Lock());
    const std::string strName = Upper(lpModuleName);
    if (bInstalled) {
        TheOverrides().missingModules.erase(strName);
        return;
    }
    // Clearing the flag as well means that, once installed again, the module must be loaded anew,
    // which repeats its attach function.
    TheOverrides().missingModules.insert(strName);
    for (BuiltinModule& m : g_modules)
        if (strName == m.pszName)
            m.bLoaded = false;
}

void SetModuleExportHidden(LPCSTR lpModuleName, LPCSTR lpProcName, bool bHidden)
{
    std::lock_guard g(Lock());
    // Only the module part ignores case; the export name must match exactly, as in GetProcAddress.
    const std::string strKey = Upper(lpModuleName) + "!" + (lpProcName ? lpProcName : "");
    if (bHidden)
        TheOverrides().hiddenExports.insert(strKey);
    else
        TheOverrides().hiddenExports.erase(strKey);
}

void ResetModuleOverrides()
{
    std::lock_guard g(Lock());
    TheOverrides() = Overrides();
    for (BuiltinModule& m : g_modules)
        m.bLoaded = false;
}
