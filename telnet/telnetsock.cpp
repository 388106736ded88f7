#include "telnet/telnetsock.h"

#include "core/contentfilter.h"
#include "core/filtertexts.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int kReceiveSize = 4096;
// One turn of reading takes at most this much, then the event loop runs (the
// platform's read posts the next turn while data waits).
constexpr int kSliceBytes = 16 * kReceiveSize;
constexpr auto kSliceTime = std::chrono::milliseconds(8);
// The longest subnegotiation kept: the ones this client takes part in
// (terminal type, window size) are a few bytes.
constexpr int kMaxSubnegotiation = 1024;
constexpr short kAnyByte = 257;
constexpr BYTE kMaxToggleAnswers = 4;
// A peer may ask again for an option it was refused (telnetd asks for the
// window size a second time and waits for the answer); a few answers per
// option keep it going, the bound keeps a peer that always asks again from
// looping.
constexpr BYTE kMaxRefusals = 4;

constexpr BYTE IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, DM = 242, NOP = 241, SE = 240;
constexpr BYTE OPT_BINARY = 0, OPT_ECHO = 1, OPT_SGA = 2, OPT_TTYPE = 24, OPT_NAWS = 31;
constexpr BYTE TTYPE_SEND = 1;

enum {
    kActNone,
    kActDeliver,
    kActDataMark,
    kActRemember,
    kActSubByte,
    kActEndSub,
    kActAnswerEcho,
    kActAnswerSga,
    kActAnswerBinaryWill,
    kActOfferTermType,
    kActRefuseDont,
    kActAnswerBinaryDo,
    kActRefuseWont,
    kActSendTermType,
    kActAnswerWindowSize,
};

// States: 0 data, 1 after IAC, 2 after WILL or WONT, 3 after DO or DONT,
// 4 inside a subnegotiation, 5 IAC inside a subnegotiation.
const TTelnetTransition g_mainTransitions[] = {
    {0, IAC, 1, kActNone},
    {0, kAnyByte, 0, kActDeliver},
    {1, IAC, 0, kActDeliver},  // a doubled IAC is the data byte 255
    {1, SB, 4, kActNone},
    {1, NOP, 0, kActNone},
    {1, DM, 0, kActDataMark},
    {1, WILL, 2, kActRemember},
    {1, WONT, 2, kActRemember},
    {1, DO, 3, kActRemember},
    {1, DONT, 3, kActRemember},
    {1, kAnyByte, 0, kActRemember},  // GA, AYT and the rest get no answer
    {4, IAC, 5, kActNone},
    {4, kAnyByte, 4, kActSubByte},
    {5, SE, 0, kActEndSub},
    {5, kAnyByte, 4, kActSubByte},  // IAC IAC inside passes 255 on
    {2, OPT_ECHO, 0, kActAnswerEcho},
    {2, OPT_SGA, 0, kActAnswerSga},
    {2, OPT_BINARY, 0, kActAnswerBinaryWill},
    {2, OPT_TTYPE, 0, kActNone},
    {2, kAnyByte, 0, kActRefuseDont},
    {3, OPT_TTYPE, 0, kActOfferTermType},
    {3, OPT_BINARY, 0, kActAnswerBinaryDo},
    {3, OPT_NAWS, 0, kActAnswerWindowSize},
    {3, kAnyByte, 0, kActRefuseWont},
    {255, 0, 0, 0},
};

// States: 0 expecting the option, 1 after TERMINAL-TYPE, 2 ignoring the rest.
// clang-format off
const TTelnetTransition g_subTransitions[] = {
    {0, OPT_TTYPE, 1, kActNone},
    {0, kAnyByte, 2, kActNone},
    {1, TTYPE_SEND, 2, kActSendTermType},
    {1, kAnyByte, 2, kActNone},
    {2, kAnyByte, 2, kActNone},
    {255, 0, 0, 0},
};
// clang-format on

