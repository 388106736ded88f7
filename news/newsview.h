// The news window's view: the monitor's outline in a tree with the columns
// Subject, Author and Date. It fills itself from the news document, follows
// its changes, runs the NNTP connections that update sources and fetch
// articles, and answers the news window's commands.
#pragma once
#include "news/nntpretrieval.h"
#include "platform/draw/dc.h"
#include "platform/ui/treewnd.h"
#include "platform/ui/view.h"

#include <memory>
#include <vector>

class CFindReplaceDialog;
class CNewsDoc;
class CNewsFrame;

// Updates the document sends its views.
enum : LPARAM {
    kNewsHintSourceAdded = 0,
    kNewsHintSourceRemoved = 1,
    kNewsHintArticleAdded = 2,
    kNewsHintArticleRemoved = 3,
    kNewsHintArticlesRemoved = 4,
};

// Selection kinds.
enum : int { kSelSource = 1, kSelArticle = 2, kSelGroup = 4, kSelMailMessage = 8 };

constexpr UINT_PTR kNewsBusyTimer = 122;
constexpr UINT WM_NEWS_COMPOSE = 0x82C3;

class CNewsView : public CView, public CNewsJobView, public ITreeRowPainter {
    DECLARE_DYNCREATE(CNewsView)
public:
    CNewsView();
    ~CNewsView() override;

    CNewsDoc* GetDocument() const;
    CNewsFrame* GetNewsFrameWnd() const;
    CTreeWnd& GetTree() { return m_wndTree; }

    // ---- NNTP connections
    TAsyncNntpSocket* StartNntpJob(std::vector<CObject*> items);
    // The connection of an article posted from the news compose window.
    TAsyncNntpSocket* StartPostJob(HWND hComposeFrame);
    void UpdateSource(CNNTPNewsSource* pSource);
    void RetrieveNewHeaders(CNNTPNewsSource* pSource) override;
    void ClearNewMarks(int nSourceRow);
    void RemoveOldHeaders(int nSourceRow, LONG nFirstAvailable);
    void SetBusy(int bOn) override;
    void AddConnection(TAsyncNntpSocket* pSocket);
    int RemoveConnection(TAsyncNntpSocket* pSocket, int bDelete) override;
    int StopRetrieval();
    int CancelArticleRetrieval(const CNNTPMsgHeader* pHeader);
    BOOL StopArticleRetrievals();
    // Whether a connection of the view works on the source.
    BOOL IsRetrieving(const CNewsSource* pSource) const;
    int GetConnectionCount() const { return int(m_connections.size()); }
    int GetBusyCount() const { return m_nBusy; }
    UINT_PTR GetBusyTimer() const { return m_nTimer; }

    // ---- the job's view
    CNewsOutline& GetOutline() override { return m_outline; }
    CMsgHeader* GetCurrentArticle() override;
    void ShowArticle(CMsgHeader* pHeader) override;
    const CStringArray* GetNeverDownloadList() override;
    HWND GetNewsFrame() override;
    void RepaintRow(int nRow) override;
    void SetRedraw(BOOL bRedraw) override;
    void RedrawTree() override;
    void SetModified() override;
    BOOL DisplaysReadArticles() override;
    void MailReadStateChanged(CFolderNewsSource* pSource, CMsgHeader* pHeader, int bRead) override;

    // ---- the window
    void GetRowAttributes(int nRow, TREEROWATTR& attr) override;
    std::vector<int> GetSelectedRows() const;
    int GetSelectionKinds(const std::vector<int>& rows) const;
    int SearchRows(int nStart, const CString& strText, BOOL bMatchCase) const;
    CString GetSelectionStatusText(int nRow) const;
    void SetWizardOnFirstPaint(int nFlag) { m_nWizardOnPaint = nFlag; }
    int GetWizardOnFirstPaint() const { return m_nWizardOnPaint; }
    void LayOutColumns();
    void SaveColumnWidths();
    int HasNewArticleBelow(int nRow) const;

    // ---- opening items
    void ActivateSelection();
    void AddFolderMessages(CFolderNewsSource* pSource, int nRow);
    void RefreshFolderSources();
    // Shows the articles of the rows as one in the news reading window; 1
    // when their retrieval started.
    int ShowArticles(std::vector<int> rows);
    int ViewGroupAsOneArticle();
    static void SortRowsByArticleNumber(std::vector<int>& rows, const CNewsOutline& outline);
    // Rows that are all the parts of one series, each part once, go in the
    // order of their part numbers, which the articles' numbers need not
    // follow; any other rows stay as they are.
    static void OrderSeriesByPart(std::vector<int>& rows, const CNewsOutline& outline);
    void ShowNeighbourArticle(CNNTPMsgHeader* pHeader, int nDirection, BOOL bByReply);
    // The combined header of the articles shown last; the view owns it.
    CNNTPMsgHeader* GetShownArticle() const { return m_pShownArticle.get(); }

    // ---- commands
    void DeleteNewsSources();
    void EditItemProperties();
    void UpdateNow();
    void ReplyByPosting();
    void ReplyByMail();
    void ShowContextMenu(CPoint point);
    // The context menu's resource for the selection.
    UINT ChooseContextMenu() const;
    void OnComposeArticle(CObject* pObject);
    void OnMonitorProperties();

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
    void SetRowSourceText(int nRow, CNewsSource* pSource);
    // Deletes the rows below a source row with their records and the
    // objects the view owns (groups, mail messages).
    void DeleteRowsBelow(int nRow);
    DECLARE_MESSAGE_MAP()

    CTreeWnd m_wndTree;
    CNewsOutline m_outline{this};
    CFont m_fonts[4];  // new 400, new 700, old 400, old 700
    COLORREF m_crNew = 255;
    COLORREF m_crOld = 0;
    CFont m_titleFont;
    std::vector<TAsyncNntpSocket*> m_connections;
    CFindReplaceDialog* m_pFindDlg = nullptr;
    CString m_strFind;
    int m_nFindStart = 0;
    BOOL m_bMatchCase = FALSE;
    int m_nBusy = 0;
    UINT_PTR m_nTimer = 0;
    int m_nWizardOnPaint = 0;
    std::unique_ptr<CNNTPMsgHeader> m_pShownArticle;
    // The header a news compose window was opened on for a new article.
    std::unique_ptr<CNNTPMsgHeader> m_pNewArticle;
};

// The cut texts of "cutlines.dat" applied to an article: each line that
// holds one goes, with what lies before it when it is in the first half of
// the article, with what follows when in the second.
void ApplyCutLines(CString& strText, const std::vector<CString>& cutTexts);
// The cut texts of the file: comments, blanks and empty lines off, lower case.
std::vector<CString> ReadCutLines(const CString& strPath);
