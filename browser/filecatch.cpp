#include "browser/filecatch.h"

#include "browser/diskcache.h"
#include "browser/headcatch.h"
#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "core/filtertexts.h"
#include "core/velnaroapp.h"
#include "html/htmlparser.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "resources/strings.h"

#include <algorithm>

TBrowserFileCatch::TBrowserFileCatch() = default;

TBrowserFileCatch::~TBrowserFileCatch()
{
    if (m_pInput)
        m_pInput->Abort();
}

BOOL TBrowserFileCatch::Cancel()
{
    m_nState = CATCH_FINISHED;
    return FALSE;
}

BOOL TBrowserFileCatch::Start(const URL& url)
{
    OnStatusText("Retrieving File document...");
    URL decoded = url;
    decoded.DecodePath();
    m_path = decoded.m_path;
    if (!GetDocument())
        BindDocument(GetBrowserDocument(url));
    CCacheEntry* pEntry = url.m_nScheme == SCHEME_HTTP ? FindCachedCopy(url, FALSE) : nullptr;
    m_url = url;
    if (url.m_nScheme == SCHEME_HTTP && !pEntry && (m_dwFlags & CATCH_TOPLEVEL)) {
        // The copy the page was to come from was still being received by the
        // page's previous retrieval, which the new page ended, or is not the
        // user's to see: the server is asked instead (where the connection
        // judges the address again).
        AskTheServer();
        return TRUE;
    }
    if (pEntry) {
        m_nCacheEntry = pEntry->m_nSerial;
        CString strPath;
        pEntry->GetPath(strPath);
        m_path = CSharedString(strPath);
    }
    CHtmlDocument* pDocument = GetDocument();
    if (!pDocument) {
        m_nState = CATCH_FINISHED;
        return FALSE;
    }
    if (!m_pSink) {
        SetSink(new CHtmlParser(pDocument));
        m_dwFlags |= CATCH_PROVISIONAL;
    }
    if (pEntry && pEntry->m_strMimeType.Left(4).CompareNoCase("text") == 0) {
        auto* pHead = new CHeadCatch(pEntry, url, pDocument);
        // The check asks as the page's own request would, never naming the
        // page itself as where it came from.
        pHead->m_dwFlags |= CATCH_PAGECHECK;
        pHead->m_strReferer = m_strReferer;
        m_pCheck = std::make_shared<CCopyCheck>();
        pHead->SetCopyCheck(m_pCheck);
        pHead->Start(url);
    }
    m_nState = CATCH_RUNNING;
    return TRUE;
}

void TBrowserFileCatch::AskTheServer()
{
    auto* pCatch = new TBrowserHttpCatch;
    pCatch->BindDocument(GetDocument());
    pCatch->m_dwFlags = m_dwFlags & (CATCH_TOPLEVEL | CATCH_PROVISIONAL | CATCH_VISIT);
    pCatch->m_strReferer = m_strReferer;
    pCatch->m_pfnCompletion = m_pfnCompletion;
    pCatch->m_strCallbackText = m_strCallbackText;
    pCatch->m_dwUserData = m_dwUserData;
    pCatch->SetSink(m_pSink);
    m_pSink = nullptr;
    // This catcher ends without a trace: the page is the new one's.
    m_dwFlags = 0;
    m_pfnCompletion = nullptr;
    m_nState = CATCH_FINISHED;
    pCatch->Start(m_url);
}

void TBrowserFileCatch::RefuseCopy()
{
    CString strCensored;
    strCensored.Format(filtertexts::kHttpCensored, m_url.m_host.GetText());
    CHtmlDocument* pDocument = GetDocument();
    if ((m_dwFlags & CATCH_TOPLEVEL) && pDocument && m_nThreadID == pDocument->GetLoadNumber()) {
        pDocument->SetFinishedText(strCensored);
        pDocument->MarkPageRefused();
    } else {
        OnStatusText(strCensored);
    }
    m_nState = CATCH_FINISHED;
}

BOOL TBrowserFileCatch::ReadAll(const char* pszPath)
{
    m_path = CSharedString(pszPath ? pszPath : "");
    if (m_nState == CATCH_FINISHED)
        return FALSE;
    m_nState = CATCH_RUNNING;
    while (!Poll()) {
    }
    return TRUE;
}

BOOL TBrowserFileCatch::Poll()
{
    if (m_nState != CATCH_FINISHED)
        Step();
    if (m_nState == CATCH_FINISHED)
        Finish();
    return m_nState == CATCH_FINISHED;
}

