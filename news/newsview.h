// The news window's view: the news document's outline in a tree with the
// columns Subject, Author and Date. It paints the rows as the document's
// hints tell (news/newsdoc.h); its command handlers stay here and leave the
// work to CNewsItemCommands, on the document's outline and retrievals.
#pragma once
#include "news/newsitemcommands.h"
#include "platform/draw/dc.h"
#include "platform/ui/treewnd.h"
#include "platform/ui/view.h"
#include "resources/messages.h"

#include <memory>
#include <vector>

class CFindReplaceDialog;
class CNewsDoc;

class CNewsView : public CView, public INewsItemsView, public ITreeRowPainter {
    DECLARE_DYNCREATE(CNewsView)
public:
    CNewsView();
    ~CNewsView() override;

    CNewsDoc* GetDocument() const;
    INewsWindowFrame* GetNewsFrameWnd() const override;
    CTreeWnd& GetTree() { return m_wndTree; }
    UINT_PTR GetBusyTimer() const { return m_nTimer; }
    // The commands on the selected items, made with the window.
    CNewsItemCommands& Items() { return *m_pItems; }

    // ---- what the commands ask of the window
    CNewsDoc* GetNewsDocument() const override { return GetDocument(); }
    CWnd* GetDialogOwner() override { return this; }
    void SetRedraw(BOOL bRedraw) override { m_wndTree.SetRedraw(bRedraw); }
    void RedrawTree() override { m_wndTree.RepaintTree(); }
    void SetModified() override;

    // ---- the window
    void GetRowAttributes(int nRow, TREEROWATTR& attr) override;
    CString GetSelectionStatusText(int nRow) const;
    void SetWizardOnFirstPaint(int nFlag) { m_nWizardOnPaint = nFlag; }
    void LayOutColumns();
    void SaveColumnWidths();
    int HasNewArticleBelow(int nRow) const;
    void ShowNeighbourArticle(CNNTPMsgHeader* pHeader, int nDirection, BOOL bByReply);
    void ShowContextMenu(CPoint point);

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;

    // Command handlers, public so the enabling table can be run directly.
    afx_msg void OnDeleteSource();
    afx_msg void OnUpdateDeleteSource(CCmdUI* pCmdUI);
    afx_msg void OnMarkRead();
    afx_msg void OnUpdateMarkRead(CCmdUI* pCmdUI);
    afx_msg void OnMarkUnread();
    afx_msg void OnUpdateMarkUnread(CCmdUI* pCmdUI);
    afx_msg void OnExpand();
    afx_msg void OnUpdateExpand(CCmdUI* pCmdUI);
    afx_msg void OnCollapse();
    afx_msg void OnUpdateCollapse(CCmdUI* pCmdUI);
    afx_msg void OnExpandAll();
    afx_msg void OnCollapseAll();
    afx_msg void OnProperties();
    afx_msg void OnUpdateProperties(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNow();
    afx_msg void OnUpdateUpdateNow(CCmdUI* pCmdUI);
    afx_msg void OnViewAsOne();
    afx_msg void OnUpdateViewAsOne(CCmdUI* pCmdUI);
    afx_msg void OnStopRetrieving();
    afx_msg void OnUpdateStopRetrieving(CCmdUI* pCmdUI);
    afx_msg void OnCompose();
    afx_msg void OnReplyPosting();
    afx_msg void OnUpdateReplyPosting(CCmdUI* pCmdUI);
    afx_msg void OnReplyMail();
    afx_msg void OnUpdateReplyMail(CCmdUI* pCmdUI);
    afx_msg void OnComposeMail();
    afx_msg void OnMonitorProperties();
    afx_msg void OnSearchSubjects();
    afx_msg void OnSearchInternet();
    afx_msg void OnSearchEncyclopedia();
    afx_msg void OnSearchDictionary();
    afx_msg void OnOpenBrowser();
    afx_msg void OnPreferences();
    afx_msg void OnFileSaveAs();
    afx_msg void OnUpdateFileSaveAs(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNever(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnFindMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnComposeArticle(WPARAM wParam, LPARAM lParam);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTreeNotify(UINT nCode);
    void MakeFonts();
    void ShowSelectionStatus();
    // The document's outline, which the view shows; an empty one while the
    // view has no document.
    CNewsOutline& Outline() const;
    DECLARE_MESSAGE_MAP()

    CTreeWnd m_wndTree;
    // Null until the window is made with its document, and again once the
    // document went.
    std::unique_ptr<CNewsItemCommands> m_pItems;
    CFont m_fonts[4];  // new 400, new 700, old 400, old 700
    COLORREF m_crNew = 255;
    COLORREF m_crOld = 0;
    CFont m_titleFont;
    CFindReplaceDialog* m_pFindDlg = nullptr;
    CString m_strFind;
    int m_nFindStart = 0;
    BOOL m_bMatchCase = FALSE;
    UINT_PTR m_nTimer = 0;
    int m_nWizardOnPaint = 0;
};
