// The FTP window's transfer engine: the view's reports from its connection,
// and copies of several items, of whole trees in either direction, and
// deletes of trees on the server, each a chain of single commands started
// from the end report of the command before.
#include "ftp/ftpview.h"
#include "ftp/ftpentry.h"
#include "ftp/ftpframe.h"
#include "ftp/ftplocal.h"

#include "core/appservices.h"
#include "platform/base/exceptions.h"
#include "platform/base/findfile.h"
#include "platform/base/lasterror.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "resources/commands.h"
#include "resources/controls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {
const char kReady[] = "File Transfer Ready.";
// The least number of milliseconds between two paints of the progress text for the same item.
constexpr DWORD kProgressMs = 100;
}

void CFTPView::SetStatusText(const char* pszText)
{
    if (CFTPFrame* pFrame = GetFtpFrame())
        pFrame->SetStatusText(pszText);
}

void CFTPView::SetProgress(int nRange, int nPosition)
{
    if (CFTPFrame* pFrame = GetFtpFrame())
        pFrame->SetProgress(nRange, nPosition);
}

// Marks the window busy and shows what is starting; StateEnd takes the mark away again. A listing
// leaves the status line as it is, because bText is cleared for it.
void CFTPView::OnStatus(int nCommand)
{
    m_bBusy = 1;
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
        ClearRemoteList();
        bText = FALSE;
        break;
    case FTP_RETR:
        // The file is opened under m_strCurrentName, so whoever asks for a download must set that
        // name first. If it cannot be opened, m_bTransferOpen stays 0 and OnReceiveData drops the
        // blocks that arrive.
        if (CreateTransferFile(m_strCurrentName)) {
            strText.Format("Receiving %s", (const char*)m_strCurrentName);
            EnableButton(IDC_FTP_STOP_BUTTON, TRUE);
        }
        break;
    case FTP_MKD: strText = "Creating directory..."; break;
    case FTP_STOR:
        strText.Format("Sending %s", (const char*)m_strCurrentName);
        EnableButton(IDC_FTP_STOP_BUTTON, TRUE);
        break;
    case FTP_DELE: strText = "Delete file..."; break;
    case FTP_RNFR: strText = "Renaming entry..."; break;
    case FTP_RMD: strText = "Removing directory..."; break;
    default: bText = FALSE; break;
    }
    UpdateButtons();
    if (bText)
        SetStatusText(strText);
}

// Takes the directory from between the first two quotes of the PWD reply: 257 "/pub" is current
// gives /pub. Without a closing quote the rest of the text is taken, and without any quote the
// known directory stays. A listing is asked for in each case, which makes PWD the middle link of
// the chain CWD, PWD, LIST.
void CFTPView::OnServerReply(int nCommand, const char* pszText)
{
    if (nCommand != FTP_PWD)
        return;
    const char* pOpen = pszText ? std::strchr(pszText, '"') : nullptr;
    if (pOpen) {
        const char* pClose = std::strchr(pOpen + 1, '"');
        const CString strDirectory =
            pClose ? CString(std::string(pOpen + 1, size_t(pClose - pOpen - 1)).c_str()) : CString(pOpen + 1);
        // Kept as the server's bytes, which CWD sends back; shown converted.
        m_strRemoteDirectory = strDirectory;
        // The first directory reported after a reset or a stop becomes the base, to which tree
        // copies and deletes send the server back when they are done.
        if (m_bTakeBase) {
            m_strRemoteBase = strDirectory;
            m_bTakeBase = 0;
        }
        SetDlgItemText(IDC_FTP_REMOTE_LABEL, FromServerName(strDirectory));
    }
    if (m_pConnection)
        m_pConnection->ListDirectory();
}

