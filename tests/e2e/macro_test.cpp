// Sign-up pages' macro tags run against the started program's real data: the
// provider database, the dial-up stand-in's phone book and the TCP/IP
// values, the users file and preference file, the installation defaults,
// the library, the standard addresses, the address book, the mail folders
// with their routes, and the FTP and Telnet site lists.
#include <gtest/gtest.h>

#include "browser/macrotools.h"
#include "core/corewiring.h"
#include "core/maildata.h"
#include "core/mainfrm.h"
#include "core/oemdefaults.h"
#include "core/standardurls.h"
#include "core/userinfo.h"
#include "core/userprefs.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "e2e/startapp.h"
#include "ftp/ftpdoc.h"
#include "ftp/ftpframe.h"
#include "ftp/ftpview.h"
#include "ftp/ftpwiring.h"
#include "ftp/ftpsites.h"
#include "html/htmltestdoc.h"
#include "html/macrotag.h"
#include "mail/addrbook.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/mailwiring.h"
#include "net/appdata.h"
#include "news/newswiring.h"
#include "platform/base/profile.h"
#include "platform/ui/afxres.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "scene/library.h"
#include "scene/scenewiring.h"
#include "support/ftpscript.h"
#include "support/pump.h"
#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"
#include "telnet/telnetwiring.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

struct MacroStart : ::testing::Test {
    QTemporaryDir home;
    CModalResponder unscripted;
    // The browser hands the tools' words to the layers registered below.
    CBrowserMacroTools browserMacros;

    void SetUp() override
    {
        qputenv("VELNARO_HOME", home.path().toLocal8Bit());
        qputenv("EDITOR", "true");
        RegisterVelnaroResources();
        RegisterSceneLayer();
        RegisterMailLayer();
        RegisterNewsLayer();
        RegisterTelnetLayer();
        RegisterFtpLayer();
        RegisterCoreLayer();
        RegisterMacroTools(&browserMacros);
        ASSERT_TRUE(StartApp());
        ASSERT_NE(theApp.GetCurrentUser(), nullptr);
    }
    void TearDown() override
    {
        if (g_pMainFrame)
            g_pMainFrame->DestroyWindow();
        theApp.ExitInstance();
        RegisterMacroTools(nullptr);
    }

    std::string Base() const { return home.path().toStdString() + "/"; }

    // Runs the page's tags to the end, Yes to every question; the questions.
    std::vector<std::string> Run(const std::string& page, int nAnswer = IDYES)
    {
        CModalResponder responder;
        for (int i = 0; i < 20; ++i)
            responder.Answer(nAnswer);
        auto doc = ParsePage(page, 11);
        CMacroMachine machine(doc->m_elements);
        doc.reset();
        for (int i = 0; i < 100 && !machine.Execute(); ++i) {
        }
        std::vector<std::string> asked;
        for (const ModalQuestion& q : responder.Asked())
            asked.push_back(q.text);
        return asked;
    }
};

TEST_F(MacroStart, ProviderCommandsCreateAndUpdateTheRecordAndItsDialUpEntry)
{
    const auto asked =
        Run("<VELNARO provider name=\"Quick Net\" login_name=joe login_password=pw1 monthly_fee=19.95 free_hours=40 "
            "mail_server=mail.quick.example smtp_server=smtp.quick.example news_server=news.quick.example "
            "area_code=555 phone=1234567 description=\"Main number\" dns=10.0.0.1 terminal=9 "
            "ncp_Domain=quick.example>");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "This page wants to add or change the Internet provider \"Quick Net\", its dial-up entry and "
                        "the TCP/IP settings.\n\nDo you want to allow this change?");
    {
        CAppData providers;
        CProviderEntry* p = providers.FindProvider("Quick Net");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->login_name, CString("joe"));
        EXPECT_FLOAT_EQ(p->monthly_fee, 19.95f);
        EXPECT_EQ(p->bill_cycl_day, 1);  // absent: the lowest day
        EXPECT_EQ(p->mail_server, CString("mail.quick.example"));
    }
    const std::string book = ReadFile(Base() + "Velnaro.pbk");
    EXPECT_NE(book.find("Entry=Quick Net"), std::string::npos) << book;
    EXPECT_NE(book.find("PhoneNumber=1234567"), std::string::npos) << book;

    // The same name in other letters: log-in data and fees change, the
    // servers stay.
    Run("<VELNARO provider name=\"QUICK NET\" login_name=ann bill_cycl_day=45 mail_server=other.example>");
    {
        CAppData providers;
        EXPECT_EQ(providers.GetCount(), 1);
        CProviderEntry* p = providers.FindProvider("Quick Net");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->login_name, CString("ann"));
        EXPECT_EQ(p->bill_cycl_day, 31);
        EXPECT_FLOAT_EQ(p->monthly_fee, 0.0f);
        EXPECT_EQ(p->mail_server, CString("mail.quick.example"));
    }

    // Refused: nothing changes.
    Run("<VELNARO provider name=Other>", IDNO);
    CAppData providers;
    EXPECT_EQ(providers.FindProvider("Other"), nullptr);
    // No name: not even a question.
    EXPECT_TRUE(Run("<VELNARO provider login_name=x>").empty());
}

