#include "mail/encode.h"

#include "platform/base/exceptions.h"
#include "platform/base/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

IMPLEMENT_DYNCREATE(CEncode, CObject)

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr UINT kBlockSize = 100000;
constexpr int kLineChars = 76;

// The C run-time's error printer: the file name, ": " and the reason.
void ReportOpenFailure(LPCTSTR lpszPath, int nErrno)
{
    std::fprintf(stderr, "%s: %s\n", lpszPath ? lpszPath : "", std::strerror(nErrno ? nErrno : ENOENT));
}

std::unique_ptr<CFile> OpenInput(LPCTSTR lpszPath)
{
    auto file = std::make_unique<CFile>();
    CFileException error;
    if (!lpszPath || !file->Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        ReportOpenFailure(lpszPath, errno);
        return nullptr;
    }
    return file;
}

std::unique_ptr<CFile> CreateOutput(LPCTSTR lpszPath)
{
    auto file = std::make_unique<CFile>();
    CFileException error;
    if (!lpszPath || !file->Open(lpszPath, CFile::modeCreate | CFile::modeWrite, &error)) {
        ReportOpenFailure(lpszPath, errno);
        return nullptr;
    }
    return file;
}

// Reads a whole file; FALSE when it cannot be opened or read.
bool ReadWholeFile(LPCTSTR lpszPath, std::string& out, bool bReport)
{
    out.clear();
    CFile file;
    CFileException error;
    if (!lpszPath || !file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        if (bReport)
            ReportOpenFailure(lpszPath, errno);
        return false;
    }
    try {
        std::string block(kBlockSize, '\0');
        for (;;) {
            const UINT n = file.Read(block.data(), kBlockSize);
            out.append(block.data(), n);
            if (n < kBlockSize)
                break;
        }
    } catch (const CException&) {
        file.Abort();
        return false;
    }
    file.Abort();
    return true;
}

bool WriteWholeFile(LPCTSTR lpszPath, std::string_view data)
{
    std::unique_ptr<CFile> out = CreateOutput(lpszPath);
    if (!out)
        return false;
    try {
        if (!data.empty())
            out->Write(data.data(), UINT(data.size()));
        out->Close();
    } catch (const CException&) {
        out->Abort();
        return false;
    }
    return true;
}

int HexDigit(int ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

// The quoted-printable stream decoder: bytes may come in blocks of any size,
// an "=" sequence may straddle two blocks.
class QuotedPrintableDecoder {
public:
    void Feed(std::string_view in, std::string& out)
    {
        for (char ch : in) {
            m_pending += ch;
            Step(out, false);
        }
    }
    void Finish(std::string& out) { Step(out, true); }

private:
    void Step(std::string& out, bool bEnd)
    {
        while (!m_pending.empty()) {
            if (m_pending[0] != '=') {
                out += m_pending[0];
                m_pending.erase(0, 1);
                continue;
            }
            if (m_pending.size() < 3 && !bEnd)
                return;
            if (m_pending.size() == 1) {  // "=" at the very end: a soft break
                m_pending.clear();
                return;
            }
            const char c1 = m_pending[1];
            if (IsLineEnd(c1)) {
                // "=" CR LF or "=" LF CR: all three go; "=" and a single line
                // end before anything else: both go.
                const bool bPair = m_pending.size() >= 3 && IsLineEnd(m_pending[2]) && m_pending[2] != c1;
                m_pending.erase(0, bPair ? 3 : 2);
                continue;
            }
            if (m_pending.size() < 3) {  // "=" and one byte at the end
                out += m_pending;
                m_pending.clear();
                return;
            }
            const int nHigh = HexDigit(m_pending[1]);
            const int nLow = HexDigit(m_pending[2]);
            if (nHigh < 0 || nLow < 0) {
                // Not an escape: kept as it stands rather than turned into a
                // made-up byte.
                out += '=';
                m_pending.erase(0, 1);
                continue;
            }
            out += char(CEncode::HexPairValue(m_pending[1], m_pending[2]));
            m_pending.erase(0, 3);
        }
    }
    std::string m_pending;
};

}  // namespace

CEncode::~CEncode() { CloseFiles(); }

