// The FTP window's view: a form with the local list above and the site's list
// below, the sites box and the picture buttons between them. It owns the one
// connection and hears it as its notify interface; copying several items or
// whole trees, and deleting trees on the server, run as chains of single
// server commands, each started from the end report of the one before.
#pragma once
#include "ftp/ftpdoc.h"
#include "ftp/ftpsock.h"
#include "platform/base/safefile.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"
#include "platform/ui/view.h"
#include <deque>
#include <memory>
#include <vector>

class CFTPFrame;
class CFtpDirEntry;
class CBitmap;
class CFont;

// A picture button with a tool tip.
class CToolTipButton : public CButton {
public:
    CToolTipButton();
    ~CToolTipButton() override;
    // Attaches to the parent's control and shows the tip over it.
    BOOL SetToolTip(UINT nID, CWnd* pParent, LPCTSTR lpszText);
    // Loads the set's pictures for up, down, focused and disabled (the
    // names end in "U", "D", "F" and "X"); FALSE without the up picture.
    BOOL LoadPictures();
    // The small set's button takes its picture's size, with the border.
    void SizeToContent();
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL IsSmallSet() const;

    CString m_strTip;
    int m_bTipActive = 0;
    // The name of its picture set ("IDB_FTPSTOP", small: "IDB_FTPSTOPS").
    CString m_strPictureSet;

private:
    std::unique_ptr<CBitmap> m_pictures[4];
};

// One directory level of a running operation: what is still to be done there.
class CTransferJob : public CObject {
public:
    CStringList m_directories;
    CStringList m_files;
};

enum { FTP_PANE_LOCAL = 0, FTP_PANE_REMOTE = 1 };

// Posted to the view to close a connection it let go of inside a report.
constexpr UINT WM_FTP_CLOSECONNECTION = 0x0400 + 0x2C1;
// A received file's virus check is over.
constexpr UINT WM_FTP_VIRUSCHECKED = 0x0400 + 0x2C2;

class CFTPView : public CFormView, public CFtpSitesView, public TFtpClientSink {
    DECLARE_DYNCREATE(CFTPView)
public:
    CFTPView();
    ~CFTPView() override;

    CFTPDoc* GetDocument() const { return static_cast<CFTPDoc*>(CView::m_pDocument); }
    CFTPFrame* GetFtpFrame() const;
    void OnInitialUpdate() override;
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, LPVOID lpParam = nullptr) override;

    // Commands and the other windows' entries.
    void ConnectToSite(CFtpConnection* pSite);
    BOOL CanClose();
    void UpdateButtons();
    void FillSitesBox() override { FillSitesBox("Not connected"); }
    void FillSitesBox(LPCTSTR lpszSelect);
    void ShowBusyMessage();
    BOOL IsSiteRefused(const CString& strAddress, const CString& strDirectory);

    // The local side.
    void ReadLocalDirectory();
    // Makes the directory the local one (".." its parent) and reads it.
    void SetLocalDirectory(const CString& strDirectory);
    // Where the local side starts: the directory the program was started in.
    static CString DefaultLocalDirectory();
    const CString& GetLocalDirectory() const { return m_strLocalDirectory; }
    void DeleteLocalSelection();
    int ReportFileError(int nMode);
    BOOL IsDriveReadable(const CString& strRoot);
    // The root of the drive the directory lies on: the longest drive root
    // it begins with ("/" when the drive list names none).
    CString DriveOfDirectory(const CString& strDirectory) const;
    // The directory the drive was last read in; its root before that.
    CString GetDriveDirectory(const CString& strRoot) const;

    // The lists.
    void FillLocalList();
    void FillRemoteList();
    void ClearList(CColumnList* pList);
    void ClearRemoteList();
    CColumnList* GetLocalList() const;
    CColumnList* GetRemoteList() const;
    void SelectAllRows(CColumnList* pList);

    // The transfer engine.
    BOOL QueueLocalSelection();
    BOOL QueueRemoteSelection();
    BOOL UploadStep();
    BOOL DownloadStep();
    BOOL DeleteStep();
    void ResetConnection();
    BOOL CreateTransferFile(const CString& strName);
    void SetStatusText(const char* pszText) override;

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
    void OnSiteRefused(const char* pszHost) override;
    void OnConnectionEnded(const char* pszHost) override;
    void OnClosed() override;
    int IsFileOpen() override { return m_bTransferOpen; }
    char* GetListBuffer() override { return m_listBuffer.get() + m_nListFill; }
    int GetListBufferSpace() override { return 4095 - m_nListFill; }

    // Connection state.
    TFtpClientSocket* GetConnection() const { return m_pConnection; }
    BOOL IsConnected() const { return m_pConnection && m_pConnection->m_bConnected; }

    // The port of the next connection (21 unless a link names another).
    int m_nNextPort = 21;

    // The pane the commands act on.
    int m_nActivePane = FTP_PANE_LOCAL;
    int m_bIgnoreNextFocus = 0;

    // Display state.
    std::unique_ptr<CFont> m_pListFont;
    CColumnList m_lists[2];  // local, remote
    CToolTipButton m_buttons[6];
    int m_bInitialised = 0;
    CObArray m_remoteDirectories, m_remoteFiles;
    CObArray m_localDirectories, m_localFiles;
    CString m_strLocalDirectory;
    // Each drive's own current directory, by the drive's root.
    CMapStringToString m_driveDirectories;
    int m_nSortKey = 0;

    // Engine state.
    TFtpClientSocket* m_pConnection = nullptr;
    int m_bBusy = 0;
    int m_nListFill = 0;
    CObArray m_jobs;
    int m_bDownloading = 0;
    // The running step's item as shown and as named on this computer, and
    // as the server knows it.
    CString m_strCurrentName;
    CString m_strCurrentServerName;
    int m_nTransferDepth = 0;
    CString m_strDownloadStart;
    CString m_strRemoteBase;
    int m_bTakeBase = 1;
    CString m_strRemoteDirectory;
    int m_bDeleting = 0;
    CStringList m_enteredDirectories;
    int m_nDeleteDepth = 0;
    int m_bRemoveNext = 0;
    int m_bUploading = 0;
    CString m_strHost;
    int m_bStopRequested = 1;
    std::unique_ptr<char[]> m_listBuffer;
    int m_bDirectoryInSelection = 0;
    // The status texts of the received files' checks still running, oldest
    // first (they end in the order they began).
    std::deque<CString> m_checkingTexts;
    // The file a download writes: a temporary beside its target, synced and
    // renamed to the target when the transfer ends well, deleted otherwise.
    CSafeFile m_transferFile;
    int m_bTransferOpen = 0;
    CString m_strProgressShown;  // the name and verb the status text shows
    DWORD m_dwProgressShown = 0;
    CString m_strTransferTarget;
    // Names the running operation passed over because they cannot be used
    // here; told once when it ends.
    std::vector<CString> m_skippedNames;
    // Where the running upload started, locally; it ends there again.
    CString m_strUploadStart;
    // A refused connection waiting to be closed, and set while it closes.
    TFtpClientSocket* m_pRefused = nullptr;
    int m_bClosingOther = 0;

