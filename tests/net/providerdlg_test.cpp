// The provider dialogs offscreen over a real "appdata.dat".
#include "net/providerdlg.h"
#include "platform/ui/wnd_p.h"

#include "net/appdata.h"
#include "core/oemdefaults.h"
#include "core/settingsources.h"
#include "core/standardurls.h"
#include "net/netbase.h"
#include "nettest.h"
#include "platform/base/atom.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/base/profile.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "support/administrator.h"
#include "support/pump.h"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

using namespace nettest;

namespace {

// A hidden main window that takes the address hand-off.
class CHandOffWnd : public CWnd {
public:
    // The application's main window while it lives.
    CHandOffWnd()
    {
        // The hand-off arrives as a window message, so the object needs a real window handle
        // before it is published as the main window.
        CreateEx(0, AfxRegisterWndClass(0), "", 0, 0, 0, 0, 0, nullptr, 0);
        AfxGetApp()->m_pMainWnd = this;
    }
    ~CHandOffWnd() override
    {
        // The application lets go of the pointer before the window is destroyed, so nothing can
        // look up a main window that is half gone.
        AfxGetApp()->m_pMainWnd = nullptr;
        DestroyWindow();
    }
    // One pair for each hand-off: the text read from the atom and the lParam that came with it.
    std::vector<std::pair<CString, LPARAM>> received;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The wParam carries a global atom holding the address. The text has to be copied out
        // before the atom is deleted, and the receiver does the deleting, since a global atom
        // otherwise outlives the message.
        if (message == 29112) {
            received.emplace_back(GlobalGetAtomText(ATOM(wParam)), lParam);
            GlobalDeleteAtom(ATOM(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The installation's sign-up address and defaults, as the program's start
// gives them.
struct CInstallation {
    // Hands out pointers to this object's own members, which are constructed before the
    // constructor body runs. The destructor withdraws the pointers before those members die, so
    // the sources must not be used beyond this object's life.
    CInstallation()
    {
        // The address ends in a question mark because the query is appended straight to it, as the
        // browse test's expected address shows.
        urls.SetStandardUrl(13, "http://signup.example/isp?");
        SetSettingsSources(&oem, &urls);
    }
    ~CInstallation() { SetSettingsSources(nullptr, nullptr); }
    COemDefaults oem;
    CStandardUrls urls;
};

// Each test starts from a file holding the single provider "Acme" and drives the real dialogs
// through scripts queued in a CModalResponder. Results are checked in the file itself, either by
// reading it into a new CAppData or by comparing its bytes with the saved copy.
class ProviderDialogs : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        RegisterVelnaroResources();
        CAppData data;
        // The fee figures matter to later tests: monthly fee 20, 10 free hours, 1.5 per hour and
        // billing day 7.
        data.AddProvider(new CProviderEntry("Acme", "jdoe", "secret", "", "", "", 20.0f, 10.0f, 1.5f, 7, "pop.acme",
                                            "smtp.acme", "news.acme", "Level 1", "", "", "", "", "", "", ""));
        ASSERT_TRUE(data.Save());
        // Kept as raw bytes, so a test can show that the file was not rewritten at all, not just
        // that it holds the same names.
        original = ReadBytes(Path("appdata.dat"));
    }
    void TearDown() override { NetTest::TearDown(); }
    // Sends the message a button click would produce. The lParam is the control's handle, or null
    // when the dialog has no control with that id.
    static void Command(CWnd* w, UINT id)
    {
        w->SendMessage(WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED),
                       reinterpret_cast<LPARAM>(w->GetDlgItem(int(id)) ? w->GetDlgItem(int(id))->m_hWnd : nullptr));
    }
    static CListBox* List(CWnd* w) { return static_cast<CListBox*>(w->GetDlgItem(IDC_PROVIDERS_LIST)); }
    // The providers are every account's: the administrator keeps them.
    CLoggedInAdministrator administrator;
    static std::vector<CString> Lines(CWnd* w)
    {
        std::vector<CString> lines;
        for (int i = 0; i < List(w)->GetCount(); ++i) {
            CString s;
            List(w)->GetText(i, s);
            lines.push_back(s);
        }
        return lines;
    }
    // Offscreen windows get no focus changes of their own, so the focus-out event is delivered by
    // hand. sendEvent is synchronous: whatever the dialog does on leaving the box is done when
    // this returns.
    static void LeaveBox(CWnd* w, int id)
    {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(GetWidget(w->GetDlgItem(id)), &out);
    }
    // The provider dialog: type a name, press OK.
    static CModalResponder::DialogScript NameAndOK(const char* name)
    {
        // The lambda keeps only the pointer, so the name must outlive the script; the callers pass
        // literals. The returned IDCANCEL does not replace the result of a dialog that OK has
        // already ended.
        return [name](CWnd* w) {
            w->SetDlgItemText(IDC_PROVIDER_NAME, name);
            w->SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        };
    }
    // Reads through a new CAppData, so the names come from the file and not from a list some
    // dialog still holds.
    std::vector<CString> SavedNames()
    {
        CAppData data;
        std::vector<CString> names;
        for (int i = 0; i < data.GetCount(); ++i)
            names.push_back(data.GetProvider(i)->name);
        return names;
    }

    // Built before SetUp runs, so the sources are in place before a dialog opens. Tests change its
    // oem member to switch program defaults.
    CInstallation host;
    std::string original;
};

}  // namespace

TEST_F(ProviderDialogs, CreateThenEscapeLeavesTheFileAndCloseWritesIt)
{
    // The cancelled pass goes first, because the closing pass adds "Beta" to the file and both
    // passes expect to open on "Acme" alone.
    for (bool close : {false, true}) {
        CModalResponder r;
        // Scripts are used in the order the dialogs open: this one gets the provider list, and the
        // one queued after it gets the provider dialog that Create opens from inside it.
        r.AnswerDialog([close](CWnd* w) {
            EXPECT_EQ(Lines(w), std::vector<CString>{"Acme"});
            Command(w, IDC_PROVIDERS_CREATE);
            EXPECT_EQ(Lines(w), (std::vector<CString>{"Acme", "Beta"}));
            if (close) {
                Command(w, IDOK);
            } else {
                // Escape goes in as a key press on the widget instead of a command, so the key
                // handling is covered too. The dialog may end only after further events, hence the
                // wait.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(GetWidget(w), &escape);
                EXPECT_TRUE(RunEventsUntil([&] { return static_cast<CDialog*>(w)->IsEnded(); }));
            }
            return IDCANCEL;
        });
        r.AnswerDialog(NameAndOK("Beta"));
        EXPECT_EQ(RunInternetProvidersDialog(nullptr), close ? IDOK : IDCANCEL);
        if (close)
            EXPECT_EQ(SavedNames(), (std::vector<CString>{"Acme", "Beta"}));
        else
            EXPECT_EQ(ReadBytes(Path("appdata.dat")), original);
    }
}

TEST_F(ProviderDialogs, TheProviderDialogRefusesAnEmptyOrTakenName)
{
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        Command(w, IDC_PROVIDERS_CREATE);
        return IDCANCEL;
    });
    // Runs nested inside the Create command of the script above. A refused OK must leave this
    // dialog open, so the same script can go on to the next name.
    r.AnswerDialog([&r](CWnd* w) {
        auto* dlg = static_cast<CDialog*>(w);
        w->SendMessage(WM_COMMAND, IDOK);
        EXPECT_FALSE(dlg->IsEnded());
        EXPECT_EQ(r.Asked().back().text, "You must enter a provider name before saving.");
        EXPECT_EQ(r.Asked().back().type, UINT(MB_OK | MB_ICONINFORMATION | MB_TASKMODAL));
        // Taken, because the comparison with "Acme" ignores case and surrounding blanks.
        w->SetDlgItemText(IDC_PROVIDER_NAME, " acme ");
        w->SendMessage(WM_COMMAND, IDOK);
        EXPECT_FALSE(dlg->IsEnded());
        w->SetDlgItemText(IDC_PROVIDER_NAME, "   ");  // blanks are a name
        w->SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(dlg->IsEnded());
        return IDCANCEL;
    });
    // One answer for each refusal: the empty name and the taken one.
    r.Answer(IDOK);
    r.Answer(IDOK);
    RunInternetProvidersDialog(nullptr);
    // Asked() counts dialogs as well as message boxes: the provider list, the provider dialog and
    // two refusals make four.
    EXPECT_EQ(r.Asked().size(), 4u);
}

