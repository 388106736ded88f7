// The Telnet hosts: one record per host (name, address, description, port
// and the terminal's font and background), the list in its file
// "telnsrvr.dat" in the base directory, and the Telnet window's document
// that holds it together with the session: its socket and the terminal the
// host's bytes go to.
#pragma once
#include "core/browserdata.h"
#include "platform/base/collections.h"
#include "platform/base/object.h"
#include "platform/base/str.h"
#include "platform/ui/doc.h"
#include "telnet/telnetline.h"
#include "telnet/telnetsock.h"

#include <memory>

class CTelnetConnection : public CObject {
    DECLARE_SERIAL(CTelnetConnection)
public:
    CTelnetConnection();
    CTelnetConnection(const CString& strName, const CString& strAddress, const CString& strDescription,
                      DWORD dwReserved1, DWORD dwReserved2, DWORD dwReserved3, DWORD dwReserved4, DWORD dwReserved5,
                      const CFontInfo& font, COLORREF crBackground, int nPort);
    void Set(const CString& strName, const CString& strAddress, const CString& strDescription, DWORD dwReserved1,
             DWORD dwReserved2, DWORD dwReserved3, DWORD dwReserved4, DWORD dwReserved5, const CFontInfo& font,
             COLORREF crBackground, int nPort);

    CString GetName() const { return m_strName; }
    CString GetAddress() const { return m_strAddress; }
    CString GetDescription() const { return m_strDescription; }
    COLORREF GetBackground() const { return m_crBackground; }
    int GetPort() const { return m_nPort; }
    void Serialize(CArchive& ar) override;

    // The font description the program gives the hosts it makes itself.
    static CFontInfo DefaultFont();

    CFontInfo m_font;
    CString m_strName;
    CString m_strDescription;
    CString m_strAddress;
    DWORD m_dwReserved[5] = {};
    COLORREF m_crBackground = 0xFFFFFF;
    int m_nPort = 23;
};

// The list's records in order; it does not delete them.
class CTelnetConnectionArray : public CObject {
public:
    int Add(CTelnetConnection* pHost) { return m_hosts.Add(pHost); }
    int GetSize() const { return m_hosts.GetSize(); }
    CTelnetConnection* GetAt(int nIndex) const { return static_cast<CTelnetConnection*>(m_hosts.GetAt(nIndex)); }
    void SetAt(int nIndex, CTelnetConnection* pHost) { m_hosts.SetAt(nIndex, pHost); }
    void RemoveAt(int nIndex) { m_hosts.RemoveAt(nIndex); }
    void RemoveAll() { m_hosts.RemoveAll(); }
    // Loading appends the records read to the array; records read before a
    // damaged one stay in it (the caller owns them) when the archive throws.
    void Serialize(CArchive& ar) override;

private:
    CPtrArray m_hosts;
};

// What the document tells its views (the hint of UpdateAllViews).
enum TelnetHint : LPARAM {
    kTelnetScreenChanged = 1,  // cells or lines changed: shown with the next frame
    kTelnetCursorMoved,        // only the cursor moved
    kTelnetScrollBackEntered,  // the user started looking at earlier lines
    kTelnetScrollBackMoved,    // other earlier lines are shown
    kTelnetScrollBackLeft,     // the live screen is shown again
    kTelnetSessionOpening,     // the hint object is the host; its screen starts afresh
    kTelnetStatus,             // a new status text (GetStatusText)
    kTelnetSessionEnded,
    kTelnetHostsChanged,  // the host list changed while the window is open
};

// The host list, and the session: the document owns the socket, hears its
// reports and feeds the terminal; it tells its views what changed.
class CTelnetDoc : public CDocument, public TTelnetSink, public ITelnetTerminalHost {
    DECLARE_DYNCREATE(CTelnetDoc)
public:
    CTelnetDoc();
    ~CTelnetDoc() override;

    int AddConnection(CTelnetConnection* pHost);
    // Both throw CRangeException for an index outside the list.
    CTelnetConnection* GetConnection(int nIndex) const;
    void DeleteConnection(int nIndex);
    int GetConnectionCount() const { return m_hosts.GetSize(); }
    void SortByName();
    void SortByAddress();
    void SortByDescription();
    void SetTitleText(const CString& strTitle) { SetTitle(strTitle); }

    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    // A modified list with a file is saved without asking; one without a
    // file cannot be closed.
    BOOL SaveModified() override;
    // The session lasts as long as a window shows it.
    void OnChangedViewList() override;

