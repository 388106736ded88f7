// The network settings an installation may change: section "Network" of
// "Velnaro.ini" in the base directory, read when a connection starts.
#pragma once
#include "platform/base/wintypes.h"

// Seconds a web or gopher retrieval may go without a byte before it ends
// (key "IdleTimeout"; 0 or less: never).
constexpr int kDefaultIdleTimeout = 120;
int GetIdleTimeoutSeconds();
