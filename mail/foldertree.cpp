#include "mail/foldertree.h"

#include "mail/folderstore.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

BOOL CFolderTree::CreateOver(CWnd* pDialog, UINT nAreaID, UINT nID)
{
    CRect rc(0, 0, 0, 0);
    if (CWnd* pArea = pDialog->GetDlgItem(int(nAreaID))) {
        pArea->GetWindowRect(&rc);
        pDialog->ScreenToClient(&rc);
        pArea->ShowWindow(SW_HIDE);
    }
    if (!Create("", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, rc, pDialog, nID))
        return FALSE;
    SetColumns({"Folder"});
    SetColumnWidth(0, std::max(int(rc.Width()) - 4, 40));
    return TRUE;
}

void CFolderTree::Fill(CDMFolder* pStore)
{
    DeleteAllRows();
    if (!pStore)
        return;
    std::unordered_map<LONG, std::vector<CDMFolderEntry*>> children;
    std::vector<CDMFolderEntry*> tops;
    for (int i = 0; i < pStore->GetFolderCount(); ++i) {
        CDMFolderEntry* pEntry = pStore->GetFolderAt(i);
        if (!pEntry)
            continue;
        if (pEntry->m_nParentId < 0 || !pStore->FindFolder(int(pEntry->m_nParentId)) ||
            pEntry->m_nParentId == pEntry->m_nFolderId)
            tops.push_back(pEntry);
        else
            children[pEntry->m_nParentId].push_back(pEntry);
    }
    const auto byName = [](const CDMFolderEntry* a, const CDMFolderEntry* b) {
        return std::strcmp(a->m_strName, b->m_strName) < 0;
    };
    std::function<void(CDMFolderEntry*, int)> add = [&](CDMFolderEntry* pEntry, int nLevel) {
        AddRow({CString(' ', nLevel * 4) + pEntry->m_strName}, reinterpret_cast<DWORD_PTR>(pEntry));
        auto it = children.find(pEntry->m_nFolderId);
        if (it == children.end())
            return;
        std::vector<CDMFolderEntry*> sisters = std::move(it->second);
        children.erase(it);  // a folder is listed once, whatever its ids say
        std::stable_sort(sisters.begin(), sisters.end(), byName);
        for (CDMFolderEntry* pChild : sisters)
            add(pChild, nLevel + 1);
    };
    for (CDMFolderEntry* pTop : tops)
        add(pTop, 0);
}

int CFolderTree::FindFolderRow(const CDMFolderEntry* pEntry) const
{
    for (int r = 0; pEntry && r < GetRowCount(); ++r)
        if (GetFolderAt(r) == pEntry)
            return r;
    return -1;
}

CDMFolderEntry* CFolderTree::GetFolderAt(int nRow) const
{
    return reinterpret_cast<CDMFolderEntry*>(GetRowData(nRow));
}

CDMFolderEntry* CFolderTree::GetSelectedFolder() const
{
    const int nRow = GetSelectedRow();
    return nRow >= 0 ? GetFolderAt(nRow) : nullptr;
}
