/*
 * Turns raw page text into the single-byte Windows-1252 text that the elements keep, folding
 * blanks and replacing character references. DecodeText trims the ends if asked, then walks the
 * input, copying plain stretches whole and handing each '&' to DecodeReference. That function
 * appends its result to the same output and returns the place where the walk resumes.
 * IsPlainCollapsedText is a separate quick test that lets a caller find out beforehand that
 * collapsing would change nothing. The tables are constant, so calls share no state that changes.
 */
#include "html/decodetext.h"

#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/codepage.h"

// DecodeReference searches this from the top and takes the first entry that fits. Names are
// case-sensitive, as "Agrave" and "agrave" are different letters. The number of entries has to
// match kEntityCount: missing ones would be null names, which the search passes to strlen. Values
// are bytes of the Windows-1252 code page, not Unicode numbers, hence 0x80 for the euro sign.
const CEntity g_aEntities[kEntityCount] = {
    {"AElig", 0xC6},
    {"Aacute", 0xC1},
    {"Acirc", 0xC2},
    {"Agrave", 0xC0},
    {"Aring", 0xC5},
    {"Atilde", 0xC3},
    {"Auml", 0xC4},
    {"Ccedil", 0xC7},
    {"Eacute", 0xC9},
    {"Ecirc", 0xCA},
    {"Egrave", 0xC8},
    {"Euml", 0xCB},
    {"Iacute", 0xCD},
    {"Icirc", 0xCE},
    {"Igrave", 0xCC},
    {"Iuml", 0xCF},
    {"Ntilde", 0xD1},
    {"Oacute", 0xD3},
    {"Ocirc", 0xD4},
    {"Ograve", 0xD2},
    {"Ouml", 0xD6},
    {"Oslash", 0xD8},
    {"Otilde", 0xD5},
    {"Uacute", 0xDA},
    {"Ucirc", 0xDB},
    {"Ugrave", 0xD9},
    {"Uuml", 0xDC},
    {"Yacute", 0xDD},
    {"aelig", 0xE6},
    {"aacute", 0xE1},
    {"acirc", 0xE2},
    {"agrave", 0xE0},
    {"aring", 0xE5},
    {"atilde", 0xE3},
    {"auml", 0xE4},
    {"ccedil", 0xE7},
    {"eacute", 0xE9},
    {"ecirc", 0xEA},
    {"egrave", 0xE8},
    {"euml", 0xEB},
    {"iacute", 0xED},
    {"icirc", 0xEE},
    {"igrave", 0xEC},
    {"iuml", 0xEF},
    {"ntilde", 0xF1},
    {"oacute", 0xF3},
    {"ocirc", 0xF4},
    {"ograve", 0xF2},
    {"ouml", 0xF6},
    {"oslash", 0xF8},
    {"otilde", 0xF5},
    {"uacute", 0xFA},
    {"ucirc", 0xFB},
    {"ugrave", 0xF9},
    {"uuml", 0xFC},
    {"yacute", 0xFD},
    {"amp", 0x26},
    {"lt", 0x3C},
    {"gt", 0x3E},
    {"quot", 0x22},
    {"copy", 0xA9},
    {"reg", 0xAE},
    {"ndash", 0x96},
    {"mdash", 0x97},
    {"nbsp", kNonBreakingSpace},
    // These are read only with their ';': without it, common words in the
    // queries of links ("&section=", "&times=") would turn into signs.
    {"middot", 0xB7, true},
    {"hellip", 0x85, true},
    {"lsquo", 0x91, true},
    {"rsquo", 0x92, true},
    {"sbquo", 0x82, true},
    {"ldquo", 0x93, true},
    {"rdquo", 0x94, true},
    {"bdquo", 0x84, true},
    {"bull", 0x95, true},
    {"trade", 0x99, true},
    {"euro", 0x80, true},
    {"laquo", 0xAB, true},
    {"raquo", 0xBB, true},
    {"lsaquo", 0x8B, true},
    {"rsaquo", 0x9B, true},
    {"dagger", 0x86, true},
    {"Dagger", 0x87, true},
    {"permil", 0x89, true},
    {"times", 0xD7, true},
    {"divide", 0xF7, true},
    {"deg", 0xB0, true},
    {"plusmn", 0xB1, true},
    {"para", 0xB6, true},
    {"sect", 0xA7, true},
    {"shy", 0xAD, true},
    {"iexcl", 0xA1, true},
    {"iquest", 0xBF, true},
    {"cent", 0xA2, true},
    {"pound", 0xA3, true},
    {"yen", 0xA5, true},
    {"curren", 0xA4, true},
    {"brvbar", 0xA6, true},
    {"uml", 0xA8, true},
    {"ordf", 0xAA, true},
    {"ordm", 0xBA, true},
    {"not", 0xAC, true},
    {"macr", 0xAF, true},
    {"sup1", 0xB9, true},
    {"sup2", 0xB2, true},
    {"sup3", 0xB3, true},
    {"acute", 0xB4, true},
    {"micro", 0xB5, true},
    {"cedil", 0xB8, true},
    {"frac14", 0xBC, true},
    {"frac12", 0xBD, true},
    {"frac34", 0xBE, true},
    {"szlig", 0xDF, true},
    {"thorn", 0xFE, true},
    {"THORN", 0xDE, true},
    {"eth", 0xF0, true},
    {"ETH", 0xD0, true},
    {"yuml", 0xFF, true},
    {"Yuml", 0x9F, true},
    {"Scaron", 0x8A, true},
    {"scaron", 0x9A, true},
    {"OElig", 0x8C, true},
    {"oelig", 0x9C, true},
    {"circ", 0x88, true},
    {"tilde", 0x98, true},
    {"fnof", 0x83, true},
    {"apos", 0x27, true},
    {"ensp", 0x20, true},
    {"emsp", 0x20, true},
    {"thinsp", 0x20, true},
    // Common signs this code page lacks: a visible substitute.
    {"larr", '?', true},
    {"rarr", '?', true},
    {"uarr", '?', true},
    {"darr", '?', true},
    {"harr", '?', true},
    {"minus", '?', true},
    {"le", '?', true},
    {"ge", '?', true},
    {"ne", '?', true},
    {"infin", '?', true},
};

