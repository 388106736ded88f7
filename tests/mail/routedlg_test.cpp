// Route Mail to Folder offscreen, over a real store and a real address book
// file, answered by the scripted responder.
#include "storefixture.h"

#include "addrbookentries.h"
#include "core/usersession.h"
#include "core/velnaroapp.h"
#include "core/windowplacements.h"
#include "mail/routedlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wnd_p.h"
#include "resources/controls.h"
#include "support/dialogclick.h"
#include "support/pump.h"

#include <QImage>
#include <QWidget>

namespace {

// The shared address book, read from its file each time it is made.
class CFileBookServices : public IMailServices {
public:
    // Each call hands out a new book loaded from m_strPath, so entries saved to that file earlier
    // are in the next one made. The book is returned as a raw pointer that nothing here keeps or
    // deletes.
    CAddrBookBase* CreateAddressBook() override
    {
        auto* pBook = new CDMAddrBook;
        pBook->Load(m_strPath, "");
        return pBook;
    }
    // Must be set before a book is asked for; the fixture does so before it registers the
    // services.
    CString m_strPath;
};

// Asks for a folder "Projects" under the folder named in m_strParent.
class CFolderAskingWindow : public CRecordingMailWindow {
public:
    // Answers as a user would who names the folder and presses OK. The parent is looked up by name
    // in pStore, which must be set beforehand; if no folder is called Friends, pParentFolder keeps
    // what the caller passed in.
    BOOL AskNewFolder(CWnd*, CDMFolderEntry*& pParentFolder, CString& strName) override
    {
        ++asked;
        for (int i = 0; i < pStore->GetFolderCount(); ++i)
            if (pStore->GetFolderAt(i)->m_strName == "Friends")
                pParentFolder = pStore->GetFolderAt(i);
        strName = "Projects";
        return TRUE;
    }
    int asked = 0;
};

// Sends what a control sends its parent: the ID in the low word, the notification code in the high
// word and the control's window in lParam. SendMessage returns only when the dialog has handled
// it, so the effects can be checked on the next line.
void Notify(CWnd* pDlg, UINT nID, UINT nCode)
{
    CWnd* pCtl = pDlg->GetDlgItem(int(nID));
    pDlg->SendMessage(WM_COMMAND, MAKELONG(WORD(nID), WORD(nCode)),
                      reinterpret_cast<LPARAM>(pCtl ? pCtl->m_hWnd : nullptr));
}

// Copies the name, address and folder columns as they are now. The copy does not follow the list,
// so call it again after each change.
std::vector<std::vector<std::string>> Rows(CColumnList& list)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < list.GetRowCount(); ++r)
        rows.push_back({list.GetRowText(r, 0).str(), list.GetRowText(r, 1).str(), list.GetRowText(r, 2).str()});
    return rows;
}

// Finds the first row whose name matches once its leading blanks are trimmed, or -1. Callers use
// the result as an index without checking it, so the name must be in the list.
int RowOf(CColumnList& list, const char* pszText)
{
    for (int r = 0; r < list.GetRowCount(); ++r) {
        CString s = list.GetRowText(r, 0);
        s.TrimLeft();
        if (s == pszText)
            return r;
    }
    return -1;
}

// The tree's text is compared whole, with no trimming; a folder's depth comes from GetRowLevel
// instead.
int RowOf(CFolderTree& tree, const char* pszText)
{
    for (int r = 0; r < tree.GetRowCount(); ++r)
        if (tree.GetRowText(r) == pszText)
            return r;
    return -1;
}

// The row's text indented four blanks a level.
std::string Indented(CFolderTree& tree, int nRow)
{
    return std::string(size_t(tree.GetRowLevel(nRow)) * 4, ' ') + tree.GetRowText(nRow).str();
}

