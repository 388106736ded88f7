#include "mail/msgrefusal.h"

#include "core/contentfilter.h"
#include "mail/msgheader.h"

#include <initializer_list>

namespace {

// Every field of those names, each read whole; the first refusal warns once
// and ends it. A header may hold a field twice, and a reader takes both.
BOOL IsAnyFieldRefused(const CMsgHeader& header, std::initializer_list<const char*> names)
{
    for (int i = 0; i < header.GetFieldCount(); ++i) {
        const CString strName = header.GetFieldName(i);
        for (const char* pszName : names)
            if (strName.CompareNoCase(pszName) == 0 && IsMailAddressCensored(header.GetFieldValue(i)) == 1)
                return TRUE;
    }
    return FALSE;
}

}  // namespace

BOOL IsMessageRefused(const CMsgHeader* pHeader)
{
    return pHeader && IsAnyFieldRefused(*pHeader, {"Sender", "From", "To"});
}

BOOL IsSendingRefused(const CMsgHeader& message)
{
    // The header block that goes, read as the server reads it.
    CMsgHeader sent;
    sent.ParseText(message.m_strHeaderText, 0);
    return IsAnyFieldRefused(sent, {"To", "cc", "bcc", "Resent-To", "Resent-cc", "Resent-bcc"});
}
