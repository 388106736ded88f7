/*
 * Converts attachments between their transfer forms and raw bytes, and prepares text for sending,
 * leaving the encoding rules to the codecs of common/codec.h. Base64 decoding runs through the
 * object's state: Base64File opens both files, calls Reset, hands the files to the members and
 * lets DecodeBase64 pump blocks from the one to the other. ReadByte and GetBits draw on that same
 * input buffer and position. The remaining conversions use local files and buffers and leave the
 * members alone. Read and write exceptions pass through DecodeBase64, GetBits and FlushOutput, and
 * are turned into a return value by the function that opened the file.
 */
#include "mail/encode.h"

#include "common/codec.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

IMPLEMENT_DYNCREATE(CEncode, CObject)

namespace {

// Also the test for the end of a file: a read that delivers less than this is taken as the last
// one.
constexpr UINT kBlockSize = 100000;
constexpr int kLineChars = 76;

// The C run-time's error printer: the file name, ": " and the reason.
void ReportOpenFailure(LPCTSTR lpszPath, int nErrno)
{
    // An errno of 0 is printed as "no such file", so a failed open never prints a success text.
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

// An existing file is emptied by modeCreate, so callers open or read their input first; a missing
// input then leaves the old output as it was.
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
    // On a read error out keeps the blocks already read, so callers must go by the result and not
    // by the text. bReport covers only the failed open.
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
    // Empty data skips the write but still leaves an empty file behind.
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

bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

}  // namespace

CEncode::~CEncode() { CloseFiles(); }

// The pointers are nulled after the delete, so the destructor may run this again after Base64File
// has already done so.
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

// Must run before a new input is attached: leftover bits, buffered bytes or a set end flag from an
// earlier file would otherwise leak into the next one. The files themselves are not touched.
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
    if (m_nInPos >= m_inBuf.size()) {
        if (m_bInputEnded || !m_pIn)
            return -1;
        m_inBuf.resize(kBlockSize);
        const UINT n = m_pIn->Read(m_inBuf.data(), kBlockSize);
        m_inBuf.resize(n);
        m_nInPos = 0;
        // A file of exactly 100000 bytes fills the first read, so its end shows only at the next
        // one, which delivers 0.
        if (n < kBlockSize)
            m_bInputEnded = true;
        if (n == 0)
            return -1;
    }
    ++m_nConsumed;
    return (unsigned char)m_inBuf[m_nInPos++];
}

// Without an output file the collected bytes are dropped, not kept for later.
void CEncode::FlushOutput()
{
    if (m_pOut && !m_outBuf.empty()) {
        m_pOut->Write(m_outBuf.data(), UINT(m_outBuf.size()));
    }
    m_outBuf.clear();
}

// Takes the next nCount bits, highest first, keeping unused ones in m_dwBits. With nCount 6 and
// the byte 0x4D (01001101) it returns 010011, or 19, and keeps the two bits 01. nCount must not
// exceed 25: up to 7 bits more than asked for may be loaded, and they have to fit in 32.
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
    // If only the two bits 01 remain of a group of 6, the result is 010000, or 16, and nDelivered
    // is 2. With nothing left both are 0, which is how a caller sees the end.
    const DWORD dwValue = (m_dwBits << (nCount - m_nBits)) & dwMask;
    m_dwBits = 0;
    m_nBits = 0;
    return dwValue;
}

BOOL CEncode::DecodeBase64()
{
    // One stream serves all blocks, because a group of four digits may be split between two reads.
    CBase64Stream stream(CBase64Stream::modeStrict);
    for (;;) {
        if (m_nInPos >= m_inBuf.size()) {
            if (m_bInputEnded || !m_pIn)
                break;
            m_inBuf.resize(kBlockSize);
            const UINT n = m_pIn->Read(m_inBuf.data(), kBlockSize);
            m_inBuf.resize(n);
            m_nInPos = 0;
            m_bInputEnded = n < kBlockSize;
            if (n == 0)
                break;
        }
        const std::string_view block = std::string_view(m_inBuf).substr(m_nInPos);
        m_nInPos = m_inBuf.size();
        m_nConsumed += int64_t(block.size());
        const bool bOk = stream.Decode(block, m_outBuf);
        // Written before the result is looked at, so the bytes decoded ahead of an illegal
        // character still reach the file.
        FlushOutput();
        if (!bOk) {
            std::fprintf(stderr, "Illegal base 64 digit: %c\n", stream.GetIllegal());
            return FALSE;
        }
        if (stream.IsEnded())
            break;
    }
    FlushOutput();
    return TRUE;
}

