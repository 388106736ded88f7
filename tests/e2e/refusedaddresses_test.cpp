// The content filter judges the address a tool then uses, in the started
// program with real accounts (the first start's Administrator, and a child
// of rating KA with his filter switch off and on): the mail and Telnet
// links of a page served by nginx, judged in the form the compose window and
// the Telnet window take them; a Telnet host rated by its address, refused
// once its name led there; a page under a rated path asked for with a
// doubled slash, which nginx serves as the rated path; and a port text that
// is no port, said as the Telnet window's Connection dialog says it.
#include "browser/htmldocument.h"
#include "browser/htmlview.h"
#include "core/filtertexts.h"
#include "e2e/pageclicks.h"
#include "e2e/realprogram.h"
#include "e2e/screenedaccounts.h"
#include "mail/composeview.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "resources/controls.h"
#include "support/catchers.h"
#include "support/nginx.h"
#include "support/telnetdaemon.h"
#include "support/testports.h"
#include "telnet/telnetdoc.h"

#include <QFile>

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace {

// The page carries a label that lets a child with the filter switch on see
// it (caution 1, within the threshold of a new account).
const char kLinks[] = "<TITLE>Links</TITLE><!-- ss~~0001 -->"
                      "<P><A HREF=\"mailto:spam@bad.com/x\">one</A>"
                      "<P><A HREF=\"mailto:spam@bad.com:25\">two</A>"
                      "<P><A HREF=\"mailto:ok@ok.example,spam@bad.com\">three</A>"
                      "<P><A HREF=\"telnet://localhost/\">four</A>"
                      "<P><A HREF=\"telnet://guest@LOCALHOST:2323/\">five</A>"
                      "<P><A HREF=\"telnet://bbs.example:65559/\">six</A>"
                      "<P><A HREF=\"telnet://bbs.example:0/\">seven</A>";

class RefusedAddresses : public RealProgram, public ::testing::WithParamInterface<Screened> {
protected:
    void SetUp() override
    {
        RealProgram::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(m_nginx.Start(m_web.path(), ""), "");
        Publish("links.html", kLinks);
        QDir(m_web.path() + "/www").mkpath("adult");
        Publish("adult/page.html", "<TITLE>Adult</TITLE><P>The rated page.");
        m_strAdult = m_nginx.Url("/adult/");
        // The Telnet host "rated-host.example" is rated with the address
        // its name was found at; "localhost" by its name.
        LogInScreened(GetParam(), {{CRating::AO, "mailto:spam@bad.com"},
                                   {CRating::AO, m_strAdult.c_str()},
                                   {CRating::AO, "telnet://localhost"},
                                   {CRating::AO, "telnet://rated-host.example", DWORD(inet_addr("127.0.0.1"))}});
    }
    void TearDown() override
    {
        WaitForCatchers();
        RealProgram::TearDown();
        ClearTestPortMaps();
    }

    void Publish(const QString& name, const QByteArray& html)
    {
        QFile f(m_web.path() + "/www/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
    }

    // The boxes a step showed, from the first not yet taken.
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> texts;
        for (size_t i = m_nTaken; i < m_responder.Asked().size(); ++i)
            if (m_responder.Asked()[i].kind == ModalQuestion::MessageBox)
                texts.push_back(m_responder.Asked()[i].text);
        m_nTaken = m_responder.Asked().size();
        return texts;
    }

    // The refusal the address dispatcher shows for an address.
    static std::string Refusal(const std::string& address)
    {
        return "This document (" + address + ") has a rating of AO (21+).";
    }

    QTemporaryDir m_web;
    CNginxServer m_nginx;
    std::string m_strAdult;
    CModalResponder m_responder;
    size_t m_nTaken = 0;
};

}  // namespace