// Runs at the end of each command and sends the next one of a running operation, so a tree copy or
// delete advances only through here. A result of -1 means failure. The order matters: the steps
// may clear the operation flags, and the busy mark is worked out from those flags afterwards.
void CFTPView::StateEnd(int nCommand, int nResult)
{
    m_bBusy = 0;
    const BOOL bFailed = nResult == -1;
    CString strText = kReady;
    BOOL bShow = FALSE;
    switch (nCommand) {
    case FTP_CWD:
        // EndOperation also clears m_bUploading, so a failed upload falls into the else branch
        // below and the window asks the server where it really is.
        if (bFailed && (m_bUploading || m_bDownloading || m_bDeleting)) {
            EndOperation();
            strText = "Error changing directory.";
            bShow = TRUE;
        }
        // An upload already knows what to send from the local list and goes straight on. Downloads
        // and deletes need the new directory's contents first, so they go through PWD and LIST and
        // continue in the FTP_LIST case.
        if (m_bUploading) {
            UploadStep();
        } else {
            ClearRemoteList();
            if (m_pConnection)
                m_pConnection->PrintWorkingDirectory();
        }
        break;
    case FTP_LIST:
        SetProgress(0, 0);
        m_nListFill = 0;
        bShow = TRUE;
        if (bFailed) {
            strText = "Error retrieving directory.";
            if (m_bDownloading || m_bDeleting)
                EndOperation();
            break;
        }
        FillRemoteList();
        if (m_bDownloading) {
            // The listing is that of the directory just entered, and all of it belongs to the
            // copy. The rows must be filled before this, because the job is built from the
            // selected rows.
            SelectAllRows(GetRemoteList());
            QueueRemoteSelection();
            if (!DownloadStep()) {
                m_bDownloading = 0;
                if (m_bDirectoryInSelection && m_pConnection)
                    m_pConnection->ChangeDirectory(m_strRemoteBase);
                m_bDirectoryInSelection = 0;
            }
        } else if (m_bDeleting) {
            // An empty directory queues an empty job, which DeleteStep drops at once before it
            // goes up and removes the directory.
            SelectAllRows(GetRemoteList());
            QueueRemoteSelection();
            if (!DeleteStep() && m_pConnection)
                m_pConnection->ChangeDirectory(m_strRemoteBase);
        }
        break;
    case FTP_RETR: {
        SetProgress(0, 0);
        if (bFailed) {
            CloseTransferFile(FALSE);
        } else {
            // Copied first, since CloseTransferFile empties m_strTransferTarget and the scan still
            // needs the path.
            const CString strPath = m_strTransferTarget;
            if (CloseTransferFile(TRUE) && !strPath.IsEmpty()) {
                ScanDownloadedFile(strPath);
                // Showing exactly the queued text lets OnVirusChecked recognise it later and put
                // the ready text in its place.
                strText = m_checkingTexts.back();
            }
        }
        // This runs after a failed file too: one file that does not arrive does not end the copy
        // of the others.
        if (!DownloadStep()) {
            m_bDownloading = 0;
            ReadLocalDirectory();
            m_bDirectoryInSelection = 0;
        }
        bShow = TRUE;
        EnableButton(IDC_FTP_STOP_BUTTON, FALSE);
        SetProgress(0, 0);
        break;
    }
    case FTP_MKD:
        if (bFailed) {
            strText = "Error creating remote directory.";
            bShow = TRUE;
        }
        // The directory is entered even when creating it failed, because it may exist already. If
        // it does not, the change of directory fails and ends the upload. m_strCurrentServerName
        // still holds the name that UploadStep sent with MKD.
        if (m_bUploading) {
            if (m_pConnection)
                m_pConnection->ChangeDirectory(m_strCurrentServerName);
        } else if (!bFailed) {
            ClearRemoteList();
            if (m_pConnection)
                m_pConnection->PrintWorkingDirectory();
        }
        break;
    case FTP_CDUP:
        // No PWD follows: the directory the filter judges next is reckoned.
        if (!bFailed)
            m_strRemoteDirectory = RemoteTarget("..");
        if (m_bDownloading)
            DownloadStep();
        else if (m_bDeleting)
            DeleteStep();
        else if (m_bUploading)
            UploadStep();
        break;
    case FTP_STOR:
        SetProgress(0, 0);
        if (bFailed) {
            strText = "Error transferring file.";
            bShow = TRUE;
        }
        // As with downloads, a failed file does not hold up the rest of the upload.
        if (m_bUploading)
            UploadStep();
        else
            SetStatusText(strText);
        EnableButton(IDC_FTP_STOP_BUTTON, FALSE);
        break;
    case FTP_DELE:
        if (bFailed) {
            strText = "Error deleting file";
            bShow = TRUE;
            if (m_bDeleting)
                EndOperation();
        } else if (!DeleteStep()) {
            ClearRemoteList();
        }
        break;
    case FTP_RNTO:
        bShow = TRUE;
        if (bFailed) {
            strText = "Unable rename entry";
        } else {
            strText = "Rename successful";
            ClearRemoteList();
            if (m_pConnection)
                m_pConnection->ListDirectory();
        }
        break;
    case FTP_RMD:
        if (bFailed) {
            strText = "Error deleting directory.";
            bShow = TRUE;
            if (m_bDeleting)
                EndOperation();
        } else if (m_bDeleting && !DeleteStep()) {
            ClearRemoteList();
        }
        break;
    default: break;
    }
    // A running operation has sent its next command: the window stays busy
    // until that one ends too, also for the commands that report no start.
    if (m_bUploading || m_bDownloading || m_bDeleting)
        m_bBusy = 1;
    UpdateButtons();
    if (bShow)
        SetStatusText(strText);
    SetProgress(0, 0);
    ReportSkippedNames();
}

