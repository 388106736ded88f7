#include "browser/httpcatch.h"

#include "browser/browserdlgs.h"
#include "browser/htmldocument.h"
#include "common/codec.h"
#include "common/trace.h"
#include "core/contentfilter.h"
#include "core/filtertexts.h"
#include "common/dates.h"
#include "core/filteruser.h"
#include "core/helperdata.h"
#include "core/settingsources.h"
#include "core/standardurls.h"
#include "html/elements.h"
#include "html/htmlparser.h"
#include "net/netsettings.h"
#include "net/parser.h"
#include "platform/base/registered.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"
#include "scene/imagedecoder.h"
#include "resources/templates.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

namespace {
constexpr long kReadEvents = FD_READ | FD_CLOSE;

// The redirect count handed from a redirected retrieval to the one that
// follows it (the navigation in between is synchronous).
int g_nRedirectDepth = 0;

IDiskCacheWriter& CacheWriter() { return RegisteredOrDefault<IDiskCacheWriter>(); }

// Names and passwords typed for a realm; only in memory, for this run.
std::map<std::string, CString>& StoredCredentials()
{
    static std::map<std::string, CString> s_credentials;
    return s_credentials;
}

// A realm belongs to one server: scheme, host and port make part of the key.
std::string CredentialKey(const URL& url, const char* pszChallenge)
{
    CString strHost(url.m_host.GetText());
    strHost.MakeLower();
    return "http://" + strHost.str() + ":" + std::to_string(url.m_nPort ? url.m_nPort : 80) + "\n" +
           (pszChallenge ? pszChallenge : "");
}

class CHeaderDeleter : public IHeaderDisposer {
public:
    void DeleteHeader(CHeader* pHeader) override { delete pHeader; }
};

void RegisterHeaderDeleter()
{
    static CHeaderDeleter s_deleter;
    RegisterHeaderDisposer(&s_deleter);
}

// The rating-age line goes only to the installation's own service hosts.
BOOL IsStandardHost(const URL& url)
{
    const CStandardUrls* pUrls = GetSettingsStandardUrls();
    if (!pUrls)
        return FALSE;
    for (int i = 0; i < pUrls->GetCount(); ++i) {
        const CString strEntry = pUrls->GetStandardUrl(i);
        if (strEntry.IsEmpty())
            continue;
        const URL standard(strEntry, GetEmptyURL());
        if (standard.m_nScheme == SCHEME_HTTP && standard.m_nPort == url.m_nPort &&
            CString(standard.m_host.GetText()).CompareNoCase(url.m_host.GetText()) == 0)
            return TRUE;
    }
    return FALSE;
}

}  // namespace

void RegisterDiskCacheWriter(IDiskCacheWriter* pWriter) { Registered<IDiskCacheWriter>() = pWriter; }

void ForgetBasicCredentials() { StoredCredentials().clear(); }

void Base64Append(CString& strOut, const char* pszIn) { strOut += EncodeBase64(pszIn ? pszIn : "").c_str(); }

// ---------------------------------------------------------------------------
// TAsyncUrlSocket

BEGIN_MESSAGE_MAP(TAsyncUrlSocket, TAsyncSocket)
    ON_MESSAGE(WM_SOCKET_HOSTRESOLVED, OnHostLookup)
    ON_MESSAGE(WM_URLSOCKET_EVENT, OnSocketEvent)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TAsyncUrlSocket::TAsyncUrlSocket(TBrowserCatch* pOwner) : TAsyncSocket(pOwner), m_pCatch(pOwner) {}

TAsyncUrlSocket::~TAsyncUrlSocket()
{
    if (m_bIdleTimer && m_hWnd && IsWindow(m_hWnd))
        KillTimer(kHttpIdleTimer);
}

void TAsyncUrlSocket::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHttpIdleTimer) {
        TAsyncSocket::OnTimer(nIDEvent);
        return;
    }
    if (!m_bActive || !m_pCatch || m_bBusy) {
        if (!m_bActive && m_bIdleTimer) {
            KillTimer(kHttpIdleTimer);
            m_bIdleTimer = FALSE;
        }
        return;
    }
    if (GetTickCount() - m_dwLastActivity < DWORD(m_nIdleSeconds) * 1000)
        return;
    KillTimer(kHttpIdleTimer);
    m_bIdleTimer = FALSE;
    // The server holds the connection and sends nothing: the retrieval ends
    // as a network failure would, with its own words.
    m_bBusy = TRUE;
    DiscardWindowMessages(this);
    ReportError(0, WSAETIMEDOUT);
    m_bBusy = FALSE;
    if (m_bDeleteLater)
        delete this;
}

