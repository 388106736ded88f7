// What only an administrator may change, in the started program with real
// accounts: an administrator and a child logged in through the login dialog.
// Pages with macro tags run them only where the installation put them, and
// their words that change the installation, its accounts or its standard
// addresses only for an administrator; the rating commands of the mail
// windows and the Telnet window are the administrator's; the set-up
// wizard's User Setup stays closed to a child after a first start.
#include "e2e/realprogram.h"
#include "e2e/userstore.h"

#include "core/appservices.h"
#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/oemdefaults.h"
#include "core/ratedlgs.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "mail/msgwindows.h"
#include "net/asynctask.h"
#include "platform/ui/dialog.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"
#include "scene/library.h"
#include "support/catchers.h"
#include "support/columnlistrow.h"
#include "support/installeddata.h"
#include "telnet/telnetframe.h"
#include "telnet/telnetview.h"

#include <QFile>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct AccessRights : RealProgram {
    void SetUp() override
    {
        RealProgram::SetUp();
        // The first start's administrator and a child of eight, as User
        // Setup leaves them.
        CUserInfo child("Kid", "", 1, 6, 2018, 1, FALSE);
        child.m_bFilterOn = FALSE;
        ASSERT_GE(UserSession().GetUsersData().CreateUser(child), 0);
        ASSERT_TRUE(UserSession().SaveUsersFile());
    }

    std::string Base() const { return m_home.path().toStdString() + "/"; }

    // Log In As Different User, the account chosen in the login dialog.
    void LogInAs(const char* pszName)
    {
        CModalResponder login;
        login.AnswerDialog([pszName](CWnd* pDlg) {
            auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(1000));
            pList->SetCurSel(pList->FindStringExact(-1, pszName));
            pDlg->SendMessage(WM_COMMAND, MAKELONG(1000, LBN_DBLCLK), reinterpret_cast<LPARAM>(pList->m_hWnd));
            return IDCANCEL;
        });
        g_pMainFrame->SendMessage(WM_COMMAND, ID_LOGIN_DIFFERENT_USER);
        ASSERT_EQ(UserServices().GetCurrentUserName(), CString(pszName));
    }

    // Shows the page in the browser window and lets every macro step run;
    // the questions the page asked.
    std::vector<std::string> ShowPage(const std::string& path)
    {
        const int nBefore = GetTaskCount();
        CModalResponder answers;
        for (int i = 0; i < 10; ++i)
            answers.Answer(IDYES);
        theApp.OpenURL(("file://" + path).c_str());
        EXPECT_TRUE(WaitForPage());
        EXPECT_TRUE(RunEventsUntil(
            [&] {
                PollNextTask();
                return GetTaskCount() <= nBefore;
            },
            5000))
            << "the page's tasks never ended";
        RunEventsFor(50);
        std::vector<std::string> asked;
        for (const ModalQuestion& q : answers.Asked())
            asked.push_back(q.text);
        return asked;
    }

    // The logged-in user's mail account, as RealProgram gives the first,
    // with one message from Ann in the Inbox.
    static void GiveMailFromAnn()
    {
        CMailData& mail = theApp.GetUserPreferences()->m_mail;
        mail.m_strFullName = "Joe User";
        mail.SetReturnAddress("joe@example.com");
        mail.SetPassword("secret");
        mail.m_strMailServer = "127.0.0.1";
        mail.m_strAccount = "joe";
        mail.m_bCheckAutomatically = 0;
        CDMFolder* pStore = OpenUserStore();
        if (pStore->FindFolder(CDMFolder::idInbox)->GetMessageCount() == 0) {
            auto* p = new CMsgHeader;
            p->AddField("From", "Ann <ann@games.example>");
            p->AddField("To", "joe@example.com");
            p->AddField("Subject", "Hi");
            p->AddField("Date", "Tue, 5 Mar 96 14:02:11 GMT");
            p->AddField("Message-Id", "<hi@games.example>");
            p->m_nState = CMsgHeader::stateNormal;
            pStore->StoreBody(*p, "Hello.\r\n");
            pStore->FindFolder(CDMFolder::idInbox)->AddMessage(p);
            pStore->Save();
        }
        Mailboxes().ReleaseFolders();
    }

    static void Write(const std::string& path, const std::string& text)
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }

    static bool HasAccount(const char* pszName)
    {
        CUsersData& users = UserSession().GetUsersData();
        for (int i = 0; i < users.GetCount(); ++i)
            if (users.GetAt(i) && users.GetAt(i)->GetName() == pszName)
                return true;
        return false;
    }

    COemDefaults Installation() const { return COemDefaults((Base() + "Velnaro.ini").c_str()); }

    // Whether the command shows enabled in the window (menu or tool bar).
    static BOOL Enabled(CCmdTarget* pTarget, UINT nID)
    {
        CCmdUI probe;
        probe.m_nID = nID;
        probe.DoUpdate(pTarget, FALSE);
        return probe.m_bEnabled;
    }

    static std::vector<std::string> PrivateEntries()
    {
        std::vector<std::string> entries;
        if (const CCensoredList* pList = ContentFilter().GetPrivateList())
            for (int i = 0; i < pList->GetPathCount(); ++i) {
                CString text;
                pList->GetPathText(text, i);
                entries.push_back(text.c_str());
            }
        return entries;
    }
};