template <size_t N> void BuildTable(BYTE (&table)[N][256], const TTelnetTransition* pRows)
{
    std::memset(table, 255, sizeof table);
    for (int i = 0; pRows[i].nState != 255; ++i) {
        const TTelnetTransition& row = pRows[i];
        if (row.nByte == kAnyByte) {
            for (BYTE& entry : table[row.nState])
                if (entry == 255)
                    entry = BYTE(i);
        } else {
            table[row.nState][row.nByte] = BYTE(i);
        }
    }
}

}  // namespace

URL TelnetSessionURL(const CString& strHost, int nPort)
{
    CString strAddress;
    strAddress.Format("telnet://%s:%d/", strHost.c_str(), nPort);
    return URL(strAddress, GetEmptyURL());
}

const TTelnetTransition* GetTelnetMainTransitions() { return g_mainTransitions; }
const TTelnetTransition* GetTelnetSubTransitions() { return g_subTransitions; }

BEGIN_MESSAGE_MAP(TAsyncTelnetSocket, TAsyncSocket)
    ON_MESSAGE(WM_SOCKET_HOSTRESOLVED, OnHostResolved)
    ON_MESSAGE(WM_TELNET_SOCKETEVENT, OnSocketEvent)
END_MESSAGE_MAP()

TAsyncTelnetSocket::TAsyncTelnetSocket(void* pOwner, TTelnetSink* pSink)
    : TAsyncSocket(pOwner), m_pSink(pSink), m_pReceiveBuffer(new char[kReceiveSize])
{
    BuildTable(m_mainTable, g_mainTransitions);
    BuildTable(m_subTable, g_subTransitions);
}

TAsyncTelnetSocket::~TAsyncTelnetSocket() = default;

int TAsyncTelnetSocket::Connect(const CString& strHost, const CString& strTerminalType, int nPort)
{
    m_strHost = strHost;
    m_strTerminalType = strTerminalType;
    m_nPort = nPort;
    m_bTelnetConnected = 0;
    m_bBinaryAgreed = m_bSgaAgreed = m_bEchoAgreed = m_bTermTypeOffered = m_bWindowSizeAgreed = 0;
    m_bBinaryOffered = m_bHostBinary = 0;
    m_nBinaryAnswers = 0;
    m_nReceiveState = m_nSubState = m_nSubLength = 0;
    m_nWindowSizeAnswers = 0;
    std::memset(m_nRefusedWill, 0, sizeof m_nRefusedWill);
    std::memset(m_nRefusedDo, 0, sizeof m_nRefusedDo);
    std::memset(m_nToggleAnswers, 0, sizeof m_nToggleAnswers);

    CString strStatus;
    strStatus.Format("Looking for %s", (const char*)m_strHost);
    m_pSink->OnStatusMessage(strStatus);
    // A dotted address needs no look-up; its answer still comes through the
    // same handler, so the session always opens asynchronously.
    if (const int nError = StartConnect(m_strHost, nPort)) {
        if (m_hSocket == INVALID_SOCKET)
            strStatus = "Socket Error";
        else
            strStatus.Format("Could not find %s", (const char*)m_strHost);
        m_pSink->OnConnectionFailed(strStatus);
        return nError;
    }
    return 0;
}

LRESULT TAsyncTelnetSocket::OnHostResolved(WPARAM wParam, LPARAM lParam)
{
    const int nResult = TakeHostLookup(wParam, lParam);
    if (nResult == kLookupStale)
        return 0;
    if (nResult != 0) {
        CString strStatus;
        strStatus.Format("Could not find %s", (const char*)m_strHost);
        m_pSink->OnConnectionFailed(strStatus);
        return 0;
    }
    // The host may be rated by its address where its name is not, and a
    // number typed names no rated name at all.
    if (ContentFilter().IsURLCensored(TelnetSessionURL(m_strHost, m_nPort), DWORD(m_peerAddr.sin_addr.s_addr)) == 1) {
        CString strStatus;
        strStatus.Format(filtertexts::kSiteCensored, (const char*)m_strHost);
        m_pSink->OnConnectionFailed(strStatus);
        return 0;
    }
    const int nError = ConnectPeer(WM_TELNET_SOCKETEVENT, FD_CONNECT | FD_CLOSE);
    if (nError != 0 && nError != WSAEISCONN) {
        CString strStatus;
        strStatus.Format("Could not connect to %s", (const char*)m_strHost);
        EndSession(strStatus);
    }
    return 0;
}

