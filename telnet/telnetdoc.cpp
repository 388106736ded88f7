// Telnet host records, their list and its file; the session the document
// holds.
#include "telnet/telnetdoc.h"

#include "common/url.h"
#include "core/alerts.h"
#include "core/contentfilter.h"
#include "core/progexceptions.h"
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/safefile.h"
#include "platform/ui/msgbox.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CTelnetConnection, CObject, 1)
IMPLEMENT_DYNCREATE(CTelnetDoc, CDocument)

CTelnetConnection::CTelnetConnection() { m_font = DefaultFont(); }

CTelnetConnection::CTelnetConnection(const CString& strName, const CString& strAddress, const CString& strDescription,
                                     DWORD dwReserved1, DWORD dwReserved2, DWORD dwReserved3, DWORD dwReserved4,
                                     DWORD dwReserved5, const CFontInfo& font, COLORREF crBackground, int nPort)
{
    Set(strName, strAddress, strDescription, dwReserved1, dwReserved2, dwReserved3, dwReserved4, dwReserved5, font,
        crBackground, nPort);
}

// The three strings come as name, address, description, while the class declares the description
// before the address. All are CString, so a swapped pair still compiles. Nothing is checked here:
// a number that is no port is stored as given and is refused only when OpenSession meets it.
void CTelnetConnection::Set(const CString& strName, const CString& strAddress, const CString& strDescription,
                            DWORD dwReserved1, DWORD dwReserved2, DWORD dwReserved3, DWORD dwReserved4,
                            DWORD dwReserved5, const CFontInfo& font, COLORREF crBackground, int nPort)
{
    m_strName = strName;
    m_strAddress = strAddress;
    m_strDescription = strDescription;
    m_dwReserved[0] = dwReserved1;
    m_dwReserved[1] = dwReserved2;
    m_dwReserved[2] = dwReserved3;
    m_dwReserved[3] = dwReserved4;
    m_dwReserved[4] = dwReserved5;
    m_font = font;
    m_crBackground = crBackground;
    m_nPort = nPort;
}

CFontInfo CTelnetConnection::DefaultFont()
{
    CFontInfo font;
    font.m_strFaceName = "Terminal";
    font.m_nSize = 12;
    font.m_nPitchAndFamily = 49;  // fixed pitch, modern family
    return font;
}

// Fields are written one after another without tags, so both branches must name the same fields in
// the same order and widths. A field added to one side only would shift everything read after it,
// in this record and in all later ones.
void CTelnetConnection::Serialize(CArchive& ar)
{
    // The third reserved value has never been stored.
    if (ar.IsStoring()) {
        ar << m_strName << m_strAddress << m_strDescription;
        ar << m_dwReserved[0] << m_dwReserved[1] << m_dwReserved[3] << m_dwReserved[4];
        m_font.Serialize(ar);
        ar << DWORD(m_crBackground) << LONG(m_nPort);
    } else {
        ar >> m_strName >> m_strAddress >> m_strDescription;
        ar >> m_dwReserved[0] >> m_dwReserved[1] >> m_dwReserved[3] >> m_dwReserved[4];
        // Whatever was passed as the third reserved value is gone after a save and a load;
        // clearing it keeps a record that is loaded into from holding on to an older value.
        m_dwReserved[2] = 0;
        m_font.Serialize(ar);
        DWORD crBackground = 0;
        LONG nPort = 0;
        // The colour and port are read into variables of the types they were cast to when stored,
        // then converted to the members' types.
        ar >> crBackground >> nPort;
        m_crBackground = crBackground;
        m_nPort = int(nPort);
    }
}

void CTelnetConnectionArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(GetSize()));
        for (int i = 0; i < GetSize(); ++i)
            GetAt(i)->Serialize(ar);
        return;
    }
    // Records are appended as they are read, so a count larger than the file
    // allocates nothing beyond what is really there.
    DWORD nCount = ar.ReadCount();
    for (DWORD i = 0; i < nCount; ++i) {
        // The pointer owns the record until it is read completely. If Serialize throws halfway,
        // the partial record is freed and the array holds whole records only.
        auto pHost = std::make_unique<CTelnetConnection>();
        pHost->Serialize(ar);
        Add(pHost.release());
    }
}

