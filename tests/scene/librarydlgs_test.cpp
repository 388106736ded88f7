// The library and monitor dialogs made from their templates and driven
// through their controls, on a library and monitor list in a fresh home.
#include "platform/base/collections.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "scene/dib.h"
#include "scene/library.h"
#include "scene/librarydlgs.h"
#include "scene/monitordlgs.h"
#include "scene/monitors.h"
#include "support/columnlistrow.h"
#include "support/openedaddresses.h"
#include "support/pump.h"
#include "support/scenedirs.h"
#include "support/scenereset.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Each test starts with an empty library for user "ann" and with the scene's folders pointed into
// a temporary home. A test queues its answers on a CModalResponder before it opens anything, and
// the dialogs take them in the order they open, nested ones included. So the order of the
// AnswerDialog and Answer calls must match the order of the presses inside the handlers. home is
// declared first and so is destroyed last, after the members that refer to its folders.
struct LibraryDialogs : ::testing::Test {
    QTemporaryDir home;
    CTestSceneDirs dirs;
    COpenedAddresses addresses;

    void SetUp() override
    {
        RegisterVelnaroResources();
        // The folder strings end in a slash because file names are appended to them directly, as
        // in Dir() + "Library.dat".
        const std::string dir = home.path().toStdString() + "/";
        QDir().mkpath(home.path() + "/users/ann");
        // The folders are made up front because writing a file does not create its missing
        // parents; the picture test saves bitmaps straight into rtres.
        QDir().mkpath(home.path() + "/rtres");
        dirs.base = dir.c_str();
        dirs.user = (dir + "users/ann/").c_str();
        dirs.rtres = (dir + "rtres/").c_str();
        ResetMonitorPictureList();
        // Installed directly instead of through LoginLibrary, so no earlier library is saved into
        // the new home. The user name must match the one in OnDisk, since a private bookcase of
        // any other owner would be set aside there and not listed.
        SetLibrary(std::make_unique<CLibrary>("ann"));
    }
    void TearDown() override
    {
        // The library is global while the folders belong to the fixture, so it is dropped here,
        // before the members are destroyed and the home is removed.
        SetLibrary(nullptr);
        ResetMonitorPictureList();
    }

    std::string Dir() const { return home.path().toStdString() + "/"; }

    // The command goes straight to the dialog and the button is not consulted, so a disabled
    // button would be "pressed" too. Tests that care about the enabled state ask IsWindowEnabled
    // themselves.
    static void Press(CWnd* dlg, UINT id) { dlg->SendMessage(WM_COMMAND, MAKELONG(id, BN_CLICKED)); }
    static std::string Text(CWnd* dlg, UINT id)
    {
        CString text;
        dlg->GetDlgItemText(int(id), text);
        return text.c_str();
    }

    // The bookcases of "Library.dat" as "name(owner, private): titles".
    std::vector<std::string> OnDisk() const
    {
        // Reads the file through a second library, so that a change made only in memory does not
        // show. The result of Load is ignored: a file that was never written gives the same empty
        // list as one without bookcases.
        CLibrary library("ann");
        library.Load((Dir() + "Library.dat").c_str());
        std::vector<std::string> out;
        for (int i = 0; i < library.GetSectionCount(); ++i) {
            const CSection* s = library.GetSection(i);
            std::string text = std::string(s->m_strName.c_str()) + "(" + s->m_strOwner.c_str() +
                               (s->m_bPrivate ? ", private):" : ", shared):");
            // What follows the @ is the bookcase name stored in the book itself. A rename that
            // reached only the bookcase would read "Museums(ann, shared): Louvre@Art". The space
            // comes before each title, so an empty bookcase ends at the colon.
            for (int b = 0; b < s->GetBookCount(); ++b)
                text +=
                    std::string(" ") + s->GetBook(b)->m_strTitle.c_str() + "@" + s->GetBook(b)->m_strSection.c_str();
            out.push_back(text);
        }
        return out;
    }

