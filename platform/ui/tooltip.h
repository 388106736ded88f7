// Tool tips on single windows: the text shown while the mouse rests on it.
#pragma once
#include "platform/base/str.h"

class CWnd;

// An empty text, or a null one, takes the tip away.
void SetWindowToolTip(CWnd* pWnd, LPCTSTR lpszText);
