// The FTP window's view: a form with the local list above and the site's list
// below, the sites box and the picture buttons between them. Its commands
// start what the document's transfer engine (ftp/ftptransfer.h) runs on the
// connection, and it shows what the document reports (its hints).
#pragma once
#include "ftp/ftpdoc.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"
#include "platform/ui/view.h"
#include "resources/messages.h"
#include <deque>
#include <memory>
#include <vector>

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

enum { FTP_PANE_LOCAL = 0, FTP_PANE_REMOTE = 1 };

// The status bar of the frame the view stands in (the FTP frame, which is
// above it): the engine's texts and progress go there.
class IFtpFrameStatus {
public:
    virtual ~IFtpFrameStatus() = default;
    virtual void SetStatusText(LPCTSTR lpszText) = 0;
    virtual void SetProgress(int nRange, int nPosition) = 0;
    virtual CString GetStatusText() const = 0;
};

class CFTPView : public CFormView {
    DECLARE_DYNCREATE(CFTPView)
public:
    CFTPView();
    ~CFTPView() override;

    CFTPDoc* GetDocument() const { return static_cast<CFTPDoc*>(CView::m_pDocument); }
    void OnInitialUpdate() override;
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, LPVOID lpParam = nullptr) override;

    // The other windows' entries: a connection (on port 21 unless a link
    // names another), and the question before the window closes.
    void ConnectToSite(CFtpConnection* pSite, int nPort = 21);
    BOOL CanClose();

    // The local side: SetLocalDirectory makes the directory (".." its
    // parent) the local one and reads it; ReadLocalDirectory reads it again.
    void SetLocalDirectory(const CString& strDirectory);
    void ReadLocalDirectory();

    CColumnList* GetLocalList() const;
    CColumnList* GetRemoteList() const;

protected:
    // What the document reports (FTP_HINT_...), shown.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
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
    afx_msg LRESULT OnVirusChecked(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCheckReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFillMore(WPARAM wParam, LPARAM lParam);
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
    // Rows a turn adds to the remote list: a listing of many thousands is
    // shown in turns, the window answering between them.
    static constexpr int kRowsPerTurn = 1000;
    // The document's engine, which the commands start and the lists show.
    CFtpTransfer& Engine() const { return GetDocument()->Transfer(); }
    IFtpFrameStatus* GetFrameStatus() const;
    void UpdateButtons();
    void FillSitesBox(LPCTSTR lpszSelect);
    void ShowBusyMessage();
    void SetStatusText(const char* pszText);
    void SetProgress(int nRange, int nPosition);
    void EnableButton(UINT nID, BOOL bEnable);
    void StartConnection(CFtpConnection* pSite, int nPort);

    void FillLocalList();
    void FillRemoteList();
    void ClearList(CColumnList* pList);
    void SelectAllRows(CColumnList* pList);
    // Adds up to nMost rows of the remote entries from where the fill
    // stands; the rest goes on at the next turn.
    void AddRemoteRows(int nMost);
    void Sort(int nKey);
    CFtpDirEntry* GetCurrentEntry(CColumnList* pList, int* pRow = nullptr) const;
    BOOL IsOnlyParentSelected(CColumnList* pList) const;

    // The engine's jobs made of a list's selected rows.
    void QueueLocalSelection();
    void QueueRemoteSelection();
    void DeleteRemoteSelection();
    void DeleteLocalSelection();
    // The root of the drive the directory lies on: the longest drive root
    // it begins with ("/" when the drive list names none).
    CString DriveOfDirectory(const CString& strDirectory) const;
    // The directory the drive was last read in; its root before that.
    CString GetDriveDirectory(const CString& strRoot) const;

    // Dragging from a pane's list: items dropped on the other list are
    // copied there.
    void BeginDrag(int nPane);
    void MoveDrag(int nPane);
    void EndDrag(int nPane);
    BOOL IsOverOtherList(int nPane) const;
    // Has the file checked in the background, or, while a copy of many
    // runs, keeps it for the check of all its files when the copy is over
    // (as few scanner runs as can hold them). The status line says so until
    // the check is over, unless something newer took its place. The text
    // to show once the file is in place.
    CString ScanDownloadedFile(const CString& strPath, const CString& strReady);
    void CheckReceivedFiles();

    // The pane the commands act on.
    int m_nActivePane = FTP_PANE_LOCAL;
    int m_bIgnoreNextFocus = 0;

    // Display state.
    std::unique_ptr<CFont> m_pListFont;
    CColumnList m_lists[2];  // local, remote
    CToolTipButton m_buttons[6];
    int m_bInitialised = 0;
    CObArray m_localDirectories, m_localFiles;
    // Each drive's own current directory, by the drive's root.
    CMapStringToString m_driveDirectories;
    // The remote list's fill in turns: its number (a new fill or a cleared
    // list ends an older one) and the entry the next turn starts at.
    WPARAM m_nRemoteFill = 0;
    int m_nRemoteFillNext = 0;

    // The status texts of the received files' checks still running, oldest
    // first (they end in the order they began).
    std::deque<CString> m_checkingTexts;
    // The files the running copy received, still to be checked.
    std::vector<CString> m_receivedFiles;
};
