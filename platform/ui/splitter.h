// Splitter windows: a grid of panes (views or other windows) separated by
// bars that the user drags. Static splitters have their panes made at once;
// pane (row, col) is the child with id AFX_IDW_PANE_FIRST + row * 16 + col.
#pragma once
#include "platform/ui/wnd.h"
#include <vector>

struct CCreateContext;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // Makes pane (row, col) of the view class; its ideal size becomes sizeInit.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

    int GetRowCount() const { return int(m_rows.size()); }
    int GetColumnCount() const { return int(m_cols.size()); }
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;

    // Ideal and minimum sizes; a pane whose ideal size is below its minimum
    // is not shown. The last row and column take what is left.
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    virtual void RecalcLayout();

    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);

    // Width of a bar between panes, in pixels.
    static constexpr int kSplitterGap = 7;

protected:
    struct Info {
        int nIdealSize = 0;
        int nMinSize = 0;
        int nCurSize = 0;
    };
    std::vector<Info> m_rows, m_cols;
    // The bar being dragged: -1 none; else a column (m_bTrackRow false) or row.
    int m_nTrack = -1;
    BOOL m_bTrackRow = FALSE;
    int m_nTrackOffset = 0;  // where in the bar the mouse took it

    // The bar under the point (-1 none) and the point's offset into it.
    int HitBar(CPoint point, BOOL& bRow, int* pOffset = nullptr) const;
    static void Layout(std::vector<Info>& infos, int total);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
