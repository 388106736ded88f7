#include "net/netsettings.h"

#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/base/str.h"

int GetIdleTimeoutSeconds()
{
    const CString strIni = GetDataBaseDirectory() + "Velnaro.ini";
    return int(GetPrivateProfileInt("Network", "IdleTimeout", kDefaultIdleTimeout, strIni));
}
