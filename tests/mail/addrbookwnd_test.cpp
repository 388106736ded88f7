// The Address Book window and its entry dialogs, offscreen over a real book
// file, answered by the scripted responder.
#include "mail/addrbookwnd.h"

#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/velnaroapp.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndextra.h"
#include "addrbookentries.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/pump.h"

#include <QHeaderView>
#include <QShortcut>
#include <QString>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<int> Positions(const CWordArray& a)
{
    std::vector<int> v;
    for (WORD w : a)
        v.push_back(w);
    return v;
}

// A command as a menu sends it: high word and control handle are zero. SendMessage returns after
// the handler has run, including any modal dialog it opens, so the result can be checked on the
// next line.
void Command(CWnd* pWnd, UINT nID) { pWnd->SendMessage(WM_COMMAND, MAKELONG(WORD(nID), 0), 0); }

// A control notification as the control sends it.
void Notify(CWnd* pDlg, UINT nID, UINT nCode)
{
    // The control's handle goes along as in a real notification, or zero when the dialog has no
    // such control.
    CWnd* pCtl = pDlg->GetDlgItem(int(nID));
    pDlg->SendMessage(WM_COMMAND, MAKELONG(WORD(nID), WORD(nCode)),
                      reinterpret_cast<LPARAM>(pCtl ? pCtl->m_hWnd : nullptr));
}

CString Text(CWnd* pDlg, UINT nID)
{
    CString s;
    pDlg->GetDlgItemText(int(nID), s);
    return s;
}

std::vector<std::string> ListTexts(CWnd* pDlg, UINT nID)
{
    // The cast is unchecked, so the number must be that of a list box. Texts come back in the
    // order the list shows them.
    auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(int(nID)));
    std::vector<std::string> v;
    for (int i = 0; i < pList->GetCount(); ++i) {
        CString s;
        pList->GetText(i, s);
        v.push_back(s.str());
    }
    return v;
}

// Adds a row to the selection of a multiple-selection list without clearing the rows selected
// before, so two calls select two rows. A failed ASSERT leaves just this helper; the calling
// script goes on.
void SelectListRow(CWnd* pDlg, UINT nID, const char* pszText)
{
    auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(int(nID)));
    const int nRow = pList->FindStringExact(-1, pszText);
    ASSERT_GE(nRow, 0) << pszText;
    ListBox_SetSel(pList->m_hWnd, TRUE, nRow);
    // Changing the selection from code sends no notification, so it is sent by hand; the dialog
    // updates its Add and Remove buttons from it.
    Notify(pDlg, nID, LBN_SELCHANGE);
}

// Rows are sorted by name, so a row number is not a position in the book. Compares the first
// column and returns -1 when the name is not listed.
int RowOf(CColumnList& list, const char* pszName)
{
    for (int i = 0; i < list.GetRowCount(); ++i)
        if (list.GetRowText(i, 0) == pszName)
            return i;
    return -1;
}

// Gives each test an empty book whose path lies in a fresh folder. The file does not exist until
// something saves, so its existence serves as proof of a save. Members are destroyed in reverse
// order: the responder, then the book, then the folder.
class AddrBookWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        book.SetPath((dir / "addrbook.dat").c_str());
    }

    // Runs the window; the script gets the sheet after it started.
    int Run(const std::function<void(CPSRolodex*)>& script, CWordArray* pChosen = nullptr, int nFirstPage = 0)
    {
        // The script is queued before the window opens, because ChooseEntries does not return
        // until the window is closed; the script runs inside that call. IDCANCEL closes a sheet
        // the script left open. A button the script pressed decides the result first, so pressing
        // OK still makes Run return 1.
        responder.AnswerDialog([script](CWnd* w) {
            script(static_cast<CPSRolodex*>(w));
            return IDCANCEL;
        });
        return book.ChooseEntries(nullptr, nFirstPage, pChosen);
    }

    // The active page changes with SetActivePage, so the page has to be fetched again after a
    // switch.
    static CBasePage* Page(CPSRolodex* sheet) { return static_cast<CBasePage*>(sheet->GetActivePage()); }

    std::vector<std::string> Messages() const
    {
        // The responder records dialogs as well as message boxes, in the order they appeared.
        // Dialogs are left out here, so indexes differ from those of Asked(), where the sheet
        // itself comes first.
        std::vector<std::string> v;
        for (const ModalQuestion& q : responder.Asked())
            if (q.kind == ModalQuestion::MessageBox)
                v.push_back(q.text);
        return v;
    }

    TempDir dir;
    CDMAddrBook book;
    CModalResponder responder;
};

