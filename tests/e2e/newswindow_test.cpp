// The news window of the started program against INN, driven as a user
// drives it: a source opened by a double click and updated from the tool
// bar; the groups of its server listed in the Newsgroups dialog; an article
// written in the news compose window and sent.
#include "e2e/realprogram.h"

#include "core/newsserversdata.h"
#include "news/innserver.h"
#include "html/elements.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newsgroupsdlg.h"
#include "news/newssource.h"
#include "news/newsview.h"
#include "news/nntpheader.h"
#include "browser/htmldocument.h"
#include "browser/htmlview.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "core/maildata.h"
#include "support/dialogclick.h"
#include "support/testports.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/treewnd.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <fstream>

namespace {

const char kGroup[] = "alt.velnaro.update";

class NewsWindow : public RealProgram {
protected:
    static void SetUpTestSuite()
    {
        s_server = new inntest::InnServer;
        s_ready = s_server->Start(s_why) && s_server->NewGroup(kGroup) && Feed(1, 5);
    }
    static void TearDownTestSuite()
    {
        s_server->Stop();
        delete s_server;
        s_server = nullptr;
    }
    static bool Feed(int nFirst, int nLast)
    {
        std::string batch;
        for (int i = nFirst; i <= nLast; ++i) {
            const std::string a = inntest::Article("u" + std::to_string(i) + "@velnaro.test", kGroup,
                                                   "Update article " + std::to_string(i), "text\n");
            batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
        }
        return s_server->Feed(batch);
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << s_why;
        RealProgram::SetUp();
        SetTestPortMap(119, s_server->Port());
        CNewsServersData servers;
        servers.Load();
        servers.m_servers.Add("127.0.0.1");
        servers.Save();
    }
    void TearDown() override
    {
        RealProgram::TearDown();
        ClearTestPortMaps();
    }

    // The newsroom's first monitor, with the source a user adds in the News
    // Wizard.
    CNewsView* OpenMonitorWithTheGroup()
    {
        ClickSceneItem(ID_SCENE_FIRST + 2);
        ClickSceneItem(ID_NEWS_MONITOR_FIRST);
        auto* pFrame = dynamic_cast<CNewsFrame*>(theApp.GetNewsFrame());
        if (!pFrame)
            return nullptr;
        // A first window has no saved size: the user makes it larger.
        GetWidget(pFrame)->resize(800, 500);
        AddNNTPNewsSource(kGroup, nullptr, 0);
        RunEventsFor(50);
        return pFrame->GetNewsView();
    }

    CNNTPNewsSource* Source(CNewsView* pView)
    {
        CNewsDoc* pDoc = pView->GetDocument();
        return pDoc && pDoc->GetSourceCount() > 0 ? DYNAMIC_DOWNCAST(CNNTPNewsSource, pDoc->GetSource(0)) : nullptr;
    }

    // The middle of the row as the tree's viewport has it.
    static void ClickRow(CTreeWnd& tree, int nRow, BOOL bDouble)
    {
        CRect rc;
        ASSERT_TRUE(tree.GetRowRect(nRow, rc)) << nRow;
        auto* pArea = qobject_cast<QAbstractScrollArea*>(GetWidget(&tree));
        ASSERT_NE(pArea, nullptr);
        QWidget* pViewport = pArea->viewport();
        ClickWidget(pViewport, pViewport->mapFrom(pArea, QPoint(rc.left + 60, (rc.top + rc.bottom) / 2)), bDouble);
    }

    // Update Now on the tool bar, then the program runs until the view's
    // connections have ended.
    static bool UpdateFromTheToolBar(CNewsView* pView)
    {
        QAction* pButton = ToolBarButton(pView->GetParentFrame(), ID_NEWS_UPDATE_NOW);
        if (!pButton || !pButton->isEnabled())
            return false;
        pButton->trigger();
        RunEventsFor(50);
        return RunEventsUntil([&] { return pView->GetDocument()->Retrievals().GetConnectionCount() == 0; }, 20000);
    }

    // Another group's source, added as the News Wizard adds it: its row is
    // selected and updated from the tool bar, the articles counted, then the
    // row opened. nSourceRow is the source's row.
    void AddUpdateAndOpenSource(CNewsView* pView, const char* pszGroup, int nArticles, int& nSourceRow)
    {
        AddNNTPNewsSource(pszGroup, nullptr, 0);
        RunEventsFor(50);
        CNNTPNewsSource* pSource = nullptr;
        CNewsDoc* pDoc = pView->GetDocument();
        for (int i = 0; i < pDoc->GetSourceCount(); ++i)
            if (auto* p = DYNAMIC_DOWNCAST(CNNTPNewsSource, pDoc->GetSource(i)); p && p->m_strGroup == pszGroup)
                pSource = p;
        ASSERT_NE(pSource, nullptr);
        CTreeWnd& tree = pView->GetTree();
        nSourceRow = pDoc->GetOutline().FindItem(pSource);
        ClickRow(tree, nSourceRow, FALSE);
        ASSERT_TRUE(UpdateFromTheToolBar(pView));
        ASSERT_EQ(pSource->GetArticleCount(), nArticles);
        ClickRow(tree, nSourceRow, TRUE);
    }

    // The monitor of OpenMonitorWithTheGroup with another group's source
    // added, updated and opened as AddUpdateAndOpenSource does.
    void OpenMonitorWithSource(const char* pszGroup, int nArticles, CNewsView*& pView, int& nSourceRow)
    {
        pView = OpenMonitorWithTheGroup();
        ASSERT_NE(pView, nullptr);
        ASSERT_NO_FATAL_FAILURE(AddUpdateAndOpenSource(pView, pszGroup, nArticles, nSourceRow));
    }

    // Pixels of the progress pane's filled part (the bar's dark blue).
    static int FilledPixels(CNewsFrame* pFrame)
    {
        const QImage shot = GetWidget(&pFrame->GetStatusBar())->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += shot.pixelColor(x, y) == QColor(0, 0, 0x80);
        return n;
    }

    void PostARefusedArticleThenAGoodOne(int nAnswerDelay);

    static inntest::InnServer* s_server;
    static bool s_ready;
    static std::string s_why;
};
inntest::InnServer* NewsWindow::s_server = nullptr;
bool NewsWindow::s_ready = false;
std::string NewsWindow::s_why;

}  // namespace

