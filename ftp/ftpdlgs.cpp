/*
 * Runs the FTP window's dialogs: the site list with its property form, and the prompts for a
 * rename, a directory or a drive. Callers set members before DoModal and read them afterwards;
 * DoDataExchange carries the text between them and the controls. The site list works directly on
 * the document's sites: FillList sorts them and adds the rows in that order, so a row number is
 * also the site's index in the document, and each row holds a pointer to its site. After sites are
 * added, removed, replaced or sorted the list must therefore be filled again before a row is used.
 */
#include "ftp/ftpdlgs.h"
#include "ftp/ftpdoc.h"
#include "ftp/ftpview.h"

#include "core/progexceptions.h"
#include "platform/draw/dc.h"
#include "platform/system/drives.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/windowdc.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include <new>

// The property form exchanges the text itself, not its position, so rewording an entry does not
// reword the type a site already has. The size must match the entries: a missing one would be a
// null pointer handed to AddString.
const char* const kFtpServerTypeTexts[14] = {
    "Auto Detect", "UNIX",       "IBM-VW",       "VMS-Multinet", "VMS-UCX",   "FTP PCTCP",  "CU TCP/NCSA",
    "NOS/KA9Q",    "WinQVT/Net", "IBMPC TCP/IP", "Chameleon",    "Super TCP", "SI NT FTPD", "Unisys 5000",
};

namespace {
// The list control in the place the template keeps for it.
void PlaceList(CDialog* pDialog, UINT nTemplate, UINT nID, CColumnList& list, DWORD dwStyle)
{
    CRect rc(0, 0, 100, 100);
    // Each right and bottom edge is converted from the sum of position and size, so rounding
    // cannot shift it against a neighbour that starts at the same dialog unit. Without a matching
    // item the 100 by 100 default stays.
    if (const DLGDEF* pDef = FindDialogResource(nTemplate))
        for (const DLGITEMDEF& item : pDef->items)
            if (item.nID == nID)
                rc.SetRect(DluToPixelsX(item.x), DluToPixelsY(item.y), DluToPixelsX(item.x + item.cx),
                           DluToPixelsY(item.y + item.cy));
    // The template's control is destroyed first, so that the ID belongs to the new list alone and
    // the message map entries for it reach that list.
    if (CWnd* pPlace = pDialog->GetDlgItem(int(nID)))
        pPlace->DestroyWindow();
    list.Create("", WS_VISIBLE | WS_TABSTOP | WS_BORDER | dwStyle, rc, pDialog, nID);
}

int LogPixelsY(CWnd* pWnd)
{
    if (!pWnd || !pWnd->m_hWnd)
        return 96;
    CClientDC dc(pWnd);
    return dc.GetDeviceCaps(LOGPIXELSY);
}
}  // namespace

// ---- Connection Information ----

CFtpSiteInfoDlg::CFtpSiteInfoDlg(CFtpConnectionArray* pSites, CWnd* pParent)
    : CDialog(IDD_FTP_SITE_INFO, pParent), m_pSites(pSites)
{}

BOOL CFtpSiteInfoDlg::OnInitDialog()
{
    // The types are added before the base class runs, because its OnInitDialog calls
    // DoDataExchange, which puts m_strType into the box.
    if (auto* pType = static_cast<CComboBox*>(GetDlgItem(IDC_SITE_TYPE)))
        for (const char* pszType : kFtpServerTypeTexts)
            pType->AddString(pszType);
    return CDialog::OnInitDialog();
}

void CFtpSiteInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SITE_NAME, m_strName);
    DDX_Text(pDX, IDC_SITE_ADDRESS, m_strAddress);
    DDX_Text(pDX, IDC_SITE_DESCRIPTION, m_strDescription);
    DDX_Text(pDX, IDC_SITE_TYPE, m_strType);
    DDX_Text(pDX, IDC_SITE_USER, m_strUser);
    DDX_Text(pDX, IDC_SITE_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_SITE_ACCOUNT, m_strAccount);
    DDX_Text(pDX, IDC_SITE_INITIAL_DIR, m_strInitialDirectory);
}

void CFtpSiteInfoDlg::TakeSite(const CFtpConnection& site)
{
    m_strName = site.GetName();
    m_strAddress = site.GetAddress();
    m_strDescription = site.GetDescription();
    m_strType = site.GetServerType();
    m_strUser = site.GetUser();
    m_strPassword = site.GetPassword();
    m_strAccount = site.GetAccount();
    m_strInitialDirectory = site.GetInitialDirectory();
}

