// The update and program-control commands: the update list's check and
// downloads into "Update/", expanding them, moving them into place, the
// restart, the filter lists, the tour and closing the browser.
#include "html/macroupdate.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "common/trace.h"
#include "core/alerts.h"
#include "core/appservices.h"
#include "core/contentfilter.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/lzexpand.h"
#include "platform/base/safefile.h"
#include "platform/system/process.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/frame.h"
#include "platform/ui/wndtable.h"
#include "platform/base/msgdefs.h"
#include "platform/ui/wnd.h"
#include "resources/commands.h"
#include "resources/strings.h"

namespace {

constexpr char kUpdateFolder[] = "Update/";

CString BaseDirectory() { return GetDataBaseDirectory(); }

CString Trimmed(const CString& s)
{
    CString t = s;
    t.TrimLeft();
    t.TrimRight();
    return t;
}

// The listed time "h:m:s month/day/year", the year counted from 1900, as
// seconds since 1970 in UTC: the file times it is compared with are UTC too,
// so the result does not move with the zone or summer time.
BOOL ParseListedTime(const CString& strTime, int64_t& nTime)
{
    int h = 0, m = 0, s = 0, mon = 0, day = 0, year = 0;
    char cExtra = 0;
    if (std::sscanf(strTime.c_str(), "%d:%d:%d %d/%d/%d %c", &h, &m, &s, &mon, &day, &year, &cExtra) != 6)
        return FALSE;
    if (mon < 1 || mon > 12 || day < 1 || day > 31 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 61 ||
        year < 0 || year > 1100)
        return FALSE;
    std::tm tm{};
    tm.tm_year = year;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    nTime = int64_t(timegm(&tm));
    return TRUE;
}

}  // namespace

BOOL ParseUpdateEntry(const CString& strValue, CUpdateEntry& entry)
{
    // At most eight fields are read; only a value of exactly four counts.
    std::vector<CString> fields;
    int nStart = 0;
    for (;;) {
        const int nComma = strValue.Find(',', nStart);
        fields.push_back(Trimmed(nComma < 0 ? strValue.Mid(nStart) : strValue.Mid(nStart, nComma - nStart)));
        if (nComma < 0 || fields.size() == 8)
            break;
        nStart = nComma + 1;
    }
    if (fields.size() != 4)
        return FALSE;
    if (!MakeUpdatePath(fields[0], entry.strPath))
        return FALSE;
    const char* pSize = fields[1].c_str();
    if (!*pSize)
        return FALSE;
    for (const char* p = pSize; *p; ++p)
        if (*p < '0' || *p > '9')
            return FALSE;
    entry.nSize = std::strtoll(pSize, nullptr, 10);
    if (!ParseListedTime(fields[2], entry.nTime))
        return FALSE;
    entry.strAddress = fields[3];
    return !entry.strAddress.IsEmpty();
}

BOOL MakeUpdatePath(const CString& strListed, CString& strPath)
{
    // A bare relative name: folders below the base directory and a file
    // name, never a drive, a root, "." or "..".
    strPath.Empty();
    CString strPart;
    const int n = strListed.GetLength();
    if (n == 0)
        return FALSE;
    for (int i = 0; i <= n; ++i) {
        const char c = i < n ? strListed.GetAt(i) : '\\';
        if (c == '\\' || c == '/') {
            if (strPart.IsEmpty() || strPart == "." || strPart == "..")
                return FALSE;
            if (!strPath.IsEmpty())
                strPath += "/";
            strPath += strPart;
            strPart.Empty();
        } else if (c == ':' || c == '\0' || static_cast<unsigned char>(c) < 0x20) {
            return FALSE;
        } else {
            strPart += c;
        }
    }
    return TRUE;
}

BOOL IsFileCurrent(const CString& strPath, const CUpdateEntry& entry)
{
    CFileStatus status;
    if (!CFile::GetStatus(strPath, status))
        return FALSE;
    if (status.m_attribute & CFile::directory)
        return FALSE;
    return int64_t(uint32_t(status.m_size)) == entry.nSize && status.m_mtime.GetTime() == entry.nTime;
}