namespace {

// How a byte bears on a stretch copied as it is while blanks collapse: a
// space ends it only when another blank follows, the other blanks and '&'
// always do.
enum : unsigned char { kPlain, kSpace, kOtherStop };
// The classes are worked out at compile time, so the copying loop needs one lookup per byte. The
// blanks listed here must stay the same as those of IsHtmlBlank; otherwise a stretch would run
// over a blank that should have been folded.
constexpr struct StretchTable {
    unsigned char a[256] = {};
    constexpr StretchTable()
    {
        for (int c = 0; c < 256; ++c)
            a[c] = c == ' '                                                                    ? kSpace
                   : c == '&' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ? kOtherStop
                                                                                               : kPlain;
    }
    constexpr unsigned char operator[](unsigned char c) const { return a[c]; }
} kStretch;

// At '&' (p < pEnd). Appends the decoded reference, or the '&' alone, and
// returns where decoding goes on.
const char* DecodeReference(const char* p, const char* pEnd, std::string& out, bool bAttribute)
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
            // Once the value is past every valid code, further digits are consumed but no longer
            // added, so a very long number can't overflow and none of its digits are left behind
            // as text.
            if (n < 0x7FFFFFFF)
                n = n * 10 + (*q - '0');
            ++q;
        }
        // The semicolon is optional for numbers and is swallowed if present.
        if (q < pEnd && *q == ';')
            ++q;
        // Negative numbers become '?', and zero adds nothing at all, which keeps a null byte out
        // of the text. Values 1 to 255 are taken directly as a byte: "&#233;" gives 0xE9.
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
    // The text is bounded by pEnd and need not end in a null, so each name's length is checked
    // against what is left before its bytes are compared.
    const size_t nAvail = size_t(pEnd - q);
    for (const CEntity& e : g_aEntities) {
        const size_t nName = std::strlen(e.pszName);
        if (nName > nAvail || std::memcmp(q, e.pszName, nName) != 0)
            continue;
        const bool bSemicolon = nName < nAvail && q[nName] == ';';
        const unsigned char cNext = nName < nAvail ? static_cast<unsigned char>(q[nName]) : 0;
        // Tells whether the name runs straight on into more text, which inside a link usually
        // means a query parameter.
        const bool bRunsOn = IsHtmlLetter(cNext) || IsHtmlDigit(cNext) || cNext == '=';
        if (bSemicolon || (!e.bNeedsSemicolon && !(bAttribute && bRunsOn))) {
            q += nName;
            if (q < pEnd && *q == ';')
                ++q;
            out += char(e.byValue);
            return q;
        }
    }
    // No entry fits: the '&' stands for itself, and only that one byte is consumed, so the caller
    // always moves forward and reads the name as ordinary text.
    out += '&';
    return p + 1;
}

}  // namespace

