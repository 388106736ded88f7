// The set-up wizard offscreen: its walk as a table of clicks with the page
// and the buttons each one leads to, with one and with two modems, and what
// Finish and Cancel do.
#include "common/trace.h"
#include "net/setupwiz.h"

#include "net/dialwnd.h"
#include "core/appservices.h"
#include "core/oemdefaults.h"
#include "core/settingsources.h"
#include "core/standardurls.h"
#include "core/velnaroapp.h"
#include "net/netbase.h"
#include "net/rasmanager.h"
#include "nettest.h"
#include "platform/ui/afxres.h"
#include "platform/ui/msgbox.h"
#include "platform/system/ras.h"
#include "platform/ui/responder.h"
#include "platform/base/profile.h"
#include "platform/ui/wnd_p.h"
#include "resources/resources.h"
#include "support/installeddata.h"
#include "support/openedaddresses.h"
#include "support/pump.h"
#include "support/rasstandin.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

using namespace nettest;

namespace {

// The base already ends in the question mark, since BuildSignUpAddress puts "country=001" straight
// after it.
const char kSignUp[] = "http://signup.example/isp?";

// What the wizard reaches in the program: the installation's defaults and
// standard addresses, the user accounts, the start-up trace, the browser
// window and the main window.
class CWizardSurroundings : public IUserServices, public ITraceSink {
public:
    // The sources and services registered here are this object and its members, so they must
    // outlive whatever the wizard asks of them. The members are built before this body runs, which
    // makes it valid to hand out their addresses.
    CWizardSurroundings()
    {
        oem.m_strISPConfigNumber = "(800) 555-0199";
        oem.m_strISPName = "Acme & Co";
        urls.SetStandardUrl(13, kSignUp);
        SetSettingsSources(&oem, &urls);
        RegisterUserServices(this);
        RegisterTraceSink(this);
        // The application's main window pointer needs a created window behind it; an unparented
        // one of zero size is enough here.
        main.CreateEx(0, AfxRegisterWndClass(0), "", 0, 0, 0, 0, 0, nullptr, 0);
        AfxGetApp()->m_pMainWnd = &main;
        // Starts as TRUE so that a test can see whether Finish cleared it: opening a page leaves
        // it FALSE, while an existing connection or Cancel leaves it TRUE.
        g_pApp->m_bStartNetProcessing = TRUE;
    }
    // Takes back each registration while the members still exist, so no global pointer is left
    // aimed at a destroyed object. The flag lives in the application and not in this object, so it
    // is put back by hand for the next test.
    ~CWizardSurroundings() override
    {
        g_pApp->m_bStartNetProcessing = TRUE;
        AfxGetApp()->m_pMainWnd = nullptr;
        main.DestroyWindow();
        RegisterTraceSink(nullptr);
        RegisterUserServices(nullptr);
        SetSettingsSources(nullptr, nullptr);
    }
    BOOL IsAdministrator() override { return canSetUpUsers; }
    int GetUserCount() override { return 1; }
    void Trace(const char* s) override { traces.emplace_back(s); }

