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

}  // namespace

void StartDownload(const URL& url, int nKind, const CMimeTypeInfo* pType)
{
    if (nKind == CMimeTypeInfo::handlerWav) {
        const CString strFile = GetScratchDirectory() + MakeCacheFileName("wav");
        getbinaryFile(url, strFile, PlaySoundFile, 0, 0, DOWNLOAD_SCRATCH);
        return;
    }
    if (pType && pType->m_nAction == CMimeTypeInfo::actionProgram) {
        const CString strFile = GetScratchDirectory() + MakeCacheFileName("") + AddressExtension(url);
        HelperPrograms()[strFile] = pType->m_strActionText;
        if (!getbinaryFile(url, strFile, RunHelperOnFile, 0, 0, DOWNLOAD_NOTSHOWN | DOWNLOAD_SCRATCH))
            HelperPrograms().erase(strFile);
        return;
    }
    CString strFile;
    if (!AskDownloadFileName(url.GetText(), strFile, nullptr))
        return;
    getbinaryFile(url, strFile, nullptr, 0, 0, DOWNLOAD_NOTSHOWN);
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
    auto* pSink = new CDownloadParser(strDestination, pCatch, url, tFileTime,
                                      (nFlags & DOWNLOAD_SCRATCH) ? 0 : UINT(CSafeFile::userChosen));
    if (!pSink->IsOpen()) {
        const BOOL bTold = pSink->IsRefused();
        CString strText;
        strText.Format(IDS_DOWNLOAD_CREATE_FAILED, pSink->GetFileName().c_str());
        delete pSink;
        delete pCatch;
        if (!bTold)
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
