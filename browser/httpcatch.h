// Web pages and images over HTTP/1.0: the retrieval socket (look-up, content
// filter on the address, connect, request, received blocks to the catcher),
// the response header, and the catcher that follows redirects, retries once
// with Basic authentication, reports server errors, picks the sink by
// content, writes the disk cache and feeds the sink.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "browser/catch.h"
#include "net/asyncsock.h"
#include "resources/messages.h"
#include "browser/httpheader.h"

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

protected:
    afx_msg LRESULT OnHostLookup(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam);
    // The idle check, and the base's watchdog.
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    void LookupDone(int nError);
    void TakeSocketEvent(LPARAM lParam);
    void ReadBlock();
    DECLARE_MESSAGE_MAP()

    // A handler is running: an abort inside it deletes the window only once
    // the handler has returned.
    BOOL m_bBusy = FALSE;
    BOOL m_bDeleteLater = FALSE;

private:
    DWORD m_dwLastActivity = 0;
    BOOL m_bIdleTimer = FALSE;
    // What the socket said while a handler ran (0: nothing).
    LPARAM m_lHeldEvent = 0;
    SOCKET m_hHeldSocket = INVALID_SOCKET;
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
    // The body's announced length, from the header; nBody of it came with
    // the header.
    void ReadContentLength(int nBody);
    // bLast: the server has closed; the sink is chosen with what there is,
    // however little.
    void ProcessBody(int nBody, bool bLast = false);
    // Hands the first nBody bytes of the buffer to the cache and the sink.
    void FeedBody(int nBody);
    // Ends the retrieval of a header beyond its bounds, and says so.
    void RefuseHeader();
    void DropSocket() override;
    void SetServerError(const CString& strReason);

    TAsyncHttpSocket* m_pSocket = nullptr;
    int m_nHeld = 0;
    CHeader* m_pHeader = nullptr;
    CCacheEntry* m_pCacheEntry = nullptr;
    CString m_strLocation;
    // The body's announced length (0 when none, or not believable) and the
    // bytes received, both a peer's numbers: 64-bit.
    int64_t m_nContentLength = 0;
    int64_t m_nReceived = 0;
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
