/*
 * Drives the Connect dialog's behaviour while a view interface does the drawing. OnInitDialog
 * creates the RAS manager and calls FillList, which turns the manager's entries into rows, records
 * the live connection handle and sets the buttons. Each row carries a raw pointer to an entry
 * owned by the manager, so rows have to be cleared before the manager is replaced. Handlers that
 * change the phone book or hang up empty the list and run FillList again, while a successful dial
 * or a cancel frees the manager and ends the dialog.
 */
#include "net/connectdlg.h"

#include "net/netbase.h"
#include "net/rasmanager.h"

#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/damagedfile.h"

// A namespace-level const would normally be private to its source file; the extern declaration in
// the header is what makes it visible elsewhere.
const char kNoRasText[] = "You are missing the Remote Access components (RAS) that enable you to dial!";

CConnectDlg::CConnectDlg(IConnectView* pView) : m_pView(pView) {}

// The pointer is set to null wherever the dialog gives the manager up early, so this delete cannot
// free it twice.
CConnectDlg::~CConnectDlg() { delete m_pManager; }

void CConnectDlg::SetButtons(BOOL bDial, BOOL bDisconnect)
{
    m_pView->EnableControl(IDC_CONNECT_DIAL, bDial);
    m_pView->EnableControl(IDC_CONNECT_DISCONNECT, bDisconnect);
}

// Entry pointers taken from the old manager dangle after this call, so callers clear the list
// first and refetch the entries through FillList.
void CConnectDlg::ReplaceManager()
{
    delete m_pManager;
    m_pManager = new CRasManager;
}

BOOL CConnectDlg::OnInitDialog()
{
    // BeginWait is matched by an EndWait on each way out, including the two early ones.
    m_pView->BeginWait();
    m_strPhonebookPath = GetNetBaseDirectory() + kPhonebookFileName;
    m_strTelephonyPath = GetNetBaseDirectory() + kTelephonyFileName;
    m_pManager = new CRasManager;
    // Without the RAS functions no handler here could work, so the dialog warns and ends itself
    // during initialization. The functions are let go before the library that supplies them, and
    // the pointer becomes null so that later clean-up skips it.
    if (!m_pManager->IsBound()) {
        m_pView->ShowWarning(kNoRasText);
        m_pManager->ReleaseRasFunctions();
        m_pManager->ReleaseLibrary();
        delete m_pManager;
        m_pManager = nullptr;
        m_pView->EndWait();
        m_pView->EndDialog(0);
        return TRUE;
    }
    // These controls start out disabled; FillList turns them on according to what it finds.
    SetButtons(FALSE, FALSE);
    m_pView->EnableControl(IDC_CONNECT_PROPERTIES, FALSE);
    m_pView->EnableControl(IDC_CONNECT_DELETE, FALSE);
    // A nonzero result means the phone book failed in a way that keeping the damaged file aside
    // does not cover, so the dialog closes instead of showing an empty list.
    if (FillList()) {
        delete m_pManager;
        m_pManager = nullptr;
        m_pView->EndWait();
        m_pView->EndDialog(0);
        return TRUE;
    }
    m_pView->EndWait();
    return TRUE;
}

