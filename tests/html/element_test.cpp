#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "htmltestdoc.h"

namespace {

// The element of the page whose tag text or run text is the given text.
Element* Find(const TestHtmlDocument& doc, const char* pszText)
{
    for (Element* e : doc.m_elements)
        if (e->GetText() == pszText)
            return e;
    return nullptr;
}

std::string Export(const std::string& page, int nMode)
{
    auto doc = ParsePage(page, 100000);
    std::string out;
    for (Element* e : doc->m_elements)
        e->WriteRtf(nMode, out);
    return out;
}

}  // namespace

TEST(HtmlStyleTest, RunningStyleOfEachTag)
{
    struct Case {
        const char* page;
        const char* run;
        DWORD style;
        int font;
    } cases[] = {
        {"<B>x</B>", "x", SW_BOLD, FONT_BASE},
        {"<STRONG><CITE>x", "x", SW_BOLD, FONT_BASE},
        {"<EM>x", "x", SW_ITALIC, FONT_BASE},
        {"<ADDRESS>x</ADDRESS>y", "x", SW_ITALIC, FONT_BASE},
        {"<ADDRESS>x</ADDRESS>y", "y", 0, FONT_BASE},
        {"<BLOCKQUOTE><I>x</BLOCKQUOTE>y", "y", 0, FONT_BASE},  // its end takes italic away
        {"<U>x", "x", SW_UNDERLINE, FONT_BASE},
        {"<A HREF=a>x</A>y", "x", SW_LINK, FONT_BASE},
        {"<A NAME=a>x", "x", 0, FONT_BASE},
        {"<CENTER>x", "x", SW_CENTER, FONT_BASE},
        {"<H3>x</H3>", "x", 0, FONT_H3},
        {"<H6 align=center>x", "x", SW_HEADINGALIGN | SW_CENTER, FONT_H6},
        {"<TT>x</TT>y", "x", 0, FONT_FIXED},
        {"<TT>x</TT>y", "y", 0, FONT_BASE},
        // A run inside TT inside B draws in the fixed font made bold.
        {"<B><TT>x", "x", SW_BOLD, FONT_FIXED},
        {"<CODE><KBD><SAMP><VAR>x", "x", 0, FONT_BASE},
        // Preformatted lines are broken at the margin only when asked.
        {"<PRE>x</PRE>", "x", SW_PRE, FONT_FIXED},
        {"<PRE wrap>x</PRE>", "x", SW_PRE | SW_KEEPBLANKS, FONT_FIXED},
        {"<PRE wrap>a</PRE><XMP>x</XMP>", "x", SW_PRE, FONT_FIXED},
        // Both preformatting bits end with the block.
        {"<PRE wrap>x</PRE>y", "y", 0, FONT_BASE},
        {"<FONT SIZE=-1>x", "x", SW_FONTSIZE | SW_SIZERELATIVE | (0x7Fu << 16), FONT_BASE},
        {"<FONT SIZE=4>x</FONT>y", "y", 4u << 16, FONT_BASE},
        {"<TABLE><TR><TH>x", "x", SW_HIDDEN | SW_BOLD, FONT_BASE},
        {"<B><TABLE><TR><TD align=right>x</TABLE>y", "y", SW_BOLD, FONT_BASE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " / " + c.run);
        auto doc = ParsePage(c.page, 3);
        Element* e = Find(*doc, c.run);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_dwStyle, c.style) << std::hex << e->m_dwStyle;
        EXPECT_EQ(doc->FontIndex(e->m_pFont), c.font);
    }
}

// Nothing nests: the first end of a kind ends it, even inside another.
TEST(HtmlStyleTest, EndTagsDoNotNest)
{
    auto doc = ParsePage("<B>a<B>b</B>c</B>d", 1);
    EXPECT_EQ(Find(*doc, "b")->m_dwStyle, SW_BOLD);
    EXPECT_EQ(Find(*doc, "c")->m_dwStyle, 0u);
    // A heading without align ends the centring of the one before.
    auto doc2 = ParsePage("<H1 align=center>a<H2>b", 1);
    EXPECT_EQ(Find(*doc2, "b")->m_dwStyle, 0u);
    auto doc3 = ParsePage("<P align=center>a<P>b", 1);
    EXPECT_EQ(Find(*doc3, "a")->m_dwStyle, SW_PARAALIGN | SW_CENTER);
    EXPECT_EQ(Find(*doc3, "b")->m_dwStyle, 0u);
}

