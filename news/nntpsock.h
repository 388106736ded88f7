// The NNTP client: one hidden socket window per connection. It looks the
// server up, checks the greeting and runs one operation (a short chain of
// commands such as GROUP then XOVER); each command arms the read notification
// with a message of its own, so each reply reaches the handler for it.
#pragma once
#include "net/asyncsock.h"
#include "net/replyreader.h"
#include "news/nntpsink.h"
#include "platform/base/str.h"
#include "resources/messages.h"
#include <memory>
#include <string>

class CMsgHeader;
class CNNTPMsgHeader;
class CNNTPNewsSource;

enum NntpOperation {
    NntpConnect = 1,
    NntpArticleBody = 3,
    NntpGroupUpdate = 5,
    NntpListGroups = 10,
    NntpNewGroups = 11,
    NntpPost = 14,
    NntpQuit = 15,
    NntpOverview = 20,
};

constexpr int NNTP_ERR_NOT_CONNECTED = -20001;
// A reply the client does not read on: a line beyond the line bound, a
// reply beyond its bound, article numbers beyond what a group can hold
// here. The operation ends with StateEnd(operation, code).
constexpr int NNTP_ERR_REPLYTOOLONG = -31010;
constexpr int NNTP_ERR_REPLYTOOLARGE = -31011;
constexpr int NNTP_ERR_NUMBERRANGE = -31012;
// The article headers of one update passed what the client keeps of them;
// those that came before stay.
constexpr int NNTP_ERR_OVERVIEWTOOLARGE = -31013;
// The group's name is none a GROUP line can carry (empty, a blank, a line
// break, a character outside printable ASCII): it is not sent.
constexpr int NNTP_ERR_GROUPNAME = -31014;
// Whether a result code that ends an operation is a failure of the client
// or the connection (a socket error or one of the codes above), rather than
// the server's refusal, which comes with its reply.
BOOL IsNntpFailure(int nError);
// Article numbers a group keeps (its counters are 32-bit in the files).
constexpr LONG kMaxArticleNumber = 0x7FFFFFFE;

// What a result code of the NNTP client means, for the user: the texts of
// the codes above and of socket errors.
CString DescribeNntpResult(int nError);
// An article number or count as the server wrote it: decimal digits, as
// many as come (RFC 3977 allows 63 bits). FALSE for no digits, a sign, or
// a value above nMax; the text goes on after the number.
BOOL ParseNntpNumber(const char*& pszText, LONG nMax, LONG& nValue);

// The page an article body is shown on (the browser's memory catcher feeding
// the news converter); made by the news window.
class INntpArticlePage {
public:
    virtual ~INntpArticlePage() = default;
    virtual void Append(const char* pText, int nLength) = 0;
    // The article is whole; the page is let go after this.
    virtual void Complete() = 0;
};

// What the connection needs of the news window, registered when it starts.
class INntpNewsHost {
public:
    virtual ~INntpNewsHost() = default;
    // Null when there is nowhere to show the article.
    virtual INntpArticlePage* CreateArticlePage() { return nullptr; }
    // The user's cut lines, applied to a whole article.
    virtual void ApplyCutLines(CString& strText) { (void)strText; }
    // The last time the server's group list was checked; FALSE when never.
    virtual BOOL GetLastCheckTime(const char* pszServer, int64_t& nTime)
    {
        (void)pszServer;
        (void)nTime;
        return FALSE;
    }
    virtual HWND GetNewsFrame() { return nullptr; }
};
void SetNntpNewsHost(INntpNewsHost* pHost);
INntpNewsHost& NntpNewsHost();

// The news view's job, when the sink is one: several articles fetched on one
// connection, and the header shown in the reading window.
class INntpArticleJob {
public:
    virtual ~INntpArticleJob() = default;
    // FALSE when no article is left; else its number.
    virtual BOOL AdvanceItem(LONG& nArticle) = 0;
    virtual CMsgHeader* GetCurrentHeader() = 0;
    // How many articles the job fetches.
    virtual int GetItemCount() const = 0;
};

class TAsyncNntpSocket : public TAsyncSocket {
public:
    TAsyncNntpSocket(CWnd* pOwner, TNntpSink* pSink, int bSelfDeleting);
    ~TAsyncNntpSocket() override;

    // Each returns -1 when the server (or the article) is missing, else 0;
    // how the connection goes is reported to the sink.
    int UpdateGroup(const char* pszServer, CNNTPNewsSource* pGroup);
    int RetrieveOverview(const char* pszServer, LONG nFirst, LONG nLast, CNNTPNewsSource* pGroup);
    int ListGroups(const char* pszServer);
    int ListNewGroups(const char* pszServer);
    int RetrieveBody(const char* pszServer, LONG nArticle, CNNTPNewsSource* pGroup);
    int PostArticle(const char* pszServer, const CMsgHeader* pArticle);

