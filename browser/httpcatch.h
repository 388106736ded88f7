// Web pages and images over HTTP/1.0: the retrieval socket (look-up, content
// filter on the address, connect, request, received blocks to the catcher),
// the response header, and the catcher that follows redirects, retries once
// with Basic authentication, reports server errors, picks the sink by
// content, writes the disk cache and feeds the sink.
#pragma once
#include <memory>
#include <vector>

#include "browser/catch.h"
#include "net/asyncsock.h"
#include "net/replyreader.h"

// Readiness of the retrieval socket (connect, read, close).
constexpr UINT WM_URLSOCKET_EVENT = 0xC5B;

// An HTTP response header: names and values in arrival order.
class CHeader {
public:
    enum { StateNone = 0, StateInHeader = 1, StateComplete = 2 };
    // A header beyond these is refused: far more than servers send, and
    // small enough that a server sending header lines without end is
    // stopped at once.
    static constexpr int kMaxLines = 1000;
    static constexpr size_t kMaxLineBytes = 16 * 1024;
    static constexpr size_t kMaxBytes = 256 * 1024;

    // Takes what is complete of the bytes; returns how many were consumed (an
    // unfinished line is left). A reply that does not begin with "HTTP" has
    // no header: complete at once with nothing consumed. A blank line that
    // ends the bytes waits for the next one (the LF of its CR LF may follow)
    // unless bFinal says nothing more will come. A header beyond the bounds
    // is complete and refused: what came of it is kept, nothing more.
    int Parse(const char* pData, int nLength, BOOL bFinal = FALSE);
    BOOL IsRefused() const { return m_bRefused; }
    // The first value of the name (compared ignoring case), or null.
    const char* Find(const char* pszName) const;
    void Add(const char* pszName, const char* pszValue);
    // "Last-Modified" as calendar seconds (read as local time); 0 when absent
    // or in another form.
    long GetLastModified() const;

    int GetState() const { return m_nState; }
    void SetState(int nState) { m_nState = nState; }
    int GetCount() const { return int(m_names.size()); }
    const CString& GetName(int i) const { return m_names[size_t(i)]; }
    const CString& GetValue(int i) const { return m_values[size_t(i)]; }

private:
    void AddLine(const char* pLine, int nLength);

    std::vector<CString> m_names;
    std::vector<CString> m_values;
    int m_nState = StateNone;
    CReplyReader m_reader{ELineEnd::Any, kMaxLineBytes, kMaxBytes};
    BOOL m_bBlankSeen = FALSE;  // the blank line came; the other half of its end may follow
    BOOL m_bRefused = FALSE;
};

// Appends the base64 form of the text (standard alphabet, "=" padding).
void Base64Append(CString& strOut, const char* pszIn);

// The browser's retrieval socket window; it reports to its catcher.
class TAsyncUrlSocket : public TAsyncSocket {
public:
    explicit TAsyncUrlSocket(TBrowserCatch* pOwner);
    ~TAsyncUrlSocket() override;

    int Retrieve(const URL& url) { return Connect(url); }
    int Connect(const URL& url);
    // Ends the retrieval with error -1 and deletes the socket (once its own
    // handler has returned, when it is running).
    void Abort();
    // Reports nothing more to the owner.
    void Detach() { m_pCatch = nullptr; }
    void ShowStatus(const CString& strText);
    void ReportError(int nOperation, int nError);
    // Called once the connection is up.
    virtual void OnConnected() {}

    LONG m_nDefaultPort = 80;
    URL m_request;
    TBrowserCatch* m_pCatch;
    BOOL m_bActive = FALSE;
    DWORD m_nBytesRead = 0;
    // A retrieval that gets no byte for this many seconds ends with a
    // message (0: it may wait for ever); set from the network settings by
    // the sockets of a single connection.
    int m_nIdleSeconds = 0;
    static constexpr UINT_PTR kIdleTimer = 0x7FFF1D1E;  // far from the watchdogs' ids

protected:
    afx_msg LRESULT OnHostLookup(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam);
    // The idle check, and the base's watchdog.
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    void LookupDone(int nError);
    void ReadBlock();
    DECLARE_MESSAGE_MAP()

    // A handler is running: an abort inside it deletes the window only once
    // the handler has returned.
    BOOL m_bBusy = FALSE;
    BOOL m_bDeleteLater = FALSE;

private:
    DWORD m_dwLastActivity = 0;
    BOOL m_bIdleTimer = FALSE;
};

class TAsyncHttpSocket : public TAsyncUrlSocket {
public:
    explicit TAsyncHttpSocket(TBrowserCatch* pOwner);

    void AddHeader(const char* pszName, const char* pszValue);
    void OnConnected() override { SendRequest(); }
    // The request as it goes to the server.
    CString BuildRequest() const;
    void SendRequest();

private:
    std::unique_ptr<CHeader> m_pExtra;
};

// What the disk cache offers the retrievals; the disk cache registers it.
// Without one nothing is written.
class CCacheEntry;
class IDiskCacheWriter {
public:
    enum { CloseKeep = 0, CloseDiscard = 1, CloseKeepUntilExit = 2 };
    virtual ~IDiskCacheWriter() = default;
    virtual CCacheEntry* CreateCacheEntry(const URL& /*url*/, LPCTSTR /*pszType*/, long /*tLastModified*/)
    {
        return nullptr;
    }
    virtual void CacheWrite(CCacheEntry* /*pEntry*/, const BYTE* /*pData*/, int /*nCount*/) {}
    virtual void CloseCacheEntry(CCacheEntry* /*pEntry*/, int /*nHow*/) {}
};
void RegisterDiskCacheWriter(IDiskCacheWriter* pWriter);

class TBrowserHttpCatch : public TBrowserCatch {
public:
    // Redirects followed one after another before the retrieval fails.
    static constexpr int kMaxRedirects = 10;

    TBrowserHttpCatch();
    ~TBrowserHttpCatch() override;

    BOOL Execute() override { return Poll(); }
    BOOL Poll();
    BOOL Cancel() override;
    void OnStatus(int nStep) override;
    void StateEnd(int nOperation, int nError) override;
    BOOL Start(const URL& url) override;
    BYTE* GetBuffer() override;
    int GetBufferSpace() override;
    void Process(int nCount) override;

    // 0 go on with the body, 1 finished, 2 authorize, 3 redirect.
    int ProcessHeader(CHeader* pHeader, int nBody, const char* pszPath);
    void Authorize();

    const CString& GetLocation() const { return m_strLocation; }
    const CString& GetTypeText() const { return m_strTypeText; }

private:
    void ProcessBody(int nBody);
    // Ends the retrieval of a header beyond its bounds, and says so.
    void RefuseHeader();
    void DropSocket();
    void SetServerError(const CString& strReason);

    TAsyncHttpSocket* m_pSocket = nullptr;
    int m_nHeld = 0;
    CHeader* m_pHeader = nullptr;
    CCacheEntry* m_pCacheEntry = nullptr;
    CString m_strLocation;
    long m_nContentLength = 0;
    long m_nReceived = 0;
    CString m_strProgressFormat;
    CString m_strProgressText;
    CString m_strTypeText;
    // Cleared when the catcher goes: the Authorization dialog's message loop
    // may cancel or delete it before the dialog returns.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
    BOOL m_bCancelled = FALSE;
    URL m_request;
    int m_nRedirects = 0;
};

// Forgets every stored name and password (and, in tests, between cases).
void ForgetBasicCredentials();
