/*
 * Shows a document's terminal as a grid of character cells and turns keys, mouse and menu commands
 * into bytes for the session's socket, selections and scroll positions. The document reports
 * changes through OnUpdate; screen changes arm a timer, after which ShowFrame compares the
 * terminal with m_shown and invalidates what differs, and OnDraw paints it. m_marks holds the
 * selection and m_shown the last look, both indexed by row times columns plus column. RepaintAll
 * brings both to the terminal's size, so it has to follow a change of rows or columns. Fonts must
 * be set before MeasureCell, whose cell size the rest builds on.
 */
#include "telnet/telnetview.h"

#include "core/rights.h"
#include "telnet/telnetdlgs.h"
#include "telnet/telnetdoc.h"

#include "core/alerts.h"
#include "core/appservices.h"
#include "core/ratedlgs.h"
#include "core/velnaroapp.h"
#include "platform/base/codepage.h"
#include "platform/ui/caret.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/frame.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/screen.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/windowdc.h"
#include "resources/commands.h"
#include "resources/messages.h"
#include "resources/templates.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

IMPLEMENT_DYNCREATE(CTelnetView, CView)

namespace {
// Changes that come within this time are painted together, so a burst of output costs at most some
// 60 screen comparisons a second.
constexpr UINT kFrameMs = 16;  // about one displayed frame

// Only ASCII letters and digits count. Punctuation and bytes from 0x80 up end a word, so a
// double-click in "ftp.site" takes "ftp" or "site", not both.
BOOL IsWordChar(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void MakeTerminalFont(CFont& font, int nWeight)
{
    LOGFONT lf;
    // A positive height asks for the height of the whole cell; ApplyHostFont passes a negative
    // one, which means the height of the characters.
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
    // Corners, tees and the crossing all become '+', and horizontal lines at any of the five
    // heights become '-', so a copied box keeps its outline: the cells l, q, k read as "+-+".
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
    // The blank also tells DrawLineDrawing that there is no character to draw.
    default: return ' ';
    }
}

// The result is never zero: an empty cell, stored as 0, gives a space. MarkRange stores this
// character in m_marks, where zero means "not marked", so a zero here would leave blank cells out
// of a selection.
char CellText(const CTelnetLine& line, int nColumn)
{
    const char ch = line.m_chars[nColumn];
    if (line.m_dwAttr[nColumn] & CTelnetLine::kLineDrawing)
        return LineDrawingText(ch);
    return ch ? ch : ' ';
}

// Averages each channel, rounding down: 255 and 0 give 127. It stands for the half-filled pattern
// of the figure 'a'.
COLORREF Blend(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// One figure of the line-drawing set in its cell: lines through the cell's
// middle, so that neighbouring cells join.
void DrawLineDrawing(CDC* pDC, int x, int y, int cx, int cy, char ch, COLORREF crFore, COLORREF crBack)
{
    // Grows with the font but stays visible: a cell 16 high gives 1 pixel, one 32 high gives 2,
    // one 10 high still gives 1.
    const int t = std::max(1, cy / 16);  // line thickness
    // The line itself is centred, not just its left or top edge: with cx 8 and t 1, mx is x + 3.
    // Cells of one size share this offset, which is why lines meet at cell borders.
    const int mx = x + (cx - t) / 2, my = y + (cy - t) / 2;
    auto horizontal = [&](int x0, int x1, int yy) { pDC->FillSolidRect(x0, yy, x1 - x0, t, crFore); };
    auto vertical = [&](int y0, int y1) { pDC->FillSolidRect(mx, y0, t, y1 - y0, crFore); };
    const int right = x + cx, bottom = y + cy;
    switch (ch) {
    // Ending at mx + t and my + t, not at mx and my, fills the small square where the two lines
    // meet; without it the corner would have a gap.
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
    // A thicker line grows upwards from nine tenths of the cell: with cy 32 and t 2, 28 - 2 + 1
    // puts it on rows 27 and 28.
    case 's': horizontal(x, right, y + cy * 9 / 10 - t + 1); break;
    case '`': {
        // A diamond, row by row.
        const int half = std::max(1, std::min(cx, cy) / 2 - 1);
        for (int d = -half; d <= half; ++d) {
            // Widths are odd and widest in the middle: an 8 by 16 cell gives half 3 and rows of 1,
            // 3, 5, 7, 5, 3 and 1 pixels.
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
        // The advance is the cell's width, whatever the font would use.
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
    ON_UPDATE_COMMAND_UI(ID_RATE_SITE, OnUpdateRateHost)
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

CTelnetView::CTelnetView() = default;

CTelnetView::~CTelnetView() = default;

// The cast gives null for a missing document or one of another class. Handlers that act on the
// session test for that, while Terminal() relies on a document being there.
CTelnetDoc* CTelnetView::GetDocument() const { return dynamic_cast<CTelnetDoc*>(CView::GetDocument()); }

// A Telnet view has its document from its creation until it is deleted.
const CTelnetTerminal& CTelnetView::Terminal() const { return GetDocument()->GetTerminal(); }

int CTelnetView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // Both fonts are made before MeasureCell, which selects the normal one. The bold font is not
    // measured: its characters are placed in cells of the normal font's size.
    MakeTerminalFont(m_fontNormal, FW_NORMAL);
    MakeTerminalFont(m_fontBold, FW_BOLD);
    MeasureCell();
    if (GetDocument())
        SetScrollRange(m_hWnd, SB_VERT, 0, Terminal().LineCount(), FALSE);
    return 0;
}

void CTelnetView::OnDestroy()
{
    // The timer and the caret belong to the window, so they go while its handle is still valid.
    KillTimer(kTelnetFrameTimer);
    DestroyTerminalCaret();
    CView::OnDestroy();
}

void CTelnetView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CTelnetDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    pDoc->SetTitleText("Not connected");
    // A frame that does not offer ITelnetViewFrame is left alone; the view works without a host
    // box.
    if (auto* pFrame = dynamic_cast<ITelnetViewFrame*>(GetParentFrame())) {
        pFrame->SetTerminalView(this);
        pFrame->FillHostBox(nullptr);
    }
    ResetTerminal();
}

// Takes the cell size from the normal font's average width and height. Both are kept at 1 or more
// because CellAt, FitTerminalToWindow and OnDraw divide by them. Without a window there is no
// device context to measure with, and the old size stays.
void CTelnetView::MeasureCell()
{
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(&m_fontNormal);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // The font is taken out of the device context again, since ApplyHostFont may later replace it
    // and a selected font cannot be deleted.
    dc.SelectObject(pOld);
    m_sizeCell = CSize(std::max<LONG>(1, tm.tmAveCharWidth), std::max<LONG>(1, tm.tmHeight));
}

void CTelnetView::FitTerminalToWindow()
{
    CTelnetDoc* pDoc = GetDocument();
    if (!m_hWnd || !pDoc)
        return;
    CRect rc;
    GetClientRect(&rc);
    // The scroll bar stands at the right edge, over the client area.
    const int cx = rc.Width() - GetSystemMetrics(SM_CXVSCROLL);
    if (cx <= 0 || rc.Height() <= 0)
        return;  // not laid out yet: the terminal keeps its size
    // Only whole cells count. A client area 657 wide with a scroll bar of 17 leaves 640 pixels,
    // which at 8 per cell is 80 columns; an area smaller than one cell still gives 1.
    const int nColumns = std::max(1, cx / m_sizeCell.cx), nRows = std::max(1, int(rc.Height() / m_sizeCell.cy));
    const CTelnetTerminal& term = pDoc->GetTerminal();
    // Most size messages while dragging a border stay within the same cell count; the document
    // then hears nothing and the selection survives.
    if (nColumns == term.Columns() && nRows == term.Rows())
        return;
    // Must come before the resize: marks are indexed with the old column count, and RepaintAll
    // keeps existing values when it resizes m_marks, so they would land on other cells.
    ClearMarks();
    pDoc->ResizeTerminal(nRows, nColumns);
    // term is a reference to the document's terminal, so the line count and top line read here are
    // those after the resize.
    SetScrollRange(m_hWnd, SB_VERT, 0, term.LineCount(), FALSE);
    SetScrollPos(m_hWnd, SB_VERT, term.m_nTop);
    RepaintAll();
}

void CTelnetView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    FitTerminalToWindow();
}

// Called after a font change. When the cell size has changed, the frame is asked to take the size
// that holds the present columns and rows. A maximised frame is not resized; there the terminal's
// columns and rows change instead, at the next FitTerminalToWindow.
void CTelnetView::KeepTerminalSize()
{
    const CSize sizeOld = m_sizeCell;
    MeasureCell();
    CFrameWnd* pParent = m_hWnd ? GetParentFrame() : nullptr;
    auto* pFrame = dynamic_cast<ITelnetViewFrame*>(pParent);
    if ((m_sizeCell.cx != sizeOld.cx || m_sizeCell.cy != sizeOld.cy) && pFrame && !pParent->IsZoomed())
        pFrame->SizeToTerminal(Terminal().Columns(), Terminal().Rows());
}

void CTelnetView::ResetTerminal()
{
    if (CTelnetDoc* pDoc = GetDocument()) {
        pDoc->ResetTerminal();
        ShowFreshScreen();
    }
}

// The order matters: the frame is first asked to fit the terminal, then the terminal is fitted to
// whatever window resulted. FitTerminalToWindow returns early when the cell count is unchanged, so
// the scroll bar and the full repaint are repeated here.
void CTelnetView::ShowFreshScreen()
{
    ClearMarks();
    KeepTerminalSize();
    FitTerminalToWindow();
    if (m_hWnd) {
        SetScrollRange(m_hWnd, SB_VERT, 0, Terminal().LineCount(), FALSE);
        SetScrollPos(m_hWnd, SB_VERT, 0);
    }
    RepaintAll();
}

// Sets fonts and colours only. The caller has to measure the cell and repaint afterwards, as
// ShowFreshScreen and ApplyPreferences do; until then m_sizeCell belongs to the old font.
void CTelnetView::ApplyHostFont(CTelnetConnection* pHost)
{
    if (!pHost)
        return;
    const CFontInfo& fi = pHost->m_font;
    LOGFONT lf;
    // Used for the conversion from points when there is no window to ask.
    int nLogPixels = 96;
    if (m_hWnd) {
        CClientDC dc(this);
        nLogPixels = dc.GetDeviceCaps(LOGPIXELSY);
    }
    // Points to pixels, 72 points to the inch: size 12 at 96 pixels per inch gives -16. The minus
    // sign asks for that character height, without the font's internal leading.
    lf.lfHeight = -(nLogPixels * fi.m_nSize / 72);
    lf.lfWeight = fi.m_nWeight;
    lf.lfItalic = fi.m_bItalic;
    lf.lfUnderline = fi.m_bUnderline;
    lf.lfStrikeOut = fi.m_bStrikeOut;
    lf.lfCharSet = fi.m_nCharSet;
    lf.lfPitchAndFamily = fi.m_nPitchAndFamily;
    std::strncpy(lf.lfFaceName, fi.m_strFaceName.c_str(), sizeof lf.lfFaceName - 1);
    m_fontNormal.CreateFontIndirect(&lf);
    // Everything but the weight is kept, so bold text has the same face and size as the rest.
    lf.lfWeight = FW_BOLD;
    m_fontBold.CreateFontIndirect(&lf);
    if (CTelnetDoc* pDoc = GetDocument())
        pDoc->SetTerminalColours(fi.m_crColor, pHost->GetBackground());
}

void CTelnetView::ApplyPreferences(CTelnetConnection* pHost)
{
    CTelnetDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Read before ApplyHostFont gives the document the new colours; RecolourTerminal needs the old
    // ones to work from.
    const COLORREF crOldFore = Terminal().m_crDefaultFore;
    const COLORREF crOldBack = Terminal().m_crDefaultBack;
    ApplyHostFont(pHost);
    KeepTerminalSize();
    pDoc->RecolourTerminal(crOldFore, crOldBack);
    RepaintAll();
    // The system caret keeps the size it was created with, so a changed cell size needs a new one.
    if (m_bCaretShown) {
        DestroyTerminalCaret();
        CreateTerminalCaret();
    }
}

// ---- sessions ----

void CTelnetView::OpenConnection(CTelnetConnection* pHost)
{
    CTelnetDoc* pDoc = GetDocument();
    if (!pHost || !pDoc || !pDoc->OpenSession(pHost))
        return;
    // The caret is shared by the windows of a thread and belongs to the one with the focus. If the
    // focus is elsewhere, OnSetFocus creates it later.
    if (::GetFocus() == m_hWnd)
        CreateTerminalCaret();
    RefillHostBox(pHost);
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
    // The caret is not taken down here; that happens when the document sends kTelnetSessionEnded.
    if (CTelnetDoc* pDoc = GetDocument())
        pDoc->Disconnect();
}

void CTelnetView::OnPreferences()
{
    CTelnetDoc* pDoc = GetDocument();
    CTelnetConnection* pHost = pDoc ? pDoc->GetHost() : nullptr;
    // With no host to edit, the host list is opened instead.
    if (!pHost) {
        OnConnect();
        return;
    }
    if (!CTelnetConnectionDialog::EditHost(pDoc, pHost, this))
        return;
    ApplyPreferences(pHost);
}

void CTelnetView::SetStatus(const CString& strText)
{
    if (CFrameWnd* pFrame = m_hWnd ? GetParentFrame() : nullptr)
        pFrame->SetMessageText(strText);
}

void CTelnetView::RefillHostBox(CTelnetConnection* pHost)
{
    if (auto* pFrame = m_hWnd ? dynamic_cast<ITelnetViewFrame*>(GetParentFrame()) : nullptr)
        pFrame->FillHostBox(pHost);
}

// ---- what the document tells ----

void CTelnetView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    CTelnetDoc* pDoc = GetDocument();
    if (!pDoc) {
        CView::OnUpdate(pSender, lHint, pHint);
        return;
    }
    // Hints that can come for single characters only arm the frame timer; the rarer ones act at
    // once.
    switch (lHint) {
    case kTelnetScreenChanged: ScheduleFrame(); break;
    case kTelnetHostsChanged:
        if (auto* pFrame = m_hWnd ? dynamic_cast<ITelnetViewFrame*>(GetParentFrame()) : nullptr)
            pFrame->RefillHostBox();
        break;
    // The caret follows with the next frame too: placing it at once would
    // repaint its old and new cell and restart its blink for every character.
    case kTelnetCursorMoved:
        if (m_bCaretShown)
            ScheduleFrame();
        break;
    // Hide and show calls are counted by the system, so this one is matched by the single
    // ShowCaret in kTelnetScrollBackLeft. m_bCaretShown stays set, because the caret still exists
    // and must still be destroyed.
    case kTelnetScrollBackEntered:
        if (m_bCaretShown)
            ::HideCaret(m_hWnd);
        break;
    case kTelnetScrollBackMoved:
        if (m_hWnd)
            SetScrollPos(m_hWnd, SB_VERT, Terminal().m_nTop);
        ScheduleFrame();
        break;
    case kTelnetScrollBackLeft:
        if (m_hWnd)
            SetScrollPos(m_hWnd, SB_VERT, Terminal().m_nTop);
        ScheduleFrame();
        if (m_bCaretShown) {
            PlaceCaret();
            ::ShowCaret(m_hWnd);
        }
        break;
    case kTelnetSessionOpening:
        // The font comes first, since ShowFreshScreen measures the cell from it. If the hint
        // object is not a host entry, the cast gives null and the present font stays.
        ApplyHostFont(dynamic_cast<CTelnetConnection*>(pHint));
        ShowFreshScreen();
        break;
    case kTelnetStatus: SetStatus(pDoc->GetStatusText()); break;
    case kTelnetSessionEnded: DestroyTerminalCaret(); break;
    default: CView::OnUpdate(pSender, lHint, pHint); break;
    }
}

// At most one frame is pending. Later calls return without restarting the timer, so a steady
// stream of output cannot keep pushing the frame back.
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
    // The timer would repeat, so it is stopped and the flag cleared before anything else, even
    // before the return for a missing document. The next change can then arm it again, and an idle
    // screen has no timer running.
    KillTimer(kTelnetFrameTimer);
    m_bFrameDue = FALSE;
    if (!GetDocument())
        return;
    const CTelnetTerminal& term = Terminal();
    // Setting the position only when it differs saves redrawing the scroll bar with each frame.
    if (m_hWnd && GetScrollPos(m_hWnd, SB_VERT) != term.m_nTop)
        SetScrollPos(m_hWnd, SB_VERT, term.m_nTop);
    if (m_bCaretShown)
        PlaceCaret();
    const int nRows = term.Rows(), nColumns = term.Columns();
    // The terminal's size has changed since the last full repaint, so the indices no longer match.
    // RepaintAll resizes m_marks together with m_shown, which is why this one test covers both in
    // the loop below.
    if (m_shown.size() != size_t(nRows * nColumns)) {
        RepaintAll();
        return;
    }
    // Each row's changed cells, from the first to the last, are repainted.
    for (int row = 0; row < nRows; ++row) {
        const CTelnetLine& line = term.ScreenLine(row);
        int nFirst = -1, nLast = -1;
        for (int col = 0; col < nColumns; ++col) {
            const size_t i = size_t(row * nColumns + col);
            // The mark is part of the comparison, so a change of selection is repainted in the
            // same way as a change of text.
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
            // With cells 8 wide, changes in columns 3 and 7 invalidate 24 to 64, the unchanged
            // cells between them included: one rectangle per row.
            CRect rc(nFirst * m_sizeCell.cx, row * m_sizeCell.cy, (nLast + 1) * m_sizeCell.cx,
                     (row + 1) * m_sizeCell.cy);
            // No erasing is needed, as DrawRun fills the background itself; erasing first would
            // make the text flicker.
            InvalidateRect(&rc, FALSE);
        }
    }
}

// Everything again: a new size, font or colours. The shown cells are taken
// as unknown, so the frames after compare with what this paints.
void CTelnetView::RepaintAll()
{
    const CTelnetTerminal& term = Terminal();
    const size_t nCells = size_t(term.Rows() * term.Columns());
    // Existing marks keep their index and added cells start unmarked, so a caller that changes the
    // column count has to clear the marks beforehand.
    m_marks.resize(nCells, 0);
    m_shown.assign(nCells, ShownCell{0, false, DWORD(-1), 0, 0});
    if (!m_hWnd)
        return;
    for (int row = 0; row < term.Rows(); ++row) {
        const CTelnetLine& line = term.ScreenLine(row);
        for (int col = 0; col < term.Columns(); ++col) {
            const size_t i = size_t(row * term.Columns() + col);
            // Noted as shown already, since the whole window is painted next; the following frame
            // then finds only later changes.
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
    // A new caret is hidden until ShowCaret, so it is put in place first and does not appear in a
    // wrong cell.
    PlaceCaret();
    ::ShowCaret(m_hWnd);
}

// Does nothing without a caret, so the end of a session, the loss of focus and the window's
// destruction can follow one another in any order.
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
    const CTelnetTerminal& term = Terminal();
    // m_nColumn may equal the column count: with 80 columns, 80 is shown at 79.
    const int nColumn = std::min(term.m_nColumn, term.Columns() - 1);
    ::SetCaretPos(nColumn * m_sizeCell.cx, term.m_nRow * m_sizeCell.cy);
}

void CTelnetView::OnSetFocus(CWnd* pOldWnd)
{
    CView::OnSetFocus(pOldWnd);
    CTelnetDoc* pDoc = GetDocument();
    if (pDoc && pDoc->IsSessionOpen() && !m_bCaretShown)
        CreateTerminalCaret();
}

// The caret is given up for the next window to use, and the selection goes with it. With no
// session open the marks stay, so text left on the screen remains selected.
void CTelnetView::OnKillFocus(CWnd*)
{
    CTelnetDoc* pDoc = GetDocument();
    if (pDoc && pDoc->IsSessionOpen()) {
        DestroyTerminalCaret();
        ClearMarks();
    }
}

// ---- painting ----

BOOL CTelnetView::OnEraseBkgnd(CDC* pDC)
{
    // Fills the whole client area, including the strips beyond the last full column and row, which
    // OnDraw does not paint.
    CRect rc;
    GetClientRect(&rc);
    if (CTelnetDoc* pDoc = GetDocument())
        pDC->FillSolidRect(&rc, pDoc->GetTerminal().m_crBack);
    return TRUE;
}

void CTelnetView::OnDraw(CDC* pDC)
{
    // Only the rows and columns being painted; runs of cells that look
    // alike go out together.
    if (!GetDocument())
        return;
    const CTelnetTerminal& term = Terminal();
    const int cx = m_sizeCell.cx, cy = m_sizeCell.cy;
    const int nRows = term.Rows(), nColumns = term.Columns();
    CRect clip;
    // A result of 1 is Win32's empty region: there is nothing to paint.
    if (pDC->GetClipBox(&clip) == 1)
        return;
    // The clip's bottom and right edges are exclusive, hence the minus 1: with cells 16 high, a
    // bottom of 32 ends at row 1, not row 2.
    const int nFirstRow = std::max(0, int(clip.top / cy)), nLastRow = std::min(nRows - 1, int((clip.bottom - 1) / cy));
    const int nFirstCol = std::max(0, int(clip.left / cx));
    const int nLastCol = std::min(nColumns - 1, int((clip.right - 1) / cx));
    pDC->SetBkMode(TRANSPARENT);
    CFont* pOld = pDC->SelectObject(&m_fontNormal);
    for (int row = nFirstRow; row <= nLastRow; ++row) {
        // Counted from the top line in view, so scrolled-back lines are painted by the same code.
        const int nIndex = term.m_nTop + row;
        if (nIndex >= term.LineCount())
            break;
        const CTelnetLine& line = term.Line(nIndex);
        // A paint may come after the terminal has changed size but before RepaintAll; the marks
        // are then ignored instead of being read with wrong indices.
        const char* pMarks = m_marks.size() == size_t(nRows * nColumns) ? &m_marks[size_t(row * nColumns)] : nullptr;
        // Gives the colours as they will appear, with the selection applied, so the edge of a
        // selection also ends a run.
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
            // A run grows while attributes and both colours stay equal: a plain line of 80 cells
            // is one DrawRun call, and one bold word in its middle makes three.
            for (++col; col <= nLastCol; ++col) {
                COLORREF f, b;
                if (look(col, f, b) != attr || f != fore || b != back)
                    break;
            }
            DrawRun(pDC, line, row, start, col - 1, fore, back, attr);
        }
    }
    // DrawRun may have left either font selected; the device context gets its own back.
    pDC->SelectObject(pOld);
}

// Paints one run of cells with the same look: background, then text or figures, then the underline
// on top. The background covers the old contents, as nothing was erased before.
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
        // Cells not yet written hold 0 and are drawn as spaces.
        std::replace(text.begin(), text.end(), '\0', ' ');
        // A run of blanks is finished once its background is filled, which spares text output for
        // empty parts of the screen.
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
        // The underline goes one pixel below the ascent but is held inside the cell: with cy 16, a
        // thickness of 1 and an ascent of 15, 16 is cut to 15, so it cannot spill into the row
        // below.
        pDC->FillSolidRect(x, y + std::min(int(tm.tmAscent) + 1, cy - nLine), n * cx, nLine, crFore);
    }
}

