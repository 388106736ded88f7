#include "mail/msgheader.h"

#include "common/codec.h"
#include "common/dates.h"
#include "common/headerwords.h"
#include "common/mailaddress.h"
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
#include <functional>
#include <stdexcept>
#include <string_view>

IMPLEMENT_SERIAL(CMsgHeader, CObject, 1)

namespace {
// A name or value put at the end of a header's block of field text, with its
// terminating NUL; where it starts. A block is addressed by 32-bit offsets.
template <class Text> uint32_t AppendTerminated(Text& text, std::string_view s)
{
    const size_t nAt = text.size();
    if (nAt + s.size() + 1 > UINT32_MAX)
        throw std::length_error("header fields");
    text.append(s);
    text.push_back('\0');
    return uint32_t(nAt);
}

// A message file's header is read in steps of at least this, each as long
// as what came before; a header longer than a message may be is not one.
constexpr size_t kParsedFileStep = 64000;
constexpr size_t kMaxParsedHeaderBytes = size_t(INT32_MAX) / 2;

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

// The string holds the text, in the memory it has when that is enough.
const CString& AssignText(CString& s, std::string_view text)
{
    char* p = s.GetBuffer(int(text.size()));
    std::char_traits<char>::copy(p, text.data(), text.size());
    s.ReleaseBuffer(int(text.size()));
    return s;
}

// The part of a field's value that is painted.
std::string_view ShownPart(const char* pszValue)
{
    const std::string_view value(pszValue ? pszValue : "");
    return value.substr(0, std::min(value.size(), size_t(CMsgHeader::kLongestShownField)));
}

// A field's text as the user reads it: its encoded words decoded into the
// code page.
CString DecodedFieldText(std::string_view value) { return CString(DecodeHeaderWords(value)); }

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

// A header shares its block of cells with others (as the cells were tuned).
static_assert(sizeof(CMsgHeader) <= kLargestSharedCell);

CMsgHeader::CMsgHeader() = default;

CMsgHeader::~CMsgHeader() { Clear(); }

void CMsgHeader::DeleteParts() { mailarchive::DeleteElements(m_parts); }

void CMsgHeader::AddPart(CAttachmentInfo* pPart) { m_parts.Add(pPart); }

void CMsgHeader::Clear()
{
    m_nParseState = 0;
    m_strFolded.Empty();
    m_fieldText.clear();
    m_fields.clear();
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

void CMsgHeader::KeepDraftFiles()
{
    SetMark(kDraftFileField, FALSE);
    for (int i = 0; i < m_attachmentNames.GetSize(); ++i)
        AddField(kDraftFileField, m_attachmentNames.GetAt(i));
}

void CMsgHeader::TakeDraftFiles(CStringArray& names) const
{
    for (int i = 0; i < GetFieldCount(); ++i)
        if (GetFieldName(i) == kDraftFileField)
            names.Add(GetFieldValue(i));
}

void CMsgHeader::ParseFile(LPCTSTR lpszPath)
{
    Clear();
    CFile file;
    if (!lpszPath || !file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
        return;
    // Read on until the empty line that ends the header has come, however
    // long the header is: a field past the first block is a field all the
    // same. Each step looks only at the lines that arrived with it.
    std::string buffer;
    size_t nRead = 0;
    size_t nLineStart = 0;
    try {
        for (bool bEnded = false; !bEnded && nRead < kMaxParsedHeaderBytes;) {
            const size_t nStep = std::min(std::max(nRead, size_t(kParsedFileStep)), kMaxParsedHeaderBytes - nRead);
            buffer.resize(nRead + nStep);
            const UINT n = file.Read(buffer.data() + nRead, UINT(nStep));
            if (n == 0)
                break;
            nRead += n;
            const std::string_view read(buffer.data(), nRead);
            for (size_t e; !bEnded && (e = read.find('\n', nLineStart)) != std::string_view::npos; nLineStart = e + 1)
                bEnded = e == nLineStart || (e == nLineStart + 1 && buffer[nLineStart] == '\r');
        }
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
    m_fieldText = other.m_fieldText;
    m_fields = other.m_fields;
    m_nHeaderLength = 0;
    m_nParseState = 0;
    m_nScanResult = 0;
}

namespace {

// Whether a field's name is the name asked for (of length nLength), case
// ignored, each compared up to its first NUL. Names of another length are
// passed over without a look at their letters.
bool IsFieldName(std::string_view s, std::string_view name)
{
    if (s.size() != name.size() && (s.size() < name.size() || s[name.size()] != '\0'))
        return false;
    return EqualNoCase1252(s.substr(0, name.size()), name);
}

// Whether the text lies in the block of that capacity.
template <class Block> bool LiesIn(std::string_view text, const Block& block)
{
    const std::less<const char*> before;
    return !text.empty() && !before(text.data(), block.data()) && before(text.data(), block.data() + block.capacity());
}

}  // namespace

CString CMsgHeader::GetFieldName(int nIndex) const
{
    if (nIndex < 0)
        throw std::out_of_range("GetFieldName");
    return CString(FieldNameAt(m_fields.at(size_t(nIndex))));
}

CString CMsgHeader::GetFieldValue(int nIndex) const
{
    if (nIndex < 0)
        throw std::out_of_range("GetFieldValue");
    return CString(FieldValueAt(m_fields.at(size_t(nIndex))));
}

uint32_t CMsgHeader::AppendFieldText(std::string_view text) { return AppendTerminated(m_fieldText, text); }

void CMsgHeader::AppendField(std::string_view name, std::string_view value)
{
    // Text of this very header moves when the block grows: it is copied first.
    if (m_fieldText.size() + name.size() + value.size() + 2 > m_fieldText.capacity() &&
        (LiesIn(name, m_fieldText) || LiesIn(value, m_fieldText))) {
        const std::string strName(name);
        const std::string strValue(value);
        AppendField(strName, strValue);
        return;
    }
    FieldAt field;
    field.nNameLength = uint32_t(name.size());
    field.nValueLength = uint32_t(value.size());
    field.nName = AppendFieldText(name);
    field.nValue = AppendFieldText(value);
    m_fields.push_back(field);
}

int CMsgHeader::FindField(LPCTSTR lpszName) const
{
    const std::string_view name(lpszName);
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (IsFieldName(FieldNameAt(m_fields[i]), name))
            return int(i);
    return -1;
}

LPCTSTR CMsgHeader::GetField(LPCTSTR lpszName) const
{
    if (!lpszName)
        return nullptr;
    const int nField = FindField(lpszName);
    return nField < 0 ? nullptr : m_fieldText.data() + m_fields[size_t(nField)].nValue;
}

BOOL CMsgHeader::IsSendUnknown() const { return HasMark(kSendUnknownField); }

bool IsInternalField(std::string_view name)
{
    static constexpr const char* kNames[] = {
        "x-VelnaroDate",
        "x-DeleteDate",
        CMsgHeader::kMarkDeleteField,
        CMsgHeader::kReplyStatusField,
        CMsgHeader::kOldReplyStatusField,
        CMsgHeader::kSendUnknownField,
        CMsgHeader::kSendIdField,
        CMsgHeader::kDraftFileField,
        CMsgHeader::kSavePathField,
        CMsgHeader::kBodyCutField,
    };
    name = name.substr(0, name.find('\0'));
    const auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!name.empty() && isSpace(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isSpace(name.back()))
        name.remove_suffix(1);
    for (const char* psz : kNames)
        if (EqualNoCase1252(name, psz))
            return true;
    return false;
}

LPCTSTR CMsgHeader::GetOwnField(LPCTSTR lpszName) const
{
    const std::string_view name(lpszName ? lpszName : "");
    for (const FieldAt& field : m_fields)
        if (FieldNameAt(field) == name)
            return m_fieldText.data() + field.nValue;
    return nullptr;
}

BOOL CMsgHeader::HasMark(LPCTSTR lpszName) const
{
    const std::string_view name(lpszName ? lpszName : "");
    for (const FieldAt& field : m_fields)
        if (FieldNameAt(field) == name && FieldValueAt(field) == "TRUE")
            return TRUE;
    return FALSE;
}

void CMsgHeader::SetMark(LPCTSTR lpszName, BOOL bSet)
{
    if (!lpszName)
        return;
    const std::string_view name(lpszName);
    std::erase_if(m_fields, [this, name](const FieldAt& field) { return IsFieldName(FieldNameAt(field), name); });
    if (bSet)
        AddField(lpszName, "TRUE");
}

int CMsgHeader::RemoveInternalFields()
{
    const size_t nBefore = m_fields.size();
    std::erase_if(m_fields, [this](const FieldAt& field) { return IsInternalField(FieldNameAt(field)); });
    return int(nBefore - m_fields.size());
}

BOOL CMsgHeader::SetField(LPCTSTR lpszName, LPCTSTR lpszValue)
{
    if (!lpszName)
        return FALSE;
    const int nField = FindField(lpszName);
    if (nField < 0) {
        AddField(lpszName, lpszValue);
        return FALSE;
    }
    const std::string_view value(lpszValue ? lpszValue : "");
    FieldAt& field = m_fields[size_t(nField)];
    if (value.size() <= field.nValueLength) {
        // It fits where the old value was (the same text, or a part of it,
        // may be given again).
        char* pValue = m_fieldText.data() + field.nValue;
        std::char_traits<char>::move(pValue, value.data(), value.size());
        pValue[value.size()] = '\0';
        field.nValueLength = uint32_t(value.size());
        return TRUE;
    }
    // The unused text is dropped once it is as much as the rest: the fields
    // are laid out again, each value behind its name.
    if (m_fieldText.size() > 4096 && 2 * (m_fieldText.size() - LiveFieldBytes()) > m_fieldText.size()) {
        const std::string strValue(value);
        FieldText old;
        old.swap(m_fieldText);
        FieldTable fields;
        fields.swap(m_fields);
        m_fieldText.reserve(old.size() / 2 + strValue.size() + 1);
        m_fields.reserve(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string_view name(old.data() + fields[i].nName, fields[i].nNameLength);
            AppendField(name, i == size_t(nField)
                                  ? std::string_view(strValue)
                                  : std::string_view(old.data() + fields[i].nValue, fields[i].nValueLength));
        }
        return TRUE;
    }
    if (m_fieldText.size() + value.size() + 1 > m_fieldText.capacity() && LiesIn(value, m_fieldText)) {
        const std::string strValue(value);
        return SetField(lpszName, strValue.c_str());
    }
    const uint32_t nValue = AppendFieldText(value);
    FieldAt& moved = m_fields[size_t(nField)];
    moved.nValue = nValue;
    moved.nValueLength = uint32_t(value.size());
    return TRUE;
}

size_t CMsgHeader::LiveFieldBytes() const
{
    size_t nBytes = 0;
    for (const FieldAt& field : m_fields)
        nBytes += field.nNameLength + field.nValueLength + 2;
    return nBytes;
}

void CMsgHeader::AddField(LPCTSTR lpszName, LPCTSTR lpszValue)
{
    AppendField(lpszName ? lpszName : "", lpszValue ? lpszValue : "");
}

void CMsgHeader::ReserveFields(int nCount, int nTextBytes)
{
    if (nCount > 0)
        m_fields.reserve(size_t(nCount));
    if (nTextBytes > 0)
        m_fieldText.reserve(size_t(nTextBytes));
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
    m_fieldText.clear();
    m_fields.clear();
    m_strFolded.Empty();
    m_nParseState = 0;
    if (!pText || nLength < 0)
        nLength = 0;
    const std::string_view text(pText ? pText : "", size_t(nLength));
    int nHeaderLength = HeaderBlockLength(text);
    if (nHeaderLength > 0) {
        // The fields take no more than their lines: no more fields than
        // line ends, no more text than the block (each line's colon, blank
        // and line end make room for the two NULs). One block each, rather
        // than one after another as the fields come.
        const std::string_view block = text.substr(0, size_t(nHeaderLength));
        m_fields.reserve(size_t(std::count(block.begin(), block.end(), '\n')));
        m_fieldText.reserve(block.size());
        ParseHeaderLines(pText, nHeaderLength);
    }
    // Text that merely begins with one word and an empty line is all body.
    if (m_fields.size() == 1 && m_fields[0].nValueLength == 0) {
        std::string_view block = text.substr(0, size_t(nHeaderLength));
        while (!block.empty() && (block.back() == '\r' || block.back() == '\n'))
            block.remove_suffix(1);
        if (block == FieldNameAt(m_fields[0])) {
            m_fieldText.clear();
            m_fields.clear();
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
    for (const CMailbox& mailbox : ReadMailboxes(pszValue ? pszValue : ""))
        if (mailbox.strAddress.find('@') != std::string::npos) {
            strOut = CString(mailbox.strAddress);
            return;
        }
}

void CMsgHeader::GetDisplayAddress(LPCTSTR lpszName, CString& strOut) const
{
    const LPCTSTR pszValue = GetField(lpszName);
    strOut = CString(ShownPart(pszValue));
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
    strOut = DecodedFieldText(strOut.view());
}

CString CMsgHeader::GetDecodedField(LPCTSTR lpszName) const
{
    const LPCTSTR pszValue = GetField(lpszName);
    return pszValue ? DecodedFieldText(pszValue) : CString();
}

CString CMsgHeader::GetFieldForDisplay(LPCTSTR lpszName) const
{
    // Cut before it is decoded: a field of megabytes is not decoded whole
    // for a paint.
    const LPCTSTR pszValue = GetField(lpszName);
    return pszValue ? DecodedFieldText(ShownPart(pszValue)) : CString();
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
    for (const FieldAt& field : m_fields)
        text += FoldedHeaderLine(WithoutLineBreaks(CString(FieldNameAt(field))).view(),
                                 WithoutLineBreaks(CString(FieldValueAt(field))).view());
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
    const bool bPaired = SerializeFields(ar);
    mailarchive::SerializeOwned(ar, m_parts, RUNTIME_CLASS(CAttachmentInfo));
    // Names and values go in pairs; a file that says otherwise is damaged.
    if (!bPaired)
        ar.ThrowArchive(CArchiveException::badIndex);
}

bool CMsgHeader::SerializeFields(CArchive& ar)
{
    // As two string arrays: the count and the names, then the count and the
    // values. One string serves every field in turn, so its memory is reused.
    CString strText;
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(m_fields.size()));
        for (const FieldAt& field : m_fields)
            ar << AssignText(strText, FieldNameAt(field));
        ar.WriteCount(DWORD(m_fields.size()));
        for (const FieldAt& field : m_fields)
            ar << AssignText(strText, FieldValueAt(field));
        return true;
    }
    // The text is gathered in a buffer the thread keeps for the next header
    // and then copied into a block of its size: a header's block grown field
    // by field would leave each smaller one unused.
    thread_local std::string t_text;
    std::string& text = t_text;
    text.clear();
    const auto append = [&text](std::string_view s) { return AppendTerminated(text, s); };
    m_fieldText.clear();
    m_fields.clear();
    // Each string takes at least its length byte, so a count that needs
    // more than the file holds is damage.
    DWORD nNames = ar.ReadCount();
    ar.EnsureAvailable(nNames);
    FieldTable fields;
    fields.reserve(nNames);
    for (DWORD i = 0; i < nNames; ++i) {
        ar >> strText;
        FieldAt field{};
        field.nNameLength = uint32_t(strText.GetLength());
        field.nName = append(strText.view());
        // Empty until its value is read: the NUL after the name.
        field.nValue = field.nName + field.nNameLength;
        fields.push_back(field);
    }
    const DWORD nValues = ar.ReadCount();
    ar.EnsureAvailable(nValues);
    for (DWORD i = 0; i < nValues; ++i) {
        ar >> strText;
        if (i < nNames) {
            FieldAt& field = fields[i];
            field.nValueLength = uint32_t(strText.GetLength());
            field.nValue = append(strText.view());
        }
    }
    if (nValues < nNames)
        fields.resize(nValues);
    m_fields.swap(fields);
    FieldText exact(text.data(), text.size());
    m_fieldText.swap(exact);
    // A header far larger than most does not keep its room with the thread.
    if (text.capacity() > 64 * 1024)
        std::string().swap(text);
    return nValues == nNames;
}

int StuffDots(CString& strText, int nMode)
{
    if (nMode == 1)
        strText = CString(StoredBodyOf(strText.view()));
    else if (nMode == 0)
        strText = CString(TextOfStoredBody(strText.view()));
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
    const int nZone = LocalZoneMinutes(tt);
    const char* pszSign = nZone < 0 ? "-" : "+";
    const long nHours = long(std::abs(nZone) / 60);
    const long nMinutes = long(std::abs(nZone) % 60);
    CString strZone;
    strZone.Format(" %s%.2ld%.2ld", pszSign, nHours, nMinutes);
    strOut = CTime(tt).Format("%a, %d %b %Y %H:%M:%S ") + strZone;
}

void FormatMailDate(CString& strOut) { FormatMailDateAt(int64_t(std::time(nullptr)), strOut); }
