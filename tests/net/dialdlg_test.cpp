#include "net/dialdlg.h"

#include "common/trace.h"
#include "common/url.h"
#include "core/velnaroapp.h"
#include "net/rasmanager.h"
#include "nettest.h"
#include "platform/ui/responder.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wnd.h"
#include "support/pump.h"
#include "support/rasstandin.h"

#include <cstring>
#include <map>
#include <memory>

using namespace nettest;

namespace {

// The dialog's window as the dial logic sees it: a real window that gets
// "RasDialEvent", with its controls kept as plain values.
class TestDialView : public CWnd, public IDialView {
public:
    // Makes a real but bare window without parent or size, since GetNotifyWindow must give out a
    // handle that can receive messages.
    TestDialView() { CreateEx(0, AfxRegisterWndClass(0), "", 0, 0, 0, 0, 0, nullptr, 0); }
    ~TestDialView() override { DestroyWindow(); }

    CDialDlg* dlg = nullptr;
    CString title;
    std::map<UINT, BOOL> enabled;
    std::map<UINT, BOOL> checked;
    std::vector<CString> statusTexts;
    CString password, userName, phoneNumber;
    std::vector<std::pair<CString, DWORD>> locations;
    int selected = -1;
    bool ended = false;
    int result = -1;
    std::vector<CString> warnings;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // wParam carries the connection state and lParam the error code. The message goes on to
        // the base class as well.
        if (message == WM_RASDIALEVENT_REG && dlg)
            dlg->OnRasDialEvent(DWORD(wParam), DWORD(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    HWND GetNotifyWindow() override { return m_hWnd; }
    void SetTitle(const CString& s) override { title = s; }
    void EnableControl(UINT id, BOOL b) override { enabled[id] = b; }
    void SetCheck(UINT id, BOOL b) override { checked[id] = b; }
    BOOL GetCheck(UINT id) override { return checked[id]; }
    void SetText(UINT id, const CString& s) override
    {
        if (id == IDC_DIAL_STATUS)
            statusTexts.push_back(s);
    }
    void ExchangeFields(CString& p, CString& u, CString& n, BOOL bSave) override
    {
        // With bSave set the values go from the controls to the dialog, otherwise from the dialog
        // to the controls.
        if (bSave) {
            p = password;
            u = userName;
            n = phoneNumber;
        } else {
            password = p;
            userName = u;
            phoneNumber = n;
        }
    }
    void AddLocation(const CString& s, DWORD id) override { locations.emplace_back(s, id); }
    void SelectLocation(const CString& s) override
    {
        // Falls back to the first location when no text matches, and to -1 when there are none.
        // With two equal names the later one wins.
        selected = locations.empty() ? -1 : 0;
        for (size_t i = 0; i < locations.size(); ++i)
            if (locations[i].first == s)
                selected = int(i);
    }
    BOOL GetSelectedLocation(CString& s, DWORD& id) override
    {
        if (selected < 0)
            return FALSE;
        s = locations[size_t(selected)].first;
        id = locations[size_t(selected)].second;
        return TRUE;
    }
    void EndDialog(int n) override
    {
        ended = true;
        result = n;
    }
    BOOL IsEnded() override { return ended; }
    void ShowWarning(const CString& s) override { warnings.push_back(s); }
};

class DialDlg : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        // The last argument ties the entry to the script that the dial script test supplies as
        // acme.w31.
        EXPECT_EQ(CRasManager::CreateEntry("Acme", "", "", "555-0100", RASFP_Ppp, "", "", "", "", 0, "acme"), 0u);
        manager = std::make_unique<CRasManager>();
    }
    void TearDown() override
    {
        manager.reset();
        NetTest::TearDown();
    }
    void StorePassword(const char* user, const char* password, BOOL remove)
    {
        // The service expects dwSize to be set before the call. The strings must fit the fixed
        // arrays, as strcpy checks no length.
        RASDIALPARAMS p{};
        p.dwSize = sizeof p;
        std::strcpy(p.szEntryName, "Acme");
        std::strcpy(p.szUserName, user);
        std::strcpy(p.szPassword, password);
        ASSERT_EQ(g_ras.RasSetEntryDialParams(manager->GetPhonebookPath(), &p, remove), 0u);
    }
    BOOL StoredPassword(CString* pPassword = nullptr)
    {
        RASDIALPARAMS p{};
        p.dwSize = sizeof p;
        std::strcpy(p.szEntryName, "Acme");
        // The service sets this flag; it stays FALSE when the entry has no password stored, so the
        // flag and not the text is the answer.
        BOOL stored = FALSE;
        EXPECT_EQ(g_ras.RasGetEntryDialParams(manager->GetPhonebookPath(), &p, &stored), 0u);
        if (pPassword)
            *pPassword = p.szPassword;
        return stored;
    }
    // Opens the dialog on the entry, presses Connect and runs until it ends.
    int Run(TestDialView& view, CDialDlg& dlg, bool connect = true)
    {
        view.dlg = &dlg;
        EXPECT_TRUE(dlg.OnInitDialog());
        if (connect)
            dlg.OnOK();
        // A dial that is refused shows a warning and leaves the dialog open, so the wait stops on
        // either. The result is then still -1.
        EXPECT_TRUE(RunEventsUntil([&] { return view.ended || !view.warnings.empty(); }));
        return view.result;
    }
    std::unique_ptr<CRasManager> manager;
};

TEST_F(DialDlg, ACleanConnectShowsEveryStateAndEndsWithZero)
{
    StorePassword("jdoe", "pw", FALSE);
    // The connection starts the program's network processing, which says so
    // in the trace.
    struct CStarts : ITraceSink {
        int starts = 0;
        // The sink is a local object but registered globally, so its destructor has to take it out
        // again.
        CStarts() { RegisterTraceSink(this); }
        ~CStarts() override { RegisterTraceSink(nullptr); }
        void Trace(const char* text) override { starts += CString(text) == "DoStartNetProcessing: Start"; }
    } processing;
    // The page shown before the call: relative addresses no longer resolve
    // against it once connected.
    URL page("http://before.example/dir/page.html", GetEmptyURL());
    SetCurrentURL(&page);
    CRasEntryRec entry("Acme", "", "");
    TestDialView view;
    CDialDlg dlg(&entry, &view);
    EXPECT_EQ(Run(view, dlg), 0);
    EXPECT_NE(&CurrentURL(), &page);
    EXPECT_TRUE(CurrentURL().m_host.IsEmpty());
    // Seven updates with five different texts: the verifying and logging-on texts each come twice
    // in a row.
    const std::vector<CString> expected = {"Dialing...",
                                           "Modem Connected...",
                                           "Verifying username and password...",
                                           "Verifying username and password...",
                                           "Logging on to the Internet...",
                                           "Logging on to the Internet...",
                                           "Connected!"};
    EXPECT_EQ(view.statusTexts, expected);
    EXPECT_EQ(view.title, "Connecting to Acme");
    EXPECT_EQ(processing.starts, 1);
    // Id 1 is IDOK, the Connect button, which is on again at the end.
    EXPECT_TRUE(view.enabled[1]);
    EXPECT_EQ(GetDialNotifyWindow(), nullptr);  // late events go nowhere
    CString password;
    EXPECT_TRUE(StoredPassword(&password));
    EXPECT_EQ(password, "pw");
}

TEST_F(DialDlg, AStoredPasswordChecksTheBoxAndUncheckingItRemovesThePassword)
{
    {
        CRasEntryRec entry("Acme", "", "");
        TestDialView view;
        CDialDlg dlg(&entry, &view);
        view.dlg = &dlg;
        dlg.OnInitDialog();
        EXPECT_FALSE(view.checked[IDC_DIAL_SAVEPASSWORD]);
        EXPECT_EQ(view.password, "");
        EXPECT_EQ(view.phoneNumber, "0100");  // no number for the location: the entry's own
        ASSERT_EQ(view.locations.size(), 1u);
        EXPECT_EQ(view.selected, 0);
    }
    StorePassword("jdoe", "pw", FALSE);
    CRasEntryRec entry("Acme", "", "");
    TestDialView view;
    CDialDlg dlg(&entry, &view);
    view.dlg = &dlg;
    dlg.OnInitDialog();
    EXPECT_TRUE(view.checked[IDC_DIAL_SAVEPASSWORD]);
    EXPECT_EQ(view.password, "pw");
    EXPECT_EQ(view.userName, "jdoe");
    // This changes only the view, as a click would; the dialog learns of it when it reads
    // GetCheck, while the edited number is announced by OnPhoneNumberChange.
    view.checked[IDC_DIAL_SAVEPASSWORD] = FALSE;
    view.phoneNumber = "555-9999";
    dlg.OnPhoneNumberChange();
    EXPECT_STREQ(dlg.GetDialParams().szPhoneNumber, "555-9999");
    dlg.OnOK();
    ASSERT_TRUE(RunEventsUntil([&] { return view.ended; }));
    EXPECT_EQ(view.result, 0);
    EXPECT_FALSE(StoredPassword());
}

TEST_F(DialDlg, ErrorsEndTheDialogWithTheirCode)
{
    // texts counts the status updates. A bad password fails after "Dialing...", "Modem
    // Connected..." and the first "Verifying...", so 3. A dropped line goes through the first six
    // and has the failure text in place of "Connected!", so 7.
    const struct {
        ModemOutcome outcome;
        int result;
        size_t texts;
    } cases[] = {
        {ModemOutcome::NoDialTone, 680, 1},  // "Dialing..." only
        {ModemOutcome::BadPassword, 691, 3},
        {ModemOutcome::Dropped, int(ERROR_DISCONNECTION), 7},  // the line went without a code
    };
    for (const auto& c : cases) {
        SetModemOutcome(c.outcome);
        CRasEntryRec entry("Acme", "", "");
        TestDialView view;
        CDialDlg dlg(&entry, &view);
        EXPECT_EQ(Run(view, dlg), c.result);
        EXPECT_EQ(view.statusTexts.size(), c.texts);
        if (c.outcome == ModemOutcome::Dropped) {
            EXPECT_EQ(view.statusTexts.back(), "Connection failed or interrupted!");
            EXPECT_EQ(RasStandInConnectionCount(), 0u);  // hung up
        }
        // A failed call is let go by whoever shows the error.
        manager->FindActiveConnection(TRUE);
        // The count must be back at 0 here, or the next case would find itself connected and dial
        // nothing.
        EXPECT_EQ(RasStandInConnectionCount(), 0u);
    }
}

TEST_F(DialDlg, AlreadyConnectedDialsNothing)
{
    CRasEntryRec entry("Acme", "", "");
    {
        TestDialView view;
        CDialDlg dlg(&entry, &view);
        // The call outlives the dialog and view that made it, so the second dialog finds it up.
        ASSERT_EQ(Run(view, dlg), 0);
    }
    TestDialView view;
    CDialDlg dlg(&entry, &view);
    Run(view, dlg);
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(view.warnings[0], "You are already connected.");
    EXPECT_FALSE(view.ended);
    EXPECT_EQ(RasStandInConnectionCount(), 1u);
}

TEST_F(DialDlg, AModemPortWithoutSettingsEndsWith665BeforeDialing)
{
    SetModemPortConfigured(false);
    CRasEntryRec entry("Acme", "", "");
    TestDialView view;
    CDialDlg dlg(&entry, &view);
    EXPECT_EQ(Run(view, dlg), 665);
    EXPECT_TRUE(view.statusTexts.empty());
    EXPECT_EQ(RasStandInConnectionCount(), 0u);
}

TEST_F(DialDlg, CancelHangsUpTheCallBeingDialed)
{
    // The long step holds the call midway, so Cancel meets a call still being dialed rather than a
    // finished one.
    SetModemStepDelay(10000);
    CRasEntryRec entry("Acme", "", "");
    TestDialView view;
    CDialDlg dlg(&entry, &view);
    view.dlg = &dlg;
    dlg.OnInitDialog();
    dlg.OnOK();
    EXPECT_EQ(RasStandInConnectionCount(), 1u);
    dlg.OnCancel();
    EXPECT_EQ(view.result, 2);
    EXPECT_EQ(RasStandInConnectionCount(), 0u);
    EXPECT_EQ(GetDialNotifyWindow(), nullptr);
}

TEST_F(DialDlg, TheDialScriptHoldsThePasswordOnlyWhileDialing)
{
    // $u and $p are placeholders in the template; the copy made for the call has jdoe and pw in
    // their place.
    WriteBytes(Path("acme.w31"), "send $u\rsend $p\r");
    StorePassword("jdoe", "pw", FALSE);
    SetModemStepDelay(10000);
    CRasEntryRec entry("Acme", "", "");
    TestDialView view;
    CDialDlg dlg(&entry, &view);
    view.dlg = &dlg;
    dlg.OnInitDialog();
    dlg.OnOK();
    EXPECT_EQ(ReadBytes(Path("acme.scr")), "send jdoe\rsend pw\r");
    dlg.OnCancel();
    // The filled-in copy goes with the call, while the template stays for the next one.
    EXPECT_FALSE(FileExists(Path("acme.scr")));
    EXPECT_TRUE(FileExists(Path("acme.w31")));
}

TEST_F(DialDlg, TheSignUpEntryKeepsItsTitleAndNoSavePasswordChoice)
{
    // Static so that it outlives the lambda: the view's fields are read after ConnectSignUp has
    // returned.
    static std::unique_ptr<TestDialView> s_view;
    m_dial.run = [](CRasEntryRec* pEntry, CWnd*) -> DWORD {
        s_view = std::make_unique<TestDialView>();
        CDialDlg dlg(pEntry, s_view.get());
        s_view->dlg = &dlg;
        dlg.OnInitDialog();
        dlg.OnOK();
        EXPECT_TRUE(RunEventsUntil([&] { return s_view->ended; })) << "the dial dialog never ended";
        // The dialog is a local of this lambda and the view lives on, so the pointer is cleared
        // before it would dangle.
        s_view->dlg = nullptr;
        return DWORD(s_view->result);
    };
    URL page("http://before.example/", GetEmptyURL());
    SetCurrentURL(&page);
    EXPECT_EQ(manager->ConnectSignUp("Simulated Modem", "modem", "800", "5550123"), 0u);
    // The sign-up call keeps the browser's address.
    EXPECT_EQ(&CurrentURL(), &page);
    // page is a local object, so the global pointer has to let go of it before the test ends.
    SetCurrentURL(nullptr);
    EXPECT_EQ(s_view->title, "Velnaro Setup");
    EXPECT_FALSE(s_view->enabled[IDC_DIAL_SAVEPASSWORD]);
    EXPECT_EQ(s_view->userName, "velnaro");
    EXPECT_EQ(s_view->phoneNumber, "5550123");
    // Destroys the window here and not with the other statics at program exit.
    s_view.reset();
}

}  // namespace
