// The content filter's word on a message: the one check every way of
// showing, quoting, printing or saving a message's text makes first.
#pragma once
#include "platform/base/wintypes.h"

class CMsgHeader;

// TRUE when the logged-in user's content filter refuses the message: any
// mailbox of its "Sender", "From" or "To" field (each read whole, as RFC
// 5322 reads an address list) is rated above the user. A "Sender" field,
// which any sender may add, hides no "From". The filter has then warned
// the user. The user's filter switch plays no part: it arms only the check
// of page labels.
BOOL IsMessageRefused(const CMsgHeader* pHeader);

// TRUE when the content filter refuses a message about to be sent: any
// mailbox of a "To", "cc" or "bcc" field (or their "Resent-" forms) of the
// header block that is transmitted. The filter's word on an address is the same whichever way
// it came (typed, from the book, a link, a draft or a message sent again);
// the filter has then warned the user.
BOOL IsSendingRefused(const CMsgHeader& message);
