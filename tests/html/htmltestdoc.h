// A page for the sink to fill, and a dump of what it holds: each element's
// own dump, with the text, style and font of text runs and the type an end
// element closes, which the dump alone does not show.
#pragma once
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "html/elements.h"
#include "html/htmlpage.h"
#include "html/htmlparser.h"
#include "platform/draw/dc.h"
#include "support/feed.h"

// Stands in for the page during a parse: the callbacks only count or store what they are given, so
// a test can read it afterwards. The font table points into this object's own font array, and
// elements keep those pointers, so the document must outlive any layout or drawing of its
// elements.
class TestHtmlDocument : public IHtmlDocument {
public:
    TestHtmlDocument()
    {
        // Heights as the style settings give them: headings large, fixed
        // and base fonts small.
        static const int kHeights[kFontTableSize] = {-32, -24, -19, -16, -13, -11, -16, -16, -13};
        for (int i = 0; i < kFontTableSize; ++i) {
            LOGFONT lf;
            lf.lfHeight = kHeights[i];
            // Entries below FONT_BASE are bold, the rest normal weight.
            lf.lfWeight = i < FONT_BASE ? 700 : 400;
            std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s",
                          i == FONT_FIXED ? "Courier New" : "Times New Roman");
            m_realFonts[i].CreateFontIndirect(&lf);
            m_fonts.m_pFonts[i] = &m_realFonts[i];
        }
    }
    CElementList& GetElementList() override { return m_elements; }
    const CHtmlFontTable& GetFontTable() override { return m_fonts; }
    void OnParseBegin() override { ++m_nBegins; }
    void OnParseComplete() override { ++m_nCompletes; }
    void AppendSourceText(const char* p, int n) override { m_strSource.append(p, size_t(n)); }
    // Each call overwrites the count, so only the last one remains.
    void Process(int n, BOOL) override { m_nLastCount = n; }
    void SetResponseHeader(CHeader*) override { ++m_nHeaders; }
    std::string GetResponseContentType() const override { return m_strContentType; }
    BOOL IsRatingExempt() const override { return m_bExempt; }
    const URL& GetURL() const override
    {
        // Rebuilt on every call, so a changed m_strAddress takes effect at the next one. The
        // returned reference is to the same member each time, and a later call changes what it
        // shows.
        m_url = URL(m_strAddress.c_str(), GetEmptyURL());
        return m_url;
    }
    void RefusePage() override { ++m_nRefusals; }
    void MarkMacroPage() override { m_bMacro = TRUE; }
    void AddImage(Element_IMG* p) override { m_images.push_back(p); }
    void AddFormControl(Element* p) override { m_controls.push_back(p); }
    // Kept out of m_elements, so Dump does not list backgrounds.
    void AdoptBackground(Element_IMG* p) override { m_background.Add(p); }

    // Which of the nine fonts a pointer is; -1 for none.
    int FontIndex(const CFont* p) const
    {
        // Compares addresses, not font attributes. The constructor fills every slot, so a null
        // pointer also gives -1.
        for (int i = 0; i < kFontTableSize; ++i)
            if (m_fonts.m_pFonts[i] == p)
                return i;
        return -1;
    }

    // Holds font indices rather than addresses, so dumps of two documents parsed from the same
    // page can be compared as strings.
    std::string Dump() const
    {
        std::string out;
        for (Element* e : m_elements) {
            e->Dump(out);
            char sz[96];
            if (e->GetType() == TAG_TEXT) {
                out += "text = [" + e->GetText().str() + "]\n";
            } else if (e->GetType() == TAG_END) {
                out += "ends ";
                out += g_aszTagNames[static_cast<Element_END*>(e)->m_nEndedType];
                out += '\n';
            } else if (e->IsBox()) {
                out += "box ";
                out += g_aszTagNames[e->GetType()];
                out += '\n';
            }
            if (e->GetType() == TAG_TITLE)
                out += "title = [" + static_cast<Element_TITLE*>(e)->m_strTitle.str() + "]\n";
            // Chosen by flag, not by type: the cast relies on EF_IMAGE being set only on
            // Element_IMG objects.
            if (e->GetFlags() & EF_IMAGE)
                out += "src = [" + static_cast<Element_IMG*>(e)->m_strSource.str() + "]\n";
            if (auto* c = dynamic_cast<CContentElement*>(e))
                out += "content = [" + c->m_strContent.str() + "]\n";
            // With font -1 the line is 23 characters, well within the buffer.
            std::snprintf(sz, sizeof sz, "style %08x font %d\n", unsigned(e->m_dwStyle), FontIndex(e->m_pFont));
            out += sz;
        }
        return out;
    }

    CElementList m_elements;
    CElementList m_background;
    CHtmlFontTable m_fonts;
    CFont m_realFonts[kFontTableSize];
    std::vector<Element_IMG*> m_images;
    std::vector<Element*> m_controls;
    std::string m_strSource;
    std::string m_strAddress = "http://unknown.com/";
    std::string m_strContentType;
    mutable URL m_url;
    int m_nBegins = 0, m_nCompletes = 0, m_nLastCount = 0, m_nHeaders = 0, m_nRefusals = 0;
    BOOL m_bExempt = FALSE;
    BOOL m_bMacro = FALSE;
};

// Parses a page fed in blocks of the given size (0: random sizes 1..300
// from a fixed seed) and returns the document.
inline std::unique_ptr<TestHtmlDocument> ParsePage(const std::string& page, size_t nBlock, unsigned nSeed = 1,
                                                   const std::string& contentType = {})
{
    // On the heap, so the parser's pointer to it stays valid when ownership passes to the caller.
    auto doc = std::make_unique<TestHtmlDocument>();
    // Set before the parser exists, so it is in place whenever the parser asks for it.
    doc->m_strContentType = contentType;
    CHtmlParser parser(doc.get());
    const auto* data = reinterpret_cast<const uint8_t*>(page.data());
    if (nBlock) {
        testfeed::FeedInBlocks(parser, data, page.size(), nBlock);
    } else {
        std::mt19937 rng(nSeed);
        // The remainder is 0 to 299, so a block is 1 to 300 bytes and never empty. The generator
        // is captured by reference so that its sequence advances between blocks; the same seed
        // repeats the same splits.
        testfeed::FeedInBlocks(parser, data, page.size(), [&rng] { return 1 + int(rng() % 300); });
    }
    return doc;
}