// The second update brings three articles where the group's count promised
// four: the progress pane ends cleared all the same, and the source the
// user opened stays open with its new rows.
TEST_F(NewsWindow, AnUpdateEndsWithTheProgressClearedAndTheOpenSourceStillOpen)
{
    CModalResponder responder;  // the News Wizard of an empty monitor: Cancel
    CNewsView* pView = OpenMonitorWithTheGroup();
    ASSERT_NE(pView, nullptr);
    CNNTPNewsSource* pSource = Source(pView);
    ASSERT_NE(pSource, nullptr);
    auto* pFrame = static_cast<CNewsFrame*>(pView->GetParentFrame());
    CTreeWnd& tree = pView->GetTree();
    CTreeRowList& rows = pView->GetDocument()->GetOutline().Rows();
    const int nSourceRow = pView->GetDocument()->GetOutline().FindItem(pSource);
    ASSERT_GE(nSourceRow, 0);

    ClickRow(tree, nSourceRow, FALSE);
    ASSERT_TRUE(UpdateFromTheToolBar(pView));
    ASSERT_EQ(pSource->GetArticleCount(), 5);
    ClickRow(tree, nSourceRow, TRUE);
    ASSERT_TRUE(rows.IsExpanded(nSourceRow));

    ASSERT_TRUE(Feed(6, 8));
    ClickRow(tree, nSourceRow, FALSE);
    ASSERT_TRUE(UpdateFromTheToolBar(pView));
    EXPECT_EQ(pSource->GetArticleCount(), 8);
    EXPECT_EQ(std::string(pFrame->GetStatusText()), "Finished retrieving article headers");
    EXPECT_EQ(pFrame->GetStatusBar().GetRange(), 0);
    EXPECT_EQ(FilledPixels(pFrame), 0);
    EXPECT_TRUE(rows.IsExpanded(nSourceRow));
    EXPECT_EQ(rows.GetDescendantCount(nSourceRow), 8);
}

// A server that refuses the article (here: it has no subject) leaves the
// article in its compose window, and the user is told; sent again once the
// subject is typed, it goes and the window closes. With an answer delay each
// box runs its own loop while the connection's end and the window's close
// are served.
void NewsWindow::PostARefusedArticleThenAGoodOne(int nAnswerDelay)
{
    CModalResponder responder;
    responder.SetAnswerDelay(nAnswerDelay);
    CNewsView* pView = OpenMonitorWithTheGroup();
    ASSERT_NE(pView, nullptr);
    CNNTPNewsSource* pSource = Source(pView);
    ASSERT_NE(pSource, nullptr);
    const int nSourceRow = pView->GetDocument()->GetOutline().FindItem(pSource);

    // Compose on the source: Post Article comes preset with its group and
    // server; OK opens the news compose window.
    ClickRow(pView->GetTree(), nSourceRow, FALSE);
    responder.AnswerDialog([](CWnd*) { return IDOK; });
    QAction* pComposeButton = ToolBarButton(pView->GetParentFrame(), ID_NEWS_COMPOSE);
    ASSERT_NE(pComposeButton, nullptr);
    pComposeButton->trigger();
    RunEventsFor(50);
    CMailBodyFrame* pWindow = FindMessageFrame(TRUE, messageKindNews);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(UnlabelledButtons(pWindow), std::vector<std::string>());
    const HWND hWindow = pWindow->m_hWnd;
    CView* pCompose = pWindow->GetMessageView();
    ClickControl(pCompose, IDC_MSG_BODY);
    TypeText("Which modem works at 28800");

    auto sent = [&](size_t nAsked) {
        QAction* pSend = ToolBarButton(pWindow, ID_MSG_SEND_MAIL);
        EXPECT_NE(pSend, nullptr);
        if (pSend)
            pSend->trigger();
        return RunEventsUntil(
            [&] {
                return responder.Asked().size() >= nAsked &&
                       pView->GetDocument()->Retrievals().GetConnectionCount() == 0;
            },
            20000);
    };
    const size_t nBefore = responder.Asked().size();
    ASSERT_TRUE(sent(nBefore + 2));
    ASSERT_EQ(responder.Asked().size(), nBefore + 2);
    EXPECT_EQ(responder.Asked()[nBefore].text.rfind("There was an error posting your news article to the news "
                                                    "server.\nServer response code: 441 ",
                                                    0),
              0u)
        << responder.Asked()[nBefore].text;
    // It says what can be changed here, and where the rest is chosen.
    EXPECT_EQ(responder.Asked()[nBefore + 1].text,
              "Your article was not posted. It is still in its compose window, where you can change its subject and "
              "text and send it again. The newsgroup and the news server cannot be changed here: to post it "
              "elsewhere, copy its text into a new article (Compose in the news window) and choose them there.");
    ASSERT_TRUE(IsWindow(hWindow));
    CString strBody;
    pCompose->GetDlgItemText(IDC_MSG_BODY, strBody);
    EXPECT_EQ(strBody, CString("Which modem works at 28800"));

    ClickControl(pCompose, IDC_MSG_SUBJECT);
    TypeText("Modem speeds");
    ASSERT_TRUE(sent(nBefore + 3));
    EXPECT_EQ(responder.Asked().back().text, "Your article has been posted successfully.");
    EXPECT_TRUE(RunEventsUntil([&] { return !IsWindow(hWindow); }, 5000));
}

TEST_F(NewsWindow, ARefusedArticleStaysInItsComposeWindow) { PostARefusedArticleThenAGoodOne(0); }

TEST_F(NewsWindow, ARefusedArticlesBoxesRunTheirOwnLoops) { PostARefusedArticleThenAGoodOne(250); }

