// The news window's mail-folder source in the started program, driven as a
// user drives it: the messages of a mail folder shown as its rows, opened
// with a double click or Properties in the mail reading window, marked read
// there and in the mail window's list, and the windows opened from the
// news window closed with it. Also the monitor's properties from the news
// window, which the newsroom shows at once, and the News Wizard's newsgroup
// catalog, which the browser shows.
#include "e2e/realprogram.h"
#include "e2e/userstore.h"
#include "support/catchers.h"
#include "support/httpscript.h"
#include "support/savecounter.h"

#include "mail/composeview.h"
#include "mail/folderstore.h"
#include "mail/folderview.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgview.h"
#include "mail/msgwindows.h"
#include "mail/readview.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newssource.h"
#include "news/newsview.h"
#include "news/sourcepropsdlgs.h"
#include "platform/ui/treewnd.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"
#include "scene/monitors.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class NewsMailFolders : public RealProgram {
protected:
    void TearDown() override
    {
        if (m_pStore)
            Mailboxes().ReleaseFolders();
        RealProgram::TearDown();
    }

    // The user's store as the mail and news windows load it, with the
    // messages given in the Inbox, unread. Each has its own Message-Id
    // unless ids gives it one (an empty one: none, as a message written
    // here has).
    void SeedInbox(const std::vector<std::string>& subjects, const std::map<std::string, std::string>& ids = {})
    {
        m_pStore = OpenUserStore();
        for (const std::string& subject : subjects) {
            auto* p = new CMsgHeader;
            p->AddField("From", "Ann <ann@example.com>");
            p->AddField("To", "joe@example.com");
            p->AddField("Subject", subject.c_str());
            p->AddField("Date", "Tue, 5 Mar 96 14:02:11 GMT");
            const auto id = ids.find(subject);
            const std::string strId = id != ids.end() ? id->second : "<" + subject + "@example.com>";
            if (!strId.empty())
                p->AddField("Message-Id", strId.c_str());
            p->m_nState = CMsgHeader::stateNormal;
            m_pStore->StoreBody(*p, ("About " + subject + ".\r\n").c_str());
            m_pStore->FindFolder(CDMFolder::idInbox)->AddMessage(p);
        }
        m_pStore->Save();
    }

    // The Inbox's message with the subject, in the shared store.
    CMsgHeader* Message(const char* pszSubject) const
    {
        CDMFolderEntry* pInbox = m_pStore->FindFolder(CDMFolder::idInbox);
        for (CMsgHeader* p : pInbox->GetMessages())
            if (CString(p->GetField("Subject")) == pszSubject)
                return p;
        return nullptr;
    }

    // Whether the message is read in the store as saved on disk.
    bool ReadOnDisk(const char* pszSubject) const
    {
        CDMFolder saved;
        saved.SetMailboxDirectory(m_pStore->GetMailboxDirectory());
        saved.Load(FALSE);
        for (CMsgHeader* p : saved.FindFolder(CDMFolder::idInbox)->GetMessages())
            if (CString(p->GetField("Subject")) == pszSubject)
                return p->m_bRead != 0;
        ADD_FAILURE() << "no message " << pszSubject << " on disk";
        return false;
    }

    // The newsroom's first monitor (an empty one: the News Wizard is
    // cancelled) with a source for the Inbox, opened with a double click
    // and its rows shown.
    CNewsView* OpenMonitorWithTheInbox() { return OpenMonitorWithFolder(CDMFolder::idInbox, "Inbox"); }

    // The same with a source made for the folder with that id and name.
    CNewsView* OpenMonitorWithFolder(LONG nFolderId, const char* pszFolder)
    {
        ClickSceneItem(ID_SCENE_FIRST + 2);
        ClickSceneItem(ID_NEWS_MONITOR_FIRST);
        auto* pFrame = dynamic_cast<CNewsFrame*>(theApp.GetNewsFrame());
        if (!pFrame)
            return nullptr;
        GetWidget(pFrame)->resize(800, 500);
        AddFolderNewsSource(int(nFolderId), pszFolder, "Mailing list", 0);
        RunEventsFor(50);
        CNewsView* pView = pFrame->GetNewsView();
        CNewsDoc* pDoc = pView ? pView->GetDocument() : nullptr;
        if (!pDoc || pDoc->GetSourceCount() != 1)
            return nullptr;
        CNewsOutline& outline = pDoc->GetOutline();
        const int nSourceRow = outline.FindItem(pDoc->GetSource(0));
        ClickRow(pView->GetTree(), nSourceRow, TRUE);
        if (!outline.Rows().IsExpanded(nSourceRow))
            ClickRow(pView->GetTree(), nSourceRow, TRUE);
        return pView;
    }

    // The row of the mail message with the subject.
    static int MessageRow(CNewsView* pView, const char* pszSubject)
    {
        CNewsOutline& outline = pView->GetDocument()->GetOutline();
        for (int nRow = 0; nRow < outline.Rows().GetCount(); ++nRow)
            if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, outline.GetRowObject(nRow));
                pInfo && CString(pInfo->m_pHeader->GetField("Subject")) == pszSubject)
                return nRow;
        return -1;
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

    // The mail reading window's subject and text as it shows them, and
    // whether the news window owns it; empty when none is open.
    static std::string ShownMail(CNewsView* pView)
    {
        CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail);
        auto* pRead = pReader ? dynamic_cast<CMailReceivedView*>(pReader->GetMessageView()) : nullptr;
        if (!pRead || !pReader->IsWindowVisible())
            return std::string();
        CString strSubject, strBody;
        pRead->GetDlgItemText(IDC_MSG_SUBJECT, strSubject);
        pRead->GetDlgItemText(IDC_MSG_BODY, strBody);
        const bool bNews = pRead->GetOwnerHandle() == pView->GetParentFrame()->m_hWnd;
        return strSubject.str() + " | " + strBody.str() + (bNews ? " | news window" : " | other owner");
    }

    CDMFolder* m_pStore = nullptr;
};

}  // namespace

