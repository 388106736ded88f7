/*
 * Moves text between three small dialogs and their public members, which the caller fills before
 * showing a dialog and reads afterwards. The location dialog also rewrites its address when a
 * scheme button is clicked, all three buttons going through SetScheme. The source viewer exchanges
 * in one direction only, and the authorization dialog is a plain two-way exchange.
 */
#include "browser/browserdlgs.h"

#include "core/filteraddress.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

BEGIN_MESSAGE_MAP(COpenLocationDlg, CDialog)
    ON_BN_CLICKED(IDC_OPENLOC_HTTP, OnHttp)
    ON_BN_CLICKED(IDC_OPENLOC_GOPHER, OnGopher)
    ON_BN_CLICKED(IDC_OPENLOC_FTP, OnFtp)
END_MESSAGE_MAP()

COpenLocationDlg::COpenLocationDlg(CWnd* pParent) : CDialog(IDD_OPEN_LOCATION, pParent) {}

void COpenLocationDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPENLOC_LOCATION, m_editLocation);
    DDX_Text(pDX, IDC_OPENLOC_LOCATION, m_strLocation);
    DDX_Radio(pDX, IDC_OPENLOC_HTTP, m_nKind);
}

BOOL COpenLocationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Needs the base call above, which fills the edit control: SetScheme starts by reading that
    // control back.
    SetScheme(IDS_PREFIX_HTTP);
    m_editLocation.SetFocus();
    const int nEnd = m_strLocation.GetLength();
    // An empty selection at the end puts the caret after the prefix, so typing continues the
    // address instead of replacing it.
    m_editLocation.SetSel(nEnd, nEnd);
    return FALSE;  // the focus is set
}

void COpenLocationDlg::SetScheme(UINT nPrefixID)
{
    // Fetches what the user has typed so far; without it the UpdateData(FALSE) below would put the
    // older text back over it.
    UpdateData(TRUE);
    CString strPrefix;
    strPrefix.LoadString(nPrefixID);
    m_strLocation = ReplaceSchemePrefix(m_strLocation, strPrefix);
    UpdateData(FALSE);
}

void COpenLocationDlg::OnHttp() { SetScheme(IDS_PREFIX_HTTP); }
void COpenLocationDlg::OnGopher() { SetScheme(IDS_PREFIX_GOPHER); }
void COpenLocationDlg::OnFtp() { SetScheme(IDS_PREFIX_FTP); }

CViewSourceDlg::CViewSourceDlg(CWnd* pParent) : CDialog(IDD_VIEW_SOURCE, pParent) {}

void CViewSourceDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The text is only shown: closing takes nothing back, so a page longer
    // than an edit control of old held is shown whole and still closes.
    if (!pDX->m_bSaveAndValidate)
        DDX_Text(pDX, IDC_VIEWSOURCE_TEXT, m_strSource);
}

BOOL CViewSourceDlg::OnInitDialog()
{
    // The font is a member because the control goes on using it after this method returns. If it
    // cannot be created, the text is shown in the dialog's own font.
    if (m_fixedFont.CreatePointFont(90, "Courier New"))
        if (CWnd* pEdit = GetDlgItem(IDC_VIEWSOURCE_TEXT))
            pEdit->SetFont(&m_fixedFont);
    return CDialog::OnInitDialog();
}

CAuthorizationDlg::CAuthorizationDlg(CWnd* pParent) : CDialog(IDD_AUTHORIZATION, pParent) {}

void CAuthorizationDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_AUTH_NAME, m_strName);
    DDX_Text(pDX, IDC_AUTH_PASSWORD, m_strPassword);
}
