/*
 * Lets the user edit the list of document types and what is done with each: shown, saved, or given
 * to a program. TransferData copies the list from the preferences into the page and back, so edits
 * touch the page's own objects until then. The tree shows one row per category with its types
 * below, and CFilePropertiesDlg edits a single type. A type's row finds its object through the
 * position in m_types kept as row data, so whatever moves rows must carry that data along, and
 * whatever removes a type must renumber it.
 */
#include "browser/helperspage.h"

#include "core/helperdata.h"
#include "core/prefsheet.h"
#include "core/userprefs.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <algorithm>
#include <cstdint>
#include <vector>

IMPLEMENT_DYNCREATE(CPrefsHelperPg, CPropertyPage)

namespace {
// The index is the category number: it has to match the order of kCategoryTexts and of the
// dialog's radio buttons. OnOK also stores these words as the type itself.
const char* const kTypeWords[] = {"text", "image", "video", "audio", "application"};
// One text more than kTypeWords: index 5 takes whatever the words do not cover. The texts are also
// the tree's top rows, which FindCategoryRow finds by comparing them.
const char* const kCategoryTexts[] = {"Text", "Still image", "Video / animation", "Audio", "Application", "Other type"};

int CategoryOf(const CString& strType)
{
    // Case does not matter: "IMAGE" gives 1. An unknown or empty type, such as "model", gives 5.
    for (int i = 0; i < 5; ++i)
        if (strType.CompareNoCase(kTypeWords[i]) == 0)
            return i;
    return 5;
}

CString ActionText(LONG nAction)
{
    CString strText;
    switch (nAction) {
    case CMimeTypeInfo::actionBrowser: strText.LoadString(IDS_ACTION_BROWSER); break;
    case CMimeTypeInfo::actionSave: strText.LoadString(IDS_ACTION_SAVE); break;
    // Any value other than browser or save gets the "ask" text; OnOK does not come here for a
    // program, whose path it stores instead.
    default: strText.LoadString(IDS_ACTION_ASK); break;
    }
    return strText;
}

// Item data: the list position + 1, so that a category row's null is none.
void* PositionData(int nIndex) { return reinterpret_cast<void*>(intptr_t(nIndex) + 1); }
// Undoes PositionData: position 0 is stored as 1 and read back as 0, while the null of a category
// row reads as -1.
int DataPosition(void* pData) { return int(reinterpret_cast<intptr_t>(pData)) - 1; }
}  // namespace

CString GetTypeCategoryText(const CString& strType) { return kCategoryTexts[CategoryOf(strType)]; }

int FindTreeItemExact(const CTreeRowList& rows, int nStart, const CString& strText, BOOL bCase)
{
    CWaitCursor wait;
    const int nCount = rows.GetCount();
    // The search starts at nStart itself and wraps round: with 4 rows and nStart 2 it looks at 2,
    // 3, 0, 1. A start out of range, such as -1, means row 0. An empty list skips the loop, so the
    // remainder is never taken by zero.
    const int nFirst = nStart < 0 || nStart >= nCount ? 0 : nStart;
    for (int k = 0; k < nCount; ++k) {
        const int nRow = (nFirst + k) % nCount;
        const CString strRow = rows.GetText(nRow, 0);
        if (bCase ? strRow == strText : strRow.CompareNoCase(strText) == 0)
            return nRow;
    }
    return -1;
}

// ---- File Properties

BEGIN_MESSAGE_MAP(CFilePropertiesDlg, CDialog)
    ON_BN_CLICKED(IDC_FILEPROPS_TEXT, OnCategory)
    ON_BN_CLICKED(IDC_FILEPROPS_IMAGE, OnCategory)
    ON_BN_CLICKED(IDC_FILEPROPS_VIDEO, OnCategory)
    ON_BN_CLICKED(IDC_FILEPROPS_AUDIO, OnCategory)
    ON_BN_CLICKED(IDC_FILEPROPS_APPLICATION, OnCategory)
    ON_BN_CLICKED(IDC_FILEPROPS_OTHER, OnCategory)
    ON_BN_CLICKED(IDC_FILEPROPS_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_FILEPROPS_BROWSER, OnShowOrSave)
    ON_BN_CLICKED(IDC_FILEPROPS_SAVE, OnShowOrSave)
    ON_BN_CLICKED(IDC_FILEPROPS_PROGRAM, OnStartProgram)
