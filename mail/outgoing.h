// Outgoing text: header values in RFC 2047 words, and the mail file
// (".dmm") in which single messages are saved and opened.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include "platform/base/str.h"

class CMsgHeader;

// A header value as it may be transmitted: unchanged when it is ASCII;
// otherwise RFC 2047 words in this program's code page, for address fields
// only the display names.
CString EncodeHeaderValue(const CString& strName, const CString& strValue);

// The fields as "Name: value" lines (the program's own fields left out), one
// empty line, then the text of the body (TextOfStoredBody, mail/msgbody.h);
// written through a temporary file.
BOOL WriteMailFile(const CMsgHeader& header, LPCTSTR lpszPath);
// A file with the extension ".dmm" is a message: its fields, then exactly
// the text WriteMailFile wrote, kept in its stored form (StoredBodyOf); any
// other file is plain text that becomes the body. Null when the file cannot
// be read.
std::unique_ptr<CMsgHeader> ReadMailFile(LPCTSTR lpszPath);
// What "Save As" writes for a stored message: Sender (or From), To, Date,
// Subject and cc as whole fields (encoded words decoded), and the display text as
// the body; no MIME field, as the text is decoded.
void BuildSaveAsCopy(const CMsgHeader& message, CMsgHeader& out, LPCTSTR lpszBodyPath);
// The same with the text the window shows.
void BuildSaveAsCopy(const CMsgHeader& message, const CString& strText, CMsgHeader& out);