TEST_F(AddrBookWindow, LetterJumpTable)
{
    // Rows are sorted by name; the page's letters first, then those of the
    // pages before it; the Other page only its own; no match: the top row.
    struct Case {
        // Some names are given out of order on purpose: the row has to come from the sorted list,
        // not from the order in the book. Bea, Al, Zed on page 1 sorts to Al, Bea, Zed; nothing
        // starts with D, E or F, and the first row of the ABC page is Al.
        std::vector<const char*> names;
        int page;  // ABC 0 .. YZ 8, Other 9
        const char* top;
    } cases[] = {
        {{"Bea", "Al", "Zed"}, 1, "Al"},          // DEF with only A and B names
        {{"Cy", "Cal"}, 0, "Cal"},                // ABC with only C names
        {{"Zed", "Mo", "Vic", "Wes"}, 8, "Zed"},  // YZ
        {{"Al", "Mo", "Vic", "Wes"}, 8, "Vic"},   // YZ falls back to VWX
        {{"Bea", "Dan", "Ned"}, 5, "Ned"},        // PQR back to MNO
        {{"Bea", "Dan"}, 5, "Dan"},               // PQR back to DEF
        {{"alice", "Zoe"}, 0, "alice"},           // case ignored
        {{"007", "Al"}, 9, "007"},                // Other: digits
        {{"<list>", "Al"}, 9, "<list>"},          // Other: signs
        {{"Al", "Bo"}, 9, "Al"},                  // Other has no fallback: top row
        {{"Zed", "Yo"}, 0, "Yo"},                 // ABC without a match: top row
    };
    for (const Case& c : cases) {
        // A book of its own for each case, so that no names carry over from the case before.
        CDMAddrBook local;
        for (const char* name : c.names)
            local.AddEntry(Person(name));
        std::string found;
        responder.AnswerDialog([&](CWnd* w) {
            auto* sheet = static_cast<CPSRolodex*>(w);
            sheet->SetActivePage(c.page);
            auto* page = Page(sheet);
            // Asked directly for the row, so these cases need neither a visible window nor
            // scrolling. The tall list below covers the scrolling itself.
            const int nRow = page->FindLetterRow();
            found = nRow < 0 ? "(none)" : page->GetList()->GetRowText(nRow, 0).str();
            return IDCANCEL;
        });
        local.ChooseEntries(nullptr, 0, nullptr);
        EXPECT_EQ(found, c.top) << "page " << c.page << " first name " << c.names[0];
    }

    // In a list taller than the window the row found is scrolled to the top.
    for (int i = 0; i < 40; ++i) {
        CString s;
        // Four names to a letter, from A00 to J39. The first with D is i = 12, as 12 / 4 = 3,
        // which gives D12.
        s.Format("%c%02d", 'A' + i / 4, i);
        book.AddEntry(Person(s));
    }
    CString topName;
    Run([&](CPSRolodex* sheet) {
        // The list needs a real size before it can scroll, so the window is shown and events are
        // run before the page is switched, and again before the top row is read.
        sheet->ShowWindow(SW_SHOW);
        RunEventsFor(50);
        sheet->SetActivePage(1);  // DEF
        RunEventsFor(50);
        topName = sheet->m_list.GetRowText(sheet->m_list.GetTopRow(), 0);
    });
    EXPECT_EQ(topName, "D12");
}

TEST_F(AddrBookWindow, GroupRowsAndSecondOpenRefused)
{
    book.AddEntry(Person("", "ann@example.com", "Ann", "Lee"));
    book.AddEntry(Group("Team", {0}));
    int nSecond = 0;
    std::vector<std::string> rows;
    BOOL bAvailableInside = TRUE;
    const int nFirst = Run([&](CPSRolodex* sheet) {
        CColumnList& list = sheet->m_list;
        for (int i = 0; i < list.GetRowCount(); ++i)
            rows.push_back((list.GetRowText(i, 0) + "|" + list.GetRowText(i, 1) + "|" + list.GetRowText(i, 2) + "|" +
                            list.GetRowText(i, 3))
                               .str());
        bAvailableInside = book.m_bAvailable;
        CWordArray chosen;
        // Called from inside the running window. The book is marked unavailable while its window
        // is open, so this call shows a message and returns 2, the cancel result, without opening
        // a second sheet.
        nSecond = book.ChooseEntries(sheet, 0, &chosen);
    });
    EXPECT_EQ(nFirst, 2);
    EXPECT_EQ(nSecond, 2);
    EXPECT_FALSE(bAvailableInside);
    EXPECT_TRUE(book.m_bAvailable);
    // A nickname-less entry shows its full name; a group only its name.
    EXPECT_EQ(rows, (std::vector<std::string>{"Ann Lee||ann@example.com|", "Team|||"}));
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("The address book is already open in another part of the program. "
                                       "Close the other address book to open it here."));
}