// Appends rows without clearing old ones, so callers refilling the list reset it beforehand.
// Returns 0 when the dialog can carry on, or else the enumeration error.
DWORD CConnectDlg::FillList()
{
    const int w = m_pView->GetListClientWidth();
    // Widths are split 3:2:2, and the last column takes what integer division leaves over. For w =
    // 300, w / 7 is 42, giving 126, 84 and 300 - 126 - 84 = 90, which adds up to 300 again.
    m_pView->SetColumnWidths(3 * (w / 7), 2 * (w / 7), w - 3 * (w / 7) - 2 * (w / 7));

    // Cleared first so that a failed enumeration or a dropped call does not leave an old handle
    // behind.
    m_hConnected = 0;
    if (const DWORD rc = m_pManager->EnumEntries()) {
        // An unreadable phone book is kept aside rather than deleted, so
        // its entries can still be recovered; the telephony file goes.
        KeepDamagedFile(m_strPhonebookPath);
        // CFile::Remove throws when it fails, so the file's presence is tested first and a
        // remaining failure is ignored; a file that cannot be removed does not stop the dialog.
        try {
            CFileStatus status;
            if (CFile::GetStatus(m_strTelephonyPath, status))
                CFile::Remove(m_strTelephonyPath);
        } catch (const CFileException&) {
        }
        // These two codes concern a phone book that cannot be opened or loaded. They count as
        // handled once the file has been put aside, so 0 is returned and the dialog stays open.
        if (rc != ERROR_CANNOT_OPEN_PHONEBOOK && rc != ERROR_CANNOT_LOAD_PHONEBOOK)
            return rc;
        return 0;
    }
    bool bConnected = false;
    for (int i = 0; i < m_pManager->GetEntryCount(); ++i) {
        CRasEntryRec* pEntry = m_pManager->GetEntry(i);
        // Skipping a null entry can make row numbers differ from entry indexes, which is why
        // handlers take the entry from the row's data and not from the row number.
        if (!pEntry)
            continue;
        CString strStatus;
        if (m_pManager->GetConnectionStatus(pEntry->m_strEntryName, strStatus)) {
            m_hConnected = m_pManager->FindActiveConnection(FALSE);
            bConnected = true;
        }
        m_pView->AddRow(pEntry->m_strEntryName, pEntry->GetLocalPhoneNumber(), strStatus, pEntry);
    }
    // A call whose entry is no longer in the phone book (the set-up
    // wizard's sign-up call) is still shown, so it can be hung up.
    if (!bConnected) {
        CString strOrphan;
        if (const HRASCONN hOrphan = m_pManager->FindActiveConnection(FALSE, &strOrphan)) {
            m_pView->AddRow(strOrphan, CString(), "Connected", nullptr);
            m_hConnected = hOrphan;
            bConnected = true;
        }
    }
    // A sole entry is selected for the user. The selection is read back below, so with one entry
    // bSelected becomes true and Dial is ready at once if nothing is connected.
    if (m_pManager->GetEntryCount() == 1) {
        m_pView->SelectRow(0);
        m_pView->EnableControl(IDC_CONNECT_PROPERTIES, TRUE);
        m_pView->EnableControl(IDC_CONNECT_DELETE, TRUE);
    }
    m_pView->EnableControl(IDC_CONNECT_CREATE, TRUE);
    const BOOL bSelected = m_pView->GetSelectedRow() >= 0;
    if (m_pManager->GetEntryCount() >= 1) {
        m_pView->EnableControl(IDC_CONNECT_PROPERTIES, bSelected);
        m_pView->EnableControl(IDC_CONNECT_DELETE, bSelected);
    }
    // Dial and Disconnect exclude each other: a live call offers Disconnect alone, otherwise Dial
    // follows the selection.
    if (bConnected)
        SetButtons(FALSE, TRUE);
    else
        SetButtons(bSelected, FALSE);
    return 0;
}

void CConnectDlg::OnSelectionChange()
{
    const int nRow = m_pView->GetSelectedRow();
    // The row of a call without an entry has nothing to edit or delete.
    const BOOL bEntry = nRow < 0 || m_pView->GetRowData(nRow) != nullptr;
    m_pView->EnableControl(IDC_CONNECT_DELETE, bEntry);
    m_pView->EnableControl(IDC_CONNECT_CREATE, TRUE);
    m_pView->EnableControl(IDC_CONNECT_PROPERTIES, bEntry);
    // The status text doubles as the row's connected flag: FillList leaves it empty for an entry
    // that is not connected.
    if (nRow >= 0 && !m_pView->GetRowStatus(nRow).IsEmpty())
        SetButtons(FALSE, TRUE);
    else
        SetButtons(TRUE, FALSE);
    // While a connection is up it can be hung up from any row, and nothing
    // else can be dialed.
    if (m_hConnected)
        SetButtons(FALSE, TRUE);
}

