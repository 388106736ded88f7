// Where the program's files live: the base directory and the seven data
// directories kept in "dirs.dat". Every directory string ends in "/", so a
// file name is appended directly.
#pragma once
#include "platform/base/object.h"
#include "platform/base/str.h"

class CMailData;
class COemDefaults;

// What the directory manager needs of the mailbox list (which belongs to the
// mail code): it registers itself with the manager.
class IMailboxLookup {
public:
    virtual ~IMailboxLookup() = default;
    virtual BOOL HasMailbox(const CString& strName) const = 0;
    // The mailbox directory for a name, ending in "/", a mailbox being added
    // when there is none. FALSE, with the directory emptied, when that fails.
    virtual BOOL GetMailboxDirectory(const CString& strName, CString& strDirectory) = 0;
};

class CDirManager : public CObject {
    DECLARE_SERIAL(CDirManager)
public:
    // The base directory is $VELNARO_HOME, else $XDG_DATA_HOME/velnaro, else
    // ~/.local/share/velnaro.
    CDirManager();
    explicit CDirManager(const CString& strBaseDirectory);

    static CString DefaultBaseDirectory();

    // Reads "dirs.dat". When it is missing or damaged (then kept aside), the
    // directories come from the installation defaults or default to
    // sub-directories of the base directory, and the file is written. A
    // relative path is taken from the base directory; an entry that cannot be
    // used (its parent missing, not a directory) is reported and gets its
    // default alone. TRUE when the file was used as it stands.
    BOOL Load(const COemDefaults* pOem);
    // Writes "dirs.dat", the folders inside the base directory relative to
    // it; FALSE when it could not be written (not reported).
    BOOL Save();
    // The seven data directories in file order.
    void Serialize(CArchive& ar) override;

    // Each puts its directory in front of the name in place.
    CString& GetDefaultsPath(CString& strName) const;
    CString& GetRTResPath(CString& strName) const;
    // Users directory + the current user's directory name + "/"; only while a
    // user is logged in.
    CString& GetUserPath(CString& strName) const;
    // The current user's mailbox directory (of the mail account's return
    // address, else of the account name) in front of the name.
    CString& GetUserMailPath(CString& strName) const;

    // Set by the login (the user's directory name, "U1" ...), emptied at logout.
    void SetCurrentUserDirectory(const CString& strName) { m_strUserDirName = strName; }
    BOOL IsUserLoggedIn() const { return !m_strUserDirName.IsEmpty(); }
    // The current user's mail settings and the mailbox list, for GetUserMailPath.
    void SetMailSources(const CMailData* pMail, IMailboxLookup* pMailboxes);

    const CString& GetBaseDirectory() const { return m_strBaseDir; }
    const CString& GetCacheDirectory() const { return m_strCacheDir; }
    const CString& GetDefaultsDirectory() const { return m_strDefaultsDir; }
    const CString& GetLibraryDirectory() const { return m_strLibraryDir; }
    const CString& GetMailDirectory() const { return m_strMailDir; }
    const CString& GetRTResDirectory() const { return m_strRTResDir; }
    const CString& GetTempDirectory() const { return m_strTempDir; }
    const CString& GetUsersDirectory() const { return m_strUsersDir; }

private:
    BOOL Resolve(const COemDefaults* pOem);
    void SetFromDefaults(const COemDefaults* pOem);

    CString m_strBaseDir;
    CString m_strCacheDir;
    CString m_strDefaultsDir;
    CString m_strLibraryDir;
    CString m_strMailDir;
    CString m_strRTResDir;
    CString m_strTempDir;
    CString m_strUsersDir;

    CString m_strUserDirName;
    const CMailData* m_pMail = nullptr;
    IMailboxLookup* m_pMailboxes = nullptr;
};

// Makes sure a directory exists; reports a failure (disk full or other) and
// returns FALSE. "Access denied" counts as success: the directory may exist
// on a read-only drive.
BOOL CreateDataDirectory(const CString& strPath);
// TRUE when the path, without a trailing "/", names an existing directory
// that is not read-only.
BOOL DirectoryExists(const CString& strPath);
// Deletes the files of a directory (sub-directories stay). TRUE when every
// deletion succeeded.
BOOL ClearDataDirectory(const CString& strDirectory);

extern const char kDiskFullText[];