    COpenedAddresses addresses;
    // A shorthand for the list inside addresses. It must be declared after that member, because
    // references and members are initialised in order of declaration.
    std::vector<CString>& opened = addresses.opened;
    COemDefaults oem;
    CStandardUrls urls;
    CWnd main;
    // The answer IsAdministrator gives. A test changes it before it starts the wizard to see the
    // user set-up button turned off.
    BOOL canSetUpUsers = TRUE;
    std::vector<CString> traces;
};

// One click of the walk, and where it leads.
struct Step {
    // A bare "type" empties the area code field. Click also knows "finish", which Walk sends
    // itself through its own argument.
    const char* click;  // "next", "back", "type <text>", "pick <line>", "existing", "select"
    // The dialog template number of the page that is active after the click, which may be the page
    // it started on: "existing" stays on 368.
    UINT page;
    DWORD buttons;
};

// The host member is built before SetUp runs and destroyed after TearDown, so the wizard's
// surroundings are in place for the whole of both.
class SetupWizard : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        RegisterVelnaroResources();
        // Sends dialing through the dial window, so a Finish that dials opens a second dialog,
        // which the test must answer with a script of its own.
        m_dial.run = &RunDialWindow;
    }
    void TearDown() override
    {
        // Some tests raise the count to two; the next one expects a single modem again.
        SetModemCount(1);
        NetTest::TearDown();
    }
    // This file changes the walk: while it exists, Next on the welcome page leads to 371 instead
    // of the area code page 367, and Finish opens it.
    void WriteAutoIsp() { WriteBytes(Path("autoisp.htm"), "<html>set up</html>"); }

    static CPropertySheet* Sheet(CWnd* w) { return static_cast<CPropertySheet*>(w); }
    static UINT Page(CWnd* w) { return Sheet(w)->GetActivePage()->m_nIDTemplate; }
    static DWORD Buttons(CWnd* w) { return Sheet(w)->GetWizardButtons(); }

    // Performs one click by name on the page active at that moment. Text after "type " is taken
    // from the sixth character with its spaces kept, so "type 4 1" enters "4 1". An unknown name
    // fails the test but does not stop the walk.
    static void Click(CWnd* w, const std::string& click)
    {
        CPropertySheet* sheet = Sheet(w);
        CPropertyPage* page = sheet->GetActivePage();
        if (click == "next")
            sheet->PressButton(PSBTN_NEXT);
        else if (click == "back")
            sheet->PressButton(PSBTN_BACK);
        else if (click == "finish")
            sheet->PressButton(PSBTN_FINISH);
        else if (click.rfind("type ", 0) == 0 || click == "type")
            page->SetDlgItemText(IDC_SETUPWIZ_AREACODE, click.size() > 5 ? click.substr(5).c_str() : "");
        else if (click.rfind("pick ", 0) == 0) {
            auto* list = static_cast<CListBox*>(page->GetDlgItem(IDC_SETUPWIZ_DEVICES));
            // The search starts at the top and compares the whole text. A name that is not in the
            // list gives -1, which clears the selection.
            list->SetCurSel(list->FindStringExact(-1, click.substr(5).c_str()));
            // SetCurSel sends no notification to the parent, so the page would not learn of the
            // new choice without this message.
            page->SendMessage(WM_COMMAND, MAKELONG(IDC_SETUPWIZ_DEVICES, LBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(list->m_hWnd));
        } else if (click == "existing")
            page->GetDlgItem(IDC_SETUPWIZ_EXISTING)->SendMessage(BM_CLICK);
        else if (click == "select")
            page->GetDlgItem(IDC_SETUPWIZ_SELECTPROVIDER)->SendMessage(BM_CLICK);
        else
            ADD_FAILURE() << "unknown click " << click;
    }

    // Runs the wizard, walks the table, and ends with Finish or Cancel.
    int Walk(const std::vector<Step>& steps, bool finish)
    {
        // The responder must hold its scripts before the wizard starts, because ExecuteSetupWizard
        // is modal and returns when the dialog has closed. The first script drives the wizard from
        // inside that call.
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            EXPECT_EQ(CString(w->GetWindowTextPtr()), "Setup Wizard");
            EXPECT_EQ(Page(w), UINT(IDD_SETUPWIZ_WELCOME));
            EXPECT_EQ(Buttons(w), DWORD(PSWIZB_NEXT));
            for (size_t i = 0; i < steps.size(); ++i) {
                // Page and buttons are compared after the click, so a table row describes where
                // its click leads, not where it begins.
                Click(w, steps[i].click);
                EXPECT_EQ(Page(w), steps[i].page) << "step " << i << " " << steps[i].click;
                EXPECT_EQ(Buttons(w), steps[i].buttons) << "step " << i << " " << steps[i].click;
            }
            if (finish)
                Click(w, "finish");
            // Cancels a walk that did not finish. After Finish the sheet has already ended and
            // this value changes nothing: finished walks return 1 and cancelled ones 2.
            return IDCANCEL;
        });
        // Dialogs are answered in the order queued, so these scripts come after the wizard's own
        // and serve the windows that Finish opens.
        for (auto& script : extraDialogs)
            r.AnswerDialog(script);
        for (int answer : boxAnswers)
            r.Answer(answer);
        const int result = ExecuteSetupWizard(nullptr, SETUPWIZ_USERSETUP);
        // Copied out because the responder ends with this call, and a test may want to count the
        // boxes that were shown.
        asked = r.Asked();
        return result;
    }

    CWizardSurroundings host;
    // Walk reads these two lists without emptying them, so a test that walks more than once has to
    // clear them in between.
    std::vector<CModalResponder::DialogScript> extraDialogs;
    std::vector<int> boxAnswers;
    std::vector<ModalQuestion> asked;
};