// File, Open in the news compose window takes a mail file as the mail compose
// window does: the saved message opens in a mail compose window.
TEST_F(NewsWindow, AMailFileOpenedInTheNewsComposeWindowOpensForMail)
{
    CModalResponder responder;
    CNewsView* pView = OpenMonitorWithTheGroup();
    ASSERT_NE(pView, nullptr);
    CNNTPNewsSource* pSource = Source(pView);
    ASSERT_NE(pSource, nullptr);
    ClickRow(pView->GetTree(), pView->GetDocument()->GetOutline().FindItem(pSource), FALSE);
    responder.AnswerDialog([](CWnd*) { return IDOK; });
    ToolBarButton(pView->GetParentFrame(), ID_NEWS_COMPOSE)->trigger();
    RunEventsFor(50);
    CMailBodyFrame* pNews = FindMessageFrame(TRUE, messageKindNews);
    ASSERT_NE(pNews, nullptr);
    ASSERT_EQ(FindMessageFrame(TRUE, messageKindMail), nullptr);

    const std::string path = m_home.path().toStdString() + "/saved.dmm";
    std::ofstream(path, std::ios::binary) << "To: bob@example.com\r\nSubject: Saved letter\r\n\r\nThe saved text\r\n";
    responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(path.c_str());
        return IDOK;
    });
    ChooseMenuItem(pNews, ID_MSG_OPEN);
    ASSERT_TRUE(RunEventsUntil([&] { return FindMessageFrame(TRUE, messageKindMail) != nullptr; }, 5000));
    CView* pMail = FindMessageFrame(TRUE, messageKindMail)->GetMessageView();
    CString strTo, strSubject, strBody;
    pMail->GetDlgItemText(IDC_MSG_TO, strTo);
    pMail->GetDlgItemText(IDC_MSG_SUBJECT, strSubject);
    pMail->GetDlgItemText(IDC_MSG_BODY, strBody);
    EXPECT_EQ(strTo, CString("bob@example.com"));
    EXPECT_EQ(strSubject, CString("Saved letter"));
    strBody.TrimRight("\r\n");
    EXPECT_EQ(strBody, CString("The saved text"));
    // The article being written stays as it was.
    EXPECT_EQ(FindMessageFrame(TRUE, messageKindNews), pNews);
}

// Post Article opens with the source's group in its newsgroup box, selected:
// a group typed there replaces it instead of running on from it.
TEST_F(NewsWindow, AGroupTypedInPostArticleReplacesThePresetOne)
{
    CModalResponder responder;
    responder.SetAnswerDelay(50);
    CNewsView* pView = OpenMonitorWithTheGroup();
    ASSERT_NE(pView, nullptr);
    CNNTPNewsSource* pSource = Source(pView);
    ASSERT_NE(pSource, nullptr);
    ClickRow(pView->GetTree(), pView->GetDocument()->GetOutline().FindItem(pSource), FALSE);
    CString strPreset, strTyped;
    responder.AnswerDialog([&](CWnd* pDlg) {
        pDlg->GetDlgItemText(IDC_POST_NEWSGROUP, strPreset);
        TypeText("alt.other");
        pDlg->GetDlgItemText(IDC_POST_NEWSGROUP, strTyped);
        return IDCANCEL;
    });
    ToolBarButton(pView->GetParentFrame(), ID_NEWS_COMPOSE)->trigger();
    RunEventsFor(150);
    EXPECT_EQ(strPreset, CString(kGroup));
    EXPECT_EQ(strTyped, CString("alt.other"));
}

// Post Article's Browse lists the server's groups in the Newsgroups dialog;
// Expand All there opens every level, the second one too.
TEST_F(NewsWindow, ExpandAllInTheNewsgroupsDialogOpensEveryLevel)
{
    CModalResponder responder;
    CNewsView* pView = OpenMonitorWithTheGroup();
    ASSERT_NE(pView, nullptr);
    ClickRow(pView->GetTree(), pView->GetDocument()->GetOutline().FindItem(Source(pView)), FALSE);
    std::vector<std::string> shown;
    int nRows = -1;
    BOOL bListed = FALSE;
    responder.AnswerDialog([&](CWnd* pPost) {
        ShowModalWindow(pPost);
        ClickControl(pPost, IDC_POST_BROWSE);
        RunEventsUntil([&] { return bListed; }, 20000);
        return IDCANCEL;
    });
    responder.Answer(IDYES);  // no list of the server's groups yet: fetch it
    responder.AnswerDialog([&](CWnd* pDlg) {
        auto* pGroups = static_cast<CNewsgroupsDlg*>(pDlg);
        ShowModalWindow(pDlg);
        ClickControl(pDlg, IDC_NG_EXPAND_ALL);
        nRows = pGroups->GetRows().GetCount();
        for (int nRow : pGroups->GetTree().GetShownRows())
            shown.emplace_back(pGroups->GetRows().GetText(nRow).c_str());
        bListed = TRUE;
        return IDCANCEL;
    });
    QAction* pComposeButton = ToolBarButton(pView->GetParentFrame(), ID_NEWS_COMPOSE);
    ASSERT_NE(pComposeButton, nullptr);
    pComposeButton->trigger();
    RunEventsUntil([&] { return bListed; }, 20000);
    ASSERT_TRUE(bListed);
    EXPECT_EQ(int(shown.size()), nRows);
    EXPECT_NE(std::find(shown.begin(), shown.end(), kGroup), shown.end());
}

