#include "telnet/telnetview.h"

#include "telnet/telnetdlgs.h"
#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"

#include "core/appservices.h"
#include "core/contentfilter.h"
#include "core/url.h"
#include "core/ratedlgs.h"
#include "core/velnaroapp.h"
#include "platform/ui/caret.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/frame.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/windowdc.h"
#include "resources/commands.h"
#include "resources/templates.h"

#include <algorithm>
#include <cstring>
#include <new>

IMPLEMENT_DYNCREATE(CTelnetView, CView)

namespace {
constexpr int kRows = CTelnetTerminal::kRows;
constexpr int kColumns = CTelnetTerminal::kColumns;
constexpr int kCells = kRows * kColumns;

BOOL IsWordChar(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void MakeTerminalFont(CFont& font, int nWeight)
{
    LOGFONT lf;
    lf.lfHeight = 16;
    lf.lfWeight = nWeight;
    lf.lfPitchAndFamily = 49;  // fixed pitch, modern family
    std::strcpy(lf.lfFaceName, "Terminal");
    font.CreateFontIndirect(&lf);
}
}

BEGIN_MESSAGE_MAP(CTelnetView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONDOWN()
    ON_WM_VSCROLL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_COMMAND(ID_TELNET_CONNECT, OnConnect)
    ON_COMMAND(ID_TELNET_DISCONNECT, OnDisconnect)
    ON_COMMAND(ID_TELNET_PREFERENCES, OnPreferences)
    ON_COMMAND(ID_TELNET_COPY, OnCopy)
    ON_COMMAND(ID_TELNET_PASTE, OnPaste)
    ON_COMMAND(ID_TELNET_SELECTALL, OnSelectAll)
    ON_COMMAND(ID_OPEN_BROWSER, OnOpenBrowser)
    ON_COMMAND(ID_RATE_SITE, OnRateHost)
    ON_COMMAND(ID_COMPOSE_MAIL, OnComposeMail)
    ON_COMMAND(ID_SEARCH_INTERNET, OnSearch)
    ON_COMMAND(ID_SEARCH_DICTIONARY, OnDictionary)
    ON_COMMAND(ID_SEARCH_ENCYCLOPEDIA, OnEncyclopedia)
    ON_UPDATE_COMMAND_UI(ID_TELNET_CONNECT, OnUpdateNoSession)
    ON_UPDATE_COMMAND_UI(ID_TELNET_DISCONNECT, OnUpdateSession)
    ON_UPDATE_COMMAND_UI(ID_TELNET_PREFERENCES, OnUpdateSession)
    ON_UPDATE_COMMAND_UI(ID_TELNET_SELECTALL, OnUpdateSession)
    ON_UPDATE_COMMAND_UI(ID_TELNET_COPY, OnUpdateCopy)
    ON_UPDATE_COMMAND_UI(ID_TELNET_PASTE, OnUpdatePaste)
END_MESSAGE_MAP()

CTelnetView::CTelnetView() : m_terminal(this)
{
    // The window owns the view; the live-object queue only steps it.
    MarkOwnedByWindow();
}

CTelnetView::~CTelnetView() = default;

CTelnetDoc* CTelnetView::GetDocument() const { return dynamic_cast<CTelnetDoc*>(CView::GetDocument()); }

int CTelnetView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    MakeTerminalFont(m_fontNormal, FW_NORMAL);
    MakeTerminalFont(m_fontBold, FW_BOLD);
    MeasureCell();
    SetScrollRange(m_hWnd, SB_VERT, 0, CTelnetTerminal::kBufferLines, FALSE);
    return 0;
}

void CTelnetView::OnDestroy()
{
    DestroyTerminalCaret();
    m_pSocket.reset();
    CView::OnDestroy();
}

void CTelnetView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    SetTitleText("Not connected");
    if (auto* pFrame = dynamic_cast<CTelnetFrame*>(GetParentFrame())) {
        pFrame->m_pView = this;
        pFrame->FillHostBox(nullptr);
    }
    ResetTerminal();
}

void CTelnetView::MeasureCell()
{
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(&m_fontNormal);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(pOld);
    m_sizeCell = CSize(std::max<LONG>(1, tm.tmAveCharWidth), std::max<LONG>(1, tm.tmHeight));
}

void CTelnetView::ResetTerminal()
{
    m_bScrollBack = FALSE;
    ClearMarks();
    m_terminal.ResetTerminal(m_terminal.m_crDefaultFore, m_terminal.m_crDefaultBack);
    MeasureCell();
    if (m_hWnd) {
        SetScrollPos(m_hWnd, SB_VERT, 0);
        Invalidate();
    }
}

