// The news window made as the application makes it (frame, document, view
// with its tree), offscreen: the column layout, the commands' enabling, the
// double click, the search, the cut lines, the server list's file, and
// updating sources from INN and from a slow scripted server.
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "news/cutlines.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newsserversdlg.h"
#include "news/newssource.h"
#include "news/sourcepropsdlgs.h"
#include "news/newsview.h"
#include "news/nntpheader.h"

#include "core/contentfilter.h"
#include "core/newsprefsdata.h"
#include "core/newsserversdata.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "support/testports.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "innserver.h"
#include "nntptest.h"
#include "support/nodescriptors.h"
#include "support/openfilteruser.h"
#include "support/pump.h"
#include "support/freshhome.h"
#include "support/toolframe.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <optional>
#include <tuple>

namespace {

// Reads the enable state a command's update handler gives.
class CProbeCmdUI : public CCmdUI {
public:
    // Keeps the state in the object, as there is no menu item or button to enable here.
    void Enable(BOOL bOn = TRUE) override { m_bEnabled = bOn; }
};

// Sends an update request for one command through the view and returns the state its handler set.
// The FALSE keeps DoUpdate from disabling a command merely because no handler was found. A new
// probe for each question keeps one answer from leaking into the next.
BOOL IsEnabled(CNewsView* pView, UINT nID)
{
    CProbeCmdUI ui;
    ui.m_nID = nID;
    ui.DoUpdate(pView, FALSE);
    return ui.m_bEnabled;
}

// Makes an article as an overview would deliver it. The id is set twice, as a field and as
// m_strMessageId, because a source sorts and finds its articles by the member. References are set
// just when given, and they are what makes an article an answer. The caller owns the result until
// a source takes it, and still has to set Path and newsgroup.
CNNTPMsgHeader* MakeArticle(LONG nNumber, const char* pszSubject, const char* pszId, const char* pszRefs = nullptr)
{
    auto* p = new CNNTPMsgHeader;
    p->SetField("Subject", pszSubject);
    p->SetField("From", "Ann Example <ann@example.com>");
    p->SetField("Date", "Tue, 15 Dec 2026 05:00:00 +0000");
    p->SetField("Message-ID", pszId);
    p->m_strMessageId = pszId;
    if (pszRefs)
        p->SetReferences(pszRefs);
    p->m_nArticleNumber = nNumber;
    return p;
}

// Gives each test its own home directory, document, frame and view. The tests drive the view
// through commands and the document through its outline and retrievals, and read the results from
// rows, counters and the status line.
class CNewsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_pDoc = new CNewsDoc;
        m_pFrame = new CNewsFrame;
        ASSERT_TRUE(LoadToolFrame(m_pFrame, m_pDoc, RUNTIME_CLASS(CNewsView), IDR_NEWS));
        m_pView = m_pFrame->GetNewsView();
        ASSERT_NE(m_pView, nullptr);
        // A fixed size keeps what depends on the window's measure the same from run to run.
        GetWidget(m_pFrame)->resize(800, 600);
        // Filter lists are shared by the whole program, so what an earlier test left there could
        // hide articles in this one.
        ContentFilter().DeleteLists();
        m_user.Register();
        // Lets the first paint happen here, where the empty monitor asks for the wizard and
        // m_wizardAnswers turns it down. Otherwise the question would come up in the middle of a
        // test.
        RunEventsFor(50);
    }

    void TearDown() override
    {
        // The flag is cleared first, so that closing the frame finds no unsaved changes to ask
        // about.
        m_pDoc->SetModifiedFlag(FALSE);
        // A test may have closed the window already, and SetUp may have ended before making one,
        // so both are checked.
        if (m_pFrame && IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        // The document goes after the frame, because the view inside the frame uses it until it is
        // destroyed.
        delete m_pDoc;
        // Without this the next test would still have port 119 led to a server that is gone.
        ClearTestPortMaps();
        m_user.Unregister();
    }

    // Adds a newsgroup source whose shown name equals its group. The document takes the source
    // over; the pointer returned is for looking at it and is not to be deleted by the test.
    CNNTPNewsSource* AddGroup(const char* pszGroup, const char* pszServer)
    {
        auto* pSource = new CNNTPNewsSource;
        pSource->SetName(pszGroup);
        pSource->SetGroup(pszGroup);
        pSource->SetLocation(pszServer);
        EXPECT_GE(m_pDoc->AddSource(pSource), 0);
        return pSource;
    }

    // A source with a thread (an answer below its article), a group of two
    // articles of one subject, and a web source.
    void FillOutline()
    {
        m_pGroup = AddGroup("alt.weather", "127.0.0.1");
        m_pGroup->m_strGroup = "alt.weather";
        m_pDoc->GetOutline().Rows().Select(-1, FALSE);
        // An article has to go to both places: AddArticle puts it in the source's list,
        // InsertArticle makes its row. InsertArticle is given no source, so the header itself
        // carries the server in Path and the newsgroup.
        auto insert = [&](CNNTPMsgHeader* p) {
            p->SetField("Path", "127.0.0.1");
            p->m_strNewsgroup = "alt.weather";
            m_pGroup->AddArticle(p);
            m_pDoc->GetOutline().InsertArticle(p, 0);
        };
        insert(MakeArticle(1, "Weather Reports", "<w1@x>"));
        insert(MakeArticle(2, "Re: Weather Reports", "<w2@x>", "<w1@x>"));
        insert(MakeArticle(3, "Snow", "<s1@x>"));
        insert(MakeArticle(4, "Snow", "<s2@x>"));
        auto* pWeb = new CURLNewsSource;
        pWeb->SetName("Forecast page");
        pWeb->SetLocation("http://127.0.0.1/forecast");
        m_pDoc->AddSource(pWeb);
        m_pDoc->GetOutline().Rows().Expand(0, TRUE, TRUE);
    }

    // Returns the first row whose text begins with pszText, or -1. As the match has to be at
    // position 0, "Weather Reports" does not stop at "Re: Weather Reports". For "Snow" the group's
    // row comes before the articles in it, so the group is what is found.
    int RowOf(const char* pszText, int nColumn = 0)
    {
        const CTreeRowList& rows = m_pDoc->GetOutline().Rows();
        for (int i = 0; i < rows.GetCount(); ++i)
            if (rows.GetText(i, nColumn).Find(pszText) == 0)
                return i;
        return -1;
    }
    int RowOfObject(const CObject* p) { return m_pDoc->GetOutline().FindItem(p); }

    // Replaces the selection: row -1 with FALSE clears it, then the rows given are added one by
    // one. An empty list therefore just clears it.
    void Select(std::initializer_list<int> rows)
    {
        CTreeRowList& list = m_pDoc->GetOutline().Rows();
        list.Select(-1, FALSE);
        for (int n : rows)
            list.Select(n, TRUE);
    }

    // An empty monitor asks for the News Wizard at its first paint: Cancel.
    CModalResponder m_wizardAnswers;
    CFreshHome m_home;
    // With Later the filter user is not registered on construction but by the Register call in
    // SetUp, once the resources and the frame are there.
    COpenFilterUser m_user{COpenFilterUser::Later};
    CNewsDoc* m_pDoc = nullptr;
    CNewsFrame* m_pFrame = nullptr;
    CNewsView* m_pView = nullptr;
    CNNTPNewsSource* m_pGroup = nullptr;
};

}  // namespace

TEST_F(CNewsWindowTest, ColumnsWithoutSavedWidthsFollowTheScrollBarWidth)
{
    CTreeWnd& tree = m_pView->GetTree();
    tree.MoveWindow(0, 0, 600, 400);
    RunEventsFor(20);
    // The widths expected below hold for a client width of exactly 600, so another width is caught
    // here and not mistaken for a wrong layout.
    ASSERT_EQ(tree.GetClientWidth(), 600);
    m_pView->LayOutColumns();
    EXPECT_EQ(tree.GetColumnWidth(0), 216);
    EXPECT_EQ(tree.GetColumnWidth(1), 192);
    // The last column takes what the first two leave, 600 - 216 - 192 = 192, so the three fill the
    // tree without a gap.
    EXPECT_EQ(tree.GetColumnWidth(2), 600 - 216 - 192);
}