TEST(HtmlStyleTest, MakeLogFontSizeSteps)
{
    TestHtmlDocument fonts;
    struct Case {
        const char* tag;
        LONG grow;  // change of the base font's height
    } cases[] = {
        {"<FONT size=+2>", -6},  // 3 + 2 = step 5
        {"<FONT size=9>", -30},  // clamped to 7
        {"<FONT size=0>", 0},       {"<FONT>", 0},          {"<FONT size=1>", 4},  {"<FONT size=2>", 2},
        {"<FONT size=4>", -2},      {"<FONT size=6>", -12}, {"<FONT size=-5>", 4},  // clamped to 1
        {"<FONT size=+1000>", -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto doc = ParsePage(std::string(c.tag) + "x", 1000);
        Element* e = Find(*doc, "x");
        ASSERT_NE(e, nullptr);
        LOGFONT lf;
        e->MakeLogFont(lf);
        EXPECT_EQ(lf.lfHeight, -16 + c.grow);
    }
    auto doc = ParsePage("<A href=x><B><I><U>x", 1000);
    LOGFONT lf;
    Find(*doc, "x")->MakeLogFont(lf);
    EXPECT_EQ(lf.lfWeight, 800);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
    Element strike;
    strike.m_pFont = fonts.m_fonts.Get(FONT_FIXED);
    strike.m_dwStyle = SW_STRIKEOUT | SW_FONTSIZE | SW_SIZERELATIVE | (2u << 16) | (5u << 24);
    strike.MakeLogFont(lf);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfHeight, -13 - 30);  // base 5 + 2 is step 7
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
}

TEST(HtmlElementTest, DumpFormat)
{
    std::string out;
    Element e;
    e.Dump(out);
    EXPECT_EQ(out, "===========================\nclass Element_base class\n");
    out.clear();
    const char* p = "<blink on>";
    e.ParseAttributes(p);
    e.Dump(out);
    EXPECT_EQ(out, "===========================\nclass Element_base class\npText = blink on\n");
    // Box elements write nothing.
    out.clear();
    Element_TEXT run("text", 4, 1);
    run.Dump(out);
    EXPECT_EQ(out, "");
}

TEST(HtmlElementTest, PlainSourceAndRichExport)
{
    const std::string page = "<H2>T</H2><P>a <B>b</B> <I>c</I> <U>d</U> <A href=x>e</A><BR>f<IMG src=p.gif>";
    EXPECT_EQ(Export(page, RTF_PLAIN), "T\r\n\r\na b\r\n c\r\n d\r\n e\r\n\r\nf[embedded image p.gif]\r\n");
    EXPECT_EQ(Export(page, RTF_SOURCE), "H2TPa Bb Ic Ud A href=xeBRfIMG src=p.gifP");
    EXPECT_EQ(Export(page, RTF_RICH),
              "{\\par\\b\\f4\\fs48 T\\par\\fs24}{\\par}a {\\b b} {\\i c} {\\ul d} {\\i\\f4\\fs24\\ul e}{\\par}f"
              "[embedded image p.gif]{\\par}");
    // Rich text escapes its own syntax and writes high bytes as hex.
    EXPECT_EQ(Export("a\\b{c}d&eacute;<IMG src=\"{x}.gif\">", RTF_RICH),
              "a\\\\b\\{c\\}d\\'e9[embedded image \\{x\\}.gif]{\\par}");
    EXPECT_EQ(Export("<OL><LI>x</OL>", RTF_PLAIN), "\r\n\r\n x\r\n");
    // A heading that starts with a digit does not run into the size.
    EXPECT_EQ(Export("<H1>1999</H1>", RTF_RICH), "{\\par\\b\\f4\\fs52 1999\\par\\fs24}{\\par}");
}

TEST(HtmlElementTest, TextRunConstruction)
{
    Element_TEXT run("   a   b   ", 11, 1);
    EXPECT_EQ(run.GetText(), " a b ");
    EXPECT_TRUE(run.GetFlags() & EF_TEXT);
    EXPECT_TRUE(run.IsBox());
    Element_TEXT kept("   a   b   ", 11, 0);
    EXPECT_EQ(kept.GetText(), "   a   b   ");
}

