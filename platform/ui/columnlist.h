// A list control with columns: rows of texts with item data, one selected
// row. A selection the user makes is notified to the parent as WM_COMMAND
// with LBN_SELCHANGE, a double click as LBN_DBLCLK, taking the focus as
// LBN_SETFOCUS, a right click as WM_CONTEXTMENU; changes made through
// these calls notify nothing, as with the standard controls. A click on a
// column heading makes it the sort column and notifies CLN_SORTCHANGE; the
// owner orders the rows. A second click on the sort column's heading turns
// the order round; a click on another column sorts it ascending again.
#pragma once
#include "platform/ui/wnd.h"

#include <vector>

constexpr UINT CLN_SORTCHANGE = 0x100;
// Style: the user may select several rows (Shift and Ctrl).
constexpr DWORD CLS_MULTIPLESEL = 0x0008;

class CColumnList : public CWnd
{
public:
    BOOL Create(LPCTSTR lpszName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetColumns(const std::vector<CString>& headings);
    void SetColumnWidth(int nColumn, int cx);
    // 0 left, 1 centred, 2 right, for the heading and every row.
    void SetColumnAlignment(int nColumn, int nAlign);
    int GetColumnWidth(int nColumn) const;
    // The width rows are drawn in.
    int GetClientWidth() const;

    int AddRow(const std::vector<CString>& texts, DWORD_PTR dwData);
    void SetRowText(int nRow, int nColumn, const CString& strText);
    void DeleteAllRows();
    int GetRowCount() const;
    CString GetRowText(int nRow, int nColumn) const;
    DWORD_PTR GetRowData(int nRow) const;
    int GetSelectedRow() const;  // -1 when none
    void SelectRow(int nRow);    // -1 clears the selection
    int GetSortColumn() const;
    BOOL IsSortDescending() const;
    // The column of the last double click (-1 before the first).
    int GetClickedColumn() const;

    // Lists of several selected rows, and rows drawn apart.
    void DeleteRow(int nRow);
    BOOL IsRowSelected(int nRow) const;
    // Adds the row to the selection or takes it out; the others stay.
    void SetRowSelected(int nRow, BOOL bSelect);
    // The selected rows in the order they were selected.
    void GetSelectedRows(std::vector<int>& rows) const;
    int GetCurrentRow() const;  // -1 when none
    // Makes the row the current one without changing the selection.
    void SetCurrentRow(int nRow);
    // Scrolls the row to the top of the list (as far as the list scrolls).
    void SetTopRow(int nRow);
    // The first row shown; -1 when the list is empty.
    int GetTopRow() const;
    void SetRowBold(int nRow, BOOL bBold);
    // The picture of bitmap resource nIDBitmap before the row's first text.
    void SetRowPicture(int nRow, UINT nIDBitmap);
    // Orders the rows by the column's text, case ignored, keeping equal rows
    // in their order and the selection; the column becomes the sort column.
    // Sorts by the column, descending when the user turned that column's
    // order round; another column than the sort column sorts ascending.
    void SortRows(int nColumn);
    // The first row from nStart (0 when -1) to the end, then from the top up
    // to nStart, whose text in the column begins with the text, case
    // ignored; -1 when none.
    int FindRowByPrefix(int nStart, int nColumn, const CString& strPrefix) const;

protected:
    HWIDGET CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs) override;
};
