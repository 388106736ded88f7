/*
 * Shows control bars as Qt tool bars and status bars. A tool bar's list of buttons is the master
 * copy: a change to its buttons, pictures, sizes or style ends in Rebuild, which drops the Qt
 * actions and makes one for each entry, in the same order. A click posts WM_COMMAND to the bar's
 * parent. On the idle message a visible bar in a frame asks the frame's command routing about its
 * buttons through CToolCmdUI, which writes the answer to both the entry and its action. A status
 * bar keeps panes of text with a label for each while it has a widget.
 */
#include "platform/ui/ctrlbar.h"

#include "platform/ui/frame.h"
#include "platform/ui/messages.h"
#include "platform/draw/qtstr_p.h"
#include "platform/draw/resfile_p.h"
#include "platform/ui/resource.h"
#include "platform/base/stringtable.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndwidget_p.h"

#include <algorithm>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QHBoxLayout>
#include <QToolBar>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {
// "prompt\ntip" of a command's string.
void CommandTexts(UINT id, QString* prompt, QString* tip)
{
    CString s;
    if (!LookupString(id, s))
        return;
    // The first line feed parts the two: "Open a file\nOpen" gives the prompt "Open a file" and
    // the tip "Open". Without one the whole string is the prompt and the tip is empty. When the id
    // has no string, both outputs keep what the caller had in them.
    int nl = s.Find('\n');
    *prompt = ToQString(nl < 0 ? s : s.Left(nl));
    *tip = nl < 0 ? QString() : ToQString(s.Mid(nl + 1));
}

Qt::ToolBarArea AreaOf(DWORD style)
{
    // The first side found wins, in the order top, bottom, left, right, so CBRS_ALIGN_ANY means
    // top, and so does a style with no side at all.
    if (style & CBRS_ALIGN_TOP)
        return Qt::TopToolBarArea;
    if (style & CBRS_ALIGN_BOTTOM)
        return Qt::BottomToolBarArea;
    if (style & CBRS_ALIGN_LEFT)
        return Qt::LeftToolBarArea;
    if (style & CBRS_ALIGN_RIGHT)
        return Qt::RightToolBarArea;
    return Qt::TopToolBarArea;
}
}

CFrameWnd* CControlBar::GetDockingFrame() const { return DYNAMIC_DOWNCAST(CFrameWnd, GetParent()); }

// What the bar's own controls tell it and the bar does not take goes on to
// the window that owns the bar, as the class library's bars do: a combo box
// on a tool bar is the frame's control.
BOOL CControlBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (CWnd::OnWndMsg(message, wParam, lParam, pResult))
        return TRUE;
    // Only a control's notification carries a handle in lParam. A WM_COMMAND with lParam 0 stops
    // here, and so do other messages the bar did not take.
    CWnd* pOwner = message == WM_COMMAND && lParam != 0 ? GetParent() : nullptr;
    if (!pOwner)
        return FALSE;
    *pResult = pOwner->SendMessage(message, wParam, lParam);
    return TRUE;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // A bar whose parent is not a frame, such as a dialog's, gets no idle update, and a hidden bar
    // is skipped.
    if (CFrameWnd* frame = GetDockingFrame())
        if (GetStyle() & WS_VISIBLE)
            OnUpdateCmdUI(frame, BOOL(wParam));
    return 0;
}

// Tool bar.
class CToolCmdUI : public CCmdUI {
public:
    QAction* action = nullptr;
    CToolBar::Button* button = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
        // The state goes into the list entry as well as the action, since Rebuild makes new
        // actions from the entries and would otherwise lose it.
        if (button)
            button->style = bOn ? (button->style & ~TBBS_DISABLED) : (button->style | TBBS_DISABLED);
        if (action)
            action->setEnabled(bOn);
    }
    void SetCheck(int nCheck) override
    {
        m_nCheck = nCheck;
        if (button)
            button->style = nCheck ? (button->style | TBBS_CHECKED) : (button->style & ~TBBS_CHECKED);
        if (action) {
            // Buttons start out not checkable; the first SetCheck makes the action checkable so
            // that it can show the mark.
            action->setCheckable(true);
            action->setChecked(nCheck != 0);
        }
    }
    // A handler shared with a menu item may set a text; the button keeps its own.
    void SetText(LPCTSTR) override {}
};