    // Rows as the list shows them, with " *" after the current one. The books of a closed bookcase
    // have no rows, so row numbers shift whenever a bookcase opens or closes; the row numbers in
    // the tests count on the state at that moment.
    static std::vector<std::string> Rows(CWnd* dlg)
    {
        auto* tree = dynamic_cast<CColumnList*>(dlg->GetDlgItem(IDC_LIBRARY_TREE));
        std::vector<std::string> rows;
        for (int i = 0; i < tree->GetRowCount(); ++i)
            rows.push_back(std::string(tree->GetRowText(i, 0).c_str()) + (i == tree->GetSelectedRow() ? " *" : ""));
        return rows;
    }
    // Sends the notice as a Windows list control would: the id and code packed in WPARAM, the
    // control's handle in LPARAM. It carries no row, so the dialog acts on whichever row is
    // current.
    static void Notify(CWnd* dlg, UINT code)
    {
        dlg->SendMessage(WM_COMMAND, MAKELONG(IDC_LIBRARY_TREE, code),
                         reinterpret_cast<LPARAM>(dlg->GetDlgItem(IDC_LIBRARY_TREE)->m_hWnd));
    }
    // The row is made current before the notice is sent, because the dialog looks up the current
    // row when it handles the notice.
    static void Select(CWnd* dlg, int row)
    {
        dynamic_cast<CColumnList*>(dlg->GetDlgItem(IDC_LIBRARY_TREE))->SelectRow(row);
        Notify(dlg, LBN_SELCHANGE);
    }
    // The left button pressed and let go on the tree's rows, at a point of
    // its viewport, as the window system delivers a click; a double click
    // is a second press told as a double click too.
    static void ClickTree(CWnd* dlg, QPoint at, bool bDouble = false)
    {
        // Qt item views take mouse events on their viewport, not on the outer widget, and row
        // positions are in viewport coordinates. Unlike Press and Select, this goes through the
        // control's own mouse handling.
        QWidget* viewport = ListView(*dynamic_cast<CColumnList*>(dlg->GetDlgItem(IDC_LIBRARY_TREE)))->viewport();
        const QPoint global = viewport->mapToGlobal(at);
        // `buttons` is the state after the event, as Qt defines it: the left button is held during
        // a press and none is held once it is released.
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (bDouble) {
            send(QEvent::MouseButtonPress, Qt::LeftButton);
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
        }
        // sendEvent has delivered the clicks by now; this lets work they queued run before the
        // caller reads the rows.
        RunEventsFor(20);
    }
    static CColumnList& Tree(CWnd* dlg) { return *dynamic_cast<CColumnList*>(dlg->GetDlgItem(IDC_LIBRARY_TREE)); }
};

}  // namespace

