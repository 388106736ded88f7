/*
 * Runs the dialogs that edit a news source's properties and connects them to the sources through a
 * single editor object. The editor copies the caller's values into a dialog, runs it modally and
 * copies the results back only on IDOK, so cancelling leaves the source as it was. The web dialog
 * pairs addresses and titles from the browser's history by row number, while the mailing list
 * dialog picks a folder from a tree over a folder store. That store must stay available for as
 * long as the dialog runs.
 */
#include "news/sourcepropsdlgs.h"

#include "browser/history.h"
#include "mail/folderdlgs.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "news/newsframe.h"
#include "news/newsgrouppropsdlg.h"
#include "news/newssource.h"
#include "news/newsservers.h"
#include "platform/ui/frame.h"
#include "platform/base/stringtable.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

// Web News Properties

BEGIN_MESSAGE_MAP(CWebNewsPropsDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_WEBNEWS_URL, OnUrlChosen)
    ON_CBN_SELCHANGE(IDC_WEBNEWS_NAME, OnNameChosen)
END_MESSAGE_MAP()

CWebNewsPropsDlg::CWebNewsPropsDlg(CWnd* pParent) : CDialog(IDD_WEBNEWS_PROPS, pParent) {}

// Row n of one box must belong to row n of the other, as FollowChoice carries only the index
// across. An entry without an address is therefore left out of both boxes, and neither box may
// sort its rows.
BOOL CWebNewsPropsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* pUrls = static_cast<CComboBox*>(GetDlgItem(IDC_WEBNEWS_URL));
    auto* pNames = static_cast<CComboBox*>(GetDlgItem(IDC_WEBNEWS_NAME));
    if (const CURLHistory* pHistory = GetHistory(); pHistory && pUrls && pNames) {
        for (int i = 0; i < pHistory->GetCount(); ++i) {
            const CURLInfo* pInfo = pHistory->GetAt(i);
            if (!pInfo || pInfo->m_strAddress.IsEmpty())
                continue;
            pUrls->AddString(pInfo->m_strAddress);
            // A blank keeps an untitled entry in its place in the list.
            pNames->AddString(pInfo->m_strTitle.IsEmpty() ? CString(" ") : pInfo->m_strTitle);
        }
    }
    // The presets stay in the boxes.
    UpdateData(FALSE);
    return TRUE;
}

void CWebNewsPropsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WEBNEWS_NAME, m_strName);
    DDX_Text(pDX, IDC_WEBNEWS_URL, m_strURL);
}

// Setting the selection from code sends no CBN_SELCHANGE, so the two handlers do not set each
// other off. An index of -1 clears the other box's selection.
void CWebNewsPropsDlg::FollowChoice(UINT nFrom, UINT nTo)
{
    auto* pFrom = static_cast<CComboBox*>(GetDlgItem(int(nFrom)));
    auto* pTo = static_cast<CComboBox*>(GetDlgItem(int(nTo)));
    if (pFrom && pTo)
        pTo->SetCurSel(pFrom->GetCurSel());
    UpdateData(TRUE);
}

void CWebNewsPropsDlg::OnUrlChosen() { FollowChoice(IDC_WEBNEWS_URL, IDC_WEBNEWS_NAME); }

void CWebNewsPropsDlg::OnNameChosen() { FollowChoice(IDC_WEBNEWS_NAME, IDC_WEBNEWS_URL); }

// The address is required, the name is not. Picking an untitled history entry gives the name " ",
// which trims to nothing and is replaced by the address.
void CWebNewsPropsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strURL.TrimLeft();
    m_strURL.TrimRight();
    if (m_strURL.IsEmpty()) {
        MessageBeep(MB_ICONERROR);
        AfxMessageBox(StringText(IDS_NEWS_NEED_URL), MB_ICONERROR);
        return;
    }
    m_strName.TrimLeft();
    m_strName.TrimRight();
    if (m_strName.IsEmpty())
        m_strName = m_strURL;
    EndDialog(IDOK);
}

// Mailing List Properties

BEGIN_MESSAGE_MAP(CMailingListPropsDlg, CDialog)
    ON_BN_CLICKED(IDC_MAILLIST_NEW_FOLDER, OnNewFolder)
END_MESSAGE_MAP()

CMailingListPropsDlg::CMailingListPropsDlg(CDMFolder* pStore, CWnd* pParent)
    : CDialog(IDD_MAILLIST_PROPS, pParent), m_pStore(pStore)
{}

BOOL CMailingListPropsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The tree is created and filled before SelectFolder runs, because the selection is looked up
    // among its rows.
    m_tree.CreateOver(this, IDC_MAILLIST_TREE, IDC_MAILLIST_TREE);
    m_tree.Fill(m_pStore);
    // The source's folder, unless another folder has taken its id since.
    CDMFolderEntry* pEntry = FindWatchedFolder(m_pStore, m_nFolderId, m_strFolderName);
    SelectFolder(pEntry ? m_nFolderId : -1);
    return TRUE;
}