struct CToolBar::Images {
    std::vector<QPixmap> list;
    QSize button;  // empty: the style's own
    bool labelled = false;
};

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() = default;

HWIDGET CToolBar::CreateWidget(HWIDGET hParent, const CREATESTRUCT&)
{
    QWidget* pParent = QtWidget(hParent);
    auto* bar = new TWndWidget<QToolBar>(this, pParent);
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 15));
    // A main window takes the bar into the area of its style, a parent with a box layout takes it
    // as the first item, and under another parent the bar is just a child.
    if (auto* mw = qobject_cast<QMainWindow*>(pParent))
        mw->addToolBar(AreaOf(m_dwStyle), bar);
    else if (auto* box = pParent ? qobject_cast<QBoxLayout*>(pParent->layout()) : nullptr)
        box->insertWidget(0, bar);  // a dialog's bar heads its layout
    return WidgetHandle(bar);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID)
{
    // The low 16 bits are the bar's own CBRS_ styles and the rest are window styles: CBRS_TOP
    // (0x2800) stays in m_dwStyle while WS_VISIBLE goes on to the window. This must come before
    // CWnd::CreateEx, because CreateWidget reads m_dwStyle to choose the area.
    m_dwStyle = dwStyle & 0xFFFF;
    if (!pParentWnd)
        return FALSE;
    return CWnd::CreateEx(0, "ToolbarWindow32", nullptr, (dwStyle & ~0xFFFFu) | WS_CHILD, 0, 0, 0, 0,
                          pParentWnd->m_hWnd, nID);
}

void CToolBar::SetBarStyle(DWORD dwStyle)
{
    m_dwStyle = dwStyle;
    if (auto* bar = qobject_cast<QToolBar*>(GetWidget(this))) {
        if (auto* mw = qobject_cast<QMainWindow*>(bar->parentWidget())) {
            // Read before the move and put back after it, so that changing sides neither shows a
            // hidden bar nor hides a shown one. isVisibleTo gives the bar's own state even while
            // the frame itself is not on screen.
            bool visible = bar->isVisibleTo(mw);
            mw->addToolBar(AreaOf(dwStyle), bar);
            bar->setVisible(visible);
        }
    }
    Rebuild();
}

BOOL CToolBar::LoadBitmap(UINT nIDResource)
{
    QPixmap strip;
    // A failed load leaves the pictures of the last strip in use.
    if (!LoadResourcePixmap("toolbar", nIDResource, strip))
        return FALSE;
    if (!m_pImages)
        m_pImages = std::make_unique<Images>();
    m_pImages->list.clear();
    // Whole images only: a strip 50 pixels wide gives three, and its last 2 pixels are dropped.
    for (int x = 0; x + 16 <= strip.width(); x += 16)
        m_pImages->list.push_back(strip.copy(x, 0, 16, std::min(15, strip.height())));
    Rebuild();
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    if (!m_pImages)
        m_pImages = std::make_unique<Images>();
    m_pImages->button = QSize(int(sizeButton.cx), int(sizeButton.cy));
    m_pImages->labelled = sizeImage.cy > 15;
    Rebuild();
}

BOOL CToolBar::SetButtons(const UINT* ids, int n)
{
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < n; ++i) {
        // Id 0 stands for a separator and takes no picture: the ids 100, 0, 101 get the images 0,
        // -1, 1. With a null array the bar gets n separators.
        UINT id = ids ? ids[i] : 0;
        if (id == 0)
            m_buttons.push_back({0, TBBS_SEPARATOR, -1});
        else
            m_buttons.push_back({id, TBBS_BUTTON, image++});
    }
    Rebuild();
    return TRUE;
}

UINT CToolBar::GetItemID(int i) const { return i >= 0 && i < GetCount() ? m_buttons[size_t(i)].id : 0; }

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // The entry's attached control is not touched, so changing a separator's width keeps the
    // control in it.
    Button& b = m_buttons[size_t(nIndex)];
    b.id = nID;
    b.style = nStyle;
    b.image = iImage;
    Rebuild();
}

BOOL CToolBar::AttachControl(int nIndex, CWnd* pControl)
{
    // Only a separator can hold a control, and the control's window must already have been made.
    if (nIndex < 0 || nIndex >= GetCount() || !(m_buttons[size_t(nIndex)].style & TBBS_SEPARATOR) || !pControl ||
        !GetWidget(pControl))
        return FALSE;
    m_buttons[size_t(nIndex)].control = pControl;
    Rebuild();
    return TRUE;
}

