/*
 * Runs the dialogs through which the user edits the library: one for a bookcase, one for a book,
 * and a tree that manages them all. The two property dialogs only collect values in their members;
 * their callers fill these before DoModal and apply them after IDOK. The exception is a bookcase
 * added from the book dialog, which enters the library at once. The tree dialog works on the
 * library's own objects and rebuilds its rows after each change, so what it changes stays in
 * memory even when it is cancelled.
 */
#include "scene/librarydlgs.h"

#include "core/listcontrol.h"
#include "core/velnaroapp.h"
#include "platform/base/collections.h"
#include "platform/ui/app.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "resources/bitmaps.h"
#include "resources/controls.h"
#include "resources/templates.h"
#include "scene/library.h"

#include <algorithm>

namespace {

constexpr COLORREF kNewBookColor = RGB(0, 0, 192);
const char kChooseBookcaseText[] = "Please select the bookcase for the new book first.";
const char kNoBookcaseText[] = "Please choose the bookcase for this book, or make one with the Add button.";
// The second button, No, is the default, so pressing Enter by habit removes nothing.
constexpr UINT kQuestion = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;

// Runs Bookcase Properties for a new bookcase; its name is empty when the
// user cancelled or gave none.
CSection NewBookcase(CWnd* pParent)
{
    // The section serves only to carry the name and the private flag; AddSectionCopy sets the
    // owner and makes the object the library keeps.
    CBookcasePropertiesDlg dlg(pParent);
    CSection section;
    if (dlg.DoModal() == IDOK && !dlg.m_strName.IsEmpty()) {
        section.m_strName = dlg.m_strName;
        section.m_bPrivate = dlg.m_nAccess == 0;
    }
    return section;
}

// Appends a new book to the bookcase of that name and saves the library;
// the bookcase it was started from, when that one still bears the name
// chosen (two bookcases may share a name).
BOOL AddBook(const CBookPropertiesDlg& dlg, CSection* pStartedFrom = nullptr)
{
    CLibrary* pLibrary = GetLibrary();
    CSection* pSection = pStartedFrom;
    // Say two bookcases are called News and the user started from the second: the name still
    // matches, so the book goes there, while FindSection would return the first. Only another
    // name, or no starting bookcase, leads to the search.
    if (!pSection || pSection->m_strName != dlg.m_strBookcase)
        pSection = pLibrary ? pLibrary->FindSection(dlg.m_strBookcase) : nullptr;
    if (!pSection)
        return FALSE;
    auto* pBook = new CBook;
    // Takes the name from the bookcase found, so the book and its bookcase agree from the start.
    pBook->SetProperties(dlg.m_strTitle, pSection->m_strName, dlg.m_strLocation, 0, dlg.m_color);
    pSection->AddBook(pBook);
    SaveLibrary();
    return TRUE;
}

}  // namespace

// ---- Bookcase Properties

CBookcasePropertiesDlg::CBookcasePropertiesDlg(CWnd* pParent) : CDialog(IDD_BOOKCASE_PROPERTIES, pParent) {}

BOOL CBookcasePropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_BOOKCASE_NOTE, kPrivateBookcaseNote);
    return TRUE;
}

// The radio value counts from the Private button: 0 is private and 1 is shared. Code that reads
// m_nAccess compares it with 0.
void CBookcasePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_BOOKCASE_NAME, m_strName);
    DDX_Radio(pDX, IDC_BOOKCASE_PRIVATE, m_nAccess);
}

// ---- Book Properties

BEGIN_MESSAGE_MAP(CBookPropertiesDlg, CDialog)
    ON_EN_CHANGE(IDC_BOOK_TITLE, OnTitleChange)
    ON_BN_CLICKED(IDC_BOOK_CHOOSE_COLOR, OnChooseColor)
    ON_BN_CLICKED(IDC_BOOK_ADD_BOOKCASE, OnAddBookcase)
END_MESSAGE_MAP()

CBookPropertiesDlg::CBookPropertiesDlg(CWnd* pParent) : CDialog(IDD_BOOK_PROPERTIES, pParent) {}

// The sample control is attached first because its colour is read or set further down. The
// bookcase list is only read here; FillBookcases fills it and sets its selection. With nothing
// selected, m_strBookcase keeps its former value.
void CBookPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BOOK_COLOR, m_sample);
    DDX_Text(pDX, IDC_BOOK_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_BOOK_LOCATION, m_strLocation);
    if (pDX->m_bSaveAndValidate) {
        if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_BOOK_BOOKCASE)); pCombo && pCombo->GetCurSel() >= 0)
            pCombo->GetLBText(pCombo->GetCurSel(), m_strBookcase);
        m_color = m_sample.GetColor();
    } else {
        m_sample.SetColor(m_color);
    }
}

