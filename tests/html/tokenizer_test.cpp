#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/decodetext.h"
#include "htmlfuzzbody.h"
#include "htmltestdoc.h"
#include "support/paths.h"

namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::filesystem::path GoldenDir() { return std::filesystem::path(testpaths::SourceDir()) / "tests/html/golden"; }

std::string DumpOf(const std::string& page, size_t nBlock = 100000, unsigned nSeed = 1)
{
    return ParsePage(page, nBlock, nSeed)->Dump();
}

// The texts of the text runs, joined by '|'.
std::string Texts(const std::string& page)
{
    auto doc = ParsePage(page, 100000);
    std::string out;
    for (Element* e : doc->m_elements)
        if (e->GetType() == TAG_TEXT)
            out += (out.empty() ? "" : "|") + e->GetText().str();
    return out;
}

// The types of the elements, with the ended type of END elements.
std::string Types(const TestHtmlDocument& doc)
{
    std::string out;
    for (Element* e : doc.m_elements) {
        if (!out.empty())
            out += ' ';
        if (e->GetType() == TAG_END)
            out += std::string("/") + g_aszTagNames[static_cast<Element_END*>(e)->m_nEndedType];
        else
            out += g_aszTagNames[e->GetType()];
    }
    return out;
}

}  // namespace

// Each page, fed whole, byte by byte, in 7-byte blocks and in random blocks,
// gives the same elements, and those match the reviewed dump beside it.
// VELNARO_UPDATE_GOLDEN=1 rewrites the dumps (review them before keeping).
TEST(HtmlGoldenTest, DumpsAreTheSameForEveryBlockSize)
{
    const bool bUpdate = std::getenv("VELNARO_UPDATE_GOLDEN") != nullptr;
    int nPages = 0;
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(GoldenDir()))
        if (entry.path().extension() == ".html")
            pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    for (const auto& path : pages) {
        SCOPED_TRACE(path.filename().string());
        const std::string page = ReadFile(path);
        fuzz::FuzzHtml(reinterpret_cast<const uint8_t*>(page.data()), page.size());
        const std::string whole = DumpOf(page);
        EXPECT_EQ(DumpOf(page, 1), whole);
        EXPECT_EQ(DumpOf(page, 7), whole);
        for (unsigned seed = 1; seed <= 3; ++seed)
            EXPECT_EQ(DumpOf(page, 0, seed), whole) << "seed " << seed;
        auto golden = path;
        golden.replace_extension(".dump");
        if (bUpdate)
            std::ofstream(golden, std::ios::binary) << whole;
        else
            EXPECT_EQ(whole, ReadFile(golden));
        ++nPages;
    }
    EXPECT_GE(nPages, 15);
}

