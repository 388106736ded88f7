// Sounds the browser downloads are played once they are on disk.
#pragma once
#include "platform/base/wintypes.h"

// The completion callback of a WAVE download. Played asynchronously, so the
// user interface never waits for the length of the sound; a damaged or
// missing file plays nothing and makes no default beep.
BOOL PlayDownloadedSound(LPCTSTR lpszFileName);
