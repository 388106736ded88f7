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

// A clipboard session, as the class library's OpenClipboard, EmptyClipboard
// and CloseClipboard: the formats set while it is open (by the functions
// above and SetClipboardData) go on together when it closes; what was there
// before stays unless the clipboard is emptied. Sessions do not nest.
BOOL OpenClipboard();  // FALSE when there is no clipboard or one is open
BOOL EmptyClipboard();
BOOL CloseClipboard();

// A named format ("Rich Text Format" is rich text as other programs here
// know it); the same name gives the same number.
UINT RegisterClipboardFormat(LPCTSTR pszFormat);
// The bytes of a registered format (a zero-terminated text is given
// without its zero).
BOOL SetClipboardData(UINT nFormat, const void* pData, DWORD cbSize);
// FALSE (and rData empty) when the clipboard holds nothing of the format.
BOOL GetClipboardData(UINT nFormat, CString& rData);