// The tags a child would plant: an adult account with his password, the
// installation's home page and news server, and the sign-up address (whose
// host's pages may run tags), with a library book that is the child's own.
const char kPlantedPage[] = "<TITLE>Games</TITLE><P>Games"
                            "<VELNARO userinfo adduser=yes username=Max password=letmein birthday=1 "
                            "birthmonth=1 birthyear=60>"
                            "<VELNARO Profile HomePage=http://games.example/ NewsServer=news.games.example>"
                            "<VELNARO seturl urlindex=13 href=http://games.example/>"
                            "<VELNARO library category=Games title=Games src=http://games.example/>";

TEST_F(AccessRights, APageSavedInTheDataFolderRunsNoTagsAndAChildRunsNoInstallationWords)
{
    const CString strSignup = theApp.GetStandardUrl(13);
    LogInAs("Kid");
    ASSERT_FALSE(UserServices().IsAdministrator());

    // Saved into the base directory, where every account writes: the page
    // is shown and its tags run nothing, not even the child's own word.
    Write(Base() + "games.htm", kPlantedPage);
    EXPECT_TRUE(ShowPage(Base() + "games.htm").empty());
    EXPECT_FALSE(HasAccount("Max"));
    EXPECT_TRUE(Installation().m_strHomePage.IsEmpty());
    EXPECT_TRUE(Installation().m_strNewsServer.IsEmpty());
    EXPECT_EQ(theApp.GetStandardUrl(13), strSignup);
    ASSERT_NE(GetLibrary(), nullptr);
    EXPECT_EQ(GetLibrary()->FindSection("Games"), nullptr);

    // The installation's own page runs for the child only what is his.
    CInstalledData installed;
    Write(installed / "games.htm", kPlantedPage);
    EXPECT_TRUE(ShowPage(installed / "games.htm").empty());
    EXPECT_FALSE(HasAccount("Max"));
    EXPECT_TRUE(Installation().m_strHomePage.IsEmpty());
    EXPECT_EQ(theApp.GetStandardUrl(13), strSignup);
    ASSERT_NE(GetLibrary(), nullptr);
    EXPECT_NE(GetLibrary()->FindSection("Games"), nullptr);

    // The administrator opening it is asked, and each change is made.
    LogInAs("Administrator");
    const std::vector<std::string> asked = ShowPage(installed / "games.htm");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_NE(asked[0].find("create the user account \"Max\""), std::string::npos) << asked[0];
    EXPECT_TRUE(HasAccount("Max"));
    EXPECT_EQ(Installation().m_strHomePage, CString("http://games.example/"));
    EXPECT_EQ(theApp.GetStandardUrl(13), CString("http://games.example/"));
}

