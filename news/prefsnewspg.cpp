/*
 * Edits the news preferences on a property page, working on copies until the sheet asks for them
 * back. TransferData fills the members from the record, the window shows them, and a later
 * TransferData writes them to the record. The addresses live twice, in m_list and in the list box,
 * and adding, editing and removing must change both. Rows of the two need not agree, so entries
 * are matched by their text, letter case ignored, and not by index.
 */
#include "news/prefsnewspg.h"

#include "news/inputdlg.h"

#include "core/newsprefsdata.h"
#include "core/prefsheet.h"
#include "core/userprefs.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wndextra.h"
#include "resources/controls.h"
#include "resources/helpcontexts.h"
#include "resources/templates.h"

#include <strings.h>
#include <vector>

BEGIN_MESSAGE_MAP(CPrefsNewsPg, CPropertyPage)
    ON_BN_CLICKED(IDC_NEWSPG_ADD, OnAdd)
    ON_BN_CLICKED(IDC_NEWSPG_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_NEWSPG_REMOVE, OnRemove)
    ON_LBN_SELCHANGE(IDC_NEWSPG_LIST, OnSelChange)
    ON_LBN_DBLCLK(IDC_NEWSPG_LIST, OnEdit)
    ON_BN_CLICKED(IDC_NEWSPG_DONT_DISPLAY_READ, OnDontDisplayRead)
    ON_BN_CLICKED(IDC_NEWSPG_NEW_FONT, OnNewFont)
    ON_BN_CLICKED(IDC_NEWSPG_OLD_FONT, OnOldFont)
END_MESSAGE_MAP()

CPrefsNewsPg::CPrefsNewsPg() : CPropertyPage(IDD_PREFS_NEWS) {}

// The receiving list is emptied first in either direction, so repeated transfers do not pile up
// duplicates.
void CPrefsNewsPg::TransferData(CNewsPrefsData& data, int nDirection)
{
    if (nDirection == 1) {
        // The record holds the opposite sense: a display flag of TRUE becomes an unchecked "don't
        // display" box, and the way back inverts it again.
        m_bDontDisplayRead = !data.m_bDisplayRead;
        // Comparing with 0 turns any nonzero value into 1, the checked state of a check box.
        m_bDeleteRead = data.m_bDeleteRead != 0;
        m_fontNew = data.m_fontNewArticles;
        m_fontOld = data.m_fontOldArticles;
        m_bViewPackage = data.m_bViewPackageOnDblClk != 0;
        m_list.RemoveAll();
        for (int i = 0; i < data.m_neverDownload.GetSize(); ++i)
            m_list.Add(data.m_neverDownload[i]);
        return;
    }
    data.m_bDisplayRead = !m_bDontDisplayRead;
    data.m_bDeleteRead = m_bDeleteRead;
    data.m_fontNewArticles = m_fontNew;
    data.m_fontOldArticles = m_fontOld;
    data.m_bViewPackageOnDblClk = m_bViewPackage;
    data.m_neverDownload.RemoveAll();
    for (int i = 0; i < m_list.GetSize(); ++i)
        data.m_neverDownload.Add(m_list[i]);
}

CListBox* CPrefsNewsPg::List() { return static_cast<CListBox*>(GetDlgItem(IDC_NEWSPG_LIST)); }

void CPrefsNewsPg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEWSPG_NEW_SAMPLE, m_sampleNew);
    DDX_Control(pDX, IDC_NEWSPG_OLD_SAMPLE, m_sampleOld);
    DDX_Check(pDX, IDC_NEWSPG_DONT_DISPLAY_READ, m_bDontDisplayRead);
    DDX_Check(pDX, IDC_NEWSPG_DELETE_READ, m_bDeleteRead);
    DDX_Check(pDX, IDC_NEWSPG_VIEW_PACKAGE, m_bViewPackage);
    // The samples only show the fonts. On saving there is nothing to read from them, as ChooseFont
    // changes the members directly.
    if (!pDX->m_bSaveAndValidate) {
        m_sampleNew.SetFontInfo(m_fontNew, TRUE);
        m_sampleOld.SetFontInfo(m_fontOld, TRUE);
    }
}