void CMacroMachine::CheckDownloads(CheckResult& result, BOOL bDownload)
{
    result = CheckResult();
    const CString strBase = BaseDirectory();
    int nStarted = 0;
    int nFailed = 0;
    for (int i = 0; i < m_steps.GetSize(); ++i) {
        CString strValue;
        if (!m_steps.GetAt(i)->GetAttributeValue("file", strValue))
            continue;
        CUpdateEntry entry;
        if (!ParseUpdateEntry(strValue, entry)) {
            TraceFormat("CMacroMachine: update entry ignored: %s", strValue.c_str());
            continue;
        }
        if (IsFileCurrent(strBase + entry.strPath, entry))
            continue;
        ++result.nOutOfDate;
        result.nTotalSize += LONG(entry.nSize);
        const CString strUpdate = strBase + kUpdateFolder + entry.strPath;
        if (!IsFileCurrent(strUpdate, entry))
            result.bAllCurrent = FALSE;
        if (!bDownload)
            continue;
        MakeDirectoryTree(strUpdate.Left(strUpdate.ReverseFind('/')));
        m_listedTimes[strUpdate.str()] = entry.nTime;
        ++m_nPendingDownloads;
        if (MacroTools().DownloadUpdate(this, entry.strAddress, strUpdate)) {
            ++nStarted;
        } else {
            --m_nPendingDownloads;
            ++nFailed;
        }
    }
    // Downloads that could not even start end the batch at once: the page's
    // "fail" branch runs instead of a wait that never ends.
    if (bDownload && nFailed > 0 && nStarted == 0 && m_nPendingDownloads == 0)
        FinishDownloadBatch();
}

void CMacroMachine::FinishDownloadBatch()
{
    CheckResult check;
    CheckDownloads(check, FALSE);
    m_nDownloadState = check.bAllCurrent ? MACRO_DL_CURRENT : MACRO_DL_OUTDATED;
}

void CMacroMachine::OnDownloadDone(const CString& strPath, BOOL bOk)
{
    if (bOk) {
        ExpandDownloadedFile(strPath);
        // The listed time is what the next check compares: the expanded file
        // is new, so it takes that time again.
        const auto it = m_listedTimes.find(strPath.str());
        if (it != m_listedTimes.end())
            SetFileModifiedTime(strPath, std::time_t(it->second));
    } else {
        // Whatever arrived is not the listed file.
        RemoveFile(strPath, fsExactName);
    }
    if (m_nPendingDownloads == 1)
        FinishDownloadBatch();
    if (m_nPendingDownloads > 0)
        --m_nPendingDownloads;
}

BOOL ExpandDownloadedFile(const CString& strPath)
{
    // The name with its extension (after the last "." of the last part)
    // replaced by "$$$".
    const int nSlash = strPath.ReverseFind('/');
    const int nDot = strPath.ReverseFind('.');
    const CString scratch = (nDot > nSlash + 1 ? strPath.Left(nDot) : strPath) + ".$$$";
    RemoveFile(scratch, fsExactName);
    if (!RenamePath(strPath, scratch, TRUE, fsExactName)) {
        TraceFormat("ExpandDownloadedFile: cannot move %s aside", strPath.c_str());
        return FALSE;
    }
    std::string data;
    ReadWholeFile(scratch, data, fsExactName);
    std::string expanded;
    BOOL bOk = FALSE;
    if (LzExpand(data, expanded))
        bOk = WriteFileSafely(strPath, expanded);
    else
        TraceFormat("ExpandDownloadedFile: %s is damaged", strPath.c_str());
    RemoveFile(scratch, fsExactName);
    return bOk;
}

