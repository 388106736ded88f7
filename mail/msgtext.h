// Reading the parts of a stored message: the display text's decoding and
// saving an attachment to a file.
#pragma once
#include <string>
#include <string_view>
#include "platform/base/str.h"

class CAttachmentInfo;
class CMsgHeader;

// Decodes a text part for display: quoted-printable (not when the encoding
// also says 7bit or begins with 8bit) and base64; others stay as they are.
void DecodeTextPart(CString& strText, CString strEncoding);
// The bytes of a part's content by its transfer encoding: base64 (letters
// outside its alphabet skipped), quoted-printable and uuencode are decoded;
// 7bit, 8bit, binary and text parts are their own bytes. *pbKnown is FALSE
// for an encoding this program cannot decode (the bytes then stay encoded).
std::string DecodePartBytes(std::string_view content, CString strEncoding, bool* pbKnown = nullptr);
// Writes the decoded part (start, length within the text) to the file;
// FALSE when it cannot be written. An encoding that cannot be decoded is
// saved as it stands and the user is told.
BOOL SaveDecodedPart(LPCTSTR lpszPath, std::string_view text, int nStart, int nLength, const CString& strEncoding);
// One attachment of a stored message to a file; TRUE when it was written,
// and then its virus check has been asked for.
BOOL SaveAttachment(CMsgHeader& header, LPCTSTR lpszPath, const CAttachmentInfo& part, LPCTSTR lpszBodyPath);
// The part's text as it stands in the message (still encoded).
CString GetPartText(const CMsgHeader& header, const CAttachmentInfo& part, LPCTSTR lpszBodyPath);
// The name the save dialog offers for an attachment: its last path element
// with control characters and leading dots and blanks taken off, so a name
// from a message can never point elsewhere; "attachment" when nothing is left.
CString SuggestAttachmentFileName(const CString& strName);
