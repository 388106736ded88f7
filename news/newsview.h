// The news window's view: the monitor's outline in a tree with the columns
// Subject, Author and Date. It fills itself from the news document, follows
// its changes and shows what its NNTP retrievals (CNewsRetrievals) do; its
// command handlers stay here and leave the work to CNewsItemCommands.
#pragma once
#include "news/newsitemcommands.h"
#include "platform/draw/dc.h"
#include "platform/ui/treewnd.h"
#include "platform/ui/view.h"
#include "resources/messages.h"

#include <utility>
#include <vector>

class CFindReplaceDialog;
class CNewsDoc;

// Updates the document sends its views.
enum : LPARAM {
    kNewsHintSourceAdded = 0,
    kNewsHintSourceRemoved = 1,
    kNewsHintArticleAdded = 2,
    kNewsHintArticleRemoved = 3,
    kNewsHintArticlesRemoved = 4,
};

class CNewsView : public CView, public INewsItemsView, public ITreeRowPainter {
    DECLARE_DYNCREATE(CNewsView)
public:
    CNewsView();
    ~CNewsView() override;

    CNewsDoc* GetDocument() const;
    INewsWindowFrame* GetNewsFrameWnd() const override;
    CTreeWnd& GetTree() { return m_wndTree; }

    // ---- NNTP connections: the retrievals' own, forwarded
    CNewsRetrievals& Retrievals() { return m_retrievals; }
    TAsyncNntpSocket* StartNntpJob(std::vector<CObject*> items) { return m_retrievals.StartNntpJob(std::move(items)); }
    void AddConnection(TAsyncNntpSocket* pSocket) { m_retrievals.AddConnection(pSocket); }
    int RemoveConnection(TAsyncNntpSocket* pSocket, int bDelete)
    {
        return m_retrievals.RemoveConnection(pSocket, bDelete);
    }
    void UpdateSource(CNNTPNewsSource* pSource) { m_retrievals.UpdateSource(pSource); }
    void RetrieveNewHeaders(CNNTPNewsSource* pSource) { m_retrievals.RetrieveNewHeaders(pSource); }
    void ClearNewMarks(int nSourceRow) { m_retrievals.ClearNewMarks(nSourceRow); }
    void RemoveOldHeaders(int nSourceRow, LONG nFirstAvailable)
    {
        m_retrievals.RemoveOldHeaders(nSourceRow, nFirstAvailable);
    }
    void SetBusy(int bOn) { m_retrievals.SetBusy(bOn); }
    int StopRetrieval() { return m_retrievals.StopRetrieval(); }
    int CancelArticleRetrieval(const CNNTPMsgHeader* pHeader) { return m_retrievals.CancelArticleRetrieval(pHeader); }
    BOOL StopArticleRetrievals() { return m_retrievals.StopArticleRetrievals(); }
    UINT_PTR GetBusyTimer() const { return m_nTimer; }

    // ---- what the outline, the retrievals and the commands ask of the window
    CNewsOutline& GetOutline() { return m_outline; }
    CNewsDoc* GetNewsDocument() const override { return GetDocument(); }
    CWnd* GetDialogOwner() override { return this; }
    HWND GetNewsFrame() override;
    void ShowArticle(CMsgHeader* pHeader) override;
    void BusyStarted() override;
    void BusyEnded() override;
    BOOL AskToAddNewsServer() override;
    void RepaintRow(int nRow) override;
    void SetRedraw(BOOL bRedraw) override;
    void RedrawTree() override;
    void SetModified() override;
    BOOL DisplaysReadArticles() override;
    void MailReadStateChanged(CFolderNewsSource* pSource, CMsgHeader* pHeader, int bRead) override;

    // ---- the window
    void GetRowAttributes(int nRow, TREEROWATTR& attr) override;
    std::vector<int> GetSelectedRows() const { return m_items.GetSelectedRows(); }
    int GetSelectionKinds(const std::vector<int>& rows) const { return m_items.GetSelectionKinds(rows); }
    int SearchRows(int nStart, const CString& strText, BOOL bMatchCase) const
    {
        return m_items.SearchRows(nStart, strText, bMatchCase);
    }
    CString GetSelectionStatusText(int nRow) const;
    void SetWizardOnFirstPaint(int nFlag) { m_nWizardOnPaint = nFlag; }
    void LayOutColumns();
    void SaveColumnWidths();
    int HasNewArticleBelow(int nRow) const;

    // ---- opening items: the commands' own, forwarded
    CNewsItemCommands& Items() { return m_items; }
    void ActivateSelection() { m_items.ActivateSelection(); }
    void AddFolderMessages(CFolderNewsSource* pSource, int nRow) { m_items.AddFolderMessages(pSource, nRow); }
    void RefreshFolderSources() { m_items.RefreshFolderSources(); }
    // Shows the articles of the rows as one in the news reading window; 1
    // when their retrieval started.
    int ShowArticles(std::vector<int> rows) { return m_retrievals.ShowArticles(std::move(rows)); }
    int ViewGroupAsOneArticle() { return m_items.ViewGroupAsOneArticle(); }
    static void SortRowsByArticleNumber(std::vector<int>& rows, const CNewsOutline& outline)
    {
        CNewsRetrievals::SortRowsByArticleNumber(rows, outline);
    }
    void ShowNeighbourArticle(CNNTPMsgHeader* pHeader, int nDirection, BOOL bByReply);

    // ---- commands
    void DeleteNewsSources() { m_items.DeleteNewsSources(); }
    void EditItemProperties() { m_items.EditItemProperties(); }
    void UpdateNow() { m_items.UpdateNow(); }
    void ReplyByPosting() { m_items.ReplyByPosting(); }
    void ReplyByMail() { m_items.ReplyByMail(); }
    void ShowContextMenu(CPoint point);
    void OnComposeArticle(CObject* pObject) { m_items.ComposeArticle(pObject); }
    void OnMonitorProperties() { m_items.EditMonitorProperties(); }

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
    afx_msg void OnMonitorPropertiesCmd();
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
    afx_msg LRESULT OnComposeMessage(WPARAM wParam, LPARAM lParam);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTreeNotify(UINT nCode);
    void MakeFonts();
    void ShowSelectionStatus();
    DECLARE_MESSAGE_MAP()

    CTreeWnd m_wndTree;
    CNewsOutline m_outline{this};
    CNewsRetrievals m_retrievals{m_outline, this};
    CNewsItemCommands m_items{m_outline, m_retrievals, this};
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