BOOL AskToUpdate(const CMacroMachine::CheckResult& result, const CString* pMessage)
{
    CString strText;
    if (pMessage) {
        strText = *pMessage;
    } else {
        const LONG nSeconds = LONG(int64_t(result.nTotalSize) * 20 / 14400);
        const BOOL bSeconds = nSeconds < 100;
        const LONG nFigure = bSeconds ? nSeconds : (nSeconds + 30) / 60;
        strText.Format("Your copy of %s (version %s) is out of date.  You need %d file%c totalling %ld Kb.  Would "
                       "you like %s to update itself?  It will take about %ld %s%c at %ld baud.",
                       kMacroProductName, kMacroVersion, result.nOutOfDate, result.nOutOfDate > 1 ? 's' : ' ',
                       LONG(result.nTotalSize / 1024), kMacroProductName, nFigure, bSeconds ? "second" : "minute",
                       nFigure > 1 ? 's' : ' ', LONG(14400));
    }
    return VelnaroMessageBox(nullptr, strText, "Would you like to update?", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

namespace {

void MoveTree(const CString& strSource, const CString& strTarget)
{
    MakeDirectoryTree(strTarget);
    std::vector<DirectoryEntry> entries;
    ListDirectory(strSource, entries, fsExactName);
    for (const DirectoryEntry& e : entries) {
        const CString& name = e.strName;
        if (e.kind == PathKind::link) {
            // Only what the downloads wrote is moved.
            TraceFormat("MoveUpdateFiles: link %s left alone", name.c_str());
            continue;
        }
        if (e.kind == PathKind::directory) {
            if (name[0] != '.')
                MoveTree(strSource + "/" + name, strTarget + "/" + name);
            continue;
        }
        // What is in the way goes, read-only or not.
        const CString to = strTarget + "/" + name;
        if (PathExists(to, fsNoLinks | fsExactName) && !RemoveFile(to, fsExactName))
            TraceFormat("MoveUpdateFiles: cannot delete %s", to.c_str());
        if (!RenamePath(strSource + "/" + name, to, TRUE, fsExactName))
            TraceFormat("MoveUpdateFiles: cannot move %s", name.c_str());
    }
    // Stays while something is left in it.
    RemoveEmptyDirectory(strSource, fsExactName);
}

}  // namespace

void MoveUpdateFiles(const CString& strSource, const CString& strTarget) { MoveTree(strSource, strTarget); }

// ---------------------------------------------------------------------------

void RunDownloadFiles(Element_VELNARO& step)
{
    CMacroMachine* pMachine = step.m_pMachine;
    if (!pMachine)
        return;
    CMacroMachine::CheckResult result;
    pMachine->CheckDownloads(result, FALSE);
    if (result.nOutOfDate == 0) {
        if (g_pMainFrame)
            g_pMainFrame->SetStatusText("Version checked and up to date.");
        return;
    }
    CString strMessage;
    const BOOL bMessage = step.ReadText("message", strMessage);
    if (AskToUpdate(result, bMessage ? &strMessage : nullptr))
        pMachine->CheckDownloads(result, TRUE);
}

void RunUpdateFiles(Element_VELNARO&)
{
    if (!ConfirmMacroChange("replace program files with the updates it downloaded"))
        return;
    MoveUpdateFiles(BaseDirectory() + kUpdateFolder, BaseDirectory());
}

void RunRestart(Element_VELNARO&)
{
    CString strText;
    CString strCaption;
    strText.LoadString(IDS_UPDATE_RELOAD);
    strCaption.LoadString(IDS_UPDATE_SUCCESSFUL);
    CWnd* pOwner = GetMacroMessageOwner();
    VelnaroMessageBox(pOwner ? pOwner->m_hWnd : nullptr, strText, strCaption, MB_OK);
    // The program is started again only when the close goes through; the
    // user may still refuse it.
    if (auto* pMain = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pMain->CloseAndStart(kRestartProgram);
}

void RunUpdateWardlyne(Element_VELNARO&) { ContentFilter().LoadCensoredLists(); }

void RunTutorial(Element_VELNARO&)
{
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, ID_TAKE_TOUR);
}

void RunBrowserClose(Element_VELNARO&)
{
    CWnd* pFrame = g_pApp ? g_pApp->GetBrowserFrame() : nullptr;
    if (pFrame && ::IsWindow(pFrame->m_hWnd))
        pFrame->PostMessage(WM_CLOSE);
}
