// The installation's list of mailboxes ("maildirs.dat"): which mail
// directory under the mail root serves which mail address. It also holds the
// one shared folder store of the running program.
#pragma once
#include "core/basedata.h"
#include "core/dirmanager.h"
#include "core/usersdata.h"
#include "platform/base/collections.h"
#include "platform/base/damagedfile.h"
#include "platform/base/str.h"

class CDMFolder;

class CMailboxInfo : public CObject {
    DECLARE_SERIAL(CMailboxInfo)
public:
    explicit CMailboxInfo(LPCTSTR lpszName = nullptr);
    void Assign(const CMailboxInfo& other);
    LONG AddUse() { return ++m_nUseCount; }
    // Name, directory, use count.
    void Serialize(CArchive& ar) override;

    CString m_strName;       // the mail address the mailbox serves
    CString m_strDirectory;  // relative to the mail root: "M" and a number
    LONG m_nUseCount = 1;
};

class CMailboxData : public CBaseData {
    DECLARE_SERIAL(CMailboxData)
public:
    static constexpr LONG kMagic = 0xBABE;

    CMailboxData();
    ~CMailboxData() override;
    CMailboxData(const CMailboxData&) = delete;
    CMailboxData& operator=(const CMailboxData&) = delete;

    // The mail root (where "maildirs.dat" and the mailbox directories live)
    // and the base directory (an older place of "maildirs.dat"); both end in "/".
    void SetDirectories(const CString& strMailRoot, const CString& strBaseDirectory);
    const CString& GetMailRoot() const { return m_strMailRoot; }

    // TRUE when a list with at least one mailbox was read; otherwise the
    // defaults are taken and the file is written (a damaged one kept aside
    // first).
    BOOL Load();
    // TRUE when the file was written (through a temporary file).
    BOOL Save();
    BOOL SetDefaults() override;
    LONG GetVersion() const override { return 1; }
    // Version, then the mailbox array.
    void Serialize(CArchive& ar) override;

    int GetCount() const { return m_mailboxes.GetSize(); }
    CMailboxInfo* GetAt(int nIndex) const;
    // Index of the mailbox of that name (letter case ignored), -1 when none.
    int FindMailbox(const CString& strName) const;

    // 0 or more when the mailbox was found (one more use) or added. Every
    // change of the list is saved at once.
    int FindOrAddMailbox(const CString& strName);
    // A new address gets the directory under the mail root that no record
    // names and that holds its mail (a list lost or damaged forgot it), else
    // a new one.
    int AddMailbox(const CMailboxInfo& info);
    // That directory; empty when there is none.
    CString FindOrphanedMailbox(const CString& strName);
    // "M" and the lowest free number of 1 or more among the mail root's directories.
    BOOL NewMailboxDirectoryName(CString& strOut);
    BOOL EnsureMailDirectory();

    // The full directory of the named mailbox, ending in "/", made when
    // missing. FALSE (path emptied) when there is none or it cannot be made.
    BOOL GetMailboxDirectory(const CString& strName, CString& strPath);
    BOOL HasMailbox(const CString& strName) const { return FindMailbox(strName) >= 0; }
    // As GetMailboxDirectory, adding the mailbox when it is missing.
    BOOL GetUserMailDirectory(const CString& strName, CString& strPath);

    // One use less; at none the user is asked whether the mail is to be
    // kept, and on No the mailbox is deleted. The remaining count, 0, or -1
    // when there is no such mailbox.
    int ReleaseMailbox(const CString& strAddress);
    // Deletes the store files of the mailbox and its directory; the entry
    // goes only when the directory went. TRUE when the directory was removed.
    BOOL DeleteMailbox(int nIndex);

    // The shared folder store: one more holder; and one holder less, the
    // store deleted at none (the remaining holders).
    CDMFolder* GetFolders();
    int ReleaseFolders();

    // For deleting a user account (registered with the user list).
    IUserMailboxRelease* GetReleaseHandler() { return &m_release; }
    // For the directory manager: the user's mailbox directory, the mailbox
    // added when there is none.
    IMailboxLookup* GetLookup() { return &m_lookup; }

private:
    class CRelease : public IUserMailboxRelease {
    public:
        explicit CRelease(CMailboxData& owner) : m_owner(owner) {}
        void ReleaseMailbox(const CString& strAddress) override { m_owner.ReleaseMailbox(strAddress); }

    private:
        CMailboxData& m_owner;
    };

    class CLookup : public IMailboxLookup {
    public:
        explicit CLookup(CMailboxData& owner) : m_owner(owner) {}
        BOOL HasMailbox(const CString& strName) const override { return m_owner.HasMailbox(strName); }
        BOOL GetMailboxDirectory(const CString& strName, CString& strDirectory) override
        {
            return m_owner.GetUserMailDirectory(strName, strDirectory);
        }

    private:
        CMailboxData& m_owner;
    };

    void DeleteAll();
    // bLoaded: the file was read whole and held at least one mailbox.
    DataFileRead ReadFrom(const CString& strPath, BOOL& bLoaded);

    CObArray m_mailboxes;  // of CMailboxInfo, owned
    CDMFolder* m_pFolders = nullptr;
    int m_nFolderUsers = 0;
    CString m_strMailRoot;
    CString m_strBaseDirectory;
    CRelease m_release{*this};
    CLookup m_lookup{*this};
};

// A mailbox directory name as "maildirs.dat" may hold it: "M" and digits, or
// one plain name (no path, no "." or "..").
BOOL IsAcceptableMailboxDirectory(const CString& strDirectory);

// "udf.ini" of the user's directory (bUserFile) or of the base directory:
// switches no dialog edits.
int ReadUdfInt(BOOL bUserFile, LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault);
// At most 255 characters; the number of characters read.
int ReadUdfString(BOOL bUserFile, LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault, CString& strOut);
// TRUE when [mail] "DeleteServerMail" of the user's "udf.ini" holds the unlock number.
BOOL IsServerMailRemovalUnlocked();
constexpr int kServerMailUnlockNumber = 408391;

// The one place of the mail code's scratch files ("tempmail", "lastmsg",
// "tempview" ...): a directory of the logged-in user's own, readable by the
// owner only, ending in "/"; empty when it cannot be had.
CString GetMailScratchDirectory();
// A new empty file in that directory with a name no other file has, made
// from the stem ("tempmail" gives "tempmail-XXXXXX.$$$"); empty on failure.
CString CreateMailScratchFile(LPCTSTR lpszStem);
// At start (after the hand-off to a running program, so the files are no
// other run's): the received messages and restored copies an interrupted
// run left in the scratch directories of every user and of the base
// directory.
void RemoveStaleMailScratchFiles(const CString& strUsersDirectory, const CString& strBaseDirectory);

// The installation's one mailbox list.
CMailboxData& Mailboxes();
