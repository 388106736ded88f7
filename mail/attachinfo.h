// One part of a message body: a text part or a named attachment, placed by
// its start and length within the body text.
#pragma once
#include "platform/base/object.h"
#include "platform/base/str.h"

class CAttachmentInfo : public CObject {
    DECLARE_SERIAL(CAttachmentInfo)
public:
    enum Kind : LONG { kindFirstText = 0, kindAttachment = 1, kindText = 2, kindShownAsText = 99 };

    CAttachmentInfo() = default;
    CAttachmentInfo(const CAttachmentInfo& other);
    CAttachmentInfo& operator=(const CAttachmentInfo& other);

    // Kind, file name, encoding, start, length.
    void Serialize(CArchive& ar) override;

    LONG m_nKind = kindFirstText;
    CString m_strFileName;
    CString m_strEncoding;  // "uuencode", a MIME transfer encoding, "text" or "unknown"
    LONG m_nStart = 0;
    LONG m_nLength = 0;
};