TEST_F(ProviderDialogs, CancelAfterTheBillingDialogLeavesTheProviderAsItWas)
{
    // Three dialogs are nested here: list, provider, billing. Billing is accepted, the provider
    // dialog is cancelled and the list is closed with OK, so the file is written and must still
    // carry the old figures.
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        Command(w, IDC_PROVIDERS_PROPERTIES);  // nothing selected: the first line
        Command(w, IDOK);
        return IDCANCEL;
    });
    r.AnswerDialog([](CWnd* w) {
        CString s;
        w->GetDlgItemText(IDC_PROVIDER_PASSWORD, s);
        EXPECT_EQ(s, "secret");
        EXPECT_FALSE(w->GetDlgItem(IDC_PROVIDER_CLARINET)->IsWindowEnabled());
        w->SetDlgItemText(IDC_PROVIDER_USERNAME, "typed");
        Command(w, IDC_PROVIDER_INFORMATION);
        // The boxes are set again from the dialog's fields.
        w->GetDlgItemText(IDC_PROVIDER_USERNAME, s);
        EXPECT_EQ(s, "jdoe");
        w->SendMessage(WM_COMMAND, IDCANCEL);
        return IDCANCEL;
    });
    r.AnswerDialog([](CWnd* w) {
        w->SetDlgItemText(IDC_BILLING_MONTHLYFEE, "30");
        w->SetDlgItemText(IDC_BILLING_DAY, "15");
        w->SetDlgItemText(IDC_SERVICE_PHONE, "555-0101");
        w->SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(static_cast<CDialog*>(w)->IsEnded());
        return IDCANCEL;
    });
    RunInternetProvidersDialog(nullptr);
    CAppData data;
    ASSERT_EQ(data.GetCount(), 1);
    const CProviderEntry* p = data.GetProvider(0);
    // The 30, the day 15 and the phone number were accepted by the billing dialog, yet the Cancel
    // one level up has to drop them.
    EXPECT_EQ(p->monthly_fee, 20.0f);
    EXPECT_EQ(p->bill_cycl_day, 7);
    EXPECT_EQ(p->service_phone, "");
    EXPECT_EQ(p->login_name, "jdoe");
}

