/*
 * Turns bytes into the text forms that mail, news and addresses use, and back: percent escapes,
 * Base64, quoted-printable, encoded header words, uuencode and dot-stuffed lines. The Base64 and
 * quoted-printable decoders are streams that keep an unfinished group or escape in their members
 * between calls, so a text may reach them in pieces cut anywhere; the plain functions run such a
 * stream once over a whole text. For headers, DecodeHeaderWords finds where a word begins and
 * ends, DecodeWord unpacks it, and the bytes are then converted to the code page. For bodies,
 * TransferEncodingOf picks the encoding from its name and DecodeTransfer runs the matching
 * decoder.
 */
#include "common/codec.h"

#include "common/headerwords.h"
#include "platform/base/codepage.h"
#include "platform/base/str.h"

#include <array>

namespace {

bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }
bool IsBlankOrTab(char ch) { return ch == ' ' || ch == '\t'; }

// Changes only A to Z, whatever the locale; bytes from 0x80 up come back as they are.
char LowerAscii(char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch; }

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (IsBlankOrTab(s.front()) || IsLineEnd(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlankOrTab(s.back()) || IsLineEnd(s.back())))
        s.remove_suffix(1);
    return s;
}

// Both marks are negative, so neither can be taken for a digit value, which runs from 0 to 63.
constexpr int kNotBase64 = -1;
constexpr int kPad = -2;

constexpr std::array<signed char, 256> MakeBase64Table()
{
    std::array<signed char, 256> table{};
    // The fill has to come first: a zero left in the table would read as the digit "A".
    for (auto& v : table)
        v = kNotBase64;
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[size_t((unsigned char)alphabet[i])] = (signed char)i;
    table[size_t('=')] = kPad;
    return table;
}
constexpr std::array<signed char, 256> kBase64Values = MakeBase64Table();

// Uuencode's digit: blank and grave accent both stand for 0.
int UuDigit(char ch) { return ((unsigned char)ch - 32) & 63; }

// The lines of a text with their line ends taken off (CR LF, LF, or a last
// line without an end).
class CLineReader {
public:
    explicit CLineReader(std::string_view text) : m_text(text) {}
    // The line handed out is a view into the text, which must outlive it. A line end that closes
    // the text starts no further line: "a" LF gives one line, not two.
    bool Next(std::string_view& line)
    {
        if (m_nPos >= m_text.size())
            return false;
        size_t e = m_text.find('\n', m_nPos);
        if (e == std::string_view::npos)
            e = m_text.size();
        line = m_text.substr(m_nPos, e - m_nPos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // May step one past the text's size after a last line without an end; the test at the top
        // covers that.
        m_nPos = e + 1;
        return true;
    }

private:
    std::string_view m_text;
    size_t m_nPos = 0;
};

}  // namespace

// --- Hexadecimal digits -----------------------------------------------------

std::string PercentEncode(std::string_view text, std::string_view alsoPlain)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The zero byte is tested apart, so it is escaped even where alsoPlain contains one.
        const bool bPlain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~' || (c != 0 && alsoPlain.find(ch) != alsoPlain.npos);
        if (bPlain)
            out += ch;
        else
            AppendHexEscape(out, '%', c);
    }
    return out;
}

// --- Base64 ---------------------------------------------------------------------

const char kBase64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// With nLineChars at 0 or below the result is one run without line ends; otherwise every line, the
// last included, ends in CR LF. Empty data gives an empty string in both cases.
std::string EncodeBase64(std::string_view data, int nLineChars)
{
    std::string out;
    // Rounds up to whole groups of three bytes: 4 bytes give (4 + 2) / 3 = 2 groups, so 8
    // characters, padding included.
    const size_t nChars = (data.size() + 2) / 3 * 4;
    out.reserve(nChars + (nLineChars > 0 ? nChars / size_t(nLineChars) * 2 + 2 : 0));
    int nOnLine = 0;
    auto put = [&](char ch) {
        out += ch;
        // Padding goes through here as well, so "=" counts towards the line's length and may
        // itself be wrapped.
        if (nLineChars > 0 && ++nOnLine == nLineChars) {
            out += "\r\n";
            nOnLine = 0;
        }
    };
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t n = data.size();
    for (; n >= 3; n -= 3, p += 3) {
        put(kBase64Alphabet[p[0] >> 2]);
        put(kBase64Alphabet[((p[0] & 3) << 4) | (p[1] >> 4)]);
        put(kBase64Alphabet[((p[1] & 15) << 2) | (p[2] >> 6)]);
        put(kBase64Alphabet[p[2] & 63]);
    }
    // One or two bytes are left over; the missing low bits are filled with zeros. The single byte
    // "A" (65) gives 16 and (65 & 3) << 4 = 16, so "QQ==". Two bytes give three characters and one
    // "=".
    if (n > 0) {
        put(kBase64Alphabet[p[0] >> 2]);
        if (n == 1) {
            put(kBase64Alphabet[(p[0] & 3) << 4]);
            put('=');
        } else {
            put(kBase64Alphabet[((p[0] & 3) << 4) | (p[1] >> 4)]);
            put(kBase64Alphabet[(p[1] & 15) << 2]);
        }
        put('=');
    }
    // A last line that came out exactly full has had its CR LF from put, and nOnLine is 0 again.
    if (nLineChars > 0 && nOnLine > 0)
        out += "\r\n";
    return out;
}

