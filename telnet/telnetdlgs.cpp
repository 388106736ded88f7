/*
 * Runs two Telnet dialogs: one edits the properties of a single host, the other lists the
 * document's hosts and lets the user connect to, create, change or remove them. The host dialog
 * works on copies in its members, and a host is created or changed only after OK has accepted the
 * address and port. The list dialog keeps pointers to the document's own records in its rows, so
 * after each change it rebuilds the list through FillList, which also sorts the document and tells
 * its views.
 */
#include "telnet/telnetdlgs.h"

#include "telnet/telnetdoc.h"

#include "common/url.h"
#include "core/alerts.h"
#include "core/colorpicker.h"
#include "core/progexceptions.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/windowdc.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include <cstring>
#include <new>

namespace {
// Without a window there is no device context to ask, so the usual 96 dots per inch are assumed.
int LogPixelsY(CWnd* pWnd)
{
    if (!pWnd || !pWnd->m_hWnd)
        return 96;
    CClientDC dc(pWnd);
    return dc.GetDeviceCaps(LOGPIXELSY);
}
}

// ---- Telnet Connection ----

BEGIN_MESSAGE_MAP(CTelnetConnectionDialog, CDialog)
    ON_BN_CLICKED(IDC_CONN_FONT, OnFont)
    ON_BN_CLICKED(IDC_CONN_BACKGROUND, OnBackground)
END_MESSAGE_MAP()

CTelnetConnectionDialog::CTelnetConnectionDialog(BOOL bNew, CWnd* pParent) : CDialog(IDD_TELNET_CONNECTION, pParent)
{
    // Only a new host gets defaults. For an existing one EditHost fills the members before the
    // dialog opens.
    if (bNew) {
        m_strPort = "23";
        m_font = CTelnetConnection::DefaultFont();
        m_font.m_nSize = 9;
        m_crBackground = 0xFFFFFF;
    }
}

// Returns TRUE only if the host was changed; cancelling and running out of memory both give FALSE,
// and the document is then not marked as modified. All three pointers are used unchecked on some
// path, so none may be null.
BOOL CTelnetConnectionDialog::EditHost(CTelnetDoc* pDoc, CTelnetConnection* pHost, CWnd* pParent)
{
    CTelnetConnectionDialog dlg(FALSE, pParent);
    dlg.m_strAddress = pHost->GetAddress();
    dlg.m_strDescription = pHost->GetDescription();
    dlg.m_strName = pHost->GetName();
    dlg.m_strPort.Format("%d", pHost->GetPort());
    dlg.m_font = pHost->m_font;
    dlg.m_crBackground = pHost->GetBackground();
    if (dlg.DoModal() != IDOK)
        return FALSE;
    try {
        pHost->Set(dlg.m_strName, dlg.m_strAddress, dlg.m_strDescription, 0, 0, 0, 0, 0, dlg.m_font, dlg.m_crBackground,
                   dlg.GetPort());
    } catch (const std::bad_alloc&) {
        VelnaroMessageBox(pParent->m_hWnd, "Out of memory modifying connection.", "Telnet", MB_OK);
        return FALSE;
    }
    pDoc->SetModifiedFlag(TRUE);
    return TRUE;
}

BOOL CTelnetConnectionDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The sample control has to be attached before ShowInControls, which draws the sample through
    // it.
    m_sample.SubclassDlgItem(IDC_CONN_SAMPLE, this);
    m_sample.ShowText(TRUE);
    ShowInControls();
    return TRUE;
}

void CTelnetConnectionDialog::TakeFromControls()
{
    GetDlgItemText(IDC_CONN_NAME, m_strName);
    GetDlgItemText(IDC_CONN_DESCRIPTION, m_strDescription);
    GetDlgItemText(IDC_CONN_ADDRESS, m_strAddress);
    GetDlgItemText(IDC_CONN_PORT, m_strPort);
}

void CTelnetConnectionDialog::ShowInControls()
{
    SetDlgItemText(IDC_CONN_NAME, m_strName);
    SetDlgItemText(IDC_CONN_DESCRIPTION, m_strDescription);
    SetDlgItemText(IDC_CONN_ADDRESS, m_strAddress);
    SetDlgItemText(IDC_CONN_PORT, m_strPort);
    ShowSample();
}

