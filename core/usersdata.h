// The user accounts and the users file "zulbanqe.hum" in the users
// directory; each account has a directory of its own ("U1", "U2" ...) there.
#pragma once
#include "core/basedata.h"
#include "platform/base/collections.h"
#include "platform/base/str.h"

class CUserInfo;

// What deleting an account needs of the mail code: the user's mailbox is
// released, and when nobody uses it any more the user decides whether its
// mail is kept. The mailbox list registers itself.
class IUserMailboxRelease {
public:
    virtual ~IUserMailboxRelease() = default;
    // Without mail there is no mailbox to release.
    virtual void ReleaseMailbox(const CString& /*strAddress*/) {}
};
// The registered one, or the default. Null puts the default back.
IUserMailboxRelease& UserMailboxRelease();
void RegisterUserMailboxRelease(IUserMailboxRelease* pRelease);

class CUsersData : public CBaseData {
    DECLARE_SERIAL(CUsersData)
public:
    enum { kMagic = 2989 };

    CUsersData();
    ~CUsersData() override;
    CUsersData(const CUsersData&) = delete;
    CUsersData& operator=(const CUsersData&) = delete;

    // Both end in "/". Set once the directory manager has read its file.
    void SetDirectories(const CString& strBaseDirectory, const CString& strUsersDirectory);
    const CString& GetUsersDirectory() const { return m_strUsersDir; }

    // FALSE when no users file could be opened (first start), also when a
    // damaged one had to be put aside; the list then holds the default
    // account.
    BOOL Load();
    // FALSE when the file could not be written; the previous one stays.
    BOOL Save();
    void Serialize(CArchive& ar) override;
    BOOL SetDefaults() override;
    LONG GetVersion() const override { return 1; }

    // Adds a copy of the account with its own directory and a default
    // preference file; the account is given the directory name. -1 (with a
    // message) when the directory cannot be made: no account is left
    // without one.
    int CreateUser(CUserInfo& account);
    // The next free directory name; empty when the users directory is missing.
    void MakeUserDirectoryName(CString& strName) const;
    BOOL CreateUsersDirectory() const;
    // Deletes the files of a user's directory and the directory. Only names
    // of the form "U" and digits are taken.
    BOOL DeleteUserDirectory(const CString& strName);
    // Makes the list match the edited copies (null entries are removed
    // accounts): changed accounts take the edited values, new ones are
    // created, accounts missing from the copies are deleted with their files.
    void ApplyEditedUsers(CObArray& edited);
    // Removes the users file and the directories of the accounts it lists
    // (a first set-up that was abandoned: they were all made at this start,
    // and the next start begins afresh). The accounts stay in the list.
    BOOL DeleteUsersFile();
    // TRUE when the list holds more than the default account as made:
    // another account, or that one changed.
    BOOL HasAccountsSetUp() const;

    int GetCount() const { return m_users.GetSize(); }
    CUserInfo* GetAt(int nIndex) const;
    int IndexOf(const CUserInfo* pUser) const;
    // The user's own directory: users directory + directory name + "/".
    CString GetUserDirectory(const CUserInfo& user) const;
    void DeleteAll();

private:
    // Gives an account that was read without a usable directory a new one.
    BOOL GiveDirectory(CUserInfo& account);
    BOOL MakeUserDirectory(const CString& strName) const;

    CObArray m_users;  // owned CUserInfo, in the order created
    CString m_strBaseDir;
    CString m_strUsersDir;
};

extern const char kUsersFileName[];  // "zulbanqe.hum"
