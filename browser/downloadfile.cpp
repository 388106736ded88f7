#include "browser/downloadfile.h"

#include "browser/catch.h"
#include "browser/diskcache.h"
#include "browser/downloadname.h"
#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "browser/transferdlg.h"
#include "browser/virusscan.h"
#include "common/trace.h"
#include "common/url.h"
#include "core/velnaroapp.h"
#include "platform/base/codepage.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/lasterror.h"
#include "platform/base/safefile.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

// What a download owes once its file is complete: the virus check and,
// after it, the completion action. Its Transfer Status row stays, keyed by
// this record, until both the retrieval and the check are over.
struct CDownloadCheck {
    ~CDownloadCheck()
    {
        if (CTransferStatusDlg* pWindow = GetTransferStatusDlg())
            pWindow->RemoveItem(this);
    }
    // Runs the action once both the retrieval and the check are over.
    void RunActionWhenDone()
    {
        if (!bOver || (bCheckStarted && !bChecked) || !pfnAction)
            return;
        const DownloadAction pfnRun = pfnAction;
        pfnAction = nullptr;
        pfnRun(strFile, dwData, bSucceeded);
    }
    // The catcher's completion: the retrieval succeeded.
    static void OnSucceeded(const CString&, uintptr_t dwCheck)
    {
        auto* pCheck = reinterpret_cast<CDownloadCheck*>(dwCheck);
        pCheck->bSucceeded = TRUE;
        pCheck->bOver = TRUE;
        pCheck->RunActionWhenDone();
    }

    CString strFile;
    DownloadAction pfnAction = nullptr;
    uintptr_t dwData = 0;
    BOOL bOver = FALSE;  // the retrieval has ended
    BOOL bSucceeded = FALSE;
    BOOL bCheckStarted = FALSE;
    BOOL bChecked = FALSE;
};

CString GetDownloadDirectory()
{
    if (const char* pszDownloads = std::getenv("XDG_DOWNLOAD_DIR"); pszDownloads && pszDownloads[0] == '/')
        if (const CString strDownloads = FromUtf8(pszDownloads); IsDirectory(strDownloads))
            return WithSlash(strDownloads);
    if (const CString strHomeDirectory = GetHomeDirectory(); !strHomeDirectory.IsEmpty()) {
        const CString strHome = WithSlash(strHomeDirectory);
        if (IsDirectory(strHome + "Downloads"))
            return strHome + "Downloads/";
        if (IsDirectory(strHome))
            return strHome;
    }
    return "/tmp/";
}

CBinaryParser::CBinaryParser(LPCTSTR pszDestination, long tFileTime, int nBufferSize, UINT nSafeFlags)
    : m_nBufferSize(std::max(nBufferSize, int(kBufferSize))),
      m_pBuffer(new BYTE[size_t(m_nBufferSize)]),
      m_tFileTime(tFileTime)
{
    const CString strDestination = pszDestination ? pszDestination : "";
    TraceFormat("CBinaryParser::CBinaryParser(%s)\r\n", strDestination.c_str());
    if (!strDestination.IsEmpty() && strDestination[0] == '/') {
        m_strFileName = strDestination;
    } else {
        // A name from a server is only ever a file name in the download
        // directory, with its real extension.
        const CString strDirectory = GetDownloadDirectory();
        m_strFileName = strDirectory + MakeLongDownloadName(LastSegment(strDestination), strDirectory);
    }
    TraceFormat("  changed name to %s\r\n", m_strFileName.c_str());
    // The temporary file beside the target is made now, so a download that
    // cannot be written is refused before it starts.
    auto pFile = std::make_unique<CSafeFile>();
    CFileException error;
    if (pFile->OpenReplace(m_strFileName, nSafeFlags, &error))
        m_pFile = std::move(pFile);
    else
        m_bRefused = error.m_lOsError == LONG(ERROR_OWN_FILE);
}

CBinaryParser::~CBinaryParser()
{
    if (m_pFile)
        m_pFile->Abort();
}

void CBinaryParser::Process(int n)
{
    if (n <= 0 || !m_pFile || m_bWriteFailed)
        return;
    try {
        const UINT nBytes = UINT(n > m_nBufferSize ? m_nBufferSize : n);
        m_pFile->Write(m_pBuffer.get(), nBytes);
        m_nWritten += nBytes;
    } catch (const CFileException&) {
        m_bWriteFailed = TRUE;
        OnWriteFailed();
    }
}