// Builds a new site from the fields and leaves the one given to TakeSite unchanged. The caller
// hands the pointer on to the document, by AddConnection or UpdateContact.
CFtpConnection* CFtpSiteInfoDlg::MakeSite() const
{
    return new CFtpConnection(m_strName, m_strAddress, m_strDescription, m_strType, m_strUser, m_strPassword,
                              m_strAccount, m_strInitialDirectory);
}

// ---- File Transfer Sites ----

BEGIN_MESSAGE_MAP(CFtpSitesDlg, CDialog)
    ON_BN_CLICKED(IDC_SITES_CONNECT, OnConnect)
    ON_BN_CLICKED(IDC_SITES_CREATE, OnCreateSite)
    ON_BN_CLICKED(IDC_SITES_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_SITES_PROPERTIES, OnProperties)
    ON_LBN_SELCHANGE(IDC_SITES_LIST, OnSelectionChange)
    ON_LBN_DBLCLK(IDC_SITES_LIST, OnConnect)
    ON_CONTROL(CLN_SORTCHANGE, IDC_SITES_LIST, OnSortChange)
END_MESSAGE_MAP()

CFtpSitesDlg::CFtpSitesDlg(CFTPDoc* pDoc, CWnd* pParent, int nComboIndex, BOOL bConnected)
    : CDialog(IDD_FTP_SITES, pParent), m_pDoc(pDoc), m_nSelectedIndex(nComboIndex - 1), m_bConnected(bConnected)
{}

CFtpSitesDlg::~CFtpSitesDlg() = default;

BOOL CFtpSitesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    PlaceList(this, IDD_FTP_SITES, IDC_SITES_LIST, m_list, 0);
    m_pListFont = std::make_unique<CFont>();
    // Eight points in pixels: at 96 pixels an inch 8 * 96 / 72 is 10 in whole numbers, at 120 it
    // is 13. The minus sign asks for that character height rather than cell height. The font is a
    // member because the list goes on using it after this method.
    m_pListFont->CreateFont(-(8 * LogPixelsY(this) / 72), 0, 0, 0, 400, 0, 0, 0, 0 /* ANSI */, 0, 0, 0,
                            0x20 /* Swiss */, "Arial");
    m_list.SetFont(m_pListFont.get());
    m_list.SetColumns({"Name", "Description", "Address"});
    const int cx = m_list.GetClientWidth();
    // The last column takes what the divisions leave, so the three fill the width: 402 gives 100,
    // 201 and 101.
    m_list.SetColumnWidth(0, cx / 4);
    m_list.SetColumnWidth(1, cx / 2);
    m_list.SetColumnWidth(2, cx - cx / 4 - cx / 2);
    // The site box's position names a site of the list as it is now; the
    // fill sorts the list, so the site itself is what is selected.
    CFtpConnection* pSelected = nullptr;
    if (m_pDoc && m_nSelectedIndex >= 0 && m_nSelectedIndex < m_pDoc->GetConnectionCount())
        pSelected = m_pDoc->GetConnection(m_nSelectedIndex);
    m_pCurrentSite = pSelected;
    FillList();
    SelectSite(pSelected);
    // The sort can have moved the site, so its index is taken again from the row: the old position
    // 2 may now be 0.
    m_nSelectedIndex = m_list.GetSelectedRow();
    UpdateConnectButton();
    return TRUE;
}

void CFtpSitesDlg::SelectSite(const CFtpConnection* pSite)
{
    int nRow = -1;
    for (int i = 0; pSite && i < m_list.GetRowCount(); ++i)
        if (reinterpret_cast<const CFtpConnection*>(m_list.GetRowData(i)) == pSite) {
            nRow = i;
            break;
        }
    m_list.SelectRow(nRow);
}

// Sorts the document's own sites, not a copy, so indexes taken earlier may name other sites
// afterwards. The row pointers hold only as long as the sites themselves.
void CFtpSitesDlg::FillList()
{
    m_list.DeleteAllRows();
    if (!m_pDoc)
        return;
    m_pDoc->Sites().SortByColumn(m_list.GetSortColumn());
    for (int i = 0; i < m_pDoc->GetConnectionCount(); ++i) {
        CFtpConnection* pSite = m_pDoc->GetConnection(i);
        m_list.AddRow({pSite->GetName(), pSite->GetDescription(), pSite->GetAddress()},
                      reinterpret_cast<DWORD_PTR>(pSite));
    }
}