void CTelnetConnectionDialog::ShowSample()
{
    CString strSample;
    // The casts matter because Format takes variable arguments: %s needs a plain char pointer and
    // %d a real int. A typical result is "Courier New, 9 pt".
    strSample.Format("%s, %d pt", m_font.m_strFaceName.c_str(), int(m_font.m_nSize));
    m_sample.SetColor(m_crBackground);
    m_sample.SetFontInfo(m_font, FALSE);
    m_sample.SetSampleText(strSample);
}

// Returning without the base call keeps the dialog open with the user's text in place. Only the
// address and port can stop it; name and description may be empty.
void CTelnetConnectionDialog::OnOK()
{
    TakeFromControls();
    if (m_strAddress.IsEmpty()) {
        VelnaroMessageBox(m_hWnd, "Host address is required for connecting.", "Telnet", MB_OK);
        return;
    }
    // The port as typed is the port used, or none is kept.
    if (int nPort = 0; !ReadPortText(m_strPort, nPort)) {
        VelnaroMessageBox(m_hWnd, PortRefusalText(m_strPort), "Telnet", MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* pPort = GetDlgItem(IDC_CONN_PORT))
            pPort->SetFocus();
        return;
    }
    CDialog::OnOK();
}

// Reads the text again instead of keeping a number. After IDOK this is the same text that OnOK
// accepted, so ask for the port only then.
int CTelnetConnectionDialog::GetPort() const
{
    int nPort = 23;
    ReadPortText(m_strPort, nPort);
    return nPort;
}

void CTelnetConnectionDialog::OnFont()
{
    // Saves what was typed so far, since ShowInControls writes all fields back at the end and
    // would otherwise restore the old text.
    TakeFromControls();
    LOGFONT lf;
    // Points to pixels: 9 points at 96 dots per inch give 96 * 9 / 72 = 12. The minus sign asks
    // for character height rather than cell height.
    lf.lfHeight = -(LogPixelsY(this) * m_font.m_nSize / 72);
    lf.lfWeight = m_font.m_nWeight;
    lf.lfItalic = m_font.m_bItalic;
    lf.lfUnderline = m_font.m_bUnderline;
    lf.lfStrikeOut = m_font.m_bStrikeOut;
    lf.lfCharSet = m_font.m_nCharSet;
    lf.lfPitchAndFamily = m_font.m_nPitchAndFamily;
    std::strncpy(lf.lfFaceName, m_font.m_strFaceName.c_str(), sizeof lf.lfFaceName - 1);
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
    // The font dialog counts in tenths of a point, so 9 goes in as 90 and is divided by 10 on the
    // way back. The colour travels beside the LOGFONT, which has no field for it.
    dlg.m_cf.iPointSize = int(m_font.m_nSize * 10);
    dlg.m_cf.rgbColors = m_font.m_crColor;
    if (dlg.DoModal() != IDOK)
        return;
    LOGFONT chosen;
    dlg.GetCurrentFont(&chosen);
    m_font.m_nSize = dlg.GetSize() / 10;
    m_font.m_nWeight = chosen.lfWeight;
    m_font.m_bItalic = chosen.lfItalic;
    m_font.m_bUnderline = chosen.lfUnderline;
    m_font.m_bStrikeOut = chosen.lfStrikeOut;
    m_font.m_nCharSet = chosen.lfCharSet;
    m_font.m_nPitchAndFamily = chosen.lfPitchAndFamily;
    m_font.m_crColor = dlg.GetColor();
    m_font.m_strFaceName = chosen.lfFaceName;
    ShowInControls();
}

void CTelnetConnectionDialog::OnBackground()
{
    TakeFromControls();
    // The program's palette opens over the sample it changes.
    CRect rect;
    m_sample.GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates; the picker is given the place relative to this
    // dialog.
    ScreenToClient(&rect);
    CColorPickerDlg dlg(this, rect.left, rect.top, 1);
    dlg.m_crColor = m_crBackground;
    if (dlg.DoModal() != IDOK)
        return;
    m_crBackground = dlg.m_crColor;
    ShowInControls();
}