void CTelnetView::ApplyHostFont(CTelnetConnection* pHost)
{
    if (!pHost)
        return;
    const CFontInfo& fi = pHost->m_font;
    LOGFONT lf;
    int nLogPixels = 96;
    if (m_hWnd) {
        CClientDC dc(this);
        nLogPixels = dc.GetDeviceCaps(LOGPIXELSY);
    }
    lf.lfHeight = -(nLogPixels * fi.m_nSize / 72);
    lf.lfWeight = fi.m_nWeight;
    lf.lfItalic = fi.m_bItalic;
    lf.lfUnderline = fi.m_bUnderline;
    lf.lfStrikeOut = fi.m_bStrikeOut;
    lf.lfCharSet = fi.m_nCharSet;
    lf.lfPitchAndFamily = fi.m_nPitchAndFamily;
    std::strncpy(lf.lfFaceName, fi.m_strFaceName.c_str(), sizeof lf.lfFaceName - 1);
    m_fontNormal.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fontBold.CreateFontIndirect(&lf);
    m_terminal.m_crFore = m_terminal.m_crDefaultFore = fi.m_crColor;
    m_terminal.m_crBack = m_terminal.m_crDefaultBack = pHost->GetBackground();
}

void CTelnetView::ApplyPreferences(CTelnetConnection* pHost)
{
    const COLORREF crOldFore = m_terminal.m_crDefaultFore;
    const COLORREF crOldBack = m_terminal.m_crDefaultBack;
    ApplyHostFont(pHost);
    MeasureCell();
    const COLORREF crFore = m_terminal.m_crDefaultFore, crBack = m_terminal.m_crDefaultBack;
    for (int i = 0; i < m_terminal.LineCount(); ++i) {
        auto& line = const_cast<CTelnetLine&>(m_terminal.Line(i));
        for (int c = 0; c < CTelnetLine::kCells; ++c) {
            const COLORREF fore = line.m_crFore[c], back = line.m_crBack[c];
            line.m_crFore[c] = fore == crOldBack ? crBack : crFore;
            line.m_crBack[c] = back == crOldFore ? crFore : crBack;
        }
    }
    Invalidate();
    if (m_bCaretShown) {
        DestroyTerminalCaret();
        CreateTerminalCaret();
    }
}

// ---- sessions ----

void CTelnetView::OpenConnection(CTelnetConnection* pHost)
{
    if (!pHost)
        return;
    // Every session, whatever started it, passes the content filter.
    CString strAddress;
    strAddress.Format("telnet://%s:%d", pHost->GetAddress().c_str(), pHost->GetPort());
    if (GetContentFilter().IsURLCensored(URL(strAddress, GetEmptyURL()), 0) == 1) {
        AfxMessageBox(FormatDocumentRefusal(strAddress));
        return;
    }
    SetTitleText(pHost->GetName());
    m_pSocket.reset();
    m_pSocket = std::make_unique<TAsyncTelnetSocket>(this, this);
    m_pHost = pHost;
    ApplyHostFont(pHost);
    ResetTerminal();
    m_bLocalEcho = 1;
    m_bSessionOpen = 1;
    m_pSocket->Connect(pHost->GetAddress(), "VT100", pHost->GetPort());
    if (!m_pSocket)
        return;  // a failure at once has ended the session
    if (::GetFocus() == m_hWnd)
        CreateTerminalCaret();
    RefillHostBox(pHost);
}

void CTelnetView::OnConnectionEnded()
{
    CString strText;
    CString strName = m_pHost ? m_pHost->GetName() : CString();
    if (strName.IsEmpty() && m_pHost)
        strName = m_pHost->GetAddress();
    if (strName.IsEmpty())
        strText = "Connection ended.";
    else
        strText.Format("Connection to %s ended.", strName.c_str());
    SetStatus(strText);
    EndSession();
}

void CTelnetView::EndSession()
{
    DestroyTerminalCaret();
    m_bSessionOpen = 0;
    // The socket may be the one reporting: it allows being deleted here.
    m_pSocket.reset();
    SetTitleText("Not connected");
}

void CTelnetView::OnConnect()
{
    CTelnetDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    CTelnetHostsDialog dlg(pDoc, this);
    dlg.DoModal();
    if (dlg.m_bConnect && dlg.m_pChosen) {
        OpenConnection(dlg.m_pChosen);
    }
    if (pDoc->GetConnectionCount() == 0)
        RefillHostBox(nullptr);
}