// Lists the visible bookcases and selects the one m_strBookcase asks for, then writes the selected
// name back to m_strBookcase. A name that matches nothing is thus replaced by the first in the
// list, and with no bookcases at all it stays as it was.
void CBookPropertiesDlg::FillBookcases()
{
    auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_BOOK_BOOKCASE));
    if (!pCombo)
        return;
    pCombo->ResetContent();
    CStringList names;
    if (const CLibrary* pLibrary = GetLibrary())
        pLibrary->GetSectionNames(names);
    for (POSITION pos = names.GetHeadPosition(); pos;)
        pCombo->AddString(names.GetNext(pos));
    // The control keeps the names sorted: the first that begins with the
    // bookcase name is the alphabetically first.
    int nSelect = pCombo->GetCount() > 0 ? 0 : -1;
    // Both sides are put in lower case, so "new" finds "News" in a list of Music and News. An
    // empty name is the beginning of every name and selects the first entry.
    CString strPrefix = m_strBookcase;
    strPrefix.MakeLower();
    for (int i = 0; i < pCombo->GetCount(); ++i) {
        CString strName;
        pCombo->GetLBText(i, strName);
        strName.MakeLower();
        if (strName.Left(strPrefix.GetLength()) == strPrefix) {
            nSelect = i;
            break;
        }
    }
    pCombo->SetCurSel(nSelect);
    if (nSelect >= 0)
        pCombo->GetLBText(nSelect, m_strBookcase);
}

BOOL CBookPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillBookcases();
    UpdateData(FALSE);
    // Called by hand, after the title has reached its control, so that OK starts disabled when the
    // dialog opens without a title.
    OnTitleChange();
    return TRUE;
}

void CBookPropertiesDlg::OnTitleChange()
{
    CString strTitle;
    GetDlgItemText(IDC_BOOK_TITLE, strTitle);
    m_strTitle = strTitle;
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->EnableWindow(!strTitle.IsEmpty());
}

// The colour goes only into the sample; m_color follows at the next UpdateData(TRUE), so
// cancelling the book dialog leaves it unchanged.
void CBookPropertiesDlg::OnChooseColor()
{
    CColorDialog dlg(m_sample.GetColor(), CC_RGBINIT | CC_PREVENTFULLOPEN, this);
    // The colour dialog reads and writes 16 custom colours through this pointer, so the array must
    // live until DoModal returns. It starts black each time, and custom colours are not
    // remembered.
    COLORREF custom[16] = {};
    dlg.m_cc.lpCustColors = custom;
    if (dlg.DoModal() == IDOK)
        m_sample.SetColor(dlg.GetColor());
}

void CBookPropertiesDlg::OnAddBookcase()
{
    CSection section = NewBookcase(this);
    CLibrary* pLibrary = GetLibrary();
    if (section.m_strName.IsEmpty() || !pLibrary)
        return;
    // The bookcase is in the library from here on, even if the book dialog is then cancelled; it
    // reaches the file with the next save.
    pLibrary->AddSectionCopy(section);
    // Typed title and location are fetched first, or the UpdateData(FALSE) below would overwrite
    // them with old values. This also sets m_strBookcase to the old selection, so the new name
    // must be assigned after it.
    UpdateData(TRUE);
    m_strBookcase = section.m_strName;
    FillBookcases();
    UpdateData(FALSE);
}

// EndDialog is the only way out with IDOK; each early return leaves the dialog open with what was
// typed.
void CBookPropertiesDlg::OnOK()
{
    if (!UpdateData(TRUE) || m_strTitle.IsEmpty())
        return;
    // A book needs a bookcase to stand in: without one the dialog stays
    // open and says so, rather than closing and keeping nothing.
    auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_BOOK_BOOKCASE));
    if (!pCombo || pCombo->GetCurSel() < 0) {
        AfxMessageBox(kNoBookcaseText, MB_OK | MB_ICONINFORMATION);
        // The focus goes where the user can go on: to the list when it has entries to choose from,
        // otherwise to the Add button.
        if (CWnd* pFocus = GetDlgItem(pCombo && pCombo->GetCount() > 0 ? IDC_BOOK_BOOKCASE : IDC_BOOK_ADD_BOOKCASE))
            pFocus->SetFocus();
        return;
    }
    EndDialog(IDOK);
}

// ---- Library Management

