// The body of the HTML fuzz target, also run over the golden pages as a
// test: the page is parsed whole and in small blocks, which must give the
// same elements, and every element is exported in the three modes.
#pragma once
#include <cstdlib>
#include <string>

#include "htmltestdoc.h"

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