// Chooses the message for a failed command. Only failures during connecting and login reset the
// window here; for other commands the running operation is left to StateEnd.
void CFTPView::OnError(int nCommand, const char* pszText)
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
    case FTP_RMD:
        strMessage = "Server error removing directory from " + strHost + "." +
                     " You may not have permissions to remove directories from this server.";
        break;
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
    // The test goes by number, so a command numbered between FTP_CONNECT and FTP_ACCT is treated
    // as a failed login too.
    if (nCommand >= FTP_CONNECT && nCommand <= FTP_ACCT) {
        // The connection closes itself after this report.
        m_pConnection = nullptr;
        ResetConnection();
        UpdateButtons();
    }
    strMessage.TrimRight("\r\n");
    if (!strMessage.IsEmpty())
        FtpMessageBox(strMessage, MB_OK | MB_ICONEXCLAMATION);
}

// The nCount new bytes already lie in the buffer behind the unfinished line kept from last time.
// ParseListLines moves p past what it has read, and the remainder goes to the front for the next
// call. With 30 bytes kept and 500 new ones, 530 are parsed; if p stops at 480, 50 are kept.
void CFTPView::OnListData(int nCount)
{
    m_nListFill += nCount;
    // The terminator may land at index 4095, so the buffer needs at least 4096 bytes.
    if (m_nListFill > 4095)
        m_nListFill = 4095;
    char* pBuffer = m_listBuffer.get();
    pBuffer[m_nListFill] = '\0';
    char* p = pBuffer;
    const int nServerType = m_pConnection ? m_pConnection->m_nServerType : FTPSERVER_UNIX;
    ParseListLines(p, nServerType, m_remoteDirectories, m_remoteFiles);
    const int nRest = m_nListFill - int(p - pBuffer);
    // A line longer than the whole buffer cannot be a listing line: it goes.
    if (nRest >= 4095) {
        m_nListFill = 0;
        return;
    }
    // The remainder may overlap its new place, which memmove allows and memcpy does not.
    std::memmove(pBuffer, p, size_t(nRest));
    m_nListFill = nRest;
    pBuffer[m_nListFill] = '\0';
}

void CFTPView::ShowProgress(const char* pszVerb, long nDone, long nSize)
{
    // Blocks come far more often than anyone reads the text; painting it
    // for each would take longer than the transfer.
    const DWORD dwNow = GetTickCount();
    CString strShown = pszVerb;
    strShown += m_strCurrentName;
    // A new name and the final block are painted at once. The unsigned subtraction stays right
    // when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives 32 ms.
    if (strShown == m_strProgressShown && nDone < nSize && dwNow - m_dwProgressShown < kProgressMs)
        return;
    m_strProgressShown = strShown;
    m_dwProgressShown = dwNow;
    CString strText;
    // 512 of 2048 bytes reads "0.5k of 2.0k, 25.0% complete". A size of zero shows 0.0 instead of
    // dividing by it.
    strText.Format("%s%s (%.1fk of %.1fk, %.1f%% complete)", pszVerb, (const char*)m_strCurrentName,
                   double(nDone) / 1024, double(nSize) / 1024, nSize ? double(nDone) / double(nSize) * 100 : 0.0);
    SetStatusText(strText);
    // The bar counts kilobytes once a transfer no longer fits an int.
    if (nSize > 0x7FFFFFFF)
        SetProgress(int(nSize / 1024), int(nDone / 1024));
    else
        SetProgress(int(nSize), int(nDone));
}

