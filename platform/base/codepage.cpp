/*
 * Converts text between Windows-1252 bytes and UTF-8, UTF-16 and Latin-9, with one 32-entry table
 * serving both directions. The decoders turn their input into code points and pass each through
 * UnicodeToCp1252, so a character the code page lacks ends as a single '?'. CharsetToCodePage
 * picks a decoder from a normalised charset name; FromUtf8OrCodePage picks by checking the bytes
 * themselves. CUtf8Stream holds back an unfinished character between calls, so blocks must come in
 * order and the last call must pass bFinal, or the held bytes do not reach the output.
 */
#include "platform/base/codepage.h"

namespace {
// Bytes 0x80..0x9F of Windows-1252; the five undefined ones map to the C1
// control of the same value.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

char16_t Cp1252ToUnicode(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b); }

char UnicodeToCp1252(char32_t c)
{
    // In these two ranges the byte equals the code point. U+0080..U+009F must go through the table
    // instead: U+0081 is found at index 1 and gives 0x81 back, while U+0080 is not in it and
    // becomes '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return char(0x80 + i);
    return '?';
}

// Three bytes are the longest form needed, as the table holds nothing above U+FFFF. Byte 0x80
// becomes U+20AC and is written E2 82 AC.
std::string ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        char32_t c = Cp1252ToUnicode(b);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

CString FromUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = (unsigned char)s[i];
        // The lead byte's top bits tell how many continuation bytes follow: E2 >> 4 is 14, so two.
        // A stray continuation byte matches no pattern and gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // i + extra is the index of the character's last byte, which must lie inside the text
        // before the loop below reads up to it.
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out += '?';
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte; each continuation byte then adds six
        // bits. E2 82 AC runs 0x2, 0x82, 0x20AC.
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cb = (unsigned char)s[i + size_t(k)];
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        i += size_t(extra) + 1;
        out += UnicodeToCp1252(c);
    }
    return CString(std::move(out));
}

