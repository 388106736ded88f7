// Windows profile (INI) functions: sections and keys without regard to
// case, the first match wins, values trimmed of surrounding blanks, writes
// that keep the rest of the file (replaced safely, never left half written).
// A file that does not exist reads as empty; writing creates it.
#pragma once
#include <vector>
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

// Copies the value (or the default) into the buffer, cut to nSize-1 bytes;
// returns the bytes copied. A surrounding pair of quotes is removed. With a
// null key: every key of the section; with a null section: every section
// name; each ended by NUL, the list by a second NUL.
DWORD GetPrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPTSTR lpReturnedString,
                              DWORD nSize, LPCTSTR lpFileName);
// The value read as the C library's atoi reads it ("12x" is 12, "abc" is 0);
// the default when the key is missing or its value empty.
UINT GetPrivateProfileInt(LPCTSTR lpAppName, LPCTSTR lpKeyName, INT nDefault, LPCTSTR lpFileName);
// Every line of the section in file order, duplicates included, as
// "key=value" (blanks around key and value removed); a line without "=" is
// given as it stands; comment lines (";") are left out. Each text ends with
// NUL and the list with a second NUL. A list that does not fit is cut at a
// whole entry and the result is nSize-2.
DWORD GetPrivateProfileSection(LPCTSTR lpAppName, LPTSTR lpReturnedString, DWORD nSize, LPCTSTR lpFileName);
// Null value: removes the key. Null key: removes the whole section.
BOOL WritePrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpString, LPCTSTR lpFileName);

// The system profile: "win.ini" in the program's base directory, through
// which a program handed a task reads what it is given. Hand-offs may carry
// a password, so the file is kept readable by its owner only.
CString GetSystemProfilePath();
DWORD GetProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPTSTR lpReturnedString, DWORD nSize);
UINT GetProfileInt(LPCTSTR lpAppName, LPCTSTR lpKeyName, INT nDefault);
// All three null: flushes, which here has nothing to do.
BOOL WriteProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpString);

// The same reads without buffer sizes, for callers that take whole sections.
struct ProfileEntry {
    CString strKey;  // the whole line when it has no "="
    CString strValue;
    bool bHasEquals;
};
// FALSE when the file or the section does not exist.
BOOL ReadProfileSection(LPCTSTR lpAppName, LPCTSTR lpFileName, std::vector<ProfileEntry>& rEntries);
CString ReadProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPCTSTR lpFileName);
