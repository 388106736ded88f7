// The folder tree of the mail window's folder pane and of the folder
// dialogs: one row per folder of the store, under its parent and indented
// one step per level, sisters in name order; each row's data is its folder.
#pragma once
#include "platform/ui/columnlist.h"

class CDMFolder;
class CDMFolderEntry;

class CFolderTree : public CColumnList {
public:
    // Makes the tree over the dialog's area control (hidden then).
    BOOL CreateOver(CWnd* pDialog, UINT nAreaID, UINT nID);
    // Every folder of the store under its parent, in the platform's string
    // order among its sisters.
    void Fill(CDMFolder* pStore);
    int FindFolderRow(const CDMFolderEntry* pEntry) const;
    CDMFolderEntry* GetFolderAt(int nRow) const;
    // The selected row's folder; null when no row is selected.
    CDMFolderEntry* GetSelectedFolder() const;
};
