// The message windows as the user sees them, offscreen: the body painted in
// the colours of the mail preferences, and the news reading window's
// article pane answering Select All and the Copy commands through its frame.
#include "mail/composeview.h"
#include "mail/mailboxes.h"
#include "mail/mailwiring.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgwindows.h"
#include "mail/readview.h"

#include "browser/htmldocument.h"
#include "browser/htmlview.h"
#include "core/appservices.h"
#include "core/maildata.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "html/elements.h"
#include "html/htmlparser.h"
#include "platform/tempdir.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/frame.h"
#include "platform/ui/responder.h"
#include "platform/ui/textedit_p.h"
#include "platform/ui/wnd_p.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "scene/dib.h"
#include "support/feed.h"
#include "core/usersession.h"
#include "support/openfilteruser.h"
#include "support/pump.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

class CViewsUser : public IUserServices {
public:
    CString GetCurrentUserDirectory() override { return m_strDirectory; }
    CString m_strDirectory;
};

class CPlainOwner : public CFrameWnd, public IMessageWindowOwner {
public:
    void PostNcDestroy() override {}
};

bool Near(const QColor& a, COLORREF b, int tolerance)
{
    return std::abs(a.red() - int(GetRValue(b))) <= tolerance && std::abs(a.green() - int(GetGValue(b))) <= tolerance &&
           std::abs(a.blue() - int(GetBValue(b))) <= tolerance;
}

bool HasPixelNear(const QImage& img, COLORREF c)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Near(img.pixelColor(x, y), c, 40))
                return true;
    return false;
}

QImage Shot(CWnd* pWnd) { return GetWidget(pWnd)->grab().toImage(); }

class MessageViews : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        RegisterMessageWindows();
        std::filesystem::create_directories(m_dir.path() + "/user");
        std::filesystem::create_directories(m_dir.path() + "/box");
        m_user.m_strDirectory = (m_dir.path() + "/user/").c_str();
        RegisterUserServices(&m_user);
        m_pStore = Mailboxes().GetFolders();
        m_pStore->SetMailboxDirectory((m_dir.path() + "/box/").c_str());
        m_pStore->SetRootName("alice@example.org");
        m_pStore->Load();
        CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
        m_crBackground = mail.m_crBackground;
        m_font = mail.m_fontDisplay;
        ASSERT_TRUE(m_owner.Create(nullptr, "owner"));
        // The session links the filter to its own login when it is first
        // made (the message windows make it): the test's user comes after.
        UserSession();
        m_filterUser.Register();
    }
    void TearDown() override
    {
        for (BOOL bCompose : {TRUE, FALSE})
            for (int nKind : {messageKindMail, messageKindNews})
                if (CMailBodyFrame* p = FindMessageFrame(bCompose, nKind)) {
                    if (auto* v = dynamic_cast<CMailComposeView*>(p->GetMessageView()))
                        v->m_bChanged = 0;
                    p->DestroyWindow();
                }
        m_owner.DestroyWindow();
        CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
        mail.m_crBackground = m_crBackground;
        mail.m_fontDisplay = m_font;
        Mailboxes().ReleaseFolders();
        RegisterUserServices(nullptr);
    }
    static void ChooseColours(COLORREF crBackground, COLORREF crText)
    {
        CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
        mail.m_crBackground = crBackground;
        mail.m_fontDisplay.Init("Arial");
        mail.m_fontDisplay.m_nSize = 14;
        mail.m_fontDisplay.m_nWeight = 700;
        mail.m_fontDisplay.m_crColor = crText;
    }

    TempDir m_dir;
    CViewsUser m_user;
    // The reading window asks the content filter, which needs a user.
    COpenFilterUser m_filterUser{COpenFilterUser::Later};
    CModalResponder m_responder;
    CDMFolder* m_pStore = nullptr;
    CPlainOwner m_owner;
    COLORREF m_crBackground = 0;
    CFontInfo m_font;
};