// Each test starts from four persons and one group in the book, the folders Friends and Work, and
// a single rule that sends Bob's mail to Work. The expected row numbers and rule counts below
// depend on this.
class RouteDialog : public StoreFixture {
protected:
    void SetUp() override
    {
        // Comes first because m_dir and m_store, used below, are set up by the base fixture.
        StoreFixture::SetUp();
        m_services.m_strPath = (m_dir.path() + "/user/addrbook.dat").c_str();
        CDMAddrBook book;
        book.SetPath(m_services.m_strPath);
        // The entries are out of alphabetical order and some addresses have capitals, so the
        // sorting and lower-casing of the dialog's rows can be seen.
        book.AddEntry(Person("Zed", "Zed@X.org"));
        book.AddEntry(Person("", "Bob@Example.org", "Bob", "Smith"));
        book.AddEntry(Group("Team", {0, 1}));
        book.AddEntry(Person("", "", "Carl", "Nomail"));
        book.AddEntry(Person("Ann", "ann@example.com", "Ann", "Lee"));
        ASSERT_TRUE(book.Save());
        RegisterMailServices(&m_services);
        m_pFriends = m_store.AddFolder("Friends", 0);
        m_pWork = m_store.AddFolder("Work", 0);
        m_store.AddRoute(new CFolderRoute(m_pWork->m_nFolderId, "Work", "bob@example.org"));
        m_asking.pStore = &m_store;
    }
    void TearDown() override
    {
        // m_services is a member of this fixture, so its pointer must not stay registered once the
        // fixture is gone.
        RegisterMailServices(nullptr);
        StoreFixture::TearDown();
    }
    // Replaces the whole selection: SelectRow(-1) clears it, then the rows are added one by one.
    // The single notification comes last, so the dialog sets its buttons by the complete
    // selection.
    void Select(CRouteAddressesDlg* pDlg, const std::vector<const char*>& names)
    {
        CColumnList& list = pDlg->GetAddressList();
        list.SelectRow(-1);
        for (const char* pszName : names)
            list.SetRowSelected(RowOf(list, pszName), TRUE);
        Notify(pDlg, IDC_RA_ADDRESSES, LBN_SELCHANGE);
    }
    void SelectFolder(CRouteAddressesDlg* pDlg, const char* pszName)
    {
        pDlg->GetFolderTree().ClickRow(RowOf(pDlg->GetFolderTree(), pszName));
    }
    // The control must exist on the dialog, since the result of GetDlgItem is used unchecked.
    static BOOL Enabled(CWnd* pDlg, UINT nID) { return pDlg->GetDlgItem(int(nID))->IsWindowEnabled(); }

    CFileBookServices m_services;
    CFolderAskingWindow m_asking;
    CDMFolderEntry* m_pFriends = nullptr;
    CDMFolderEntry* m_pWork = nullptr;
};

