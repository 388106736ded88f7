#include "browser/virusscan.h"

#include "common/trace.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "platform/base/codepage.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/system/process.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wndtable.h"
#include "resources/messages.h"
#include "resources/strings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <string>

namespace {
// ClamAV reads its whole signature database before it scans: seconds, not
// the blink a resident scanner needed.
int g_nScanTimeout = 60000;

// velnaro-scan's exit code when clamscan has no virus database at all.
constexpr int kNoDatabase = 3;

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

// The whole report, up to a megabyte; FALSE when there is none or it is
// empty.
BOOL ReadReport(const CString& strPath, std::string& strText)
{
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    try {
        char buffer[4096];
        for (UINT n; strText.size() < (1u << 20) && (n = file.Read(buffer, sizeof buffer)) > 0;)
            strText.append(buffer, n);
    } catch (const CFileException&) {
    }
    file.Abort();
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
    // Still there, whatever the removal said: the user is told so.
    RemoveFile(strFile, fsNoLinks);
    if (PathExists(strFile, fsNoLinks))
        AfxMessageBox(FormatText(IDS_VIRUS_NOT_REMOVED, strFile), MB_OK | MB_ICONEXCLAMATION);
    else
        AfxMessageBox(FormatText(IDS_VIRUS_REMOVED, strFile), MB_OK | MB_ICONINFORMATION);
}

// Receives the scanner's end.
class CVirusCheckWnd : public CWnd {
public:
    CVirusCheckWnd() { CreateEx(0, AfxRegisterWndClass(0), "Velnaro Virus Check", 0, 0, 0, 0, 0, nullptr, 0); }

protected:
    afx_msg LRESULT OnScannerDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

struct ScanJob {
    CString strFile;
    VirusCheckDone onDone;
};

struct ScanQueue {
    std::deque<ScanJob> waiting;
    ScanJob current;
    BOOL bBusy = FALSE;     // current is being checked
    BOOL bPumping = FALSE;  // Pump is taking jobs
    UINT_PTR nScanner = 0;  // the running scanner's watch id
    BOOL bToldNoDatabase = FALSE;
    CVirusCheckWnd* pWnd = nullptr;
};

// Never destroyed: what a check still waits for must not run when the
// program's objects have gone.
ScanQueue& Queue()
{
    static auto* queue = new ScanQueue;
    return *queue;
}

CString BaseDirectory()
{
    return g_pApp && !g_pApp->GetBaseDirectory().IsEmpty() ? g_pApp->GetBaseDirectory() : GetDataBaseDirectory();
}

void NotChecked(UINT nID, const CString& strFile)
{
    AfxMessageBox(FormatText(nID, strFile), MB_OK | MB_ICONEXCLAMATION);
}

// Starts the scanner on the current file; FALSE when it could not be (the
// user has been told).
BOOL BeginCheck()
{
    ScanQueue& queue = Queue();
    const CString strFile = queue.current.strFile;
    const CString strBase = BaseDirectory();
    CString strShortPath;
    GetShortPath(strFile, strShortPath);
    const CString strReport = strBase + kReportName;
    TraceFormat("ScanForViruses: %s\n", strShortPath.c_str());

    // A report left from an earlier check must never answer for this file.
    if (!RemoveFile(strReport) && errno != ENOENT) {
        NotChecked(IDS_SCAN_NOT_CHECKED, strFile);
        return FALSE;
    }
    // The window that hears the scanner's end; made again should it have
    // been destroyed with the others.
    if (queue.pWnd && !::IsWindow(queue.pWnd->m_hWnd)) {
        delete queue.pWnd;
        queue.pWnd = nullptr;
    }
    if (!queue.pWnd)
        queue.pWnd = new CVirusCheckWnd;
    const ArgVector argv = {
        std::string(strBase + kScanner), "/all", "/nomem", "/noexpire", "/report", kReportName, strShortPath.str()};
    SetMainStatus(FormatText(IDS_SCANNING, strFile));
    queue.nScanner = StartWatchedProgram(argv, strBase.str(), g_nScanTimeout, queue.pWnd->m_hWnd, WM_VIRUSCHECK_DONE);
    if (!queue.nScanner) {
        SetMainStatus("");
        NotChecked(IDS_SCAN_NOT_CHECKED, strFile);
        return FALSE;
    }
    return TRUE;
}

// What the finished scanner's report (or its lack) means for the file.
void ReportOutcome(const CString& strFile, ProgramRun run, int nExitCode)
{
    if (run != ProgramRun::Finished) {
        NotChecked(IDS_SCAN_TIMED_OUT, strFile);
        return;
    }
    std::string strText;
    const size_t nMark =
        ReadReport(BaseDirectory() + kReportName, strText) ? strText.find(kInfectedMark) : std::string::npos;
    if (nMark != std::string::npos) {
        if (InfectedCount(strText, nMark) > 0)
            OfferDeletion(strFile);
    } else if (nExitCode == kNoDatabase) {
        // Said once: every file after this one would say the same.
        if (!Queue().bToldNoDatabase) {
            Queue().bToldNoDatabase = TRUE;
            NotChecked(IDS_SCAN_NO_DATABASE, strFile);
        }
    } else {
        AfxMessageBox(FormatText(IDS_SCAN_NO_REPORT, strFile), MB_OK);
    }
}

// The current check is over: its caller hears of it.
void FinishCurrent()
{
    ScanQueue& queue = Queue();
    SetMainStatus("");
    VirusCheckDone onDone = std::move(queue.current.onDone);
    queue.current = ScanJob();
    queue.bBusy = FALSE;
    if (onDone)
        onDone();
}

// Takes the waiting checks in order until one has its scanner running. A
// check asked for while the user answers a question of another only waits.
void Pump()
{
    ScanQueue& queue = Queue();
    if (queue.bPumping)
        return;
    queue.bPumping = TRUE;
    while (!queue.bBusy && !queue.waiting.empty()) {
        queue.current = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        queue.bBusy = TRUE;
        if (!BeginCheck())
            FinishCurrent();
    }
    queue.bPumping = FALSE;
}

BEGIN_MESSAGE_MAP(CVirusCheckWnd, CWnd)
    ON_MESSAGE(WM_VIRUSCHECK_DONE, OnScannerDone)
END_MESSAGE_MAP()

LRESULT CVirusCheckWnd::OnScannerDone(WPARAM wParam, LPARAM lParam)
{
    ScanQueue& queue = Queue();
    if (!queue.bBusy || UINT_PTR(wParam) != queue.nScanner)
        return 0;
    queue.nScanner = 0;
    ReportOutcome(queue.current.strFile, WatchedProgramRun(lParam), WatchedProgramExitCode(lParam));
    FinishCurrent();
    Pump();
    return 0;
}
}  // namespace

int GetVirusScanTimeout() { return g_nScanTimeout; }
void SetVirusScanTimeout(int nMilliseconds) { g_nScanTimeout = nMilliseconds; }
void ResetVirusScanSession() { Queue().bToldNoDatabase = FALSE; }

BOOL GetShortPath(LPCTSTR pszPath, CString& strOut)
{
    strOut = pszPath ? pszPath : "";
    return PathExists(strOut);
}

int ScanForViruses(LPCTSTR pszFile, VirusCheckDone onDone)
{
    Queue().waiting.push_back({pszFile ? pszFile : "", std::move(onDone)});
    Pump();
    return 0;
}

BOOL IsVirusCheckPending() { return Queue().bBusy || !Queue().waiting.empty(); }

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
    if (CanAccessPath(FromUtf8(strWrapper), accessRun))
        SetNamedProgram(kScanner, {strWrapper});
}
