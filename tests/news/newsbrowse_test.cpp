// Browsing a server's group list from the three windows that offer it (Post
// Article, the News Wizard's newsgroup page, Newsgroup Properties) against
// INN, and the failures: an unreachable server and a scripted one-line LIST
// refusal.
#include "news/groupbrowse.h"
#include "news/newsgroupsdlg.h"
#include "news/newsgrouppropsdlg.h"
#include "news/newsservers.h"
#include "news/newswiring.h"
#include "news/newswizard.h"
#include "news/postarticledlg.h"

#include "core/newsserversdata.h"
#include "support/testports.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/pump.h"
#include "support/scenedirs.h"
#include "innserver.h"
#include "nntptest.h"
#include "support/dialogclick.h"
#include "support/freshhome.h"
#include "support/nodescriptors.h"

#include <gtest/gtest.h>

#include <functional>
#include <QTemporaryDir>

#include <string>

namespace {
using namespace inntest;

// The script of a Newsgroups dialog: the group is found and chosen.
CModalResponder::DialogScript ChooseGroup(std::string group, int* pRows = nullptr)
{
    // The group is captured by value because the script runs later, when the dialog opens; pRows
    // is written then as well, so what it points to must still exist.
    return [group, pRows](CWnd* p) {
        auto* pDlg = dynamic_cast<CNewsgroupsDlg*>(p);
        // EXPECT and not ASSERT, which returns without a value and so cannot be used in a function
        // that returns a button.
        EXPECT_NE(pDlg, nullptr);
        if (!pDlg)
            return IDCANCEL;
        if (pRows)
            *pRows = pDlg->GetRows().GetCount();
        const int nRow = FindNewsgroupRow(pDlg->GetRows(), -1, group.c_str(), kFindStartsWith);
        EXPECT_GE(nRow, 0) << group;
        pDlg->GetTree().EnsureVisible(nRow);
        pDlg->GetTree().ClickRow(nRow);
        ClickButton(pDlg, IDOK);
        // The click on OK has already ended the dialog, so this value is not its result.
        return IDCANCEL;
    };
}

class NewsBrowseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterVelnaroResources();
        s_server = new InnServer;
        // Start says in s_why what went wrong; when NewGroup is what failed, the text can still be
        // empty and gets a message here. A failure is only recorded, since the tests with a
        // scripted or unreachable server run without INN.
        s_ready = s_server->Start(s_why) && s_server->NewGroup("alt.velnaro");
        if (!s_ready && s_why.empty())
            s_why = "INN did not take the group";
    }
    static void TearDownTestSuite()
    {
        s_server->Stop();
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        m_dirs.base = CString((m_home.path() + "/").c_str());
        // Drops the database left by an earlier test, so the next use starts from this test's home
        // and not from another's lists.
        ReleaseNewsServersDatabase();
        SetNntpNewsHost(&NewsServerCheckHost());
        CNewsServersData servers;
        servers.m_servers.Add("127.0.0.1");
        ASSERT_TRUE(servers.Save());
    }
    void TearDown() override
    {
        ReleaseNewsServersDatabase();
        // The port map and the news host are shared by the whole program and would otherwise carry
        // over into the next test.
        ClearTestPortMaps();
        SetNntpNewsHost(nullptr);
    }
    void UseInn()
    {
        ASSERT_TRUE(s_ready) << s_why;
        // The windows connect to the standard news port 119; the map sends that to the port INN
        // listens on, so the server does not need the standard one.
        SetTestPortMap(119, s_server->Port());
    }
    static bool Asked(const CModalResponder& r, const std::string& text)
    {
        for (const ModalQuestion& q : r.Asked())
            if (q.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Declared before m_dirs, so the directory exists as long as m_dirs does: members are
    // destroyed in reverse order.
    CFreshHome m_home;
    CTestSceneDirs m_dirs;
    CModalResponder m_answers;
    static InnServer* s_server;
    static bool s_ready;
    static std::string s_why;
};
InnServer* NewsBrowseTest::s_server = nullptr;
bool NewsBrowseTest::s_ready = false;
std::string NewsBrowseTest::s_why;

}  // namespace

