// The News Wizard walked offscreen with scripted answers, and the small
// source dialogs: Web News Properties over a real history, Mailing List
// Properties over a folder store, Post Article's server choice.
#include "news/newswizard.h"
#include "news/postarticledlg.h"
#include "news/sourcepropsdlgs.h"

#include "browser/history.h"
#include "core/newsserversdata.h"
#include "mail/folderstore.h"
#include "core/velnaroapp.h"
#include "news/newssource.h"
#include "platform/draw/dc.h"
#include "platform/draw/dc_p.h"
#include "platform/ui/afxres.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "resources/bitmaps.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/dialogclick.h"
#include "support/freshhome.h"
#include "support/openedaddresses.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

// A radio button chosen as the user chooses it: checked, then clicked.
void Choose(CWnd* pPage, std::initializer_list<UINT> group, UINT nID)
{
    // Exactly one button of the group ends up checked, because n == nID holds for the chosen id
    // alone; nID therefore has to be in the group. The checks are set before the click, so a
    // handler that reads the buttons during the click already finds the new choice.
    for (UINT n : group)
        static_cast<CButton*>(pPage->GetDlgItem(int(n)))->SetCheck(n == nID);
    ClickButton(pPage, nID);
}

// Shared setup for the tests below: a home of its own, recorders for opened addresses and modal
// answers, and the slot that the wizard fills. A modal call does not return until its dialog
// closes, so each test queues its answer first and then runs the dialog; the queued function plays
// the user while the dialog is up.
class NewsWizardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }
    void SetUp() override
    {
        // Standard address 2 belongs to the application object and outlives the test, so the old
        // value is kept here and put back in TearDown. The catalog test expects exactly the
        // address set below to be opened.
        m_strSavedCatalog = g_pApp->GetStandardUrl(2);
        g_pApp->SetStandardUrl(2, "http://catalog.example/groups");
    }
    void TearDown() override
    {
        g_pApp->SetStandardUrl(2, m_strSavedCatalog);
        // The fixture owns whatever source the wizard left in the slot. A test that ends with an
        // empty slot is fine too, since deleting null does nothing.
        delete m_pSlot;
    }
    void Servers(std::initializer_list<const char*> names)
    {
        // The list is built from nothing and saved, so Servers({}) stores an empty one. It has to
        // run before the wizard starts.
        CNewsServersData data;
        for (const char* p : names)
            data.m_servers.Add(p);
        // ASSERT_TRUE leaves this helper alone: a failed save marks the test as failed, but the
        // calling test carries on.
        ASSERT_TRUE(data.Save());
    }
    static CPropertySheet* Sheet(CWnd* p) { return dynamic_cast<CPropertySheet*>(p); }
    // Pages are told apart by their dialog template id, which saves a cast to each page class.
    static UINT PageId(CPropertySheet* p) { return p->GetActivePage()->m_nIDTemplate; }

    CFreshHome m_home;
    COpenedAddresses m_host;
    CString m_strSavedCatalog;
    CModalResponder m_answers;
    // Passed to RunNewsSourceWizard, which puts the chosen source here. The tests also look at it
    // while the wizard is still open, to see which kind the current page works on.
    CNewsSource* m_pSlot = nullptr;
};

// The array behind a namespace-scope initializer_list lives as long as the list itself, so these
// can be handed to Choose at any time.
const std::initializer_list<UINT> kKinds = {IDC_WIZ_NEWSGROUP, IDC_WIZ_WEBPAGE, IDC_WIZ_MAILLIST};
const std::initializer_list<UINT> kGroupChoices = {IDC_WIZ_SPECIFIC_GROUP, IDC_WIZ_CATALOG};

}  // namespace

