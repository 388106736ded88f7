// The Telnet Hosts and Telnet Connection dialogs, run modally offscreen with
// scripted answers: creating, removing and re-sorting hosts, Close against
// Connect, and the empty address that keeps the settings dialog open.
#include "telnet/telnetdlgs.h"
#include "telnet/telnetdoc.h"

#include "core/colorpicker.h"
#include "core/samplestatic.h"

#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndtable.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "support/dialogclick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture for dialogs that run modally. An answer is queued in m_answers before the call or click
// that opens a dialog or box, because that call returns only once the modal loop has ended.
// Scripts may queue further answers while they run, and so drive a dialog opened from within
// another.
class TelnetDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        // Added out of alphabetical order on purpose, so a list that reads alpha to echo shows the
        // dialog sorted it. Each host gets the address name.example, a white background and port
        // 23, values the tests below look for.
        for (const char* name : {"delta", "alpha", "echo", "bravo", "charlie"})
            m_doc.AddConnection(new CTelnetConnection(name, (std::string(name) + ".example").c_str(), "", 0, 0, 0, 0, 0,
                                                      CTelnetConnection::DefaultFont(), 0xFFFFFF, 23));
    }

    // Runs the hosts dialog; the script sees it open and answers for it.
    int RunHosts(const std::function<int(CTelnetHostsDialog&)>& script)
    {
        // The dialog lives only for this call. A test that needs its members copies them out
        // inside the script, as they are gone when RunHosts returns.
        CTelnetHostsDialog dlg(&m_doc, nullptr);
        m_answers.AnswerDialog([&](CWnd*) { return script(dlg); });
        return int(dlg.DoModal());
    }

    // The first column's texts in the order shown, so one comparison checks both which hosts are
    // listed and how they are sorted.
    static std::vector<std::string> Names(CColumnList& list)
    {
        std::vector<std::string> names;
        for (int row = 0; row < list.GetRowCount(); ++row)
            names.push_back(list.GetRowText(row, 0).c_str());
        return names;
    }

    CModalResponder m_answers;
    CTelnetDoc m_doc;
};

TEST_F(TelnetDialogsTest, RemovingSelectsTheRowBeforeAndTheLastLeavesNoSelection)
{
    RunHosts([&](CTelnetHostsDialog& dlg) {
        CColumnList& list = dlg.GetList();
        EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta", "echo"}));
        EXPECT_EQ(list.GetSelectedRow(), 0);
        // The third of five: the second is selected; Yes to the question.
        list.SelectRow(2);
        // The question is answered before the click, since the click itself opens the box.
        // Removing row 2, charlie, should move the selection to row 1, bravo.
        m_answers.Answer(IDYES);
        ClickButton(&dlg, IDC_HOSTS_REMOVE);
        EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "bravo", "delta", "echo"}));
        EXPECT_EQ(list.GetSelectedRow(), 1);
        // No keeps the host.
        m_answers.Answer(IDNO);
        // Here bravo is still selected, so this click asks about it; with No the count stays at
        // the four left by the first removal.
        ClickButton(&dlg, IDC_HOSTS_REMOVE);
        EXPECT_EQ(list.GetRowCount(), 4);
        // The first row removed: the (new) first row is selected.
        list.SelectRow(0);
        m_answers.Answer(IDYES);
        ClickButton(&dlg, IDC_HOSTS_REMOVE);
        // There is no row before row 0, so the selection stays at 0, which is now bravo.
        EXPECT_EQ(list.GetSelectedRow(), 0);
        // Each pass needs its own Yes, one for every box. It also relies on a row staying selected
        // after each removal, as Remove does nothing without a selection.
        while (list.GetRowCount() > 0) {
            m_answers.Answer(IDYES);
            ClickButton(&dlg, IDC_HOSTS_REMOVE);
        }
        EXPECT_EQ(list.GetSelectedRow(), -1);
        // Connect and Remove do nothing without a selection.
        ClickButton(&dlg, IDC_HOSTS_REMOVE);
        ClickButton(&dlg, IDC_HOSTS_CONNECT);
        EXPECT_EQ(dlg.m_bConnect, 0);
        return IDOK;
    });
    // The removals must have reached the document, not only the rows of the list.
    EXPECT_EQ(m_doc.GetConnectionCount(), 0);
    const auto& asked = m_answers.Asked();
    ASSERT_GE(asked.size(), 2u);
    // Entry 0 is the hosts dialog itself, so the first question about a removal is entry 1.
    EXPECT_EQ(asked[1].text, "Are you sure you want to delete this connection?");
    EXPECT_EQ(asked[1].caption, "Telnet");
}