// A picture posted uuencoded in three parts, the second posted first, each
// part with a line of its own and the poster's signature, shown with "View
// group as one article" on its series row: the parts' data lines join in
// part order into one picture, whole to its last rows; no data line shows
// as text, and the parts' own words do.
TEST_F(NewsWindow, ASeriesOfUuencodedPartsShowsAsOnePicture)
{
    // 160 x 120: red above, a blue band along the bottom, which only the
    // last part's lines carry.
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, y >= 96 ? QColor(0, 0, 255) : QColor(220, 40, 40 + (x * y) % 60));
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&out, "JPG", 95));
    // uuencoded as a poster's program does it, 45 bytes a line.
    auto uu = [](unsigned v) { return char(v ? 32 + v : '`'); };
    std::vector<std::string> lines;
    for (qsizetype at = 0; at < jpeg.size(); at += 45) {
        const qsizetype n = std::min<qsizetype>(45, jpeg.size() - at);
        std::string line(1, uu(unsigned(n)));
        for (qsizetype i = 0; i < n; i += 3) {
            unsigned char b[3] = {};
            for (int k = 0; k < 3 && at + i + k < jpeg.size(); ++k)
                b[k] = static_cast<unsigned char>(jpeg[at + i + k]);
            line += uu(b[0] >> 2);
            line += uu(((b[0] & 3) << 4) | (b[1] >> 4));
            line += uu(((b[1] & 15) << 2) | (b[2] >> 6));
            line += uu(b[2] & 63);
        }
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 9u);
    const size_t third = lines.size() / 3;
    std::string parts[3] = {"A picture of the harbour at dawn.\n\nbegin 644 harbour.jpg\n",
                            "harbour.jpg, part 2 of 3\n\n", "harbour.jpg, part 3 of 3\n\n"};
    for (size_t i = 0; i < lines.size(); ++i)
        parts[i < third ? 0 : i < 2 * third ? 1 : 2] += lines[i] + "\n";
    parts[2] += "`\nend\n";
    for (std::string& part : parts)
        part += "\n-- \nTester, posting from the harbour\n";
    const char kPictures[] = "alt.velnaro.pictures";
    ASSERT_TRUE(s_server->NewGroup(kPictures));
    std::string batch;
    for (int i : {1, 0, 2}) {
        const std::string a =
            inntest::Article("pic" + std::to_string(i + 1) + "@velnaro.test", kPictures,
                             "Harbour at dawn - harbour.jpg (" + std::to_string(i + 1) + "/3)", parts[i]);
        batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
    }
    ASSERT_TRUE(s_server->Feed(batch));

    CModalResponder responder;
    CNewsView* pView = nullptr;
    int nSourceRow = -1;
    ASSERT_NO_FATAL_FAILURE(OpenMonitorWithSource(kPictures, 3, pView, nSourceRow));
    CTreeWnd& tree = pView->GetTree();
    CTreeRowList& rows = pView->GetDocument()->GetOutline().Rows();
    // The three parts hang under one series row.
    const int nSeriesRow = nSourceRow + 1;
    ASSERT_TRUE(DYNAMIC_DOWNCAST(CNewsArticleGroup, pView->GetDocument()->GetOutline().GetRowObject(nSeriesRow)));
    ASSERT_EQ(rows.GetDescendantCount(nSeriesRow), 3);

    ClickRow(tree, nSeriesRow, FALSE);
    ChooseMenuItem(pView->GetParentFrame(), ID_NEWS_VIEW_AS_ONE);
    ASSERT_TRUE(RunEventsUntil([&] { return pView->GetDocument()->Retrievals().GetConnectionCount() == 0; }, 20000));
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindNews);
    ASSERT_NE(pReader, nullptr);
    ASSERT_NE(pView->GetDocument()->Retrievals().GetShownArticle(), nullptr);
    EXPECT_STREQ(pView->GetDocument()->Retrievals().GetShownArticle()->GetField("Subject"),
                 "Harbour at dawn - harbour.jpg (1/3)");
    GetWidget(pReader)->resize(640, 520);
    CHtmlDocument* pPage = NewsArticleDocument();
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(RunEventsUntil(
        [&] { return pPage->GetImageCount() == 1 && pPage->GetImage(0)->m_nLoadState == CImageElement::LoadComplete; },
        10000));
    RunEventsFor(300);

    const std::string source = pPage->GetSourceText();
    for (const std::string& line : {lines[third], lines[2 * third], lines.back()})
        EXPECT_EQ(source.find(line), std::string::npos) << "shown as text: " << line;
    for (const char* words : {"A picture of the harbour at dawn.", "harbour.jpg, part 3 of 3", "Tester, posting"})
        EXPECT_NE(source.find(words), std::string::npos) << source;
    CHtmlView* pPane = pReader->GetArticlePane();
    ASSERT_NE(pPane, nullptr);
    const QImage shown = GetWidget(pPane)->grab().toImage();
    if (const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR"); !shots.isEmpty())
        GetWidget(pReader)->grab().toImage().save(QString(shots) + "/news-series-as-one.png");
    int nRed = 0, nBlue = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            nRed += c.red() > 170 && c.green() < 90 ? 1 : 0;
            nBlue += c.blue() > 200 && c.red() < 60 && c.green() < 60 ? 1 : 0;
        }
    // Nearly all of the picture's 160 x 96 red and 160 x 24 blue pixels.
    EXPECT_GT(nRed, 160 * 96 * 9 / 10);
    EXPECT_GT(nBlue, 160 * 24 * 9 / 10);
}

// Articles in other character sets, as servers hand them on: encoded words
// in ISO-8859-1, and raw UTF-8 in the header and the body (a body comes
// without its header, so without its declared character set). The group's
// rows, the status line and the news reading window all show them in the
// program's code page.
TEST_F(NewsWindow, ArticlesInOtherCharacterSetsShowInTheCodePage)
{
    const char kIntl[] = "alt.velnaro.international";
    ASSERT_TRUE(s_server->NewGroup(kIntl));
    auto article = [&](const std::string& id, const std::string& from, const std::string& subject,
                       const std::string& type, const std::string& body) {
        const std::string a = "Path: feeder\nFrom: " + from + "\nNewsgroups: " + kIntl + "\nSubject: " + subject +
                              "\nMessage-ID: <" + id + ">\nDate: Tue, 15 Dec 2026 05:00:00 +0000\n" +
                              "MIME-Version: 1.0\nContent-Type: text/plain; charset=" + type +
                              "\nContent-Transfer-Encoding: 8bit\n\n" + body;
        return "#! rnews " + std::to_string(a.size()) + "\n" + a;
    };
    ASSERT_TRUE(s_server->Feed(article("latin1@velnaro.test", "=?ISO-8859-1?Q?Andr=E9_Dupr=E9?= <andre@example.com>",
                                       "=?ISO-8859-1?Q?R=E9union_du_club_=E0_No=EBl?=", "ISO-8859-1",
                                       "Caf\xe9 cr\xe8me \xe0 la ma\xeetrise.\n") +
                               article("utf8@velnaro.test", "J\xc3\xbcrgen M\xc3\xbcller <juergen@example.com>",
                                       "Gr\xc3\xbc\xc3\x9f"
                                       "e aus K\xc3\xb6ln",
                                       "UTF-8",
                                       "Sch\xc3\xb6ne Gr\xc3\xbc\xc3\x9f"
                                       "e \xe2\x80\x93 J\xc3\xbcrgen\n")));

    CModalResponder responder;
    CNewsView* pView = nullptr;
    int nSourceRow = -1;
    ASSERT_NO_FATAL_FAILURE(OpenMonitorWithSource(kIntl, 2, pView, nSourceRow));
    CTreeWnd& tree = pView->GetTree();
    CTreeRowList& rows = pView->GetDocument()->GetOutline().Rows();
    ASSERT_EQ(rows.GetDescendantCount(nSourceRow), 2);

    struct Shown {
        const char* subject;
        const char* author;
        const char* body;
    };
    const Shown expected[] = {
        {"R\xe9union du club \xe0 No\xebl", "Andr\xe9 Dupr\xe9", "Caf\xe9 cr\xe8me \xe0 la ma\xeetrise."},
        {"Gr\xfc\xdf"
         "e aus K\xf6ln",
         "J\xfcrgen M\xfcller",
         "Sch\xf6ne Gr\xfc\xdf"
         "e \x96 J\xfcrgen"},
    };
    for (int i = 0; i < 2; ++i) {
        const int nRow = nSourceRow + 1 + i;
        EXPECT_EQ(std::string(rows.GetText(nRow, 0)), expected[i].subject);
        EXPECT_EQ(std::string(rows.GetText(nRow, 1)), expected[i].author);
        ClickRow(tree, nRow, TRUE);
        ASSERT_TRUE(
            RunEventsUntil([&] { return pView->GetDocument()->Retrievals().GetConnectionCount() == 0; }, 20000));
        CHtmlDocument* pPage = NewsArticleDocument();
        ASSERT_NE(pPage, nullptr);
        ASSERT_TRUE(
            RunEventsUntil([&] { return pPage->GetSourceText().find(expected[i].body) != std::string::npos; }, 5000))
            << pPage->GetSourceText();
        const auto* pFrame = static_cast<CNewsFrame*>(pView->GetParentFrame());
        EXPECT_NE(std::string(pFrame->GetStatusText()).find(expected[i].subject), std::string::npos)
            << pFrame->GetStatusText();
    }
    // The news reading window labels its buttons as the news window does.
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindNews);
    ASSERT_NE(pReader, nullptr);
    EXPECT_EQ(UnlabelledButtons(pReader), std::vector<std::string>());
    EXPECT_EQ(UnlabelledButtons(pView->GetParentFrame()), std::vector<std::string>());
}

