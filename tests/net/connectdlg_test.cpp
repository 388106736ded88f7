#include "net/connectdlg.h"

#include "net/dialdlg.h"
#include "net/rasmanager.h"
#include "nettest.h"
#include "platform/ui/responder.h"
#include "support/keptaside.h"
#include "support/pump.h"
#include "support/moduleoverrides.h"
#include "support/rasstandin.h"

#include <cstring>
#include <map>

using namespace nettest;

namespace {

class TestConnectView : public IConnectView {
public:
    struct Row {
        CString name, phone, status;
        CRasEntryRec* entry;
    };
    std::vector<Row> rows;
    int selected = -1;
    // Holds an id only once EnableControl was called for it, so Buttons can tell a control never
    // set from one switched off.
    std::map<UINT, BOOL> enabled;
    std::vector<CString> warnings;
    int widths[3] = {};
    bool ended = false;
    int result = -1;

    HWND GetWindow() override { return nullptr; }
    void EnableControl(UINT id, BOOL b) override { enabled[id] = b; }
    // 350 is 7 times 50, so shares of 3, 2 and the rest come out as whole numbers: 150, 100 and
    // 100.
    int GetListClientWidth() override { return 350; }
    void SetColumnWidths(int a, int b, int c) override
    {
        widths[0] = a;
        widths[1] = b;
        widths[2] = c;
    }
    void ResetList() override
    {
        rows.clear();
        selected = -1;
    }
    int AddRow(const CString& n, const CString& p, const CString& s, CRasEntryRec* e) override
    {
        rows.push_back({n, p, s, e});
        return int(rows.size()) - 1;
    }
    int GetRowCount() override { return int(rows.size()); }
    int GetSelectedRow() override { return selected; }
    // An index outside the list clears the selection; with two rows, SelectRow(2) gives -1.
    void SelectRow(int n) override { selected = n >= 0 && n < int(rows.size()) ? n : -1; }
    // n must be a valid row: there is no range check, and -1 would turn into a huge index.
    CString GetRowStatus(int n) override { return rows[size_t(n)].status; }
    CRasEntryRec* GetRowData(int n) override { return rows[size_t(n)].entry; }
    void ShowWarning(const CString& s) override { warnings.push_back(s); }
    void EndDialog(int n) override
    {
        ended = true;
        result = n;
    }
    // Dial, Disconnect, Properties, Delete, Create
    std::string Buttons()
    {
        std::string s;
        // Yields one character per button in this order: 1 is on, 0 is off, - was never set.
        // "10111" is everything on but Disconnect.
        for (UINT id :
             {IDC_CONNECT_DIAL, IDC_CONNECT_DISCONNECT, IDC_CONNECT_PROPERTIES, IDC_CONNECT_DELETE, IDC_CONNECT_CREATE})
            s += enabled.count(id) ? (enabled[id] ? '1' : '0') : '-';
        return s;
    }
};

class ConnectDlg : public NetTest {};

TEST_F(ConnectDlg, EnableRulesForNoOneIdleAndOneConnectedEntry)
{
    {
        TestConnectView view;
        CConnectDlg dlg(&view);
        dlg.OnInitDialog();
        EXPECT_FALSE(view.ended);
        EXPECT_TRUE(view.rows.empty());
        EXPECT_EQ(view.Buttons(), "00001");  // only Create
        EXPECT_EQ(view.widths[0], 150);
        EXPECT_EQ(view.widths[1], 100);
        EXPECT_EQ(view.widths[2], 100);
        dlg.OnCancel();
    }
    AddEntry("Acme", "5551234");
    {
        TestConnectView view;
        CConnectDlg dlg(&view);
        dlg.OnInitDialog();
        ASSERT_EQ(view.rows.size(), 1u);
        EXPECT_EQ(view.rows[0].name, "Acme");
        EXPECT_EQ(view.rows[0].phone, "5551234");
        EXPECT_EQ(view.rows[0].status, "");
        // A lone entry is selected without the user's doing, so Dial, Properties and Delete are on
        // from the start.
        EXPECT_EQ(view.selected, 0);
        EXPECT_EQ(view.Buttons(), "10111");
        dlg.OnCancel();
    }
    AddEntry("Beta", "5559876");
    ConnectEntry("Acme");
    TestConnectView view;
    CConnectDlg dlg(&view);
    dlg.OnInitDialog();
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[0].status, "Connected");
    // With two entries in the book nothing is preselected, so the buttons that need a row are off
    // and only Disconnect and Create are on.
    EXPECT_EQ(view.selected, -1);
    EXPECT_EQ(view.Buttons(), "01001");
    EXPECT_NE(dlg.GetConnectedConnection(), 0u);
    // Whichever row is selected, Dial stays off while one is connected.
    for (int row : {1, 0}) {
        view.SelectRow(row);
        dlg.OnSelectionChange();
        EXPECT_EQ(view.Buttons(), "01111") << row;
    }
    dlg.OnDisconnect();
    EXPECT_EQ(RasStandInConnectionCount(), 0u);
    // Hanging up refreshes the list and leaves no row selected, so Dial is off although nothing is
    // connected any more.
    EXPECT_EQ(view.rows[0].status, "");
    EXPECT_EQ(view.Buttons(), "00001");
    dlg.OnCancel();
    EXPECT_TRUE(view.ended);
}