TEST_F(MessageViews, TheBodyIsPaintedInTheColoursOfTheMailPreferences)
{
    struct Case {
        const char* name;
        COLORREF crBackground, crText;
    } cases[] = {
        {"pale yellow, dark red", RGB(255, 255, 192), RGB(160, 0, 0)},
        {"navy, white", RGB(0, 0, 128), RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseColours(c.crBackground, c.crText);
        CMsgHeader fresh;
        ASSERT_EQ(1, OpenMessageComposer(&m_owner, &fresh, composeNew, messageKindMail));
        CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
        ASSERT_NE(nullptr, pCompose);
        CView* pComposeView = pCompose->GetMessageView();

        CMsgHeader received;
        received.AddField("From", "bob@example.org");
        received.AddField("Subject", "Colours");
        received.SetBody("Dear Alice,\r\nthe colours are yours.\r\n");
        ASSERT_EQ(1, OpenMessageReader(&m_owner, &received, messageKindMail));
        CMailBodyFrame* pRead = FindMessageFrame(FALSE, messageKindMail);
        ASSERT_NE(nullptr, pRead);
        CView* pReadView = pRead->GetMessageView();
        for (CMailBodyFrame* p : {pCompose, pRead})
            p->MoveWindow(0, 0, 600, 480);
        RunEventsFor(20);
        pComposeView->GetDlgItem(IDC_MSG_BODY)->SetWindowText("Dear Bob,\r\nhello.");

        for (CView* pView : {pComposeView, pReadView}) {
            CWnd* pBody = pView->GetDlgItem(IDC_MSG_BODY);
            ASSERT_NE(nullptr, pBody);
            // The mail font too, made when the window was.
            CFont* pFont = pBody->GetFont();
            ASSERT_NE(nullptr, pFont);
            LOGFONT lf;
            pFont->GetLogFont(&lf);
            EXPECT_STREQ(lf.lfFaceName, "Arial");
            EXPECT_EQ(lf.lfWeight, 700);
            const QImage body = Shot(pBody);
            ASSERT_GT(body.height(), 40);
            // Below the text, left of the scroll bar.
            EXPECT_EQ(body.pixelColor(8, body.height() - 8).rgb(),
                      QColor(GetRValue(c.crBackground), GetGValue(c.crBackground), GetBValue(c.crBackground)).rgb());
            EXPECT_TRUE(HasPixelNear(body, c.crText)) << "the text in the mail font's colour";
            EXPECT_FALSE(HasPixelNear(body, RGB(0, 0, 0))) << "and not in black";
            // The other fields keep their own look.
            const QImage subject = Shot(pView->GetDlgItem(IDC_MSG_SUBJECT));
            EXPECT_EQ(subject.pixelColor(subject.width() - 6, subject.height() / 2).rgb(), QColor(Qt::white).rgb());
        }
        pRead->DestroyWindow();
        pCompose->DestroyWindow();
    }
}

// A word of a megabyte with no break in it, pasted with Ctrl+V into the body,
// arrives whole, is shown broken over many lines, and the body goes on
// taking keys. Laying such a word out by looking for a space to break at
// along the rest of the word for every line took the window minutes; while
// the body holds a word that long its lines break at any character, and
// between words again once it is gone.
TEST_F(MessageViews, ABodyTakesAPastedWordOfAMegabyteAndGoesOnTyping)
{
    CMsgHeader fresh;
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &fresh, composeNew, messageKindMail));
    CMailBodyFrame* pFrame = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(nullptr, pFrame);
    pFrame->MoveWindow(0, 0, 600, 480);
    auto* pView = dynamic_cast<CMailComposeView*>(pFrame->GetMessageView());
    ASSERT_NE(nullptr, pView);
    CWnd* pBody = pView->GetDlgItem(IDC_MSG_BODY);
    auto* pEdit = dynamic_cast<CTextEditWidget*>(GetWidget(pBody));
    ASSERT_NE(nullptr, pEdit);
    GetWidget(pFrame)->activateWindow();
    pBody->SetFocus();
    ASSERT_TRUE(RunEventsUntil([&] { return CWnd::GetFocus() == pBody; }, 2000));
    auto key = [&](int nKey, Qt::KeyboardModifiers mods, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, nKey, mods, text);
        QCoreApplication::sendEvent(pEdit, &press);
        QKeyEvent release(QEvent::KeyRelease, nKey, mods, text);
        QCoreApplication::sendEvent(pEdit, &release);
        RunEventsFor(1);
    };
    // The last line of the body's text, shown over several lines: TRUE when
    // one of them ends inside a word.
    auto lastLineBreaksInsideAWord = [&] {
        const int nLast = pEdit->paragraphCount() - 1;
        const QString text = pEdit->toPlainText().split(u'\n').back();
        const std::vector<int> starts = pEdit->LineStarts(nLast);
        EXPECT_GT(starts.size(), 1u) << "the line is shown over several";
        for (size_t i = 1; i < starts.size(); ++i)
            if (text[starts[i] - 1] != u' ' && text[starts[i]] != u' ')
                return true;
        return false;
    };

    const char* const pszOrdinary = "Dear Bob, the lines of this letter break between its words, as the lines "
                                    "of every letter do, however narrow the window is made.";
    pBody->SetWindowText(pszOrdinary);
    RunEventsFor(5);
    EXPECT_FALSE(lastLineBreaksInsideAWord());

    const std::string word(1000 * 1000, 'w');
    pBody->SetWindowText("");
    ASSERT_TRUE(SetClipboardText(word.c_str()));
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(pBody->GetWindowTextLength(), int(word.size()) + 1);
    CString strBody;
    pBody->GetWindowText(strBody);
    EXPECT_TRUE(strBody.str() == word + "x") << "the word arrived whole, with the key after it";
    EXPECT_EQ(pView->m_bChanged, 1);
    // Shown over many lines, not one line scrolled sideways.
    EXPECT_GT(pEdit->LineStarts(0).size(), 1000u);
    // A line of words below it breaks between its words.
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    pBody->SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(pszOrdinary));
    RunEventsFor(5);
    EXPECT_EQ(pBody->GetWindowTextLength(), int(word.size() + 3 + std::strlen(pszOrdinary)));
    EXPECT_FALSE(lastLineBreaksInsideAWord());

    // Taken out again, the letter's lines break between words as before.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(pBody->GetWindowTextLength(), 0);
    key(Qt::Key_D, Qt::NoModifier, QStringLiteral("D"));
    pBody->SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(pszOrdinary + 1));
    RunEventsFor(5);
    EXPECT_FALSE(lastLineBreaksInsideAWord());
}

