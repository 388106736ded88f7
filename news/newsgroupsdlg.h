// The Newsgroups dialog: picks one group from a server's list, shown as a
// tree by the first two parts of the dotted names, with Collapse All,
// Expand All and a Find Next that looks for a text inside names or at their
// start.
#pragma once
#include "platform/base/collections.h"
#include "platform/base/treerows.h"
#include "platform/ui/dialog.h"
#include "platform/ui/treewnd.h"

// Ascending byte order, letter case counting, by a Shell sort over the gaps
// 1, 4, 13, 40, ...
void SortNewsgroupNames(CStringArray& names);
// The rows of sorted names: a level-0 row for each first part and a level-1
// row for each second part (letter case ignored when they are compared with
// the name before), then the group row at level 0, 1 or 2 by the number of
// dots. A group row's data is 1, a hierarchy row's 0.
void BuildNewsgroupRows(const CStringArray& sortedNames, CTreeRowList& rows);
inline BOOL IsNewsgroupRow(const CTreeRowList& rows, int nRow)
{
    return nRow >= 0 && nRow < rows.GetCount() && rows.GetData(nRow) != nullptr;
}

enum : int { kFindContains = 0, kFindStartsWith = 1 };
// The row Find Next takes after the caret row (-1: none), wrapping to the
// top; -1 when none matches. Starts-with passes over hierarchy rows.
int FindNewsgroupRow(const CTreeRowList& rows, int nCaret, const char* pszText, int nMode);

// Collapse All and Expand All: from the first row with rows below it, that
// row and each next one of its level, with every level below them.
void ExpandNewsgroupRows(CTreeRowList& rows, BOOL bExpand);

class CNewsgroupsDlg : public CDialog, private ITreeRowPainter {
public:
    explicit CNewsgroupsDlg(CWnd* pParent = nullptr);

    int m_nSearchMode = kFindContains;
    CString m_strSearchText;
    CStringArray m_groups;  // filled by the caller
    CString m_strChosen;    // set by OK

    CTreeWnd& GetTree() { return m_tree; }
    CTreeRowList& GetRows() { return m_rows; }

    // The buttons' work, for callers that drive the dialog directly.
    void FindNext();
    void CollapseAll();
    void ExpandAll();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnCollapseAll() { CollapseAll(); }
    afx_msg void OnExpandAll() { ExpandAll(); }
    afx_msg void OnFindNext() { FindNext(); }
    afx_msg void OnTreeOpen();
    afx_msg void OnTreeToggle();
    DECLARE_MESSAGE_MAP()

private:
    void GetRowAttributes(int nRow, TREEROWATTR& attr) override;
    void Toggle(int nRow);

    CTreeRowList m_rows;
    CTreeWnd m_tree;
};
