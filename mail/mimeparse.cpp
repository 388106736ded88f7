// Splitting a message body into its parts: MIME multipart bodies by
// boundary, plain text bodies at inline uuencoded files.
#include "mail/msgbody.h"

#include "common/codec.h"
#include "common/headerwords.h"
#include "platform/base/codepage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

namespace {

constexpr std::string_view kNoName = "No name was provided";

bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The line at nPos without its line end, and where the next line starts.
std::string_view LineAt(std::string_view text, size_t nPos, size_t& nNext)
{
    size_t e = text.find('\n', nPos);
    if (e == std::string_view::npos) {
        nNext = text.size();
        e = text.size();
    } else {
        nNext = e + 1;
    }
    std::string_view line = text.substr(nPos, e - nPos);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// RFC 2231's "%XX" escapes.
std::string PercentDecode(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigitValue((unsigned char)s[i + 1]) >= 0 &&
            HexDigitValue((unsigned char)s[i + 2]) >= 0) {
            out += char(HexDigitValue((unsigned char)s[i + 1]) * 16 + HexDigitValue((unsigned char)s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The name of the last "[[ name : ..." marker of a text, passing over a
// marker of the "winmail.dat" container itself. One pass from the end,
// knowing the nearest colon of the line; each colon is tried once (the
// marker before it is the same whichever "[[" the pass stands at), so a
// text full of "[[" costs no more than its length.
bool FindBracketName(std::string_view text, CString& strName)
{
    strName.Empty();
    size_t nColon = std::string_view::npos;
    size_t nTried = std::string_view::npos;
    for (size_t i = text.size(); i-- > 0;) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            nColon = std::string_view::npos;
        } else if (ch == ':') {
            nColon = i;
        } else if (ch == '[' && i + 1 < text.size() && text[i + 1] == '[' && nColon != std::string_view::npos &&
                   nColon != nTried) {
            nTried = nColon;
            CString strFound;
            // The marker's window: from its "[[" to the colon that ends its name.
            if (FindAttachmentMarker(text, int(nColon + 1), int(nColon + 1 - i), strFound) && !strFound.IsEmpty() &&
                strFound.CompareNoCase("winmail.dat") != 0) {
                strName = strFound;
                return true;
            }
        }
    }
    return false;
}

struct ParamPiece {
    std::string value;
    bool bExtended = false;
};

// An attached message is named by its subject, as a file of its kind:
// saved, it is the message as it came.
CString AttachedMessageName(std::string_view message)
{
    std::string subject;
    bool bInSubject = false;
    for (size_t nPos = 0; nPos < message.size();) {
        size_t nNext = 0;
        const std::string_view line = LineAt(message, nPos, nNext);
        nPos = nNext;
        if (line.empty())
            break;  // the message's header ends here
        if (line[0] == ' ' || line[0] == '\t') {
            if (bInSubject)
                subject += line;  // a folded line goes on the one before
            continue;
        }
        if (!subject.empty() || bInSubject)
            break;
        bInSubject = StartsWithNoCase1252(line, "subject:");
        if (bInSubject)
            subject = std::string(line.substr(8));
    }
    const std::string shown(Trim(DecodeHeaderWords(subject)));
    return shown.empty() ? CString("message.eml") : CString(shown + ".eml");
}

}  // namespace

BOOL GetParameter(const CString& strValue, LPCTSTR lpszParam, CString& strOut)
{
    strOut.Empty();
    if (!lpszParam || !*lpszParam)
        return FALSE;
    const std::string_view value = strValue.view();
    const std::string_view param(lpszParam);
    bool bPlain = false;
    std::string plain;
    std::map<int, ParamPiece> pieces;
    bool bWholeExtended = false;
    std::string whole;
    // Parameters follow the first ';' (the type or disposition comes before it).
    size_t i = value.find(';');
    while (i != std::string_view::npos && i < value.size()) {
        while (i < value.size() && (value[i] == ';' || IsSpace(value[i])))
            ++i;
        const size_t nAttr = i;
        while (i < value.size() && value[i] != '=' && value[i] != ';')
            ++i;
        const std::string_view attr = Trim(value.substr(nAttr, i - nAttr));
        if (i >= value.size() || value[i] != '=')
            continue;
        ++i;
        while (i < value.size() && IsSpace(value[i]))
            ++i;
        std::string val;
        if (i < value.size() && value[i] == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                val += value[i];
            }
            if (i < value.size())
                ++i;
            while (i < value.size() && value[i] != ';')
                ++i;
        } else {
            const size_t nStart = i;
            while (i < value.size() && value[i] != ';')
                ++i;
            val = std::string(Trim(value.substr(nStart, i - nStart)));
        }
        if (!StartsWithNoCase1252(attr, param))
            continue;
        const std::string_view rest = attr.substr(param.size());
        if (rest.empty()) {
            if (!bPlain) {
                bPlain = true;
                plain = std::move(val);
            }
        } else if (rest == "*") {
            bWholeExtended = true;
            whole = std::move(val);
        } else if (rest[0] == '*' && rest.size() > 1 && std::isdigit((unsigned char)rest[1])) {
            size_t k = 1;
            int n = 0;
            while (k < rest.size() && std::isdigit((unsigned char)rest[k]) && n < 10000)
                n = n * 10 + (rest[k++] - '0');
            const bool bExt = k < rest.size() && rest[k] == '*';
            if (k + (bExt ? 1 : 0) == rest.size() && !pieces.count(n))
                pieces[n] = ParamPiece{std::move(val), bExt};
        }
    }
    // An extended value "charset'language'%XX..." decoded and put into this
    // program's code page.
    auto extended = [](const std::string& s, std::string& charset) {
        const size_t q1 = s.find('\'');
        const size_t q2 = q1 == std::string::npos ? std::string::npos : s.find('\'', q1 + 1);
        if (q2 == std::string::npos)
            return PercentDecode(s);
        charset = s.substr(0, q1);
        return PercentDecode(std::string_view(s).substr(q2 + 1));
    };
    auto toCodePage = [](const std::string& s, const std::string& charset) {
        return CharsetToCodePage(s, charset).str();
    };
    if (bWholeExtended) {
        std::string charset;
        std::string s = extended(whole, charset);
        strOut = CString(toCodePage(std::move(s), charset));
        return TRUE;
    }
    if (!pieces.empty() && pieces.begin()->first == 0) {
        std::string charset, s;
        int nExpect = 0;
        for (auto& [n, piece] : pieces) {
            if (n != nExpect++)
                break;
            if (piece.bExtended)
                s += n == 0 ? extended(piece.value, charset) : PercentDecode(piece.value);
            else
                s += piece.value;
        }
        strOut = CString(toCodePage(std::move(s), charset));
        return TRUE;
    }
    if (bPlain) {
        strOut = CString(std::move(plain));
        return TRUE;
    }
    return FALSE;
}

BOOL GetPartFileName(LPCTSTR lpszDisposition, LPCTSTR lpszType, CString& strName)
{
    strName.Empty();
    CString strRaw;
    BOOL bNamed = lpszDisposition && *lpszDisposition && GetParameter(CString(lpszDisposition), "filename", strRaw);
    // A disposition without a file name may still leave the name to the type.
    if (!bNamed && lpszType && *lpszType)
        bNamed = GetParameter(CString(lpszType), "name", strRaw);
    // Many mailers write a name in RFC 2047 words although RFC 2231 is the
    // rule for parameters; both end in the code page.
    if (bNamed)
        strName = CString(DecodeHeaderWords(strRaw.view()));
    return bNamed;
}

BOOL GetMultipartBoundary(CString& strContentType)
{
    CString strBoundary;
    if (!GetParameter(strContentType, "boundary", strBoundary) || strBoundary.IsEmpty())
        return FALSE;
    // Boundary lines must match it exactly (RFC 2046): its case is kept.
    strContentType = strBoundary;
    return TRUE;
}

BOOL IsUuBeginLine(const CString& strLine) { return IsUuencodeBeginLine(strLine.view()) ? TRUE : FALSE; }

BOOL FindAttachmentMarker(std::string_view text, int nPos, int nLength, CString& strOut)
{
    strOut.Empty();
    if (nPos < 0 || nLength <= 0)
        return FALSE;
    const size_t nEnd = std::min(size_t(nPos), text.size());
    const size_t nFrom = nEnd > size_t(nLength) ? nEnd - size_t(nLength) : 0;
    const std::string_view window = text.substr(nFrom, nEnd - nFrom);
    const size_t nOpen = window.rfind("[[");
    if (nOpen == std::string_view::npos)
        return FALSE;
    size_t b = nOpen + 2;
    while (b < window.size() && !std::isalpha((unsigned char)window[b]))
        ++b;
    const size_t nColon = window.find(':', b);
    const size_t e = nColon == std::string_view::npos ? window.size() : nColon;
    strOut = CString(Trim(window.substr(b, e - b)));
    return TRUE;
}

CAttachmentInfo* CMsgBody::GetPart(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPartCount())
        return nullptr;
    return m_parts[size_t(nIndex)].get();
}