constexpr DWORD B = PSWIZB_BACK, N = PSWIZB_NEXT, BN = PSWIZB_BACK | PSWIZB_NEXT, BF = PSWIZB_BACK | PSWIZB_FINISH;

}  // namespace

TEST_F(SetupWizard, WalkWithOneModem)
{
    // Back does not retrace the clicks: from 367 it leads to 368, which this walk had not visited,
    // and from there to 365. On 368 the choice decides what Next does: "existing" leads to 370,
    // where Finish is offered, and otherwise Next leads to 367.
    const std::vector<Step> walk = {
        {"next", 367, B},                          // no area code yet: Back only
        {"next", 367, B},                          // Next is off and does nothing
        {"type 415", 367, BN}, {"type", 367, B},   // deleting it takes Next away again
        {"type 415", 367, BN}, {"back", 368, BN},  // one modem: the provider question, not the modem list
        {"next", 367, BN},                         // "Select access provider" comes back here
        {"next", 364, BF},     {"back", 367, BN}, {"back", 368, BN}, {"existing", 368, BN},
        {"next", 370, BF},     {"back", 368, BN}, {"back", 365, N},
    };
    EXPECT_EQ(Walk(walk, false), 2);
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(g_pApp->m_bStartNetProcessing);
}

TEST_F(SetupWizard, WalkWithTwoModemsKeepsEachLinesOwnDevice)
{
    SetModemCount(2);
    const std::vector<Step> walk = {
        {"next", 367, B},
        {"type 415", 367, BN},
        {"back", 366, BN},  // several modems: the modem list
        {"pick Second Simulated Modem", 366, BN},
        {"next", 367, BN},
        {"back", 366, BN},
        {"back", 365, N},
        {"next", 367, BN},
        {"next", 364, BF},
    };
    // Remembers the modem page while it is active, since the walk ends on 364. The pointer is good
    // as long as the sheet lives, so it is used inside the script.
    CSetupWizSelectPortPg* port = nullptr;
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        for (const Step& s : walk) {
            Click(w, s.click);
            EXPECT_EQ(Page(w), s.page) << s.click;
            EXPECT_EQ(Buttons(w), s.buttons) << s.click;
            if (Page(w) == IDD_SETUPWIZ_SELECTPORT)
                port = static_cast<CSetupWizSelectPortPg*>(Sheet(w)->GetActivePage());
        }
        // The list is sorted, so the second device shows first: its type is its own.
        EXPECT_NE(port, nullptr);
        // EXPECT_NE lets the script go on after a failure, so the pointer is tested again before
        // use. A type looked up by list position would be wrong here: position 0 in the sorted
        // list is the second device reported, whose type is "isdn".
        if (port) {
            EXPECT_EQ(port->m_strDeviceName, "Second Simulated Modem");
            EXPECT_EQ(port->m_strDeviceType, "isdn");
        }
        return IDCANCEL;
    });
    EXPECT_EQ(ExecuteSetupWizard(nullptr, SETUPWIZ_USERSETUP), 2);
}

TEST_F(SetupWizard, TheModemListStartsOnTheFirstDeviceReported)
{
    SetModemCount(2);
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        for (const char* click : {"next", "type 415", "back"})
            Click(w, click);
        auto* page = static_cast<CSetupWizSelectPortPg*>(Sheet(w)->GetActivePage());
        auto* list = static_cast<CListBox*>(page->GetDlgItem(IDC_SETUPWIZ_DEVICES));
        EXPECT_EQ(list->GetCount(), 2);
        // Sorting puts "Second Simulated Modem" at 0 and "Simulated Modem" at 1, so the first
        // device reported is found at 1. No pick is sent, so the page has filled in name and type
        // by itself.
        EXPECT_EQ(list->GetCurSel(), 1);
        EXPECT_EQ(page->m_strDeviceName, "Simulated Modem");
        EXPECT_EQ(page->m_strDeviceType, "modem");
        return IDCANCEL;
    });
    EXPECT_EQ(ExecuteSetupWizard(nullptr, SETUPWIZ_USERSETUP), 2);
}