TEST_F(TelnetDialogsTest, ANewSortColumnKeepsTheSelectedHost)
{
    // Descriptions that order the hosts otherwise than their names.
    for (int i = 0; i < m_doc.GetConnectionCount(); ++i) {
        CTelnetConnection* host = m_doc.GetConnection(i);
        // Only the description changes; the other fields are handed back as they were. The first
        // host gets "z", the second "y" and so on down to "v" for the fifth.
        host->Set(host->GetName(), host->GetAddress(), std::string(1, char('z' - i)).c_str(), 0, 0, 0, 0, 0,
                  host->m_font, host->GetBackground(), host->GetPort());
    }
    RunHosts([&](CTelnetHostsDialog& dlg) {
        CColumnList& list = dlg.GetList();
        list.SelectRow(3);  // delta
        list.SortRows(1);
        // The test sends the sort notification itself after sorting the rows from code, so that
        // the dialog's own handler runs.
        dlg.SendMessage(WM_COMMAND, MAKELONG(IDC_HOSTS_LIST, CLN_SORTCHANGE), 0);
        // Checked first: had the order not changed, delta would still be in row 3 and the next
        // check would prove nothing.
        EXPECT_NE(Names(list), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta", "echo"}));
        EXPECT_EQ(std::string(list.GetRowText(list.GetSelectedRow(), 0).c_str()), "delta");
        return IDOK;
    });
}

TEST_F(TelnetDialogsTest, CloseChoosesWithoutConnectingAndConnectConnects)
{
    CTelnetConnection* chosen = nullptr;
    // Neither 0 nor 1, so a script that never ran cannot pass for either result.
    int connect = -1;
    RunHosts([&](CTelnetHostsDialog& dlg) {
        dlg.GetList().SelectRow(1);
        ClickButton(&dlg, IDOK);
        chosen = dlg.m_pChosen;
        connect = dlg.m_bConnect;
        return IDOK;
    });
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen->GetName().c_str()), "bravo");
    EXPECT_EQ(connect, 0);

    RunHosts([&](CTelnetHostsDialog& dlg) {
        dlg.GetList().SelectRow(2);
        ClickButton(&dlg, IDC_HOSTS_CONNECT);
        // The second run expects another host and the other flag, so values left from the first
        // run would fail the checks.
        chosen = dlg.m_pChosen;
        connect = dlg.m_bConnect;
        return IDCANCEL;
    });
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen->GetName().c_str()), "charlie");
    EXPECT_EQ(connect, 1);
}

TEST_F(TelnetDialogsTest, CreateNeedsAnAddressAndSelectsTheNewHost)
{
    RunHosts([&](CTelnetHostsDialog& dlg) {
        // The settings dialog: OK with the address empty says so and stays
        // open; Cancel then leaves the list as it was.
        bool stayedOpen = false;
        m_answers.AnswerDialog([&](CWnd* conn) {
            CString port;
            conn->GetDlgItem(IDC_CONN_PORT)->GetWindowText(port);
            EXPECT_EQ(std::string(port.c_str()), "23");
            ClickButton(conn, IDOK);
            // Read while the script still runs, because its return of IDCANCEL closes the dialog
            // in any case.
            stayedOpen = !static_cast<CDialog*>(conn)->IsEnded();
            return IDCANCEL;
        });
        ClickButton(&dlg, IDC_HOSTS_CREATE);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(dlg.GetList().GetRowCount(), 5);

        // With an address the host is added and selected.
        m_answers.AnswerDialog([&](CWnd* conn) {
            conn->SetDlgItemText(IDC_CONN_NAME, "foxtrot");
            conn->SetDlgItemText(IDC_CONN_ADDRESS, "foxtrot.example");
            conn->SetDlgItemText(IDC_CONN_PORT, "2323");
            ClickButton(conn, IDOK);
            return IDOK;
        });
        ClickButton(&dlg, IDC_HOSTS_CREATE);
        CColumnList& list = dlg.GetList();
        EXPECT_EQ(list.GetRowCount(), 6);
        EXPECT_EQ(std::string(list.GetRowText(list.GetSelectedRow(), 0).c_str()), "foxtrot");
        return IDOK;
    });
    const auto& asked = m_answers.Asked();
    // Searched by kind, since the dialogs opened along the way are recorded in the same list as
    // the message boxes.
    const auto box = std::find_if(asked.begin(), asked.end(),
                                  [](const ModalQuestion& q) { return q.kind == ModalQuestion::MessageBox; });
    ASSERT_NE(box, asked.end());
    EXPECT_EQ(box->text, "Host address is required for connecting.");
    EXPECT_EQ(box->caption, "Telnet");
    ASSERT_EQ(m_doc.GetConnectionCount(), 6);
    bool found = false;
    for (int i = 0; i < m_doc.GetConnectionCount(); ++i)
        if (m_doc.GetConnection(i)->GetAddress() == "foxtrot.example") {
            found = true;
            EXPECT_EQ(m_doc.GetConnection(i)->GetPort(), 2323);
        }
    // Without this, a host missing from the document would skip the port check unnoticed.
    EXPECT_TRUE(found);
}