TEST_F(NewsWizardTest, BackAndAnotherKindReplacesTheSlotsSourceAndAGroupIsFinished)
{
    Servers({"news.example", "alt.example"});
    // This function returns IDCANCEL, yet the run is expected to give 12325. Finish has already
    // ended the sheet by then, and the returned value does not replace that result.
    m_answers.AnswerDialog([&](CWnd* p) {
        CPropertySheet* pSheet = Sheet(p);
        EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_SELECT);
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_NEXT));
        Choose(pSheet->GetActivePage(), kKinds, IDC_WIZ_WEBPAGE);
        pSheet->PressButton(PSBTN_NEXT);
        EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_URL);
        EXPECT_TRUE(DYNAMIC_DOWNCAST(CURLNewsSource, m_pSlot));
        // The address is still empty on arrival, so Finish is shown but disabled.
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_DISABLEDFINISH));
        const CNewsSource* pWeb = m_pSlot;
        pSheet->PressButton(PSBTN_BACK);
        EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_SELECT);
        Choose(pSheet->GetActivePage(), kKinds, IDC_WIZ_NEWSGROUP);
        pSheet->PressButton(PSBTN_NEXT);
        EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_GROUP_CHOICE);
        EXPECT_TRUE(DYNAMIC_DOWNCAST(CNNTPNewsSource, m_pSlot));
        EXPECT_NE(static_cast<const CNewsSource*>(m_pSlot), pWeb);
        // Next without a choice leads to the server page, so a specific group is the default here
        // rather than the catalog.
        pSheet->PressButton(PSBTN_NEXT);
        EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_SERVER);
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_NEXT));
        pSheet->PressButton(PSBTN_NEXT);
        EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_GROUP_ENTER);
        // No server was picked on the page before. An alphabetical list would have put alt.example
        // first, so news.example shows that the saved order is kept.
        EXPECT_EQ(std::string(m_pSlot->GetLocation()), "news.example") << "the first in list order";
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_DISABLEDFINISH));
        CPropertyPage* pPage = pSheet->GetActivePage();
        // Setting the text is enough to enable Finish; the field does not have to lose the focus
        // first.
        pPage->SetDlgItemText(IDC_WIZ_GROUP, "alt.test");
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_FINISH));
        pSheet->PressButton(PSBTN_FINISH);
        return IDCANCEL;
    });
    EXPECT_EQ(RunNewsSourceWizard(nullptr, m_pSlot), 12325);
    auto* pGroup = DYNAMIC_DOWNCAST(CNNTPNewsSource, m_pSlot);
    // Fatal on purpose, because the lines below go through the pointer, which is null when the
    // slot holds another kind of source.
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(std::string(pGroup->m_strGroup.c_str()), "alt.test");
    EXPECT_EQ(std::string(pGroup->GetName()), "alt.test") << "no display name: the group's";
}

TEST_F(NewsWizardTest, WithoutAServerOnlyBackUntilChangeAddsOne)
{
    Servers({});
    m_answers.AnswerDialog([&](CWnd* p) {
        CPropertySheet* pSheet = Sheet(p);
        // Two presses with the defaults untouched: from the select page to the group choice, then
        // to the server page.
        pSheet->PressButton(PSBTN_NEXT);
        pSheet->PressButton(PSBTN_NEXT);
        EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_SERVER);
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK));
        // Pressing a button the page does not offer has no effect, so the page stays the same.
        pSheet->PressButton(PSBTN_NEXT);
        EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_SERVER) << "Next is not offered";
        // Change: the News Servers dialog gets a server.
        m_answers.AnswerDialog([&](CWnd* pServers) {
            // Answers nest as the dialogs do: the one for the input box is queued inside the
            // servers dialog's answer, before the Add click that opens the box. The wizard's own
            // code goes on once both have closed.
            m_answers.AnswerDialog([](CWnd* pInput) {
                pInput->SetDlgItemText(IDC_INPUT_TEXT, "news.example");
                ClickButton(pInput, IDOK);
                return IDOK;
            });
            ClickButton(pServers, IDC_NEWS_SERVER_ADD);
            ClickButton(pServers, IDOK);
            return IDOK;
        });
        ClickButton(pSheet->GetActivePage(), IDC_WIZ_CHANGE_SERVERS);
        // The page refreshes its buttons when the servers dialog closes, without being left and
        // entered again. The one new server is also selected, so Next works at once.
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_NEXT));
        auto* pCombo = static_cast<CComboBox*>(pSheet->GetActivePage()->GetDlgItem(IDC_WIZ_SERVER));
        EXPECT_EQ(pCombo->GetCount(), 1);
        EXPECT_EQ(pCombo->GetCurSel(), 0);
        pSheet->PressButton(PSBTN_NEXT);
        EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_GROUP_ENTER);
        // The slot's source has its server by the time the group page is shown.
        EXPECT_EQ(std::string(m_pSlot->GetLocation()), "news.example");
        return IDCANCEL;
    });
    EXPECT_EQ(RunNewsSourceWizard(nullptr, m_pSlot), IDCANCEL);
}