void TAsyncUrlSocket::ShowStatus(const CString& strText)
{
    if (m_pCatch && m_bActive)
        m_pCatch->OnStatusText(strText.GetLength() > 511 ? CString(strText.Left(511)) : strText);
}

int TAsyncUrlSocket::Connect(const URL& url)
{
    m_request = url;
    StripRatingCode(m_request);
    if (m_pCatch)
        m_pCatch->OnStatus(0);
    m_bActive = TRUE;
    m_dwLastActivity = GetTickCount();
    if (m_nIdleSeconds > 0 && !m_bIdleTimer)
        m_bIdleTimer = SetTimer(kHttpIdleTimer, 1000) != 0;
    const CString strHost(m_request.m_host.GetText());
    CString strStatus;
    strStatus.Format("Looking for %s", strHost.c_str());
    ShowStatus(strStatus);
    const int nError = StartConnect(strHost, m_request.m_nPort ? m_request.m_nPort : m_nDefaultPort);
    if (nError != 0) {
        if (m_hSocket != INVALID_SOCKET) {
            closesocket(m_hSocket);
            m_hSocket = INVALID_SOCKET;
        }
        ReportError(0, nError);
    }
    return nError;
}

LRESULT TAsyncUrlSocket::OnHostLookup(WPARAM wParam, LPARAM lParam)
{
    const int nError = TakeHostLookup(wParam, lParam);
    if (nError == kLookupStale)
        return 0;
    m_bBusy = TRUE;
    LookupDone(nError);
    m_bBusy = FALSE;
    if (m_bDeleteLater)
        delete this;
    return 0;
}

void TAsyncUrlSocket::LookupDone(int nError)
{
    if (nError != 0) {
        ReportError(0, nError);
        return;
    }
    // The site's address may be rated where its name is not.
    if (ContentFilter().IsURLCensored(m_request, DWORD(m_peerAddr.sin_addr.s_addr)) == 1) {
        ReportError(0, filtertexts::kHttpCensoredError);
        return;
    }
    if (m_pCatch)
        m_pCatch->OnAddressAllowed();
    const int nConnect = ConnectPeer(WM_URLSOCKET_EVENT, FD_CONNECT | FD_CLOSE);
    CString strStatus;
    strStatus.Format("Connecting to %s", m_request.m_host.GetText());
    if (nConnect == 0) {
        ShowStatus(strStatus);
    } else if (nConnect == WSAEISCONN) {
        ShowStatus(strStatus);
        PostMessage(WM_URLSOCKET_EVENT, WPARAM(m_hSocket), WSAMAKESELECTREPLY(FD_CONNECT, 0));
    } else {
        ReportError(0, nConnect);
    }
}

LRESULT TAsyncUrlSocket::OnSocketEvent(WPARAM wParam, LPARAM lParam)
{
    if (SOCKET(wParam) != m_hSocket)
        return 0;
    if (m_bBusy) {
        // The handler under way runs the event loop (the box of a page its
        // parser refused): what the socket says meanwhile is taken once the
        // handler has returned. It says its end only once, so an end is
        // kept before anything else.
        if (!m_lHeldEvent || WSAGETSELECTEVENT(lParam) == FD_CLOSE || WSAGETSELECTERROR(lParam) != 0)
            m_lHeldEvent = lParam;
        m_hHeldSocket = m_hSocket;
        return 0;
    }
    m_bBusy = TRUE;
    TakeSocketEvent(lParam);
    // A connection made anew meanwhile (a password asked for) has nothing
    // to do with what the old one said.
    while (m_lHeldEvent && !m_bDeleteLater && m_hHeldSocket == m_hSocket) {
        const LPARAM lHeld = m_lHeldEvent;
        m_lHeldEvent = 0;
        TakeSocketEvent(lHeld);
    }
    m_lHeldEvent = 0;
    m_bBusy = FALSE;
    if (m_bDeleteLater)
        delete this;
    return 0;
}

void TAsyncUrlSocket::TakeSocketEvent(LPARAM lParam)
{
    const int nError = WSAGETSELECTERROR(lParam);
    if (nError != 0 && nError != WSAEISCONN) {
        DiscardWindowMessages(this);
        ReportError(0, nError);
        return;
    }
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_CONNECT: {
        WSAAsyncSelect(m_hSocket, m_hWnd, WM_URLSOCKET_EVENT, kReadEvents);
        CString strStatus;
        strStatus.Format("Connected to %s, waiting for data...", m_request.m_host.GetText());
        ShowStatus(strStatus);
        OnConnected();
        break;
    }
    case FD_READ: ReadBlock(); break;
    case FD_CLOSE:
        // What the peer sent before it closed is read to the end: the
        // close can be reported while data still waits.
        while (m_bActive && m_pCatch && !m_bDeleteLater) {
            const DWORD nBefore = m_nBytesRead;
            ReadBlock();
            if (m_nBytesRead == nBefore)
                break;
        }
        DiscardWindowMessages(this);
        ReportError(0, 0);
        break;
    default: break;
    }
}