TEST_F(CNewsWindowTest, CommandsAreEnabledByTheSelection)
{
    FillOutline();
    const int nSource = RowOfObject(m_pGroup);
    const int nWeb = RowOf("Forecast page");
    const int nArticle = RowOf("Weather Reports");
    const int nGroup = RowOf("Snow");
    ASSERT_GE(nSource, 0);
    ASSERT_GE(nWeb, 0);
    ASSERT_GE(nArticle, 0);
    ASSERT_GE(nGroup, 0);
    // Several cases depend on this row being the group and not one of its two articles, which have
    // the same subject.
    ASSERT_TRUE(DYNAMIC_DOWNCAST(CNewsArticleGroup, m_pDoc->GetOutline().GetRowObject(nGroup)));
    const int nGroupArticle = nGroup + 1;
    // One article is marked as read beforehand, so that Mark as Read and Mark as Unread can each
    // be tried on a row where they apply and on one where they do not.
    m_pDoc->GetOutline().SetReadState(nGroupArticle, 1);

    struct Case {
        const char* what;
        std::vector<int> rows;
        UINT nID;
        BOOL bEnabled;
    };
    // What counts is the kind of each selected row and how many there are. Deleting sources is
    // refused as soon as an article is among them, Properties wants a single row, and Expand needs
    // a selection while Expand All does not.
    const std::vector<Case> cases = {
        {"delete, sources only", {nSource, nWeb}, ID_NEWS_DELETE_SOURCE, TRUE},
        {"delete, an article", {nArticle}, ID_NEWS_DELETE_SOURCE, FALSE},
        {"delete, a source and an article", {nSource, nArticle}, ID_NEWS_DELETE, FALSE},
        {"mark read, an unread article", {nArticle}, ID_NEWS_MARK_READ, TRUE},
        {"mark read, a read article", {nGroupArticle}, ID_NEWS_MARK_READ, FALSE},
        {"mark unread, a read article", {nGroupArticle}, ID_NEWS_MARK_UNREAD, TRUE},
        {"mark read, a group", {nGroup}, ID_NEWS_MARK_READ, FALSE},
        {"expand, nothing", {}, ID_NEWS_EXPAND, FALSE},
        {"expand, an article", {nArticle}, ID_NEWS_EXPAND, TRUE},
        {"collapse, a row with rows below", {nSource}, ID_NEWS_COLLAPSE, TRUE},
        {"collapse, a leaf", {nWeb}, ID_NEWS_COLLAPSE, FALSE},
        {"expand all, nothing", {}, ID_NEWS_EXPAND_ALL, TRUE},
        {"properties, one row", {nArticle}, ID_NEWS_PROPERTIES, TRUE},
        {"properties, two rows", {nArticle, nSource}, ID_NEWS_PROPERTIES, FALSE},
        {"update now, a newsgroup", {nSource}, ID_NEWS_UPDATE_NOW, TRUE},
        {"update now, a web page", {nWeb}, ID_NEWS_UPDATE_NOW, FALSE},
        {"update now (Retrieve Body), an article", {nArticle}, ID_NEWS_UPDATE_NOW, FALSE},
        {"view as one, a group", {nGroup}, ID_NEWS_VIEW_AS_ONE, TRUE},
        {"view as one, a source", {nSource}, ID_NEWS_VIEW_AS_ONE, FALSE},
        {"stop, nothing running", {}, ID_STOP_RETRIEVING, FALSE},
        {"compose, nothing", {}, ID_NEWS_COMPOSE, TRUE},
        {"public reply, an article", {nArticle}, ID_NEWS_REPLY_POSTING, TRUE},
        {"public reply, a group", {nGroup}, ID_NEWS_REPLY_POSTING, FALSE},
        {"private reply, an article", {nArticle}, ID_NEWS_REPLY_MAIL, TRUE},
        {"private reply, a source", {nSource}, ID_NEWS_REPLY_MAIL, FALSE},
        {"monitor properties", {}, ID_NEWS_MONITOR_PROPERTIES, TRUE},
        {"search for subjects", {}, ID_EDIT_FIND, TRUE},
        {"copy", {nArticle}, ID_EDIT_COPY, FALSE},
        {"paste", {}, ID_EDIT_PASTE, FALSE},
    };
    for (const Case& c : cases) {
        CTreeRowList& rows = m_pDoc->GetOutline().Rows();
        rows.Select(-1, FALSE);
        for (int n : c.rows)
            rows.Select(n, TRUE);
        // The caret goes to the last row selected, or to none, so a handler that looks at the
        // caret sees the same row as one that looks at the selection.
        m_pView->GetTree().SetCaretRow(c.rows.empty() ? -1 : c.rows.back());
        EXPECT_EQ(IsEnabled(m_pView, c.nID), c.bEnabled) << c.what;
    }
}

TEST_F(CNewsWindowTest, ContextMenusFollowTheSelectionKinds)
{
    FillOutline();
    const int nSource = RowOfObject(m_pGroup), nArticle = RowOf("Weather Reports"), nGroup = RowOf("Snow");
    struct Case {
        std::vector<int> rows;
        UINT nMenu;
    };
    // Expected are the menus for mixed selections too: a source with an article gets the menu of a
    // source alone, a group with an article that of a group alone, while a source with a group has
    // a menu of its own.
    for (const Case& c : std::vector<Case>{{{}, 484u},
                                           {{nSource}, 29173u},
                                           {{nSource, nArticle}, 29173u},
                                           {{nArticle}, 299u},
                                           {{nGroup}, 29174u},
                                           {{nGroup, nArticle}, 29174u},
                                           {{nSource, nGroup}, 29172u}}) {
        CTreeRowList& rows = m_pDoc->GetOutline().Rows();
        rows.Select(-1, FALSE);
        for (int n : c.rows)
            rows.Select(n, TRUE);
        EXPECT_EQ(m_pView->Items().ChooseContextMenu(), c.nMenu) << c.rows.size();
    }
}

TEST_F(CNewsWindowTest, DoubleClickExpandsRowsWithChildrenAndMarksReadOnlyThroughCommands)
{
    FillOutline();
    CTreeRowList& rows = m_pDoc->GetOutline().Rows();
    const int nSource = RowOfObject(m_pGroup);
    // Closed to begin with, so the first double click has to open the row and the second to close
    // it.
    rows.Expand(nSource, FALSE);
    // A source with article rows opens and closes; it starts no update.
    m_pView->GetTree().DoubleClickRow(nSource);
    EXPECT_TRUE(rows.IsExpanded(nSource));
    m_pView->GetTree().DoubleClickRow(nSource);
    EXPECT_FALSE(rows.IsExpanded(nSource));
    // Double clicking a source that has rows below is not a request for an update, so no
    // connection may have been made.
    EXPECT_EQ(m_pDoc->Retrievals().GetConnectionCount(), 0);
    // A group of a series shows as one article when the preference says so;
    // a plain group with rows below opens.
    rows.Expand(nSource, TRUE);
    const int nGroup = RowOf("Snow");
    rows.Expand(nGroup, FALSE);
    m_pView->GetTree().DoubleClickRow(nGroup);
    EXPECT_TRUE(rows.IsExpanded(nGroup));

    // Mark as Read on a group's article lowers the group's and the source's counts.
    auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, m_pDoc->GetOutline().GetRowObject(nGroup));
    ASSERT_NE(pGroup, nullptr);
    // The counts are noted before the command, as the checks are about the change of one and not
    // about the numbers themselves.
    const LONG nGroupUnread = pGroup->m_nUnread, nSourceUnread = m_pGroup->m_nUnread;
    Select({nGroup + 1});
    // The command is sent to the view directly, past any menu, and reaches the same handler as a
    // click in the menu would.
    m_pView->SendMessage(WM_COMMAND, ID_NEWS_MARK_READ, 0);
    EXPECT_EQ(pGroup->m_nUnread, nGroupUnread - 1);
    EXPECT_EQ(m_pGroup->m_nUnread, nSourceUnread - 1);
    // On the group row itself nothing changes.
    Select({nGroup});
    // The command is disabled for a group row, but it can still arrive this way; the handler has
    // to leave the counts alone by itself.
    m_pView->SendMessage(WM_COMMAND, ID_NEWS_MARK_READ, 0);
    EXPECT_EQ(pGroup->m_nUnread, nGroupUnread - 1);
}