void TBrowserFileCatch::Step()
{
    CHtmlDocument* pDocument = GetDocument();
    switch (m_nState) {
    case CATCH_RUNNING: {
        // A cached page is shown once its host's address passed the filter.
        if (m_pCheck && m_pCheck->state == CCopyCheck::pending)
            return;
        if (m_pCheck && m_pCheck->state == CCopyCheck::refused) {
            RefuseCopy();
            return;
        }
        // A cached document still being received is read once it is whole;
        // a page whose copy was dropped unfinished comes from the server.
        if (m_nCacheEntry && IsCacheEntryBeingWritten(FindCacheEntryBySerial(m_nCacheEntry)))
            return;
        if (m_nCacheEntry && !FindCacheEntryBySerial(m_nCacheEntry) && (m_dwFlags & CATCH_TOPLEVEL)) {
            AskTheServer();
            return;
        }
        CString strPath(m_path.GetText() ? m_path.GetText() : "");
        // "/.\" names a file of the program's own directory.
        if (strPath.Left(3) == "/.\\" && g_pApp)
            strPath = g_pApp->GetBaseDirectory() + strPath.Mid(3);
        m_pInput = std::make_unique<CFile>();
        CFileException error;
        if (!m_pSink || !m_pInput->Open(strPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, &error)) {
            m_pInput.reset();
            OnStatusText("Could not open file");
            // The page the user asked for says why it is not there, naming
            // the file; an image of a page keeps its placeholder quietly.
            if (m_pSink && (m_dwFlags & CATCH_TOPLEVEL)) {
                error.m_strFileName = strPath;
                CString strCaption;
                strCaption.LoadString(IDS_RETRIEVE_ERROR_CAPTION);
                SetErrorBox(error.GetErrorText(), strCaption);
            }
            m_nState = CATCH_FINISHED;
            return;
        }
        int nRead = 0;
        try {
            const DWORD nLength = m_pInput->GetLength();
            if (pDocument)
                pDocument->AddExpectedBytes(int64_t(nLength));
            nRead = int(m_pInput->Read(m_pSink->GetBuffer(), UINT(std::min(2, m_pSink->GetBufferSpace()))));
        } catch (const CException&) {
            OnStatusText("Could not open file");
            m_nState = CATCH_FINISHED;
            return;
        }
        // The first bytes, read to tell the type, count as received too:
        // else the bar ends short of its end and stays.
        if (nRead > 0 && pDocument)
            pDocument->AddReceivedBytes(nRead);
        if (nRead == 2) {
            CString strType;
            if (m_nCacheEntry)
                GetCacheEntryMimeType(FindCacheEntryBySerial(m_nCacheEntry), strType);
            URL fileURL(CString("file://") + strPath, GetEmptyURL());
            ChooseParser(fileURL, strType.IsEmpty() ? nullptr : LPCTSTR(strType), 2);
            if (m_nState == CATCH_FINISHED) {
                m_pInput->Abort();
                m_pInput.reset();
                return;
            }
        }
        // A file or a cached copy gets no further than its rating label
        // lets it.
        HandOverNoHeader();
        BeginSinkOnce();
        if (nRead > 0)
            Process(nRead);
        if (m_nState != CATCH_FINISHED)
            m_nState = StateRead;
        return;
    }
    case StateRead: try { m_nRead = int(m_pInput->Read(GetBuffer(), UINT(std::max(GetBufferSpace(), 0))));
        } catch (const CException&) {
            m_nRead = 0;
        }
        if (m_nRead > 0 && pDocument)
            pDocument->AddReceivedBytes(m_nRead);
        m_nState = m_nRead > 0 ? StateProcess : StateEndOfFile;
        return;
    case StateProcess:
        Process(m_nRead);
        if (m_nState != CATCH_FINISHED)
            m_nState = StateRead;
        return;
    case StateEndOfFile:
        m_dwFlags |= CATCH_SUCCEEDED;
        m_nState = CATCH_FINISHED;
        OnStatusText("Retrieving file succeeded");
        return;
    default: m_nState = CATCH_FINISHED; return;
    }
}

void TBrowserFileCatch::Finish()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    // A sink whose page was replaced meanwhile (a cancelled retrieval) is
    // dropped: what it still holds belongs to no page shown now.
    CHtmlDocument* pDocument = GetDocument();
    if ((m_dwFlags & CATCH_SINKBEGUN) && m_pSink && pDocument && pDocument->GetLoadNumber() == m_nThreadID) {
        m_dwFlags &= ~DWORD(CATCH_SINKBEGUN);
        m_pSink->End();
    }
    if (m_pInput) {
        m_pInput->Abort();
        m_pInput.reset();
    }
    FinishEnded();
}