TEST_F(LibraryDialogs, ABookcaseMadeForAPageThenRenamedAndRemoved)
{
    // The page shown, saved into a bookcase made with Add... in Book
    // Properties.
    CModalResponder r;
    std::vector<std::string> before;
    // This handler is still running when Add... opens the bookcase dialog, which takes the next
    // queued answer. Press returns once that dialog has closed, so the OK that follows finds the
    // new bookcase ready.
    r.AnswerDialog([&](CWnd* w) {
        before = {Text(w, IDC_BOOK_TITLE), Text(w, IDC_BOOK_LOCATION),
                  std::to_string(static_cast<CComboBox*>(w->GetDlgItem(IDC_BOOK_BOOKCASE))->GetCount())};
        Press(w, IDC_BOOK_ADD_BOOKCASE);
        w->SendMessage(WM_COMMAND, IDOK);
        // The OK sent above has already ended the dialog, and that result stands. The returned
        // IDCANCEL counts only if OK was refused, and then the check on the outcome fails instead
        // of the test hanging.
        return IDCANCEL;
    });
    r.AnswerDialog([&](CWnd* w) {
        w->SetDlgItemText(IDC_BOOKCASE_NAME, "Hobbies");
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    EXPECT_TRUE(SavePageToLibrary(nullptr, "", "http://kites.example/"));
    // The page was saved with an empty title, so the title box offers the address instead. The "0"
    // is the number of bookcases to choose from before Add... was pressed.
    EXPECT_EQ(before, (std::vector<std::string>{"http://kites.example/", "http://kites.example/", "0"}));
    // A bookcase made through the dialog is private unless told otherwise, whereas those the other
    // tests make with AddSection come out shared.
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"Hobbies(ann, private): http://kites.example/@Hobbies"}));

    // Library Management: a second book, the bookcase renamed (its books
    // follow), opened, then removed with its books.
    std::vector<std::vector<std::string>> rows;
    std::string preset;
    r.AnswerDialog([&](CWnd* w) {
        rows.push_back(Rows(w));
        Select(w, 0);
        // The three modal steps of this handler use the answers queued below in turn: New Book,
        // then the bookcase's properties, then the Yes to the removal question.
        Press(w, IDC_LIBRARY_NEW_BOOK);
        Press(w, IDC_LIBRARY_PROPERTIES);
        // On a bookcase row a double click opens it. Row 0 is still current, so its two books
        // become rows 1 and 2, and only then can Select(w, 2) reach Kite Club.
        Notify(w, LBN_DBLCLK);
        rows.push_back(Rows(w));
        Select(w, 2);
        rows.push_back({w->GetDlgItem(IDC_LIBRARY_OPEN)->IsWindowEnabled() ? "open enabled" : "open disabled"});
        // Back to the bookcase row, so that Remove takes the whole bookcase; with row 2 current it
        // would concern the one book.
        Select(w, 0);
        Press(w, IDC_LIBRARY_REMOVE);
        rows.push_back(Rows(w));
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    r.AnswerDialog([&](CWnd* w) {  // New Book
        preset = Text(w, IDC_BOOK_BOOKCASE);
        w->SetDlgItemText(IDC_BOOK_TITLE, "Kite Club");
        w->SetDlgItemText(IDC_BOOK_LOCATION, "http://club.example/");
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    r.AnswerDialog([&](CWnd* w) {  // the bookcase's properties: renamed, shared
        w->SetDlgItemText(IDC_BOOKCASE_NAME, "Pastimes");
        w->CheckRadioButton(IDC_BOOKCASE_PRIVATE, IDC_BOOKCASE_SHARED, IDC_BOOKCASE_SHARED);
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    std::vector<std::string> afterRename;
    r.Answer(IDYES);  // remove the bookcase and its books
    CLibraryManagementDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // New Book starts with the bookcase of the current row already filled in; the handler never
    // sets it.
    EXPECT_EQ(preset, "Hobbies");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Hobbies"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Pastimes *", "      http://kites.example/", "      Kite Club"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"open enabled"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{}));
    const std::vector<ModalQuestion>& asked = r.Asked();
    ASSERT_FALSE(asked.empty());
    const ModalQuestion& question = asked[asked.size() - 1];
    EXPECT_EQ(question.text, "Are you sure you want to remove this bookshelf and all the books it contains?");
    // The second button of a Yes/No box is No, so pressing Enter at once removes nothing.
    EXPECT_EQ(question.type & (MB_TYPEMASK | MB_ICONMASK | MB_DEFMASK),
              UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{}));
}

TEST_F(LibraryDialogs, RenamingABookcaseCarriesItsBooksAndOpenOpensABook)
{
    CLibrary* library = GetLibrary();
    library->AddSection("Art");
    library->AddSection("Artists");
    // The book is handed to the bookcase, which keeps this very pointer; the tests do not delete
    // it.
    auto* book = new CBook;
    book->SetProperties("Louvre", "Art", "http://louvre.example/", 0, RGB(0, 0, 192));
    library->GetSection(0)->AddBook(book);

    // The bookcase name "ar" picks the alphabetically first match.
    CModalResponder r;
    std::string picked;
    r.AnswerDialog([&](CWnd* w) {
        picked = Text(w, IDC_BOOK_BOOKCASE);
        return IDCANCEL;
    });
    CBookPropertiesDlg props;
    // The match is on the start of the name and ignores case: "ar" fits both Art and Artists, and
    // Art sorts first.
    props.m_strBookcase = "ar";
    EXPECT_EQ(props.DoModal(), IDCANCEL);
    EXPECT_EQ(picked, "Art");

    r.AnswerDialog([&](CWnd* w) {
        Select(w, 0);
        Press(w, IDC_LIBRARY_PROPERTIES);
        // Opens the renamed bookcase, so Louvre takes row 1 and Artists moves down to row 2. The
        // double click on row 1 then falls on a book, where it means Open.
        Notify(w, LBN_DBLCLK);
        Select(w, 1);
        Notify(w, LBN_DBLCLK);  // a book: Open
        return IDCANCEL;
    });
    r.AnswerDialog([&](CWnd* w) {
        w->SetDlgItemText(IDC_BOOKCASE_NAME, "Museums");
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    CLibraryManagementDlg dlg;
    // The handler sends no OK and returns IDCANCEL, so the IDOK can only come from opening the
    // book, which closes the dialog.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(addresses.opened, (std::vector<CString>{"http://louvre.example/"}));
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"Museums(ann, shared): Louvre@Museums", "Artists(ann, shared):"}));
}

// A single click on a bookcase's branch button opens or closes that
// bookcase, whichever row was current, and makes it the current row; a
// bookcase without books has no button, and a click where it would be is a
// click on the row. A double click on a button is two clicks on it.
TEST_F(LibraryDialogs, BranchButtonsOpenAndCloseBookcases)
{
    CLibrary* library = GetLibrary();
    for (const char* name : {"Art", "Music", "Empty"})
        library->AddSection(name);
    const auto addBook = [library](int nSection, const char* title) {
        auto* book = new CBook;
        CSection* section = library->GetSection(nSection);
        book->SetProperties(title, section->m_strName, "http://books.example/", 0, RGB(0, 0, 192));
        section->AddBook(book);
    };
    addBook(0, "Louvre");
    addBook(0, "Prado");
    addBook(1, "Opera");

    CModalResponder r;
    std::vector<std::vector<std::string>> seen;
    r.AnswerDialog([&](CWnd* w) {
        // The clicks need real positions, so the dialog is shown and given time to lay out its
        // rows before any centre is worked out.
        GetWidget(w)->show();
        RunEventsFor(20);
        // Worked out anew for each click, since rows move as bookcases open: Music's button is at
        // row 3 while Art is open and at row 1 once Art has closed.
        const auto button = [w](int row) { return BranchButtonCentre(Tree(w), row); };
        seen.push_back(Rows(w));
        ClickTree(w, button(0));  // Art opens
        seen.push_back(Rows(w));
        ClickTree(w, RowCentre(Tree(w), 1));  // Louvre, current
        ClickTree(w, button(3));              // Music opens and becomes current
        seen.push_back(Rows(w));
        seen.push_back({w->GetDlgItem(IDC_LIBRARY_OPEN)->IsWindowEnabled() ? "open enabled" : "open disabled"});
        ClickTree(w, button(0));  // Art closes
        seen.push_back(Rows(w));
        // The two presses close and reopen Music. If the double-click event counted as a further
        // click, Music would end up closed and Opera would be missing from the rows.
        ClickTree(w, button(1), true);  // Music closes and opens again
        seen.push_back(Rows(w));
        ClickTree(w, button(3));  // no button on Empty: the row is clicked
        seen.push_back(Rows(w));
        w->SendMessage(WM_COMMAND, IDCANCEL);
        return IDCANCEL;
    });
    CLibraryManagementDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{
                        {"Art", "Music", "Empty"},
                        {"Art *", "      Louvre", "      Prado", "Music", "Empty"},
                        {"Art", "      Louvre", "      Prado", "Music *", "      Opera", "Empty"},
                        {"open disabled"},
                        {"Art *", "Music", "      Opera", "Empty"},
                        {"Art", "Music *", "      Opera", "Empty"},
                        {"Art", "Music", "      Opera", "Empty *"},
                    }));
}