// Appends to out and leaves what is there. Once a strict stream has met an illegal character each
// later call fails too; once padding has ended the data, the rest is ignored and the call still
// succeeds. Bytes decoded before a failure stay in out, so a caller that wants all or nothing must
// decode into a string of its own.
bool CBase64Stream::Decode(std::string_view text, std::string& out)
{
    if (m_bFailed)
        return false;
    for (char c : text) {
        if (m_bEnded)
            break;
        unsigned char ch = (unsigned char)c;
        // Strict mode drops the top bit and passes over control characters, so line ends and tabs
        // do no harm. A blank (32) is not among them and fails as illegal.
        if (m_mode == modeStrict) {
            ch &= 0x7F;
            if (ch < 32 || ch == 127)
                continue;
        }
        const int v = kBase64Values[ch];
        if (v == kPad) {
            // Padding closes a group of two or three characters and with it
            // the data; where no group is open it is only a fill.
            if (m_nInGroup >= 2)
                m_bEnded = true;
            continue;
        }
        if (v == kNotBase64) {
            if (m_mode == modeStrict) {
                m_bFailed = true;
                // Keeps the character as it came, before the top bit was dropped.
                m_chIllegal = c;
                return false;
            }
            continue;
        }
        // Six bits come in with each character and eight go out once they are there. "QU" is 16
        // and 20: 16 * 64 + 20 = 1044 in 12 bits; shifted right by 4 that is 65, "A", and the low
        // 4 bits wait for the next character.
        m_dwBits = (m_dwBits << 6) | uint32_t(v);
        m_nBits += 6;
        m_nInGroup = (m_nInGroup + 1) % 4;
        if (m_nBits >= 8) {
            m_nBits -= 8;
            out += char((m_dwBits >> m_nBits) & 0xFF);
        }
        // Keeps just the bits not yet written. Those still waiting when the text ends are never
        // written.
        m_dwBits &= (uint32_t(1) << m_nBits) - 1;
    }
    return true;
}

std::string DecodeBase64(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    // Skip mode passes over foreign characters instead of failing, so the result needs no test.
    // Data behind the first closing padding is not decoded.
    CBase64Stream(CBase64Stream::modeSkip).Decode(text, out);
    return out;
}

// --- Quoted-printable ---------------------------------------------------------

void CQuotedPrintableStream::Decode(std::string_view text, std::string& out)
{
    // Plain runs go straight through; only an "=" and what follows it wait.
    size_t i = 0;
    // After each Step m_pending is either empty or begins with "=". While it is empty, the search
    // for the next "=" copies everything before it in one go; otherwise bytes are added singly
    // until Step can decide.
    while (i < text.size()) {
        if (m_pending.empty()) {
            const size_t nEq = text.find('=', i);
            if (nEq == std::string_view::npos) {
                out.append(text.substr(i));
                return;
            }
            out.append(text.substr(i, nEq - i));
            i = nEq;
        }
        m_pending += text[i++];
        Step(out, false);
    }
}

// Has to be called after the last piece, or an unfinished "=" at the end is lost. It leaves
// m_pending empty.
void CQuotedPrintableStream::Finish(std::string& out) { Step(out, true); }