void TAsyncUrlSocket::ReadBlock()
{
    if (!m_bActive || !m_pCatch)
        return;
    const int nSpace = m_pCatch->GetBufferSpace();
    if (nSpace <= 0)
        return;
    const int n = Receive(m_pCatch->GetBuffer(), nSpace);
    if (n > 0) {
        m_dwLastActivity = GetTickCount();
        m_nBytesRead += DWORD(n);
        m_pCatch->Process(n);
    } else if (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
        const int nError = WSAGetLastError();
        DiscardWindowMessages(this);
        ReportError(0, nError);
    }
}

void TAsyncUrlSocket::ReportError(int nOperation, int nError)
{
    if (!m_pCatch || !m_bActive)
        return;
    CString strText;
    CString strCaption = "Host server problem";
    if (nError == WSAHOST_NOT_FOUND) {
        strText = "The host server is not available under this name. Please check your typing or try another "
                  "location.";
    } else if (nError == WSAETIMEDOUT && m_nIdleSeconds > 0) {
        strText.Format("The server %s sent nothing for %d seconds, so the retrieval was stopped. Try again later.",
                       m_request.m_host.GetText(), m_nIdleSeconds);
    } else if (nError != 0) {
        // What failed in words; the code's name means nothing to a user.
        strText = CString("The network is reporting a problem. ") + GetWinsockErrorText(nError) +
                  " Check your network and modem connections and try again.";
        strCaption = "Network problem";
    }
    m_bActive = FALSE;
    TBrowserCatch* pCatch = m_pCatch;
    CHtmlDocument* pDocument = pCatch->GetDocument();
    pCatch->StateEnd(nOperation, nError);
    // Refused after the look-up: no box, but the status line says why nothing
    // came (never "Looking for" the host still).
    if (nError == filtertexts::kHttpCensoredError) {
        CString strCensored;
        strCensored.Format(filtertexts::kHttpCensored, m_request.m_host.GetText());
        if ((pCatch->m_dwFlags & CATCH_TOPLEVEL) && pDocument) {
            pDocument->SetFinishedText(strCensored);
            if (pCatch->m_nThreadID == pDocument->GetLoadNumber())
                pDocument->MarkPageRefused();
        } else {
            pCatch->OnStatusText(strCensored);
        }
    }
    // A page whose server went silent part way stays with what came, as
    // one cut at the page bound does, and its status line says why.
    if (nError == WSAETIMEDOUT && m_nIdleSeconds > 0 && pCatch->KeepWhatArrived()) {
        strText.Format("The server %s sent nothing for %d seconds, so the retrieval was stopped; what arrived is "
                       "shown. Try again later.",
                       m_request.m_host.GetText(), m_nIdleSeconds);
        pCatch->OnStatusText(strText);
    }
    if (nError > 0 && (pCatch->m_dwFlags & CATCH_TOPLEVEL) && pDocument &&
        !(pDocument->GetPageFlags() & PAGE_BACKGROUNDSUBMIT))
        pCatch->SetErrorBox(strText, strCaption);
}

void TAsyncUrlSocket::Abort()
{
    if (m_hSocket != INVALID_SOCKET)
        WSAAsyncSelect(m_hSocket, m_hWnd, WM_URLSOCKET_EVENT, FD_CLOSE);
    if (m_hLookup) {
        WSACancelAsyncRequest(m_hLookup);
        m_hLookup = nullptr;
    }
    ReportError(0, kCatchStopped);
    m_pCatch = nullptr;
    if (m_bBusy)
        m_bDeleteLater = TRUE;
    else
        delete this;
}

// ---------------------------------------------------------------------------
// TAsyncHttpSocket

TAsyncHttpSocket::TAsyncHttpSocket(TBrowserCatch* pOwner) : TAsyncUrlSocket(pOwner)
{
    m_nDefaultPort = 80;
    m_nIdleSeconds = GetIdleTimeoutSeconds();
}

void TAsyncHttpSocket::AddHeader(const char* pszName, const char* pszValue)
{
    if (!m_pExtra)
        m_pExtra = std::make_unique<CHeader>();
    m_pExtra->Add(pszName, pszValue);
}

