#include "mail/msgheader.h"

#include "core/codec.h"
#include "core/headerwords.h"
#include "mail/attachinfo.h"
#include "mail/msgbody.h"
#include "mail/ownedarray.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/wintime.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string_view>

IMPLEMENT_SERIAL(CMsgHeader, CObject, 1)

namespace {

constexpr int kMaxParsedFileBytes = 64000;

bool IsBlank(char ch) { return ch == ' '; }

// The header block up to and including its empty line, whichever line ends
// the sender used (CR LF, or LF alone as files and some servers have it);
// 0 when there is no empty line.
int HeaderBlockLength(std::string_view text)
{
    for (size_t nPos = 0; nPos < text.size();) {
        const size_t e = text.find('\n', nPos);
        if (e == std::string_view::npos)
            return 0;
        if (e == nPos || (e == nPos + 1 && text[nPos] == '\r'))
            return nPos == 0 ? 0 : int(e + 1);
        nPos = e + 1;
    }
    return 0;
}

// Leading tabs, then leading blanks, off the front; trailing blanks off the end.
CString TrimFieldPart(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && s[b] == '\t')
        ++b;
    while (b < s.size() && s[b] == ' ')
        ++b;
    size_t e = s.size();
    while (e > b && s[e - 1] == ' ')
        --e;
    return CString(s.substr(b, e - b));
}

CString Lower(const CString& s)
{
    CString r(s);
    r.MakeLower();
    return r;
}

CString WithoutLineBreaks(const CString& s)
{
    if (s.FindOneOf("\r\n") < 0)
        return s;
    CString r(s);
    r.Replace('\r', ' ');
    r.Replace('\n', ' ');
    return r;
}

}  // namespace

CMsgHeader::CMsgHeader() = default;

CMsgHeader::~CMsgHeader() { Clear(); }

void CMsgHeader::DeleteParts() { mailarchive::DeleteElements(m_parts); }

void CMsgHeader::AddPart(CAttachmentInfo* pPart) { m_parts.Add(pPart); }

void CMsgHeader::Clear()
{
    m_nParseState = 0;
    m_strFolded.Empty();
    m_fieldNames.RemoveAll();
    m_fieldValues.RemoveAll();
    m_attachmentNames.RemoveAll();
    m_nHeaderLength = 0;
    m_nBodyOffset = 0;
    m_nBodyLength = 0;
    m_nAttachmentFlag = 0;
    m_strHeaderText.Empty();
    m_strBodyText.Empty();
    m_nPartCount = 0;
    DeleteParts();
}

void CMsgHeader::RemoveAttachments()
{
    m_nPartCount = 0;
    m_attachmentNames.RemoveAll();
    DeleteParts();
}