// Article bodies in quoted-printable and base64, as today's posters send
// them, are decoded by their transfer encoding and shown in their character
// set, in the reading window's page and in its text; an article that
// declares neither keeps its text as it came, "=3D" and all.
TEST_F(NewsWindow, EncodedArticleBodiesAreShownDecodedInTheirCharacterSet)
{
    const char kEncoded[] = "alt.velnaro.encoded";
    ASSERT_TRUE(s_server->NewGroup(kEncoded));
    auto article = [&](const std::string& id, const std::string& subject, const std::string& form,
                       const std::string& body) {
        const std::string a = "Path: feeder\nFrom: Ann <ann@example.com>\nNewsgroups: " + std::string(kEncoded) +
                              "\nSubject: " + subject + "\nMessage-ID: <" + id +
                              ">\nDate: Tue, 15 Dec 2026 05:00:00 +0000\n" + form + "\n" + body;
        return "#! rnews " + std::to_string(a.size()) + "\n" + a;
    };
    ASSERT_TRUE(s_server->Feed(
        article("qp-utf8@velnaro.test", "Quoted UTF-8",
                "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                "Content-Transfer-Encoding: quoted-printable\n",
                "Gr=C3=BC=C3=9Fe, caf=C3=A9 =E2=82=AC\nA line that goes=\n on.\n") +
        article("qp-latin1@velnaro.test", "Quoted Latin-1",
                "MIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-8859-1\n"
                "Content-Transfer-Encoding: Quoted-Printable\n",
                "R=E9ponse tr=E8s =E0 propos\n") +
        article("b64@velnaro.test", "Base64 UTF-8",
                "MIME-Version: 1.0\nContent-Type: text/plain;\n charset=\"utf-8\"\nContent-Transfer-Encoding: base64\n",
                "U2Now7ZuZSBHcsO8w59lIGF1cyBLw7ZsbiwgMTAg\n4oKsLgpad2VpdGUgWmVpbGUuCg==\n") +
        article("plain@velnaro.test", "Plain", "", "x=3Db stays, and so does Gr=C3=BC=C3=9Fe.\n")));

    struct Shown {
        const char* subject;
        std::vector<std::string> lines;
        const char* raw;  // what must not be shown
    };
    const Shown expected[] = {
        {"Quoted UTF-8",
         {"Gr\xfc\xdf"
          "e, caf\xe9 \x80",
          "A line that goes on."},
         "=C3"},
        {"Quoted Latin-1", {"R\xe9ponse tr\xe8s \xe0 propos"}, "=E9"},
        {"Base64 UTF-8",
         {"Sch\xf6ne Gr\xfc\xdf"
          "e aus K\xf6ln, 10 \x80.",
          "Zweite Zeile."},
         "U2No"},
        {"Plain", {"x=3Db stays, and so does Gr=C3=BC=C3=9Fe."}, "x=b"},
    };
    CModalResponder responder;
    CNewsView* pView = nullptr;
    int nSourceRow = -1;
    ASSERT_NO_FATAL_FAILURE(OpenMonitorWithSource(kEncoded, 4, pView, nSourceRow));
    CTreeRowList& rows = pView->GetDocument()->GetOutline().Rows();
    for (const Shown& shown : expected) {
        SCOPED_TRACE(shown.subject);
        int nRow = -1;
        for (int r = nSourceRow + 1; r < rows.GetCount(); ++r)
            if (std::string(rows.GetText(r, 0)) == shown.subject)
                nRow = r;
        ASSERT_GE(nRow, 0);
        ClickRow(pView->GetTree(), nRow, TRUE);
        ASSERT_TRUE(
            RunEventsUntil([&] { return pView->GetDocument()->Retrievals().GetConnectionCount() == 0; }, 20000));
        CHtmlDocument* pPage = NewsArticleDocument();
        ASSERT_NE(pPage, nullptr);
        ASSERT_TRUE(
            RunEventsUntil([&] { return pPage->GetSourceText().find(shown.lines.back()) != std::string::npos; }, 5000))
            << pPage->GetSourceText();
        const std::string source = pPage->GetSourceText();
        for (const std::string& line : shown.lines)
            EXPECT_NE(source.find(line), std::string::npos) << source;
        EXPECT_EQ(source.find(shown.raw), std::string::npos) << source;
        // The page shows the body only: the header stays in the fields above.
        EXPECT_EQ(source.find("Content-Transfer-Encoding"), std::string::npos) << source;
        EXPECT_EQ(source.find("<HR>"), std::string::npos) << source;
        // The reading window's text, which Save As and a reply take, says the same.
        CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindNews);
        ASSERT_NE(pReader, nullptr);
        CString strText;
        pReader->GetMessageView()->GetDlgItemText(IDC_MSG_BODY, strText);
        for (const std::string& line : shown.lines)
            EXPECT_NE(strText.Find(line.c_str()), -1) << strText.str();
        if (const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR"); !shots.isEmpty() && &shown == &expected[0]) {
            GetWidget(pReader)->resize(640, 420);
            RunEventsFor(300);
            GetWidget(pReader)->grab().toImage().save(QString(shots) + "/news-read-quoted-printable.png");
        }
    }
}

