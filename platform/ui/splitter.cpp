/*
 * Divides a window into a grid of panes with bars between them that the user can drag. Panes are
 * child windows found by an id made from row and column, while each row and column keeps an ideal,
 * a minimum and a current size. CreateStatic must come first to set up the grid, then CreateView
 * fills its cells. RecalcLayout derives current sizes from the ideal ones and moves the panes;
 * resizing the window and dragging a bar both lead there.
 */
#include "platform/ui/splitter.h"
#include "platform/ui/wnd_p.h"

#include "platform/ui/windowdc.h"
#include "platform/ui/frame.h"
#include "platform/draw/look.h"
#include "platform/ui/view.h"
#include "platform/ui/wndtable.h"

#include <QCursor>
#include <QWidget>
#include <algorithm>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd()
{
    // Done here because virtual calls made from the base destructor would no longer reach this
    // class.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16)
        return FALSE;
    // The sizes are set up before the window exists, because creating it can bring a WM_SIZE whose
    // layout reads them.
    m_rows.assign(size_t(nRows), Info{});
    m_cols.assign(size_t(nCols), Info{});
    CRect rc;
    pParentWnd->GetClientRect(&rc);
    if (!CreateEx(0, AfxRegisterWndClass(0), "", dwStyle | WS_CHILD, 0, 0, rc.Width(), rc.Height(), pParentWnd->m_hWnd,
                  nID))
        return FALSE;
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    // A cell that already holds a pane is refused, so an existing view is never replaced.
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount() || !pViewClass || GetPane(row, col))
        return FALSE;
    // The size belongs to the whole column and row, so the last view created decides: widths of
    // 200 and then 150 in one column leave an ideal of 150.
    m_cols[size_t(col)].nIdealSize = sizeInit.cx;
    m_rows[size_t(row)].nIdealSize = sizeInit.cy;
    CObject* obj = pViewClass->CreateObject();
    auto* wnd = dynamic_cast<CWnd*>(obj);
    if (!wnd) {
        // Reached both for an object that is not a window and for none at all; deleting null does
        // nothing.
        delete obj;
        return FALSE;
    }
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, sizeInit.cx, sizeInit.cy), this,
                     UINT(IdFromRowCol(row, col)), pContext))
        return FALSE;  // a view deletes itself when its creation fails
    RecalcLayout();
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount())
        return nullptr;
    return GetDlgItem(IdFromRowCol(row, col));
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const
{
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c)
            if (pWnd && GetPane(r, c) == pWnd) {
                if (pRow)
                    *pRow = r;
                if (pCol)
                    *pCol = c;
                return TRUE;
            }
    return FALSE;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    // The current size is carried over; the new ideal and minimum take effect at the next
    // RecalcLayout.
    if (col >= 0 && col < GetColumnCount())
        m_cols[size_t(col)] = {cxIdeal, cxMin, m_cols[size_t(col)].nCurSize};
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (row >= 0 && row < GetRowCount())
        m_rows[size_t(row)] = {cyIdeal, cyMin, m_rows[size_t(row)].nCurSize};
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = cxMin = 0;
    if (col >= 0 && col < GetColumnCount()) {
        cxCur = m_cols[size_t(col)].nCurSize;
        cxMin = m_cols[size_t(col)].nMinSize;
    }
}

