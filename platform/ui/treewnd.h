// The tree-control kit's window: an outline with columns over a row list
// the owner keeps (platform/base/treerows.h). Each row shows an expand
// button when it has rows below it, a picture and one text per column; the
// owner may choose each row's colour, font and picture as it is drawn.
//
// What the user does is told to the parent as WM_COMMAND with the control
// id and a code: the selection changed, the column widths changed, the
// expand button of the caret row was pressed, a row was double-clicked, the
// right button was pressed, the window took the focus. Changes made
// through the calls below notify nothing. Keys the window does not use
// itself go on to the parent as WM_KEYDOWN.
//
// A row whose picture is 0 is drawn with the window's picture for its
// state: closed (it has rows below it, collapsed), open (expanded) or leaf.
#pragma once
#include "platform/base/treerows.h"
#include "platform/ui/wnd.h"

#include <vector>

enum : UINT {
    TWN_SETFOCUS = 4,
    TWN_SELCHANGE = 5,
    TWN_COLUMNSCHANGED = 12,
    TWN_EXPANDBUTTON = 33,
    TWN_DBLCLK = 45,
    TWN_RBUTTONDOWN = 75,
};
// Style: several rows may be selected (Ctrl and Shift).
constexpr DWORD TWS_MULTIPLESEL = 0x0008;

struct TREEROWATTR {
    COLORREF crText = 0;
    const CFont* pFont = nullptr;  // null: the window's font
    UINT nPicture = 0;             // a bitmap resource; 0: the row's own picture
};

// Chooses how a row is drawn; called for each row as it is painted.
class ITreeRowPainter {
public:
    virtual ~ITreeRowPainter() = default;
    virtual void GetRowAttributes(int nRow, TREEROWATTR& attr) = 0;
};

struct TREECOLUMN {
    int cx = -1;  // -1: the rest of the width
    CString strTitle;
};

class CTreeWnd : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The rows shown; not owned. Null shows nothing.
    void SetRows(CTreeRowList* pRows);
    CTreeRowList* GetRows() const { return m_pRows; }
    void SetRowPainter(ITreeRowPainter* pPainter) { m_pPainter = pPainter; }
    ITreeRowPainter* GetRowPainter() const { return m_pPainter; }

    // The pictures (bitmap resources) of rows without one of their own.
    void SetStatePictures(UINT nClosed, UINT nOpen, UINT nLeaf);
    // The picture the row is drawn with, before the row painter's say.
    UINT GetStatePicture(int nRow) const;

    void SetColumns(const std::vector<TREECOLUMN>& columns);
    int GetColumnCount() const;
    // The width as drawn now.
    int GetColumnWidth(int nColumn) const;
    void SetTreeFont(const CFont* pFont);
    void SetTitleFont(const CFont* pFont);
    // The width rows are drawn in.
    int GetClientWidth() const;

    // With drawing off nothing is painted until it is switched on again.
    void SetRedraw(BOOL bRedraw);
    BOOL GetRedraw() const { return m_bRedraw; }
    // Repaints at once.
    void RepaintTree();
    void RepaintRow(int nRow);

    int GetCaretRow() const;
    void SetCaretRow(int nRow);
    // Expands the row's ancestors and scrolls it into view.
    void EnsureVisible(int nRow);
    // The first row shown at the top; -1 when none.
    int GetTopRow() const;
    // The shown rows, as drawn.
    std::vector<int> GetShownRows() const;
    // A shown row's rectangle in client coordinates; FALSE when the row is
    // not among the rows in view.
    BOOL GetRowRect(int nRow, CRect& rect) const;
    // The row at a point of the client area; -1 when none.
    int RowFromPoint(CPoint point) const;
    // MK_CONTROL and MK_SHIFT as they were at the click that made the last
    // notification.
    UINT GetNotifyFlags() const { return m_nNotifyFlags; }

    // What the user's mouse does, for tests: a click (with MK_CONTROL or
    // MK_SHIFT), a double click, a right click, on a row's text.
    void ClickRow(int nRow, UINT nFlags = 0);
    void DoubleClickRow(int nRow, UINT nFlags = 0);
    void RightClickRow(int nRow);
    void ClickExpandButton(int nRow, UINT nFlags = 0);

    // Called with each notification before the parent is told; a tree
    // class with behaviour of its own does it here.
    virtual void OnTreeNotify(UINT nCode) { (void)nCode; }
    void SetNotifyFlags(UINT nFlags) { m_nNotifyFlags = nFlags; }

protected:
    HWIDGET CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs) override;

private:
    CTreeRowList* m_pRows = nullptr;
    ITreeRowPainter* m_pPainter = nullptr;
    BOOL m_bRedraw = TRUE;
    UINT m_nNotifyFlags = 0;
    UINT m_nClosedPicture = 0, m_nOpenPicture = 0, m_nLeafPicture = 0;
};
