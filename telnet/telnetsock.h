// One Telnet session: host look-up, connection, option negotiation and the
// split of the received stream into data bytes and Telnet commands. Data
// bytes go one at a time to the sink, which is the Telnet document.
#pragma once
#include "common/url.h"
#include "net/asyncsock.h"
#include "net/asynctask.h"
#include "platform/base/str.h"
#include "resources/messages.h"
#include <bitset>
#include <memory>

class TTelnetSink : public TClientSink {
public:
    using TClientSink::TClientSink;
    // A data byte has arrived; once per byte, in order.
    virtual void OnReceive(const char* pByte) { (void)pByte; }
    // 0: the server has started echoing; 1: it has stopped.
    virtual void SetLocalEcho(int nOn) { (void)nOn; }
    // A received block has been fully processed.
    virtual void OnReceiveDone() {}
    virtual void OnStatusMessage(const char* pszText) { (void)pszText; }
    // The terminal's size, told to a host that asks for it.
    virtual void GetWindowSize(int& nColumns, int& nRows)
    {
        nColumns = 80;
        nRows = 24;
    }
    // The session is over; the sink may delete the socket inside this call.
    virtual void OnConnectionEnded() {}
    // The session did not start, or broke off, for the reason given: the
    // reason is what the user reads, then the session is over.
    virtual void OnConnectionFailed(const char* pszReason)
    {
        OnStatusMessage(pszReason);
        OnConnectionEnded();
    }
};

// The address the content filter judges for a session with a host: its
// name before the look-up, with the address the name led to after it.
URL TelnetSessionURL(const CString& strHost, int nPort);

// A row of a negotiation machine's transition list; state 255 ends a list
// and byte 257 stands for any byte.
struct TTelnetTransition {
    BYTE nState;
    short nByte;
    int nNextState;
    int nAction;
};

class TAsyncTelnetSocket : public TAsyncSocket {
public:
    TAsyncTelnetSocket(void* pOwner, TTelnetSink* pSink);
    ~TAsyncTelnetSocket() override;

    // 0 when the look-up (or, for a dotted address, the connection) has been
    // started; otherwise the socket library's error, already reported.
    int Connect(const CString& strHost, const CString& strTerminalType, int nPort);
    // Data for the host, sent only while connected; a data byte 255 goes out
    // doubled, as the protocol requires.
    int SendByte(int nByte);
    int SendBytes(const char* pData, int nLength);
    // A negotiation byte, sent whatever the connection state.
    void SendOptionByte(int nByte);
    // Data from this side goes as eight-bit bytes: a line ends with CR
    // alone, not the protocol's CR LF.
    BOOL IsBinary() const { return m_bBinaryAgreed; }

    // Runs received bytes through the main machine, as a read does.
    void ProcessReceived(const char* pData, int nLength);
    // The terminal took a new size: a host that agreed to hear it is told.
    void WindowSizeChanged();

    TTelnetSink* m_pSink = nullptr;
    CString m_strHost;
    CString m_strTerminalType;
    int m_nPort = 0;
    int m_bTelnetConnected = 0;
    int m_nReceiveState = 0;
    int m_nSubState = 0;
    BYTE m_nLastCommand = 0;
    int m_bBinaryAgreed = 0;
    int m_bSgaAgreed = 0;
    int m_bEchoAgreed = 0;
    int m_bTermTypeOffered = 0;
    int m_bWindowSizeAgreed = 0;
    // Eight-bit data: offered from this side (agreed when the host says DO),
    // and accepted from the host.
    int m_bBinaryOffered = 0;
    int m_bHostBinary = 0;
    // Bytes of the subnegotiation being read; one far longer than any this
    // client takes part in is dropped and what follows is data again.
    int m_nSubLength = 0;
    std::unique_ptr<char[]> m_pReceiveBuffer;
    BYTE m_mainTable[6][256];
    BYTE m_subTable[3][256];
    // Options already refused, per direction: a peer that asks again, or
    // answers a refusal with a new request, gets no second answer.
    BYTE m_nRefusedWill[256] = {};
    BYTE m_nRefusedDo[256] = {};
    // Echo and go-ahead changes answered in a row, with no data between: a
    // peer that turns an option back each time it is agreed would otherwise
    // keep both sides talking.
    BYTE m_nToggleAnswers[3] = {};
    BYTE m_nWindowSizeAnswers = 0;
    BYTE m_nBinaryAnswers = 0;
    BOOL m_bBusy = FALSE;

protected:
    afx_msg LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void PerformAction(int nAction, BYTE byte);
    void AnswerToggle(int& bAgreed, BYTE nOption, BOOL bEcho);
    void SendCommand(BYTE nCommand, BYTE nOption);
    void SendWindowSize();
    // Reads a bounded share of what is waiting; TRUE when there may be more.
    BOOL ReadSlice();
    // One turn of reading, a share of what waits, so that a host that never
    // stops sending leaves the window answering; after the host's close,
    // the end once everything is read.
    void ReadTurn(BOOL bClose);
    // Closes the socket and reports the end; the object may be gone after.
    void EndSession(const char* pszStatus);
};

const TTelnetTransition* GetTelnetMainTransitions();
const TTelnetTransition* GetTelnetSubTransitions();