CString CMsgBody::GetPartType(int nIndex) const
{
    if (nIndex < 0 || size_t(nIndex) >= m_partTypes.size() || nIndex >= GetPartCount())
        return CString();
    return m_partTypes[size_t(nIndex)];
}

int CMsgBody::IsBoundaryLine(const CString& strBoundary, std::string_view line)
{
    const std::string_view boundary = strBoundary.view();
    while (!line.empty() && IsSpace(line.back()))
        line.remove_suffix(1);
    if (boundary.empty() || line.size() < boundary.size() + 2 || line.substr(0, 2) != "--" ||
        line.substr(2, boundary.size()) != boundary)
        return 0;
    // The boundary must be whole: only "--" (the closing line) may follow.
    const std::string_view rest = line.substr(2 + boundary.size());
    if (rest.empty())
        return 1;
    return rest == "--" ? 2 : 0;
}

int CMsgBody::PartHeaderEnd(std::string_view part, BOOL bAllowNamed)
{
    size_t nEnd = 0;
    // The header ends at its first empty line (CR LF or LF line ends).
    for (size_t nPos = 0;;) {
        if (nPos >= part.size()) {
            nEnd = part.size();
            break;
        }
        size_t nNext = 0;
        const std::string_view line = LineAt(part, nPos, nNext);
        if (line.empty()) {
            nEnd = nPos;
            break;
        }
        nPos = nNext;
    }
    if (!bAllowNamed) {
        CMsgBody probe;
        CAttachmentInfo info;
        probe.ParsePartHeader(part.substr(0, nEnd), &info);
        if (info.m_nKind == CAttachmentInfo::kindAttachment)
            return -1;
    }
    return int(nEnd);
}

