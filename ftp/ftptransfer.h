// The FTP window's transfer engine: it owns the one connection and hears it,
// keeps the remote listing and the local directory the copies work in, and
// runs copies of several items, of whole trees in either direction, and
// deletes of trees on the server as chains of single server commands, each
// started from the end report of the one before. A received file is written
// through the safe writer and put in its place off the user-interface thread.
// It tells its owner, the FTP window's document, what to show through
// IFtpTransferView, and asks the user through the one message box.
#pragma once
#include "ftp/ftpsock.h"
#include "net/ftplist.h"
#include "platform/base/collections.h"
#include "platform/base/safefile.h"
#include "platform/ui/background.h"
#include <atomic>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class CFtpDirEntry;

// One directory level of a running operation: what is still to be done there.
class CTransferJob : public CObject {
public:
    CStringList m_directories;
    CStringList m_files;
    // The files that are links (copied as themselves, never entered).
    std::unordered_set<CString> m_links;
};

// What the engine is doing: nothing, one command of the user's, or an
// operation of many commands.
enum class FtpTransferState { idle, command, uploading, downloading, deleting };

// What the engine tells its owner to show; the defaults show nothing.
class IFtpTransferView {
public:
    virtual ~IFtpTransferView() = default;
    virtual void ShowStatus(const char* pszText) { (void)pszText; }
    virtual void ShowProgress(int nRange, int nPosition) { (void)nRange, (void)nPosition; }
    virtual void EnableStop(BOOL bEnable) { (void)bEnable; }
    // The connection came or went, or a command or operation began or ended.
    virtual void StateChanged() {}
    // The remote entries are about to go: nothing may point at them now.
    virtual void RemoteListCleared() {}
    // A listing was read into the remote entries; a tree copy or delete
    // takes all of them next, in the order they stand in afterwards.
    virtual void RemoteListReady() {}
    // The server's current directory, as shown.
    virtual void ShowRemoteDirectory(const CString& strDirectory) { (void)strDirectory; }
    // The local directory changed or its contents did; bCopied when an
    // upload takes all of it next.
    virtual void LocalDirectoryChanged(BOOL bCopied) { (void)bCopied; }
    // A received file is whole under its name; the status text to show.
    virtual CString FileReceived(const CString& strPath);
    // The connection was ended and everything of it forgotten.
    virtual void ConnectionReset() {}
    // A transfer was stopped.
    virtual void TransferStopped() {}
    // The order a tree upload takes a local directory's entries in.
    virtual int LocalSortKey() const { return 0; }
};

class CFtpTransfer : public CWnd, public TFtpClientSink {
public:
    // The most one directory listing may have, in lines and in bytes: far
    // above any real directory. A listing that goes on beyond either is
    // stopped there, with a message, and what arrived is shown.
    static constexpr int kDefaultListingLines = kMaxListingLines;
    static constexpr uint64_t kDefaultListingBytes = uint64_t(16) * 1024 * 1024;

    // Without a view nothing is shown; the message box still asks.
    explicit CFtpTransfer(IFtpTransferView* pView = nullptr);
    ~CFtpTransfer() override;

    // The connection: made first (busy from then on), then started.
    void OpenConnection(const CString& strHost, int nPort);
    // Look-up, connection and log-in; FALSE, everything reset, when it
    // could not even start.
    BOOL LogIn(const CString& strUser, const CString& strPassword, const CString& strAccount,
               const CString& strInitialDirectory);
    // Ends the connection and forgets the running operation, the listing
    // and the server's directories.
    void Reset();
    // Closes the connection without any report to the view (its window goes).
    void CloseConnection();

    // The operations, each from the items chosen in the directory where it
    // starts (the job is the engine's from then on).
    void StartUpload(CTransferJob* pSelection);
    void StartDownload(CTransferJob* pSelection, BOOL bDirectory);
    // The same in parts: an operation begins (busy; the local directory is
    // where it starts), takes the chosen items as its first job and runs
    // its first step. Each step is TRUE when it started a command.
    void BeginOperation(FtpTransferState state);
    void PushJob(CTransferJob* pJob, BOOL bDirectory);
    BOOL UploadStep();
    BOOL DownloadStep();
    BOOL DeleteStep();
    // A download whose first step started nothing ends at once.
    void EndEmptyDownload();
    // One file each way, as opening it in a list does.
    void GetOneFile(const CString& strName, const CString& strServerName);
    void PutOneFile(const CString& strName);
    // Single commands of the user's; FALSE when nothing was sent.
    BOOL ChangeRemoteDirectory(const CString& strTarget);
    // Enters a directory chosen in the list: the copies' base moves with it.
    BOOL EnterRemoteDirectory(const CString& strTarget);
    BOOL Refresh();
    BOOL Rename(const CString& strFrom, const CString& strTo);
    BOOL MakeRemoteDirectory(const CString& strName);
    BOOL RemoveRemoteDirectory(const CString& strName);
    // Aborts the running transfer.
    void Stop();
    // Opens the file a retrieval writes (in the local directory).
    BOOL CreateTransferFile(const CString& strName);
    // A local job of the window's own (deleting there) keeps the engine busy.
    void SetLocalBusy(BOOL bBusy);
    // The bounds of a listing (the defaults unless set).
    void SetListingLimits(int nLines, uint64_t nBytes)
    {
        m_nListingLineLimit = nLines;
        m_nListingByteLimit = nBytes;
    }