// ---- keys ----

void CTelnetView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Cleared with each key press, so a flag whose character message never came cannot swallow a
    // later key.
    m_bSwallowChar = FALSE;
    CTelnetDoc* pDoc = GetDocument();
    TAsyncTelnetSocket* pSocket = pDoc ? pDoc->GetSocket() : nullptr;
    if (!pSocket) {
        CView::Default();
        return;
    }
    if (::GetKeyState(VK_CONTROL) < 0) {
        if (nChar == '2' || (nChar >= 'A' && nChar <= 'Z')) {
            // Control with a letter gives its place in the alphabet, so Ctrl+C sends 3 and Ctrl+Z
            // sends 26; Ctrl+2 sends 0.
            pSocket->SendByte(nChar == '2' ? 0 : int(nChar - 'A' + 1));
            // The same key press also produces a character message; without the flag OnChar would
            // send the code a second time.
            m_bSwallowChar = TRUE;
            return;
        }
    }
    const char* pszSend = nullptr;
    // The cursor keys send what the mode the host set asks for.
    const BOOL bApplication = Terminal().m_bApplicationCursorKeys;
    switch (nChar) {
    case VK_END: pszSend = "\033[[K"; break;
    case VK_HOME: pszSend = "\033[[H"; break;
    case VK_LEFT: pszSend = bApplication ? "\033OD" : "\033[D"; break;
    case VK_UP: pszSend = bApplication ? "\033OA" : "\033[A"; break;
    case VK_RIGHT: pszSend = bApplication ? "\033OC" : "\033[C"; break;
    case VK_DOWN: pszSend = bApplication ? "\033OB" : "\033[B"; break;
    case VK_INSERT: pszSend = "\033[[L"; break;
    // The same byte 127 that OnChar sends for Backspace.
    case VK_DELETE: pszSend = "\177"; break;
    default: break;
    }
    if (pszSend) {
        pSocket->SendBytes(pszSend, int(std::strlen(pszSend)));
        return;
    }
    (void)nRepCnt, (void)nFlags;
    // Other keys send nothing here; the characters they produce arrive in OnChar.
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
    // In code page 1252, for example, the letter 0xE9 becomes the two bytes C3 A9.
    const std::string bytes = BYTE(ch) < 0x80 ? std::string(1, ch) : ToUtf8(std::string_view(&ch, 1));
    CTelnetDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    TAsyncTelnetSocket* pSocket = pDoc->GetSocket();
    // Enter goes out as CR LF (CR alone in binary mode), and local echo shows
    // the line end that went: the host's answer starts on a line of its own.
    const std::string_view lineEnd("\r\n", pSocket && pSocket->IsBinary() ? 1 : 2);
    const std::string_view shown = nChar == 13 ? lineEnd : std::string_view(bytes);
    // Echoed bytes take the document's ProcessByte, one at a time. This stands before the socket
    // test, so with local echo on, typing shows even when there is no session.
    if (pDoc->m_bLocalEcho)
        for (char b : shown)
            pDoc->ProcessByte(&b);
    if (!pSocket)
        return;
    // Backspace goes to the host as 127, while local echo has been given the 8 itself.
    if (nChar == 8)
        pSocket->SendByte(127);
    else if (nChar == 13)
        pSocket->SendBytes(lineEnd.data(), int(lineEnd.size()));
    else
        pSocket->SendBytes(bytes.data(), int(bytes.size()));
}

