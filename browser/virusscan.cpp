#include "browser/virusscan.h"

#include "common/trace.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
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
#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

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

// The report's end, where its summary stands: the last 64 KB at most, from
// the start of a line. FALSE when there is no report or it is empty.
BOOL ReadReport(const CString& strPath, std::string& strText)
{
    constexpr LONG kTail = 64 * 1024;
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    BOOL bCut = FALSE;
    try {
        const DWORD nLength = file.GetLength();
        if (nLength > DWORD(kTail)) {
            file.Seek(-kTail, CFile::end);
            bCut = TRUE;
        }
        char buffer[4096];
        for (UINT n; strText.size() < size_t(kTail) && (n = file.Read(buffer, sizeof buffer)) > 0;)
            strText.append(buffer, n);
    } catch (const CFileException&) {
    }
    file.Abort();
    if (bCut) {
        // The first line was cut: it may be the end of any line.
        const size_t nBreak = strText.find_first_of("\r\n");
        strText.erase(0, nBreak == std::string::npos ? strText.size() : nBreak + 1);
    }
    return !strText.empty();
}

// The report's summary: the last line (ended by CR or LF) that begins with
// the mark. The scanner's lines before it name the files, and a name may
// hold anything, the mark and line breaks too; the summary comes after all
// of them. npos when the report has none.
size_t FindSummary(const std::string& strReport)
{
    size_t nFound = std::string::npos;
    for (size_t nLine = 0;;) {
        if (strReport.compare(nLine, sizeof kInfectedMark - 1, kInfectedMark) == 0)
            nFound = nLine;
        const size_t nBreak = strReport.find_first_of("\r\n", nLine);
        if (nBreak == std::string::npos)
            return nFound;
        nLine = nBreak + 1;
    }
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

// What one caller asked to have checked: done when its last run is over.
struct ScanRequest {
    VirusCheckDone onDone;
    int nRuns = 0;  // runs still to come or running
};

// One scanner run: a file, or many of a request.
struct ScanJob {
    std::vector<CString> files;
    std::shared_ptr<ScanRequest> request;
};

// The downloads' and saved attachments' queue, and the FTP window's.
enum { kDownloadLane = 0, kTransferLane = 1, kLanes = 2 };
const char* const kReportNames[kLanes] = {kReportName, "VT.rpt"};

struct ScanLane {
    std::deque<ScanJob> waiting;
    ScanJob current;
    BOOL bBusy = FALSE;     // current is being checked
    UINT_PTR nScanner = 0;  // the running scanner's watch id
    CString strStatus;      // what the status line says meanwhile
};

struct ScanQueue {
    ScanLane lanes[kLanes];
    BOOL bPumping = FALSE;  // Pump is taking jobs
    BOOL bToldNoDatabase = FALSE;
    size_t nArgumentSpace = 0;  // set by the tests; 0: the system's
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

// The files of a run as the messages name them.
CString FilesText(const std::vector<CString>& files)
{
    if (files.size() == 1)
        return files[0];
    CString strText;
    strText.Format("%s and %d other files", files.empty() ? "" : files[0].c_str(), int(files.size()) - 1);
    return strText;
}

// The status line tells of the downloads' check first.
void ShowScanStatus()
{
    for (const ScanLane& lane : Queue().lanes)
        if (!lane.strStatus.IsEmpty()) {
            SetMainStatus(lane.strStatus);
            return;
        }
    SetMainStatus("");
}

// A run of many files has a little longer than one of a single file.
constexpr int kMsPerFurtherFile = 250;

int RunTimeout(size_t nFiles)
{
    const long long nMs = g_nScanTimeout + (long long)kMsPerFurtherFile * (long long)(nFiles ? nFiles - 1 : 0);
    return int(std::min<long long>(nMs, INT_MAX));
}

// Starts the scanner on the lane's current files; FALSE when it could not
// be (the user has been told).
BOOL BeginCheck(int nLane)
{
    ScanQueue& queue = Queue();
    ScanLane& lane = queue.lanes[nLane];
    const std::vector<CString>& files = lane.current.files;
    const CString strBase = BaseDirectory();
    const CString strReport = strBase + kReportNames[nLane];

    // A report left from an earlier check must never answer for these files.
    if (!RemoveFile(strReport) && errno != ENOENT) {
        NotChecked(IDS_SCAN_NOT_CHECKED, FilesText(files));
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
    // The scanner is given each file by the name the file system holds,
    // which is the name the file is removed by.
    ArgVector argv = {
        DiskPath(strBase + kScanner, fsExactName), "/all", "/nomem", "/noexpire", "/report", kReportNames[nLane]};
    for (const CString& strFile : files) {
        CString strShortPath;
        GetShortPath(strFile, strShortPath);
        TraceFormat("ScanForViruses: %s\n", strShortPath.c_str());
        argv.push_back(DiskPath(strShortPath));
    }
    if (files.size() == 1) {
        lane.strStatus = FormatText(IDS_SCANNING, files[0]);
    } else {
        CString strCount;
        strCount.Format("%d files", int(files.size()));
        lane.strStatus = FormatText(IDS_SCANNING, strCount);
    }
    ShowScanStatus();
    lane.nScanner = StartWatchedProgram(argv, DiskPath(strBase, fsExactName), RunTimeout(files.size()),
                                        queue.pWnd->m_hWnd, WM_VIRUSCHECK_DONE);
    if (!lane.nScanner) {
        lane.strStatus.Empty();
        ShowScanStatus();
        NotChecked(IDS_SCAN_NOT_CHECKED, FilesText(files));
        return FALSE;
    }
    return TRUE;
}

// What the finished scanner's report (or its lack) means for the lane's
// current files. A run of many that counts an infected file is split in two
// runs that go first, until the run that counts one is of one file.
void ReportOutcome(int nLane, ProgramRun run, int nExitCode)
{
    ScanLane& lane = Queue().lanes[nLane];
    const std::vector<CString>& files = lane.current.files;
    if (run != ProgramRun::Finished) {
        NotChecked(IDS_SCAN_TIMED_OUT, FilesText(files));
        return;
    }
    std::string strText;
    const size_t nMark =
        ReadReport(BaseDirectory() + kReportNames[nLane], strText) ? FindSummary(strText) : std::string::npos;
    if (nMark != std::string::npos) {
        if (InfectedCount(strText, nMark) <= 0)
            return;
        if (files.size() == 1) {
            OfferDeletion(files[0]);
            return;
        }
        const auto middle = files.begin() + std::ptrdiff_t(files.size() / 2);
        lane.waiting.push_front({std::vector<CString>(middle, files.end()), lane.current.request});
        lane.waiting.push_front({std::vector<CString>(files.begin(), middle), lane.current.request});
        lane.current.request->nRuns += 2;
    } else if (nExitCode == kNoDatabase) {
        // Said once: every file after this one would say the same.
        if (!Queue().bToldNoDatabase) {
            Queue().bToldNoDatabase = TRUE;
            NotChecked(IDS_SCAN_NO_DATABASE, FilesText(files));
        }
    } else {
        AfxMessageBox(FormatText(IDS_SCAN_NO_REPORT, FilesText(files)), MB_OK);
    }
}

// The lane's current run is over: its caller hears of it once the last run
// of its request is.
void FinishCurrent(int nLane)
{
    ScanLane& lane = Queue().lanes[nLane];
    lane.strStatus.Empty();
    ShowScanStatus();
    const std::shared_ptr<ScanRequest> request = std::move(lane.current.request);
    lane.current = ScanJob();
    lane.bBusy = FALSE;
    if (request && --request->nRuns == 0 && request->onDone) {
        const VirusCheckDone onDone = std::move(request->onDone);
        onDone();
    }
}

// Takes each lane's waiting runs in order until one has its scanner
// running. A check asked for while the user answers a question of another
// only waits; the outer call then takes it.
void Pump()
{
    ScanQueue& queue = Queue();
    if (queue.bPumping)
        return;
    queue.bPumping = TRUE;
    for (BOOL bTaken = TRUE; bTaken;) {
        bTaken = FALSE;
        for (int nLane = 0; nLane < kLanes; ++nLane) {
            ScanLane& lane = queue.lanes[nLane];
            if (lane.bBusy || lane.waiting.empty())
                continue;
            lane.current = std::move(lane.waiting.front());
            lane.waiting.pop_front();
            lane.bBusy = TRUE;
            bTaken = TRUE;
            if (!BeginCheck(nLane))
                FinishCurrent(nLane);
        }
    }
    queue.bPumping = FALSE;
}

// The bytes the file names of one run may take.
size_t RunArgumentSpace()
{
    if (Queue().nArgumentSpace)
        return Queue().nArgumentSpace;
    // The scanner's own words, and what our wrapper adds when it starts
    // clamscan with the same names.
    constexpr size_t kMargin = 16 * 1024;
    size_t nFixed = kMargin;
    for (const std::string& word : MapNamedProgram(kScanner))
        nFixed += word.size() + 1 + sizeof(char*);
    const size_t nSpace = GetProgramArgumentSpace();
    return nSpace > nFixed ? nSpace - nFixed : 0;
}

void Enqueue(int nLane, const std::vector<CString>& files, VirusCheckDone onDone)
{
    if (files.empty()) {
        if (onDone)
            onDone();
        return;
    }
    auto request = std::make_shared<ScanRequest>();
    request->onDone = std::move(onDone);
    ScanLane& lane = Queue().lanes[nLane];
    const size_t nSpace = RunArgumentSpace();
    ScanJob job{{}, request};
    size_t nTaken = 0;
    for (const CString& strFile : files) {
        const size_t nCost = size_t(strFile.GetLength()) + 1 + sizeof(char*);
        // Every run has at least one file, however long its name.
        if (!job.files.empty() && nTaken + nCost > nSpace) {
            lane.waiting.push_back(std::move(job));
            ++request->nRuns;
            job = ScanJob{{}, request};
            nTaken = 0;
        }
        job.files.push_back(strFile);
        nTaken += nCost;
    }
    lane.waiting.push_back(std::move(job));
    ++request->nRuns;
    Pump();
}

BEGIN_MESSAGE_MAP(CVirusCheckWnd, CWnd)
    ON_MESSAGE(WM_VIRUSCHECK_DONE, OnScannerDone)
END_MESSAGE_MAP()

LRESULT CVirusCheckWnd::OnScannerDone(WPARAM wParam, LPARAM lParam)
{
    ScanQueue& queue = Queue();
    for (int nLane = 0; nLane < kLanes; ++nLane) {
        ScanLane& lane = queue.lanes[nLane];
        if (!lane.bBusy || UINT_PTR(wParam) != lane.nScanner || !lane.nScanner)
            continue;
        lane.nScanner = 0;
        ReportOutcome(nLane, WatchedProgramRun(lParam), WatchedProgramExitCode(lParam));
        FinishCurrent(nLane);
        Pump();
        break;
    }
    return 0;
}
}  // namespace

int GetVirusScanTimeout() { return g_nScanTimeout; }
void SetVirusScanTimeout(int nMilliseconds) { g_nScanTimeout = nMilliseconds; }
void SetVirusScanArgumentSpace(size_t nBytes) { Queue().nArgumentSpace = nBytes; }
void ResetVirusScanSession() { Queue().bToldNoDatabase = FALSE; }

BOOL GetShortPath(LPCTSTR pszPath, CString& strOut)
{
    strOut = pszPath ? pszPath : "";
    // The scanner runs in the base directory, and takes a name that begins
    // with "-" for a switch: it is given the whole path.
    if (!strOut.IsEmpty() && strOut[0] != '/') {
        CString strHere = GetCurrentDirectoryPath();
        if (strHere.IsEmpty() || strHere[strHere.GetLength() - 1] != '/')
            strHere += "/";
        strOut = strHere + strOut;
    }
    return PathExists(strOut);
}

int ScanForViruses(LPCTSTR pszFile, VirusCheckDone onDone)
{
    Enqueue(kDownloadLane, {pszFile ? pszFile : ""}, std::move(onDone));
    return 0;
}

int ScanFilesForViruses(const std::vector<CString>& files, VirusCheckDone onDone)
{
    Enqueue(kTransferLane, files, std::move(onDone));
    return 0;
}

BOOL IsVirusCheckPending()
{
    for (const ScanLane& lane : Queue().lanes)
        if (lane.bBusy || !lane.waiting.empty())
            return TRUE;
    return FALSE;
}

void RegisterVirusScanner()
{
    if (!MapNamedProgram(kScanner).empty())
        return;
    char szProgram[PATH_MAX];
    const DWORD n = GetModuleFileName(nullptr, szProgram, sizeof szProgram);
    if (n == 0)
        return;
    CString strWrapper(std::string(szProgram, n));
    strWrapper = strWrapper.Left(strWrapper.ReverseFind('/') + 1) + "velnaro-scan";
    if (CanAccessPath(strWrapper, accessRun, fsExactName))
        SetNamedProgram(kScanner, {DiskPath(strWrapper, fsExactName)});
}