void CMsgBody::AddPartHeaderLine(const CString& strLine)
{
    const std::string_view line = strLine.view();
    const size_t nColon = line.find(':');
    CString strName(Trim(line.substr(0, nColon)));
    const CString strValue(nColon == std::string_view::npos ? std::string_view() : Trim(line.substr(nColon + 1)));
    strName.MakeLower();
    m_partNames.Add(strName);
    m_partValues.Add(strValue);
}

LPCTSTR CMsgBody::GetPartField(LPCTSTR lpszName) const
{
    for (int i = 0; lpszName && i < m_partNames.GetSize(); ++i)
        if (m_partNames.GetData()[i].CompareNoCase(lpszName) == 0)
            return m_partValues.GetData()[i];
    return nullptr;
}

BOOL CMsgBody::IsPlainText(const CString& strValue) const
{
    CString strLower(strValue);
    strLower.MakeLower();
    if (strLower.Find("text/plain") < 0)
        return FALSE;
    if (strLower.Find("us-ascii") >= 0 || strLower.Find("iso") >= 0)
        return TRUE;
    return m_bFirstTextSeen ? FALSE : TRUE;
}

int CMsgBody::ParsePartHeader(std::string_view header, CAttachmentInfo* pInfo)
{
    m_partNames.RemoveAll();
    m_partValues.RemoveAll();
    // Continuation lines (starting with a blank or tab) belong to the line before.
    std::string pending;
    bool bPending = false;
    for (size_t nPos = 0; nPos < header.size();) {
        size_t nNext = 0;
        const std::string_view line = LineAt(header, nPos, nNext);
        nPos = nNext;
        if (line.empty())
            break;
        if ((line[0] == ' ' || line[0] == '\t') && bPending) {
            pending += line;  // unfolding takes only the line break away
            continue;
        }
        if (bPending)
            AddPartHeaderLine(CString(pending));
        pending = std::string(line);
        bPending = true;
    }
    if (bPending)
        AddPartHeaderLine(CString(pending));

    const LPCTSTR pszDisposition = GetPartField("content-disposition");
    const LPCTSTR pszType = GetPartField("content-type");
    const bool bDisposition = pszDisposition && *pszDisposition;
    // A part without a content type is plain US-ASCII text.
    const CString strLooked = bDisposition            ? CString(pszDisposition)
                              : (pszType && *pszType) ? CString(pszType)
                                                      : CString("text/plain; charset=us-ascii");
    CString strName;
    if (GetPartFileName(pszDisposition, pszType, strName)) {
        pInfo->m_strFileName = strName;
        pInfo->m_nKind = CAttachmentInfo::kindAttachment;
    } else {
        pInfo->m_strFileName.Empty();
        if (!IsPlainText(strLooked)) {
            pInfo->m_nKind = CAttachmentInfo::kindShownAsText;
        } else if (m_bFirstTextSeen) {
            pInfo->m_nKind = CAttachmentInfo::kindText;
        } else {
            pInfo->m_nKind = CAttachmentInfo::kindFirstText;
            m_bFirstTextSeen = true;
        }
    }
    const LPCTSTR pszEncoding = GetPartField("content-transfer-encoding");
    pInfo->m_strEncoding = pszEncoding && *pszEncoding ? pszEncoding : "unknown";
    pInfo->m_strEncoding.MakeLower();
    return 1;
}