TEST_F(RouteDialog, RowsButtonsRoutingAndOk)
{
    CRouteAddressesDlg dlg(&m_store, nullptr);
    dlg.SetMailWindow(&m_asking);
    int nWidth = 0;
    // The answer is queued first and runs inside DoModal below, while the dialog is open. Its
    // steps build on one another: rows, folder and rules carry over from one block to the next.
    m_responder.AnswerDialog([&](CWnd* w) {
        auto* d = static_cast<CRouteAddressesDlg*>(w);
        CColumnList& list = d->GetAddressList();
        // Individuals only, by nickname else full name, addresses in lower case.
        EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{{"Ann", "ann@example.com", ""},
                                                                     {"Bob Smith", "bob@example.org", "Work"},
                                                                     {"Carl Nomail", "", ""},
                                                                     {"Zed", "zed@x.org", ""}}));
        // A sixth of the width twice for the name, three times for the address.
        EXPECT_GT(list.GetColumnWidth(0), 100);
        // With a list 600 wide the columns are 200 and 300, and both products are 600. Exact
        // equality also needs the sixth to be rounded before it is multiplied: 605 gives 100,
        // hence 200 and 300, whereas a third and a half would give 201 and 302.
        EXPECT_EQ(list.GetColumnWidth(1) * 2, list.GetColumnWidth(0) * 3);
        CFolderTree& tree = d->GetFolderTree();
        std::vector<std::string> folders;
        for (int r = 0; r < tree.GetRowCount(); ++r)
            folders.push_back(Indented(tree, r));
        EXPECT_EQ(folders, (std::vector<std::string>{"joe@example.com", "    Deleted", "    Friends", "    Inbox",
                                                     "    Outbox", "    Sent", "    Work"}));
        EXPECT_FALSE(Enabled(d, IDC_RA_ROUTE));
        EXPECT_FALSE(Enabled(d, IDC_RA_REMOVE));

        // The enabling rule.
        Select(d, {"Bob Smith"});
        EXPECT_TRUE(Enabled(d, IDC_RA_REMOVE));
        EXPECT_FALSE(Enabled(d, IDC_RA_ROUTE));
        // A selected row and a selected folder are not enough: Inbox is not accepted as a target.
        SelectFolder(d, "Inbox");
        EXPECT_FALSE(Enabled(d, IDC_RA_ROUTE));
        SelectFolder(d, "Friends");
        EXPECT_TRUE(Enabled(d, IDC_RA_ROUTE));
        // Ann has no rule yet, so there is nothing to remove, while Friends is still selected in
        // the tree and keeps routing possible.
        Select(d, {"Ann"});
        EXPECT_FALSE(Enabled(d, IDC_RA_REMOVE));
        EXPECT_TRUE(Enabled(d, IDC_RA_ROUTE));

        // Route to Folder: a new rule, a changed rule, and no rule for an
        // entry without an address.
        Select(d, {"Ann", "Carl Nomail", "Bob Smith"});
        d->SendMessage(WM_COMMAND, IDC_RA_ROUTE);
        EXPECT_EQ(Rows(list)[0][2], "Friends");
        EXPECT_EQ(Rows(list)[1][2], "Friends");
        EXPECT_EQ(Rows(list)[2][2], "");
        // Bob's rule is changed rather than doubled, Ann gets a new one and Carl none: 1 + 0 + 1 +
        // 0 = 2.
        EXPECT_EQ(m_store.GetRouteCount(), 2);
        EXPECT_EQ(m_store.FindRoute("bob@example.org")->m_nFolderId, m_pFriends->m_nFolderId);
        EXPECT_TRUE(Enabled(d, IDC_RA_REMOVE));
        EXPECT_TRUE(list.IsRowSelected(0) && list.IsRowSelected(1) && list.IsRowSelected(2));

        // Remove Routing on Bob.
        Select(d, {"Bob Smith"});
        d->SendMessage(WM_COMMAND, IDC_RA_REMOVE);
        EXPECT_EQ(Rows(list)[1][2], "");
        EXPECT_EQ(m_store.FindRoute("bob@example.org"), nullptr);
        EXPECT_FALSE(Enabled(d, IDC_RA_REMOVE));

        // Add Folder goes through the mail window's 0x3400 and shows the folder.
        d->SendMessage(WM_COMMAND, IDC_RA_ADD_FOLDER);
        EXPECT_EQ(m_asking.created, std::vector<std::string>({"Projects"}));
        const int nProjects = RowOf(tree, "Projects");
        // AskNewFolder chose Friends as the parent, so the new row follows it directly, at level
        // 2, which is eight blanks.
        EXPECT_EQ(nProjects, RowOf(tree, "Friends") + 1);
        EXPECT_EQ(Indented(tree, nProjects), "        Projects");
        EXPECT_EQ(tree.GetSelectedRow(), nProjects);

        // The name column opened wider than 100, so finding 77 later shows that the width was
        // stored and not worked out afresh.
        list.SetColumnWidth(0, 77);
        nWidth = list.GetColumnWidth(1);
        // This command ends the dialog, so DoModal gives IDOK although the responder returns
        // IDCANCEL afterwards.
        d->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(m_responder.Unanswered(), 0);

    // OK wrote the store and the column placements.
    CDMFolder loaded;
    // A second store reads the same mailbox directory, so the checks see what was written to disk
    // and not what m_store holds in memory.
    loaded.SetMailboxDirectory(m_mailbox.c_str());
    ASSERT_EQ(loaded.Load(FALSE), 1);
    ASSERT_EQ(loaded.GetRouteCount(), 1);
    EXPECT_EQ(loaded.GetRouteAt(0)->m_strAddress, CString("ann@example.com"));
    EXPECT_EQ(loaded.GetRouteAt(0)->m_strFolderName, CString("Friends"));
    // The seven tree rows seen at the start, the mailbox's own among them, plus Projects.
    EXPECT_EQ(loaded.GetFolderCount(), 8);
    // The starting values differ from the expected ones, so a restore that finds nothing fails the
    // checks.
    std::vector<LONG> widths(3, 0);
    int nSorted = -1;
    UserSession().GetPlacements().RestoreTreeColumns(CRouteAddressesDlg::kColumnsName, widths, nSorted);
    EXPECT_EQ(widths[0], 77);
    EXPECT_EQ(widths[1], nWidth);
    EXPECT_EQ(nSorted, 0);

    // The next dialog opens with those widths.
    CRouteAddressesDlg again(&m_store, nullptr);
    m_responder.AnswerDialog([&](CWnd* w) {
        EXPECT_EQ(static_cast<CRouteAddressesDlg*>(w)->GetAddressList().GetColumnWidth(0), 77);
        return IDCANCEL;
    });
    again.DoModal();
}

