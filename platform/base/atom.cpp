/*
 * Keeps texts under 16-bit numbers in one table for the whole process, with a count of the adds
 * for each. Adding a text already present returns its number and raises the count; deleting lowers
 * it and drops the entry at zero.
 */
#include "platform/base/atom.h"

#include <cstring>
#include <map>

namespace {
struct Entry {
    CString text;
    int refs = 0;
};
// String atoms are 0xC000..0xFFFF on Windows.
std::map<ATOM, Entry>& Table()
{
    static std::map<ATOM, Entry> table;
    return table;
}
ATOM g_next = 0xC000;
}

ATOM GlobalFindAtom(LPCTSTR s)
{
    if (!s)
        return 0;
    for (auto& [atom, e] : Table())
        if (e.text.CompareNoCase(s) == 0)
            return atom;
    return 0;
}

ATOM GlobalAddAtom(LPCTSTR s)
{
    if (!s)
        return 0;
    if (ATOM a = GlobalFindAtom(s)) {
        ++Table()[a].refs;
        return a;
    }
    if (Table().size() >= 0x3FFF)
        return 0;
    // The table holds at most 0x3FFF of the 0x4000 numbers here, so a free one exists and the
    // search ends. After 0xFFFF it goes on at 0xC000.
    while (Table().count(g_next) || g_next < 0xC000)
        g_next = ATOM(g_next == 0xFFFF ? 0xC000 : g_next + 1);
    ATOM a = g_next;
    Table()[a] = Entry{CString(s), 1};
    return a;
}

CString GlobalGetAtomText(ATOM nAtom)
{
    auto it = Table().find(nAtom);
    return it == Table().end() ? CString() : it->second.text;
}

UINT GlobalGetAtomName(ATOM nAtom, LPTSTR buf, int nSize)
{
    if (!buf || nSize <= 0)
        return 0;
    CString t = GlobalGetAtomText(nAtom);
    int n = std::min(t.GetLength(), nSize - 1);
    std::memcpy(buf, t.c_str(), size_t(n));
    buf[n] = 0;
    return UINT(n);
}

ATOM GlobalDeleteAtom(ATOM nAtom)
{
    auto it = Table().find(nAtom);
    if (it == Table().end())
        return nAtom;
    if (--it->second.refs <= 0) {
        Table().erase(it);
        return 0;
    }
    return 0;
}
