// The news window's NNTP job: the sink of every connection the news
// document's retrievals start (a group update, the headers of new articles,
// article bodies, a posting). It turns the connection's reports into the
// news frame's status line and progress bar, message boxes, article headers
// threaded into the document's outline, and article bodies.
#pragma once
#include "news/newsoutline.h"
#include "news/nntpsink.h"
#include "news/nntpsock.h"

#include <string>
#include <utility>
#include <vector>

class CStringArray;
class CWnd;

// What a job needs of whoever started it: the news document's retrievals
// (news/newsretrievals.h), which hold the document's outline. The frame
// messages go to the news frame when there is one.
class INewsJobOwner : public INewsOutlineHost {
public:
    virtual CNewsOutline& GetOutline() = 0;
    // Starts the second connection of a group update.
    virtual void RetrieveNewHeaders(CNNTPNewsSource* pSource) { (void)pSource; }
    virtual void SetBusy(int bOn) { (void)bOn; }
    // Takes the socket out of the connection list.
    virtual int RemoveConnection(TAsyncNntpSocket* pSocket, int bDelete)
    {
        (void)pSocket;
        (void)bDelete;
        return 0;
    }
    // The article of the reading window, or null.
    virtual CMsgHeader* GetCurrentArticle() { return nullptr; }
    // Shows the article in the news reading window.
    virtual void ShowArticle(CMsgHeader* pHeader) { (void)pHeader; }
    // The news preferences' never-download list, or null.
    virtual const CStringArray* GetNeverDownloadList() { return nullptr; }
    virtual HWND GetNewsFrame() { return nullptr; }
    virtual void SetStatusText(const char* pszText);
    // A range of that many steps at position 0; 0 resets.
    virtual void SetProgressRange(int nSteps);
    virtual void StepProgress(int nSteps);
    // The news frame as a window, or null: the boxes that report its jobs
    // are its own, whichever window has the focus.
    CWnd* GetNewsWindow();
};

class TNntpRetrieval : public TNntpSink, public INntpArticleJob {
public:
    // Items: one newsgroup source for a group update or a header retrieval,
    // the article headers for a body retrieval, none for a posting. The
    // objects are not owned.
    TNntpRetrieval(INewsJobOwner* pOwner, std::vector<CObject*> items);
    // The server a job without items (a posting) works with: its texts name it.
    void SetServer(const char* pszServer) { m_strServer = pszServer ? pszServer : ""; }

    // The item at the index; -1 for the current one.
    CObject* GetItem(int nIndex) const;
    int GetItemCount() const override { return int(m_items.size()); }
    BOOL AdvanceItem(LONG& nArticle) override;
    CMsgHeader* GetCurrentHeader() override;

    // It ends with its socket, never through the queue.
    BOOL Execute() override { return FALSE; }

    void OnStatus(int nOperation) override;
    void StateEnd(int nOperation, int nError) override;
    void OnServerReply(int nOperation, const char* pszReply) override;
    void OnSocketClosed(TAsyncNntpSocket* pSocket) override;
    int OnOverviewLine(const char* pszLine) override;
    void OnRefusedLines(int nOperation, int nLines) override;
    void OnArticleText(const char* pszText) override;
    void OnArticleBody(const char* pszBody) override;
    void OnPostResult(int nCode, const char* pszReply) override;
    // The window whose own boxes report the job: the news window.
    virtual CWnd* GetReportWindow() const { return m_pOwner ? m_pOwner->GetNewsWindow() : nullptr; }

    // The status line tells of the overview at most this often.
    static constexpr DWORD kStatusIntervalMs = 250;

private:
    // The fields that say how the last article's body is written (MIME
    // version, type, transfer encoding), when it came with them.
    std::vector<std::pair<CString, CString>> m_bodyForm;

    // The location of the source row above the item: the server's name.
    CString GetItemServer() const;
    // The operation ended early: the window stops waiting and the user is told.
    void ReportFailure(int nOperation, int nError);
    // The article count and progress steps not shown yet go to the frame.
    void ShowOverviewProgress();

    INewsJobOwner* m_pOwner;
    std::vector<CObject*> m_items;
    int m_nCurrent = 0;
    CString m_strServer;
    // The overview's progress between two status texts.
    DWORD m_dwLastStatus = 0;
    BOOL m_bStatusShown = FALSE;
    int m_nPendingSteps = 0;
    LONG m_nLastAdded = 0;
    // The outline was told how many articles to expect.
    BOOL m_bExpecting = FALSE;
    int m_nRefused = 0;
    // The overview line being read, split into its fields.
    std::string m_lineBuffer;
    std::vector<const char*> m_lineFields;
};

// The mail address of a From text: around the "@", up to the nearest blank,
// bracket, comma or TAB on each side; the whole text when there is no "@" or
// either side would be empty.
CString ExtractMailAddress(const char* pszFrom);
// Whether the address equals an entry of the list, case ignored.
BOOL IsBlockedAuthor(const CStringArray* pList, const char* pszAddress);
// The fields of an overview line: TAB-separated, blanks at the start of a
// field skipped, each whole however long (the socket bounds the line); at
// least nMinFields, those missing empty. They lie in the buffer and stay
// until it is used again.
void SplitOverviewLine(const char* pszLine, std::string& buffer, std::vector<const char*>& fields,
                       size_t nMinFields = 0);
