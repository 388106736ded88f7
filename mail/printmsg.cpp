#include "mail/printmsg.h"

#include "mail/printtext.h"
#include "platform/draw/dc.h"
#include "platform/ui/print.h"
#include "resources/strings.h"

#include <algorithm>
#include <cstring>

namespace {

// Arial, ANSI, Swiss and variable pitch: the one face of printed messages.
void MakeFont(CFont& font, int nHeight, int nWeight)
{
    font.CreateFont(nHeight, 0, 0, 0, nWeight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "arial");
}

void DrawClipped(CDC* pDC, int x, int y, const CString& strText, const CRect& rcClip)
{
    const int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&rcClip);
    pDC->TextOut(x, y, strText);
    pDC->RestoreDC(nSaved);
}

}  // namespace

MessagePageGeometry GetMessagePageGeometry(CDC* pDC)
{
    MessagePageGeometry g;
    g.px = pDC->GetDeviceCaps(LOGPIXELSX);
    g.py = pDC->GetDeviceCaps(LOGPIXELSY);
    const int nWidth = pDC->GetDeviceCaps(HORZRES);
    const int nHeight = pDC->GetDeviceCaps(VERTRES);
    g.p = g.py / 72;
    g.s = g.p * 12;
    g.left = g.px / 2;
    g.right = nWidth - g.px / 2;
    g.top = g.py;
    g.bottom = nHeight - g.py;
    return g;
}

void PrepareMessagePage(CDC* pDC, CPrintInfo* pInfo, MessagePrintState& state)
{
    if (state.bMorePages != 1) {
        pInfo->m_bContinuePrinting = FALSE;
        return;
    }
    const int nWidth = pDC->GetDeviceCaps(HORZRES);
    const int nHeight = pDC->GetDeviceCaps(VERTRES);
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(nWidth, nHeight);
    pDC->SetViewportExt(nWidth, nHeight);
    state.nCurPage = int(pInfo->m_nCurPage);
    pInfo->m_bContinuePrinting = TRUE;
}

int DrawPrintField(CDC* pDC, CFont* pLabelFont, CFont* pValueFont, LPCTSTR lpszLabel, LPCTSTR lpszValue, int left,
                   int top, int right, int bottom, int nLabelWidth, CRect& rcOut)
{
    rcOut.SetRectEmpty();
    const bool bLabel = lpszLabel && *lpszLabel;
    const bool bValue = lpszValue && *lpszValue;
    if (!bLabel && !bValue)
        return 0;
    CFont* pOldFont = nullptr;
    int nCount = 0;
    int x = left;
    if (bLabel) {
        pOldFont = pDC->SelectObject(pLabelFont);
        x = left + nLabelWidth;
        const CString strLabel(lpszLabel);
        DrawClipped(pDC, left, top, strLabel, CRect(left, top, right, bottom));
        nCount = strLabel.GetLength();
        if (!bValue) {
            const CSize size = pDC->GetTextExtent(strLabel);
            rcOut.SetRect(left, top, left + size.cx, top + size.cy);
        }
    }
    if (bValue) {
        CFont* pPrevious = pDC->SelectObject(pValueFont);
        if (!pOldFont)
            pOldFont = pPrevious;
        const WrappedTextResult r = DrawWrappedText(pDC, lpszValue, CRect(x, top, right, bottom), 0);
        nCount += r.nConsumed;
        const CRect rcValue(x, top, right, r.nBottom);
        if (rcOut.IsRectEmpty())
            rcOut = rcValue;
        else
            rcOut |= rcValue;
    }
    pDC->SelectObject(pOldFont);
    return nCount;
}

void DrawPrintFooter(CDC* pDC, int nPage, const CString& strSubject, const CRect& rect)
{
    // Only as much of the subject as the line shows: every page would lay
    // out all of a long one. The part taken doubles until it is wider than
    // the line, so the measuring costs about what the line holds.
    CString strFooter;
    const int nLength = strSubject.GetLength();
    for (int nShown = std::min(nLength, 64);; nShown = std::min(nLength, 2 * nShown)) {
        strFooter.Format(IDS_MSG_PRINT_FOOTER, nPage, strSubject.Left(nShown).c_str());
        if (nShown == nLength || pDC->GetTextExtent(strFooter).cx > rect.Width())
            break;
    }
    DrawClipped(pDC, rect.left, rect.top, strFooter, rect);
}