void CMsgHeader::ParseFile(LPCTSTR lpszPath)
{
    Clear();
    CFile file;
    if (!lpszPath || !file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
        return;
    std::string buffer(kMaxParsedFileBytes, '\0');
    UINT nRead = 0;
    try {
        for (UINT n; nRead < buffer.size() && (n = file.Read(buffer.data() + nRead, UINT(buffer.size()) - nRead)) > 0;)
            nRead += n;
    } catch (const CException&) {
    }
    file.Abort();
    ParseHeader(buffer.data(), int(nRead));
    m_nBodyOffset = 0;
}

void CMsgHeader::ParseText(const CString& strText, LONG nBodyLength)
{
    Clear();
    ParseHeader(strText, strText.GetLength());
    m_strHeaderText = strText.Left(m_nHeaderLength);
    m_nBodyLength = nBodyLength;
}

LONG CMsgHeader::CopyBody(LPCTSTR lpszBodyPath, LONG nOffset, LONG nLength) const
{
    CMsgBody body(lpszBodyPath);
    return body.CopyRange(nOffset, nLength);
}

void CMsgHeader::Clone(const CMsgHeader& other)
{
    Clear();
    m_nBodyOffset = other.m_nBodyOffset;
    m_nBodyLength = other.m_nBodyLength;
    m_bRead = other.m_bRead;
    m_strHeaderText = other.m_strHeaderText;
    m_strBodyText = other.m_strBodyText;
    m_nAttachmentFlag = other.m_nAttachmentFlag;
    m_nState = other.m_nState;
    m_nPartCount = other.m_nPartCount;
    for (int i = 0; i < other.m_attachmentNames.GetSize(); ++i)
        m_attachmentNames.Add(other.m_attachmentNames.GetAt(i));
    for (int i = 0; i < other.m_parts.GetSize(); ++i)
        m_parts.Add(new CAttachmentInfo(*static_cast<const CAttachmentInfo*>(other.m_parts.GetAt(i))));
    for (int i = 0; i < other.m_fieldNames.GetSize(); ++i) {
        m_fieldNames.Add(other.m_fieldNames.GetAt(i));
        m_fieldValues.Add(other.m_fieldValues.GetAt(i));
    }
    m_nHeaderLength = 0;
    m_nParseState = 0;
    m_nScanResult = 0;
}

namespace {

// Whether a field's name is the name asked for (of length nLength), case
// ignored, each compared up to its first NUL. Names of another length are
// passed over without a look at their letters.
bool IsFieldName(const CString& strName, std::string_view name)
{
    const std::string& s = strName.str();
    if (s.size() != name.size() && (s.size() < name.size() || s[name.size()] != '\0'))
        return false;
    return EqualNoCase1252(std::string_view(s.data(), name.size()), name);
}

}  // namespace

int CMsgHeader::FindField(LPCTSTR lpszName) const
{
    const std::string_view name(lpszName);
    const CString* pNames = m_fieldNames.GetData();
    for (int i = 0, n = m_fieldNames.GetSize(); i < n; ++i)
        if (IsFieldName(pNames[i], name))
            return i;
    return -1;
}

LPCTSTR CMsgHeader::GetField(LPCTSTR lpszName) const
{
    if (!lpszName)
        return nullptr;
    const int nField = FindField(lpszName);
    return nField < 0 ? nullptr : static_cast<LPCTSTR>(m_fieldValues.GetData()[nField]);
}

BOOL CMsgHeader::SetField(LPCTSTR lpszName, LPCTSTR lpszValue)
{
    if (!lpszName)
        return FALSE;
    if (const int nField = FindField(lpszName); nField >= 0) {
        m_fieldValues.SetAt(nField, lpszValue ? lpszValue : "");
        return TRUE;
    }
    AddField(lpszName, lpszValue);
    return FALSE;
}

void CMsgHeader::AddField(LPCTSTR lpszName, LPCTSTR lpszValue)
{
    m_fieldNames.Add(lpszName ? lpszName : "");
    m_fieldValues.Add(lpszValue ? lpszValue : "");
}

void CMsgHeader::ReserveFields(int nCount)
{
    // The arrays keep the room they grew to when they shrink back.
    const int nFields = m_fieldNames.GetSize();
    if (nCount <= nFields)
        return;
    m_fieldNames.SetSize(nCount);
    m_fieldNames.SetSize(nFields);
    m_fieldValues.SetSize(nCount);
    m_fieldValues.SetSize(nFields);
}

void CMsgHeader::SetBody(LPCTSTR lpszText)
{
    if (!lpszText) {
        m_strBodyText.Empty();
        m_nBodyLength = 0;
        return;
    }
    m_strBodyText = lpszText;
    m_nBodyLength = m_strBodyText.GetLength();
}

LPCTSTR CMsgHeader::GetBody() const { return m_strBodyText.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strBodyText); }

LPCTSTR CMsgHeader::AppendBody(LPCTSTR lpszText)
{
    if (lpszText)
        m_strBodyText += lpszText;
    return GetBody();
}

