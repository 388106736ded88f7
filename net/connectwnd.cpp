/*
 * Hosts the Connect dialog's logic in a real window. Button clicks and list selections arrive
 * through the message map and go straight to m_logic, which calls back through the IConnectView
 * methods to read and change the controls. OnInitDialog swaps the template's list for a column
 * list before the logic starts, since the logic measures and fills it immediately.
 */
#include "net/connectwnd.h"

#include "net/netbase.h"
#include "platform/draw/dc.h"
#include "platform/draw/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"

BEGIN_MESSAGE_MAP(CConnectWnd, CDialog)
    ON_BN_CLICKED(IDC_CONNECT_DIAL, OnDial)
    ON_BN_CLICKED(IDC_CONNECT_DISCONNECT, OnDisconnect)
    ON_BN_CLICKED(IDC_CONNECT_CREATE, OnCreateEntry)
    ON_BN_CLICKED(IDC_CONNECT_DELETE, OnDeleteEntry)
    ON_BN_CLICKED(IDC_CONNECT_PROPERTIES, OnProperties)
    ON_LBN_SELCHANGE(IDC_CONNECT_LIST, OnSelectionChange)
END_MESSAGE_MAP()

CConnectWnd::CConnectWnd(CWnd* pParent) : CDialog(IDD_CONNECT, pParent), m_logic(this) {}

// Defined here because unique_ptr needs the full CFont type to destroy it, and the header has just
// a forward declaration.
CConnectWnd::~CConnectWnd() = default;

BOOL CConnectWnd::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The template holds the list's place; the list itself is ours.
    CRect rc(0, 0, 0, 0);
    if (const DLGDEF* pDef = FindDialogResource(IDD_CONNECT)) {
        for (const DLGITEMDEF& item : pDef->items) {
            if (item.nID == IDC_CONNECT_LIST) {
                // Edges are converted rather than the width and height, so rounding lands where it
                // would for a neighbour sharing that edge.
                rc.SetRect(DluToPixelsX(item.x), DluToPixelsY(item.y), DluToPixelsX(item.x + item.cx),
                           DluToPixelsY(item.y + item.cy));
            }
        }
    }
    // The placeholder goes first because the new list takes over its control ID.
    if (CWnd* pPlace = GetDlgItem(IDC_CONNECT_LIST))
        pPlace->DestroyWindow();
    m_list.Create("ConnectionList", WS_VISIBLE | WS_TABSTOP | WS_BORDER, rc, this, IDC_CONNECT_LIST);
    m_list.SetColumns({"Connection", "Phone Number", "Status"});
    // A window does not own the font set on it, so a member keeps the font alive while the list
    // uses it.
    m_pListFont = std::make_unique<CFont>();
    // A negative height asks for character height, here 8 points. With a kLogPixels of 96,
    // whole-number division gives 768 / 72 = 10, so the height is -10.
    m_pListFont->CreateFont(-(8 * kLogPixels / 72), 0, 0, 0, 400, 0, 0, 0, 0 /* ANSI */, 0, 0, 0, 0, "MS Sans Serif");
    m_list.SetFont(m_pListFont.get());
    return m_logic.OnInitDialog();
}

// The base handler is not called, since the logic ends the dialog itself with result 2.
void CConnectWnd::OnCancel() { m_logic.OnCancel(); }
void CConnectWnd::OnDial() { m_logic.OnDial(); }
void CConnectWnd::OnDisconnect() { m_logic.OnDisconnect(); }
void CConnectWnd::OnCreateEntry() { m_logic.OnCreateEntry(); }
void CConnectWnd::OnDeleteEntry() { m_logic.OnDeleteEntry(); }
void CConnectWnd::OnProperties() { m_logic.OnProperties(); }
void CConnectWnd::OnSelectionChange() { m_logic.OnSelectionChange(); }

void CConnectWnd::EnableControl(UINT nID, BOOL bEnable)
{
    if (CWnd* pCtl = GetDlgItem(int(nID)))
        pCtl->EnableWindow(bEnable);
}

void CConnectWnd::SetColumnWidths(int nConnection, int nPhoneNumber, int nStatus)
{
    m_list.SetColumnWidth(0, nConnection);
    m_list.SetColumnWidth(1, nPhoneNumber);
    m_list.SetColumnWidth(2, nStatus);
}

int CConnectWnd::AddRow(const CString& strName, const CString& strPhone, const CString& strStatus, CRasEntryRec* pEntry)
{
    // The entry pointer travels as a number; a null for a call without an entry comes back from
    // GetRowData as null.
    return m_list.AddRow({strName, strPhone, strStatus}, reinterpret_cast<DWORD_PTR>(pEntry));
}

CRasEntryRec* CConnectWnd::GetRowData(int nRow) { return reinterpret_cast<CRasEntryRec*>(m_list.GetRowData(nRow)); }

void CConnectWnd::ShowWarning(const CString& strText)
{
    MessageBeep(MB_ICONEXCLAMATION);
    NetMessageBox(strText, MB_TASKMODAL | MB_OK | MB_ICONEXCLAMATION);
}

// Returns 0 after a successful dial but also when initialization gave up, so 0 alone does not
// prove a connection; 2 means cancelled.
INT_PTR RunConnectWindow(CWnd* pParent)
{
    CConnectWnd dlg(pParent);
    return dlg.DoModal();
}
