// Controls notify their parent as Windows controls do: WM_COMMAND with the
// control's id and code, WM_HSCROLL from sliders, only for the user's own
// changes, and still after another object has taken the control over.
#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/resource.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/wnd_p.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <tuple>
#include <vector>

namespace {
constexpr UINT kNotifyDlg = 7200;
constexpr UINT kButton = 1201, kEdit = 1202, kList = 1203, kCombo = 1204, kSlider = 1205, kCheck = 1206;
// The trackbar's scroll codes.
constexpr UINT kLineUp = 0, kLineDown = 1, kPageUp = 2, kTop = 6, kBottom = 7, kEndTrack = 8;

// Each test calls this before creating its dialog, since Create looks the template up by its id.
// Registering the same id again in a later test is expected to work.
void RegisterTemplate()
{
    RegisterDialogResource({kNotifyDlg,
                            "Notify",
                            200,
                            120,
                            {
                                {DlgCtl::PushButton, kButton, "Go", 5, 5, 50, 14, 0},
                                {DlgCtl::Edit, kEdit, "", 60, 5, 100, 12, 0},
                                {DlgCtl::ListBox, kList, "", 5, 25, 60, 40, 0},
                                {DlgCtl::DropDownList, kCombo, "", 70, 25, 60, 40, 0},
                                {DlgCtl::Trackbar, kSlider, "", 5, 70, 100, 15, 0},
                                {DlgCtl::AutoCheckBox, kCheck, "Check", 5, 90, 60, 10, 0},
                            }});
}

// One notification as the parent received it. For WM_COMMAND the position stays 0, so expected
// rows for those messages leave it out. The defaulted comparison covers the handle and position
// too.
struct Seen {
    UINT message;
    UINT id;
    UINT code;
    HWND from;
    int pos = 0;  // the slider's position as its parent sees it
    bool operator==(const Seen&) const = default;
};

// Lets a failed comparison of two lists print readable entries instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{" << s.message << ", " << s.id << ", " << s.code << ", " << s.from << ", " << s.pos << "}";
}

// Takes its controls over the way a dialog class does: data exchange for
// most, SubclassDlgItem for the check box. Each takeover deletes the object
// the template made.
class CTakeOverDlg : public CDialog {
public:
    CTakeOverDlg() : CDialog(kNotifyDlg) {}
    CButton m_button;
    CEdit m_edit;
    CListBox m_list;
    CComboBox m_combo;
    CSliderCtrl m_slider;
    CButton m_check;
    std::vector<Seen> m_seen;