void CFTPView::OnReceiveData(const char* pData, long nTransferSize, long nReceived, int nCount)
{
    ShowProgress("Receiving ", nReceived, nTransferSize);
    // After a failed write the file is closed, and blocks still on their way only move the
    // progress display.
    if (!m_bTransferOpen)
        return;
    try {
        m_transferFile.Write(pData, UINT(nCount));
    } catch (const CFileException&) {
        // Nothing half written stays: the transfer stops and its file goes.
        CloseTransferFile(FALSE);
        // The flag makes sure that Abort is asked for once only, and OnTransferAborted takes it
        // down again.
        if (m_pConnection && !m_bStopRequested) {
            m_bStopRequested = 1;
            m_pConnection->Abort();
        }
        SetStatusText("Error writing file.");
        FtpMessageBox("Error writing file.", MB_OK | MB_ICONEXCLAMATION);
    }
}

void CFTPView::OnSendProgress(const char*, long nTransferSize, long nSent)
{
    ShowProgress("Sending ", nSent, nTransferSize);
}

void CFTPView::DeleteJobs()
{
    // The array holds bare pointers, so emptying it alone would leak the jobs.
    for (int i = 0; i < m_jobs.GetSize(); ++i)
        delete m_jobs[i];
    m_jobs.RemoveAll();
}

// Forgets the running operation with its queued jobs and drops a half received file. It leaves the
// connection, the busy mark and the buttons alone; those are up to the caller.
void CFTPView::EndOperation()
{
    DeleteJobs();
    m_bDownloading = m_bUploading = m_bDeleting = m_bRemoveNext = 0;
    m_nTransferDepth = m_nDeleteDepth = 0;
    m_bDirectoryInSelection = 0;
    m_enteredDirectories.RemoveAll();
    CloseTransferFile(FALSE);
}

void CFTPView::OnTransferAborted()
{
    EndOperation();
    EnableButton(IDC_FTP_STOP_BUTTON, FALSE);
    if (CColumnList* pList = GetRemoteList(); pList->m_hWnd && pList->GetCurrentRow() >= 0)
        pList->SetCurrentRow(pList->GetCurrentRow());
    SetProgress(0, 0);
    m_bBusy = 0;
    m_bStopRequested = 0;
    // The stop may have left the server deep inside a tree, so the next PWD reply sets the base
    // anew.
    m_bTakeBase = 1;
    SetStatusText(kReady);
    UpdateButtons();
    ReportSkippedNames();
}

// Lets go of the connection now but closes it through a posted message, which runs only after the
// present call has returned. This matters when the connection itself is the caller.
void CFTPView::ForgetConnection()
{
    TFtpClientSocket* pConnection = m_pConnection;
    m_pConnection = nullptr;
    if (pConnection)
        PostMessage(WM_FTP_CLOSECONNECTION, 0, reinterpret_cast<LPARAM>(pConnection));
}

LRESULT CFTPView::OnCloseConnection(WPARAM, LPARAM lParam)
{
    // Still alive: it closes itself only when asked.
    if (auto* pConnection = reinterpret_cast<TFtpClientSocket*>(lParam); pConnection == m_pRefused) {
        m_pRefused = nullptr;
        // While this is set OnClosed does nothing. Otherwise closing the old connection would
        // clear m_pConnection, which may hold a newer one by then.
        m_bClosingOther = 1;
        pConnection->Close();
        m_bClosingOther = 0;
    }
    return 0;
}

void CFTPView::OnSiteRefused(const char* pszHost)
{
    CString strText;
    strText.Format("Could not connect to %s because the site is censored.", pszHost ? pszHost : "");
    SetStatusText(strText);
    // Must be set before ForgetConnection, which clears m_pConnection. Without it
    // OnCloseConnection would not know the pointer and would leave the connection open.
    m_pRefused = m_pConnection;
    ForgetConnection();
    // Nothing runs now: the window is free again.
    m_bBusy = 0;
    UpdateButtons();
}