// A negative id, a missing store, an unknown folder and a folder without a row all end as row -1,
// which is passed to SelectRow but never made the current row.
void CMailingListPropsDlg::SelectFolder(int nFolderId)
{
    CDMFolderEntry* pEntry = m_pStore && nFolderId >= 0 ? m_pStore->FindFolder(nFolderId) : nullptr;
    const int nRow = pEntry ? m_tree.FindFolderRow(pEntry) : -1;
    m_tree.SelectRow(nRow);
    if (nRow >= 0)
        m_tree.SetCurrentRow(nRow);
}

void CMailingListPropsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MAILLIST_NAME, m_strDisplayName);
}

// The new folder goes under the parent picked in the dialog, or under id 0 when none was picked.
void CMailingListPropsDlg::OnNewFolder()
{
    if (!m_pStore)
        return;
    CCreateFolderDlg dlg(m_pStore, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The store saves it and tells whoever shows its folders (an open mail
    // window's tree).
    CDMFolderEntry* pEntry = m_pStore->MakeFolder(dlg.m_strName, dlg.m_pParent ? int(dlg.m_pParent->m_nFolderId) : 0);
    // The window is checked again after the store has told its listeners, since the tree can be
    // refilled only while the dialog still has one.
    if (!pEntry || !m_hWnd)
        return;
    // The rows are built anew to include the folder, which is then selected by its id.
    m_tree.Fill(m_pStore);
    SelectFolder(int(pEntry->m_nFolderId));
}

// A folder is required, and its name stands in for an empty display name: a name of "  " with the
// folder "Lists" gives "Lists". Without a folder the id becomes -1 and the dialog stays open with
// a message.
void CMailingListPropsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const CDMFolderEntry* pEntry = m_tree.GetSelectedFolder();
    if (!pEntry) {
        m_nFolderId = -1;
    } else {
        m_strFolderName = pEntry->m_strName;
        m_nFolderId = int(pEntry->m_nFolderId);
        m_strDisplayName.TrimLeft();
        m_strDisplayName.TrimRight();
        if (m_strDisplayName.IsEmpty())
            m_strDisplayName = m_strFolderName;
    }
    // Puts the trimmed or substituted name into the box.
    UpdateData(FALSE);
    if (!m_strDisplayName.IsEmpty() && pEntry) {
        EndDialog(IDOK);
        return;
    }
    MessageBeep(MB_ICONERROR);
    AfxMessageBox(StringText(IDS_NEWS_NEED_FOLDER), MB_ICONERROR);
}

// The sources' properties operations

namespace {

// Keeps no state between calls, so one object can serve all sources. Each method returns the
// dialog's own result, which tells the caller whether its values were changed.
class CNewsDialogsEditor : public INewsSourceEditor {
public:
    int EditNewsgroup(CNNTPNewsSource& source, CWnd* pParent) override
    {
        CNewsgroupPropertiesDlg dlg(source, pParent);
        const int nResult = int(dlg.DoModal());
        // The caller's source takes over the dialog's only after OK.
        if (nResult == IDOK)
            source.Copy(dlg.GetSource());
        return nResult;
    }
    int EditWebNews(CString& strName, CString& strUrl, CWnd* pParent) override
    {
        CWebNewsPropsDlg dlg(pParent);
        dlg.m_strName = strName;
        dlg.m_strURL = strUrl;
        const int nResult = int(dlg.DoModal());
        if (nResult == IDOK) {
            strName = dlg.m_strName;
            strUrl = dlg.m_strURL;
        }
        return nResult;
    }
    int EditMailingList(CString& strName, CString& strLocation, LONG& nFolderId, CWnd* pParent) override
    {
        // The news window's store; else the user's shared one, held meanwhile.
        CFrameWnd* pFrame = pParent ? pParent->GetParentFrame() : nullptr;
        // The cast gives null for another kind of frame, and for no frame at all, which leads to
        // the shared store below.
        auto* pNews = dynamic_cast<CNewsFrame*>(pFrame);
        CDMFolder* pStore = pNews ? pNews->GetMailFolders() : nullptr;
        // Remembers where the store came from, as pStore alone no longer tells once it has been
        // replaced.
        const BOOL bShared = !pStore;
        if (bShared)
            pStore = Mailboxes().GetFolders();
        CMailingListPropsDlg dlg(pStore, pParent);
        dlg.m_strDisplayName = strName;
        dlg.m_strFolderName = strLocation;
        dlg.m_nFolderId = int(nFolderId);
        const int nResult = int(dlg.DoModal());
        if (nResult == IDOK) {
            strName = dlg.m_strDisplayName;
            strLocation = dlg.m_strFolderName;
            nFolderId = dlg.m_nFolderId;
        }
        // Pairs with GetFolders above: the shared store is released once, after the dialog has
        // finished running, and only if there was one. The news window's own store is not released
        // here.
        if (bShared && pStore)
            Mailboxes().ReleaseFolders();
        return nResult;
    }
};

}  // namespace

// The editor is static because its address is handed on and must stay valid after this function
// returns. A second call registers the same object again.
void RegisterNewsSourceEditor()
{
    static CNewsDialogsEditor s_editor;
    SetNewsSourceEditor(&s_editor);
}