// The status line no longer says a connection is there once it has gone:
// a group the server does not carry is refused, and the connection ends.
TEST_F(NewsWindow, TheStatusLineLetsGoOfTheConnectionWhenItEnds)
{
    CModalResponder responder;
    CNewsView* pView = OpenMonitorWithTheGroup();
    ASSERT_NE(pView, nullptr);
    AddNNTPNewsSource("alt.velnaro.nowhere", nullptr, 0);
    RunEventsFor(50);
    CNewsDoc* pDoc = pView->GetDocument();
    CNNTPNewsSource* pSource = nullptr;
    for (int i = 0; i < pDoc->GetSourceCount(); ++i)
        if (auto* p = DYNAMIC_DOWNCAST(CNNTPNewsSource, pDoc->GetSource(i));
            p && p->m_strGroup == "alt.velnaro.nowhere")
            pSource = p;
    ASSERT_NE(pSource, nullptr);
    ClickRow(pView->GetTree(), pDoc->GetOutline().FindItem(pSource), FALSE);
    auto* pFrame = static_cast<CNewsFrame*>(pView->GetParentFrame());
    const size_t nAsked = responder.Asked().size();
    ASSERT_TRUE(UpdateFromTheToolBar(pView));
    RunEventsFor(50);
    ASSERT_GT(responder.Asked().size(), nAsked);
    EXPECT_NE(responder.Asked().back().text.find("411"), std::string::npos) << responder.Asked().back().text;
    EXPECT_EQ(pDoc->Retrievals().GetConnectionCount(), 0);
    EXPECT_EQ(std::string(pFrame->GetStatusText()), "");
    if (const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR"); !shots.isEmpty())
        GetWidget(pFrame)->grab().toImage().save(QString(shots) + "/news-connection-ended.png");
}

// The News Wizard refuses a group the monitor already has from that server:
// it says so and stays on its page; another group is added.
TEST_F(NewsWindow, TheNewsWizardRefusesAGroupTheMonitorAlreadyHas)
{
    CModalResponder responder;
    CNewsView* pView = OpenMonitorWithTheGroup();
    ASSERT_NE(pView, nullptr);
    CNewsDoc* pDoc = pView->GetDocument();
    ASSERT_EQ(pDoc->GetSourceCount(), 1);
    std::vector<std::string> told;
    auto wizard = [&](const char* pszGroup, bool bRefused) {
        responder.AnswerDialog([&, pszGroup, bRefused](CWnd* p) -> int {
            auto* pSheet = dynamic_cast<CPropertySheet*>(p);
            EXPECT_NE(pSheet, nullptr);
            if (!pSheet)
                return int(IDCANCEL);
            ShowModalWindow(pSheet);
            for (int i = 0; i < 3; ++i)
                pSheet->PressButton(PSBTN_NEXT);
            RealProgram::ClickControl(pSheet->GetActivePage(), IDC_WIZ_GROUP);
            TypeText(pszGroup);
            const size_t nAsked = responder.Asked().size();
            if (bRefused)
                responder.Answer(IDOK);
            pSheet->PressButton(PSBTN_FINISH);
            RunEventsFor(30);
            for (size_t i = nAsked; i < responder.Asked().size(); ++i)
                told.push_back(responder.Asked()[i].text);
            EXPECT_EQ(pSheet->IsEnded() != FALSE, !bRefused) << pszGroup;
            return bRefused ? int(IDCANCEL) : int(ID_WIZFINISH);
        });
        // The bar's buttons follow the window when it is idle, which a
        // loaded machine may take a while to reach.
        QAction* pAdd = ToolBarButton(pView->GetParentFrame(), ID_NEWS_ADD_SOURCE);
        ASSERT_TRUE(RunEventsUntil([&] { return pAdd && pAdd->isEnabled(); }, 5000));
        pAdd->trigger();
        RunEventsFor(50);
    };
    wizard("ALT.velnaro.update", true);
    EXPECT_EQ(pDoc->GetSourceCount(), 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "This news monitor already has the newsgroup \"ALT.velnaro.update\". Type another newsgroup, "
                       "or click Cancel.");
    wizard("alt.velnaro.other", false);
    RunEventsUntil([&] { return pDoc->GetSourceCount() == 2; }, 5000);
    EXPECT_EQ(pDoc->GetSourceCount(), 2);
}

// A group whose answers were written on clocks behind their thread's first
// article: their dates, and the ids made from them, come before it. The
// update shows the answers under the article they answer; closing the news
// window and opening it again shows the same rows.
TEST_F(NewsWindow, ThreadsStayWholeWhenTheWindowOpensAgain)
{
    const char kClocks[] = "alt.velnaro.clocks";
    ASSERT_TRUE(s_server->NewGroup(kClocks));
    struct Post {
        const char* id;
        const char* time;
        const char* subject;
        const char* refs;
    };
    const Post posts[] = {
        {"20261215090000.modem", "09:00", "Which modem?", ""},
        {"20261215083000.ann", "08:30", "Re: Which modem?", "<20261215090000.modem@velnaro.test>"},
        {"20261215084500.bob", "08:45", "Re: Which modem?",
         "<20261215090000.modem@velnaro.test> <20261215083000.ann@velnaro.test>"},
        {"20261215100000.fax", "10:00", "Fax software", ""},
        {"20261215070000.dee", "07:00", "Try this one", "<20261215100000.fax@velnaro.test>"},
    };
    std::string batch;
    for (const Post& p : posts) {
        const std::string a = std::string("Path: feeder\nFrom: Tester <tester@example.com>\nNewsgroups: ") + kClocks +
                              "\nSubject: " + p.subject + "\nMessage-ID: <" + p.id + "@velnaro.test>\n" +
                              (*p.refs ? std::string("References: ") + p.refs + "\n" : std::string()) +
                              "Date: Tue, 15 Dec 2026 " + p.time + ":00 +0000\n\nText\n";
        batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
    }
    ASSERT_TRUE(s_server->Feed(batch));

    CModalResponder responder;
    CNewsView* pView = nullptr;
    int nSourceRow = -1;
    ASSERT_NO_FATAL_FAILURE(OpenMonitorWithSource(kClocks, 5, pView, nSourceRow));
    // Each article of the group as "subject < the subject of the row it hangs
    // under", with the rows as the window holds them.
    const auto threads = [&](CNewsView* pNewsView) {
        const CNewsOutline& outline = pNewsView->GetDocument()->GetOutline();
        const CTreeRowList& rows = outline.Rows();
        std::vector<std::string> out;
        for (int i = 0; i < rows.GetCount(); ++i) {
            if (auto* p = DYNAMIC_DOWNCAST(CNNTPMsgHeader, outline.GetRowObject(i));
                p && p->m_strNewsgroup == kClocks) {
                const int nParent = rows.GetParent(i);
                const bool bArticle = DYNAMIC_DOWNCAST(CNNTPMsgHeader, outline.GetRowObject(nParent)) != nullptr;
                out.push_back(std::to_string(rows.GetLevel(i)) + " " + rows.GetText(i).c_str() + " < " +
                              (bArticle ? rows.GetText(nParent).c_str() : "(no article)"));
            }
        }
        return out;
    };
    const std::vector<std::string> updated = threads(pView);
    EXPECT_EQ(updated, (std::vector<std::string>{
                           "2 Which modem? < (no article)",
                           "3 Re: Which modem? < Which modem?",
                           "4 Re: Which modem? < Re: Which modem?",
                           "1 Fax software < (no article)",
                           "2 Try this one < Fax software",
                       }));

    // Closed from its menu, and opened again from the newsroom.
    CFrameWnd* pFrame = pView->GetParentFrame();
    const HWND hFrame = pFrame->m_hWnd;
    ChooseMenuItem(pFrame, ID_FILE_CLOSE);
    ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hFrame); }, 5000));
    ClickSceneItem(ID_NEWS_MONITOR_FIRST);
    auto* pAgain = dynamic_cast<CNewsFrame*>(theApp.GetNewsFrame());
    ASSERT_NE(pAgain, nullptr);
    ASSERT_NE(pAgain->m_hWnd, hFrame);
    CNewsView* pViewAgain = pAgain->GetNewsView();
    ASSERT_NE(pViewAgain, nullptr);
    RunEventsFor(50);
    EXPECT_EQ(threads(pViewAgain), updated);
}