END_MESSAGE_MAP()

CFilePropertiesDlg::CFilePropertiesDlg(CMimeTypeInfo* pType, CWnd* pParent)
    : CDialog(IDD_FILE_PROPERTIES, pParent), m_pType(pType)
{}

void CFilePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_FILEPROPS_TEXT, m_nCategory);
    // DDX_Radio numbers the buttons of a group from 0, and OnInitDialog puts the type's action
    // straight into m_nAction. The order of the buttons therefore has to follow the action values
    // of CMimeTypeInfo.
    DDX_Radio(pDX, IDC_FILEPROPS_BROWSER, m_nAction);
    DDX_Text(pDX, IDC_FILEPROPS_DESCRIPTION, m_strDescription);
    DDX_Text(pDX, IDC_FILEPROPS_OTHER_TYPE, m_strOtherType);
    DDX_Text(pDX, IDC_FILEPROPS_EXTENSIONS, m_strExtensions);
    DDX_Text(pDX, IDC_FILEPROPS_PATH, m_strProgram);
}

BOOL CFilePropertiesDlg::OnInitDialog()
{
    // The members are filled before CDialog::OnInitDialog, because that call writes them into the
    // controls; set later, they would not be seen.
    if (m_pType) {
        m_nCategory = CategoryOf(m_pType->m_strType);
        // Just the "other" category needs its type spelled out; for the rest the radio button says
        // it.
        if (m_nCategory == 5)
            m_strOtherType = m_pType->m_strType;
        m_strExtensions = m_pType->GetExtensionList();
        m_nAction = int(m_pType->m_nAction);
        // m_strActionText holds a path for actionProgram only. For the other actions it is a label
        // such as OnOK stores, which must not turn up in the path field.
        m_strProgram = m_pType->m_nAction == CMimeTypeInfo::actionProgram ? m_pType->m_strActionText : CString();
        m_strDescription = m_pType->m_strSubtype;
    }
    const BOOL bResult = CDialog::OnInitDialog();
    EnableProgram(m_nAction == CMimeTypeInfo::actionProgram);
    return bResult;
}

void CFilePropertiesDlg::EnableProgram(BOOL bEnable)
{
    for (UINT nID : {UINT(IDC_FILEPROPS_PATH), UINT(IDC_FILEPROPS_BROWSE)})
        if (CWnd* pControl = GetDlgItem(nID))
            pControl->EnableWindow(bEnable);
}

void CFilePropertiesDlg::OnCategory()
{
    UpdateData(TRUE);
    UpdateData(FALSE);
}

void CFilePropertiesDlg::OnBrowse()
{
    CFileDialog dlg(TRUE, "exe", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "*.exe", this);
    if (dlg.DoModal() != IDOK)
        return;
    // The controls are read first, to keep what the user typed in the other fields; writing back
    // without that would undo it. The path is set after the read, which would otherwise replace
    // it.
    UpdateData(TRUE);
    m_strProgram = dlg.GetPathName();
    UpdateData(FALSE);
}

// The path stays readable in its disabled field, so switching back to a program finds it again.
// OnOK leaves it out unless the program action is chosen.
void CFilePropertiesDlg::OnShowOrSave() { EnableProgram(FALSE); }

void CFilePropertiesDlg::OnStartProgram()
{
    UpdateData(TRUE);
    EnableProgram(TRUE);
    if (auto* pPath = static_cast<CEdit*>(GetDlgItem(IDC_FILEPROPS_PATH))) {
        pPath->SetFocus();
        // Selects the whole path, so that typing replaces it.
        pPath->SetSel(0, -1);
    }
}