void CFTPView::OnConnectionEnded(const char* pszHost)
{
    const CString strHost = pszHost ? pszHost : "";
    // The connection has ended already; with the pointer cleared, ResetConnection does not call
    // Close on it again.
    m_pConnection = nullptr;
    ResetConnection();
    CString strText;
    strText.Format("Connection to %s ended.", (const char*)strHost);
    FtpMessageBox(strText, MB_OK | MB_ICONINFORMATION);
}

void CFTPView::OnClosed()
{
    // A connection let go of earlier is no longer the window's.
    if (m_bClosingOther)
        return;
    m_pConnection = nullptr;
    UpdateButtons();
}

// Puts the window back to not connected from any state: jobs, lists, flags and a half received
// file all go, and the next PWD reply will set a new base.
void CFTPView::ResetConnection()
{
    DeleteJobs();
    ClearRemoteList();
    m_bDownloading = m_bDeleting = m_bUploading = 0;
    m_nDeleteDepth = 0;
    m_bRemoveNext = 0;
    m_enteredDirectories.RemoveAll();
    m_bDirectoryInSelection = 0;
    m_bBusy = 0;
    m_bStopRequested = 0;
    m_bTakeBase = 1;
    CloseTransferFile(FALSE);
    if (m_pConnection) {
        // The member is cleared before Close, so nothing that Close calls back into finds the old
        // pointer there.
        TFtpClientSocket* pConnection = m_pConnection;
        m_pConnection = nullptr;
        pConnection->Close();
    }
    m_nTransferDepth = 0;
    SetDlgItemText(IDC_FTP_REMOTE_LABEL, "");
    FillSitesBox("Not connected");
    SetStatusText(kReady);
}

// ---- the job stack ----

namespace {
// A job of the list's selected rows, in list order: directories to enter
// and files; a link is a leaf, copied or deleted as itself, never entered.
// bDirectory is set when a directory is among them. The site's items are
// queued by the names the server knows them by.
CTransferJob* JobFromSelection(CColumnList* pList, BOOL bServerNames, BOOL& bDirectory)
{
    std::vector<int> rows;
    pList->GetSelectedRows(rows);
    // The order of the selected rows is not relied on; sorting makes the items go in the order
    // shown.
    std::sort(rows.begin(), rows.end());
    auto* pJob = new CTransferJob;
    for (int nRow : rows) {
        auto* pEntry = reinterpret_cast<CFtpDirEntry*>(pList->GetRowData(nRow));
        if (!pEntry || pList->GetRowText(nRow, 0).IsEmpty())
            continue;
        const CString& strName = bServerNames ? pEntry->m_strServerName : pEntry->m_strName;
        if (pEntry->IsDirectory() && !pEntry->IsLink()) {
            pJob->m_directories.AddTail(strName);
            // The flag is only ever set here, so the caller must start it at 0.
            bDirectory = 1;
        } else {
            pJob->m_files.AddTail(strName);
        }
    }
    // The caller owns the job. Once in m_jobs it is deleted by the step that finishes it, or by
    // DeleteJobs.
    return pJob;
}
}  // namespace

// Element 0 is the top of the job stack: the new job is worked off first, and those of the parent
// directories wait behind it.
BOOL CFTPView::QueueLocalSelection()
{
    BOOL bDirectory = 0;
    m_jobs.InsertAt(0, JobFromSelection(GetLocalList(), FALSE, bDirectory));
    return TRUE;
}

BOOL CFTPView::QueueRemoteSelection()
{
    BOOL bDirectory = 0;
    m_jobs.InsertAt(0, JobFromSelection(GetRemoteList(), TRUE, bDirectory));
    // Set but never cleared here, since a nested directory holding only files must not undo what
    // the first selection established.
    if (bDirectory)
        m_bDirectoryInSelection = 1;
    return TRUE;
}

