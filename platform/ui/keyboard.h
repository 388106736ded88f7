// The keyboard's modifier state as of the key message being handled: the
// high bit of the answer is set while Shift, Ctrl or Alt is down.
#pragma once
#include "platform/base/wintypes.h"

SHORT GetKeyState(int nVirtKey);
