// The content filter's word on a message: the one check every way of
// showing, quoting, printing or saving a message's text makes first.
#pragma once
#include "platform/base/wintypes.h"

class CMsgHeader;

// TRUE when the logged-in user's content filter refuses the message: its
// sender (the "Sender" field, else "From") or its "To" address is rated
// above the user. The filter has then warned the user. The user's filter
// switch plays no part: it arms only the check of page labels.
BOOL IsMessageRefused(const CMsgHeader* pHeader);
