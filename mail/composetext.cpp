/*
 * Turns typed recipient lines, header values and a received message into the texts a compose
 * window shows or sends. Recipient text goes through ReadTypedRecipients, which pairs each
 * address-list item with a book index, and then ResolveRecipients, which expands the entries and
 * drops repeats. BuildComposeText decodes the fields, builds a quoted or a banner-style body, cuts
 * it to length and adjusts the fields for the mode last. No state is kept here between calls; the
 * settings come in as a parameter or are read again.
 */
#include "mail/composetext.h"

#include "common/mailaddress.h"
#include "core/velnaroapp.h"
#include "mail/addrbook.h"
#include "mail/mailboxes.h"
#include "mail/msgheader.h"
#include "mail/outgoing.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {
constexpr int kLongestPreparedText = 64000;
constexpr int kPreparedTextKept = 63000;
constexpr char kTooLong[] = "<Mail Message too long>";

CString FieldOf(const CMsgHeader& header, LPCTSTR lpszName)
{
    // A field that is not there becomes an empty string, so callers can join values without a null
    // test.
    LPCTSTR p = header.GetField(lpszName);
    return p ? CString(p) : CString();
}

bool IsAsciiText(const CString& str)
{
    // The cast matters where char is signed: byte 0xE9 would be negative and pass as below 0x80.
    for (char ch : str.view())
        if ((unsigned char)ch >= 0x80)
            return false;
    return true;
}

}  // namespace

std::vector<CTypedRecipient> ReadTypedRecipients(const CDMAddrBook* pBook, const CString& strLine)
{
    std::vector<CTypedRecipient> items;
    // Split once, between addresses only: a comma in a quoted name or a
    // comment stays in its item, and a group goes whole.
    for (const CAddressItem& address : ReadAddressList(strLine.view())) {
        CTypedRecipient item{CString(address.text), -1};
        if (pBook && !address.bGroup) {
            item.nEntry = pBook->FindByNickname(item.strText);
            // The item's text keeps its quotes, so a typed "Smith, Ann" is first looked up with
            // them; only when that fails is the phrase inside looked up.
            if (item.nEntry < 0 && address.text.front() == '"')
                item.nEntry = pBook->FindByNickname(CString(ReadPhrase(address.text)));
        }
        items.push_back(item);
    }
    return items;
}

int RemoveDuplicateRecipients(CString& strList)
{
    if (strList.IsEmpty())
        return 0;
    // A mailbox repeats when its address does, whatever its name; a group,
    // or an item that names no address, when its text does.
    std::vector<std::string_view> distinct;
    std::unordered_set<std::string> seen;
    int nRepeats = 0;
    for (const CAddressItem& item : ReadAddressList(strList.view())) {
        const bool bMailbox = !item.bGroup && !item.mailboxes.empty();
        const std::string key = bMailbox ? "@" + AddressKey(item.mailboxes[0].strAddress) : std::string(item.text);
        if (seen.insert(key).second)
            distinct.push_back(item.text);
        else
            ++nRepeats;
    }
    // The kept views can refer to strList's own characters, so the joined text is finished before
    // strList is replaced. Without repeats the line keeps its own separators and spacing.
    if (nRepeats > 0) {
        std::string joined;
        for (std::string_view text : distinct) {
            if (!joined.empty())
                joined += ", ";
            joined += text;
        }
        strList = CString(std::move(joined));
    }
    return 1;
}

int ResolveRecipients(const CDMAddrBook* pBook, const CString& strField, CString& strOut)
{
    // The output is emptied before the input is read, so strOut and strField must be two different
    // strings.
    strOut.Empty();
    if (!pBook)
        return 0;
    int nResult = 0;
    for (const auto& [item, nIndex] : ReadTypedRecipients(pBook, strField)) {
        if (const CAddrEntry* pEntry = nIndex >= 0 ? pBook->GetEntryAt(nIndex) : nullptr) {
            // The length before and after tells whether the entry contributed an address, since
            // the append helpers' own results are not used here.
            const int nBefore = strOut.GetLength();
            if (pEntry->IsGroup())
                AppendEntryOrGroupRecipients(pBook, pEntry, strOut);
            else
                AppendEntryRecipient(pBook, pEntry, strOut);
            nResult = strOut.GetLength() > nBefore ? 1 : 0;
        } else {
            strOut += item + ", ";
            if (strOut.Find('@') >= 0 || (item.Find('<') >= 0 && item.Find('>') >= 0))
                nResult = 1;
        }
    }
    // The cut takes two characters without looking at them, so it relies on the append helpers
    // ending their text with ", " as the typed branch does.
    if (!strOut.IsEmpty()) {
        // The last item's ", ".
        strOut = strOut.Left(strOut.GetLength() - 2);
        if (!strOut.IsEmpty())
            RemoveDuplicateRecipients(strOut);
    }
    return nResult;
}