TEST_F(ProviderDialogs, BillingChargesOnLeavingAFeeBoxCancelRestoresTheFeesOKKeepsEverything)
{
    // Both passes share this entry; the second expects 20 as the charge, so it depends on the
    // first one's Cancel having put the fees back.
    CProviderEntry entry("Acme", "", "", "", "", "", 20.0f, 10.0f, 1.5f, 7, "", "", "", "", "", "", "", "", "", "", "");
    {
        CModalResponder r;
        r.AnswerDialog([](CWnd* w) {
            CString s;
            w->GetDlgItemText(IDC_BILLING_CHARGES, s);
            EXPECT_EQ(s, "0");  // not the stored figure
            // No charge below the monthly fee for unused free hours.
            w->SetDlgItemText(IDC_BILLING_FREEHOURS, "12");
            w->SetDlgItemText(IDC_BILLING_MONTHLYFEE, "25");
            // Leaving any one fee box recalculates from all of them: the 25 typed in the monthly
            // fee box counts although the free hours box is left. Crediting 12 unused hours at 1.5
            // would give 25 - 18 = 7, so the expected 25 shows that no credit is made.
            LeaveBox(w, IDC_BILLING_FREEHOURS);
            w->GetDlgItemText(IDC_BILLING_CHARGES, s);
            EXPECT_EQ(s, "25");
            w->SendMessage(WM_COMMAND, IDCANCEL);
            return IDOK;
        });
        CBillingInfoDlg dlg(nullptr, &entry);
        // The script returned IDOK, but the dialog had already ended with IDCANCEL, and that
        // result stands.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(entry.free_hours, 10.0f);
        EXPECT_EQ(entry.monthly_fee, 20.0f);
        EXPECT_EQ(entry.cost_per_hour, 1.5f);
    }
    CModalResponder r;
    r.AnswerDialog([&r](CWnd* w) {
        auto* dlg = static_cast<CDialog*>(w);
        LeaveBox(w, IDC_BILLING_MONTHLYFEE);
        CString s;
        w->GetDlgItemText(IDC_BILLING_CHARGES, s);
        EXPECT_EQ(s, "20");
        // The billing day is a day of the month.
        for (const char* day : {"0", "32", "x"}) {
            w->SetDlgItemText(IDC_BILLING_DAY, day);
            w->SendMessage(WM_COMMAND, IDOK);
            EXPECT_FALSE(dlg->IsEnded()) << day;
        }
        // The dialog itself and one refusal for each of the three bad days.
        EXPECT_EQ(r.Asked().size(), 4u);
        w->SetDlgItemText(IDC_BILLING_COSTPERHOUR, "abc");
        LeaveBox(w, IDC_BILLING_COSTPERHOUR);
        EXPECT_EQ(r.Asked().back().text, "Please enter a number.");
        // The bad figure is replaced before OK, and 31 is the highest day accepted, next to the
        // refused 32.
        w->SetDlgItemText(IDC_BILLING_COSTPERHOUR, "2");
        w->SetDlgItemText(IDC_BILLING_DAY, "31");
        w->SetDlgItemText(IDC_BILLING_HOMEPAGE, "http://acme.example/");
        w->SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(dlg->IsEnded());
        return IDCANCEL;
    });
    for (int i = 0; i < 5; ++i)
        r.Answer(IDOK);
    CBillingInfoDlg dlg(nullptr, &entry);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(entry.cost_per_hour, 2.0f);
    EXPECT_EQ(entry.bill_cycl_day, 31);
    EXPECT_EQ(entry.homepage, "http://acme.example/");
}

