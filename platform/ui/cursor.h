// Mouse cursors: the standard shapes and the program's cursor resources.
// A window answers WM_SETCURSOR before each mouse move over it; SetCursor
// there sets the shape over that window, and default processing puts the
// window's own shape back.
#pragma once
#include "platform/base/wintypes.h"

struct CursorHandle;
using HCURSOR = CursorHandle*;

// The standard shapes, by their Windows numbers.
constexpr UINT IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_NO = 32648,
               IDC_HAND = 32649;
// The shape of items being dragged to be copied (no Windows number: a
// program registers its own drag cursor resource with it).
constexpr UINT IDC_DRAGCOPY = 0x7FF0;
constexpr UINT HTCLIENT = 1;

HCURSOR LoadStandardCursor(UINT nIDCursor);
// A cursor resource of the program: the standard shape it was registered
// with; null when there is none.
HCURSOR LoadCursorResource(UINT nIDResource);
void RegisterCursorResource(UINT nIDResource, UINT nIDStandard);
// Shows the cursor over the window the mouse is over now (the window with
// the capture while there is one). Returns the one before.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