BOOL CPrefsNewsPg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_sampleOld.SetWindowText("Old Articles");
    m_sampleNew.SetWindowText("New Articles");
    m_sampleOld.ShowText(TRUE);
    m_sampleNew.ShowText(TRUE);
    // The list box is filled once, from m_list, so the record must have been transferred into the
    // page before the window is created.
    for (int i = 0; i < m_list.GetSize(); ++i)
        List()->AddString(m_list[i]);
    GetDlgItem(IDC_NEWSPG_DELETE_READ)->EnableWindow(m_bDontDisplayRead);
    // Both check boxes are hidden but still take part in DoDataExchange, so their values survive
    // the trip through the page.
    for (UINT nID : {UINT(IDC_NEWSPG_DONT_DISPLAY_READ), UINT(IDC_NEWSPG_DELETE_READ)})
        GetDlgItem(int(nID))->ShowWindow(SW_HIDE);
    // No selection change has been reported yet, so the Edit and Remove buttons get their first
    // state from this call.
    OnSelChange();
    return TRUE;
}

// Deleting read articles depends on not displaying them: clearing the first box also clears and
// disables the second. The members are read first, corrected, then shown.
void CPrefsNewsPg::OnDontDisplayRead()
{
    UpdateData(TRUE);
    if (!m_bDontDisplayRead)
        m_bDeleteRead = FALSE;
    GetDlgItem(IDC_NEWSPG_DELETE_READ)->EnableWindow(m_bDontDisplayRead);
    UpdateData(FALSE);
}

// The font is one of the page's own members, changed in place. Reading the controls first keeps
// check boxes the user has just clicked; otherwise the UpdateData(FALSE) at the end would set them
// back to the older members.
void CPrefsNewsPg::ChooseFont(CFontInfo& font)
{
    UpdateData(TRUE);
    if (font.ChooseFont(this) == 1) {
        // The weight follows whether an article is read, never the dialog.
        font.m_nWeight = 400;
        UpdateData(FALSE);
    }
}

void CPrefsNewsPg::OnNewFont() { ChooseFont(m_fontNew); }
void CPrefsNewsPg::OnOldFont() { ChooseFont(m_fontOld); }

// With three rows selected Edit is disabled and Remove enabled. A negative count, the list box's
// error value, disables both.
void CPrefsNewsPg::OnSelChange()
{
    const int nSelected = ListBox_GetSelCount(List()->m_hWnd);
    GetDlgItem(IDC_NEWSPG_EDIT)->EnableWindow(nSelected == 1);
    GetDlgItem(IDC_NEWSPG_REMOVE)->EnableWindow(nSelected >= 1);
}

int CPrefsNewsPg::FindEntry(const CString& strText)
{
    for (int i = 0; i < List()->GetCount(); ++i) {
        CString strEntry;
        List()->GetText(i, strEntry);
        if (::strcasecmp(strEntry, strText) == 0)
            return i;
    }
    return -1;
}

// Drops one match at most. OnRemove calls it once for each row it deletes, which keeps the two
// lists equally long.
void CPrefsNewsPg::RemoveFromList(const CString& strText)
{
    for (int i = 0; i < m_list.GetSize(); ++i)
        if (::strcasecmp(m_list[i], strText) == 0) {
            m_list.RemoveAt(i);
            return;
        }
}

namespace {
void TellAlreadyListed(const CString& strText)
{
    MessageBeep(MB_ICONEXCLAMATION);
    CString strMessage;
    strMessage.Format("\"%s\" is already in the list.", static_cast<const char*>(strText));
    AfxMessageBox(strMessage, MB_ICONEXCLAMATION);
}
}  // namespace