protected:
    void OnDraw(CDC*) override {}
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnConnect();
    afx_msg void OnDisconnect();
    afx_msg void OnCopy();
    afx_msg void OnDelete();
    afx_msg void OnRename();
    afx_msg void OnChangeDirectory();
    afx_msg void OnCreateDirectory();
    afx_msg void OnRemoveDirectory();
    afx_msg void OnSelectDrive();
    afx_msg void OnSortByName();
    afx_msg void OnSortByExtension();
    afx_msg void OnSortByDate();
    afx_msg void OnSortBySize();
    afx_msg void OnRefresh();
    afx_msg void OnDownload();
    afx_msg void OnUpload();
    afx_msg void OnStop();
    afx_msg void OnInternetSearch();
    afx_msg void OnDictionary();
    afx_msg void OnEncyclopedia();
    afx_msg void OnOpenBrowser();
    afx_msg void OnComposeMail();
    afx_msg void OnRateSite();
    afx_msg void OnSiteChosen();
    afx_msg void OnLocalFocus();
    afx_msg void OnRemoteFocus();
    afx_msg void OnLocalDoubleClick();
    afx_msg void OnRemoteDoubleClick();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnLocalBeginDrag() { BeginDrag(FTP_PANE_LOCAL); }
    afx_msg void OnRemoteBeginDrag() { BeginDrag(FTP_PANE_REMOTE); }
    afx_msg void OnLocalDragMove() { MoveDrag(FTP_PANE_LOCAL); }
    afx_msg void OnRemoteDragMove() { MoveDrag(FTP_PANE_REMOTE); }
    afx_msg void OnLocalDrop() { EndDrag(FTP_PANE_LOCAL); }
    afx_msg void OnRemoteDrop() { EndDrag(FTP_PANE_REMOTE); }
    afx_msg LRESULT OnCloseConnection(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnVirusChecked(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateConnect(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDisconnect(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDelete(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRename(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRemoteConnected(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCreateDirectory(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRemoveDirectory(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRateSite(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void Sort(int nKey);
    // Dragging from a pane's list: items dropped on the other list are
    // copied there.
    void BeginDrag(int nPane);
    void MoveDrag(int nPane);
    void EndDrag(int nPane);
    BOOL IsOverOtherList(int nPane) const;
    void StartConnection(CFtpConnection* pSite);
    void DeleteRemoteSelection();
    // Ends a running download, upload or delete after a failure.
    void EndOperation();
    void DeleteJobs();
    // The remote directory a change to strTarget leads to, for the filter.
    CString RemoteTarget(const CString& strTarget) const;
    // Changes the remote directory after asking the content filter.
    BOOL ChangeRemoteDirectory(const CString& strTarget);
    // Whether the named file may be fetched into the local directory: a safe
    // name inside the directory the operation started in, and the user's
    // yes when a file of that name is there.
    BOOL AcceptDownloadTarget(const CString& strName);
    // TRUE when the file was kept whole under its name.
    BOOL CloseTransferFile(BOOL bKeep);
    void NoteSkippedName(const CString& strName);
    // Once no copy or delete runs any more: the names passed over, if any.
    void ReportSkippedNames();
    // A transfer's status text and bar, at most ten times a second: a new
    // file, and a file's end, show at once.
    void ShowProgress(const char* pszVerb, long nDone, long nSize);
    void SetProgress(int nRange, int nPosition);
    void EnableButton(UINT nID, BOOL bEnable);
    CFtpDirEntry* GetCurrentEntry(CColumnList* pList, int* pRow = nullptr) const;
    BOOL IsOnlyParentSelected(CColumnList* pList) const;
    // The connection is deleted after its report has returned.
    void ForgetConnection();
    // Has the file checked in the background; the status line says so
    // until the check is over, unless something newer took its place.
    void ScanDownloadedFile(const CString& strPath);
};

// The FTP window's message boxes, captioned "File Transfer" unless given.
int FtpMessageBox(LPCTSTR lpszText, UINT nType, LPCTSTR lpszCaption = "File Transfer");