// A news reading window whose article pane shows a page of text and a
// picture.
class ArticlePane : public MessageViews {
protected:
    void SetUp() override
    {
        MessageViews::SetUp();
        m_article.AddField("From", "carol@example.org");
        m_article.AddField("Subject", "An article");
        m_article.AddField("Newsgroups", "comp.test");
        ASSERT_EQ(1, OpenMessageReader(&m_owner, &m_article, messageKindNews));
        m_pFrame = FindMessageFrame(FALSE, messageKindNews);
        ASSERT_NE(nullptr, m_pFrame);
        m_pFrame->MoveWindow(0, 0, 640, 560);
        RunEventsFor(20);
        m_pPane = m_pFrame->GetArticlePane();
        ASSERT_NE(nullptr, m_pPane);
        CHtmlDocument* pDoc = NewsArticleDocument();
        ASSERT_NE(nullptr, pDoc);
        const std::string page = "<P>First line of the article<P><IMG SRC=\"pic.gif\" WIDTH=50 HEIGHT=40>"
                                 "<P>Last line of the article";
        CHtmlParser parser(pDoc);
        testfeed::FeedInBlocks(parser, reinterpret_cast<const uint8_t*>(page.data()), page.size(), 997);
        for (Element* e : pDoc->GetElementList()) {
            if (e->GetType() == TAG_TEXT && m_rcFirstLine.IsRectEmpty())
                m_rcFirstLine = e->GetLineBoxRect(0);
            if (auto* pImage = dynamic_cast<Element_IMG*>(e)) {
                auto* pDib = new CDIB;
                ASSERT_TRUE(pDib->Create(50, 40));
                pImage->SetImage(pDib, nullptr);
                pImage->m_nLoadState = 2;
                m_rcImage = pImage->GetLineBoxRect(0);
            }
        }
        ASSERT_FALSE(m_rcImage.IsRectEmpty());
        ASSERT_FALSE(m_rcFirstLine.IsRectEmpty());
        SetClipboardText("left over");
    }
    static std::string ClipboardText()
    {
        CString text;
        GetClipboardText(text);
        return text.str();
    }
    // The right button on the pane at pt, with the pop-up menu answered by
    // nID, as the user picks it.
    void PickFromMenu(CPoint pt, UINT nID)
    {
        m_responder.Answer(int(nID));
        m_pPane->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
        RunEventsFor(30);
    }