TEST_F(AddrBookWindow, DeletingSelectedRowsRenumbersGroups)
{
    for (const char* name : {"Ann", "Bob", "Cy", "Dee", "Eve"})
        book.AddEntry(Person(name));
    // Team holds Ann, Cy and Eve. Once 0, 1 and 3 are gone, Cy is at 0 and Eve at 1, so the
    // members must read {0, 1}.
    book.AddEntry(Group("Team", {0, 2, 4}));
    book.m_bModified = FALSE;
    Run([&](CPSRolodex* sheet) {
        auto* page = Page(sheet);
        Command(page, ID_AB_DELETE);  // nothing selected: told, nothing gone
        CColumnList& list = sheet->m_list;
        // Selected out of row order, so the deletion must not rely on positions taken beforehand:
        // once Ann at 0 is gone, Bob is no longer at 1.
        for (const char* name : {"Dee", "Ann", "Bob"})
            list.SetRowSelected(RowOf(list, name), TRUE);
        Command(page, ID_AB_DELETE);
        std::vector<std::string> left;
        for (int i = 0; i < list.GetRowCount(); ++i)
            left.push_back(list.GetRowText(i, 0).str());
        EXPECT_EQ(left, (std::vector<std::string>{"Cy", "Eve", "Team"}));
    });
    ASSERT_EQ(book.GetCount(), 3);
    EXPECT_EQ(book.GetEntryAt(0)->GetNickname(), "Cy");
    EXPECT_EQ(book.GetEntryAt(1)->GetNickname(), "Eve");
    EXPECT_EQ(Members(book, 2), (std::vector<int>{0, 1}));
    const auto messages = Messages();
    // Just the first message is fixed, the one for deleting with nothing selected; others may
    // follow it.
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("Please select an entry to delete."));
}

TEST_F(AddrBookWindow, OkSavesAndReturnsThePositionsInSelectionOrder)
{
    for (const char* name : {"Ann", "Bob", "Cy"})
        book.AddEntry(Person(name));
    book.m_bModified = FALSE;
    CWordArray chosen;
    // The list is both input and output: its positions are preselected when the window opens and
    // replaced by the selection at OK.
    chosen.Add(1);  // the caller's list comes back selected
    std::vector<int> preselected;
    const int nResult = Run(
        [&](CPSRolodex* sheet) {
            CColumnList& list = sheet->m_list;
            list.GetSelectedRows(preselected);
            // Bob at 1 was selected from the start, then Cy at 2 and Ann at 0 are added, so the
            // result is {1, 2, 0}. Sorted by row it would be {0, 1, 2}.
            list.SetRowSelected(RowOf(list, "Cy"), TRUE);
            list.SetRowSelected(RowOf(list, "Ann"), TRUE);
            sheet->PressButton(PSBTN_OK);
        },
        &chosen);
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(preselected, (std::vector<int>{1}));
    EXPECT_EQ(Positions(chosen), (std::vector<int>{1, 2, 0}));
    // Saved though nothing changed; no question asked.
    EXPECT_TRUE(std::filesystem::exists(dir / "addrbook.dat"));
    EXPECT_TRUE(Messages().empty());

    // OK with nothing selected empties the list.
    std::filesystem::remove(dir / "addrbook.dat");
    Run(
        [&](CPSRolodex* sheet) {
            // The three positions from the first run come back selected, so the selection has to
            // be cleared first.
            sheet->m_list.SelectRow(-1);
            sheet->PressButton(PSBTN_OK);
        },
        &chosen);
    EXPECT_TRUE(Positions(chosen).empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "addrbook.dat"));
}

