// What only an administrator may change, in the started program with real
// accounts: an administrator and a child logged in through the login dialog.
// Pages with macro tags run them only where the installation put them, and
// their words that change the installation, its accounts or its standard
// addresses only for an administrator; the rating commands of the mail
// windows and the Telnet window are the administrator's; the set-up
// wizard's User Setup stays closed to a child after a first start.
#include "e2e/realprogram.h"
#include "e2e/userstore.h"

#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "core/appservices.h"
#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/oemdefaults.h"
#include "core/ratedlgs.h"
#include "core/userdlgs.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "mail/msgwindows.h"
#include "net/appdata.h"
#include "net/providerdlg.h"
#include "net/asynctask.h"
#include "platform/base/atom.h"
#include "platform/ui/dialog.h"
#include "resources/messages.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"
#include "scene/library.h"
#include "support/catchers.h"
#include "support/columnlistrow.h"
#include "support/installeddata.h"
#include "support/nginx.h"
#include "telnet/telnetframe.h"
#include "telnet/telnetview.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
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

    // The login dialog answered with the account double-clicked in its list.
    static void AnswerAccountChosen(CModalResponder& login, const char* pszName)
    {
        login.AnswerDialog([pszName](CWnd* pDlg) {
            auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(1000));
            pList->SetCurSel(pList->FindStringExact(-1, pszName));
            pDlg->SendMessage(WM_COMMAND, MAKELONG(1000, LBN_DBLCLK), reinterpret_cast<LPARAM>(pList->m_hWnd));
            return IDCANCEL;
        });
    }

    // Log In As Different User, the account chosen in the login dialog.
    void LogInAs(const char* pszName)
    {
        CModalResponder login;
        AnswerAccountChosen(login, pszName);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_LOGIN_DIFFERENT_USER);
        ASSERT_EQ(UserServices().GetCurrentUserName(), CString(pszName));
    }

    // Log In As Different User with the account's password typed; the
    // script runs while the password dialog waits, its loop serving the
    // program.
    void LogInWithPassword(const char* pszName, const char* pszPassword, const std::function<void()>& whileAsked,
                           int nAnswer = IDOK)
    {
        CModalResponder login;
        AnswerAccountChosen(login, pszName);
        login.AnswerDialog([&](CWnd* pDlg) {
            whileAsked();
            pDlg->SetDlgItemText(IDC_PASSWORD, pszPassword);
            if (nAnswer == IDOK)
                pDlg->SendMessage(WM_COMMAND, IDOK);
            return nAnswer;
        });
        login.SetDefaultDialogScript([](CWnd*) { return IDOK; });
        g_pMainFrame->SendMessage(WM_COMMAND, ID_LOGIN_DIFFERENT_USER);
        m_asked.insert(m_asked.end(), login.Asked().begin(), login.Asked().end());
    }

    // A second start's command line, as the running program receives it.
    static void HandOver(const std::string& path)
    {
        g_pMainFrame->PostMessage(WM_OPENCOMMANDLINE, GlobalAddAtom(path.c_str()), 0);
    }

    static void SetPassword(const char* pszName, const char* pszPassword)
    {
        CUsersData& users = UserSession().GetUsersData();
        for (int i = 0; i < users.GetCount(); ++i)
            if (users.GetAt(i) && users.GetAt(i)->GetName() == pszName)
                users.GetAt(i)->SetPassword(pszPassword);
        ASSERT_TRUE(UserSession().SaveUsersFile());
    }

    static CString ShownTitle()
    {
        CHtmlDocument* pDoc = theApp.GetBrowserFrame() ? GetCurrentBrowserDocument() : nullptr;
        return pDoc ? pDoc->GetPageTitle() : CString();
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

    std::vector<ModalQuestion> m_asked;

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

// A second start hands a page over while the password of another account is
// asked: the account still logged in is the one it opens for. The child's
// list refuses it while the administrator's password is asked, and Cancel
// leaves the child with nothing of it; a page the administrator opened
// while the child's password was asked closes before the child takes over.
TEST_F(AccessRights, AnAccountTakesOverOnlyOnceItsPasswordIsAccepted)
{
    QTemporaryDir elsewhere;
    const std::string page = elsewhere.path().toStdString() + "/games.htm";
    Write(page, "<TITLE>Games</TITLE><P>Games");
    ContentFilter().GetPrivateList()->Add(4, ("file://" + page).c_str(), 0);
    ASSERT_TRUE(ContentFilter().GetPrivateList()->Save());
    SetPassword("Administrator", "boss");
    SetPassword("Kid", "kid");
    LogInWithPassword("Kid", "kid", [] {});
    ASSERT_EQ(UserServices().GetCurrentUserName(), CString("Kid"));
    UserSession().GetCurrentUser()->m_bFilterOn = TRUE;

    // The hand-off while the administrator's password is asked; Cancel.
    CString strWhileAsked;
    m_asked.clear();
    LogInWithPassword(
        "Administrator", "boss",
        [&] {
            strWhileAsked = UserServices().GetCurrentUserName();
            HandOver(page);
            const size_t nAsked = CModalResponder::Current()->Asked().size();
            RunEventsUntil([&] { return WaitForPage(50) && CModalResponder::Current()->Asked().size() > nAsked; },
                           5000);
        },
        IDCANCEL);
    EXPECT_EQ(strWhileAsked, CString("Kid"));
    const auto refused = std::find_if(m_asked.begin(), m_asked.end(), [](const ModalQuestion& q) {
        return q.text.find("has a rating of") != std::string::npos;
    });
    EXPECT_NE(refused, m_asked.end());
    EXPECT_EQ(UserServices().GetCurrentUserName(), CString("Kid"));
    EXPECT_NE(ShownTitle(), CString("Games"));

    // The administrator logged in; the page handed over while the child's
    // password is asked opens for him, and goes when the child takes over.
    LogInWithPassword("Administrator", "boss", [] {});
    ASSERT_EQ(UserServices().GetCurrentUserName(), CString("Administrator"));
    CString strShownWhileAsked;
    LogInWithPassword("Kid", "kid", [&] {
        HandOver(page);
        RunEventsUntil([] { return WaitForPage(50) && ShownTitle() == CString("Games"); }, 5000);
        strShownWhileAsked = ShownTitle();
    });
    EXPECT_EQ(strShownWhileAsked, CString("Games"));
    EXPECT_EQ(UserServices().GetCurrentUserName(), CString("Kid"));
    EXPECT_EQ(theApp.GetBrowserFrame(), nullptr);
}

// A web site's password typed by one account is not sent for the next: the
// child who logs in after the administrator is asked for it, against a real
// nginx that asks for it.
TEST_F(AccessRights, AWebPasswordOneAccountTypedIsNotSentForTheNext)
{
    QTemporaryDir web;
    CNginxServer nginx;
    {
        QFile users(web.path() + "/htpasswd");
        ASSERT_TRUE(users.open(QIODevice::WriteOnly));
        users.write("joe:{PLAIN}open sesame\n");
    }
    ASSERT_EQ(nginx.Start(web.path(), "    location /private/ { auth_basic \"Staff\"; auth_basic_user_file " +
                                          web.path().toStdString() + "/htpasswd; }\n"),
              "");
    ASSERT_TRUE(nginx.Write("private/staff.html", "<TITLE>Staff only</TITLE><P>Secret plans"));
    const std::string address = nginx.Url("/private/staff.html");
    const auto Open = [&](BOOL bAnswer) {
        CModalResponder answers;
        answers.AnswerDialog([bAnswer](CWnd* pDlg) {
            if (!bAnswer)
                return IDCANCEL;
            pDlg->SetDlgItemText(1002, "joe");
            pDlg->SetDlgItemText(1350, "open sesame");
            pDlg->SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        answers.SetDefaultDialogScript([](CWnd*) { return IDCANCEL; });
        theApp.OpenURL(address.c_str());
        EXPECT_TRUE(WaitForPage());
        std::vector<std::string> asked;
        for (const ModalQuestion& q : answers.Asked())
            asked.push_back(q.text);
        return asked;
    };

    EXPECT_EQ(Open(TRUE), (std::vector<std::string>{"Authorization"}));
    EXPECT_EQ(ShownTitle(), CString("Staff only"));
    LogInAs("Kid");
    const std::vector<std::string> asked = Open(FALSE);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], "Authorization");
    EXPECT_NE(ShownTitle(), CString("Staff only"));
    theApp.CloseToolWindows();
    RunEventsFor(50);
}

// What every account shares is changed only by an account that may change
// the installation, on every route: the Set Up menu's commands, the
// functions they run and the private list's buttons. The first start's own
// account may too, until another account logs in.
TEST_F(AccessRights, WhatEveryAccountSharesIsChangedOnlyByWhoMayChangeTheInstallation)
{
    ContentFilter().GetPrivateList()->Add(4, "http://games.example/", 0);
    ASSERT_TRUE(ContentFilter().GetPrivateList()->Save());
    struct Seen {
        std::vector<bool> enabled;         // the three Set Up commands
        std::vector<std::string> dialogs;  // what each route showed
        std::vector<std::string> entries;  // the private list afterwards
    };
    const auto TryEveryRoute = [&] {
        Seen seen;
        const UINT commands[] = {ID_SETUP_PROVIDERS, ID_SETUP_USERS, ID_SETUP_CONTENT_FILTER};
        for (UINT nID : commands)
            seen.enabled.push_back(Enabled(g_pMainFrame, nID));
        CModalResponder answers;
        answers.SetDefaultDialogScript([&](CWnd* pDlg) {
            CString strCaption;
            pDlg->GetWindowText(strCaption);
            seen.dialogs.push_back(strCaption.str());
            return IDCANCEL;
        });
        // Each Set Up command sent anyway, and the function it runs.
        for (UINT nID : commands)
            g_pMainFrame->SendMessage(WM_COMMAND, nID);
        RunInternetProvidersDialog(g_pMainFrame);
        RunUserSetup(g_pMainFrame);
        RunPrivateRatingList(g_pMainFrame);
        // The private list's buttons, the dialog shown as it is.
        answers.AnswerDialog([&](CWnd* pDlg) {
            seen.dialogs.push_back("list");
            auto* pList = dynamic_cast<CColumnList*>(pDlg->GetDlgItem(IDC_RATINGLIST_LIST));
            for (UINT nButton :
                 {UINT(IDC_RATINGLIST_PROPERTIES), UINT(IDC_RATINGLIST_REMOVE), UINT(IDC_RATINGLIST_CREATE)}) {
                pList->SelectRow(0);
                pDlg->SendMessage(WM_COMMAND, MAKELONG(nButton, BN_CLICKED));
            }
            return IDCANCEL;
        });
        CPrivateRatingListDlg list(g_pMainFrame);
        list.DoModal();
        seen.entries = PrivateEntries();
        return seen;
    };

    // The first start's account, with its administrator's rights taken
    // away, still sets the installation up until another account logs in.
    UserSession().GetCurrentUser()->m_bAdministrator = FALSE;
    EXPECT_TRUE(Enabled(g_pMainFrame, ID_SETUP_PROVIDERS));
    LogInAs("Kid");
    LogInAs("Administrator");
    EXPECT_FALSE(Enabled(g_pMainFrame, ID_SETUP_PROVIDERS));
    UserSession().GetCurrentUser()->m_bAdministrator = TRUE;

    LogInAs("Kid");
    const Seen child = TryEveryRoute();
    EXPECT_EQ(child.enabled, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(child.dialogs, (std::vector<std::string>{"list"}));
    EXPECT_EQ(child.entries, (std::vector<std::string>{"http://games.example/"}));

    LogInAs("Administrator");
    const Seen admin = TryEveryRoute();
    EXPECT_EQ(admin.enabled, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(admin.dialogs,
              (std::vector<std::string>{"Internet Providers", "User Setup", "Private Rating List", "Internet Providers",
                                        "User Setup", "Private Rating List", "list", "Rate URL", "Rate URL"}));
    EXPECT_TRUE(admin.entries.empty());
}

// A page the installation put in its own folder runs for a child none of
// the words that change what every account shares: the provider with its
// dial-up entry and TCP/IP values, the provider's set-up program, the
// program's files, the rating lists, a restart. The administrator opening
// the same pages is asked, and each word runs.
TEST_F(AccessRights, AChildRunsNoWordThatChangesTheInstallation)
{
    CInstalledData installed;
    Write(installed / "provider.htm", "<TITLE>Sign up</TITLE><P>Sign up"
                                      "<VELNARO provider name=\"Kids Net\" login_name=kid login_password=pw>"
                                      "<VELNARO setup prog_name=\"Kids Net\" prog_password=pw>");
    Write(installed / "update.htm", "<TITLE>Update</TITLE><P>Update"
                                    "<VELNARO downloadfiles><VELNARO updatefiles><VELNARO updatewardlyne>");
    Write(installed / "restart.htm", "<TITLE>Restart</TITLE><P>Restart<VELNARO restart>");
    struct Seen {
        std::vector<std::string> asked;
        bool bProvider = false;   // "Kids Net" among the providers
        CString strStatus;        // the main frame's status line
        bool bListsRead = false;  // the supplied rating list read again
    };
    const auto OpenPages = [&](std::initializer_list<const char*> pages) {
        Seen seen;
        g_pMainFrame->SetStatusText("");
        const CCensoredList* pSupplied = ContentFilter().GetSuppliedList();
        CModalResponder answers;
        answers.SetDefaultDialogScript([](CWnd*) { return IDCANCEL; });
        for (int i = 0; i < 5; ++i)
            answers.Answer(IDNO);
        for (const char* pszPage : pages) {
            const std::vector<std::string> asked = ShowPage(installed / pszPage);
            seen.asked.insert(seen.asked.end(), asked.begin(), asked.end());
        }
        seen.bProvider = CAppData().FindProvider("Kids Net") != nullptr;
        seen.strStatus = g_pMainFrame->GetStatusBar().GetPaneText(0);
        seen.bListsRead = ContentFilter().GetSuppliedList() != pSupplied;
        theApp.CloseToolWindows();
        RunEventsFor(50);
        return seen;
    };

    LogInAs("Kid");
    const Seen child = OpenPages({"provider.htm", "update.htm", "restart.htm"});
    EXPECT_TRUE(child.asked.empty());
    EXPECT_FALSE(child.bProvider);
    EXPECT_EQ(child.strStatus, CString());
    EXPECT_FALSE(child.bListsRead);

    LogInAs("Administrator");
    const Seen admin = OpenPages({"provider.htm", "update.htm"});
    ASSERT_EQ(admin.asked.size(), 3u);
    EXPECT_NE(admin.asked[0].find("Internet provider \"Kids Net\""), std::string::npos) << admin.asked[0];
    EXPECT_EQ(admin.asked[1], "Velnaro Needs The QMX-Net Setup Disc");
    EXPECT_NE(admin.asked[2].find("replace program files"), std::string::npos) << admin.asked[2];
    EXPECT_EQ(admin.strStatus, CString("Version checked and up to date."));
    EXPECT_TRUE(admin.bListsRead);
}

}  // namespace
