// The Telnet window's terminal view: it shows the document's VT100 screen,
// sends the user's keys and pasted text to the document's session, and lets
// the user select, copy and look back through the scroll-back. The terminal
// takes as many cells as the window holds; what the host changes is shown
// once a frame, only the cells that changed.
#pragma once
#include "telnet/telnetline.h"
#include "platform/draw/dc.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>
#include <vector>

class CTelnetConnection;
class CTelnetDoc;
class CTelnetView;

// What the view asks of the frame it stands in (the Telnet frame, which is
// above it): the frame lists the hosts and sizes itself to the terminal.
class ITelnetViewFrame {
public:
    virtual ~ITelnetViewFrame() = default;
    virtual void SetTerminalView(CTelnetView* pView) = 0;
    // Lists the document's hosts and selects the given one (by its name), or
    // the first when none is given.
    virtual void FillHostBox(CTelnetConnection* pHost) = 0;
    // The list changed while the window is open: the box shows it, still on
    // the host it was on (none when it was on none, or that host is gone).
    virtual void RefillHostBox() = 0;
    // Sizes the window so that its terminal shows that many cells.
    virtual void SizeToTerminal(int nColumns, int nRows) = 0;
};

class CTelnetView : public CView {
    DECLARE_DYNCREATE(CTelnetView)
public:
    CTelnetView();
    ~CTelnetView() override;

    CTelnetDoc* GetDocument() const;
    // Opens a session to the host, shown in this window.
    void OpenConnection(CTelnetConnection* pHost);
    void ApplyHostFont(CTelnetConnection* pHost);
    void ApplyPreferences(CTelnetConnection* pHost);
    void ResetTerminal();

    // The selected cells' text: its lines without their trailing blanks,
    // joined by CR LF.
    CString GetSelectedText() const;
    CSize GetCellSize() const { return m_sizeCell; }
    // Changes wait for the next frame to be shown.
    BOOL IsFrameDue() const { return m_bFrameDue; }

    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    // The document's news: the screen, the scroll-back and the session.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    afx_msg void OnConnect();
    afx_msg void OnDisconnect();
    afx_msg void OnPreferences();
    afx_msg void OnCopy();
    afx_msg void OnPaste();
    afx_msg void OnSelectAll();
    afx_msg void OnOpenBrowser();
    afx_msg void OnRateHost();
    afx_msg void OnUpdateRateHost(CCmdUI* pCmdUI);
    afx_msg void OnComposeMail();
    afx_msg void OnSearch();
    afx_msg void OnDictionary();
    afx_msg void OnEncyclopedia();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnUpdateNoSession(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSession(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    const CTelnetTerminal& Terminal() const;
    void MeasureCell();
    // The terminal takes the cells the window holds.
    void FitTerminalToWindow();
    // A new font keeps the terminal's rows and columns: the window is sized
    // for them (the window's own size change then fits the terminal).
    void KeepTerminalSize();
    // A fresh screen from the document: no marks, the cell size measured,
    // the terminal fitted, the scroll bar at the top, all repainted.
    void ShowFreshScreen();
    // What the host changed is shown at the next frame; ShowFrame repaints
    // the cells that differ from what the window shows.
    void ScheduleFrame();
    void ShowFrame();
    void RepaintAll();
    void DrawRun(CDC* pDC, const CTelnetLine& line, int nRow, int nFirst, int nLast, COLORREF crFore, COLORREF crBack,
                 DWORD dwAttr);
    void CreateTerminalCaret();
    void DestroyTerminalCaret();
    void PlaceCaret();
    void SetStatus(const CString& strText);
    void RefillHostBox(CTelnetConnection* pHost);
    // Cell under a point, clamped to the screen; FALSE outside it.
    BOOL CellAt(CPoint point, int& nRow, int& nColumn, BOOL bClamp) const;
    void ClearMarks();
    void MarkRange(int nFrom, int nTo);
    void SelectWordAt(int nRow, int nColumn);
    void PassToMainFrame(UINT nID);
    CString PopupText();

    WORD m_bCaretShown = 0;
    CFont m_fontNormal;
    CFont m_fontBold;
    CSize m_sizeCell{8, 16};
    // One mark per screen cell: 0 unselected, else the character the cell's
    // text gives when copied.
    std::vector<char> m_marks;
    // What the window shows of each screen cell, as of the last frame.
    struct ShownCell {
        char ch;
        bool bMarked;
        DWORD dwAttr;
        COLORREF crFore, crBack;
        bool operator==(const ShownCell&) const = default;
    };
    std::vector<ShownCell> m_shown;
    BOOL m_bFrameDue = FALSE;
    int m_nSelStart = 0, m_nSelEnd = 0;
    int m_bSelection = 0, m_bDragging = 0;
    CPoint m_ptLastRightClick;
    std::string m_pasteBlock;
    // A Ctrl key already sent from the key-down: its character is not sent again.
    BOOL m_bSwallowChar = FALSE;
};