void DrawMessagePage(CDC* pDC, MessagePrintState& state, const CString& strTitle, const PrintedField* pFields,
                     int nFields, const CString& strBody, const CString& strSubject)
{
    if (!pDC->IsPrinting())
        return;
    const MessagePageGeometry g = GetMessagePageGeometry(pDC);
    pDC->SetBkMode(TRANSPARENT);

    CFont titleFont, labelFont, textFont;
    MakeFont(titleFont, -int(g.s * 1.25), FW_BOLD);
    MakeFont(labelFont, -g.s, FW_BOLD);
    MakeFont(textFont, -g.s, FW_NORMAL);

    CFont* pOldFont = pDC->SelectObject(&titleFont);
    DrawClipped(pDC, g.left, g.top, strTitle, CRect(g.left, g.top, g.right, g.bottom));
    pDC->PatBlt(g.left, g.top + int(g.s * 1.35), g.right - g.left, 2 * g.p, BLACKNESS);
    int y = g.top + int(g.s * 2.5);

    // The header block, from where the last page left it.
    bool bPrinted = false;
    if (state.nField < nFields) {
        // The labels' column is as wide as the widest label in the title's
        // (larger) font, with an eighth of an inch to spare.
        const int nLabelWidth = pDC->GetTextExtent(CString("Subject:")).cx + g.px / 8;
        pDC->SelectObject(&labelFont);
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        const int nLineHeight = std::max(1, int(tm.tmHeight));
        pDC->SelectObject(&titleFont);
        for (; state.nField < nFields; ++state.nField, state.nFieldOffset = 0) {
            const PrintedField& field = pFields[state.nField];
            const bool bLabel = state.nFieldOffset == 0 && field.pszLabel && *field.pszLabel;
            const int nValueLength = field.strValue.GetLength();
            if (!bLabel && state.nFieldOffset >= nValueLength)
                continue;
            // Not a line more on this page: the field starts the next one.
            if (y + nLineHeight > g.bottom)
                break;
            CRect rcField;
            const LPCTSTR pszValue = field.strValue.c_str() + std::min(state.nFieldOffset, nValueLength);
            int nDrawn = 0;
            if (bLabel) {
                nDrawn = DrawPrintField(pDC, &labelFont, &textFont, field.pszLabel, pszValue, g.left, y, g.right,
                                        g.bottom, nLabelWidth, rcField) -
                         int(std::strlen(field.pszLabel));
            } else {
                // The rest of a value cut at the end of the last page.
                nDrawn = DrawPrintField(pDC, &labelFont, &textFont, nullptr, pszValue, g.left + nLabelWidth, y, g.right,
                                        g.bottom, 0, rcField);
            }
            if (!rcField.IsRectEmpty())
                y = rcField.bottom;
            state.nFieldOffset += std::max(0, nDrawn);
            // A label alone is no progress while its value waits: a value
            // that fits on no page must not print its label page after page.
            bPrinted = bPrinted || nDrawn > 0 || state.nFieldOffset >= nValueLength;
            if (state.nFieldOffset < nValueLength)
                break;  // the page is full
        }
        if (state.nField >= nFields)
            y += int(g.s * 1.5);
    }

    // The body, once the header block is done.
    const int nRemaining = strBody.GetLength() - state.nPrintOffset;
    int n = 0;
    if (state.nField >= nFields && nRemaining > 0) {
        CRect rcBody;
        n = DrawPrintField(pDC, &labelFont, &textFont, nullptr, strBody.c_str() + state.nPrintOffset, g.left, y,
                           g.right, g.bottom, 0, rcBody);
    }
    const bool bHeaderLeft = state.nField < nFields;
    if (n > 0 && n < nRemaining) {
        state.bMorePages = 1;
        state.nPrintOffset += n;
    } else if ((bHeaderLeft || (n == 0 && nRemaining > 0)) && bPrinted) {
        // The header block filled the page: the rest follows on the next.
        state.bMorePages = 1;
    } else {
        // Everything is printed, or nothing more fits on a page.
        state.bMorePages = 0;
        state.nPrintOffset = 0;
        state.nField = 0;
        state.nFieldOffset = 0;
    }

    pDC->SelectObject(&textFont);
    const CRect rcFooter(g.left, g.bottom + g.s, g.right, g.bottom + 2 * g.s);
    pDC->PatBlt(g.left, rcFooter.top - 2 * g.p, g.right - g.left, g.p, BLACKNESS);
    DrawPrintFooter(pDC, state.nCurPage, strSubject, rcFooter);
    pDC->SelectObject(pOldFont);
}