// The mail core's header writer: a value can never carry a line break into
// the block, whatever was typed or pasted into a field.
CString BuildSendHeaderText(const CSendHeaderFields& f)
{
    CMsgHeader lines;
    lines.AddField("From", f.strFrom);
    if (f.bTo)
        lines.AddField("To", f.strTo);
    lines.AddField("Date", f.strDate);
    if (!f.strSubject.IsEmpty())
        lines.AddField("Subject", f.strSubject);
    if (f.bCc)
        lines.AddField("cc", f.strCc);
    if (f.bBcc)
        lines.AddField("bcc", f.strBcc);
    // The receipt is asked for at the sender's own address, so the From value serves again.
    if (f.bReturnReceipt)
        lines.AddField("Return-Receipt-To", f.strFrom);
    return lines.BuildHeaderText();
}

CString BuildDraftHeaderText(const CString& strFrom, const CString& strTo, const CString& strDate,
                             const CString& strSubject, const CString& strCc)
{
    // Unlike Send, no line is tested for being empty or switched off here; all five values go to
    // AddField.
    CMsgHeader lines;
    lines.AddField("From", strFrom);
    lines.AddField("To", strTo);
    lines.AddField("Date", strDate);
    lines.AddField("Subject", strSubject);
    lines.AddField("cc", strCc);
    return lines.BuildHeaderText();
}

CQuoteSettings ReadQuoteSettings()
{
    CQuoteSettings settings;
    ReadUdfString(TRUE, "mail", "QuotedChar", ">", settings.strQuotedChar);
    settings.nUseQuotedName = ReadUdfInt(TRUE, "mail", "UseQuotedName", 0);
    return settings;
}

BOOL IsQuotingOn(const CMsgHeader*)
{
    const CQuoteSettings settings = ReadQuoteSettings();
    // An empty mark counts as quoting switched on; QuoteReplyText then falls back to ">".
    return settings.strQuotedChar.IsEmpty() || settings.strQuotedChar[0] != '0';
}

int GetReturnReceiptDefault(const CMsgHeader*) { return ReadUdfInt(TRUE, "mail", "ReturnRequestTo", 0); }

void QuoteReplyText(const CQuoteSettings& settings, CString& strText, const CString& strSender, const CString& strDate)
{
    const CString& strQuote = settings.strQuotedChar;
    if (!strQuote.IsEmpty() && strQuote[0] == '0')
        return;
    const char chQuote = strQuote.IsEmpty() ? '>' : strQuote[0];
    // This refers to strText itself, so strText may be assigned only after the loop has read it.
    const std::string& in = strText.str();
    std::string quoted;
    quoted.reserve(in.size() + in.size() / 16 + 1000);
    // A mark goes after each CR LF and not before the first line: "a\r\nb" becomes "a\r\n> b".
    // BuildComposeText therefore puts two line breaks in front, which gets the first line of the
    // message marked too. A lone CR or LF is copied without a mark.
    for (size_t i = 0; i < in.size(); ++i) {
        quoted += in[i];
        if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
            quoted += '\n';
            quoted += chQuote;
            quoted += ' ';
            ++i;
        }
    }
    const CString strQuoted(std::move(quoted));
    // The attribution line goes above the quoted text and starts with the whole setting, while the
    // quoted lines take its first character only.
    if (settings.nUseQuotedName <= 0)
        strText = strQuoted + "\r\n\r\n\r\n";
    else
        strText = strQuote + " On: " + strDate + "  " + strSender + "  Wrote:\r\n\r\n" + strQuoted + "\r\n\r\n\r\n";
}

void QuoteReplyText(const CMsgHeader*, CString& strText, const CString& strSender, const CString& strDate)
{
    QuoteReplyText(ReadQuoteSettings(), strText, strSender, strDate);
}

int AppendSignature(const CString& strSignature, CString& strBody)
{
    if (strSignature.IsEmpty())
        return 0;
    strBody += "\r\n\r\n";
    strBody += strSignature;
    // The 4 stands for the two line breaks: a signature of 3 characters gives 7.
    return strSignature.GetLength() + 4;
}

int AppendSignature(const CMsgHeader*, CString& strBody)
{
    if (!g_pApp)
        return 0;
    return AppendSignature(g_pApp->GetUserPreferences()->m_mail.m_strSignature, strBody);
}

void CutPreparedText(CString& strText)
{
    // Exactly 64000 characters stay whole. A text of 64001 shrinks to 63000 plus 2 for the line
    // break plus 23 for the notice, 63025 in all, so a second call leaves it alone.
    if (strText.GetLength() > kLongestPreparedText)
        strText = strText.Left(kPreparedTextKept) + "\r\n" + kTooLong;
}