// ---- selection ----

BOOL CTelnetView::CellAt(CPoint point, int& nRow, int& nColumn, BOOL bClamp) const
{
    const int nRows = Terminal().Rows(), nColumns = Terminal().Columns();
    int col = point.x / m_sizeCell.cx, row = point.y / m_sizeCell.cy;
    // The point is tested, not the quotient: division rounds towards zero, so x = -3 with cells 8
    // wide would pass for column 0.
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

// Asks for a frame only if something was marked. m_bSelection is cleared in any case, which also
// disables the Copy command.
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
    const CTelnetTerminal& term = Terminal();
    const int nColumns = term.Columns();
    // The ends may come in either order, for dragging backwards: from 10 to 13 marks 10, 11 and
    // 12, and from 10 to 7 marks 7, 8 and 9.
    const int lo = std::min(nFrom, nTo), hi = std::max(nFrom, nTo);
    for (int i = 0; i < int(m_marks.size()); ++i) {
        // The mark is the cell's text at this moment. GetSelectedText reads the marks, so a copy
        // gives what was selected even if the host has since overwritten the screen.
        const char mark = (i >= lo && i < hi) ? CellText(term.ScreenLine(i / nColumns), i % nColumns) : 0;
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
    m_nSelStart = row * Terminal().Columns() + col;
    m_nSelEnd = m_nSelStart;
    // With the mouse captured, moves and the release still arrive when the pointer leaves the
    // window, so a drag always gets its end.
    SetCapture();
}

void CTelnetView::OnMouseMove(UINT, CPoint point)
{
    if (!m_bDragging)
        return;
    int row, col;
    // Clamped, the call cannot fail: outside the grid the nearest edge cell is taken.
    CellAt(point, row, col, TRUE);
    MarkRange(m_nSelStart, row * Terminal().Columns() + col);
}

void CTelnetView::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bDragging)
        return;
    m_bDragging = 0;
    ReleaseCapture();
    // A selection made during the drag, as by OnSelectAll, is kept.
    if (m_bSelection)
        return;
    int row, col;
    CellAt(point, row, col, TRUE);
    m_nSelEnd = row * Terminal().Columns() + col;
    MarkRange(m_nSelStart, m_nSelEnd);
    // Press and release in the same cell is a plain click and selects nothing.
    m_bSelection = m_nSelEnd != m_nSelStart;
}

