#include "net/netbase.h"

#include "net/nethost.h"

#include "platform/base/file.h"

namespace {
CString& RegisteredBase()
{
    static CString s_strBase;
    return s_strBase;
}
}  // namespace

CString GetNetBaseDirectory()
{
    if (!RegisteredBase().IsEmpty())
        return RegisteredBase();
    CString str = NetHost().GetBaseDirectory();
    if (!str.IsEmpty()) {
        if (str[str.GetLength() - 1] != '/')
            str += '/';
        return str;
    }
    // Before start-up registers the directory manager's: where it will be.
    return GetDataBaseDirectory();
}

void SetNetBaseDirectory(const CString& strDirectory)
{
    CString str = strDirectory;
    if (!str.IsEmpty() && str[str.GetLength() - 1] != '/')
        str += '/';
    RegisteredBase() = str;
}