void CFilePropertiesDlg::OnOK()
{
    // A failed read keeps the dialog open. The type is written from here on and nowhere else in
    // the dialog, so Cancel leaves it as it was.
    if (!UpdateData(TRUE))
        return;
    if (m_pType) {
        m_pType->m_extensions.RemoveAll();
        CString strPiece;
        // The loop runs one place past the end and reads a comma there, which closes the last
        // piece. "htm, html;txt" gives three extensions; the empty piece between the comma and the
        // space is skipped. The wildcards '*' and '?' separate too, so neither gets into an
        // extension.
        for (int i = 0; i <= m_strExtensions.GetLength(); ++i) {
            const char c = i < m_strExtensions.GetLength() ? m_strExtensions[i] : ',';
            if (c == ',' || c == ' ' || c == ';' || c == '*' || c == '?') {
                if (!strPiece.IsEmpty())
                    m_pType->m_extensions.AddTail(strPiece);
                strPiece.Empty();
            } else {
                strPiece += c;
            }
        }
        m_pType->m_nAction = m_nAction;
        // Without a program the action's label is stored, and AddTypeRow shows it as it is in the
        // Action column.
        m_pType->m_strActionText = m_nAction == CMimeTypeInfo::actionProgram ? m_strProgram : ActionText(m_nAction);
        // The "other" button (5) and no button at all (-1) both take the typed text.
        m_pType->m_strType = m_nCategory >= 0 && m_nCategory < 5 ? CString(kTypeWords[m_nCategory]) : m_strOtherType;
        m_pType->m_strSubtype = m_strDescription;
    }
    EndDialog(IDOK);
}

// ---- the page

BEGIN_MESSAGE_MAP(CPrefsHelperPg, CPropertyPage)
    ON_BN_CLICKED(IDC_HELPERS_NEW, OnNew)
    ON_BN_CLICKED(IDC_HELPERS_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_HELPERS_DELETE, OnDelete)
END_MESSAGE_MAP()

CPrefsHelperPg::CPrefsHelperPg() : CPropertyPage(IDD_PREFS_HELPERS) {}

CPrefsHelperPg::~CPrefsHelperPg() { DeleteTypes(); }

void CPrefsHelperPg::DeleteTypes()
{
    // The page owns the objects in m_types. GetNext has already moved pos on when its object is
    // deleted.
    for (POSITION pos = m_types.GetHeadPosition(); pos;)
        delete m_types.GetNext(pos);
    m_types.RemoveAll();
}

void CPrefsHelperPg::TransferData(CHelperData& data, int nDirection)
{
    // Direction 1 loads the page, any other value writes back. Each side gets objects of its own
    // through CopyFrom, because each deletes its own list. Loading does not rebuild the rows:
    // OnInitDialog makes them from m_types, so the list has to be loaded before it.
    if (nDirection == 1) {
        DeleteTypes();
        for (POSITION pos = data.m_types.GetHeadPosition(); pos;) {
            auto* pCopy = new CMimeTypeInfo;
            pCopy->CopyFrom(*static_cast<CMimeTypeInfo*>(data.m_types.GetNext(pos)));
            m_types.AddTail(pCopy);
        }
    } else {
        data.DeleteAll();
        for (POSITION pos = m_types.GetHeadPosition(); pos;) {
            auto* pCopy = new CMimeTypeInfo;
            pCopy->CopyFrom(*static_cast<CMimeTypeInfo*>(m_types.GetNext(pos)));
            data.m_types.AddTail(pCopy);
        }
    }
}

BOOL CPrefsHelperPg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CRect rect(DluToPixelsX(7), DluToPixelsY(7), DluToPixelsX(243), DluToPixelsY(160));
    m_tree.Create(WS_VISIBLE | WS_TABSTOP | WS_BORDER, rect, this, IDC_HELPERS_TREE);
    m_tree.SetRows(&m_rows);
    m_tree.SetTreeFont(GetFont());
    const int nWidth = m_tree.GetClientWidth();
    // The division comes first and drops the remainder: a client width of 503 gives the first two
    // columns 200 and 100.
    m_tree.SetColumns({{2 * (nWidth / 5), "Document Types"}, {nWidth / 5, "Action"}, {-1, "Extensions"}});
    // The category rows must exist before the types are added, since AddTypeRow puts a type below
    // its category. They get no row data, and that is how GetRowType tells them from types.
    for (const char* pszCategory : kCategoryTexts)
        m_rows.AddRow(pszCategory, 0);
    for (POSITION pos = m_types.GetHeadPosition(); pos;)
        AddTypeRow(-2, static_cast<CMimeTypeInfo*>(m_types.GetNext(pos)));
    SortCategories(TRUE);
    m_nSelected = -1;
    EnableEdit();
    return TRUE;
}

