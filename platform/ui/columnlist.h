// A list control with columns: rows of texts with item data, one selected
// row. A selection the user makes is notified to the parent as WM_COMMAND
// with LBN_SELCHANGE, a double click as LBN_DBLCLK, taking the focus as
// LBN_SETFOCUS, a right click as WM_CONTEXTMENU; changes made through
// these calls notify nothing, as with the standard controls. A click on a
// column heading makes it the sort column and notifies CLN_SORTCHANGE; the
// owner orders the rows. A second click on the sort column's heading turns
// the order round; a click on another column sorts it ascending again.
// Rows dragged with the mouse notify CLN_BEGINDRAG when the drag starts,
// CLN_DRAGMOVE as the mouse moves on, and CLN_DROP where the button is let
// go (GetDropPoint); a drag never changes the selection. The drag shows the
// "no" shape over its own list and a moving shape elsewhere, unless a
// handler of those notifications sets its own (SetDragCursor).
//
// With branch buttons shown (ShowBranchButtons) the list stands for a tree:
// the first column keeps room on the left of every row for the small +/-
// box a tree draws on rows that open or close (SetRowBranch). A single
// click on a row's box makes that row the current one, the selection left
// as it is, and notifies CLN_EXPANDBUTTON; the owner opens or closes the
// current row and gives the rows their boxes anew. A double click on the
// box is two clicks on it, and no double click on the row.
#pragma once
#include "platform/ui/cursor.h"
#include "platform/ui/wnd.h"

#include <vector>

constexpr UINT CLN_SORTCHANGE = 0x100;
constexpr UINT CLN_BEGINDRAG = 0x101;
constexpr UINT CLN_DROP = 0x102;
constexpr UINT CLN_DRAGMOVE = 0x103;
constexpr UINT CLN_EXPANDBUTTON = 0x104;
// A row's branch button: none, + (closed) or - (open).
enum : int { CLB_NONE = 0, CLB_CLOSED = 1, CLB_OPEN = 2 };
// Style: the user may select several rows (Shift and Ctrl).
constexpr DWORD CLS_MULTIPLESEL = 0x0008;

class CColumnList : public CWnd {
public:
    BOOL Create(LPCTSTR lpszName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetColumns(const std::vector<CString>& headings);
    void SetColumnWidth(int nColumn, int cx);
    // 0 left, 1 centred, 2 right, for the heading and every row.
    void SetColumnAlignment(int nColumn, int nAlign);
    int GetColumnWidth(int nColumn) const;
    // The width the column's heading needs to show whole.
    int GetHeadingWidth(int nColumn) const;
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
    // The column of the last double click (-1 before the first).
    int GetClickedColumn() const;

    // Lists of several selected rows, and rows drawn apart.
    void DeleteRow(int nRow);
    // Takes the rows given out (rows outside the list are passed over); the
    // others keep their order, selection and selection numbers, the current
    // row, and the first row shown when it stays (else the next that stays).
    // Linear in the rows of the list, however many go.
    void DeleteRows(const std::vector<int>& rows);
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

    // The colour of the row's texts (0x00BBGGRR).
    void SetRowColor(int nRow, COLORREF crText);
    // What the column sorts the row by in place of its text (compared byte
    // by byte); SortRows with bDescending puts the greatest first, whatever
    // the headings' clicks chose.
    void SetSortKey(int nRow, int nColumn, const CString& strKey);
    void SortRows(int nColumn, BOOL bDescending);
    // Texts wider than their column are cut at its edge rather than ended
    // with an ellipsis.
    void SetClipText(BOOL bClip);
    // The row at a point of the list's client area; -1 when none.
    int RowFromPoint(CPoint point) const;
    // Where the drag is now, or where the last one ended, in screen
    // coordinates, and whether Ctrl was held as it began.
    CPoint GetDropPoint() const;
    // The shape the running drag shows until the mouse moves again.
    void SetDragCursor(HCURSOR hCursor);
    BOOL IsDragWithCtrl() const;
    CString GetColumnHeading(int nColumn) const;
    BOOL IsRowBold(int nRow) const;
    COLORREF GetRowColor(int nRow) const;

    // Room for branch buttons before the first column's texts, on or off.
    void ShowBranchButtons(BOOL bShow);
    // CLB_NONE, CLB_CLOSED or CLB_OPEN; rows start without one.
    void SetRowBranch(int nRow, int nBranch);
    int GetRowBranch(int nRow) const;

protected:
    HWIDGET CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs) override;
};