void CConnectDlg::OnDial()
{
    m_pView->BeginWait();
    // Without a modem there is nothing to dial with: the warning is all.
    if (m_pManager->GetDeviceCount() == 0) {
        m_pView->ShowWarning(CString("You are unable to connect to the Internet by dialing. Your modem may not be "
                                     "plugged in, ") +
                             "you do not have a modem installed, or there may be an unknown problem.");
        m_pView->EndWait();
        return;
    }
    // An existing call is checked before the selection, so it blocks dialing whichever row is
    // chosen. With no row, or a row without an entry, nothing happens beyond ending the wait
    // state.
    if (m_pManager->FindActiveConnection(FALSE)) {
        m_pView->ShowWarning("You are already connected.");
    } else if (const int nRow = m_pView->GetSelectedRow(); nRow >= 0 && m_pView->GetRowData(nRow)) {
        CRasEntryRec* pEntry = m_pView->GetRowData(nRow);
        const DWORD rc = m_pManager->Dial(pEntry->m_strEntryName, pEntry->m_strUserName, pEntry->m_strPassword);
        // The entry belongs to the manager, so pEntry is dead after this delete.
        if (rc == 0) {
            delete m_pManager;
            m_pManager = nullptr;
            m_pView->EndWait();
            m_pView->EndDialog(0);
            return;
        }
        // 2 is the result the dial dialog ends with on cancel, so the user gets no error box for
        // it.
        if (rc != 2)
            m_pManager->ShowDialError(rc, FALSE);
        m_pManager->FindActiveConnection(TRUE);
    }
    m_pView->EndWait();
}

void CConnectDlg::OnDisconnect()
{
    m_pView->BeginWait();
    // Passing TRUE sets this apart from the FALSE calls, which just ask whether a connection
    // exists. The refill afterwards updates the status column and the buttons.
    m_pManager->FindActiveConnection(TRUE);
    m_pView->ResetList();
    FillList();
    m_pView->EndWait();
}

void CConnectDlg::OnCreateEntry()
{
    m_pView->BeginWait();
    g_ras.RasCreatePhonebookEntry(m_pView->GetWindow(), m_strPhonebookPath);
    m_pView->ResetList();  // the rows point into the manager about to go
    ReplaceManager();
    FillList();
    m_pView->EndWait();
}

void CConnectDlg::OnDeleteEntry()
{
    m_pView->BeginWait();
    const int nRow = m_pView->GetSelectedRow();
    if (nRow >= 0 && m_pView->GetRowData(nRow)) {
        CRasEntryRec* pEntry = m_pView->GetRowData(nRow);
        // The name is read from pEntry here because the entry is freed when the manager is
        // replaced below.
        g_ras.RasDeleteEntry(m_strPhonebookPath, pEntry->m_strEntryName);
        m_pView->ResetList();
        ReplaceManager();
        FillList();
    }
    m_pView->EndWait();
}

void CConnectDlg::OnProperties()
{
    const int nRow = m_pView->GetSelectedRow();
    if (nRow < 0 || !m_pView->GetRowData(nRow))
        return;
    CRasEntryRec* pEntry = m_pView->GetRowData(nRow);
    g_ras.RasEditPhonebookEntry(m_pView->GetWindow(), m_strPhonebookPath, pEntry->m_strEntryName);
    m_pView->BeginWait();
    m_pView->ResetList();
    m_pManager->DeleteEntry(kSignUpEntryName);
    FillList();
    // The row number was taken before the list was emptied, and puts the selection back where the
    // user had it.
    m_pView->SelectRow(nRow);
    m_pView->EnableControl(IDC_CONNECT_PROPERTIES, TRUE);
    m_pView->EnableControl(IDC_CONNECT_DELETE, TRUE);
    m_pView->EndWait();
}

void CConnectDlg::OnCancel()
{
    // The manager is already null if initialization ended the dialog early.
    if (m_pManager) {
        m_pManager->ReleaseRasFunctions();
        m_pManager->ReleaseLibrary();
    }
    delete m_pManager;
    m_pManager = nullptr;
    m_pView->EndWait();
    m_pView->EndDialog(2);
}
