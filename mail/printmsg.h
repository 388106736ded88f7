// Printed messages, shared by the compose and reading views: the user's
// name as a title over a rule, the header block from the first page on, the
// body word-wrapped after it over as many pages as it needs, and a footer
// with the page number and the subject on every page. A header block longer
// than a page goes on on the next, a value cut at the page's end on a line of
// its own, under the values.
#pragma once
#include "platform/base/geometry.h"
#include "platform/base/str.h"

class CDC;
class CFont;
struct CPrintInfo;

// The paging state a view keeps while it prints.
struct MessagePrintState {
    int bMorePages = 0;    // 1 while header or body text remains
    int nCurPage = 0;      // the page being printed
    int nPrintOffset = 0;  // body characters already printed
    int nField = 0;        // the header field next printed (all: the block is done)
    int nFieldOffset = 0;  // characters of its value already printed
};

struct PrintedField {
    LPCTSTR pszLabel;
    CString strValue;
};

// The page geometry in device pixels from the printer's resolution.
struct MessagePageGeometry {
    int p = 0;  // one point
    int s = 0;  // twelve points
    int left = 0, right = 0, top = 0, bottom = 0;
    int px = 0, py = 0;
};
MessagePageGeometry GetMessagePageGeometry(CDC* pDC);

// A view's OnPrepareDC while printing: one logical unit is one device
// pixel while body text remains; otherwise the print loop is told to stop.
void PrepareMessagePage(CDC* pDC, CPrintInfo* pInfo, MessagePrintState& state);

// Draws the current page and advances the state. A page on which nothing
// more fits ends the job.
void DrawMessagePage(CDC* pDC, MessagePrintState& state, const CString& strTitle, const PrintedField* pFields,
                     int nFields, const CString& strBody, const CString& strSubject);

// A bold label and its value word-wrapped beside it (either may be absent):
// the characters printed and, in rcOut, the rectangle covered.
int DrawPrintField(CDC* pDC, CFont* pLabelFont, CFont* pValueFont, LPCTSTR lpszLabel, LPCTSTR lpszValue, int left,
                   int top, int right, int bottom, int nLabelWidth, CRect& rcOut);
// "Page %d - %s" with the page and the subject.
void DrawPrintFooter(CDC* pDC, int nPage, const CString& strSubject, const CRect& rect);