// A double click on a message row shows it in the mail reading window,
// whose owner is the news window, with its text from the store's body
// file; the message is marked read and the store saved. Properties (Alt+
// Enter, the tool bar) shows the message too and leaves its mark alone.
TEST_F(NewsMailFolders, AMessageRowOpensInTheMailReadingWindow)
{
    SeedInbox({"first", "second", "third"});
    CModalResponder responder;
    theApp.GetUserPreferences()->m_news.m_fontOldArticles.m_crColor = RGB(0, 0, 128);
    CNewsView* pView = OpenMonitorWithTheInbox();
    ASSERT_NE(pView, nullptr);
    CTreeWnd& tree = pView->GetTree();
    ASSERT_GE(MessageRow(pView, "first"), 0);
    // A message row takes the old articles' font, bold while unread, and
    // keeps the tree's own colour.
    TREEROWATTR attr;
    pView->GetRowAttributes(MessageRow(pView, "first"), attr);
    EXPECT_EQ(attr.crText, COLORREF(0));
    ASSERT_NE(attr.pFont, nullptr);
    LOGFONT lf{};
    attr.pFont->GetLogFont(&lf);
    EXPECT_EQ(lf.lfWeight, 700);

    ClickRow(tree, MessageRow(pView, "first"), TRUE);
    EXPECT_EQ(ShownMail(pView), "first | About first.\r\n | news window");
    EXPECT_EQ(Message("first")->m_bRead, 1);
    EXPECT_TRUE(ReadOnDisk("first"));

    // The window's Compose starts a new article, as for the news window's
    // articles, and its Delete is off: the news window deletes no mail.
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail);
    QAction* pDelete = ToolBarButton(pReader, ID_MSG_DELETE);
    ASSERT_NE(pDelete, nullptr);
    EXPECT_TRUE(RunEventsUntil(
        [&] {
            theApp.OnIdle(0);
            return !pDelete->isEnabled();
        },
        2000));
    if (const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR"); !shots.isEmpty()) {
        GetWidget(pView->GetParentFrame())->grab().toImage().save(QString(shots) + "/news-mail-folder.png");
        GetWidget(pReader)->resize(560, 360);
        RunEventsFor(50);
        GetWidget(pReader)->grab().toImage().save(QString(shots) + "/news-mail-message.png");
    }
    const size_t nBefore = responder.Asked().size();
    ChooseMenuItem(pReader, ID_MSG_NEW);
    ASSERT_EQ(responder.Asked().size(), nBefore + 1);
    EXPECT_EQ(responder.Asked()[nBefore].kind, ModalQuestion::Dialog);
    EXPECT_EQ(responder.Asked()[nBefore].id, UINT(IDD_POST_ARTICLE));
    EXPECT_EQ(FindMessageFrame(TRUE, messageKindMail), nullptr);

    struct Way {
        const char* pszSubject;
        std::function<void()> choose;
    };
    const Way ways[] = {
        {"second", [] { PressKey(Qt::Key_Return, Qt::AltModifier); }},
        {"third", [&] { ToolBarButton(pView->GetParentFrame(), ID_NEWS_PROPERTIES)->trigger(); }},
    };
    for (const Way& way : ways) {
        ClickRow(tree, MessageRow(pView, way.pszSubject), FALSE);
        const size_t nAsked = responder.Asked().size();
        way.choose();
        RunEventsFor(50);
        EXPECT_EQ(ShownMail(pView), std::string(way.pszSubject) + " | About " + way.pszSubject + ".\r\n | news window");
        EXPECT_EQ(responder.Asked().size(), nAsked) << responder.Asked().back().text;
        EXPECT_EQ(Message(way.pszSubject)->m_bRead, 0);
    }
}

