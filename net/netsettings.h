// The network settings an installation may change: section "Network" of
// "Velnaro.ini" in the base directory, read when a connection starts.
#pragma once
#include "platform/base/wintypes.h"

// Seconds a web or gopher retrieval may go without a byte before it ends
// (key "IdleTimeout"; 0 or less: never).
constexpr int kDefaultIdleTimeout = 120;
int GetIdleTimeoutSeconds();

// Megabytes a page the browser shows may have (a web page or an image on
// it, an FTP listing, a gopher menu): what arrives beyond them ends the
// retrieval, and what arrived is shown (key "MaxPageMB"; 0 or less: no
// limit). Far above any real page; downloads to a file are not bounded.
constexpr int kDefaultMaxPageMB = 64;
int GetMaxPageMB();
