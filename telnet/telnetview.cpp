#include "telnet/telnetview.h"

#include "telnet/telnetdlgs.h"
#include "telnet/telnetdoc.h"

#include "core/alerts.h"
#include "core/appservices.h"
#include "core/contentfilter.h"
#include "common/url.h"
#include "core/ratedlgs.h"
#include "core/velnaroapp.h"
#include "platform/base/codepage.h"
#include "platform/ui/caret.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/frame.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/screen.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/windowdc.h"
#include "resources/commands.h"
#include "resources/messages.h"
#include "resources/templates.h"

#include <algorithm>
#include <cstring>
#include <new>

IMPLEMENT_DYNCREATE(CTelnetView, CView)

namespace {
constexpr UINT kFrameMs = 16;  // about one displayed frame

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

// What a line-drawing cell gives as text: the nearest character of the
// code page.
char LineDrawingText(char ch)
{
    switch (ch) {
    case 'j':
    case 'k':
    case 'l':
    case 'm':
    case 'n':
    case 't':
    case 'u':
    case 'v':
    case 'w': return '+';
    case 'q':
    case 'o':
    case 'p':
    case 'r':
    case 's': return '-';
    case 'x': return '|';
    case '`': return '*';
    case 'a': return '#';
    case 'f': return char(0xB0);  // degree
    case 'g': return char(0xB1);  // plus-minus
    case 'y': return '<';
    case 'z': return '>';
    case '{': return 'p';
    case '|': return '#';
    case '}': return char(0xA3);  // pound
    case '~': return char(0xB7);  // middle dot
    default: return ' ';
    }
}

char CellText(const CTelnetLine& line, int nColumn)
{
    const char ch = line.m_chars[nColumn];
    if (line.m_dwAttr[nColumn] & CTelnetLine::kLineDrawing)
        return LineDrawingText(ch);
    return ch ? ch : ' ';
}

COLORREF Blend(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// One figure of the line-drawing set in its cell: lines through the cell's
// middle, so that neighbouring cells join.
void DrawLineDrawing(CDC* pDC, int x, int y, int cx, int cy, char ch, COLORREF crFore, COLORREF crBack)
{
    const int t = std::max(1, cy / 16);  // line thickness
    const int mx = x + (cx - t) / 2, my = y + (cy - t) / 2;
    auto horizontal = [&](int x0, int x1, int yy) { pDC->FillSolidRect(x0, yy, x1 - x0, t, crFore); };
    auto vertical = [&](int y0, int y1) { pDC->FillSolidRect(mx, y0, t, y1 - y0, crFore); };
    const int right = x + cx, bottom = y + cy;
    switch (ch) {
    case 'j': horizontal(x, mx + t, my), vertical(y, my + t); break;
    case 'k': horizontal(x, mx + t, my), vertical(my, bottom); break;
    case 'l': horizontal(mx, right, my), vertical(my, bottom); break;
    case 'm': horizontal(mx, right, my), vertical(y, my + t); break;
    case 'n': horizontal(x, right, my), vertical(y, bottom); break;
    case 'q': horizontal(x, right, my); break;
    case 'x': vertical(y, bottom); break;
    case 't': vertical(y, bottom), horizontal(mx, right, my); break;
    case 'u': vertical(y, bottom), horizontal(x, mx + t, my); break;
    case 'v': horizontal(x, right, my), vertical(y, my + t); break;
    case 'w': horizontal(x, right, my), vertical(my, bottom); break;
    case 'o': horizontal(x, right, y + cy / 10); break;
    case 'p': horizontal(x, right, y + cy * 3 / 10); break;
    case 'r': horizontal(x, right, y + cy * 7 / 10); break;
    case 's': horizontal(x, right, y + cy * 9 / 10 - t + 1); break;
    case '`': {
        // A diamond, row by row.
        const int half = std::max(1, std::min(cx, cy) / 2 - 1);
        for (int d = -half; d <= half; ++d) {
            const int w = 2 * (half - std::abs(d)) + 1;
            pDC->FillSolidRect(x + cx / 2 - w / 2, y + cy / 2 + d, w, 1, crFore);
        }
        break;
    }
    case 'a': pDC->FillSolidRect(x, y, cx, cy, Blend(crFore, crBack)); break;
    default: {
        // The rest are characters: the code page's where it has them.
        char text = LineDrawingText(ch);
        if (text == ' ')
            break;
        int dx = cx;
        pDC->SetTextColor(crFore);
        pDC->ExtTextOut(x, y, 0, nullptr, &text, 1, &dx);
        if (ch == 'y' || ch == 'z')  // less or greater than or equal
            horizontal(x + 1, right - 1, bottom - 2 * t);
        break;
    }
    }
}
}  // namespace

BEGIN_MESSAGE_MAP(CTelnetView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_TIMER()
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
    SetScrollRange(m_hWnd, SB_VERT, 0, m_terminal.LineCount(), FALSE);
    return 0;
}

void CTelnetView::OnDestroy()
{
    KillTimer(kTelnetFrameTimer);
    DestroyTerminalCaret();
    m_pSocket.reset();
    CView::OnDestroy();
}

void CTelnetView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    SetTitleText("Not connected");
    if (auto* pFrame = dynamic_cast<ITelnetViewFrame*>(GetParentFrame())) {
        pFrame->SetTerminalView(this);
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

void CTelnetView::FitTerminalToWindow()
{
    if (!m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    // The scroll bar stands at the right edge, over the client area.
    const int cx = rc.Width() - GetSystemMetrics(SM_CXVSCROLL);
    if (cx <= 0 || rc.Height() <= 0)
        return;  // not laid out yet: the terminal keeps its size
    const int nColumns = std::max(1, cx / m_sizeCell.cx), nRows = std::max(1, int(rc.Height() / m_sizeCell.cy));
    if (nColumns == m_terminal.Columns() && nRows == m_terminal.Rows())
        return;
    LeaveScrollBack();
    ClearMarks();
    m_terminal.Resize(nRows, nColumns);
    SetScrollRange(m_hWnd, SB_VERT, 0, m_terminal.LineCount(), FALSE);
    SetScrollPos(m_hWnd, SB_VERT, m_terminal.m_nTop);
    RepaintAll();
    if (m_pSocket)
        m_pSocket->WindowSizeChanged();
}

void CTelnetView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    FitTerminalToWindow();
}

void CTelnetView::GetWindowSize(int& nColumns, int& nRows)
{
    nColumns = m_terminal.Columns();
    nRows = m_terminal.Rows();
}

void CTelnetView::KeepTerminalSize()
{
    const CSize sizeOld = m_sizeCell;
    MeasureCell();
    CFrameWnd* pParent = m_hWnd ? GetParentFrame() : nullptr;
    auto* pFrame = dynamic_cast<ITelnetViewFrame*>(pParent);
    if ((m_sizeCell.cx != sizeOld.cx || m_sizeCell.cy != sizeOld.cy) && pFrame && !pParent->IsZoomed())
        pFrame->SizeToTerminal(m_terminal.Columns(), m_terminal.Rows());
}

void CTelnetView::ResetTerminal()
{
    m_bScrollBack = FALSE;
    ClearMarks();
    m_terminal.ResetTerminal(m_terminal.m_crDefaultFore, m_terminal.m_crDefaultBack);
    KeepTerminalSize();
    FitTerminalToWindow();
    if (m_hWnd) {
        SetScrollRange(m_hWnd, SB_VERT, 0, m_terminal.LineCount(), FALSE);
        SetScrollPos(m_hWnd, SB_VERT, 0);
    }
    RepaintAll();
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
    KeepTerminalSize();
    const COLORREF crFore = m_terminal.m_crDefaultFore, crBack = m_terminal.m_crDefaultBack;
    for (int i = 0; i < m_terminal.LineCount(); ++i) {
        CTelnetLine& line = m_terminal.Line(i);
        for (int c = 0; c < CTelnetLine::kCells; ++c) {
            const COLORREF fore = line.m_crFore[c], back = line.m_crBack[c];
            line.m_crFore[c] = fore == crOldBack ? crBack : crFore;
            line.m_crBack[c] = back == crOldFore ? crFore : crBack;
        }
    }
    RepaintAll();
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
    if (ContentFilter().IsURLCensored(URL(strAddress, GetEmptyURL()), 0) == 1) {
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
        VelnaroMessageBox(m_hWnd, "Out of memory modifying connection.", "Telnet", MB_OK);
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
    if (auto* pFrame = m_hWnd ? dynamic_cast<ITelnetViewFrame*>(GetParentFrame()) : nullptr)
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
    if (m_hWnd)
        SetScrollPos(m_hWnd, SB_VERT, m_terminal.m_nTop);
    ScheduleFrame();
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

// A received block is shown with the next frame, not at once: a host that
// sends without pause costs one repaint a frame, whatever it sends.
void CTelnetView::OnReceiveDone() { ScheduleFrame(); }

void CTelnetView::InvalidateCells(int, int, int) { ScheduleFrame(); }

void CTelnetView::ScrollRows(int, int, int) { ScheduleFrame(); }

// The scroll bar follows at the next frame, with the picture.
void CTelnetView::ScrolledIntoHistory(int) { ScheduleFrame(); }

// The caret follows with the next frame too: placing it at once would
// repaint its old and new cell and restart its blink for every character.
void CTelnetView::CaretMoved()
{
    if (m_bCaretShown)
        ScheduleFrame();
}

void CTelnetView::SendAnswer(const char* pData, int nLength)
{
    if (m_pSocket)
        m_pSocket->SendBytes(pData, nLength);
}

void CTelnetView::ScheduleFrame()
{
    if (m_bFrameDue || !m_hWnd)
        return;
    m_bFrameDue = TRUE;
    SetTimer(kTelnetFrameTimer, kFrameMs);
}

void CTelnetView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTelnetFrameTimer)
        ShowFrame();
}

void CTelnetView::ShowFrame()
{
    KillTimer(kTelnetFrameTimer);
    m_bFrameDue = FALSE;
    if (m_hWnd && GetScrollPos(m_hWnd, SB_VERT) != m_terminal.m_nTop)
        SetScrollPos(m_hWnd, SB_VERT, m_terminal.m_nTop);
    if (m_bCaretShown)
        PlaceCaret();
    const int nRows = m_terminal.Rows(), nColumns = m_terminal.Columns();
    if (m_shown.size() != size_t(nRows * nColumns)) {
        RepaintAll();
        return;
    }
    // Each row's changed cells, from the first to the last, are repainted.
    for (int row = 0; row < nRows; ++row) {
        const CTelnetLine& line = m_terminal.ScreenLine(row);
        int nFirst = -1, nLast = -1;
        for (int col = 0; col < nColumns; ++col) {
            const size_t i = size_t(row * nColumns + col);
            const ShownCell cell{line.m_chars[col], m_marks[i] != 0, line.m_dwAttr[col], line.m_crFore[col],
                                 line.m_crBack[col]};
            if (cell == m_shown[i])
                continue;
            m_shown[i] = cell;
            if (nFirst < 0)
                nFirst = col;
            nLast = col;
        }
        if (nFirst >= 0) {
            CRect rc(nFirst * m_sizeCell.cx, row * m_sizeCell.cy, (nLast + 1) * m_sizeCell.cx,
                     (row + 1) * m_sizeCell.cy);
            InvalidateRect(&rc, FALSE);
        }
    }
}

// Everything again: a new size, font or colours. The shown cells are taken
// as unknown, so the frames after compare with what this paints.
void CTelnetView::RepaintAll()
{
    const size_t nCells = size_t(m_terminal.Rows() * m_terminal.Columns());
    m_marks.resize(nCells, 0);
    m_shown.assign(nCells, ShownCell{0, false, DWORD(-1), 0, 0});
    if (!m_hWnd)
        return;
    for (int row = 0; row < m_terminal.Rows(); ++row) {
        const CTelnetLine& line = m_terminal.ScreenLine(row);
        for (int col = 0; col < m_terminal.Columns(); ++col) {
            const size_t i = size_t(row * m_terminal.Columns() + col);
            m_shown[i] = {line.m_chars[col], m_marks[i] != 0, line.m_dwAttr[col], line.m_crFore[col],
                          line.m_crBack[col]};
        }
    }
    Invalidate(FALSE);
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
    // Past the last column the cursor stands on it until the next character.
    const int nColumn = std::min(m_terminal.m_nColumn, m_terminal.Columns() - 1);
    ::SetCaretPos(nColumn * m_sizeCell.cx, m_terminal.m_nRow * m_sizeCell.cy);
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
    // Only the rows and columns being painted; runs of cells that look
    // alike go out together.
    const int cx = m_sizeCell.cx, cy = m_sizeCell.cy;
    const int nRows = m_terminal.Rows(), nColumns = m_terminal.Columns();
    CRect clip;
    if (pDC->GetClipBox(&clip) == 1)
        return;
    const int nFirstRow = std::max(0, int(clip.top / cy)), nLastRow = std::min(nRows - 1, int((clip.bottom - 1) / cy));
    const int nFirstCol = std::max(0, int(clip.left / cx));
    const int nLastCol = std::min(nColumns - 1, int((clip.right - 1) / cx));
    pDC->SetBkMode(TRANSPARENT);
    CFont* pOld = pDC->SelectObject(&m_fontNormal);
    for (int row = nFirstRow; row <= nLastRow; ++row) {
        const int nIndex = m_terminal.m_nTop + row;
        if (nIndex >= m_terminal.LineCount())
            break;
        const CTelnetLine& line = m_terminal.Line(nIndex);
        const char* pMarks = m_marks.size() == size_t(nRows * nColumns) ? &m_marks[size_t(row * nColumns)] : nullptr;
        auto look = [&](int col, COLORREF& fore, COLORREF& back) {
            fore = line.m_crFore[col];
            back = line.m_crBack[col];
            if (pMarks && pMarks[col])
                std::swap(fore, back);  // a selected cell shows inverted
            return line.m_dwAttr[col];
        };
        int col = nFirstCol;
        while (col <= nLastCol) {
            const int start = col;
            COLORREF fore, back;
            const DWORD attr = look(col, fore, back);
            for (++col; col <= nLastCol; ++col) {
                COLORREF f, b;
                if (look(col, f, b) != attr || f != fore || b != back)
                    break;
            }
            DrawRun(pDC, line, row, start, col - 1, fore, back, attr);
        }
    }
    pDC->SelectObject(pOld);
}

void CTelnetView::DrawRun(CDC* pDC, const CTelnetLine& line, int nRow, int nFirst, int nLast, COLORREF crFore,
                          COLORREF crBack, DWORD dwAttr)
{
    const int cx = m_sizeCell.cx, cy = m_sizeCell.cy;
    const int x = nFirst * cx, y = nRow * cy, n = nLast - nFirst + 1;
    pDC->FillSolidRect(x, y, n * cx, cy, crBack);
    if (dwAttr & CTelnetLine::kLineDrawing) {
        for (int c = nFirst; c <= nLast; ++c)
            DrawLineDrawing(pDC, c * cx, y, cx, cy, line.m_chars[c], crFore, crBack);
    } else {
        // Every character in its own cell, whatever the font's advances.
        std::string text(line.m_chars + nFirst, size_t(n));
        std::replace(text.begin(), text.end(), '\0', ' ');
        if (text.find_first_not_of(' ') != std::string::npos) {
            std::vector<int> advances(size_t(n), cx);
            pDC->SelectObject(dwAttr & CTelnetLine::kBold ? &m_fontBold : &m_fontNormal);
            pDC->SetTextColor(crFore);
            pDC->ExtTextOut(x, y, 0, nullptr, text.data(), UINT(n), advances.data());
        }
    }
    if (dwAttr & CTelnetLine::kUnderline) {
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        const int nLine = std::max(1, int(cy / 16));
        pDC->FillSolidRect(x, y + std::min(int(tm.tmAscent) + 1, cy - nLine), n * cx, nLine, crFore);
    }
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
    // The session's text is UTF-8: a letter of the code page beyond ASCII
    // goes out as its UTF-8 bytes, and local echo shows what goes out.
    const char ch = char(nChar);
    const std::string bytes = BYTE(ch) < 0x80 ? std::string(1, ch) : ToUtf8(std::string_view(&ch, 1));
    if (m_bLocalEcho)
        for (char b : bytes)
            ProcessByte(&b);
    if (!m_pSocket)
        return;
    if (nChar == 8)
        m_pSocket->SendByte(127);
    else if (nChar == 13)
        m_pSocket->SendBytes("\r\n", m_pSocket->IsBinary() ? 1 : 2);
    else
        m_pSocket->SendBytes(bytes.data(), int(bytes.size()));
}

// ---- selection ----

BOOL CTelnetView::CellAt(CPoint point, int& nRow, int& nColumn, BOOL bClamp) const
{
    const int nRows = m_terminal.Rows(), nColumns = m_terminal.Columns();
    int col = point.x / m_sizeCell.cx, row = point.y / m_sizeCell.cy;
    if (point.x < 0 || point.y < 0) {
        if (!bClamp)
            return FALSE;
        col = std::max(col, 0);
        row = std::max(row, 0);
    }
    if (col >= nColumns || row >= nRows) {
        if (!bClamp)
            return FALSE;
        col = std::min(col, nColumns - 1);
        row = std::min(row, nRows - 1);
    }
    nRow = row;
    nColumn = col;
    return TRUE;
}

void CTelnetView::ClearMarks()
{
    if (std::find_if(m_marks.begin(), m_marks.end(), [](char c) { return c != 0; }) != m_marks.end()) {
        std::fill(m_marks.begin(), m_marks.end(), 0);
        ScheduleFrame();
    }
    m_bSelection = 0;
}

// Marks the cells from one index up to the other (the later excluded) and
// unmarks every other cell.
void CTelnetView::MarkRange(int nFrom, int nTo)
{
    const int nColumns = m_terminal.Columns();
    const int lo = std::min(nFrom, nTo), hi = std::max(nFrom, nTo);
    for (int i = 0; i < int(m_marks.size()); ++i) {
        const char mark = (i >= lo && i < hi) ? CellText(m_terminal.ScreenLine(i / nColumns), i % nColumns) : 0;
        if (mark != m_marks[size_t(i)]) {
            m_marks[size_t(i)] = mark;
            ScheduleFrame();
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
    m_nSelStart = row * m_terminal.Columns() + col;
    m_nSelEnd = m_nSelStart;
    SetCapture();
}

void CTelnetView::OnMouseMove(UINT, CPoint point)
{
    if (!m_bDragging)
        return;
    int row, col;
    CellAt(point, row, col, TRUE);
    MarkRange(m_nSelStart, row * m_terminal.Columns() + col);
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
    m_nSelEnd = row * m_terminal.Columns() + col;
    MarkRange(m_nSelStart, m_nSelEnd);
    m_bSelection = m_nSelEnd != m_nSelStart;
}

void CTelnetView::SelectWordAt(int nRow, int nColumn)
{
    ClearMarks();
    const int nColumns = m_terminal.Columns();
    const CTelnetLine& line = m_terminal.ScreenLine(nRow);
    int first = nColumn, last = nColumn;
    while (last < nColumns && IsWordChar(line.m_chars[last]))
        ++last;
    while (first > 0 && IsWordChar(line.m_chars[first - 1]))
        --first;
    m_nSelStart = nRow * nColumns + first;
    m_nSelEnd = nRow * nColumns + last;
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
    MarkRange(0, int(m_marks.size()));
    m_nSelStart = 0;
    m_nSelEnd = int(m_marks.size());
    m_bSelection = 1;
}

CString CTelnetView::GetSelectedText() const
{
    const int nColumns = m_terminal.Columns();
    const int lo = std::min(m_nSelStart, m_nSelEnd),
              hi = std::min(std::max(m_nSelStart, m_nSelEnd), int(m_marks.size()));
    std::string text;
    for (int i = lo; i < hi;) {
        // One screen line's part: up to the selection's end, the line's end
        // or a cell that is not marked.
        const int nLineEnd = std::min(hi, (i / nColumns + 1) * nColumns);
        std::string line;
        for (int j = i; j < nLineEnd && m_marks[size_t(j)]; ++j)
            line += m_marks[size_t(j)];
        line.erase(line.find_last_not_of(' ') + 1);
        if (i > lo)
            text += "\r\n";
        text += line;
        i = nLineEnd;
    }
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
    // The session's text is UTF-8; in binary mode a line ends with CR.
    m_pasteBlock = ToUtf8(std::string_view(strText.c_str(), size_t(strText.GetLength())));
    if (m_pSocket->IsBinary()) {
        std::string text;
        for (size_t i = 0; i < m_pasteBlock.size(); ++i)
            if (!(m_pasteBlock[i] == '\n' && i > 0 && m_pasteBlock[i - 1] == '\r'))
                text += m_pasteBlock[i];
        m_pasteBlock = std::move(text);
    }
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
    const int nLast = std::max(0, std::min(CTelnetTerminal::kMaxTop, m_terminal.LineCount() - m_terminal.Rows()));
    m_terminal.m_nTop = std::clamp(nTop, 0, nLast);
    if (m_hWnd)
        SetScrollPos(m_hWnd, SB_VERT, m_terminal.m_nTop);
    ScheduleFrame();
}

void CTelnetView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    const int nTop = m_terminal.m_nTop;
    switch (nSBCode) {
    case SB_LINEUP: ScrollBackTo(nTop - 1); break;
    case SB_LINEDOWN: ScrollBackTo(nTop + 1); break;
    case SB_PAGEUP: ScrollBackTo(nTop - m_terminal.Rows()); break;
    case SB_PAGEDOWN: ScrollBackTo(nTop + m_terminal.Rows()); break;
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