CString TAsyncHttpSocket::BuildRequest() const
{
    const int nMethod = m_request.GetMethodIndex();
    const bool bPost = nMethod == METHOD_POST;
    CString strRequest = nMethod == METHOD_HEAD ? "HEAD" : bPost ? "POST" : "GET";
    // A POST carries its form data as the body, never in the request line.
    CString strPath;
    m_request.FormatRequestPath(strPath);
    strRequest += " " + strPath + " HTTP/1.0\r\n";
    // Servers that keep several sites on one address tell them apart by it.
    strRequest += "Host: " + CString(m_request.m_host.GetText());
    if (m_request.m_nPort != 0) {
        CString strPort;
        strPort.Format(":%d", int(m_request.m_nPort));
        strRequest += strPort;
    }
    strRequest += "\r\n";

    // A page names the page whose link or form led to it; an image names
    // the page it is on.
    CString strReferer;
    if (m_pCatch && (m_pCatch->m_dwFlags & (CATCH_TOPLEVEL | CATCH_PAGECHECK))) {
        strReferer = m_pCatch->m_strReferer;
    } else if (const CHtmlDocument* pDocument = m_pCatch ? m_pCatch->GetDocument() : nullptr) {
        strReferer = MakeRefererText(pDocument->GetURL());
    }
    if (!strReferer.IsEmpty())
        strRequest += "Referer: " + strReferer + "\r\n";
    strRequest += "User-Agent: Velnaro/1.5\r\nAccept: */*\r\n";
    const bool bBody = bPost && m_request.m_formData.GetLength() > 0;
    if (bBody)
        strRequest += "Content-type: application/x-www-form-urlencoded\r\n";
    CFilterUser user;
    if (ContentFilter().GetUser(user) && IsStandardHost(m_request)) {
        CString strAge;
        strAge.Format("QV_AGE: %d\r\n", int(user.m_nScreening));
        strRequest += strAge;
    }
    if (m_pExtra)
        for (int i = 0; i < m_pExtra->GetCount(); ++i)
            strRequest += m_pExtra->GetName(i) + ": " + m_pExtra->GetValue(i) + "\r\n";
    // The body ends the request: nothing may follow it that its length does
    // not count.
    if (bBody) {
        CString strLength;
        strLength.Format("Content-length: %d\r\n\r\n", m_request.m_formData.GetLength());
        strRequest += strLength;
        strRequest += m_request.m_formData.GetText();
    } else {
        strRequest += "\r\n";
    }
    return strRequest;
}

void TAsyncHttpSocket::SendRequest()
{
    const CString strRequest = BuildRequest();
    const int n = Send(strRequest, strRequest.GetLength());
    if (n < 0 || n > strRequest.GetLength())
        ReportError(0, n < 0 ? WSAENOTCONN : n);
}

// ---------------------------------------------------------------------------
// TBrowserHttpCatch

TBrowserHttpCatch::TBrowserHttpCatch()
{
    RegisterHeaderDeleter();
    m_pHeader = new CHeader;
    m_pSocket = new TAsyncHttpSocket(this);
    m_pSocket->InstallBlockingHook();
}

TBrowserHttpCatch::~TBrowserHttpCatch()
{
    *m_pAlive = false;
    DropSocket();
    if (m_pCacheEntry)
        CacheWriter().CloseCacheEntry(m_pCacheEntry, IDiskCacheWriter::CloseDiscard);
    delete m_pHeader;
}

void TBrowserHttpCatch::DropSocket()
{
    if (TAsyncHttpSocket* pSocket = m_pSocket) {
        m_pSocket = nullptr;
        pSocket->Detach();
        pSocket->Abort();
    }
}

BOOL TBrowserHttpCatch::Cancel()
{
    m_bCancelled = TRUE;
    if (TAsyncHttpSocket* pSocket = m_pSocket) {
        m_pSocket = nullptr;
        pSocket->Abort();
    }
    return FALSE;
}

BOOL TBrowserHttpCatch::Start(const URL& url)
{
    OnStatusText("Retrieving Http document...");
    CHtmlDocument* pDocument = GetDocument();
    if (!pDocument) {
        pDocument = GetBrowserDocument(url);
        if (!pDocument)
            return TRUE;
        BindDocument(pDocument);
    }
    if (url.m_formData.GetLength() > 0 || url.GetMethodIndex() == METHOD_POST)
        pDocument->SetPageFlags(PAGE_FORMDATA);
    if (!m_pSink) {
        SetSink(new CHtmlParser(pDocument));
        m_dwFlags |= CATCH_PROVISIONAL;
    }
    m_request = url;
    m_nRedirects = g_nRedirectDepth;
    m_nState = CATCH_RUNNING;
    m_nPageLimit = int64_t(GetMaxPageMB()) * 1024 * 1024;
    // A line break in an address never reaches a request.
    if (!url.IsSendable() || url.m_nScheme != SCHEME_HTTP) {
        TraceFormat("TBrowserHttpCatch::Start: refused %s\n", url.GetText().c_str());
        DropSocket();
        m_nState = CATCH_FINISHED;
        return TRUE;
    }
    if (m_pSocket)
        m_pSocket->Retrieve(url);
    return TRUE;
}

