// The browser window: the frame around the browser view, with its menu, a
// tool bar carrying the address box and the busy animation, and a status
// bar with a progress pane.
#pragma once
#include "browser/htmlview.h"
#include "core/progressstatusbar.h"
#include "platform/draw/dc.h"
#include "platform/ui/ctrlbar.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"

#include <deque>
#include <memory>
#include <utility>

class CCmdUI;
class CHtmlDocument;
class CHtmlView;
class CFlicPlayer;
class CPhasedSprite;

// The address box: Enter in its edit part opens the typed address.
class CAddressComboBox : public CComboBox {
public:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The text after the key's own handling.
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    // Cut, Copy and Paste of the menu and the keys, passed on by the view
    // when the box has the focus, act on the box's text.
    afx_msg void OnEditCut();
    afx_msg void OnEditCopy();
    afx_msg void OnEditPaste();
    DECLARE_MESSAGE_MAP()

private:
    // Enter went down in the box: only then does its release open the
    // address (the Enter that closed a message box comes up here too).
    BOOL m_bEnterDown = FALSE;
};

// The globe that turns while a page is being fetched.
class CBusyAnimation : public CWnd {
public:
    CBusyAnimation();
    ~CBusyAnimation() override;
    BOOL Create(CWnd* pParent, UINT nID);
    virtual void Start();
    virtual void Stop();
    BOOL IsRunning() const { return m_bRunning; }
    // The phase shown, counted from 0; -1 without a picture.
    int GetPhase() const;
    // A tick's step: the animation's next frame or the strip's next picture.
    void NextPicture();
    // The animation file's player when the file is an FLC animation.
    CFlicPlayer* GetFlicPlayer() const { return m_pFlic.get(); }

protected:
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CPhasedSprite> m_pSprite;
    std::unique_ptr<CFlicPlayer> m_pFlic;
    BOOL m_bRunning = FALSE;
    BOOL m_bInTick = FALSE;
    int m_nGrey = 0;
};

class CHtmlToolBar : public CToolBar {
public:
    // The buttons, the address row and the animation; FALSE when the bar
    // cannot be made.
    BOOL Build(CFrameWnd* pFrame, BOOL bLargeButtons);
    // The animation at the right end, the address box up to it.
    void PlaceControls();

    CAddressComboBox m_wndAddress;
    CFont m_font;
    CStatic m_wndLabel;
    CBusyAnimation m_wndAnimation;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bLarge = FALSE;
};

class CHtmlFrame : public CFrameWnd, public IPageProgress {
    DECLARE_DYNCREATE(CHtmlFrame)
public:
    CHtmlFrame();
    ~CHtmlFrame() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    void ActivateFrame(int nCmdShow = -1) override;
    // Hides the tool bar while a print preview is shown in the frame.
    virtual void OnSetPreviewMode(BOOL bPreview);

    void SetLocationText(LPCTSTR pszText);
    CString GetLocationText() const;
    void SetStatusText(LPCTSTR pszText);
    void SetProgress(int64_t nExpected, int64_t nReceived) override;
    // A retrieval's error box, shown by command 33424: one box for each
    // time it was set, in turn.
    void SetErrorBox(LPCTSTR pszText, LPCTSTR pszCaption);
    // Every history entry's title, the list keeping its sorted order.
    void FillAddressList();

    CHtmlDocument* GetHtmlDocument();
    CHtmlView* GetHtmlView();
    CHtmlToolBar& GetToolBar() { return m_wndToolBar; }
    CProgressStatusBar& GetStatusBar() { return m_wndStatusBar; }

    int m_bPlacementRestored = 0;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg LRESULT OnFindReplace(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAddressChosen();
    afx_msg void OnAddressDropDown();

    afx_msg void OnNext();
    afx_msg void OnPrevious();
    afx_msg void OnHome();
    afx_msg void OnReload();
    afx_msg void OnStop();
    afx_msg void OnHistory();
    afx_msg void OnViewSource();
    afx_msg void OnRefresh();
    afx_msg void OnOpenFile();
    afx_msg void OnOpenInternet();
    afx_msg void OnSaveToFile();
    afx_msg void OnSaveToLibrary();
    afx_msg void OnToNewsMonitor();
    afx_msg void OnIgnored();
    afx_msg void OnAddToHotlist();
    afx_msg void OnCloseCommand();
    afx_msg void OnPreferences();
    afx_msg void OnFind();
    afx_msg void OnSearchInternet();
    afx_msg void OnSearchDictionary();
    afx_msg void OnSearchEncyclopedia();
    afx_msg void OnCopy();
    afx_msg void OnSelectAll();
    afx_msg void OnLibraryManagement();
    afx_msg void OnReleaseNotes();
    afx_msg void OnHelpTopics();
    afx_msg void OnProblemReport();
    afx_msg void OnComposeMail();
    afx_msg void OnErrorBox();
    afx_msg void OnUpdateNext(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePrevious(CCmdUI* pCmdUI);
    afx_msg void OnUpdateReload(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStop(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCopy(CCmdUI* pCmdUI);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    // The text the view has selected (the searches' subject).
    CString GetSelectedText();

    CHtmlToolBar m_wndToolBar;
    CProgressStatusBar m_wndStatusBar;
    BOOL m_bFindContinue = FALSE;
    // The error boxes waiting for their turn: text and caption.
    std::deque<std::pair<CString, CString>> m_errorBoxes;
};

// The application's browser window, or null when it is not open.
CHtmlFrame* GetHtmlFrame();
// Starts the busy animation of the browser window, when there is one.
void StartBrowserAnimation();

// The browser window's classes and what it shows for the retrieval (the
// address box, the error box, the animation), registered at start-up.
void RegisterBrowserFrame();
