/*
 * Keeps the one host through which network code reaches the application, with a plain host
 * standing in while none is registered, and adds small helpers for settings, messages and
 * addresses.
 */
#include "net/nethost.h"

#include "net/netbase.h"
#include "platform/ui/msgbox.h"
#include "platform/base/profile.h"
#include "platform/base/str.h"
#include "platform/ui/app.h"

namespace {
CNetHost*& RegisteredHost()
{
    static CNetHost* s_pHost = nullptr;
    return s_pHost;
}
}  // namespace

CString CNetHost::GetUserAreaCode() { return ReadUserAreaCode(); }

CNetHost& NetHost()
{
    static CNetHost s_plain;
    return RegisteredHost() ? *RegisteredHost() : s_plain;
}

// Only the pointer is kept, so the host must outlive its registration.
void RegisterNetHost(CNetHost* pHost) { RegisteredHost() = pHost; }

CString ReadUserAreaCode()
{
    return ReadProfileString("dialing", "areacode", "", GetNetBaseDirectory() + "velnaro.ini");
}

int NetMessageBox(const CString& strText, UINT nType) { return AfxMessageBox(strText, nType); }

CString PercentEncode(const CString& strValue)
{
    static const char kHex[] = "0123456789ABCDEF";
    CString str;
    for (int i = 0; i < strValue.GetLength(); ++i) {
        // Works byte by byte, so a UTF-8 character becomes several escapes: a space gives "%20",
        // the two bytes C3 A9 give "%C3%A9".
        const BYTE c = BYTE(strValue[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            str += char(c);
        } else {
            str += '%';
            str += kHex[c >> 4];
            str += kHex[c & 15];
        }
    }
    return str;
}