TEST_F(NewsBrowseTest, PostArticleAsksFirstThenListsAndLaterAsksForNewGroupsOnly)
{
    UseInn();
    CPostArticleDlg dlg;
    int nRows = 0;
    // This script runs while DoModal is up. It queues the answers for the boxes and the chooser
    // before it makes the click that leads to them, in the order they will be asked for.
    m_answers.AnswerDialog([&](CWnd*) {
        // First browse: the question, LIST, the chooser.
        m_answers.Answer(IDYES);
        m_answers.AnswerDialog(ChooseGroup("alt.velnaro", &nRows));
        ClickButton(&dlg, IDC_POST_BROWSE);
        // Browse is hidden while the list comes in, and the click returns before the list is
        // complete; the events run below carry the listing to its end.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_POST_BROWSE)->IsWindowVisible());
        EXPECT_TRUE(RunEventsUntil([&] { return !dlg.GetSink().IsListing(); }));
        EXPECT_TRUE(Asked(m_answers, "No newsgroups have been downloaded for the \"127.0.0.1\" news server yet."));
        CString strGroup;
        dlg.GetDlgItemText(IDC_POST_NEWSGROUP, strGroup);
        EXPECT_EQ(std::string(strGroup.c_str()), "alt.velnaro");
        EXPECT_TRUE(dlg.GetDlgItem(IDC_POST_BROWSE)->IsWindowVisible()) << "the input is back";
        const CNewsServerInfo* pRecord = GetNewsServersDatabase()->FindServerInfo("127.0.0.1");
        EXPECT_NE(pRecord, nullptr);
        // An EXPECT does not stop the script, so a missing record counts as 0 groups here instead
        // of being dereferenced.
        const int nListed = pRecord ? pRecord->GetGroupCount() : 0;
        EXPECT_GT(nListed, 0);

        // A group made since: the next browse asks nothing and adds it.
        RunEventsFor(1100);
        // Waits of 1.1 seconds on both sides put the group's creation in a second of its own:
        // NEWGROUPS asks by a date and time in whole seconds, so a group made in the same second
        // as the first listing could fall on either side.
        EXPECT_TRUE(s_server->NewGroup("alt.velnaro.later"));
        RunEventsFor(1100);
        const size_t nAsked = m_answers.Asked().size();
        m_answers.AnswerDialog(ChooseGroup("alt.velnaro.later"));
        ClickButton(&dlg, IDC_POST_BROWSE);
        EXPECT_TRUE(RunEventsUntil([&] { return !dlg.GetSink().IsListing(); }));
        EXPECT_EQ(m_answers.Asked().size(), nAsked + 1) << "only the chooser";
        // The count grows by the one new group: what NEWGROUPS returns is added to the stored
        // list. Taken as the whole list, it would leave a count of 1.
        EXPECT_EQ(pRecord ? pRecord->GetGroupCount() : 0, nListed + 1);
        ClickButton(&dlg, IDOK);
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.m_strNewsgroup.c_str()), "alt.velnaro.later");
    EXPECT_EQ(std::string(dlg.m_strServer.c_str()), "127.0.0.1");
    EXPECT_GE(nRows, 3);
}

TEST_F(NewsBrowseTest, TheWizardsNewsgroupPageBrowsesAndEnablesFinish)
{
    UseInn();
    // Filled through the reference when the wizard finishes; the test then owns the source and
    // deletes it.
    CNewsSource* pSlot = nullptr;
    m_answers.AnswerDialog([&](CWnd* p) {
        auto* pSheet = dynamic_cast<CPropertySheet*>(p);
        // Three presses of Next lead to the page where a group is entered; the template check
        // below confirms it before the static_cast relies on it.
        for (int i = 0; i < 3; ++i)
            pSheet->PressButton(PSBTN_NEXT);
        EXPECT_EQ(pSheet->GetActivePage()->m_nIDTemplate, UINT(IDD_NEWSWIZ_GROUP_ENTER));
        auto* pPage = static_cast<CNewsSourceWizNewsGroupEnter*>(pSheet->GetActivePage());
        // Finish stays disabled while no group is entered; the browse has to fill in the field and
        // enable the button without any typing.
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_DISABLEDFINISH));
        m_answers.AnswerDialog(ChooseGroup("alt.velnaro"));
        ClickButton(pPage, IDC_WIZ_BROWSE);
        EXPECT_TRUE(RunEventsUntil([&] { return !pPage->GetSink().IsListing(); }));
        EXPECT_EQ(std::string(pPage->m_strNewsgroup.c_str()), "alt.velnaro");
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_FINISH));
        EXPECT_TRUE(pPage->GetDlgItem(IDC_WIZ_BROWSE)->IsWindowVisible());
        pSheet->PressButton(PSBTN_FINISH);
        return IDCANCEL;
    });
    EXPECT_EQ(RunNewsSourceWizard(nullptr, pSlot), 12325);
    auto* pGroup = dynamic_cast<CNNTPNewsSource*>(pSlot);
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(std::string(pGroup->m_strGroup.c_str()), "alt.velnaro");
    EXPECT_EQ(std::string(pGroup->GetLocation()), "127.0.0.1");
    EXPECT_EQ(m_answers.Unanswered(), 0) << "no question: LIST without asking";
    delete pSlot;
}