// Each page shows its own picture at its left, at the picture's size.
TEST_F(SetupWizard, EachPageShowsItsPicture)
{
    // Page number to bitmap number. 371 and 368 share picture 375, and 370 and 364 share 378, so
    // seven pages show five pictures.
    const std::map<UINT, UINT> pictures = {{365, 373}, {367, 379}, {366, 372}, {371, 375},
                                           {368, 375}, {370, 378}, {364, 378}};
    std::set<UINT> seen;
    // A failed ASSERT leaves this lambda but not the walk. The page is then not added to seen, so
    // the count at the end fails as well.
    auto check = [&](CWnd* w) {
        const UINT page = Page(w);
        CWnd* control = Sheet(w)->GetActivePage()->GetDlgItem(IDC_SETUPWIZ_PICTURE);
        ASSERT_NE(control, nullptr) << page;
        auto* label = qobject_cast<QLabel*>(GetWidget(control));
        ASSERT_NE(label, nullptr) << page;
        // Both images are brought to one format because QImage comparison takes the format into
        // account, not just the pixels.
        const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage expected =
            QImage(QString(":/res/bitmap/%1.png").arg(pictures.at(page))).convertToFormat(QImage::Format_ARGB32);
        // A resource that fails to load gives a null image, which would equal an empty label; this
        // check keeps the comparison from passing on nothing.
        ASSERT_FALSE(expected.isNull()) << page;
        EXPECT_EQ(shown, expected) << "page " << page;
        CRect rc;
        control->GetWindowRect(&rc);
        EXPECT_EQ(rc.Size(), CSize(expected.width(), expected.height())) << page;
        seen.insert(page);
    };
    // Two modems and the local set-up page: the modem list and "No internet
    // provider"; then one modem and no local page for the rest.
    SetModemCount(2);
    WriteAutoIsp();
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        check(w);
        for (const char* click : {"next", "back"}) {
            Click(w, click);
            check(w);
        }
        // The wizard looks for the file when Next is pressed, not when it opens. Deleting it while
        // the welcome page shows sends the following Next to 367 instead of 371.
        std::remove(Path("autoisp.htm").c_str());
        for (const char* click : {"next", "type 415", "back"}) {
            Click(w, click);
            check(w);
        }
        // The count is read anew during the walk as well: with two modems Back from 367 led to
        // 366, and from here on it leads to 368.
        SetModemCount(1);
        for (const char* click :
             {"next", "type 415", "back", "existing", "next", "back", "select", "next", "type 415", "next"}) {
            Click(w, click);
            check(w);
        }
        return IDCANCEL;
    });
    EXPECT_EQ(ExecuteSetupWizard(nullptr, SETUPWIZ_USERSETUP), 2);
    EXPECT_EQ(seen.size(), pictures.size());
}

// With VELNARO_SCREENSHOT_DIR, every page of the wizard is saved there as
// wizard-<page>.png to be looked at (tools/screenshots/setupwizard.sh).
TEST_F(SetupWizard, Screenshots)
{
    // An unset variable and an empty one both read as empty, so either skips the test.
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    const std::map<UINT, const char*> names = {
        {365, "wizard-welcome"},     {367, "wizard-area-code"},    {366, "wizard-select-modem"},
        {371, "wizard-no-provider"}, {368, "wizard-ask-provider"}, {370, "wizard-info-saved"},
        {364, "wizard-dial-out"},
    };
    auto shoot = [&](CWnd* w) {
        // Lets the window handle its pending events for a while, so the page is laid out and
        // painted before it is grabbed.
        RunEventsFor(300);
        EXPECT_TRUE(
            QtWidget(w->GetWidgetHandle())->grab().toImage().save(QString(shots) + "/" + names.at(Page(w)) + ".png"));
    };
    SetModemCount(2);
    WriteAutoIsp();
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        shoot(w);
        Click(w, "next");
        shoot(w);
        Click(w, "back");
        std::remove(Path("autoisp.htm").c_str());
        for (const char* click : {"next", "type 212"})
            Click(w, click);
        shoot(w);
        Click(w, "back");
        shoot(w);
        SetModemCount(1);
        for (const char* click : {"next", "type 212", "back"})
            Click(w, click);
        shoot(w);
        for (const char* click : {"existing", "next"})
            Click(w, click);
        shoot(w);
        for (const char* click : {"back", "select", "next", "type 212", "next"})
            Click(w, click);
        shoot(w);
        return IDCANCEL;
    });
    ExecuteSetupWizard(nullptr, SETUPWIZ_USERSETUP);
}

