/*
 * Hands out window handles and keeps one map entry per window, with the parent and child links
 * held on both sides. Registration adds an entry under a fresh key, lookups go through a one-entry
 * cache shared with the inline code of the header, and removal has to clear that cache before the
 * entry goes. There is no lock around the map or the cache, so all calls belong on one thread.
 */
#include "platform/ui/wndtable.h"
#include <algorithm>
#include <unordered_map>

namespace {
// Handles start high and step by 4 so they never look like small integers
// or null, and are never handed out twice.
uintptr_t g_nextHandle = 0x10000;
std::unordered_map<uintptr_t, WindowInfo>& Table()
{
    static std::unordered_map<uintptr_t, WindowInfo> table;
    return table;
}
}

// Entries of the table keep their place until they are removed.
HWND wndtable::lastHandle = nullptr;
WindowInfo* wndtable::lastInfo = nullptr;

HWND RegisterWindowHandle(CWnd* pWnd, HWND hWndParent)
{
    uintptr_t key = g_nextHandle;
    g_nextHandle += 4;
    HWND hWnd = reinterpret_cast<HWND>(key);
    WindowInfo& info = Table()[key];
    info.pWnd = pWnd;
    if (WindowInfo* parent = LookupWindow(hWndParent)) {
        info.hWndParent = hWndParent;
        parent->children.push_back(hWnd);
    }
    return hWnd;
}

void UnregisterWindowHandle(HWND hWnd)
{
    auto& table = Table();
    auto it = table.find(reinterpret_cast<uintptr_t>(hWnd));
    if (it == table.end())
        return;
    if (wndtable::lastHandle == hWnd) {
        wndtable::lastHandle = nullptr;
        wndtable::lastInfo = nullptr;
    }
    // The links are undone on both sides: the parent drops this handle from its list, and children
    // still alive get a null parent, so neither keeps the dead handle.
    if (WindowInfo* parent = LookupWindow(it->second.hWndParent)) {
        auto& c = parent->children;
        c.erase(std::remove(c.begin(), c.end(), hWnd), c.end());
    }
    for (HWND child : it->second.children)
        if (WindowInfo* ci = LookupWindow(child))
            ci->hWndParent = nullptr;
    table.erase(it);
}

WindowInfo* wndtable::LookupInTable(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    auto& table = Table();
    auto it = table.find(reinterpret_cast<uintptr_t>(hWnd));
    if (it == table.end())
        return nullptr;
    lastHandle = hWnd;
    lastInfo = &it->second;
    return lastInfo;
}

HWND GetParent(HWND hWnd)
{
    WindowInfo* info = LookupWindow(hWnd);
    return info ? info->hWndParent : nullptr;
}

size_t CountWindows() { return Table().size(); }
