// The mail account and mail options of a user.
#pragma once
#include "core/basedata.h"
#include "core/browserdata.h"
#include "platform/base/str.h"

class CMailData : public CBaseData {
    DECLARE_SERIAL(CMailData)
public:
    CMailData();

    void Serialize(CArchive& ar) override;
    BOOL SetDefaults() override;
    LONG GetVersion() const override { return 1; }

    // The return address; without an "@" the account (completed with "@" and
    // the mail server) stands in. FALSE, with the text emptied, when neither
    // an address nor an account is set.
    BOOL GetReturnAddress(CString& strAddress) const;
    BOOL SetReturnAddress(LPCTSTR pszAddress);
    // The login name: the account up to its "@", else the return address up
    // to its "@". FALSE when both are empty.
    BOOL GetAccountName(CString& strName) const;

    // The password field holds the protected form; the clear text is made
    // only for the moment it is needed.
    BOOL GetPassword(CString& strClear) const;
    void SetPassword(const CString& strClear);
    // After a store: TRUE when the password could not be protected, so the
    // one stored before was written in its place (the saver tells the user).
    BOOL WasPasswordKept() const { return m_bPasswordKept; }

    CString m_strReturnAddress;
    CString m_strFullName;
    CString m_strPassword;
    CString m_strMailServer;
    CString m_strAccount;
    LONG m_bNotifyNewMail = 1;
    LONG m_bCheckAutomatically = 1;
    LONG m_bRemoveFromServer = 1;
    LONG m_nOptionA = 0;         // carried through unchanged
    LONG m_nCheckInterval = 10;  // minutes
    LONG m_nOptionB = 1;         // carried through unchanged
    COLORREF m_crBackground = 0xFFFFFF;
    CFontInfo m_fontDisplay;
    LONG m_bKeepBackup = 1;
    CString m_strSignature;

private:
    CString m_strStoredPassword;  // the password's form as last read or written
    BOOL m_bPasswordKept = FALSE;
};