TEST_F(CNewsWindowTest, SearchFindsSubjectsFieldsBodiesAndGroupTitlesThenStartsOver)
{
    FillOutline();
    // Neither the subject nor the sender has the word, so this row can be found through its body
    // alone.
    auto* pBodyOnly = MakeArticle(9, "Other", "<o1@x>");
    pBodyOnly->SetBody("The weather report for today.");
    pBodyOnly->SetField("Path", "127.0.0.1");
    pBodyOnly->m_strNewsgroup = "alt.weather";
    m_pGroup->AddArticle(pBodyOnly);
    m_pDoc->GetOutline().InsertArticle(pBodyOnly, 0);

    std::vector<int> found;
    // Each search goes on from the row after the last hit, and -1 ends the loop. Starting again at
    // n instead of n + 1 would find the same row for ever.
    for (int n = m_pView->Items().SearchRows(0, "weather", FALSE); n >= 0;
         n = m_pView->Items().SearchRows(n + 1, "weather", FALSE))
        found.push_back(n);
    // The source (its name), the article, its answer and the article whose body holds it.
    for (int nRow :
         {RowOfObject(m_pGroup), RowOf("Weather Reports"), RowOf("Re: Weather Reports"), RowOfObject(pBodyOnly)})
        EXPECT_NE(std::find(found.begin(), found.end(), nRow), found.end()) << nRow;
    // With the case matched, "Weather" is no longer in the source's name:
    // the first match is the group the two weather articles gather under.
    const int nCased = m_pView->Items().SearchRows(0, "Weather", TRUE);
    EXPECT_EQ(nCased, RowOfObject(m_pGroup) + 1);
    EXPECT_TRUE(DYNAMIC_DOWNCAST(CNewsArticleGroup, m_pDoc->GetOutline().GetRowObject(nCased)));
    EXPECT_EQ(m_pView->Items().SearchRows(0, "SNOW", FALSE), RowOf("Snow"));
    // Three rows on from the group lies past the group itself and its two articles. SearchRows
    // gives -1 there: it does not go back to the top by itself.
    EXPECT_EQ(m_pView->Items().SearchRows(RowOf("Snow") + 3, "snow", FALSE), -1);

    // A word past the characters a row paints is found all the same, in the
    // Subject and in the From.
    auto* pLong = MakeArticle(10, (std::string(6000, 'x') + " needle").c_str(), "<l1@x>");
    pLong->SetField("From", (std::string(6000, 'y') + " <haystack@example.com>").c_str());
    pLong->SetField("Path", "127.0.0.1");
    pLong->m_strNewsgroup = "alt.weather";
    m_pGroup->AddArticle(pLong);
    m_pDoc->GetOutline().InsertArticle(pLong, 0);
    ASSERT_GE(RowOfObject(pLong), 0);
    EXPECT_EQ(m_pView->Items().SearchRows(0, "NEEDLE", FALSE), RowOfObject(pLong));
    EXPECT_EQ(m_pView->Items().SearchRows(0, "haystack", FALSE), RowOfObject(pLong));
}

TEST_F(CNewsWindowTest, SelectionStatusTexts)
{
    FillOutline();
    struct Case {
        int nRow;
        const char* text;
    };
    // This sender is written as address (name) and not as name <address>. The status text then
    // shows the name alone, while the other form is shown as it stands.
    auto* pParen = MakeArticle(7, "Parens", "<p1@x>");
    pParen->SetField("From", "ann@example.com (Ann Example)");
    pParen->SetField("Path", "127.0.0.1");
    pParen->m_strNewsgroup = "alt.weather";
    m_pGroup->AddArticle(pParen);
    m_pDoc->GetOutline().InsertArticle(pParen, 0);
    for (const Case& c : std::vector<Case>{
             {RowOfObject(m_pGroup), "Links to the \"alt.weather\" newsgroup and the \"127.0.0.1\" news server."},
             {RowOf("Forecast page"), "Links to the World Wide Web page (URL) \"http://127.0.0.1/forecast\"."},
             {RowOf("Weather Reports"),
              "From: Ann Example <ann@example.com>, Composed: Tue, 15 Dec 2026 05:00:00 +0000"},
             {RowOfObject(pParen), "From: Ann Example, Composed: Tue, 15 Dec 2026 05:00:00 +0000"},
             {RowOf("Snow"), ""}}) {
        // The text is checked twice, first as the view works it out and then as it reaches the
        // frame's status line through a click. The selection is cleared in between, so that the
        // click is a change.
        EXPECT_EQ(std::string(m_pView->GetSelectionStatusText(c.nRow)), c.text);
        Select({});
        m_pView->GetTree().ClickRow(c.nRow);
        EXPECT_EQ(std::string(m_pFrame->GetStatusText()), c.text);
    }
}

TEST(NewsCutLines, CutTextsRemoveTheirLineAndWhatLiesOnTheFarSide)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // The cut texts are in small letters, as ReadCutLines gives them, and still match CUT HERE and
    // ADVERT. The position decides which side goes: in the first case the mark is at 14 of 75
    // characters, so what precedes it is dropped; in the second ADVERT is at 53 of 74, so what
    // follows is.
    const std::vector<CString> cut = {"-- cut here --", "advert"};
    for (const Case& c : std::vector<Case>{
             // In the first half: the line and what precedes it go, blanks after too.
             {"Header noise\r\n-- CUT HERE --\r\n  Body one\r\nBody two\r\nBody three\r\nBody four\r\n",
              "Body one\r\nBody two\r\nBody three\r\nBody four\r\n"},
             // In the second half: the line and what follows go; CR LF closes the rest.
             {"Body one\r\nBody two\r\nBody three\r\nBody four  \r\nBuy our ADVERT now\r\ntrailer\r\n",
              "Body one\r\nBody two\r\nBody three\r\nBody four  \r\n\r\n"},
             // Every occurrence is handled.
             {"advert\r\nkeep me\r\nmiddle text here\r\nmore text there\r\nadvert at the end\r\n",
              "keep me\r\nmiddle text here\r\nmore text there\r\n\r\n"},
             {"nothing to cut\r\n", "nothing to cut\r\n"},
         }) {
        CString text(c.text);
        ApplyCutLines(text, cut);
        EXPECT_EQ(std::string(text), c.expected) << c.text;
    }
}

TEST(NewsCutLines, TheFileIsReadWithoutCommentsBlanksOrCase)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/cutlines.dat";
    // Two texts are to come out of this: the first line is all comment, the second loses its
    // indent and its trailing comment, the lines of nothing but blanks do not count, and capitals
    // become small.
    std::ofstream(path) << "// a comment line\n   Cut Here   // trailing comment\n\n\t\nADVERT\n";
    const std::vector<CString> texts = ReadCutLines(path.c_str());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(std::string(texts[0]), "cut here");
    EXPECT_EQ(std::string(texts[1]), "advert");
    // A file that does not exist gives an empty list and no error, so a user without cut lines
    // needs no file.
    EXPECT_TRUE(ReadCutLines((dir.path().toStdString() + "/missing").c_str()).empty());
}

// Both tool bar bitmaps (plain, and with text under the pictures) hold one
// 16 x 15 picture for each of the nine buttons, in the buttons' order; the
// outline's row pictures are there.
TEST(NewsToolBar, BothBitmapsHoldAPictureForEachButtonAndTheRowPicturesAreThere)
{
    RegisterVelnaroResources();
    for (int nId : {int(IDR_NEWS), 280}) {
        const QPixmap strip(QString(":/res/toolbar/%1.png").arg(nId));
        ASSERT_FALSE(strip.isNull()) << nId;
        // Nine pictures of 16 make 144. A strip one picture short would be 128 wide and leave the
        // last button without one.
        EXPECT_EQ(strip.width(), 9 * 16) << nId;
        EXPECT_EQ(strip.height(), 15) << nId;
    }
    // The outline rows' pictures: a new article read, a series with every
    // part, a series still missing parts, a web-page source, an article.
    for (int nId : {341, 329, 482, 270, 292})
        EXPECT_FALSE(QPixmap(QString(":/res/bitmap/%1.png").arg(nId)).isNull()) << nId;
}

TEST(NewsServersList, GoldenBytesAndTheSavedOrder)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/newsfeed.dat";
    CNewsServersData data;
    data.SetFilePath(path.c_str());
    data.m_servers.Add("news.b.example");
    data.m_servers.Add("Alpha");
    data.m_servers.Add("zeta");
    data.m_servers.Add("alpha2");
    // The default server (the first) stays first; the rest in letter order, case ignored.
    OrderServersForSave(data.m_servers, "news.b.example");
    ASSERT_TRUE(data.Save());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 4-byte 1, then a 2-byte count of 4, low byte first, then the names, each after one byte of
    // length: 0x0E is 14 for news.b.example. The lengths 4 and 2 are given to std::string because
    // the text would otherwise end at its first zero byte.
    const std::string expected = std::string("\x01\x00\x00\x00", 4) + std::string("\x04\x00", 2) + "\x0E" +
                                 "news.b.example" + "\x05" + "Alpha" + "\x06" + "alpha2" + "\x04" + "zeta";
    EXPECT_EQ(bytes, expected);
    CNewsServersData again;
    again.SetFilePath(path.c_str());
    again.Load();
    ASSERT_EQ(again.m_servers.GetSize(), 4);
    EXPECT_EQ(std::string(again.m_servers[0]), "news.b.example");
    EXPECT_EQ(std::string(again.m_servers[3]), "zeta");
}