int CMsgBody::ParseMimeParts(const char* pszBoundary, std::string_view text, BOOL bCollect, BOOL bAlternative)
{
    m_bFirstTextSeen = false;
    m_parts.clear();
    m_partTypes.clear();
    const CString strBoundary(pszBoundary ? pszBoundary : "");
    if (strBoundary.IsEmpty())
        return 0;
    // A message of alternatives is one text, as an alternative inside a
    // mixed message is: the others are the same words, no attachments.
    if (bAlternative)
        return WalkAlternatives(strBoundary, text, 0, 0, bCollect);
    return WalkParts(strBoundary, text, 0, 0, bCollect);
}

BOOL CMsgBody::FindBoundaryLine(const CString& strBoundary, std::string_view text, size_t nFrom, CBoundaryLine& line)
{
    // Only a line that begins with the boundary counts, never the text
    // somewhere inside a line.
    for (size_t nPos = nFrom; nPos < text.size();) {
        size_t nNext = 0;
        const std::string_view candidate = LineAt(text, nPos, nNext);
        if (const int nKind = IsBoundaryLine(strBoundary, candidate)) {
            line = {nPos, nNext, nKind};
            return TRUE;
        }
        nPos = nNext;
    }
    return FALSE;
}

BOOL CMsgBody::NextPartSpan(const CString& strBoundary, std::string_view text, CBoundaryLine& opening, CPartSpan& span)
{
    // A part follows an opening boundary line only; the closing line ends them.
    if (opening.nKind != 1)
        return FALSE;
    const size_t nPartStart = opening.nNext;
    CBoundaryLine next{text.size(), text.size(), 0};
    size_t nPartEnd = text.size();
    if (FindBoundaryLine(strBoundary, text, nPartStart, next)) {
        // The line end before the next boundary line belongs to that line.
        nPartEnd = next.nLine;
        if (nPartEnd > nPartStart && text[nPartEnd - 1] == '\n')
            --nPartEnd;
        if (nPartEnd > nPartStart && text[nPartEnd - 1] == '\r')
            --nPartEnd;
    }
    span = {nPartStart, std::max(nPartStart, nPartEnd)};
    opening = next;
    return TRUE;
}

std::vector<CMsgBody::CPartSpan> CMsgBody::SplitAtBoundary(const CString& strBoundary, std::string_view text)
{
    std::vector<CPartSpan> spans;
    CBoundaryLine line{};
    if (!FindBoundaryLine(strBoundary, text, 0, line))
        return spans;
    for (CPartSpan span{}; NextPartSpan(strBoundary, text, line, span);)
        spans.push_back(span);
    return spans;
}

int CMsgBody::WalkParts(const CString& strBoundary, std::string_view text, size_t nBase, int nDepth, BOOL bCollect)
{
    // Each part is taken as its boundary is found, so a test that stops at
    // the first file reads no further.
    CBoundaryLine line{};
    if (!FindBoundaryLine(strBoundary, text, 0, line))
        return 0;
    for (CPartSpan span{}; NextPartSpan(strBoundary, text, line, span);)
        if (TakePart(text.substr(span.nStart, span.nEnd - span.nStart), nBase + span.nStart, nDepth, bCollect) < 0)
            return -1;
    return 0;
}