TEST_F(MacroStart, UserInfoCreatesAccountsWithoutAdministratorRightsAndFillsTheMailAccount)
{
    CUsersData* users = theApp.GetUsersData();
    const int nBefore = users->GetCount();
    Run("<VELNARO userinfo adduser=TRUE username=Kim password=secret birthday=3 birthmonth=4 birthyear=1990 "
        "admin=yes>");
    ASSERT_EQ(users->GetCount(), nBefore + 1);
    CUserInfo* kim = nullptr;
    for (int i = 0; i < users->GetCount(); ++i)
        if (users->GetAt(i)->GetName() == "Kim")
            kim = users->GetAt(i);
    ASSERT_NE(kim, nullptr);
    EXPECT_FALSE(kim->m_bAdministrator);
    EXPECT_EQ(kim->m_nBirthYear, 1990);
    EXPECT_TRUE(kim->CheckPassword("secret"));
    // The users file holds the account.
    {
        CUsersData reread;
        reread.SetDirectories(CString((Base()).c_str()), CString((Base() + "users/").c_str()));
        reread.Load();
        EXPECT_EQ(reread.GetCount(), nBefore + 1);
    }
    // An existing name changes nothing and asks nothing.
    EXPECT_TRUE(Run("<VELNARO userinfo adduser=true username=Kim password=other>").empty());
    EXPECT_EQ(users->GetCount(), nBefore + 1);

    // Fill-in mode for "Administrator" without a user name: the full name is
    // the address before the at sign.
    Run("<VELNARO userinfo e-mail=pat@mail.example e-mailaccount=pat mail_server=pop.example mail_password=pw>");
    const CMailData& mail = theApp.GetUserPreferences()->m_mail;
    EXPECT_EQ(mail.m_strFullName, CString("pat"));
    EXPECT_EQ(mail.m_strMailServer, CString("pop.example"));
    EXPECT_EQ(mail.m_strAccount, CString("pat"));
    CString strAddress;
    mail.GetReturnAddress(strAddress);
    EXPECT_EQ(strAddress, CString("pat@mail.example"));
    EXPECT_EQ(theApp.GetCurrentUser()->GetName(), CString("Administrator"));
}

TEST_F(MacroStart, ProfileWritesTheInstallationDefaultsButNeverTheFolders)
{
    const auto asked = Run("<VELNARO Profile BackupMail=1 HomePage=http://home.example/ PathCache=/tmp/elsewhere "
                           "PrintDefaults=/tmp/d MailServer=\"\">");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("NoBackupMail, HomePage"), std::string::npos) << asked[0];
    COemDefaults oem((Base() + "Velnaro.ini").c_str());
    EXPECT_EQ(oem.m_bNoBackupMail, 1);
    EXPECT_EQ(oem.m_strHomePage, CString("http://home.example/"));
    EXPECT_TRUE(oem.m_strPathCache.IsEmpty());
    EXPECT_TRUE(oem.m_strPathDefaults.IsEmpty());
}