LRESULT TAsyncTelnetSocket::OnSocketEvent(WPARAM wParam, LPARAM lParam)
{
    // A handler that pumps messages (a blocking send) must not be entered
    // again; the event waits its turn instead of being lost.
    if (m_bBusy) {
        PostMessage(WM_TELNET_SOCKETEVENT, wParam, lParam);
        return 0;
    }
    int nError = WSAGETSELECTERROR(lParam);
    if (nError != 0 && nError != WSAEISCONN) {
        // Refused, or a running session broken off: the user is told which,
        // and the session ends.
        CString strStatus;
        if (m_bTelnetConnected)
            strStatus.Format("Connection to %s lost. %s", (const char*)m_strHost, GetWinsockErrorText(nError));
        else
            strStatus.Format("Could not connect to %s", (const char*)m_strHost);
        EndSession(strStatus);
        return 0;
    }
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_CONNECT: {
        m_bBusy = TRUE;
        WSAAsyncSelect(m_hSocket, m_hWnd, WM_TELNET_SOCKETEVENT, FD_READ | FD_CLOSE);
        // Echo, go-ahead suppression, the window size, and eight-bit data
        // from this side.
        static const char opening[12] = {char(IAC), char(DO),   OPT_ECHO, char(IAC), char(DO),   OPT_SGA,
                                         char(IAC), char(WILL), OPT_NAWS, char(IAC), char(WILL), OPT_BINARY};
        Send(opening, sizeof opening);
        m_bBinaryOffered = 1;
        m_bTelnetConnected = 1;
        m_bConnected = TRUE;
        CString strStatus = "Connected to ";
        strStatus += m_strHost;
        m_pSink->OnStatusMessage(strStatus);
        m_bBusy = FALSE;
        break;
    }
    case FD_READ: ReadTurn(FALSE); break;
    case FD_CLOSE:
        // What arrived before the close is still shown.
        ReadTurn(TRUE);
        break;
    default: break;
    }
    return 0;
}

void TAsyncTelnetSocket::ReadTurn(BOOL bClose)
{
    m_bBusy = TRUE;
    const BOOL bMore = ReadSlice();
    m_bBusy = FALSE;
    // While more waits, the read has posted the next turn (the close posts
    // its own); the message loop runs the user's input and the painting in
    // between.
    if (bClose && bMore)
        PostMessage(WM_TELNET_SOCKETEVENT, WPARAM(m_hSocket), WSAMAKESELECTREPLY(FD_CLOSE, 0));
    else if (bClose)
        EndSession(nullptr);
}

BOOL TAsyncTelnetSocket::ReadSlice()
{
    const auto start = std::chrono::steady_clock::now();
    for (int nRead = 0; nRead < kSliceBytes;) {
        if (nRead > 0 && std::chrono::steady_clock::now() - start >= kSliceTime)
            return TRUE;
        int n = Receive(m_pReceiveBuffer.get(), kReceiveSize);
        if (n <= 0)
            return FALSE;
        ProcessReceived(m_pReceiveBuffer.get(), n);
        m_pSink->OnReceiveDone();
        nRead += n;
    }
    return TRUE;
}