void BuildComposeText(const CMsgHeader& message, const CString& strBodyText, int nMode, const CQuoteSettings& settings,
                      CComposeText& out)
{
    // The whole fields as the user reads and edits them: encoded words
    // decoded into the code page (the text is encoded again when it is sent).
    out.strSender = message.GetDecodedField("Sender");
    if (out.strSender.IsEmpty())
        out.strSender = message.GetDecodedField("From");
    out.strTo = message.GetDecodedField("To");
    out.strDate = FieldOf(message, "Date");
    out.strCc = message.GetDecodedField("cc");
    out.strSubject = message.GetDecodedField("Subject");
    // Where the sender asks for answers (RFC 5322).
    const CString strReplyTo = message.GetDecodedField("Reply-To");
    // A message opened as it is gets neither quoting nor banner nor the length cut, and its fields
    // stay as decoded.
    if (nMode == composeAsIs) {
        out.strBody = strBodyText;
        return;
    }
    // This must be the same test as in QuoteReplyText; otherwise a text could be laid out for
    // quoting and come back without marks.
    const bool bQuoting = settings.strQuotedChar.IsEmpty() || settings.strQuotedChar[0] != '0';
    CString strText;
    if ((nMode == composeReply || nMode == composeReplyAll || nMode == composeForward) && bQuoting) {
        // The text's last line break would quote an empty line.
        CString strQuoted(strBodyText);
        while (strQuoted.Right(1) == "\n" || strQuoted.Right(1) == "\r")
            strQuoted = strQuoted.Left(strQuoted.GetLength() - 1);
        strText = "\r\n\r\n" + strQuoted;
        QuoteReplyText(settings, strText, out.strSender, out.strDate);
    } else {
        // The banner also serves replies and forwards when quoting is off. It needs the original
        // fields, which is why the switch that rewrites them comes after it.
        strText = "\r\n\r\n-------------\r\n\r\n";
        strText += "From:    " + out.strSender + "\r\n";
        strText += "To:      " + out.strTo + "\r\n";
        strText += "cc:      " + out.strCc + "\r\n";
        strText += "Date:    " + out.strDate + "\r\n";
        strText += "Subject: " + out.strSubject + "\r\n\r\n\r\n";
        strText += strBodyText;
    }
    // The cut follows the quoting, so the added marks count towards the limit.
    CutPreparedText(strText);
    out.strBody = strText;
    // From here the fields turn from those of the old message into those of the new one. A new
    // message drops everything built above.
    switch (nMode) {
    case composeNew:
        out.strSender.Empty();
        out.strDate.Empty();
        out.strTo.Empty();
        out.strCc.Empty();
        out.strSubject.Empty();
        out.strBody.Empty();
        break;
    case composeReply:
    case composeReplyAll: {
        // The test ignores case, so "re: Lunch" stays as it is, while "Lunch" becomes "RE:Lunch".
        if (!StartsWithNoCase1252(out.strSubject.view(), "Re:"))
            out.strSubject = "RE:" + out.strSubject;
        CString strTo = strReplyTo.IsEmpty() ? out.strSender : strReplyTo;
        // Reply to all gathers everyone in the To line and leaves cc empty. Repeats can stand
        // here, since ResolveRecipients removes them on sending.
        if (nMode == composeReplyAll) {
            if (!out.strTo.IsEmpty())
                strTo += ", " + out.strTo;
            if (!out.strCc.IsEmpty())
                strTo += ", " + out.strCc;
        }
        out.strTo = strTo;
        out.strCc.Empty();
        break;
    }
    case composeForward:
        if (!StartsWithNoCase1252(out.strSubject.view(), "Fw:"))
            out.strSubject = "FW:" + out.strSubject;
        out.strTo.Empty();
        out.strCc.Empty();
        break;
    default: break;
    }
}

CString ComposeWindowTitle(const CString& strSubject)
{
    // A title is painted, so it takes the subject's first characters only.
    return (strSubject.IsEmpty() ? CString("New Message") : strSubject.Left(CMsgHeader::kLongestShownField)) +
           " - Velnaro Mail";
}

void PrepareNewsFollowUp(CMsgHeader& header)
{
    // The values are copied into strings of their own before Clear, because GetField and GetBody
    // hand out pointers rather than copies.
    const CString strPath = FieldOf(header, "Path");
    CString strReferences = FieldOf(header, "References");
    // References "<a> <b>" and Message-ID "<c>" give "<a> <b> <c>"; without references the result
    // is just "<c>".
    if (!strReferences.IsEmpty())
        strReferences += " ";
    strReferences += FieldOf(header, "Message-ID");
    const CString strFrom = FieldOf(header, "From");
    const CString strSubject = FieldOf(header, "Subject");
    const CString strGroups = FieldOf(header, "Newsgroups");
    LPCTSTR pszBody = header.GetBody();
    const CString strBody = pszBody ? CString(pszBody) : CString();
    header.Clear();
    header.SetField("Path", strPath);
    header.SetField("References", strReferences);
    header.SetField("From", strFrom);
    header.SetField("Subject", strSubject);
    header.SetField("Newsgroups", strGroups);
    // Text beyond ASCII says what it is (RFC 2045): the body goes as the
    // code page's 8-bit bytes, the header's words encoded (RFC 2047).
    for (const char* pszName : {"From", "Subject"})
        header.SetField(pszName, EncodeHeaderValue(pszName, FieldOf(header, pszName)));
    if (!IsAsciiText(strBody)) {
        header.SetField("MIME-Version", "1.0");
        header.SetField("Content-Type", "text/plain; charset=windows-1252");
        header.SetField("Content-Transfer-Encoding", "8bit");
    }
    header.SetBody(strBody);
    // Built last, so that the encoded words and the MIME fields set above are in the text.
    header.m_strHeaderText = header.BuildHeaderText();
}