int CMsgHeader::ParseHeader(const char* pText, int nLength)
{
    m_fieldNames.RemoveAll();
    m_fieldValues.RemoveAll();
    m_strFolded.Empty();
    m_nParseState = 0;
    if (!pText || nLength < 0)
        nLength = 0;
    const std::string_view text(pText ? pText : "", size_t(nLength));
    int nHeaderLength = HeaderBlockLength(text);
    if (nHeaderLength > 0)
        ParseHeaderLines(pText, nHeaderLength);
    // Text that merely begins with one word and an empty line is all body.
    if (m_fieldNames.GetSize() == 1 && m_fieldValues.GetAt(0).IsEmpty()) {
        std::string_view block = text.substr(0, size_t(nHeaderLength));
        while (!block.empty() && (block.back() == '\r' || block.back() == '\n'))
            block.remove_suffix(1);
        if (block == m_fieldNames.GetAt(0).view()) {
            m_fieldNames.RemoveAll();
            m_fieldValues.RemoveAll();
            nHeaderLength = 0;
        }
    }
    m_nBodyOffset = 0;
    m_nBodyLength = nLength - nHeaderLength;
    m_nHeaderLength = nHeaderLength;
    m_bRead = 0;
    m_nParseState = 0;
    m_strFolded.Empty();
    m_nState = stateQueued;
    m_nAttachmentFlag = 0;
    m_strHeaderText.Empty();
    m_strBodyText.Empty();
    DeleteParts();
    m_nPartCount = 0;
    return nHeaderLength;
}

int CMsgHeader::ParseHeaderLines(const char* pBuffer, int nLength)
{
    if (!pBuffer || nLength <= 0)
        return 0;
    int nPos = 0;
    if (m_nParseState == 0) {
        while (nPos < nLength && IsBlank(pBuffer[nPos]))
            ++nPos;
        if (nLength - nPos < 4)
            return 0;
        m_nParseState = 1;
    }
    while (m_nParseState != 2) {
        const int nLineStart = nPos;
        int p = nPos;
        while (p < nLength && IsBlank(pBuffer[p]))
            ++p;
        int e = p;
        while (e < nLength && pBuffer[e] != '\r' && pBuffer[e] != '\n')
            ++e;
        // No line end yet, or one whose second half may still come; an
        // empty line ended by LF, the last byte, ends the header whatever
        // follows.
        if (e >= nLength || (e == nLength - 1 && !(e == p && pBuffer[e] == '\n')))
            return nLineStart;
        int nNext = e + 1;
        if (nNext < nLength &&
            ((pBuffer[e] == '\r' && pBuffer[nNext] == '\n') || (pBuffer[e] == '\n' && pBuffer[nNext] == '\r')))
            ++nNext;
        if (e == p) {
            if (!m_strFolded.IsEmpty()) {
                AddHeaderLine(m_strFolded);
                m_strFolded.Empty();
            }
            m_nParseState = 2;
            // An empty line ended by LF ends the header at its LF: a CR after
            // it may not have come yet, so it is never taken with it, and the
            // header ends in the same place however the text arrives.
            nPos = pBuffer[e] == '\n' ? e + 1 : nNext;
            break;
        }
        // Whether the line goes on shows only in the next line's first byte.
        if (nNext >= nLength)
            return nLineStart;
        // Unfolding takes the line break away and nothing else: a
        // continuation keeps the blanks or tab it starts with.
        const int nFrom = m_strFolded.IsEmpty() ? p : nLineStart;
        const CString strLine(pBuffer + nFrom, e - nFrom);
        if (pBuffer[nNext] == ' ' || pBuffer[nNext] == '\t') {
            m_strFolded += strLine;
        } else {
            AddHeaderLine(m_strFolded + strLine);
            m_strFolded.Empty();
        }
        nPos = nNext;
    }
    return nPos;
}

void CMsgHeader::AddHeaderLine(const CString& strLine)
{
    const std::string_view line = strLine.view();
    const size_t nColon = line.find(':');
    if (nColon == std::string_view::npos) {
        AddField(TrimFieldPart(line), "");
        return;
    }
    AddField(TrimFieldPart(line.substr(0, nColon)), TrimFieldPart(line.substr(nColon + 1)));
}

