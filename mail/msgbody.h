// The body file "messages.bdy": bodies one after another, each found by the
// offset and length its header records. Bodies are only ever appended; the
// file is opened and closed for every read or append.
#pragma once
#include "platform/base/str.h"

class CMsgBody
{
public:
    explicit CMsgBody(const CString& strBodyPath) : m_strBodyPath(strBodyPath) {}

    // The bytes read into strOut; a missing body file is made empty.
    LONG ReadBody(LONG nLength, LONG nOffset, CString& strOut);
    // Appends the body of a message text: everything before the last line
    // break that precedes the last CR LF "." CR LF (a text without that
    // terminator is stored whole, less its trailing line breaks; a text of
    // five bytes or less stores nothing). The offset of the new body, -1
    // when it could not be written. GetStoredLength tells its length.
    LONG AppendText(const CString& strText);
    // The same for a file, from byte nOffset to its end.
    LONG AppendFromFile(LPCTSTR lpszPath, LONG nOffset);
    // Appends a copy of a range of the body file; the new offset or -1.
    LONG CopyRange(LONG nOffset, LONG nLength);
    LONG GetStoredLength() const { return m_nStoredLength; }

    // The stored length of a message text by the rule above.
    static LONG BodyLengthOf(const char* pText, LONG nLength);

    const CString& GetPath() const { return m_strBodyPath; }

private:
    LONG Append(const char* pData, LONG nLength);

    CString m_strBodyPath;
    LONG m_nStoredLength = 0;
};