// Settings the installation file cannot take are told, by their keys.
TEST_F(MacroStart, ProfileKeysThatCannotBeWrittenAreTold)
{
    QFile::remove(QString::fromStdString(Base() + "Velnaro.ini"));
    QFile::remove(QString::fromStdString(Base() + "velnaro.ini"));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(Base() + "velnaro.ini")));  // the name is taken by a folder
    const auto asked = Run("<VELNARO Profile BackupMail=1 HomePage=http://home.example/>");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1],
              "These installation settings could not be written to " + Base() + "velnaro.ini: NoBackupMail, HomePage.");
}

TEST_F(MacroStart, LibraryAndStandardAddresses)
{
    const std::string page = "<VELNARO library category=\"Sign-up\" title=\"Quick Net\" src=http://quick.example/>";
    Run(page);
    Run(page);                                                          // the same title and place: no second book
    Run("<VELNARO library category=\"Sign-up\" title=\"Quick Net\">");  // no place: nothing
    CLibrary library(theApp.GetCurrentUser()->GetName());
    library.Load(GetLibraryPath());
    CSection* bookcase = library.FindSection("Sign-up");
    ASSERT_NE(bookcase, nullptr);
    ASSERT_EQ(bookcase->GetBookCount(), 1);
    EXPECT_EQ(bookcase->GetBook(0)->m_strLocation, CString("http://quick.example/"));
    EXPECT_EQ(bookcase->GetBook(0)->m_color, DWORD(RGB(0, 0, 255)));

    const CString strBefore = theApp.GetStandardUrl(5);
    EXPECT_TRUE(Run("<VELNARO seturl urlindex=0 href=http://a.example/><VELNARO seturl urlindex=18 href=x>"
                    "<VELNARO seturl urlindex=16 href=x>")
                    .empty());
    EXPECT_EQ(theApp.GetStandardUrlCount(), int(CStandardUrls::kBuiltInCount));
    Run("<VELNARO seturl urlindex=5 href=http://search.quick.example/?>");
    CStandardUrls urls;
    urls.Load(CString(Base().c_str()), nullptr);
    EXPECT_EQ(urls.GetStandardUrl(5), CString("http://search.quick.example/?"));
    EXPECT_NE(strBefore, urls.GetStandardUrl(5));
}

// A standard address the table's file cannot take is told.
TEST_F(MacroStart, AStandardAddressThatCannotBeSavedIsTold)
{
    QFile::remove(QString::fromStdString(Base() + "Urls.dat"));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(Base() + "Urls.dat")));  // the name is taken by a folder
    const auto asked = Run("<VELNARO seturl urlindex=5 href=http://search.quick.example/?>");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "The program's standard address 5 could not be saved to " + Base() +
                            "Urls.dat: the change lasts until the program ends.");
    EXPECT_EQ(theApp.GetStandardUrl(5), CString("http://search.quick.example/?"));
}

