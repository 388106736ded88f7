/*
 * Asks for the newsgroup and server of a new article, with a nested sink standing between the
 * dialog and the code that lists groups. Opening fills the server combo from the configured
 * servers, settles on one and only then lets the sink make its connection. Browse swaps the entry
 * controls for status and progress and hands over to the sink, which reaches back into the dialog
 * to show the controls again and to set the chosen group. OK accepts only a name that passes the
 * newsgroup check, and destroying the window deletes the connection.
 */
#include "news/postarticledlg.h"

#include "core/newsserversdata.h"
#include "news/newsservers.h"
#include "platform/base/stringtable.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <cctype>

namespace {

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be. "..."
// gives FALSE, "a." gives TRUE.
BOOL HasLetterOrDigit(const CString& str)
{
    for (const char ch : str.view())
        if (std::isalnum(static_cast<unsigned char>(ch)))
            return TRUE;
    return FALSE;
}

}  // namespace

// Holds a plain reference to the dialog. That holds up because the dialog owns the sink through
// m_pSink, so the sink goes with it.
class CPostArticleDlg::CSink : public CGroupBrowseSink {
public:
    explicit CSink(CPostArticleDlg& dlg) : CGroupBrowseSink(dlg, IDC_POST_STATUS, IDC_POST_PROGRESS), m_dlg(dlg) {}
    void ShowEntryControls(BOOL bShow) override { m_dlg.ShowInput(bShow); }
    void UpdateData(BOOL bSave) override { m_dlg.UpdateData(bSave); }
    CString GetNewsgroupText() override { return m_dlg.m_strNewsgroup; }
    void SetChosenNewsgroup(const char* pszGroup) override { m_dlg.m_strNewsgroup = pszGroup; }

private:
    CPostArticleDlg& m_dlg;
};

BEGIN_MESSAGE_MAP(CPostArticleDlg, CDialog)
    ON_BN_CLICKED(IDC_POST_BROWSE, OnBrowse)
    ON_WM_DESTROY()
    ON_CBN_EDITCHANGE(IDC_POST_SERVER, OnServerChange)
    ON_CBN_SELCHANGE(IDC_POST_SERVER, OnServerChange)
    ON_CBN_SELENDOK(IDC_POST_SERVER, OnServerChosen)
END_MESSAGE_MAP()

CPostArticleDlg::CPostArticleDlg(CWnd* pParent)
    : CDialog(IDD_POST_ARTICLE, pParent), m_pSink(std::make_unique<CSink>(*this))
{}

// Defined here rather than in the header because unique_ptr can delete a CSink only where that
// class is complete.
CPostArticleDlg::~CPostArticleDlg() = default;

CGroupBrowseSink& CPostArticleDlg::GetSink() { return *m_pSink; }

BOOL CPostArticleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_POST_SERVER));
    if (pCombo) {
        pCombo->ResetContent();
        CNewsServersData servers;
        servers.Load();
        for (int i = 0; i < servers.m_servers.GetSize(); ++i)
            pCombo->AddString(servers.m_servers[i]);
        // The configured server of that very name, never one that only
        // begins with it; else the first in the combo's order.
        if (pCombo->GetCount() > 0) {
            // Row 0 stands when no entry equals the preset, so a preset that is not configured is
            // replaced by the first server.
            int nIndex = 0;
            for (int i = 0; i < pCombo->GetCount(); ++i) {
                CString strEntry;
                pCombo->GetLBText(i, strEntry);
                if (!m_strServer.IsEmpty() && strEntry.CompareNoCase(m_strServer) == 0) {
                    nIndex = i;
                    break;
                }
            }
            pCombo->SetCurSel(nIndex);
            pCombo->GetLBText(nIndex, m_strServer);
        }
    }
    // The members must be in the controls before the connection is made; the exchange after it
    // takes back what the controls then hold.
    UpdateData(FALSE);
    m_pSink->MakeConnection();
    UpdateData(TRUE);
    ShowInput(TRUE);
    return TRUE;
}

