#include "ftp/ftptransfer.h"
#include "ftp/ftpentry.h"
#include "ftp/ftplocal.h"

#include "core/alerts.h"
#include "core/contentfilter.h"
#include "core/filtertexts.h"
#include "core/velnaroapp.h"
#include "net/ftpreply.h"
#include "common/url.h"
#include "platform/base/exceptions.h"
#include "platform/base/filesystem.h"
#include "platform/base/lasterror.h"
#include "platform/base/safefile.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "resources/messages.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

namespace {
const char kReady[] = "File Transfer Ready.";
constexpr DWORD kProgressMs = 100;
// Posted to the engine's window to close a connection it let go of inside
// a report.

// The last line of a reply, without its line end.
CString LastLine(CString strText)
{
    strText.TrimRight("\r\n");
    if (const int nBreak = std::max(strText.ReverseFind('\n'), strText.ReverseFind('\r')); nBreak >= 0)
        strText = strText.Mid(nBreak + 1);
    return strText;
}

void DeleteEntries(CObArray& entries)
{
    for (int i = 0; i < entries.GetSize(); ++i)
        delete entries[i];
    entries.RemoveAll();
}
}  // namespace

CString IFtpTransferView::FileReceived(const CString&) { return kReady; }

int FtpMessageBox(LPCTSTR lpszText, UINT nType, LPCTSTR lpszCaption)
{
    // The FTP window's boxes are its own whichever window has the focus (a
    // transfer's question or report may come while the user works
    // elsewhere): a close of the window asked while one is up waits for the
    // answer. Its dialog that has the focus keeps the box over it.
    CWnd* pFocus = CWnd::GetFocus();
    CWnd* pOwner = g_pApp ? g_pApp->GetToolFrame(CVelnaroApp::toolFTP) : nullptr;
    for (CWnd* w = pFocus; w && pOwner; w = w->GetParent())
        if (w == pOwner) {
            pOwner = pFocus;
            break;
        }
    return AskInWindow(pOwner ? pOwner : pFocus, lpszText, nType, lpszCaption);
}

BOOL IsFtpSiteRefused(const CString& strAddress, const CString& strDirectory)
{
    CString strUrl = "ftp://" + strAddress;
    if (!strDirectory.IsEmpty() && strDirectory[0] != '/')
        strUrl += "/";
    strUrl += strDirectory;
    URL url(strUrl, URL());
    if (ContentFilter().IsURLCensored(url, 0) != 1)
        return FALSE;
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox("This location has been censored based on your rating. Access denied.",
                  MB_TASKMODAL | MB_ICONEXCLAMATION);
    return TRUE;
}

