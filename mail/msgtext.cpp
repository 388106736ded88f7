#include "mail/msgtext.h"

#include "core/appservices.h"
#include "common/codec.h"
#include "mail/attachinfo.h"
#include "mail/encode.h"
#include "mail/htmltext.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "platform/base/codepage.h"
#include "platform/base/safefile.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"

#include <memory>
#include <vector>

namespace {

// The message's MIME parts found afresh, with the content type of each (lower-cased, empty
// when unknown), which tells how a text part is shown.
struct CPartList {
    std::vector<std::unique_ptr<CAttachmentInfo>> parts;
    std::vector<CString> types;
};

struct CShownPart {
    const CAttachmentInfo* pInfo;
    CString strType;
};

CString Unstuffed(std::string_view piece) { return CString(TextOfStoredBody(piece)); }

std::string_view Range(std::string_view text, LONG nStart, LONG nLength)
{
    if (nStart < 0 || nLength <= 0 || size_t(nStart) >= text.size())
        return {};
    return text.substr(size_t(nStart), std::min(size_t(nLength), text.size() - size_t(nStart)));
}

CString LowerField(const CMsgHeader& header, LPCTSTR lpszName)
{
    CString strValue(header.GetField(lpszName));
    strValue.TrimLeft();
    strValue.MakeLower();
    return strValue;
}

BOOL IsAlternative(const CMsgHeader& header)
{
    return LowerField(header, "content-type").Left(21) == "multipart/alternative" ? TRUE : FALSE;
}

// The parts of a body by the message's kind.
CPartList CollectParts(const CMsgHeader& header, std::string_view text)
{
    CPartList list;
    CMsgBody body;
    const int nKind = header.GetMimeKind();
    if (nKind == CMsgHeader::kindPlain || nKind == CMsgHeader::kindEncoded) {
        if (nKind == CMsgHeader::kindPlain)
            body.SplitUuencoded(text);
        else
            body.ReadEncodedParts(text, header.GetField("encoding"));
        list.parts = body.TakeParts();
        list.types.resize(list.parts.size());
        return list;
    }
    if (nKind != CMsgHeader::kindMime)
        return list;
    const LPCTSTR pszType = header.GetField("content-type");
    CString strBoundary(pszType ? pszType : "");
    if (GetMultipartBoundary(strBoundary)) {
        body.ParseMimeParts(strBoundary, text, TRUE, IsAlternative(header));
        for (int i = 0; i < body.GetPartCount(); ++i)
            list.types.push_back(body.GetPartType(i));
        list.parts = body.TakeParts();
        return list;
    }
    // A single part that is a named file, by the rule of a multipart's
    // parts: an empty text part, then the file.
    CString strName;
    if (!GetPartFileName(header.GetField("content-disposition"), header.GetField("content-type"), strName))
        return list;
    auto pText = std::make_unique<CAttachmentInfo>();
    pText->m_nKind = CAttachmentInfo::kindText;
    pText->m_strEncoding = "text";
    list.parts.push_back(std::move(pText));
    auto pFile = std::make_unique<CAttachmentInfo>();
    pFile->m_nKind = CAttachmentInfo::kindAttachment;
    pFile->m_strFileName = strName;
    const LPCTSTR pszEncoding = header.GetField("content-transfer-encoding");
    pFile->m_strEncoding = pszEncoding && *pszEncoding ? pszEncoding : "unknown";
    pFile->m_strEncoding.MakeLower();
    pFile->m_nLength = LONG(text.size());
    list.parts.push_back(std::move(pFile));
    list.types.resize(2);
    return list;
}

// The line that stands for a file in the text; a MIME message's has two
// blanks before its brackets.
CString Marker(const CString& strName, bool bMime)
{
    return "\r\n[[attachment: " + strName + (bMime ? "  ]]\r\n\r\n" : "]]\r\n\r\n");
}

// A text part as the reading window shows it: its transfer encoding decoded,
// its declared character set turned into the code page, HTML into text.
CString TextForDisplay(const CString& strPiece, const CString& strEncoding, const CString& strType)
{
    CString strText(strPiece);
    DecodeTextPart(strText, strEncoding);
    CString strCharset;
    if (GetParameter(strType, "charset", strCharset))
        strText = CharsetToCodePage(strText.view(), strCharset.view());
    if (strType.Left(9) == "text/html")
        strText = HtmlToPlainText(strText.view());
    return strText;
}

// The display text from part records: text parts decoded one by one by
// their own encodings, attachments as markers.
CString AssembleDisplay(std::string_view text, const std::vector<CShownPart>& parts, bool bMime)
{
    CString out;
    for (const CShownPart& shown : parts) {
        const CAttachmentInfo* p = shown.pInfo;
        switch (p->m_nKind) {
        case CAttachmentInfo::kindAttachment: out += Marker(p->m_strFileName, bMime); break;
        case CAttachmentInfo::kindFirstText:
        case CAttachmentInfo::kindText:
        case CAttachmentInfo::kindShownAsText: {
            const CString strPiece =
                TextForDisplay(Unstuffed(Range(text, p->m_nStart, p->m_nLength)), p->m_strEncoding, shown.strType);
            // The line break before a boundary is not the part's; parts
            // shown one after another still start on lines of their own.
            if (!out.IsEmpty() && !strPiece.IsEmpty() && out.Right(1) != "\n")
                out += "\r\n";
            out += strPiece;
            break;
        }
        default: break;
        }
    }
    return out;
}

// A MIME body is walked afresh each time (its records may be those of an
// older walk, and the walk knows each part's type); other kinds use the
// records the header holds.
std::vector<CShownPart> PartsOf(const CMsgHeader& header, CPartList& scratch, std::string_view text)
{
    std::vector<CShownPart> parts;
    if (header.GetAttachmentCount() > 0 && header.GetMimeKind() != CMsgHeader::kindMime) {
        for (int i = 0; i < header.GetAttachmentCount(); ++i)
            parts.push_back({header.GetPartAt(i), CString()});
        return parts;
    }
    scratch = CollectParts(header, text);
    for (size_t i = 0; i < scratch.parts.size(); ++i)
        parts.push_back({scratch.parts[i].get(), i < scratch.types.size() ? scratch.types[i] : CString()});
    return parts;
}

}  // namespace

