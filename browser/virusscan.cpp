#include "browser/virusscan.h"

#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "platform/base/file.h"
#include "platform/system/process.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// ClamAV reads its whole signature database before it scans: seconds, not
// the blink a resident scanner needed.
int g_nScanTimeout = 60000;

const char kScanner[] = "Scan.exe";
const char kReportName[] = "V.rpt";
const char kInfectedMark[] = "Possibly Infected:";

CString FormatText(UINT nID, LPCTSTR pszFile)
{
    CString strText;
    strText.Format(nID, pszFile);
    return strText;
}

void SetMainStatus(LPCTSTR pszText)
{
    if (g_pMainFrame && g_pMainFrame->m_hWnd)
        g_pMainFrame->SetStatusText(pszText);
}

BOOL FileExists(const CString& strPath)
{
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0;
}

BOOL CanOpen(const CString& strPath)
{
    FILE* f = std::fopen(strPath.c_str(), "rb");
    if (!f)
        return FALSE;
    std::fclose(f);
    return TRUE;
}

// The whole report; FALSE when there is none or it is empty.
BOOL ReadReport(const CString& strPath, std::string& strText)
{
    FILE* f = std::fopen(strPath.c_str(), "rb");
    if (!f)
        return FALSE;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && strText.size() < (1u << 20))
        strText.append(buffer, n);
    std::fclose(f);
    return !strText.empty();
}

// The last blank-separated word after the mark, up to the end of its line.
long InfectedCount(const std::string& strReport, size_t nMark)
{
    size_t nEnd = strReport.find_first_of("\r\n", nMark);
    if (nEnd == std::string::npos)
        nEnd = strReport.size();
    const size_t nFrom = nMark + sizeof kInfectedMark - 1;
    const std::string strLine = strReport.substr(nFrom, nEnd - nFrom);
    const size_t nLast = strLine.find_last_not_of(" \t");
    if (nLast == std::string::npos)
        return 0;
    const size_t nFirst = strLine.find_last_of(" \t", nLast);
    const std::string strWord = strLine.substr(nFirst == std::string::npos ? 0 : nFirst + 1);
    return std::strtol(strWord.c_str(), nullptr, 10);
}

void OfferDeletion(const CString& strFile)
{
    BOOL bDelete = AfxMessageBox(FormatText(IDS_VIRUS_FOUND, strFile), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    if (!bDelete) {
        if (AfxMessageBox(FormatText(IDS_VIRUS_KEEP_SURE, strFile), MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            AfxMessageBox(FormatText(IDS_VIRUS_KEPT, strFile), MB_OK | MB_ICONEXCLAMATION);
        else
            bDelete = TRUE;
    }
    if (!bDelete)
        return;
    ::unlink(strFile.c_str());
    if (CanOpen(strFile))
        AfxMessageBox(FormatText(IDS_VIRUS_NOT_REMOVED, strFile), MB_OK | MB_ICONEXCLAMATION);
    else
        AfxMessageBox(FormatText(IDS_VIRUS_REMOVED, strFile), MB_OK | MB_ICONINFORMATION);
}
}  // namespace

int GetVirusScanTimeout() { return g_nScanTimeout; }
void SetVirusScanTimeout(int nMilliseconds) { g_nScanTimeout = nMilliseconds; }

BOOL GetShortPath(LPCTSTR pszPath, CString& strOut)
{
    strOut = pszPath ? pszPath : "";
    return FileExists(strOut);
}

int ScanForViruses(LPCTSTR pszFile)
{
    const CString strFile = pszFile ? pszFile : "";
    const CString strBase = g_pApp && !g_pApp->GetBaseDirectory().IsEmpty() ? g_pApp->GetBaseDirectory()
                                                                             : GetDataBaseDirectory();
    CString strShortPath;
    GetShortPath(strFile, strShortPath);
    const CString strReport = strBase + kReportName;
    TraceFormat("ScanForViruses: %s\n", strShortPath.c_str());

    // A report left from an earlier check must never answer for this file.
    if (::unlink(strReport.c_str()) != 0 && errno != ENOENT) {
        AfxMessageBox(FormatText(IDS_SCAN_NOT_CHECKED, strFile), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const ArgVector argv = {std::string(strBase + kScanner), "/all", "/nomem", "/noexpire", "/report", kReportName,
                            strShortPath.str()};
    SetMainStatus(FormatText(IDS_SCANNING, strFile));
    ProgramRun result;
    {
        CWaitCursor wait;
        result = RunProgramAndWait(argv, strBase.str(), g_nScanTimeout);
    }
    if (result != ProgramRun::Finished) {
        SetMainStatus("");
        AfxMessageBox(FormatText(result == ProgramRun::NotStarted ? IDS_SCAN_NOT_CHECKED : IDS_SCAN_TIMED_OUT, strFile),
                      MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    std::string strText;
    const size_t nMark = ReadReport(strReport, strText) ? strText.find(kInfectedMark) : std::string::npos;
    if (nMark == std::string::npos)
        AfxMessageBox(FormatText(IDS_SCAN_NO_REPORT, strFile), MB_OK);
    else if (InfectedCount(strText, nMark) > 0)
        OfferDeletion(strFile);
    SetMainStatus("");
    return 0;
}

void RegisterVirusScanner()
{
    if (!MapNamedProgram(kScanner).empty())
        return;
    char szProgram[PATH_MAX];
    const DWORD n = GetModuleFileName(nullptr, szProgram, sizeof szProgram);
    if (n == 0)
        return;
    std::string strWrapper(szProgram, n);
    strWrapper = strWrapper.substr(0, strWrapper.find_last_of('/') + 1) + "velnaro-scan";
    if (::access(strWrapper.c_str(), X_OK) == 0)
        SetNamedProgram(kScanner, {strWrapper});
}
