// The application's idle work (CVelnaroApp::OnIdle calls this with its frames).
#pragma once
#include "platform/base/wintypes.h"

class CWnd;

// Sends the idle command-update to the main frame and its descendants, then
// to each tool frame that has a window, in the order given (browser, mail,
// mail reading, mail composing, news reading, news composing, FTP, news,
// Telnet); runs one queue step; wants more idle time below 40 calls.
BOOL RunIdleProcessing(LONG lCount, CWnd* pMainFrame, CWnd* const* ppToolFrames, int nToolFrames);