TEST_F(AddrBookWindow, CancelAsksOnlyWhenModified)
{
    book.AddEntry(Person("Ann"));
    book.m_bModified = FALSE;
    // Without changes Cancel closes at once with 2 and asks nothing.
    EXPECT_EQ(Run([](CPSRolodex* sheet) { sheet->PressButton(PSBTN_CANCEL); }), 2);
    EXPECT_TRUE(Messages().empty());

    book.m_bModified = TRUE;
    Run([this](CPSRolodex* sheet) {
        // The answer must be queued before the button is pressed, because the question is put
        // while PressButton is still running.
        responder.Answer(IDNO);
        sheet->PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Do you want to save your changes?"}));
    // Answering No clears the modified flag although nothing was written, so the question does not
    // come up again for the same changes.
    EXPECT_FALSE(book.m_bModified);
    EXPECT_FALSE(std::filesystem::exists(dir / "addrbook.dat"));

    book.m_bModified = TRUE;
    Run([this](CPSRolodex* sheet) {
        responder.Answer(IDYES);
        // The Close command takes the same way as Cancel: it asks when the book is modified, and
        // Yes writes the file and clears the flag.
        Command(Page(sheet), ID_AB_CLOSE);
    });
    EXPECT_TRUE(std::filesystem::exists(dir / "addrbook.dat"));
    EXPECT_FALSE(book.m_bModified);
}

TEST_F(AddrBookWindow, PropertiesNeedsExactlyOneRow)
{
    book.AddEntry(Person("Ann"));
    book.AddEntry(Person("Bob"));
    // Starts at -1 so that a script that never ran cannot pass for a count.
    int nDialogs = -1;
    Run([&](CPSRolodex* sheet) {
        auto* page = Page(sheet);
        sheet->m_list.SelectRow(-1);
        Command(page, ID_AB_PROPERTIES);  // the command is off: nothing happens
        // A double click with no row selected.
        page->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_AB_LIST), WORD(LBN_DBLCLK)),
                          reinterpret_cast<LPARAM>(sheet->m_list.m_hWnd));
        // With both rows selected the command is refused with a message of its own and opens no
        // dialog.
        sheet->m_list.SetRowSelected(0, TRUE);
        sheet->m_list.SetRowSelected(1, TRUE);
        Command(page, ID_AB_PROPERTIES);
        // Counted while the sheet is still open, so the one dialog found is the sheet itself.
        nDialogs = 0;
        for (const ModalQuestion& q : responder.Asked())
            nDialogs += q.kind == ModalQuestion::Dialog;
    });
    EXPECT_EQ(nDialogs, 1);  // the sheet only
    const auto messages = Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::string("Please select an entry to view"));
    EXPECT_EQ(messages[1], std::string("You cannot edit the properties of more than one address entry at one "
                                       "time. Select only one entry before trying to bring up the properties "
                                       "dialog."));
    ASSERT_GE(responder.Asked().size(), 3u);
    // Index 0 is the sheet, so 1 is the first message box. The mask keeps just the icon bits of
    // the type.
    EXPECT_EQ(responder.Asked()[1].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
}

TEST_F(AddrBookWindow, PropertiesEditsTheRowAndRenamedGroupAsksToSave)
{
    book.AddEntry(Person("Ann"));
    book.AddEntry(Group("Team", {0}));
    // Cleared after the entries were added, so the save question at the end can come from the
    // rename alone.
    book.m_bModified = FALSE;
    std::string shown;
    responder.AnswerDialog([&](CWnd* w) {
        auto* sheet = static_cast<CPSRolodex*>(w);
        sheet->m_list.SelectRow(RowOf(sheet->m_list, "Team"));
        // The inner script is queued just before the command that opens the group dialog. That
        // dialog runs and ends inside the command, so the new name is in the list when it returns.
        responder.AnswerDialog([](CWnd* dlg) {
            dlg->SetDlgItemText(IDC_GP_NAME, "Crew");
            Command(dlg, IDOK);
            return IDOK;
        });
        Command(Page(sheet), ID_AB_PROPERTIES);
        std::vector<int> rows;
        // The selection is read afresh because a new name can change the sort order. The edited
        // entry has to be the one selected row; otherwise the text stays empty and the check
        // fails.
        sheet->m_list.GetSelectedRows(rows);
        shown = rows.size() == 1 ? sheet->m_list.GetRowText(rows[0], 0).str() : "";
        responder.Answer(IDYES);  // the save question at Close
        Command(Page(sheet), ID_AB_CLOSE);
        return IDCANCEL;
    });
    book.ChooseEntries(nullptr, 0, nullptr);
    EXPECT_EQ(shown, "Crew");
    EXPECT_EQ(book.GetEntryAt(1)->GetNickname(), "Crew");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Do you want to save your changes?"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "addrbook.dat"));
}

TEST_F(AddrBookWindow, NewIndividualAndNewGroupGetSelectedRows)
{
    book.AddEntry(Person("Zed"));
    std::string selected;
    Run([&](CPSRolodex* sheet) {
        responder.AnswerDialog([](CWnd* dlg) {
            // No nickname is typed: the dialog derives it from the first name, which is why the
            // entry is later found under "Ann".
            dlg->SetDlgItemText(IDC_PI_FIRST_NAME, "Ann");
            Command(dlg, IDOK);
            return IDOK;
        });
        Command(Page(sheet), ID_AB_NEW_INDIVIDUAL);
        responder.AnswerDialog([](CWnd* dlg) {
            dlg->SetDlgItemText(IDC_GP_NAME, "Band");
            Command(dlg, IDOK);
            return IDOK;
        });
        Command(Page(sheet), ID_AB_NEW_GROUP);
        std::vector<int> rows;
        sheet->m_list.GetSelectedRows(rows);
        // Every selected row is collected, so "Band;" also shows that adding the group took the
        // selection away from Ann.
        for (int r : rows)
            selected += sheet->m_list.GetRowText(r, 0).str() + ";";
    });
    ASSERT_EQ(book.GetCount(), 3);
    EXPECT_EQ(book.GetEntryAt(1)->GetNickname(), "Ann");
    EXPECT_TRUE(book.GetEntryAt(2)->IsGroup());
    EXPECT_EQ(selected, "Band;");
}

