// The string table that CString::LoadString reads. resources/ registers the
// program's strings at start-up; texts are Windows-1252 bytes.
#pragma once
#include "platform/base/wintypes.h"

class CString;

// A later registration of the same id replaces the earlier text.
void RegisterString(UINT nID, const char* pszText);
// Many at once, e.g. from a generated table.
struct StringTableEntry {
    UINT nID;
    const char* pszText;
};
void RegisterStrings(const StringTableEntry* entries, int nCount);
// TRUE and the text when the id is registered.
BOOL LookupString(UINT nID, CString& rText);
