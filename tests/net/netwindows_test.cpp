// The dial and Connect dialogs in their real windows, offscreen, against the
// dial-up stand-in.
#include "net/connectwnd.h"
#include "net/dialwnd.h"
#include "net/rasmanager.h"
#include "nettest.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "support/pump.h"
#include "platform/ui/wnd_p.h"
#include "support/rasstandin.h"

#include <QTreeView>

#include <cstring>

using namespace nettest;

namespace {

// Records every progress text the dial logic shows, then shows it.
class CRecordingDialWnd : public CDialWnd {
public:
    using CDialWnd::CDialWnd;
    std::vector<CString> texts;
    void SetText(UINT nID, const CString& strText) override
    {
        if (nID == IDC_DIAL_STATUS)
            texts.push_back(strText);
        CDialWnd::SetText(nID, strText);
    }
};

class NetWindows : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        RegisterVelnaroResources();
        // Opens the real dial window in these tests, so that Dial in the Connect window leads to
        // it.
        m_dial.run = &RunDialWindow;
    }
    // Presses Connect in the dial window and waits for its end.
    static int PressConnect(CWnd* w)
    {
        auto* dlg = static_cast<CDialog*>(w);
        // Sends the command a click on Connect would send. Events are then pumped here, because
        // the call moves on only as they are handled.
        dlg->SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(RunEventsUntil([&] { return dlg->IsEnded(); }));
        // The dialog has already ended with its own code, so this value is not what DoModal gives
        // back: the cases below get 0, 680 or ERROR_DISCONNECTION.
        return IDCANCEL;
    }
};

CString Text(CWnd* dlg, int id)
{
    CString s;
    dlg->GetDlgItemText(id, s);
    return s;
}

// Dial, Disconnect, Properties, Delete, Create.
std::string Buttons(CWnd* dlg)
{
    std::string s;
    // Asks the real child windows, in the same order as the tests of the dialog logic: "00001" is
    // Create alone.
    for (UINT id :
         {IDC_CONNECT_DIAL, IDC_CONNECT_DISCONNECT, IDC_CONNECT_PROPERTIES, IDC_CONNECT_DELETE, IDC_CONNECT_CREATE})
        s += dlg->GetDlgItem(int(id))->IsWindowEnabled() ? '1' : '0';
    return s;
}

}  // namespace

TEST_F(NetWindows, TheDialWindowConnectsFailsMidwayOrIsDroppedWithoutACode)
{
    AddEntry("Acme", "555-0100");
    const struct {
        ModemOutcome outcome;
        int result;
        std::vector<CString> texts;
    } cases[] = {
        {ModemOutcome::Connect,
         0,
         {"Dialing...", "Modem Connected...", "Verifying username and password...",
          "Verifying username and password...", "Logging on to the Internet...", "Logging on to the Internet...",
          "Connected!"}},
        {ModemOutcome::NoDialTone, 680, {"Dialing..."}},
        // The line drops after the log-on with a status error of 0: no connection.
        {ModemOutcome::Dropped,
         int(ERROR_DISCONNECTION),
         {"Dialing...", "Modem Connected...", "Verifying username and password...",
          "Verifying username and password...", "Logging on to the Internet...", "Logging on to the Internet...",
          "Connection failed or interrupted!"}},
    };
    for (const auto& c : cases) {
        SetModemOutcome(c.outcome);
        CRasEntryRec entry("Acme", "", "");
        CRecordingDialWnd dlg(&entry, nullptr);
        CModalResponder r;
        // The answer runs while DoModal is showing the window, so it must be registered before
        // that call.
        r.AnswerDialog([](CWnd* w) {
            EXPECT_EQ(CString(w->GetWindowTextPtr()), "Connecting to Acme");
            EXPECT_EQ(Text(w, IDC_DIAL_PHONENUMBER), "0100");
            EXPECT_TRUE(w->GetDlgItem(IDOK)->IsWindowEnabled());
            return PressConnect(w);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.texts, c.texts);
        EXPECT_EQ(GetDialNotifyWindow(), nullptr);
        // Hangs up what is left of the call, so that the next case starts unconnected; after the
        // successful case the line is still up at this point.
        CRasManager().FindActiveConnection(TRUE);
        EXPECT_EQ(RasStandInConnectionCount(), 0u);
    }
}

TEST_F(NetWindows, TheDialWindowShowsAStoredPasswordAndCancelHangsUp)
{
    AddEntry("Acme", "555-0100");
    {
        CRasManager m;
        RASDIALPARAMS p{};
        p.dwSize = sizeof p;
        std::strcpy(p.szEntryName, "Acme");
        std::strcpy(p.szUserName, "jdoe");
        std::strcpy(p.szPassword, "pw");
        ASSERT_EQ(g_ras.RasSetEntryDialParams(m.GetPhonebookPath(), &p, FALSE), 0u);
    }
    // Holds the call in progress, so that both the disabled Connect button and the live connection
    // can be seen before Cancel.
    SetModemStepDelay(10000);
    CRasEntryRec entry("Acme", "", "");
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        EXPECT_EQ(w->IsDlgButtonChecked(IDC_DIAL_SAVEPASSWORD), 1u);
        EXPECT_EQ(Text(w, IDC_DIAL_PASSWORD), "pw");
        EXPECT_EQ(Text(w, IDC_DIAL_USERNAME), "jdoe");
        // A number typed by hand is the one dialed.
        w->SetDlgItemText(IDC_DIAL_PHONENUMBER, "555-7777");
        w->SendMessage(WM_COMMAND, IDOK);
        EXPECT_FALSE(w->GetDlgItem(IDOK)->IsWindowEnabled());
        EXPECT_EQ(RasStandInConnectionCount(), 1u);
        w->SendMessage(WM_COMMAND, IDCANCEL);
        // Cancel has ended the dialog with 2 by now. Returning IDOK, which is 1, shows that the
        // answer's own value is not used.
        return IDOK;
    });
    EXPECT_EQ(RunDialWindow(&entry, nullptr), 2u);
    EXPECT_EQ(RasStandInConnectionCount(), 0u);
}

