// The FTP site records and the site list file "ftpsrvrs.dat" of the base
// directory: a count and eight strings per site, no class records. The
// password is stored protected with the user's own key; a clear password of
// an older file is still read and is stored protected at the next save.
#pragma once
#include "platform/base/collections.h"
#include "platform/base/object.h"
#include "platform/base/str.h"

class CFtpConnection : public CObject {
    DECLARE_SERIAL(CFtpConnection)
public:
    CFtpConnection() = default;
    CFtpConnection(const CString& strName, const CString& strAddress, const CString& strDescription,
                   const CString& strServerType, const CString& strUser, const CString& strPassword,
                   const CString& strAccount, const CString& strInitialDirectory);

    CString GetName() const { return m_strName; }
    CString GetAddress() const { return m_strAddress; }
    CString GetDescription() const { return m_strDescription; }
    CString GetServerType() const { return m_strServerType; }
    CString GetUser() const { return m_strUser; }
    CString GetPassword() const { return m_strPassword; }
    CString GetAccount() const { return m_strAccount; }
    CString GetInitialDirectory() const { return m_strInitialDirectory; }
    void SetName(const CString& s) { m_strName = s; }
    void SetAddress(const CString& s) { m_strAddress = s; }
    void SetPassword(const CString& s);
    void SetAll(const CString& strName, const CString& strAddress, const CString& strDescription,
                const CString& strServerType, const CString& strUser, const CString& strPassword,
                const CString& strAccount, const CString& strInitialDirectory);
    void Serialize(CArchive& ar) override;

    // TRUE when the stored password was protected with another user's key:
    // the password is then empty here and is asked for at connect.
    BOOL IsPasswordUnreadable() const { return !m_strKeptStoredPassword.IsEmpty(); }

private:
    CString m_strName;
    CString m_strAddress;
    CString m_strDescription;
    CString m_strServerType;
    CString m_strUser;
    CString m_strPassword;
    CString m_strAccount;
    CString m_strInitialDirectory;
    // The file is shared by every user of the installation: a password only
    // another user can open is written back as it was read until it is set.
    CString m_strKeptStoredPassword;
};

// The site list; it owns its records.
class CFtpConnectionArray : public CObject {
public:
    CFtpConnectionArray() = default;
    ~CFtpConnectionArray() override;
    CFtpConnectionArray(const CFtpConnectionArray&) = delete;
    CFtpConnectionArray& operator=(const CFtpConnectionArray&) = delete;

    int GetConnectionCount() const { return m_sites.GetSize(); }
    // Throw CRangeException for an index outside the list.
    CFtpConnection* GetConnection(int nIndex) const;
    int AddConnection(CFtpConnection* pSite);
    void UpdateContact(CFtpConnection* pSite, int nIndex);
    void DeleteConnection(int nIndex);
    // Deletes every record, the last first.
    void DeleteAll();
    // Orders the list in place by a column's text, letter case ignored:
    // 0 name, 1 description, 2 address, any other the name (Shell sort).
    void SortByColumn(int nColumn);

    // The count, then each record's eight strings.
    void Serialize(CArchive& ar) override;

private:
    CPtrArray m_sites;
};

// Reads the file into the list (emptied first). A missing file leaves the
// list empty; a damaged one is kept aside under the damaged-file rule, the
// user is told, and the list starts empty. FALSE when nothing was read.
BOOL LoadFtpSiteList(const CString& strPath, CFtpConnectionArray& sites);
// Writes the list through the safe writer; FALSE when it could not be written
// (the user is told, naming the file).
BOOL SaveFtpSiteList(const CString& strPath, CFtpConnectionArray& sites);