// With the mail window open, a mark set in the news window shows in the
// mail window's list and folder pane at once, and is saved; set back to
// unread, the same.
TEST_F(NewsMailFolders, AMarkSetInTheNewsWindowShowsInTheMailWindowAtOnce)
{
    SeedInbox({"first", "second"});
    CModalResponder responder;
    ClickSceneItem(ID_DESK_MAIL);
    auto* pMail = dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    ASSERT_EQ(list.GetRowCount(), 2);
    int nListRow = -1;
    for (int r = 0; r < list.GetRowCount(); ++r)
        if (reinterpret_cast<CMsgHeader*>(list.GetRowData(r)) == Message("first"))
            nListRow = r;
    ASSERT_GE(nListRow, 0);
    ASSERT_TRUE(list.IsRowBold(nListRow));

    CNewsView* pView = OpenMonitorWithTheInbox();
    ASSERT_NE(pView, nullptr);
    ClickRow(pView->GetTree(), MessageRow(pView, "first"), FALSE);
    struct Step {
        UINT nCommand;
        bool bBold;
        const char* pszStatus;
    };
    for (const Step& step : {Step{ID_NEWS_MARK_READ, false, "There is 1 unread mail message."},
                             Step{ID_NEWS_MARK_UNREAD, true, "There are 2 unread mail messages."}}) {
        ChooseMenuItem(pView->GetParentFrame(), step.nCommand);
        EXPECT_EQ(list.IsRowBold(nListRow), step.bBold) << step.nCommand;
        EXPECT_EQ(std::string(pMail->GetStatusText()), step.pszStatus);
        EXPECT_EQ(ReadOnDisk("first"), !step.bBold);
    }

    // A message the news window showed and the mail window then showed in
    // the same reading window is the mail window's: it stays when the news
    // window closes.
    ClickRow(pView->GetTree(), MessageRow(pView, "second"), TRUE);
    ASSERT_EQ(pMail->OpenReader(Message("second")), 1);
    const HWND hReader = FindMessageFrame(FALSE, messageKindMail)->m_hWnd;
    const HWND hNews = pView->GetParentFrame()->m_hWnd;
    GetWidget(pView->GetParentFrame())->close();
    ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hNews); }, 2000));
    EXPECT_TRUE(IsWindow(hReader));
}

// Each way the news window marks a message row (the double click that
// opens it, Mark as Read, Mark as Unread) marks the row's own message: not
// the first one with the same Message-Id (two copies of a message in the
// folder), and also one without a Message-Id (as every message written
// here). The open mail window's list and count show the mark at once, and
// it is saved.
TEST_F(NewsMailFolders, AMarkReachesTheRowsOwnMessage)
{
    SeedInbox({"copy one", "copy two", "written here"},
              {{"copy one", "<copy@example.com>"}, {"copy two", "<copy@example.com>"}, {"written here", ""}});
    CModalResponder responder;
    ClickSceneItem(ID_DESK_MAIL);
    auto* pMail = dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    ASSERT_EQ(list.GetRowCount(), 3);
    CNewsView* pView = OpenMonitorWithTheInbox();
    ASSERT_NE(pView, nullptr);
    auto* pSource = DYNAMIC_DOWNCAST(CFolderNewsSource, pView->GetDocument()->GetSource(0));
    ASSERT_NE(pSource, nullptr);

    // What each window shows and the disk holds: the unread messages.
    const char* const subjects[] = {"copy one", "copy two", "written here"};
    auto unreadInList = [&] {
        std::string s;
        for (const char* pszSubject : subjects)
            for (int r = 0; r < list.GetRowCount(); ++r)
                if (reinterpret_cast<CMsgHeader*>(list.GetRowData(r)) == Message(pszSubject) && list.IsRowBold(r))
                    s += std::string(pszSubject) + "; ";
        return s;
    };
    auto unreadInNews = [&] {
        std::string s;
        for (const char* pszSubject : subjects) {
            TREEROWATTR attr;
            pView->GetRowAttributes(MessageRow(pView, pszSubject), attr);
            LOGFONT lf{};
            if (attr.pFont && attr.pFont->GetLogFont(&lf) && lf.lfWeight == 700)
                s += std::string(pszSubject) + "; ";
        }
        return s + std::to_string(pSource->m_nUnread);
    };
    auto unreadOnDisk = [&] {
        std::string s;
        for (const char* pszSubject : subjects)
            if (!ReadOnDisk(pszSubject))
                s += std::string(pszSubject) + "; ";
        return s;
    };

    enum Way { Open, MarkRead, MarkUnread };
    struct Step {
        const char* pszRow;
        Way way;
        const char* pszUnread;
        int nUnread;
        const char* pszStatus;
    };
    const Step steps[] = {
        {"written here", Open, "copy one; copy two; ", 2, "There are 2 unread mail messages."},
        {"written here", MarkUnread, "copy one; copy two; written here; ", 3, "There are 3 unread mail messages."},
        {"written here", MarkRead, "copy one; copy two; ", 2, "There are 2 unread mail messages."},
        {"copy two", Open, "copy one; ", 1, "There is 1 unread mail message."},
        {"copy two", MarkUnread, "copy one; copy two; ", 2, "There are 2 unread mail messages."},
        {"copy two", MarkRead, "copy one; ", 1, "There is 1 unread mail message."},
    };
    for (const Step& step : steps) {
        const std::string strStep = std::string(step.pszRow) + " " + std::to_string(int(step.way));
        const int nRow = MessageRow(pView, step.pszRow);
        ASSERT_GE(nRow, 0) << strStep;
        ClickRow(pView->GetTree(), nRow, step.way == Open);
        if (step.way != Open)
            ChooseMenuItem(pView->GetParentFrame(), step.way == MarkRead ? ID_NEWS_MARK_READ : ID_NEWS_MARK_UNREAD);
        m_pStore->WaitForSaves();
        EXPECT_EQ(unreadInList(), step.pszUnread) << strStep;
        EXPECT_EQ(std::string(pMail->GetStatusText()), step.pszStatus) << strStep;
        EXPECT_EQ(unreadInNews(), step.pszUnread + std::to_string(step.nUnread)) << strStep;
        EXPECT_EQ(unreadOnDisk(), step.pszUnread) << strStep;
    }
}

