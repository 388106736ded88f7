// Form views (controls from a template, data exchange, scrolling), static
// splitters (panes by row and column, sizes, dragging a bar, a splitter whose
// bars cannot be dragged) and the caret drawn over a window.
#include <gtest/gtest.h>

#include "platform/ui/caret.h"
#include "platform/ui/windowdc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/responder.h"
#include "platform/ui/splitter.h"
#include "platform/base/stringtable.h"
#include "platform/ui/view.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/wnd_p.h"

#include <QImage>
#include <QWidget>

namespace {
// Builds real frames around form views and splitters, drives them with messages and calls, and
// compares the resulting widget geometry, member values and active view. A form's template has to
// be registered before its frame is created, because the view finds it by this id. The splitter
// tests keep the splitter on the stack and hand it to a frame that creates the panes while it is
// itself being created, so each destroys the frame before returning. The caret test needs no
// frame: it grabs a small white window and looks for inverted pixels.
constexpr UINT kForm = 7300;

void RegisterForm()
{
    // The range check formats its report from this string, so the validation test depends on it as
    // much as on the template.
    RegisterString(AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2.");
    RegisterDialogResource({kForm,
                            "",
                            200,
                            100,
                            {
                                {DlgCtl::Static, 0xFFFF, "Subject:", 5, 5, 40, 10, 0},
                                {DlgCtl::Edit, 2001, "", 50, 5, 100, 12, 0},
                                {DlgCtl::Edit, 2002, "", 50, 20, 40, 12, 0},
                                {DlgCtl::PushButton, 2003, "Send", 5, 80, 50, 14, 0},
                            }});
}

class CTestForm : public CFormView {
    DECLARE_DYNCREATE(CTestForm)
public:
    CTestForm() : CFormView(kForm) {}
    CString m_subject = "hello";
    int m_count = 3;
    int m_sent = 0;
    // Runs in both directions: the initial update writes the members to the controls, and
    // UpdateData(TRUE) reads them back. The order matters, since a count out of range ends the
    // exchange after the subject has already been stored.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 2001, m_subject);
        DDX_Text(pDX, 2002, m_count);
        DDV_MinMaxInt(pDX, m_count, 0, 9);
    }
    afx_msg void OnSend() { ++m_sent; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestForm, CFormView)
BEGIN_MESSAGE_MAP(CTestForm, CFormView)
    ON_BN_CLICKED(2003, OnSend)
END_MESSAGE_MAP()

class CWhiteView : public CView {
    DECLARE_DYNCREATE(CWhiteView)
public:
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(255, 255, 255));
    }
};
IMPLEMENT_DYNCREATE(CWhiteView, CView)

CFrameWnd* NewFrame(CRuntimeClass* view)
{
    // On the heap because a frame deletes itself when its window is destroyed; the tests call
    // DestroyWindow and must not delete it as well.
    auto* frame = new CFrameWnd;
    CCreateContext ctx;
    // The frame's default client creation takes the view class from this context and makes the
    // view inside Create.
    ctx.m_pNewViewClass = view;
    EXPECT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400), nullptr, 0, 0, &ctx));
    // Sends the view its initial update, which for a form is what first fills the controls.
    frame->InitialUpdateFrame(nullptr, TRUE);
    return frame;
}

// Relative to the parent widget, so a scrolled control shows up as a changed position. A null
// window or one without a widget gives an empty rectangle, and the comparison fails instead of
// crashing.
QRect Geometry(CWnd* w) { return w && GetWidget(w) ? GetWidget(w)->geometry() : QRect(); }
}