TEST_F(SetupWizard, FinishWithAutoIspOpensExactlyIt)
{
    WriteAutoIsp();
    // The local page offers Finish at once, with no area code typed. Going back and forward again
    // reaches the same page.
    EXPECT_EQ(Walk({{"next", 371, BF}, {"back", 365, N}, {"next", 371, BF}}, true), 1);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "file://" + Base() + "autoisp.htm");
    EXPECT_FALSE(g_pApp->m_bStartNetProcessing);
    EXPECT_EQ(RasStandInConnectionCount(), 0u);
    const std::vector<CString> traces = {"__SETUPWIZ: beginning of ExecuteSetupWizard",
                                         "__SETUPWIZ: adding USERSETUP pages", "__SETUPWIZ: IDOK -- user finished",
                                         "__SETUPWIZ: finished"};
    // Comparing the whole list checks the order of the traces and also that no others were
    // written.
    EXPECT_EQ(host.traces, traces);
}

// The installation's own set-up page goes before one in the data folder,
// where any account may write: only a page where the installation put it
// runs its tags.
TEST_F(SetupWizard, FinishOpensTheInstallationsOwnSetUpPageFirst)
{
    CInstalledData installed;
    WriteBytes(installed / "autoisp.htm", "<html>the installation's</html>");
    // Both files exist, so the address opened shows which of the two places is looked at first.
    WriteAutoIsp();
    EXPECT_EQ(Walk({{"next", 371, BF}}, true), 1);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], CString(("file://" + installed / "autoisp.htm").c_str()));
}

TEST_F(SetupWizard, AutoIspIsTestedFirstEvenAfterTheExistingConnectionChoice)
{
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        for (const char* click : {"next", "type 415", "back", "existing", "next"})
            Click(w, click);
        EXPECT_EQ(Page(w), 370u);
        // Written this late because an earlier file would have led Next to 371. Finish looks for
        // it again and opens it, although the existing connection chosen here would otherwise open
        // nothing.
        WriteAutoIsp();
        Click(w, "finish");
        return IDCANCEL;
    });
    EXPECT_EQ(ExecuteSetupWizard(nullptr, SETUPWIZ_USERSETUP), 1);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "file://" + Base() + "autoisp.htm");
}

TEST_F(SetupWizard, AnExistingConnectionFinishesWithoutDialing)
{
    EXPECT_EQ(
        Walk({{"next", 367, B}, {"type 415", 367, BN}, {"back", 368, BN}, {"existing", 368, BN}, {"next", 370, BF}},
             true),
        1);
    EXPECT_TRUE(host.opened.empty());
    // Finishing with an existing connection still returns 1, but unlike the finishes that open a
    // page it leaves this flag alone.
    EXPECT_TRUE(g_pApp->m_bStartNetProcessing);
    EXPECT_EQ(RasStandInConnectionCount(), 0u);
}