// ---- the document ----

CTelnetDoc::CTelnetDoc() : m_terminal(this)
{
    // Its window owns the document; the live-object queue only steps it.
    MarkOwnedByWindow();
}

CTelnetDoc::~CTelnetDoc()
{
    // The socket was built with this document as its sink, so it goes before the hosts. The array
    // does not delete its records, which is why the loop does.
    m_pSocket.reset();
    for (int i = m_hosts.GetSize() - 1; i >= 0; --i)
        delete m_hosts.GetAt(i);
    m_hosts.RemoveAll();
}

// The document takes ownership and deletes the record later. The index returned holds only until
// the list is sorted or an earlier record is removed.
int CTelnetDoc::AddConnection(CTelnetConnection* pHost)
{
    int n = m_hosts.Add(pHost);
    SetModifiedFlag(TRUE);
    return n;
}

CTelnetConnection* CTelnetDoc::GetConnection(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_hosts.GetSize())
        throw CRangeException("GetConnection - Out of Range.");
    return m_hosts.GetAt(nIndex);
}

void CTelnetDoc::DeleteConnection(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_hosts.GetSize())
        throw CRangeException("DeleteConnection - Out of Range.");
    CTelnetConnection* pHost = m_hosts.GetAt(nIndex);
    // The record leaves the array before it is deleted, so the array does not hold a freed
    // pointer. Later records move down: after index 2 of five is deleted, the former index 3 is
    // found at 2.
    m_hosts.RemoveAt(nIndex);
    delete pHost;
    SetModifiedFlag(TRUE);
}

void SortTelnetHosts(CTelnetConnectionArray& hosts, CString (CTelnetConnection::*pfnKey)() const)
{
    const int nCount = hosts.GetSize();
    // Keys once per record, moved together with it.
    std::vector<std::pair<CString, CTelnetConnection*>> items;
    items.reserve(size_t(nCount));
    for (int i = 0; i < nCount; ++i)
        items.emplace_back((hosts.GetAt(i)->*pfnKey)(), hosts.GetAt(i));
    // Gaps follow the series 1, 4, 13, 40. With 100 records, 100 / 9 is 11, so the gap grows from
    // 4 to 13 and stops; the passes then use 13, 4 and 1. Below nine records the only gap is 1, a
    // plain insertion sort.
    int nGap = 1;
    if (nCount / 9 >= 1) {
        nGap = 4;
        while (nGap <= nCount / 9)
            nGap = 3 * nGap + 1;
    }
    // Integer division walks the series back exactly (13 / 3 is 4, 4 / 3 is 1) and ends the loop
    // at 0. The last pass with gap 1 is the one that guarantees the order. Records with equal keys
    // may change places in the wider passes.
    for (; nGap >= 1; nGap /= 3) {
        for (int i = nGap; i < nCount; ++i) {
            auto item = items[size_t(i)];
            int j = i;
            while (j >= nGap && item.first.CompareNoCase(items[size_t(j - nGap)].first) < 0) {
                items[size_t(j)] = items[size_t(j - nGap)];
                j -= nGap;
            }
            items[size_t(j)] = item;
        }
    }
    // Only pointers are rearranged, never the records, so a pointer kept elsewhere, such as the
    // item data of the frame's host box, still means the same host after a sort.
    for (int i = 0; i < nCount; ++i)
        hosts.SetAt(i, items[size_t(i)].second);
}

// Sorting rearranges the list that Serialize writes, but does not set the modified flag itself.
void CTelnetDoc::SortByName() { SortTelnetHosts(m_hosts, &CTelnetConnection::GetName); }
void CTelnetDoc::SortByAddress() { SortTelnetHosts(m_hosts, &CTelnetConnection::GetAddress); }
void CTelnetDoc::SortByDescription() { SortTelnetHosts(m_hosts, &CTelnetConnection::GetDescription); }

void CTelnetDoc::Serialize(CArchive& ar) { m_hosts.Serialize(ar); }