// The set-up wizard's sign-up call stays up after its entry is removed from
// the phone book: the dialog shows it and lets the user hang it up.
TEST_F(ConnectDlg, ACallWhoseEntryIsGoneIsShownAndCanBeHungUp)
{
    AddEntry("Acme", "5551234");
    AddEntry("Velnaro Setup", "5550000");
    ConnectEntry("Velnaro Setup");
    {
        // The entry is deleted through a manager of its own, gone before the dialog opens; the
        // call itself is left up.
        CRasManager m;
        m.DeleteEntry("Velnaro Setup");
    }
    CModalResponder responder;
    TestConnectView view;
    CConnectDlg dlg(&view);
    dlg.OnInitDialog();
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[0].name, "Acme");
    EXPECT_EQ(view.rows[0].status, "");
    EXPECT_EQ(view.rows[1].name, "Velnaro Setup");
    EXPECT_EQ(view.rows[1].status, "Connected");
    // A null entry marks a row that comes from a live call rather than from the phone book.
    EXPECT_EQ(view.rows[1].entry, nullptr);
    EXPECT_EQ(view.Buttons(), "01111");
    // Its row has nothing to edit or delete.
    view.SelectRow(1);
    dlg.OnSelectionChange();
    EXPECT_EQ(view.Buttons(), "01001");
    // Both must return quietly on the null entry: the row count stays 2 and, as checked below, no
    // warning or question appears.
    dlg.OnProperties();
    dlg.OnDeleteEntry();
    EXPECT_EQ(view.rows.size(), 2u);
    dlg.OnDisconnect();
    EXPECT_EQ(RasStandInConnectionCount(), 0u);
    // The call was all that kept the row, so it goes with the hang-up; Acme, now alone, is
    // selected and can be dialed.
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.Buttons(), "10111");
    EXPECT_TRUE(view.warnings.empty());
    EXPECT_TRUE(responder.Asked().empty());
    dlg.OnCancel();
}

// Without a modem Dial warns and does nothing more.
TEST_F(ConnectDlg, DialWithoutAModemOnlyWarns)
{
    AddEntry("Acme", "5551234");
    static int s_runs;
    s_runs = 0;
    m_dial.run = [](CRasEntryRec*, CWnd*) {
        ++s_runs;
        return DWORD(0);
    };
    SetModemInstalled(false);
    CModalResponder responder;
    TestConnectView view;
    CConnectDlg dlg(&view);
    dlg.OnInitDialog();
    dlg.OnDial();
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(view.warnings[0], "You are unable to connect to the Internet by dialing. Your modem may not be "
                                "plugged in, you do not have a modem installed, or there may be an unknown problem.");
    EXPECT_TRUE(responder.Asked().empty());
    EXPECT_EQ(s_runs, 0);
    EXPECT_FALSE(view.ended);
    dlg.OnCancel();
}