// The keys the menu shows work, and a second click on the sort column's
// heading turns the order round.
TEST_F(AddrBookWindow, MenuKeysAndReversedSort)
{
    for (const char* name : {"Bob", "Ann", "Cy"})
        book.AddEntry(Person(name));
    std::vector<std::string> orders;
    bool saved = false;
    Run([&](CPSRolodex* sheet) {
        auto press = [&](QKeyCombination keys) {
            // Looks up the shortcut by its key and fires it directly, which needs no key events
            // and no keyboard focus. Returns false when no shortcut has that key.
            for (QShortcut* s : GetWidget(sheet)->findChildren<QShortcut*>())
                if (s->key() == QKeySequence(keys)) {
                    emit s->activated();
                    RunEventsFor(30);
                    return true;
                }
            return false;
        };
        EXPECT_TRUE(press(Qt::CTRL | Qt::Key_S));
        // Checked while the window is still open, so the file comes from Ctrl+S and not from
        // closing.
        saved = std::filesystem::exists(dir / "addrbook.dat");
        responder.AnswerDialog([](CWnd* dlg) {
            dlg->SetDlgItemText(IDC_GP_NAME, "Dan");
            Command(dlg, IDOK);
            return IDOK;
        });
        EXPECT_TRUE(press(Qt::ALT | Qt::Key_G));
        // These keys are just looked up and not fired, since firing them would delete, open a
        // dialog or close the window in the middle of the test.
        for (QKeyCombination keys : {Qt::Key_Delete | Qt::NoModifier, Qt::ALT | Qt::Key_I, Qt::ALT | Qt::Key_F4})
            EXPECT_TRUE(std::ranges::any_of(GetWidget(sheet)->findChildren<QShortcut*>(),
                                            [&](QShortcut* s) { return s->key() == QKeySequence(keys); }));

        CColumnList& list = sheet->m_list;
        auto* tree = qobject_cast<QTreeView*>(GetWidget(&list));
        ASSERT_NE(tree, nullptr);
        auto order = [&] {
            std::string o;
            for (int i = 0; i < list.GetRowCount(); ++i)
                o += list.GetRowText(i, 0).str() + " ";
            orders.push_back(o);
        };
        order();
        // The list starts in ascending order. The first click on column 0 reverses it and the
        // second turns it back. Column 1 leaves the names ascending, and returning to column 0
        // starts ascending again, as a reversal needs two clicks on the same column in a row.
        for (int column : {0, 0, 1, 0}) {
            emit tree->header()->sectionClicked(column);
            order();
        }
    });
    EXPECT_TRUE(saved);
    ASSERT_EQ(book.GetCount(), 4);
    EXPECT_TRUE(book.GetEntryAt(3)->IsGroup());
    EXPECT_EQ(orders, (std::vector<std::string>{"Ann Bob Cy Dan ", "Dan Cy Bob Ann ", "Ann Bob Cy Dan ",
                                                "Ann Bob Cy Dan ", "Ann Bob Cy Dan "}));
}

// Personal Information.
class PersonalInfo : public AddrBookWindow {
protected:
    // Index -1 makes a new person, -2 a new group, and 0 or more edits the entry there. The result
    // is the position of a new entry, or -1 when an existing one was edited or nothing was added.
    // A script that does not send IDOK ends in a cancel.
    int Edit(int nIndex, const std::function<void(CWnd*)>& script)
    {
        responder.AnswerDialog([script](CWnd* dlg) {
            script(dlg);
            return IDCANCEL;
        });
        return book.EditEntry(nullptr, nIndex);
    }
};

