/*
 * Dials one entry asynchronously and turns the service's progress into a dialog result.
 * OnInitDialog registers the notification window and loads the stored credentials, locations and
 * number; OnOK copies the edit fields into m_params and starts RasDial. Later states arrive in
 * OnRasDialEvent, which updates the text until the call connects, fails or drops. These endings,
 * the cancel and the failures in OnOK go through Finish, which detaches the notification window
 * and removes any generated script before closing. The call's handle lives in a global shared by
 * OnOK and the event handler.
 */
#include "net/dialdlg.h"

#include "common/url.h"
#include "core/velnaroapp.h"
#include "net/netbase.h"
#include "net/rasmanager.h"
#include "net/tcpipsettings.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/msgbox.h"

#include <cstring>
#include <vector>

// Reset before each dial and filled in by RasDial, so a nonzero value after a failed start means
// there is a connection object to query.
HRASCONN g_hDialConnection = 0;

namespace {

// Copies at most N - 1 characters and always terminates, cutting longer text without notice. With
// a five-byte field and "abcdef", n is min(6, 4) = 4 and the field holds "abcd".
template <size_t N> void SetField(char (&dst)[N], const CString& src)
{
    const size_t n = std::min<size_t>(size_t(src.GetLength()), N - 1);
    std::memcpy(dst, src.c_str(), n);
    dst[n] = 0;
}

// The length is capped at N, so a field filled to its last byte without a terminator is not read
// past its end.
template <size_t N> CString GetField(const char (&src)[N]) { return CString(src, int(strnlen(src, N))); }

constexpr UINT kConnectButton = 1;

}  // namespace

const char* DialStateText(DWORD dwState)
{
    switch (dwState) {
    case RASCS_OpenPort: return "Dialing...";
    case RASCS_DeviceConnected: return "Modem Connected...";
    case RASCS_Authenticate:
    case RASCS_StartAuthentication: return "Verifying username and password...";
    case RASCS_Authenticated:
    case RASCS_LogonNetwork: return "Logging on to the Internet...";
    case RASCS_Connected: return "Connected!";
    case RASCS_Disconnected: return "Connection failed or interrupted!";
    }
    return nullptr;
}

CDialDlg::CDialDlg(CRasEntryRec* pEntry, IDialView* pView) : m_pEntry(pEntry), m_pView(pView) {}

// OnDestroy may already have run through Finish or the window; a repeat finds a null window and an
// empty script path and does nothing.
CDialDlg::~CDialDlg()
{
    OnDestroy();
    std::memset(static_cast<void*>(&m_params), 0, sizeof m_params);
}

// Ignores case. The sign-up entry cannot have its password choice changed, and connecting it does
// not start network processing.
BOOL CDialDlg::IsSignUp() const { return m_pEntry->m_strEntryName.CompareNoCase(kSignUpEntryName) == 0; }

// Asks the service to work out the number for a dialing location. If the function is not bound,
// returns an error or leaves the buffer empty, the entry's own local number is used.
CString CDialDlg::NumberToDial(const CString& strLocation, DWORD dwLocationID)
{
    char buf[RAS_MaxPhoneNumber + 1] = {};
    if (g_ras.XRasReconcileNumberToDial &&
        g_ras.XRasReconcileNumberToDial(m_strPhonebookPath, m_pEntry->m_strEntryName, strLocation, dwLocationID, buf,
                                        sizeof buf) == 0 &&
        buf[0])
        return CString(buf);
    return m_pEntry->GetLocalPhoneNumber();
}