void CTelnetView::OnDisconnect()
{
    if (!m_bSessionOpen)
        return;
    m_pSocket.reset();
    m_bSessionOpen = 0;
    OnConnectionEnded();
}

void CTelnetView::OnPreferences()
{
    if (!m_pHost) {
        OnConnect();
        return;
    }
    CTelnetConnectionDialog dlg(FALSE, this);
    dlg.m_strAddress = m_pHost->GetAddress();
    dlg.m_strDescription = m_pHost->GetDescription();
    dlg.m_strName = m_pHost->GetName();
    dlg.m_strPort.Format("%d", m_pHost->GetPort());
    dlg.m_font = m_pHost->m_font;
    dlg.m_crBackground = m_pHost->GetBackground();
    if (dlg.DoModal() != IDOK)
        return;
    try {
        m_pHost->Set(dlg.m_strName, dlg.m_strAddress, dlg.m_strDescription, 0, 0, 0, 0, 0, dlg.m_font,
                     dlg.m_crBackground, std::atoi(dlg.m_strPort.c_str()));
    } catch (const std::bad_alloc&) {
        ::MessageBox(m_hWnd, "Out of memory modifying connection.", "Telnet", MB_OK);
        return;
    }
    if (CTelnetDoc* pDoc = GetDocument())
        pDoc->SetModifiedFlag(TRUE);
    ApplyPreferences(m_pHost);
}

void CTelnetView::SetStatus(const CString& strText)
{
    if (CFrameWnd* pFrame = m_hWnd ? GetParentFrame() : nullptr)
        pFrame->SetMessageText(strText);
}

void CTelnetView::OnStatusMessage(const char* pszText) { SetStatus(pszText ? pszText : ""); }

void CTelnetView::SetTitleText(const CString& strText)
{
    if (CTelnetDoc* pDoc = GetDocument())
        pDoc->SetTitleText(strText);
}

void CTelnetView::RefillHostBox(CTelnetConnection* pHost)
{
    if (auto* pFrame = m_hWnd ? dynamic_cast<CTelnetFrame*>(GetParentFrame()) : nullptr)
        pFrame->FillHostBox(pHost);
}

// ---- received bytes and the model's requests ----

void CTelnetView::LeaveScrollBack()
{
    if (!m_bScrollBack)
        return;
    m_bScrollBack = FALSE;
    m_terminal.m_nTop = m_nSavedTop;
    m_terminal.m_nRow = m_nSavedRow;
    m_terminal.m_nColumn = m_nSavedColumn;
    if (m_hWnd) {
        SetScrollPos(m_hWnd, SB_VERT, m_terminal.m_nTop);
        Invalidate();
    }
    if (m_bCaretShown) {
        PlaceCaret();
        ::ShowCaret(m_hWnd);
    }
}

void CTelnetView::ProcessByte(const char* pByte)
{
    LeaveScrollBack();
    m_terminal.ProcessByte(pByte);
}

void CTelnetView::OnReceive(const char* pByte) { ProcessByte(pByte); }

void CTelnetView::OnReceiveDone()
{
    if (m_hWnd)
        UpdateWindow();
}

void CTelnetView::InvalidateCells(int nRow, int nFirst, int nLast)
{
    if (!m_hWnd)
        return;
    CRect rc(nFirst * m_sizeCell.cx, nRow * m_sizeCell.cy, (nLast + 1) * m_sizeCell.cx, (nRow + 1) * m_sizeCell.cy);
    InvalidateRect(&rc, FALSE);
}

void CTelnetView::ScrollRows(int nTop, int nBottom, int)
{
    if (!m_hWnd)
        return;
    CRect rc(0, nTop * m_sizeCell.cy, kColumns * m_sizeCell.cx, (nBottom + 1) * m_sizeCell.cy);
    InvalidateRect(&rc, FALSE);
}

void CTelnetView::ScrolledIntoHistory(int nTop)
{
    if (m_hWnd) {
        SetScrollPos(m_hWnd, SB_VERT, nTop);
        Invalidate(FALSE);
    }
}

void CTelnetView::UpdateNow()
{
    if (m_hWnd)
        UpdateWindow();
}

void CTelnetView::CaretMoved()
{
    if (m_bCaretShown)
        PlaceCaret();
}