// New Book with no bookcase chosen says so, and opens no book dialog.
TEST_F(LibraryDialogs, NewBookWithoutABookcaseSaysSo)
{
    GetLibrary()->AddSection("Art");
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        // Row -1 means no current row, so New Book has no bookcase to start from even though Art
        // exists.
        dynamic_cast<CColumnList*>(w->GetDlgItem(IDC_LIBRARY_TREE))->SelectRow(-1);
        Notify(w, LBN_SELCHANGE);
        Press(w, IDC_LIBRARY_NEW_BOOK);
        return IDCANCEL;
    });
    CLibraryManagementDlg dlg;
    dlg.DoModal();
    // Asked() records dialogs as well as message boxes: entry 0 is Library Management and entry 1
    // the note. A third entry would mean that the book dialog had opened after all.
    ASSERT_EQ(r.Asked().size(), 2u);
    EXPECT_EQ(r.Asked()[1].kind, ModalQuestion::MessageBox);
    EXPECT_EQ(r.Asked()[1].text, "Please select the bookcase for the new book first.");
    // Art exists only in memory here; being refused a new book does not write the library, so
    // there is nothing to read back.
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{}));
}

// A page saved to the library while no bookcase exists: OK says that the
// book needs a bookcase and keeps the dialog open; a bookcase made there
// with Add... then takes the book.
TEST_F(LibraryDialogs, SavingAPageWithoutABookcaseSaysSoAndKeepsTheDialog)
{
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        // Refused, as there is no bookcase yet. The note takes the queued IDOK, and the dialog
        // must still be open for the two steps that follow to work.
        w->SendMessage(WM_COMMAND, IDOK);
        Press(w, IDC_BOOK_ADD_BOOKCASE);
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    r.Answer(IDOK);  // the note that a bookcase is needed
    r.AnswerDialog([&](CWnd* w) {
        w->SetDlgItemText(IDC_BOOKCASE_NAME, "Kites");
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    EXPECT_TRUE(SavePageToLibrary(nullptr, "Kite Club", "http://club.example/"));
    const std::vector<ModalQuestion>& asked = r.Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].kind, ModalQuestion::MessageBox);
    EXPECT_EQ(asked[1].text, "Please choose the bookcase for this book, or make one with the Add button.");
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"Kites(ann, private): Kite Club@Kites"}));
}

