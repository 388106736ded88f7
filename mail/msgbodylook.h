// The look of a message window's body: the font and colours of the mail
// preferences, shared by the compose and the reading view.
#pragma once

class CBrush;
class CDC;
class CFont;
class CWnd;

// Makes the font of the mail preferences and gives it to the body; makes
// the brush of the mail background colour.
void SetUpMessageBodyLook(CWnd* pBody, CFont& font, CBrush& brush);
// A view's control colouring after the default one: the body (pWnd) gets
// the brush and the mail font's colour; other controls keep pDefault.
CBrush* ColourMessageBody(CDC* pDC, CWnd* pWnd, CBrush& brush, CBrush* pDefault);