BOOL CDialDlg::OnInitDialog()
{
    m_pView->BeginWait();
    m_strPhonebookPath = GetNetBaseDirectory() + kPhonebookFileName;
    m_strTelephonyPath = GetNetBaseDirectory() + kTelephonyFileName;
    m_hNotifyWnd = m_pView->GetNotifyWindow();
    SetDialNotifyWindow(m_hNotifyWnd);
    UpdateData(TRUE);
    m_pView->EnableControl(kConnectButton, TRUE);

    CRasManager manager;  // binds the service for this dialog's calls
    std::memset(static_cast<void*>(&m_params), 0, sizeof m_params);
    // RAS structures must state their size before they are passed in, and this has to follow the
    // memset that would wipe it.
    m_params.dwSize = sizeof m_params;
    SetField(m_params.szEntryName, m_pEntry->m_strEntryName);
    BOOL bPassword = FALSE;
    // The result is not checked: if the call is skipped or fails, bPassword stays FALSE and the
    // password is blanked below for an ordinary entry.
    if (manager.IsBound())
        g_ras.RasGetEntryDialParams(m_strPhonebookPath, &m_params, &bPassword);
    if (!IsSignUp()) {
        m_pView->SetTitle("Connecting to " + m_pEntry->m_strEntryName);
        m_pView->EnableControl(IDC_DIAL_SAVEPASSWORD, TRUE);
        m_pView->SetCheck(IDC_DIAL_SAVEPASSWORD, bPassword);
        if (!bPassword)
            m_params.szPassword[0] = 0;
    } else {
        m_pView->SetTitle(m_pEntry->m_strEntryName);
        m_pView->EnableControl(IDC_DIAL_SAVEPASSWORD, FALSE);
    }
    m_strPassword = GetField(m_params.szPassword);
    m_strUserName = GetField(m_params.szUserName);

    // The dialing locations, with the current one selected.
    CString strCurrent;
    DWORD dwCurrentID = 0;
    if (manager.IsBound()) {
        // The first call passes no buffer and just learns the count. The vector keeps at least one
        // element so that locations[0] exists even for a count of zero.
        DWORD cb = 0, nCount = 0;
        g_ras.XRasEnumLocations(nullptr, &cb, &nCount, &dwCurrentID);
        std::vector<RASLOCATION> locations(nCount ? nCount : 1);
        locations[0].dwSize = sizeof(RASLOCATION);
        cb = DWORD(locations.size() * sizeof(RASLOCATION));
        if (nCount && g_ras.XRasEnumLocations(locations.data(), &cb, &nCount, &dwCurrentID) == 0) {
            // The second call writes nCount again, so the loop is also bounded by the space
            // allocated from the first count.
            for (DWORD i = 0; i < nCount && i < locations.size(); ++i) {
                const CString strName = GetField(locations[i].szLocationName);
                m_locationNames.Add(strName);
                m_locationIDs.Add(locations[i].dwLocationID);
                m_pView->AddLocation(strName, locations[i].dwLocationID);
            }
        }
        char buf[RAS_MaxEntryName + 1] = {};
        if (g_ras.XRasGetLocation(buf, sizeof buf) == 0)
            strCurrent = buf;
    }
    m_pView->SelectLocation(strCurrent);

    m_strPhoneNumber = NumberToDial(strCurrent, dwCurrentID);
    // The same number goes to the dial parameters and, through UpdateData, to the edit field, so
    // what is shown is what would be dialed.
    SetField(m_params.szPhoneNumber, m_strPhoneNumber);
    UpdateData(FALSE);
    m_pView->EndWait();
    return TRUE;
}

void CDialDlg::OnLocationChange()
{
    CString strName;
    DWORD dwID = 0;
    // Leaves everything as it was when no location is selected or the function is not bound.
    if (!m_pView->GetSelectedLocation(strName, dwID) || !g_ras.XRasSetCurrentLocation)
        return;
    g_ras.XRasSetCurrentLocation(dwID);
    m_strPhoneNumber = NumberToDial(strName, dwID);
    SetField(m_params.szPhoneNumber, m_strPhoneNumber);
    UpdateData(FALSE);
}

void CDialDlg::OnPhoneNumberChange()
{
    UpdateData(TRUE);
    SetField(m_params.szPhoneNumber, m_strPhoneNumber);
}

