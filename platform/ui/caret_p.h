// The caret on Qt's side: drawn by the widget of the window that owns it.
#pragma once
#include "platform/ui/caret.h"

class QPainter;
class CWnd;

// Draws the caret into a painted window.
void PaintCaret(CWnd* pWnd, QPainter& painter);