// Takes the first row with this name; without a match row 0 is selected, and in an empty list
// none.
void CFtpSitesDlg::SelectByName(const CString& strName)
{
    int nRow = 0;
    for (int i = 0; i < m_list.GetRowCount(); ++i)
        if (m_list.GetRowText(i, 0) == strName) {
            nRow = i;
            break;
        }
    m_list.SelectRow(m_list.GetRowCount() ? nRow : -1);
}

// Matters only during a connection: the button is then disabled for the current site, compared by
// name without regard to case, since connecting to it again would gain nothing. Otherwise the
// button is left as it is.
void CFtpSitesDlg::UpdateConnectButton()
{
    const int nRow = m_list.GetSelectedRow();
    if (!m_bConnected || nRow < 0 || !m_pCurrentSite)
        return;
    auto* pSite = reinterpret_cast<CFtpConnection*>(m_list.GetRowData(nRow));
    if (CWnd* pConnect = GetDlgItem(IDC_SITES_CONNECT))
        pConnect->EnableWindow(pSite && pSite->GetName().CompareNoCase(m_pCurrentSite->GetName()) != 0);
}

void CFtpSitesDlg::OnSelectionChange() { UpdateConnectButton(); }

void CFtpSitesDlg::OnSortChange()
{
    const int nRow = m_list.GetSelectedRow();
    const CString strName = nRow >= 0 ? m_list.GetRowText(nRow, 0) : CString();
    FillList();
    // The new order is the list's, and the file keeps it.
    if (m_pDoc)
        m_pDoc->SetModifiedFlag();
    SelectByName(strName);
    UpdateConnectButton();
}

// Also the double click on a row. Nothing is connected here: the index and the flag are left for
// CFTPView::OnConnect, which connects after the dialog has closed. Without a selected row the
// dialog stays open.
void CFtpSitesDlg::OnConnect()
{
    const int nRow = m_list.GetSelectedRow();
    if (m_list.GetRowCount() == 0 || nRow < 0)
        return;
    m_nSelectedIndex = nRow;
    m_bConnectChosen = 1;
    EndDialog(IDOK);
}

void CFtpSitesDlg::OnCreateSite()
{
    CFtpSiteInfoDlg dlg(m_pDoc ? &m_pDoc->Sites() : nullptr, this);
    dlg.m_strUser = "anonymous";
    // The anonymous password is the common one, never the user's address.
    dlg.m_strPassword = "anonymous@";
    dlg.m_strType = "Auto Detect";
    if (dlg.DoModal() == IDOK && m_pDoc) {
        try {
            CFtpConnection* pSite = dlg.MakeSite();
            m_pDoc->AddConnection(pSite);
            FillList();
            SelectByName(pSite->GetName());
        } catch (const CRangeException&) {
            FtpMessageBox("Internal Database Error", MB_OK);
        } catch (const std::bad_alloc&) {
            FtpMessageBox("Memory error while adding connection", MB_OK);
        }
    }
    UpdateConnectButton();
}