void CEncode::CloseFiles()
{
    if (m_pIn) {
        m_pIn->Abort();
        delete m_pIn;
        m_pIn = nullptr;
    }
    if (m_pOut) {
        m_pOut->Abort();
        delete m_pOut;
        m_pOut = nullptr;
    }
}

void CEncode::Reset()
{
    m_dwBits = 0;
    m_nBits = 0;
    m_nConsumed = 0;
    m_bInputEnded = false;
    m_inBuf.clear();
    m_nInPos = 0;
    m_outBuf.clear();
}

int CEncode::ReadByte()
{
    if (m_bFromText) {
        if (m_nInPos >= m_inText.size())
            return -1;
        ++m_nConsumed;
        return (unsigned char)m_inText[m_nInPos++];
    }
    if (m_nInPos >= m_inBuf.size()) {
        if (m_bInputEnded || !m_pIn)
            return -1;
        m_inBuf.resize(kBlockSize);
        const UINT n = m_pIn->Read(m_inBuf.data(), kBlockSize);
        m_inBuf.resize(n);
        m_nInPos = 0;
        if (n < kBlockSize)
            m_bInputEnded = true;
        if (n == 0)
            return -1;
    }
    ++m_nConsumed;
    return (unsigned char)m_inBuf[m_nInPos++];
}

void CEncode::FlushOutput()
{
    if (m_pOutText) {
        *m_pOutText += m_outBuf;
    } else if (m_pOut && !m_outBuf.empty()) {
        m_pOut->Write(m_outBuf.data(), UINT(m_outBuf.size()));
    }
    m_outBuf.clear();
}

int CEncode::ReadChar()
{
    for (;;) {
        const int ch = ReadByte();
        if (ch < 0)
            return -1;
        const int nLow = ch & 0x7F;
        if (nLow >= 32 && nLow != 127)
            return ch;
    }
}

void CEncode::PutBits(DWORD dwValue, int nCount)
{
    m_dwBits = (m_dwBits << nCount) | (dwValue & ((1u << nCount) - 1));
    m_nBits += nCount;
    while (m_nBits >= 8) {
        m_outBuf += char((m_dwBits >> (m_nBits - 8)) & 0xFF);
        m_nBits -= 8;
    }
    m_dwBits &= (1u << m_nBits) - 1;
    if (m_outBuf.size() >= kBlockSize)
        FlushOutput();
}

DWORD CEncode::GetBits(int nCount, int& nDelivered)
{
    while (m_nBits < nCount) {
        const int ch = ReadByte();
        if (ch < 0)
            break;
        m_dwBits = (m_dwBits << 8) | DWORD(ch);
        m_nBits += 8;
    }
    const DWORD dwMask = (1u << nCount) - 1;
    if (m_nBits >= nCount) {
        nDelivered = nCount;
        const DWORD dwValue = (m_dwBits >> (m_nBits - nCount)) & dwMask;
        m_nBits -= nCount;
        m_dwBits &= (1u << m_nBits) - 1;
        return dwValue;
    }
    // The end of the input: what is left, shifted up to a whole group.
    nDelivered = m_nBits;
    const DWORD dwValue = (m_dwBits << (nCount - m_nBits)) & dwMask;
    m_dwBits = 0;
    m_nBits = 0;
    return dwValue;
}

BOOL CEncode::DecodeBase64()
{
    int table[128];
    for (int& v : table)
        v = -2;
    for (int j = 0; j < 64; ++j)
        table[int(kAlphabet[j])] = j;
    table[int('=')] = -1;
    for (int ch; (ch = ReadChar()) >= 0;) {
        const int v = table[ch & 0x7F];
        if (v == -2) {
            std::fprintf(stderr, "Illegal base 64 digit: %c\n", ch);
            FlushOutput();
            return FALSE;
        }
        if (v >= 0)
            PutBits(DWORD(v), 6);
    }
    // Fewer than eight bits left over are no byte.
    FlushOutput();
    return TRUE;
}

std::string CEncode::EncodeBase64(std::string_view data)
{
    CEncode enc;
    enc.Reset();
    enc.m_bFromText = true;
    enc.m_inText = data;
    std::string out;
    out.reserve(data.size() / 57 * 78 + 80);
    int nOnLine = 0;
    for (;;) {
        int nDelivered = 0;
        const DWORD v = enc.GetBits(6, nDelivered);
        if (nDelivered == 0)
            break;
        out += kAlphabet[v];
        if (++nOnLine == kLineChars) {
            out += "\r\n";
            nOnLine = 0;
        }
    }
    while (nOnLine % 4 != 0) {
        out += '=';
        ++nOnLine;
    }
    if (nOnLine > 0)
        out += "\r\n";
    return out;
}