void CDialDlg::OnOK()
{
    // The user name and password have no change handler, so the fields are read again here to pick
    // up what was typed.
    UpdateData(TRUE);
    {
        // The inner scope ends this manager before dialing starts; it is needed just for the
        // check.
        CRasManager manager;
        if (manager.FindActiveConnection(FALSE)) {
            m_pView->ShowWarning("You are already connected.");
            return;
        }
    }
    m_pView->BeginWait();
    g_hDialConnection = 0;
    UpdateData(TRUE);
    SetField(m_params.szPhoneNumber, m_strPhoneNumber);
    SetField(m_params.szPassword, m_strPassword);
    SetField(m_params.szUserName, m_strUserName);
    m_pView->EnableControl(kConnectButton, FALSE);

    // Entries may have no properties or no script name. The path is remembered only if the script
    // was written, so OnDestroy does not delete a file this dialog did not generate.
    if (m_pEntry->m_pProperties && m_pEntry->m_pProperties->szScript[0]) {
        const CString strScript = GetField(m_pEntry->m_pProperties->szScript);
        if (GenerateDialScript(strScript, "", m_strPhoneNumber, m_strUserName, m_strPassword))
            m_strGeneratedScript = strScript;
    }

    // Port settings must be available and accepted before dialing; either failure ends the dialog
    // with an error code and no call is started.
    const RASPORTINFO* pPort = g_ras.XRasGetPortInfo ? g_ras.XRasGetPortInfo() : nullptr;
    if (!pPort) {
        m_pView->EndWait();
        Finish(int(ERROR_PORT_NOT_CONFIGURED));
        return;
    }
    if (const DWORD rc = g_ras.RasSetPortInfo(pPort)) {
        m_pView->EndWait();
        Finish(int(rc));
        return;
    }

    // Because a notifier is passed, RasDial returns without waiting for the call. Zero means it
    // has started, so the wait state stays on and OnRasDialEvent finishes the job.
    const DWORD rc = g_ras.RasDial(nullptr, m_strPhonebookPath, &m_params, 0, reinterpret_cast<void*>(&RasDialNotifier),
                                   &g_hDialConnection);
    if (rc) {
        RASCONNSTATUS status{};
        status.dwSize = sizeof status;
        // The status is read before the manager below is told to end the connection. Its error is
        // preferred if nonzero: with rc 600 and a status error of 0 the result is 600, with a
        // status error of 650 it is 650.
        const bool bStatus = g_hDialConnection && g_ras.RasGetConnectStatus(g_hDialConnection, &status) == 0;
        m_pView->EnableControl(kConnectButton, TRUE);
        {
            CRasManager manager;
            manager.FindActiveConnection(TRUE);
        }
        m_pView->EndWait();
        // A status without an error (or no status at all) is no connection.
        Finish(int(bStatus && status.dwError ? status.dwError : rc));
    }
}

void CDialDlg::OnRasDialEvent(DWORD dwState, DWORD dwError)
{
    // Events already queued can still arrive after the dialog has ended, and must not finish it
    // twice.
    if (m_pView->IsEnded())
        return;
    if (dwError) {
        m_pView->EndWait();
        Finish(int(dwError));
        return;
    }
    // A state without a text leaves the previous one on screen.
    if (const char* pszText = DialStateText(dwState))
        m_pView->SetText(IDC_DIAL_STATUS, pszText);

    if (dwState == RASCS_Connected) {
        UpdateData(TRUE);
        // A new connection (not the sign-up call): relative addresses no
        // longer resolve against the page shown before, and network
        // processing starts.
        if (!IsSignUp()) {
            ResetCurrentURL();
            g_pApp->DoStartNetProcessing();
        }
        const BOOL bSave = m_pView->GetCheck(IDC_DIAL_SAVEPASSWORD);
        // The password is blanked before the parameters are stored, and the last argument asks the
        // service to remove a saved one. With the box unchecked, !bSave is TRUE.
        if (!bSave)
            m_params.szPassword[0] = 0;
        g_ras.RasSetEntryDialParams(m_strPhonebookPath, &m_params, !bSave);
        m_pView->EnableControl(kConnectButton, TRUE);
        m_pView->EndWait();
        Finish(0);
        return;
    }
    if (dwState == RASCS_Disconnected) {
        RASCONNSTATUS status{};
        status.dwSize = sizeof status;
        // Queried before the clean-up below, while the handle can still tell why the line dropped.
        const bool bStatus = g_ras.RasGetConnectStatus(g_hDialConnection, &status) == 0;
        m_pView->EnableControl(kConnectButton, TRUE);
        {
            CRasManager manager;
            manager.FindActiveConnection(TRUE);
        }
        m_pView->EndWait();
        // The line went without an error code: still no connection.
        Finish(int(bStatus && status.dwError ? status.dwError : ERROR_DISCONNECTION));
        return;
    }
    UpdateData(FALSE);
}

void CDialDlg::OnCancel()
{
    {
        // A call still being dialed is dealt with before the window closes, so cancelling does not
        // leave it running.
        CRasManager manager;
        manager.FindActiveConnection(TRUE);
    }
    Finish(2);
}

// Detaching comes before EndDialog so that no further progress is directed at a window that is
// closing.
void CDialDlg::Finish(int nResult)
{
    OnDestroy();
    m_pView->EndDialog(nResult);
}

void CDialDlg::OnDestroy()
{
    // The registration is shared by the process, so it is cleared only if it still names this
    // window; one made since by another dialog stays.
    if (m_hNotifyWnd && GetDialNotifyWindow() == m_hNotifyWnd)
        SetDialNotifyWindow(nullptr);
    m_hNotifyWnd = nullptr;
    if (!m_strGeneratedScript.IsEmpty()) {
        // A failed removal is ignored, and the path is emptied either way, so it is not tried
        // again.
        try {
            CFile::Remove(m_strGeneratedScript);
        } catch (const CFileException&) {
        }
        m_strGeneratedScript.Empty();
    }
}
