#include "mail/msgtext.h"

#include "core/appservices.h"
#include "core/codec.h"
#include "mail/attachinfo.h"
#include "mail/encode.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "platform/base/safefile.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"

#include <memory>
#include <vector>

namespace {

using PartList = std::vector<std::unique_ptr<CAttachmentInfo>>;

CString Unstuffed(std::string_view piece)
{
    CString s(piece);
    StuffDots(s, 0);
    return s;
}

std::string_view Range(std::string_view text, LONG nStart, LONG nLength)
{
    if (nStart < 0 || nLength <= 0 || size_t(nStart) >= text.size())
        return {};
    return text.substr(size_t(nStart), std::min(size_t(nLength), text.size() - size_t(nStart)));
}

// The parts of a body by the message's kind (none for the encoded form).
PartList CollectParts(const CMsgHeader& header, std::string_view text)
{
    CMsgBody body;
    const int nKind = header.GetMimeKind();
    if (nKind == CMsgHeader::kindPlain) {
        body.SplitUuencoded(text);
        return body.TakeParts();
    }
    if (nKind != CMsgHeader::kindMime)
        return {};
    const LPCTSTR pszType = header.GetField("content-type");
    CString strBoundary(pszType ? pszType : "");
    if (GetMultipartBoundary(strBoundary)) {
        body.ParseMimeParts(strBoundary, text, TRUE);
        return body.TakeParts();
    }
    // A single part that is a named file: an empty text part, then the file.
    const LPCTSTR pszDisposition = header.GetField("content-disposition");
    CString strName;
    if (!pszDisposition || !GetParameter(CString(pszDisposition), "filename", strName))
        return {};
    PartList parts;
    auto pText = std::make_unique<CAttachmentInfo>();
    pText->m_nKind = CAttachmentInfo::kindText;
    pText->m_strEncoding = "text";
    parts.push_back(std::move(pText));
    auto pFile = std::make_unique<CAttachmentInfo>();
    pFile->m_nKind = CAttachmentInfo::kindAttachment;
    pFile->m_strFileName = strName;
    const LPCTSTR pszEncoding = header.GetField("content-transfer-encoding");
    pFile->m_strEncoding = pszEncoding && *pszEncoding ? pszEncoding : "unknown";
    pFile->m_strEncoding.MakeLower();
    pFile->m_nLength = LONG(text.size());
    parts.push_back(std::move(pFile));
    return parts;
}

CString Marker(const CString& strName) { return "\r\n[[attachment: " + strName + "]]\r\n\r\n"; }

// The display text from part records: text parts decoded one by one by
// their own encodings, attachments as markers.
CString AssembleDisplay(std::string_view text, const std::vector<const CAttachmentInfo*>& parts)
{
    CString out;
    for (const CAttachmentInfo* p : parts) {
        switch (p->m_nKind) {
        case CAttachmentInfo::kindAttachment: out += Marker(p->m_strFileName); break;
        case CAttachmentInfo::kindFirstText:
        case CAttachmentInfo::kindText:
        case CAttachmentInfo::kindShownAsText: {
            CString strPiece = Unstuffed(Range(text, p->m_nStart, p->m_nLength));
            DecodeTextPart(strPiece, p->m_strEncoding);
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

std::vector<const CAttachmentInfo*> PartsOf(const CMsgHeader& header, PartList& scratch, std::string_view text)
{
    std::vector<const CAttachmentInfo*> parts;
    if (header.GetAttachmentCount() > 0) {
        for (int i = 0; i < header.GetAttachmentCount(); ++i)
            parts.push_back(header.GetPartAt(i));
        return parts;
    }
    scratch = CollectParts(header, text);
    for (const auto& p : scratch)
        parts.push_back(p.get());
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
    if (!lpszPath || !WriteFileSafely(lpszPath, data))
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
    if (GetAttachmentCount() == 0) {
        const CString strBody = GetRawBody(lpszBodyPath);
        PartList parts = CollectParts(*this, strBody.view());
        DeleteParts();
        m_attachmentNames.RemoveAll();
        for (auto& p : parts) {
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

static const char* const kEncodedTypes[] = {"message",
                                            "hex",
                                            "evfu",
                                            "edi-x12",
                                            "edifact",
                                            "fs",
                                            "lzju90",
                                            "lzw",
                                            "uuencode",
                                            "pem",
                                            "pem-clear",
                                            "pgp",
                                            "signature",
                                            "tar",
                                            "postscript",
                                            "shar",
                                            "uniform resource locator",
                                            "directory",
                                            "entry",
                                            "file",
                                            "segment",
                                            "data"};

int CMsgHeader::DetectAttachments(LPCTSTR lpszBodyPath)
{
    const int nKind = GetMimeKind();
    if (nKind == kindPlain)
        return 0;
    if (nKind == kindEncoded) {
        CString strEncoding(GetField("encoding"));
        strEncoding.MakeLower();
        m_nAttachmentFlag = 0;
        for (const char* psz : kEncodedTypes)
            if (strEncoding.Find(psz) >= 0)
                m_nAttachmentFlag = 1;
        return 0;
    }
    const LPCTSTR pszType = GetField("content-type");
    CString strBoundary(pszType ? pszType : "");
    if (GetMultipartBoundary(strBoundary)) {
        m_nAttachmentFlag = HasMimeAttachments(strBoundary, lpszBodyPath);
        return m_nAttachmentFlag;
    }
    const LPCTSTR pszDisposition = GetField("content-disposition");
    CString strName;
    m_nAttachmentFlag = pszDisposition && GetParameter(CString(pszDisposition), "filename", strName) ? 1 : 0;
    return 0;
}

BOOL CMsgHeader::HasMimeAttachments(const CString& strBoundary, LPCTSTR lpszBodyPath) const
{
    const CString strBody = GetRawBody(lpszBodyPath);
    CMsgBody body;
    return body.ParseMimeParts(strBoundary, strBody.view(), FALSE) == -1 ? TRUE : FALSE;
}

void CMsgHeader::ExtractRange(CString& strText, int nOffset, int nLength)
{
    strText = CString(Range(strText.view(), nOffset, nLength));
}

void CMsgHeader::BuildPlainDisplayText(CString& strText) const
{
    PartList scratch;
    const std::vector<const CAttachmentInfo*> parts = PartsOf(*this, scratch, strText.view());
    if (parts.empty()) {
        StuffDots(strText, 0);
        return;
    }
    strText = AssembleDisplay(strText.view(), parts);
}

void CMsgHeader::GetMimeText(CString& strText) const
{
    PartList scratch;
    const std::vector<const CAttachmentInfo*> parts = PartsOf(*this, scratch, strText.view());
    if (!parts.empty()) {
        strText = AssembleDisplay(strText.view(), parts);
        return;
    }
    // One part (or parts without boundary lines): the message's own encoding.
    StuffDots(strText, 0);
    const LPCTSTR pszEncoding = GetField("content-transfer-encoding");
    DecodeTextPart(strText, pszEncoding ? pszEncoding : "");
}

void CMsgHeader::GetEncodedText(CString& strText) const
{
    PartList scratch;
    const std::vector<const CAttachmentInfo*> parts = PartsOf(*this, scratch, strText.view());
    if (parts.empty())
        StuffDots(strText, 0);
    else
        strText = AssembleDisplay(strText.view(), parts);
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