// Settles as much of m_pending as can be decided. Without bEnd it returns and waits where the next
// byte could change the meaning; with bEnd it takes what is there as final.
void CQuotedPrintableStream::Step(std::string& out, bool bEnd)
{
    while (!m_pending.empty()) {
        if (m_pending[0] != '=') {
            out += m_pending[0];
            m_pending.erase(0, 1);
            continue;
        }
        // "=" and blanks only: a soft break with transport padding may follow.
        size_t nBlanks = 1;
        while (nBlanks < m_pending.size() && IsBlankOrTab(m_pending[nBlanks]))
            ++nBlanks;
        if (nBlanks == m_pending.size()) {
            if (!bEnd)
                return;
            // "=" (and blanks) at the very end: a soft break.
            m_pending.clear();
            return;
        }
        const char c1 = m_pending[nBlanks];
        if (IsLineEnd(c1)) {
            // "=" CR LF or "=" LF CR: all three go; "=" and a single line end
            // before anything else: both go.
            if (m_pending.size() < nBlanks + 2 && !bEnd)
                return;
            // The second character belongs to the break only if it differs from the first. In "="
            // LF LF the second LF is a line end of the text and stays; in "=" CR LF all three go.
            const bool bPair =
                m_pending.size() >= nBlanks + 2 && IsLineEnd(m_pending[nBlanks + 1]) && m_pending[nBlanks + 1] != c1;
            m_pending.erase(0, nBlanks + (bPair ? 2 : 1));
            continue;
        }
        if (nBlanks > 1) {
            // "=" followed by blanks and text: no escape.
            out += '=';
            // Only the "=" is taken off; the next rounds write the blanks and the text after it
            // unchanged.
            m_pending.erase(0, 1);
            continue;
        }
        if (m_pending.size() < 3) {
            if (!bEnd)
                return;
            out += m_pending;  // "=" and one byte at the end
            m_pending.clear();
            return;
        }
        const int nHigh = HexDigitValue((unsigned char)m_pending[1]);
        const int nLow = HexDigitValue((unsigned char)m_pending[2]);
        if (nHigh < 0 || nLow < 0) {
            // Not an escape: kept as it stands rather than turned into a
            // made-up byte.
            out += '=';
            // The two characters behind the "=" are looked at afresh, as one of them may begin an
            // escape: "==41" gives "=" and then "A".
            m_pending.erase(0, 1);
            continue;
        }
        // "=3D" gives 3 and 13, so 3 * 16 + 13 = 61, the "=" itself.
        out += char((nHigh << 4) | nLow);
        m_pending.erase(0, 3);
    }
}

std::string DecodeQuotedPrintable(std::string_view text)
{
    CQuotedPrintableStream stream;
    std::string out;
    out.reserve(text.size());
    stream.Decode(text, out);
    stream.Finish(out);
    return out;
}

std::string EncodeQuotedPrintable(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::string line;
    // A blank at the end of a line may be stripped on the way, so "a " is sent as "a=20". Before a
    // soft break this is not needed, since the "=" follows the blank.
    auto escapeLastBlank = [&] {
        if (!line.empty() && IsBlankOrTab(line.back())) {
            const unsigned char ch = (unsigned char)line.back();
            line.pop_back();
            AppendHexEscape(line, '=', ch);
        }
    };
    auto endLine = [&](bool bHard) {
        if (bHard)
            escapeLastBlank();
        out += line;
        out += bHard ? "\r\n" : "=\r\n";
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = (unsigned char)text[i];
        // CR LF and a bare LF both become CR LF. A CR without an LF behind it is no line end here
        // and is escaped like any other control character.
        if (ch == '\n' || (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (ch == '\r')
                ++i;
            endLine(true);
            continue;
        }
        std::string piece;
        if ((ch >= 33 && ch <= 126 && ch != '=') || ch == ' ' || ch == '\t')
            piece = std::string(1, char(ch));
        else
            AppendHexEscape(piece, '=', ch);
        // Room is kept for an escaped last blank and the soft break's "=".
        if (line.size() + piece.size() > 73)
            endLine(false);
        line += piece;
    }
    // A last line without an end gets none, so decoding adds no line the text did not have.
    if (!line.empty()) {
        escapeLastBlank();
        out += line;
    }
    return out;
}

// --- RFC 2047 encoded words ---------------------------------------------------

std::string EncodeWords(std::string_view text, std::string_view charset)
{
    // The text must already be in the named charset; nothing is converted here. Empty text gives
    // an empty result, without an empty word.
    const std::string open = "=?" + std::string(charset) + "?Q?";
    std::string out, word;
    auto flush = [&] {
        if (word.empty())
            return;
        if (!out.empty())
            out += ' ';
        out += open;
        out += word;
        out += "?=";
        word.clear();
    };
    for (char c : text) {
        const unsigned char ch = (unsigned char)c;
        std::string piece;
        // "_" stands for a blank, which may not occur inside a word. A real underscore is
        // therefore missing from the plain characters below and is escaped.
        if (ch == ' ')
            piece = "_";
        else if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '!' ||
                 ch == '*' || ch == '+' || ch == '-' || ch == '/')
            piece = std::string(1, c);
        else
            AppendHexEscape(piece, '=', ch);
        // RFC 2047 allows a word 75 characters; the 2 are for the closing "?=". With "utf-8" the
        // opening takes 10, which leaves 63 for the text. The blank that flush puts between words
        // is dropped again by DecodeHeaderWords.
        if (open.size() + word.size() + piece.size() + 2 > 75)
            flush();
        word += piece;
    }
    flush();
    return out;
}

