// The main window: the frame of the scene template, with the scene-item
// command map, the software timers and the closing rules.
#pragma once
#include "core/timertable.h"
#include "platform/ui/ctrlbar.h"
#include "platform/ui/doc.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL DestroyWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void WinHelp(DWORD dwData, UINT nCmd = HELP_CONTEXT) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    void SetStatusText(LPCTSTR lpszText);
    void SetHelpContext(int nContext) { m_nHelpContext = nContext; }
    int GetHelpContext() const { return m_nHelpContext; }
    BOOL SwapView(int nKind, CDocument* pDoc, CView* pView, BOOL bDestroyOld);
    void OnBrowser(LPCTSTR lpszAddress);
    // A file (or a new document) into the FTP or Telnet window's document.
    CDocument* OpenToolDocument(LPCTSTR lpszPath, BOOL bMakeVisible);
    int GetViewKind() const { return m_nViewKind; }
    // Closes the window as a WM_CLOSE does (posted, so it is asked later),
    // and starts the program (WinExec) only once that close has gone
    // through: a close that is refused, by a question of the window that is
    // up, by the user's No or by a tool window that stays, forgets it.
    void CloseAndStart(LPCTSTR lpszProgram);
    CToolBar& GetToolBar() { return m_wndToolBar; }
    CStatusBar& GetStatusBar() { return m_wndStatusBar; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg LRESULT OnOpenCommandLine(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCloseAndStart(WPARAM wParam, LPARAM lParam);

    afx_msg void OnMail();
    afx_msg void OnFTP();
    afx_msg void OnTelnet();
    afx_msg void OnBrowserCommand();
    afx_msg void OnPreferences();
    afx_msg void OnTipOfTheDay();
    afx_msg void OnEmpty(UINT nID);
    afx_msg void OnScene(UINT nID);
    afx_msg void OnUpdateScene(CCmdUI* pCmdUI);
    afx_msg void OnStandardUrl(UINT nID);
    afx_msg void OnEditMode();
    afx_msg void OnReleaseNotes();
    afx_msg void OnHelpContents();
    afx_msg void OnTour();
    afx_msg void OnLoginAsDifferentUser();
    afx_msg void OnUpdateLoginAsDifferentUser(CCmdUI* pCmdUI);
    afx_msg void OnUpdateInstallation(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStopRetrieving(CCmdUI* pCmdUI);
    afx_msg void OnSetupWizard();
    afx_msg void OnAppExit();
    afx_msg void OnHelpIndex();
    afx_msg void OnHelpUsing();
    afx_msg void OnContextHelp();
    afx_msg void OnHelp();

    CTimerTable m_timerTable;
    CStatusBar m_wndStatusBar;
    CControlBar* m_pActiveBar = nullptr;
    CToolBar m_wndToolBar;
    BOOL m_bConfirmOnClose = TRUE;
    CString m_strStartAfterClose;  // CloseAndStart's program, until its close is carried out or refused
    int m_nViewKind = 0;
    int m_nHelpContext = 0;
    BOOL m_bActivatedOnce = FALSE;
    DECLARE_MESSAGE_MAP()
};

// The scene document and view until the scene layer registers its own
// classes for template 117: an empty scene on the window colour.
class CSceneStandInDoc : public CDocument {
    DECLARE_DYNCREATE(CSceneStandInDoc)
};
class CSceneStandInView : public CView {
    DECLARE_DYNCREATE(CSceneStandInView)
public:
    void OnDraw(CDC* pDC) override;
};