BOOL CEncode::Base64File(int nMode, CString& strOut, LPCTSTR lpszOutPath, LPCTSTR lpszInPath)
{
    if (nMode == 'E') {
        std::string data;
        if (!ReadWholeFile(lpszInPath, data, true))
            return FALSE;
        strOut = CString(EncodeBase64(data, kLineChars));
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
    m_pIn = in.release();
    m_pOut = out.release();
    BOOL bOk = FALSE;
    try {
        // An illegal character ends the decoding; the result still says the
        // conversion ran, as what came before it is in the file.
        DecodeBase64();
        // Closed inside the try, so that an exception on closing leaves bOk FALSE.
        m_pOut->Close();
        bOk = TRUE;
    } catch (const CException&) {
    }
    CloseFiles();
    return bOk;
}

BOOL CEncode::UudecodeFile(LPCTSTR lpszOutPath, LPCTSTR lpszInPath)
{
    std::string text;
    if (!ReadWholeFile(lpszInPath, text, true))
        return FALSE;
    std::string data;
    const UudecodeResult result = Uudecode(text, data);
    // Nothing is written for a text without a begin line.
    if (result == uuNoBegin)
        return FALSE;
    if (!WriteWholeFile(lpszOutPath, data))
        return FALSE;
    // Data from a text that breaks off early has been written by now; FALSE then only says that it
    // is incomplete.
    return result == uuComplete ? TRUE : FALSE;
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
    CQuotedPrintableStream dec;
    LONG nWritten = 0;
    try {
        std::string block(kBlockSize, '\0');
        std::string decoded;
        for (;;) {
            const UINT n = in->Read(block.data(), kBlockSize);
            decoded.clear();
            dec.Decode(std::string_view(block.data(), n), decoded);
            // Finish runs once, after the last block. An input of exactly 200000 bytes gets there
            // through a third, empty read.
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
    // Counts decoded bytes, not those read, and is set only on success; after a failure the caller
    // finds 0.
    if (pnWritten)
        *pnWritten = nWritten;
    return TRUE;
}

// A character that is no hex digit counts as 0 instead of failing: digits 4 and 1 give 65, a 4
// followed by an invalid one gives 64.
int CEncode::HexPairValue(int nHigh, int nLow)
{
    const int h = HexDigitValue(nHigh);
    const int l = HexDigitValue(nLow);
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
    // Stricter than UudecodeFile: a block that breaks off early yields FALSE and an empty strOut,
    // not the part decoded.
    if (!pszText || Uudecode(pszText, data) != uuComplete)
        return FALSE;
    strOut = CString(EncodeBase64(data, 76));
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
        // A read may deliver less than asked for, so it is repeated until the buffer is full or
        // nothing more comes.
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
    // The extension is expected without its dot: "txt" matches, while ".txt" is cut to ".TX" and
    // gives TRUE. An empty file is judged by its extension alone.
    return (strExtension.Left(3) == "TXT" || strExtension.Left(3) == "BAT") ? FALSE : TRUE;
}

// The result is built apart and assigned last, so pszText may point into strOut. A null text gives
// an empty string and 0.
int WrapLines(CString& strOut, const char* pszText)
{
    const std::string_view text(pszText ? pszText : "");
    std::string out;
    // Room for two extra characters per 76, which is one per 38; only an estimate, as breaks at
    // blanks can come more often.
    out.reserve(text.size() + text.size() / 38 + 2);
    size_t nPos = 0;
    while (nPos < text.size()) {
        size_t nEnd = nPos;
        while (nEnd < text.size() && !IsLineEnd(text[nEnd]))
            ++nEnd;
        std::string_view line = text.substr(nPos, nEnd - nPos);
        while (line.size() > size_t(kLineChars)) {
            // The blank at the break is replaced by the CR LF. An 80-character line whose last
            // blank within reach is at index 70 becomes lines of 70 and 9; without a blank it
            // becomes 76 and 4. Each pass removes at least one character, even for a blank at
            // index 0, so the loop ends.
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
        // The original line ends are copied as they stand, so empty lines and bare LFs survive;
        // only the added breaks are CR LF.
        out.append(text.substr(nEnd, nBreak - nEnd));
        nPos = nBreak;
    }
    strOut = CString(std::move(out));
    return strOut.GetLength();
}
