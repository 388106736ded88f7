#include "browser/download.h"

#include "browser/askdownload.h"
#include "browser/catch.h"
#include "browser/diskcache.h"
#include "browser/downloadname.h"
#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "browser/transferdlg.h"
#include "core/url.h"
#include "browser/virusscan.h"
#include "core/dirmanager.h"
#include "core/helperdata.h"
#include "core/velnaroapp.h"
#include "platform/base/codepage.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/safefile.h"
#include "platform/system/process.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"
#include "scene/downloadedsound.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {
CString WithSlash(CString strPath)
{
    if (!strPath.IsEmpty() && strPath[strPath.GetLength() - 1] != '/')
        strPath += "/";
    return strPath;
}

// Where sounds and files for helper applications wait: the data
// directories' scratch folder, emptied when the program ends.
CString GetScratchDirectory()
{
    if (g_pApp && g_pApp->GetDirManager() && IsDirectory(g_pApp->GetDirManager()->GetTempDirectory()))
        return WithSlash(g_pApp->GetDirManager()->GetTempDirectory());
    return GetDataBaseDirectory();
}

// The last segment of an address's path, as a bare file name.
CString LastSegment(const CString& strPath)
{
    CString strName = strPath;
    if (const int nSlash = strName.ReverseFind('/'); nSlash >= 0)
        strName = strName.Mid(nSlash + 1);
    if (const int nBackslash = strName.ReverseFind('\\'); nBackslash >= 0)
        strName = strName.Mid(nBackslash + 1);
    return strName;
}

// The helper application of each download started for one, by the file it
// is written to: two such downloads at once each open their own program.
std::map<CString, CString>& HelperPrograms()
{
    static std::map<CString, CString> programs;
    return programs;
}

void RunHelperOnFile(const CString& strFile, uintptr_t, BOOL bSucceeded)
{
    auto it = HelperPrograms().find(strFile);
    if (it == HelperPrograms().end())
        return;
    const CString strProgram = it->second;
    HelperPrograms().erase(it);
    if (bSucceeded)
        ExecuteAction(strFile, reinterpret_cast<uintptr_t>(strProgram.c_str()));
}

}  // namespace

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

namespace {
void PlaySoundFile(const CString& strFile, uintptr_t, BOOL bSucceeded)
{
    if (bSucceeded)
        PlayDownloadedSound(strFile);
}

// The text after the last "." of the address's last segment, without the
// characters that would make it a path.
CString AddressExtension(const URL& url)
{
    const CString strName = LastSegment(CString(url.m_path.GetText()));
    const int nDot = strName.ReverseFind('.');
    CString strExtension;
    if (nDot >= 0)
        for (int i = nDot + 1; i < strName.GetLength(); ++i)
            if (strName[i] != '\\' && strName[i] != '/' && strName[i] != ':')
                strExtension += strName[i];
    return strExtension;
}

// A separate retrieval of what the browser will not show: kind 8 a sound,
// played once it is here; otherwise a file saved where the user says, or
// handed to the type's program.
void StartDownload(const URL& url, int nKind, const CMimeTypeInfo* pType)
{
    if (nKind == CMimeTypeInfo::handlerWav) {
        const CString strFile = GetScratchDirectory() + MakeCacheFileName("wav");
        getbinaryFile(url, strFile, PlaySoundFile, 0, 0, 0);
        return;
    }
    if (pType && pType->m_nAction == CMimeTypeInfo::actionProgram) {
        const CString strFile = GetScratchDirectory() + MakeCacheFileName("") + AddressExtension(url);
        HelperPrograms()[strFile] = pType->m_strActionText;
        if (!getbinaryFile(url, strFile, RunHelperOnFile, 0, 0, DOWNLOAD_NOTSHOWN))
            HelperPrograms().erase(strFile);
        return;
    }
    CString strFile;
    if (!AskDownloadFileName(url.GetText(), strFile, nullptr))
        return;
    getbinaryFile(url, strFile, nullptr, 0, 0, DOWNLOAD_NOTSHOWN);
}
}  // namespace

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

