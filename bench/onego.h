// A page in one go, the yardstick of the browser window's work: tokenized
// from memory into a document no window shows, laid out at 800 pixels and ten
// screens spread over it painted, as the view's paint does (every element
// asked whether it shows). Shared by the HTML and page-load benchmarks.
#pragma once
#include "html/elements.h"
#include "html/htmlpage.h"
#include "html/htmlparser.h"
#include "html/layoutpass.h"
#include "platform/draw/dc.h"
#include "platform/draw/dc_p.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <string>

class COneGoDocument : public IHtmlDocument {
public:
    CElementList& GetElementList() override { return m_elements; }
    const CHtmlFontTable& GetFontTable() override { return m_fonts; }
    void SetResponseHeader(CHeader*) override {}
    void AdoptBackground(Element_IMG* p) override { m_extra.Add(p); }

    CElementList m_elements;
    CElementList m_extra;
    CHtmlFontTable m_fonts;
};

// Feeds the page as a retrieval feeds the sink: as much as the buffer takes,
// or segments of at most nSegment bytes.
inline void ParseOneGo(COneGoDocument& doc, const std::string& page, int nSegment = 0)
{
    CHtmlParser parser(&doc);
    parser.Begin();
    size_t pos = 0;
    while (pos < page.size()) {
        size_t n = std::min(size_t(parser.GetBufferSpace()), page.size() - pos);
        if (nSegment)
            n = std::min(n, size_t(nSegment));
        std::memcpy(parser.GetBuffer(), page.data() + pos, n);
        parser.Process(int(n));
        pos += n;
    }
    parser.End();
}

// Where every element was put (its origin and line boxes), folded into a
// number: a change that must not move anything keeps it.
inline std::string PlacementHash(CElementList& elements)
{
    unsigned int h = 2166136261u;
    const auto add = [&](long long n) {
        for (int i = 0; i < 8; ++i, n >>= 8)
            h = (h ^ unsigned(n & 0xFF)) * 16777619u;
    };
    for (Element* e : elements) {
        if (!(e->GetFlags() & EF_BOX))
            continue;
        const auto* pBox = static_cast<const BoxElement*>(e);
        add(pBox->m_nOriginY);
        for (const CLineBox* b = pBox->m_pLineBoxes; b; b = b->m_pNext)
            for (long long n : {(long long)b->m_nLeft, (long long)b->m_nTop, (long long)b->m_nRight,
                                (long long)b->m_nBottom, (long long)b->m_nTextStart, (long long)b->m_nTextLength})
                add(n);
    }
    return "placement " + std::to_string(h);
}

// Lays the parsed page out and paints the ten screens; the page's height.
inline LONG LayOutAndPaintOneGo(COneGoDocument& doc)
{
    QImage canvas(800, 600, QImage::Format_RGB32);
    CDC dc;
    AttachDevice(dc, &canvas);
    CPageLayout layout;
    layout.Reset(&dc, 800, 0, 0xFF0000, 0xFF0000, 0xFF00FF);
    const CRect rcClip(0, 0, 800, 600);
    layout.Run(&dc, doc.m_elements, 0, doc.m_elements.GetCount(), rcClip, TRUE, 0, 0, nullptr);
    const LONG nHeight = layout.GetTotalHeight();
    for (int screen = 0; screen < 10; ++screen) {
        const int y = int(nHeight / 10 * screen);
        for (Element* e : doc.m_elements)
            if (!(e->m_dwStyle & SW_HIDDEN) && e->NeedsDraw(0, y, &dc))
                e->Draw(&dc, 0, y, rcClip);
    }
    dc.Detach();
    return nHeight;
}
