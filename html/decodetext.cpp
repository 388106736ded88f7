#include "html/decodetext.h"

#include <cstring>
#include <string>

#include "html/element.h"
#include "platform/base/codepage.h"

const CEntity g_aEntities[kEntityCount] = {
    {"AElig", 0xC6},  {"Aacute", 0xC1}, {"Acirc", 0xC2},  {"Agrave", 0xC0}, {"Aring", 0xC5},
    {"Atilde", 0xC3}, {"Auml", 0xC4},   {"Ccedil", 0xC7}, {"Eacute", 0xC9}, {"Ecirc", 0xCA},
    {"Egrave", 0xC8}, {"Euml", 0xCB},   {"Iacute", 0xCD}, {"Icirc", 0xCE},  {"Igrave", 0xCC},
    {"Iuml", 0xCF},   {"Ntilde", 0xD1}, {"Oacute", 0xD3}, {"Ocirc", 0xD4},  {"Ograve", 0xD2},
    {"Ouml", 0xD6},   {"Oslash", 0xD8}, {"Otilde", 0xD5}, {"Uacute", 0xDA}, {"Ucirc", 0xDB},
    {"Ugrave", 0xD9}, {"Uuml", 0xDC},   {"Yacute", 0xDD}, {"aelig", 0xE6},  {"aacute", 0xE1},
    {"acirc", 0xE2},  {"agrave", 0xE0}, {"aring", 0xE5},  {"atilde", 0xE3}, {"auml", 0xE4},
    {"ccedil", 0xE7}, {"eacute", 0xE9}, {"ecirc", 0xEA},  {"egrave", 0xE8}, {"euml", 0xEB},
    {"iacute", 0xED}, {"icirc", 0xEE},  {"igrave", 0xEC}, {"iuml", 0xEF},   {"ntilde", 0xF1},
    {"oacute", 0xF3}, {"ocirc", 0xF4},  {"ograve", 0xF2}, {"ouml", 0xF6},   {"oslash", 0xF8},
    {"otilde", 0xF5}, {"uacute", 0xFA}, {"ucirc", 0xFB},  {"ugrave", 0xF9}, {"uuml", 0xFC},
    {"yacute", 0xFD}, {"amp", 0x26},    {"lt", 0x3C},     {"gt", 0x3E},     {"quot", 0x22},
    {"copy", 0xA9},   {"reg", 0xAE},    {"ndash", 0x96},  {"mdash", 0x97},  {"nbsp", kNonBreakingSpace},
};

namespace {

// At '&' (p < pEnd). Appends the decoded reference, or the '&' alone, and
// returns where decoding goes on.
const char* DecodeReference(const char* p, const char* pEnd, std::string& out)
{
    const char* q = p + 1;
    if (q < pEnd && *q == '#') {
        // A leading decimal integer: blanks, a sign, digits. Anything else
        // (a hexadecimal form included) reads 0.
        ++q;
        while (q < pEnd && IsHtmlBlank(static_cast<unsigned char>(*q)))
            ++q;
        bool bNegative = false;
        if (q < pEnd && (*q == '+' || *q == '-'))
            bNegative = *q++ == '-';
        long long n = 0;
        while (q < pEnd && IsHtmlDigit(static_cast<unsigned char>(*q))) {
            if (n < 0x7FFFFFFF)
                n = n * 10 + (*q - '0');
            ++q;
        }
        if (q < pEnd && *q == ';')
            ++q;
        if (bNegative && n != 0)
            out += '?';
        else if (n > 255)
            // Not a byte of this code page: its Windows-1252 form, or '?'
            // (a low byte would smuggle in a control character).
            out += UnicodeToCp1252(n > 0x10FFFF ? char32_t(0xFFFD) : char32_t(n));
        else if (n != 0)
            out += char(n);
        return q;
    }
    const size_t nAvail = size_t(pEnd - q);
    for (const CEntity& e : g_aEntities) {
        const size_t nName = std::strlen(e.pszName);
        if (nName <= nAvail && std::memcmp(q, e.pszName, nName) == 0) {
            q += nName;
            if (q < pEnd && *q == ';')
                ++q;
            out += char(e.byValue);
            return q;
        }
    }
    out += '&';
    return p + 1;
}

}  // namespace

CString DecodeText(const char* pText, int nLength, int nFlags)
{
    std::string out;
    out.reserve(size_t(nLength));
    const char* p = pText;
    const char* pEnd = pText + nLength;
    if (nFlags & DECODE_DROPLEADING)
        while (p < pEnd && IsHtmlBlank(static_cast<unsigned char>(*p)))
            ++p;
    if (nFlags & DECODE_DROPTRAILING)
        while (pEnd > p && IsHtmlBlank(static_cast<unsigned char>(pEnd[-1])))
            --pEnd;
    while (p < pEnd) {
        const char c = *p;
        if ((nFlags & DECODE_COLLAPSE) && IsHtmlBlank(static_cast<unsigned char>(c))) {
            while (p < pEnd && IsHtmlBlank(static_cast<unsigned char>(*p)))
                ++p;
            out += ' ';
        } else if (c == '&') {
            p = DecodeReference(p, pEnd, out);
        } else {
            // Copy a plain stretch at once.
            const char* q = p + 1;
            while (q < pEnd && *q != '&' &&
                   !((nFlags & DECODE_COLLAPSE) && IsHtmlBlank(static_cast<unsigned char>(*q))))
                ++q;
            out.append(p, size_t(q - p));
            p = q;
        }
    }
    return CString(std::move(out));
}