BEGIN_MESSAGE_MAP(CLibraryManagementDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_LIBRARY_TREE, OnSelChange)
    ON_LBN_DBLCLK(IDC_LIBRARY_TREE, OnDblClk)
    ON_CONTROL(CLN_EXPANDBUTTON, IDC_LIBRARY_TREE, OnExpandButton)
    ON_BN_CLICKED(IDC_LIBRARY_OPEN, OnOpen)
    ON_BN_CLICKED(IDC_LIBRARY_NEW_BOOKCASE, OnNewBookcase)
    ON_BN_CLICKED(IDC_LIBRARY_NEW_BOOK, OnNewBook)
    ON_BN_CLICKED(IDC_LIBRARY_PROPERTIES, OnProperties)
    ON_BN_CLICKED(IDC_LIBRARY_REMOVE, OnRemove)
END_MESSAGE_MAP()

CLibraryManagementDlg::CLibraryManagementDlg(CWnd* pParent) : CDialog(IDD_LIBRARY_MANAGEMENT, pParent)
{
    // The window class must exist before the dialog is created from its template, since the
    // template's list control needs it.
    RegisterColumnListClass();
}

CColumnList* CLibraryManagementDlg::GetTree() const { return dynamic_cast<CColumnList*>(GetDlgItem(IDC_LIBRARY_TREE)); }

// Row n of the list stands for m_rows[n]. The pointer returned points into m_rows and is good only
// until ShowRows rebuilds it; null means that nothing is selected.
const CLibraryManagementDlg::Row* CLibraryManagementDlg::GetCurrent() const
{
    CColumnList* pTree = GetTree();
    const int nRow = pTree ? pTree->GetSelectedRow() : -1;
    return nRow >= 0 && nRow < int(m_rows.size()) ? &m_rows[size_t(nRow)] : nullptr;
}

BOOL CLibraryManagementDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CColumnList* pTree = GetTree()) {
        pTree->SetColumns({"Bookcases and books"});
        pTree->ShowBranchButtons(TRUE);
        pTree->SetColumnWidth(0, ListWidth(*pTree));
    }
    RefreshTree(FALSE);
    return TRUE;
}

// The current bookcase and book are copied out before the rows are rebuilt. They may already be
// deleted, as after OnRemove, so from here on they are only compared by address and never
// followed.
void CLibraryManagementDlg::RefreshTree(BOOL bKeepState)
{
    const Row* pCurrent = bKeepState ? GetCurrent() : nullptr;
    const CSection* pSection = pCurrent ? pCurrent->section : nullptr;
    const CBook* pBook = pCurrent ? pCurrent->book : nullptr;
    if (!bKeepState)
        m_open.clear();
    // Bookcases that are gone are no longer open.
    const CLibrary* pLibrary = GetLibrary();
    // A deleted bookcase's address left in m_open could be given to a new bookcase, which would
    // then show as open.
    std::erase_if(m_open, [pLibrary](const CSection* p) { return !pLibrary || pLibrary->IndexOfSection(p) < 0; });
    ShowRows(pSection, pBook);
}

// Each AddRow is paired with one push to m_rows, which keeps list and vector in step. With two
// bookcases, the first open and holding two books, row 0 is the first bookcase, rows 1 and 2 its
// books, and row 3 the second bookcase.
void CLibraryManagementDlg::ShowRows(const CSection* pCurrentSection, const CBook* pCurrentBook)
{
    CColumnList* pTree = GetTree();
    if (!pTree)
        return;
    pTree->DeleteAllRows();
    m_rows.clear();
    int nCurrent = -1;
    if (const CLibrary* pLibrary = GetLibrary())
        for (int i = 0; i < pLibrary->GetSectionCount(); ++i) {
            CSection* pSection = pLibrary->GetSection(i);
            const BOOL bOpen = std::find(m_open.begin(), m_open.end(), pSection) != m_open.end();
            int nRow = pTree->AddRow({pSection->m_strName}, DWORD_PTR(m_rows.size()));
            pTree->SetRowPicture(nRow, bOpen ? IDB_FOLDER_OPEN : IDB_FOLDER_CLOSED);
            // A bookcase with books opens and closes with its branch button.
            if (pSection->GetBookCount() > 0)
                pTree->SetRowBranch(nRow, bOpen ? CLB_OPEN : CLB_CLOSED);
            m_rows.push_back({pSection, nullptr});
            // A bookcase row is chosen only when no book was asked for; a book is matched by
            // address below, under whatever bookcase now holds it.
            if (pSection == pCurrentSection && !pCurrentBook)
                nCurrent = nRow;
            if (!bOpen)
                continue;
            for (int b = 0; b < pSection->GetBookCount(); ++b) {
                CBook* pBook = pSection->GetBook(b);
                nRow = pTree->AddRow({"      " + pBook->m_strTitle}, DWORD_PTR(m_rows.size()));
                pTree->SetRowPicture(nRow, IDB_LIBRARY_BOOK);
                m_rows.push_back({pSection, pBook});
                if (pBook == pCurrentBook)
                    nCurrent = nRow;
            }
        }
    // Still -1 when the wanted item was removed or stands in a closed bookcase; no row is matched
    // then.
    pTree->SelectRow(nCurrent);
    UpdateOpenButton();
}

