// Window device contexts on Qt's side.
#pragma once
#include "platform/ui/windowdc.h"

class QPainter;

// Used by the widget layer: the painter of the paint event in progress for a window.
void SetCurrentPaintPainter(CWnd* pWnd, QPainter* pPainter);
