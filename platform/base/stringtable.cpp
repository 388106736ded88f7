/*
 * Keeps one table of texts by id for the whole process, filled by the register functions and read
 * by LookupString, each under the table's lock. The table is built on first use, so static
 * initialisers may register too.
 */
#include "platform/base/stringtable.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include "platform/base/str.h"

namespace {
struct Table {
    std::mutex lock;
    std::unordered_map<UINT, CString> texts;
};
Table& TheTable()
{
    static Table t;
    return t;
}
}  // namespace

void RegisterString(UINT nID, const char* pszText)
{
    Table& t = TheTable();
    std::lock_guard g(t.lock);
    t.texts[nID] = pszText;
}

void RegisterStrings(const StringTableEntry* entries, int nCount)
{
    Table& t = TheTable();
    std::lock_guard g(t.lock);
    for (int i = 0; i < nCount; ++i)
        t.texts[entries[i].nID] = entries[i].pszText;
}

BOOL LookupString(UINT nID, CString& rText)
{
    Table& t = TheTable();
    std::lock_guard g(t.lock);
    auto it = t.texts.find(nID);
    if (it == t.texts.end())
        return FALSE;
    // Copied under the lock, since a later registration may replace the text.
    rText = it->second;
    return TRUE;
}
