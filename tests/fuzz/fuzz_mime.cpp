// The header parser and the MIME walk: whatever a message holds, every part
// found lies inside the body, the attachment test agrees with the walk that
// collects, and the display text and decoders run on every part.
#include "mail/attachinfo.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "mail/msgtext.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CMsgHeader header;
    const int nHeader = header.ParseHeader(text.data(), int(text.size()));
    if (nHeader < 0 || size_t(nHeader) > text.size())
        abort();
    // The same header fed in two pieces gives the same fields.
    CMsgHeader pieces;
    const int nHalf = nHeader / 2;
    const int nUsed = pieces.ParseHeaderLines(text.data(), nHalf);
    pieces.ParseHeaderLines(text.data() + nUsed, nHeader - nUsed);
    if (nHeader > 0 && pieces.IsHeaderComplete() && pieces.GetFieldCount() != header.GetFieldCount())
        abort();

    header.m_strBodyText = CString(text.substr(size_t(nHeader)));
    header.m_nBodyLength = header.m_strBodyText.GetLength();
    const std::string_view body = header.m_strBodyText.view();
    CStringArray names;
    const int nAttachments = header.ScanAttachments(names, nullptr);
    if (nAttachments != names.GetSize())
        abort();
    bool bNamed = false;
    for (int i = 0; i < header.GetAttachmentCount(); ++i) {
        const CAttachmentInfo* p = header.GetPartAt(i);
        if (p->m_nStart < 0 || p->m_nLength < 0 || size_t(p->m_nStart) + size_t(p->m_nLength) > body.size())
            abort();
        bNamed = bNamed || p->m_nKind == CAttachmentInfo::kindAttachment;
        DecodePartBytes(body.substr(size_t(p->m_nStart), size_t(p->m_nLength)), p->m_strEncoding);
        SuggestAttachmentFileName(p->m_strFileName);
    }
    CString strType(header.GetField("content-type"));
    if (header.GetMimeKind() == CMsgHeader::kindMime && GetMultipartBoundary(strType) &&
        (header.HasMimeAttachments(strType, nullptr) != FALSE) != bNamed)
        abort();
    CString strShown;
    header.GetBodyText(strShown, nullptr);
    header.DetectAttachments(nullptr);
    CString strValue;
    GetParameter(CString(header.GetField("content-disposition")), "filename", strValue);
    return 0;
}