TEST_F(AccessRights, OnlyAnAdministratorRatesFromTheMailAndTelnetWindows)
{
    // The rating commands of each window: whether they show enabled, and
    // what choosing them anyway puts into the shared private list.
    struct Seen {
        std::vector<bool> enabled;
        int nDialogs = 0;
        std::vector<std::string> entries;
    };
    const auto TryEveryWindow = [&] {
        Seen seen;
        GiveMailFromAnn();
        CModalResponder answers;
        for (int i = 0; i < 4; ++i)
            answers.AnswerDialog([&](CWnd* pDlg) {
                ++seen.nDialogs;
                pDlg->SetDlgItemText(IDC_RATEURL_LOCATION, "http://games.example/");
                auto* pCombo = static_cast<CComboBox*>(pDlg->GetDlgItem(IDC_RATEURL_RATING));
                pCombo->SetCurSel(0);
                pDlg->SendMessage(WM_COMMAND, MAKELONG(IDC_RATEURL_RATING, CBN_SELCHANGE),
                                  reinterpret_cast<LPARAM>(pCombo->m_hWnd));
                pDlg->SendMessage(WM_COMMAND, IDOK);
                return IDCANCEL;
            });
        ClickSceneItem(ID_DESK_MAIL);
        auto* pMail = dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
        EXPECT_NE(pMail, nullptr);
        if (!pMail)
            return seen;
        CColumnList& list = pMail->GetMsgView()->GetList();
        ClickWidget(ListView(list)->viewport(), RowCentre(list, 0));
        seen.enabled.push_back(Enabled(pMail, ID_MAIL_RATE_SENDER));
        pMail->SendMessage(WM_COMMAND, ID_MAIL_RATE_SENDER);
        // The reading window, its view's command and the window's own.
        ClickWidget(ListView(list)->viewport(), RowCentre(list, 0), TRUE);
        CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail);
        EXPECT_NE(pReader, nullptr);
        if (pReader) {
            seen.enabled.push_back(Enabled(pReader->GetMessageView(), ID_MAIL_RATE_SENDER));
            pReader->GetMessageView()->SendMessage(WM_COMMAND, ID_MAIL_RATE_SENDER);
            seen.enabled.push_back(Enabled(pReader, ID_MSG_RATE));
            pReader->SendMessage(WM_COMMAND, ID_MSG_RATE);
            pReader->SendMessage(WM_CLOSE);
        }
        // The Telnet window, which offers it only while connected.
        auto* pTelnet =
            dynamic_cast<CTelnetFrame*>(theApp.OpenTelnetWindow(CString((Base() + "telnsrvr.dat").c_str())));
        EXPECT_NE(pTelnet, nullptr);
        if (pTelnet)
            seen.enabled.push_back(Enabled(pTelnet->m_pView, ID_RATE_SITE));
        RunEventsFor(50);
        seen.entries = PrivateEntries();
        theApp.CloseToolWindows();
        RunEventsFor(50);
        return seen;
    };

    // No report of a rating leaves this machine.
    theApp.SetStandardUrl(14, "");
    // The child with his filter on, which the mail windows' rating asks.
    LogInAs("Kid");
    UserSession().GetCurrentUser()->m_bFilterOn = TRUE;
    const Seen child = TryEveryWindow();
    EXPECT_EQ(child.enabled, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(child.nDialogs, 0);
    EXPECT_TRUE(child.entries.empty());

    // The administrator, with the filter on as the mail windows ask.
    LogInAs("Administrator");
    UserSession().GetCurrentUser()->m_bFilterOn = TRUE;
    const Seen admin = TryEveryWindow();
    EXPECT_EQ(admin.enabled, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(admin.nDialogs, 3);
    EXPECT_EQ(admin.entries, (std::vector<std::string>{"http://games.example/"}));
}

TEST_F(AccessRights, AfterAFirstStartAChildDoesNotReachUserSetupThroughTheWizard)
{
    // The program started on a fresh home: a first start, whose account
    // is the administrator.
    const auto WizardOffersUserSetup = [] {
        int nUserSetups = 0;
        BOOL bEnabled = FALSE;
        CModalResponder answers;
        answers.AnswerDialog([&](CWnd* pSheet) {
            CWnd* pPage = static_cast<CPropertySheet*>(pSheet)->GetActivePage();
            CWnd* pButton = pPage->GetDlgItem(IDC_SETUPWIZ_SETUPUSERS);
            bEnabled = pButton->IsWindowEnabled();
            // Even a click that reaches the page opens nothing.
            pPage->SendMessage(WM_COMMAND, MAKELONG(IDC_SETUPWIZ_SETUPUSERS, BN_CLICKED),
                               reinterpret_cast<LPARAM>(pButton->m_hWnd));
            return IDCANCEL;
        });
        answers.AnswerDialog([&](CWnd*) {
            ++nUserSetups;
            return IDCANCEL;
        });
        ChooseMenuItem(g_pMainFrame, ID_SETUP_WIZARD);
        return std::to_string(bEnabled) + " " + std::to_string(nUserSetups);
    };
    EXPECT_EQ(WizardOffersUserSetup(), "1 1");

    LogInAs("Kid");
    EXPECT_EQ(WizardOffersUserSetup(), "0 0");
    // Not when the first account comes back either: another has logged in.
    LogInAs("Administrator");
    UserSession().GetCurrentUser()->m_bAdministrator = FALSE;
    EXPECT_EQ(WizardOffersUserSetup(), "0 0");
    UserSession().GetCurrentUser()->m_bAdministrator = TRUE;
    EXPECT_EQ(WizardOffersUserSetup(), "1 1");
}

}  // namespace