int CPrefsHelperPg::FindCategoryRow(const CMimeTypeInfo* pType) const
{
    const CString strCategory = GetTypeCategoryText(pType->m_strType);
    // The level is checked as well, because a type may have a category's name as its description,
    // for instance "Audio".
    for (int nRow = 0; nRow < m_rows.GetCount(); ++nRow)
        if (m_rows.GetLevel(nRow) == 0 && m_rows.GetText(nRow, 0).CompareNoCase(strCategory) == 0)
            return nRow;
    return FindTreeItemExact(m_rows, -1, "Other type", FALSE);
}

int CPrefsHelperPg::AddTypeRow(int nRow, CMimeTypeInfo* pType)
{
    // nRow selects one of three ways to find the list position. With -1 the type is new and is
    // appended, and the list owns it from then on. With -2 it is in the list already and is looked
    // up. Otherwise nRow is the row of an edited type: its position is kept, but the row is
    // deleted and made again, as the edit may have changed the category. The result is the new
    // row, or -1 if there is none.
    int nIndex = -1;
    if (nRow == -1) {
        m_types.AddTail(pType);
        nIndex = int(m_types.GetCount()) - 1;
    } else if (nRow == -2) {
        int i = 0;
        for (POSITION pos = m_types.GetHeadPosition(); pos; ++i)
            if (m_types.GetNext(pos) == pType)
                nIndex = i;
    } else {
        nIndex = DataPosition(m_rows.GetData(nRow));
        m_rows.DeleteRow(nRow);
    }
    // Looked up after the old row is deleted, since the deletion shifts the rows below it.
    const int nCategory = FindCategoryRow(pType);
    // A type with a handler stays in the list but gets no row. It still takes up a position, so
    // list positions and row numbers must not be mixed up.
    if (pType->m_nHandler != 0 || nCategory < 0 || nIndex < 0)
        return -1;
    // Goes directly below the category, ahead of the types already there; the callers restore the
    // order with SortCategories.
    const int nNew = m_rows.InsertRow(nCategory + 1, pType->m_strSubtype, 1);
    CString strAction = pType->m_strActionText;
    if (pType->m_nAction == CMimeTypeInfo::actionProgram) {
        // A program is shown without its folder: in "C:\Tools\view.exe" the last separator is at
        // 8, so the text from 9 on, "view.exe", is left. Without a separator both searches give -1
        // and the whole text stays.
        const int nBackslash = strAction.ReverseFind('\\');
        const int nSlash = strAction.ReverseFind('/');
        strAction = strAction.Mid(std::max(nBackslash, nSlash) + 1);
    }
    m_rows.SetText(nNew, 1, strAction);
    m_rows.SetText(nNew, 2, pType->GetExtensionList());
    m_rows.SetData(nNew, PositionData(nIndex));
    if (m_tree.m_hWnd)
        m_tree.RepaintTree();
    return nNew;
}

