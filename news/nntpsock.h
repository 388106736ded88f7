// The NNTP client: one hidden socket window per connection. It looks the
// server up, checks the greeting and runs one operation (a short chain of
// commands such as GROUP then XOVER); each command arms the read notification
// with a message of its own, so each reply reaches the handler for it.
#pragma once
#include "net/asyncsock.h"
#include "news/nntpsink.h"
#include "platform/base/str.h"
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

constexpr UINT WM_NNTP_GREETING = 0xC3F;
constexpr UINT WM_NNTP_BODYREPLY = 0xC41;
constexpr UINT WM_NNTP_GROUPREPLY = 0xC43;
constexpr UINT WM_NNTP_LISTREPLY = 0xC48;
constexpr UINT WM_NNTP_NEWGROUPSREPLY = 0xC49;
constexpr UINT WM_NNTP_POSTREPLY = 0xC4C;
constexpr UINT WM_NNTP_QUITREPLY = 0xC4D;
constexpr UINT WM_NNTP_XOVERREPLY = 0xC52;
// Posted by the overview reader to itself between batches of lines.
constexpr UINT WM_NNTP_XOVERMORE = 0xC53;

// Messages to the news frame: status text (lParam a text), progress range
// (0 resets) and progress step.
constexpr UINT WM_NEWS_STATUSTEXT = 0x630;
constexpr UINT WM_NEWS_PROGRESSRANGE = 0x631;
constexpr UINT WM_NEWS_PROGRESSSTEP = 0x632;

// The page an article body is shown on (the browser's memory catcher feeding
// the news converter); made by the news window.
class CNntpArticlePage {
public:
    virtual ~CNntpArticlePage() = default;
    virtual void Append(const char* pText, int nLength) = 0;
    // The article is whole; the page is let go after this.
    virtual void Complete() = 0;
};

// What the connection needs of the news window, registered when it starts.
class CNntpNewsHost {
public:
    virtual ~CNntpNewsHost() = default;
    // Null when there is nowhere to show the article.
    virtual CNntpArticlePage* CreateArticlePage() { return nullptr; }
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
void SetNntpNewsHost(CNntpNewsHost* pHost);

// The news view's job, when the sink is one: several articles fetched on one
// connection, and the header shown in the reading window.
class CNntpArticleJob {
public:
    virtual ~CNntpArticleJob() = default;
    // FALSE when no article is left; else its number.
    virtual BOOL AdvanceItem(LONG& nArticle) = 0;
    virtual CMsgHeader* GetCurrentHeader() = 0;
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
    int ReadReply();

    // Runs the handler of a reply message on bytes as one read delivered
    // them, without the socket (tests and the fuzz target).
    void ProcessReply(UINT nMessage, const char* pData, int nLength);

    CNntpArticlePage* m_pArticlePage = nullptr;
    TNntpSink* m_pSink = nullptr;
    int m_nOperation = 0;
    std::unique_ptr<char[]> m_pReplyBuffer;
    std::string m_strReply;  // the reply collected over several reads
    size_t m_nReplyPos = 0;  // what of it is already handled
    size_t m_nScanned = 0;   // how far the terminator was looked for
    CNNTPNewsSource* m_pGroup = nullptr;
    int m_bBusy = 0;
    LONG m_nFirstArticle = 0;
    LONG m_nLastArticle = 0;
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
    // -1 for an event with an error or a failed read, else the bytes read.
    int ReadEvent(LPARAM lParam);
    int Arm(UINT nMessage, long lEvents = FD_READ);
    int SendCommand(const CString& strLine, UINT nReply);
    // The operation is over: a self-deleting socket goes (FALSE), another
    // forgets the reply and waits idle (TRUE).
    BOOL EndOperation();
    void ResetReply();
    // The position of the complete status line's LF, npos while incomplete.
    size_t StatusLineEnd() const;
    std::string StatusLine() const;
    // Finds CR LF "." CR LF in the reply from where the last look stopped.
    size_t FindTerminator();
    void ReportFrame(UINT nMessage, LPARAM lParam, const char* pszText = nullptr);

    BOOL DoGreeting(const char* pData, int nLength);
    BOOL DoGroupReply(const char* pData, int nLength);
    BOOL DoXoverReply(const char* pData, int nLength);
    BOOL DoXoverLines();
    BOOL DoBodyReply(const char* pData, int nLength);
    BOOL DoListReply(const char* pData, int nLength);
    BOOL DoNewGroupsReply(const char* pData, int nLength);
    BOOL DoPostReply(const char* pData, int nLength);
    BOOL DoPostWrite();
    BOOL AfterCommand(int nError);
};

// The article as it goes after POST: header fields but "Path", an empty
// line, the body with CR LF line ends and leading dots doubled, and the
// line "." at the end.
std::string BuildNntpPostText(const CMsgHeader& article);
// Takes one dot off each line that begins with two, and a lone leading dot
// of a line; the text is the body of a multi-line reply.
std::string UnstuffNntpLines(const std::string& strText);
