// The FTP window's document: owner of the FTP site list (the file
// "ftpsrvrs.dat" of the base directory) and of the list of local drives.
// Saving is silent: a changed site list is written when the window closes.
#pragma once
#include "ftp/ftpsites.h"
#include "platform/ui/doc.h"
#include <vector>

// One local drive: its letter, its root and the system's drive type.
struct CLocalDrive {
    char m_cLetter = 0;
    CString m_strRoot;
    int m_nType = 0;
};

// What the document asks of the FTP window's view.
class IFtpSitesView {
public:
    virtual ~IFtpSitesView() = default;
    // Refills the sites box with "Not connected" selected.
    virtual void FillSitesBox() = 0;
};

class CFTPDoc : public CDocument {
    DECLARE_DYNCREATE(CFTPDoc)
public:
    CFTPDoc() = default;
    ~CFTPDoc() override;

    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL SaveModified() override;

    // The site list; out-of-range indexes throw CRangeException.
    int GetConnectionCount() const { return m_sites.GetConnectionCount(); }
    CFtpConnection* GetConnection(int nIndex) const { return m_sites.GetConnection(nIndex); }
    int AddConnection(CFtpConnection* pSite);
    void UpdateContact(CFtpConnection* pSite, int nIndex);
    void DeleteConnection(int nIndex);

    void LoadDrives();
    void ClearDrives();
    int GetDriveCount() const { return int(m_drives.size()); }
    // Throws CRangeException "GetDrive - Out of Range" outside the list.
    CLocalDrive* GetDrive(int nIndex) const;

    // The title of the document and its frames.
    void SetDocTitle(LPCTSTR lpszTitle) { SetTitle(lpszTitle); }

    IFtpSitesView* m_pView = nullptr;
    CFtpConnectionArray m_sites;
    std::vector<CLocalDrive*> m_drives;
};