// Mark as Read on many message rows at once saves the store once, whatever
// the number of rows; with the mail window open, its list and count show
// every mark at once and the store is saved once too.
TEST_F(NewsMailFolders, MarkingManyRowsSavesTheStoreOnce)
{
    constexpr int kMessages = 20;
    std::vector<std::string> subjects;
    for (int i = 1; i <= kMessages; ++i) {
        char subject[16];
        std::snprintf(subject, sizeof subject, "bulk%02d", i);
        subjects.push_back(subject);
    }
    SeedInbox(subjects);
    CModalResponder responder;
    ClickSceneItem(ID_DESK_MAIL);
    auto* pMail = dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    ASSERT_EQ(list.GetRowCount(), kMessages);
    CNewsView* pView = OpenMonitorWithTheInbox();
    ASSERT_NE(pView, nullptr);
    GetWidget(pView->GetParentFrame())->resize(800, 900);
    RunEventsFor(50);
    CStoreSaveCounter saves(m_pStore->GetMailboxDirectory());
    ASSERT_TRUE(saves.IsWatching());
    const auto selectAll = [&] {
        ClickRow(pView->GetTree(), MessageRow(pView, "bulk01"), FALSE);
        CRect rc;
        ASSERT_TRUE(pView->GetTree().GetRowRect(MessageRow(pView, "bulk20"), rc));
        auto* pArea = qobject_cast<QAbstractScrollArea*>(GetWidget(&pView->GetTree()));
        QWidget* pViewport = pArea->viewport();
        ClickWidget(pViewport, pViewport->mapFrom(pArea, QPoint(rc.left + 60, (rc.top + rc.bottom) / 2)), FALSE,
                    Qt::ShiftModifier);
        std::vector<int> rows;
        pView->GetDocument()->GetOutline().Rows().GetSelectedRows(rows);
        ASSERT_EQ(int(rows.size()), kMessages);
    };
    selectAll();
    m_pStore->WaitForSaves();
    saves.Take();

    // With the mail window open: its list and count show every mark at
    // once, and the store is saved once.
    ChooseMenuItem(pView->GetParentFrame(), ID_NEWS_MARK_READ);
    m_pStore->WaitForSaves();
    EXPECT_EQ(saves.Take(), 1);
    for (int r = 0; r < list.GetRowCount(); ++r)
        EXPECT_FALSE(list.IsRowBold(r)) << r;
    EXPECT_EQ(std::string(pMail->GetStatusText()), "There are no unread mail messages.");
    for (const std::string& subject : subjects)
        EXPECT_TRUE(ReadOnDisk(subject.c_str())) << subject;

    // The news window alone: one save for all of them too.
    const HWND hMail = pMail->m_hWnd;
    GetWidget(pMail)->close();
    ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hMail); }, 2000));
    selectAll();
    m_pStore->WaitForSaves();
    saves.Take();
    ChooseMenuItem(pView->GetParentFrame(), ID_NEWS_MARK_UNREAD);
    m_pStore->WaitForSaves();
    EXPECT_EQ(saves.Take(), 1);
    for (const std::string& subject : subjects)
        EXPECT_FALSE(ReadOnDisk(subject.c_str())) << subject;
}