void CTelnetView::SendAnswer(const char* pData, int nLength)
{
    if (m_pSocket)
        m_pSocket->SendBytes(pData, nLength);
}

// ---- caret ----

void CTelnetView::CreateTerminalCaret()
{
    if (!m_hWnd)
        return;
    ::CreateCaret(m_hWnd, nullptr, m_sizeCell.cx, m_sizeCell.cy);
    m_bCaretShown = 1;
    PlaceCaret();
    ::ShowCaret(m_hWnd);
}

void CTelnetView::DestroyTerminalCaret()
{
    if (!m_bCaretShown)
        return;
    ::HideCaret(m_hWnd);
    ::DestroyCaret();
    m_bCaretShown = 0;
}

void CTelnetView::PlaceCaret()
{
    ::SetCaretPos(m_terminal.m_nColumn * m_sizeCell.cx, m_terminal.m_nRow * m_sizeCell.cy);
}

void CTelnetView::OnSetFocus(CWnd* pOldWnd)
{
    CView::OnSetFocus(pOldWnd);
    if (m_bSessionOpen && !m_bCaretShown)
        CreateTerminalCaret();
}

void CTelnetView::OnKillFocus(CWnd*)
{
    if (m_bSessionOpen) {
        DestroyTerminalCaret();
        ClearMarks();
    }
}

// ---- painting ----

BOOL CTelnetView::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, m_terminal.m_crBack);
    return TRUE;
}

void CTelnetView::OnDraw(CDC* pDC)
{
    // Runs of cells with the same colours and weight go out together.
    const int cx = m_sizeCell.cx, cy = m_sizeCell.cy;
    pDC->SetBkMode(TRANSPARENT);
    CFont* pOld = pDC->SelectObject(&m_fontNormal);
    for (int row = 0; row < kRows; ++row) {
        const int nIndex = m_terminal.m_nTop + row;
        if (nIndex >= m_terminal.LineCount())
            break;
        const CTelnetLine& line = m_terminal.Line(nIndex);
        int col = 0;
        while (col < kColumns) {
            const int start = col;
            const COLORREF fore = line.m_crFore[col], back = line.m_crBack[col];
            const DWORD attr = line.m_dwAttr[col];
            while (col < kColumns && line.m_crFore[col] == fore && line.m_crBack[col] == back &&
                   line.m_dwAttr[col] == attr)
                ++col;
            pDC->FillSolidRect(start * cx, row * cy, (col - start) * cx, cy, back);
            pDC->SelectObject(attr & 1 ? &m_fontBold : &m_fontNormal);
            pDC->SetTextColor(fore);
            for (int c = start; c < col; ++c) {
                const char ch = line.m_chars[c];
                if (ch != ' ' && ch != 0)
                    pDC->TextOut(c * cx, row * cy, &ch, 1);
            }
        }
    }
    pDC->SelectObject(pOld);
}

// ---- keys ----

void CTelnetView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    m_bSwallowChar = FALSE;
    if (!m_pSocket) {
        CView::Default();
        return;
    }
    if (::GetKeyState(VK_CONTROL) < 0) {
        if (nChar == '2' || (nChar >= 'A' && nChar <= 'Z')) {
            m_pSocket->SendByte(nChar == '2' ? 0 : int(nChar - 'A' + 1));
            m_bSwallowChar = TRUE;
            return;
        }
    }
    const char* pszSend = nullptr;
    switch (nChar) {
    case VK_END: pszSend = "\033[[K"; break;
    case VK_HOME: pszSend = "\033[[H"; break;
    case VK_LEFT: pszSend = "\033[D"; break;
    case VK_UP: pszSend = "\033[A"; break;
    case VK_RIGHT: pszSend = "\033[C"; break;
    case VK_DOWN: pszSend = "\033[B"; break;
    case VK_INSERT: pszSend = "\033[[L"; break;
    case VK_DELETE: pszSend = "\177"; break;
    default: break;
    }
    if (pszSend) {
        m_pSocket->SendBytes(pszSend, int(std::strlen(pszSend)));
        return;
    }
    (void)nRepCnt, (void)nFlags;
    CView::Default();
}

void CTelnetView::OnChar(UINT nChar, UINT, UINT)
{
    if (m_bSwallowChar) {
        m_bSwallowChar = FALSE;
        return;
    }
    const char ch = char(nChar);
    if (m_bLocalEcho)
        ProcessByte(&ch);
    if (!m_pSocket)
        return;
    if (nChar == 8)
        m_pSocket->SendByte(127);
    else if (nChar == 13)
        m_pSocket->SendBytes("\r\n", 2);
    else
        m_pSocket->SendByte(int(BYTE(nChar)));
}

