// Word-wrapped text for printed messages: fills a rectangle line by line
// and tells how far it got, so that a caller can go on on the next page.
#pragma once
#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CDC;

struct WrappedTextResult {
    int nConsumed = 0;  // characters of the text taken
    int nBottom = 0;    // below the last line drawn
};

// Lines break after a blank, comma, line feed, tab or hyphen; a word wider
// than the rectangle is broken inside. CR LF ends a line, a lone CR is
// dropped. Tabs stand at every eighth average character width. Only lines
// that fit wholly are drawn (nAlign: 0, left). A null text draws nothing.
WrappedTextResult DrawWrappedText(CDC* pDC, LPCTSTR lpszText, const CRect& rect, int nAlign = 0);
