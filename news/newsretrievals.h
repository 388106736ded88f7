// The news window's NNTP connections: each job is started with its socket
// and the list keeps those still open; a newsgroup source is updated (the
// group's counters, its out-of-date headers removed, then the headers of its
// new articles); the busy count runs while headers arrive; the bodies of
// chosen articles are retrieved into one combined article for the reading
// window; retrievals are stopped or cancelled. The news document owns it;
// it is what every job it starts reports to, and it reaches its owner only
// through INewsRetrievalsOwner.
#pragma once
#include "news/nntpretrieval.h"

#include <memory>
#include <vector>

// What the retrievals ask of their owner, the news document, which tells its
// views; the defaults show nothing. The outline's repaints and the
// document's modified mark come through the outline's host part.
class INewsRetrievalsOwner : public INewsOutlineHost {
public:
    // The news frame that shows the status texts and the progress, or null.
    virtual HWND GetNewsFrame() { return nullptr; }
    // Shows the article in the news reading window.
    virtual void ShowArticle(CMsgHeader* pHeader) { (void)pHeader; }
    // Headers began to arrive: the tree's drawing is off, and it is
    // repainted now and then until BusyEnded.
    virtual void BusyStarted() {}
    virtual void BusyEnded() {}
    // A source has no server and none is set: the user is asked to add one;
    // TRUE when the news servers may have changed.
    virtual BOOL AskToAddNewsServer() { return FALSE; }
};

class CNewsRetrievals : public INewsJobOwner {
public:
    // The outline is the one the jobs fill; both must outlive this object.
    CNewsRetrievals(CNewsOutline& outline, INewsRetrievalsOwner* pOwner);
    ~CNewsRetrievals() override;
    CNewsRetrievals(const CNewsRetrievals&) = delete;
    CNewsRetrievals& operator=(const CNewsRetrievals&) = delete;

    // A job for the items on a new self-deleting connection in the list.
    TAsyncNntpSocket* StartNntpJob(std::vector<CObject*> items);
    // The connection of an article posted from the news compose window to the server.
    TAsyncNntpSocket* StartPostJob(HWND hComposeFrame, const char* pszServer);
    void AddConnection(TAsyncNntpSocket* pSocket);
    // Starts a group update of the source; its end retrieves the new headers.
    void UpdateSource(CNNTPNewsSource* pSource);
    void ClearNewMarks(int nSourceRow);
    void RemoveOldHeaders(int nSourceRow, LONG nFirstAvailable);
    // Ends every connection; 1.
    int StopRetrieval();
    // 1 when a retrieval of that article was cancelled.
    int CancelArticleRetrieval(const CNNTPMsgHeader* pHeader);
    // Ends the connections retrieving article bodies; whether there were any.
    BOOL StopArticleRetrievals();
    // Whether a connection works on the source.
    BOOL IsRetrieving(const CNewsSource* pSource) const;
    int GetConnectionCount() const { return int(m_connections.size()); }
    int GetBusyCount() const { return m_nBusy; }

    // Retrieves the bodies of the articles of the rows into one combined
    // article and shows it in the news reading window; 1 when the retrieval
    // started.
    int ShowArticles(std::vector<int> rows);
    // TRUE when the content filter bars the articles of the rows: the group
    // or the sender of any of them (the user is warned). Every way an
    // article's text is shown or quoted asks this first.
    BOOL IsArticleRefused(const std::vector<int>& rows) const;
    static void SortRowsByArticleNumber(std::vector<int>& rows, const CNewsOutline& outline);
    // Rows that are all the parts of one series, each part once, go in the
    // order of their part numbers, which the articles' numbers need not
    // follow; any other rows stay as they are.
    static void OrderSeriesByPart(std::vector<int>& rows, const CNewsOutline& outline);
    // The combined article shown last, owned here.
    CNNTPMsgHeader* GetShownArticle() const { return m_pShownArticle.get(); }
    // Whether the shown article's text has come.
    BOOL HasShownArticleText() const;
    // The shown article as a mail message: its fields that have a value and
    // its text; FALSE when its text has not come yet.
    BOOL CopyShownArticle(CMsgHeader& copy) const;

    // INewsJobOwner: what the jobs ask.
    CNewsOutline& GetOutline() override { return m_outline; }
    void RetrieveNewHeaders(CNNTPNewsSource* pSource) override;
    void SetBusy(int bOn) override;
    int RemoveConnection(TAsyncNntpSocket* pSocket, int bDelete) override;
    CMsgHeader* GetCurrentArticle() override;
    void ShowArticle(CMsgHeader* pHeader) override { m_pOwner->ShowArticle(pHeader); }
    const CStringArray* GetNeverDownloadList() override;
    HWND GetNewsFrame() override { return m_pOwner->GetNewsFrame(); }
    // Every status text of the jobs and the views comes through here, so
    // the last one is known when a connection goes.
    void SetStatusText(const char* pszText) override;
    void RepaintRow(int nRow) override { m_pOwner->RepaintRow(nRow); }
    void SetRedraw(BOOL bRedraw) override { m_pOwner->SetRedraw(bRedraw); }
    void RedrawTree() override { m_pOwner->RedrawTree(); }
    void SetModified() override { m_pOwner->SetModified(); }
    BOOL DisplaysReadArticles() override { return m_pOwner->DisplaysReadArticles(); }
    void MailReadStatesChanged(CFolderNewsSource* pSource, const std::vector<CMsgHeader*>& headers, int bRead) override
    {
        m_pOwner->MailReadStatesChanged(pSource, headers, bRead);
    }

    // Deletes every connection without a QUIT or a report to the view (the
    // window goes).
    void DeleteConnections();

private:
    // A job of the source that could not start because the source names no
    // news server: the user is told (box and status line), and nothing is
    // left waiting.
    void ReportNoServer(const CNNTPNewsSource* pSource);
    // The reading window waiting for the shown article's text closes.
    void CloseWaitingReader();

    CNewsOutline& m_outline;
    INewsRetrievalsOwner m_noOwner;
    INewsRetrievalsOwner* m_pOwner;
    std::vector<TAsyncNntpSocket*> m_connections;
    int m_nBusy = 0;
    std::unique_ptr<CNNTPMsgHeader> m_pShownArticle;
    CString m_strStatus;  // the status text shown last
};