void DecodeTextPart(CString& strText, CString strEncoding)
{
    const TransferEncoding encoding = TransferEncodingOf(strEncoding.view());
    if (encoding == encodingBase64 || encoding == encodingQuotedPrintable)
        strText = CString(DecodeTransfer(strText.view(), encoding));
}

std::string DecodePartBytes(std::string_view content, CString strEncoding, bool* pbKnown)
{
    strEncoding.TrimLeft();
    strEncoding.TrimRight();
    // The records' own names for parts that carry their bytes as they are.
    TransferEncoding encoding = TransferEncodingOf(strEncoding.view());
    if (strEncoding.CompareNoCase("unknown") == 0 || strEncoding.CompareNoCase("text") == 0)
        encoding = encodingIdentity;
    if (pbKnown)
        *pbKnown = encoding != encodingUnknown;
    return DecodeTransfer(content, encoding);
}

BOOL SaveDecodedPart(LPCTSTR lpszPath, std::string_view text, int nStart, int nLength, const CString& strEncoding)
{
    bool bKnown = true;
    const std::string data = DecodePartBytes(Range(text, nStart, nLength), strEncoding, &bKnown);
    if (!lpszPath || !WriteFileSafely(lpszPath, data, CSafeFile::userChosen))
        return FALSE;
    if (!bKnown) {
        CString strText;
        strText.Format("The encode type <%s> is not supported. The file has been saved in its encoded format.",
                       static_cast<LPCTSTR>(strEncoding));
        AfxMessageBox(strText, MB_OK | MB_ICONINFORMATION);
    }
    return TRUE;
}

BOOL SaveAttachment(CMsgHeader& header, LPCTSTR lpszPath, const CAttachmentInfo& part, LPCTSTR lpszBodyPath)
{
    const CString strBody = header.GetRawBody(lpszBodyPath);
    const CString strPart = Unstuffed(Range(strBody.view(), part.m_nStart, part.m_nLength));
    if (!SaveDecodedPart(lpszPath, strPart.view(), 0, strPart.GetLength(), part.m_strEncoding))
        return FALSE;
    // A file from a message is checked like every file that arrives.
    header.m_nScanResult = BrowserServices().ScanForViruses(lpszPath);
    return TRUE;
}

CString GetPartText(const CMsgHeader& header, const CAttachmentInfo& part, LPCTSTR lpszBodyPath)
{
    const CString strBody = header.GetRawBody(lpszBodyPath);
    return Unstuffed(Range(strBody.view(), part.m_nStart, part.m_nLength));
}

CString SuggestAttachmentFileName(const CString& strName)
{
    std::string_view name = strName.view();
    const size_t nSep = name.find_last_of("/\\:");
    if (nSep != std::string_view::npos)
        name.remove_prefix(nSep + 1);
    std::string out;
    for (char ch : name)
        if ((unsigned char)ch >= 32 && ch != 127)
            out += ch;
    const size_t b = out.find_first_not_of(". ");
    out = b == std::string::npos ? std::string() : out.substr(b);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out.empty() ? CString("attachment") : CString(std::move(out));
}

// ---------------------------------------------------------------------------

CString CMsgHeader::GetRawBody(LPCTSTR lpszBodyPath) const
{
    if (!m_strBodyText.IsEmpty() || !lpszBodyPath || m_nBodyLength <= 0)
        return m_strBodyText;
    CString strOut;
    CMsgBody(lpszBodyPath).ReadBody(m_nBodyLength, m_nBodyOffset, strOut);
    return strOut;
}