void CPrefsHelperPg::SortCategories(BOOL bRepaint)
{
    struct RowCopy {
        CString texts[3];
        void* pData;
        BOOL bSelected;
    };
    if (m_tree.m_hWnd)
        m_tree.SetRedraw(FALSE);
    const CTreeRowList::ROWID selected = m_nSelected >= 0 ? m_rows.GetRowId(m_nSelected) : nullptr;
    // The selected type is remembered by its row data, because its row number may change. A
    // category row has null data and needs no search: each category gets back as many rows as it
    // gave, so the category rows keep their places.
    void* pSelectedData = m_nSelected >= 0 ? m_rows.GetData(m_nSelected) : nullptr;
    for (int nRow = 0; nRow < m_rows.GetCount(); ++nRow) {
        if (m_rows.GetLevel(nRow) != 0)
            continue;
        std::vector<RowCopy> children;
        // The next child is always at nRow + 1, because deleting the row moves the one after it
        // up. nRow itself stays on the category.
        while (nRow + 1 < m_rows.GetCount() && m_rows.GetLevel(nRow + 1) > 0) {
            RowCopy copy{{m_rows.GetText(nRow + 1, 0), m_rows.GetText(nRow + 1, 1), m_rows.GetText(nRow + 1, 2)},
                         m_rows.GetData(nRow + 1),
                         m_rows.IsSelected(nRow + 1)};
            children.push_back(copy);
            m_rows.DeleteRow(nRow + 1);
        }
        // Sorts by description, ignoring case; types with the same description keep their order.
        std::stable_sort(children.begin(), children.end(),
                         [](const RowCopy& a, const RowCopy& b) { return a.texts[0].CompareNoCase(b.texts[0]) < 0; });
        int nAt = nRow + 1;
        for (const RowCopy& copy : children) {
            m_rows.InsertRow(nAt, copy.texts[0], 1);
            m_rows.SetText(nAt, 1, copy.texts[1]);
            m_rows.SetText(nAt, 2, copy.texts[2]);
            // Without this the row would lose its type, and Edit and Delete would no longer find
            // it.
            m_rows.SetData(nAt, copy.pData);
            if (copy.bSelected)
                m_rows.Select(nAt, TRUE);
            ++nAt;
        }
    }
    // The selection follows its type to where the sort put it.
    if (selected && pSelectedData) {
        m_nSelected = -1;
        for (int nRow = 0; nRow < m_rows.GetCount(); ++nRow)
            if (m_rows.GetLevel(nRow) > 0 && m_rows.GetData(nRow) == pSelectedData)
                m_nSelected = nRow;
        if (m_tree.m_hWnd && m_nSelected >= 0)
            m_tree.SetCaretRow(m_nSelected);
    }
    if (m_tree.m_hWnd) {
        // Has to follow the SetRedraw(FALSE) above, or the tree would stay frozen.
        m_tree.SetRedraw(TRUE);
        if (bRepaint)
            m_tree.RepaintTree();
    }
}

CMimeTypeInfo* CPrefsHelperPg::GetRowType(int nRow) const
{
    if (nRow < 0 || nRow >= m_rows.GetCount())
        return nullptr;
    // A category row gives -1 here and so has no type.
    const int nIndex = DataPosition(m_rows.GetData(nRow));
    if (nIndex < 0)
        return nullptr;
    POSITION pos = m_types.FindIndex(nIndex);
    return pos ? static_cast<CMimeTypeInfo*>(m_types.GetAt(pos)) : nullptr;
}

void CPrefsHelperPg::SelectRow(int nRow)
{
    // With -1 just the number is noted and the Edit button goes grey; the rows are left as they
    // are.
    m_nSelected = nRow;
    if (nRow >= 0) {
        m_rows.Select(-1, FALSE);
        m_rows.Select(nRow, TRUE);
        m_rows.MakeShown(nRow);
        if (m_tree.m_hWnd) {
            m_tree.SetCaretRow(nRow);
            m_tree.EnsureVisible(nRow);
        }
    }
    EnableEdit();
}

void CPrefsHelperPg::EnableEdit()
{
    if (CWnd* pEdit = GetDlgItem(IDC_HELPERS_EDIT))
        pEdit->EnableWindow(GetRowType(m_nSelected) != nullptr);
}