TEST_F(NewsWizardTest, TheCatalogOpensTheBrowserAddsNothingAndAnswers2)
{
    m_answers.AnswerDialog([&](CWnd* p) {
        CPropertySheet* pSheet = Sheet(p);
        pSheet->PressButton(PSBTN_NEXT);
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_NEXT));
        // The catalog choice makes this the last page, so Next turns into Finish; no server list
        // is needed on this path.
        Choose(pSheet->GetActivePage(), kGroupChoices, IDC_WIZ_CATALOG);
        EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_FINISH));
        pSheet->PressButton(PSBTN_FINISH);
        return IDCANCEL;
    });
    // The answer 2 sets this ending apart from 12325 for a finished source and IDCANCEL for a
    // wizard that was left.
    EXPECT_EQ(RunNewsSourceWizard(nullptr, m_pSlot), 2);
    // Next on the select page had already put a source into the slot, so the catalog ending has to
    // clear it again.
    EXPECT_EQ(m_pSlot, nullptr);
    EXPECT_EQ(m_host.opened, (std::vector<CString>{"http://catalog.example/groups"}));
}

TEST_F(NewsWizardTest, AWebPageFromTheHistoryTakesItsTitle)
{
    // The history is pointed at a file in the test's own home before GetHistory is called, so the
    // entries added below go there.
    ReplaceHistory(CString((m_home / "History.cbh").c_str()));
    CURLHistory* pHistory = GetHistory();
    ASSERT_NE(pHistory, nullptr);
    // One entry has no title and the other has one; both must appear in the name list, hence the
    // count of 2 below.
    for (const auto& [pszAddress, pszTitle] :
         {std::pair{"http://one.example/", ""}, std::pair{"http://two.example/", "Second page"}}) {
        auto* pInfo = new CURLInfo;
        pInfo->m_strAddress = pszAddress;
        pInfo->m_strTitle = pszTitle;
        pHistory->Add(pInfo);
    }
    m_answers.AnswerDialog([&](CWnd* p) {
        CPropertySheet* pSheet = Sheet(p);
        Choose(pSheet->GetActivePage(), kKinds, IDC_WIZ_WEBPAGE);
        pSheet->PressButton(PSBTN_NEXT);
        CPropertyPage* pPage = pSheet->GetActivePage();
        auto* pNames = static_cast<CComboBox*>(pPage->GetDlgItem(IDC_WIZ_URL_NAME));
        EXPECT_EQ(pNames->GetCount(), 2);
        // SetCurSel sends no notification, so CBN_SELCHANGE is sent by hand as the control would
        // do it: id and code packed in the first parameter, the control's handle in the second.
        // Without it the page would not fill in the address.
        pNames->SetCurSel(1);
        pPage->SendMessage(WM_COMMAND, MAKELONG(IDC_WIZ_URL_NAME, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(pNames->m_hWnd));
        CString strUrl;
        pPage->GetDlgItemText(IDC_WIZ_URL, strUrl);
        EXPECT_EQ(std::string(strUrl.c_str()), "http://two.example/");
        // The buttons are set directly here, so this test says nothing about when the page itself
        // offers Finish.
        pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        pSheet->PressButton(PSBTN_FINISH);
        return IDCANCEL;
    });
    EXPECT_EQ(RunNewsSourceWizard(nullptr, m_pSlot), 12325);
    ASSERT_TRUE(DYNAMIC_DOWNCAST(CURLNewsSource, m_pSlot));
    EXPECT_EQ(std::string(m_pSlot->GetLocation()), "http://two.example/");
    EXPECT_EQ(std::string(m_pSlot->GetName()), "Second page");
    // The history is reached through a global function and not owned by the test, so the two
    // entries are taken out again.
    pHistory->Empty();
}

TEST_F(NewsWizardTest, TheMailingListPagePreselectsFolder1OnlyWhenTheStoreHasIt)
{
    // The first round has folders 1 and 3, the second 7 and 3. A folder called Inbox exists in
    // both, so it is the id 1 that decides the preselection and not the name.
    for (const bool bHasFolder1 : {true, false}) {
        SCOPED_TRACE(bHasFolder1 ? "with folder 1" : "without folder 1");
        CDMFolder store;
        for (const auto& [nId, pszName] : {std::pair{bHasFolder1 ? 1 : 7, "Inbox"}, std::pair{3, "Lists"}}) {
            auto* pEntry = new CDMFolderEntry;
            pEntry->m_nFolderId = nId;
            pEntry->m_nParentId = -1;
            pEntry->m_strName = pszName;
            store.SetFolderAt(pEntry, -1);
        }
        // Drops the source left by the round before, so each round starts the wizard with an empty
        // slot.
        delete m_pSlot;
        m_pSlot = nullptr;
        m_answers.AnswerDialog([&](CWnd* p) {
            CPropertySheet* pSheet = Sheet(p);
            Choose(pSheet->GetActivePage(), kKinds, IDC_WIZ_MAILLIST);
            pSheet->PressButton(PSBTN_NEXT);
            EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_SUBSCRIBED);
            if (bHasFolder1) {
                EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_FINISH));
                pSheet->PressButton(PSBTN_FINISH);
                return IDCANCEL;
            }
            EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_DISABLEDFINISH));
            // Pressed although disabled: with no folder chosen the sheet must stay open.
            pSheet->PressButton(PSBTN_FINISH);
            EXPECT_FALSE(pSheet->IsEnded()) << "Finish waits for a folder";
            auto* pPage = static_cast<CNewsSourceWizSubscribed*>(pSheet->GetActivePage());
            CFolderTree& tree = pPage->GetTree();
            // The entry is looked up by id and then turned into its row, so the test does not
            // depend on how the tree orders folders.
            tree.ClickRow(tree.FindFolderRow(store.FindFolder(3)));
            EXPECT_EQ(pSheet->GetWizardButtons(), DWORD(PSWIZB_BACK | PSWIZB_FINISH));
            pSheet->PressButton(PSBTN_FINISH);
            return IDCANCEL;
        });
        EXPECT_EQ(RunNewsSourceWizard(nullptr, m_pSlot, &store), 12325);
        auto* pFolder = DYNAMIC_DOWNCAST(CFolderNewsSource, m_pSlot);
        ASSERT_NE(pFolder, nullptr);
        EXPECT_EQ(pFolder->m_nFolderId, bHasFolder1 ? 1 : 3);
        EXPECT_EQ(std::string(pFolder->GetName()), bHasFolder1 ? "Inbox" : "Lists");
        EXPECT_EQ(std::string(pFolder->GetLocation()), bHasFolder1 ? "Inbox" : "Lists") << "the folder it is for";
    }
}