TEST_F(NewsBrowseTest, NewsgroupPropertiesBrowsesAndAChangedGroupResetsTheSource)
{
    UseInn();
    CNNTPNewsSource source;
    source.SetName("Old");
    source.SetGroup("alt.old");
    source.SetLocation("127.0.0.1");
    source.m_nLastAvailable = 40;
    source.StampUpdate();
    CNewsgroupPropertiesDlg dlg(source);
    m_answers.AnswerDialog([&](CWnd*) {
        m_answers.AnswerDialog(ChooseGroup("alt.velnaro"));
        ClickButton(&dlg, IDC_NGPROPS_BROWSE);
        EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowVisible()) << "OK hidden while listing";
        EXPECT_TRUE(RunEventsUntil([&] { return !dlg.GetSink().IsListing(); }));
        EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowVisible());
        CString strName;
        dlg.GetDlgItemText(IDC_NGPROPS_NAME, strName);
        EXPECT_EQ(std::string(strName.c_str()), "alt.velnaro") << "a new group renames the source";
        ClickButton(&dlg, IDOK);
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    const CNNTPNewsSource& edited = dlg.GetSource();
    EXPECT_EQ(std::string(edited.m_strGroup.c_str()), "alt.velnaro");
    // The 40 and the update time belonged to alt.old and mean nothing for alt.velnaro, so both
    // start over, while the server is kept.
    EXPECT_EQ(edited.m_nLastAvailable, 0);
    EXPECT_EQ(edited.m_lastUpdate.GetTime(), 0);
    EXPECT_EQ(std::string(edited.GetLocation()), "127.0.0.1");
}

TEST_F(NewsBrowseTest, AnUnreachableServerWarnsAndBringsTheControlsBack)
{
    SetTestPortMap(119, UnusedLoopbackPort());
    {
        CPostArticleDlg dlg;
        m_answers.AnswerDialog([&](CWnd*) {
            m_answers.Answer(IDYES);
            m_answers.Answer(IDOK);
            ClickButton(&dlg, IDC_POST_BROWSE);
            EXPECT_TRUE(RunEventsUntil([&] { return !dlg.GetSink().IsListing(); }));
            EXPECT_EQ(m_answers.Asked().back().text, "Unable to connect to news server.");
            EXPECT_TRUE(dlg.GetDlgItem(IDC_POST_BROWSE)->IsWindowVisible());
            return IDCANCEL;
        });
        dlg.DoModal();
    }
    CNNTPNewsSource source;
    source.SetLocation("127.0.0.1");
    CNewsgroupPropertiesDlg props(source);
    // Counted before the dialog opens: the dialog itself is the one more entry expected, and a
    // warning box would make it two.
    const size_t nAsked = m_answers.Asked().size();
    m_answers.AnswerDialog([&](CWnd*) {
        ClickButton(&props, IDC_NGPROPS_BROWSE);
        EXPECT_TRUE(RunEventsUntil([&] { return !props.GetSink().IsListing(); }));
        EXPECT_TRUE(props.GetDlgItem(IDOK)->IsWindowVisible());
        return IDCANCEL;
    });
    props.DoModal();
    EXPECT_EQ(m_answers.Asked().size(), nAsked + 1) << "the news window's status line, no box";
}