// ---- selection ----

BOOL CTelnetView::CellAt(CPoint point, int& nRow, int& nColumn, BOOL bClamp) const
{
    int col = point.x / m_sizeCell.cx, row = point.y / m_sizeCell.cy;
    if (point.x < 0 || point.y < 0) {
        if (!bClamp)
            return FALSE;
        col = std::max(col, 0);
        row = std::max(row, 0);
    }
    if (col >= kColumns || row >= kRows) {
        if (!bClamp)
            return FALSE;
        col = std::min(col, kColumns - 1);
        row = std::min(row, kRows - 1);
    }
    nRow = row;
    nColumn = col;
    return TRUE;
}

void CTelnetView::InvalidateCell(int nIndex)
{
    InvalidateCells(nIndex / kColumns, nIndex % kColumns, nIndex % kColumns);
}

void CTelnetView::ClearMarks()
{
    for (int i = 0; i < kCells; ++i) {
        if (m_marks[i]) {
            m_marks[i] = 0;
            InvalidateCell(i);
        }
    }
    m_bSelection = 0;
}

// Marks the cells holding a character from one index up to the other (the
// later excluded) and unmarks every other cell.
void CTelnetView::MarkRange(int nFrom, int nTo)
{
    const int lo = std::min(nFrom, nTo), hi = std::max(nFrom, nTo);
    for (int i = 0; i < kCells; ++i) {
        const char ch = m_terminal.ScreenLine(i / kColumns).m_chars[i % kColumns];
        const char mark = (i >= lo && i < hi) ? ch : 0;
        if (mark != m_marks[i]) {
            m_marks[i] = mark;
            InvalidateCell(i);
        }
    }
}

void CTelnetView::OnLButtonDown(UINT, CPoint point)
{
    int row, col;
    if (!CellAt(point, row, col, FALSE))
        return;
    ClearMarks();
    m_bSelection = 0;
    m_bDragging = 1;
    m_nSelStart = row * kColumns + col;
    m_nSelEnd = m_nSelStart;
    SetCapture();
}

void CTelnetView::OnMouseMove(UINT, CPoint point)
{
    if (!m_bDragging)
        return;
    int row, col;
    CellAt(point, row, col, TRUE);
    MarkRange(m_nSelStart, row * kColumns + col);
}

void CTelnetView::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bDragging)
        return;
    m_bDragging = 0;
    ReleaseCapture();
    if (m_bSelection)
        return;
    int row, col;
    CellAt(point, row, col, TRUE);
    m_nSelEnd = row * kColumns + col;
    MarkRange(m_nSelStart, m_nSelEnd);
    m_bSelection = m_nSelEnd != m_nSelStart;
}

void CTelnetView::SelectWordAt(int nRow, int nColumn)
{
    ClearMarks();
    const CTelnetLine& line = m_terminal.ScreenLine(nRow);
    int first = nColumn, last = nColumn;
    while (last < kColumns && IsWordChar(line.m_chars[last]))
        ++last;
    while (first > 0 && IsWordChar(line.m_chars[first - 1]))
        --first;
    m_nSelStart = nRow * kColumns + first;
    m_nSelEnd = nRow * kColumns + last;
    MarkRange(m_nSelStart, m_nSelEnd);
    m_bSelection = m_nSelEnd != m_nSelStart;
}

void CTelnetView::OnLButtonDblClk(UINT, CPoint point)
{
    int row, col;
    if (CellAt(point, row, col, FALSE))
        SelectWordAt(row, col);
}

void CTelnetView::OnSelectAll()
{
    for (int i = 0; i < kCells; ++i) {
        const char ch = m_terminal.ScreenLine(i / kColumns).m_chars[i % kColumns];
        m_marks[i] = ch ? ch : ' ';
    }
    m_nSelStart = 0;
    m_nSelEnd = kCells;
    m_bSelection = 1;
    if (m_hWnd)
        Invalidate(FALSE);
}

CString CTelnetView::GetSelectedText() const
{
    std::string text;
    const int lo = std::min(m_nSelStart, m_nSelEnd), hi = std::max(m_nSelStart, m_nSelEnd);
    for (int i = lo; i < hi && i < kCells; ++i) {
        if (i % kColumns == 0 && m_marks[i])
            text += "\r\n";
        if (!m_marks[i]) {
            // The rest of this row is not part of the text.
            text += "\r\n";
            i = (i / kColumns + 1) * kColumns - 1;
            continue;
        }
        text += m_marks[i];
    }
    text += "\r\n";
    return CString(text.data(), int(text.size()));
}