void TBrowserHttpCatch::OnStatus(int)
{
    m_nContentLength = 0;
    m_nReceived = 0;
    m_nPageBytes = 0;
    CString strAddress = m_request.GetText();
    UrlDecodeText(strAddress);
    if (const int nQuery = strAddress.Find('?'); nQuery > 0)
        strAddress = strAddress.Left(nQuery);
    // The address is shown as it is: a "%" in it is no format directive.
    m_strProgressFormat = strAddress;
}

BYTE* TBrowserHttpCatch::GetBuffer() { return m_pSink ? m_pSink->GetBuffer() + m_nHeld : nullptr; }

int TBrowserHttpCatch::GetBufferSpace() { return m_pSink ? m_pSink->GetBufferSpace() - m_nHeld : 0; }

void TBrowserHttpCatch::RefuseHeader()
{
    CString strText;
    strText.Format("The server's reply header is longer than any web page has (more than %d lines or %d KB), so "
                   "the document was not retrieved.",
                   CHeader::kMaxLines, int(CHeader::kMaxBytes / 1024));
    CHtmlDocument* pDocument = GetDocument();
    if ((m_dwFlags & CATCH_TOPLEVEL) && pDocument && !(pDocument->GetPageFlags() & PAGE_BACKGROUNDSUBMIT))
        SetErrorBox(strText, "Host server problem");
    OnStatusText(strText);
    m_nHeld = 0;
    DropSocket();
    StateEnd(0, WSAEMSGSIZE);
}

void TBrowserHttpCatch::Process(int nCount)
{
    TraceFormat("TBrowserHttpCatch::Process(%u)\n", unsigned(nCount));
    if (m_nState == CATCH_FINISHED || !m_pSink)
        return;
    m_nReceived += nCount;
    if (m_pHeader && m_pHeader->GetState() != CHeader::StateComplete) {
        char* pBase = reinterpret_cast<char*>(m_pSink->GetBuffer());
        const int nAll = m_nHeld + nCount;
        const int nUsed = m_pHeader->Parse(pBase, nAll);
        std::memmove(pBase, pBase + nUsed, size_t(nAll - nUsed));
        m_nHeld = nAll - nUsed;
        // A header beyond its bounds, or a line longer than the buffer,
        // can never be read whole.
        if (m_pHeader->IsRefused() || (m_pHeader->GetState() != CHeader::StateComplete && GetBufferSpace() <= 0)) {
            RefuseHeader();
            return;
        }
        if (m_pHeader->GetState() != CHeader::StateComplete)
            return;
        const int nBody = m_nHeld;
        m_nHeld = 0;
        CString strPath;
        m_request.FormatRequestPath(strPath);
        const int nResult = ProcessHeader(m_pHeader, nBody, strPath);
        if (nResult == 2) {
            Authorize();
            return;
        }
        if (nResult != 0) {
            DropSocket();
            m_nState = CATCH_FINISHED;
            return;
        }
        ReadContentLength(nBody);
        ProcessBody(nBody);
        return;
    }
    // Bytes that waited for the choice of the sink come first.
    const int nBody = m_nHeld + nCount;
    m_nHeld = 0;
    ProcessBody(nBody);
}

void TBrowserHttpCatch::ReadContentLength(int nBody)
{
    const char* pszLength = m_pHeader ? m_pHeader->Find("Content-length") : nullptr;
    if (!pszLength)
        return;
    // A length is 64-bit; a negative one, or one past 2^62, is none.
    errno = 0;
    const long long nLength = std::strtoll(pszLength, nullptr, 10);
    m_nContentLength = errno == 0 && nLength > 0 && nLength <= (1LL << 62) ? int64_t(nLength) : 0;
    CHtmlDocument* pDocument = GetDocument();
    if (pDocument && !(pDocument->GetPageFlags() & PAGE_BACKGROUNDSUBMIT) && m_nContentLength > 0)
        pDocument->AddExpectedBytes(m_nContentLength);
    // The body counts from here, with what came after the header.
    m_nReceived = nBody;
}