TEST_F(PersonalInfo, NicknameFollowsTheNames)
{
    // Each step types one more character into a box (the box says it
    // changed, as typing does); the nickname box is read after each.
    std::vector<std::string> seen;
    const int nNew = Edit(-1, [&](CWnd* dlg) {
        auto type = [&](UINT nID, const char* text) {
            dlg->SetDlgItemText(int(nID), text);
            seen.push_back(Text(dlg, IDC_PI_NICKNAME).str());
        };
        // The space after "Ann " is dropped from the first name box as well as from the nickname,
        // which is what "first=Ann" records.
        for (const char* s : {"A", "An", "Ann", "Ann "})
            type(IDC_PI_FIRST_NAME, s);
        seen.push_back("first=" + Text(dlg, IDC_PI_FIRST_NAME).str());
        // From here the nickname joins both names with one space, and changing the first name to
        // "Anna" rebuilds it from both.
        for (const char* s : {"L", "Le", "Lee"})
            type(IDC_PI_LAST_NAME, s);
        type(IDC_PI_FIRST_NAME, "Anna");
        Command(dlg, IDOK);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "An", "Ann", "Ann", "first=Ann", "Ann L", "Ann Le", "Ann Lee",
                                              "Anna Lee"}));
    ASSERT_EQ(nNew, 0);
    const CAddrEntry* pEntry = book.GetEntryAt(0);
    EXPECT_EQ(pEntry->GetNickname(), "Anna Lee");
    EXPECT_EQ(pEntry->GetFirstName(), "Anna");
    EXPECT_EQ(pEntry->GetLastName(), "Lee");
    EXPECT_TRUE(book.m_bModified);

    // A nickname typed by hand is kept whatever the names do.
    book.m_bModified = FALSE;
    std::vector<std::string> boss;
    EXPECT_EQ(Edit(0,
                   [&](CWnd* dlg) {
                       dlg->SetDlgItemText(IDC_PI_NICKNAME, "Boss");
                       // Leaving the box ends the typing by hand. From then on the nickname no
                       // longer follows the names, even when both are emptied.
                       Notify(dlg, IDC_PI_NICKNAME, EN_KILLFOCUS);  // the caret leaves the box
                       const std::vector<std::pair<UINT, const char*>> steps = {{IDC_PI_FIRST_NAME, "Annie"},
                                                                                {IDC_PI_LAST_NAME, "Le"},
                                                                                {IDC_PI_LAST_NAME, ""},
                                                                                {IDC_PI_FIRST_NAME, ""}};
                       for (auto [nID, text] : steps) {
                           dlg->SetDlgItemText(int(nID), text);
                           boss.push_back(Text(dlg, IDC_PI_NICKNAME).str());
                       }
                       Command(dlg, IDOK);
                   }),
              -1);
    EXPECT_EQ(boss, (std::vector<std::string>{"Boss", "Boss", "Boss", "Boss"}));
    EXPECT_EQ(book.GetEntryAt(0)->GetNickname(), "Boss");
    EXPECT_TRUE(book.m_bModified);
    EXPECT_EQ(book.GetCount(), 1);

    // Cancel leaves the entry and the book alone.
    book.m_bModified = FALSE;
    // The script sends no IDOK, so Edit cancels the dialog and "Chief" must not reach the entry.
    Edit(0, [](CWnd* dlg) { dlg->SetDlgItemText(IDC_PI_NICKNAME, "Chief"); });
    EXPECT_EQ(book.GetEntryAt(0)->GetNickname(), "Boss");
    EXPECT_FALSE(book.m_bModified);
}

TEST_F(PersonalInfo, SwitchingLocationsKeepsTheNumbers)
{
    auto* p = Person("Ann");
    // The dialog has a single number box for all locations and opens on the first home number
    // here.
    p->SetPhoneHome1("555-0101");
    p->SetPhoneMobile("555-0104");
    book.AddEntry(p);
    std::vector<std::string> shown;
    Edit(0, [&](CWnd* dlg) {
        shown.push_back(Text(dlg, IDC_PI_NUMBER).str());
        // Typed while the home location is still selected. Switching must store it there before
        // the box is filled with the mobile number, or the edit would be lost.
        dlg->SetDlgItemText(IDC_PI_NUMBER, "555-0199");
        auto* pLocations = static_cast<CComboBox*>(dlg->GetDlgItem(IDC_PI_LOCATION));
        pLocations->SetCurSel(pLocations->FindStringExact(-1, "Mobile"));
        // SetCurSel sends no notification, so the dialog learns of the new location just through
        // this call.
        Notify(dlg, IDC_PI_LOCATION, CBN_SELCHANGE);
        shown.push_back(Text(dlg, IDC_PI_NUMBER).str());
        Command(dlg, IDOK);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"555-0101", "555-0104"}));
    const CAddrEntry* pEntry = book.GetEntryAt(0);
    EXPECT_EQ(pEntry->GetPhoneHome1(), "555-0199");
    EXPECT_EQ(pEntry->GetPhoneMobile(), "555-0104");
    // GetPhone answers with the mobile number, the location that was selected when OK was pressed.
    EXPECT_EQ(pEntry->GetPhone(), "555-0104");
}