void CMsgHeader::GetAddress(LPCTSTR lpszName, CString& strOut) const
{
    strOut.Empty();
    const LPCTSTR pszValue = GetField(lpszName);
    if (!pszValue || !*pszValue)
        return;
    const std::string_view value(pszValue);
    const size_t nAt = value.find('@');
    if (nAt == std::string_view::npos)
        return;
    size_t b = value.find_last_of(" \t", nAt);
    b = b == std::string_view::npos ? 0 : b + 1;
    size_t e = value.find_first_of(" \t", nAt);
    if (e == std::string_view::npos)
        e = value.size();
    std::string_view word = value.substr(b, e - b);
    const size_t nOpen = word.find_first_of("<({[");
    if (nOpen != std::string_view::npos)
        word.remove_prefix(nOpen + 1);
    const size_t nClose = word.find_first_of(">)}]");
    if (nClose != std::string_view::npos)
        word = word.substr(0, nClose);
    strOut = CString(word);
}

void CMsgHeader::GetDisplayAddress(LPCTSTR lpszName, CString& strOut) const
{
    const LPCTSTR pszValue = GetField(lpszName);
    strOut = pszValue ? pszValue : "";
    const CString strName = Lower(lpszName ? lpszName : "");
    if (strName.Find("to") >= 0 || strName.Find("from") >= 0) {
        const int nOpen = strOut.FindOneOf("<({");
        const int nBracket = strOut.Find('[');
        if (nOpen > 0) {
            strOut = strOut.Left(nOpen);
        } else if (nBracket > 0) {
            const int nEnd = strOut.Find(']', nBracket);
            strOut = nEnd < 0 ? strOut.Mid(nBracket) : strOut.Mid(nBracket, nEnd - nBracket);
        }
    }
    // Decoded after the cut: a decoded name may hold the characters cut at.
    strOut = CString(DecodeHeaderWords(strOut.view()));
}

CString CMsgHeader::GetFieldForDisplay(LPCTSTR lpszName) const
{
    const LPCTSTR pszValue = GetField(lpszName);
    return pszValue ? CString(DecodeHeaderWords(pszValue)) : CString();
}

BOOL CMsgHeader::HasMimeVersion(CString& strOut) const
{
    const LPCTSTR psz = GetField("Mime-Version");
    strOut = psz ? psz : "";
    return strOut.IsEmpty() ? FALSE : TRUE;
}

BOOL CMsgHeader::HasEncodingField(CString& strOut) const
{
    const LPCTSTR psz = GetField("encoding");
    strOut = psz ? psz : "";
    return strOut.IsEmpty() ? FALSE : TRUE;
}

int CMsgHeader::GetMimeKind() const
{
    CString strValue;
    if (HasMimeVersion(strValue))
        return kindMime;
    if (HasEncodingField(strValue))
        return kindEncoded;
    return kindPlain;
}

CAttachmentInfo* CMsgHeader::GetPartAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_parts.GetSize())
        return nullptr;
    return static_cast<CAttachmentInfo*>(m_parts.GetAt(nIndex));
}

CString CMsgHeader::BuildHeaderText() const
{
    std::string text;
    for (int i = 0; i < m_fieldNames.GetSize(); ++i)
        text += FoldedHeaderLine(WithoutLineBreaks(m_fieldNames.GetAt(i)).view(),
                                 WithoutLineBreaks(m_fieldValues.GetAt(i)).view());
    text += "\r\n";
    return CString(std::move(text));
}