// Each link opens, for the Administrator, the tool with the address the
// filter judged; a child gets the refusal naming that address, and no tool.
TEST_P(RefusedAddresses, PageLinksAreJudgedAsTheToolTakesThem)
{
    theApp.OpenURL(m_nginx.Url("/links.html").c_str());
    ASSERT_TRUE(WaitForPage());
    CHtmlView* pView = BrowserWindowView();
    ASSERT_NE(pView, nullptr);
    GetWidget(pView->GetParentFrame())->resize(640, 480);
    RunEventsFor(50);
    TakeBoxes();

    const struct {
        const char* href;
        const char* shown;  // the address as the tool takes it
    } mailLinks[] = {
        {"mailto:spam@bad.com/x", "spam@bad.com"},
        {"mailto:spam@bad.com:25", "spam@bad.com"},
        {"mailto:ok@ok.example,spam@bad.com", "ok@ok.example, spam@bad.com"},
    };
    for (const auto& link : mailLinks) {
        SCOPED_TRACE(link.href);
        ClickLink(pView, link.href);
        RunEventsFor(50);
        CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
        if (IsChild(GetParam())) {
            EXPECT_EQ(TakeBoxes(), std::vector<std::string>{Refusal(std::string("mailto:") + link.shown)});
            EXPECT_EQ(pCompose, nullptr);
        } else {
            EXPECT_EQ(TakeBoxes(), std::vector<std::string>());
            ASSERT_NE(pCompose, nullptr);
            CString strTo;
            pCompose->GetMessageView()->GetDlgItemText(IDC_MSG_TO, strTo);
            EXPECT_EQ(strTo.str(), link.shown);
            pCompose->DestroyWindow();
            RunEventsFor(20);
        }
    }

    // The Telnet host by its name, on any port and with a user; the
    // Administrator is asked about the session and says No.
    const struct {
        const char* href;
        const char* judged;
        int nPort;
    } telnetLinks[] = {
        {"telnet://localhost/", "telnet://localhost/", 23},
        {"telnet://guest@LOCALHOST:2323/", "telnet://localhost:2323/", 2323},
    };
    for (const auto& link : telnetLinks) {
        SCOPED_TRACE(link.href);
        if (!IsChild(GetParam()))
            m_responder.Answer(IDNO);
        ClickLink(pView, link.href);
        RunEventsFor(50);
        if (IsChild(GetParam())) {
            EXPECT_EQ(TakeBoxes(), std::vector<std::string>{Refusal(link.judged)});
        } else {
            EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Open a Telnet session to localhost, port " +
                                                            std::to_string(link.nPort) + "?"});
        }
    }

    // A port text that is no port is said so, to everyone.
    for (const char* pszPort : {"65559", "0"}) {
        SCOPED_TRACE(pszPort);
        ClickLink(pView, (std::string("telnet://bbs.example:") + pszPort + "/").c_str());
        RunEventsFor(50);
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"\"" + std::string(pszPort) +
                                                        "\" is not a port. A port is a number from 1 to 65535."});
    }
    auto* pTelnet = dynamic_cast<CTelnetDoc*>(theApp.GetToolDocument(CVelnaroApp::toolTelnet));
    EXPECT_TRUE(!pTelnet || !pTelnet->IsSessionOpen());
}

// A Telnet host rated by the address its name leads to is refused by a
// session to that address, though the number names no rated host: the
// check after the look-up. The Administrator's session runs on telnetd.
TEST_P(RefusedAddresses, ATelnetHostRatedByItsAddressIsRefusedAfterTheLookUp)
{
    ASSERT_TRUE(CTelnetDaemon::Installed()) << "telnetd missing: install the package inetutils-telnetd";
    CTelnetDaemon daemon(m_home.path().toStdString());
    SetTestPortMap(23, daemon.Port());
    m_responder.Answer(IDYES);
    theApp.OpenURL("telnet://127.0.0.1/");
    auto* pDoc = dynamic_cast<CTelnetDoc*>(theApp.GetToolDocument(CVelnaroApp::toolTelnet));
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Open a Telnet session to 127.0.0.1, port 23?"});
    if (IsChild(GetParam())) {
        ASSERT_TRUE(RunEventsUntil([&] { return !pDoc->IsSessionOpen(); }, 10000));
        CString strRefused;
        strRefused.Format(filtertexts::kSiteCensored, "127.0.0.1");
        EXPECT_EQ(pDoc->GetStatusText(), strRefused);
        RunEventsFor(100);
        EXPECT_FALSE(daemon.AcceptWhenReady());
    } else {
        ASSERT_TRUE(RunEventsUntil([&] { return daemon.AcceptWhenReady() && pDoc->IsSessionOpen(); }, 20000))
            << pDoc->GetStatusText().c_str();
        auto* pFrame = dynamic_cast<CTelnetFrame*>(theApp.GetToolFrame(CVelnaroApp::toolTelnet));
        ASSERT_NE(pFrame, nullptr);
        pFrame->m_pView->OnDisconnect();
    }
}

// A web server merges doubled slashes: "//adult/page.html" is the page under
// the rated "/adult/", and the filter judges it so.
TEST_P(RefusedAddresses, ADoubledSlashIsThePathTheServerServes)
{
    const std::string address = m_nginx.Url("//adult/page.html");
    theApp.OpenURL(address.c_str());
    ASSERT_TRUE(WaitForPage());
    CHtmlDocument* pDocument = GetCurrentBrowserDocument();
    if (IsChild(GetParam())) {
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{Refusal(address)});
        EXPECT_TRUE(!pDocument || pDocument->GetPageTitle() != CString("Adult"));
    } else {
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>());
        ASSERT_NE(pDocument, nullptr);
        EXPECT_EQ(pDocument->GetPageTitle(), CString("Adult"));
    }
}

INSTANTIATE_TEST_SUITE_P(Accounts, RefusedAddresses,
                         ::testing::Values(Screened::administrator, Screened::childFilterOff, Screened::childFilterOn),
                         [](const ::testing::TestParamInfo<Screened>& info) { return ScreenedName(info.param); });