// Properties on a row that stands for no object edits its label: the text
// the user enters on OK, the old one kept on Cancel.
TEST_F(CNewsWindowTest, PropertiesOfARowWithoutAnObjectEditsItsLabel)
{
    FillOutline();
    CTreeRowList& rows = m_pDoc->GetOutline().Rows();
    const int nRow = rows.AddRow("Loose label");
    ASSERT_EQ(m_pDoc->GetOutline().GetRowObject(nRow), nullptr);
    const int nCount = rows.GetCount();
    // Adding sources has marked the document as modified, so the mark is cleared to let the last
    // check see whether the label edit sets it.
    m_pDoc->SetModifiedFlag(FALSE);
    // Cancel has to come first: the dialog is expected to open with "Loose label" in both turns,
    // and after an OK the label would be another.
    for (const auto& [nAnswer, pszTyped, pszAfter] :
         {std::tuple{IDCANCEL, "Dropped", "Loose label"}, std::tuple{IDOK, "Kept label", "Kept label"}}) {
        Select({nRow});
        m_wizardAnswers.AnswerDialog([&, nAnswer = nAnswer, pszTyped = pszTyped](CWnd* pDlg) {
            CString strCaption, strPrompt, strText;
            pDlg->GetWindowText(strCaption);
            pDlg->GetDlgItemText(1180, strPrompt);
            pDlg->GetDlgItemText(1170, strText);
            EXPECT_EQ(std::string(strCaption), "Edit News Item Label");
            EXPECT_EQ(std::string(strPrompt), "News Item:");
            EXPECT_EQ(std::string(strText), "Loose label");
            pDlg->SetDlgItemText(1170, pszTyped);
            // OK goes through the dialog's own handler, which is what takes over the text typed.
            // For Cancel the return value is enough.
            if (nAnswer == IDOK)
                pDlg->SendMessage(WM_COMMAND, IDOK, 0);
            return nAnswer;
        });
        m_pView->Items().EditItemProperties();
        EXPECT_EQ(std::string(rows.GetText(nRow, 0)), pszAfter);
    }
    EXPECT_EQ(rows.GetCount(), nCount);
    EXPECT_FALSE(m_pDoc->IsModified()) << "a label is not the document's";
}

// ---- against servers

namespace {
// Runs the same window against one private INN server shared by the whole suite. Articles a test
// feeds stay there for the tests after it, so tests that do not count on a fixed number ask for at
// least one article.
class CNewsWindowInnTest : public CNewsWindowTest {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base class's one of the same name, so the resources have to be
        // registered by calling it here.
        CNewsWindowTest::SetUpTestSuite();
        s_server = new inntest::InnServer;
        // The group is made only if the server has started. The outcome is kept in s_ready, and
        // SetUp reports it in each test with the reason in s_why.
        s_ready = s_server->Start(s_why) && s_server->NewGroup("alt.velnaro.window");
        if (s_ready)
            s_ready = Feed(1, 5);
    }
    static void TearDownTestSuite()
    {
        s_server->Stop();
        delete s_server;
        s_server = nullptr;
    }
    // Posts articles nFirst to nLast in one batch. The number in the id and the subject lets a
    // test recognize an article later.
    static bool Feed(int nFirst, int nLast)
    {
        std::string batch;
        for (int i = nFirst; i <= nLast; ++i) {
            const std::string a = inntest::Article("w" + std::to_string(i) + "@velnaro.test", "alt.velnaro.window",
                                                   "Window article " + std::to_string(i), "text\n");
            // In an rnews batch each article follows a line giving its size in bytes. The size has
            // to be exact, because the next "#! rnews" line is looked for right after that many
            // bytes.
            batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
        }
        return s_server->Feed(batch);
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << s_why;
        CNewsWindowTest::SetUp();
        // The program connects to the standard port 119, and the map leads it to the port of the
        // private server.
        SetTestPortMap(119, s_server->Port());
    }
    // Runs events until no connection is left and gives FALSE if that takes more than 20 seconds,
    // so a retrieval that hangs fails the test instead of blocking it.
    bool Idle()
    {
        return RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 20000);
    }

    static inntest::InnServer* s_server;
    static bool s_ready;
    static std::string s_why;
};
inntest::InnServer* CNewsWindowInnTest::s_server = nullptr;
bool CNewsWindowInnTest::s_ready = false;
std::string CNewsWindowInnTest::s_why;
}  // namespace

TEST_F(CNewsWindowInnTest, ASourceUpdatedTwiceAddsOnlyTheNewArticles)
{
    CNNTPNewsSource* pSource = AddGroup("alt.velnaro.window", "127.0.0.1");
    m_pDoc->Retrievals().UpdateSource(pSource);
    // UpdateSource returns with the job just begun. The reply is handled by the event loop, so
    // nothing can be checked on the articles before Idle().
    EXPECT_EQ(m_pDoc->Retrievals().GetConnectionCount(), 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(pSource->GetArticleCount(), 5);
    EXPECT_EQ(pSource->m_nLastRetrieved, pSource->m_nLastAvailable);
    // Noted so that the second update can be checked by its difference, whatever numbers the
    // server gave the first five.
    const LONG nLastBefore = pSource->m_nLastRetrieved;
    EXPECT_EQ(m_pDoc->Retrievals().GetBusyCount(), 0);
    EXPECT_EQ(m_pView->GetBusyTimer(), 0u);
    EXPECT_EQ(std::string(m_pFrame->GetStatusText()), "Finished retrieving article headers");

    ASSERT_TRUE(Feed(6, 8));
    m_pDoc->Retrievals().UpdateSource(pSource);
    ASSERT_TRUE(Idle());
    // The second update asked from the last article on: three new rows, no copies.
    EXPECT_EQ(pSource->GetArticleCount(), 8);
    EXPECT_EQ(pSource->m_nLastRetrieved, nLastBefore + 3);
    // The subjects differ and none answers another, so there are no group rows and the rows below
    // the source are just the 8 articles.
    EXPECT_EQ(m_pDoc->GetOutline().Rows().GetDescendantCount(RowOfObject(pSource)), 8);
    int nNew = 0;
    for (int i = 0; i < pSource->GetArticleCount(); ++i)
        nNew += pSource->GetArticle(i)->m_bNew ? 1 : 0;
    // The five articles of the first update have lost their mark as new, and just 6 to 8 carry it.
    // Being new is not the same as being unread: all 8 still are.
    EXPECT_EQ(nNew, 3);
    EXPECT_EQ(pSource->m_nUnread, 8);
}

TEST_F(CNewsWindowInnTest, AnArticleBodyIsShownInTheNewsReadingWindow)
{
    // ShowArticles opens a reading window, and its kind has to be registered before one can be
    // made.
    RegisterMessageWindows();
    CNNTPNewsSource* pSource = AddGroup("alt.velnaro.window", "127.0.0.1");
    m_pDoc->Retrievals().UpdateSource(pSource);
    ASSERT_TRUE(Idle());
    ASSERT_GE(pSource->GetArticleCount(), 1);
    CNNTPMsgHeader* pArticle = pSource->GetArticle(0);
    const int nRow = RowOfObject(pArticle);
    ASSERT_GE(nRow, 0);
    // The result is the number of articles asked for, here the one row given.
    ASSERT_EQ(m_pDoc->Retrievals().ShowArticles({nRow}), 1);
    // The reading window opens at once on the placeholder, then gets the text.
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindNews);
    ASSERT_NE(pReader, nullptr);
    ASSERT_TRUE(Idle());
    ASSERT_NE(m_pDoc->Retrievals().GetShownArticle(), nullptr);
    EXPECT_EQ(std::string(m_pDoc->Retrievals().GetShownArticle()->GetBody()).find("text"), 0u)
        << m_pDoc->Retrievals().GetShownArticle()->GetBody();
    EXPECT_TRUE(pArticle->m_bRead);
    // The text went into the window opened for the placeholder; no second one was made for it.
    EXPECT_EQ(FindMessageFrame(FALSE, messageKindNews), pReader);
    // TearDown closes just the news frame, so the reading window has to be closed here or the next
    // test would find it.
    pReader->DestroyWindow();
}

