/*
 * Dialogs that take their input from public members set before they open and leave the answer in
 * public members for the caller. The two folder dialogs create a folder tree, fill it from the
 * store and start on its first row; OK copies the selected folder out. In the list dialog OK,
 * double click and Delete all read the selection through one method. The read dialog only puts two
 * texts into its controls.
 */
#include "mail/folderdlgs.h"

#include "mail/folderstore.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/templates.h"

CSelectFolderDlg::CSelectFolderDlg(CDMFolder* pStore, CWnd* pParent)
    : CDialog(IDD_SELECT_FOLDER, pParent), m_pStore(pStore)
{}

BOOL CSelectFolderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_strTitle.IsEmpty())
        SetWindowText(m_strTitle);
    if (!m_strPrompt.IsEmpty())
        SetDlgItemText(IDC_CHOICE_LABEL, m_strPrompt);
    // The order matters: the tree needs its window before it is filled, and rows before one can be
    // selected.
    m_tree.CreateOver(this, IDC_SELECT_FOLDER_TREE, IDC_SELECT_FOLDER_TREE);
    m_tree.Fill(m_pStore);
    m_tree.SelectRow(0);
    return TRUE;
}

void CSelectFolderDlg::OnOK()
{
    m_pChosen = m_tree.GetSelectedFolder();
    CDialog::OnOK();
}

CCreateFolderDlg::CCreateFolderDlg(CDMFolder* pStore, CWnd* pParent)
    : CDialog(IDD_CREATE_FOLDER, pParent), m_pStore(pStore)
{}

BOOL CCreateFolderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_tree.CreateOver(this, IDC_NEW_FOLDER_TREE, IDC_NEW_FOLDER_TREE);
    m_tree.Fill(m_pStore);
    m_tree.SelectRow(0);
    return TRUE;
}

void CCreateFolderDlg::OnOK()
{
    GetDlgItemText(IDC_NEW_FOLDER_NAME, m_strName);
    m_strName.TrimLeft();
    m_strName.TrimRight();
    // A name of spaces alone is empty after the trimming. Returning without the base call keeps
    // the dialog open.
    if (m_strName.IsEmpty()) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("You must enter a name for the new folder.", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    m_pParent = m_tree.GetSelectedFolder();
    CDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CListChoiceDlg, CDialog)
    ON_BN_CLICKED(IDC_CHOICE_DELETE, OnDelete)
    ON_CONTROL(LBN_DBLCLK, IDC_CHOICE_LIST, OnDoubleClick)
END_MESSAGE_MAP()

CListChoiceDlg::CListChoiceDlg(CWnd* pParent) : CDialog(IDD_LIST_CHOICE, pParent) {}

BOOL CListChoiceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_bDelete = FALSE;
    if (!m_strTitle.IsEmpty())
        SetWindowText(m_strTitle);
    if (!m_strLabel.IsEmpty())
        SetDlgItemText(IDC_CHOICE_LABEL, m_strLabel);
    if (auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_CHOICE_LIST))) {
        for (size_t i = 0; i < m_texts.size(); ++i) {
            // A sorting list box may put the text at another row than i, so the data goes to the
            // row AddString returned.
            const int nRow = pList->AddString(m_texts[i]);
            if (m_bHasData && i < m_data.size())
                pList->SetItemData(nRow, m_data[i]);
        }
    }
    return TRUE;
}

void CListChoiceDlg::TakeSelection()
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_CHOICE_LIST));
    m_nChosen = pList ? pList->GetCurSel() : -1;
    // Cleared first, so that with no row selected the caller finds -1, an empty text and 0.
    m_strChosen.Empty();
    m_dwChosen = 0;
    if (m_nChosen >= 0) {
        pList->GetText(m_nChosen, m_strChosen);
        if (m_bHasData)
            m_dwChosen = pList->GetItemData(m_nChosen);
    }
}

void CListChoiceDlg::OnOK()
{
    TakeSelection();
    CDialog::OnOK();
}

void CListChoiceDlg::OnDoubleClick() { OnOK(); }

void CListChoiceDlg::OnDelete()
{
    m_bDelete = TRUE;
    TakeSelection();
    if (m_nChosen < 0) {
        AfxMessageBox("You did not select anything to delete!", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    // Ends with the Delete button's id, so the caller can tell it from OK.
    EndDialog(IDC_CHOICE_DELETE);
}

CQuickReadDlg::CQuickReadDlg(CWnd* pParent) : CDialog(IDD_QUICK_READ, pParent) {}

void CQuickReadDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_QUICK_READ_TEXT, m_editText);
}

BOOL CQuickReadDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_strSummary.IsEmpty())
        SetDlgItemText(IDC_QUICK_READ_HEADING, m_strSummary);
    if (!m_strText.IsEmpty())
        SetDlgItemText(IDC_QUICK_READ_TEXT, m_strText);
    return TRUE;
}