// ---- Telnet Hosts ----

BEGIN_MESSAGE_MAP(CTelnetHostsDialog, CDialog)
    ON_BN_CLICKED(IDC_HOSTS_CONNECT, OnConnect)
    ON_BN_CLICKED(IDC_HOSTS_CREATE, OnCreate)
    ON_BN_CLICKED(IDC_HOSTS_PROPERTIES, OnProperties)
    ON_BN_CLICKED(IDC_HOSTS_REMOVE, OnRemove)
    ON_LBN_DBLCLK(IDC_HOSTS_LIST, OnConnect)
    ON_CONTROL(CLN_SORTCHANGE, IDC_HOSTS_LIST, OnSortChange)
END_MESSAGE_MAP()

CTelnetHostsDialog::CTelnetHostsDialog(CTelnetDoc* pDoc, CWnd* pParent)
    : CDialog(IDD_TELNET_HOSTS, pParent), m_pDoc(pDoc)
{}

CTelnetHostsDialog::~CTelnetHostsDialog() = default;

BOOL CTelnetHostsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The template holds the list's place; the list itself is ours.
    CRect rc(0, 0, 0, 0);
    if (const DLGDEF* pDef = FindDialogResource(IDD_TELNET_HOSTS)) {
        // Template units are converted for the corners, not for width and height, because SetRect
        // takes right and bottom edges.
        for (const DLGITEMDEF& item : pDef->items) {
            if (item.nID == IDC_HOSTS_LIST)
                rc.SetRect(DluToPixelsX(item.x), DluToPixelsY(item.y), DluToPixelsX(item.x + item.cx),
                           DluToPixelsY(item.y + item.cy));
        }
    }
    // The placeholder goes first, so that only one child window answers to IDC_HOSTS_LIST.
    if (CWnd* pPlace = GetDlgItem(IDC_HOSTS_LIST))
        pPlace->DestroyWindow();
    m_list.Create("TelnetHostList", WS_VISIBLE | WS_TABSTOP | WS_BORDER, rc, this, IDC_HOSTS_LIST);
    m_pListFont = std::make_unique<CFont>();
    // 8 points; at 96 dots per inch the whole-number division gives 10 pixels. The font is a
    // member because the list uses it without owning it.
    m_pListFont->CreateFont(-(8 * LogPixelsY(this) / 72), 0, 0, 0, 400, 0, 0, 0, 0 /* ANSI */, 0, 0, 0,
                            0x20 /* Swiss */, "ARIAL");
    m_list.SetFont(m_pListFont.get());
    m_list.SetColumns({"Name", "Description", "Address"});
    const int cx = m_list.GetClientWidth();
    // A quarter for the name and half for the description leave a quarter for the address: 100,
    // 200 and 100 of 400 pixels.
    m_list.SetColumnWidth(0, cx / 4);
    m_list.SetColumnWidth(1, cx / 2);
    FillList(CString());
    return TRUE;
}

// Sorts the document's hosts themselves and adds them in that order, so row and host numbers
// agree, which OnRemove depends on. The first host with the given address is selected; with an
// empty or unknown address it is the first row.
void CTelnetHostsDialog::FillList(const CString& strSelectAddress)
{
    m_list.DeleteAllRows();
    if (!m_pDoc)
        return;
    switch (m_list.GetSortColumn()) {
    case 1: m_pDoc->SortByDescription(); break;
    case 2: m_pDoc->SortByAddress(); break;
    default: m_pDoc->SortByName(); break;
    }
    int nSelect = -1;
    for (int i = 0; i < m_pDoc->GetConnectionCount(); ++i) {
        CTelnetConnection* pHost = m_pDoc->GetConnection(i);
        // The row carries a pointer to the document's record, not a copy, so rows must not outlive
        // the hosts they show.
        const int nRow = m_list.AddRow({pHost->GetName(), pHost->GetDescription(), pHost->GetAddress()},
                                       reinterpret_cast<DWORD_PTR>(pHost));
        if (nSelect < 0 && !strSelectAddress.IsEmpty() && pHost->GetAddress() == strSelectAddress)
            nSelect = nRow;
    }
    if (m_list.GetRowCount() > 0)
        m_list.SelectRow(nSelect >= 0 ? nSelect : 0);
    // The window's host box holds the same records: it follows the list, so
    // it never offers one removed here.
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, kTelnetHostsChanged);
}