    // ---- the session ----
    // Opens a session to the host, after the content filter allowed it (a
    // refusal is told to the user). TRUE while it is open: a failure at
    // once has ended it already.
    BOOL OpenSession(CTelnetConnection* pHost);
    void Disconnect();
    BOOL IsSessionOpen() const { return m_bSessionOpen; }
    TAsyncTelnetSocket* GetSocket() const { return m_pSocket.get(); }
    CTelnetConnection* GetHost() const { return m_pHost; }
    const CString& GetStatusText() const { return m_strStatus; }

    // ---- the terminal ----
    CTelnetTerminal& GetTerminal() { return m_terminal; }
    const CTelnetTerminal& GetTerminal() const { return m_terminal; }
    // A byte for the screen (typed with local echo on, or received): back to
    // the live screen first, then the model; the views are told.
    void ProcessByte(const char* pByte);
    // A clean screen in the default colours.
    void ResetTerminal();
    // The host's colours become the current and default ones.
    void SetTerminalColours(COLORREF crFore, COLORREF crBack);
    // Every stored cell from the old default colours to the current ones: a
    // foreground that was the old background takes the new background, a
    // background that was the old foreground the new foreground.
    void RecolourTerminal(COLORREF crOldFore, COLORREF crOldBack);
    // A new screen size; a host that agreed to hear it is told.
    void ResizeTerminal(int nRows, int nColumns);
    // Scroll-back: the screen shows earlier lines from the given top index
    // (clamped), until the next byte or LeaveScrollBack.
    void ScrollBackTo(int nTop);
    void LeaveScrollBack();

    // The session's reports.
    BOOL Execute() override { return FALSE; }
    void OnReceive(const char* pByte) override;
    void SetLocalEcho(int nOn) override { m_bLocalEcho = nOn; }
    void OnReceiveDone() override;
    void OnStatusMessage(const char* pszText) override;
    void OnStatusText(const char* pszText) override { OnStatusMessage(pszText); }
    void OnConnectionEnded() override;
    void OnConnectionFailed(const char* pszReason) override;
    void GetWindowSize(int& nColumns, int& nRows) override;

    // What the model changed; the views hear of it once the bytes of the
    // moment are taken, not once a byte.
    void InvalidateCells(int nRow, int nFirst, int nLast) override;
    void ScrollRows(int nTop, int nBottom, int nLines) override;
    void ScrolledIntoHistory(int nTop) override;
    void CaretMoved() override;
    void SendAnswer(const char* pData, int nLength) override;

    int m_bLocalEcho = 1;

private:
    void TellViewsOfChanges();
    void EndSession();

    CTelnetConnectionArray m_hosts;
    CTelnetTerminal m_terminal;
    std::unique_ptr<TAsyncTelnetSocket> m_pSocket;
    CTelnetConnection* m_pHost = nullptr;  // the open or last session's; not owned
    int m_bSessionOpen = 0;
    CString m_strStatus;
    // Changes of the model the views have not heard of yet.
    BOOL m_bCellsChanged = FALSE, m_bCursorMoved = FALSE;
    // Scroll-back: the live top index, row and column while earlier lines show.
    BOOL m_bScrollBack = FALSE;
    int m_nSavedTop = 0, m_nSavedRow = 0, m_nSavedColumn = 0;
};

// Sorts the array in place by a key, case-insensitively (Shell sort).
void SortTelnetHosts(CTelnetConnectionArray& hosts, CString (CTelnetConnection::*pfnKey)() const);

// Appends a host to "telnsrvr.dat" in the base directory, or to the open
// Telnet window's list when there is one. An empty port text means 23.
// FALSE when nothing was added: the file could not be written, or it is
// damaged (it is then kept aside and the user told, never replaced). A port
// text that is no port is refused with PortRefusalText's words (common/url.h).
BOOL AddTelnetHost(const char* pszName, const char* pszAddress, const char* pszDescription, const char* pszPortText);
