/*
 * Hands PercentEncode one of two keep-lists, differing only in "/".
 */
#include "browser/linktext.h"

#include "common/codec.h"

CString EncodeLinkPart(const CString& strText, BOOL bKeepSlash)
{
    return CString(PercentEncode(strText.view(), bKeepSlash ? "!$()*+,;=:@/" : "!$()*+,;=:@"));
}