// Closing the news window closes the windows it opened: the article and
// compose windows of news, and the mail reading and compose windows it
// owns. A compose window with changed text asks first; Cancel keeps it and
// the news window with its document, whole; a second close asked while
// the question waits is refused. Each box runs its own loop.
TEST_F(NewsMailFolders, ClosingTheNewsWindowClosesTheMessageWindowsItOpened)
{
    SeedInbox({"first"});
    CModalResponder responder;
    CNewsView* pView = OpenMonitorWithTheInbox();
    ASSERT_NE(pView, nullptr);
    auto* pNews = static_cast<CNewsFrame*>(pView->GetParentFrame());
    const HWND hNews = pNews->m_hWnd;
    CNewsDoc* pDoc = pView->GetDocument();
    ClickRow(pView->GetTree(), MessageRow(pView, "first"), TRUE);
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(pReader, nullptr);
    const HWND hReader = pReader->m_hWnd;

    // A new article from the news window, and a mail message written from
    // the window it owns (the message windows' opener, as the mail window
    // opens one); both with text.
    responder.AnswerDialog([](CWnd*) { return IDOK; });
    ToolBarButton(pNews, ID_NEWS_COMPOSE)->trigger();
    RunEventsFor(50);
    CMailBodyFrame* pArticle = FindMessageFrame(TRUE, messageKindNews);
    ASSERT_NE(pArticle, nullptr);
    const HWND hArticle = pArticle->m_hWnd;
    ClickControl(pArticle->GetMessageView(), IDC_MSG_BODY);
    TypeText("An article");
    CMsgHeader empty;
    ASSERT_EQ(MessageWindowOpener().OpenComposer(pNews, &empty, composeNew, messageKindMail), 1);
    CMailBodyFrame* pLetter = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(pLetter, nullptr);
    const HWND hLetter = pLetter->m_hWnd;
    ClickControl(pLetter->GetMessageView(), IDC_MSG_BODY);
    TypeText("A letter");

    responder.SetAnswerDelay(150);
    auto closeNews = [&] {
        GetWidget(pNews)->close();
        RunEventsFor(400);
    };
    struct Close {
        std::vector<int> answers;
        bool bArticle, bReader, bLetter, bNews;
    };
    const Close closes[] = {
        // Cancel on the article: everything stays.
        {{IDCANCEL}, true, true, true, true},
        // No on the article, Cancel on the letter: the letter and the news
        // window stay.
        {{IDNO, IDCANCEL}, false, false, true, true},
        // No on the letter: all gone (the monitor saves itself).
        {{IDNO}, false, false, false, false},
    };
    for (const Close& close : closes) {
        const size_t nAsked = responder.Asked().size();
        for (int nAnswer : close.answers)
            responder.Answer(nAnswer);
        // The program closes the news window again (another monitor is
        // opened, the program ends) while the first question waits.
        QTimer::singleShot(60, [&] {
            if (IsWindow(hNews))
                pNews->SendMessage(WM_CLOSE);
        });
        closeNews();
        std::string asked;
        for (size_t i = nAsked; i < responder.Asked().size(); ++i)
            asked += responder.Asked()[i].text + "\n";
        ASSERT_EQ(responder.Asked().size(), nAsked + close.answers.size()) << asked;
        for (size_t i = nAsked; i < responder.Asked().size(); ++i)
            EXPECT_EQ(responder.Asked()[i].text, "Do you want to save changes to the current message?");
        EXPECT_EQ(bool(IsWindow(hArticle)), close.bArticle);
        EXPECT_EQ(bool(IsWindow(hReader)), close.bReader);
        EXPECT_EQ(bool(IsWindow(hLetter)), close.bLetter);
        ASSERT_EQ(bool(IsWindow(hNews)), close.bNews);
        if (close.bNews) {
            // The window kept its document and its rows.
            ASSERT_EQ(pNews->GetNewsView(), pView);
            EXPECT_EQ(pView->GetDocument(), pDoc);
            EXPECT_EQ(theApp.GetToolDocument(CVelnaroApp::toolNews), pDoc);
            EXPECT_EQ(pDoc->GetSourceCount(), 1);
            EXPECT_GE(MessageRow(pView, "first"), 0);
        }
    }
    EXPECT_EQ(theApp.GetNewsFrame(), nullptr);
}

// The mail reading window offers what its owner carries out: opened from
// the news window, Reply to Sender works and Reply to All, Forward, Save to
// Folder and Delete are off (the news window files and forwards no mail);
// opened from the mail window, all of them are on.
TEST_F(NewsMailFolders, TheReadingWindowOffersWhatItsOwnerCarriesOut)
{
    SeedInbox({"first"});
    CModalResponder responder;
    CNewsView* pView = OpenMonitorWithTheInbox();
    ASSERT_NE(pView, nullptr);
    ClickRow(pView->GetTree(), MessageRow(pView, "first"), TRUE);
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(pReader, nullptr);
    auto offered = [&](CMailBodyFrame* pFrame) {
        std::string s;
        for (auto [nID, pszName] : {std::pair<UINT, const char*>{ID_MSG_REPLY, "reply"},
                                    {ID_MSG_REPLY_ALL, "reply-all"},
                                    {ID_MSG_FORWARD, "forward"},
                                    {ID_MSG_SAVE_TO_FOLDER, "save"},
                                    {ID_MSG_DELETE, "delete"}}) {
            QAction* pButton = ToolBarButton(pFrame, nID);
            if (!pButton) {
                s += std::string(pszName) + "? ";
                continue;
            }
            theApp.OnIdle(0);
            RunEventsFor(10);
            s += std::string(pszName) + (pButton->isEnabled() ? " " : "- ");
        }
        return s;
    };
    EXPECT_EQ(offered(pReader), "reply reply-all- forward- save- delete- ");

    // The same message from the mail window.
    auto* pMail = dynamic_cast<CMailFrame*>(theApp.OpenMailWindow());
    ASSERT_NE(pMail, nullptr);
    pMail->ActivateFrame();
    RunEventsFor(50);
    CMsgHeader* pFirst = Message("first");
    ASSERT_NE(pFirst, nullptr);
    pMail->ShowMessage(pFirst);
    RunEventsFor(50);
    pReader = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(pReader, nullptr);
    EXPECT_EQ(offered(pReader), "reply reply-all forward save delete ");
}

