#include "platform/ui/view.h"

#include "platform/ui/windowdc.h"
#include "platform/ui/doc.h"
#include "platform/ui/frame.h"
#include "platform/ui/messages.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/wndwidget_p.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resource.h"

#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)

static QScrollBar* Bar(HWIDGET h) { return static_cast<QScrollBar*>(QtWidget(h)); }

namespace {
// A view's scroll bar, repainted on a new range or step only when what it
// shows changes: a page that grows as it is laid out changes the range at
// every turn, while the slider mostly stays where it is.
class CViewScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        if ((change == SliderRangeChange || change == SliderStepsChange) && Look() == m_shown)
            return;
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* e) override
    {
        m_shown = Look();
        QScrollBar::paintEvent(e);
    }

private:
    // The slider's place, and whether it can move and to which side.
    struct CLook {
        QRect slider;
        bool bAtMin = false, bAtMax = false;
        bool operator==(const CLook&) const = default;
    };
    CLook Look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }
    CLook m_shown;
};
}  // namespace

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    auto* ctx = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (ctx && ctx->m_pCurrentDoc)
        ctx->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
    Default();
}

void CView::PostNcDestroy() { delete this; }

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}
void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    if (bActivate && pActivateView == this)
        if (CFrameWnd* f = GetParentFrame(); f && GetWidget(f) && GetWidget(f)->isActiveWindow())
            SetFocus();
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Scroll view: two Qt scroll bars over the drawing surface; the drawing is
// shifted by the scroll position in OnPrepareDC.
const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

HWIDGET CScrollView::CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs)
{
    QWidget* w = QtWidget(CView::CreateWidget(hParent, cs));
    const HWND self = m_hWnd;  // by handle: the object may be gone before the bars
    for (int i = 0; i < 2; ++i) {
        auto* bar = new CViewScrollBar(i == 0 ? Qt::Horizontal : Qt::Vertical, w);
        // The bar paints its whole area: a new range or position repaints
        // nothing of the view behind it.
        bar->setAutoFillBackground(true);
        bar->hide();
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [self, i](int value) {
            ::SendMessage(self, i == 0 ? WM_HSCROLL : WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, WORD(value)), 0);
        });
        m_bars[i] = WidgetHandle(bar);
    }
    return WidgetHandle(w);
}

void CScrollView::SetScrollSizes(int, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_total = sizeTotal;
    m_page = sizePage;
    m_line = sizeLine;
    if (m_page.cx == 0)
        m_page.cx = m_total.cx / 10;
    if (m_page.cy == 0)
        m_page.cy = m_total.cy / 10;
    if (m_line.cx == 0)
        m_line.cx = std::max(1, int(m_page.cx / 10));
    if (m_line.cy == 0)
        m_line.cy = std::max(1, int(m_page.cy / 10));
    UpdateBars();
}