int CMsgBody::WalkAlternatives(const CString& strBoundary, std::string_view text, size_t nBase, int nDepth,
                               BOOL bCollect)
{
    // One alternative is the message: the first plain text one, else the
    // first in HTML, else the last (RFC 2046 puts the richest last).
    const std::vector<CPartSpan> spans = SplitAtBoundary(strBoundary, text);
    if (spans.empty())
        return 0;
    size_t nChosen = spans.size() - 1;
    size_t nHtml = spans.size();
    for (size_t i = 0; i < spans.size(); ++i) {
        const std::string_view part = text.substr(spans[i].nStart, spans[i].nEnd - spans[i].nStart);
        CMsgBody probe;
        CAttachmentInfo info;
        probe.ParsePartHeader(part.substr(0, size_t(PartHeaderEnd(part, TRUE))), &info);
        const CString strType = probe.GetContentType();
        if (strType.IsEmpty() || strType.Left(10) == "text/plain") {
            nChosen = i;
            nHtml = spans.size();
            break;
        }
        if (nHtml == spans.size() && strType.Left(9) == "text/html")
            nHtml = i;
    }
    if (nHtml < spans.size())
        nChosen = nHtml;
    const CPartSpan& span = spans[nChosen];
    return TakePart(text.substr(span.nStart, span.nEnd - span.nStart), nBase + span.nStart, nDepth, bCollect);
}

CString CMsgBody::GetContentType() const
{
    CString strType(GetPartField("content-type"));
    strType.TrimLeft();
    strType.MakeLower();
    return strType;
}

int CMsgBody::TakePart(std::string_view part, size_t nOffset, int nDepth, BOOL bCollect)
{
    const int nHeaderEnd = PartHeaderEnd(part, TRUE);
    auto pInfo = std::make_unique<CAttachmentInfo>();
    const bool bTextSeenBefore = m_bFirstTextSeen;
    ParsePartHeader(part.substr(0, size_t(nHeaderEnd)), pInfo.get());
    const CString strType = GetContentType();
    // The content starts after the empty line that ends the header.
    size_t nContent = size_t(nHeaderEnd);
    if (nContent < part.size() && part[nContent] == '\r')
        ++nContent;
    if (nContent < part.size() && part[nContent] == '\n')
        ++nContent;
    nContent = std::min(nContent, part.size());
    const std::string_view content = part.substr(nContent);

    // A multipart inside a part is opened in its turn (the commonest mail
    // today is text and HTML alternatives inside a mixed message).
    CString strNested;
    const LPCTSTR pszType = GetPartField("content-type");
    if (nDepth < kMaxNesting && strType.Left(10) == "multipart/" &&
        GetParameter(CString(pszType ? pszType : ""), "boundary", strNested) && !strNested.IsEmpty()) {
        m_bFirstTextSeen = bTextSeenBefore;  // the container is no text of its own
        if (strType.Left(21) == "multipart/alternative")
            return WalkAlternatives(strNested, content, nOffset + nContent, nDepth + 1, bCollect);
        return WalkParts(strNested, content, nOffset + nContent, nDepth + 1, bCollect);
    }

    // Testing stops at the first part that names a file.
    if (!bCollect && pInfo->m_nKind == CAttachmentInfo::kindAttachment)
        return -1;
    // An unnamed HTML part where the message's text belongs is that text.
    if (pInfo->m_nKind == CAttachmentInfo::kindShownAsText && !bTextSeenBefore && strType.Left(9) == "text/html" &&
        strType.Find("name=") < 0) {
        pInfo->m_nKind = CAttachmentInfo::kindFirstText;
        m_bFirstTextSeen = true;
    }
    pInfo->m_nStart = LONG(nOffset + nContent);
    pInfo->m_nLength = LONG(content.size());
    // An attachment reference of the kind mail gateways write into text,
    // "[[ REPORT.DOC : 1 in WINMAIL.DAT ]]".
    // Testing and collecting keep one rule: only a part the walk lists as a
    // file stops a test, so a bracket reference inside text is none.
    CString strBracketName;
    const bool bBracket = FindBracketName(content, strBracketName);
    if (pInfo->m_nKind == CAttachmentInfo::kindShownAsText) {
        if (!bCollect)
            return -1;
        pInfo->m_nKind = CAttachmentInfo::kindAttachment;
        pInfo->m_strFileName = bBracket                               ? strBracketName
                               : strType.Left(14) == "message/rfc822" ? AttachedMessageName(content)
                                                                      : CString(kNoName);
    }
    m_parts.push_back(std::move(pInfo));
    m_partTypes.push_back(strType);
    return 0;
}