TEST_F(CNewsWindowInnTest, SaveAsWritesTheShownArticleOnceItsTextHasCome)
{
    RegisterMessageWindows();
    CNNTPNewsSource* pSource = AddGroup("alt.velnaro.window", "127.0.0.1");
    m_pDoc->Retrievals().UpdateSource(pSource);
    ASSERT_TRUE(Idle());
    ASSERT_GE(pSource->GetArticleCount(), 1);
    // Nothing shown yet: nothing to save.
    EXPECT_FALSE(IsEnabled(m_pView, ID_FILE_SAVE_AS));
    CNNTPMsgHeader* pArticle = pSource->GetArticle(0);
    ASSERT_EQ(m_pDoc->Retrievals().ShowArticles({RowOfObject(pArticle)}), 1);
    // The command is enabled when the text has arrived; the placeholder shown until then is
    // nothing to save.
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(IsEnabled(m_pView, ID_FILE_SAVE_AS));

    TempDir mine;  // the user's own folder: the program's own refuse a save
    const std::string path = mine.path() + "/saved article.txt";
    CModalResponder responder;
    std::vector<std::pair<CString, CString>> filters;
    DWORD dwFlags = 0;
    // The dialog is gone once the command returns, so its filters and flags are copied out while
    // it is open. The cast holds because this command asks with a file dialog.
    responder.AnswerDialog([&](CWnd* pDlg) {
        auto* pFile = static_cast<CFileDialog*>(pDlg);
        filters = CFileDialog::FilterPairs(pFile->m_ofn.lpstrFilter);
        dwFlags = pFile->m_ofn.Flags;
        pFile->Choose(path.c_str());
        return IDOK;
    });
    m_pView->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(std::string(filters[0].first), "All files (*.*)");
    EXPECT_EQ(std::string(filters[0].second), "*.*");
    EXPECT_TRUE(dwFlags & OFN_OVERWRITEPROMPT);
    std::ifstream in(path, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    const std::string text = saved.str();
    const size_t nBlank = text.find("\r\n\r\n");
    ASSERT_NE(nBlank, std::string::npos) << text;
    // Field names as the overview gave them, in any letter case.
    std::string head = text.substr(0, nBlank + 2);
    const std::string body = text.substr(nBlank);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_NE(head.find("subject: window article 1\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("newsgroups: alt.velnaro.window\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("message-id: <w1@velnaro.test>\r\n"), std::string::npos) << head;
    // The article was fed with a bare LF at the line end and is saved with CR LF.
    EXPECT_NE(body.find("text\r\n"), std::string::npos) << body;
    // One question in all, the file dialog: no error box came up after it.
    EXPECT_EQ(responder.Asked().size(), 1u);
    if (CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindNews))
        pReader->DestroyWindow();
}

// The news window in a real window with three sources, two of them groups of
// the private INN server with threads: tools/screenshots/newswindow.sh.
TEST_F(CNewsWindowInnTest, Screenshot)
{
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    struct Post {
        const char* group;
        const char* id;
        const char* refs;
        const char* from;
        const char* subject;
        const char* date;
    };
    // The references build the threads: m2 answers m1, m3 answers both, m5 answers m4 and w2
    // answers w1. That makes six articles in one group and three in the other, the numbers waited
    // for below.
    const Post posts[] = {
        {"alt.velnaro.modems", "m1", "", "Ann Lee <ann@example.com>", "Which 28.8 modem?",
         "Mon, 14 Dec 2026 08:10:00 +0000"},
        {"alt.velnaro.modems", "m2", "<m1@shot.test>", "Bob Ray <bob@example.net>", "Re: Which 28.8 modem?",
         "Mon, 14 Dec 2026 09:30:00 +0000"},
        {"alt.velnaro.modems", "m3", "<m1@shot.test> <m2@shot.test>", "Cy Young <cy@example.org>",
         "Re: Which 28.8 modem?", "Mon, 14 Dec 2026 11:02:00 +0000"},
        {"alt.velnaro.modems", "m4", "", "Dee Park <dee@example.com>", "Fax software for Windows 95",
         "Mon, 14 Dec 2026 12:45:00 +0000"},
        {"alt.velnaro.modems", "m5", "<m4@shot.test>", "Ed Stone <ed@example.net>", "Re: Fax software for Windows 95",
         "Tue, 15 Dec 2026 07:20:00 +0000"},
        {"alt.velnaro.modems", "m6", "", "Fay Hill <fay@example.org>", "Dial-up scripts that work",
         "Tue, 15 Dec 2026 08:05:00 +0000"},
        {"alt.velnaro.weather", "w1", "", "Gus Lane <gus@example.com>", "Snow in the mountains",
         "Mon, 14 Dec 2026 17:00:00 +0000"},
        {"alt.velnaro.weather", "w2", "<w1@shot.test>", "Hal Moss <hal@example.net>", "Re: Snow in the mountains",
         "Mon, 14 Dec 2026 19:40:00 +0000"},
        {"alt.velnaro.weather", "w3", "", "Ivy Chen <ivy@example.org>", "Weekend forecast",
         "Tue, 15 Dec 2026 06:30:00 +0000"},
    };
    ASSERT_TRUE(s_server->NewGroup("alt.velnaro.modems"));
    ASSERT_TRUE(s_server->NewGroup("alt.velnaro.weather"));
    std::string batch;
    for (const Post& p : posts) {
        // The References line is left out when there are none, and the empty line after Date ends
        // the header.
        const std::string a = std::string("Path: feeder\nFrom: ") + p.from + "\nNewsgroups: " + p.group +
                              "\nSubject: " + p.subject + "\nMessage-ID: <" + p.id + "@shot.test>\n" +
                              (*p.refs ? std::string("References: ") + p.refs + "\n" : std::string()) +
                              "Date: " + p.date + "\n\nText of " + p.id + "\n";
        batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
    }
    ASSERT_TRUE(s_server->Feed(batch));
    CNNTPNewsSource* pModems = AddGroup("alt.velnaro.modems", "127.0.0.1");
    pModems->SetName("Modems");
    CNNTPNewsSource* pWeather = AddGroup("alt.velnaro.weather", "127.0.0.1");
    pWeather->SetName("Weather");
    auto* pWeb = new CURLNewsSource;
    pWeb->SetName("Velnaro news page");
    pWeb->SetLocation("http://127.0.0.1/news.htm");
    m_pDoc->AddSource(pWeb);
    for (CNNTPNewsSource* pSource : {pModems, pWeather}) {
        // An update may come before the server has filed the whole batch, so it is repeated until
        // the articles are there, 100 times at most. The checks after the loop report it if they
        // do not come.
        for (int i = 0; i < 100 && pSource->GetArticleCount() < (pSource == pModems ? 6 : 3); ++i) {
            m_pDoc->Retrievals().UpdateSource(pSource);
            ASSERT_TRUE(Idle());
            RunEventsFor(50);
        }
    }
    ASSERT_EQ(pModems->GetArticleCount(), 6);
    ASSERT_EQ(pWeather->GetArticleCount(), 3);
    CTreeRowList& rows = m_pDoc->GetOutline().Rows();
    rows.Expand(0, TRUE, TRUE);
    // The count is read again on each turn, so the loop runs to the end of the outline as it
    // stands then.
    for (int i = 0; i < rows.GetCount(); ++i)
        rows.Expand(i, TRUE, TRUE);
    // Two articles read: they show in the old articles' font and colour.
    Select({RowOf("Which 28.8 modem?"), RowOf("Weekend forecast")});
    m_pView->SendMessage(WM_COMMAND, ID_NEWS_MARK_READ, 0);
    Select({RowOf("Fax software for Windows 95")});
    GetWidget(m_pFrame)->resize(780, 440);
    m_pFrame->ShowWindow(SW_SHOW);
    // Gives the window time to be shown and painted before it is grabbed.
    RunEventsFor(600);
    EXPECT_TRUE(GetWidget(m_pFrame)->grab().toImage().save(QString(shots) + "/news-window.png"));
}

TEST_F(CNewsWindowInnTest, ASourceWithoutAServerAndNoneConfiguredAsksAndEndsItsJob)
{
    // The source names no server, and the test's new home has none set up either, so the update
    // has nowhere to connect to.
    CNNTPNewsSource* pSource = AddGroup("alt.velnaro.window", "");
    CModalResponder responder;
    // The answer has to be ready before the update, which asks its question at once.
    responder.Answer(IDNO);
    m_pDoc->Retrievals().UpdateSource(pSource);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_NE(responder.Asked()[0].text.find("Would you like to add a news server now?"), std::string::npos);
    // No server: the job ends at once instead of waiting for a stop.
    EXPECT_EQ(m_pDoc->Retrievals().GetConnectionCount(), 0);
    EXPECT_EQ(pSource->GetArticleCount(), 0);
}

namespace {
// alt.slow's 400 headers, sent in small pieces: a retrieval still runs a
// while after the server read XOVER.
void ServeSlowOverview(CScriptedNntpServer& server)
{
    // The 400 lines come to about 21,000 bytes, which in pieces of 64 makes more than 300 of them.
    // This leaves a test time to act between the first header and the last.
    std::string overview = "224 overview follows\r\n";
    for (int i = 1; i <= 400; ++i)
        overview += std::to_string(i) + "\tSlow " + std::to_string(i) + "\tx@y\tTue, 15 Dec 2026\t<slow" +
                    std::to_string(i) + "@x>\t\t10\t1\r\n";
    overview += ".\r\n";
    server.Answer("GROUP", "211 400 1 400 alt.slow\r\n");
    server.Answer("XOVER", overview);
    server.Answer("QUIT", "205 bye\r\n");
    server.m_nPiece = 64;
    SetTestPortMap(119, server.Port());
}
}  // namespace

TEST_F(CNewsWindowTest, StopDuringTheOverviewSendsQuitAndSaysSo)
{
    CScriptedNntpServer server;
    ServeSlowOverview(server);
    CNNTPNewsSource* pSource = AddGroup("alt.slow", "127.0.0.1");
    m_pDoc->Retrievals().RetrieveNewHeaders(pSource);
    // The busy count and the view's timer start together with the job, before any event has run.
    EXPECT_EQ(m_pDoc->Retrievals().GetBusyCount(), 1);
    EXPECT_NE(m_pView->GetBusyTimer(), 0u);
    // Seeing XOVER at the server shows that the overview was asked for. The pause after it lets a
    // part of the headers arrive, so the stop falls in the middle.
    ASSERT_TRUE(RunEventsUntil([&] { return server.Received().find("XOVER") != std::string::npos; }, 10000));
    RunEventsFor(100);
    m_pView->SendMessage(WM_COMMAND, ID_STOP_RETRIEVING, 0);
    // Checked right after the command with no events in between: stopping takes the connection off
    // the list at once.
    EXPECT_EQ(m_pDoc->Retrievals().GetConnectionCount(), 0);
    EXPECT_EQ(m_pDoc->Retrievals().GetBusyCount(), 0);
    EXPECT_EQ(m_pView->GetBusyTimer(), 0u);
    EXPECT_EQ(std::string(m_pFrame->GetStatusText()), "Retrieval terminated");
    // The parting QUIT needs the event loop, so it goes out after the job has already ended for
    // the window.
    EXPECT_TRUE(RunEventsUntil([&] { return server.Received().find("QUIT\r\n") != std::string::npos; }, 5000));
    // Fewer than 400 articles proves that the retrieval was really cut short and had not finished
    // before the stop.
    EXPECT_LT(pSource->GetArticleCount(), 400);
}

// A new monitor in the window while headers arrive: the sources go, and the
// connection that fills one goes before them, with its rows.
TEST_F(CNewsWindowTest, ANewMonitorDuringARetrievalEndsItsConnectionFirst)
{
    CScriptedNntpServer server;
    ServeSlowOverview(server);
    CNNTPNewsSource* pSource = AddGroup("alt.slow", "127.0.0.1");
    m_pDoc->Retrievals().RetrieveNewHeaders(pSource);
    ASSERT_TRUE(RunEventsUntil([&] { return server.Received().find("XOVER") != std::string::npos; }, 10000));
    RunEventsFor(100);
    // The call deletes the source the connection is filling. Were the connection still at work,
    // the next piece of overview would write to a source that is gone.
    ASSERT_TRUE(m_pDoc->OnNewDocument());
    EXPECT_EQ(m_pDoc->GetSourceCount(), 0);
    EXPECT_EQ(m_pDoc->Retrievals().GetConnectionCount(), 0);
    EXPECT_EQ(m_pDoc->Retrievals().GetBusyCount(), 0);
    EXPECT_EQ(m_pView->GetBusyTimer(), 0u);
    EXPECT_EQ(m_pDoc->GetOutline().Rows().GetCount(), 0);
    EXPECT_TRUE(RunEventsUntil([&] { return server.Received().find("QUIT\r\n") != std::string::npos; }, 5000));
    // More events run after QUIT so that anything still on its way has the time to arrive; it must
    // not bring back a row.
    RunEventsFor(200);
    EXPECT_EQ(m_pDoc->GetOutline().Rows().GetCount(), 0);
}

// A server whose overview goes on past what one update keeps, in bytes of
// long lines or in headers of short ones: the headers that fit stay in the
// window, the rest is not read, and a message says why; the next update asks
// from the one after the last header kept.
TEST_F(CNewsWindowTest, AnOverviewLargerThanOneUpdateKeepsStopsAndSaysWhy)
{
    // A long line holds this text twice, in the subject and in the sender, which makes it 204,864
    // bytes.
    const std::string strLong(100 * 1024, 'w');
    const auto longLine = [&](int n) {
        return std::to_string(n) + "\tSubject " + strLong + "\tann" + strLong + "@example.com\tTue, 15 Dec 2026\t<big" +
               std::to_string(n) + "@x>\t\t10\t1";
    };
    const auto shortLine = [](int n) {
        return std::to_string(n) + "\ts\ta@b\td\t<" + std::to_string(n) + "@x>\t\t1\t1";
    };
    // The line numbers have four digits throughout this case, so the lines are of one length and a
    // plain division tells how many fit. With the 64 MB the message names, 67,108,864 / 204,864
    // gives 327.
    const int nLongFit = int(TAsyncNntpSocket::kOverviewLimit / longLine(1001).size());
    const struct {
        const char* name;
        int articles;
        std::function<std::string(int)> line;
        int fit;
    } cases[] = {
        {"long lines", 400, longLine, nLongFit},
        {"short lines", TAsyncNntpSocket::kOverviewArticleLimit + 50, shortLine,
         TAsyncNntpSocket::kOverviewArticleLimit},
    };
    const std::string strWhy = DescribeNntpResult(NNTP_ERR_OVERVIEWTOOLARGE).str();
    EXPECT_NE(strWhy.find("100,000 headers, or 64 MB"), std::string::npos) << strWhy;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server has to offer more than fits, or the limit would not be reached and the case
        // would prove nothing.
        ASSERT_LT(c.fit, c.articles);
        std::string overview = "224 overview follows\r\n";
        // The articles are numbered from 1001, so the last number retrieved, 1000 + fit, cannot be
        // confused with the count of headers kept.
        for (int i = 1; i <= c.articles; ++i)
            overview += c.line(1000 + i) + "\r\n";
        overview += ".\r\n";
        CScriptedNntpServer server;
        server.Answer("GROUP", "211 " + std::to_string(c.articles) + " 1001 " + std::to_string(1000 + c.articles) +
                                   " alt.big\r\n");
        server.Answer("XOVER", overview);
        server.Answer("QUIT", "205 bye\r\n");
        // The text of the long case is about 80 MB and is not needed here any more, so it is let
        // go before the retrieval builds up its own.
        overview = std::string();
        SetTestPortMap(119, server.Port());
        CNNTPNewsSource* pSource = AddGroup("alt.big", "127.0.0.1");
        CModalResponder responder;
        m_pDoc->Retrievals().UpdateSource(pSource);
        // The wait is much longer than elsewhere, because tens of megabytes or 100,000 headers
        // have to pass through the event loop.
        ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 240000));
        EXPECT_EQ(pSource->GetArticleCount(), c.fit);
        EXPECT_EQ(pSource->m_nLastRetrieved, 1000 + c.fit);
        EXPECT_EQ(m_pDoc->Retrievals().GetBusyCount(), 0);
        const std::string strDuring =
            "The following error occurred with the news server 127.0.0.1 during data transfer.";
        ASSERT_EQ(responder.Asked().size(), 1u);
        EXPECT_EQ(responder.Asked()[0].text, strDuring + "\n" + strWhy);
        // The same two texts appear in the box on two lines and in the status line on one, joined
        // by a blank.
        EXPECT_EQ(std::string(m_pFrame->GetStatusText()), strDuring + " " + strWhy);
        // Empties the monitor for the next case, which adds a source of the same name.
        m_pDoc->OnNewDocument();
    }
}