void TAsyncTelnetSocket::EndSession(const char* pszStatus)
{
    if (m_hSocket != INVALID_SOCKET) {
        WSAAsyncSelect(m_hSocket, m_hWnd, 0, 0);
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    m_bTelnetConnected = 0;
    m_bConnected = FALSE;
    DiscardWindowMessages(this);
    TTelnetSink* pSink = m_pSink;
    // Either may delete this object.
    if (pszStatus)
        pSink->OnConnectionFailed(pszStatus);
    else
        pSink->OnConnectionEnded();
}

void TAsyncTelnetSocket::ProcessReceived(const char* pData, int nLength)
{
    for (int i = 0; i < nLength; ++i) {
        BYTE byte = BYTE(pData[i]);
        const TTelnetTransition& row = g_mainTransitions[m_mainTable[m_nReceiveState][byte]];
        PerformAction(row.nAction, byte);
        m_nReceiveState = row.nNextState;
        if (m_nReceiveState < 4) {
            m_nSubLength = 0;
        } else if (++m_nSubLength > kMaxSubnegotiation) {
            m_nReceiveState = m_nSubState = m_nSubLength = 0;
        }
    }
}

void TAsyncTelnetSocket::PerformAction(int nAction, BYTE byte)
{
    switch (nAction) {
    case kActDeliver: {
        // Data between two changes: the host is not merely turning an
        // option back and forth.
        if (m_nToggleAnswers[OPT_ECHO] | m_nToggleAnswers[OPT_SGA])
            std::memset(m_nToggleAnswers, 0, sizeof m_nToggleAnswers);
        char c = char(byte);
        m_pSink->OnReceive(&c);
        break;
    }
    case kActRemember: m_nLastCommand = byte; break;
    case kActSubByte: {
        const TTelnetTransition& row = g_subTransitions[m_subTable[m_nSubState][byte]];
        PerformAction(row.nAction, byte);
        m_nSubState = row.nNextState;
        break;
    }
    case kActEndSub: m_nSubState = 0; break;
    case kActAnswerEcho: AnswerToggle(m_bEchoAgreed, OPT_ECHO, TRUE); break;
    case kActAnswerSga: AnswerToggle(m_bSgaAgreed, OPT_SGA, FALSE); break;
    case kActOfferTermType:
        // Only a DO asks for it; a DONT of an option never offered changes nothing.
        if (m_nLastCommand == DO && !m_bTermTypeOffered) {
            m_bTermTypeOffered = 1;
            SendCommand(WILL, OPT_TTYPE);
        }
        break;
    case kActAnswerBinaryWill:
        // The host may send eight-bit data as it is.
        if (m_nLastCommand == WILL) {
            if (!m_bHostBinary && m_nBinaryAnswers < kMaxToggleAnswers) {
                ++m_nBinaryAnswers;
                m_bHostBinary = 1;
                SendCommand(DO, OPT_BINARY);
            }
        } else if (m_bHostBinary) {
            m_bHostBinary = 0;
            SendCommand(DONT, OPT_BINARY);
        }
        break;
    case kActAnswerBinaryDo:
        // The opening offered to send eight-bit data (UTF-8 text, which a
        // host otherwise cuts to seven bits); a DO takes the offer.
        if (m_nLastCommand == DO) {
            if (!m_bBinaryAgreed && m_nBinaryAnswers < kMaxToggleAnswers) {
                ++m_nBinaryAnswers;
                m_bBinaryAgreed = 1;
                if (!m_bBinaryOffered)
                    SendCommand(WILL, OPT_BINARY);
                m_bBinaryOffered = 1;
            }
        } else {
            if (m_bBinaryAgreed)
                SendCommand(WONT, OPT_BINARY);
            m_bBinaryAgreed = m_bBinaryOffered = 0;
        }
        break;
    case kActRefuseDont:
        // Only a WILL asks for something; a WONT of an option that is off
        // needs no answer, and answering it would loop with an echoing peer.
        if (m_nLastCommand == WILL && m_nRefusedWill[byte] < kMaxRefusals) {
            ++m_nRefusedWill[byte];
            SendCommand(DONT, byte);
        }
        break;
    case kActRefuseWont:
        if (m_nLastCommand == DO && m_nRefusedDo[byte] < kMaxRefusals) {
            ++m_nRefusedDo[byte];
            SendCommand(WONT, byte);
        }
        break;
    case kActAnswerWindowSize:
        // The opening offered the size; a DO takes the offer, and each DO is
        // answered with the size, as hosts that ask twice wait for it.
        if (m_nLastCommand == DO) {
            if (m_nWindowSizeAnswers < kMaxRefusals) {
                ++m_nWindowSizeAnswers;
                m_bWindowSizeAgreed = 1;
                SendWindowSize();
            }
        } else if (m_bWindowSizeAgreed) {
            m_bWindowSizeAgreed = 0;
            SendCommand(WONT, OPT_NAWS);
        }
        break;
    case kActSendTermType: {
        static const BYTE answer[11] = {IAC, SB, OPT_TTYPE, 0, 'v', 't', '1', '0', '0', IAC, SE};
        for (BYTE b : answer)
            SendOptionByte(b);
        break;
    }
    case kActNone:
    case kActDataMark:  // urgent data is not skipped
    default: break;
    }
}

// Every change of the host's echo is followed, however often it comes: a host
// that hides a password is never echoed here. Each is answered too, unless
// the host has turned the option back and forth several times with no data
// between (a peer that reverses every answer): the change is still followed
// then, only the answer that would keep the exchange going is left out.
void TAsyncTelnetSocket::AnswerToggle(int& bAgreed, BYTE nOption, BOOL bEcho)
{
    const BOOL bWill = m_nLastCommand == WILL;
    if (bAgreed == bWill)
        return;
    bAgreed = bWill;
    if (bEcho)
        m_pSink->SetLocalEcho(bWill ? 0 : 1);
    if (m_nToggleAnswers[nOption] >= kMaxToggleAnswers)
        return;
    ++m_nToggleAnswers[nOption];
    SendCommand(bAgreed ? DO : DONT, nOption);
}

void TAsyncTelnetSocket::SendCommand(BYTE nCommand, BYTE nOption)
{
    SendOptionByte(IAC);
    SendOptionByte(nCommand);
    SendOptionByte(nOption);
}

void TAsyncTelnetSocket::SendWindowSize()
{
    int nColumns = 80, nRows = 24;
    m_pSink->GetWindowSize(nColumns, nRows);
    std::vector<char> out = {char(IAC), char(SB), char(OPT_NAWS)};
    for (int n : {nColumns, nRows}) {
        for (BYTE b : {BYTE(n >> 8), BYTE(n)}) {
            out.push_back(char(b));
            if (b == IAC)
                out.push_back(char(b));
        }
    }
    out.push_back(char(IAC));
    out.push_back(char(SE));
    if (m_hSocket != INVALID_SOCKET)
        Send(out.data(), int(out.size()));
}

void TAsyncTelnetSocket::WindowSizeChanged()
{
    if (m_bWindowSizeAgreed && m_bTelnetConnected)
        SendWindowSize();
}

void TAsyncTelnetSocket::SendOptionByte(int nByte)
{
    char c = char(nByte);
    if (m_hSocket != INVALID_SOCKET)
        Send(&c, 1);
}

int TAsyncTelnetSocket::SendByte(int nByte)
{
    if (!m_bTelnetConnected)
        return 0;
    char c[2] = {char(nByte), char(nByte)};
    return Send(c, BYTE(nByte) == IAC ? 2 : 1);
}

int TAsyncTelnetSocket::SendBytes(const char* pData, int nLength)
{
    if (!m_bTelnetConnected || nLength <= 0)
        return 0;
    std::vector<char> out;
    out.reserve(size_t(nLength));
    for (int i = 0; i < nLength; ++i) {
        out.push_back(pData[i]);
        if (BYTE(pData[i]) == IAC)
            out.push_back(pData[i]);
    }
    return Send(out.data(), int(out.size()));
}