// Widens from the given cell to both sides within its row; a word that wraps is not followed. In
// "ls foo", column 4 gives 3 to 6, the end excluded. On a cell that is no word character, the word
// ending just before it is taken, so column 2 selects "ls"; if there is none, the selection is
// empty.
void CTelnetView::SelectWordAt(int nRow, int nColumn)
{
    ClearMarks();
    const int nColumns = Terminal().Columns();
    const CTelnetLine& line = Terminal().ScreenLine(nRow);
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

// The button release that follows finds no drag in progress and so leaves the word selected.
void CTelnetView::OnLButtonDblClk(UINT, CPoint point)
{
    int row, col;
    if (CellAt(point, row, col, FALSE))
        SelectWordAt(row, col);
}

void CTelnetView::OnSelectAll()
{
    // The end is one past the last cell: 24 rows of 80 give 0 to 1920. This takes in the rows in
    // view, not the scroll-back.
    MarkRange(0, int(m_marks.size()));
    m_nSelStart = 0;
    m_nSelEnd = int(m_marks.size());
    m_bSelection = 1;
}

CString CTelnetView::GetSelectedText() const
{
    const int nColumns = Terminal().Columns();
    // The upper end is held to the number of marks, since the stored ends are not adjusted when
    // the terminal shrinks.
    const int lo = std::min(m_nSelStart, m_nSelEnd),
              hi = std::min(std::max(m_nSelStart, m_nSelEnd), int(m_marks.size()));
    std::string text;
    // Works row by row. With 80 columns, a selection from 75 to 165 is read as 75 to 79, 80 to 159
    // and 160 to 164, giving three lines and two line ends.
    for (int i = lo; i < hi;) {
        // One screen line's part: up to the selection's end, the line's end
        // or a cell that is not marked.
        const int nLineEnd = std::min(hi, (i / nColumns + 1) * nColumns);
        std::string line;
        for (int j = i; j < nLineEnd && m_marks[size_t(j)]; ++j)
            line += m_marks[size_t(j)];
        // Drops the blanks that pad a row to the window's width. For a row of blanks the search
        // finds nothing and returns npos, npos + 1 is 0, and the line becomes empty.
        line.erase(line.find_last_not_of(' ') + 1);
        // The line end goes before each row except the first, so the text does not finish with
        // one.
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
    CTelnetDoc* pDoc = GetDocument();
    TAsyncTelnetSocket* pSocket = pDoc ? pDoc->GetSocket() : nullptr;
    if (!pSocket)
        return;
    CString strText;
    if (!GetClipboardText(strText))
        return;
    // The session's text is UTF-8; in binary mode a line ends with CR.
    m_pasteBlock = ToUtf8(std::string_view(strText.c_str(), size_t(strText.GetLength())));
    if (pSocket->IsBinary()) {
        std::string text;
        // Only an LF right after a CR is dropped: "a\r\nb" becomes "a\rb", while an LF standing
        // alone is kept.
        for (size_t i = 0; i < m_pasteBlock.size(); ++i)
            if (!(m_pasteBlock[i] == '\n' && i > 0 && m_pasteBlock[i - 1] == '\r'))
                text += m_pasteBlock[i];
        m_pasteBlock = std::move(text);
    }
    // The block is a member, so the bytes passed here stay in place after this method returns,
    // until the next paste.
    pSocket->SendBytes(m_pasteBlock.data(), int(m_pasteBlock.size()));
}

void CTelnetView::OnRButtonDown(UINT, CPoint point)
{
    // Kept in client coordinates for PopupText, which runs when a command of the menu is carried
    // out; the menu itself needs screen coordinates, hence the copy below.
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
        // Outside the grid no word is chosen.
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
    // Only a result of 1 makes the view open the address itself, with the text added at its end.
    if (BrowserServices().DoInternetSearch(this, 0, strText) == 1 && g_pApp)
        g_pApp->OpenURL(g_pApp->GetStandardUrl(5) + strText);
}

// The number tells the service which work to search: 0 for the dictionary, 1 for the encyclopedia.
void CTelnetView::OnDictionary() { BrowserServices().DoReferenceSearch(this, 0, PopupText()); }
void CTelnetView::OnEncyclopedia() { BrowserServices().DoReferenceSearch(this, 1, PopupText()); }

// Mail is the main frame's command until the mail window takes it.
void CTelnetView::PassToMainFrame(UINT nID)
{
    // Nothing is posted if the view's own frame is the main one: the command would be routed back
    // to this view and posted again without end.
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain != GetParentFrame())
        pMain->PostMessage(WM_COMMAND, nID, 0);
}

void CTelnetView::OnRateHost()
{
    CTelnetDoc* pDoc = GetDocument();
    // Without an open session there is nothing to rate, even if the document still has a host.
    CTelnetConnection* pHost = pDoc && pDoc->IsSessionOpen() ? pDoc->GetHost() : nullptr;
    if (!pHost)
        return;
    RateURL(this, TelnetSessionURL(pHost->GetAddress(), pHost->GetPort()).GetText());
}

// Rating the host is offered while connected, to those who may rate.
void CTelnetView::OnUpdateRateHost(CCmdUI* pCmdUI)
{
    const CTelnetDoc* pDoc = GetDocument();
    pCmdUI->Enable(CanChangeInstallation() && pDoc && pDoc->IsSessionOpen());
}

void CTelnetView::OnComposeMail() { PassToMainFrame(ID_COMPOSE_MAIL); }

// ---- scroll-back ----

void CTelnetView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    CTelnetDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Targets are worked out from the present top line and not limited here: a line up from 0 asks
    // for -1, so ScrollBackTo has to cope with values outside the range. With 24 rows, a page up
    // from 100 asks for 76. The scroll bar moves when the document answers with
    // kTelnetScrollBackMoved.
    const int nTop = pDoc->GetTerminal().m_nTop, nRows = pDoc->GetTerminal().Rows();
    switch (nSBCode) {
    case SB_LINEUP: pDoc->ScrollBackTo(nTop - 1); break;
    case SB_LINEDOWN: pDoc->ScrollBackTo(nTop + 1); break;
    case SB_PAGEUP: pDoc->ScrollBackTo(nTop - nRows); break;
    case SB_PAGEDOWN: pDoc->ScrollBackTo(nTop + nRows); break;
    // The bar's range is set from the line count, so its position is a line number and can be used
    // as the new top line directly.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pDoc->ScrollBackTo(int(nPos)); break;
    default: break;
    }
}

// ---- command enabling ----

void CTelnetView::OnUpdateNoSession(CCmdUI* pCmdUI)
{
    // Connect is offered only between sessions; a running one has to be ended first.
    pCmdUI->Enable(GetDocument() && !GetDocument()->IsSessionOpen());
}
void CTelnetView::OnUpdateSession(CCmdUI* pCmdUI) { pCmdUI->Enable(GetDocument() && GetDocument()->IsSessionOpen()); }
// During a drag m_bSelection is still 0, so Copy becomes available when the button is released.
void CTelnetView::OnUpdateCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bSelection); }
void CTelnetView::OnUpdatePaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetDocument() && GetDocument()->IsSessionOpen() && IsClipboardTextAvailable());
}