TEST_F(NewsBrowseTest, AOneLineListRefusalIsReportedAndEndsTheBrowse)
{
    CScriptedNntpServer server;
    // A successful LIST is followed by lines up to a single dot, while a refusal is this one line.
    // A browse that waited for the dot would not end.
    server.Answer("LIST", "502 listing not permitted here\r\n");
    server.Answer("QUIT", "205 bye\r\n");
    SetTestPortMap(119, server.Port());
    CPostArticleDlg dlg;
    m_answers.AnswerDialog([&](CWnd*) {
        m_answers.Answer(IDYES);
        m_answers.Answer(IDOK);
        ClickButton(&dlg, IDC_POST_BROWSE);
        EXPECT_TRUE(RunEventsUntil([&] { return !dlg.GetSink().IsListing(); }));
        const ModalQuestion& q = m_answers.Asked().back();
        EXPECT_EQ(q.text, "The following error was reported by the news server 127.0.0.1 during newsgroup "
                          "listing.\n\"502 listing not permitted here\"");
        EXPECT_EQ(q.owner, dlg.m_hWnd) << "the dialog's own box";
        EXPECT_TRUE(dlg.GetDlgItem(IDC_POST_BROWSE)->IsWindowVisible());
        EXPECT_EQ(GetNewsServersDatabase()->FindServer("127.0.0.1"), -1) << "nothing stored";
        return IDCANCEL;
    });
    dlg.DoModal();
    EXPECT_NE(server.Received().find("LIST\r\n"), std::string::npos);
}

namespace {
enum class BrowseWindow { PostArticle, Wizard, Properties };
const char* WindowName(BrowseWindow w)
{
    switch (w) {
    case BrowseWindow::PostArticle: return "Post Article";
    case BrowseWindow::Wizard: return "News Wizard";
    default: return "Newsgroup Properties";
    }
}

// Opens browse window w and, while it is up, calls browse with the window,
// its sink and its Browse button; the window is then cancelled.
void InBrowseWindow(BrowseWindow w, CModalResponder& answers,
                    const std::function<void(CDialog*, CGroupBrowseSink&, UINT)>& browse)
{
    // Each branch blocks until its window closes, so the objects the caller's browse function
    // refers to stay alive while it runs.
    switch (w) {
    case BrowseWindow::PostArticle: {
        CPostArticleDlg dlg;
        answers.AnswerDialog([&](CWnd*) {
            browse(&dlg, dlg.GetSink(), IDC_POST_BROWSE);
            return IDCANCEL;
        });
        dlg.DoModal();
        break;
    }
    case BrowseWindow::Wizard: {
        CNewsSource* pSlot = nullptr;
        answers.AnswerDialog([&](CWnd* p) {
            auto* pSheet = dynamic_cast<CPropertySheet*>(p);
            for (int i = 0; i < 3; ++i)
                pSheet->PressButton(PSBTN_NEXT);
            auto* pPage = static_cast<CNewsSourceWizNewsGroupEnter*>(pSheet->GetActivePage());
            browse(pPage, pPage->GetSink(), IDC_WIZ_BROWSE);
            pSheet->PressButton(PSBTN_CANCEL);
            return IDCANCEL;
        });
        RunNewsSourceWizard(nullptr, pSlot);
        delete pSlot;
        break;
    }
    case BrowseWindow::Properties: {
        CNNTPNewsSource source;
        // Unlike the other two windows, which start from the configured server list, this one
        // takes the server from its source.
        source.SetLocation("127.0.0.1");
        CNewsgroupPropertiesDlg dlg(source);
        answers.AnswerDialog([&](CWnd*) {
            browse(&dlg, dlg.GetSink(), IDC_NGPROPS_BROWSE);
            return IDCANCEL;
        });
        dlg.DoModal();
        break;
    }
    }
}
}  // namespace

