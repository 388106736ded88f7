/*
 * Lets the user add, edit and delete news server names in a list box and stores the result on OK.
 * OnInitDialog loads the record into m_names, notes the first name as the default and fills the
 * list box. From then on the list box holds the current state: the button handlers change it, and
 * OnOK rebuilds m_names from it, orders the names and saves them.
 */
#include "news/newsserversdlg.h"

#include "news/inputdlg.h"

#include "core/newsserversdata.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/helpcontexts.h"
#include "resources/templates.h"

#include <algorithm>
#include <strings.h>
#include <vector>

// With names b, A, c and default c the result is c, A, b. The stable sort keeps names that differ
// only in letter case in the order they came. A default that is no longer in the list is not
// found, and the result is then purely alphabetical.
void OrderServersForSave(CStringArray& names, const CString& strDefault)
{
    std::vector<CString> sorted;
    for (int i = 0; i < names.GetSize(); ++i)
        sorted.push_back(names[i]);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CString& a, const CString& b) { return ::strcasecmp(a, b) < 0; });
    // The default server of new newsgroup sources keeps its place at the top.
    if (!strDefault.IsEmpty()) {
        auto it = std::find(sorted.begin(), sorted.end(), strDefault);
        if (it != sorted.end())
            std::rotate(sorted.begin(), it, it + 1);
    }
    names.RemoveAll();
    for (const CString& s : sorted)
        names.Add(s);
}

BEGIN_MESSAGE_MAP(CNewsServersDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_NEWS_SERVER_LIST, OnSelChange)
    ON_BN_CLICKED(IDC_NEWS_SERVER_ADD, OnAdd)
    ON_BN_CLICKED(IDC_NEWS_SERVER_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_NEWS_SERVER_DELETE, OnDelete)
END_MESSAGE_MAP()

CNewsServersDlg::CNewsServersDlg(CWnd* pParent) : CDialog(IDD_NEWS_SERVERS, pParent) {}

CListBox* CNewsServersDlg::List() { return static_cast<CListBox*>(GetDlgItem(IDC_NEWS_SERVER_LIST)); }

// Reading appends to m_names without clearing it, so it belongs on an empty list; any direction
// other than 1 replaces the record's names.
void CNewsServersDlg::TransferData(CNewsServersData& data, int nDirection)
{
    if (nDirection == 1) {
        for (int i = 0; i < data.m_servers.GetSize(); ++i)
            m_names.Add(data.m_servers[i]);
        return;
    }
    data.m_servers.RemoveAll();
    for (int i = 0; i < m_names.GetSize(); ++i)
        data.m_servers.Add(m_names[i]);
}

BOOL CNewsServersDlg::OnInitDialog()
{
    CNewsServersData data;
    data.Load();
    TransferData(data, 1);
    m_strDefault = m_names.GetSize() > 0 ? m_names[0] : CString();
    CDialog::OnInitDialog();
    for (int i = 0; i < m_names.GetSize(); ++i)
        List()->AddString(m_names[i]);
    // A list box sends no selection notice for changes made by code, so the handlers call this
    // themselves; here it sets the Edit and Delete buttons for the first time.
    OnSelChange();
    return TRUE;
}

void CNewsServersDlg::OnSelChange()
{
    const BOOL bSelected = List()->GetCurSel() >= 0;
    GetDlgItem(IDC_NEWS_SERVER_EDIT)->EnableWindow(bSelected);
    GetDlgItem(IDC_NEWS_SERVER_DELETE)->EnableWindow(bSelected);
}

void CNewsServersDlg::OnAdd()
{
    CInputDialog dlg(this);
    dlg.m_strCaption = "Add News Server";
    dlg.m_strPrompt = "News server:";
    dlg.m_nIDHelp = IDH_ADD_NEWS_SERVER;
    if (dlg.DoModal() != IDOK)
        return;
    const int nAt = List()->AddString(dlg.m_strText);
    m_names.Add(dlg.m_strText);
    List()->SetCurSel(nAt);
    OnSelChange();
}

void CNewsServersDlg::OnEdit()
{
    const int nSel = List()->GetCurSel();
    if (nSel < 0)
        return;
    CInputDialog dlg(this);
    List()->GetText(nSel, dlg.m_strText);
    dlg.m_strCaption = "Edit News Server";
    dlg.m_strPrompt = "News server:";
    dlg.m_nIDHelp = IDH_EDIT_NEWS_SERVER;
    if (dlg.DoModal() != IDOK)
        return;
    // The text is changed by removing the entry and adding a new one; the selection follows the
    // index AddString returns, since the new text may land in another place.
    List()->DeleteString(UINT(nSel));
    List()->SetCurSel(List()->AddString(dlg.m_strText));
    OnSelChange();
}

void CNewsServersDlg::OnDelete()
{
    const int nSel = List()->GetCurSel();
    if (nSel < 0)
        return;
    if (AfxMessageBox("Are you sure that you want to permanently delete this news server address?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    List()->DeleteString(UINT(nSel));
    OnSelChange();
}

void CNewsServersDlg::OnOK()
{
    // Edits and deletions changed only the list box, so the names are collected from it again.
    m_names.RemoveAll();
    for (int i = 0; i < List()->GetCount(); ++i) {
        CString strName;
        List()->GetText(i, strName);
        m_names.Add(strName);
    }
    OrderServersForSave(m_names, m_strDefault);
    CNewsServersData data;
    TransferData(data, 0);
    data.Save();
    CDialog::OnOK();
}

int RunNewsServersDialog(CWnd* pParent)
{
    CNewsServersDlg dlg(pParent);
    return int(dlg.DoModal());
}