void CToolBar::SetHeight(int cy)
{
    m_nHeight = cy > 0 ? cy : 0;
    ApplyHeight();
}

void CToolBar::ApplyHeight()
{
    auto* bar = qobject_cast<QToolBar*>(GetWidget(this));
    if (!bar || m_nHeight <= 0)
        return;
    // The bottom margin is cleared first so that sizeHint measures the button row alone and not
    // the margin of an earlier call. With a height of 60 and a row of 26 the margin becomes 34,
    // which keeps the buttons at the top.
    QMargins margins = bar->contentsMargins();
    margins.setBottom(0);
    bar->setContentsMargins(margins);
    const int row = bar->sizeHint().height();
    margins.setBottom(std::max(0, m_nHeight - row));
    bar->setContentsMargins(margins);
    bar->setFixedHeight(m_nHeight);
}

void CToolBar::Rebuild()
{
    auto* bar = qobject_cast<QToolBar*>(GetWidget(this));
    if (!bar)
        return;
    // Attached controls live in holders the bar's actions own: they are taken
    // out before the actions go.
    for (const Button& b : m_buttons)
        if (b.control && GetWidget(b.control)) {
            GetWidget(b.control)->hide();
            GetWidget(b.control)->setParent(bar);
        }
    bar->clear();
    const bool labelled = m_pImages && m_pImages->labelled;
    bar->setToolButtonStyle(labelled ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    HWND hParent = GetParent() ? GetParent()->m_hWnd : nullptr;
    for (const Button& b : m_buttons) {
        if (b.style & TBBS_SEPARATOR) {
            // SetButtons gives separators the image -1, which draws the standard line. A width
            // above 0 or a control needs a holder widget instead; a control with no width given
            // gets 8 pixels.
            if (b.image > 0 || b.control) {
                auto* holder = new QWidget;
                holder->setFixedWidth(b.image > 0 ? b.image : 8);
                if (QWidget* w = b.control ? GetWidget(b.control) : nullptr) {
                    auto* layout = new QHBoxLayout(holder);
                    layout->setContentsMargins(0, 0, 0, 0);
                    w->setParent(holder);
                    layout->addWidget(w);
                    w->show();
                }
                bar->addWidget(holder);
            } else {
                bar->addSeparator();
            }
            continue;
        }
        QString prompt, tip;
        CommandTexts(b.id, &prompt, &tip);
        QIcon icon;
        // An image number outside the strip leaves the button without a picture.
        if (m_pImages && b.image >= 0 && size_t(b.image) < m_pImages->list.size())
            icon = QIcon(m_pImages->list[size_t(b.image)]);
        // The action's text is what a labelled bar shows under the picture, so the short tip is
        // preferred to the long prompt.
        QAction* act = bar->addAction(icon, tip.isEmpty() ? prompt : tip);
        act->setData(b.id);
        if (QWidget* button = m_pImages && !m_pImages->button.isEmpty() ? bar->widgetForAction(act) : nullptr)
            button->setMinimumSize(m_pImages->button);
        if (m_dwStyle & CBRS_TOOLTIPS)
            act->setToolTip(tip);
        if (m_dwStyle & CBRS_FLYBY)
            act->setStatusTip(prompt);
        act->setEnabled(!(b.style & TBBS_DISABLED));
        if (b.style & TBBS_CHECKED) {
            act->setCheckable(true);
            act->setChecked(true);
        }
        UINT id = b.id;
        // Posted, not sent: the command runs after Qt has finished with the click, so a handler
        // may rebuild the bar without deleting the action that is still sending its signal. The
        // lambda holds the parent's handle and the id, not the entry, which may move or go.
        QObject::connect(act, &QAction::triggered, act, [hParent, id] { ::PostMessage(hParent, WM_COMMAND, id, 0); });
    }
    // New buttons can change the row's height, so the margin below it is worked out again.
    ApplyHeight();
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    auto* bar = qobject_cast<QToolBar*>(GetWidget(this));
    QList<QAction*> actions = bar ? bar->actions() : QList<QAction*>();
    int a = 0;
    // Rebuild adds exactly one action per entry, separators and holders included, so both indexes
    // step together even over the entries that are skipped.
    for (size_t i = 0; i < m_buttons.size(); ++i, ++a) {
        if (m_buttons[i].style & TBBS_SEPARATOR)
            continue;
        CToolCmdUI ui;
        ui.m_nID = m_buttons[i].id;
        ui.m_nIndex = UINT(i);
        ui.m_pOther = this;
        ui.button = &m_buttons[i];
        ui.action = a < actions.size() ? actions[a] : nullptr;
        ui.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// Status bar.
HWIDGET CStatusBar::CreateWidget(HWIDGET hParent, const CREATESTRUCT&)
{
    QWidget* pParent = QtWidget(hParent);
    auto* bar = new TWndWidget<QStatusBar>(this, pParent);
    bar->setSizeGripEnabled(false);
    if (auto* mw = qobject_cast<QMainWindow*>(pParent))
        mw->setStatusBar(bar);
    return WidgetHandle(bar);
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & 0xFFFF;
    if (!pParentWnd)
        return FALSE;
    return CWnd::CreateEx(0, "msctls_statusbar32", nullptr, (dwStyle & ~0xFFFFu) | WS_CHILD, 0, 0, 0, 0,
                          pParentWnd->m_hWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int n)
{
    auto* bar = qobject_cast<QStatusBar*>(GetWidget(this));
    // Deleting a label also takes it out of the status bar, so the new panes do not line up behind
    // the old ones.
    for (Pane& p : m_panes)
        delete QtWidget(p.label);
    m_panes.clear();
    for (int i = 0; i < n; ++i) {
        Pane p{ids ? ids[i] : 0, CString(), nullptr, 0};
        if (p.id == 0)
            LookupString(0xE001, p.text);  // the idle message, "Ready"
        else
            LookupString(p.id, p.text);
        // Without a widget the panes keep their texts and have no label.
        if (bar) {
            auto* label = new QLabel(ToQString(p.text));
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            if (i == 0) {
                // The message pane takes the room the indicators leave; a
                // longer text is cut where the pane ends and never widens
                // the window.
                label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
                bar->addWidget(label, 1);
            } else {
                // An indicator is as wide as its string, whatever it shows later.
                label->setFixedWidth(label->fontMetrics().horizontalAdvance(label->text()) + 8);
                bar->addPermanentWidget(label);
            }
            p.label = WidgetHandle(label);
        }
        m_panes.push_back(p);
    }
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int i, LPCTSTR text, BOOL)
{
    if (i < 0 || i >= GetCount())
        return FALSE;
    Pane& p = m_panes[size_t(i)];
    // A null text empties the pane.
    p.text = text ? text : "";
    if (p.label)
        static_cast<QLabel*>(QtWidget(p.label))->setText(ToQString(p.text));
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[size_t(i)].id == nIDFind)
            return i;
    return -1;
}

void CStatusBar::SetPaneProgress(int i, int nPos, int nRange)
{
    if (i < 0 || i >= GetCount() || !m_panes[size_t(i)].label)
        return;
    Pane& pane = m_panes[size_t(i)];
    auto* label = static_cast<QLabel*>(QtWidget(pane.label));
    // Dropping the style sheet gives the label its plain background back.
    if (nRange <= 0 || nPos <= 0) {
        pane.nFilled = 0;
        label->setStyleSheet(QString());
        return;
    }
    // Progress past the range counts as full. 25 of 100 on a label 200 pixels wide gives f = 0.25
    // and nFilled = 51; the added 1 keeps even the smallest progress apart from 0, which means no
    // bar.
    const double f = std::min(1.0, double(nPos) / nRange);
    // Setting a style sheet costs far more than the few pixels it moves.
    const int nFilled = int(f * label->width()) + 1;
    if (nFilled == pane.nFilled)
        return;
    pane.nFilled = nFilled;
    // Two colour stops only 0.0001 apart make a sharp edge out of the gradient.
    label->setStyleSheet(QString("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #000080, "
                                 "stop:%1 #000080, stop:%2 transparent, stop:1 transparent); }")
                             .arg(f)
                             .arg(std::min(1.0, f + 0.0001)));
}

CString CStatusBar::GetPaneText(int i) const { return i >= 0 && i < GetCount() ? m_panes[size_t(i)].text : CString(); }

// Command routing does not touch the panes: their texts change through SetIndicators and
// SetPaneText.
void CStatusBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}