// An article whose From and Subject run far past 2,047 characters (each
// folded over many lines, as a poster's program writes them): the update
// keeps both whole, only the rows paint them cut. Private Reply addresses
// the whole From, and Find finds the Subject's last word; after the window
// is closed and opened again from its stored monitor, the same.
TEST_F(NewsWindow, LongOverviewFieldsReachTheReplyAndTheSearchWhole)
{
    const char kLong[] = "alt.velnaro.long";
    ASSERT_TRUE(s_server->NewGroup(kLong));
    std::string name = "Ann", subject = "Minutes";
    for (int i = 0; name.size() < 3000; ++i)
        name += " of the Valley Walking Club " + std::to_string(i);
    for (int i = 0; subject.size() < 3000; ++i)
        subject += " item " + std::to_string(i);
    subject += " farewell";
    const std::string from = name + " <ann.walker@example.com>";
    // Every tenth blank starts a continuation line; the overview unfolds it.
    const auto folded = [](const std::string& s) {
        std::string out;
        int nBlanks = 0;
        for (char c : s)
            out += c == ' ' && ++nBlanks % 10 == 0 ? std::string("\n ") : std::string(1, c);
        return out;
    };
    const std::string a = "Path: feeder\nFrom: " + folded(from) + "\nNewsgroups: " + kLong +
                          "\nSubject: " + folded(subject) +
                          "\nMessage-ID: <long.fields@velnaro.test>\nDate: Tue, 15 Dec 2026 09:00:00 +0000\n\nText\n";
    ASSERT_TRUE(s_server->Feed("#! rnews " + std::to_string(a.size()) + "\n" + a));

    CModalResponder responder;
    CNewsView* pView = nullptr;
    int nSourceRow = -1;
    ASSERT_NO_FATAL_FAILURE(OpenMonitorWithSource(kLong, 1, pView, nSourceRow));
    for (int nOpened = 0; nOpened < 2; ++nOpened) {
        SCOPED_TRACE(nOpened ? "opened again" : "updated");
        CNewsOutline& outline = pView->GetDocument()->GetOutline();
        const int nArticleRow = nSourceRow + 1;
        auto* pArticle = DYNAMIC_DOWNCAST(CNNTPMsgHeader, outline.GetRowObject(nArticleRow));
        ASSERT_NE(pArticle, nullptr);
        const std::string strFrom = CString(pArticle->GetField("From")).str();
        EXPECT_EQ(strFrom.size(), from.size());
        EXPECT_TRUE(strFrom == from) << strFrom.substr(0, 80);
        EXPECT_EQ(CString(pArticle->GetField("Subject")).str().size(), subject.size());

        // Private Reply from the tool bar: the compose window's To is the
        // whole From, its address included.
        ClickRow(pView->GetTree(), nArticleRow, FALSE);
        QAction* pReply = ToolBarButton(pView->GetParentFrame(), ID_NEWS_REPLY_MAIL);
        ASSERT_NE(pReply, nullptr);
        ASSERT_TRUE(pReply->isEnabled());
        pReply->trigger();
        RunEventsFor(50);
        CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
        ASSERT_NE(pCompose, nullptr);
        CString strTo;
        pCompose->GetMessageView()->GetDlgItemText(IDC_MSG_TO, strTo);
        EXPECT_EQ(strTo.GetLength(), int(from.size()));
        EXPECT_TRUE(strTo.str() == from) << strTo.str().substr(strTo.str().size() > 40 ? strTo.str().size() - 40 : 0);
        pCompose->DestroyWindow();

        // Find from the tool bar: the last word of the Subject selects the row.
        outline.Rows().Select(-1, FALSE);
        QAction* pFind = ToolBarButton(pView->GetParentFrame(), ID_EDIT_FIND);
        ASSERT_NE(pFind, nullptr);
        pFind->trigger();
        RunEventsFor(50);
        CFindReplaceDialog* pFindDialog = nullptr;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<CFindReplaceDialog*>(WndFromWidget(pWidget)); p && pWidget->isVisible())
                pFindDialog = p;
        ASSERT_NE(pFindDialog, nullptr);
        pFindDialog->SetDlgItemText(IDC_FIND_WHAT, "farewell");
        ClickButton(pFindDialog, IDOK);
        RunEventsFor(50);
        EXPECT_TRUE(responder.Asked().empty() || responder.Asked().back().text.find("farewell") == std::string::npos)
            << responder.Asked().back().text;
        EXPECT_TRUE(outline.Rows().IsSelected(nArticleRow));
        ClickButton(pFindDialog, IDCANCEL);
        RunEventsFor(50);

        if (nOpened)
            break;
        // Closed from its menu, and opened again from the newsroom.
        CFrameWnd* pFrame = pView->GetParentFrame();
        const HWND hFrame = pFrame->m_hWnd;
        ChooseMenuItem(pFrame, ID_FILE_CLOSE);
        ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hFrame); }, 5000));
        ClickSceneItem(ID_NEWS_MONITOR_FIRST);
        auto* pAgain = dynamic_cast<CNewsFrame*>(theApp.GetNewsFrame());
        ASSERT_NE(pAgain, nullptr);
        pView = pAgain->GetNewsView();
        ASSERT_NE(pView, nullptr);
        RunEventsFor(50);
        const CNewsOutline& again = pView->GetDocument()->GetOutline();
        nSourceRow = -1;
        for (int i = 0; i < again.Rows().GetCount() && nSourceRow < 0; ++i)
            if (auto* p = DYNAMIC_DOWNCAST(CNNTPNewsSource, again.GetRowObject(i)); p && p->m_strGroup == kLong)
                nSourceRow = i;
        ASSERT_GE(nSourceRow, 0);
        pView->GetDocument()->GetOutline().Rows().Expand(nSourceRow, TRUE);
    }
}