// Elements share blocks of memory: each keeps its contents until it is
// itself freed, whatever order the others go in and whichever thread made or
// frees it (a block given back early shows as a use after free, one never
// given back as a leak).
TEST(HtmlElementTest, EachElementLivesUntilItIsFreed)
{
    auto Text = [](int i) { return "run " + std::to_string(i) + (i % 3 ? " with a longer tail" : ""); };
    auto Make = [&](int i) -> Element* {
        const std::string text = Text(i);
        if (i % 2)
            return new Element_TEXT(text.data(), int(text.size()), 0);
        auto* pTag = new Element_B;
        const std::string tag = "<B " + text + ">";
        const char* p = tag.c_str();
        pTag->ParseAttributes(p);
        return pTag;
    };
    auto Expected = [&](int i) { return i % 2 ? Text(i) : "B " + Text(i); };
    constexpr int kCount = 30000;
    std::vector<Element*> elements(kCount);
    for (int i = 0; i < kCount / 2; ++i)
        elements[size_t(i)] = Make(i);
    // The second half is made on a thread that ends before they are used.
    std::thread([&] {
        for (int i = kCount / 2; i < kCount; ++i)
            elements[size_t(i)] = Make(i);
    }).join();
    // Every seventh goes, in a scattered order, and new ones are made between.
    std::vector<Element*> later;
    for (int k = 0; k < kCount; k += 7) {
        const size_t i = size_t(k * 7919 % kCount);
        delete elements[i];
        elements[i] = nullptr;
        later.push_back(Make(k));
    }
    for (int i = 0; i < kCount; ++i)
        if (elements[size_t(i)]) {
            ASSERT_EQ(elements[size_t(i)]->GetText().str(), Expected(i)) << i;
        }
    for (size_t k = 0; k < later.size(); ++k)
        ASSERT_EQ(later[k]->GetText().str(), Expected(int(k) * 7)) << k;
    // The rest are freed on another thread.
    std::thread([&] {
        for (Element* p : elements)
            delete p;
        for (Element* p : later)
            delete p;
    }).join();
}

TEST(HtmlImageTest, SameSourceSharesOneImage)
{
    auto doc = ParsePage("<IMG src=a.gif><IMG SRC=b.gif><IMG src=a.gif><FIG src=a.gif><IMAGE src=A.gif>", 2);
    ASSERT_EQ(doc->m_images.size(), 3u);
    EXPECT_EQ(doc->m_images[0]->m_strSource, "a.gif");
    EXPECT_EQ(doc->m_images[1]->m_strSource, "b.gif");
    EXPECT_EQ(doc->m_images[2]->m_strSource, "A.gif");  // compared exactly
    Element_IMG* first = doc->m_images[0];
    Element_IMG* second = first->GetNextShared();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->GetNextShared(), nullptr);
    EXPECT_EQ(second->GetNextShared()->GetNextShared(), nullptr);
    EXPECT_TRUE(second->GetFlags() & EF_SHARESIMAGE);
    EXPECT_FALSE(first->GetFlags() & EF_SHARESIMAGE);
}

TEST(HtmlImageTest, AttributesOfAnImage)
{
    auto doc = ParsePage("<IMG altsrc=b.gif src=a.gif width=10 height=0 border=2 align=RIGHT ismap alt=x>"
                         "<IMG width=5 height=6 align=center><IMG align=texttop hspace=7>",
                         1000);
    ASSERT_EQ(doc->m_images.size(), 2u);
    Element_IMG* a = doc->m_images[0];
    EXPECT_EQ(a->m_strSource, "b.gif");
    EXPECT_FALSE(a->HasSize());
    EXPECT_EQ(a->m_nBorder, 2);
    EXPECT_EQ(a->m_nAlign, 1);
    EXPECT_EQ(a->m_nHSpace, 3);
    EXPECT_TRUE(a->GetFlags() & EF_ISMAP);
    Element_IMG* b = doc->m_images[1];
    EXPECT_EQ(b->m_strSource, "missing");
    EXPECT_TRUE(b->GetFlags() & EF_HASSIZE);
    EXPECT_EQ(b->m_nWidth, 5);
    EXPECT_EQ(b->m_dwStyle & SW_CENTER, SW_CENTER);
    Element_IMG* c = b->GetNextShared();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_nAlign, 2);
    EXPECT_EQ(c->m_nHSpace, 7);
    EXPECT_EQ(c->m_nVSpace, 0);
}

