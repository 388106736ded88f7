#include "net/netbase.h"

#include "net/nethost.h"

#include "platform/draw/qtstr.h"

#include <QDir>
#include <QStandardPaths>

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
    QString strBase = qEnvironmentVariable("VELNARO_HOME");
    if (strBase.isEmpty())
        strBase = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velnaro");
    return FromUtf8(QDir(strBase).absolutePath().toUtf8().toStdString()) + "/";
}

void SetNetBaseDirectory(const CString& strDirectory)
{
    CString str = strDirectory;
    if (!str.IsEmpty() && str[str.GetLength() - 1] != '/')
        str += '/';
    RegisteredBase() = str;
}