int CMsgBody::SplitUuencoded(std::string_view text)
{
    m_parts.clear();
    m_partTypes.clear();
    bool bFirstText = true;
    size_t nTextStart = 0;
    auto addText = [&](size_t nEnd) {
        if (nEnd <= nTextStart)
            return;
        auto pInfo = std::make_unique<CAttachmentInfo>();
        pInfo->m_nKind = bFirstText ? CAttachmentInfo::kindFirstText : CAttachmentInfo::kindText;
        pInfo->m_strEncoding = "text";
        pInfo->m_nStart = LONG(nTextStart);
        pInfo->m_nLength = LONG(nEnd - nTextStart);
        m_parts.push_back(std::move(pInfo));
        bFirstText = false;
    };
    for (size_t nPos = 0; nPos < text.size();) {
        size_t nNext = 0;
        std::string_view line = LineAt(text, nPos, nNext);
        while (!line.empty() && IsSpace(line.back()))
            line.remove_suffix(1);
        if (!IsUuBeginLine(CString(line))) {
            nPos = nNext;
            continue;
        }
        addText(nPos);
        auto pInfo = std::make_unique<CAttachmentInfo>();
        pInfo->m_strFileName = CString(Trim(line.substr(10)));
        pInfo->m_nKind =
            pInfo->m_strFileName.IsEmpty() ? CAttachmentInfo::kindShownAsText : CAttachmentInfo::kindAttachment;
        pInfo->m_strEncoding = "uuencode";
        pInfo->m_nStart = LONG(nPos);
        // The file runs to its "end" line, that line included.
        size_t nScan = nNext;
        bool bEnded = false;
        while (nScan < text.size()) {
            size_t nAfter = 0;
            const std::string_view l = Trim(LineAt(text, nScan, nAfter));
            nScan = nAfter;
            if (EqualNoCase1252(l, "end")) {
                bEnded = true;
                break;
            }
        }
        if (!bEnded) {
            pInfo->m_nKind = CAttachmentInfo::kindShownAsText;
            pInfo->m_strEncoding = "text";
            pInfo->m_strFileName += " (possibly corrupt)";
            pInfo->m_nLength = LONG(text.size() - nPos);
            m_parts.push_back(std::move(pInfo));
            return GetPartCount();
        }
        pInfo->m_nLength = LONG(nScan - nPos);
        m_parts.push_back(std::move(pInfo));
        nPos = nScan;
        nTextStart = nScan;
    }
    addText(text.size());
    return GetPartCount();
}

namespace {

// One subfield of an "Encoding" value (RFC 1505): the part's line count
// (none: the part runs to the end of the body) and its type, the first,
// outermost of its keywords, lower-cased ("text" when none is given).
struct EncodedPartSpec {
    bool bCounted = false;
    size_t nLines = 0;
    std::string type;
};

std::vector<EncodedPartSpec> ParseEncodingField(std::string_view value, size_t nMaxLines)
{
    // Comments in parentheses (which may nest) stand anywhere and say nothing.
    std::string plain;
    int nDepth = 0;
    for (char ch : value) {
        if (ch == '(')
            ++nDepth;
        else if (ch == ')' && nDepth > 0)
            --nDepth;
        else if (nDepth == 0)
            plain += ch;
    }
    std::vector<EncodedPartSpec> specs;
    const std::string_view all(plain);
    for (size_t nFrom = 0; nFrom <= all.size();) {
        size_t nComma = all.find(',', nFrom);
        if (nComma == std::string_view::npos)
            nComma = all.size();
        std::string_view sub = Trim(all.substr(nFrom, nComma - nFrom));
        nFrom = nComma + 1;
        if (sub.empty())
            continue;
        EncodedPartSpec spec;
        if (std::isdigit((unsigned char)sub.front())) {
            spec.bCounted = true;
            size_t i = 0;
            for (; i < sub.size() && std::isdigit((unsigned char)sub[i]); ++i)
                spec.nLines = std::min(nMaxLines, spec.nLines * 10 + size_t(sub[i] - '0'));
            sub = Trim(sub.substr(i));
        }
        const size_t nWord = sub.find_first_of(" \t\r\n");
        spec.type = std::string(sub.substr(0, nWord));
        for (char& ch : spec.type)
            ch = char(std::tolower((unsigned char)ch));
        if (spec.type.empty())
            spec.type = "text";
        specs.push_back(std::move(spec));
    }
    return specs;
}

bool IsShownEncodedType(std::string_view type) { return type == "text" || type == "message"; }

}  // namespace