void TBrowserHttpCatch::ProcessBody(int nBody, bool bLast)
{
    if (!(m_dwFlags & CATCH_SINKBEGUN) && (!(m_dwFlags & CATCH_PROVISIONAL) || nBody > 1 || bLast)) {
        const char* pszType = m_pHeader ? m_pHeader->Find("Content-type") : nullptr;
        CMimeTypeInfo* pType = ChooseParser(m_request, pszType, nBody);
        m_strTypeText = pType ? CString(pType->GetTypeText()) : CString("text/unknown");
        if (m_nState == CATCH_FINISHED) {
            DropSocket();
            return;
        }
        const long tModified = m_pHeader ? m_pHeader->GetLastModified() : 0;
        m_pSink->SetHeader(m_pHeader);
        m_pHeader = nullptr;
        m_pSink->Begin();
        m_dwFlags |= CATCH_SINKBEGUN;
        // What a server sends only after a password is nobody else's to see.
        if (!(m_dwFlags & CATCH_AUTHTRIED))
            m_pCacheEntry = CacheWriter().CreateCacheEntry(m_request, m_strTypeText, tModified);
    }
    if (!(m_dwFlags & CATCH_SINKBEGUN)) {
        m_nHeld = nBody;  // waits in the buffer for the choice of the sink
        return;
    }
    if (nBody <= 0)
        return;
    // A page is kept in memory: beyond its bound nothing more is taken.
    BOOL bCut = FALSE;
    nBody = TakeWithinPageLimit(nBody, bCut);
    if (nBody > 0)
        FeedBody(nBody);
    if (bCut) {
        // What arrived is not all of it: nothing of it is kept in the cache.
        if (m_pCacheEntry) {
            CacheWriter().CloseCacheEntry(m_pCacheEntry, IDiskCacheWriter::CloseDiscard);
            m_pCacheEntry = nullptr;
        }
        CutAtPageLimit(m_request);
    }
}

void TBrowserHttpCatch::FeedBody(int nBody)
{
    if (m_pCacheEntry)
        CacheWriter().CacheWrite(m_pCacheEntry, m_pSink->GetBuffer(), nBody);
    CHtmlDocument* pDocument = GetDocument();
    if (pDocument && !(pDocument->GetPageFlags() & PAGE_BACKGROUNDSUBMIT)) {
        pDocument->AddReceivedBytes(nBody);
        const double dPercent = m_nContentLength > 0 ? double(m_nReceived) / double(m_nContentLength) * 100.0 : 0.0;
        CString strFigures;
        strFigures.Format(" (%.1f%% of %.1fk)", dPercent, double(m_nContentLength) / 1024.0);
        m_strProgressText = m_strProgressFormat + strFigures;
        OnStatusText(m_strProgressText);
    }
    m_pSink->Process(nBody);
}

void TBrowserHttpCatch::SetServerError(const CString& strReason)
{
    CHtmlDocument* pDocument = GetDocument();
    CString strText;
    strText.Format(IDS_RETRIEVE_FAILED, strReason.c_str());
    if ((m_dwFlags & CATCH_TOPLEVEL) && pDocument && !(pDocument->GetPageFlags() & PAGE_BACKGROUNDSUBMIT)) {
        CString strCaption;
        strCaption.LoadString(IDS_RETRIEVE_ERROR_CAPTION);
        SetErrorBox(strText, strCaption);
    }
    OnStatusText(strText);
}

int TBrowserHttpCatch::ProcessHeader(CHeader* pHeader, int nBody, const char* pszPath)
{
    TraceFormat("TBrowserHttpCatch::ProcessHeader(CHeader*,%d,\"%s\")\n", nBody, pszPath ? pszPath : "");
    if (pHeader->GetCount() == 0)
        return 0;
    char szVersion[8] = {};
    int nStatus = 0, nRead = 0;
    if (std::sscanf(pHeader->GetName(0), "HTTP/%7s %3d%n", szVersion, &nStatus, &nRead) < 2)
        return 0;
    // The status line has no ":" of its own, but a reason may hold one.
    CString strLine = pHeader->GetName(0);
    if (!pHeader->GetValue(0).IsEmpty())
        strLine += ":" + pHeader->GetValue(0);
    CString strReason = strLine.Mid(nRead);
    strReason.TrimLeft();

    if (nStatus >= 300 && nStatus <= 399) {
        if (const char* pszLocation = pHeader->Find("location")) {
            TraceFormat("Doc has been redirected to \"%s\"\n", pszLocation);
            URL target = m_request;
            target.m_method = CSharedString("GET");
            target.m_formData = CSharedString();
            target.Resolve(pszLocation, m_request);
            // A server sends a page only to another web page, and not for ever.
            if (target.m_nScheme == SCHEME_HTTP && target.IsSendable() && m_nRedirects < kMaxRedirects) {
                m_strLocation = target.GetText();
                return 3;
            }
            SetServerError(strReason);
            return 1;
        }
    }
    if (nStatus < 200 || nStatus > 299) {
        TraceFormat("HTTP header failure: status = %d\n", nStatus);
        if (nStatus == 401 && pHeader->Find("WWW-Authenticate")) {
            if (!(m_dwFlags & CATCH_AUTHTRIED)) {
                m_dwFlags |= CATCH_AUTHTRIED;
                return 2;
            }
            // The name and password just sent were refused: asked again next time.
            StoredCredentials().erase(CredentialKey(m_request, pHeader->Find("WWW-Authenticate")));
        }
        SetServerError(strReason);
        return 1;
    }
    if (nStatus == 204) {
        m_dwFlags |= CATCH_NOCONTENT;
        return 1;
    }
    return 0;
}

