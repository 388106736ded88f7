// Rating lists written as text, one location a line, for making a supplied
// list at build or installation time:
//
//     # comment
//     <rating> <address> [<IPv4 address>]
//
// The rating is 0..4 or its short name (EC, KA, T, M, AO).
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

class CCensoredList;

// Adds every line to the list. On the first bad line returns FALSE with a
// message naming the line; the list is then not to be saved.
BOOL AddRatingLines(CCensoredList& list, const CString& strText, CString& strError);

// "a.b.c.d" to the address as the socket layer holds it (network byte
// order in memory); FALSE for anything else.
BOOL ParseDottedAddress(const CString& str, DWORD& dwAddress);
