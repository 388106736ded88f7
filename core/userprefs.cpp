#include "core/userprefs.h"

#include "core/alerts.h"
#include "platform/base/safefile.h"
#include "core/dirmanager.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/damagedfile.h"

const char kPrefsFileName[] = "velnaro.prf";
const char kPrefsSaveErrorText[] = "Unable to open the preferences file for saving.";
const char kMailPasswordKeptText[] =
    "The mail password could not be protected for saving, so it was not saved. The password saved before is kept.";
const char kPrefsLoadErrorText[] = "Unable to open the preferences file for loading.";

namespace {

// Reads a little-endian 32-bit value straight from the file; FALSE at the end.
BOOL ReadRawDword(CFile& file, DWORD& nValue)
{
    BYTE b[4];
    if (file.Read(b, 4) != 4)
        return FALSE;
    nValue = DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24);
    return TRUE;
}

}  // namespace

void CUserPreferences::SetDefaults()
{
    m_general.SetDefaults();
    for (LONG& n : m_general.m_nReserved)
        n = 0;
    for (CString& str : m_general.m_strReserved)
        str.Empty();
    m_mail.SetDefaults();
    m_browser.SetDefaults();
    m_browser.m_styles = CBrowserStyleInfo();
    m_helpers.SetDefaults();
    m_news.SetDefaults();
}

BOOL CUserPreferences::Save(const CString& strDirectory)
{
    const CString strPath = strDirectory + kPrefsFileName;
    const BOOL bSaved = WriteArchiveFile(
        strPath,
        [this](CArchive& ar) {
            ar << DWORD(formatCurrent) << DWORD(kLayoutSteps);
            m_general.Serialize(ar);
            m_mail.Serialize(ar);
            m_browser.Serialize(ar);
            m_helpers.Serialize(ar);
            m_news.Serialize(ar);
        },
        CSafeFile::ownerOnly);
    if (!bSaved)
        VelnaroAlert(kPrefsSaveErrorText, MB_OK);
    else if (m_mail.WasPasswordKept())
        VelnaroAlert(kMailPasswordKeptText, MB_OK | MB_ICONEXCLAMATION);
    return bSaved;
}

BOOL CUserPreferences::Load(const CString& strDirectory)
{
    const CString strPath = strDirectory + kPrefsFileName;

    // Records the file does not hold, or holds at version 0, must not keep
    // the values of the user loaded before.
    SetDefaults();

    BOOL bRead = FALSE;
    BOOL bForeign = FALSE;
    // A read error of the file layer is damage too: it must not escape into
    // the login.
    const DataFileRead result = ReadDataFile(strPath, [&](CFile& file) {
        DWORD nFormat = formatNone;
        m_nFormat = ReadRawDword(file, nFormat) ? nFormat : DWORD(formatNone);
        if (m_nFormat == formatOld) {
            // An old-layout file followed by a count word of 2 or more is a
            // current file whose format word was never updated.
            DWORD nNext = 0;
            if (ReadRawDword(file, nNext) && nNext >= 2)
                m_nFormat = formatCurrent;
            file.Seek(4, CFile::begin);
        }
        CArchive ar(&file, CArchive::load, 4096);
        if (m_nFormat == formatOld) {
            m_general.Serialize(ar);
            m_mail.Serialize(ar);
            m_browser.Serialize(ar);
            m_helpers.Serialize(ar);
            bRead = TRUE;
        } else if (m_nFormat == formatCurrent) {
            DWORD nSteps = 0;
            ar >> nSteps;
            if (nSteps >= 1) {
                m_general.Serialize(ar);
                m_mail.Serialize(ar);
                m_browser.Serialize(ar);
                m_helpers.Serialize(ar);
            }
            if (nSteps >= 2)
                m_news.Serialize(ar);
            bRead = TRUE;
        }
        ar.Close();
        // Another format word is no preference file of ours: kept like a
        // damaged one. An empty file holds nothing to keep.
        if (!bRead && file.GetLength() > 0)
            bForeign = TRUE;
    });
    const BOOL bOpened = result == DataFileRead::loaded || result == DataFileRead::damaged;
    const BOOL bDamaged = result == DataFileRead::damaged;
    if (bDamaged)
        bRead = FALSE;
    if (bForeign && !bDamaged) {
        KeepDamagedFile(strPath);
        bRead = FALSE;
    }
    if (result == DataFileRead::unreadable)
        VelnaroAlert(kPrefsLoadErrorText, MB_OK);

    if (!bRead) {
        SetDefaults();
        Save(strDirectory);
    }
    return bOpened && !bDamaged;
}

BOOL CUserPreferences::SaveToUserDirectory(const CDirManager& dirs)
{
    CString strDirectory;
    if (!dirs.IsUserLoggedIn())
        return FALSE;
    dirs.GetUserPath(strDirectory);
    return Save(strDirectory);
}
