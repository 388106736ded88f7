#include "mail/msgrefusal.h"

#include "core/contentfilter.h"
#include "mail/msgheader.h"

BOOL IsMessageRefused(const CMsgHeader* pHeader)
{
    if (!pHeader)
        return FALSE;
    auto refused = [pHeader](LPCTSTR pszField) {
        if (pHeader->GetFieldForDisplay(pszField).IsEmpty())
            return false;
        CString strAddress;
        pHeader->GetAddress(pszField, strAddress);
        return !strAddress.IsEmpty() && IsMailAddressCensored(strAddress) == 1;
    };
    const bool bSender = !pHeader->GetFieldForDisplay("Sender").IsEmpty();
    return refused(bSender ? "Sender" : "From") || refused("To");
}
