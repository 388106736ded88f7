/*
 * Moves a server, a group and a name between a copied news source and the dialog's controls, and
 * writes them back to the copy once OK passes its checks. The three strings are read from the copy
 * before the first data exchange, which also fills the server list. Browsing leaves the connection
 * and the listing to the sink, whose overrides reach back into the dialog to hide or show controls
 * and to store the group. The sink's connection is made when the dialog starts and deleted when
 * its window is destroyed.
 */
#include "news/newsgrouppropsdlg.h"

#include "core/newsserversdata.h"
#include "core/velnaroapp.h"
#include "news/newsservers.h"
#include "news/newsserversdlg.h"
#include "news/nntpsock.h"
#include "platform/base/stringtable.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

// Holds a plain reference to the dialog, so it must not outlive it; the dialog owns it through
// m_pSink.
class CNewsgroupPropertiesDlg::CSink : public CGroupBrowseSink {
public:
    explicit CSink(CNewsgroupPropertiesDlg& dlg)
        : CGroupBrowseSink(dlg, IDC_NGPROPS_STATUS, IDC_NGPROPS_PROGRESS), m_dlg(dlg)
    {}
    void ShowEntryControls(BOOL bShow) override { m_dlg.ShowEntryControls(bShow); }
    void UpdateData(BOOL bSave) override { m_dlg.UpdateData(bSave); }
    CString GetNewsgroupText() override { return m_dlg.m_strNewsgroup; }
    void SetChosenNewsgroup(const char* pszGroup) override
    {
        // Compared before the assignment below, so only a different group replaces the name. With
        // group "alt.a" named "My news", choosing "alt.a" keeps "My news", while choosing "alt.b"
        // sets both to "alt.b".
        if (m_dlg.m_strNewsgroup != pszGroup)
            m_dlg.m_strName = pszGroup;
        m_dlg.m_strNewsgroup = pszGroup;
    }
    // The news window's status line says it; no box.
    void ReportConnectFailure() override
    {
        if (CFrameWnd* pFrame = g_pApp ? g_pApp->GetNewsFrame() : nullptr) {
            const CString strText = StringText(IDS_NEWS_CONNECT_FAILED);
            // Sent, not posted: strText is a local, and its buffer has to last until the frame has
            // handled the message.
            pFrame->SendMessage(WM_NEWS_STATUSTEXT, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(strText)));
        }
    }

private:
    CNewsgroupPropertiesDlg& m_dlg;
};

BEGIN_MESSAGE_MAP(CNewsgroupPropertiesDlg, CDialog)
    ON_BN_CLICKED(IDC_NGPROPS_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_NGPROPS_CHANGE_SERVERS, OnChangeServers)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CNewsgroupPropertiesDlg::CNewsgroupPropertiesDlg(const CNNTPNewsSource& source, CWnd* pParent)
    : CDialog(IDD_NEWSGROUP_PROPS, pParent),
      m_pSink(std::make_unique<CSink>(*this)),
      m_pSource(std::make_unique<CNNTPNewsSource>(source))
{}

// Defaulted here, where CSink is a complete type; in the header it is only declared, and the
// unique_ptr could not delete it.
CNewsgroupPropertiesDlg::~CNewsgroupPropertiesDlg() = default;

CGroupBrowseSink& CNewsgroupPropertiesDlg::GetSink() { return *m_pSink; }

BOOL CNewsgroupPropertiesDlg::OnInitDialog()
{
    m_strName = m_pSource->GetName();
    m_strServer = m_pSource->GetLocation();
    m_strNewsgroup = m_pSource->m_strGroup;
    CDialog::OnInitDialog();
    m_pSink->MakeConnection();
    m_pSink->ShowStatus(FALSE);
    m_pSink->ShowProgress(FALSE);
    if (m_strServer.IsEmpty())
        if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_NGPROPS_SERVER)))
            pCombo->SetCurSel(-1);
    return TRUE;
}

void CNewsgroupPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The list is refilled only on the way to the controls. Doing it while saving would clear the
    // combo box before DDX_Text reads it.
    if (!pDX->m_bSaveAndValidate) {
        if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_NGPROPS_SERVER))) {
            pCombo->ResetContent();
            CNewsServersData servers;
            servers.Load();
            for (int i = 0; i < servers.m_servers.GetSize(); ++i)
                pCombo->AddString(servers.m_servers[i]);
            pCombo->SetCurSel(-1);
            // Selects on an exact match, letter case included; a server that is not in the saved
            // list leaves the selection at -1.
            for (int i = 0; i < pCombo->GetCount(); ++i) {
                CString strEntry;
                pCombo->GetLBText(i, strEntry);
                if (strEntry == m_strServer) {
                    pCombo->SetCurSel(i);
                    break;
                }
            }
        }
    }
    DDX_Text(pDX, IDC_NGPROPS_SERVER, m_strServer);
    DDX_Text(pDX, IDC_NGPROPS_GROUP, m_strNewsgroup);
    DDX_Text(pDX, IDC_NGPROPS_NAME, m_strName);
}