TEST_F(SetupWizard, FinishDialsTheSignUpNumberAndOpensTheSignUpPage)
{
    CString dialedArea, dialedLocal;
    // The number is read from the phone book while the dial window is open, because the entry is
    // gone once the call is over.
    extraDialogs.push_back([&](CWnd* w) {
        EXPECT_EQ(CString(w->GetWindowTextPtr()), kSignUpEntryName);
        CRasManager m;
        RASENTRY e{};
        // RAS takes the structure's version from dwSize, so it must be set before the call.
        e.dwSize = sizeof e;
        DWORD cb = sizeof e;
        EXPECT_EQ(g_ras.RasGetEntryProperties(m.GetPhonebookPath(), kSignUpEntryName, &e, &cb, nullptr, nullptr), 0u);
        dialedArea = e.szAreaCode;
        dialedLocal = e.szLocalPhoneNumber;
        w->SendMessage(WM_COMMAND, IDOK);
        // OK starts the call and returns before it is done; events have to run until the dialog
        // ends itself.
        EXPECT_TRUE(RunEventsUntil([&] { return static_cast<CDialog*>(w)->IsEnded(); }));
        return IDCANCEL;
    });
    // The typed code goes into the address and not into the number dialed. "4 1" becomes
    // area_code=4%201, while the call uses 800 and 5550199 from the installation's number.
    EXPECT_EQ(Walk({{"next", 367, B}, {"type 4 1", 367, BN}, {"next", 364, BF}}, true), 1);
    EXPECT_EQ(dialedArea, "800");
    EXPECT_EQ(dialedLocal, "5550199");
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "http://signup.example/isp?country=001&area_code=4%201&autoconnect=true"
                              "&oem=Acme%20%26%20Co");
    EXPECT_FALSE(g_pApp->m_bStartNetProcessing);
    // The sign-up entry lives only for the call.
    CRasManager m;
    // RasValidateEntryName returns 183, ERROR_ALREADY_EXISTS, for a name already in the phone
    // book, so another result means the entry was removed.
    EXPECT_NE(g_ras.RasValidateEntryName(m.GetPhonebookPath(), kSignUpEntryName), 183u);
    m.FindActiveConnection(TRUE);
}

TEST_F(SetupWizard, DialOutcomesThatOpenNothing)
{
    // A dialing error asks whether to try again; the user's own cancel or
    // refusal to hang up asks nothing.
    const struct {
        const char* name;
        ModemOutcome outcome;
        bool cancelCall;
        bool connectedBefore;
        size_t errorBoxes;
    } cases[] = {
        {"busy, no retry", ModemOutcome::Busy, false, false, 1},
        {"call cancelled", ModemOutcome::Connect, true, false, 0},
        {"keeps its connection", ModemOutcome::Connect, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves the three cases, so addresses, scripts and answers of the previous
        // case are dropped first.
        host.opened.clear();
        extraDialogs.clear();
        boxAnswers.clear();
        // The connection made beforehand needs a modem that connects; the case's own outcome is
        // set later, in the other branch.
        SetModemOutcome(ModemOutcome::Connect);
        if (c.connectedBefore) {
            ASSERT_EQ(CRasManager::CreateEntry("Acme", "", "", "555-0100", RASFP_Ppp, "", "", "", "", 0, ""), 0u);
            CRasEntryRec entry("Acme", "", "");
            CModalResponder r;
            r.AnswerDialog([](CWnd* w) {
                w->SendMessage(WM_COMMAND, IDOK);
                EXPECT_TRUE(RunEventsUntil([&] { return static_cast<CDialog*>(w)->IsEnded(); }));
                return IDCANCEL;
            });
            ASSERT_EQ(RunDialWindow(&entry, nullptr), 0u);
            boxAnswers.push_back(IDNO);  // "Do you want to hangup ...?"
        } else {
            SetModemOutcome(c.outcome);
            const bool cancel = c.cancelCall;
            // Captures a copy, since the script is kept in a member that outlives this round of
            // the loop.
            extraDialogs.push_back([cancel](CWnd* w) {
                if (cancel)
                    return IDCANCEL;
                w->SendMessage(WM_COMMAND, IDOK);
                EXPECT_TRUE(RunEventsUntil([&] { return static_cast<CDialog*>(w)->IsEnded(); }));
                return IDCANCEL;
            });
            if (c.errorBoxes)
                boxAnswers.push_back(IDNO);  // no second try
        }
        // The wizard counts as finished even when the call fails or is given up, so the result is
        // 1 and the lack of an opened address is what tells them apart.
        EXPECT_EQ(Walk({{"next", 367, B}, {"type 415", 367, BN}, {"next", 364, BF}}, true), 1);
        EXPECT_TRUE(host.opened.empty());
        size_t errorBoxes = 0;
        // The hang-up question is a message box too, so the boxes are told apart by their text.
        for (const ModalQuestion& q : asked)
            if (q.kind == ModalQuestion::MessageBox &&
                q.text.find("Do you want to try dialing again?") != std::string::npos)
                ++errorBoxes;
        EXPECT_EQ(errorBoxes, c.errorBoxes);
        CRasManager().FindActiveConnection(TRUE);
        ResetRasStandIn();
        SetModemStepDelay(0);
    }
}

TEST_F(SetupWizard, CancelOnAnyPageReturnsTwoAndOpensNothing)
{
    // The walks stop on 365 without a single click, on 367, and on 364, where Finish was already
    // on offer.
    for (const std::vector<Step>& walk : std::vector<std::vector<Step>>{
             {}, {{"next", 367, B}}, {{"next", 367, B}, {"type 415", 367, BN}, {"next", 364, BF}}}) {
        host.opened.clear();
        EXPECT_EQ(Walk(walk, false), 2);
        EXPECT_TRUE(host.opened.empty());
        EXPECT_TRUE(g_pApp->m_bStartNetProcessing);
        EXPECT_EQ(RasStandInConnectionCount(), 0u);
    }
}

TEST_F(SetupWizard, SetUpUsersIsOfferedOnlyWhenAllowed)
{
    for (BOOL allowed : {TRUE, FALSE}) {
        host.canSetUpUsers = allowed;
        int userSetups = 0;
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            CWnd* page = Sheet(w)->GetActivePage();
            CWnd* button = page->GetDlgItem(IDC_SETUPWIZ_SETUPUSERS);
            EXPECT_EQ(button->IsWindowEnabled(), allowed);
            // Even a click that reaches the page is refused.
            page->SendMessage(WM_COMMAND, MAKELONG(IDC_SETUPWIZ_SETUPUSERS, BN_CLICKED),
                              reinterpret_cast<LPARAM>(button->m_hWnd));
            return IDCANCEL;
        });
        // The User Setup dialog, when the click opens it.
        r.AnswerDialog([&](CWnd*) {
            // Runs nested in the first script, because SendMessage does not return until the page
            // has handled the click. When the click is refused this script stays unused and the
            // count remains 0.
            ++userSetups;
            return IDCANCEL;
        });
        ExecuteSetupWizard(nullptr, SETUPWIZ_USERSETUP);
        EXPECT_EQ(userSetups, allowed ? 1 : 0);
    }
}

