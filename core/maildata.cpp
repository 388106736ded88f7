/*
 * Holds the mail account and mail options of a user, gives them defaults and moves them to and
 * from an archive. The password is kept sealed where possible: SetPassword seals it, GetPassword
 * opens it for a caller, and Serialize seals a password that is still clear when storing or
 * loading. m_strStoredPassword remembers the form last read or written, so a store has something
 * to fall back on when sealing fails. The address methods combine account, return address and mail
 * server, each standing in for what the other lacks.
 */
#include "core/maildata.h"

#include "core/oemdefaults.h"
#include "core/settingsources.h"
#include "core/standardurls.h"
#include "platform/base/archive.h"
#include "platform/system/dataprotect.h"

IMPLEMENT_SERIAL(CMailData, CBaseData, 1)

namespace {

// An empty password counts as protected, so Serialize writes it as it is and does not mistake it
// for one whose sealing failed.
bool IsProtected(const CString& strValue)
{
    return strValue.IsEmpty() || IsProtectedSecret(std::string_view(strValue, size_t(strValue.GetLength())));
}

}  // namespace

CMailData::CMailData() { SetDefaults(); }

BOOL CMailData::SetDefaults()
{
    const COemDefaults* pOem = GetSettingsOemDefaults();
    const CStandardUrls* pUrls = GetSettingsStandardUrls();
    m_strReturnAddress.Empty();
    m_strFullName.Empty();
    m_strPassword.Empty();
    m_strStoredPassword.Empty();
    m_bPasswordKept = FALSE;
    // The server set by the OEM wins; otherwise entry 16 of the standard URLs is taken, or an
    // empty text without such a table.
    if (pOem && !pOem->m_strMailServer.IsEmpty())
        m_strMailServer = pOem->m_strMailServer;
    else
        m_strMailServer = pUrls ? pUrls->GetStandardUrl(16) : CString();
    m_strAccount.Empty();
    m_bNotifyNewMail = 1;
    // The OEM flag is a negative one, so its TRUE becomes 0 here; without OEM defaults the option
    // is on. m_bKeepBackup below is derived likewise.
    m_bCheckAutomatically = (pOem && pOem->m_bNoAutoCheckMail) ? 0 : 1;
    m_bRemoveFromServer = 1;
    m_nOptionA = 0;
    m_nCheckInterval = 10;
    m_nOptionB = 1;
    m_crBackground = 0xFFFFFF;
    m_fontDisplay.Init("Courier");
    m_bKeepBackup = (pOem && pOem->m_bNoBackupMail) ? 0 : 1;
    m_strSignature.Empty();
    return TRUE;
}

// Both branches must name the fields in the same order, since the archive holds bare values
// without names.
void CMailData::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    if (ar.IsStoring()) {
        // A clear password (from an older file, or when no key was at hand)
        // is protected before it is written. When that fails the password
        // stored before is written again, so nothing is lost; the saver
        // tells the user.
        CString strStored = m_strPassword;
        m_bPasswordKept = FALSE;
        if (!IsProtected(strStored)) {
            const std::string sealed =
                ProtectSecret(std::string_view(m_strPassword, size_t(m_strPassword.GetLength())));
            // An empty result from ProtectSecret means failure, which WasPasswordKept then
            // reports.
            m_bPasswordKept = sealed.empty();
            strStored = m_bPasswordKept ? m_strStoredPassword : CString(sealed.c_str());
        }
        // m_strPassword itself stays as it was, so a password that could not be sealed is tried
        // again at the next store.
        m_strStoredPassword = strStored;
        ar << m_strFullName << m_strReturnAddress << strStored << m_strMailServer << m_strAccount;
        ar << m_bNotifyNewMail << m_bCheckAutomatically << m_bRemoveFromServer << m_nOptionA << m_nCheckInterval
           << m_nOptionB << m_crBackground;
        m_fontDisplay.Serialize(ar);
        ar << m_bKeepBackup << m_strSignature;
    } else {
        // For data below version 1 nothing more is read and the fields keep their former values.
        if (m_nVersion < 1)
            return;
        ar >> m_strFullName >> m_strReturnAddress >> m_strPassword >> m_strMailServer >> m_strAccount;
        // Taken before the sealing at the end, so it is the form exactly as read.
        m_strStoredPassword = m_strPassword;
        ar >> m_bNotifyNewMail >> m_bCheckAutomatically >> m_bRemoveFromServer >> m_nOptionA >> m_nCheckInterval >>
            m_nOptionB >> m_crBackground;
        m_fontDisplay.Serialize(ar);
        ar >> m_bKeepBackup >> m_strSignature;
        if (!IsProtected(m_strPassword))
            SetPassword(CString(m_strPassword));
    }
}

// With return address "ann", account "bob" and server "host" the result is "bob@host"; without an
// account it is "ann@host".
BOOL CMailData::GetReturnAddress(CString& strAddress) const
{
    if (m_strReturnAddress.Find('@') >= 0) {
        strAddress = m_strReturnAddress;
        return TRUE;
    }
    const CString& strBase = m_strAccount.IsEmpty() ? m_strReturnAddress : m_strAccount;
    if (strBase.IsEmpty()) {
        strAddress.Empty();
        return FALSE;
    }
    strAddress = strBase;
    if (strBase.Find('@') < 0 && !m_strMailServer.IsEmpty())
        strAddress += CString("@") + m_strMailServer;
    return TRUE;
}

BOOL CMailData::SetReturnAddress(LPCTSTR pszAddress)
{
    if (!pszAddress)
        return FALSE;
    m_strReturnAddress = pszAddress;
    return TRUE;
}

// "bob@host" gives "bob". On FALSE strName is left untouched, unlike in GetReturnAddress, which
// empties it.
BOOL CMailData::GetAccountName(CString& strName) const
{
    const CString& strBase = m_strAccount.IsEmpty() ? m_strReturnAddress : m_strAccount;
    if (strBase.IsEmpty())
        return FALSE;
    const int nAt = strBase.Find('@');
    strName = nAt >= 0 ? strBase.Left(nAt) : strBase;
    return TRUE;
}

// strClear is overwritten also on failure, so callers must go by the return value.
BOOL CMailData::GetPassword(CString& strClear) const
{
    std::string clear;
    const bool bOk = UnprotectSecret(std::string_view(m_strPassword, size_t(m_strPassword.GetLength())), clear);
    strClear = CString(std::move(clear));
    return bOk ? TRUE : FALSE;
}

void CMailData::SetPassword(const CString& strClear)
{
    // Without a key the clear text stays in memory for this run only; the
    // writer never stores it.
    const std::string sealed = ProtectSecret(std::string_view(strClear, size_t(strClear.GetLength())));
    m_strPassword = sealed.empty() ? strClear : CString(sealed.c_str());
}