// Two bookcases of one name: a new book started from the second goes into
// it, and a book's properties confirmed with its own bookcase name leave it
// where it stands, in Library Management and from the scene's book menu.
TEST_F(LibraryDialogs, BookcasesOfOneNameKeepTheirOwnBooks)
{
    CLibrary* library = GetLibrary();
    library->AddSection("Art");
    library->AddSection("Art");
    auto* book = new CBook;
    book->SetProperties("Louvre", "Art", "http://louvre.example/", 0, RGB(0, 0, 192));
    // The book goes into the second Art on purpose. A lookup by name finds the first one, so code
    // that went by name instead of by the chosen bookcase would move or add books there.
    library->GetSection(1)->AddBook(book);

    CModalResponder r;
    std::vector<std::string> rows;
    r.AnswerDialog([&](CWnd* w) {
        // Row 1 is the second Art. Once open it shows Louvre at row 2, and the new book is added
        // behind it at row 3.
        Select(w, 1);
        Notify(w, LBN_DBLCLK);  // the second bookcase opens
        Press(w, IDC_LIBRARY_NEW_BOOK);
        Select(w, 2);
        rows = Rows(w);
        Press(w, IDC_LIBRARY_PROPERTIES);
        return IDCANCEL;
    });
    r.AnswerDialog([&](CWnd* w) {  // New Book
        w->SetDlgItemText(IDC_BOOK_TITLE, "Prado");
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    r.AnswerDialog([&](CWnd* w) {  // the book's properties, its title changed
        w->SetDlgItemText(IDC_BOOK_TITLE, "Louvre Museum");
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    CLibraryManagementDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(rows, (std::vector<std::string>{"Art", "Art", "      Louvre *", "      Prado"}));
    // The first Art stays empty: neither the new book nor the confirmed properties went to the
    // first bookcase of that name.
    EXPECT_EQ(library->GetSection(0)->GetBookCount(), 0);
    ASSERT_EQ(library->GetSection(1)->GetBookCount(), 2);
    EXPECT_EQ(library->GetSection(1)->GetBook(0)->m_strTitle, CString("Louvre Museum"));
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"Art(ann, shared):", "Art(ann, shared): Louvre@Art Prado@Art"}));

    // The scene's book menu asks the same dialog for the book it shows.
    r.AnswerDialog([&](CWnd* w) {
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    BookProperties props{"Prado", "http://prado.example/", RGB(0, 0, 192), library->GetSection(1)};
    EXPECT_TRUE(LibraryServices().EditBookProperties(props));
    // The dialog shows only the name "Art", which both bookcases share, so confirming it unchanged
    // must hand back the section passed in and not the first match.
    EXPECT_EQ(props.section, library->GetSection(1));
}

TEST_F(LibraryDialogs, SelectNewsMonitorWaitsForAChoice)
{
    CModalResponder r;
    std::vector<std::string> names;
    // Both start at the opposite of what is expected, so the test also fails if the handler never
    // runs.
    bool okAtStart = true, endedWithoutChoice = true;
    r.AnswerDialog([&](CWnd* w) {
        auto* list = static_cast<CListBox*>(w->GetDlgItem(IDC_SELECTMONITOR_LIST));
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            names.push_back(text.c_str());
        }
        okAtStart = w->GetDlgItem(IDOK)->IsWindowEnabled();
        // Sent past the disabled button, to show that the dialog itself refuses OK while nothing
        // is chosen.
        w->SendMessage(WM_COMMAND, IDOK);
        endedWithoutChoice = static_cast<CDialog*>(w)->IsEnded();
        list->SetCurSel(list->FindStringExact(-1, "Sports"));
        // Setting a list box's selection from code sends no notice to its dialog, so the notice a
        // user's click would cause is sent by hand; it is what enables OK.
        w->SendMessage(WM_COMMAND, MAKELONG(IDC_SELECTMONITOR_LIST, LBN_SELCHANGE), LPARAM(list->m_hWnd));
        EXPECT_TRUE(w->GetDlgItem(IDOK)->IsWindowEnabled());
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    CSelectMonitorDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(okAtStart);
    EXPECT_FALSE(endedWithoutChoice);
    // The result is the monitor's own number, not its row: the list is sorted by name, which puts
    // Sports at row 5, while row 3 holds Monitor 7.
    EXPECT_EQ(dlg.m_nMonitor, 3);
    EXPECT_EQ(names, (std::vector<std::string>{"Business", "Monitor 5", "Monitor 6", "Monitor 7", "Monitor 8", "Sports",
                                               "Weather", "World News"}));
}

TEST_F(LibraryDialogs, MonitorPropertiesChecksTheNameAndThePicture)
{
    // A bitmap in the run-time resources, one elsewhere, and a file that is
    // no bitmap.
    CDIB dib;
    ASSERT_TRUE(dib.Create(4, 4));
    // Named after the picture that the Dining subject fills in further down.
    ASSERT_TRUE(dib.Save((Dir() + "rtres/resturnt.bmp").c_str()));
    QDir().mkpath(home.path() + "/pictures");
    const std::string elsewhere = Dir() + "pictures/mine.bmp";
    ASSERT_TRUE(dib.Save(elsewhere.c_str()));
    // It lies in rtres so that the bare name "notes.bmp" is found and the check of the contents is
    // reached; outside that folder it could only give the wrong-path message.
    QFile text(QString::fromStdString(Dir() + "rtres/notes.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some words");
    // QFile buffers what is written, so the file is closed before the dialog reads it.
    text.close();

    CMonitorPropertiesDlg dlg;
    dlg.m_strName = "Monitor 5";
    dlg.m_strImage = "defmon.bmp";
    dlg.m_strMonitorFile = "monitor5.mon";
    CModalResponder r;
    std::vector<std::string> seen;
    r.AnswerDialog([&](CWnd* w) {
        auto* subjects = static_cast<CListBox*>(w->GetDlgItem(IDC_MONITOR_SUBJECTS));
        CString first, last;
        subjects->GetText(0, first);
        subjects->GetText(subjects->GetCount() - 1, last);
        seen.push_back(std::to_string(subjects->GetCount()) + " " + first.c_str() + ".." + last.c_str());
        seen.push_back(w->GetDlgItem(IDC_MONITOR_FILE)->IsWindowVisible() ? "file shown" : "file hidden");
        subjects->SetCurSel(subjects->FindStringExact(-1, "Dining"));
        w->SendMessage(WM_COMMAND, MAKELONG(IDC_MONITOR_SUBJECTS, LBN_SELCHANGE), LPARAM(subjects->m_hWnd));
        // Choosing a subject fills in both boxes. The final 1 says that the subject is still
        // selected: text set by the dialog itself must not count as typing, which clears it.
        seen.push_back(Text(w, IDC_MONITOR_NAME) + " " + Text(w, IDC_MONITOR_IMAGE) + " " +
                       std::to_string(subjects->GetCurSel() >= 0));
        // Typing an image clears the subject and keeps the text.
        w->SetDlgItemText(IDC_MONITOR_IMAGE, "nothere.bmp");
        seen.push_back(Text(w, IDC_MONITOR_IMAGE) + " " + std::to_string(subjects->GetCurSel() >= 0));
        w->SendMessage(WM_COMMAND, IDOK);  // no such file
        w->SetDlgItemText(IDC_MONITOR_IMAGE, "notes.bmp");
        w->SendMessage(WM_COMMAND, IDOK);  // not a bitmap
        // The picture is still the bad notes.bmp, yet the third message is about the name, so the
        // name is checked first and one OK gives one message.
        w->SetDlgItemText(IDC_MONITOR_NAME, "");
        w->SendMessage(WM_COMMAND, IDOK);  // no name
        seen.push_back(static_cast<CDialog*>(w)->IsEnded() ? "ended" : "open");
        w->SetDlgItemText(IDC_MONITOR_NAME, "Mine");
        Press(w, IDC_MONITOR_CHOOSE_IMAGE);
        seen.push_back(Text(w, IDC_MONITOR_IMAGE));
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    // One answer for each refused OK. They must be queued before the file dialog's answer, because
    // the three messages come up before Choose Image is pressed.
    for (int i = 0; i < 3; ++i)
        r.Answer(IDOK);
    r.AnswerDialog([&](CWnd* w) {
        static_cast<CFileDialog*>(w)->Choose(elsewhere.c_str());
        // Here the returned value matters: choosing the path does not close the file dialog, the
        // IDOK does.
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen, (std::vector<std::string>{"17 Arts..World News", "file hidden", "Dining resturnt.bmp 1",
                                              "nothere.bmp 0", "open", elsewhere}));
    std::vector<std::string> messages;
    // Asked() also holds the properties dialog and the file dialog, so only the message boxes are
    // picked out.
    for (const ModalQuestion& q : r.Asked())
        if (q.kind == ModalQuestion::MessageBox) {
            messages.push_back(q.text);
            EXPECT_EQ(q.type & (MB_ICONMASK | MB_MODEMASK), UINT(MB_ICONEXCLAMATION | MB_TASKMODAL));
        }
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "You entered an incorrect path. Please enter a valid path.",
                            "You either entered an incorrect path or the file is not a Windows bitmap file. Please "
                            "enter a valid path or a file that is a Windows bitmap file path.",
                            "You must enter at least 1 character."}));
    EXPECT_EQ(dlg.m_strName, CString("Mine"));
    // A picture from outside the run-time resources keeps its full path, while those inside go by
    // the bare file name.
    EXPECT_EQ(dlg.m_strImage, CString(elsewhere.c_str()));
    EXPECT_EQ(dlg.m_strMonitorFile, CString("monitor5.mon"));
}
