// The frame and document of the message windows, and the splitter of the
// news reading window, whose bar stays where it is put.
#pragma once
#include "mail/msgowner.h"

#include "platform/ui/ctrlbar.h"
#include "platform/ui/doc.h"
#include "platform/ui/frame.h"
#include "platform/ui/splitter.h"

class CView;

// Holds nothing: the views keep the message they show or build.
class CMailMsgDoc : public CDocument {
    DECLARE_DYNCREATE(CMailMsgDoc)
public:
    CMailMsgDoc() = default;
    void Serialize(CArchive&) override {}
};

class CFixedSplitterWnd : public CSplitterWnd {
public:
    CFixedSplitterWnd() = default;
    ~CFixedSplitterWnd() override = default;
    // Activating any pane makes the header pane (0, 0) the active one.
    void SetActivePane(int row, int col, CWnd* pWnd = nullptr) override;

protected:
    // The bar cannot be dragged: the mouse gets the default handling.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CMailBodyFrame : public CFrameWnd, public IMessageViewFrame {
    DECLARE_DYNCREATE(CMailBodyFrame)
public:
    CMailBodyFrame();
    ~CMailBodyFrame() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // The placement saved under "CMailBodyFrame" comes back on the first
    // activation (never minimised or hidden); afterwards moves and sizes
    // are saved.
    void ActivateFrame(int nCmdShow = -1) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // The header pane when split, else the active view.
    CView* GetMessageView();
    // Empties the view (compose or reading).
    void ResetMessageView();
    CFrameWnd* GetFrameWindow() override { return this; }
    CHtmlView* GetArticlePane() override;
    BOOL IsReady() const { return m_bReady; }
    void SavePlacement() override;

    CFixedSplitterWnd m_wndSplitter;
    CToolBar m_wndToolBar;
    BOOL m_bReady = FALSE;  // set by the first activation
    BOOL m_bSplit = FALSE;  // the news reading window: header over HTML pane

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnClose();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnHelpTopics();
    afx_msg void OnNothing();
    afx_msg void OnSearchInternet();
    afx_msg void OnDictionary();
    afx_msg void OnEncyclopedia();
    afx_msg void OnOpenBrowser();
    afx_msg void OnAbout();
    afx_msg void OnComposeMail();
    afx_msg void OnRate();
    afx_msg void OnUpdateRate(CCmdUI* pCmdUI);
    afx_msg void OnSaveAttachments();
    // The article pane's Select All, Copy and picture Copy: it is never the
    // active view, so its commands come here.
    afx_msg void OnSelectAll();
    afx_msg void OnCopySelection();
    afx_msg void OnPaneCommand();
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    UINT m_nIDResource = 0;
};

// The mail layer's registration of the four message windows' classes.
void RegisterMessageWindows();
// The document of the news reading window's HTML pane, and a fresh one for
// a new news reading window (the earlier one goes).
class CHtmlDocument* NewsArticleDocument();
void RenewNewsArticleDocument();
// The application's slot of a message frame that goes.
void ForgetMessageFrame(CFrameWnd* pFrame);