TEST(HtmlSinkTest, ImageFilePage)
{
    TestHtmlDocument doc;
    CImageFileParser parser(&doc, "http://h/a\"b c.gif\"><script>x");
    ASSERT_EQ(doc.m_images.size(), 1u);
    // The address stays one address: nothing in it ends the attribute.
    EXPECT_EQ(doc.m_images[0]->m_strSource, "http://h/a%22b%20c.gif%22%3E%3Cscript%3Ex");
    EXPECT_EQ(doc.m_nBegins, 1);
    EXPECT_EQ(doc.m_nCompletes, 1);
    std::string types;
    for (Element* e : doc.m_elements)
        types += std::string(g_aszTagNames[e->GetType()]) + " ";
    EXPECT_EQ(types, "HTML HEAD TITLE END END BODY IMG P END END P ");
}

TEST(HtmlSinkTest, PlainTextPage)
{
    // A file's first empty line is a line of the file.
    const std::string text = "\r\na &amp; <b>\r\n\tx\r\n\r\nlast";
    for (size_t block : {size_t(1), size_t(2), size_t(5), size_t(1000)}) {
        SCOPED_TRACE(block);
        TestHtmlDocument doc;
        CTextParser parser(&doc);
        testfeed::FeedInBlocks(parser, reinterpret_cast<const uint8_t*>(text.data()), text.size(), block);
        std::string out;
        for (Element* e : doc.m_elements)
            out += std::string(g_aszTagNames[e->GetType()]) +
                   (e->GetType() == TAG_TEXT ? "[" + e->GetText().str() + "]" : "") + " ";
        EXPECT_EQ(out, "HTML HEAD TITLE END END BODY PRE BR TEXT[a & <b>] BR TEXT[        x] BR BR "
                       "TEXT[last] END END END P ");
    }
}

TEST(HtmlSinkTest, GeneratedTextLongerThanTheBuffer)
{
    TestHtmlDocument doc;
    CHtmlParser parser(&doc);
    parser.Begin();
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "<P>line " + std::to_string(i) + "\n";
    parser.ProcessString(text.c_str());
    parser.End();
    EXPECT_EQ(doc.m_elements.GetCount(), 2 * 5000 + 1);
    EXPECT_EQ(doc.m_strSource, text);
}

TEST(HtmlSinkTest, EndClosesOpenTablesAndComments)
{
    auto doc = ParsePage("<TABLE><TR><TD><TABLE><TR><TD>x<!-- open", 4);
    std::string types;
    for (Element* e : *&doc->m_elements)
        types += std::string(g_aszTagNames[e->GetType()]) + " ";
    // Each table's cell and row are closed before its end.
    EXPECT_EQ(types, "END TABLE END TR TD TABLE END TR TD TEXT END END END ENDTABLE END END END ENDTABLE P ");
    auto* inner = static_cast<Element_ENDTABLE*>(doc->m_elements.GetAt(13));
    auto* outer = static_cast<Element_ENDTABLE*>(doc->m_elements.GetAt(17));
    EXPECT_EQ(inner->m_pTable, doc->m_elements.GetAt(5));
    EXPECT_EQ(outer->m_pTable, doc->m_elements.GetAt(1));
    EXPECT_EQ(static_cast<Element_END*>(doc->m_elements.GetAt(11))->m_pTable, inner->m_pTable);
    EXPECT_EQ(static_cast<Element_END*>(doc->m_elements.GetAt(15))->m_pTable, outer->m_pTable);
    // An unfinished tag or script at the end does not swallow the end tags.
    for (const char* page : {"<TABLE><TR><TD>x<A href=\"y", "<TABLE><SCRIPT>x", "<TABLE><TEXTAREA>x"}) {
        auto d = ParsePage(page, 3);
        EXPECT_EQ(d->m_nCompletes, 1) << page;
        EXPECT_EQ(d->m_elements.GetAt(d->m_elements.GetCount() - 1)->GetType(), TAG_P) << page;
    }
}

TEST(HtmlSinkTest, MacroPageAndFormControls)
{
    auto doc = ParsePage("<VELNARO x><INPUT name=a><SELECT><TEXTAREA>t</TEXTAREA>", 2);
    EXPECT_TRUE(doc->m_bMacro);
    EXPECT_EQ(doc->m_controls.size(), 3u);
    auto doc2 = ParsePage("<BODY background=\"x y.gif\">", 2);
    ASSERT_EQ(doc2->m_images.size(), 1u);
    EXPECT_EQ(doc2->m_images[0]->m_strSource, "x%20y.gif");
    EXPECT_TRUE(doc2->m_images[0]->GetFlags() & EF_BACKGROUND);
    EXPECT_EQ(doc2->m_background.GetCount(), 1);
}