// A group name no GROUP line can carry, read from a monitor file: updating
// it ends with a message naming the server, the step and the name, and the
// name never goes to the server.
TEST_F(CNewsWindowTest, AGroupNameNoServerCanBeAskedForEndsTheUpdateWithAMessage)
{
    CScriptedNntpServer server;
    // The server would answer a GROUP command, so if none is received it is because the program
    // did not send one.
    server.Answer("GROUP", "211 1 1 1 alt.bad\r\n");
    server.Answer("QUIT", "205 bye\r\n");
    SetTestPortMap(119, server.Port());
    AddGroup("alt.bad name", "127.0.0.1");
    const std::string strPath = m_home.path() + "/badname.mon";
    // The name takes the way through a file, since a monitor file can hold a name that no list of
    // a server would have given.
    ASSERT_TRUE(m_pDoc->OnSaveDocument(strPath.c_str()));
    // Opened as the window opens a monitor file: read, then shown.
    ASSERT_TRUE(m_pDoc->OnOpenDocument(strPath.c_str()));
    m_pView->OnInitialUpdate();
    ASSERT_EQ(m_pDoc->GetSourceCount(), 1);
    // Opening the file made new sources, so the pointer has to be fetched from the document again;
    // the one AddGroup returned is of the old content.
    auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, m_pDoc->GetSource(0));
    ASSERT_NE(pSource, nullptr);
    ASSERT_EQ(std::string(pSource->m_strGroup.c_str()), "alt.bad name");
    CNewsOutline& outline = m_pDoc->GetOutline();
    const int nRow = outline.FindItem(pSource);
    ASSERT_GE(nRow, 0);
    outline.Rows().Select(-1, FALSE);
    outline.Rows().Select(nRow, TRUE);
    // The command is offered in spite of the name: the refusal comes during the update and not
    // through a greyed menu item.
    ASSERT_TRUE(IsEnabled(m_pView, ID_NEWS_UPDATE_NOW));

    CModalResponder responder;
    m_pView->SendMessage(WM_COMMAND, ID_NEWS_UPDATE_NOW, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 10000));
    const std::string strDuring =
        "The following error occurred with the news server 127.0.0.1 during the group update.";
    const std::string strWhy = "\"alt.bad name\" is not a newsgroup name. A newsgroup name has no blanks and only "
                               "printable ASCII characters, and an address holding \"@\" names an article.";
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text, strDuring + "\n" + strWhy);
    EXPECT_EQ(std::string(m_pFrame->GetStatusText()), strDuring + " " + strWhy);
    // QUIT is waited for first, as it ends the conversation. Only then does the missing GROUP mean
    // that the name was not sent at all.
    EXPECT_TRUE(RunEventsUntil([&] { return server.Received().find("QUIT\r\n") != std::string::npos; }, 5000));
    EXPECT_EQ(server.Received().find("GROUP"), std::string::npos) << server.Received();
    EXPECT_EQ(pSource->GetArticleCount(), 0);
}