// A server that goes in the middle of its group list: each window that
// browses says so in a box of its own, naming the server and the step, keeps
// none of the list (the saved list stays as it was) and gives the user the
// controls back.
TEST_F(NewsBrowseTest, AListCutShortIsToldAndNothingOfItIsStored)
{
    // No reply here ends with the line holding a single dot that closes an NNTP list, so each is
    // incomplete to the browse, even the two with whole group lines.
    const struct Case {
        const char* pszName;
        const char* pszCommand;  // the command after which the server goes
        const char* pszReply;    // what it sends before going
        const char* pszDuring;
    } cases[] = {
        {"LIST cut after two groups", "LIST", "215 list follows\r\nalt.one 2 1 y\r\nalt.two 9 1 y\r\n",
         "newsgroup listing"},
        {"LIST with its status line alone", "LIST", "215 list follows\r\n", "newsgroup listing"},
        {"LIST with no reply at all", "LIST", "", "newsgroup listing"},
        {"NEWGROUPS cut after one group", "NEWGROUPS", "231 new groups follow\r\nalt.new 1 1 y\r\n", "data transfer"},
    };
    for (const Case& c : cases) {
        for (BrowseWindow w : {BrowseWindow::PostArticle, BrowseWindow::Wizard, BrowseWindow::Properties}) {
            SCOPED_TRACE(std::string(c.pszName) + " in " + WindowName(w));
            // NEWGROUPS goes to a server whose list was saved before.
            CNewsServersDatabase* pDatabase = GetNewsServersDatabase();
            // The database lives on through all twelve runs, so what one run stored must not reach
            // the next.
            pDatabase->RemoveAll();
            const bool bNewGroups = std::string(c.pszCommand) == "NEWGROUPS";
            if (bNewGroups) {
                // The unique_ptr is a temporary and deletes its object at the end of this
                // statement, so AddServer has to keep a copy. The group is therefore added through
                // the index, to the database's own record.
                const int nIndex = pDatabase->AddServer(std::make_unique<CNewsServerInfo>("127.0.0.1", 1).get());
                // The line has the form of a LIST reply: group, highest and lowest article number,
                // and y for posting allowed.
                pDatabase->GetServer(nIndex)->AddGroup(nullptr, "127.0.0.1", "alt.saved 5 1 y");
            }
            ASSERT_TRUE(pDatabase->Save());
            CScriptedNntpServer server;
            if (*c.pszReply)
                server.Answer(c.pszCommand, c.pszReply);
            server.m_closeAfter = c.pszCommand;
            SetTestPortMap(119, server.Port());

            // A responder for this run alone, so its list of questions holds nothing from earlier
            // runs.
            CModalResponder answers;
            bool bBack = false;
            HWND hWindow = nullptr;  // the browsing window, the boxes' owner
            InBrowseWindow(w, answers, [&](CDialog* pWindow, CGroupBrowseSink& sink, UINT nBrowse) {
                // The wizard's browse runs in a page inside the sheet, and the sheet owns the box.
                // The handle is kept because the window is gone when the owners are compared
                // below.
                hWindow = pWindow->GetTopLevelParent()->m_hWnd;
                // Post Article asks first when no list is saved; the other two go straight to
                // LIST, and with a saved list none of them asks.
                if (w == BrowseWindow::PostArticle && !bNewGroups)
                    answers.Answer(IDYES);  // browse the server for its list
                ClickButton(pWindow, nBrowse);
                EXPECT_TRUE(RunEventsUntil([&] { return !sink.IsListing(); }, 10000));
                bBack = pWindow->GetDlgItem(int(nBrowse))->IsWindowVisible();
            });
            EXPECT_NE(server.Received().find(std::string(c.pszCommand)), std::string::npos) << server.Received();
            std::vector<std::string> boxes;
            // Dialogs are in the same list, and Post Article's question is a message box too; both
            // are left out, so that the errors remain.
            for (const ModalQuestion& q : answers.Asked())
                if (q.kind == ModalQuestion::MessageBox && q.text.rfind("No newsgroups have been downloaded", 0) != 0) {
                    boxes.push_back(q.text);
                    EXPECT_EQ(q.owner, hWindow) << "the browsing window's own box";
                }
            ASSERT_EQ(boxes.size(), 1u);
            const std::string strStart =
                std::string("The following error occurred with the news server 127.0.0.1 during ") + c.pszDuring +
                ".\n";
            EXPECT_EQ(boxes[0].rfind(strStart, 0), 0u) << boxes[0];
            EXPECT_NE(boxes[0].find("ended before the reply was complete"), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find("\nNone of the newsgroups it sent were stored."), std::string::npos) << boxes[0];
            EXPECT_TRUE(bBack) << "the controls are back";
            // Nothing of the cut list: no record made, or the saved one as it was.
            pDatabase = GetNewsServersDatabase();
            // After NEWGROUPS the saved list must still hold its one group, alt.saved, without the
            // alt.new that arrived before the cut; after LIST there must be no record, not even an
            // empty one.
            const CNewsServerInfo* pRecord = pDatabase->FindServerInfo("127.0.0.1");
            if (bNewGroups) {
                ASSERT_NE(pRecord, nullptr);
                EXPECT_EQ(pRecord->GetGroupCount(), 1);
                EXPECT_GE(pRecord->FindGroup("alt.saved"), 0);
            } else {
                EXPECT_EQ(pRecord, nullptr);
            }
            ClearTestPortMaps();
        }
    }
}