// Properties shows the selected host's settings; Cancel leaves the host and
// the list as they were, OK stores the edited fields in the host, marks the
// list modified and keeps the host selected under its new name.
TEST_F(TelnetDialogsTest, PropertiesShowTheHostAndOKStoresTheEdits)
{
    // Cleared after the fixture has added its hosts, so the flag tells only of what the dialog
    // does.
    m_doc.SetModifiedFlag(FALSE);
    RunHosts([&](CTelnetHostsDialog& dlg) {
        dlg.GetList().SelectRow(1);
        m_answers.AnswerDialog([&](CWnd* conn) {
            CString name, address, port;
            conn->GetDlgItem(IDC_CONN_NAME)->GetWindowText(name);
            conn->GetDlgItem(IDC_CONN_ADDRESS)->GetWindowText(address);
            conn->GetDlgItem(IDC_CONN_PORT)->GetWindowText(port);
            EXPECT_EQ(std::string(name.c_str()), "bravo");
            EXPECT_EQ(std::string(address.c_str()), "bravo.example");
            EXPECT_EQ(std::string(port.c_str()), "23");
            // A changed name that is then cancelled shows that the edit is dropped, which an
            // untouched field could not.
            conn->SetDlgItemText(IDC_CONN_NAME, "zulu");
            return IDCANCEL;
        });
        ClickButton(&dlg, IDC_HOSTS_PROPERTIES);
        EXPECT_FALSE(m_doc.IsModified());
        EXPECT_EQ(Names(dlg.GetList()), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta", "echo"}));

        m_answers.AnswerDialog([&](CWnd* conn) {
            conn->SetDlgItemText(IDC_CONN_NAME, "zulu");
            conn->SetDlgItemText(IDC_CONN_PORT, "2323");
            ClickButton(conn, IDOK);
            return IDOK;
        });
        ClickButton(&dlg, IDC_HOSTS_PROPERTIES);
        CColumnList& list = dlg.GetList();
        // The new name sorts last, so the host moves from row 1 to row 4 and the selection has to
        // follow it.
        EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "charlie", "delta", "echo", "zulu"}));
        EXPECT_EQ(std::string(list.GetRowText(list.GetSelectedRow(), 0).c_str()), "zulu");
        return IDOK;
    });
    EXPECT_TRUE(m_doc.IsModified());
    // Still five: the edit changed the existing host and added none. The address was not edited,
    // so it identifies the host below.
    ASSERT_EQ(m_doc.GetConnectionCount(), 5);
    const CTelnetConnection* pHost = nullptr;
    for (int i = 0; i < m_doc.GetConnectionCount(); ++i)
        if (m_doc.GetConnection(i)->GetAddress() == "bravo.example")
            pHost = m_doc.GetConnection(i);
    ASSERT_NE(pHost, nullptr);
    EXPECT_EQ(std::string(pHost->GetName().c_str()), "zulu");
    EXPECT_EQ(pHost->GetPort(), 2323);
}

// Background Color opens the program's palette over the sample; the colour
// clicked becomes the host's background and the sample shows it.
TEST_F(TelnetDialogsTest, BackgroundColorOpensThePaletteAtTheSample)
{
    CTelnetConnectionDialog dlg(TRUE, nullptr);
    CRect sample;
    bool picker = false;
    m_answers.AnswerDialog([&](CWnd* conn) {
        auto* pSample = dynamic_cast<CSampleStatic*>(conn->GetDlgItem(IDC_CONN_SAMPLE));
        // An EXPECT with a null check after it, because the ASSERT macros return no value and
        // cannot be used in a lambda that returns int.
        EXPECT_NE(pSample, nullptr);
        if (pSample) {
            EXPECT_EQ(pSample->GetColor(), COLORREF(0xFFFFFF));
        }
        conn->GetDlgItem(IDC_CONN_SAMPLE)->GetWindowRect(&sample);
        // Queued from inside the outer script, just before the click that opens the palette.
        m_answers.AnswerDialog([&](CWnd* w) {
            picker = dynamic_cast<CColorPickerDlg*>(w) != nullptr;
            CRect rect;
            w->GetWindowRect(&rect);
            EXPECT_EQ(rect.TopLeft(), sample.TopLeft());
            w->GetDlgItem(IDC_COLOR_NAVY)->SendMessage(BM_CLICK);
            return IDOK;
        });
        ClickButton(conn, IDC_CONN_BACKGROUND);
        if (pSample) {
            // A COLORREF holds blue in its high byte, 0x00BBGGRR, so navy, red 0, green 0 and blue
            // 0x80, is 0x800000.
            EXPECT_EQ(pSample->GetColor(), COLORREF(0x800000));
        }
        // OK keeps the dialog open while the address is empty, so one is filled in to let it end
        // with IDOK.
        conn->SetDlgItemText(IDC_CONN_ADDRESS, "host.example");
        ClickButton(conn, IDOK);
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // If the palette never opened, its script and the checks in it would not have run; this
    // catches that.
    EXPECT_TRUE(picker);
    EXPECT_EQ(dlg.m_crBackground, COLORREF(0x800000));
}

}  // namespace