void CTelnetView::OnCopy()
{
    if (!m_bSelection)
        return;
    SetClipboardText(GetSelectedText());
    ClearMarks();
}

void CTelnetView::OnPaste()
{
    if (!m_pSocket)
        return;
    CString strText;
    if (!GetClipboardText(strText))
        return;
    m_pasteBlock.assign(strText.c_str(), size_t(strText.GetLength()));
    m_pSocket->SendBytes(m_pasteBlock.data(), int(m_pasteBlock.size()));
}

void CTelnetView::OnRButtonDown(UINT, CPoint point)
{
    m_ptLastRightClick = point;
    CMenu menu;
    if (!menu.LoadMenu(IDR_TELNET_POPUP))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return;
    CPoint pt = point;
    ClientToScreen(&pt);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

// The text the pop-up's commands act on: the selection, or else the word
// where the menu was opened, selected as by a double-click there.
CString CTelnetView::PopupText()
{
    if (!m_bSelection) {
        int row, col;
        if (CellAt(m_ptLastRightClick, row, col, FALSE))
            SelectWordAt(row, col);
    }
    CString strText = GetSelectedText();
    strText.TrimRight();
    strText.TrimLeft();
    return strText;
}

void CTelnetView::OnOpenBrowser()
{
    CString strText = PopupText();
    if (!strText.IsEmpty() && g_pApp)
        g_pApp->OpenURL(strText);
}

void CTelnetView::OnSearch()
{
    CString strText = PopupText();
    if (BrowserServices().DoInternetSearch(this, 0, strText) == 1 && g_pApp)
        g_pApp->OpenURL(g_pApp->GetStandardUrl(5) + strText);
}

void CTelnetView::OnDictionary() { BrowserServices().DoReferenceSearch(this, 0, PopupText()); }
void CTelnetView::OnEncyclopedia() { BrowserServices().DoReferenceSearch(this, 1, PopupText()); }

// Mail is the main frame's command until the mail window takes it.
void CTelnetView::PassToMainFrame(UINT nID)
{
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain != GetParentFrame())
        pMain->PostMessage(WM_COMMAND, nID, 0);
}

void CTelnetView::OnRateHost()
{
    if (!m_bSessionOpen || !m_pHost)
        return;
    CString strAddress;
    strAddress.Format("telnet://%s:%d", m_pHost->GetAddress().c_str(), m_pHost->GetPort());
    RateURL(this, strAddress);
}

void CTelnetView::OnComposeMail() { PassToMainFrame(ID_COMPOSE_MAIL); }

// ---- scroll-back ----

void CTelnetView::ScrollBackTo(int nTop)
{
    if (!m_bScrollBack) {
        m_bScrollBack = TRUE;
        m_nSavedTop = m_terminal.m_nTop;
        m_nSavedRow = m_terminal.m_nRow;
        m_nSavedColumn = m_terminal.m_nColumn;
        if (m_bCaretShown)
            ::HideCaret(m_hWnd);
        m_terminal.m_nRow = 0;
    }
    const int nLast = std::max(0, std::min(CTelnetTerminal::kMaxTop, m_terminal.LineCount() - kRows));
    m_terminal.m_nTop = std::clamp(nTop, 0, nLast);
    if (m_hWnd) {
        SetScrollPos(m_hWnd, SB_VERT, m_terminal.m_nTop);
        Invalidate(FALSE);
    }
}

void CTelnetView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    const int nTop = m_terminal.m_nTop;
    switch (nSBCode) {
    case SB_LINEUP: ScrollBackTo(nTop - 1); break;
    case SB_LINEDOWN: ScrollBackTo(nTop + 1); break;
    case SB_PAGEUP: ScrollBackTo(nTop - kRows); break;
    case SB_PAGEDOWN: ScrollBackTo(nTop + kRows); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollBackTo(int(nPos)); break;
    default: break;
    }
}

// ---- command enabling ----

void CTelnetView::OnUpdateNoSession(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bSessionOpen); }
void CTelnetView::OnUpdateSession(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bSessionOpen); }
void CTelnetView::OnUpdateCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bSelection); }
void CTelnetView::OnUpdatePaste(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bSessionOpen && IsClipboardTextAvailable()); }