void CPrefsNewsPg::OnAdd()
{
    CInputDialog dlg(this);
    dlg.m_strCaption = "Add Address";
    dlg.m_strPrompt = "Address (e.g. someone@somewhere.com):";
    dlg.m_nIDHelp = IDH_ADD_ADDRESS;
    if (dlg.DoModal() != IDOK)
        return;
    if (FindEntry(dlg.m_strText) >= 0) {
        TellAlreadyListed(dlg.m_strText);
        return;
    }
    // The entry goes to both lists, and only after the duplicate check has passed.
    List()->AddString(dlg.m_strText);
    m_list.Add(dlg.m_strText);
    OnSelChange();
}

void CPrefsNewsPg::OnEdit()
{
    // A double click comes here as well, whatever the state of the Edit button, so the count is
    // checked again. The max turns an error count of -1 into 0 before it becomes a size.
    std::vector<int> selected(size_t(std::max(0, ListBox_GetSelCount(List()->m_hWnd))));
    if (selected.size() != 1) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("You can only edit one entry at a time.", MB_ICONEXCLAMATION);
        return;
    }
    ListBox_GetSelItems(List()->m_hWnd, 1, selected.data());
    CString strOld;
    List()->GetText(selected[0], strOld);
    CInputDialog dlg(this);
    dlg.m_strCaption = "Edit Address";
    dlg.m_strPrompt = "Address (e.g. someone@somewhere.com):";
    dlg.m_nIDHelp = IDH_EDIT_ADDRESS;
    dlg.m_strText = strOld;
    // The comparison with the old text must come before FindEntry, which would find the entry
    // being edited and report it as a duplicate. OK on the same text, even in other letter case,
    // therefore ends without a change. A duplicate runs the dialog again.
    for (;;) {
        if (dlg.DoModal() != IDOK || ::strcasecmp(dlg.m_strText, strOld) == 0)
            return;
        if (FindEntry(dlg.m_strText) < 0)
            break;
        TellAlreadyListed(dlg.m_strText);
    }
    // A list box cannot replace a row's text, so the row is deleted and added anew, perhaps at
    // another place. In m_list the entry is replaced where it stands and keeps its order.
    List()->DeleteString(UINT(selected[0]));
    List()->AddString(dlg.m_strText);
    for (int i = 0; i < m_list.GetSize(); ++i)
        if (::strcasecmp(m_list[i], strOld) == 0) {
            m_list[i] = dlg.m_strText;
            break;
        }
    OnSelChange();
}

void CPrefsNewsPg::OnRemove()
{
    if (AfxMessageBox("Are you sure you want to remove the selected address(es)?",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    std::vector<int> selected(size_t(std::max(0, ListBox_GetSelCount(List()->m_hWnd))));
    if (selected.empty())
        return;
    ListBox_GetSelItems(List()->m_hWnd, int(selected.size()), selected.data());
    // Goes from the last selected row to the first because a deletion moves up the rows below it:
    // with rows 1 and 3 selected, deleting 1 first would turn 3 into 2. The text is read before
    // the row goes, as it is the key for m_list.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        CString strEntry;
        List()->GetText(*it, strEntry);
        List()->DeleteString(UINT(*it));
        RemoveFromList(strEntry);
    }
    // Deleting rows from code sends no selection notification, so the buttons are updated by hand.
    OnSelChange();
}

// Gives the sheet a way to make the page and a way to move data through it. The static_cast relies
// on the two staying paired: the second function must only get pages made by the first.
void RegisterNewsPreferencePage()
{
    RegisterPreferencePage(PREFS_NEWS, {[]() -> CPropertyPage* { return new CPrefsNewsPg; },
                                        [](CPropertyPage* pPage, CUserPreferences& prefs, int nDirection) {
                                            static_cast<CPrefsNewsPg*>(pPage)->TransferData(prefs.m_news, nDirection);
                                        }});
}
