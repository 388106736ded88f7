// One user account: name, password, own directory, date of birth, screening
// level and content-filter settings. Stored in the users file.
#pragma once
#include "platform/base/object.h"
#include "platform/base/str.h"

class CUserInfo : public CObject {
    DECLARE_SERIAL(CUserInfo)
public:
    enum { kCautionCount = 9 };

    CUserInfo();
    // The macro interpreter's account: filter on, the strict caution set.
    CUserInfo(LPCTSTR pszName, LPCTSTR pszPassword, LONG nBirthDay, LONG nBirthMonth, LONG nBirthYear, LONG nScreening,
              BOOL bAdministrator);

    void Serialize(CArchive& ar) override;

    // Name, password, directory and the values from the birth day to the
    // label threshold; the set-by-hand flags and the modified flag stay.
    void Copy(const CUserInfo& other);
    BOOL operator==(const CUserInfo& other) const;
    BOOL operator!=(const CUserInfo& other) const { return !(*this == other); }

    const CString& GetName() const { return m_strName; }
    void SetName(LPCTSTR pszName);
    void SetPassword(LPCTSTR pszPassword);
    BOOL HasPassword() const { return !m_strPassword.IsEmpty(); }
    // The typed text against the password, the letters A to Z in either case.
    BOOL CheckPassword(LPCTSTR pszTyped) const;
    // The password is held as a one-way hash (after loading or saving).
    BOOL IsPasswordHashed() const;

    // Four-digit year; a two-digit value means 19xx, 0 is "not given".
    static LONG NormalizeBirthYear(LONG nYear);

    // "U" followed by digits only: the one form a user directory may have.
    static BOOL IsValidDirectoryName(const CString& strName);

    CString m_strName;
    // Empty, a hash with its marker, or text typed since the last save.
    CString m_strPassword;
    CString m_strDirectory;
    LONG m_nBirthDay = 0;
    LONG m_nBirthMonth = 0;
    LONG m_nBirthYear = 0;  // four digits, 0 = not given
    LONG m_nScreening = 4;
    BOOL m_bAdministrator = TRUE;
    BOOL m_bFilterOn = FALSE;
    LONG m_nCaution[kCautionCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    LONG m_nLabelThreshold = 1;
    BOOL m_bCautionSetByHand = FALSE;
    BOOL m_bScreeningSetByHand = FALSE;
    BOOL m_bModified = TRUE;
    // A copy the User Setup dialog edits: the account it stands for (null
    // for one made in the dialog), so edits are applied to that account
    // whatever its directory. Neither stored nor copied.
    const CUserInfo* m_pAccount = nullptr;
};

// The users file's reversible form of names: "|" and the transformed
// characters. Decoding a text without "|" gives it back unchanged.
CString EncodeStoredForm(const CString& strText);
CString DecodeStoredForm(const CString& strStored);

// Marker in front of a password hash in the users file.
extern const char kPasswordHashMarker[];