std::string FoldedHeaderLine(std::string_view name, std::string_view value)
{
    constexpr size_t kFoldAt = 78;
    std::string line(name);
    line += ": ";
    line += value;
    auto isBlank = [](char ch) { return ch == ' ' || ch == '\t'; };
    std::string out;
    // A line may break only after text of its own: past the field name and
    // past the blanks it starts with, so no line is blank.
    size_t nStart = 0;
    size_t nEarliest = name.size() + 1;
    while (line.size() - nStart > kFoldAt) {
        while (nEarliest < line.size() && isBlank(line[nEarliest]))
            ++nEarliest;
        size_t nBreak = std::string::npos;
        for (size_t k = nStart + kFoldAt; k > nEarliest; --k) {
            if (isBlank(line[k]) && !isBlank(line[k - 1])) {
                nBreak = k;
                break;
            }
        }
        if (nBreak == std::string::npos) {
            // No blank in reach: the first one after the long word.
            for (size_t k = std::max(nEarliest, nStart + kFoldAt) + 1; k < line.size() && nBreak == std::string::npos;
                 ++k)
                if (isBlank(line[k]) && !isBlank(line[k - 1]))
                    nBreak = k;
        }
        if (nBreak == std::string::npos)
            break;
        out.append(line, nStart, nBreak - nStart);
        out += "\r\n";
        nStart = nBreak;
        nEarliest = nBreak + 1;
    }
    out.append(line, nStart, std::string::npos);
    out += "\r\n";
    return out;
}

void CMsgHeader::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nBodyOffset << m_nBodyLength << m_bRead << m_nAttachmentFlag << m_nState;
    } else {
        DeleteParts();
        ar >> m_nBodyOffset >> m_nBodyLength >> m_bRead >> m_nAttachmentFlag >> m_nState;
    }
    m_fieldNames.Serialize(ar);
    m_fieldValues.Serialize(ar);
    mailarchive::SerializeOwned(ar, m_parts, RUNTIME_CLASS(CAttachmentInfo));
    // Names and values go in pairs; a file that says otherwise is damaged.
    if (ar.IsLoading() && m_fieldNames.GetSize() != m_fieldValues.GetSize())
        ar.ThrowArchive(CArchiveException::badIndex);
}

int StuffDots(CString& strText, int nMode)
{
    if (nMode == 1)
        strText = CString(StuffDotLines(strText.view()));
    else if (nMode == 0)
        strText = CString(UnstuffDotLines(strText.view()));
    return strText.GetLength();
}

BOOL TodayStamp(CString& strOut)
{
    struct tm t;
    const time_t now = std::time(nullptr);
    localtime_r(&now, &t);
    strOut.Format("%.4ld%.2ld%.2ld", long(t.tm_year + 1900), long(t.tm_mon + 1), long(t.tm_mday));
    return TRUE;
}

BOOL NowStamp(CString& strOut)
{
    struct tm t;
    const time_t now = std::time(nullptr);
    localtime_r(&now, &t);
    strOut.Format("%.4ld%.2ld%.2ld%.2ld%.2ld%.2ld", long(t.tm_year + 1900), long(t.tm_mon + 1), long(t.tm_mday),
                  long(t.tm_hour), long(t.tm_min), long(t.tm_sec));
    return TRUE;
}

void FormatMailDateAt(int64_t nTime, CString& strOut)
{
    const time_t tt = time_t(nTime);
    struct tm local, gmt;
    localtime_r(&tt, &local);
    gmtime_r(&tt, &gmt);
    // Both calendar readings taken as if they were universal time, so their
    // difference is the zone's offset.
    const int64_t nLocal = int64_t(timegm(&local));
    const int64_t nUniversal = int64_t(timegm(&gmt));
    const char* pszSign = nLocal < nUniversal ? "-" : "+";
    const int64_t s = nUniversal - nLocal;
    const long nHours = long(std::llabs(s / 3600 - (s / 86400) * 24));
    const long nMinutes = long(std::llabs(s / 60 - (s / 3600) * 60));
    CString strZone;
    strZone.Format(" %s%.2ld%.2ld", pszSign, nHours, nMinutes);
    strOut = CTime(tt).Format("%a, %d %b %Y %H:%M:%S ") + strZone;
}

void FormatMailDate(CString& strOut) { FormatMailDateAt(int64_t(std::time(nullptr)), strOut); }