TEST(FormView, ControlsFromTheTemplateAndDataExchange)
{
    RegisterForm();
    CFrameWnd* frame = NewFrame(RUNTIME_CLASS(CTestForm));
    auto* form = DYNAMIC_DOWNCAST(CTestForm, frame->GetActiveView());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetDlgCtrlID(), UINT(AFX_IDW_PANE_FIRST));
    // The initial update put the members into the controls.
    CString text;
    form->GetDlgItemText(2001, text);
    EXPECT_STREQ(text, "hello");
    form->GetDlgItemText(2002, text);
    EXPECT_STREQ(text, "3");

    form->SetDlgItemText(2001, "changed");
    form->SetDlgItemText(2002, "7");
    EXPECT_TRUE(form->UpdateData(TRUE));
    EXPECT_STREQ(form->m_subject, "changed");
    EXPECT_EQ(form->m_count, 7);

    // A failed validation reports, keeps the form open on the control; the
    // member holds what was typed, as the exchange took it before the check.
    {
        // Has to exist before UpdateData, since the failed check raises a message box that this
        // object answers and records.
        CModalResponder r;
        form->SetDlgItemText(2002, "12");
        EXPECT_FALSE(form->UpdateData(TRUE));
        ASSERT_EQ(r.Asked().size(), 1u);
        EXPECT_EQ(r.Asked()[0].text, "Please enter an integer between 0 and 9.");
        EXPECT_EQ(form->m_count, 12);
    }
    // A button of the form reaches the view's message map.
    form->SendMessage(WM_COMMAND, WPARAM(MAKELONG(2003, BN_CLICKED)), 0);
    EXPECT_EQ(form->m_sent, 1);
    frame->DestroyWindow();
}

TEST(FormView, ControlsMoveWhenTheFormScrolls)
{
    RegisterForm();
    CFrameWnd* frame = NewFrame(RUNTIME_CLASS(CTestForm));
    auto* form = DYNAMIC_DOWNCAST(CTestForm, frame->GetActiveView());
    ASSERT_NE(form, nullptr);
    // Leaves at least 180 pixels to scroll across and 102 down, so the position (10, 20) below is
    // reached without being clamped.
    form->MoveWindow(0, 0, 120, 60);  // smaller than the 300 x 162 form
    const QRect before = Geometry(form->GetDlgItem(2002));
    form->ScrollToPosition(CPoint(10, 20));
    EXPECT_EQ(form->GetScrollPosition(), CPoint(10, 20));
    EXPECT_EQ(Geometry(form->GetDlgItem(2002)).topLeft(), before.topLeft() - QPoint(10, 20));
    // Scrolling back has to restore the exact position, which shows that the moves leave no offset
    // behind.
    form->ScrollToPosition(CPoint(0, 0));
    EXPECT_EQ(Geometry(form->GetDlgItem(2002)).topLeft(), before.topLeft());
    frame->DestroyWindow();
}

namespace {
// Puts a splitter where a frame would normally have its single view. It only borrows the splitter,
// which has to outlive the frame's window.
class CSplitFrame : public CFrameWnd {
public:
    CSplitFrame(CSplitterWnd* splitter, int rows, int cols) : m_splitter(splitter), m_nRows(rows), m_nCols(cols) {}
    CSplitterWnd* m_splitter;
    int m_nRows, m_nCols;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        // Comes before the panes, which are created as children of the splitter. A failure here or
        // in any pane returns FALSE and makes the frame's creation fail.
        if (!m_splitter->CreateStatic(this, m_nRows, m_nCols, WS_CHILD | WS_VISIBLE))
            return FALSE;
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < m_nCols; ++c)
                if (!m_splitter->CreateView(r, c, RUNTIME_CLASS(CWhiteView), c == 0 ? CSize(159, 299) : CSize(100, 100),
                                            pContext))
                    return FALSE;
        return TRUE;
    }
};

// Its bars cannot be dragged: mouse messages get the default processing.
class CFixedSplitterWnd : public CSplitterWnd {
public:
    // Default() hands the message to the default window processing, so the base class never starts
    // tracking the bar.
    afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
    afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
    // Drops the requested row and column, so any request activates pane (0, 0).
    void SetActivePane(int, int, CWnd* = nullptr) override { CSplitterWnd::SetActivePane(0, 0, nullptr); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFixedSplitterWnd, CSplitterWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void Drag(CWnd* w, CPoint from, CPoint to)
{
    // Positions are in the client coordinates of w. The three messages follow the order of a real
    // drag, and the last carries no MK_LBUTTON because the button is up by then.
    w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(from.x), WORD(from.y)));
    w->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(to.x), WORD(to.y)));
    w->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(WORD(to.x), WORD(to.y)));
}