// No socket can be made for the browse (the program has used up its
// descriptors): each window ends it as it ends the browse of a server that
// cannot be reached, with the same boxes (the wizard and Post Article say
// so, the Properties dialog on the news window's status line only) and the
// controls back.
TEST_F(NewsBrowseTest, ABrowseWithoutASocketEndsAsAnUnreachableServerDoes)
{
    // What one browse leaves behind, copied out because the window and the responder are gone when
    // browseIn returns.
    struct Browse {
        bool bEnded = false;
        bool bBack = false;
        std::vector<std::string> boxes;
    };
    // One browse in a window of its own (a window keeps its connection's
    // socket from one browse to the next).
    auto browseIn = [](BrowseWindow w, bool bShortage) {
        Browse b;
        CModalResponder answers;
        InBrowseWindow(w, answers, [&](CDialog* pWindow, CGroupBrowseSink& sink, UINT nBrowse) {
            {
                // Held through a pointer so that the shortage is optional. The inner block ends it
                // right after the click, so the events that bring the browse to its end run with
                // descriptors free again.
                std::unique_ptr<CNoFreeDescriptors> pShortage;
                if (bShortage)
                    pShortage = std::make_unique<CNoFreeDescriptors>();
                ClickButton(pWindow, nBrowse);
            }
            b.bEnded = RunEventsUntil([&] { return !sink.IsListing(); }, 3000);
            b.bBack = pWindow->GetDlgItem(int(nBrowse))->IsWindowVisible();
        });
        for (const ModalQuestion& q : answers.Asked())
            if (q.kind == ModalQuestion::MessageBox)
                b.boxes.push_back(q.text);
        return b;
    };
    // The server's list was saved before: a browse asks nothing first.
    CNewsServersDatabase* pDatabase = GetNewsServersDatabase();
    const int nIndex = pDatabase->AddServer(std::make_unique<CNewsServerInfo>("127.0.0.1", 1).get());
    pDatabase->GetServer(nIndex)->AddGroup(nullptr, "127.0.0.1", "alt.saved 5 1 y");
    ASSERT_TRUE(pDatabase->Save());
    // One port for both kinds of run, with nothing listening on it, so the two browses differ in
    // the shortage alone.
    SetTestPortMap(119, UnusedLoopbackPort());
    for (BrowseWindow w : {BrowseWindow::PostArticle, BrowseWindow::Wizard, BrowseWindow::Properties}) {
        SCOPED_TRACE(WindowName(w));
        // The expected boxes are spelled out and not just compared between the two runs, which
        // could agree on a wrong result.
        const std::vector<std::string> boxes = w == BrowseWindow::Properties
                                                   ? std::vector<std::string>{}
                                                   : std::vector<std::string>{"Unable to connect to news server."};
        const Browse unreachable = browseIn(w, false);
        EXPECT_TRUE(unreachable.bEnded && unreachable.bBack);
        EXPECT_EQ(unreachable.boxes, boxes);
        // Without a socket there is no connection whose failure could report back, so the browse
        // has to notice the lack itself and end.
        const Browse noSocket = browseIn(w, true);
        EXPECT_TRUE(noSocket.bEnded) << "the browse ended";
        EXPECT_TRUE(noSocket.bBack) << "the controls are back";
        EXPECT_EQ(noSocket.boxes, boxes);
    }
}
