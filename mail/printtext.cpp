#include "mail/printtext.h"

#include "platform/draw/dc.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool IsBreak(char ch) { return ch == ' ' || ch == ',' || ch == '\n' || ch == '\t' || ch == '-'; }

// Width of a line with its tabs at the default stops; line feeds take no room.
int LineWidth(CDC* pDC, const std::string& line, int nTabStop)
{
    int x = 0;
    size_t nStart = 0;
    while (nStart <= line.size()) {
        size_t nEnd = line.find_first_of("\t\n", nStart);
        if (nEnd == std::string::npos)
            nEnd = line.size();
        if (nEnd > nStart)
            x += pDC->GetTextExtent(line.data() + nStart, int(nEnd - nStart)).cx;
        if (nEnd < line.size() && line[nEnd] == '\t')
            x = (x / nTabStop + 1) * nTabStop;
        nStart = nEnd + 1;
    }
    return x;
}

void DrawLine(CDC* pDC, const std::string& line, int x0, int y, int nTabStop)
{
    int x = x0;
    size_t nStart = 0;
    while (nStart <= line.size()) {
        size_t nEnd = line.find_first_of("\t\n", nStart);
        if (nEnd == std::string::npos)
            nEnd = line.size();
        if (nEnd > nStart) {
            pDC->TextOut(x, y, line.data() + nStart, int(nEnd - nStart));
            x += pDC->GetTextExtent(line.data() + nStart, int(nEnd - nStart)).cx;
        }
        if (nEnd < line.size() && line[nEnd] == '\t')
            x = x0 + ((x - x0) / nTabStop + 1) * nTabStop;
        nStart = nEnd + 1;
    }
}

}  // namespace

WrappedTextResult DrawWrappedText(CDC* pDC, LPCTSTR lpszText, const CRect& rect, int /*nAlign*/)
{
    WrappedTextResult result;
    if (!lpszText || !pDC)
        return result;
    // The text is read only as far as the rectangle takes it, never to its
    // end: a page of a long text costs what the page holds.
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const int nLineHeight = tm.tmHeight > 0 ? int(tm.tmHeight) : 1;
    const int nTabStop = tm.tmAveCharWidth > 0 ? 8 * int(tm.tmAveCharWidth) : 8;
    const int nWidth = rect.Width();

    const int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&rect);
    int y = rect.top;
    int nPos = 0;
    while (lpszText[nPos] != '\0' && y + nLineHeight <= rect.bottom) {
        std::string line;
        int nLineEnd = nPos;  // characters of the text taken by this line
        bool bLineDone = false;
        while (!bLineDone && lpszText[nLineEnd] != '\0') {
            // The next word: up to and including a break character, lone
            // carriage returns dropped; src holds where each of its
            // characters came from.
            std::string word;
            std::vector<int> src;
            int j = nLineEnd;
            bool bCrLf = false;
            // A word longer than the rectangle is wide in pixels cannot fit
            // whole: the rest of it is taken as the next word, so a text
            // without breaks is not measured again and again to its end.
            const size_t nLongest = size_t(std::max(nWidth, 1)) + 1;
            while (lpszText[j] != '\0' && word.size() < nLongest) {
                const char ch = lpszText[j];
                if (ch == '\r') {
                    if (lpszText[j + 1] == '\n') {
                        bCrLf = true;
                        break;
                    }
                    ++j;
                    continue;
                }
                word += ch;
                src.push_back(j);
                ++j;
                if (IsBreak(ch))
                    break;
            }
            if (word.empty()) {
                nLineEnd = bCrLf ? j + 2 : j;
                bLineDone = true;
                break;
            }
            if (LineWidth(pDC, line + word, nTabStop) <= nWidth) {
                line += word;
                nLineEnd = j;
                if (bCrLf) {
                    nLineEnd += 2;
                    bLineDone = true;
                }
                continue;
            }
            if (line.empty()) {
                // One word wider than the rectangle: the longest prefix that
                // fits, found by halving (at least one character, so the
                // text always moves on).
                size_t nFits = 1, nTooWide = word.size();
                while (nTooWide - nFits > 1) {
                    const size_t nMid = nFits + (nTooWide - nFits) / 2;
                    if (LineWidth(pDC, word.substr(0, nMid), nTabStop) > nWidth)
                        nTooWide = nMid;
                    else
                        nFits = nMid;
                }
                const size_t n = nFits;
                line = word.substr(0, n);
                nLineEnd = src[n - 1] + 1;
            }
            bLineDone = true;
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty())
            DrawLine(pDC, line, rect.left, y, nTabStop);
        y += nLineHeight;
        nPos = nLineEnd;
    }
    pDC->RestoreDC(nSaved);
    result.nConsumed = nPos;
    result.nBottom = y;
    return result;
}