BOOL CEncode::DecodeBase64Text(std::string_view text, std::string& out)
{
    CEncode dec;
    dec.Reset();
    dec.m_bFromText = true;
    dec.m_inText = text;
    out.clear();
    dec.m_pOutText = &out;
    return dec.DecodeBase64();
}

BOOL CEncode::Base64File(int nMode, CString& strOut, LPCTSTR lpszOutPath, LPCTSTR lpszInPath)
{
    if (nMode == 'E') {
        std::string data;
        if (!ReadWholeFile(lpszInPath, data, true))
            return FALSE;
        strOut = CString(EncodeBase64(data));
        return TRUE;
    }
    if (nMode != 'D')
        return FALSE;
    std::unique_ptr<CFile> in = OpenInput(lpszInPath);
    if (!in)
        return FALSE;
    std::unique_ptr<CFile> out = CreateOutput(lpszOutPath);
    if (!out)
        return FALSE;
    Reset();
    m_bFromText = false;
    m_pOutText = nullptr;
    m_pIn = in.release();
    m_pOut = out.release();
    BOOL bOk = FALSE;
    try {
        // An illegal character ends the decoding; the result still says the
        // conversion ran, as what came before it is in the file.
        DecodeBase64();
        m_pOut->Close();
        bOk = TRUE;
    } catch (const CException&) {
    }
    CloseFiles();
    return bOk;
}