void CLibraryManagementDlg::UpdateOpenButton()
{
    const Row* pCurrent = GetCurrent();
    if (CWnd* pOpen = GetDlgItem(IDC_LIBRARY_OPEN))
        pOpen->EnableWindow(pCurrent && pCurrent->book);
}

// The bookcase becomes the current row even if one of its books was selected, because closing
// takes the book rows away.
void CLibraryManagementDlg::ToggleBookcase(CSection* pSection)
{
    if (auto it = std::find(m_open.begin(), m_open.end(), pSection); it != m_open.end())
        m_open.erase(it);
    else
        m_open.push_back(pSection);
    ShowRows(pSection, nullptr);
}

void CLibraryManagementDlg::OnSelChange() { UpdateOpenButton(); }

void CLibraryManagementDlg::OnDblClk()
{
    const Row* pCurrent = GetCurrent();
    if (!pCurrent)
        return;
    // On a book this does what the Open button does; a bookcase opens or closes, even one that is
    // empty and has no branch button.
    if (pCurrent->book)
        OnOpen();
    else
        ToggleBookcase(pCurrent->section);
}

// The branch button of a bookcase was clicked; the list made it the
// current row.
void CLibraryManagementDlg::OnExpandButton()
{
    CColumnList* pTree = GetTree();
    const int nRow = pTree ? pTree->GetCurrentRow() : -1;
    if (nRow >= 0 && nRow < int(m_rows.size()) && !m_rows[size_t(nRow)].book)
        ToggleBookcase(m_rows[size_t(nRow)].section);
}

// Bookcases added, edited or removed here have so far changed only the library in memory; this
// writes them to the file.
void CLibraryManagementDlg::OnOK()
{
    // Close (Enter runs Open, the default button).
    SaveLibrary();
    EndDialog(IDOK);
}

void CLibraryManagementDlg::OnOpen()
{
    const Row* pCurrent = GetCurrent();
    // A book without a location has nothing to open, so the dialog stays as it is.
    if (!pCurrent || !pCurrent->book || pCurrent->book->m_strLocation.IsEmpty())
        return;
    g_pApp->OpenURL(pCurrent->book->m_strLocation);
    SaveLibrary();
    EndDialog(IDOK);
}

void CLibraryManagementDlg::OnNewBookcase()
{
    CSection section = NewBookcase(this);
    CLibrary* pLibrary = GetLibrary();
    if (section.m_strName.IsEmpty() || !pLibrary)
        return;
    pLibrary->AddSectionCopy(section);
    // Keeps the selection and the open bookcases; the new one appears closed at the end.
    RefreshTree(TRUE);
}