void CBinaryParser::OnWriteFailed()
{
    CString strText;
    strText.Format(IDS_DOWNLOAD_WRITE_FAILED, m_strFileName.c_str());
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

void CBinaryParser::End()
{
    if (!m_pFile)
        return;
    const BOOL bWhole = !m_bWriteFailed && RetrievalSucceeded();
    const BOOL bPart = !bWhole && !m_bWriteFailed && m_nWritten > 0 && KeepsWhatArrived();
    BOOL bCommitted = FALSE;
    if (bWhole || bPart) {
        try {
            m_pFile->Commit();
            bCommitted = TRUE;
        } catch (const CFileException&) {
            m_bWriteFailed = TRUE;
            OnWriteFailed();
        }
    }
    // Otherwise what arrived of a broken download goes; the file stays as it
    // was.
    m_pFile.reset();
    if (!bCommitted)
        return;
    m_bKept = TRUE;
    m_bPartKept = bPart;
    if (bWhole && m_tFileTime) {
        if (!SetFileModifiedTime(m_strFileName, std::time_t(m_tFileTime)))
            TraceFormat("_utime failed; errno=%d, mtime = %08lX\r\n", errno, static_cast<unsigned long>(m_tFileTime));
    }
    CheckForViruses();
}

void CBinaryParser::CheckForViruses() { ScanForViruses(m_strFileName); }

CDownloadParser::CDownloadParser(LPCTSTR pszDestination, TBrowserCatch* pCatch, const URL& url, long tFileTime,
                                 int nBufferSize, UINT nSafeFlags)
    : CBinaryParser(pszDestination, tFileTime, nBufferSize, nSafeFlags),
      m_strServer(url.m_host.GetText()),
      m_pCatch(pCatch)
{
    if (!IsOpen())
        return;
    // However the retrieval ends, this sink hears of it.
    if (m_pCatch)
        m_pCatch->m_dwFlags |= CATCH_FILESINK;
    CTransferStatusDlg* pWindow = GetTransferStatusDlg();
    if (!pWindow) {
        pWindow = new CTransferStatusDlg;
        CWnd* pParent =
            g_pApp && g_pApp->GetBrowserFrame() ? static_cast<CWnd*>(g_pApp->GetBrowserFrame()) : AfxGetMainWnd();
        if (!pWindow->Create(pParent)) {
            delete pWindow;
            pWindow = nullptr;
        }
    }
    if (pWindow)
        pWindow->AddItem(m_pCatch, CString(url.m_path.GetText()));
    auto* pDocument = new CHiddenHtmlDocument;
    pDocument->SetPageFlags(PAGE_HIDDEN);
    m_pDocument = pDocument;
    m_pCheck = std::make_shared<CDownloadCheck>();
    m_pCheck->strFile = m_strFileName;
}

CDownloadParser::~CDownloadParser()
{
    if (CTransferStatusDlg* pWindow = GetTransferStatusDlg())
        pWindow->RemoveItem(m_pCatch);
    // The catcher deletes its sink when the retrieval is over: without its
    // word of success, it failed.
    if (m_pCheck) {
        m_pCheck->bOver = TRUE;
        m_pCheck->RunActionWhenDone();
    }
}

void CDownloadParser::SetCompletionAction(DownloadAction pfnAction, uintptr_t dwData)
{
    if (!m_pCatch || !m_pCheck)
        return;
    m_pCheck->pfnAction = pfnAction;
    m_pCheck->dwData = dwData;
    m_pCatch->m_pfnCompletion = CDownloadCheck::OnSucceeded;
    m_pCatch->m_strCallbackText = m_strFileName;
    m_pCatch->m_dwUserData = reinterpret_cast<uintptr_t>(m_pCheck.get());
}

void CDownloadParser::CheckForViruses()
{
    if (!m_pCheck) {
        CBinaryParser::CheckForViruses();
        return;
    }
    if (CTransferStatusDlg* pWindow = GetTransferStatusDlg()) {
        CString strText;
        strText.Format(IDS_SCANNING, m_strFileName.c_str());
        pWindow->MarkItemChecking(m_pCatch, m_pCheck.get(), strText);
    }
    m_pCheck->bCheckStarted = TRUE;
    std::shared_ptr<CDownloadCheck> pCheck = m_pCheck;
    ScanForViruses(m_strFileName, [pCheck] {
        pCheck->bChecked = TRUE;
        pCheck->RunActionWhenDone();
    });
}

void CDownloadParser::SetHeader(CHeader* pHeader)
{
    if (pHeader) {
        if (const char* pszLength = pHeader->Find("Content-length")) {
            // A length below zero tells nothing.
            const long long nLength = std::strtoll(pszLength, nullptr, 10);
            if (nLength > 0) {
                m_nAnnounced = uint64_t(nLength);
                if (CTransferStatusDlg* pWindow = GetTransferStatusDlg())
                    pWindow->SetItemSize(m_pCatch, uint64_t(nLength));
            }
        }
    }
    CBinaryParser::SetHeader(pHeader);
}

void CDownloadParser::Process(int n)
{
    if (n > 0)
        if (CTransferStatusDlg* pWindow = GetTransferStatusDlg())
            pWindow->AddItemProgress(m_pCatch, uint64_t(n));
    CBinaryParser::Process(n);
}

void CDownloadParser::End()
{
    CBinaryParser::End();
    if ((!m_bKept || m_bPartKept) && m_pCatch)
        m_pCatch->m_pfnCompletion = nullptr;
    // A failure the user did not ask for, and not told already (a file that
    // could not be written): named, with the server, and what is left of it.
    if (!m_pCatch || m_bWriteFailed || RetrievalSucceeded() || m_pCatch->GetEndError() == kCatchStopped)
        return;
    CString strText, strCaption;
    strText.Format(m_bPartKept ? IDS_DOWNLOAD_INCOMPLETE : IDS_DOWNLOAD_NOTHING_ARRIVED, m_strFileName.c_str(),
                   m_strServer.c_str());
    strCaption.LoadString(IDS_DOWNLOAD_FAILED_CAPTION);
    m_pCatch->SetErrorBox(strText, strCaption);
}

BOOL CDownloadParser::RetrievalSucceeded() const
{
    // A connection closed before the announced length arrived is a broken
    // download too, however quietly it closed.
    return m_pCatch && (m_pCatch->m_dwFlags & CATCH_SUCCEEDED) && m_nWritten >= m_nAnnounced ? TRUE : FALSE;
}

BOOL CDownloadParser::KeepsWhatArrived() const
{
    // Stopped by the user: nothing of it is wanted.
    return m_pCatch && m_pCatch->GetEndError() != kCatchStopped ? TRUE : FALSE;
}

void CDownloadParser::OnWriteFailed()
{
    // What is in the file is not what was sent: nothing is to open it.
    if (m_pCatch)
        m_pCatch->m_pfnCompletion = nullptr;
    CBinaryParser::OnWriteFailed();
}