TEST_F(MacroStart, AddressBookMailFolderAndSiteLists)
{
    // The mail account first: the folders live in its mailbox.
    Run("<VELNARO userinfo e-mail=pat@mail.example e-mailaccount=pat mail_server=pop.example>");
    Run("<VELNARO addressbook first_name=Ann last_name=Lee e-mail=ann@example.com work_phone=111 city=Oslo>");
    Run("<VELNARO addressbook last_name=Solo>");
    Run("<VELNARO mail_folder name=Quick source=news@quick.example>");
    Run("<VELNARO mail_folder name=Quick source=other@quick.example>");  // exists: no second rule
    Run("<VELNARO FTP_Site site_name=Files host_name=ftp.quick.example>"
        "<VELNARO Telnet_Site site_name=Shell host_name=shell.quick.example port_number=2323>");

    CAddrBookBase* shared = theApp.GetAddressBook();
    auto* book = dynamic_cast<CDMAddrBook*>(shared);
    ASSERT_NE(book, nullptr);
    CAddrEntry* ann = book->FindEntryByName("Ann", "Lee");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->GetField(0), CString("Ann Lee"));
    EXPECT_EQ(ann->GetField(14), CString("ann@example.com"));
    EXPECT_EQ(ann->GetField(18), CString("Oslo"));
    CAddrEntry* solo = book->FindEntryByName("", "Solo");
    ASSERT_NE(solo, nullptr);
    EXPECT_EQ(solo->GetField(0), CString(" Solo"));
    EXPECT_EQ(book->m_bModified, FALSE);  // saved
    theApp.ReleaseAddressBook(shared);

    CString strMailbox;
    ASSERT_TRUE(Mailboxes().GetUserMailDirectory("pat@mail.example", strMailbox));
    CDMFolder store;
    store.SetMailboxDirectory(strMailbox);
    store.Load(FALSE);
    int nQuick = 0;
    for (int i = 0; i < store.GetFolderCount(); ++i)
        if (store.GetFolderAt(i)->m_strName == "Quick")
            ++nQuick;
    EXPECT_EQ(nQuick, 1);
    ASSERT_EQ(store.GetRouteCount(), 1);
    EXPECT_EQ(store.GetRouteAt(0)->m_strAddress, CString("news@quick.example"));
    // A new folder for an address routed before takes the address's mail:
    // its rule replaces the old one (a rule of its domain stays).
    store.AddRoute(new CFolderRoute(store.GetRouteAt(0)->m_nFolderId, "Quick", "quick.example"));
    ASSERT_TRUE(store.Save());
    Run("<VELNARO mail_folder name=Later source=NEWS@Quick.Example>");
    store.Load(TRUE);
    std::vector<std::string> rules;
    for (int i = 0; i < store.GetRouteCount(); ++i)
        rules.push_back(store.GetRouteAt(i)->m_strAddress.str() + " " + store.GetRouteAt(i)->m_strFolderName.str());
    EXPECT_EQ(rules, (std::vector<std::string>{"quick.example Quick", "NEWS@Quick.Example Later"}));

    CFtpConnectionArray sites;
    ASSERT_TRUE(LoadFtpSiteList(CString((Base() + "ftpsrvrs.dat").c_str()), sites));
    ASSERT_EQ(sites.GetConnectionCount(), 1);
    EXPECT_EQ(sites.GetConnection(0)->GetUser(), CString("anonymous"));
    EXPECT_EQ(sites.GetConnection(0)->GetServerType(), CString("Auto Detect"));
    EXPECT_NE(ReadFile(Base() + "telnsrvr.dat").find("shell.quick.example"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(MacroStart, FtpSitesGoThroughTheOpenWindowAndADamagedListIsKept)
{
    const std::string list = Base() + "ftpsrvrs.dat";
    // An unreadable list is kept aside, never replaced by a list of one site.
    {
        QFile f(QString::fromStdString(list));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x05\x00\x00\x00garbage", 11);
    }
    Run("<VELNARO FTP_Site site_name=Files host_name=ftp.quick.example>");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(list)));
    const QStringList aside = QDir(home.path()).entryList({"ftpsrvrs.dat.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadFile(Base() + aside[0].toStdString()).substr(4), "garbage");

    // With the FTP window open, its document takes the site and writes it
    // when the window closes.
    CFrameWnd* frame = theApp.OpenFTPWindow(CString(list.c_str()));
    ASSERT_NE(frame, nullptr);
    Run("<VELNARO FTP_Site site_name=Mirror host_name=mirror.quick.example login_name=joe>");
    auto* doc = dynamic_cast<CFTPDoc*>(theApp.GetToolDocument(CVelnaroApp::toolFTP));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetConnectionCount(), 1);
    EXPECT_EQ(doc->GetConnection(0)->GetUser(), CString("joe"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(list)));  // not behind the window's back
    EXPECT_TRUE(doc->SaveModified());
    CFtpConnectionArray sites;
    ASSERT_TRUE(LoadFtpSiteList(CString(list.c_str()), sites));
    ASSERT_EQ(sites.GetConnectionCount(), 1);
    EXPECT_EQ(sites.GetConnection(0)->GetAddress(), CString("mirror.quick.example"));
}

// "setup" hands the page's program name and password to the provider's
// setup program through the system profile, starts the program it finds and
// closes Velnaro without the exit question, keeping the user's setting.
TEST_F(MacroStart, SetupHandsOverToTheSetupProgramItFinds)
{
    const std::string disc = home.path().toStdString() + "/disc", started = disc + "/started";
    QDir().mkpath(QString::fromStdString(disc));
    {
        // A setup program of the test's own that notes that it ran.
        QFile program(QString::fromStdString(disc + "/qmxsetup.exe"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write(("#!/bin/sh\ntouch '" + started + "'\n").c_str());
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const std::string profile = Base() + "win.ini";
    {
        QFile f(QString::fromStdString(profile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[QMXNetSetup]\r\nSetupDir=" + disc + "\r\n").c_str());
    }
    const auto RunSetupPage = [] {
        auto doc = ParsePage("<VELNARO setup prog_name=\"Acme Net\" prog_password=\"pw 1\">", 11);
        CMacroMachine machine(doc->m_elements);
        doc.reset();
        for (int i = 0; i < 10 && !machine.Execute(); ++i) {
        }
    };
    const HWND hMain = g_pMainFrame->m_hWnd;
    // The test keeps the program running.
    const auto TakeExitCommand = [hMain] {
        MSG msg;
        while (PeekMessage(&msg, hMain, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        }
    };

    // Found where the profile says: no dialog, no question.
    {
        CModalResponder responder;
        RunSetupPage();
        EXPECT_TRUE(responder.Asked().empty());
    }
    EXPECT_TRUE(IsMessageWaiting(hMain, WM_COMMAND, ID_APP_EXIT, 0));
    TakeExitCommand();
    EXPECT_EQ(theApp.GetUserPreferences()->m_general.m_bConfirmExit, 1);
    EXPECT_TRUE(RunEventsUntil([&] { return QFile::exists(QString::fromStdString(started)); }));
    EXPECT_EQ(ReadFile(profile),
              "[QMXNetSetup]\r\nSetupDir=" + disc + "\r\nAppSetupName=Acme Net\r\nAppSetupPassword=pw 1\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(profile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Nothing where the profile says: the dialog asks. OK on a place without
    // the program keeps it open; Browse finds the program.
    QFile::remove(QString::fromStdString(started));
    ASSERT_TRUE(WritePrivateProfileString("QMXNETSETUP", "SetupDir", (disc + "/elsewhere").c_str(), profile.c_str()));
    std::string caption;
    {
        CModalResponder responder;
        responder.AnswerDialog([&](CWnd* pDlg) {
            CString strCaption;
            pDlg->GetWindowText(strCaption);
            caption = strCaption.str();
            pDlg->SetDlgItemText(IDC_SETUPDISC_LOCATION, "/no/such/place");
            pDlg->SendMessage(WM_COMMAND, IDOK);
            responder.AnswerDialog([&](CWnd* pOpen) {
                static_cast<CFileDialog*>(pOpen)->Choose((disc + "/qmxsetup.exe").c_str());
                return IDOK;
            });
            pDlg->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_SETUPDISC_BROWSE), WORD(BN_CLICKED)), 0);
            pDlg->SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        RunSetupPage();
        ASSERT_EQ(responder.Asked().size(), 2u);
        EXPECT_EQ(responder.Asked()[1].text, "Locate QMX-Net Disc");
    }
    EXPECT_EQ(caption, "Velnaro Needs The QMX-Net Setup Disc");
    EXPECT_TRUE(IsMessageWaiting(hMain, WM_COMMAND, ID_APP_EXIT, 0));
    TakeExitCommand();
    EXPECT_TRUE(RunEventsUntil([&] { return QFile::exists(QString::fromStdString(started)); }));

    // Cancel: nothing starts and Velnaro stays.
    QFile::remove(QString::fromStdString(started));
    {
        CModalResponder responder;
        RunSetupPage();
        EXPECT_EQ(responder.Asked().size(), 1u);
    }
    EXPECT_FALSE(IsMessageWaiting(hMain, WM_COMMAND, ID_APP_EXIT, 0));
    RunEventsFor(300);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(started)));
}

// A site or host a page adds while its window is open shows in the window's
// box at once, and the box keeps the one the user is on.
TEST_F(MacroStart, APageSiteShowsInTheOpenWindowsBoxWhichKeepsItsChoice)
{
    const auto BoxTexts = [](CComboBox& box) {
        std::vector<std::string> texts;
        for (int i = 0; i < box.GetCount(); ++i) {
            CString text;
            box.GetLBText(i, text);
            texts.push_back(std::string(text));
        }
        return texts;
    };
    const auto Shown = [](CComboBox& box) {
        CString text;
        if (box.GetCurSel() >= 0)
            box.GetLBText(box.GetCurSel(), text);
        return std::string(text);
    };

    Run("<VELNARO Telnet_Site site_name=alpha host_name=alpha.quick.example>"
        "<VELNARO Telnet_Site site_name=beta host_name=beta.quick.example>");
    auto* pTelnet = dynamic_cast<CTelnetFrame*>(theApp.OpenTelnetWindow(CString((Base() + "telnsrvr.dat").c_str())));
    ASSERT_NE(pTelnet, nullptr);
    ASSERT_EQ(BoxTexts(pTelnet->m_wndHostBox), (std::vector<std::string>{"alpha", "beta"}));
    pTelnet->m_wndHostBox.SetCurSel(1);
    Run("<VELNARO Telnet_Site site_name=Shell host_name=shell.quick.example port_number=2323>");
    EXPECT_EQ(BoxTexts(pTelnet->m_wndHostBox), (std::vector<std::string>{"alpha", "beta", "Shell"}));
    EXPECT_EQ(Shown(pTelnet->m_wndHostBox), "beta");
    // A port that is none is said, and adds no host: 65559 is never port 23.
    EXPECT_EQ(Run("<VELNARO Telnet_Site site_name=Far host_name=far.quick.example port_number=65559>"),
              std::vector<std::string>{"\"65559\" is not a port. A port is a number from 1 to 65535."});
    EXPECT_EQ(BoxTexts(pTelnet->m_wndHostBox), (std::vector<std::string>{"alpha", "beta", "Shell"}));

    // The FTP window, connected to a site of its list.
    Run("<VELNARO FTP_Site site_name=Alpha host_name=127.0.0.1>");
    CScriptedServer server([](CScriptedPeer& p) {
        LogIn(p);
        p.Answer("200 type set\r\n");
        p.Answer("200 port ok\r\n");
        p.Read();  // LIST
        if (p.OpenData()) {
            p.Send("150 here it comes\r\n");
            p.CloseData();
            p.Send("226 done\r\n");
        }
        p.WaitForClose();
    });
    auto* pFtp = dynamic_cast<CFTPFrame*>(theApp.OpenFTPWindow(CString((Base() + "ftpsrvrs.dat").c_str())));
    ASSERT_NE(pFtp, nullptr);
    CFTPView* pView = pFtp->GetFtpView();
    ASSERT_NE(pView, nullptr);
    CFTPDoc* pDoc = pView->GetDocument();
    ASSERT_EQ(pDoc->GetConnectionCount(), 1);
    pView->ConnectToSite(pDoc->GetConnection(0));
    ASSERT_TRUE(RunEventsUntil([&] { return pDoc->Transfer().IsConnected() && !pDoc->Transfer().IsBusy(); }));
    auto* pSites = static_cast<CComboBox*>(pView->GetDlgItem(IDC_FTP_SITES_BOX));
    ASSERT_NE(pSites, nullptr);
    ASSERT_EQ(Shown(*pSites), "Alpha");
    Run("<VELNARO FTP_Site site_name=Mirror host_name=mirror.quick.example>");
    EXPECT_EQ(BoxTexts(*pSites), (std::vector<std::string>{"Disconnect", "Alpha", "Mirror"}));
    EXPECT_EQ(Shown(*pSites), "Alpha");
    EXPECT_TRUE(pDoc->Transfer().IsConnected());
    pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
}

}  // namespace

// A provider whose dial-up entry the page's values cannot make is kept, and
// the user is told what was not written.
TEST_F(MacroStart, AProviderWhoseDialUpEntryCannotBeWrittenIsTold)
{
    const auto asked = Run("<VELNARO provider name=\"Bad Net\" phone=1234567 dns=10.0.0.999 ncp_Domain=bad.example>");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1],
              "The Internet provider \"Bad Net\" is saved, but its dial-up entry (error 87) could not be written.");
    CAppData providers;
    EXPECT_NE(providers.FindProvider("Bad Net"), nullptr);
    EXPECT_EQ(ReadFile(Base() + "Velnaro.pbk").find("Bad Net"), std::string::npos);
}
