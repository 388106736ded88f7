#include "mail/outgoing.h"

#include "common/codec.h"
#include "common/mailaddress.h"
#include "mail/attachinfo.h"
#include "mail/encode.h"
#include "mail/mailboxes.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "mail/msgtext.h"
#include "platform/base/safefile.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Every boundary starts so; what follows makes it the message's own.
constexpr std::string_view kBoundaryStart = "=_NEW_PART";
// RFC 2231 continues a parameter longer than this over several.
constexpr size_t kParamPiece = 60;

bool IsAscii(std::string_view s)
{
    for (char ch : s)
        if ((unsigned char)ch >= 0x80)
            return false;
    return true;
}

// Text that may travel as 7bit: no byte above 127 and no NUL, line breaks
// only as CR LF, no line over 998 characters.
bool IsSevenBitText(std::string_view s)
{
    size_t nLine = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char ch = (unsigned char)s[i];
        if (ch == 0 || ch >= 0x80)
            return false;
        if (ch == '\r') {
            if (i + 1 >= s.size() || s[i + 1] != '\n')
                return false;
            ++i;
            nLine = 0;
            continue;
        }
        if (ch == '\n' || ++nLine > 998)
            return false;
    }
    return true;
}

bool IsAddressField(const CString& strName)
{
    static const char* const kNames[] = {"from", "to", "cc", "bcc", "reply-to", "sender"};
    for (const char* psz : kNames)
        if (strName.CompareNoCase(psz) == 0)
            return true;
    return false;
}

std::string EncodedMailbox(const CMailbox& mailbox)
{
    if (mailbox.strName.empty())
        return mailbox.strAddress;
    return EncodeWords(mailbox.strName, "windows-1252") + " <" + mailbox.strAddress + ">";
}

// Each address of a list keeps its address; only a display name beyond
// ASCII becomes encoded words. The list is read as RFC 5322 reads it
// (common/mailaddress.h), so a group keeps its members and its ";".
std::string EncodeAddressList(std::string_view list)
{
    std::string out;
    for (const CAddressItem& item : ReadAddressList(list)) {
        if (!out.empty())
            out += ", ";
        if (IsAscii(item.text) || (!item.bGroup && item.mailboxes.size() != 1)) {
            out += item.text;
        } else if (!item.bGroup) {
            out += EncodedMailbox(item.mailboxes[0]);
        } else {
            out += IsAscii(item.strGroupName) ? QuotedPhrase(item.strGroupName)
                                              : EncodeWords(item.strGroupName, "windows-1252");
            out += ':';
            for (size_t i = 0; i < item.mailboxes.size(); ++i)
                out += (i ? ", " : " ") + EncodedMailbox(item.mailboxes[i]);
            out += ';';
        }
    }
    return out;
}

// A parameter of a part header: quoted, or in RFC 2231's form when the
// value is not ASCII; a long value is continued over numbered pieces
// ("name*0", "name*1" ...) joined by "; ", where the header line folds.
std::string ParamText(std::string_view attr, std::string_view value)
{
    const bool bAscii = IsAscii(value);
    // The value as pieces of at most kParamPiece characters, never split
    // inside an escape.
    std::vector<std::string> pieces(1);
    for (char c : value) {
        const unsigned char ch = (unsigned char)c;
        std::string unit;
        if (bAscii) {
            if (ch < 32 || ch == 127)
                continue;
            if (ch == '"' || ch == '\\')
                unit += '\\';
            unit += c;
        } else if ((std::isalnum(ch) && ch < 0x80) || ch == '.' || ch == '-' || ch == '_') {
            unit += c;
        } else {
            AppendHexEscape(unit, '%', ch);
        }
        if (pieces.back().size() + unit.size() > kParamPiece)
            pieces.emplace_back();
        pieces.back() += unit;
    }
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += "; ";
        out += attr;
        if (pieces.size() > 1)
            out += "*" + std::to_string(i);
        if (bAscii) {
            out += "=\"" + pieces[i] + "\"";
        } else {
            out += i == 0 ? "*=windows-1252''" : "*=";
            out += pieces[i];
        }
    }
    return out;
}

// The header lines of a header text as they are transmitted, without the
// empty line that ends the block.
std::string TransmitLines(const CString& strHeaderText, bool* pbHasDate)
{
    CString strText(strHeaderText);
    while (strText.GetLength() > 0 && strText.Right(4) != "\r\n\r\n")
        strText += "\r\n";
    CMsgHeader head;
    head.ParseText(strText, 0);
    if (pbHasDate) {
        const LPCTSTR pszDate = head.GetField("Date");
        *pbHasDate = pszDate && *pszDate;
    }
    std::string lines(head.BuildTransmitHeaderText().view());
    if (lines.size() >= 2)
        lines.resize(lines.size() - 2);
    return lines;
}