TEST_F(NewsWizardTest, AGroupNameWithABlankOrAnAtIsRefused)
{
    Servers({"news.example"});
    // The first name fails for its blank, the second for its at sign.
    for (const char* pszBad : {"alt.two words", "someone@example.com"}) {
        SCOPED_TRACE(pszBad);
        m_answers.AnswerDialog([&](CWnd* p) {
            CPropertySheet* pSheet = Sheet(p);
            // With one server saved and the defaults kept, three presses pass the select, group
            // choice and server pages.
            for (int i = 0; i < 3; ++i)
                pSheet->PressButton(PSBTN_NEXT);
            EXPECT_EQ(PageId(pSheet), IDD_NEWSWIZ_GROUP_ENTER);
            pSheet->GetActivePage()->SetDlgItemText(IDC_WIZ_GROUP, pszBad);
            // Queued before Finish, because the refusal is a message box that waits for its answer
            // inside the button press.
            m_answers.Answer(IDOK);
            pSheet->PressButton(PSBTN_FINISH);
            EXPECT_FALSE(pSheet->IsEnded());
            EXPECT_NE(m_answers.Asked().back().text.find("is not a newsgroup name"), std::string::npos);
            return IDCANCEL;
        });
        // The refused Finish did not end the sheet, so this time the function's IDCANCEL becomes
        // the result.
        EXPECT_EQ(RunNewsSourceWizard(nullptr, m_pSlot), IDCANCEL);
    }
}