TEST_F(PersonalInfo, AddressWithoutAtIsQuestioned)
{
    struct Case {
        const char* typed;
        int answer;  // 0: no question expected
        const char* stored;
    } cases[] = {
        {"  kim@example.com ", 0, "kim@example.com"},
        {" kim.example.com", IDNO, "kim.example.com"},
        {"kim.example.com", IDYES, "kim.example.com"},
    };
    for (const Case& c : cases) {
        // Each case has its own book and responder, so the new entry is at position 0 and the
        // questions counted belong to this case alone.
        CDMAddrBook local;
        local.SetPath((dir / "local.dat").c_str());
        CModalResponder answers;
        std::string inBox;
        bool focusBack = false;
        answers.AnswerDialog([&](CWnd* dlg) {
            dlg->ShowWindow(SW_SHOW);
            dlg->SetDlgItemText(IDC_PI_EMAIL, c.typed);
            CWnd* pCompany = dlg->GetDlgItem(IDC_PI_COMPANY);
            // The focus is put elsewhere first, so finding it in the address box later means that
            // the dialog moved it back. That needs a shown window, and the wait makes sure the
            // move has really happened.
            pCompany->SetFocus();
            EXPECT_TRUE(RunEventsUntil([&] { return CWnd::GetFocus() == pCompany; }, 2000))
                << "the Company box never took the keyboard focus";
            // The first case is meant to ask nothing, so no answer is queued for it.
            if (c.answer)
                answers.Answer(c.answer);
            Notify(dlg, IDC_PI_EMAIL, EN_KILLFOCUS);
            // Outer spaces are gone from the box whatever the answer. No keeps the text too and
            // just returns the focus for another try.
            inBox = Text(dlg, IDC_PI_EMAIL).str();
            CWnd* pEMail = dlg->GetDlgItem(IDC_PI_EMAIL);
            // After No the focus may take a while to arrive, so this waits for up to 2000 ms. In
            // the other cases a short run of events gives an unwanted move the chance to show.
            if (c.answer == IDNO)
                RunEventsUntil([&] { return CWnd::GetFocus() == pEMail; }, 2000);
            else
                RunEventsFor(20);
            focusBack = CWnd::GetFocus() == pEMail;
            // OK takes the address as it stands and asks no second time, so the count of questions
            // stays at one.
            Command(dlg, IDOK);
            return IDOK;
        });
        ASSERT_EQ(local.EditEntry(nullptr, -1), 0) << c.typed;
        EXPECT_EQ(inBox, c.stored) << c.typed;
        EXPECT_EQ(local.GetEntryAt(0)->GetEMail(), c.stored);
        int nQuestions = 0;
        for (const ModalQuestion& q : answers.Asked())
            if (q.kind == ModalQuestion::MessageBox) {
                ++nQuestions;
                EXPECT_EQ(q.text, "Most Internet addresses contain an @ symbol. Do you want to enter "
                                  "the address without the @ symbol?");
                EXPECT_EQ(q.caption, "");
                EXPECT_EQ(q.type & MB_TYPEMASK, UINT(MB_YESNO));
            }
        EXPECT_EQ(nQuestions, c.answer ? 1 : 0) << c.typed;
        EXPECT_EQ(focusBack, c.answer == IDNO) << c.typed;
    }
}