void CScrollView::UpdateBars()
{
    if (!GetWidget(this) || !m_bars[0])
        return;
    QSize client = GetWidget(this)->size();
    const int thick = Bar(m_bars[1])->sizeHint().width();
    bool needV = m_total.cy > client.height();
    bool needH = m_total.cx > client.width() - (needV ? thick : 0);
    needV = m_total.cy > client.height() - (needH ? thick : 0);
    int w = client.width() - (needV ? thick : 0), h = client.height() - (needH ? thick : 0);
    Bar(m_bars[0])->setVisible(needH);
    Bar(m_bars[1])->setVisible(needV);
    Bar(m_bars[0])->setGeometry(0, h, w, thick);
    Bar(m_bars[1])->setGeometry(w, 0, thick, h);
    QSignalBlocker b0(Bar(m_bars[0])), b1(Bar(m_bars[1]));
    Bar(m_bars[0])->setRange(0, std::max(0, int(m_total.cx) - w));
    Bar(m_bars[1])->setRange(0, std::max(0, int(m_total.cy) - h));
    Bar(m_bars[0])->setPageStep(std::max(1, w));
    Bar(m_bars[1])->setPageStep(std::max(1, h));
    Bar(m_bars[0])->setSingleStep(std::max(1, int(m_line.cx)));
    Bar(m_bars[1])->setSingleStep(std::max(1, int(m_line.cy)));
    m_pos.x = std::clamp(int(m_pos.x), 0, Bar(m_bars[0])->maximum());
    m_pos.y = std::clamp(int(m_pos.y), 0, Bar(m_bars[1])->maximum());
    Bar(m_bars[0])->setValue(m_pos.x);
    Bar(m_bars[1])->setValue(m_pos.y);
    OnScrollPositionChanged();
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly)
{
    CFrameWnd* pFrame = GetParentFrame();
    if (!pFrame || !GetWidget(this) || !GetWidget(pFrame))
        return;
    // The frame's bars and borders stay as they are: only the view's share
    // of the frame changes.
    pFrame->RecalcLayout();
    // A frame not shown yet has placed nothing: its layout places the view
    // now, so that the view's share is known before the frame first shows.
    if (QLayout* pLayout = GetWidget(pFrame)->layout(); pLayout && !GetWidget(pFrame)->isVisible())
        pLayout->activate();
    CRect rcView, rcFrame;
    GetClientRect(&rcView);
    pFrame->GetClientRect(&rcFrame);
    int dx = int(m_total.cx) - rcView.Width(), dy = int(m_total.cy) - rcView.Height();
    if (bShrinkOnly) {
        dx = std::min(dx, 0);
        dy = std::min(dy, 0);
    }
    if (dx == 0 && dy == 0)
        return;
    pFrame->SetWindowPos(nullptr, 0, 0, rcFrame.Width() + dx, rcFrame.Height() + dy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFrame->RecalcLayout();
}

void CScrollView::ScrollToPosition(POINT pt)
{
    m_pos = CPoint(pt);
    UpdateBars();
    Invalidate();
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    if (pDC)
        pDC->SetViewportOrg(-m_pos.x, -m_pos.y);
}

void CScrollView::OnSize(UINT, int, int) { UpdateBars(); }

int CScrollView::TrackPosition(int nBar, UINT nPos) const
{
    // The message holds only the low 16 bits of the thumb's place, taken as
    // a signed number; the bar that sent it knows the whole of it (a page may
    // be far taller than 32767 pixels).
    if (m_bars[nBar]) {
        const int nTrack = Bar(m_bars[nBar])->sliderPosition();
        if (WORD(nTrack) == WORD(nPos))
            return nTrack;
    }
    return int(nPos);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    int x = m_pos.x;
    switch (nSBCode) {
    case SB_LINEUP: x -= m_line.cx; break;
    case SB_LINEDOWN: x += m_line.cx; break;
    case SB_PAGEUP: x -= m_page.cx; break;
    case SB_PAGEDOWN: x += m_page.cx; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: x = TrackPosition(0, nPos); break;
    default: return;
    }
    ScrollToPosition(CPoint(x, m_pos.y));
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    int y = m_pos.y;
    switch (nSBCode) {
    case SB_LINEUP: y -= m_line.cy; break;
    case SB_LINEDOWN: y += m_line.cy; break;
    case SB_PAGEUP: y -= m_page.cy; break;
    case SB_PAGEDOWN: y += m_page.cy; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: y = TrackPosition(1, nPos); break;
    default: return;
    }
    ScrollToPosition(CPoint(m_pos.x, y));
}

// Form view.
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

BOOL CFormView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, LPVOID lpParam)
{
    const DLGDEF* def = FindDialogResource(m_nIDTemplate);
    if (!def)
        return FALSE;
    m_sizeTemplate = CSize(DluToPixelsX(def->cx), DluToPixelsY(def->cy));
    if (!CScrollView::Create(lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, lpParam))
        return FALSE;
    if (GetWidget(this)) {
        // The controls draw themselves; the form shows the dialog background.
        GetWidget(this)->setProperty("velnaroPaint", false);
        GetWidget(this)->setAttribute(Qt::WA_OpaquePaintEvent, false);
        GetWidget(this)->setAutoFillBackground(true);
    }
    CreateDialogControls(this, def);
    for (HWIDGET bar : m_bars)
        if (bar)
            QtWidget(bar)->raise();
    SetScrollSizes(MM_TEXT, m_sizeTemplate);
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

void CFormView::OnScrollPositionChanged()
{
    // The controls move with the form.
    const int dx = m_ptControlsAt.x - m_pos.x, dy = m_ptControlsAt.y - m_pos.y;
    if (!dx && !dy)
        return;
    m_ptControlsAt = m_pos;
    if (WindowInfo* info = LookupWindow(m_hWnd))
        for (HWND child : std::vector<HWND>(info->children))
            if (CWnd* c = WindowFromHandle(child); c && GetWidget(c))
                GetWidget(c)->move(GetWidget(c)->pos() + QPoint(dx, dy));
}