// File/Close closes the news window as its close box does: an article with
// text asks once, and Cancel keeps the window with its document, whose
// rows and commands still work; No lets it go.
TEST_F(NewsMailFolders, FileCloseOfTheNewsWindowKeepsItsDocumentWhenKept)
{
    SeedInbox({"first"});
    CModalResponder responder;
    CNewsView* pView = OpenMonitorWithTheInbox();
    ASSERT_NE(pView, nullptr);
    auto* pNews = static_cast<CNewsFrame*>(pView->GetParentFrame());
    const HWND hNews = pNews->m_hWnd;
    CNewsDoc* pDoc = pView->GetDocument();
    responder.AnswerDialog([](CWnd*) { return IDOK; });
    ToolBarButton(pNews, ID_NEWS_COMPOSE)->trigger();
    RunEventsFor(50);
    CMailBodyFrame* pArticle = FindMessageFrame(TRUE, messageKindNews);
    ASSERT_NE(pArticle, nullptr);
    const HWND hArticle = pArticle->m_hWnd;
    ClickControl(pArticle->GetMessageView(), IDC_MSG_BODY);
    TypeText("An article");

    responder.SetAnswerDelay(50);
    const size_t nAsked = responder.Asked().size();
    responder.Answer(IDCANCEL);
    ChooseMenuItem(pNews, ID_FILE_CLOSE);
    RunEventsFor(100);
    ASSERT_EQ(responder.Asked().size(), nAsked + 1);
    EXPECT_EQ(responder.Asked()[nAsked].text, "Do you want to save changes to the current message?");
    ASSERT_TRUE(IsWindow(hNews));
    EXPECT_TRUE(IsWindow(hArticle));
    ASSERT_EQ(pNews->GetNewsView(), pView);
    ASSERT_EQ(pView->GetDocument(), pDoc);
    EXPECT_EQ(theApp.GetToolDocument(CVelnaroApp::toolNews), pDoc);
    EXPECT_EQ(pDoc->GetSourceCount(), 1);
    // The message row still opens its message.
    const int nRow = MessageRow(pView, "first");
    ASSERT_GE(nRow, 0);
    ClickRow(pView->GetTree(), nRow, TRUE);
    EXPECT_NE(FindMessageFrame(FALSE, messageKindMail), nullptr);

    responder.Answer(IDNO);
    ChooseMenuItem(pNews, ID_FILE_CLOSE);
    ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hNews); }, 5000));
    EXPECT_FALSE(IsWindow(hArticle));
    EXPECT_EQ(theApp.GetNewsFrame(), nullptr);
    EXPECT_EQ(responder.Asked().size(), nAsked + 2);
}

// Monitor Properties in the news window: on OK the newsroom is built again,
// so that the monitor shows its new picture at once, as a new visit of the
// scene would show it.
TEST_F(NewsMailFolders, MonitorPropertiesShowTheNewPictureInTheNewsroomAtOnce)
{
    CModalResponder responder;
    ClickSceneItem(ID_SCENE_FIRST + 2);
    ClickSceneItem(ID_NEWS_MONITOR_FIRST);
    CFrameWnd* pNews = theApp.GetNewsFrame();
    ASSERT_NE(pNews, nullptr);
    RunEventsFor(50);

    // The monitor's picture as the scene view shows it.
    CAnimView* pScene = SceneView();
    ASSERT_NE(pScene, nullptr);
    auto monitorPicture = [&] {
        CAnimDoc* pDoc = pScene->GetAnimDoc();
        CRect client;
        pScene->GetClientRect(&client);
        const double sx = double(client.Width()) / pDoc->GetBackground()->GetWidth();
        const double sy = double(client.Height()) / pDoc->GetBackground()->GetHeight();
        for (POSITION pos = pDoc->m_sprites.GetHeadPosition(); pos;) {
            auto* pItem = static_cast<COrvixSprite*>(pDoc->m_sprites.GetNext(pos));
            if (UINT(pItem->m_nCommand) != ID_NEWS_MONITOR_FIRST)
                continue;
            RECT r;
            pItem->GetRect(&r);
            const QRect area(int(r.left * sx), int(r.top * sy), int((r.right - r.left) * sx),
                             int((r.bottom - r.top) * sy));
            return GetWidget(pScene)->grab().toImage().copy(area);
        }
        return QImage();
    };
    const QImage before = monitorPicture();
    ASSERT_FALSE(before.isNull());

    CString strOldName = CMonitorList().GetMonitor(1)->m_strName;
    std::string chosen;
    responder.AnswerDialog([&](CWnd* pDlg) {
        auto* pSubjects = static_cast<CListBox*>(pDlg->GetDlgItem(IDC_MONITOR_SUBJECTS));
        for (int i = 0; i < pSubjects->GetCount() && chosen.empty(); ++i) {
            CString strName;
            pSubjects->GetText(i, strName);
            if (strName != strOldName) {
                chosen = strName.str();
                pSubjects->SetCurSel(i);
                pDlg->SendMessage(WM_COMMAND, MAKELONG(IDC_MONITOR_SUBJECTS, LBN_SELCHANGE), LPARAM(pSubjects->m_hWnd));
            }
        }
        pDlg->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    ChooseMenuItem(pNews, ID_NEWS_MONITOR_PROPERTIES);
    ASSERT_FALSE(chosen.empty());
    ASSERT_EQ(CMonitorList().GetMonitor(1)->m_strName.str(), chosen);
    RunEventsFor(50);
    const QImage shown = monitorPicture();
    EXPECT_NE(shown, before);
    pScene->RefreshScene();
    RunEventsFor(50);
    EXPECT_EQ(shown, monitorPicture());
}

namespace {

// The window system gives the activation back to a modal sheet's owner as
// the sheet goes, as it does for the owner of a dialog that ends.
class OwnerBackOnHide : public QObject {
public:
    OwnerBackOnHide(QWidget* pSheet, QWidget* pOwner) : m_pOwner(pOwner) { pSheet->installEventFilter(this); }
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Hide && pObject->isWidgetType() && static_cast<QWidget*>(pObject)->isWindow()) {
            m_pOwner->activateWindow();
            QApplication::setActiveWindow(m_pOwner);
        }
        return false;
    }

private:
    QWidget* m_pOwner;
};

}  // namespace

