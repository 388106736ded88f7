// Registered window messages: one number per name for the whole process,
// in the range Windows gives them (0xC000..0xFFFF).
#pragma once
#include "platform/base/wintypes.h"

// Names are compared without regard to case; 0 for a null or empty name or
// when the range is used up.
UINT RegisterWindowMessage(LPCSTR lpString);