// Group Properties.
TEST_F(PersonalInfo, GroupMembersMoveBetweenTheLists)
{
    book.AddEntry(Person("Ann"));
    book.AddEntry(Person("Bob"));
    // Positions are Ann 0, Bob 1, Team 2 and Crew 3; Team starts with Ann as its member.
    book.AddEntry(Group("Team", {0}));
    book.AddEntry(Group("Crew", {}));
    book.m_bModified = FALSE;

    std::vector<std::string> members, others, afterAdd, afterRemove;
    BOOL bAddEnabled = TRUE, bRemoveEnabled = TRUE, bAddAfterPick = FALSE;
    EXPECT_EQ(Edit(2,
                   [&](CWnd* dlg) {
                       members = ListTexts(dlg, IDC_GP_MEMBERS);
                       others = ListTexts(dlg, IDC_GP_NONMEMBERS);
                       // Each button is enabled by a selection in the list it takes from, so both
                       // are off when the dialog opens.
                       bAddEnabled = dlg->GetDlgItem(IDC_GP_ADD)->IsWindowEnabled();
                       bRemoveEnabled = dlg->GetDlgItem(IDC_GP_REMOVE)->IsWindowEnabled();
                       // Crew is selected before Bob, yet both lists and the stored members come
                       // out as Bob, then Crew: {1, 3}.
                       SelectListRow(dlg, IDC_GP_NONMEMBERS, "Crew");
                       SelectListRow(dlg, IDC_GP_NONMEMBERS, "Bob");
                       bAddAfterPick = dlg->GetDlgItem(IDC_GP_ADD)->IsWindowEnabled();
                       Notify(dlg, IDC_GP_ADD, BN_CLICKED);
                       afterAdd = ListTexts(dlg, IDC_GP_MEMBERS);
                       // Ann moves back to the non-members. Bob and Crew have left that list, so
                       // she is alone in it.
                       SelectListRow(dlg, IDC_GP_MEMBERS, "Ann");
                       Notify(dlg, IDC_GP_REMOVE, BN_CLICKED);
                       afterRemove = ListTexts(dlg, IDC_GP_NONMEMBERS);
                       Command(dlg, IDOK);
                   }),
              -1);
    // A group never lists itself; a group can join another.
    EXPECT_EQ(members, (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(others, (std::vector<std::string>{"Bob", "Crew"}));
    EXPECT_FALSE(bAddEnabled);
    EXPECT_FALSE(bRemoveEnabled);
    EXPECT_TRUE(bAddAfterPick);
    EXPECT_EQ(afterAdd, (std::vector<std::string>{"Ann", "Bob", "Crew"}));
    EXPECT_EQ(afterRemove, (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(Members(book, 2), (std::vector<int>{1, 3}));
    EXPECT_TRUE(book.m_bModified);

    // Cancel keeps the old members.
    book.m_bModified = FALSE;
    // Moves between the lists stay in the dialog until OK, so removing Bob and then cancelling
    // leaves the group as it was.
    Edit(2, [&](CWnd* dlg) {
        SelectListRow(dlg, IDC_GP_MEMBERS, "Bob");
        Notify(dlg, IDC_GP_REMOVE, BN_CLICKED);
    });
    EXPECT_EQ(Members(book, 2), (std::vector<int>{1, 3}));
    EXPECT_FALSE(book.m_bModified);
}

TEST_F(PersonalInfo, NewGroupNeedsANameAndCancelAddsNothing)
{
    book.AddEntry(Person("Ann"));
    book.m_bModified = FALSE;
    // Cancel on a new group: the book is as it was.
    EXPECT_EQ(Edit(-2, [](CWnd* dlg) { dlg->SetDlgItemText(IDC_GP_NAME, "Band"); }), -1);
    EXPECT_EQ(book.GetCount(), 1);
    EXPECT_FALSE(book.m_bModified);

    // OK without a name is refused and the dialog stays; with a name and no
    // members the group is added empty.
    bool stayed = false;
    const int nNew = Edit(-2, [&](CWnd* dlg) {
        // The name is still empty, so OK shows the message and returns with the dialog open.
        // IsEnded can be read at once because the command has been handled by then.
        Command(dlg, IDOK);
        stayed = !static_cast<CDialog*>(dlg)->IsEnded();
        dlg->SetDlgItemText(IDC_GP_NAME, "Band");
        Command(dlg, IDOK);
    });
    EXPECT_TRUE(stayed);
    ASSERT_EQ(nNew, 1);
    EXPECT_TRUE(book.GetEntryAt(1)->IsGroup());
    EXPECT_EQ(book.GetEntryAt(1)->GetNickname(), "Band");
    EXPECT_TRUE(Members(book, 1).empty());
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("You must enter a name for this group."));

    // New Entry inside the dialog lists the new person among the non-members.
    std::vector<std::string> others;
    Edit(1, [&](CWnd* dlg) {
        // Queued before the click because the person dialog opens, is answered and closes inside
        // Notify; the list read afterwards already holds Cy.
        responder.AnswerDialog([](CWnd* info) {
            info->SetDlgItemText(IDC_PI_FIRST_NAME, "Cy");
            Command(info, IDOK);
            return IDOK;
        });
        Notify(dlg, IDC_GP_NEW_ENTRY, BN_CLICKED);
        others = ListTexts(dlg, IDC_GP_NONMEMBERS);
    });
    // Band, the group being edited, is not offered as a member of itself.
    EXPECT_EQ(others, (std::vector<std::string>{"Ann", "Cy"}));
    // A position naming nothing opens nothing.
    EXPECT_EQ(book.EditEntry(nullptr, 99), -1);
}

// The Desk menu's Address Book opens the shared book's window.
class CWindowBookServices : public IMailServices {
public:
    // Hands out a new book on each call; the application object keeps the one it shares.
    CAddrBookBase* CreateAddressBook() override { return new CDMAddrBook; }
};

TEST(AddrBookCommand, DeskCommandOpensTheWindow)
{
    // No fixture is used here, so the resources have to be registered before the window can be
    // built.
    RegisterVelnaroResources();
    CWindowBookServices services;
    RegisterMailServices(&services);
    RegisterAddressBookCommand();
    CModalResponder responder;
    std::string caption;
    responder.AnswerDialog([&](CWnd*) {
        // The sheet is recorded before its script runs, so the last question asked is the sheet
        // itself and its text is the caption.
        caption = responder.Asked().back().text;
        return IDCANCEL;
    });
    // Returns once the window has closed, and a true result means that a registered target took
    // the command. The caption is therefore set when the next line compares it.
    EXPECT_TRUE(RouteToCommandTargets(ID_DESK_ADDRESS_BOOK, 0, nullptr, nullptr));
    EXPECT_EQ(caption, "Address Book");
    // The services object is local, so the registration must end before it goes out of scope.
    RegisterMailServices(nullptr);
}

}  // namespace
