// The folder tree of the mail window's folder pane and of the folder
// dialogs: one row per folder of the store, under its parent's row and one
// level deeper, sisters in name order; each row's data is its folder.
//
// A double click or the expand button opens or closes a row (every level
// below it with Ctrl). Rows without a picture of their own show the closed,
// open or leaf folder picture for their state; folders marked bold are
// drawn in the bold font.
#pragma once
#include "platform/base/treerows.h"
#include "platform/draw/dc.h"
#include "platform/ui/treewnd.h"

#include <unordered_set>

class CDMFolder;
class CDMFolderEntry;

class CFolderTree : public CTreeWnd, private ITreeRowPainter {
public:
    CFolderTree();
    ~CFolderTree() override;

    // One column titled strTitle; the fonts are the face's, nHeight high.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, const char* pszTitle = "Folder");
    // Makes the tree over the dialog's area control (hidden then), in the
    // dialogs' 8-point "MS Sans Serif".
    BOOL CreateOver(CWnd* pDialog, UINT nAreaID, UINT nID);
    void SetFace(const char* pszFace, int nHeight);

    // Every folder of the store under its parent. Folders whose rows were
    // closed before stay closed; the others are open.
    void Fill(CDMFolder* pStore);
    // Inserts the folder's row under the row FindFolderItem gives (at the top
    // level when none), among its sisters in name order; the new row.
    int AddFolder(CDMFolderEntry* pEntry);
    // The first row whose folder has the entry's parent id; -1 for no entry,
    // for a parent id of -1 and when no row has it.
    int FindFolderItem(const CDMFolderEntry* pEntry) const;
    int FindFolderRow(const CDMFolderEntry* pEntry) const;
    CDMFolderEntry* GetFolderAt(int nRow) const;
    // The selected row's folder; null when no row is selected.
    CDMFolderEntry* GetSelectedFolder() const;

    int GetRowCount() const { return m_rows.GetCount(); }
    CString GetRowText(int nRow) const { return m_rows.GetText(nRow, 0); }
    int GetRowLevel(int nRow) const { return m_rows.GetLevel(nRow); }
    // Selects the row alone and makes it the caret row, in view; -1 clears
    // the selection.
    void SelectRow(int nRow);
    // No row selected; the caret row stays where it is.
    void ClearSelection();
    int GetSelectedRow() const;
    void SetCurrentRow(int nRow) { SetCaretRow(nRow); }
    // 0 gives the row its state's picture back.
    void SetRowPicture(int nRow, UINT nPicture);
    void SetRowBold(int nRow, BOOL bBold);
    BOOL IsRowBold(int nRow) const;
    BOOL IsRowExpanded(int nRow) const { return m_rows.IsExpanded(nRow); }
    // Opens or closes the row (with bAllLevels every row below it too).
    void ToggleRow(int nRow, BOOL bAllLevels);

    void OnTreeNotify(UINT nCode) override;

private:
    void GetRowAttributes(int nRow, TREEROWATTR& attr) override;
    // Where a new row for the entry goes under nParent (-1: the top level).
    int SortedPosition(int nParent, const CString& strName) const;

    CTreeRowList m_rows;
    CFont m_fontNormal;
    CFont m_fontBold;
    std::unordered_set<const CDMFolderEntry*> m_bold;
};
