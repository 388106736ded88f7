// Clipboard text. Callers give and take text with CR LF line ends, as the
// class library's CF_TEXT; the system clipboard holds LF line ends, which is
// what other programs here expect.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

BOOL SetClipboardText(const CString& strText);
// FALSE (and rText empty) when the clipboard holds no text.
BOOL GetClipboardText(CString& rText);
BOOL IsClipboardTextAvailable();

// A packed device-independent bitmap (header, colour table and rows, as
// CF_DIB holds it) put on the clipboard, as a BMP file and as a picture.
// FALSE when there is no clipboard or the block is too short.
BOOL SetClipboardDib(const void* pPackedDib, DWORD cbSize);
