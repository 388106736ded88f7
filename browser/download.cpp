#include "browser/download.h"

#include "browser/askdownload.h"
#include "browser/catch.h"
#include "browser/diskcache.h"
#include "browser/downloadname.h"
#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "browser/retrievers.h"
#include "browser/transferdlg.h"
#include "common/trace.h"
#include "common/url.h"
#include "browser/virusscan.h"
#include "core/dirmanager.h"
#include "core/helperdata.h"
#include "core/velnaroapp.h"
#include "platform/base/codepage.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/lasterror.h"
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
// Where sounds and files for helper applications wait: the data
// directories' scratch folder, emptied when the program ends.
CString GetScratchDirectory()
{
    if (g_pApp && g_pApp->GetDirManager() && IsDirectory(g_pApp->GetDirManager()->GetTempDirectory()))
        return WithSlash(g_pApp->GetDirManager()->GetTempDirectory());
    return GetDataBaseDirectory();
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

// Where the file of a download of that kind goes and what is done with it
// once it is here: a sound is played, a type's program opens it, any other
// file goes where the user says. FALSE when the user chose no file.
BOOL ChooseDownloadFile(const URL& url, int nKind, const CMimeTypeInfo* pType, CString& strFile,
                        DownloadAction& pfnAction, int& nFlags)
{
    nFlags = DOWNLOAD_NOTSHOWN;
    if (nKind == CMimeTypeInfo::handlerWav) {
        strFile = GetScratchDirectory() + MakeCacheFileName("wav");
        pfnAction = PlaySoundFile;
        nFlags = DOWNLOAD_SCRATCH;
        return TRUE;
    }
    if (pType && pType->m_nAction == CMimeTypeInfo::actionProgram) {
        strFile = GetScratchDirectory() + MakeCacheFileName("") + AddressExtension(url);
        HelperPrograms()[strFile] = pType->m_strActionText;
        pfnAction = RunHelperOnFile;
        nFlags |= DOWNLOAD_SCRATCH;
        return TRUE;
    }
    pfnAction = nullptr;
    return AskDownloadFileName(url.GetText(), strFile, nullptr);
}

// The sink of a download by the catcher, bound to the download's own
// document; null, and the user told, when the file cannot be made.
CDownloadParser* MakeDownloadSink(TBrowserCatch* pCatch, const URL& url, const CString& strDestination,
                                  DownloadAction pfnAction, uintptr_t dwData, long tFileTime, int nFlags,
                                  int nBufferSize = CBinaryParser::kBufferSize)
{
    auto* pSink = new CDownloadParser(strDestination, pCatch, url, tFileTime, nBufferSize,
                                      (nFlags & DOWNLOAD_SCRATCH) ? 0 : UINT(CSafeFile::userChosen));
    if (!pSink->IsOpen()) {
        // One of the program's own files was refused with its own words.
        const BOOL bTold = pSink->IsRefused();
        CString strText;
        strText.Format(IDS_DOWNLOAD_CREATE_FAILED, pSink->GetFileName().c_str());
        delete pSink;
        if (!bTold)
            AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (pfnAction)
        pSink->SetCompletionAction(pfnAction, dwData);
    CHtmlDocument* pDocument = pSink->GetDocument();
    if (nFlags & DOWNLOAD_NOTSHOWN)
        pDocument->SetPageFlags(PAGE_NOTSHOWN);
    pCatch->BindDocument(pDocument);
    return pSink;
}

}  // namespace

void StartDownload(const URL& url, int nKind, const CMimeTypeInfo* pType)
{
    CString strFile;
    DownloadAction pfnAction = nullptr;
    int nFlags = 0;
    if (!ChooseDownloadFile(url, nKind, pType, strFile, pfnAction, nFlags))
        return;
    if (!getbinaryFile(url, strFile, pfnAction, 0, 0, nFlags))
        HelperPrograms().erase(strFile);
}

CParser* ContinueAsDownload(TBrowserCatch* pCatch, const URL& url, int nKind, const CMimeTypeInfo* pType, int nHeld)
{
    CString strFile;
    DownloadAction pfnAction = nullptr;
    int nFlags = 0;
    if (!pCatch || !ChooseDownloadFile(url, nKind, pType, strFile, pfnAction, nFlags))
        return nullptr;
    CDownloadParser* pSink = MakeDownloadSink(pCatch, url, strFile, pfnAction, 0, 0, nFlags, nHeld);
    if (!pSink) {
        HelperPrograms().erase(strFile);
        return nullptr;
    }
    // The retrieval is the download's now, no longer a page's.
    pCatch->m_dwFlags &= ~DWORD(CATCH_TOPLEVEL | CATCH_VISIT);
    return pSink;
}

BOOL getbinaryFile(const URL& url, LPCTSTR pszDestination, DownloadAction pfnAction, uintptr_t dwData, long tFileTime,
                   int nFlags)
{
    CString strDestination = pszDestination ? pszDestination : "";
    if (!pszDestination && !AskDownloadFileName(url.GetText(), strDestination, nullptr))
        return FALSE;
    TraceFormat("getbinaryFile: szDest=%s, pv=%s\n", strDestination.c_str(), url.GetText().c_str());
    TBrowserCatch* pCatch = NewRetriever(url);
    if (!pCatch)
        return FALSE;
    CDownloadParser* pSink = MakeDownloadSink(pCatch, url, strDestination, pfnAction, dwData, tFileTime, nFlags);
    if (!pSink) {
        delete pCatch;
        return FALSE;
    }
    pCatch->SetSink(pSink);
    pCatch->Start(url);
    return TRUE;
}

void ExecuteAction(const CString& strFile, uintptr_t dwProgram)
{
    const CString strProgram = dwProgram ? reinterpret_cast<const char*>(dwProgram) : "";
    TraceFormat("ExecuteAction: szFile=%s, szProgram=%s\n", strFile.c_str(), strProgram.c_str());
    if (strProgram.IsEmpty())
        return;
    // The file is one argument, blanks and all, by the name the disk holds;
    // nothing of its name can reach a shell.
    if (StartProgram({NativePath(strProgram), DiskPath(strFile)}) > 0)
        return;
    // A helper that is gone or cannot run is told; the file stays where it
    // was put. The box waits for the browser's turn, as a failed page's does.
    CString strText;
    strText.Format("The program %s could not be started to open %s.", strProgram.c_str(), strFile.c_str());
    RetrieveErrorBox().ShowRetrieveError(strText, "Velnaro");
}

void RegisterDownloads()
{
    // A download the last run could not finish (the program was killed)
    // left its temporary file in the download directory.
    RemoveOrphanedTempFiles(GetDownloadDirectory());
    RegisterVirusScanner();
}