TEST(HtmlTokenizerTest, TextRunsAndBlanks)
{
    struct Case {
        const char* page;
        const char* texts;
    } cases[] = {
        // A '<' followed by a blank is text: one run.
        {"a < b", "a < b"},
        {"<B>bold</B> word", "bold| word"},
        // Blanks after a block tag go; one blank between inline pieces stays.
        {"<P>   x <I>y</I>  z", "x |y| z"},
        {"<H1>h</H1>   after", "h|after"},
        {"x\r\n\t y", "x y"},
        // Runs of blanks inside a text collapse to one.
        {"a    b\n\nc", "a b c"},
        {"a &amp;&lt;&copy;", "a &<\xA9"},
        {"&ampxyz &AMP; &#65;", "&xyz &AMP; A"},
        {"&#x41;", "x41;"},
        // Above 255: the Windows-1252 form, else '?', never a control byte.
        {"&#8212;&#8364;&#9731;&#99999999999;&#-3;", "\x97\x80???"},
        {"&#0;z", "z"},
        {"a&nbsp;b", "a b"},
        {"&lt;b&gt; &quot;", "<b> \""},
        {"caf&eacute; &AElig;&yacute;", "caf\xE9 \xC6\xFD"},
        // Signs of the code page, and a '?' for those it lacks; the newer
        // names only with their ';', so a link's query keeps its words.
        {"a&middot;b &hellip;&rsquo;&euro; &rarr; &times;", "a\xB7"
                                                            "b \x85\x92\x80 ? \xD7"},
        {"?a=1&times=2&sect=3&not", "?a=1&times=2&sect=3&not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Texts(c.page), c.texts);
    }
}

TEST(HtmlTokenizerTest, NonBreakingSpaceIsKeptForBreaking)
{
    auto doc = ParsePage("a&nbsp;b c", 1000);
    auto* run = static_cast<Element_TEXT*>(doc->m_elements.GetAt(0));
    EXPECT_EQ(run->GetText(), "a b c");
    EXPECT_EQ(run->GetBreakText(), "a\x1F"
                                   "b c");
}

// A run is shown as collapsing and decoding make it wherever in the run the
// blank, reference or non-breaking space stands, the plain runs taken as
// they are included.
TEST(HtmlTokenizerTest, RunsAreDecodedWhereverTheirStopStands)
{
    for (const char* stop : {" ", "  ", "\t", " \n", "&amp;", "&nbsp;", "\x1F", "&"})
        for (int k = 0; k <= 40; ++k) {
            const std::string text = std::string(size_t(k), 'x') + stop + std::string(size_t(40 - k), '\xE9');
            std::string shown = DecodeText(text.data(), int(text.size()), DECODE_COLLAPSE).str();
            const std::string breaking = shown;
            std::replace(shown.begin(), shown.end(), kNonBreakingSpace, ' ');
            const Element_TEXT run(text.data(), int(text.size()), DECODE_COLLAPSE);
            EXPECT_EQ(run.GetText().str(), shown) << stop << " at " << k;
            EXPECT_EQ(run.GetBreakText().str(), breaking == shown ? "" : breaking) << stop << " at " << k;
            EXPECT_EQ(IsPlainCollapsedText(text.data(), int(text.size())), std::string(stop) == " ")
                << stop << " at " << k;
        }
}

TEST(HtmlTokenizerTest, CommentsScriptAndPre)
{
    EXPECT_EQ(Types(*ParsePage("a<!-- <b>x</b> -->b", 3)), "TEXT TEXT P");
    EXPECT_EQ(Texts("a<!-- > -->b"), "a| -->b");
    // Inside SCRIPT nothing but its end tag is a tag.
    EXPECT_EQ(Types(*ParsePage("<SCRIPT>if (a<b) x='<p>';</SCRIPT>z", 5)), "SCRIPT /SCRIPT TEXT P");
    // PRE: a tab after one character becomes 7 blanks; CR LF is one break.
    auto doc = ParsePage("<PRE>a\tb\r\nc</PRE>", 2);
    EXPECT_EQ(Types(*doc), "PRE TEXT BR TEXT /PRE P");
    EXPECT_EQ(doc->m_elements.GetAt(1)->GetText(), "a       b");
    // After XMP ends, text collapses again.
    EXPECT_EQ(Texts("<XMP>a  b</XMP>c   d"), "a  b|c d");
    // Data that ends inside a comment loses it; End still adds <P>.
    EXPECT_EQ(Types(*ParsePage("x<!-- never ends <b>", 4)), "TEXT P");
}

// A style sheet's rules and a processing instruction are no page text, fed
// whole or in any blocks; a tag merely starting with STYLE is still unknown.
TEST(HtmlTokenizerTest, StyleSheetsAndProcessingInstructionsAreNoText)
{
    struct Case {
        const char* page;
        const char* texts;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><head><style type=\"text/css\">body { color: red }\n"
         "a > b::before { content: '<p>' }</style></head><body>text</body>",
         "text"},
        {"a<STYLE>p {}</STYLE >b", "a|b"},
        {"<style><!-- a {} --></style>c", "c"},
        {"<style>a{}<b>x</b></style>d", "d"},
        {"<styles>kept</styles>", "kept"},
        {"<?php echo 1; ?>e", "e"},
        {"f<style>never ends", "f"},
    };
    for (const Case& c : cases)
        for (size_t nBlock : {size_t(1), size_t(3), size_t(100000)}) {
            SCOPED_TRACE(std::string(c.page) + " in blocks of " + std::to_string(nBlock));
            auto doc = ParsePage(c.page, nBlock);
            std::string texts;
            for (Element* e : doc->m_elements)
                if (e->GetType() == TAG_TEXT)
                    texts += (texts.empty() ? "" : "|") + e->GetText().str();
            EXPECT_EQ(texts, c.texts);
        }
}

TEST(HtmlTokenizerTest, WaitsForTheRestOfATag)
{
    auto doc = std::make_unique<TestHtmlDocument>();
    // Declared by the reply: nothing waits for a declaration in the page.
    doc->m_strContentType = "text/html; charset=iso-8859-1";
    CHtmlParser parser(doc.get());
    parser.Begin();
    auto feed = [&](const char* psz) {
        std::memcpy(parser.GetBuffer(), psz, std::strlen(psz));
        parser.Process(int(std::strlen(psz)));
    };
    feed("some text <");
    EXPECT_EQ(doc->m_elements.GetCount(), 0);
    EXPECT_EQ(parser.GetBufferSpace(), kParseBufferSpace - kCharsetCarry - 11);
    feed("B clas");
    EXPECT_EQ(doc->m_elements.GetCount(), 0);
    feed("s=x>bold");
    EXPECT_EQ(Types(*doc), "TEXT B");
    EXPECT_EQ(doc->m_strSource, "some text <B class=x>");
    parser.End();
    EXPECT_EQ(Types(*doc), "TEXT B TEXT P");
    EXPECT_EQ(doc->m_nCompletes, 1);
}

