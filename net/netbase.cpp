/*
 * Finds the directory the network layer's settings lie in, from the application or else the
 * default, and reads the area code from there.
 */
#include "net/netbase.h"

#include "core/velnaroapp.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/ui/msgbox.h"

CString GetNetBaseDirectory()
{
    CString str = g_pApp->GetDirManager() ? g_pApp->GetBaseDirectory() : CString();
    if (!str.IsEmpty()) {
        // ReadUserAreaCode appends the file name directly, so the slash must be there.
        if (str[str.GetLength() - 1] != '/')
            str += '/';
        return str;
    }
    // Before start-up registers the directory manager's: where it will be.
    return GetDataBaseDirectory();
}

CString ReadUserAreaCode()
{
    return ReadProfileString("dialing", "areacode", "", GetNetBaseDirectory() + "velnaro.ini");
}

int NetMessageBox(const CString& strText, UINT nType) { return AfxMessageBox(strText, nType); }