int ReportLocalFileError(int nMode)
{
    const DWORD dwError = GetLastError();
    const char* pszText = nullptr;
    switch (dwError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_PARAMETER: pszText = "Access denied. Check file name or security level."; break;
    case ERROR_PATH_NOT_FOUND:
        pszText = nMode == 0 ? "Invalid directory name. Unable to continue."
                             : "The path or file does not exist. Unable to continue.";
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        if (nMode != 0)
            return FtpMessageBox("File already exists. Overwrite?", MB_YESNO | MB_ICONQUESTION, "FileTransfer");
        pszText = "Directory already exists.";
        break;
    case ERROR_DISK_FULL: pszText = "The destination disk is full. Unable to continue."; break;
    case ERROR_INVALID_NAME: pszText = "Invalid name. Unable to continue."; break;
    case ERROR_DIRECTORY: pszText = "Error creating directory. Unable to continue."; break;
    // Every other failure says what failed and why, as far as it is known.
    case ERROR_DIR_NOT_EMPTY: pszText = "The directory is not empty. Unable to continue."; break;
    case ERROR_WRITE_PROTECT: pszText = "The disk is write-protected. Unable to continue."; break;
    case ERROR_SHARING_VIOLATION: pszText = "The file or directory is in use. Unable to continue."; break;
    case ERROR_NOT_SAME_DEVICE: pszText = "It cannot be moved to another disk by renaming. Unable to continue."; break;
    case ERROR_FILENAME_EXCED_RANGE: pszText = "The name is too long. Unable to continue."; break;
    default: {
        static const char* const kSteps[] = {"The directory could not be created", "The directory could not be removed",
                                             "The file could not be deleted", "The item could not be renamed"};
        CString strText;
        strText.Format("%s (system error %lu). Unable to continue.", kSteps[std::clamp(nMode, 0, 3)],
                       (unsigned long)dwError);
        FtpMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    }
    FtpMessageBox(pszText, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

BEGIN_MESSAGE_MAP(CFtpTransfer, CWnd)
    ON_MESSAGE(WM_FTP_CLOSECONNECTION, OnCloseConnection)
END_MESSAGE_MAP()

CFtpTransfer::CFtpTransfer(IFtpTransferView* pView) : m_pView(pView)
{
    MarkOwnedByWindow();
    // A hidden window of its own, for what waits until a report returned.
    CreateEx(0, AfxRegisterWndClass(0), "Velnaro File Transfer", 0, 0, 0, 0, 0, nullptr, 0);
}

CFtpTransfer::~CFtpTransfer()
{
    // Nothing is shown any more; a file still being put in place gets there.
    m_pView = nullptr;
    m_commit.Cancel();
    CloseConnection();
    DeleteJobs();
    AbortTransferFile();
    DeleteEntries(m_remoteDirectories);
    DeleteEntries(m_remoteFiles);
    if (m_hWnd)
        DestroyWindow();
}

IFtpTransferView& CFtpTransfer::View()
{
    static IFtpTransferView s_nothing;
    return m_pView ? *m_pView : s_nothing;
}

BOOL CFtpTransfer::IsOperating() const
{
    return m_state == FtpTransferState::uploading || m_state == FtpTransferState::downloading ||
           m_state == FtpTransferState::deleting;
}

void CFtpTransfer::SetBusy(BOOL bBusy)
{
    if (bBusy && m_state == FtpTransferState::idle)
        m_state = FtpTransferState::command;
    else if (!bBusy && m_state == FtpTransferState::command)
        m_state = FtpTransferState::idle;
}

void CFtpTransfer::SetLocalBusy(BOOL bBusy)
{
    // It never ends a command of the server's that runs meanwhile.
    if (bBusy && m_state == FtpTransferState::idle) {
        m_state = FtpTransferState::command;
        m_bLocalBusy = TRUE;
    } else if (!bBusy && m_bLocalBusy) {
        m_bLocalBusy = FALSE;
        SetBusy(FALSE);
    }
}

void CFtpTransfer::SetStatusText(const char* pszText) { View().ShowStatus(pszText); }

void CFtpTransfer::ShowRemoteDirectory(const CString& strDirectory)
{
    View().ShowRemoteDirectory(FromServerName(strDirectory));
}

void CFtpTransfer::ChangeLocalDirectory(const CString& strDirectory, BOOL bCopied)
{
    m_strLocalDirectory = ResolveLocalDirectory(m_strLocalDirectory, strDirectory);
    View().LocalDirectoryChanged(bCopied);
}

// ---- the connection ----

void CFtpTransfer::OpenConnection(const CString& strHost, int nPort)
{
    auto* pConnection = new TFtpClientSocket(this, this);
    pConnection->m_nPort = nPort;
    m_pConnection = pConnection;
    m_strHost = strHost;
    SetBusy(TRUE);
    m_bStopRequested = FALSE;
}

BOOL CFtpTransfer::LogIn(const CString& strUser, const CString& strPassword, const CString& strAccount,
                         const CString& strInitialDirectory)
{
    TFtpClientSocket* pConnection = m_pConnection;
    if (!pConnection)
        return FALSE;
    const int nResult = pConnection->Connect(m_strHost, strUser, strPassword, strAccount, strInitialDirectory, 0);
    // A connection that could not even start leaves the window free.
    if (nResult != 0 && m_pConnection == pConnection) {
        Reset();
        return FALSE;
    }
    return nResult == 0;
}

void CFtpTransfer::CloseConnection()
{
    if (TFtpClientSocket* pConnection = m_pConnection) {
        m_pConnection = nullptr;
        pConnection->Close();
    }
}

void CFtpTransfer::Reset()
{
    SettleCommit();
    DeleteJobs();
    ClearRemoteEntries();
    m_state = FtpTransferState::idle;
    m_nDepth = 0;
    m_bRemoveNext = FALSE;
    m_bListBeforeUpload = FALSE;
    m_bListAfterStop = FALSE;
    m_strStoppedUpload.Empty();
    m_enteredDirectories.RemoveAll();
    m_bDirectoryQueued = FALSE;
    m_bStopRequested = FALSE;
    m_bTakeBase = TRUE;
    AbortTransferFile();
    CloseConnection();
    // Nothing is under way any more: no part of a bar stays.
    View().ShowProgress(0, 0);
    View().ConnectionReset();
    // A copy cut short here still tells what it missed, not a later one.
    ReportSkippedNames();
}

void CFtpTransfer::ForgetConnection()
{
    TFtpClientSocket* pConnection = m_pConnection;
    m_pConnection = nullptr;
    if (pConnection)
        PostReleaseMessage(m_hWnd, WM_FTP_CLOSECONNECTION, 0, reinterpret_cast<LPARAM>(pConnection));
}

LRESULT CFtpTransfer::OnCloseConnection(WPARAM, LPARAM lParam)
{
    // Still alive: it closes itself only when asked.
    if (auto* pConnection = reinterpret_cast<TFtpClientSocket*>(lParam); pConnection == m_pRefused) {
        m_pRefused = nullptr;
        m_bClosingOther = TRUE;
        pConnection->Close();
        m_bClosingOther = FALSE;
    }
    return 0;
}

// ---- the connection's reports ----

void CFtpTransfer::OnStatus(int nCommand)
{
    SetBusy(TRUE);
    CString strText;
    BOOL bText = TRUE;
    switch (nCommand) {
    case FTP_CONNECT: break;
    case FTP_USER: strText = "Sending user name..."; break;
    case FTP_PASS: strText = "Sending password..."; break;
    case FTP_ACCT: strText = "Sending account..."; break;
    case FTP_CWD:
    case FTP_CDUP: strText = "Changing directory..."; break;
    case FTP_PWD: strText = "Retrieving current directory..."; break;
    case FTP_NONE: strText = "Ready"; break;
    case FTP_LIST:
        // A listing always starts from an empty list.
        ClearRemoteEntries();
        m_nListLines = 0;
        m_nListBytes = 0;
        m_strListCut.Empty();
        m_dwListShown = GetTickCount();
        bText = FALSE;
        break;
    case FTP_RETR:
        m_strTransferFailure.Empty();
        if (CreateTransferFile(m_strCurrentName)) {
            strText.Format("Receiving %s", (const char*)m_strCurrentName);
            View().EnableStop(TRUE);
        }
        break;
    case FTP_MKD: strText = "Creating directory..."; break;
    case FTP_STOR:
        m_strTransferFailure.Empty();
        strText.Format("Sending %s", (const char*)m_strCurrentName);
        View().EnableStop(TRUE);
        break;
    case FTP_DELE: strText = "Delete file..."; break;
    case FTP_RNFR: strText = "Renaming entry..."; break;
    case FTP_RMD: strText = "Removing directory..."; break;
    default: bText = FALSE; break;
    }
    View().StateChanged();
    if (bText)
        SetStatusText(strText);
}

void CFtpTransfer::OnServerReply(int nCommand, const char* pszText)
{
    if (nCommand == FTP_RETR || nCommand == FTP_STOR) {
        m_strTransferFailure = FromServerName(pszText ? pszText : "");
        return;
    }
    if (nCommand != FTP_PWD)
        return;
    m_bListAfterStop = FALSE;
    const char* pOpen = pszText ? std::strchr(pszText, '"') : nullptr;
    if (pOpen) {
        const char* pClose = std::strchr(pOpen + 1, '"');
        const CString strDirectory =
            pClose ? CString(std::string(pOpen + 1, size_t(pClose - pOpen - 1)).c_str()) : CString(pOpen + 1);
        // Kept as the server's bytes, which CWD sends back; shown converted.
        m_strRemoteDirectory = strDirectory;
        if (m_bTakeBase) {
            m_strRemoteBase = strDirectory;
            m_bTakeBase = FALSE;
        }
        ShowRemoteDirectory(strDirectory);
    }
    if (m_pConnection)
        m_pConnection->ListDirectory();
}

void CFtpTransfer::StateEnd(int nCommand, int nResult)
{
    const BOOL bFailed = nResult == -1;
    if (nCommand == FTP_RETR && !bFailed && m_pTransferFile) {
        // Busy until the file is in its place.
        View().ShowProgress(0, 0);
        CommitTransferFile();
        return;
    }
    SetBusy(FALSE);
    CString strText = kReady;
    BOOL bShow = FALSE;
    const BOOL bOperating = IsOperating();
    switch (nCommand) {
    case FTP_CWD:
        if (bFailed && bOperating) {
            EndOperation();
            strText = "Error changing directory.";
            bShow = TRUE;
        }
        if (m_state == FtpTransferState::uploading) {
            // No PWD follows: the directory entered is reckoned. What is in
            // it is what a file sent there may replace: nothing in one just
            // made, what its listing shows in one that was there.
            m_strRemoteDirectory = RemoteTarget(m_strCurrentServerName);
            ClearRemoteEntries();
            if (std::exchange(m_bListBeforeUpload, FALSE) && m_pConnection)
                m_pConnection->ListDirectory();
            else
                UploadStep();
        } else {
            ClearRemoteEntries();
            if (m_pConnection)
                m_pConnection->PrintWorkingDirectory();
        }
        break;
    case FTP_LIST:
        View().ShowProgress(0, 0);
        // A last line without its line end still names an entry.
        if (!bFailed && m_strListCut.IsEmpty()) {
            m_listLines.EndListing();
            TakeListedLines();
        }
        m_listLines.Clear();
        bShow = TRUE;
        if (bFailed) {
            strText = "Error retrieving directory.";
            if (m_state == FtpTransferState::downloading || m_state == FtpTransferState::deleting)
                EndOperation();
            // A directory the server lets nobody list (an "incoming" one)
            // still takes the upload: nothing is known there to ask about.
            if (m_state == FtpTransferState::uploading)
                UploadStep();
            break;
        }
        View().RemoteListReady();
        TellStoppedUpload();
        if (m_state == FtpTransferState::uploading) {
            UploadStep();
        } else if (m_state == FtpTransferState::downloading) {
            QueueRemoteEntries();
            if (!DownloadStep()) {
                if (m_state == FtpTransferState::downloading)
                    m_state = FtpTransferState::idle;
                if (m_bDirectoryQueued && m_pConnection)
                    m_pConnection->ChangeDirectory(m_strRemoteBase);
                m_bDirectoryQueued = FALSE;
            }
        } else if (m_state == FtpTransferState::deleting) {
            QueueRemoteEntries();
            if (!DeleteStep() && m_pConnection)
                m_pConnection->ChangeDirectory(m_strRemoteBase);
        }
        break;
    case FTP_RETR:
        // Failed, or never written to a file.
        View().ShowProgress(0, 0);
        AbortTransferFile();
        if (bFailed)
            NoteFailedFile();
        EndRetrieve(FALSE, CString());
        return;
    case FTP_MKD:
        if (bFailed) {
            strText = "Error creating remote directory.";
            bShow = TRUE;
        }
        if (m_state == FtpTransferState::uploading) {
            // It was there already, or cannot be made: it is entered all the
            // same, and listed first.
            m_bListBeforeUpload = bFailed;
            if (m_pConnection)
                m_pConnection->ChangeDirectory(m_strCurrentServerName);
        } else if (!bFailed) {
            ClearRemoteEntries();
            if (m_pConnection)
                m_pConnection->PrintWorkingDirectory();
        }
        break;
    case FTP_CDUP:
        // No PWD follows: the directory the filter judges next is reckoned.
        if (!bFailed)
            m_strRemoteDirectory = RemoteTarget("..");
        if (m_state == FtpTransferState::downloading)
            DownloadStep();
        else if (m_state == FtpTransferState::deleting)
            DeleteStep();
        else if (m_state == FtpTransferState::uploading)
            UploadStep();
        break;
    case FTP_STOR:
        View().ShowProgress(0, 0);
        if (bFailed) {
            strText = "Error transferring file.";
            bShow = TRUE;
            NoteFailedFile();
        }
        if (m_state == FtpTransferState::uploading)
            UploadStep();
        else
            SetStatusText(strText);
        View().EnableStop(FALSE);
        break;
    case FTP_DELE:
        if (bFailed) {
            strText = "Error deleting file";
            bShow = TRUE;
            if (m_state == FtpTransferState::deleting)
                EndOperation();
        } else if (!DeleteStep()) {
            ClearRemoteEntries();
        }
        break;
    case FTP_RNTO:
        bShow = TRUE;
        if (bFailed) {
            strText = "Unable rename entry";
        } else {
            strText = "Rename successful";
            ClearRemoteEntries();
            if (m_pConnection)
                m_pConnection->ListDirectory();
        }
        break;
    case FTP_RMD:
        if (bFailed) {
            strText = "Error deleting directory.";
            bShow = TRUE;
            if (m_state == FtpTransferState::deleting)
                EndOperation();
        } else if (m_state == FtpTransferState::deleting && !DeleteStep()) {
            ClearRemoteEntries();
        }
        break;
    default: break;
    }
    AfterStateEnd(strText, bShow);
}

void CFtpTransfer::AfterStateEnd(const CString& strText, BOOL bShow)
{
    // A running operation has sent its next command: the engine stays busy
    // until that one ends too, also for the commands that report no start.
    View().StateChanged();
    if (bShow)
        SetStatusText(strText);
    View().ShowProgress(0, 0);
    ReportSkippedNames();
}

void CFtpTransfer::EndRetrieve(BOOL bReceived, const CString& strPath)
{
    CString strText = kReady;
    if (bReceived && !strPath.IsEmpty())
        strText = View().FileReceived(strPath);
    if (!DownloadStep()) {
        if (m_state == FtpTransferState::downloading)
            m_state = FtpTransferState::idle;
        View().LocalDirectoryChanged(FALSE);
        m_bDirectoryQueued = FALSE;
    }
    View().EnableStop(FALSE);
    View().ShowProgress(0, 0);
    AfterStateEnd(strText, TRUE);
}

void CFtpTransfer::OnError(int nCommand, const char* pszText)
{
    const CString strHost = m_strHost;
    CString strMessage;
    switch (nCommand) {
    case FTP_CONNECT: strMessage = "Error connecting to server."; break;
    case FTP_USER: strMessage = "User not allowed to connect to this server."; break;
    case FTP_PASS: strMessage = "Invalid password for this server."; break;
    case FTP_ACCT: strMessage = pszText ? pszText : ""; break;
    case FTP_CWD: strMessage = "Error changing directory."; break;
    case FTP_LIST: strMessage = "Error receiving directory list"; break;
    case FTP_RETR: strMessage = "Server error receiving file from " + strHost + "."; break;
    case FTP_MKD:
        strMessage = "Server error creating directory on " + strHost + "." +
                     " You may not have permissions to create directories on this server.";
        break;
    case FTP_STOR: strMessage = "Server error sending file to " + strHost + "."; break;
    case FTP_DELE:
        strMessage = "Server error deleting file from " + strHost + "." +
                     " You may not have permissions to delete files from this server.";
        break;
    case FTP_RNFR:
    case FTP_RNTO:
        strMessage = "Server error renaming file. You may not have permissions to rename files on " + strHost + ".";
        break;
    case FTP_RMD: {
        // What the server said is the cause it gives (a directory still not
        // empty, one it lets nobody remove): no guess stands in its place.
        const CString strWhy = LastLine(FromServerName(pszText ? pszText : ""));
        strMessage = "Server error removing directory from " + strHost + ".";
        strMessage += strWhy.IsEmpty()
                          ? CString(" You may not have permissions to remove directories from this server.")
                          : " The server said: \"" + ShowControlsEscaped(strWhy) + "\"";
        break;
    }
    default: strMessage = "Error performing action."; break;
    }
    // A transfer that failed on this side (a file that cannot be read, a
    // data connection refused) is told in the connection's own words, which
    // carry no reply code: the server is not to blame for it.
    const BOOL bOwnWords = pszText && *pszText &&
                           !(std::isdigit((unsigned char)pszText[0]) && std::isdigit((unsigned char)pszText[1]) &&
                             std::isdigit((unsigned char)pszText[2]));
    if (bOwnWords && (nCommand == FTP_LIST || nCommand == FTP_RETR || nCommand == FTP_STOR))
        strMessage = pszText;
    if (nCommand == FTP_RETR || nCommand == FTP_STOR)
        m_strTransferFailure = strMessage;
    if (nCommand >= FTP_CONNECT && nCommand <= FTP_ACCT) {
        // The connection closes itself after this report.
        m_pConnection = nullptr;
        Reset();
        View().StateChanged();
    }
    strMessage.TrimRight("\r\n");
    if (!strMessage.IsEmpty())
        FtpMessageBox(strMessage, MB_OK | MB_ICONEXCLAMATION);
}

void CFtpTransfer::OnListData(int nCount)
{
    if (!m_strListCut.IsEmpty())
        return;  // stopped: what still comes is not taken
    nCount = std::max(nCount, 0);
    // The bytes beyond the bound are not taken, nor the lines beyond it:
    // the line the bound falls in goes whole.
    BOOL bOver = FALSE;
    if (m_nListBytes + uint64_t(nCount) > m_nListingByteLimit) {
        nCount = int(m_nListingByteLimit - std::min(m_nListBytes, m_nListingByteLimit));
        bOver = TRUE;
    }
    m_nListBytes += uint64_t(nCount);
    m_listLines.Commit(size_t(nCount));
    if (TakeListedLines() || bOver) {
        CutListing();
        return;
    }
    // A long listing tells how far it got a few times a second.
    if (const DWORD dwNow = GetTickCount(); dwNow - m_dwListShown >= kProgressMs) {
        m_dwListShown = dwNow;
        CString strText;
        strText.Format("Receiving the directory listing: %d entries",
                       int(m_remoteDirectories.GetSize() + m_remoteFiles.GetSize()));
        SetStatusText(strText);
    }
}

void CFtpTransfer::CutListing()
{
    const BOOL bOperation = m_state == FtpTransferState::downloading || m_state == FtpTransferState::deleting;
    m_strListCut.Format("The server's listing of %s went on beyond %d lines or %d MB, more than any directory has, so "
                        "it was stopped there; %s",
                        (const char*)ShowControlsEscaped(FromServerName(m_strRemoteDirectory)), m_nListingLineLimit,
                        int(m_nListingByteLimit / (1024 * 1024)),
                        bOperation ? "the copy or delete that needed it was stopped too, and the entries that arrived "
                                     "are shown."
                                   : "the entries that arrived are shown.");
    m_listLines.Clear();
    if (m_pConnection && !m_bStopRequested) {
        m_bStopRequested = TRUE;
        m_pConnection->Abort();
    }
}

BOOL CFtpTransfer::TakeListedLines()
{
    const int nServerType = m_pConnection ? m_pConnection->m_nServerType : FTPSERVER_UNIX;
    BOOL bMore = FALSE;
    m_nListLines += TakeListEntries(m_listLines, nServerType, m_nListingLineLimit - m_nListLines, m_remoteDirectories,
                                    m_remoteFiles, bMore);
    return bMore;
}

void CFtpTransfer::TellListingCut()
{
    if (m_strListCut.IsEmpty())
        return;
    const CString strText = m_strListCut;
    m_strListCut.Empty();
    View().RemoteListReady();
    SetStatusText(strText);
    FtpMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

void CFtpTransfer::ShowTransferProgress(const char* pszVerb, long nDone, long nSize)
{
    // Blocks come far more often than anyone reads the text; painting it
    // for each would take longer than the transfer.
    const DWORD dwNow = GetTickCount();
    CString strShown = pszVerb;
    strShown += m_strCurrentName;
    if (strShown == m_strProgressShown && nDone < nSize && dwNow - m_dwProgressShown < kProgressMs)
        return;
    m_strProgressShown = strShown;
    m_dwProgressShown = dwNow;
    CString strText;
    strText.Format("%s%s (%.1fk of %.1fk, %.1f%% complete)", pszVerb, (const char*)m_strCurrentName,
                   double(nDone) / 1024, double(nSize) / 1024, nSize ? double(nDone) / double(nSize) * 100 : 0.0);
    SetStatusText(strText);
    // The bar counts kilobytes once a transfer no longer fits an int.
    if (nSize > 0x7FFFFFFF)
        View().ShowProgress(int(nSize / 1024), int(nDone / 1024));
    else
        View().ShowProgress(int(nSize), int(nDone));
}

void CFtpTransfer::OnReceiveData(const char* pData, long nTransferSize, long nReceived, int nCount)
{
    ShowTransferProgress("Receiving ", nReceived, nTransferSize);
    if (!m_pTransferFile)
        return;
    try {
        m_pTransferFile->Write(pData, UINT(nCount));
    } catch (const CFileException&) {
        // Nothing half written stays: the transfer stops and its file goes.
        AbortTransferFile();
        if (m_pConnection && !m_bStopRequested) {
            m_bStopRequested = TRUE;
            m_pConnection->Abort();
        }
        SetStatusText("Error writing file.");
        FtpMessageBox("Error writing file.", MB_OK | MB_ICONEXCLAMATION);
    }
}

void CFtpTransfer::OnSendProgress(const char*, long nTransferSize, long nSent)
{
    ShowTransferProgress("Sending ", nSent, nTransferSize);
}

void CFtpTransfer::OnTransferAborted()
{
    EndOperation();
    View().EnableStop(FALSE);
    View().TransferStopped();
    // Still busy while the directory is read again after a stopped upload.
    m_state = m_bListAfterStop ? FtpTransferState::command : FtpTransferState::idle;
    m_bStopRequested = FALSE;
    m_bTakeBase = TRUE;
    View().ShowProgress(0, 0);
    SetStatusText(kReady);
    View().StateChanged();
    ReportSkippedNames();
    TellListingCut();
}

void CFtpTransfer::OnTransferIncomplete(long nReceived, long nAnnounced)
{
    // Nothing of it is kept as the file (the retrieval's end drops it); a
    // copy of many names it with the others that did not arrive, a single
    // file says so at once.
    m_strTransferFailure.Format("only %ld of the %ld bytes the server announced came", nReceived, nAnnounced);
    if (m_state == FtpTransferState::downloading)
        return;
    CString strText;
    strText.Format("%s did not arrive whole: %s before the server said it was sent. What came was not kept.",
                   (const char*)ShowControlsEscaped(m_strCurrentName), (const char*)m_strTransferFailure);
    FtpMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

void CFtpTransfer::OnSiteRefused(const char* pszHost)
{
    CString strText;
    strText.Format(filtertexts::kSiteCensored, pszHost ? pszHost : "");
    SetStatusText(strText);
    m_pRefused = m_pConnection;
    ForgetConnection();
    // Nothing runs now: the window is free again.
    SetBusy(FALSE);
    View().StateChanged();
}

void CFtpTransfer::OnConnectionEnded(const char* pszHost, const char* pszWhy)
{
    const CString strHost = pszHost ? pszHost : "";
    m_pConnection = nullptr;
    Reset();
    FtpMessageBox(FormatFtpConnectionEnded(strHost, pszWhy ? pszWhy : ""), MB_OK | MB_ICONINFORMATION);
}

void CFtpTransfer::OnClosed()
{
    // A connection let go of earlier is no longer the engine's.
    if (m_bClosingOther)
        return;
    m_pConnection = nullptr;
    View().StateChanged();
}

// ---- the user's commands ----

CString CFtpTransfer::RemoteTarget(const CString& strTarget) const
{
    if (!strTarget.IsEmpty() && strTarget[0] == '/')
        return strTarget;
    CString strBase = m_strRemoteDirectory;
    if (strTarget == "..") {
        const int nSlash = strBase.ReverseFind('/');
        return nSlash <= 0 ? CString("/") : strBase.Left(nSlash);
    }
    if (strBase.IsEmpty() || strBase[strBase.GetLength() - 1] != '/')
        strBase += "/";
    return strBase + strTarget;
}

BOOL CFtpTransfer::ChangeRemoteDirectory(const CString& strTarget)
{
    if (!m_pConnection || IsFtpSiteRefused(m_strHost, FromServerName(RemoteTarget(strTarget))))
        return FALSE;
    SetBusy(TRUE);
    m_pConnection->ChangeDirectory(strTarget);
    return TRUE;
}

BOOL CFtpTransfer::EnterRemoteDirectory(const CString& strTarget)
{
    m_bTakeBase = TRUE;
    if (ChangeRemoteDirectory(strTarget))
        return TRUE;
    m_bTakeBase = FALSE;
    return FALSE;
}

BOOL CFtpTransfer::Refresh()
{
    if (!m_pConnection)
        return FALSE;
    SetBusy(TRUE);
    ClearRemoteEntries();
    m_pConnection->ListDirectory();
    return TRUE;
}

BOOL CFtpTransfer::Rename(const CString& strFrom, const CString& strTo)
{
    if (!m_pConnection)
        return FALSE;
    // A name another entry has is asked about, as on this computer.
    if (strTo != strFrom && FindListedEntry(strTo) && !AskToReplaceRemote(strTo))
        return FALSE;
    SetBusy(TRUE);
    m_pConnection->Rename(strFrom, strTo);
    return TRUE;
}

BOOL CFtpTransfer::MakeRemoteDirectory(const CString& strName)
{
    if (!m_pConnection)
        return FALSE;
    SetBusy(TRUE);
    m_pConnection->MakeDirectory(strName);
    return TRUE;
}

BOOL CFtpTransfer::RemoveRemoteDirectory(const CString& strName)
{
    if (!m_pConnection)
        return FALSE;
    SetBusy(TRUE);
    m_pConnection->RemoveDirectory(strName);
    return TRUE;
}

void CFtpTransfer::Stop()
{
    SetStatusText("Canceling transfer, please wait...");
    if (m_pConnection && !m_bStopRequested) {
        View().EnableStop(FALSE);
        m_bStopRequested = TRUE;
        // A file stopped while it is sent stays on the server as far as it
        // got, under its whole name: the directory is read again to show
        // it, once the abort is over.
        const BOOL bSending = m_pConnection->m_nCurrentCommand == FTP_STOR;
        if (bSending) {
            DirectoryEntry info;
            m_strStoppedUpload = m_pConnection->m_strSecondName;
            m_nStoppedUploadSize = GetPathInfo(m_pConnection->m_strLocalPath, info, fsExactName) ? info.nSize : 0;
            m_bListAfterStop = TRUE;
        }
        m_pConnection->Abort(bSending);
    }
}

void CFtpTransfer::TellStoppedUpload()
{
    const CString strName = std::exchange(m_strStoppedUpload, CString());
    const CFtpDirEntry* pEntry = strName.IsEmpty() ? nullptr : FindListedEntry(strName);
    if (!pEntry || pEntry->IsDirectory() || pEntry->m_nSize >= m_nStoppedUploadSize)
        return;
    CString strText;
    strText.Format("Sending %s was stopped. The part of it that reached the server (%lu of %llu bytes) stays there "
                   "under the file's name.",
                   (const char*)ShowControlsEscaped(FromServerName(RemoteTarget(strName))), pEntry->m_nSize,
                   m_nStoppedUploadSize);
    FtpMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

void CFtpTransfer::GetOneFile(const CString& strName, const CString& strServerName)
{
    if (!m_pConnection)
        return;
    m_strCurrentName = strName;
    m_strCurrentServerName = strServerName;
    if (!AcceptDownloadTarget(m_strCurrentName)) {
        ReportSkippedNames();
        return;
    }
    SetBusy(TRUE);
    m_pConnection->GetFile(m_strCurrentServerName, m_strCurrentName);
}

void CFtpTransfer::PutOneFile(const CString& strName)
{
    if (!m_pConnection)
        return;
    m_strCurrentName = strName;
    m_strCurrentServerName = ToServerName(m_strCurrentName);
    if (!IsFtpSendable(m_strCurrentServerName)) {
        NoteSkippedName(m_strCurrentName);
        ReportSkippedNames();
        return;
    }
    if (!AcceptUploadTarget(m_strCurrentServerName))
        return;
    CString strText;
    strText.Format("Sending %s", (const char*)m_strCurrentName);
    SetStatusText(strText);
    SetBusy(TRUE);
    m_pConnection->PutFile(m_strCurrentServerName, JoinLocalPath(m_strLocalDirectory, m_strCurrentName));
}

// ---- the operations ----

void CFtpTransfer::DeleteJobs() { m_jobs.clear(); }

void CFtpTransfer::EndOperation()
{
    SettleCommit();
    DeleteJobs();
    if (IsOperating())
        m_state = FtpTransferState::idle;
    m_bRemoveNext = FALSE;
    m_bListBeforeUpload = FALSE;
    m_nDepth = 0;
    m_bDirectoryQueued = FALSE;
    m_enteredDirectories.RemoveAll();
    AbortTransferFile();
}

void CFtpTransfer::PushJob(CTransferJob* pJob, BOOL bDirectory)
{
    m_jobs.emplace_back(pJob);
    if (bDirectory)
        m_bDirectoryQueued = TRUE;
}

void CFtpTransfer::BeginOperation(FtpTransferState state)
{
    m_state = state;
    m_nDepth = 0;
    if (state == FtpTransferState::uploading)
        m_strUploadStart = m_strLocalDirectory;
    else if (state == FtpTransferState::downloading)
        m_strDownloadStart = m_strLocalDirectory;
}

namespace {
// The entries as a job, in their order: directories to enter and files; a
// link is a leaf, copied or deleted as itself, never entered. The site's
// entries go by the names the server knows them by.
void AddEntries(CTransferJob& job, CObArray& entries, BOOL bServerNames, BOOL& bDirectory)
{
    for (int i = 0; i < entries.GetSize(); ++i) {
        auto* pEntry = static_cast<CFtpDirEntry*>(entries[i]);
        if (pEntry->m_strName.IsEmpty())
            continue;
        const CString& strName = bServerNames ? pEntry->m_strServerName : pEntry->m_strName;
        if (pEntry->IsDirectory() && !pEntry->IsLink()) {
            job.m_directories.AddTail(strName);
            bDirectory = TRUE;
        } else {
            job.m_files.AddTail(strName);
            if (pEntry->IsLink())
                job.m_links.insert(strName);
        }
    }
}
}  // namespace

void CFtpTransfer::QueueRemoteEntries()
{
    auto pJob = std::make_unique<CTransferJob>();
    BOOL bDirectory = FALSE;
    AddEntries(*pJob, m_remoteDirectories, TRUE, bDirectory);
    AddEntries(*pJob, m_remoteFiles, TRUE, bDirectory);
    PushJob(pJob.release(), bDirectory);
}

void CFtpTransfer::QueueLocalEntries()
{
    CObArray dirs, files;
    ReadLocalEntries(m_strLocalDirectory, dirs, files);
    const int nSortKey = View().LocalSortKey();
    SortEntries(dirs, nSortKey);
    SortEntries(files, nSortKey);
    auto pJob = std::make_unique<CTransferJob>();
    BOOL bDirectory = FALSE;
    AddEntries(*pJob, dirs, FALSE, bDirectory);
    AddEntries(*pJob, files, FALSE, bDirectory);
    DeleteEntries(dirs);
    DeleteEntries(files);
    // An upload's directories tell nothing about the start directory.
    m_jobs.emplace_back(pJob.release());
}

void CFtpTransfer::StartUpload(CTransferJob* pSelection)
{
    std::unique_ptr<CTransferJob> pJob(pSelection);
    if (!m_pConnection)
        return;
    BeginOperation(FtpTransferState::uploading);
    PushJob(pJob.release(), FALSE);
    UploadStep();
}

void CFtpTransfer::StartDownload(CTransferJob* pSelection, BOOL bDirectory)
{
    std::unique_ptr<CTransferJob> pJob(pSelection);
    if (!m_pConnection)
        return;
    BeginOperation(FtpTransferState::downloading);
    PushJob(pJob.release(), bDirectory);
    if (!DownloadStep())
        EndEmptyDownload();
}

void CFtpTransfer::EndEmptyDownload()
{
    m_state = FtpTransferState::idle;
    m_bDirectoryQueued = FALSE;
    DeleteJobs();
    View().LocalDirectoryChanged(FALSE);
    View().StateChanged();
    ReportSkippedNames();
}

BOOL CFtpTransfer::UploadStep()
{
    if (m_jobs.empty()) {
        if (m_state == FtpTransferState::uploading)
            m_state = FtpTransferState::idle;
        ClearRemoteEntries();
        if (IsConnected())
            m_pConnection->ListDirectory();
        return FALSE;
    }
    CTransferJob* pJob = m_jobs.back().get();
    while (!pJob->m_files.IsEmpty()) {
        m_strCurrentName = pJob->m_files.RemoveHead();
        m_strCurrentServerName = ToServerName(m_strCurrentName);
        if (!m_pConnection)
            return TRUE;
        // Only regular files are sent (a link is followed to its file; one
        // to a directory or to nothing is passed over).
        const CString strPath = JoinLocalPath(m_strLocalDirectory, m_strCurrentName);
        if (GetLocalKind(strPath, TRUE) != LOCAL_FILE)
            continue;
        if (!IsFtpSendable(m_strCurrentServerName)) {
            NoteSkippedName(m_strCurrentName);
            continue;
        }
        if (!AcceptUploadTarget(m_strCurrentServerName))
            continue;
        CString strText;
        strText.Format("Sending %s", (const char*)m_strCurrentName);
        SetStatusText(strText);
        m_pConnection->PutFile(m_strCurrentServerName, strPath);
        return TRUE;
    }
    while (!pJob->m_directories.IsEmpty()) {
        m_strCurrentName = pJob->m_directories.RemoveHead();
        m_strCurrentServerName = ToServerName(m_strCurrentName);
        if (!IsFtpSendable(m_strCurrentServerName)) {
            NoteSkippedName(m_strCurrentName);
            continue;
        }
        ChangeLocalDirectory(JoinLocalPath(m_strLocalDirectory, m_strCurrentName), TRUE);
        QueueLocalEntries();
        ++m_nDepth;
        // A directory the listing shows is entered as it is, and listed.
        const CFtpDirEntry* pThere = FindListedEntry(m_strCurrentServerName);
        if (pThere && pThere->IsDirectory() && !pThere->IsLink()) {
            m_bListBeforeUpload = TRUE;
            if (m_pConnection)
                m_pConnection->ChangeDirectory(m_strCurrentServerName);
        } else if (m_pConnection) {
            m_pConnection->MakeDirectory(m_strCurrentServerName);
        }
        return TRUE;
    }
    m_jobs.pop_back();
    if (!m_jobs.empty()) {
        if (m_nDepth == 0)
            return FALSE;
        --m_nDepth;
        ChangeLocalDirectory(LocalParentDirectory(m_strLocalDirectory));
        if (m_pConnection)
            m_pConnection->ChangeToParent();
        return TRUE;
    }
    if (m_state == FtpTransferState::uploading)
        m_state = FtpTransferState::idle;
    if (m_pConnection)
        m_pConnection->ChangeDirectory(m_strRemoteBase);
    ShowRemoteDirectory(m_strRemoteBase);
    ChangeLocalDirectory(m_strUploadStart.IsEmpty() ? m_strLocalDirectory : m_strUploadStart);
    return FALSE;
}

BOOL CFtpTransfer::DownloadStep()
{
    if (m_jobs.empty())
        return FALSE;
    CTransferJob* pJob = m_jobs.back().get();
    while (!pJob->m_files.IsEmpty()) {
        m_strCurrentServerName = pJob->m_files.RemoveHead();
        m_strCurrentName = FromServerName(m_strCurrentServerName);
        m_bCurrentLink = pJob->m_links.count(m_strCurrentServerName) != 0;
        if (!AcceptDownloadTarget(m_strCurrentName))
            continue;
        if (m_pConnection)
            m_pConnection->GetFile(m_strCurrentServerName, m_strCurrentName);
        return TRUE;
    }
    while (!pJob->m_directories.IsEmpty()) {
        m_strCurrentServerName = pJob->m_directories.RemoveHead();
        m_strCurrentName = FromServerName(m_strCurrentServerName);
        // The directory's name becomes a local directory only as a plain
        // name, and only inside the directory the download started in.
        if (!IsSafeLocalName(m_strCurrentName)) {
            NoteSkippedName(m_strCurrentName);
            continue;
        }
        const CString strLocal = JoinLocalPath(m_strLocalDirectory, m_strCurrentName);
        if (!MakeLocalDirectory(strLocal)) {
            if (GetLastError() != ERROR_ALREADY_EXISTS) {
                ReportLocalFileError(0);
                continue;
            }
            // Something else of that name is in the way.
            if (GetLocalKind(strLocal, FALSE) != LOCAL_DIRECTORY) {
                NoteSkippedName(m_strCurrentName);
                continue;
            }
        }
        if (!IsLocalPathUnder(JoinLocalPath(strLocal, "x"), m_strDownloadStart)) {
            NoteSkippedName(m_strCurrentName);
            continue;
        }
        if (IsFtpSiteRefused(m_strHost, FromServerName(RemoteTarget(m_strCurrentServerName))))
            continue;
        ++m_nDepth;
        if (m_pConnection)
            m_pConnection->ChangeDirectory(m_strCurrentServerName);
        ChangeLocalDirectory(strLocal);
        return TRUE;
    }
    m_jobs.pop_back();
    if (!m_jobs.empty()) {
        if (m_nDepth == 0)
            return FALSE;
        --m_nDepth;
        if (m_pConnection)
            m_pConnection->ChangeToParent();
        ChangeLocalDirectory(LocalParentDirectory(m_strLocalDirectory));
        return TRUE;
    }
    if (m_state == FtpTransferState::downloading)
        m_state = FtpTransferState::idle;
    ChangeLocalDirectory(m_strDownloadStart);
    // The server is back where the copy started, but the list still shows
    // the last directory read: read the start again.
    if (m_bDirectoryQueued && m_pConnection) {
        m_bDirectoryQueued = FALSE;
        m_pConnection->ChangeDirectory(m_strRemoteBase);
    }
    return FALSE;
}

BOOL CFtpTransfer::DeleteStep()
{
    if (m_bRemoveNext) {
        // The directory just left, which is now empty.
        const CString strName = m_enteredDirectories.IsEmpty() ? CString() : m_enteredDirectories.RemoveHead();
        m_bRemoveNext = FALSE;
        if (m_pConnection)
            m_pConnection->RemoveDirectory(strName);
        return TRUE;
    }
    if (m_jobs.empty()) {
        if (m_state == FtpTransferState::deleting)
            m_state = FtpTransferState::idle;
        m_nDepth = 0;
        if (m_pConnection)
            m_pConnection->ChangeDirectory(m_strRemoteBase);
        ShowRemoteDirectory(m_strRemoteBase);
        return FALSE;
    }
    CTransferJob* pJob = m_jobs.back().get();
    if (!pJob->m_files.IsEmpty()) {
        m_strCurrentServerName = pJob->m_files.RemoveHead();
        m_strCurrentName = FromServerName(m_strCurrentServerName);
        if (m_pConnection)
            m_pConnection->DeleteFile(m_strCurrentServerName);
        return TRUE;
    }
    while (!pJob->m_directories.IsEmpty()) {
        m_strCurrentServerName = pJob->m_directories.RemoveHead();
        m_strCurrentName = FromServerName(m_strCurrentServerName);
        if (IsFtpSiteRefused(m_strHost, FromServerName(RemoteTarget(m_strCurrentServerName))))
            continue;
        m_enteredDirectories.AddHead(m_strCurrentServerName);
        ++m_nDepth;
        if (m_pConnection)
            m_pConnection->ChangeDirectory(m_strCurrentServerName);
        return TRUE;
    }
    m_jobs.pop_back();
    if (m_jobs.empty()) {
        if (m_state == FtpTransferState::deleting)
            m_state = FtpTransferState::idle;
        m_bRemoveNext = FALSE;
        if (m_pConnection)
            m_pConnection->ChangeDirectory(m_strRemoteBase);
        ShowRemoteDirectory(m_strRemoteBase);
        return FALSE;
    }
    if (m_nDepth == 0)
        return FALSE;
    --m_nDepth;
    if (m_pConnection)
        m_pConnection->ChangeToParent();
    m_bRemoveNext = TRUE;
    return TRUE;
}

void CFtpTransfer::ClearRemoteEntries()
{
    View().RemoteListCleared();
    DeleteEntries(m_remoteDirectories);
    DeleteEntries(m_remoteFiles);
    m_listLines.Clear();
}

// ---- the received file ----

BOOL CFtpTransfer::AcceptDownloadTarget(const CString& strName)
{
    if (!IsSafeLocalName(strName)) {
        NoteSkippedName(strName);
        return FALSE;
    }
    const CString strTarget = JoinLocalPath(m_strLocalDirectory, strName);
    const CString strRoot = m_state == FtpTransferState::downloading ? m_strDownloadStart : m_strLocalDirectory;
    if (!IsLocalPathUnder(strTarget, strRoot)) {
        NoteSkippedName(strName);
        return FALSE;
    }
    if (const int nKind = GetLocalKind(strTarget, FALSE); nKind == LOCAL_DIRECTORY) {
        // A file never replaces a directory: nothing to ask, only to tell
        // (with the other files that did not arrive).
        m_failedFiles.push_back({PathFromStart(strName), "a directory of that name is in its place here"});
        return FALSE;
    } else if (nKind != LOCAL_NONE) {
        CString strQuestion;
        strQuestion.Format("%s already exists. Overwrite?", (const char*)strTarget);
        if (FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
    }
    return TRUE;
}

CFtpDirEntry* CFtpTransfer::FindListedEntry(const CString& strServerName)
{
    // The servers of the PC's systems take names in any letter case.
    const int nType = m_pConnection ? m_pConnection->m_nServerType : FTPSERVER_UNIX;
    const BOOL bAnyCase =
        nType == FTPSERVER_PC || nType == FTPSERVER_WINNT || nType == FTPSERVER_WINNT_L8 || nType == FTPSERVER_PC_L8;
    for (CObArray* pEntries : {&m_remoteFiles, &m_remoteDirectories})
        for (int i = 0; i < pEntries->GetSize(); ++i) {
            auto* pEntry = static_cast<CFtpDirEntry*>(pEntries->GetAt(i));
            if (bAnyCase ? EqualNoCase1252(pEntry->m_strServerName.view(), strServerName.view())
                         : pEntry->m_strServerName == strServerName)
                return pEntry;
        }
    return nullptr;
}

BOOL CFtpTransfer::AskToReplaceRemote(const CString& strServerName)
{
    CString strQuestion;
    strQuestion.Format("%s already exists. Overwrite?",
                       (const char*)ShowControlsEscaped(FromServerName(RemoteTarget(strServerName))));
    return FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

BOOL CFtpTransfer::AcceptUploadTarget(const CString& strServerName)
{
    // A directory of the name is no file to replace: the server refuses the
    // file, and says so.
    const CFtpDirEntry* pEntry = FindListedEntry(strServerName);
    return !pEntry || (pEntry->IsDirectory() && !pEntry->IsLink()) || AskToReplaceRemote(strServerName);
}

BOOL CFtpTransfer::CreateTransferFile(const CString& strName)
{
    AbortTransferFile();
    const CString strTarget = JoinLocalPath(m_strLocalDirectory, strName);
    // The data goes to a temporary beside the target (the safe writer's,
    // which a later start's clean-up knows), under the exact name the
    // server gave: another file whose name differs in letter case stays.
    auto pFile = std::make_unique<CSafeFile>();
    CFileException error;
    if (!IsSafeLocalName(strName) ||
        !pFile->OpenReplace(strTarget, CSafeFile::exactName | CSafeFile::backgroundWriteBack | CSafeFile::userChosen,
                            &error)) {
        if (error.m_lOsError != LONG(ERROR_OWN_FILE))
            FtpMessageBox("Error creating transfer file.", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    m_pTransferFile = std::move(pFile);
    m_strTransferTarget = strTarget;
    return TRUE;
}

void CFtpTransfer::AbortTransferFile()
{
    if (!m_pTransferFile)
        return;
    m_pTransferFile->Abort();
    m_pTransferFile.reset();
    m_strTransferTarget.Empty();
}

void CFtpTransfer::CommitTransferFile()
{
    // The sync of a large file takes long enough to stall the window: it and
    // the rename run on a thread of their own, and the next step waits for
    // them. The target is untouched until the whole file is on the disk.
    std::shared_ptr<CSafeFile> pFile(std::move(m_pTransferFile));
    m_strCommitPath = m_strTransferTarget;
    m_strTransferTarget.Empty();
    View().EnableStop(FALSE);
    auto pKept = std::make_shared<std::atomic<bool>>(false);
    m_pCommitKept = pKept;
    auto work = [pFile, pKept] {
        try {
            pFile->Commit();
            *pKept = true;
        } catch (const CFileException&) {
            pFile->Abort();
        }
    };
    auto done = [this, pKept] {
        const CString strPath = m_strCommitPath;
        m_pCommitKept.reset();
        if (!*pKept) {
            FtpMessageBox("Error writing file.", MB_OK | MB_ICONEXCLAMATION);
            m_strTransferFailure = "Error writing file.";
            NoteFailedFile();
        }
        SetBusy(FALSE);
        EndRetrieve(*pKept, strPath);
    };
    if (!m_commit.Start(work, done)) {
        work();
        done();
    }
}

void CFtpTransfer::SettleCommit()
{
    if (!m_commit.IsRunning())
        return;
    m_commit.Cancel();
    const BOOL bKept = m_pCommitKept && *m_pCommitKept;
    m_pCommitKept.reset();
    if (bKept)
        View().FileReceived(m_strCommitPath);
    else
        FtpMessageBox("Error writing file.", MB_OK | MB_ICONEXCLAMATION);
}

// ---- the names passed over ----

void CFtpTransfer::NoteSkippedName(const CString& strName) { m_skippedNames.push_back(strName); }

void CFtpTransfer::NoteFailedFile()
{
    const CString strWhy = std::exchange(m_strTransferFailure, CString());
    // Only a copy of many files goes on past a file that did not get
    // across; a single file's end is its own report. A link comes only when
    // it leads to a file: one the server cannot send (one to a directory) is
    // passed over, as links are never entered.
    const BOOL bDownload = m_state == FtpTransferState::downloading;
    if (!(bDownload || m_state == FtpTransferState::uploading) || (bDownload && m_bCurrentLink))
        return;
    // The server's words (their last line) say why.
    m_failedFiles.push_back({PathFromStart(m_strCurrentName), LastLine(strWhy)});
}

CString CFtpTransfer::PathFromStart(const CString& strName) const
{
    // A copy's file is named from where the copy started on this computer,
    // so that a file deep in a tree is found again; a single file by itself.
    const BOOL bDownload = m_state == FtpTransferState::downloading;
    if (!bDownload && m_state != FtpTransferState::uploading)
        return strName;
    CString strPath = JoinLocalPath(m_strLocalDirectory, strName);
    CString strStart = bDownload ? m_strDownloadStart : m_strUploadStart;
    if (!strStart.IsEmpty() && strStart[strStart.GetLength() - 1] != '/')
        strStart += "/";
    if (!strStart.IsEmpty() && strPath.Left(strStart.GetLength()) == strStart)
        strPath = strPath.Mid(strStart.GetLength());
    return strPath;
}

namespace {
// A name or reason as it came, its control characters escaped and its
// length bounded.
CString ShownText(const CString& strText)
{
    std::string text = strText.str();
    if (text.size() > 100)
        text = text.substr(0, 100) + "...";
    return ShowControlsEscaped(CString(text));
}

// A heading and the first of the lines below it, with the count of the rest.
CString BoundedList(const char* pszHeading, const std::vector<CString>& lines)
{
    constexpr size_t kShown = 20;
    CString strText = pszHeading;
    for (size_t i = 0; i < lines.size() && i < kShown; ++i)
        strText += "\n" + lines[i];
    if (lines.size() > kShown) {
        CString strMore;
        strMore.Format("\n... and %d more.", int(lines.size() - kShown));
        strText += strMore;
    }
    return strText;
}
}  // namespace

void CFtpTransfer::ReportSkippedNames()
{
    if ((m_skippedNames.empty() && m_failedFiles.empty()) || IsOperating())
        return;
    std::vector<CString> skipped, failed;
    for (const CString& strName : m_skippedNames)
        skipped.push_back(ShownText(strName));
    for (const auto& [strPath, strWhy] : m_failedFiles)
        failed.push_back(ShownText(strPath) + (strWhy.IsEmpty() ? CString() : " (" + ShownText(strWhy) + ")"));
    m_skippedNames.clear();
    m_failedFiles.clear();
    // One box tells both, the files that did not come first.
    CString strText;
    if (!failed.empty())
        strText = BoundedList("These files did not arrive:\n", failed);
    if (!skipped.empty()) {
        if (!strText.IsEmpty())
            strText += "\n\n";
        strText += BoundedList("These items were passed over: their names cannot be used on this computer or sent to "
                               "the server.\n",
                               skipped);
    }
    FtpMessageBox(strText, MB_OK | (failed.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}
