// The FTP window's document: owner of the FTP site list (the file
// "ftpsrvrs.dat" of the base directory), of the list of local drives and of
// the transfer engine with its connection. Saving is silent: a changed site
// list is written when the window closes. What the engine reports reaches
// the views as hints (UpdateAllViews).
#pragma once
#include "ftp/ftpsites.h"
#include "ftp/ftptransfer.h"
#include "platform/ui/doc.h"
#include <vector>

// One local drive: its letter, its root and the system's drive type.
struct CLocalDrive {
    char m_cLetter = 0;
    CString m_strRoot;
    int m_nType = 0;
};

// The hints the document gives its views (the lHint of UpdateAllViews);
// what a hint carries is in a CFtpHint.
enum : LPARAM {
    FTP_HINT_STATUS = 1,    // the status line shows m_strText
    FTP_HINT_PROGRESS,      // the progress pane shows m_nPosition of m_nRange
    FTP_HINT_STOP,          // the Stop button is enabled when m_bOn
    FTP_HINT_STATE,         // the connection or busy state changed
    FTP_HINT_LIST_CLEARED,  // the remote entries are about to go
    FTP_HINT_LIST_READY,    // a listing was read into the remote entries
    FTP_HINT_REMOTE_DIR,    // the server's current directory, as shown: m_strText
    FTP_HINT_LOCAL_DIR,     // the local directory or its contents changed;
                            // m_bOn when an upload takes all of it next
    FTP_HINT_RECEIVED,      // the file m_strText arrived whole; the view
                            // leaves the status text to show in m_strAnswer
    FTP_HINT_RESET,         // the connection ended and everything of it is forgotten
    FTP_HINT_STOPPED,       // a transfer was stopped
    FTP_HINT_SITES,         // the site list changed: the sites box is filled again
};

class CFtpHint : public CObject {
public:
    CString m_strText;
    CString m_strAnswer;
    int m_nRange = 0;
    int m_nPosition = 0;
    BOOL m_bOn = FALSE;
};

class CFTPDoc : public CDocument, private IFtpTransferView {
    DECLARE_DYNCREATE(CFTPDoc)
public:
    CFTPDoc();
    ~CFTPDoc() override;

    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL SaveModified() override;

    // The site list; out-of-range indexes throw CRangeException.
    CFtpConnectionArray& Sites() { return m_sites; }
    int GetConnectionCount() const { return m_sites.GetConnectionCount(); }
    CFtpConnection* GetConnection(int nIndex) const { return m_sites.GetConnection(nIndex); }
    int AddConnection(CFtpConnection* pSite);
    void UpdateContact(CFtpConnection* pSite, int nIndex);
    void DeleteConnection(int nIndex);

    void LoadDrives();
    void ClearDrives();
    // The list takes the drive.
    void AddDrive(CLocalDrive* pDrive) { m_drives.push_back(pDrive); }
    int GetDriveCount() const { return int(m_drives.size()); }
    // Throws CRangeException "GetDrive - Out of Range" outside the list.
    CLocalDrive* GetDrive(int nIndex) const;

    // The title of the document and its frames.
    void SetDocTitle(LPCTSTR lpszTitle) { SetTitle(lpszTitle); }

    // The connection and what runs on it.
    CFtpTransfer& Transfer() { return m_transfer; }
    // The order of the lists, which a tree upload sends a directory in too.
    int GetSortKey() const { return m_nSortKey; }
    void SetSortKey(int nKey) { m_nSortKey = nKey; }

private:
    // What the engine reports, given to the views as hints.
    void Tell(LPARAM lHint, const CString& strText = CString(), BOOL bOn = FALSE, int nRange = 0, int nPosition = 0);
    void ShowStatus(const char* pszText) override { Tell(FTP_HINT_STATUS, pszText); }
    void ShowProgress(int nRange, int nPosition) override
    {
        Tell(FTP_HINT_PROGRESS, CString(), FALSE, nRange, nPosition);
    }
    void EnableStop(BOOL bEnable) override { Tell(FTP_HINT_STOP, CString(), bEnable); }
    void StateChanged() override { Tell(FTP_HINT_STATE); }
    void RemoteListCleared() override { Tell(FTP_HINT_LIST_CLEARED); }
    void RemoteListReady() override { Tell(FTP_HINT_LIST_READY); }
    void ShowRemoteDirectory(const CString& strDirectory) override { Tell(FTP_HINT_REMOTE_DIR, strDirectory); }
    void LocalDirectoryChanged(BOOL bCopied) override { Tell(FTP_HINT_LOCAL_DIR, CString(), bCopied); }
    CString FileReceived(const CString& strPath) override;
    void ConnectionReset() override { Tell(FTP_HINT_RESET); }
    void TransferStopped() override { Tell(FTP_HINT_STOPPED); }
    int LocalSortKey() const override { return m_nSortKey; }

    CFtpConnectionArray m_sites;
    std::vector<CLocalDrive*> m_drives;
    int m_nSortKey = 0;
    // Last, so that it goes first, while what it reports to is still whole.
    CFtpTransfer m_transfer{this};
};