// Newsgroup Properties takes OK with its server box emptied; the source then
// names no server, and starts afresh (its article numbers were that
// server's). Opening an article of a source that names no server (as one
// read from an older monitor file may) says what is missing, and no reading
// window is left waiting for a text that cannot come.
TEST_F(NewsWindow, AnArticleOfASourceWithoutAServerSaysSoAndLeavesNoWindowWaiting)
{
    CModalResponder responder;  // the News Wizard of an empty monitor: Cancel
    CNewsView* pView = OpenMonitorWithTheGroup();
    ASSERT_NE(pView, nullptr);
    CNNTPNewsSource* pSource = Source(pView);
    ASSERT_NE(pSource, nullptr);
    CNewsDoc* pDoc = pView->GetDocument();
    CTreeWnd& tree = pView->GetTree();
    ClickRow(tree, pDoc->GetOutline().FindItem(pSource), FALSE);
    ASSERT_TRUE(UpdateFromTheToolBar(pView));
    ASSERT_GE(pSource->GetArticleCount(), 5);

    // Properties: the server box's text emptied, then OK.
    ClickRow(tree, pDoc->GetOutline().FindItem(pSource), FALSE);
    responder.AnswerDialog([&](CWnd* pProps) {
        CWnd* pServer = pProps->GetDlgItem(IDC_NGPROPS_SERVER);
        EXPECT_NE(pServer, nullptr);
        if (!pServer)
            return IDCANCEL;
        pServer->SetWindowText("");
        CString strServer;
        pProps->GetDlgItemText(IDC_NGPROPS_SERVER, strServer);
        EXPECT_EQ(std::string(strServer.c_str()), "");
        ClickButton(pProps, IDOK);
        return IDCANCEL;
    });
    ToolBarButton(pView->GetParentFrame(), ID_NEWS_PROPERTIES)->trigger();
    RunEventsFor(50);
    ASSERT_EQ(std::string(pSource->GetLocation()), "");
    EXPECT_EQ(pSource->GetArticleCount(), 0);

    // Its articles again, then its server taken out of the record itself.
    pSource->SetLocation("127.0.0.1");
    ClickRow(tree, pDoc->GetOutline().FindItem(pSource), FALSE);
    ASSERT_TRUE(UpdateFromTheToolBar(pView));
    ASSERT_GE(pSource->GetArticleCount(), 5);
    pSource->SetLocation("");

    // The source opened, one of its articles opened.
    const int nSourceRow = pDoc->GetOutline().FindItem(pSource);
    if (!pDoc->GetOutline().Rows().IsExpanded(nSourceRow))
        ClickRow(tree, nSourceRow, TRUE);
    int nArticleRow = -1;
    for (int i = nSourceRow + 1; i < pDoc->GetOutline().Rows().GetCount() && nArticleRow < 0; ++i)
        if (DYNAMIC_DOWNCAST(CNNTPMsgHeader, pDoc->GetOutline().GetRowObject(i)))
            nArticleRow = i;
    ASSERT_GT(nArticleRow, nSourceRow);
    const size_t nAsked = responder.Asked().size();
    ClickRow(tree, nArticleRow, TRUE);
    RunEventsFor(100);
    const std::string strText = std::string("The news source \"") + kGroup +
                                "\" names no news server.\nChoose the news server that carries the newsgroup in "
                                "the newsgroup's Properties.";
    ASSERT_EQ(responder.Asked().size(), nAsked + 1);
    EXPECT_EQ(responder.Asked().back().text, strText);
    auto* pFrame = static_cast<CNewsFrame*>(pView->GetParentFrame());
    std::string strStatus = strText;
    std::replace(strStatus.begin(), strStatus.end(), '\n', ' ');
    EXPECT_EQ(std::string(pFrame->GetStatusText()), strStatus);
    EXPECT_EQ(FindMessageFrame(FALSE, messageKindNews), nullptr) << "no reading window waits";
    EXPECT_EQ(pDoc->Retrievals().GetConnectionCount(), 0);
}