TEST_F(NetWindows, TheConnectWindowsButtonsForNoOneIdleAndOneConnectedEntry)
{
    {
        CModalResponder r;
        r.AnswerDialog([](CWnd* w) {
            auto* dlg = static_cast<CConnectWnd*>(w);
            EXPECT_EQ(dlg->GetList().GetRowCount(), 0);
            EXPECT_EQ(Buttons(w), "00001");
            return IDCANCEL;
        });
        EXPECT_EQ(RunConnectWindow(nullptr), IDCANCEL);
    }
    AddEntry("Acme", "5551234");
    {
        CModalResponder r;
        r.AnswerDialog([](CWnd* w) {
            CColumnList& list = static_cast<CConnectWnd*>(w)->GetList();
            EXPECT_EQ(list.GetRowCount(), 1);
            EXPECT_EQ(list.GetRowText(0, 0), "Acme");
            EXPECT_EQ(list.GetRowText(0, 1), "5551234");
            EXPECT_EQ(list.GetRowText(0, 2), "");
            EXPECT_EQ(list.GetSelectedRow(), 0);
            EXPECT_EQ(Buttons(w), "10111");
            // The columns share the list's width 3 : 2 : the rest.
            const int width = list.GetClientWidth();
            // The division comes first and drops the remainder: a width of 352 gives 352 / 7 = 50,
            // so 150 and 100, and the third column takes the 102 left.
            EXPECT_EQ(list.GetColumnWidth(0), 3 * (width / 7));
            EXPECT_EQ(list.GetColumnWidth(1), 2 * (width / 7));
            return IDCANCEL;
        });
        RunConnectWindow(nullptr);
    }
    AddEntry("Beta", "5559876");
    ConnectEntry("Acme");
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        CColumnList& list = static_cast<CConnectWnd*>(w)->GetList();
        EXPECT_EQ(list.GetRowText(0, 2), "Connected");
        EXPECT_EQ(list.GetSelectedRow(), -1);
        EXPECT_EQ(Buttons(w), "01001");
        // The user picks a row: Dial stays off while a connection is up.
        auto* tree = qobject_cast<QTreeView*>(GetWidget(&list));
        // Goes through the Qt tree itself, so the change has to reach the dialog by way of the
        // list; the test calls no selection handler of its own.
        tree->setCurrentIndex(tree->model()->index(1, 0));
        EXPECT_EQ(list.GetSelectedRow(), 1);
        EXPECT_EQ(Buttons(w), "01111");
        // The low word is the control id and the high word the notification code, as a button
        // sends them to its parent.
        w->SendMessage(WM_COMMAND, MAKELONG(IDC_CONNECT_DISCONNECT, BN_CLICKED));
        // The rows are refreshed before SendMessage returns, so they can be read directly after
        // it.
        EXPECT_EQ(list.GetRowText(0, 2), "");
        EXPECT_EQ(RasStandInConnectionCount(), 0u);
        return IDCANCEL;
    });
    RunConnectWindow(nullptr);
}

TEST_F(NetWindows, DialFromTheConnectWindowRunsTheDialWindowAndClosesWhenConnected)
{
    AddEntry("Acme", "5551234");
    CModalResponder r;
    // Answers are used up in order: this one for the Connect window, the next for the dial window
    // that opens inside it. Both have to be queued before RunConnectWindow blocks.
    r.AnswerDialog([](CWnd* w) {
        // Comes back only after the nested dial window has closed.
        w->SendMessage(WM_COMMAND, MAKELONG(IDC_CONNECT_DIAL, BN_CLICKED));
        return IDCANCEL;  // not used: a connection ends the dialog with 0
    });
    r.AnswerDialog(&PressConnect);
    EXPECT_EQ(RunConnectWindow(nullptr), 0);
    ASSERT_EQ(r.Asked().size(), 2u);
    // Item 0 is the Connect window and item 1 the dial window opened from it.
    EXPECT_EQ(r.Asked()[1].id, UINT(IDD_DIAL));
    // The connection stays up after both windows are gone, so it is hung up by hand below.
    EXPECT_EQ(RasStandInConnectionCount(), 1u);
    CRasManager().FindActiveConnection(TRUE);
}