void CNewsgroupPropertiesDlg::OnChangeServers()
{
    // The typed texts are saved first, because the exchange after the servers dialog rebuilds the
    // list and rewrites all three fields from the members.
    UpdateData(TRUE);
    RunNewsServersDialog(this);
    UpdateData(FALSE);
}

void CNewsgroupPropertiesDlg::ShowEntryControls(BOOL bShow)
{
    for (const UINT nID : {UINT(IDC_NGPROPS_SERVER_LABEL), UINT(IDC_NGPROPS_GROUP_LABEL), UINT(IDC_NGPROPS_NAME_LABEL),
                           UINT(IDC_NGPROPS_GROUP), UINT(IDC_NGPROPS_NAME), UINT(IDC_NGPROPS_SERVER), UINT(IDOK),
                           UINT(IDCANCEL), UINT(IDC_NGPROPS_BROWSE), UINT(IDC_NGPROPS_CHANGE_SERVERS)})
        if (CWnd* pControl = GetDlgItem(int(nID))) {
            // Disabled as well as hidden, since a hidden button can still be reached by its
            // keyboard mnemonic.
            pControl->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
            pControl->EnableWindow(bShow);
        }
    m_pSink->ShowStatus(!bShow);
}

// A blank server ends this before anything is hidden. Otherwise the entry controls give way to the
// status line, and the flag given to StartListing says whether groups of this server are already
// saved.
void CNewsgroupPropertiesDlg::Browse()
{
    UpdateData(TRUE);
    m_strServer.TrimLeft();
    m_strServer.TrimRight();
    if (m_strServer.IsEmpty())
        return;
    ShowEntryControls(FALSE);
    m_pSink->SetStatusText("Loading saved newsgroups...");
    if (GetNewsServersDatabase()->FindServer(m_strServer) >= 0) {
        m_pSink->SetStatusText("Saved groups loaded.  Now checking server for new groups...");
        m_pSink->StartListing(m_strServer, TRUE);
    } else {
        m_pSink->SetStatusText(
            "No groups saved previously.  Connecting with server to retrieve list of news groups...");
        m_pSink->StartListing(m_strServer, FALSE);
    }
}

void CNewsgroupPropertiesDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strNewsgroup.TrimLeft();
    m_strNewsgroup.TrimRight();
    // A blank group keeps the dialog open; a blank name does not, as it falls back to the group
    // further down.
    if (m_strNewsgroup.IsEmpty()) {
        MessageBeep(MB_ICONERROR);
        AfxMessageBox("You must enter a name, server, and source (e.g., alt.news.daily) from that server before "
                      "choosing OK.",
                      MB_ICONERROR);
        return;
    }
    if (!CheckNewsgroupName(m_strNewsgroup))
        return;
    GetDlgItemText(IDC_NGPROPS_SERVER, m_strServer);
    m_strServer.TrimLeft();
    m_strServer.TrimRight();
    // Article numbers are the server's own: another server's group starts
    // afresh, as another group does, and none of the old rows stays to open
    // an article of the same number there.
    CString strOldServer = m_pSource->GetLocation();
    strOldServer.TrimLeft();
    strOldServer.TrimRight();
    // Must run before the setters below replace the values compared. "Alt.Test" against "alt.test"
    // counts as the same group and keeps its state.
    if (m_strNewsgroup.CompareNoCase(m_pSource->m_strGroup) != 0 || m_strServer.CompareNoCase(strOldServer) != 0)
        m_pSource->Reset();
    if (m_strName.IsEmpty())
        m_strName = m_strNewsgroup;
    m_pSource->SetGroup(m_strNewsgroup);
    m_pSource->SetLocation(m_strServer);
    m_pSource->SetName(m_strName);
    m_pSource->m_bModified = 1;
    EndDialog(IDOK);
}

void CNewsgroupPropertiesDlg::OnDestroy()
{
    // Done before the base class handles the message, while the dialog's window and its status
    // controls still exist.
    m_pSink->DeleteConnection();
    CDialog::OnDestroy();
}