CSplitFrame* NewSplitFrame(CSplitterWnd* splitter, int rows, int cols, int height = 300)
{
    auto* frame = new CSplitFrame(splitter, rows, cols);
    // Names no view class, since OnCreateClient chooses the class for each pane itself.
    CCreateContext ctx;
    EXPECT_TRUE(frame->Create(nullptr, "Split", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 400), nullptr, 0, 0, &ctx));
    frame->ShowWindow(SW_SHOW);
    // Gives the splitter an exact size whatever the frame's borders leave, so the expected pane
    // sizes can be computed from 700 and the height.
    splitter->MoveWindow(0, 0, 700, height);
    return frame;
}
}

TEST(Splitter, StaticPanesByRowAndColumn)
{
    CSplitterWnd splitter;
    CSplitFrame* frame = NewSplitFrame(&splitter, 1, 2);
    EXPECT_EQ(splitter.GetDlgCtrlID(), UINT(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetColumnCount(), 2);
    CWnd* left = splitter.GetPane(0, 0);
    CWnd* right = splitter.GetPane(0, 1);
    ASSERT_TRUE(left && right);
    // Pane ids count up from 0xE900 by column and by 16 for each row. The first pane shares its id
    // with the splitter, which does not clash because they have different parents.
    EXPECT_EQ(left->GetDlgCtrlID(), UINT(0xE900));
    EXPECT_EQ(right->GetDlgCtrlID(), UINT(0xE901));
    EXPECT_EQ(splitter.GetPane(1, 0), nullptr);
    EXPECT_EQ(left->GetParentFrame(), frame);
    // The splitter fills the frame's client area in place of a view.
    EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PANE_FIRST), &splitter);

    // The first column has its ideal width, the last the rest.
    EXPECT_EQ(Geometry(left), QRect(0, 0, 159, 300));
    EXPECT_EQ(Geometry(right), QRect(159 + CSplitterWnd::kSplitterGap, 0, 700 - 159 - CSplitterWnd::kSplitterGap, 300));
    int cur = 0, min = 0;
    splitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 159);

    struct Case {
        int ideal, min, width;
    };
    // An ideal of 200 is above its minimum and is kept; 5 is below the minimum of 10, so the
    // column collapses to 0; 900 exceeds the splitter and is cut to what the gap leaves, with
    // nothing for the last column.
    for (const Case& c : {Case{200, 10, 200}, Case{5, 10, 0}, Case{900, 0, 700 - CSplitterWnd::kSplitterGap}}) {
        // The new sizes take effect with RecalcLayout, so the widths are read only after it.
        splitter.SetColumnInfo(0, c.ideal, c.min);
        splitter.RecalcLayout();
        splitter.GetColumnInfo(0, cur, min);
        EXPECT_EQ(cur, c.width) << c.ideal;
        EXPECT_EQ(Geometry(left).width(), c.width) << c.ideal;
    }
    // Puts the bar back at x = 159, which the drag below relies on.
    splitter.SetColumnInfo(0, 159, 0);
    splitter.RecalcLayout();

    // Dragging the bar gives the left pane the new width.
    Drag(&splitter, CPoint(161, 50), CPoint(251, 50));
    // The press at 161 is 2 pixels into the bar, and that offset is kept: 251 - 2 = 249.
    EXPECT_EQ(Geometry(left).width(), 249);
    // Activating a pane makes it the frame's active view.
    splitter.SetActivePane(0, 1);
    EXPECT_EQ(frame->GetActiveView(), right);
    int row = -1, col = -1;
    EXPECT_EQ(splitter.GetActivePane(&row, &col), right);
    EXPECT_EQ(col, 1);
    // Saved now because the pane's object goes with its window and must not be read after the
    // frame is destroyed.
    HWND hLeft = left->m_hWnd;
    frame->DestroyWindow();
    EXPECT_FALSE(IsWindow(hLeft));
}

