// A list control with columns: rows of texts with item data, one selected
// row. A selection the user makes is notified to the parent as WM_COMMAND
// with LBN_SELCHANGE, a double click as LBN_DBLCLK; changes made through
// these calls notify nothing, as with the standard controls. A click on a
// column heading makes it the sort column and notifies CLN_SORTCHANGE; the
// owner orders the rows.
#pragma once
#include "platform/ui/wnd.h"

#include <vector>

constexpr UINT CLN_SORTCHANGE = 0x100;

class CColumnList : public CWnd
{
public:
    BOOL Create(LPCTSTR lpszName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetColumns(const std::vector<CString>& headings);
    void SetColumnWidth(int nColumn, int cx);
    int GetColumnWidth(int nColumn) const;
    // The width rows are drawn in.
    int GetClientWidth() const;

    int AddRow(const std::vector<CString>& texts, DWORD_PTR dwData);
    void DeleteAllRows();
    int GetRowCount() const;
    CString GetRowText(int nRow, int nColumn) const;
    DWORD_PTR GetRowData(int nRow) const;
    int GetSelectedRow() const;  // -1 when none
    void SelectRow(int nRow);    // -1 clears the selection
    int GetSortColumn() const;

protected:
    HWIDGET CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs) override;
};