TEST_F(ProviderDialogs, RemoveAsksAndWritesAtOnce)
{
    CModalResponder r;
    r.AnswerDialog([&r](CWnd* w) {
        Command(w, IDC_PROVIDERS_REMOVE);
        EXPECT_EQ(r.Asked().back().text, "Please select a provider to delete.");
        // The first Remove ran with no selection and only got a message; from here on there is a
        // line to delete.
        List(w)->SetCurSel(0);
        Command(w, IDC_PROVIDERS_REMOVE);  // No
        EXPECT_EQ(Lines(w).size(), 1u);
        Command(w, IDC_PROVIDERS_REMOVE);  // Yes
        EXPECT_TRUE(Lines(w).empty());
        // With the list empty there is nothing left to edit or delete, so both buttons go grey.
        EXPECT_FALSE(w->GetDlgItem(IDC_PROVIDERS_PROPERTIES)->IsWindowEnabled());
        EXPECT_FALSE(w->GetDlgItem(IDC_PROVIDERS_REMOVE)->IsWindowEnabled());
        return IDCANCEL;  // Escape: the removal is already in the file
    });
    r.Answer(IDOK);
    r.Answer(IDNO);
    r.Answer(IDYES);
    EXPECT_EQ(RunInternetProvidersDialog(nullptr), IDCANCEL);
    // Index 3 is the second confirmation: the dialog is 0, the request to select a provider 1, the
    // confirmation answered No 2 and the one answered Yes 3.
    EXPECT_EQ(r.Asked()[3].text, "Are you sure you want to delete this provider's information?");
    EXPECT_TRUE(SavedNames().empty());
}