CBinaryParser::CBinaryParser(LPCTSTR pszDestination, long tFileTime)
    : m_pBuffer(new BYTE[kBufferSize]), m_tFileTime(tFileTime)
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
    if (pFile->OpenReplace(m_strFileName))
        m_pFile = std::move(pFile);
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
        const UINT nBytes = UINT(n > kBufferSize ? kBufferSize : n);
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
    BOOL bCommitted = FALSE;
    if (!m_bWriteFailed && RetrievalSucceeded()) {
        try {
            m_pFile->Commit();
            bCommitted = TRUE;
        } catch (const CFileException&) {
            m_bWriteFailed = TRUE;
            OnWriteFailed();
        }
    }
    // What arrived of a broken download goes; the file stays as it was.
    m_pFile.reset();
    if (!bCommitted)
        return;
    m_bKept = TRUE;
    if (m_tFileTime) {
        if (!SetFileModifiedTime(m_strFileName, std::time_t(m_tFileTime)))
            TraceFormat("_utime failed; errno=%d, mtime = %08lX\r\n", errno, static_cast<unsigned long>(m_tFileTime));
    }
    CheckForViruses();
}

void CBinaryParser::CheckForViruses() { ScanForViruses(m_strFileName); }

CDownloadParser::CDownloadParser(LPCTSTR pszDestination, TBrowserCatch* pCatch, const URL& url, long tFileTime)
    : CBinaryParser(pszDestination, tFileTime), m_pCatch(pCatch)
{
    if (!IsOpen())
        return;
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
    if (!m_bKept && m_pCatch)
        m_pCatch->m_pfnCompletion = nullptr;
}

BOOL CDownloadParser::RetrievalSucceeded() const
{
    // A connection closed before the announced length arrived is a broken
    // download too, however quietly it closed.
    return m_pCatch && (m_pCatch->m_dwFlags & CATCH_SUCCEEDED) && m_nWritten >= m_nAnnounced ? TRUE : FALSE;
}

void CDownloadParser::OnWriteFailed()
{
    // What is in the file is not what was sent: nothing is to open it.
    if (m_pCatch)
        m_pCatch->m_pfnCompletion = nullptr;
    CBinaryParser::OnWriteFailed();
}

BOOL getbinaryFile(const URL& url, LPCTSTR pszDestination, DownloadAction pfnAction, uintptr_t dwData, long tFileTime,
                   int nFlags)
{
    CString strDestination = pszDestination ? pszDestination : "";
    if (!pszDestination && !AskDownloadFileName(url.GetText(), strDestination, nullptr))
        return FALSE;
    TraceFormat("getbinaryFile: szDest=%s, pv=%s\n", strDestination.c_str(), url.GetText().c_str());
    TBrowserCatch* pCatch = url.NewRetriever();
    if (!pCatch)
        return FALSE;
    auto* pSink = new CDownloadParser(strDestination, pCatch, url, tFileTime);
    if (!pSink->IsOpen()) {
        CString strText;
        strText.Format(IDS_DOWNLOAD_CREATE_FAILED, pSink->GetFileName().c_str());
        delete pSink;
        delete pCatch;
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    pCatch->SetSink(pSink);
    if (pfnAction)
        pSink->SetCompletionAction(pfnAction, dwData);
    CHtmlDocument* pDocument = pSink->GetDocument();
    if (nFlags & DOWNLOAD_NOTSHOWN)
        pDocument->SetPageFlags(PAGE_NOTSHOWN);
    pCatch->BindDocument(pDocument);
    pCatch->Start(url);
    return TRUE;
}

void ExecuteAction(const CString& strFile, uintptr_t dwProgram)
{
    const CString strProgram = dwProgram ? reinterpret_cast<const char*>(dwProgram) : "";
    TraceFormat("ExecuteAction: szFile=%s, szProgram=%s\n", strFile.c_str(), strProgram.c_str());
    if (strProgram.IsEmpty())
        return;
    // The file is one argument, blanks and all; nothing of its name can
    // reach a shell.
    StartProgram({strProgram.str(), strFile.str()});
}

void RegisterDownloads()
{
    // A download the last run could not finish (the program was killed)
    // left its temporary file in the download directory.
    RemoveOrphanedTempFiles(GetDownloadDirectory());
    RegisterDownloadStarter(StartDownload);
    RegisterVirusScanner();
}