TEST_F(NewsWizardTest, WebNewsPropertiesKeepsItsListsInStepAndNeedsAnAddress)
{
    CWebNewsPropsDlg dlg;
    m_answers.AnswerDialog([&](CWnd*) {
        auto* pUrls = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_WEBNEWS_URL));
        EXPECT_EQ(pUrls->GetCount(), 0) << "an empty history";
        // The first OK comes with both fields empty and must bring up the message while the dialog
        // stays open.
        m_answers.Answer(IDOK);
        ClickButton(&dlg, IDOK);
        EXPECT_EQ(m_answers.Asked().back().text, "You must enter a name and a Web page (URL).");
        EXPECT_FALSE(dlg.IsEnded());
        // Only the address is typed. The second OK is accepted, and the address serves as the name
        // too.
        dlg.SetDlgItemText(IDC_WEBNEWS_URL, "http://typed.example/");
        ClickButton(&dlg, IDOK);
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.m_strName.c_str()), "http://typed.example/");
}

TEST_F(NewsWizardTest, MailingListPropertiesTakesTheFoldersNameForAnEmptyDisplayName)
{
    CDMFolder store;
    store.AddFolder("Inbox", 0);
    CDMFolderEntry* pLists = store.AddFolder("Lists", 0);
    CMailingListPropsDlg dlg(&store);
    // The id set before DoModal decides which folder the tree opens with.
    dlg.m_nFolderId = int(pLists->m_nFolderId);
    m_answers.AnswerDialog([&](CWnd*) {
        EXPECT_EQ(dlg.GetTree().GetSelectedFolder(), pLists);
        ClickButton(&dlg, IDOK);
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.m_strDisplayName.c_str()), "Lists");
    EXPECT_EQ(dlg.m_nFolderId, int(pLists->m_nFolderId));

    // No folder id is given here, so nothing is selected. A display name by itself is not enough,
    // and the id is still -1 after the dialog is cancelled.
    CMailingListPropsDlg none(&store);
    m_answers.AnswerDialog([&](CWnd*) {
        EXPECT_EQ(none.GetTree().GetSelectedFolder(), nullptr);
        none.SetDlgItemText(IDC_MAILLIST_NAME, "A list");
        m_answers.Answer(IDOK);
        ClickButton(&none, IDOK);
        EXPECT_EQ(m_answers.Asked().back().text, "You must enter a name and select a folder.");
        return IDCANCEL;
    });
    EXPECT_EQ(none.DoModal(), IDCANCEL);
    EXPECT_EQ(none.m_nFolderId, -1);
}

