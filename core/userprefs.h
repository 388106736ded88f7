// The logged-in user's five settings records and their preference file
// "velnaro.prf" in the user's own directory.
#pragma once
#include "core/browserdata.h"
#include "core/generaldata.h"
#include "core/helperdata.h"
#include "core/maildata.h"
#include "core/newsprefsdata.h"

class CDirManager;

class CUserPreferences {
public:
    enum : DWORD {
        formatNone = 0,
        formatCurrent = 0xFFFF0002,
        formatOld = 0xDEFB,
    };
    enum : DWORD { kLayoutSteps = 2 };  // 1 = four records, 2 = five records

    CUserPreferences() = default;
    CUserPreferences(const CUserPreferences&) = delete;
    CUserPreferences& operator=(const CUserPreferences&) = delete;

    // pszDirectory ends with the separator. FALSE when the file could not be
    // opened for writing (reported to the user).
    BOOL Save(const CString& strDirectory);
    // Reads the file; on any failure leaves defaults behind and writes a fresh
    // file. TRUE when the file opened and was read without damage.
    BOOL Load(const CString& strDirectory);
    // Saves into the current user's directory.
    BOOL SaveToUserDirectory(const CDirManager& dirs);

    // Every record back to its defaults, the browser styles included, so no
    // value of an earlier user survives.
    void SetDefaults();

    DWORD m_nFormat = formatNone;
    CGeneralData m_general;
    CMailData m_mail;
    CBrowserData m_browser;
    CHelperData m_helpers;
    CNewsPrefsData m_news;
};

extern const char kPrefsFileName[];
extern const char kPrefsSaveErrorText[];
extern const char kMailPasswordKeptText[];
extern const char kPrefsLoadErrorText[];