// Sends the next command of an upload; its end report calls this again. Files go before
// directories, and TRUE means the upload is not finished. For a.txt and a directory src holding
// b.c the commands are STOR a.txt, MKD src, CWD src, STOR b.c, CDUP and CWD to the base.
BOOL CFTPView::UploadStep()
{
    if (m_jobs.GetSize() == 0) {
        m_bUploading = 0;
        ClearRemoteList();
        if (IsConnected())
            m_pConnection->ListDirectory();
        return FALSE;
    }
    auto* pJob = static_cast<CTransferJob*>(m_jobs[0]);
    while (!pJob->m_files.IsEmpty()) {
        // The name leaves the job before it is sent, so a file that fails is not tried again.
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
        CString strText;
        strText.Format("Sending %s", (const char*)m_strCurrentName);
        SetStatusText(strText);
        m_bBusy = 1;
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
        // The local side goes in first, because the new job is made from the rows of the local
        // list. The server follows with MKD now and CWD from StateEnd.
        SetLocalDirectory(JoinLocalPath(m_strLocalDirectory, m_strCurrentName));
        SelectAllRows(GetLocalList());
        QueueLocalSelection();
        ++m_nTransferDepth;
        m_bBusy = 1;
        if (m_pConnection)
            m_pConnection->MakeDirectory(m_strCurrentServerName);
        return TRUE;
    }
    delete pJob;
    m_jobs.RemoveAt(0);
    if (m_jobs.GetSize() != 0) {
        if (m_nTransferDepth == 0)
            return FALSE;
        // A finished job with others behind it means one level up on both sides, so that the local
        // and the remote directory keep matching.
        --m_nTransferDepth;
        SetLocalDirectory(LocalParentDirectory(m_strLocalDirectory));
        m_bBusy = 1;
        if (m_pConnection)
            m_pConnection->ChangeToParent();
        return TRUE;
    }
    // Cleared before the change of directory, so that its end report shows the base's listing
    // instead of taking another step.
    m_bUploading = 0;
    if (m_pConnection)
        m_pConnection->ChangeDirectory(m_strRemoteBase);
    SetDlgItemText(IDC_FTP_REMOTE_LABEL, FromServerName(m_strRemoteBase));
    SetLocalDirectory(m_strUploadStart.IsEmpty() ? m_strLocalDirectory : m_strUploadStart);
    return FALSE;
}

// Works like UploadStep, but learns a directory's contents only after entering it. For readme and
// a directory docs holding a.txt the commands are RETR readme, CWD docs, PWD, LIST, RETR a.txt,
// CDUP and CWD to the base; the job for docs is queued when LIST ends.
BOOL CFTPView::DownloadStep()
{
    if (m_jobs.GetSize() == 0)
        return FALSE;
    auto* pJob = static_cast<CTransferJob*>(m_jobs[0]);
    while (!pJob->m_files.IsEmpty()) {
        // Both names are needed: the server is asked by its own bytes, while the local file gets
        // the converted name.
        m_strCurrentServerName = pJob->m_files.RemoveHead();
        m_strCurrentName = FromServerName(m_strCurrentServerName);
        if (!AcceptDownloadTarget(m_strCurrentName))
            continue;
        m_bBusy = 1;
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
            // A directory that is already there is used, so the copy merges into it. For other
            // errors only this directory is passed over and the loop goes on.
            if (GetLastError() != ERROR_ALREADY_EXISTS) {
                ReportFileError(0);
                continue;
            }
            // Something else of that name is in the way.
            if (GetLocalKind(strLocal, FALSE) != LOCAL_DIRECTORY) {
                NoteSkippedName(m_strCurrentName);
                continue;
            }
        }
        // No file x is made. It stands for what would land in the directory, so the test covers
        // the place inside it and not just its own path.
        if (!IsLocalPathUnder(JoinLocalPath(strLocal, "x"), m_strDownloadStart)) {
            NoteSkippedName(m_strCurrentName);
            continue;
        }
        // The path is built on m_strRemoteDirectory, which is why StateEnd keeps that up to date
        // after CDUP.
        if (IsSiteRefused(m_strHost, FromServerName(RemoteTarget(m_strCurrentServerName))))
            continue;
        ++m_nTransferDepth;
        m_bBusy = 1;
        if (m_pConnection)
            m_pConnection->ChangeDirectory(m_strCurrentServerName);
        SetLocalDirectory(strLocal);
        return TRUE;
    }
    delete pJob;
    m_jobs.RemoveAt(0);
    if (m_jobs.GetSize() != 0) {
        if (m_nTransferDepth == 0)
            return FALSE;
        --m_nTransferDepth;
        m_bBusy = 1;
        if (m_pConnection)
            m_pConnection->ChangeToParent();
        SetLocalDirectory(LocalParentDirectory(m_strLocalDirectory));
        return TRUE;
    }
    m_bDownloading = 0;
    SetLocalDirectory(m_strDownloadStart);
    // The server is back where the copy started, but the list still shows
    // the last directory read: read the start again.
    if (m_bDirectoryInSelection && m_pConnection) {
        // Cleared here so that the FTP_LIST case of StateEnd does not send the same change of
        // directory a second time.
        m_bDirectoryInSelection = 0;
        m_pConnection->ChangeDirectory(m_strRemoteBase);
    }
    return FALSE;
}