void TBrowserHttpCatch::Authorize()
{
    const URL request = m_request;
    DropSocket();
    const char* pszChallenge = m_pHeader ? m_pHeader->Find("WWW-Authenticate") : nullptr;
    const std::string strKey = CredentialKey(request, pszChallenge);
    auto& credentials = StoredCredentials();
    auto it = credentials.find(strKey);
    if (it == credentials.end()) {
        const std::shared_ptr<bool> pAlive = m_pAlive;
        CAuthorizationDlg dlg;
        const INT_PTR nAnswer = dlg.DoModal();
        if (!*pAlive)
            return;
        // Stopped, or the document went on to another page, while the user
        // typed: nothing more is fetched, and nothing is remembered.
        const CHtmlDocument* pDocument = GetDocument();
        if (nAnswer != IDOK || m_bCancelled || (pDocument && pDocument->GetLoadNumber() != m_nThreadID)) {
            m_bCancelled = TRUE;
            m_nState = CATCH_FINISHED;
            return;
        }
        it = credentials.emplace(strKey, dlg.m_strName + ":" + dlg.m_strPassword).first;
    }
    CString strAuthorization = "Basic ";
    Base64Append(strAuthorization, it->second);

    delete m_pHeader;
    m_pHeader = new CHeader;
    m_nHeld = 0;
    if (m_pCacheEntry) {
        CacheWriter().CloseCacheEntry(m_pCacheEntry, IDiskCacheWriter::CloseDiscard);
        m_pCacheEntry = nullptr;
    }
    m_pSocket = new TAsyncHttpSocket(this);
    m_pSocket->InstallBlockingHook();
    m_pSocket->AddHeader("Authorization", strAuthorization);
    m_pSocket->Retrieve(request);
}