void CTelnetDoc::DeleteContents()
{
    // Going from the end keeps the indexes still to be visited valid. The flag is set only when a
    // record was really removed, so emptying an empty list does not mark it modified.
    for (int i = m_hosts.GetSize() - 1; i >= 0; --i) {
        delete m_hosts.GetAt(i);
        m_hosts.RemoveAt(i);
        SetModifiedFlag(TRUE);
    }
}

// FALSE keeps the document from closing. A save that fails is passed on the same way, through
// DoFileSave's result.
BOOL CTelnetDoc::SaveModified()
{
    if (!IsModified())
        return TRUE;
    if (GetPathName().IsEmpty())
        return FALSE;
    return DoFileSave();
}

void CTelnetDoc::OnChangedViewList()
{
    // With no view left there is nobody to notify, so the session is dropped directly instead of
    // through EndSession. Nothing after the base call uses the object, which in MFC that call may
    // delete.
    if (m_viewList.empty()) {
        m_pSocket.reset();
        m_bSessionOpen = 0;
    }
    CDocument::OnChangedViewList();
}

// ---- the session ----

BOOL CTelnetDoc::OpenSession(CTelnetConnection* pHost)
{
    if (!pHost)
        return FALSE;
    // A record from the file or an older list may hold any number: one that
    // is no port never becomes another port.
    if (!IsPortNumber(pHost->GetPort())) {
        CString strPort;
        strPort.Format("%d", pHost->GetPort());
        AfxMessageBox(PortRefusalText(strPort), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Every session, whatever started it, passes the content filter: here
    // by the host's name, and in the socket by its address once found.
    const URL address = TelnetSessionURL(pHost->GetAddress(), pHost->GetPort());
    if (ContentFilter().IsURLCensored(address, 0) == 1) {
        AfxMessageBox(FormatDocumentRefusal(address.GetText()));
        return FALSE;
    }
    SetTitleText(pHost->GetName());
    // Dropping the old socket first keeps two sessions from existing together; the assignment
    // alone would build the new socket before destroying the old one.
    m_pSocket.reset();
    m_pSocket = std::make_unique<TAsyncTelnetSocket>(this, this);
    // This is a bare pointer, so a record that is not in the list must be kept alive by whoever
    // made it. It is set before Connect because OnConnectionEnded takes the host's name from it.
    m_pHost = pHost;
    // The colours must be set before the reset, which clears the screen in the terminal's default
    // colours. Only then do the views hear of the opening, so they find the fresh screen.
    SetTerminalColours(pHost->m_font.m_crColor, pHost->GetBackground());
    ResetTerminal();
    UpdateAllViews(nullptr, kTelnetSessionOpening, pHost);
    m_bLocalEcho = 1;
    // The flag is set before Connect, since a connection that fails at once runs EndSession inside
    // that call. Set afterwards, it would claim a session whose socket is already gone. The return
    // value tests the socket for the same reason.
    m_bSessionOpen = 1;
    m_pSocket->Connect(pHost->GetAddress(), "VT100", pHost->GetPort());
    return m_pSocket != nullptr;
}

void CTelnetDoc::Disconnect()
{
    if (!m_bSessionOpen)
        return;
    // The socket is gone before the end is reported. OnConnectionEnded then gives the same message
    // and clean-up as when the other side closes.
    m_pSocket.reset();
    m_bSessionOpen = 0;
    OnConnectionEnded();
}

void CTelnetDoc::OnConnectionEnded()
{
    // A host without a name is called by its address, and without either the message names nobody.
    CString strName = m_pHost ? m_pHost->GetName() : CString();
    if (strName.IsEmpty() && m_pHost)
        strName = m_pHost->GetAddress();
    if (strName.IsEmpty())
        OnStatusMessage("Connection ended.");
    else
        OnStatusMessage("Connection to " + strName + " ended.");
    EndSession();
}

// Why the session did not start or broke off stays in the status line: it
// is not replaced by the plain end of a session.
void CTelnetDoc::OnConnectionFailed(const char* pszReason)
{
    OnStatusMessage(pszReason);
    EndSession();
}

void CTelnetDoc::EndSession()
{
    // The flag and socket are cleared before the views are told, so a view that asks during the
    // update sees the session closed.
    m_bSessionOpen = 0;
    // The socket may be the one reporting: it allows being deleted here.
    m_pSocket.reset();
    SetTitleText("Not connected");
    UpdateAllViews(nullptr, kTelnetSessionEnded);
}

void CTelnetDoc::OnStatusMessage(const char* pszText)
{
    m_strStatus = pszText ? pszText : "";
    UpdateAllViews(nullptr, kTelnetStatus);
}

void CTelnetDoc::GetWindowSize(int& nColumns, int& nRows)
{
    nColumns = m_terminal.Columns();
    nRows = m_terminal.Rows();
}

// ---- the terminal ----

void CTelnetDoc::OnReceive(const char* pByte)
{
    LeaveScrollBack();
    m_terminal.ProcessByte(pByte);
}

// A received block is shown with the next frame, not at once: a host that
// sends without pause costs one repaint a frame, whatever it sends.
void CTelnetDoc::OnReceiveDone() { TellViewsOfChanges(); }

void CTelnetDoc::ProcessByte(const char* pByte)
{
    OnReceive(pByte);
    TellViewsOfChanges();
}

// The ranges are ignored: any change of cells, scrolling or history sets one flag, and one hint
// covers them all. Views are therefore not told which cells changed.
void CTelnetDoc::InvalidateCells(int, int, int) { m_bCellsChanged = TRUE; }
void CTelnetDoc::ScrollRows(int, int, int) { m_bCellsChanged = TRUE; }
void CTelnetDoc::ScrolledIntoHistory(int) { m_bCellsChanged = TRUE; }
void CTelnetDoc::CaretMoved() { m_bCursorMoved = TRUE; }

// The terminal may produce an answer with no session open, for example while locally typed bytes
// are processed; it is then dropped.
void CTelnetDoc::SendAnswer(const char* pData, int nLength)
{
    if (m_pSocket)
        m_pSocket->SendBytes(pData, nLength);
}

void CTelnetDoc::TellViewsOfChanges()
{
    if (!m_bCellsChanged && !m_bCursorMoved)
        return;
    // Changed cells outrank a moved cursor, so when both are set only the screen hint is sent. The
    // flags are cleared before the update, so a change made while the views are being told counts
    // as new.
    const LPARAM lHint = m_bCellsChanged ? kTelnetScreenChanged : kTelnetCursorMoved;
    m_bCellsChanged = m_bCursorMoved = FALSE;
    UpdateAllViews(nullptr, lHint);
}

void CTelnetDoc::ResetTerminal()
{
    // Scroll-back is simply forgotten, without putting the saved position back, because the reset
    // starts the terminal afresh.
    m_bScrollBack = FALSE;
    m_terminal.ResetTerminal(m_terminal.m_crDefaultFore, m_terminal.m_crDefaultBack);
    TellViewsOfChanges();
}

void CTelnetDoc::SetTerminalColours(COLORREF crFore, COLORREF crBack)
{
    m_terminal.m_crFore = m_terminal.m_crDefaultFore = crFore;
    m_terminal.m_crBack = m_terminal.m_crDefaultBack = crBack;
}

// SetTerminalColours must have run first, as the new colours are read from the terminal's
// defaults. Changing black on white to green on blue turns a normal cell green on blue, while an
// inverted one, white on black, becomes blue on green and so stays inverted.
void CTelnetDoc::RecolourTerminal(COLORREF crOldFore, COLORREF crOldBack)
{
    const COLORREF crFore = m_terminal.m_crDefaultFore, crBack = m_terminal.m_crDefaultBack;
    for (int i = 0; i < m_terminal.LineCount(); ++i) {
        CTelnetLine& line = m_terminal.Line(i);
        for (int c = 0; c < CTelnetLine::kCells; ++c) {
            const COLORREF fore = line.m_crFore[c], back = line.m_crBack[c];
            line.m_crFore[c] = fore == crOldBack ? crBack : crFore;
            line.m_crBack[c] = back == crOldFore ? crFore : crBack;
        }
    }
}

void CTelnetDoc::ResizeTerminal(int nRows, int nColumns)
{
    // The live position has to be back before resizing; otherwise the terminal would be resized
    // around the scrolled-back top row, and the later restore would bring back a position from the
    // old size.
    LeaveScrollBack();
    m_terminal.Resize(nRows, nColumns);
    TellViewsOfChanges();
    if (m_pSocket)
        m_pSocket->WindowSizeChanged();
}

void CTelnetDoc::ScrollBackTo(int nTop)
{
    // The live position is saved only on entry. Saving it on each further scroll would overwrite
    // it with a scrolled-back one.
    if (!m_bScrollBack) {
        m_bScrollBack = TRUE;
        m_nSavedTop = m_terminal.m_nTop;
        m_nSavedRow = m_terminal.m_nRow;
        m_nSavedColumn = m_terminal.m_nColumn;
        UpdateAllViews(nullptr, kTelnetScrollBackEntered);
        m_terminal.m_nRow = 0;
    }
    // The last top index still fills the screen: 100 lines and 24 rows give 76, unless kMaxTop is
    // lower. With fewer lines than rows the result is 0, which also keeps the bounds of clamp in
    // order.
    const int nLast = std::max(0, std::min(CTelnetTerminal::kMaxTop, m_terminal.LineCount() - m_terminal.Rows()));
    m_terminal.m_nTop = std::clamp(nTop, 0, nLast);
    UpdateAllViews(nullptr, kTelnetScrollBackMoved);
}

// OnReceive calls this for every byte; after the first one it returns at once.
void CTelnetDoc::LeaveScrollBack()
{
    if (!m_bScrollBack)
        return;
    m_bScrollBack = FALSE;
    m_terminal.m_nTop = m_nSavedTop;
    m_terminal.m_nRow = m_nSavedRow;
    m_terminal.m_nColumn = m_nSavedColumn;
    UpdateAllViews(nullptr, kTelnetScrollBackLeft);
}

// ---- AddTelnetHost ----

namespace {
// Frees the loaded records on every way out of AddTelnetHost, since the array itself does not.
struct HostList {
    CTelnetConnectionArray hosts;
    ~HostList()
    {
        for (int i = 0; i < hosts.GetSize(); ++i)
            delete hosts.GetAt(i);
    }
};
}

BOOL AddTelnetHost(const char* pszName, const char* pszAddress, const char* pszDescription, const char* pszPortText)
{
    int nPort = 23;
    if (pszPortText && *pszPortText && !ReadPortText(pszPortText, nPort))
        return FALSE;
    auto pHost = std::make_unique<CTelnetConnection>(pszName ? pszName : "", pszAddress ? pszAddress : "",
                                                     pszDescription ? pszDescription : "", 0, 0, 0, 0, 0,
                                                     CTelnetConnection::DefaultFont(), 0xFFFFFF, nPort);

    // While the Telnet window is open its document holds the list; a write to
    // the file now would be overwritten when the window saves on closing.
    if (g_pApp) {
        if (auto* pDoc = dynamic_cast<CTelnetDoc*>(g_pApp->GetToolDocument(CVelnaroApp::toolTelnet))) {
            // The document now owns the record, and its modified flag makes it save the list
            // later; TRUE here does not mean the file is written.
            pDoc->AddConnection(pHost.release());
            return TRUE;
        }
    }

    CString strBase = g_pApp ? g_pApp->GetBaseDirectory() : CString();
    if (strBase.IsEmpty())
        strBase = GetDataBaseDirectory();
    // The name is appended as it is, so the base directory must end with a separator.
    const CString strPath = strBase + "telnsrvr.dat";
    HostList list;
    // The user's hosts in a damaged file are not given up for the one being
    // added: the file is kept aside and nothing written.
    if (ReadArchiveFile(strPath, [&](CArchive& ar) { list.hosts.Serialize(ar); }) == DataFileRead::damaged)
        return FALSE;
    // The whole list is written again with the new host last. Any read result other than damaged
    // goes on with whatever was loaded.
    list.hosts.Add(pHost.release());
    if (WriteArchiveFile(strPath, [&](CArchive& ar) { list.hosts.Serialize(ar); }))
        return TRUE;
    TellNotSaved("Telnet hosts", strPath);
    return FALSE;
}