// Sorting moves rows, so the selection is remembered by address. It is copied before FillList
// deletes the rows.
void CTelnetHostsDialog::OnSortChange()
{
    const int nRow = m_list.GetSelectedRow();
    CString strAddress;
    if (nRow >= 0)
        strAddress = reinterpret_cast<CTelnetConnection*>(m_list.GetRowData(nRow))->GetAddress();
    FillList(strAddress);
}

void CTelnetHostsDialog::OnConnect()
{
    const int nRow = m_list.GetSelectedRow();
    if (m_list.GetRowCount() == 0 || nRow < 0)
        return;
    m_pChosen = reinterpret_cast<CTelnetConnection*>(m_list.GetRowData(nRow));
    // The dialog ends with IDCANCEL although a host was chosen, so the caller must look at this
    // flag and not only at the result of DoModal.
    m_bConnect = 1;
    EndDialog(IDCANCEL);
}

void CTelnetHostsDialog::OnCreate()
{
    CTelnetConnectionDialog dlg(TRUE, this);
    if (dlg.DoModal() != IDOK)
        return;
    try {
        m_pDoc->AddConnection(new CTelnetConnection(dlg.m_strName, dlg.m_strAddress, dlg.m_strDescription, 0, 0, 0, 0,
                                                    0, dlg.m_font, dlg.m_crBackground, dlg.GetPort()));
    } catch (const CRangeException&) {
        VelnaroMessageBox(m_hWnd, "Internal Database Error. ", "Telnet", MB_OK);
        return;
    } catch (const std::bad_alloc&) {
        VelnaroMessageBox(m_hWnd, "Out of memory performing add.", "Telnet", MB_OK);
        return;
    }
    // Selects the new host by address; if an earlier row has the same address, that one is
    // selected instead.
    FillList(dlg.m_strAddress);
}

void CTelnetHostsDialog::OnProperties()
{
    const int nRow = m_list.GetSelectedRow();
    if (nRow < 0)
        return;
    auto* pHost = reinterpret_cast<CTelnetConnection*>(m_list.GetRowData(nRow));
    if (!CTelnetConnectionDialog::EditHost(m_pDoc, pHost, this))
        return;
    // The host was changed in place, so its pointer still holds. The address is read after the
    // edit, as it may be new.
    FillList(pHost->GetAddress());
}

void CTelnetHostsDialog::OnRemove()
{
    const int nRow = m_list.GetSelectedRow();
    if (nRow < 0)
        return;
    if (VelnaroMessageBox(m_hWnd, "Are you sure you want to delete this connection?", "Telnet",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    try {
        // Row n shows host n of the list.
        m_pDoc->DeleteConnection(nRow);
    } catch (const CRangeException&) {
        VelnaroMessageBox(m_hWnd, "Internal Database Error.", "Telnet", MB_OK);
        return;
    }
    FillList(CString());
    // Replaces FillList's choice of the first row with the row above the removed one: after
    // removing row 3, row 2 is selected. Removing row 0 selects the new row 0.
    if (m_list.GetRowCount() > 0)
        m_list.SelectRow(nRow > 0 ? nRow - 1 : 0);
    else
        m_list.SelectRow(-1);
}

void CTelnetHostsDialog::OnOK()
{
    // Unlike OnConnect this only reports the selection, or null without one, and leaves m_bConnect
    // alone.
    const int nRow = m_list.GetSelectedRow();
    m_pChosen = nRow >= 0 ? reinterpret_cast<CTelnetConnection*>(m_list.GetRowData(nRow)) : nullptr;
    CDialog::OnOK();
}
