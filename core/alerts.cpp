#include "core/alerts.h"

#include "platform/base/str.h"
#include "platform/ui/app.h"

int VelnaroAlert(const CString& text, UINT type)
{
    if ((type & MB_ICONMASK) == MB_ICONHAND)
        MessageBeep(MB_ICONHAND);
    return AfxMessageBox(text, type);
}