BOOL CPrefsHelperPg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The control's messages come as WM_COMMAND, with its ID in the low word, the event in the
    // high word and its window in lParam. Checking the window too keeps out a menu or accelerator
    // command with the same ID, whose lParam is 0.
    if (LOWORD(wParam) == IDC_HELPERS_TREE && lParam && reinterpret_cast<HWND>(lParam) == m_tree.m_hWnd) {
        switch (HIWORD(wParam)) {
        case TWN_SELCHANGE:
            m_nSelected = m_tree.GetCaretRow();
            EnableEdit();
            break;
        case TWN_DBLCLK:
            m_nSelected = m_tree.GetCaretRow();
            // Called directly and not through the button, so a double click on a category reaches
            // OnEdit although Edit is disabled there; it opens or closes the category.
            OnEdit();
            break;
        case TWN_EXPANDBUTTON:
            if (const int nRow = m_tree.GetCaretRow(); nRow >= 0) {
                m_rows.Expand(nRow, !m_rows.IsExpanded(nRow));
                m_tree.RepaintTree();
            }
            break;
        default: break;
        }
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

void CPrefsHelperPg::OnNew()
{
    auto* pType = new CMimeTypeInfo;
    CFilePropertiesDlg dlg(pType, this);
    if (dlg.DoModal() != IDOK) {
        // The list has not taken the object yet, so on Cancel it is deleted here.
        delete pType;
        return;
    }
    // OnDelete removes only types with this mark.
    pType->m_bUserAdded = 1;
    const int nRow = AddTypeRow(-1, pType);
    // Selected before the sort, which then moves m_nSelected along with the type.
    SelectRow(nRow);
    SortCategories(TRUE);
    EnableEdit();
}

void CPrefsHelperPg::OnEdit()
{
    CMimeTypeInfo* pType = GetRowType(m_nSelected);
    if (!pType) {
        // A category row with types below it opens or closes.
        if (m_nSelected >= 0 && m_rows.GetFirstChild(m_nSelected) >= 0) {
            m_rows.Expand(m_nSelected, !m_rows.IsExpanded(m_nSelected));
            if (m_tree.m_hWnd)
                m_tree.RepaintTree();
        }
        return;
    }
    CFilePropertiesDlg dlg(pType, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog has already changed the object in the list; what remains is to replace its row,
    // which may now belong under another category.
    const int nRow = AddTypeRow(m_nSelected, pType);
    SelectRow(nRow);
    SortCategories(TRUE);
    EnableEdit();
}

void CPrefsHelperPg::OnDelete()
{
    if (m_nSelected < 0 || m_rows.GetLevel(m_nSelected) < 1)
        return;
    CMimeTypeInfo* pType = GetRowType(m_nSelected);
    if (!pType)
        return;
    if (!pType->m_bUserAdded) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox(IDS_MIME_NO_DELETE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Read while the row still exists; the renumbering below needs it. After positions 0 to 4 lose
    // 2, the rows holding 3 and 4 get 2 and 3, and category rows, reading as -1, are not touched.
    const int nIndex = DataPosition(m_rows.GetData(m_nSelected));
    m_types.RemoveAt(m_types.FindIndex(nIndex));
    delete pType;
    m_rows.DeleteRow(m_nSelected);
    // The types after it moved up one place in the list: so do their rows'
    // positions, or Edit would open the wrong type.
    for (int nRow = 0; nRow < m_rows.GetCount(); ++nRow)
        if (const int n = DataPosition(m_rows.GetData(nRow)); n > nIndex)
            m_rows.SetData(nRow, PositionData(n - 1));
    // Cleared before the sort, which would otherwise look up the data of a row that is gone.
    m_nSelected = -1;
    m_rows.Select(-1, FALSE);
    SortCategories(TRUE);
    EnableEdit();
}

void RegisterHelpersPage()
{
    // Registers a function that makes the page and one that moves its data. The cast in the second
    // relies on being given a page made by the first.
    RegisterPreferencePage(PREFS_HELPERS, {[]() -> CPropertyPage* { return new CPrefsHelperPg; },
                                           [](CPropertyPage* pPage, CUserPreferences& prefs, int nDirection) {
                                               static_cast<CPrefsHelperPg*>(pPage)->TransferData(prefs.m_helpers,
                                                                                                 nDirection);
                                           }});
}