std::string FileNameOf(std::string_view path)
{
    const size_t n = path.find_last_of("\\/");
    return std::string(n == std::string_view::npos ? path : path.substr(n + 1));
}

// One part of a multipart message: its header lines with the empty line
// after them, and its content with the line breaks that end it.
struct COutPart {
    std::string strHead;
    std::string strContent;
};

// One attachment's part. The content goes as 7bit text only when the text
// rule allows it and the bytes are valid 7bit text; everything else as
// base64.
COutPart AttachmentPart(std::string_view name, std::string_view content, bool bNonText)
{
    COutPart part;
    if (bNonText || !IsSevenBitText(content)) {
        part.strHead = FoldedHeaderLine("Content-Type", "application/octet-stream; " + ParamText("name", name));
        part.strHead += "Content-Transfer-Encoding: base64\r\n\r\n";
        part.strContent = EncodeBase64(content, 76);
    } else {
        part.strHead = FoldedHeaderLine("Content-Type", "text/plain; " + ParamText("name", name));
        part.strHead += "Content-Transfer-Encoding: 7bit\r\n\r\n";
        part.strContent = std::string(content);
        // The line break before the next boundary line belongs to it.
        part.strContent += "\r\n";
    }
    return part;
}

// The text part's header and content.
COutPart TextPart(std::string_view text)
{
    COutPart part;
    if (IsAscii(text)) {
        part.strHead = "Content-Type: text/plain; charset=\"us-ascii\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n";
        part.strContent = std::string(text);
    } else {
        part.strHead = "Content-Type: text/plain; charset=\"windows-1252\"\r\n"
                       "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
        part.strContent = EncodeQuotedPrintable(text);
    }
    part.strContent += "\r\n\r\n";
    return part;
}

// A boundary no part holds: a line of a text or a file that happens to read
// like it would end the part there and lose what follows.
std::string ChooseBoundary(const std::vector<COutPart>& parts)
{
    static std::mt19937_64 s_random{std::random_device{}()};
    for (;;) {
        char szStamp[24];
        std::snprintf(szStamp, sizeof szStamp, "_%016llX", static_cast<unsigned long long>(s_random()));
        const std::string strBoundary = std::string(kBoundaryStart) + szStamp;
        bool bFree = true;
        for (const COutPart& part : parts)
            bFree = bFree && part.strHead.find(strBoundary) == std::string::npos &&
                    part.strContent.find(strBoundary) == std::string::npos;
        if (bFree)
            return strBoundary;
    }
}

// The multipart header lines and the body the parts make.
void JoinParts(const std::vector<COutPart>& parts, std::string& strHead, std::string& strBody)
{
    const std::string strBoundary = ChooseBoundary(parts);
    strHead += "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + strBoundary + "\"\r\n";
    strBody.clear();
    for (const COutPart& part : parts) {
        strBody += "--" + strBoundary + "\r\n";
        strBody += part.strHead;
        strBody += part.strContent;
    }
    strBody += "--" + strBoundary + "--";
}

