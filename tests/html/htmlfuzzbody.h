// The body of the HTML fuzz target, also run over the golden pages as a
// test: the page is parsed whole and in small blocks, which must give the
// same elements, every element is exported in the three modes, and the page
// is laid out and painted at a width the input chooses.
#pragma once
#include <QImage>
#include <cstdlib>
#include <string>

#include "html/layoutpass.h"
#include "htmltestdoc.h"
#include "platform/draw/dc_p.h"

namespace fuzz {

inline void FuzzHtml(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return;
    const std::string page(reinterpret_cast<const char*>(data), size);
    auto whole = ParsePage(page, 1 << 20);
    const size_t nBlock = 1 + (size ? data[size - 1] % 13 : 0);
    auto split = ParsePage(page, nBlock);
    if (whole->Dump() != split->Dump())
        std::abort();
    std::string out;
    for (Element* e : whole->m_elements)
        for (int nMode = RTF_PLAIN; nMode <= RTF_RICH; ++nMode)
            e->WriteRtf(nMode, out);

    // Laid out and painted into a small picture, then narrower.
    {
        QImage canvas(160, 120, QImage::Format_RGB32);
        CDC dc;
        if (!AttachDevice(dc, &canvas))
            std::abort();
        const LONG nWidth = 20 + LONG(size ? data[0] : 0) * 4;
        for (LONG w : {nWidth, nWidth / 3}) {
            CPageLayout layout;
            layout.Reset(&dc, w, 0, 0xFF0000, 0xFF0000, 0xFF00FF);
            const int nCount = whole->m_elements.GetCount();
            layout.Run(&dc, whole->m_elements, 0, nCount, CRect(0, 0, 160, 120), TRUE, 0, 0, nullptr);
            if (layout.m_nLaidOut > nCount)
                std::abort();
            for (Element* e : whole->m_elements)
                if (e->NeedsDraw(0, 0, &dc))
                    e->Draw(&dc, 0, 0, CRect(0, 0, 160, 120));
        }
        dc.Detach();
    }

    TestHtmlDocument text;
    CTextParser textParser(&text);
    testfeed::FeedInBlocks(textParser, data, size, nBlock);

    const std::string address(page.c_str());  // up to the first zero byte
    TestHtmlDocument image;
    CImageFileParser imageParser(&image, address.c_str());
    if (image.m_images.size() != 1)
        std::abort();
}

}  // namespace fuzz