void TBrowserHttpCatch::StateEnd(int, int nError)
{
    CHtmlDocument* pDocument = GetDocument();
    TraceFormat("TBrowserHttpCatch::StateEnd(n,%d) for %s, doc flags=0x%X catcher flags=0x%X\n", nError,
                m_request.GetText().c_str(), unsigned(pDocument ? pDocument->GetPageFlags() : 0), unsigned(m_dwFlags));
    // What is left of the header when the server closes ends it (a reply too
    // short to tell has none: it is all body). A header the close cut before
    // its blank line is a reply that did not come whole.
    bool bHeaderCut = false;
    if (nError == 0 && m_pHeader && m_pHeader->GetState() != CHeader::StateComplete && m_pSink &&
        m_nState != CATCH_FINISHED) {
        char* pBase = reinterpret_cast<char*>(m_pSink->GetBuffer());
        const int nUsed = m_pHeader->Parse(pBase, m_nHeld, TRUE);
        if (m_pHeader->IsRefused()) {
            RefuseHeader();
            return;
        }
        bHeaderCut = m_pHeader->WasCut();
        std::memmove(pBase, pBase + nUsed, size_t(m_nHeld - nUsed));
        const int nBody = m_nHeld - nUsed;
        m_nHeld = 0;
        CString strPath;
        m_request.FormatRequestPath(strPath);
        const int nResult = m_pHeader->GetCount() ? ProcessHeader(m_pHeader, nBody, strPath) : 0;
        if (nResult == 2) {
            Authorize();
            return;
        }
        if (nResult != 0) {
            m_nState = CATCH_FINISHED;
            return;
        }
        ReadContentLength(nBody);
        // The last byte alone is shown too.
        const DWORD dwProvisional = m_dwFlags & CATCH_PROVISIONAL;
        m_dwFlags &= ~DWORD(CATCH_PROVISIONAL);
        ProcessBody(nBody);
        m_dwFlags |= dwProvisional;
    } else if (nError == 0 && m_pHeader && m_pSink && m_nState != CATCH_FINISHED && !(m_dwFlags & CATCH_SINKBEGUN)) {
        // A whole header and too little after it to tell the type by (none,
        // or one byte): the header's type decides now, as it would have with
        // more, so a file is still offered for saving and a page shown.
        const int nBody = m_nHeld;
        m_nHeld = 0;
        ProcessBody(nBody, true);
    }
    // A server that closes before the length it announced, or inside the
    // header, sent only part: that part of a page is shown, but kept nowhere
    // as the whole; a file does not count as received.
    const bool bShort = nError == 0 && (m_dwFlags & CATCH_SINKBEGUN) && m_nState != CATCH_FINISHED &&
                        (bHeaderCut || (m_nContentLength > 0 && m_nReceived < m_nContentLength));
    if (bShort && IsPageSink()) {
        MarkPageCut();
        // The page shown is not all of it: its status line says so when the
        // load is over, where it would say the document is finished.
        if ((m_dwFlags & CATCH_TOPLEVEL) && pDocument && m_nThreadID == pDocument->GetLoadNumber() &&
            !(pDocument->GetPageFlags() & PAGE_BACKGROUNDSUBMIT)) {
            CString strCut;
            if (bHeaderCut)
                strCut.Format("The server %s closed the connection before the whole page arrived; what arrived is "
                              "shown. Try again later.",
                              m_request.m_host.GetText());
            else
                strCut.Format("The server %s closed the connection before the whole page arrived (%lld of %lld "
                              "bytes); what arrived is shown. Try again later.",
                              m_request.m_host.GetText(), (long long)m_nReceived, (long long)m_nContentLength);
            pDocument->SetFinishedText(strCut);
        }
    }
    if (m_pCacheEntry) {
        int nHow = IDiskCacheWriter::CloseKeep;
        if (nError != 0 || bShort || (pDocument && (pDocument->GetPageFlags() & PAGE_NOTSHOWN)))
            nHow = IDiskCacheWriter::CloseDiscard;
        else if (m_request.m_formData.GetLength() > 0)
            nHow = IDiskCacheWriter::CloseKeepUntilExit;
        CacheWriter().CloseCacheEntry(m_pCacheEntry, nHow);
        m_pCacheEntry = nullptr;
    }
    // Known before the sink's end: a download keeps its file only then.
    const bool bSucceeded = nError == 0 && m_nState != CATCH_FINISHED && !(bShort && !IsPageSink());
    if (bSucceeded)
        m_dwFlags |= CATCH_SUCCEEDED;
    EndSink(bSucceeded ? 0 : nError != 0 ? nError : 1);
    if (bSucceeded)
        OnStatusText(IsImageSink() ? "Retrieving Image succeeded" : "Retrieving Http document succeeded");
    m_nState = CATCH_FINISHED;
}

BOOL TBrowserHttpCatch::Poll()
{
    if (m_nState != CATCH_FINISHED)
        return FALSE;
    DropSocket();
    // A file refused by the server's answer, or whose password was not
    // given, ended without the socket's word: its sink hears it now.
    EndSink(m_bCancelled ? kCatchStopped : 1);
    // The end action may put the previous page back (a new load number).
    CHtmlDocument* pDocument = GetDocument();
    const bool bCurrent = pDocument && m_nThreadID == pDocument->GetLoadNumber();
    ExitAction();
    if (!m_strErrorText.IsEmpty() && bCurrent) {
        // The page shown, or with none to go back to, the address that
        // failed, for the user to correct or try again; a download leaves
        // the address box alone.
        const CString strShown = pDocument->GetURLText();
        if (!pDocument->DeletesWithLastTask())
            SetBrowserLocationText(strShown.IsEmpty() ? m_request.GetText() : strShown);
        ShowErrorBox();
    }
    if (!m_strLocation.IsEmpty() && (m_dwFlags & CATCH_TOPLEVEL) && bCurrent) {
        RetrievalHistory().RemoveNavigationEntry(m_request.GetText());
        const CString strLocation = m_strLocation;
        m_strLocation.Empty();
        const int nSaved = g_nRedirectDepth;
        g_nRedirectDepth = m_nRedirects + 1;
        PageServices().RetrieveAndShowDocument(strLocation, 0, 1);
        g_nRedirectDepth = nSaved;
    } else if (!m_strLocation.IsEmpty() && bCurrent) {
        // An inline image that moved: the element fetches it from there.
        auto* pDecoder = dynamic_cast<CImageDecoder*>(m_pSink);
        if (auto* pElement = pDecoder ? dynamic_cast<Element_IMG*>(pDecoder->GetElement()) : nullptr) {
            pElement->m_strSource = m_strLocation;
            const int nSaved = g_nRedirectDepth;
            g_nRedirectDepth = m_nRedirects + 1;
            PageServices().FetchImage(pElement, pDocument);
            g_nRedirectDepth = nSaved;
        }
    }
    return TRUE;
}