TEST_F(SetupWizard, TheStoredAreaCodeFillsTheTelephonePage)
{
    // Stored before the wizard starts, the code turns Next on as soon as 367 appears; without it
    // that page begins with Back alone.
    WritePrivateProfileString("dialing", "areacode", "212", Base() + "velnaro.ini");
    EXPECT_EQ(Walk({{"next", 367, BN}, {"next", 364, BF}}, false), 2);
}

TEST(SetupWizardNumbers, SignUpNumberAndAddress)
{
    // Non-digits are dropped, then the first three digits become the area code and the rest the
    // local number. " 1-2" leaves "12", which is too short to split, so the local part is empty.
    const struct {
        const char* number;
        const char* area;
        const char* local;
    } cases[] = {
        {"(800) 555-0199", "800", "5550199"},
        {"8005550199", "800", "5550199"},
        {" 1-2", "12", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that an empty result proves both strings were written.
        CString area = "x", local = "x";
        SplitSignUpNumber(c.number, area, local);
        EXPECT_EQ(area, c.area) << c.number;
        EXPECT_EQ(local, c.local) << c.number;
    }
    EXPECT_EQ(BuildSignUpAddress("http://a/b?", "415", "Oem"),
              "http://a/b?country=001&area_code=415&autoconnect=true&oem=Oem");
    // Reserved characters are escaped, so the "&oem=x" typed here remains part of the area code
    // and adds no second oem parameter. The plus becomes %2B because a query may read a bare one
    // as a space.
    EXPECT_EQ(BuildSignUpAddress("http://a/b?", "4&oem=x", "a+b/c"),
              "http://a/b?country=001&area_code=4%26oem%3Dx&autoconnect=true&oem=a%2Bb%2Fc");
}