TEST_F(ProviderDialogs, RenamingKeepsTheLineInPlace)
{
    {
        // The block ends this CAppData before the dialog opens, so the dialog works from the saved
        // file with two providers.
        CAppData data;
        data.AddProvider(
            new CProviderEntry("Beta", "", "", "", "", "", 0, 0, 0, 1, "", "", "", "", "", "", "", "", "", "", ""));
        data.Save();
    }
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        EXPECT_EQ(Lines(w), (std::vector<CString>{"Acme", "Beta"}));
        List(w)->SetCurSel(0);
        Command(w, IDC_PROVIDERS_PROPERTIES);
        // The new name takes the old line's place; adding it again at the end or sorting would
        // give "Beta" first.
        EXPECT_EQ(Lines(w), (std::vector<CString>{"Zeta", "Beta"}));
        Command(w, IDOK);
        return IDCANCEL;
    });
    r.AnswerDialog(NameAndOK("Zeta"));
    RunInternetProvidersDialog(nullptr);
    EXPECT_EQ(SavedNames(), (std::vector<CString>{"Zeta", "Beta"}));
}

TEST_F(ProviderDialogs, BrowseHandsTheEncodedAddressToTheMainWindow)
{
    CHandOffWnd main;
    // The area code holds a blank and an ampersand on purpose. Unencoded, the ampersand would end
    // the parameter early; encoded, "4 1&x" becomes "4%201%26x".
    WritePrivateProfileString("dialing", "areacode", "4 1&x", Base() + "velnaro.ini");
    for (BOOL disabled : {FALSE, TRUE}) {
        // Takes effect without registering again, because the settings sources point at this very
        // object.
        host.oem.m_bDisableBrowseProviders = disabled;
        CModalResponder r;
        r.AnswerDialog([disabled](CWnd* w) {
            EXPECT_EQ(w->GetDlgItem(IDC_PROVIDERS_BROWSE)->IsWindowEnabled(), !disabled);
            if (!disabled)
                Command(w, IDC_PROVIDERS_BROWSE);
            return IDCANCEL;
        });
        RunInternetProvidersDialog(nullptr);
    }
    ASSERT_TRUE(RunEventsUntil([&] { return !main.received.empty(); }));
    // Two passes ran but only the enabled button was pressed, so exactly one address may arrive.
    ASSERT_EQ(main.received.size(), 1u);
    EXPECT_EQ(main.received[0].first, "http://signup.example/isp?country=001&area_code=4%201%26x&autoconnect=false");
    EXPECT_EQ(main.received[0].second, 1);
}

// A provider list that cannot be written when the dialog closes is told,
// naming the file, instead of the new provider being lost without a word.
TEST_F(ProviderDialogs, AProviderListThatCannotBeSavedIsTold)
{
    const std::string path = Path("appdata.dat");
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        // "Beta" must be in the dialog's list before the file is swapped, so that the close has
        // something to write.
        Command(w, IDC_PROVIDERS_CREATE);
        // The file's name is taken by a folder once the list was read.
        EXPECT_TRUE(QFile::remove(QString::fromStdString(path)));
        EXPECT_TRUE(QDir().mkdir(QString::fromStdString(path)));
        Command(w, IDOK);
        return IDCANCEL;
    });
    r.AnswerDialog(NameAndOK("Beta"));
    r.Answer(IDOK);
    // A failed save does not turn the result into a cancel: the box is shown and the dialog still
    // ends with IDOK.
    EXPECT_EQ(RunInternetProvidersDialog(nullptr), IDOK);
    ASSERT_EQ(r.Asked().size(), 3u);
    EXPECT_EQ(r.Asked()[2].kind, ModalQuestion::MessageBox);
    EXPECT_EQ(r.Asked()[2].text, "The Internet providers could not be saved to " + path +
                                     ": the file keeps the providers it held before.");
}