TEST_F(ConnectDlg, DeleteAsksNothingAndCreateAndPropertiesRebuildTheList)
{
    AddEntry("Acme", "5551234");
    AddEntry("Beta", "5559876");
    CModalResponder responder;
    TestConnectView view;
    CConnectDlg dlg(&view);
    dlg.OnInitDialog();
    view.SelectRow(0);
    dlg.OnDeleteEntry();
    EXPECT_TRUE(responder.Asked().empty());
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].name, "Beta");

    SetPhonebookEditorScript([](std::string& name, RASENTRY& e) {
        // The whole || test is the condition. Create comes in with an empty name or "My
        // Connection" and gets Gamma; Properties comes in with "Beta" and gets Beta Renamed.
        name = name.empty() || name == "My Connection" ? "Gamma" : "Beta Renamed";
        std::strcpy(e.szLocalPhoneNumber, "5550000");
        return true;
    });
    dlg.OnCreateEntry();
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[1].name, "Gamma");
    view.SelectRow(0);
    dlg.OnProperties();
    ASSERT_EQ(view.rows.size(), 2u);
    // Beta was row 0 before the renaming and is row 1 after the rebuild, behind Gamma. The
    // selection stays at index 0, so it now stands on Gamma and not on the edited entry.
    EXPECT_EQ(view.rows[1].name, "Beta Renamed");
    EXPECT_EQ(view.rows[1].phone, "5550000");
    EXPECT_EQ(view.selected, 0);
    dlg.OnCancel();
}

TEST_F(ConnectDlg, ASuccessfulDialClosesTheDialogAndAFailureIsShown)
{
    AddEntry("Acme", "5551234");
    static DWORD s_result;
    m_dial.run = [](CRasEntryRec*, CWnd*) { return s_result; };
    CModalResponder responder;
    {
        s_result = ERROR_LINE_BUSY;
        TestConnectView view;
        CConnectDlg dlg(&view);
        dlg.OnInitDialog();
        dlg.OnDial();
        EXPECT_FALSE(view.ended);
        ASSERT_EQ(responder.Asked().size(), 1u);
        EXPECT_EQ(responder.Asked()[0].text, "The line is busy.");
        s_result = 2;  // cancelled: nothing shown
        dlg.OnDial();
        EXPECT_EQ(responder.Asked().size(), 1u);
        s_result = 0;
        dlg.OnDial();
        EXPECT_TRUE(view.ended);
        EXPECT_EQ(view.result, 0);
    }
}

TEST_F(ConnectDlg, WithoutTheServiceItWarnsAndCloses)
{
    SetModuleInstalled("RNAPH32.DLL", false);
    TestConnectView view;
    CConnectDlg dlg(&view);
    dlg.OnInitDialog();
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(view.warnings[0], "You are missing the Remote Access components (RAS) that enable you to dial!");
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.result, 0);
    // With the module gone this entry point stays null, so nothing may dial through g_ras here.
    EXPECT_EQ(g_ras.RasDial, nullptr);
}

TEST_F(ConnectDlg, AnUnreadablePhonebookIsSetAsideAndCreateStillWorks)
{
    WriteBytes(Path("Velnaro.pbk"), "damaged\n");
    CModalResponder responder;
    TestConnectView view;
    CConnectDlg dlg(&view);
    dlg.OnInitDialog();
    // The service's own error was shown; the dialog then closes.
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(KeptAsideBytes(Path("Velnaro.pbk")), "damaged\n");
    EXPECT_FALSE(FileExists(Path("Velnaro.pbk")));
    // Opened again, the phone book is empty and Create works.
    TestConnectView again;
    CConnectDlg dlg2(&again);
    dlg2.OnInitDialog();
    EXPECT_FALSE(again.ended);
    EXPECT_EQ(again.Buttons(), "00001");
    dlg2.OnCancel();
}

}  // namespace