// New Folder runs Create Mail Folder: the folder made there is in the
// dialog's tree, chosen, and saved with the store; a cancelled one is not made.
TEST_F(NewsWizardTest, MailingListPropertiesNewFolderCreatesASavedFolderAndChoosesIt)
{
    const CString strMailbox = CString((m_home / "mailbox/").c_str());
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_home / "mailbox")));
    CDMFolder store;
    store.SetMailboxDirectory(strMailbox);
    ASSERT_EQ(store.Load(), 1);
    // Counted after Load, so that folders the store already has do not matter; later checks
    // compare against this number.
    const int nFolders = store.GetFolderCount();
    // Gives the first folder with that exact name, skipping null entries, or null if there is
    // none.
    auto findByName = [](const CDMFolder& folders, const char* pszName) -> CDMFolderEntry* {
        for (int i = 0; i < folders.GetFolderCount(); ++i)
            if (CDMFolderEntry* p = folders.GetFolderAt(i); p && std::string(p->m_strName) == pszName)
                return p;
        return nullptr;
    };

    CMailingListPropsDlg dlg(&store);
    dlg.m_nFolderId = CDMFolder::idInbox;
    m_answers.AnswerDialog([&](CWnd*) {
        const int nRows = dlg.GetTree().GetRowCount();
        // First the cancelled case: a name is typed but the dialog is left with IDCANCEL, so the
        // folder count, the rows and the selection must stay as they were.
        m_answers.AnswerDialog([&](CWnd* pCreate) {
            pCreate->SetDlgItemText(IDC_NEW_FOLDER_NAME, "Never made");
            return IDCANCEL;
        });
        ClickButton(&dlg, IDC_MAILLIST_NEW_FOLDER);
        EXPECT_EQ(store.GetFolderCount(), nFolders);
        EXPECT_EQ(dlg.GetTree().GetRowCount(), nRows);
        EXPECT_EQ(dlg.GetTree().GetSelectedFolder(), store.FindFolder(CDMFolder::idInbox));

        m_answers.AnswerDialog([&](CWnd* pCreate) {
            pCreate->SetDlgItemText(IDC_NEW_FOLDER_NAME, "Velnaro list");
            ClickButton(pCreate, IDOK);
            return IDCANCEL;
        });
        ClickButton(&dlg, IDC_MAILLIST_NEW_FOLDER);
        CDMFolderEntry* pNew = findByName(store, "Velnaro list");
        EXPECT_NE(pNew, nullptr);
        EXPECT_EQ(dlg.GetTree().GetRowCount(), nRows + 1);
        EXPECT_GE(dlg.GetTree().FindFolderRow(pNew), 0);
        EXPECT_EQ(dlg.GetTree().GetSelectedFolder(), pNew);
        ClickButton(&dlg, IDOK);
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Looked up again, since the pointer found during the dialog was local to that function.
    CDMFolderEntry* pNew = findByName(store, "Velnaro list");
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(store.GetFolderCount(), nFolders + 1);
    EXPECT_EQ(dlg.m_nFolderId, int(pNew->m_nFolderId));
    EXPECT_EQ(std::string(dlg.m_strDisplayName.c_str()), "Velnaro list");

    // A second store reads the same directory from disk. The test does not save anything itself,
    // so finding the folder here with the same id proves that the dialog's path did.
    CDMFolder reread;
    reread.SetMailboxDirectory(strMailbox);
    ASSERT_EQ(reread.Load(), 1);
    CDMFolderEntry* pSaved = findByName(reread, "Velnaro list");
    ASSERT_NE(pSaved, nullptr) << "the store was saved";
    EXPECT_EQ(pSaved->m_nFolderId, pNew->m_nFolderId);
}

TEST_F(NewsWizardTest, PostArticlePresetsTheServerOfThatNameAndBrowseNeedsALetterOrDigit)
{
    // Saved out of alphabetical order: the combo shows news, newsfeed.example, zeta.example, so
    // its first row differs from the first saved server.
    Servers({"newsfeed.example", "news", "zeta.example"});
    struct Case {
        const char* preset;
        const char* chosen;
    };
    // An unknown or empty preset falls back to the combo's first row, news. The zeta.example case
    // expects the last row, so it cannot pass by that fallback.
    for (const Case& c :
         {Case{"NEWS", "news"}, Case{"nowhere", "news"}, Case{"", "news"}, Case{"zeta.example", "zeta.example"}}) {
        CPostArticleDlg dlg;
        dlg.m_strServer = c.preset;
        m_answers.AnswerDialog([&](CWnd*) {
            auto* pCombo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_POST_SERVER));
            CString strFirst;
            pCombo->GetLBText(0, strFirst);
            EXPECT_EQ(std::string(strFirst.c_str()), "news") << "the combo's own order";
            EXPECT_TRUE(dlg.GetDlgItem(IDC_POST_BROWSE)->IsWindowEnabled());
            // Empty, blanks only and punctuation only: none holds a letter or digit, so Browse
            // must be disabled for each.
            for (const char* pszServer : {"", "   ", "-.-"}) {
                dlg.SetDlgItemText(IDC_POST_SERVER, pszServer);
                dlg.UpdateData(TRUE);
                EXPECT_FALSE(dlg.GetDlgItem(IDC_POST_BROWSE)->IsWindowEnabled()) << "\"" << pszServer << "\"";
            }
            return IDCANCEL;
        });
        dlg.DoModal();
        // A fresh dialog, because the first one's server text was overwritten above. This one gets
        // OK with nothing touched, so its result comes from the preset.
        CPostArticleDlg again;
        again.m_strServer = c.preset;
        m_answers.AnswerDialog([&](CWnd*) {
            ClickButton(&again, IDOK);
            return IDCANCEL;
        });
        EXPECT_EQ(again.DoModal(), IDOK);
        EXPECT_EQ(std::string(again.m_strServer.c_str()), c.chosen) << "preset \"" << c.preset << "\"";
        EXPECT_TRUE(again.m_strNewsgroup.IsEmpty()) << "OK with no group closes with none";
    }
}

