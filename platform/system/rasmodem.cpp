// The dial-up stand-in's simulated modem: its settings, and the calls it
// walks through their states on a timer.
#include "platform/system/ras_p.h"

#include "platform/base/lasterror.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace rasstandin {

// Plays a dial-up call without a modem: RasDialImpl checks the phone book, records the call and
// starts a repeating timer, and Step moves the call one state along kWalk at each tick and tells
// the notifier. The calls live in the one Service that RasService returns, and callers know them
// only by handle. The timers need a running Qt event loop, so without one a call stays in its
// first state. A finished call stays listed, with its last state and error, until RasHangUpImpl or
// ResetRasStandIn removes it.
struct Connection {
    HRASCONN hConn = 0;
    std::string strEntry;
    RASCONNSTATE state = RASCS_OpenPort;
    DWORD dwError = 0;
    bool bEnded = false;  // connected, failed or dropped: no more states
    // Index in kWalk of the state the next tick will report, not the state the call is in now.
    size_t nStep = 0;
    RASDIALFUNC pfnNotifier = nullptr;
    std::unique_ptr<QTimer> timer;
};

namespace {

// An unset or unknown result name leaves the outcome at Connect. ResetRasStandIn calls this too,
// so whatever a test set gives way to the environment again.
void ReadSettings(Service& s)
{
    s.outcome = ModemOutcome::Connect;
    if (const char* psz = std::getenv("VELNARO_MODEM_RESULT")) {
        const std::string str = psz;
        if (str == "busy")
            s.outcome = ModemOutcome::Busy;
        else if (str == "noanswer")
            s.outcome = ModemOutcome::NoAnswer;
        else if (str == "nodialtone")
            s.outcome = ModemOutcome::NoDialTone;
        else if (str == "badpassword")
            s.outcome = ModemOutcome::BadPassword;
        else if (str == "port")
            s.outcome = ModemOutcome::PortNotConfigured;
        else if (str == "dropped")
            s.outcome = ModemOutcome::Dropped;
    }
    s.nStepMs = 400;
    // atoi gives 0 for text that is no number, so "abc" means no delay, while "20000" is cut to
    // 10000.
    if (const char* psz = std::getenv("VELNARO_MODEM_STEP_MS"))
        s.nStepMs = std::clamp(std::atoi(psz), 0, 10000);
}

}  // namespace

Service& RasService()
{
    static Service s;
    if (!s.bInitialised) {
        s.bInitialised = true;
        ReadSettings(s);
        s.port = {sizeof(RASPORTINFO), 57600, 8, 0, 0, "COM2"};
    }
    return s;
}

namespace {

// The list holds unique_ptrs, so the pointer survives later additions to the list, but not the
// removal of this call.
Connection* FindConnection(HRASCONN h)
{
    for (auto& c : RasService().connections)
        if (c->hConn == h)
            return c.get();
    return nullptr;
}

// The states a call walks through, and where each failure strikes.
const RASCONNSTATE kWalk[] = {
    RASCS_OpenPort,        RASCS_PortOpened,          RASCS_ConnectDevice,
    RASCS_DeviceConnected, RASCS_AllDevicesConnected, RASCS_StartAuthentication,
    RASCS_Authenticate,    RASCS_Authenticated,       RASCS_LogonNetwork,
    RASCS_Connected,
};

// Gives the error for one state of the walk, or 0 to go on. With Busy, the first two ticks pass
// and the third, RASCS_ConnectDevice, returns 676. Dropped lands in the default because it carries
// no error code; Step handles it.
DWORD FailureAt(RASCONNSTATE state, ModemOutcome outcome)
{
    switch (outcome) {
    case ModemOutcome::PortNotConfigured: return state == RASCS_OpenPort ? ERROR_PORT_NOT_CONFIGURED : 0;
    case ModemOutcome::Busy: return state == RASCS_ConnectDevice ? ERROR_LINE_BUSY : 0;
    case ModemOutcome::NoAnswer: return state == RASCS_ConnectDevice ? ERROR_NO_ANSWER : 0;
    case ModemOutcome::NoDialTone: return state == RASCS_ConnectDevice ? ERROR_NO_DIALTONE : 0;
    case ModemOutcome::BadPassword: return state == RASCS_Authenticate ? ERROR_AUTHENTICATION_FAILURE : 0;
    default: return 0;
    }
}

// Runs once per timer tick. It looks the call up by handle each time, so a call that was hung up
// is simply not found. The outcome is read afresh here, so changing it during a call affects the
// states still to come.
void Step(HRASCONN h)
{
    Connection* c = FindConnection(h);
    if (!c || c->bEnded)
        return;
    const ModemOutcome outcome = RasService().outcome;
    RASCONNSTATE state = kWalk[c->nStep++];
    DWORD dwError = FailureAt(state, outcome);
    if (outcome == ModemOutcome::Dropped && state == RASCS_Connected)
        state = RASCS_Disconnected;  // the line drops without an error code
    c->state = state;
    c->dwError = dwError;
    // Any of these ends the call, and the last test keeps nStep from running past kWalk. At 400 ms
    // a step, a good call reaches RASCS_Connected on the tenth tick, after about 4 seconds.
    if (dwError || state == RASCS_Connected || state == RASCS_Disconnected || c->nStep >= std::size(kWalk)) {
        c->bEnded = true;
        c->timer->stop();
    }
    // The notifier only posts; it may still end the call, so nothing of the
    // connection is touched afterwards.
    if (c->pfnNotifier)
        c->pfnNotifier(WM_RASDIALEVENT, state, dwError);
}

}  // namespace