    CMsgHeader m_article;
    CMailBodyFrame* m_pFrame = nullptr;
    CHtmlView* m_pPane = nullptr;
    CRect m_rcImage, m_rcFirstLine;
    static constexpr char kWhole[] =
        "First line of the article\r\n[embedded image pic.gif]\r\nLast line of the article";
};

TEST_F(ArticlePane, SelectAllAndCopyReachThePaneFromTheFrame)
{
    struct Case {
        const char* name;
        UINT nSelectAll;
    } cases[] = {
        {"Select All of the Edit menu", ID_EDIT_SELECT_ALL},
        {"Select All of the picture menu", ID_MSG_SELECT_ALL_POPUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pPane->ClearSelection();
        SetClipboardText("left over");
        ASSERT_TRUE(m_pPane->m_rcSelection.IsRectEmpty());
        m_pFrame->SendMessage(WM_COMMAND, c.nSelectAll, 0);
        EXPECT_GT(m_pPane->m_rcSelection.bottom, m_pPane->GetLayout().GetTotalHeight()) << "the whole article";
        m_pFrame->SendMessage(WM_COMMAND, ID_MSG_COPY_SELECTION, 0);
        EXPECT_EQ(ClipboardText(), kWhole);
        CString rtf;
        EXPECT_TRUE(GetClipboardData(RegisterClipboardFormat("Rich Text Format"), rtf));
        EXPECT_NE(rtf.str().find("Last line of the article"), std::string::npos);
    }
}

TEST_F(ArticlePane, ThePopUpMenusCommandsWorkOnThePane)
{
    // A word picked by the right button, copied from the text menu.
    const CPoint ptWord(m_rcFirstLine.left + 3, m_rcFirstLine.top + 3);
    PickFromMenu(ptWord, ID_MSG_COPY_SELECTION);
    ASSERT_FALSE(m_responder.Asked().empty());
    EXPECT_NE(m_responder.Asked().back().text.find("33437 &Copy"), std::string::npos)
        << m_responder.Asked().back().text;
    EXPECT_EQ(ClipboardText(), "First");

    // The picture's Copy puts the picture on the clipboard.
    QGuiApplication::clipboard()->clear();
    PickFromMenu(CPoint(m_rcImage.left + 5, m_rcImage.top + 5), ID_MSG_PANE_COMMAND);
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(nullptr, pData);
    ASSERT_TRUE(pData->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(pData->imageData()).size(), QSize(50, 40));

    // Select All from the menu of the empty page, then Copy from the text
    // menu over the selection.
    PickFromMenu(CPoint(300, m_pPane->GetLayout().GetTotalHeight() + 40), ID_EDIT_SELECT_ALL);
    EXPECT_NE(m_responder.Asked().back().text.find("57642 Select &All"), std::string::npos);
    EXPECT_GT(m_pPane->m_rcSelection.bottom, m_pPane->GetLayout().GetTotalHeight());
    PickFromMenu(ptWord, ID_MSG_COPY_SELECTION);
    EXPECT_EQ(ClipboardText(), kWhole);
}

TEST_F(ArticlePane, TheMailReadingWindowHasNoPaneAndIgnoresThem)
{
    CMsgHeader received;
    received.AddField("From", "bob@example.org");
    received.SetBody("Plain text.\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, &received, messageKindMail));
    CMailBodyFrame* pMail = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(nullptr, pMail);
    EXPECT_EQ(nullptr, pMail->GetArticlePane());
    for (UINT nID : {UINT(ID_EDIT_SELECT_ALL), UINT(ID_MSG_SELECT_ALL_POPUP), UINT(ID_MSG_COPY_SELECTION),
                     UINT(ID_MSG_PANE_COMMAND)})
        pMail->SendMessage(WM_COMMAND, nID, 0);
    EXPECT_EQ(ClipboardText(), "left over");
    EXPECT_TRUE(m_pPane->m_rcSelection.IsRectEmpty()) << "the news window's pane is not touched";
}

}  // namespace
