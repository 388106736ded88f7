// The registry: a small key/value store file of ours with the registry's
// paths and value kinds. Keys are case-insensitive, as on Windows. The
// store lives in $VELNARO_HOME/registry.dat, else in the XDG data
// directory's velnaro/registry.dat.
#pragma once
#include "platform/base/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using LPDWORD = DWORD*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
#define HKEY_USERS ((HKEY)(uintptr_t)0x80000003u)

enum : DWORD {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};
enum : DWORD {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F
};
enum : DWORD { REG_OPTION_NON_VOLATILE = 0 };

LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCloseKey(HKEY key);
// Sets the default value of a sub-key (created when missing); type must be REG_SZ.
LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD cbData);
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR data, LONG* cbData);
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
LONG RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData);
LONG RegDeleteValue(HKEY key, LPCSTR name);
LONG RegDeleteKey(HKEY key, LPCSTR subKey);

// While one lives, changes are kept in memory and the store is written once,
// when the last one ends, instead of once a change (a failed write then is
// not reported to the calls made meanwhile).
class CRegistryBatch {
public:
    CRegistryBatch();
    ~CRegistryBatch();
    CRegistryBatch(const CRegistryBatch&) = delete;
    CRegistryBatch& operator=(const CRegistryBatch&) = delete;
};