    // The base class runs the data exchange, which attaches five of the controls, and the check
    // box follows. When Create returns, all six members stand for live windows and can be used by
    // the tests.
    BOOL OnInitDialog() override
    {
        BOOL r = CDialog::OnInitDialog();
        m_check.SubclassDlgItem(kCheck, this);
        return r;
    }
    // The exchange also runs on later UpdateData calls; DDX_Control attaches a member just while
    // it has no window yet, so repeating it does no harm.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kButton, m_button);
        DDX_Control(pDX, kEdit, m_edit);
        DDX_Control(pDX, kList, m_list);
        DDX_Control(pDX, kCombo, m_combo);
        DDX_Control(pDX, kSlider, m_slider);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A control's WM_COMMAND carries its handle in lParam. Commands without one, as from menus
        // or accelerators, are left out of the record.
        if (message == WM_COMMAND && lParam)
            m_seen.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        if (message == WM_HSCROLL) {
            auto h = reinterpret_cast<HWND>(lParam);
            // The scroll message has no room for the control's id, so it is found through the
            // handle; an unknown handle is recorded as id 0. The position is asked for right now,
            // during the notification, which is what proves that the parent already sees the new
            // value.
            CWnd* from = CWnd::FromHandlePermanent(h);
            m_seen.push_back(
                {message, from ? from->GetDlgCtrlID() : 0, LOWORD(wParam), h, int(::SendMessage(h, TBM_GETPOS, 0, 0))});
        }
        // Recording does not consume the message: the dialog still gets its normal handling.
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// Sends press and release straight to the control's widget, so the control needs neither the focus
// nor an active window. The release matters for sliders, which report the end of a move on it.
// Pass the text as well when typing into an edit, since the key code alone inserts nothing.
void Key(CWnd& ctl, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(GetWidget(&ctl), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(GetWidget(&ctl), &release);
}

// Presses and releases in the middle of the control. The release names the left button as its
// cause but lists no button as still held, which is how Qt describes the state after letting go.
void Click(CWnd& ctl)
{
    QWidget* w = GetWidget(&ctl);
    QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}
}  // namespace

TEST(ControlNotify, TakenOverControlsStillNotifyTheirDialog)
{
    RegisterTemplate();
    // Compared at the end to show that the takeovers, which replace the objects the template made,
    // leave no window behind.
    const size_t before = CountWindows();
    CTakeOverDlg dlg;
    ASSERT_TRUE(dlg.Create(kNotifyDlg));
    // The lookup by id must give the member itself and not the object the template made, otherwise
    // the rest would test the wrong object.
    ASSERT_EQ(dlg.GetDlgItem(kButton), &dlg.m_button);
    ASSERT_EQ(dlg.GetDlgItem(kCheck), &dlg.m_check);
    dlg.m_list.AddString("one");
    dlg.m_list.AddString("two");
    dlg.m_list.SetCurSel(0);
    dlg.m_combo.AddString("red");
    dlg.m_combo.AddString("green");
    dlg.m_combo.SetCurSel(0);
    dlg.m_slider.SetRange(0, 10);
    dlg.m_slider.SetPos(3);
    // Drops whatever the set-up may have caused, so that the list holds the user's actions alone.
    dlg.m_seen.clear();

    Click(dlg.m_button);
    Key(dlg.m_edit, Qt::Key_A, "a");
    Key(dlg.m_list, Qt::Key_Down);
    Key(dlg.m_combo, Qt::Key_Down);
    Key(dlg.m_slider, Qt::Key_Right);
    Click(dlg.m_check);

    // Seven entries for six actions, because the slider tells two things: the step from 3 to 4
    // and, on release, the end of the move. The order is that of the actions above.
    const std::vector<Seen> expected = {
        {WM_COMMAND, kButton, BN_CLICKED, dlg.m_button.m_hWnd},
        {WM_COMMAND, kEdit, EN_CHANGE, dlg.m_edit.m_hWnd},
        {WM_COMMAND, kList, LBN_SELCHANGE, dlg.m_list.m_hWnd},
        {WM_COMMAND, kCombo, CBN_SELCHANGE, dlg.m_combo.m_hWnd},
        {WM_HSCROLL, kSlider, kLineDown, dlg.m_slider.m_hWnd, 4},
        {WM_HSCROLL, kSlider, kEndTrack, dlg.m_slider.m_hWnd, 4},
        {WM_COMMAND, kCheck, BN_CLICKED, dlg.m_check.m_hWnd},
    };
    EXPECT_EQ(dlg.m_seen, expected);
    CString text;
    dlg.m_edit.GetWindowText(text);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(dlg.m_list.GetCurSel(), 1);
    EXPECT_EQ(dlg.m_combo.GetCurSel(), 1);
    EXPECT_EQ(dlg.m_slider.GetPos(), 4);
    EXPECT_EQ(dlg.m_check.GetCheck(), 1);
    dlg.DestroyWindow();
    EXPECT_EQ(CountWindows(), before);
}

TEST(ControlNotify, SlidersTellOnlyTheUsersMoves)
{
    RegisterTemplate();
    CTakeOverDlg dlg;
    ASSERT_TRUE(dlg.Create(kNotifyDlg));
    CSliderCtrl& slider = dlg.m_slider;
    // Ranges that move the slider, and positions set from code, say nothing.
    slider.SetPos(50);
    // The position follows the range: 50 is pulled down to the new maximum 9, then to 5 when the
    // maximum drops. With the minimum raised to 3, asking for 0 gives 3.
    slider.SetRange(1, 9);
    EXPECT_EQ(slider.GetPos(), 9);
    slider.SendMessage(TBM_SETRANGEMAX, TRUE, 5);
    EXPECT_EQ(slider.GetPos(), 5);
    slider.SendMessage(TBM_SETRANGEMIN, TRUE, 3);
    slider.SetPos(0);
    EXPECT_EQ(slider.GetPos(), 3);
    EXPECT_TRUE(dlg.m_seen.empty());

    // The user's keys: each move, then its end when the key is let go; the
    // parent already reads the new position.
    const HWND h = slider.m_hWnd;
    // Starting from 3 in the range 3 to 5, the keys lead to 4, 5, 4 and 3, and Page Up stays at 3.
    // Each key gives a scroll code and an end code with the same position.
    Key(slider, Qt::Key_Right);
    Key(slider, Qt::Key_End);
    Key(slider, Qt::Key_Left);
    Key(slider, Qt::Key_Home);
    Key(slider, Qt::Key_PageUp);  // already at the top: reported, not moved
    const std::vector<Seen> expected = {
        {WM_HSCROLL, kSlider, kLineDown, h, 4}, {WM_HSCROLL, kSlider, kEndTrack, h, 4},
        {WM_HSCROLL, kSlider, kBottom, h, 5},   {WM_HSCROLL, kSlider, kEndTrack, h, 5},
        {WM_HSCROLL, kSlider, kLineUp, h, 4},   {WM_HSCROLL, kSlider, kEndTrack, h, 4},
        {WM_HSCROLL, kSlider, kTop, h, 3},      {WM_HSCROLL, kSlider, kEndTrack, h, 3},
        {WM_HSCROLL, kSlider, kPageUp, h, 3},   {WM_HSCROLL, kSlider, kEndTrack, h, 3},
    };
    EXPECT_EQ(dlg.m_seen, expected);
    dlg.DestroyWindow();
}

TEST(ControlNotify, EditsTellWhenTheyGainAndLoseTheFocus)
{
    RegisterTemplate();
    CTakeOverDlg dlg;
    ASSERT_TRUE(dlg.Create(kNotifyDlg));
    for (QEvent::Type type : {QEvent::FocusIn, QEvent::FocusOut}) {
        // The event is sent directly and the real focus does not move, so the result does not
        // depend on the test window being active.
        QFocusEvent e(type, Qt::TabFocusReason);
        QCoreApplication::sendEvent(GetWidget(&dlg.m_edit), &e);
    }
    const std::vector<Seen> expected = {
        {WM_COMMAND, kEdit, EN_SETFOCUS, dlg.m_edit.m_hWnd},
        {WM_COMMAND, kEdit, EN_KILLFOCUS, dlg.m_edit.m_hWnd},
    };
    // The record was not cleared after Create, so this also shows that making the dialog and
    // taking its controls over notified nothing.
    EXPECT_EQ(dlg.m_seen, expected);
    dlg.DestroyWindow();
}

TEST(ControlNotify, AListGainingTheFocusChoosesNothing)
{
    RegisterTemplate();
    CTakeOverDlg dlg;
    ASSERT_TRUE(dlg.Create(kNotifyDlg));
    for (int round = 0; round < 2; ++round) {
        // Again after the list was emptied and filled anew.
        dlg.m_list.ResetContent();
        dlg.m_list.AddString("one");
        dlg.m_list.AddString("two");
        // Filling the list is not under test here; the record starts empty just before the focus
        // arrives.
        dlg.m_seen.clear();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(GetWidget(&dlg.m_list), &in);
        EXPECT_EQ(dlg.m_list.GetCurSel(), LB_ERR);
        EXPECT_TRUE(dlg.m_seen.empty());
        // The user's first key chooses.
        Key(dlg.m_list, Qt::Key_Down);
        // Which item the first key picks is left open; what counts is that something is chosen and
        // told exactly once.
        EXPECT_NE(dlg.m_list.GetCurSel(), LB_ERR);
        const std::vector<Seen> expected = {{WM_COMMAND, kList, LBN_SELCHANGE, dlg.m_list.m_hWnd}};
        EXPECT_EQ(dlg.m_seen, expected);
        // Takes the focus away again, so that the next round's focus event is a fresh gain.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(GetWidget(&dlg.m_list), &out);
    }
    dlg.DestroyWindow();
}

TEST(ControlNotify, AnEditsLimitHoldsForTypingAndNeverCutsWhatTheProgramSets)
{
    RegisterTemplate();
    CTakeOverDlg dlg;
    ASSERT_TRUE(dlg.Create(kNotifyDlg));
    // A reply's address line may be longer than anyone could type.
    CString strLong;
    for (int i = 0; i < 5000; ++i)
        strLong += ("user" + std::to_string(i) + "@example.org, ").c_str();
    // Each address has 18 characters besides its number. The numbers 0 to 4999 add 18,890 digits,
    // so the text is 5000 * 18 + 18,890 = 108,890 long.
    ASSERT_GT(strLong.GetLength(), 100000);
    dlg.m_edit.SetWindowText(strLong);
    CString strBack;
    dlg.m_edit.GetWindowText(strBack);
    EXPECT_EQ(strBack.GetLength(), strLong.GetLength());
    // Compared inside EXPECT_TRUE, so a failure does not print two texts of this size.
    EXPECT_TRUE(strBack == strLong);
    // Typing into it is refused rather than cutting it.
    Key(dlg.m_edit, Qt::Key_A, "a");
    dlg.m_edit.GetWindowText(strBack);
    // No limit has been set by the test at this point, so it is the edit's starting limit that
    // refuses the key.
    EXPECT_EQ(strBack.GetLength(), strLong.GetLength());
    // A short text grows by typing up to the limit and no further.
    dlg.m_edit.SetWindowText("abc");
    // Three characters are there, so of the four keys below two fit and two are refused, which
    // leaves five.
    dlg.m_edit.SendMessage(EM_LIMITTEXT, 5, 0);
    for (int i = 0; i < 4; ++i)
        Key(dlg.m_edit, Qt::Key_X, "x");
    dlg.m_edit.GetWindowText(strBack);
    EXPECT_EQ(strBack.GetLength(), 5);
    dlg.DestroyWindow();
}
