// The browser view's mouse in a real window: select all and drag selection,
// copying to the real clipboard as rich text (read back by unrtf), plain
// text and picture, links followed with the mouse, the hover text, the
// hand cursor and the context menus.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <string>
#include <vector>

#include "browser/htmlview.h"
#include "html/htmlparser.h"
#include "platform/ui/clipboard.h"
#include "resources/resources.h"
#include "platform/ui/cursor.h"
#include "platform/ui/frame.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/windowdc.h"
#include "platform/ui/wnd_p.h"
#include "scene/dib.h"
#include "viewfixture.h"
#include "support/pump.h"

namespace {

// The copy test matches this opening byte for byte, so a change of order or spacing in the view's
// writer shows there. The font table defines f4, f7 and f11, with f7 as the default. The colour
// table starts with an empty entry, so the sixteen listed colours have the indexes 1 to 16. The
// first brace stays open here and is closed by the end of the text that follows.
const char kRtfHeader[] =
    "{\\rtf1\\ansi \\deff7\\deflang1033{\\fonttbl{\\f4\\froman\\fcharset0\\fprq2 Times New Roman;}"
    "{\\f7\\fswiss\\fcharset0\\fprq2 MS Sans Serif;}{\\f11\\fmodern\\fcharset0\\fprq1 Courier New;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\blue0;"
    "\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255\\blue255;"
    "\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
    "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;\\red192\\green192\\blue192;}";

// The order of the bases matters: C++ builds them as listed, so the resources are registered
// before ShownView creates its windows.
struct ViewFixture : WithResources, ShownView {
    explicit ViewFixture(int cx = 520, int cy = 400) : ShownView(cx, cy) { frame->SetActiveView(view, FALSE); }
    // The message is sent, not posted, so the view has finished handling it when this returns. The
    // point is in window coordinates, while the tests take their points from layout boxes; the two
    // agree only while the view is scrolled to the top.
    void Mouse(UINT msg, int x, int y, UINT flags = 0) { view->SendMessage(msg, flags, MAKELPARAM(x, y)); }
    // The whole text of a run has to match, trailing blank included: "plain " finds the run before
    // a link, "plain" does not. Callers use the result directly, so the text must be spelled as
    // the document splits it, with a new run at each tag.
    Element* Run(const char* text)
    {
        for (Element* e : doc.GetElementList())
            if (e->GetType() == TAG_TEXT && e->GetText() == text)
                return e;
        return nullptr;
    }
};

// The format is looked up by its name, since registering a name that is already registered gives
// the same id again.
CString ClipboardRtf()
{
    CString rtf;
    GetClipboardData(RegisterClipboardFormat("Rich Text Format"), rtf);
    return rtf;
}

std::string ClipboardText()
{
    CString text;
    GetClipboardText(text);
    return text.str();
}

// unrtf's plain-text reading of the clipboard's rich text; empty with a
// failed exit.
bool ReadWithUnrtf(const CString& rtf, std::string& out)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("copy.rtf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(rtf.c_str(), rtf.GetLength());
    // Closing writes out what is still buffered; unrtf runs as another process and would otherwise
    // read a cut-off file.
    file.close();
    QProcess unrtf;
    unrtf.start("unrtf", {"--text", path});
    // The wait also fails when the program could not be started, so a machine without unrtf fails
    // the tests that use it.
    if (!unrtf.waitForFinished(20000) || unrtf.exitStatus() != QProcess::NormalExit || unrtf.exitCode() != 0)
        return false;
    out = unrtf.readAllStandardOutput().toStdString();
    return true;
}

// Groups nest properly: every "}" closes an open "{" and none stays open.
bool WellFormedGroups(const std::string& rtf)
{
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        // The character after a backslash is skipped, so the escaped braces of literal text don't
        // count: "{a\}b}" goes to depth 1, passes over the escaped brace and ends at 0. In a
        // control word only the first letter is skipped, which changes nothing.
        if (rtf[i] == '\\')
            ++i;
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A picture of w x h for an image element, as the decoder leaves it.
void GiveImage(Element* e, int w, int h)
{
    // A failed ASSERT in here leaves only this helper; the calling test goes on with the failure
    // recorded.
    auto* img = dynamic_cast<Element_IMG*>(e);
    ASSERT_NE(img, nullptr);
    auto* dib = new CDIB;
    ASSERT_TRUE(dib->Create(w, h));
    img->SetImage(dib, nullptr);
    img->m_nLoadState = 2;
}

// Stands in for the program's navigator, so that a followed link leaves its address in m_opened,
// in the order of the clicks, and nothing is loaded.
class CRecordingNavigator : public IPageNavigator {
public:
    int RetrieveAndShowDocument(LPCTSTR address, int, int) override
    {
        m_opened.emplace_back(address);
        return 1;
    }
    std::vector<std::string> m_opened;
};

TEST(ViewSelectTest, SelectAllCopiesThePageAsRichAndPlainText)
{
    ViewFixture f(520, 300);
    // Taller than the window many times over, and with a line wider than it.
    std::string page = "<TITLE>Copy</TITLE><H1>Heading one</H1><P>First paragraph with <B>bold</B> and "
                       "<A HREF=\"x.html\">a link</A> in it.<P>Braces {like these} and a back\\slash.";
    // The line ends differ by element: the heading is followed by an empty line, while a
    // paragraph, a BR and the PRE block each start just one new line.
    std::string expected = "Heading one\r\n\r\nFirst paragraph with bold and a link in it.\r\n"
                           "Braces {like these} and a back\\slash.";
    for (int i = 0; i < 300; ++i) {
        page += "<BR>line " + std::to_string(i);
        expected += "\r\nline " + std::to_string(i);
    }
    // Wider than any fixed selection of 2048 pixels.
    const std::string wide = "wide_" + std::string(400, 'w') + "_end";
    page += "<P><PRE>" + wide + "</PRE>";
    expected += "\r\n" + wide;
    Feed(f.doc, page);
    // These two checks guard the test itself: a page that fitted into ten window heights or 2048
    // pixels would pass without trying a large selection.
    ASSERT_GT(f.view->GetLayout().GetTotalHeight(), 300 * 10);
    ASSERT_GT(f.view->GetLayout().m_nWidestRight, 2048);

    f.view->SelectAll();
    EXPECT_EQ(f.view->m_rcSelection.bottom, f.view->GetLayout().GetTotalHeight() + 1)
        << "the laid-out extent, however long";
    f.view->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);

    const CString rtf = ClipboardRtf();
    ASSERT_FALSE(rtf.IsEmpty());
    // Searching backwards from position 0 can match only at the very start, so this means "begins
    // with".
    EXPECT_EQ(rtf.str().rfind(kRtfHeader, 0), 0u) << rtf.str().substr(0, 120);
    EXPECT_TRUE(WellFormedGroups(rtf.str()));
    std::string read;
    ASSERT_TRUE(ReadWithUnrtf(rtf, read)) << "unrtf reads it";
    // The last part, "w_end", is the tail of the wide line, which shows that text beyond 2048
    // pixels was copied too.
    for (const char* part : {"Heading one", "First paragraph with", "bold", "a link", "Braces {like these}",
                             "back\\slash", "line 0", "line 299", "w_end"})
        EXPECT_TRUE(Contains(read, part)) << part;
    EXPECT_LT(read.find("Heading one"), read.find("line 299"));

    // The plain text is the page's text, line by line.
    EXPECT_EQ(ClipboardText(), expected);
}

TEST(ViewSelectTest, DragSelectsOnlyWhatItCoversAndCopiesOnlyThat)
{
    ViewFixture f(520, 400);
    Feed(f.doc, "<P>alpha beta gamma<P><IMG SRC=in.gif WIDTH=40 HEIGHT=20> delta epsilon<P>"
                "zeta <B>eta theta</B> iota<P><IMG SRC=out.gif WIDTH=30 HEIGHT=30> omega");
    // Filled in document order, so images[0] is in.gif, inside the later drag, and images[1] is
    // out.gif, after it.
    Element* images[2] = {};
    int n = 0;
    for (Element* e : f.doc.GetElementList())
        if (e->GetFlags() & EF_IMAGE)
            images[n++] = e;
    ASSERT_EQ(n, 2);
    // The two sizes differ on purpose: the size of the picture on the clipboard is what tells at
    // the end which image was copied.
    GiveImage(images[0], 40, 20);
    GiveImage(images[1], 30, 30);
    // The views are updated before any line box is read, as the mouse points below are computed
    // from those boxes.
    f.doc.UpdateViews(FALSE, TRUE, nullptr);

    // This run has 16 characters and "beta" is the 7th to the 10th, so eight sixteenths of the
    // width, 80 pixels in a run of 160, falls inside that word.
    const CRect beta = f.Run("alpha beta gamma")->GetLineBoxRect(0);
    const CRect eta = f.Run("eta theta")->GetLineBoxRect(0);
    // From inside "beta" to the middle of the bold text, dragging past the
    // end first and back again.
    const int x0 = beta.left + (beta.Width() * 8) / 16, y0 = beta.top + beta.Height() / 2;
    const int y1 = eta.top + eta.Height() / 2;
    f.Mouse(WM_LBUTTONDOWN, x0, y0, MK_LBUTTON);
    // Overshoots to 60 pixels below the bold line, so that the selection first grows beyond its
    // final end and then has to shrink.
    f.Mouse(WM_MOUSEMOVE, 400, y1 + 60, MK_LBUTTON);
    // Four pixels into "eta theta" the selection ends within the bold text, so the copy opens a
    // bold group whose end in the page is never reached. The brace check below depends on this.
    f.Mouse(WM_MOUSEMOVE, eta.left + 4, y1, MK_LBUTTON);
    f.Mouse(WM_LBUTTONUP, eta.left + 4, y1);
    const CString selected = f.view->m_strSelected;
    EXPECT_EQ(selected.Find("omega"), -1) << "a drag back leaves nothing of the way out";
    EXPECT_EQ(selected.Find("alpha"), -1);
    EXPECT_GE(selected.Find("delta"), 0);

    f.view->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    const std::string text = ClipboardText();
    EXPECT_EQ(text.find("alpha"), std::string::npos) << text;
    EXPECT_EQ(text.find("iota"), std::string::npos) << text;
    EXPECT_EQ(text.find("omega"), std::string::npos) << text;
    EXPECT_NE(text.find("delta epsilon"), std::string::npos) << text;
    EXPECT_NE(text.find("zeta"), std::string::npos) << text;
    const std::string rtf = ClipboardRtf().str();
    EXPECT_TRUE(WellFormedGroups(rtf)) << "the bold group opened in the selection is closed";
    EXPECT_EQ(rtf.find("alpha"), std::string::npos);
    EXPECT_EQ(rtf.find("omega"), std::string::npos);
    std::string read;
    EXPECT_TRUE(ReadWithUnrtf(ClipboardRtf(), read));
    // The picture inside the selection, not the one after it.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasImage());
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(picture.size(), QSize(40, 20));
}

// A word with a tag inside it copies as one word; cells, lines and words
// apart stay apart.
TEST(ViewSelectTest, WordsWithTagsInsideThemCopyWhole)
{
    ViewFixture f(520, 400);
    // A tag, a WBR or a comment with no blank around it must not split a word. A cell border, by
    // contrast, becomes a blank and a BR a new line, as the parts checked below show.
    Feed(f.doc, "<P>foo<B>bar</B> btree_<WBR>map foo<!-- -->baz un<I>der</I>line"
                "<TABLE><TR><TD>left<TD>right</TABLE>"
                "<P>one <B>two</B><BR>three");
    f.view->SelectAll();
    f.view->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    const std::string text = ClipboardText();
    for (const char* part : {"foobar btree_map foobaz underline", "left right", "one two\r\nthree"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

TEST(ViewSelectTest, ASelectionOfNothingCopiesNothing)
{
    // The default window of 520 x 400 holds the blank rectangle selected below.
    ViewFixture f;
    Feed(f.doc, "<P>words<P><IMG SRC=p.gif WIDTH=20 HEIGHT=20>");
    for (Element* e : f.doc.GetElementList())
        if (e->GetFlags() & EF_IMAGE)
            GiveImage(e, 20, 20);
    f.doc.UpdateViews(FALSE, TRUE, nullptr);
    // Puts known text on the clipboard first: finding it empty afterwards shows that copying
    // nothing still replaces the old contents.
    SetClipboardText("before");
    // A selection of blank page below everything.
    f.view->m_rcSelection = CRect(300, 350, 400, 380);
    // Called directly because the selection was set by hand as a rectangle, without a drag.
    f.view->CopySelectionAsRtf();
    EXPECT_TRUE(ClipboardRtf().IsEmpty());
    EXPECT_TRUE(ClipboardText().empty());
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage()) << "an unselected picture stays out";
}

TEST(ViewSelectTest, LinksFollowTheLastRegionAndFragmentsStayOnThePage)
{
    ViewFixture f(400, 300);
    CRecordingNavigator nav;
    RegisterPageNavigator(&nav);
    URL address("http://example.com/page.html", GetEmptyURL());
    SetCurrentURL(&address);
    std::string page = "<P><A HREF=\"#far\">jump down</A> <A HREF=\"other.html\">elsewhere</A>";
    // The filler pushes the target well below the 300-pixel window, so the jump has to scroll.
    for (int i = 0; i < 80; ++i)
        page += "<P>filler " + std::to_string(i);
    page += "<P><A NAME=far>the far place</A>";
    // There must be more than a window's height of page after the target too; otherwise the scroll
    // range would end before the target could reach the top, and the position would not equal the
    // anchor's m_nY.
    for (int i = 0; i < 40; ++i)
        page += "<P>after " + std::to_string(i);
    Feed(f.doc, page);

    const CRect jump = f.Run("jump down")->GetLineBoxRect(0);
    f.Mouse(WM_MOUSEMOVE, jump.left + 3, jump.top + 3);
    EXPECT_GE(f.view->m_nHovered, 0);
    f.Mouse(WM_LBUTTONDOWN, jump.left + 3, jump.top + 3, MK_LBUTTON);
    f.Mouse(WM_LBUTTONUP, jump.left + 3, jump.top + 3);
    EXPECT_TRUE(nav.m_opened.empty()) << "nothing is fetched";
    // Only the A with a NAME counts as an anchor; the two links do not.
    ASSERT_EQ(f.view->GetAnchors().size(), 1u);
    EXPECT_EQ(f.view->GetScrollPosition().y, f.view->GetAnchors()[0].m_nY);
    EXPECT_STREQ(CString(CurrentURL().m_fragment.GetText(), CurrentURL().m_fragment.GetLength()), "far");

    // The jump left the page scrolled, and the box of "elsewhere" is a valid mouse point only at
    // the top.
    f.view->SetScrollPosition(0, 0);
    const CRect other = f.Run("elsewhere")->GetLineBoxRect(0);
    f.Mouse(WM_LBUTTONDOWN, other.left + 3, other.top + 3, MK_LBUTTON);
    f.Mouse(WM_LBUTTONUP, other.left + 3, other.top + 3);
    ASSERT_EQ(nav.m_opened.size(), 1u);
    // The navigator receives the address as written in the HREF, not resolved against the current
    // page.
    EXPECT_EQ(nav.m_opened[0], "other.html");

    // Released away from the region it was pressed on: nothing.
    f.Mouse(WM_LBUTTONDOWN, other.left + 3, other.top + 3, MK_LBUTTON);
    f.Mouse(WM_LBUTTONUP, other.left + 3, other.top + 120);
    EXPECT_EQ(nav.m_opened.size(), 1u);
    // Both registrations point to locals of this test, so they are withdrawn before those go out
    // of scope.
    RegisterPageNavigator(nullptr);
    SetCurrentURL(nullptr);
}

TEST(ViewSelectTest, HoverShowsTheAddressAndTheHand)
{
    ViewFixture f(400, 300);
    Feed(f.doc, "<P>plain <A HREF=\"there.html\">linked</A>");
    const CRect link = f.Run("linked")->GetLineBoxRect(0);
    const CRect plain = f.Run("plain ")->GetLineBoxRect(0);
    f.Mouse(WM_MOUSEMOVE, link.left + 2, link.top + 2);
    EXPECT_STREQ(f.view->GetClickRegions()[0]->GetStatusText(), "there.html");
    // m_nHovered is an index into the click regions: 0 for the only link here, -1 when the mouse
    // is over none.
    EXPECT_EQ(f.view->m_nHovered, 0);
    // The low word says that the mouse is in the client area, the high word which mouse message
    // caused the request. It has to follow the move above, which sets the hovered region.
    f.view->SendMessage(WM_SETCURSOR, WPARAM(f.view->GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadStandardCursor(IDC_HAND));
    f.Mouse(WM_MOUSEMOVE, plain.left + 2, plain.top + 2);
    EXPECT_EQ(f.view->m_nHovered, -1);
}

TEST(ViewSelectTest, RightClicksShowTheirMenus)
{
    ViewFixture f(520, 400);
    Feed(f.doc, "<P>some words here <A HREF=\"l.html\">a link</A><P><IMG SRC=\"pic.gif\" WIDTH=50 HEIGHT=40>"
                "<P>&nbsp;");
    // Must exist before the first right click, because it receives the popup menus and records
    // them for the checks.
    CModalResponder responder;
    struct Case {
        const char* what;
        CPoint at;
        const char* entry;  // one line of the menu shown; null: no menu
        const char* context;
    };
    const CRect words = f.Run("some words here ")->GetLineBoxRect(0);
    const CRect link = f.Run("a link")->GetLineBoxRect(0);
    CRect image;
    for (Element* e : f.doc.GetElementList())
        if (e->GetFlags() & EF_IMAGE)
            image = e->GetLineBoxRect(0);
    // "words" lies in the middle of the first run.
    CClientDC dc(f.view);
    // The run's own font has to be selected, or the measured widths would not match the text as
    // laid out.
    dc.SelectObject(f.Run("some words here ")->m_pFont);
    // The width of "some w" leads to the right edge of the "w", so the click lands within "words".
    const int xWords = words.left + dc.GetTextExtent("some w", 6).cx;
    // The word comes first and its selection is checked after the loop, so the other three clicks
    // must leave it alone. The context is the word itself, the link's address or the image's
    // source.
    const Case cases[] = {
        {"a word", CPoint(xWords, words.top + 3), "33437 &Copy", "words"},
        {"a link", CPoint(link.left + 3, link.top + 3), "33513 &Browse Link...", "l.html"},
        {"an image", CPoint(image.left + 5, image.top + 5), "33441 &Copy", "pic.gif"},
        {"the empty page", CPoint(300, 380), "57642 Select &All", nullptr},
    };
    for (const Case& c : cases) {
        // The responder's list keeps growing through the test, so each click is checked by its
        // increase of one, which also makes back() the menu of this click.
        const size_t before = responder.Asked().size();
        f.Mouse(WM_RBUTTONDOWN, c.at.x, c.at.y, MK_RBUTTON);
        ASSERT_EQ(responder.Asked().size(), before + 1) << c.what;
        const ModalQuestion& q = responder.Asked().back();
        EXPECT_EQ(q.kind, ModalQuestion::PopupMenu);
        EXPECT_NE(q.text.find(c.entry), std::string::npos) << c.what << ": " << q.text;
        if (c.context) {
            EXPECT_STREQ(CHtmlView::GetContextText(), c.context) << c.what;
        }
    }
    // The word was picked and marked.
    EXPECT_STREQ(f.view->m_strSelected, "words");

    // A blank between words picks nothing but still shows the text menu.
    const int xBlank = words.left + dc.GetTextExtent("some words", 10).cx + 1;
    const size_t before = responder.Asked().size();
    f.Mouse(WM_RBUTTONDOWN, xBlank, words.top + 3, MK_RBUTTON);
    ASSERT_EQ(responder.Asked().size(), before + 1);
    EXPECT_NE(responder.Asked().back().text.find("33437 &Copy"), std::string::npos);
    // "words" was still selected from the loop, so an empty string means that this click cleared
    // it.
    EXPECT_TRUE(f.view->m_strSelected.IsEmpty());
}

TEST(ViewSelectTest, ADragPastTheBottomScrollsUntilTheButtonIsReleased)
{
    ViewFixture f(400, 200);
    std::string page;
    // With 200 lines the end of the page stays far off; a last step cut short there would break
    // the multiple of 48 checked below.
    for (int i = 0; i < 200; ++i)
        page += "line " + std::to_string(i) + "<BR>";
    Feed(f.doc, page);
    f.Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    // The point is 60 pixels below the 200-pixel window. No further move is sent, so the scrolling
    // has to go on by itself while events run.
    f.Mouse(WM_MOUSEMOVE, 40, 260, MK_LBUTTON);
    // Waits for at least three steps, 144 pixels, which a single scroll on the move itself would
    // not reach.
    ASSERT_TRUE(RunEventsUntil([&] { return f.view->GetScrollPosition().y >= 3 * 48; }));
    EXPECT_EQ(f.view->GetScrollPosition().y % 48, 0) << "48 pixels a step";
    f.Mouse(WM_LBUTTONUP, 40, 260);
    // Read after the release, so that any step taken during the wait that follows would show as a
    // difference.
    const LONG y = f.view->GetScrollPosition().y;
    RunEventsFor(400);
    EXPECT_EQ(f.view->GetScrollPosition().y, y) << "stopped with the button";
}

}  // namespace