// A row shows where its address's mail goes, and its buttons act on the
// address's own rule: a rule of its domain, which other senders share,
// stays the domain's when one person is routed elsewhere or unrouted.
TEST_F(RouteDialog, ARowActsOnTheRuleOfItsOwnAddress)
{
    m_store.AddRoute(new CFolderRoute(m_pWork->m_nFolderId, "Work", "example.com"));
    // Index 0 is the fixture's rule for Bob.
    CFolderRoute* pDomain = m_store.GetRouteAt(1);
    // Files a header holding nothing but a From field through the store itself, so the rules are
    // tested apart from what the list displays.
    const auto filed = [this](const char* pszFrom) {
        CMsgHeader header;
        header.AddField("From", pszFrom);
        return m_store.RouteMessage(header)->m_strName.str();
    };
    CRouteAddressesDlg dlg(&m_store, nullptr);
    std::vector<std::string> annAfter;
    m_responder.AnswerDialog([&](CWnd* w) {
        auto* d = static_cast<CRouteAddressesDlg*>(w);
        CColumnList& list = d->GetAddressList();
        // Looks the row up and reads it anew at each call, since routing changes its text.
        const auto annFolder = [&] { return Rows(list)[size_t(RowOf(list, "Ann"))][2]; };
        annAfter.push_back(annFolder());
        Select(d, {"Ann"});
        EXPECT_FALSE(Enabled(d, IDC_RA_REMOVE));  // only the domain's rule covers her
        SelectFolder(d, "Friends");
        ClickButton(d, IDC_RA_ROUTE);
        annAfter.push_back(annFolder());
        EXPECT_TRUE(Enabled(d, IDC_RA_REMOVE));
        // Her own address wins over the domain's rule, which still takes Carol's mail to Work.
        EXPECT_EQ(filed("Ann <ann@example.com>"), "Friends");
        EXPECT_EQ(filed("carol@example.com"), "Work");
        ClickButton(d, IDC_RA_REMOVE);
        annAfter.push_back(annFolder());
        EXPECT_FALSE(Enabled(d, IDC_RA_REMOVE));
        return IDCANCEL;
    });
    dlg.DoModal();
    EXPECT_EQ(annAfter, (std::vector<std::string>{"Work", "Friends", "Work"}));
    // Checked before pDomain is used: the pointer would dangle if the store had dropped the rule.
    ASSERT_TRUE(m_store.HoldsRoute(pDomain));
    EXPECT_EQ(pDomain->m_strAddress, CString("example.com"));
    EXPECT_EQ(pDomain->m_nFolderId, m_pWork->m_nFolderId);
    // Bob's and the domain's; Ann's own rule was added and removed again: 2 + 1 - 1.
    EXPECT_EQ(m_store.GetRouteCount(), 2);
    EXPECT_EQ(filed("ann@example.com"), "Work");
}

TEST_F(RouteDialog, AddAddressOpensTheAddressBookAndListsItsNewEntry)
{
    CRouteAddressesDlg dlg(&m_store, nullptr);
    m_responder.AnswerDialog([&](CWnd* w) {
        auto* d = static_cast<CRouteAddressesDlg*>(w);
        // Queued from inside the first answer, before the command that opens the second dialog.
        // That dialog runs and closes within SendMessage, so the list can be read right after it.
        m_responder.AnswerDialog([&](CWnd*) {
            // The user makes an entry in the book and saves it.
            CDMAddrBook* pBook = AcquireAddressBook();
            pBook->AddEntry(Person("Dora", "DORA@example.net"));
            pBook->Save();
            theApp.ReleaseAddressBook(pBook);
            return IDOK;
        });
        d->SendMessage(WM_COMMAND, IDC_RA_ADD_ADDRESS);
        // The four persons and Dora; the group is not listed.
        EXPECT_EQ(Rows(d->GetAddressList()).size(), 5u);
        EXPECT_EQ(Rows(d->GetAddressList())[3], (std::vector<std::string>{"Dora", "dora@example.net", ""}));
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The routing dialog is question 0 and the address book question 1.
    ASSERT_EQ(m_responder.Asked().size(), 2u);
    EXPECT_EQ(m_responder.Asked()[1].kind, ModalQuestion::Dialog);
    EXPECT_EQ(m_responder.Asked()[1].text, "Address Book");
}

// With VELNARO_SCREENSHOT_DIR set (under a real X display), the dialog is
// saved there as route-mail-to-folder.png with a few routed addresses.
TEST_F(RouteDialog, Screenshot)
{
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    CDMFolderEntry* pFamily = m_store.AddFolder("Family", 0);
    m_store.AddFolder("Projects", m_pWork->m_nFolderId);
    m_store.AddRoute(new CFolderRoute(m_pFriends->m_nFolderId, "Friends", "zed@x.org"));
    m_store.AddRoute(new CFolderRoute(pFamily->m_nFolderId, "Family", "ann@example.com"));
    CRouteAddressesDlg dlg(&m_store, nullptr);
    m_responder.AnswerDialog([&](CWnd* w) {
        auto* d = static_cast<CRouteAddressesDlg*>(w);
        Select(d, {"Ann", "Carl Nomail"});
        SelectFolder(d, "Family");
        // Lets pending layout and paint events run before the picture is taken.
        RunEventsFor(300);
        EXPECT_TRUE(GetWidget(d)->grab().toImage().save(QString(shots) + "/route-mail-to-folder.png"));
        return IDCANCEL;
    });
    dlg.DoModal();
}

}  // namespace