void TellUnreadable(const CString& strName)
{
    CString strText;
    strText.Format("The attachment %s could not be read. The message was not sent.", static_cast<LPCTSTR>(strName));
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

CString EncodeHeaderValue(const CString& strName, const CString& strValue)
{
    if (IsAscii(strValue.view())) {
        // A word too long for any line of RFC 5322 (998 characters) can only
        // travel as encoded words, which split anywhere; an address cannot.
        size_t nWord = 0, nLongest = 0;
        for (char ch : strValue.view()) {
            nWord = ch == ' ' || ch == '\t' ? 0 : nWord + 1;
            nLongest = std::max(nLongest, nWord);
        }
        if (nLongest > 900 && !IsAddressField(strName))
            return CString(EncodeWords(strValue.view(), "us-ascii"));
        return strValue;
    }
    if (IsAddressField(strName))
        return CString(EncodeAddressList(strValue.view()));
    return CString(EncodeWords(strValue.view(), "windows-1252"));
}

CString CMsgHeader::BuildTransmitHeaderText() const
{
    CMsgHeader head;
    for (int i = 0; i < GetFieldCount(); ++i) {
        const CString strName = GetFieldName(i);
        if (!IsInternalField(strName.view()))
            head.AddField(strName, EncodeHeaderValue(strName, GetFieldValue(i)));
    }
    return head.BuildHeaderText();
}

BOOL CMsgHeader::BuildOutgoingMime(int nMode, LPCTSTR lpszBodyPath)
{
    if (nMode == 4 && m_attachmentNames.GetSize() > 0)
        return BuildForwardMime(lpszBodyPath);
    bool bHasDate = false;
    std::string head = TransmitLines(m_strHeaderText, &bHasDate);
    if (!bHasDate) {
        CString strDate;
        FormatMailDate(strDate);
        head += "Date: " + std::string(strDate.view()) + "\r\n";
    }
    CString strText;
    WrapLines(strText, m_strBodyText);
    std::string body;
    if (m_attachmentNames.GetSize() == 0) {
        if (IsAscii(strText.view())) {
            body = strText.view();
        } else {
            head += "Mime-Version: 1.0\r\nContent-Type: text/plain; charset=\"windows-1252\"\r\n"
                    "Content-Transfer-Encoding: quoted-printable\r\n";
            body = EncodeQuotedPrintable(strText.view());
        }
    } else {
        std::vector<COutPart> parts{TextPart(strText.view())};
        for (int i = 0; i < m_attachmentNames.GetSize(); ++i) {
            const CString strPath = m_attachmentNames.GetAt(i);
            CString strContent;
            if (!CEncode::ReadFileText(strContent, strPath)) {
                TellUnreadable(strPath);
                return FALSE;
            }
            const std::string strName = FileNameOf(strPath.view());
            const CString strExtension = CString(strPath.Right(3));
            parts.push_back(AttachmentPart(strName, strContent.view(), NeedsEncoding(strPath, strExtension) != FALSE));
        }
        JoinParts(parts, head, body);
    }
    head += "\r\n";
    std::string strSent = StoredBodyOf(body);
    AppendDotEnd(strSent);
    const CString strBody(std::move(strSent));
    m_strHeaderText = CString(std::move(head));
    SetBody(strBody);
    m_attachmentNames.RemoveAll();
    WriteLastMessageCopy();
    return TRUE;
}

BOOL CMsgHeader::BuildForwardMime(LPCTSTR lpszBodyPath)
{
    bool bHasDate = false;
    std::string head = TransmitLines(m_strHeaderText, &bHasDate);
    if (!bHasDate) {
        CString strDate;
        FormatMailDate(strDate);
        head += "Date: " + std::string(strDate.view()) + "\r\n";
    }
    CString strText;
    WrapLines(strText, m_strBodyText);
    std::vector<COutPart> parts{TextPart(strText.view())};
    // The stored message's attachments, decoded and sent anew.
    std::vector<CString> forwarded;
    for (int i = 0; i < GetAttachmentCount(); ++i) {
        const CAttachmentInfo* pPart = GetPartAt(i);
        if (pPart->m_nKind != CAttachmentInfo::kindAttachment)
            continue;
        CString strStored;
        if (!lpszBodyPath ||
            CMsgBody(lpszBodyPath).ReadBody(pPart->m_nLength, m_nBodyOffset + pPart->m_nStart, strStored) !=
                pPart->m_nLength) {
            TellUnreadable(pPart->m_strFileName);
            return FALSE;
        }
        const std::string data = DecodePartBytes(TextOfStoredBody(strStored.view()), pPart->m_strEncoding);
        const CString strExtension = pPart->m_strFileName.Right(3);
        CString strUpper(strExtension);
        strUpper.MakeUpper();
        const bool bTextName = strUpper.Left(3) == "TXT" || strUpper.Left(3) == "BAT";
        const bool bNonText = !bTextName || !IsAscii(std::string_view(data).substr(0, 1000));
        parts.push_back(AttachmentPart(pPart->m_strFileName.view(), data, bNonText));
        forwarded.push_back(pPart->m_strFileName);
    }
    // Files the user added in the forward's Attachments dialog.
    for (int i = 0; i < m_attachmentNames.GetSize(); ++i) {
        const CString strPath = m_attachmentNames.GetAt(i);
        bool bStored = false;
        for (const CString& s : forwarded)
            bStored = bStored || s == strPath;
        if (bStored)
            continue;
        CString strContent;
        if (!CEncode::ReadFileText(strContent, strPath)) {
            TellUnreadable(strPath);
            return FALSE;
        }
        parts.push_back(AttachmentPart(FileNameOf(strPath.view()), strContent.view(),
                                       NeedsEncoding(strPath, CString(strPath.Right(3))) != FALSE));
    }
    std::string body;
    JoinParts(parts, head, body);
    head += "\r\n";
    std::string strSent = StoredBodyOf(body);
    AppendDotEnd(strSent);
    const CString strBody(std::move(strSent));
    m_strHeaderText = CString(std::move(head));
    SetBody(strBody);
    m_attachmentNames.RemoveAll();
    WriteLastMessageCopy();
    return TRUE;
}

BOOL CMsgHeader::WriteLastMessageCopy() const
{
    const CString strDirectory = GetMailScratchDirectory();
    if (strDirectory.IsEmpty())
        return FALSE;
    const CString strText = m_strHeaderText + m_strBodyText;
    return WriteFileSafely(strDirectory + "lastmsg.$$$", strText.view(), CSafeFile::ownerOnly);
}

BOOL CMsgHeader::PrepareForSending(LPCTSTR lpszBodyPath)
{
    // A stored outgoing body is already in its transmission form (encoded,
    // its dots doubled); only the terminating line is missing. The store
    // keeps the last line's line break (older stores cut it).
    const CString strBody = GetRawBody(lpszBodyPath);
    if (m_strBodyText.IsEmpty() && m_nBodyLength > 0 && strBody.GetLength() != m_nBodyLength)
        return FALSE;
    m_strHeaderText = BuildTransmitHeaderText();
    std::string strSent(strBody.view());
    AppendDotEnd(strSent);
    m_strBodyText = CString(std::move(strSent));
    WriteLastMessageCopy();
    return TRUE;
}

BOOL CMsgHeader::PrepareResend(CMsgHeader& out, const CString& strFullName, const CString& strReturnAddress,
                               LPCTSTR lpszBodyPath) const
{
    out.Clear();
    CString strDate;
    FormatMailDate(strDate);
    const LPCTSTR pszTo = GetField("To");
    const LPCTSTR pszSubject = GetField("Subject");
    const LPCTSTR pszCc = GetField("cc");
    CMsgHeader head;
    head.AddField("From", strFullName + " <" + strReturnAddress + ">");
    head.AddField("To", pszTo ? pszTo : "");
    head.AddField("Date", strDate);
    head.AddField("Subject", pszSubject ? pszSubject : "");
    if (pszCc && *pszCc)
        head.AddField("cc", pszCc);
    out.m_strHeaderText = head.BuildHeaderText();
    CString strText;
    GetBodyText(strText, lpszBodyPath);
    out.SetBody(strText);
    return out.BuildOutgoingMime(6);
}

BOOL WriteMailFile(const CMsgHeader& header, LPCTSTR lpszPath)
{
    CString strHead;
    if (header.GetFieldCount() > 0) {
        CMsgHeader fields;
        for (int i = 0; i < header.GetFieldCount(); ++i)
            if (!IsInternalField(header.GetFieldName(i).view()))
                fields.AddField(header.GetFieldName(i), header.GetFieldValue(i));
        strHead = fields.BuildHeaderText();
    } else {
        strHead = header.m_strHeaderText;
    }
    // One empty line between the header lines and the body. A header block
    // already ends with it; a second one would open a saved text file with
    // an empty line the message never had.
    if (!strHead.view().ends_with("\r\n\r\n"))
        strHead += "\r\n";
    // The text itself: ReadMailFile gives back exactly this.
    const std::string strText = strHead.str() + TextOfStoredBody(header.m_strBodyText.view());
    return lpszPath && WriteFileSafely(lpszPath, strText, CSafeFile::userChosen) ? TRUE : FALSE;
}

std::unique_ptr<CMsgHeader> ReadMailFile(LPCTSTR lpszPath)
{
    CString strText;
    if (!lpszPath || !CEncode::ReadFileText(strText, lpszPath))
        return nullptr;
    auto pHeader = std::make_unique<CMsgHeader>();
    const CString strPath(lpszPath);
    const int nSlash = strPath.ReverseFind('/');
    const int nDot = strPath.ReverseFind('.');
    const bool bMailFile = nDot > nSlash && strPath.Mid(nDot).CompareNoCase(".dmm") == 0;
    if (!bMailFile) {
        pHeader->SetBody(CString(StoredBodyOf(strText.view())));
        return pHeader;
    }
    // The text after the header block, exactly as WriteMailFile wrote it: a
    // line of the text's own that is only a dot, and the empty lines it
    // begins with, are its own. A message without fields begins with the
    // empty line alone.
    int nHeaderLength = pHeader->ParseHeader(strText, strText.GetLength());
    if (nHeaderLength == 0 && strText.view().starts_with("\r\n"))
        nHeaderLength = 2;
    pHeader->SetBody(CString(StoredBodyOf(strText.view().substr(size_t(nHeaderLength)))));
    return pHeader;
}

void BuildSaveAsCopy(const CMsgHeader& message, const CString& strText, CMsgHeader& out)
{
    out.Clear();
    const CString strSender = message.GetDecodedField("Sender");
    if (!strSender.IsEmpty())
        out.AddField("Sender", strSender);
    else if (message.GetField("From"))
        out.AddField("From", message.GetDecodedField("From"));
    for (const char* pszName : {"To", "Date", "Subject", "cc"}) {
        const CString strValue = message.GetDecodedField(pszName);
        if (!strValue.IsEmpty())
            out.AddField(pszName, strValue);
    }
    out.SetBody(CString(StoredBodyOf(strText.view())));
}

void BuildSaveAsCopy(const CMsgHeader& message, CMsgHeader& out, LPCTSTR lpszBodyPath)
{
    CString strText;
    message.GetBodyText(strText, lpszBodyPath);
    BuildSaveAsCopy(message, strText, out);
}