// No socket can be made for an update (the program has used up its
// descriptors): the job ends as the update of a server that cannot be
// reached ends, just before, with its status text, instead of staying
// until Stop.
TEST_F(CNewsWindowTest, AnUpdateWithoutASocketEndsAsAnUnreachableServerDoes)
{
    // Nothing listens on this port, so the first turn of the loop gets a refused connection.
    SetTestPortMap(119, UnusedLoopbackPort());
    CNNTPNewsSource* pSource = AddGroup("alt.nosocket", "127.0.0.1");
    CNewsOutline& outline = m_pDoc->GetOutline();
    outline.Rows().Select(-1, FALSE);
    outline.Rows().Select(outline.FindItem(pSource), TRUE);
    ASSERT_TRUE(IsEnabled(m_pView, ID_NEWS_UPDATE_NOW));

    CModalResponder responder;
    // The unreachable server comes first and sets the pattern; the turn without descriptors has to
    // give the same status text and no box.
    for (const bool bShortage : {false, true}) {
        SCOPED_TRACE(bShortage ? "no socket" : "unreachable");
        // Cleared for each turn, so that the text left by the first cannot satisfy the check of
        // the second.
        m_pDoc->Retrievals().SetStatusText("");
        {
            // The shortage lasts just for the command, which is when the socket would be made. It
            // ends with the block, since the event loop and the checks may need descriptors of
            // their own.
            std::unique_ptr<CNoFreeDescriptors> pShortage;
            if (bShortage)
                pShortage = std::make_unique<CNoFreeDescriptors>();
            m_pView->SendMessage(WM_COMMAND, ID_NEWS_UPDATE_NOW, 0);
        }
        EXPECT_TRUE(RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 3000));
        EXPECT_EQ(std::string(m_pFrame->GetStatusText()), "Unable to connect to news server.");
        EXPECT_EQ(responder.Asked().size(), 0u) << "the status line only";
    }
}

TEST_F(CNewsWindowTest, TheLowestArticlesGoneFromTheServerLeaveTheOutline)
{
    // Five articles: a thread (1, its answer 2), a group of two (3, 4) and 5.
    auto overviewOf = [](int nFirst) {
        struct Item {
            int n;
            const char* subject;
            const char* refs;
        };
        std::string text = "224 overview follows\r\n";
        for (const Item& item : std::vector<Item>{
                 {1, "Topic A", ""}, {2, "Re: Topic A", "<l1@x>"}, {3, "Other", ""}, {4, "Other", ""}, {5, "Solo", ""}})
            if (item.n >= nFirst)
                text += std::to_string(item.n) + "\t" + item.subject + "\tann@example.com\tTue, 15 Dec 2026\t<l" +
                        std::to_string(item.n) + "@x>\t" + item.refs + "\t10\t1\r\n";
        return text + ".\r\n";
    };
    CNNTPNewsSource* pSource = AddGroup("alt.lowest", "127.0.0.1");
    {
        CScriptedNntpServer server;
        server.Answer("GROUP", "211 5 1 5 alt.lowest\r\n");
        server.Answer("XOVER", overviewOf(1));
        server.Answer("QUIT", "205 bye\r\n");
        SetTestPortMap(119, server.Port());
        m_pDoc->Retrievals().UpdateSource(pSource);
        ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 10000));
        ASSERT_EQ(pSource->GetArticleCount(), 5);
    }
    // The server cancelled 1 to 3 and renumbered: its first article is now 4.
    CScriptedNntpServer server;
    // The numbers are count, first and last: 2 articles, from 4 to 5. Headers held below 4 have to
    // go, which takes 1 to 3 out of the list and the outline.
    server.Answer("GROUP", "211 2 4 5 alt.lowest\r\n");
    server.Answer("XOVER", "224 overview follows\r\n.\r\n");
    server.Answer("QUIT", "205 bye\r\n");
    SetTestPortMap(119, server.Port());
    m_pDoc->Retrievals().UpdateSource(pSource);
    ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 10000));
    // The next overview would ask from after the last article it has, past
    // the group's last: nothing new, so no XOVER goes out.
    EXPECT_NE(server.Received().find("GROUP alt.lowest"), std::string::npos) << server.Received();
    // The last header held is 5 and the group's last is 5 as well, so asking from 6 on would be
    // asking for nothing.
    EXPECT_EQ(server.Received().find("XOVER"), std::string::npos) << server.Received();
    EXPECT_EQ(pSource->GetArticleCount(), 2);
    const CNewsOutline& outline = m_pDoc->GetOutline();
    const CTreeRowList& rows = outline.Rows();
    const int nRow = RowOfObject(pSource);
    // The group left with one article went; the two articles stand alone.
    EXPECT_EQ(rows.GetDescendantCount(nRow), 2);
    // With 3 gone the group of "Other" has one article left, so its row is dropped and each row
    // below the source must be an article itself.
    for (int i = nRow + 1; i <= rows.GetLastDescendant(nRow); ++i)
        EXPECT_TRUE(DYNAMIC_DOWNCAST(CNNTPMsgHeader, outline.GetRowObject(i))) << i;
    // The three articles removed were unread, so the source's count has to fall from 5 to 2 with
    // them.
    EXPECT_EQ(pSource->m_nUnread, 2);
}

