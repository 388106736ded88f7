/*
 * Converts between hexadecimal digits and their values, and spells a byte as an escape character
 * and two capital digits.
 */
#include "platform/base/hexdigits.h"

int HexDigitValue(int ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

char HexDigitChar(int nValue) { return "0123456789ABCDEF"[nValue & 15]; }

char HexDigitLower(int nValue) { return "0123456789abcdef"[nValue & 15]; }

void AppendHexEscape(std::string& out, char chEscape, unsigned char byte)
{
    out += chEscape;
    out += HexDigitChar(byte >> 4);
    // HexDigitChar masks off the high half: 0x3F gives "3", then "F".
    out += HexDigitChar(byte);
}