// Shares total among the panes of one direction. If the gap were 4, a total of 300 with a first
// ideal of 100 would give 100 to the first of two panes and 300 - 100 - 4 = 196 to the last.
void CSplitterWnd::Layout(std::vector<Info>& infos, int total)
{
    // Every pane but the last gets its ideal size while room is left; the
    // last takes the rest. One below its minimum is not shown.
    int left = total;
    for (size_t i = 0; i < infos.size(); ++i) {
        Info& in = infos[i];
        const bool last = i + 1 == infos.size();
        // Room for the pane's own bar is set aside first: with that gap, an ideal of 500 in 300 is
        // cut to 296, and the last pane gets 0.
        int want = last ? left : std::min(in.nIdealSize, std::max(0, left - kSplitterGap));
        if (want < in.nMinSize || want < 0)
            want = 0;
        in.nCurSize = want;
        // A pane set to 0 still costs its gap, so its bar stays and can be dragged to bring the
        // pane back.
        left = std::max(0, left - want - (last ? 0 : kSplitterGap));
    }
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    Layout(m_cols, rc.Width());
    Layout(m_rows, rc.Height());
    int y = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        int x = 0;
        const Info& ri = m_rows[size_t(r)];
        for (int c = 0; c < GetColumnCount(); ++c) {
            const Info& ci = m_cols[size_t(c)];
            if (CWnd* pane = GetPane(r, c)) {
                pane->MoveWindow(x, y, ci.nCurSize, ri.nCurSize);
                // A pane with no width or height is hidden, and one whose own style lacks
                // WS_VISIBLE is not shown by the layout.
                if (GetWidget(pane))
                    GetWidget(pane)->setVisible(ci.nCurSize > 0 && ri.nCurSize > 0 && (pane->GetStyle() & WS_VISIBLE));
            }
            // Advances for an empty cell too, which keeps the positions in step with the sums in
            // HitBar.
            x += ci.nCurSize + kSplitterGap;
        }
        y += ri.nCurSize + kSplitterGap;
    }
    Invalidate();
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
    CWnd* pane = pWnd ? pWnd : GetPane(row, col);
    if (!pane)
        return;
    CFrameWnd* frame = GetParentFrame();
    // A view is activated through the frame, so that the frame's idea of the active view agrees;
    // other windows, or a view with no frame, just get the focus.
    if (auto* view = DYNAMIC_DOWNCAST(CView, pane); view && frame)
        frame->SetActiveView(view);
    else
        pane->SetFocus();
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    CWnd* active = nullptr;
    if (CFrameWnd* frame = GetParentFrame())
        active = frame->GetActiveView();
    // The focus counts only when the frame has no active view. An active view outside this
    // splitter therefore gives null, even if a pane has the focus.
    if (!active)
        active = GetFocus();
    if (active && IsChildPane(active, pRow, pCol))
        return active;
    return nullptr;
}

// Finds the bar under a point by adding up the same sizes and gaps as RecalcLayout. The result is
// the index of the pane before the bar, or -1, in which case bRow is left alone. Columns are tried
// first, so where two bars cross the column's wins.
int CSplitterWnd::HitBar(CPoint point, BOOL& bRow, int* pOffset) const
{
    int x = 0;
    for (int c = 0; c + 1 < GetColumnCount(); ++c) {
        x += m_cols[size_t(c)].nCurSize;
        if (point.x >= x && point.x < x + kSplitterGap) {
            bRow = FALSE;
            if (pOffset)
                *pOffset = point.x - x;
            return c;
        }
        x += kSplitterGap;
    }
    int y = 0;
    for (int r = 0; r + 1 < GetRowCount(); ++r) {
        y += m_rows[size_t(r)].nCurSize;
        if (point.y >= y && point.y < y + kSplitterGap) {
            bRow = TRUE;
            if (pOffset)
                *pOffset = point.y - y;
            return r;
        }
        y += kSplitterGap;
    }
    return -1;
}

void CSplitterWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    m_nTrack = HitBar(point, m_bTrackRow, &m_nTrackOffset);
    // With the mouse captured, moves and the button's release arrive even when the pointer leaves
    // the window.
    if (m_nTrack >= 0)
        SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_nTrack < 0) {
        BOOL row = FALSE;
        if (GetWidget(this)) {
            if (HitBar(point, row) >= 0)
                GetWidget(this)->setCursor(row ? Qt::SplitVCursor : Qt::SplitHCursor);
            else
                GetWidget(this)->unsetCursor();
        }
        return;
    }
    // The bar follows the mouse: the pane before it gets the new size.
    std::vector<Info>& infos = m_bTrackRow ? m_rows : m_cols;
    // Adds up current sizes, not ideal ones, because they tell where the dragged pane really
    // begins.
    int start = 0;
    for (int i = 0; i < m_nTrack; ++i)
        start += infos[size_t(i)].nCurSize + kSplitterGap;
    // Taking off the grab offset keeps the bar from jumping: grabbed at 102 with offset 2 and
    // moved to 152, the first pane becomes 150. The result is held at 0 or more here, and Layout
    // limits it to the room there is.
    infos[size_t(m_nTrack)].nIdealSize = std::max(0, int(m_bTrackRow ? point.y : point.x) - start - m_nTrackOffset);
    RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    if (m_nTrack >= 0) {
        // -1 marks that no drag is going on, and OnMouseMove returns to choosing the cursor.
        m_nTrack = -1;
        ReleaseCapture();
    }
}