// A newsgroup moved to another server in its Properties starts afresh there:
// the new server's articles are asked for from its first, and none of the
// old server's rows stays to open the new server's article of its number.
TEST_F(CNewsWindowTest, AGroupMovedToAnotherServerStartsAfreshThere)
{
    // The id names the server, so article 502 of the old server and 502 of the new one can be told
    // apart although their numbers are equal.
    const auto overview = [](const char* pszServer, std::initializer_list<int> numbers) {
        std::string text = "224 overview follows\r\n";
        for (const int n : numbers)
            text += std::to_string(n) + "\tArticle " + std::to_string(n) + " of " + pszServer +
                    "\tann@example.com\tTue, 15 Dec 2026\t<" + std::to_string(n) + "@" + pszServer + ">\t\t10\t1\r\n";
        return text + ".\r\n";
    };
    // Collects the ids and sorts them, so that the comparisons do not depend on the order in which
    // the source keeps them.
    const auto ids = [](const CNNTPNewsSource* pSource) {
        std::vector<std::string> all;
        for (int i = 0; i < pSource->GetArticleCount(); ++i)
            all.push_back(pSource->GetArticle(i)->m_strMessageId.str());
        std::sort(all.begin(), all.end());
        return all;
    };
    CNNTPNewsSource* pSource = AddGroup("alt.moved", "127.0.0.1");
    {
        CScriptedNntpServer old;
        old.Answer("GROUP", "211 3 502 504 alt.moved\r\n");
        old.Answer("XOVER", overview("old", {502, 503, 504}));
        old.Answer("QUIT", "205 bye\r\n");
        SetTestPortMap(119, old.Port());
        m_pDoc->Retrievals().UpdateSource(pSource);
        ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 10000));
        ASSERT_EQ(ids(pSource), (std::vector<std::string>{"<502@old>", "<503@old>", "<504@old>"}));
    }
    // The source's server changed in Newsgroup Properties.
    RegisterNewsSourceEditor();
    Select({RowOfObject(pSource)});
    // Types the new server and presses OK through the dialog's own handler, so the change takes
    // the same path as a user's.
    m_wizardAnswers.AnswerDialog([](CWnd* pProps) {
        pProps->SetDlgItemText(IDC_NGPROPS_SERVER, "localhost");
        pProps->SendMessage(WM_COMMAND, IDOK, 0);
        return IDOK;
    });
    m_pView->SendMessage(WM_COMMAND, ID_NEWS_PROPERTIES, 0);
    // The editor is registered for the whole program, so it is taken out again for the tests that
    // expect none.
    SetNewsSourceEditor(nullptr);
    ASSERT_EQ(std::string(pSource->GetLocation()), "localhost");
    // The old headers and rows go as soon as the server changes, before any connection to the new
    // one.
    EXPECT_EQ(pSource->GetArticleCount(), 0);
    EXPECT_EQ(m_pDoc->GetOutline().Rows().GetDescendantCount(RowOfObject(pSource)), 0);

    CScriptedNntpServer moved;
    moved.Answer("GROUP", "211 510 1 510 alt.moved\r\n");
    moved.Answer("XOVER", overview("new", {1, 2, 502, 510}));
    moved.Answer("QUIT", "205 bye\r\n");
    SetTestPortMap(119, moved.Port());
    m_pDoc->Retrievals().UpdateSource(pSource);
    ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 10000));
    // The range begins at the new server's first article. Had the old mark of 504 been kept, the
    // request would start at 505 and miss 1, 2 and 502.
    EXPECT_NE(moved.Received().find("XOVER 1-510\r\n"), std::string::npos) << moved.Received();
    EXPECT_EQ(ids(pSource), (std::vector<std::string>{"<1@new>", "<2@new>", "<502@new>", "<510@new>"}));
    EXPECT_EQ(m_pDoc->GetOutline().Rows().GetDescendantCount(RowOfObject(pSource)), 4);
}

// The retrieval of an article's text that ends without it (refused, or cut
// off in mid-article) says what failed, and the reading window that waited
// for the text closes instead of waiting on.
TEST_F(CNewsWindowTest, AnArticleThatDoesNotComeClosesItsWaitingWindow)
{
    RegisterMessageWindows();
    CNNTPNewsSource* pSource = AddGroup("alt.broken", "127.0.0.1");
    {
        CScriptedNntpServer server;
        server.Answer("GROUP", "211 1 1 1 alt.broken\r\n");
        // The first server gives just the header, so the article has a row but no text yet, and
        // opening it needs another retrieval.
        server.Answer("XOVER", "224 overview follows\r\n"
                               "1\tBroken\tann@example.com\tTue, 15 Dec 2026\t<b1@x>\t\t10\t1\r\n.\r\n");
        server.Answer("QUIT", "205 bye\r\n");
        SetTestPortMap(119, server.Port());
        m_pDoc->Retrievals().UpdateSource(pSource);
        ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 10000));
        ASSERT_EQ(pSource->GetArticleCount(), 1);
    }
    // What the box says; with none, what the status line says.
    const struct {
        const char* name;
        std::string answer;
        bool cut;
        std::string told;
    } cases[] = {
        {"refused", "423 no such article\r\n", false, "423 no such article"},
        {"cut off", "220 1 <b1@x>\r\nSubject: Broken\r\n\r\nThe first line and no", true,
         "The following error occurred with the news server 127.0.0.1"},
        {"no server", "", false, "Unable to connect to news server."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CScriptedNntpServer> server;
        if (!c.answer.empty()) {
            server.emplace();
            server->Answer("GROUP", "211 1 1 1 alt.broken\r\n");
            server->Answer("ARTICLE", c.answer);
            server->Answer("QUIT", "205 bye\r\n");
            if (c.cut)
                server->m_closeAfter = "ARTICLE";
        }
        // Without a server the port leads to one nobody listens on, so the connection itself
        // fails.
        SetTestPortMap(119, server ? server->Port() : UnusedLoopbackPort());
        CModalResponder responder;
        ASSERT_EQ(m_pDoc->Retrievals().ShowArticles({RowOfObject(pSource->GetArticle(0))}), 1);
        // The window is open at once, before the failure is known; otherwise its closing below
        // would prove nothing.
        ASSERT_NE(FindMessageFrame(FALSE, messageKindNews), nullptr);
        ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 10000));
        EXPECT_TRUE(RunEventsUntil([&] { return FindMessageFrame(FALSE, messageKindNews) == nullptr; }, 2000));
        // A server that answered wrongly is reported in a box, an unreachable one in the status
        // line alone. That is also why one box is expected in the first two cases and none in the
        // third.
        const std::string told = server ? (responder.Asked().empty() ? std::string() : responder.Asked()[0].text)
                                        : std::string(m_pFrame->GetStatusText());
        EXPECT_EQ(responder.Asked().size(), server ? 1u : 0u);
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        // After a failure there is no text to act on, so the placeholder must not count as the
        // article's text.
        EXPECT_FALSE(m_pDoc->Retrievals().HasShownArticleText());
    }
}

TEST_F(CNewsWindowTest, ClosingTheReadingWindowStopsTheRetrievalOfItsArticle)
{
    RegisterMessageWindows();
    CNNTPNewsSource* pSource = AddGroup("alt.pending", "127.0.0.1");
    {
        CScriptedNntpServer server;
        server.Answer("GROUP", "211 1 1 1 alt.pending\r\n");
        server.Answer("XOVER", "224 overview follows\r\n"
                               "1\tPending\tann@example.com\tTue, 15 Dec 2026\t<p1@x>\t\t10\t1\r\n.\r\n");
        server.Answer("QUIT", "205 bye\r\n");
        SetTestPortMap(119, server.Port());
        m_pDoc->Retrievals().UpdateSource(pSource);
        ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->Retrievals().GetConnectionCount() == 0; }, 10000));
        ASSERT_EQ(pSource->GetArticleCount(), 1);
    }
    // This server never sends the article's text.
    CScriptedNntpServer server;
    // There is no answer for ARTICLE here, so the request stays open until the window is closed.
    server.Answer("GROUP", "211 1 1 1 alt.pending\r\n");
    server.Answer("QUIT", "205 bye\r\n");
    SetTestPortMap(119, server.Port());
    ASSERT_EQ(m_pDoc->Retrievals().ShowArticles({RowOfObject(pSource->GetArticle(0))}), 1);
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindNews);
    ASSERT_NE(pReader, nullptr);
    // The window is closed only once the request has reached the server, so that there is a
    // running retrieval to stop.
    ASSERT_TRUE(RunEventsUntil([&] { return server.Received().find("ARTICLE 1\r\n") != std::string::npos; }, 10000));
    EXPECT_EQ(m_pDoc->Retrievals().GetConnectionCount(), 1);
    ASSERT_NE(m_pDoc->Retrievals().GetShownArticle(), nullptr);
    EXPECT_STREQ(m_pDoc->Retrievals().GetShownArticle()->GetBody(), kRetrievingBodyText);

    // WM_CLOSE is what the window gets when the user closes it, unlike DestroyWindow, so the way
    // that stops the retrieval is the one taken.
    pReader->SendMessage(WM_CLOSE);
    RunEventsFor(50);
    EXPECT_EQ(FindMessageFrame(FALSE, messageKindNews), nullptr);
    EXPECT_EQ(m_pDoc->Retrievals().GetConnectionCount(), 0);
    // The connection has left the list by now, but its QUIT still has to be sent by the event
    // loop.
    EXPECT_TRUE(RunEventsUntil([&] { return server.Received().find("QUIT\r\n") != std::string::npos; }, 5000));
    // The shown article outlives its window, but the placeholder has to be gone from it, or it
    // would pass for an article still being retrieved.
    ASSERT_NE(m_pDoc->Retrievals().GetShownArticle(), nullptr);
    const char* pszBody = m_pDoc->Retrievals().GetShownArticle()->GetBody();
    // The body may be null once the placeholder is taken out, and EXPECT_STRNE would count null as
    // different anyway; the empty string makes the comparison one of two texts.
    EXPECT_STRNE(pszBody ? pszBody : "", kRetrievingBodyText);
}
