// For the tests of retrievals: a key of the [Network] section of the
// settings file of the test's own base directory, set while the object
// lives.
#pragma once
#include "platform/base/file.h"
#include "platform/base/profile.h"

#include <cstdlib>
#include <string>

// Sets the key; the base directory is the test's own until it goes.
class CNetworkSetting {
public:
    CNetworkSetting(const std::string& strBase, const char* pszKey, const std::string& strValue) : m_pszKey(pszKey)
    {
        const char* pszHome = std::getenv("VELNARO_HOME");
        m_bHadHome = pszHome != nullptr;
        m_strHome = pszHome ? pszHome : "";
        ::setenv("VELNARO_HOME", strBase.c_str(), 1);
        m_strIni = GetDataBaseDirectory().str() + "Velnaro.ini";
        WritePrivateProfileString("Network", pszKey, strValue.c_str(), m_strIni.c_str());
    }
    ~CNetworkSetting()
    {
        WritePrivateProfileString("Network", m_pszKey, nullptr, m_strIni.c_str());
        if (m_bHadHome)
            ::setenv("VELNARO_HOME", m_strHome.c_str(), 1);
        else
            ::unsetenv("VELNARO_HOME");
    }

private:
    const char* m_pszKey;
    std::string m_strIni, m_strHome;
    bool m_bHadHome = false;
};