// Empties each directory before removing it. For docs holding a.txt the commands are CWD docs,
// PWD, LIST, DELE a.txt, CDUP, RMD docs and CWD to the base. The removal is a step of its own,
// because it has to wait until CDUP has ended.
BOOL CFTPView::DeleteStep()
{
    // This comes before the jobs: the server now stands in the parent, where the name is valid,
    // and the parent's next item could lead into another directory.
    if (m_bRemoveNext) {
        // The directory just left, which is now empty.
        const CString strName = m_enteredDirectories.IsEmpty() ? CString() : m_enteredDirectories.RemoveHead();
        m_bRemoveNext = 0;
        m_bBusy = 1;
        if (m_pConnection)
            m_pConnection->RemoveDirectory(strName);
        return TRUE;
    }
    if (m_jobs.GetSize() == 0) {
        m_bDeleting = 0;
        m_nDeleteDepth = 0;
        if (m_pConnection)
            m_pConnection->ChangeDirectory(m_strRemoteBase);
        SetDlgItemText(IDC_FTP_REMOTE_LABEL, FromServerName(m_strRemoteBase));
        return FALSE;
    }
    auto* pJob = static_cast<CTransferJob*>(m_jobs[0]);
    if (!pJob->m_files.IsEmpty()) {
        m_strCurrentServerName = pJob->m_files.RemoveHead();
        m_strCurrentName = FromServerName(m_strCurrentServerName);
        m_bBusy = 1;
        if (m_pConnection)
            m_pConnection->DeleteFile(m_strCurrentServerName);
        return TRUE;
    }
    while (!pJob->m_directories.IsEmpty()) {
        m_strCurrentServerName = pJob->m_directories.RemoveHead();
        m_strCurrentName = FromServerName(m_strCurrentServerName);
        if (IsSiteRefused(m_strHost, FromServerName(RemoteTarget(m_strCurrentServerName))))
            continue;
        // Added and taken at the head, so the deepest directory comes out first: with docs and
        // then old entered, old is removed before docs.
        m_enteredDirectories.AddHead(m_strCurrentServerName);
        ++m_nDeleteDepth;
        m_bBusy = 1;
        if (m_pConnection)
            m_pConnection->ChangeDirectory(m_strCurrentServerName);
        return TRUE;
    }
    delete pJob;
    m_jobs.RemoveAt(0);
    if (m_jobs.GetSize() == 0) {
        m_bDeleting = 0;
        m_bRemoveNext = 0;
        if (m_pConnection)
            m_pConnection->ChangeDirectory(m_strRemoteBase);
        SetDlgItemText(IDC_FTP_REMOTE_LABEL, FromServerName(m_strRemoteBase));
        return FALSE;
    }
    if (m_nDeleteDepth == 0)
        return FALSE;
    --m_nDeleteDepth;
    m_bBusy = 1;
    if (m_pConnection)
        m_pConnection->ChangeToParent();
    // Read when the end report of CDUP calls this method again.
    m_bRemoveNext = 1;
    return TRUE;
}

// ---- the downloaded file ----

