/*
 * Each call looks its value up again, with the header's constant standing in for a missing key.
 */
#include "net/netsettings.h"

#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/base/str.h"

#include <algorithm>

int GetIdleTimeoutSeconds()
{
    const CString strIni = GetDataBaseDirectory() + "Velnaro.ini";
    return int(GetPrivateProfileInt("Network", "IdleTimeout", kDefaultIdleTimeout, strIni));
}

int GetMaxPageMB()
{
    const CString strIni = GetDataBaseDirectory() + "Velnaro.ini";
    // 2000000 comes back as 1048576, and -5 as 0.
    const int nMB = int(GetPrivateProfileInt("Network", "MaxPageMB", kDefaultMaxPageMB, strIni));
    // More than a million megabytes is no limit a page meets.
    return nMB > 0 ? std::min(nMB, 1 << 20) : 0;
}