namespace {

// Blanks and quotes are dropped wherever they stand and only ASCII letters are lowered,
// independent of the locale, so a quoted "UTF-8" with a space before it matches utf-8.
std::string LowerName(std::string_view s)
{
    std::string out;
    for (char ch : s) {
        if (ch == ' ' || ch == '\t' || ch == '"' || ch == '\'')
            continue;
        out += ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch;
    }
    return out;
}

// ISO-8859-15 differs from ISO-8859-1 in eight places.
char32_t Latin9ToUnicode(unsigned char b)
{
    // The eight characters exist in Windows-1252 too, at other bytes: 0xA4 becomes U+20AC here and
    // ends as 0x80. Other bytes are their own code points.
    switch (b) {
    case 0xA4: return 0x20AC;
    case 0xA6: return 0x0160;
    case 0xA8: return 0x0161;
    case 0xB4: return 0x017D;
    case 0xB8: return 0x017E;
    case 0xBC: return 0x0152;
    case 0xBD: return 0x0153;
    case 0xBE: return 0x0178;
    default: return b;
    }
}

// An odd byte at the end is ignored, and a surrogate without its partner becomes '?'.
CString FromUtf16(std::string_view s, bool bBigEndian)
{
    std::string out;
    out.reserve(s.size() / 2);
    size_t i = 0;
    // Reads bytes k and k + 1, so callers check that k + 1 is inside the text first.
    auto unit = [&](size_t k) {
        const unsigned a = (unsigned char)s[k], b = (unsigned char)s[k + 1];
        return bBigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    while (i + 1 < s.size()) {
        char32_t c = unit(i);
        i += 2;
        // A high surrogate takes the next unit only if that is a low one; otherwise the next unit
        // is decoded by itself. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, one '?' and
        // not two.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) {
            const char32_t low = unit(i);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        out += UnicodeToCp1252(c);
    }
    return CString(std::move(out));
}

}  // namespace

CString CharsetToCodePage(std::string_view bytes, std::string_view charset, bool* pbKnown)
{
    const std::string name = LowerName(charset);
    // Set before the names are compared, so each early return reports a known set; only falling
    // through to the end clears it.
    if (pbKnown)
        *pbKnown = true;
    if (name == "utf-8" || name == "utf8")
        return FromUtf8(bytes);
    // An empty name, as when no charset was declared, counts as known and keeps the bytes.
    if (name.empty() || name == "us-ascii" || name == "ascii" || name == "ansi_x3.4-1968" || name == "iso-8859-1" ||
        name == "iso8859-1" || name == "iso_8859-1" || name == "latin1" || name == "l1" || name == "windows-1252" ||
        name == "cp1252" || name == "x-cp1252")
        return CString(bytes);
    if (name == "iso-8859-15" || name == "iso8859-15" || name == "iso_8859-15" || name == "latin-9" ||
        name == "latin9") {
        std::string out;
        out.reserve(bytes.size());
        for (unsigned char b : bytes)
            out += UnicodeToCp1252(Latin9ToUnicode(b));
        return CString(std::move(out));
    }
    if (name == "utf-16" || name == "utf-16be" || name == "utf-16le") {
        // Plain utf-16 is big-endian unless a mark says otherwise. The mark is looked for only
        // under that name, since the other two state the order themselves.
        bool bBig = name != "utf-16le";
        if (name == "utf-16" && bytes.size() >= 2) {
            // A byte-order mark says which; it is not text.
            if ((unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) {
                bBig = false;
                bytes.remove_prefix(2);
            } else if ((unsigned char)bytes[0] == 0xFE && (unsigned char)bytes[1] == 0xFF) {
                bytes.remove_prefix(2);
            }
        }
        return FromUtf16(bytes, bBig);
    }
    if (pbKnown)
        *pbKnown = false;
    return CString(bytes);
}

bool IsUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = (unsigned char)s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the length and the range of the second byte.
        size_t n = 0;
        // Most lead bytes allow any continuation byte second. The narrowed ranges shut out
        // overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4): E0 80 80 fails
        // because 80 is below A0.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF)
            n = 1;
        else if (b == 0xE0)
            n = 2, lo = 0xA0;
        else if (b == 0xED)
            n = 2, hi = 0x9F;
        else if (b >= 0xE1 && b <= 0xEF)
            n = 2;
        else if (b == 0xF0)
            n = 3, lo = 0x90;
        else if (b >= 0xF1 && b <= 0xF3)
            n = 3;
        else if (b == 0xF4)
            n = 3, hi = 0x8F;
        else
            return false;
        // The lead byte and n more must remain. E2 82 at the end leaves two bytes where n is 2,
        // and fails.
        if (s.size() - i <= n)
            return false;
        const unsigned char second = (unsigned char)s[i + 1];
        if (second < lo || second > hi)
            return false;
        for (size_t k = 2; k <= n; ++k)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}

// A lone 0xE9 is not valid UTF-8 and so stays as it is; plain ASCII comes out the same either way.
CString FromUtf8OrCodePage(std::string_view bytes) { return IsUtf8(bytes) ? FromUtf8(bytes) : CString(bytes); }

void CUtf8Stream::Convert(std::string_view block, std::string& out, bool bFinal)
{
    std::string joined;
    std::string_view data = block;
    // data must view joined and not m_tail, which is cleared here and assigned again at the end.
    // An empty block with bFinal flushes what was held.
    if (!m_tail.empty()) {
        joined = m_tail + std::string(block);
        data = joined;
        m_tail.clear();
    }
    size_t cut = data.size();
    if (!bFinal) {
        // A lead byte within the last three whose character needs more
        // bytes than follow it, with only continuation bytes after it.
        for (size_t back = 1; back <= 3 && back <= data.size(); ++back) {
            const unsigned char b = (unsigned char)data[data.size() - back];
            if ((b & 0xC0) == 0x80)
                continue;
            // need is the whole character's length, back the bytes there are. A block ending in E2
            // 82 reaches E2 at back 2 and needs 3, so the cut falls before E2.
            const size_t need = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
            if (need > back)
                cut = data.size() - back;
            // The first byte that is not a continuation settles it: everything before it belongs
            // to earlier characters.
            break;
        }
    }
    out += FromUtf8(data.substr(0, cut)).str();
    // With bFinal the cut is at the end, so the tail becomes empty and the object can start
    // another text.
    m_tail.assign(data.substr(cut));
}