    void SendQuit();
    int SendGroup();
    int SendBody();
    int SendList();
    int SendNewGroups();
    int SendPost();
    int SendXover();

    static int GetReplyCode(const char* pszText);
    // One receive into the reader; the bytes read, or -1.
    int ReadReply();
    // Bounds of the replies: the status lines and lists, one overview line,
    // the overview lines of one update together, one article body.
    static constexpr size_t kOverviewLineLimit = 256 * 1024;
    static constexpr size_t kOverviewLimit = 64 * 1024 * 1024;
    // The headers one update keeps: each holds about a kilobyte beyond its
    // line's text, so short lines fill memory long before the bytes' bound.
    static constexpr int kOverviewArticleLimit = 100000;
    static constexpr size_t kArticleLimit = 64 * 1024 * 1024;
    static constexpr size_t kListLimit = 64 * 1024 * 1024;

    // Runs the handler of a reply message on bytes as one read delivered
    // them, without the socket (tests and the fuzz target).
    void ProcessReply(UINT nMessage, const char* pData, int nLength);

    INntpArticlePage* m_pArticlePage = nullptr;
    TNntpSink* m_pSink = nullptr;
    int m_nOperation = 0;
    CReplyReader m_reader;  // what the server sent, not yet handled
    std::string m_strText;  // a list reply collected over several reads
    int m_nRefusedLines = 0;
    size_t m_nOverviewBytes = 0;  // of the overview lines taken so far
    int m_nOverviewArticles = 0;  // the overview lines taken so far
    CNNTPNewsSource* m_pGroup = nullptr;
    int m_bBusy = 0;
    // The articles an operation asks for (XOVER's range, BODY's article).
    LONG m_nFirstArticle = 0;
    LONG m_nLastArticle = 0;
    // The article of the last overview line taken.
    LONG m_nLastOverview = 0;
    CString m_strServer;
    int m_bSelfDeleting = 0;
    std::unique_ptr<CNNTPMsgHeader> m_pArticleToPost;
    int m_bContinuation = 0;
    std::string m_strPostText;  // the article on the wire, while it goes out
    size_t m_nPostSent = 0;
    BOOL m_bPostStarted = FALSE;
    BOOL m_bDirectAddress = FALSE;

protected:
    afx_msg LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGreeting(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBodyReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGroupReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnListReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNewGroupsReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPostReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnXoverReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnXoverMore(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    int Connect();
    // The common start of a reply handler: FALSE when the message waits
    // for the running handler (it is posted again) or the window is gone.
    BOOL EnterHandler(UINT nMessage, WPARAM wParam, LPARAM lParam);
    // -1 for an event with an error or a failed read (m_nReadError says
    // why), else the bytes read.
    int ReadEvent(LPARAM lParam);
    int m_nReadError = 0;
    // Armed for the close too: a server that goes in the middle of a reply
    // is heard of.
    int Arm(UINT nMessage, long lEvents = FD_READ | FD_CLOSE);
    int SendCommand(const CString& strLine, UINT nReply);
    // The operation is over: a self-deleting socket goes (FALSE), another
    // forgets the reply and waits idle (TRUE).
    BOOL EndOperation();
    // A new reply: the reader's bounds for it, nothing of an earlier one.
    void ResetReply(size_t nLineLimit = CReplyReader::kDefaultLineLimit,
                    size_t nReplyLimit = CReplyReader::kDefaultReplyLimit);
    // The status line of the reply: replyComplete with it, replyIncomplete
    // (the message is armed again), or the reader's error.
    int TakeStatusLine(UINT nMessage, std::string& strLine, long lEvents = FD_READ | FD_CLOSE);
    // The operation cannot go on: the connection is closed, the sink hears
    // StateEnd(operation, nError) (of nOperation when given), and it ends.
    BOOL FailOperation(int nError, int nOperation = -1);
    // A reply message's handler: the read, then the step.
    LRESULT HandleReply(UINT nMessage, WPARAM wParam, LPARAM lParam, BOOL (TAsyncNntpSocket::*pStep)());
    // The reader's error as the operation's result code.
    static int ReaderError(int nTaken);
    void ReportFrame(UINT nMessage, LPARAM lParam, const char* pszText = nullptr);

    BOOL DoGreeting();
    BOOL DoGroupReply();
    BOOL DoXoverReply();
    BOOL DoXoverLines();
    BOOL DoBodyReply();
    BOOL DoListReply();
    BOOL DoNewGroupsReply();
    BOOL DoPostReply();
    BOOL DoPostWrite();
    BOOL AfterCommand(int nError);
};

// The article as it goes after POST: header fields but "Path", an empty
// line, the body with CR LF line ends and leading dots doubled, and the
// line "." at the end.
std::string BuildNntpPostText(const CMsgHeader& article);