BOOL CFTPView::AcceptDownloadTarget(const CString& strName)
{
    if (!IsSafeLocalName(strName)) {
        NoteSkippedName(strName);
        return FALSE;
    }
    const CString strTarget = JoinLocalPath(m_strLocalDirectory, strName);
    // In a tree copy the current directory may lie deeper than the start, and the start is the
    // limit. A single download is held to the current directory.
    const CString strRoot = m_bDownloading ? m_strDownloadStart : m_strLocalDirectory;
    if (!IsLocalPathUnder(strTarget, strRoot)) {
        NoteSkippedName(strName);
        return FALSE;
    }
    if (const int nKind = GetLocalKind(strTarget, FALSE); nKind != LOCAL_NONE) {
        CString strQuestion;
        strQuestion.Format("%s already exists. Overwrite?", (const char*)strTarget);
        if (FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
        // Only a file is replaced; a directory of that name stays.
        if (nKind == LOCAL_DIRECTORY)
            return FALSE;
    }
    return TRUE;
}

BOOL CFTPView::CreateTransferFile(const CString& strName)
{
    // A temporary left from an earlier transfer is dropped before m_transferFile is used again.
    CloseTransferFile(FALSE);
    const CString strTarget = JoinLocalPath(m_strLocalDirectory, strName);
    // The data goes to a temporary beside the target (the safe writer's,
    // which a later start's clean-up knows), under the exact name the
    // server gave: another file whose name differs in letter case stays.
    CFileException error;
    // The name is tested first, so one that fails never reaches OpenReplace.
    if (!IsSafeLocalName(strName) || !m_transferFile.OpenReplace(strTarget, CSafeFile::exactName, &error)) {
        FtpMessageBox("Error creating transfer file.", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    m_bTransferOpen = 1;
    m_strTransferTarget = strTarget;
    return TRUE;
}

// Returns TRUE only when the file was kept and committed. With no file open it does nothing, so it
// can be called from any clean-up path, and more than once.
BOOL CFTPView::CloseTransferFile(BOOL bKeep)
{
    if (!m_bTransferOpen)
        return FALSE;
    m_bTransferOpen = 0;
    m_strTransferTarget.Empty();
    if (!bKeep) {
        m_transferFile.Abort();
        return FALSE;
    }
    try {
        m_transferFile.Commit();
        return TRUE;
    } catch (const CFileException&) {
        // A failed commit leaves no temporary behind.
        m_transferFile.Abort();
    }
    FtpMessageBox("Error writing file.", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CFTPView::NoteSkippedName(const CString& strName) { m_skippedNames.push_back(strName); }

// Waits until no operation is running, so that a tree copy ends with one box for all its names
// instead of one box for each.
void CFTPView::ReportSkippedNames()
{
    if (m_skippedNames.empty() || m_bUploading || m_bDownloading || m_bDeleting)
        return;
    std::vector<CString> names;
    // The list is emptied before the box opens, so a call that comes in while it is shown does not
    // report the same names again.
    names.swap(m_skippedNames);
    // A name is shown as it came, its control characters made visible.
    constexpr size_t kShown = 20;
    CString strText = "These items were passed over: their names cannot be used on this computer or sent to the "
                      "server.\n";
    for (size_t i = 0; i < names.size() && i < kShown; ++i) {
        std::string name = names[i].str();
        // The cast keeps bytes from 0x80 up, as in accented names, from counting as negative and
        // being replaced.
        for (char& c : name)
            if ((unsigned char)c < 0x20 || c == 0x7F)
                c = '?';
        if (name.size() > 100)
            name = name.substr(0, 100) + "...";
        strText += "\n" + CString(name);
    }
    // Of 23 names the first 20 are shown, followed by "... and 3 more."
    if (names.size() > kShown) {
        CString strMore;
        strMore.Format("\n... and %d more.", int(names.size() - kShown));
        strText += strMore;
    }
    FtpMessageBox(strText, MB_OK | MB_ICONINFORMATION);
}

void CFTPView::ScanDownloadedFile(const CString& strPath)
{
    CString strChecking;
    strChecking.Format("Checking %s for viruses...", (const char*)strPath);
    SetStatusText(strChecking);
    // Queued before the scan is asked for, so that even an immediate answer finds its text.
    m_checkingTexts.push_back(strChecking);
    BrowserServices().ScanForViruses(strPath, m_hWnd, WM_FTP_VIRUSCHECKED);
}

// Answers are matched to texts by order alone, the oldest first. The ready text is set only while
// the line still shows that scan's text, so the "Receiving" of a later file is not overwritten.
LRESULT CFTPView::OnVirusChecked(WPARAM, LPARAM)
{
    if (m_checkingTexts.empty())
        return 0;
    const CString strChecking = m_checkingTexts.front();
    m_checkingTexts.pop_front();
    CFTPFrame* pFrame = GetFtpFrame();
    if (pFrame && pFrame->GetStatusText() == strChecking)
        SetStatusText(kReady);
    return 0;
}