// Erasing the record also destroys its timer, so no further states are reported, and the notifier
// is not told of the hang-up.
DWORD RasHangUpImpl(HRASCONN h)
{
    auto& conns = RasService().connections;
    for (auto it = conns.begin(); it != conns.end(); ++it) {
        if ((*it)->hConn == h) {
            conns.erase(it);
            return 0;
        }
    }
    return ERROR_INVALID_HANDLE;
}

DWORD RasDialImpl(void*, LPCSTR lpszPhonebook, RASDIALPARAMS* p, DWORD dwNotifierType, void* lpvNotifier,
                  LPHRASCONN lphRasConn)
{
    if (!lphRasConn)
        return ERROR_INVALID_PARAMETER;
    *lphRasConn = 0;
    if (!p || p->dwSize != sizeof(RASDIALPARAMS))
        return ERROR_INVALID_SIZE;
    // Only notifier type 0, a plain RASDIALFUNC, is supported, and Step has no other way to report
    // progress.
    if (dwNotifierType != 0 || !lpvNotifier)
        return ERROR_INVALID_PARAMETER;
    Service& s = RasService();
    if (!s.bModemInstalled)
        return ERROR_DEVICE_DOES_NOT_EXIST;
    Phonebook book;
    if (DWORD rc = LoadPhonebook(lpszPhonebook, book))
        return rc;
    if (!FindEntry(book, p->szEntryName))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    // A call under way or connected holds the modem. One that failed or dropped does not block a
    // new call, though it stays in the list until it is hung up.
    for (auto& c : s.connections)
        if (!c->bEnded || c->state == RASCS_Connected)
            return ERROR_PORT_ALREADY_OPEN;  // one modem, one call
    auto c = std::make_unique<Connection>();
    c->hConn = s.hNext++;
    c->strEntry = GetText(p->szEntryName);
    c->pfnNotifier = reinterpret_cast<RASDIALFUNC>(lpvNotifier);
    c->timer = std::make_unique<QTimer>();
    c->timer->setInterval(s.nStepMs);
    // The timer's lambda and the caller's result both need the handle after c has been moved into
    // the list. Capturing the handle instead of a pointer lets Step notice that the call is gone.
    const HRASCONN h = c->hConn;
    QObject::connect(c->timer.get(), &QTimer::timeout, [h] { Step(h); });
    c->timer->start();
    s.connections.push_back(std::move(c));
    *lphRasConn = h;
    return 0;
}

DWORD RasEnumConnectionsImpl(RASCONN* lprasconn, DWORD* lpcb, DWORD* lpcConnections)
{
    if (DWORD rc = CheckEnumArgs(lprasconn, lpcb, lpcConnections))
        return rc;
    auto& conns = RasService().connections;
    *lpcConnections = DWORD(conns.size());
    // With no calls the count alone is the answer, and *lpcb is left as it was.
    if (conns.empty())
        return 0;
    if (DWORD rc = SizeEnumBuffer(lprasconn, lpcb, conns.size()))
        return rc;
    for (size_t i = 0; i < conns.size(); ++i) {
        RASCONN& r = lprasconn[i];
        // Clears the whole record first, since SetText writes only the text and its NUL.
        r = RASCONN{};
        r.dwSize = sizeof(RASCONN);
        r.hrasconn = conns[i]->hConn;
        SetText(r.szEntryName, conns[i]->strEntry);
        SetText(r.szDeviceType, RASDT_Modem);
        SetText(r.szDeviceName, kModemName);
    }
    return 0;
}

DWORD RasGetConnectStatusImpl(HRASCONN h, RASCONNSTATUS* p)
{
    if (!p || p->dwSize != sizeof(RASCONNSTATUS))
        return ERROR_INVALID_SIZE;
    Connection* c = FindConnection(h);
    if (!c)
        return ERROR_INVALID_HANDLE;
    p->rasconnstate = c->state;
    p->dwError = c->dwError;
    SetText(p->szDeviceType, RASDT_Modem);
    SetText(p->szDeviceName, kModemName);
    return 0;
}

}  // namespace rasstandin

using namespace rasstandin;

// Set by tests (their support header rasstandin.h declares them).
void SetModemOutcome(ModemOutcome outcome) { RasService().outcome = outcome; }
// Takes effect from the next dial, because a running call's timer already has its interval.
void SetModemStepDelay(int nMilliseconds) { RasService().nStepMs = std::clamp(nMilliseconds, 0, 10000); }
void SetModemInstalled(bool bInstalled) { RasService().bModemInstalled = bInstalled; }
void SetModemCount(int nModems) { RasService().nModems = std::clamp(nModems, 1, 2); }
void SetModemPortConfigured(bool bConfigured) { RasService().bPortConfigured = bConfigured; }

// Puts back the starting settings and drops all calls, except that hNext keeps counting, so a
// handle from before the reset cannot match a later call.
void ResetRasStandIn()
{
    Service& s = RasService();
    s.connections.clear();
    s.bModemInstalled = true;
    s.nModems = 1;
    s.bPortConfigured = true;
    s.dwCurrentLocation = kLocationID;
    s.port = {sizeof(RASPORTINFO), 57600, 8, 0, 0, "COM2"};
    ReadSettings(s);
}

// Counts failed and dropped calls too, as long as they have not been hung up.
size_t RasStandInConnectionCount() { return RasService().connections.size(); }