TEST(HtmlTokenizerTest, LongTextAndStrayTagsNeverFillTheBuffer)
{
    // 50,000 bytes of text come in runs of at most 16383 bytes.
    std::string page(50000, 'x');
    auto doc = ParsePage(page, 4096);
    ASSERT_EQ(doc->m_elements.GetCount(), 5);
    EXPECT_EQ(doc->m_elements.GetAt(0)->GetText().GetLength(), kMaxTextRun);
    EXPECT_EQ(doc->m_elements.GetAt(3)->GetText().GetLength(), 50000 - 3 * kMaxTextRun);
    // A '<' whose '>' never comes within the longest tag is text, so the
    // feeding goes on to the end.
    std::string stray = "<a" + std::string(40000, 'y') + "<b>z";
    auto doc2 = ParsePage(stray, 1000);
    EXPECT_EQ(Types(*doc2), "TEXT TEXT TEXT B TEXT P");
    EXPECT_EQ(DumpOf(stray, 0), doc2->Dump());
}

TEST(HtmlTokenizerTest, ZeroBytesReadAsBlanks)
{
    const std::string page("a\0b<B>c", 7);
    EXPECT_EQ(Texts(page), "a b|c");
}

TEST(HtmlAttributeTest, Lookup)
{
    Element e;
    const char* p = "<IMG SRC=a.gif alt='one two' Width = 10 empty=\"\" ismap data-x.y_z=q title=\"a>b\">";
    e.ParseAttributes(p);
    EXPECT_EQ(*p, 'b');  // the tag text ends at the first '>'
    CString v;
    EXPECT_TRUE(e.GetAttributeValue("src", v));
    EXPECT_EQ(v, "a.gif");
    EXPECT_TRUE(e.GetAttributeValue("ALT", v));
    EXPECT_EQ(v, "one two");
    EXPECT_TRUE(e.GetAttributeValue("width", v));
    EXPECT_EQ(v, "10");
    EXPECT_TRUE(e.GetAttribute("empty", &v));
    EXPECT_EQ(v, "");
    EXPECT_TRUE(e.HasAttribute("ismap"));
    EXPECT_FALSE(e.GetAttributeValue("ismap", v));
    EXPECT_TRUE(e.GetAttributeOrName("ismap", v));
    EXPECT_EQ(v, "ismap");
    EXPECT_TRUE(e.GetAttributeValue("data-x.y_z", v));
    EXPECT_EQ(v, "q");
    EXPECT_TRUE(e.GetAttributeValue("title", v));
    EXPECT_EQ(v, "a");                    // unterminated quote runs to the end of the tag text
    EXPECT_FALSE(e.HasAttribute("img"));  // the tag name is no attribute
    EXPECT_FALSE(e.HasAttribute("sr"));
    EXPECT_FALSE(e.HasAttribute(""));
    Element empty;
    EXPECT_FALSE(empty.HasAttribute("src"));
}