BOOL CEncode::Uudecode(std::string_view text, std::string& out, bool* pbBegun)
{
    out.clear();
    if (pbBegun)
        *pbBegun = false;
    size_t nPos = 0;
    auto nextLine = [&](std::string_view& line) {
        if (nPos >= text.size())
            return false;
        size_t e = text.find('\n', nPos);
        if (e == std::string_view::npos)
            e = text.size();
        line = text.substr(nPos, e - nPos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        nPos = e + 1;
        return true;
    };
    std::string_view line;
    bool bBegun = false;
    while (nextLine(line)) {
        if (line.substr(0, 6) == "begin ") {
            bBegun = true;
            break;
        }
    }
    if (!bBegun)
        return FALSE;
    if (pbBegun)
        *pbBegun = true;
    while (nextLine(line)) {
        if (line.empty())
            return TRUE;
        const int n = ((unsigned char)line[0] - 32) & 63;
        if (n == 0)
            return TRUE;
        std::string body(line.substr(1));
        const size_t nNeeded = size_t(4 * ((n + 2) / 3));
        if (body.size() < nNeeded)
            body.append(nNeeded - body.size(), ' ');
        int nLeft = n;
        for (size_t i = 0; i + 3 < body.size() && nLeft > 0; i += 4) {
            const int c1 = ((unsigned char)body[i] - 32) & 63;
            const int c2 = ((unsigned char)body[i + 1] - 32) & 63;
            const int c3 = ((unsigned char)body[i + 2] - 32) & 63;
            const int c4 = ((unsigned char)body[i + 3] - 32) & 63;
            const char bytes[3] = {char(c1 * 4 + c2 / 16), char((c2 % 16) * 16 + c3 / 4), char((c3 % 4) * 64 + c4)};
            const int nTake = nLeft < 3 ? nLeft : 3;
            out.append(bytes, size_t(nTake));
            nLeft -= nTake;
        }
    }
    return FALSE;
}

BOOL CEncode::UudecodeFile(LPCTSTR lpszOutPath, LPCTSTR lpszInPath)
{
    std::string text;
    if (!ReadWholeFile(lpszInPath, text, true))
        return FALSE;
    std::string data;
    bool bBegun = false;
    const BOOL bEnded = Uudecode(text, data, &bBegun);
    // Nothing is written for a text without a begin line.
    if (!bBegun)
        return FALSE;
    if (!WriteWholeFile(lpszOutPath, data))
        return FALSE;
    return bEnded;
}

std::string CEncode::DecodeQuotedPrintable(std::string_view text)
{
    QuotedPrintableDecoder dec;
    std::string out;
    out.reserve(text.size());
    dec.Feed(text, out);
    dec.Finish(out);
    return out;
}

BOOL CEncode::DecodeQuotedPrintableFile(LPCTSTR lpszOutPath, LPCTSTR lpszInPath, LONG* pnWritten)
{
    if (pnWritten)
        *pnWritten = 0;
    std::unique_ptr<CFile> in = OpenInput(lpszInPath);
    if (!in)
        return FALSE;
    std::unique_ptr<CFile> out = CreateOutput(lpszOutPath);
    if (!out)
        return FALSE;
    QuotedPrintableDecoder dec;
    LONG nWritten = 0;
    try {
        std::string block(kBlockSize, '\0');
        std::string decoded;
        for (;;) {
            const UINT n = in->Read(block.data(), kBlockSize);
            decoded.clear();
            dec.Feed(std::string_view(block.data(), n), decoded);
            if (n < kBlockSize)
                dec.Finish(decoded);
            if (!decoded.empty())
                out->Write(decoded.data(), UINT(decoded.size()));
            nWritten += LONG(decoded.size());
            if (n < kBlockSize)
                break;
        }
        out->Close();
    } catch (const CException&) {
        out->Abort();
        return FALSE;
    }
    if (pnWritten)
        *pnWritten = nWritten;
    return TRUE;
}

int CEncode::HexPairValue(int nHigh, int nLow)
{
    const int h = HexDigit(nHigh);
    const int l = HexDigit(nLow);
    return ((h < 0 ? 0 : h) << 4) | (l < 0 ? 0 : l);
}

BOOL CEncode::ReadFileText(CString& strOut, LPCTSTR lpszPath)
{
    std::string text;
    strOut.Empty();
    if (!ReadWholeFile(lpszPath, text, false))
        return FALSE;
    strOut = CString(std::move(text));
    return TRUE;
}

BOOL ConvertUuencodedToBase64(CString& strOut, const char* pszText)
{
    strOut.Empty();
    std::string data;
    if (!pszText || !CEncode::Uudecode(pszText, data))
        return FALSE;
    strOut = CString(CEncode::EncodeBase64(data));
    return TRUE;
}

BOOL NeedsEncoding(LPCTSTR lpszPath, CString strExtension)
{
    CFile file;
    if (!lpszPath || !file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
        return TRUE;
    unsigned char buf[1000];
    UINT n = 0;
    try {
        for (UINT k; n < sizeof buf && (k = file.Read(buf + n, UINT(sizeof buf) - n)) > 0;)
            n += k;
    } catch (const CException&) {
        file.Abort();
        return TRUE;
    }
    file.Abort();
    for (UINT i = 0; i < n; ++i)
        if (buf[i] & 0x80)
            return TRUE;
    strExtension.MakeUpper();
    return (strExtension.Left(3) == "TXT" || strExtension.Left(3) == "BAT") ? FALSE : TRUE;
}

int WrapLines(CString& strOut, const char* pszText)
{
    const std::string_view text(pszText ? pszText : "");
    std::string out;
    out.reserve(text.size() + text.size() / 38 + 2);
    size_t nPos = 0;
    while (nPos < text.size()) {
        size_t nEnd = nPos;
        while (nEnd < text.size() && !IsLineEnd(text[nEnd]))
            ++nEnd;
        std::string_view line = text.substr(nPos, nEnd - nPos);
        while (line.size() > size_t(kLineChars)) {
            const size_t nBlank = line.substr(0, kLineChars).rfind(' ');
            if (nBlank != std::string_view::npos) {
                out.append(line.substr(0, nBlank));
                out += "\r\n";
                line.remove_prefix(nBlank + 1);
            } else {
                out.append(line.substr(0, kLineChars));
                out += "\r\n";
                line.remove_prefix(kLineChars);
            }
        }
        out.append(line);
        size_t nBreak = nEnd;
        while (nBreak < text.size() && IsLineEnd(text[nBreak]))
            ++nBreak;
        out.append(text.substr(nEnd, nBreak - nEnd));
        nPos = nBreak;
    }
    strOut = CString(std::move(out));
    return strOut.GetLength();
}