// A single pass that stops at the first byte or pair of spaces that collapsing or decoding could
// alter. Empty text, or a length below zero, is answered true.
bool IsPlainCollapsedText(const char* pText, int nLength)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pText);
    const unsigned char* const pEnd = p + (nLength > 0 ? nLength : 0);
    // Is 1 when the byte before the current position was a space. It is carried from block to
    // block and into the last loop, so that a pair of spaces lying across a border is still seen.
    unsigned nSpaceBefore = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a text run is mostly words and lone spaces.
    const __m128i vSpace = _mm_set1_epi8(' ');
    const __m128i vAmp = _mm_set1_epi8('&');
    const __m128i vBelowSpace = _mm_set1_epi8(0x1F);
    for (; pEnd - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned nSpaces = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vSpace)));
        // SSE2 has no unsigned "less than" for bytes. A byte equals its minimum with 0x1F exactly
        // when it is 0x1F or lower, so bytes from 0x80 up aren't mistaken for control characters.
        const __m128i vLow = _mm_cmpeq_epi8(_mm_min_epu8(v, vBelowSpace), v);
        const unsigned nStops = unsigned(_mm_movemask_epi8(_mm_or_si128(vLow, _mm_cmpeq_epi8(v, vAmp))));
        // Shifting the mask by one puts each space's bit over the byte after it, so an overlap
        // means two in a row. Spaces at 4 and 5 give 0x30, shifted 0x60, and the common bit 0x20
        // ends the test.
        if (nStops || (nSpaces & ((nSpaces << 1) | nSpaceBefore)))
            return false;
        // The mask has 16 bits, so this leaves just the last byte's bit, 0 or 1.
        nSpaceBefore = nSpaces >> 15;
    }
#endif
    // Handles the last bytes that don't fill a block of sixteen, or the whole text where SSE2
    // isn't available.
    for (; p < pEnd; ++p) {
        if (*p < ' ' || *p == '&')
            return false;
        const unsigned nSpace = *p == ' ';
        if (nSpace & nSpaceBefore)
            return false;
        nSpaceBefore = nSpace;
    }
    return true;
}

CString DecodeText(const char* pText, int nLength, int nFlags)
{
    std::string out;
    out.reserve(size_t(nLength));
    const char* p = pText;
    const char* pEnd = pText + nLength;
    // Trimming looks at the raw bytes, before any decoding, so a space written as a reference such
    // as "&ensp;" survives at either end.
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
            // Whatever blanks made up the run, tabs and line ends included, it leaves one space.
            out += ' ';
        } else if (c == '&') {
            p = DecodeReference(p, pEnd, out, (nFlags & DECODE_ATTRIBUTE) != 0);
        } else {
            // Copy a plain stretch at once. Collapsing leaves a lone space
            // as it is, so words and the spaces between them go together.
            const char* q = p + 1;
            if (nFlags & DECODE_COLLAPSE) {
                // With "a b  c" the loop passes over the lone space, stops at the first of the
                // two, and copies "a b" in one go. The next round turns the pair into one space,
                // and the last one copies "c".
                for (; q < pEnd; ++q) {
                    const unsigned char k = kStretch[static_cast<unsigned char>(*q)];
                    if (k == kPlain)
                        continue;
                    if (k == kOtherStop || (q + 1 < pEnd && IsHtmlBlank(static_cast<unsigned char>(q[1]))))
                        break;
                }
            } else if (const void* pAmp = std::memchr(q, '&', size_t(pEnd - q))) {
                // Without collapsing only a reference can interrupt the copy, so blanks go through
                // as they are.
                q = static_cast<const char*>(pAmp);
            } else {
                q = pEnd;
            }
            out.append(p, size_t(q - p));
            p = q;
        }
    }
    return CString(std::move(out));
}