void CLibraryManagementDlg::OnNewBook()
{
    const Row* pCurrent = GetCurrent();
    if (!pCurrent) {
        // The new book goes into the chosen bookcase: the user is told to
        // choose one rather than nothing happening.
        AfxMessageBox(kChooseBookcaseText, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CBookPropertiesDlg dlg(this);
    // On a book row the name stored in the book is proposed, on a bookcase row the bookcase's own
    // name.
    dlg.m_strBookcase = pCurrent->book ? pCurrent->book->m_strSection : pCurrent->section->m_strName;
    if (dlg.m_strBookcase.IsEmpty())
        return;
    dlg.m_color = kNewBookColor;
    // The row is still good after the dialog: m_rows is not rebuilt while it runs, and a bookcase
    // added from it does not move the existing bookcase objects.
    if (dlg.DoModal() == IDOK && AddBook(dlg, pCurrent->section))
        RefreshTree(TRUE);
}

// Edits the selected object in place. Cancelling leaves it unchanged, and so does clearing the
// name of a bookcase.
void CLibraryManagementDlg::OnProperties()
{
    const Row* pCurrent = GetCurrent();
    CLibrary* pLibrary = GetLibrary();
    if (!pCurrent || !pLibrary)
        return;
    CSection* pSection = pCurrent->section;
    if (!pCurrent->book) {
        CBookcasePropertiesDlg dlg(this);
        dlg.m_strName = pSection->m_strName;
        // Turns the flag into the radio index, the reverse of the assignment after the dialog.
        dlg.m_nAccess = pSection->m_bPrivate ? 0 : 1;
        if (dlg.DoModal() != IDOK || dlg.m_strName.IsEmpty())
            return;
        pSection->m_strName = dlg.m_strName;
        pSection->m_bPrivate = dlg.m_nAccess == 0;
        // The books name their bookcase: they follow it.
        for (int b = 0; b < pSection->GetBookCount(); ++b)
            pSection->GetBook(b)->m_strSection = dlg.m_strName;
        RefreshTree(TRUE);
        return;
    }
    CBook* pBook = pCurrent->book;
    CBookPropertiesDlg dlg(this);
    dlg.m_strTitle = pBook->m_strTitle;
    dlg.m_strBookcase = pSection->m_strName;
    dlg.m_strLocation = pBook->m_strLocation;
    dlg.m_color = pBook->m_color;
    if (dlg.DoModal() != IDOK)
        return;
    pBook->m_strTitle = dlg.m_strTitle;
    // Only another bookcase name moves the book: two bookcases may share a
    // name, and the book stays in the one it stands in.
    if (CSection* pTarget =
            dlg.m_strBookcase != pSection->m_strName ? pLibrary->FindSection(dlg.m_strBookcase) : nullptr;
        pTarget && pTarget != pSection) {
        // MoveBook hands over the same object, so pBook stays good for the lines below. It also
        // sets the book's bookcase name.
        pLibrary->MoveBook(pSection, pSection->IndexOfBook(pBook), pTarget);
        SaveLibrary();
    }
    pBook->m_strLocation = dlg.m_strLocation;
    pBook->m_color = dlg.m_color;
    // A moved book is found again by its address if its new bookcase is open; if that one is
    // closed, nothing is selected.
    RefreshTree(TRUE);
}

void CLibraryManagementDlg::OnRemove()
{
    const Row* pCurrent = GetCurrent();
    CLibrary* pLibrary = GetLibrary();
    if (!pCurrent || !pLibrary)
        return;
    CSection* pSection = pCurrent->section;
    if (!pCurrent->book) {
        const char* pszQuestion = pSection->GetBookCount() == 0
                                      ? "Are you sure you want to remove this bookshelf?"
                                      : "Are you sure you want to remove this bookshelf and all the books it contains?";
        if (AfxMessageBox(pszQuestion, kQuestion) != IDYES)
            return;
        // Removes by object, so of two bookcases with one name the selected one goes. Its books
        // are deleted with it, and pSection must not be followed afterwards.
        pLibrary->RemoveSection(pSection);
    } else {
        if (AfxMessageBox("Are you sure you want to remove this book?", kQuestion) != IDYES)
            return;
        pSection->RemoveBook(pSection->IndexOfBook(pCurrent->book));
    }
    RefreshTree(TRUE);
}

// A page without a title is offered under its address. No bookcase is named, so the dialog
// proposes the first in the list. TRUE means that the book was really added, not just that OK was
// pressed.
BOOL SavePageToLibrary(CWnd* pParent, const CString& strTitle, const CString& strAddress)
{
    CBookPropertiesDlg dlg(pParent);
    dlg.m_strTitle = strTitle.IsEmpty() ? strAddress : strTitle;
    dlg.m_strLocation = strAddress;
    dlg.m_color = kNewBookColor;
    return dlg.DoModal() == IDOK && AddBook(dlg);
}

// The default of the library services (scene/library.h): the Book Properties
// dialog.
BOOL ILibraryServices::EditBookProperties(BookProperties& book)
{
    // Only the caller's structure is filled in; moving the book to the chosen bookcase and saving
    // are left to the caller. On cancel the structure stays untouched.
    CBookPropertiesDlg dlg(AfxGetMainWnd());
    dlg.m_strTitle = book.title;
    dlg.m_strLocation = book.location;
    dlg.m_color = book.color;
    dlg.m_strBookcase = book.section ? book.section->m_strName : CString();
    if (dlg.DoModal() != IDOK)
        return FALSE;
    book.title = dlg.m_strTitle;
    book.location = dlg.m_strLocation;
    book.color = dlg.m_color;
    // An unchanged name keeps the caller's bookcase object, which matters when two share a name. A
    // new name that is not found also leaves the section as it was, possibly null.
    const bool bOtherName = !book.section || dlg.m_strBookcase != book.section->m_strName;
    if (CLibrary* library = GetLibrary(); library && bOtherName)
        if (CSection* section = library->FindSection(dlg.m_strBookcase))
            book.section = section;
    return TRUE;
}
