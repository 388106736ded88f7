// The texts of a message being composed: the recipient lists resolved
// through the address book, the header blocks written by Send and Send To
// Draft, the reply and forward text with its quoting, the signature, and a
// news follow-up's fields. No window here: the compose view calls these.
#pragma once
#include "mail/msgowner.h"
#include "platform/base/str.h"

#include <vector>

class CDMAddrBook;
class CMsgHeader;

// A typed recipient line split into its items as RFC 5322 reads an address
// list (common/mailaddress.h; ";" outside a group separates as "," does),
// each with the address-book entry it names (-1 for none): a nickname or
// full name, also in quotes ("Smith, Ann"). A group names no entry.
struct CTypedRecipient {
    CString strText;  // as typed, without the blanks around it
    int nEntry;
};
std::vector<CTypedRecipient> ReadTypedRecipients(const CDMAddrBook* pBook, const CString& strLine);

// Repeated items of an address list removed, the first of each kept in
// place and as written: a mailbox repeats when its address does (without
// letter case, whatever the name), a group or an item without an address
// when its text does. The list is read as RFC 5322 reads it
// (common/mailaddress.h). 1 when the text was not empty.
int RemoveDuplicateRecipients(CString& strList);

// The names typed in a recipient field (separated by "," or ";" outside
// quotes, comments and angle brackets) turned into a list "a, b": a book
// entry by its nickname (a group by all its members), anything else as
// typed, a group whole. 1 when the field looks valid (an entry gave an
// address, or the list holds an "@" or an item in angle brackets); with no
// book the list stays empty and the answer is 0.
int ResolveRecipients(const CDMAddrBook* pBook, const CString& strField, CString& strOut);

// What Send writes above a message. Lines whose flag is off are left out;
// the subject's line when it is empty.
struct CSendHeaderFields {
    CString strFrom, strTo, strDate, strSubject, strCc, strBcc;
    BOOL bTo = FALSE, bCc = FALSE, bBcc = FALSE, bReturnReceipt = FALSE;
};
CString BuildSendHeaderText(const CSendHeaderFields& fields);
// What Send To Draft writes: all five lines, as typed.
CString BuildDraftHeaderText(const CString& strFrom, const CString& strTo, const CString& strDate,
                             const CString& strSubject, const CString& strCc);

// The quoting switches of the user's "udf.ini" (section "mail").
struct CQuoteSettings {
    CString strQuotedChar = ">";  // quoting is off when it begins with "0"
    int nUseQuotedName = 0;       // above 0: an attribution line comes first
};
CQuoteSettings ReadQuoteSettings();
// The header is not looked at; the settings are read each time.
BOOL IsQuotingOn(const CMsgHeader* pHeader);
int GetReturnReceiptDefault(const CMsgHeader* pHeader);
// strText quoted line by line after every CR LF, then closed by three line
// breaks (with the attribution line when the settings ask); unchanged when
// quoting is off.
void QuoteReplyText(const CQuoteSettings& settings, CString& strText, const CString& strSender, const CString& strDate);
void QuoteReplyText(const CMsgHeader* pHeader, CString& strText, const CString& strSender, const CString& strDate);

// "\r\n\r\n" and the signature appended when there is one; the number of
// characters appended (0 without a signature).
int AppendSignature(const CString& strSignature, CString& strBody);
// The logged-in user's signature from the mail settings.
int AppendSignature(const CMsgHeader* pHeader, CString& strBody);

// A prepared text over 64000 characters keeps its first 63000, then a line
// break and "<Mail Message too long>".
void CutPreparedText(CString& strText);

// The texts a compose view starts with for a message in a mode.
struct CComposeText {
    CString strTo, strCc, strSubject, strBody;
    CString strSender, strDate;  // of the message answered
};
// strBodyText is the message's text as the reading window shows it.
void BuildComposeText(const CMsgHeader& message, const CString& strBodyText, int nMode, const CQuoteSettings& settings,
                      CComposeText& out);
// "Subject - Velnaro Mail" (the subject's first CMsgHeader::kLongestShownField
// characters), or "New Message - Velnaro Mail".
CString ComposeWindowTitle(const CString& strSubject);

// A news follow-up: Path, References (the article's references and its
// Message-ID), From, Subject and Newsgroups kept, everything else dropped,
// and the article text built from them and the body. From and Subject
// beyond ASCII go as encoded words; a body beyond ASCII adds MIME-Version,
// Content-Type (the code page) and Content-Transfer-Encoding "8bit".
void PrepareNewsFollowUp(CMsgHeader& header);