// Takes exactly one word, with nothing before or after it. charset and bytes are set only on
// success. The bytes are still in the word's charset; converting them is the caller's part.
bool DecodeWord(std::string_view word, std::string& charset, std::string& bytes)
{
    // The shortest word has a charset of one letter and no text: "=?x?Q?" and "?=" make 8
    // characters. It decodes to no bytes.
    if (word.size() < 8 || word.substr(0, 2) != "=?" || word.substr(word.size() - 2) != "?=")
        return false;
    const std::string_view inner = word.substr(2, word.size() - 4);
    const size_t q1 = inner.find('?');
    if (q1 == std::string_view::npos || q1 == 0 || inner.size() < q1 + 3 || inner[q1 + 2] != '?')
        return false;
    std::string_view cs = inner.substr(0, q1);
    const char chEncoding = LowerAscii(inner[q1 + 1]);
    const std::string_view text = inner.substr(q1 + 3);
    if (text.find('?') != std::string_view::npos || text.find(' ') != std::string_view::npos)
        return false;
    // RFC 2231 lets a language follow the charset after "*".
    if (const size_t nStar = cs.find('*'); nStar != std::string_view::npos)
        cs = cs.substr(0, nStar);
    // A charset field such as "*en" has nothing left once the language is cut off.
    if (cs.empty())
        return false;
    if (chEncoding == 'b') {
        // Strict, so that a word with foreign characters is refused as a whole and the header
        // shows it as it was written.
        CBase64Stream stream(CBase64Stream::modeStrict);
        std::string out;
        if (!stream.Decode(text, out))
            return false;
        bytes = std::move(out);
    } else if (chEncoding == 'q') {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '_') {
                // An escape that is cut short or has a wrong digit is no reason to refuse the
                // word; its characters are kept as they stand.
                out += ' ';
            } else if (text[i] == '=' && i + 2 < text.size() && HexDigitValue((unsigned char)text[i + 1]) >= 0 &&
                       HexDigitValue((unsigned char)text[i + 2]) >= 0) {
                out += char(HexDigitValue((unsigned char)text[i + 1]) * 16 + HexDigitValue((unsigned char)text[i + 2]));
                i += 2;
            } else {
                out += text[i];
            }
        }
        bytes = std::move(out);
    } else {
        return false;
    }
    charset = std::string(cs);
    return true;
}

namespace {

bool HasEightBitBytes(std::string_view text)
{
    for (const char c : text)
        if ((unsigned char)c >= 0x80)
            return true;
    return false;
}

// Text outside encoded words: bytes beyond ASCII come as UTF-8 from today's
// news servers and mailers, and as the code page's own bytes from older
// ones and from this program's stored messages.
void AppendRawText(std::string_view text, std::string& out)
{
    if (HasEightBitBytes(text))
        out += FromUtf8OrCodePage(text).str();
    else
        out += text;
}

}  // namespace