// Each picture is found under its id, at its size, and no two of the
// wizard's pictures are the same file.
TEST_F(NewsWizardTest, TheNewsPicturesLoadAtTheirSizes)
{
    struct Case {
        UINT nID;
        CSize size;
    };
    const CSize wizard(112, 176);
    std::vector<QImage> seen;
    for (const Case& c :
         {Case{IDB_NEWSGROUP, CSize(16, 16)}, Case{IDB_NEWSWIZ_NEWSGROUP, wizard}, Case{IDB_NEWSWIZ_WEBPAGE, wizard},
          Case{IDB_NEWSWIZ_MAILLIST, wizard}, Case{IDB_NEWSWIZ_GROUPS, wizard}, Case{IDB_NEWSWIZ_SUBSCRIBED, wizard},
          Case{IDB_NEWSWIZ_URL, wizard}, Case{IDB_NEWSWIZ_SERVER, wizard}, Case{IDB_NEWSWIZ_ENTER, wizard}}) {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(c.nID)) << c.nID;
        EXPECT_EQ(bitmap.GetSize(), c.size) << c.nID;
        ASSERT_NE(GetPixmap(bitmap), nullptr);
        const QImage image = GetPixmap(bitmap)->toImage();
        // Each picture is compared by content with those before it, so the nine pictures make 36
        // pairs and a file used under two ids is caught.
        for (const QImage& other : seen)
            EXPECT_NE(image, other) << c.nID;
        seen.push_back(image);
    }
}

// The select page shows the picture of the kind chosen, at the picture's size.
TEST_F(NewsWizardTest, TheSelectPagesPictureFollowsTheChoice)
{
    // Reads the picture from the Qt label behind the control; a control that is not a label gives
    // an empty image.
    auto shown = [](CWnd* pPage) {
        auto* pLabel = qobject_cast<QLabel*>(GetWidget(pPage->GetDlgItem(IDC_WIZ_PICTURE)));
        return pLabel ? pLabel->pixmap().toImage() : QImage();
    };
    auto picture = [](UINT nID) {
        CBitmap bitmap;
        // A non-fatal check, since ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(bitmap.LoadBitmap(nID));
        return GetPixmap(bitmap) ? GetPixmap(bitmap)->toImage() : QImage();
    };
    m_answers.AnswerDialog([&](CWnd* p) {
        CPropertySheet* pSheet = Sheet(p);
        CPropertyPage* pPage = pSheet->GetActivePage();
        // Nothing has been clicked yet, so the newsgroup picture belongs to the default kind.
        EXPECT_EQ(shown(pPage), picture(IDB_NEWSWIZ_NEWSGROUP));
        CRect rc;
        pPage->GetDlgItem(IDC_WIZ_PICTURE)->GetClientRect(&rc);
        EXPECT_EQ(rc.Size(), CSize(112, 176));
        Choose(pPage, kKinds, IDC_WIZ_WEBPAGE);
        EXPECT_EQ(shown(pPage), picture(IDB_NEWSWIZ_WEBPAGE));
        Choose(pPage, kKinds, IDC_WIZ_MAILLIST);
        EXPECT_EQ(shown(pPage), picture(IDB_NEWSWIZ_MAILLIST));
        pSheet->PressButton(PSBTN_NEXT);
        EXPECT_EQ(shown(pSheet->GetActivePage()), picture(IDB_NEWSWIZ_SUBSCRIBED));
        return IDCANCEL;
    });
    // The result does not matter here; a source left in the slot is deleted in TearDown.
    RunNewsSourceWizard(nullptr, m_pSlot);
}