TEST(Splitter, FixedSplitterIgnoresDragsAndActivatesTheFirstPane)
{
    CFixedSplitterWnd splitter;
    CSplitFrame* frame = NewSplitFrame(&splitter, 2, 1, 400);
    CWnd* top = splitter.GetPane(0, 0);
    CWnd* bottom = splitter.GetPane(1, 0);
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(bottom->GetDlgCtrlID(), UINT(0xE910));
    EXPECT_EQ(Geometry(top).height(), 299);
    // Pressed 2 pixels into the bar, the same offset that moves the ordinary splitter, so the
    // unchanged height is due to the overridden handlers.
    Drag(&splitter, CPoint(50, 301), CPoint(50, 100));
    EXPECT_EQ(Geometry(top).height(), 299);
    splitter.SetActivePane(1, 0);
    // The bottom pane was asked for, but the override activates the top one.
    EXPECT_EQ(frame->GetActiveView(), top);
    frame->DestroyWindow();
}

namespace {
class CPaintedWnd : public CWnd {
public:
    // The window exists as soon as the object does, as a parentless popup of the same 40 x 30 that
    // OnPaint fills.
    CPaintedWnd() { CreateEx(0, AfxRegisterWndClass(0), "caret", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, 0); }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        // Plain white everywhere, so a pixel inverted by the caret is exactly black.
        dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// Pixels of the window as it paints now: 'x' where the caret inverted it.
std::string Row(CWnd& w, int y, int x0, int x1)
{
    // Grabbing renders the widget on the spot, so no event loop has to run between a caret call
    // and the check. The row covers x0 up to but not including x1.
    QImage img = GetWidget(&w)->grab().toImage();
    std::string s;
    for (int x = x0; x < x1; ++x)
        s += img.pixelColor(x, y) == QColor(Qt::black) ? 'x' : '.';
    return s;
}
}

TEST(Caret, DrawnByTheOwnerWithCumulativeHiding)
{
    // Keeps a shown caret steady; with blinking on, a grab could fall into its dark phase. The
    // setting is not tied to these windows, so the end of the test sets a finite time again.
    SetCaretBlinkTime(INFINITE_BLINK);
    CPaintedWnd w, other;
    w.CreateSolidCaret(2, 10);
    CWnd::SetCaretPos(CPoint(5, 4));
    EXPECT_EQ(CWnd::GetCaretPos(), CPoint(5, 4));
    EXPECT_EQ(GetCaretOwner(), w.m_hWnd);
    EXPECT_EQ(Row(w, 6, 3, 9), "......");  // a new caret is hidden
    w.ShowCaret();
    // The caret is 2 wide at x = 5 and the row starts at x = 3, so the marks are the third and
    // fourth characters.
    EXPECT_EQ(Row(w, 6, 3, 9), "..xx..");
    EXPECT_EQ(Row(w, 14, 3, 9), "......");  // 10 rows from y 4
    EXPECT_EQ(Row(w, 13, 3, 9), "..xx..");

    // Hiding counts; another window cannot show or hide it.
    w.HideCaret();
    w.HideCaret();
    // Refused, and it must leave the count alone: after two hides, the first ShowCaret of the
    // owner still leaves one outstanding, and the second makes the caret visible.
    EXPECT_FALSE(::ShowCaret(other.m_hWnd));
    w.ShowCaret();
    EXPECT_EQ(Row(w, 6, 3, 9), "......");
    w.ShowCaret();
    EXPECT_EQ(Row(w, 6, 3, 9), "..xx..");
    CWnd::SetCaretPos(CPoint(0, 4));
    EXPECT_EQ(Row(w, 6, 0, 6), "xx....");
    EXPECT_EQ(Row(other, 6, 0, 6), "......");

    // A new caret replaces the old; a window's caret goes with the window.
    other.CreateSolidCaret(0, 0);
    EXPECT_EQ(GetCaretOwner(), other.m_hWnd);
    // The caret was visible in w until now; losing it to the other window removes it without a
    // call to HideCaret.
    EXPECT_EQ(Row(w, 6, 0, 6), "......");
    other.DestroyWindow();
    EXPECT_EQ(GetCaretOwner(), nullptr);
    // The caret already went with its window, so there is nothing left to destroy.
    EXPECT_FALSE(DestroyCaret());
    w.CreateSolidCaret(1, 1);
    EXPECT_TRUE(DestroyCaret());
    SetCaretBlinkTime(530);
}
