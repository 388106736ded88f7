// The question before a form's data is sent again: a posted answer comes
// back by Reload, or by Previous and Next once the page is no longer kept in
// memory, only when the user agrees to post the form once more.
#pragma once
#include "platform/base/wintypes.h"

class URL;

// TRUE when the user agrees to send the form's data to the address again.
BOOL AskToSendFormAgain(const URL& url);
