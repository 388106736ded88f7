/*
 * Adds message bodies to the end of one file and reads ranges of it back. Each way of adding ends
 * in Append, which returns the offset where the bytes begin and leaves their count in
 * m_nStoredLength. That count is shared state, so a caller must take both numbers for its header
 * record before it adds another body.
 */
#include "mail/msgbody.h"

#include "common/codec.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

LONG CMsgBody::BodyLengthOf(const char* pText, LONG nLength)
{
    if (!pText || nLength <= 5)
        return 0;
    const std::string_view text(pText, size_t(nLength));
    // The line break before the end line ends the last line of the body: a
    // message that is one file keeps the file's final line break.
    const size_t nEnd = text.rfind("\r\n.\r\n");
    // The search runs backwards, so a lone dot line earlier in the text does not cut it short. For
    // "Hi\r\n.\r\n", 7 bytes, the terminator is found at 2 and the result is 4, which keeps
    // "Hi\r\n".
    return LONG(nEnd == std::string_view::npos ? text.size() : nEnd + 2);
}

LONG CMsgBody::Append(const char* pData, LONG nLength)
{
    CFile file;
    // Mail is never appended to what a link points at.
    if (!OpenDataFileInPlace(file, m_strBodyPath))
        return -1;
    try {
        const DWORD nEnd = file.SeekToEnd();
        // Offsets and lengths are 32-bit in the header records.
        if (uint64_t(nEnd) + uint64_t(nLength < 0 ? 0 : nLength) > uint64_t(INT32_MAX)) {
            file.Abort();
            return -1;
        }
        const LONG nOffset = LONG(nEnd);
        if (nLength > 0)
            file.Write(pData, UINT(nLength));
        file.Close();
        // Set only once the file has closed without an exception, so after a failure the callers'
        // zero still stands.
        m_nStoredLength = nLength;
        return nOffset;
    } catch (const CException&) {
        file.Abort();
        return -1;
    }
}

LONG CMsgBody::AppendText(const CString& strText)
{
    m_nStoredLength = 0;
    return Append(strText, BodyLengthOf(strText, strText.GetLength()));
}

LONG CMsgBody::AppendFromFile(LPCTSTR lpszPath, LONG nOffset)
{
    m_nStoredLength = 0;
    std::string text;
    CFile in;
    if (!lpszPath || !in.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
        return -1;
    try {
        const DWORD nSize = in.GetLength();
        if (nOffset < 0)
            nOffset = 0;
        // An offset at or past the end leaves the text empty; Append then writes nothing but still
        // returns the current end of the file.
        if (DWORD(nOffset) < nSize) {
            in.Seek(nOffset, CFile::begin);
            text.resize(nSize - DWORD(nOffset));
            size_t nRead = 0;
            for (UINT n; nRead < text.size() && (n = in.Read(text.data() + nRead, UINT(text.size() - nRead))) > 0;)
                nRead += n;
            text.resize(nRead);
        }
        in.Close();
    } catch (const CException&) {
        in.Abort();
        return -1;
    }
    return Append(text.data(), BodyLengthOf(text.data(), LONG(text.size())));
}

LONG CMsgBody::AppendStored(std::string_view stored)
{
    m_nStoredLength = 0;
    if (stored.size() > size_t(INT32_MAX))
        return -1;
    return Append(stored.data(), LONG(stored.size()));
}

std::string StoredBodyOf(std::string_view text) { return StuffDotLines(text); }

std::string TextOfStoredBody(std::string_view stored) { return UnstuffDotLines(stored); }

LONG CMsgBody::ReadBody(LONG nLength, LONG nOffset, CString& strOut)
{
    strOut.Empty();
    CFile file;
    if (!file.Open(m_strBodyPath, CFile::modeRead | CFile::shareDenyWrite)) {
        if (OpenDataFileInPlace(file, m_strBodyPath))
            file.Abort();
        return 0;
    }
    std::string data;
    try {
        const DWORD nSize = file.GetLength();
        if (nLength > 0 && nOffset >= 0 && DWORD(nOffset) < nSize) {
            // A range is cut at the end of the file: 50 bytes wanted at offset 80 of a 100-byte
            // file give 20.
            const DWORD nWant = std::min<DWORD>(DWORD(nLength), nSize - DWORD(nOffset));
            file.Seek(nOffset, CFile::begin);
            data.resize(nWant);
            size_t nRead = 0;
            for (UINT n; nRead < data.size() && (n = file.Read(data.data() + nRead, UINT(data.size() - nRead))) > 0;)
                nRead += n;
            data.resize(nRead);
        }
        file.Close();
    } catch (const CException&) {
        file.Abort();
    }
    strOut = CString(std::move(data));
    return strOut.GetLength();
}

LONG CMsgBody::CopyRange(LONG nOffset, LONG nLength)
{
    CString strPart;
    // The read closes the file before Append opens it again. A range cut short is copied short,
    // and GetStoredLength then tells the real length.
    ReadBody(nLength, nOffset, strPart);
    m_nStoredLength = 0;
    return Append(strPart, strPart.GetLength());
}