int CMsgHeader::ScanAttachments(CStringArray& names, LPCTSTR lpszBodyPath)
{
    names.RemoveAll();
    // A MIME body is walked again: records stored by an older walk may not
    // reach into nested parts.
    if (GetAttachmentCount() == 0 || GetMimeKind() == kindMime) {
        const CString strBody = GetRawBody(lpszBodyPath);
        CPartList list = CollectParts(*this, strBody.view());
        DeleteParts();
        m_attachmentNames.RemoveAll();
        for (auto& p : list.parts) {
            if (p->m_nKind == CAttachmentInfo::kindAttachment)
                m_attachmentNames.Add(p->m_strFileName);
            AddPart(p.release());
        }
        m_nPartCount = GetAttachmentCount();
    }
    int nCount = 0;
    for (int i = 0; i < GetAttachmentCount(); ++i) {
        if (GetPartAt(i)->m_nKind == CAttachmentInfo::kindAttachment) {
            names.Add(GetPartAt(i)->m_strFileName);
            ++nCount;
        }
    }
    return nCount;
}

int CMsgHeader::DetectAttachments(LPCTSTR lpszBodyPath)
{
    const int nKind = GetMimeKind();
    if (nKind == kindPlain)
        return 0;
    if (nKind == kindEncoded) {
        // Marked when the reader finds a file to save, and only then: the
        // mark and Save Attachments agree.
        m_nAttachmentFlag = 0;
        const CString strBody = GetRawBody(lpszBodyPath);
        for (const auto& p : CollectParts(*this, strBody.view()).parts)
            if (p->m_nKind == CAttachmentInfo::kindAttachment)
                m_nAttachmentFlag = 1;
        return 0;
    }
    const LPCTSTR pszType = GetField("content-type");
    CString strBoundary(pszType ? pszType : "");
    if (GetMultipartBoundary(strBoundary)) {
        m_nAttachmentFlag = HasMimeAttachments(strBoundary, lpszBodyPath);
        return m_nAttachmentFlag;
    }
    CString strName;
    m_nAttachmentFlag = GetPartFileName(GetField("content-disposition"), GetField("content-type"), strName) ? 1 : 0;
    return 0;
}

BOOL CMsgHeader::HasMimeAttachments(const CString& strBoundary, LPCTSTR lpszBodyPath) const
{
    // One rule with the reader's attachments: the same walk, in its testing
    // form, which stops at the first part the reader would list as a file
    // rather than build every part of a message of thousands.
    const CString strBody = GetRawBody(lpszBodyPath);
    CMsgBody body;
    return body.ParseMimeParts(strBoundary, strBody.view(), FALSE, IsAlternative(*this)) < 0 ? TRUE : FALSE;
}

void CMsgHeader::BuildPlainDisplayText(CString& strText) const
{
    CPartList scratch;
    const std::vector<CShownPart> parts = PartsOf(*this, scratch, strText.view());
    if (parts.empty()) {
        strText = Unstuffed(strText.view());
        return;
    }
    strText = AssembleDisplay(strText.view(), parts, false);
}

void CMsgHeader::GetMimeText(CString& strText) const
{
    CPartList scratch;
    const std::vector<CShownPart> parts = PartsOf(*this, scratch, strText.view());
    if (!parts.empty()) {
        strText = AssembleDisplay(strText.view(), parts, true);
        return;
    }
    // One part (or parts without boundary lines): the message's own
    // encoding, character set and type.
    strText = Unstuffed(strText.view());
    strText =
        TextForDisplay(strText, LowerField(*this, "content-transfer-encoding"), LowerField(*this, "content-type"));
}

void CMsgHeader::GetEncodedText(CString& strText) const
{
    CPartList scratch;
    const std::vector<CShownPart> parts = PartsOf(*this, scratch, strText.view());
    if (parts.empty())
        strText = Unstuffed(strText.view());
    else
        strText = AssembleDisplay(strText.view(), parts, false);
}

void CMsgHeader::GetBodyText(CString& strOut, LPCTSTR lpszBodyPath) const
{
    strOut = GetRawBody(lpszBodyPath);
    if (strOut.IsEmpty())
        return;
    switch (GetMimeKind()) {
    case kindMime: GetMimeText(strOut); break;
    case kindEncoded: GetEncodedText(strOut); break;
    default: BuildPlainDisplayText(strOut); break;
    }
}

int CMsgHeader::ContainsText(LPCTSTR lpszText, LPCTSTR lpszBodyPath) const
{
    CString strWanted(lpszText ? lpszText : "");
    strWanted.MakeLower();
    for (int i = 0; i < GetFieldCount(); ++i) {
        CString strValue = GetFieldValue(i);
        strValue.MakeLower();
        if (strValue.Find(strWanted) >= 0)
            return 1;
    }
    CString strBody;
    GetBodyText(strBody, lpszBodyPath);
    strBody.MakeLower();
    return strBody.Find(strWanted) >= 0 ? 1 : -1;
}