// "Newsgroup catalog" and Finish in the news window's News Wizard: the
// browser shows the catalog page and is brought to the top over the news
// window, which the window system makes the active one again as the wizard
// goes; no source is added.
TEST_F(NewsMailFolders, TheNewsgroupCatalogComesToTheTopInTheBrowser)
{
    CScriptedHttpServer server([](int, const std::string&) {
        const std::string html = "<TITLE>Newsgroup catalog</TITLE>Groups";
        return CScriptedHttpServer::Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                          std::to_string(html.size()) + "\r\n\r\n" + html);
    });
    ASSERT_TRUE(theApp.SetStandardUrl(2, server.Url("/groups.html").c_str()));
    CModalResponder responder;
    ClickSceneItem(ID_SCENE_FIRST + 2);
    ClickSceneItem(ID_NEWS_MONITOR_FIRST);
    CFrameWnd* pNews = theApp.GetNewsFrame();
    ASSERT_NE(pNews, nullptr);
    RunEventsFor(50);
    CNewsDoc* pDoc = dynamic_cast<CNewsDoc*>(theApp.GetToolDocument(CVelnaroApp::toolNews));
    ASSERT_NE(pDoc, nullptr);
    ASSERT_EQ(pDoc->GetSourceCount(), 0);

    bool bFinished = false;
    std::unique_ptr<OwnerBackOnHide> pWindowSystem;
    responder.SetAnswerDelay(50);
    responder.AnswerDialog([&](CWnd* p) -> int {
        auto* pSheet = dynamic_cast<CPropertySheet*>(p);
        EXPECT_NE(pSheet, nullptr);
        if (!pSheet)
            return int(IDCANCEL);
        pWindowSystem = std::make_unique<OwnerBackOnHide>(GetWidget(pSheet), GetWidget(pNews));
        ActivateWindowOf(GetWidget(pSheet));
        pSheet->PressButton(PSBTN_NEXT);
        RealProgram::ClickControl(pSheet->GetActivePage(), IDC_WIZ_CATALOG);
        pSheet->PressButton(PSBTN_FINISH);
        bFinished = pSheet->IsEnded() != FALSE;
        return int(IDCANCEL);
    });
    QAction* pAdd = ToolBarButton(pNews, ID_NEWS_ADD_SOURCE);
    ASSERT_TRUE(RunEventsUntil([&] { return pAdd && pAdd->isEnabled(); }, 5000));
    ActivateWindowOf(GetWidget(pNews));
    pAdd->trigger();
    ASSERT_TRUE(RunEventsUntil([&] { return bFinished; }, 5000));
    EXPECT_TRUE(WaitForPage());
    RunEventsFor(100);
    CFrameWnd* pBrowser = theApp.GetBrowserFrame();
    ASSERT_NE(pBrowser, nullptr);
    CHtmlDocument* pPage = GetCurrentBrowserDocument();
    EXPECT_EQ(std::string(pPage ? pPage->GetPageTitle() : ""), "Newsgroup catalog");
    EXPECT_EQ(QApplication::activeWindow(), GetWidget(pBrowser));
    EXPECT_EQ(pDoc->GetSourceCount(), 0);
}

