#include "browser/linktext.h"

#include <cstring>

CString EncodeLinkPart(const CString& strText, BOOL bKeepSlash)
{
    static const char kHex[] = "0123456789ABCDEF";
    CString out;
    for (int i = 0; i < strText.GetLength(); ++i) {
        const BYTE c = BYTE(strText[i]);
        const bool bPlain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            (c != 0 && std::strchr("-._~!$()*+,;=:@", c) != nullptr) || (bKeepSlash && c == '/');
        if (bPlain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