// Raw text is not copied as it is passed but converted in one stretch, from nRawStart up to the
// next decoded word or the end. Handling it bytewise would tear characters of several UTF-8 bytes
// apart.
std::string DecodeHeaderWords(std::string_view value)
{
    if (value.find("=?") == std::string_view::npos) {
        std::string out;
        AppendRawText(value, out);
        return out;
    }
    std::string out;
    out.reserve(value.size());
    size_t nAfterWord = std::string_view::npos;  // where the last encoded word ended in out
    size_t nRawStart = 0;                        // where the text not yet appended begins
    for (size_t i = 0; i < value.size();) {
        if (value.compare(i, 2, "=?") == 0) {
            // "=?" charset "?" encoding "?" text "?=": the charset holds no
            // "?", the encoding is one letter, and the text holds neither "?"
            // nor a blank, so only the first "?" or blank after the text's
            // start can close the word. Each look stops at the next "?" (every
            // "=?" has one), so a field of words that never close is read in
            // time linear in its length.
            const size_t q1 = value.find('?', i + 2);
            size_t nEnd = std::string_view::npos;
            if (q1 != std::string_view::npos && q1 + 2 < value.size() && value[q1 + 2] == '?') {
                size_t k = q1 + 3;
                while (k < value.size() && value[k] != '?' && value[k] != ' ')
                    ++k;
                if (k + 1 < value.size() && value[k] == '?' && value[k + 1] == '=')
                    nEnd = k;
            }
            std::string charset, bytes;
            if (nEnd != std::string_view::npos && DecodeWord(value.substr(i, nEnd + 2 - i), charset, bytes)) {
                AppendRawText(value.substr(nRawStart, i - nRawStart), out);
                // Only white space between two encoded words: it goes.
                if (nAfterWord != std::string_view::npos) {
                    bool bBlank = true;
                    for (size_t k = nAfterWord; k < out.size(); ++k)
                        bBlank = bBlank && (IsBlankOrTab(out[k]) || IsLineEnd(out[k]));
                    // Cuts the blanks just appended, so two words with only a blank between them,
                    // decoding to "a" and "b", give "ab". With a "c" between them nAfterWord was
                    // reset on the way, and the blanks around it stay.
                    if (bBlank)
                        out.resize(nAfterWord);
                }
                out += CharsetToCodePage(bytes, charset).str();
                nAfterWord = out.size();
                i = nEnd + 2;
                nRawStart = i;
                continue;
            }
        }
        // Any other character ends the neighbourhood of the last word. The "=" of a word that
        // could not be decoded also comes through here and counts as text.
        if (!IsBlankOrTab(value[i]) && !IsLineEnd(value[i]))
            nAfterWord = std::string_view::npos;
        ++i;
    }
    AppendRawText(value.substr(nRawStart), out);
    return out;
}

// --- uuencode -------------------------------------------------------------------

bool IsUuencodeBeginLine(std::string_view line, std::string* pName)
{
    // "begin 644 " has 10 characters, so a line with an empty name still passes.
    if (line.size() < 10 || line.substr(0, 6) != "begin ")
        return false;
    size_t i = 6;
    int nMode = 0;
    // Reads at most four octal digits. A fifth then stands where the blank is required and the
    // line is refused. The mode's value serves only to turn down 0.
    while (i < line.size() && line[i] >= '0' && line[i] <= '7' && i < 10) {
        nMode = nMode * 8 + (line[i] - '0');
        ++i;
    }
    const size_t nDigits = i - 6;
    if (nDigits < 3 || nDigits > 4 || nMode <= 0 || i >= line.size() || line[i] != ' ')
        return false;
    // Only trailing blanks go; a name with blanks inside is kept whole. On failure *pName is left
    // alone.
    if (pName) {
        std::string_view name = line.substr(i + 1);
        while (!name.empty() && (IsBlankOrTab(name.back()) || IsLineEnd(name.back())))
            name.remove_suffix(1);
        *pName = std::string(name);
    }
    return true;
}

bool IsUuencodeEndLine(std::string_view line)
{
    if (line.substr(0, 3) != "end")
        return false;
    // Only blanks may follow, so a line of text such as "ending" is not taken for the end.
    for (char ch : line.substr(3))
        if (!IsBlankOrTab(ch) && !IsLineEnd(ch))
            return false;
    return true;
}

bool IsUuencodeDataLine(std::string_view line)
{
    if (line.empty())
        return false;
    for (char ch : line)
        if (ch < ' ' || ch > '`')
            return false;
    // The first character counts the bytes, and each three of them, or part of three, take four
    // characters. "M" is 45: (45 + 2) / 3 = 15 groups, so 61 characters with the count. Up to two
    // more are let through.
    const size_t nNeeded = 1 + size_t(UuDigit(line[0]) + 2) / 3 * 4;
    return line.size() >= nNeeded && line.size() <= nNeeded + 2;
}