void CFtpSitesDlg::OnRemove()
{
    const int nRow = m_list.GetSelectedRow();
    if (nRow < 0 || !m_pDoc)
        return;
    if (FtpMessageBox("Are you sure you want to delete this site?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    try {
        auto* pSite = reinterpret_cast<CFtpConnection*>(m_list.GetRowData(nRow));
        // Cleared before the deletion, so that UpdateConnectButton does not read a deleted site
        // through it.
        if (pSite && m_pCurrentSite && pSite->GetName() == m_pCurrentSite->GetName())
            m_pCurrentSite = nullptr;
        const int nCount = m_list.GetRowCount();
        m_pDoc->DeleteConnection(nRow);
        // nCount is the count before the deletion. With three rows, removing row 2 selects row 1,
        // while removing row 1 keeps 1, where the following site has moved up; removing the only
        // row gives -1.
        const int nNext = nCount < 2 ? -1 : nRow == nCount - 1 ? nRow - 1 : nRow;
        FillList();
        m_list.SelectRow(nNext);
    } catch (const CRangeException&) {
        FtpMessageBox("Internal database error.", MB_OK);
    }
    UpdateConnectButton();
}

void CFtpSitesDlg::OnProperties()
{
    const int nRow = m_list.GetSelectedRow();
    if (nRow < 0 || !m_pDoc)
        return;
    try {
        CFtpConnection* pOld = m_pDoc->GetConnection(nRow);
        CFtpSiteInfoDlg dlg(&m_pDoc->Sites(), this);
        dlg.TakeSite(*pOld);
        if (dlg.DoModal() == IDOK) {
            // Compared before UpdateContact puts the new site in the old one's place; afterwards
            // pOld is not used again, and m_pCurrentSite moves to the new object.
            const BOOL bWasCurrent = pOld == m_pCurrentSite;
            CFtpConnection* pSite = dlg.MakeSite();
            m_pDoc->UpdateContact(pSite, nRow);
            if (bWasCurrent)
                m_pCurrentSite = pSite;
            FillList();
            SelectByName(pSite->GetName());
        }
    } catch (const CRangeException&) {
        FtpMessageBox("Internal database error.", MB_OK);
    } catch (const std::bad_alloc&) {
        FtpMessageBox("Out of memory modifying connection.", MB_OK);
    }
    UpdateConnectButton();
}

// Records the row but leaves m_bConnectChosen alone, so the view updates its site box without
// connecting.
void CFtpSitesDlg::OnOK()
{
    m_nSelectedIndex = m_list.GetSelectedRow();
    EndDialog(IDOK);
}

// ---- Rename, Change Directory, Create Directory ----

CFtpRenameDlg::CFtpRenameDlg(CWnd* pParent) : CDialog(IDD_FTP_RENAME, pParent) {}

BOOL CFtpRenameDlg::OnInitDialog()
{
    SetWindowText("Rename");
    return CDialog::OnInitDialog();
}

// The From field is read back too, which is how the view notices that another name was typed.
void CFtpRenameDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_RENAME_CURRENT_DIR, m_strCurrentDirectory);
    DDX_Text(pDX, IDC_RENAME_FROM, m_strFrom);
    DDX_Text(pDX, IDC_RENAME_TO, m_strTo);
}

CFtpChangeDirDlg::CFtpChangeDirDlg(CWnd* pParent) : CDialog(IDD_FTP_CHANGE_DIR, pParent) {}

void CFtpChangeDirDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CHDIR_CURRENT, m_strCurrentDirectory);
    DDX_Text(pDX, IDC_CHDIR_NEW, m_strNewDirectory);
}

CFtpCreateDirDlg::CFtpCreateDirDlg(CWnd* pParent) : CDialog(IDD_FTP_CREATE_DIR, pParent) {}

void CFtpCreateDirDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MKDIR_NAME, m_strName);
}

// ---- Select Local Drive ----

BEGIN_MESSAGE_MAP(CFtpSelectDriveDlg, CDialog)
    ON_LBN_DBLCLK(IDC_DRIVE_LIST, OnOK)
END_MESSAGE_MAP()

CFtpSelectDriveDlg::CFtpSelectDriveDlg(CFTPDoc* pDoc, CWnd* pParent)
    : CDialog(IDD_FTP_SELECT_DRIVE, pParent), m_pDoc(pDoc)
{}

BOOL CFtpSelectDriveDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nSelectedIndex = -1;
    PlaceList(this, IDD_FTP_SELECT_DRIVE, IDC_DRIVE_LIST, m_list, 0);
    m_list.SetColumns({"Drive"});
    m_list.SetColumnWidth(0, m_list.GetClientWidth());
    if (m_pDoc)
        for (int i = 0; i < m_pDoc->GetDriveCount(); ++i) {
            const CLocalDrive* pDrive = m_pDoc->GetDrive(i);
            const int nRow = m_list.AddRow({pDrive->m_strRoot}, DWORD_PTR(i));
            // Types other than the three tested, fixed disks among them, get picture 307.
            const UINT nPicture = pDrive->m_nType == DRIVE_REMOVABLE ? 306
                                  : pDrive->m_nType == DRIVE_REMOTE  ? 308
                                  : pDrive->m_nType == DRIVE_CDROM   ? 305
                                                                     : 307;
            m_list.SetRowPicture(nRow, nPicture);
        }
    return TRUE;
}

void CFtpSelectDriveDlg::OnOK()
{
    // Rows were added in the order of the document's drives, so the row serves as the drive's
    // index; it is negative when none is selected.
    m_nSelectedIndex = m_list.GetSelectedRow();
    EndDialog(IDOK);
}
