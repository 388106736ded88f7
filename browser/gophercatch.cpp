/*
 * Fetches a Gopher address by sending its selector over a socket, and passes the answer to a sink
 * chosen by the item type. Start sorts the types: a file type goes through StartSave, which asks
 * for a name before anything is requested, while a menu, text or HTML item gets a parser bound to
 * the page. The sink has to be in place before Retrieve. Ending is in two steps: a handler or a
 * failed start sets CATCH_FINISHED, and the next Poll drops the socket and finishes the retrieval.
 */
#include "browser/gophercatch.h"

#include "browser/askdownload.h"
#include "browser/downloadfile.h"
#include "browser/gophermenu.h"
#include "browser/htmldocument.h"
#include "common/trace.h"
#include "html/htmlparser.h"
#include "net/netsettings.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"

TAsyncGopherSocket::TAsyncGopherSocket(TBrowserCatch* pOwner) : TAsyncUrlSocket(pOwner)
{
    m_nDefaultPort = 70;
    m_nIdleSeconds = GetIdleTimeoutSeconds();
}

CString TAsyncGopherSocket::BuildRequest(const URL& url)
{
    // Works on a copy, so the caller's address stays encoded. "/0/docs/a.txt" loses "/0" and gives
    // "/docs/a.txt" plus CR LF; "/" or "/1" gives a bare CR LF, which asks a Gopher server for its
    // top menu.
    URL decoded = url;
    decoded.DecodePath();
    const CString strPath(decoded.m_path.GetText());
    CString strRequest;
    if (strPath.GetLength() > 2)
        strRequest = strPath.Mid(2);
    strRequest += "\r\n";
    return strRequest;
}

void TAsyncGopherSocket::OnConnected()
{
    if (m_request.m_path.GetLength() > 2)
        TraceFormat("  Gopher type = '%c'\r\n", m_request.m_path.GetText()[1]);
    const CString strRequest = BuildRequest(m_request);
    const int n = Send(strRequest, strRequest.GetLength());
    // A negative result is reported as WSAENOTCONN; one above the request's length cannot be a
    // byte count and is passed on as the error code.
    if (n < 0 || n > strRequest.GetLength())
        ReportError(0, n < 0 ? WSAENOTCONN : n);
}

TBrowserGopherCatch::TBrowserGopherCatch()
{
    m_pSocket = new TAsyncGopherSocket(this);
    m_pSocket->InstallBlockingHook();
}

TBrowserGopherCatch::~TBrowserGopherCatch() { DropSocket(); }

void TBrowserGopherCatch::DropSocket()
{
    // The member is cleared before the socket is touched, so a call that comes back here during
    // Abort finds nothing left to drop. Detach goes first to part the socket from this catcher.
    // With no socket this does nothing, so it can be called repeatedly.
    if (TAsyncGopherSocket* pSocket = m_pSocket) {
        m_pSocket = nullptr;
        pSocket->Detach();
        pSocket->Abort();
    }
}

BOOL TBrowserGopherCatch::Cancel()
{
    if (TAsyncGopherSocket* pSocket = m_pSocket) {
        m_pSocket = nullptr;
        pSocket->Abort();
    }
    return FALSE;
}

char TBrowserGopherCatch::GetItemType(const URL& url)
{
    // "/0/a.txt" gives '0'; an empty path or "/" gives '1', a menu.
    return url.m_path.GetLength() < 2 ? '1' : url.m_path.GetText()[1];
}

BOOL TBrowserGopherCatch::StartSave(const URL& url)
{
    // A sink that is already set is kept, and the user is not asked for a name again.
    if (!m_pSink) {
        URL decoded = url;
        decoded.DecodePath();
        // The page shown stays, and so does its address in the address box.
        if (CHtmlDocument* pShown = GetCurrentBrowserDocument())
            SetBrowserLocationText(pShown->GetURLText());
        CString strPath;
        if (!AskDownloadFileName(decoded.m_path.GetText(), strPath, nullptr)) {
            m_nState = CATCH_FINISHED;
            return FALSE;
        }
        // The download's own sink: a row of the Transfer Status window, the
        // file written, checked for viruses when complete.
        auto* pSink = new CDownloadParser(strPath, this, url, 0);
        if (!pSink->IsOpen()) {
            // Both the flag and the message text are taken from the sink before it is deleted. A
            // refusal counts as already told, so no second message appears.
            const BOOL bTold = pSink->IsRefused();
            CString strText;
            strText.Format(IDS_DOWNLOAD_CREATE_FAILED, pSink->GetFileName().c_str());
            delete pSink;
            DropSocket();
            m_nState = CATCH_FINISHED;
            if (!bTold)
                AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        SetSink(pSink);
        BindDocument(pSink->GetDocument());
    }
    if (m_pSocket)
        m_pSocket->Retrieve(url);
    return FALSE;
}

BOOL TBrowserGopherCatch::Start(const URL& url)
{
    OnStatusText("Retrieving Gopher document...");
    m_nState = CATCH_RUNNING;
    m_url = url;
    if (!url.IsSendable() || url.m_nScheme != SCHEME_GOPHER) {
        TraceFormat("TBrowserGopherCatch::Start: refused %s\n", url.GetText().c_str());
        DropSocket();
        m_nState = CATCH_FINISHED;
        return FALSE;
    }
    const char chType = GetItemType(url);
    // Tested before a document is looked up, so a download does not claim the page for its
    // address.
    if (IsGopherFileType(chType))
        return StartSave(url);

    CHtmlDocument* pDocument = GetDocument();
    if (!pDocument) {
        pDocument = GetBrowserDocument(url);
        if (!pDocument) {
            m_nState = CATCH_FINISHED;
            return TRUE;
        }
        BindDocument(pDocument);
    }
    // A sink set beforehand wins over the item type.
    if (!m_pSink) {
        switch (chType) {
        case '0': SetSink(new CTextParser(pDocument)); break;
        case '1': SetSink(new CGopherParser(pDocument)); break;
        case 'h': SetSink(new CHtmlParser(pDocument)); break;
        case 'I':
        case 'g':
            // The page's IMG element fetches the picture with a retrieval of
            // its own.
            SetSink(new CImageFileParser(pDocument, url.GetText()));
            DropSocket();
            // Success is set here by hand, since no retrieval of this catcher will run to report
            // it.
            m_dwFlags |= CATCH_SUCCEEDED;
            m_nState = CATCH_FINISHED;
            return TRUE;
        default: break;
        }
    }
    // A type without a case above, such as '7', has no sink: it ends here with nothing requested.
    if (!m_pSink) {
        DropSocket();
        m_nState = CATCH_FINISHED;
        return TRUE;
    }
    if (m_pSocket)
        m_pSocket->Retrieve(url);
    return TRUE;
}

void TBrowserGopherCatch::OnStatus(int) { BeginSinkOnce(); }

void TBrowserGopherCatch::StateEnd(int, int nError)
{
    EndRetrieval("TBrowserGopherCatch", nError, "Retrieving Gopher document succeeded");
}

BOOL TBrowserGopherCatch::Poll()
{
    if (m_nState != CATCH_FINISHED)
        return FALSE;
    DropSocket();
    FinishEnded();
    return TRUE;
}