    FtpTransferState GetState() const { return m_state; }
    BOOL IsBusy() const { return m_state != FtpTransferState::idle; }
    TFtpClientSocket* GetConnection() const { return m_pConnection; }
    BOOL IsConnected() const { return m_pConnection && m_pConnection->m_bConnected; }
    const CString& GetHost() const { return m_strHost; }
    // The server's current directory and the one copies return to, as the
    // server's bytes.
    const CString& GetRemoteDirectory() const { return m_strRemoteDirectory; }
    const CString& GetRemoteBase() const { return m_strRemoteBase; }
    const CString& GetLocalDirectory() const { return m_strLocalDirectory; }
    void SetLocalDirectory(const CString& strDirectory) { m_strLocalDirectory = strDirectory; }
    // The entries of the last listing (CFtpDirEntry objects).
    CObArray& GetRemoteDirectories() { return m_remoteDirectories; }
    CObArray& GetRemoteFiles() { return m_remoteFiles; }
    int GetJobCount() const { return int(m_jobs.size()); }
    // The file being received, while it is open.
    CSafeFile* GetTransferFile() const { return m_pTransferFile.get(); }
    // Forgets the listing (the view first lets go of the entries).
    void ClearRemoteEntries();

    // TFtpClientSink.
    BOOL Execute() override { return FALSE; }
    void OnStatus(int nCommand) override;
    void OnServerReply(int nCommand, const char* pszText) override;
    void StateEnd(int nCommand, int nResult) override;
    void OnError(int nCommand, const char* pszText) override;
    void OnListData(int nCount) override;
    void OnReceiveData(const char* pData, long nTransferSize, long nReceived, int nCount) override;
    void OnSendProgress(const char* pszName, long nTransferSize, long nSent) override;
    void OnTransferAborted() override;
    void OnTransferIncomplete(long nReceived, long nAnnounced) override;
    void OnSiteRefused(const char* pszHost) override;
    void OnConnectionEnded(const char* pszHost, const char* pszWhy) override;
    void OnClosed() override;
    void SetStatusText(const char* pszText) override;
    int IsFileOpen() override { return m_pTransferFile != nullptr; }
    char* GetListBuffer() override { return m_listLines.GetWriteArea(kListReadSize); }
    int GetListBufferSpace() override { return kListReadSize; }

protected:
    afx_msg LRESULT OnCloseConnection(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Bytes of a listing taken per read.
    static constexpr int kListReadSize = 4096;
    IFtpTransferView& View();
    BOOL IsOperating() const;
    void SetBusy(BOOL bBusy);
    void EndOperation();
    void DeleteJobs();
    // Every entry of the listing, or of the local directory, as a job.
    void QueueRemoteEntries();
    void QueueLocalEntries();
    void ChangeLocalDirectory(const CString& strDirectory, BOOL bCopied = FALSE);
    CString RemoteTarget(const CString& strTarget) const;
    BOOL AcceptDownloadTarget(const CString& strName);
    // The entry of the listing in hand of that name on the server, or null.
    CFtpDirEntry* FindListedEntry(const CString& strServerName);
    // A file sent where the listing in hand names a file of its name asks
    // first; TRUE when it may go.
    BOOL AcceptUploadTarget(const CString& strServerName);
    // Whether the user lets the entry the listing names there be replaced.
    BOOL AskToReplaceRemote(const CString& strServerName);
    void AbortTransferFile();
    // Puts the received file in its place off this thread; the end of the
    // retrieval is told once it is there (or failed).
    void CommitTransferFile();
    // Waits for a file still being put in place, and tells of it; the
    // operation it belonged to is over.
    void SettleCommit();
    void EndRetrieve(BOOL bReceived, const CString& strPath);
    void AfterStateEnd(const CString& strText, BOOL bShow);
    void NoteSkippedName(const CString& strName);
    // Notes the file a copy of many files did not get or send (the running
    // step's).
    void NoteFailedFile();
    // How the told list names a file of the running step.
    CString PathFromStart(const CString& strName) const;
    // Tells, once the operation is over, what it passed over and which
    // files did not arrive.
    void ReportSkippedNames();
    void ShowTransferProgress(const char* pszVerb, long nDone, long nSize);
    void ShowRemoteDirectory(const CString& strDirectory);
    void ForgetConnection();
    // The listing went on beyond its bounds: it is stopped (ABOR), and the
    // end of the abort shows what arrived and says why.
    void CutListing();
    void TellListingCut();
    // Takes the listing's whole lines as entries, within the line bound;
    // TRUE when a line went beyond it.
    BOOL TakeListedLines();

    IFtpTransferView* m_pView = nullptr;
    TFtpClientSocket* m_pConnection = nullptr;
    FtpTransferState m_state = FtpTransferState::idle;
    // The levels of the running operation, the current one first.
    std::vector<std::unique_ptr<CTransferJob>> m_jobs;
    int m_nDepth = 0;
    // Set when a directory was among the items queued: a download then
    // reads the start directory again at its end.
    BOOL m_bDirectoryQueued = FALSE;
    // A tree delete's directories entered, the deepest first, and whether
    // the one just left is removed next.
    CStringList m_enteredDirectories;
    BOOL m_bRemoveNext = FALSE;
    BOOL m_bStopRequested = TRUE;
    // The next PWD's answer becomes the copies' base.
    BOOL m_bTakeBase = TRUE;

    // The running step's item as shown and as named on this computer, and
    // as the server knows it.
    CString m_strCurrentName;
    CString m_strCurrentServerName;
    CString m_strHost;
    CString m_strRemoteDirectory;
    CString m_strRemoteBase;
    CString m_strLocalDirectory;
    CString m_strDownloadStart;
    CString m_strUploadStart;

    // The listing as it arrives: the text of a line not yet whole, and the
    // entries read.
    CFtpListLines m_listLines;
    // What the listing brought so far, its bounds, and the message of one
    // stopped at them (told once the abort is over).
    int m_nListLines = 0;
    uint64_t m_nListBytes = 0;
    int m_nListingLineLimit = kDefaultListingLines;
    uint64_t m_nListingByteLimit = kDefaultListingBytes;
    CString m_strListCut;
    DWORD m_dwListShown = 0;
    CObArray m_remoteDirectories, m_remoteFiles;

    // The file a download writes: a temporary beside its target, synced and
    // renamed to the target when the transfer ends well, deleted otherwise.
    std::unique_ptr<CSafeFile> m_pTransferFile;
    CString m_strTransferTarget;
    // The sync and rename of the file just received.
    CBackgroundWork m_commit;
    std::shared_ptr<std::atomic<bool>> m_pCommitKept;
    CString m_strCommitPath;
    // Set while the window's own local job marked the engine busy.
    BOOL m_bLocalBusy = FALSE;
    CString m_strProgressShown;  // the name and verb the status text shows
    DWORD m_dwProgressShown = 0;
    // Names the running operation passed over because they cannot be used
    // here; told once when it ends.
    std::vector<CString> m_skippedNames;
    // The files a copy did not get or send, from where it started, with the
    // reason; told with the names passed over.
    std::vector<std::pair<CString, CString>> m_failedFiles;
    // Why the running transfer of a file failed: the server's refusal, or
    // our words; and whether the file being fetched is a link.
    CString m_strTransferFailure;
    BOOL m_bCurrentLink = FALSE;
    // A file whose sending was stopped: its name on the server and its
    // size here. The directory is read again once the abort is over (busy
    // until then), and a part of the file it shows is told.
    CString m_strStoppedUpload;
    unsigned long long m_nStoppedUploadSize = 0;
    BOOL m_bListAfterStop = FALSE;
    void TellStoppedUpload();
    // An upload entered a directory that was there before: it is listed
    // first, so that files of the names sent are asked about.
    BOOL m_bListBeforeUpload = FALSE;
    // A refused connection waiting to be closed, and set while it closes.
    TFtpClientSocket* m_pRefused = nullptr;
    BOOL m_bClosingOther = FALSE;
};

// Whether the content filter refuses the site's directory; the user is told.
BOOL IsFtpSiteRefused(const CString& strAddress, const CString& strDirectory);
// Tells the user why a local file operation failed (the mode: 0 making a
// directory, else a file operation, which may ask "Overwrite?": the answer).
int ReportLocalFileError(int nMode);
// The FTP window's message boxes, captioned "File Transfer" unless given.
int FtpMessageBox(LPCTSTR lpszText, UINT nType, LPCTSTR lpszCaption = "File Transfer");
