// The Address Book of the started program, opened from the desk and used
// with the keyboard and the mouse: a new person typed in, the letter tabs,
// and a double click on a row.
#include "e2e/realprogram.h"

#include "mail/addrbook.h"
#include "mail/addrbookwnd.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/columnlistrow.h"

#include <QAbstractScrollArea>
#include <QTabBar>
#include <QTreeView>

#include <string>
#include <vector>

namespace {

std::string ItemText(CWnd* pDlg, UINT nID)
{
    CString s;
    pDlg->GetDlgItemText(int(nID), s);
    return s.str();
}

struct AddressBook : RealProgram {
    // The script runs while the book's sheet is up, before the dialogs
    // scripted after it; the sheet then closes from its menu.
    void ScriptSheet(const std::function<void(CPSRolodex*)>& script)
    {
        m_responder.AnswerDialog([script](CWnd* pSheet) {
            script(static_cast<CPSRolodex*>(pSheet));
            if (QAction* pClose = MenuItem(pSheet, ID_AB_CLOSE)) {
                pClose->trigger();
                RunEventsFor(30);
            }
            return IDCANCEL;
        });
    }

    static int RowOf(CColumnList& list, const char* pszName)
    {
        for (int i = 0; i < list.GetRowCount(); ++i)
            if (list.GetRowText(i, 0) == pszName)
                return i;
        return -1;
    }

    CModalResponder m_responder;
};

}  // namespace

// Typing the names fills the nickname as they are typed; a nickname typed
// after them replaces what was filled in, it is not added to it.
TEST_F(AddressBook, ANicknameTypedAfterTheNamesReplacesTheOneFilledIn)
{
    std::vector<std::string> seen;
    ScriptSheet([&](CPSRolodex* pSheet) {
        QAction* pNew = MenuItem(pSheet, ID_AB_NEW_INDIVIDUAL);
        ASSERT_NE(pNew, nullptr);
        pNew->trigger();
        RunEventsFor(50);
        EXPECT_GE(RowOf(pSheet->m_list, "bobby"), 0);
    });
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        ShowModalWindow(pDlg);
        RealProgram::ClickControl(pDlg, IDC_PI_FIRST_NAME);
        TypeText("Bob");
        seen.push_back(ItemText(pDlg, IDC_PI_NICKNAME));
        TypeText(" Stone ");  // the first blank goes on to the last name
        seen.push_back(ItemText(pDlg, IDC_PI_LAST_NAME));
        seen.push_back(ItemText(pDlg, IDC_PI_NICKNAME));
        // Leaving the last name trims it and shows the texts again; the
        // nickname the Tab selected stays selected.
        PressKey(Qt::Key_Tab);
        TypeText("bobby");
        seen.push_back(ItemText(pDlg, IDC_PI_NICKNAME));
        RealProgram::ClickControl(pDlg, IDOK);
        return IDOK;
    });
    m_responder.Answer(IDYES);  // closing: save the changes
    ClickSceneItem(ID_DESK_ADDRESS_BOOK);
    EXPECT_EQ(seen, (std::vector<std::string>{"Bob", "Stone ", "Bob Stone", "bobby"}));
    CDMAddrBook* pBook = AcquireAddressBook();
    ASSERT_NE(pBook, nullptr);
    ASSERT_EQ(pBook->GetCount(), 1);
    EXPECT_EQ(pBook->GetEntryAt(0)->GetNickname(), CString("bobby"));
    EXPECT_EQ(pBook->GetEntryAt(0)->GetFirstName(), CString("Bob"));
    EXPECT_EQ(pBook->GetEntryAt(0)->GetLastName(), CString("Stone"));
    theApp.ReleaseAddressBook(pBook);
}