// Browse is enabled last, after m_strServer is exchanged, so the button follows the server text in
// both directions.
void CPostArticleDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_POST_NEWSGROUP, m_strNewsgroup);
    DDX_Text(pDX, IDC_POST_PROMPT, m_strPrompt);
    DDX_Text(pDX, IDC_POST_STATUS, m_strStatus);
    DDX_Text(pDX, IDC_POST_SERVER, m_strServer);
    if (CWnd* pBrowse = GetDlgItem(IDC_POST_BROWSE))
        pBrowse->EnableWindow(HasLetterOrDigit(m_strServer));
}

// The exchange is run for its side effect too: DoDataExchange enables or disables Browse for the
// text now in the box.
void CPostArticleDlg::OnServerChange() { UpdateData(TRUE); }

// Takes the text from the chosen row, since the edit box may still show the earlier text when this
// notification comes.
void CPostArticleDlg::OnServerChosen()
{
    auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_POST_SERVER));
    if (pCombo && pCombo->GetCurSel() >= 0)
        pCombo->GetLBText(pCombo->GetCurSel(), m_strServer);
    UpdateData(FALSE);
}

void CPostArticleDlg::ShowInput(BOOL bShow)
{
    const int nShow = bShow ? SW_SHOW : SW_HIDE;
    for (const UINT nID : {IDC_POST_NEWSGROUP, IDC_POST_SERVER_PROMPT, IDC_POST_SERVER, IDC_POST_BROWSE})
        if (CWnd* pControl = GetDlgItem(int(nID)))
            pControl->ShowWindow(nShow);
    // Only the prompt is written, not the whole exchange: UpdateData(FALSE) would also put the
    // other members over what the user has typed.
    m_strPrompt = StringText(IDS_NEWS_POST_PROMPT);
    SetDlgItemText(IDC_POST_PROMPT, m_strPrompt);
    if (CWnd* pPrompt = GetDlgItem(IDC_POST_PROMPT))
        pPrompt->ShowWindow(nShow);
    if (CWnd* pProgress = GetDlgItem(IDC_POST_PROGRESS))
        pProgress->ShowWindow(bShow ? SW_HIDE : SW_SHOW);
    // The status shares its place with the server prompt.
    if (bShow)
        m_pSink->ShowStatus(FALSE);
}

// The fields are read before they are hidden. A server found in the database is listed at once,
// with TRUE; another one needs the user's yes and is listed with FALSE. In both cases the entry
// controls stay hidden on return, and the sink can bring them back through ShowEntryControls. A no
// undoes the wait cursor and the hiding here.
void CPostArticleDlg::Browse()
{
    UpdateData(TRUE);
    ShowInput(FALSE);
    m_pSink->SetWaitCursor();
    m_pSink->SetStatusText("Loading saved newsgroups...");
    m_pSink->ShowStatus(TRUE);
    auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_POST_SERVER));
    if (pCombo && pCombo->GetCurSel() >= 0)
        pCombo->GetLBText(pCombo->GetCurSel(), m_strServer);
    if (GetNewsServersDatabase()->FindServer(m_strServer) >= 0) {
        m_pSink->StartListing(m_strServer, TRUE);
        return;
    }
    CString strQuestion;
    strQuestion.Format(StringText(IDS_NEWS_ASK_LIST), static_cast<const char*>(m_strServer));
    if (AfxMessageBox(strQuestion, MB_ICONQUESTION | MB_YESNO) == IDYES) {
        m_pSink->StartListing(m_strServer, FALSE);
        return;
    }
    m_pSink->RestoreCursor();
    ShowInput(TRUE);
}

// Each early return leaves the dialog open. The name is trimmed before the check, so " misc.test "
// is judged, and handed to the caller, as "misc.test".
void CPostArticleDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strNewsgroup.TrimLeft();
    m_strNewsgroup.TrimRight();
    if (!CheckNewsgroupName(m_strNewsgroup))
        return;
    EndDialog(IDOK);
}

// The connection goes first, while the dialog's controls still exist for anything the sink does to
// them.
void CPostArticleDlg::OnDestroy()
{
    m_pSink->DeleteConnection();
    CDialog::OnDestroy();
}