int CMsgBody::ReadEncodedParts(std::string_view text, const CString& strEncoding)
{
    m_parts.clear();
    m_partTypes.clear();
    bool bFirstText = true;
    auto addPart = [&](size_t nStart, size_t nEnd, const std::string& type) {
        auto pInfo = std::make_unique<CAttachmentInfo>();
        pInfo->m_nStart = LONG(nStart);
        pInfo->m_nLength = LONG(nEnd - nStart);
        if (IsShownEncodedType(type)) {
            pInfo->m_nKind = bFirstText ? CAttachmentInfo::kindFirstText : CAttachmentInfo::kindText;
            pInfo->m_strEncoding = "text";
            bFirstText = false;
        } else if (type == "uuencode") {
            // The file its begin line names, up to its end line; without
            // either the part is shown as the text it is.
            std::string name;
            bool bBegun = false, bEnded = false;
            for (size_t nPos = nStart; nPos < nEnd && !bEnded;) {
                size_t nNext = 0;
                const std::string_view line = LineAt(text.substr(0, nEnd), nPos, nNext);
                if (!bBegun && IsUuencodeBeginLine(line, &name)) {
                    bBegun = true;
                    pInfo->m_nStart = LONG(nPos);
                    pInfo->m_nLength = LONG(nEnd - nPos);
                } else if (bBegun) {
                    bEnded = IsUuencodeEndLine(line);
                }
                nPos = nNext;
            }
            pInfo->m_strFileName = CString(Trim(name));
            if (bBegun && bEnded && !pInfo->m_strFileName.IsEmpty()) {
                pInfo->m_nKind = CAttachmentInfo::kindAttachment;
                pInfo->m_strEncoding = "uuencode";
            } else {
                pInfo->m_nKind = CAttachmentInfo::kindShownAsText;
                pInfo->m_strEncoding = "text";
                if (bBegun && !bEnded)
                    pInfo->m_strFileName += " (possibly corrupt)";
            }
        } else {
            // A type this reader cannot open: a file of that type, saved as
            // it stands, named by its place in the message and its type.
            std::string ext;
            for (char ch : type)
                if (std::isalnum((unsigned char)ch) || ch == '-')
                    ext += ch;
            pInfo->m_nKind = CAttachmentInfo::kindAttachment;
            pInfo->m_strFileName = CString("part" + std::to_string(m_parts.size() + 1) + "." + ext);
            pInfo->m_strEncoding = CString(type);
        }
        m_parts.push_back(std::move(pInfo));
    };

    size_t nPos = 0;
    for (const EncodedPartSpec& spec : ParseEncodingField(strEncoding.view(), text.size())) {
        if (nPos >= text.size())
            break;
        const size_t nStart = nPos;
        if (spec.bCounted) {
            for (size_t n = 0; n < spec.nLines && nPos < text.size(); ++n) {
                size_t nNext = 0;
                LineAt(text, nPos, nNext);
                nPos = nNext;
            }
        } else {
            nPos = text.size();
        }
        if (nPos > nStart)
            addPart(nStart, nPos, spec.type);
        // The blank line between two parts belongs to neither.
        if (nPos < text.size()) {
            size_t nNext = 0;
            if (Trim(LineAt(text, nPos, nNext)).empty())
                nPos = nNext;
        }
    }
    // Lines the field does not account for are shown, not dropped.
    if (nPos < text.size() && !Trim(text.substr(nPos)).empty())
        addPart(nPos, text.size(), "text");
    return GetPartCount();
}