// A tab scrolls the one list to its letters; a double click on a row, on
// one already selected too, opens the person's Personal Information.
TEST_F(AddressBook, TabsScrollToTheirLettersAndADoubleClickOpensTheEntry)
{
    {
        CDMAddrBook* pBook = AcquireAddressBook();
        ASSERT_NE(pBook, nullptr);
        for (char c = 'A'; c <= 'Z'; ++c)
            for (int i = 0; i < 3; ++i) {
                auto* p = new CDMAddrEntry;
                p->SetNickname(CString(c, 1) + "name" + CString(char('0' + i), 1));
                pBook->AddEntry(p);
            }
        pBook->Save();
        theApp.ReleaseAddressBook(pBook);
    }
    std::vector<std::string> opened;
    auto record = [&](CWnd* pDlg) {
        opened.push_back(ItemText(pDlg, IDC_PI_NICKNAME));
        return IDCANCEL;
    };
    std::string top;
    ScriptSheet([&](CPSRolodex* pSheet) {
        auto* pTabs = GetWidget(pSheet)->findChild<QTabBar*>();
        ASSERT_NE(pTabs, nullptr);
        ASSERT_EQ(pTabs->count(), 10);
        ClickWidget(pTabs, pTabs->tabRect(6).center());  // "STU"
        CColumnList& list = pSheet->m_list;
        ASSERT_GE(list.GetTopRow(), 0);
        top = list.GetRowText(list.GetTopRow(), 0).str();
        EXPECT_EQ(list.GetRowCount(), 26 * 3);  // the list is not filtered

        auto* pTree = qobject_cast<QTreeView*>(GetWidget(&list));
        ASSERT_NE(pTree, nullptr);
        auto at = [&] { return RowCentre(list, RowOf(list, "Sname1")); };
        ClickWidget(pTree->viewport(), at(), TRUE);  // a row not selected before
        ClickWidget(pTree->viewport(), at(), TRUE);  // the same row, now selected
    });
    m_responder.AnswerDialog(record);
    m_responder.AnswerDialog(record);
    ClickSceneItem(ID_DESK_ADDRESS_BOOK);
    EXPECT_EQ(top, "Sname0");
    EXPECT_EQ(opened, (std::vector<std::string>{"Sname1", "Sname1"}));
}

// A nickname the names filled in is replaced by one typed after a click in
// its box, as after a Tab; one typed by hand is not.
TEST_F(AddressBook, ANicknameTypedAfterAClickReplacesTheOneFilledIn)
{
    std::vector<std::string> seen;
    ScriptSheet([&](CPSRolodex* pSheet) {
        for (int i = 0; i < 2; ++i) {
            QAction* pNew = MenuItem(pSheet, ID_AB_NEW_INDIVIDUAL);
            ASSERT_NE(pNew, nullptr);
            pNew->trigger();
            RunEventsFor(50);
        }
    });
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        ShowModalWindow(pDlg);
        RealProgram::ClickControl(pDlg, IDC_PI_FIRST_NAME);
        TypeText("Carol Curie");
        seen.push_back(ItemText(pDlg, IDC_PI_NICKNAME));
        RealProgram::ClickControl(pDlg, IDC_PI_NICKNAME);
        TypeText("cc");
        seen.push_back(ItemText(pDlg, IDC_PI_NICKNAME));
        RealProgram::ClickControl(pDlg, IDOK);
        return IDOK;
    });
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        ShowModalWindow(pDlg);
        RealProgram::ClickControl(pDlg, IDC_PI_NICKNAME);
        TypeText("Boss");
        RealProgram::ClickControl(pDlg, IDC_PI_FIRST_NAME);
        TypeText("Ann");
        RealProgram::ClickControl(pDlg, IDC_PI_NICKNAME);
        TypeText("y");
        seen.push_back(ItemText(pDlg, IDC_PI_NICKNAME));
        RealProgram::ClickControl(pDlg, IDOK);
        return IDOK;
    });
    m_responder.Answer(IDYES);  // closing: save the changes
    ClickSceneItem(ID_DESK_ADDRESS_BOOK);
    EXPECT_EQ(seen, (std::vector<std::string>{"Carol Curie", "cc", "Bossy"}));
}

// The Name column, as it first opens, has room for each name beside its
// row's picture.
TEST_F(AddressBook, TheNameColumnShowsTheNamesWhole)
{
    {
        CDMAddrBook* pBook = AcquireAddressBook();
        ASSERT_NE(pBook, nullptr);
        for (const char* name : {"Ann Lee", "Carla Diaz", "Vera Young", "Ed Fox"}) {
            auto* p = new CDMAddrEntry;
            p->SetNickname(name);
            p->SetEMail("someone@example.com");
            pBook->AddEntry(p);
        }
        pBook->Save();
        theApp.ReleaseAddressBook(pBook);
    }
    std::vector<std::string> cut;
    ScriptSheet([&](CPSRolodex* pSheet) {
        CColumnList& list = pSheet->m_list;
        auto* pTree = qobject_cast<QTreeView*>(GetWidget(&list));
        ASSERT_NE(pTree, nullptr);
        ASSERT_EQ(list.GetRowCount(), 4);
        for (int r = 0; r < list.GetRowCount(); ++r)
            if (pTree->sizeHintForIndex(pTree->model()->index(r, 0)).width() > pTree->columnWidth(0))
                cut.push_back(list.GetRowText(r, 0).str());
    });
    ClickSceneItem(ID_DESK_ADDRESS_BOOK);
    EXPECT_TRUE(cut.empty()) << cut.front();
}
