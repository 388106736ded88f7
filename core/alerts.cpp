#include "core/alerts.h"

#include "platform/draw/qtstr.h"
#include "platform/base/str.h"

#include <QString>

int VelnaroAlert(const CString& text, UINT type)
{
    if ((type & MB_ICONMASK) == MB_ICONHAND)
        MessageBeep(MB_ICONHAND);
    return ShowMessageBox(nullptr, ToQString(text), QStringLiteral("Velnaro"), type);
}