// A link reads its name, address and FTP mark in one pass over the tag, as
// looking each up alone would.
TEST(HtmlAttributeTest, LinkAttributesInOnePass)
{
    const struct {
        const char* tag;
        const char* name;
        const char* href;  // null: no address
        bool ftp;
    } cases[] = {
        {"<A HREF=\"a&amp;b.html\" NAME=top vn_ftp>", "top", "a&b.html", true},
        {"<a href=x.html href=y.html name='' name=n>", "", "x.html", false},
        {"<A NAME HREF= >", "", nullptr, false},
        {"<A hrefx=1 vn_ftp=no href=''>", "", "", true},
        {"<A title=\"href=no\" xname=q>", "", nullptr, false},
        {"<A>", "", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        Element_A link;
        const char* p = c.tag;
        link.ParseAttributes(p);
        EXPECT_EQ(*p, 0);
        EXPECT_EQ(link.GetName(), c.name);
        EXPECT_EQ(bool(link.m_bHasHref), c.href != nullptr);
        EXPECT_EQ(link.m_strHref, c.href ? c.href : "");
        EXPECT_EQ(bool(link.m_bFtpLink), c.ftp);
        // The one pass answers every name as the lookup of that name alone.
        Element::AttributeAsk asks[] = {{"name"}, {"href"}, {"vn_ftp"}, {"title"}, {"hrefx"}, {""}};
        CString values[std::size(asks)];
        for (size_t i = 0; i < std::size(asks); ++i)
            asks[i].pValue = &values[i];
        link.GetAttributes(asks, int(std::size(asks)));
        for (size_t i = 0; i < std::size(asks); ++i) {
            CString value;
            BOOL bHasValue = FALSE;
            EXPECT_EQ(asks[i].bFound, link.GetAttribute(asks[i].pszName, &value, &bHasValue)) << asks[i].pszName;
            EXPECT_EQ(asks[i].bHasValue, bHasValue) << asks[i].pszName;
            EXPECT_EQ(values[i], value) << asks[i].pszName;
        }
    }
}

TEST(HtmlAttributeTest, LookupTag)
{
    struct Case {
        const char* text;
        int type;
    } cases[] = {
        {"A href=x", TAG_A},      {"h1", TAG_H1},       {"H1/", TAG_H1},        {"velnaro cmd", TAG_VELNARO},
        {"isindex", TAG_ISINDEX}, {"INPUT", TAG_INPUT}, {"xmp", TAG_XMP},       {"!DOCTYPE", TAG_BASECLASS},
        {"blink", TAG_BASECLASS}, {"", TAG_BASECLASS},  {"H1x", TAG_BASECLASS}, {"TABLE", TAG_TABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupTag(c.text), c.type) << c.text;
    // Every name of the table is found.
    for (int i = 0; i < kTagNameCount; ++i)
        EXPECT_EQ(LookupTag(g_aszTagNames[i]), i) << g_aszTagNames[i];
    // The factory makes each type with its own type (FIG and IMAGE are
    // images, LISTING, PLAINTEXT and XMP preformatted blocks).
    for (int i = 0; i <= TAG_BASECLASS; ++i) {
        std::unique_ptr<Element> e(CreateElement(i));
        const int expected = (i == TAG_FIG || i == TAG_IMAGE)                           ? TAG_IMG
                             : (i == TAG_LISTING || i == TAG_PLAINTEXT || i == TAG_XMP) ? TAG_PRE
                                                                                        : i;
        EXPECT_EQ(e->GetType(), expected) << i;
    }
}

TEST(HtmlAttributeTest, EntityTable)
{
    // Every entry decodes with its ';', and those that may go without it
    // without it; an earlier name that begins a later one would hide it.
    for (int i = 0; i < kEntityCount; ++i) {
        const CEntity& e = g_aEntities[i];
        for (const char* end : {";", " "}) {
            if (*end == ' ' && e.bNeedsSemicolon)
                continue;
            const std::string text = std::string("&") + e.pszName + end;
            const std::string expected = std::string(1, char(e.byValue)) + (*end == ' ' ? " " : "");
            EXPECT_EQ(DecodeText(text.data(), int(text.size()), 0).str(), expected) << e.pszName;
        }
        for (int j = i + 1; j < kEntityCount; ++j)
            EXPECT_NE(std::string(g_aEntities[j].pszName).rfind(e.pszName, 0), 0u)
                << e.pszName << " hides " << g_aEntities[j].pszName;
    }
    EXPECT_EQ(DecodeText("  a  b  ", 8, DECODE_COLLAPSE | DECODE_DROPLEADING | DECODE_DROPTRAILING), "a b");
    EXPECT_EQ(DecodeText("  a  b  ", 8, DECODE_COLLAPSE), " a b ");
    EXPECT_EQ(DecodeText("  a  b  ", 8, 0), "  a  b  ");
    // Collapsing: a lone space stays, any other blank or run of blanks is
    // one space, wherever it stands beside words and references.
    const struct {
        const char* text;
        const char* collapsed;
    } runs[] = {
        {"one two three", "one two three"},
        {"a\tb\nc\rd", "a b c d"},
        {"a \tb", "a b"},
        {"a\t b", "a b"},
        {"a \t", "a "},
        {"x &amp; y", "x & y"},
        {"x&amp; \n y ", "x& y "},
        {"\n", " "},
        {"a &lt;", "a <"},
    };
    for (const auto& r : runs)
        EXPECT_EQ(DecodeText(r.text, int(std::strlen(r.text)), DECODE_COLLAPSE), r.collapsed) << r.text;
}

// In an attribute's value a sign's name without its ";" is text when a
// letter, a digit or "=" goes on after it: a link's query words stay words,
// whatever sign their name begins like. Page text keeps reading the old
// names without their ";".
TEST(HtmlAttributeTest, ReferencesInValuesNeedAnEndBeforeAWord)
{
    const struct {
        const char* value;
        const char* decoded;
    } cases[] = {
        {"/q?a=1&region=eu", "/q?a=1&region=eu"},
        {"/q?a=1&copy=3", "/q?a=1&copy=3"},
        {"/q?a=1&amp=2&lt=3&gt2&quot9&nbspx&eacutes&regx", "/q?a=1&amp=2&lt=3&gt2&quot9&nbspx&eacutes&regx"},
        {"/q?a=1&times=2&sect=3", "/q?a=1&times=2&sect=3"},
        {"a&amp;b&copy;c&reg;d", "a&b\xA9"
                                 "c\xAE"
                                 "d"},
        {"R&amp D &copy 1996 &lt", "R& D \xA9 1996 <"},
        {"x&amp&lt&gt.", "x&<>."},
        {"&#65;&#66x", "ABx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DecodeText(c.value, int(std::strlen(c.value)), DECODE_ATTRIBUTE).str(), c.decoded);
        Element_A link;
        const std::string tag = std::string("<A HREF=\"") + c.value + "\">";
        const char* p = tag.c_str();
        link.ParseAttributes(p);
        EXPECT_EQ(link.m_strHref.str(), c.decoded);
    }
    EXPECT_EQ(DecodeText("&regional &copy2", 16, 0).str(), "\xAE"
                                                           "ional \xA9"
                                                           "2");
}

// A page in UTF-8, declared by the reply or by the page itself, is read into
// the code page whatever the blocks it arrives in; its source too. A page
// that declares nothing, or another character set, keeps its bytes.
TEST(HtmlCharsetTest, DeclaredUtf8IsReadIntoTheCodePage)
{
    struct Case {
        const char* contentType;
        std::string page;
        const char* texts;
    } cases[] = {
        {"text/html; charset=UTF-8", "<P>isn\xE2\x80\x99t caf\xC3\xA9 \xE4\xB8\xAD", "isn\x92t caf\xE9 ?"},
        {"text/html;charset=\"utf-8\"", "<P>\xC3\xA9&middot;", "\xE9\xB7"},
        {"", "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"></HEAD><P>caf\xC3\xA9",
         "caf\xE9"},
        {"text/html", "<meta charset=\"UTF-8\"><title>T</title><p>\xC3\xBC\xC3\x9F", "\xFC\xDF"},
        {"", "\xEF\xBB\xBF<P>\xC3\xA9", "\xE9"},
        {"text/html", "<P>caf\xE9", "caf\xE9"},
        {"text/html; charset=iso-8859-1", "<META CHARSET=utf-8><P>caf\xC3\xA9", "caf\xC3\xA9"},
        {"", "<META NAME=description CONTENT=\"x\"><P>caf\xE9", "caf\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        for (size_t nBlock : {1, 2, 3, 7, 100000}) {
            auto doc = ParsePage(c.page, nBlock, 1, c.contentType);
            std::string texts;
            for (Element* e : doc->m_elements)
                if (e->GetType() == TAG_TEXT)
                    texts += (texts.empty() ? "" : "|") + e->GetText().str();
            EXPECT_EQ(texts, c.texts) << nBlock;
        }
    }
    auto doc = ParsePage("<P>caf\xC3\xA9", 2, 1, "text/html; charset=utf-8");
    EXPECT_EQ(doc->m_strSource.substr(0, 7), "<P>caf\xE9");
    // The data ends inside a character.
    EXPECT_EQ(Texts("<META CHARSET=UTF-8><P>ab\xE2\x80"), "ab??");
}

// A form is sent in the character set of its page.
TEST(HtmlCharsetTest, FormFieldsGoInThePagesCharset)
{
    for (const char* contentType : {"text/html; charset=utf-8", "text/html"}) {
        SCOPED_TRACE(contentType);
        auto doc = ParsePage("<FORM><INPUT TYPE=HIDDEN NAME=n VALUE=\"&eacute; &euro;\"></FORM>", 3, 1, contentType);
        Element_FORM* pForm = nullptr;
        for (Element* e : doc->m_elements)
            if (e->GetType() == TAG_FORM)
                pForm = static_cast<Element_FORM*>(e);
        ASSERT_TRUE(pForm);
        EXPECT_EQ(pForm->BuildFormData().str(),
                  std::string(contentType).find("utf") != std::string::npos ? "n=%C3%A9+%E2%82%AC" : "n=%E9+%80");
    }
}