// Appends exactly as many bytes as the first character counts, however short the line is. "#0V%T"
// counts 3, its digits are 16, 54, 5 and 52, and the bytes come out as "Cat".
void UudecodeLine(std::string_view line, std::string& out)
{
    if (line.empty())
        return;
    if (line.size() > 80)
        line = line.substr(0, 80);
    int nCount = UuDigit(line[0]);
    // Characters past the line's end count as blanks, which decode as 0.
    auto digit = [&](size_t k) { return k < line.size() ? UuDigit(line[k]) : 0; };
    for (size_t k = 1; nCount > 0; k += 4) {
        const int c0 = digit(k), c1 = digit(k + 1), c2 = digit(k + 2), c3 = digit(k + 3);
        out += char((c0 << 2 | c1 >> 4) & 0xFF);
        if (nCount > 1)
            out += char((c1 << 4 | c2 >> 2) & 0xFF);
        if (nCount > 2)
            out += char((c2 << 6 | c3) & 0xFF);
        nCount -= 3;
    }
}

// Replaces what out held and decodes only the first file in the text, skipping every line before
// its begin line. With uuNoEnd the bytes decoded so far are still in out.
UudecodeResult Uudecode(std::string_view text, std::string& out)
{
    out.clear();
    CLineReader lines(text);
    std::string_view line;
    bool bBegun = false;
    while (lines.Next(line)) {
        if (IsUuencodeBeginLine(line)) {
            bBegun = true;
            break;
        }
    }
    if (!bBegun)
        return uuNoBegin;
    while (lines.Next(line)) {
        // The test for "end" must come before decoding: "e" would count as (101 - 32) & 63 = 5,
        // and five made-up bytes would be added.
        if (line.empty() || UuDigit(line[0]) == 0 || IsUuencodeEndLine(line))
            return uuComplete;
        UudecodeLine(line, out);
    }
    return uuNoEnd;
}

// --- Transfer encodings -------------------------------------------------------

TransferEncoding TransferEncodingOf(std::string_view name)
{
    // No name at all means the content is not encoded. The other names are searched for inside the
    // field, so "x-uuencode" is recognised too, while the short "uue" has to match whole.
    name = TrimBlanks(name);
    if (name.empty() || EqualNoCase1252(name, "7bit") || EqualNoCase1252(name, "8bit") ||
        EqualNoCase1252(name, "binary"))
        return encodingIdentity;
    std::string lower;
    for (char ch : name)
        lower += LowerAscii(ch);
    if (lower.find("base64") != std::string::npos)
        return encodingBase64;
    if (lower.find("quoted-printable") != std::string::npos)
        return encodingQuotedPrintable;
    if (lower.find("uuencode") != std::string::npos || lower == "x-uue" || lower == "uue")
        return encodingUuencode;
    return encodingUnknown;
}

std::string DecodeTransfer(std::string_view content, TransferEncoding encoding)
{
    switch (encoding) {
    case encodingBase64: return DecodeBase64(content);
    case encodingQuotedPrintable: return DecodeQuotedPrintable(content);
    case encodingUuencode: {
        std::string out;
        // The result is dropped here: content without a begin line gives an empty string, and
        // content without an end gives what could be decoded.
        Uudecode(content, out);
        return out;
    }
    // Content in an unknown encoding is handed on unchanged, like content that is not encoded.
    default: return std::string(content);
    }
}

// --- Dot transparency -----------------------------------------------------------

std::string StuffDotLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 64 + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        // Only CR LF starts a new line; a dot after a bare LF is not doubled. Since the first
        // character counts as a line start, the text must be passed whole or cut at line starts.
        const bool bLineStart = i == 0 || (i >= 2 && text[i - 2] == '\r' && text[i - 1] == '\n');
        if (bLineStart && text[i] == '.')
            out += '.';
        out += text[i];
    }
    return out;
}

std::string UnstuffDotLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const bool bLineStart = i == 0 || (i >= 2 && text[i - 2] == '\r' && text[i - 1] == '\n');
        // Only a doubled dot loses one, so a line that begins with a single dot is kept as it is:
        // "..b" gives ".b", and ".b" stays ".b".
        if (bLineStart && text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.')
            ++i;
        out += text[i];
    }
    return out;
}

std::string_view UnstuffDotLine(std::string_view line)
{
    // The same rule for one line already cut out. The result is a view into the caller's text, not
    // a copy.
    if (line.size() >= 2 && line[0] == '.' && line[1] == '.')
        line.remove_prefix(1);
    return line;
}

void AppendDotEnd(std::string& body)
{
    // A body that ends in CR LF already has the line end the closing dot must follow; a second one
    // would add an empty line to the text. Dots in the body have to be doubled before this call,
    // or a line of a single dot would pass for the end.
    if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0)
        body += ".\r\n";
    else
        body += kDotEnd;
}
