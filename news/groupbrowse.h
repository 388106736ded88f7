// What the three windows that browse a news server's group list share (the
// Post Article dialog, the News Wizard's newsgroup page and Newsgroup
// Properties): the connection and the sink it reports to, the status text
// and progress bar, and the storing and choosing of the list.
#pragma once
#include "news/newsservers.h"
#include "news/nntpsink.h"
#include "platform/base/wintime.h"
#include "platform/ui/cursor.h"

class CDialog;
class CWnd;
class TAsyncNntpSocket;

// The box that tells the user what a news server refused: the server, what
// was going on (by NNTP operation) and the reply's first line; the box is
// the owner's, the window whose connection it was.
void ReportNewsServerError(const CWnd* pOwner, const char* pszServer, int nOperation, const char* pszReply);
// The text of that box.
CString FormatNewsServerError(const char* pszServer, int nOperation, const char* pszReply);
// The text that tells of an operation that ended without the server's
// refusal (the connection went, or the reply could not be read): the
// server, what was going on, and why.
CString FormatNewsFailure(const char* pszServer, int nOperation, const char* pszWhy);
// Why a newsgroup name is none.
CString FormatBadGroupName(const char* pszGroup);
// Why nothing of a newsgroup source can be asked for: it names no news
// server.
CString FormatNoNewsServer(const char* pszGroup);
// One of those texts as the status line shows it: on one line.
CString AsStatusLine(const CString& strText);

// A newsgroup name typed or chosen goes on command lines and into articles:
// a name that is not one is refused with a box. An empty name passes.
BOOL CheckNewsgroupName(const CString& strGroup);

class CGroupBrowseSink : public TNntpSink, public IGroupListWindow {
public:
    CGroupBrowseSink(CDialog& window, UINT nStatusID, UINT nProgressID);
    ~CGroupBrowseSink() override;

    // The window owns the sink: the queue never finishes it.
    BOOL Execute() override { return FALSE; }

    // The connection lives from the window's start to its destruction.
    void MakeConnection();
    void DeleteConnection();
    TAsyncNntpSocket* GetConnection() const { return m_pSocket; }

    // NEWGROUPS when the database holds the server, else LIST; FALSE when
    // the connection could not start (the entry controls are back then).
    BOOL StartListing(const CString& strServer, BOOL bNewGroups);

    void SetWaitCursor();
    void RestoreCursor();
    void SetStatusText(const char* pszText) override;
    void ShowStatus(BOOL bShow);

    // The window's own controls come back (TRUE) or go while a listing runs.
    virtual void ShowEntryControls(BOOL bShow) = 0;
    // The end of a listing, whatever it was.
    void EndListing();

    // The sink.
    void OnListProgress(int nLines) override;
    void OnGroupList(const char* pszReply) override;
    void OnNewGroups(const char* pszReply) override;
    // A one-line refusal ends the operation without an end report: it is
    // told and the listing is over.
    void OnServerReply(int nOperation, const char* pszReply) override;
    void StateEnd(int nOperation, int nError) override;
    // A failed connection, told the window's way.
    virtual void ReportConnectFailure();

    // The shared routines' view of the window.
    void ShowProgress(BOOL bShow) override;
    void SetProgressRange(int nMax) override;
    void SetProgressPos(int nPos) override;
    void StepProgress() override;
    int GetListLineCount() override { return m_nFound; }
    CString GetServerName() override { return m_strServer; }
    CTime GetRequestTime() override { return m_requestTime; }
    int RunNewsgroupsDialog(const CStringArray& groups, CString& strChosen) override;
    void AfterChoose() override;

    BOOL IsListing() const { return m_bListing; }

protected:
    CDialog& m_window;
    UINT m_nStatusID;
    UINT m_nProgressID;
    TAsyncNntpSocket* m_pSocket = nullptr;
    CString m_strServer;
    CTime m_requestTime;
    int m_nFound = 0;
    int m_nProgressPos = 0;
    HCURSOR m_hSavedCursor = nullptr;
    BOOL m_bListing = FALSE;
};