// A source whose folder was removed shows none of the mail of a folder made
// since, though that folder took the removed one's id: opening the source
// tells the folder is gone, and its properties choose no folder. Given the
// new folder there, it shows that folder's mail.
TEST_F(NewsMailFolders, ASourceOfARemovedFolderShowsNoMailOfTheFolderThatTookItsId)
{
    SeedInbox({"first"});
    CDMFolderEntry* pLists = m_pStore->MakeFolder("Lists", CDMFolder::idRoot);
    ASSERT_NE(pLists, nullptr);
    const LONG nListsId = pLists->m_nFolderId;
    CModalResponder responder;
    CNewsView* pView = OpenMonitorWithFolder(nListsId, "Lists");
    ASSERT_NE(pView, nullptr);

    m_pStore->RemoveFolder(pLists);
    CDMFolderEntry* pPrivate = m_pStore->MakeFolder("Private", CDMFolder::idRoot);
    ASSERT_NE(pPrivate, nullptr);
    ASSERT_EQ(pPrivate->m_nFolderId, nListsId) << "a free id is handed out again";
    auto* pSecret = new CMsgHeader;
    pSecret->AddField("From", "Bob <bob@example.com>");
    pSecret->AddField("Subject", "secret");
    m_pStore->StoreBody(*pSecret, "Private.\r\n");
    pPrivate->AddMessage(pSecret);
    ASSERT_TRUE(m_pStore->Save());

    CNewsDoc* pDoc = pView->GetDocument();
    auto* pSource = DYNAMIC_DOWNCAST(CFolderNewsSource, pDoc->GetSource(0));
    ASSERT_NE(pSource, nullptr);
    const size_t nAsked = responder.Asked().size();
    ClickRow(pView->GetTree(), pDoc->GetOutline().FindItem(pSource), TRUE);
    RunEventsFor(50);
    ASSERT_EQ(responder.Asked().size(), nAsked + 1);
    EXPECT_EQ(responder.Asked()[nAsked].text,
              "The mail folder for this news source has been removed.  Please change this item's properties to "
              "continue.");
    EXPECT_EQ(MessageRow(pView, "secret"), -1);

    // Properties choose no folder for the source; the user chooses the new
    // one, and the source shows its mail.
    ClickRow(pView->GetTree(), pDoc->GetOutline().FindItem(pSource), FALSE);
    CDMFolderEntry* pChosen = pPrivate;
    responder.AnswerDialog([&](CWnd* pProps) {
        auto* pDlg = static_cast<CMailingListPropsDlg*>(pProps);
        pChosen = pDlg->GetTree().GetSelectedFolder();
        pDlg->GetTree().ClickRow(pDlg->GetTree().FindFolderRow(pPrivate));
        pDlg->SendMessage(WM_COMMAND, MAKELONG(WORD(IDOK), WORD(BN_CLICKED)), 0);
        return IDCANCEL;
    });
    ToolBarButton(pView->GetParentFrame(), ID_NEWS_PROPERTIES)->trigger();
    RunEventsFor(50);
    EXPECT_EQ(pChosen, nullptr);
    EXPECT_EQ(std::string(pSource->GetLocation()), "Private");
    ClickRow(pView->GetTree(), pDoc->GetOutline().FindItem(pSource), TRUE);
    RunEventsFor(50);
    EXPECT_GE(MessageRow(pView, "secret"), 0);
}

// A folder made with New Folder in a mail-folder source's Mailing List
// Properties is in the open mail window's folder tree at once, and saved.
TEST_F(NewsMailFolders, AFolderMadeInMailingListPropertiesShowsInTheOpenMailWindow)
{
    SeedInbox({"first"});
    CModalResponder responder;
    ClickSceneItem(ID_DESK_MAIL);
    auto* pMail = dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
    ASSERT_NE(pMail, nullptr);
    CFolderTree& tree = pMail->GetFolderView()->GetTree();
    auto treeHas = [&tree](const char* pszName) {
        for (int r = 0; r < tree.GetRowCount(); ++r)
            if (tree.GetRowText(r).str() == pszName)
                return true;
        return false;
    };
    ASSERT_FALSE(treeHas("Lists"));

    CNewsView* pView = OpenMonitorWithTheInbox();
    ASSERT_NE(pView, nullptr);
    CNewsDoc* pDoc = pView->GetDocument();
    ClickRow(pView->GetTree(), pDoc->GetOutline().FindItem(pDoc->GetSource(0)), FALSE);
    bool bShownWhileOpen = false;
    responder.AnswerDialog([&](CWnd* pProps) {
        responder.AnswerDialog([](CWnd* pCreate) {
            pCreate->SetDlgItemText(IDC_NEW_FOLDER_NAME, "Lists");
            pCreate->SendMessage(WM_COMMAND, MAKELONG(WORD(IDOK), WORD(BN_CLICKED)), 0);
            return IDCANCEL;
        });
        pProps->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_MAILLIST_NEW_FOLDER), WORD(BN_CLICKED)), 0);
        bShownWhileOpen = treeHas("Lists");
        return IDCANCEL;
    });
    ToolBarButton(pView->GetParentFrame(), ID_NEWS_PROPERTIES)->trigger();
    RunEventsFor(50);
    EXPECT_TRUE(bShownWhileOpen);
    EXPECT_TRUE(treeHas("Lists"));
    CDMFolder saved;
    saved.SetMailboxDirectory(m_pStore->GetMailboxDirectory());
    ASSERT_EQ(saved.Load(FALSE), 1);
    bool bSaved = false;
    for (int i = 0; i < saved.GetFolderCount(); ++i)
        bSaved = bSaved || saved.GetFolderAt(i)->m_strName == "Lists";
    EXPECT_TRUE(bSaved);
}
