// The shared controls on real windows (offscreen): the picture, sample and
// owner-drawn controls, the colour picker, the progress pane, the font
// operations, the extended edit control, the preferences sheet and the tip
// of the day.
#include "settingstest.h"
#include "support/pump.h"

#include "core/appservices.h"
#include "core/bitmapstatic.h"
#include "core/colorpicker.h"
#include "core/oemdefaults.h"
#include "core/ownerdrawbutton.h"
#include "core/prefsheet.h"
#include "core/progressstatusbar.h"
#include "core/samplestatic.h"
#include "core/settingsources.h"
#include "core/tipdlg.h"
#include "core/userprefs.h"
#include "core/xedit.h"
#include "platform/draw/dc_p.h"
#include "platform/draw/look.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/frame.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "resources/bitmaps.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace settingstest;

namespace {

// A shown top-level window to put controls in.
class CHostWnd : public CWnd {
public:
    // The window is created visible and has no parent, so it has no owner to wait for, and the
    // controls placed in its 400 by 300 client area can be shown and painted at once.
    CHostWnd() { CreateEx(0, "Host", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0); }
};

class Controls : public ::testing::Test {
protected:
    // Google Test calls this once per suite, and the suite derived from this fixture inherits it,
    // as the preferences suites have their own copy. Registration therefore has to bear being
    // repeated within one process.
    static void SetUpTestSuite() { RegisterVelnaroResources(); }
};

// Returns the window's rectangle in the client coordinates of its parent, the same system that
// Create and MoveWindow take for a child. The window must have a parent.
CRect RectInParent(CWnd& w)
{
    CRect r;
    w.GetWindowRect(&r);
    w.GetParent()->ScreenToClient(&r);
    return r;
}

TEST_F(Controls, APictureControlTakesThePictureSizeAroundItsCentre)
{
    CHostWnd host;
    CBitmapStatic picture(IDB_SAFESURF_PICTURE);
    const CSize size = picture.GetBitmapSize();
    // A picture that failed to load could give a size of 0, and the position checks below would
    // then pass without proving anything.
    ASSERT_GT(size.cx, 2);
    ASSERT_GT(size.cy, 2);
    // Made twice as large as the picture: creation shrinks it around its centre.
    const CRect made(10, 20, 10 + 2 * size.cx, 20 + 2 * size.cy);
    ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE, made, &host, 100));
    // Half of the surplus goes to each side. For a picture of 40 by 30, the control is made 80 by
    // 60 at (10, 20); the margins are 20 and 15, so it ends as (30, 35) to (70, 65).
    EXPECT_EQ(RectInParent(picture),
              CRect(10 + size.cx / 2, 20 + size.cy / 2, 10 + size.cx / 2 + size.cx, 20 + size.cy / 2 + size.cy));

    // Without resizing the control keeps whatever size it has.
    picture.MoveWindow(0, 0, 3 * size.cx + 1, 3 * size.cy + 1);
    picture.SetBitmap(IDB_SAFESURF_PICTURE, TRUE, FALSE);
    EXPECT_EQ(RectInParent(picture), CRect(0, 0, 3 * size.cx + 1, 3 * size.cy + 1));
    // With it, the odd pixel of the difference goes by integer division.
    picture.SetBitmap(IDB_SAFESURF_PICTURE, TRUE, TRUE);
    // The control is 3 * cx + 1 wide, which leaves 2 * cx + 1 pixels over. With cx = 40 that is
    // 121 - 40 = 81, and 81 / 2 puts the left edge at 40 and the right edge at 80.
    EXPECT_EQ(RectInParent(picture), CRect((2 * size.cx + 1) / 2, (2 * size.cy + 1) / 2,
                                           (2 * size.cx + 1) / 2 + size.cx, (2 * size.cy + 1) / 2 + size.cy));
}

TEST_F(Controls, AClickOnASampleSwitchesItToNoneAndBack)
{
    CHostWnd host;
    CStatic plain;
    ASSERT_TRUE(plain.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 30), &host, 101));
    CSampleStatic sample;
    // The sample takes over a window that already exists instead of making its own. Being declared
    // after the plain control, it is also destroyed before it.
    ASSERT_TRUE(sample.SubclassWindow(plain.m_hWnd));
    // A COLORREF holds its bytes as 0x00BBGGRR, so this is pure red and not blue.
    sample.SetColor(0x0000FF);
    EXPECT_TRUE(sample.IsSolid());
    sample.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(sample.IsSolid());
    // The hatched look is drawn: red lines on white, "None" in the middle.
    QImage shot = QtWidget(sample.GetWidgetHandle())->grab().toImage();
    // Where exactly the hatching crosses the row is left open: one red pixel anywhere in row 15,
    // the middle of a control 30 pixels high, is enough. Columns 0 and 79 belong to the edge and
    // are left out.
    bool red = false;
    for (int x = 1; x < 79 && !red; ++x)
        red = shot.pixelColor(x, 15) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    sample.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(sample.IsSolid());
    shot = QtWidget(sample.GetWidgetHandle())->grab().toImage();
    // The middle pixel has the colour set before the first click, so switching to none must not
    // discard the stored colour.
    EXPECT_EQ(shot.pixelColor(40, 15), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0, 0, 0));  // the frame
}

// Paints the button into an image through its owner-draw entry.
QImage DrawButton(COwnerDrawButton& button, UINT state)
{
    // The image is exactly as large as the button. None of the colours the callers expect is
    // magenta, so a pixel that the button leaves unpainted fails its check.
    QImage image(20, 12, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    CDC dc;
    AttachDevice(dc, &image);
    // The state goes into the item state field, where the system passes flags such as ODS_SELECTED
    // and ODS_FOCUS. The button has to take its look from there, as no real press or focus change
    // takes place here.
    DRAWITEMSTRUCT dis{ODT_BUTTON, 1, 0, ODA_DRAWENTIRE, state, button.m_hWnd, &dc, RECT{0, 0, 20, 12}, 0};
    button.DrawItem(&dis);
    // The DC lets go of the image here, before the image is handed to the caller and the DC is
    // destroyed.
    dc.Detach();
    return image;
}

TEST_F(Controls, AnOwnerDrawnButtonHasTheFlatShadowBorderOfWindows95)
{
    CHostWnd host;
    COwnerDrawButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 20, 12), &host, 1));
    button.SetFaceColor(0x008000);
    const QColor face(0, 128, 0), black(0, 0, 0), light(255, 255, 255), shadow(128, 128, 128);

    // Black along the right and bottom edges, the highlight along the left
    // and top, the shadow one pixel inside the right and bottom.
    QImage up = DrawButton(button, 0);
    // In an image of 20 by 12 the last column is 19 and the last row 11. The points checked lie
    // near the middle of each edge, so how the corners join is not fixed by these checks.
    EXPECT_EQ(up.pixelColor(19, 5), black);
    EXPECT_EQ(up.pixelColor(9, 11), black);
    EXPECT_EQ(up.pixelColor(0, 5), light);
    EXPECT_EQ(up.pixelColor(9, 0), light);
    EXPECT_EQ(up.pixelColor(18, 5), shadow);
    EXPECT_EQ(up.pixelColor(9, 10), shadow);
    EXPECT_EQ(up.pixelColor(9, 5), face);

    // Pressed: one shadow-coloured frame round the face.
    QImage down = DrawButton(button, ODS_SELECTED);
    EXPECT_EQ(down.pixelColor(0, 5), shadow);
    EXPECT_EQ(down.pixelColor(19, 5), shadow);
    EXPECT_EQ(down.pixelColor(9, 11), shadow);
    EXPECT_EQ(down.pixelColor(9, 5), face);
    // This pixel had the shadow colour while the button was up. Finding the face here shows that
    // the pressed frame is a single pixel wide.
    EXPECT_EQ(down.pixelColor(18, 5), face);

    // The focus frame is black all round, and the border moves in by one.
    QImage focused = DrawButton(button, ODS_FOCUS);
    EXPECT_EQ(focused.pixelColor(0, 5), black);
    // The highlight that was in column 0 without the focus is now in column 1, behind the black
    // frame.
    EXPECT_EQ(focused.pixelColor(1, 5), light);
}

TEST_F(Controls, TheColourPickerReturnsTheClickedColourAndKeepsTheCallersOnCancel)
{
    {
        CModalResponder r;
        // The handler runs while the modal dialog is open and receives it as a CWnd. Its return
        // value is the answer for a dialog that is still open; one that has already ended keeps
        // its own result.
        r.AnswerDialog([](CWnd* w) {
            auto* dlg = static_cast<CColorPickerDlg*>(w);
            for (UINT id : {UINT(IDC_COLOR_BLACK), UINT(IDC_COLOR_PURPLE), UINT(IDC_COLOR_TEAL)}) {
                auto* button = dynamic_cast<COwnerDrawButton*>(w->GetDlgItem(int(id)));
                // The ASSERT macros of Google Test return without a value and do not compile in a
                // lambda that returns the answer. Handlers therefore use EXPECT and guard the
                // pointer themselves.
                EXPECT_NE(button, nullptr);
                if (button) {
                    EXPECT_EQ(button->GetFaceColor(), CColorPickerDlg::ButtonColor(id));
                }
            }
            EXPECT_EQ(dlg->GetDlgItem(1167), nullptr);
            // Placement 1: the top-left corner is at the anchor.
            CRect rect;
            w->GetWindowRect(&rect);
            EXPECT_EQ(rect.TopLeft(), CPoint(120, 90));
            // The click ends the dialog by itself with IDOK. The IDCANCEL returned below comes too
            // late to count, which is why DoModal still gives IDOK.
            w->GetDlgItem(IDC_COLOR_NAVY)->SendMessage(BM_CLICK);
            EXPECT_TRUE(dlg->IsEnded());
            return IDCANCEL;
        });
        CColorPickerDlg dlg(nullptr, 120, 90, 1);
        // The starting colour, red, differs from the one clicked, so the result can only come from
        // the click.
        dlg.m_crColor = 0x0000FF;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Navy is red 0, green 0, blue 128. With blue in the high byte of a COLORREF, that is
        // 0x800000.
        EXPECT_EQ(dlg.m_crColor, COLORREF(0x800000));
    }
    {
        CModalResponder r;
        r.AnswerDialog([](CWnd* w) {
            // Any other placement: the bottom-left corner is at the anchor.
            CRect rect;
            w->GetWindowRect(&rect);
            // The same anchor arguments now name the lower edge: the dialog stands above y = 300
            // instead of hanging below it.
            EXPECT_EQ(CPoint(rect.left, rect.bottom), CPoint(120, 300));
            return IDCANCEL;
        });
        CColorPickerDlg dlg(nullptr, 120, 300, 0);
        // With a colour that is on no button, a dialog that fell back to one of its own colours on
        // cancel would be noticed.
        dlg.m_crColor = 0x123456;  // no button has it
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_crColor, COLORREF(0x123456));
    }
}

// Counts the bar's repaints instead of painting.
class CCountingBar : public CProgressStatusBar {
public:
    int m_nRedraws = 0;
    std::vector<int> m_positions;

protected:
    // The bars that use this class are never created as windows, so replacing the repaint lets the
    // position logic run alone. The base class calls it once for each visible change.
    void RedrawProgress(BOOL) override
    {
        ++m_nRedraws;
        // The position is noted at the moment of each redraw, which makes the steps of an animated
        // move visible and not just its end.
        m_positions.push_back(m_nPosition);
    }
};

TEST_F(Controls, TheProgressPaneFollowsItsTable)
{
    struct Case {
        const char* name;
        // Since -1 stands for no call at all, the row for negative ranges uses -5.
        int range;  // -1: SetRange is not called
        int to;
        BOOL animate;
        int range_after, position_after, redraws;
    };
    // The animated rows fit a step of a hundredth of the range, but at least 1. A range of 1000
    // gives steps of 10 and 500 / 10 = 50 redraws; a range of 50 gives steps of 1 and 25 redraws.
    // Reaching the range costs one redraw more for the reset: 1 + 1 = 2 for the plain move to 100,
    // and 100 + 1 = 101 for the animated one, which stops at 100 and not at 250.
    const Case cases[] = {
        {"no range yet: nothing happens", -1, 50, FALSE, 0, 0, 0},
        {"a negative range is 0", -5, 50, FALSE, 0, 0, 0},
        {"1000 animated to 500: 50 steps of 10", 1000, 500, TRUE, 1000, 500, 50},
        {"50 animated to 25: steps of 1", 50, 25, TRUE, 50, 25, 25},
        {"plain move", 1000, 300, FALSE, 1000, 300, 1},
        {"below 0 is 0", 1000, -7, FALSE, 1000, 0, 1},
        {"reaching the range resets", 100, 100, FALSE, 0, 0, 2},
        {"beyond the range is the range, which resets", 100, 250, TRUE, 0, 0, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new bar, so the range, the position and the redraw count start from 0
        // and the rows do not depend on their order.
        CCountingBar bar;
        if (c.range != -1)
            bar.SetRange(c.range);
        bar.SetPosition(c.to, c.animate);
        EXPECT_EQ(bar.GetRange(), c.range_after);
        EXPECT_EQ(bar.GetPosition(), c.position_after);
        EXPECT_EQ(bar.m_nRedraws, c.redraws);
    }
    CCountingBar bar;
    bar.SetRange(1000);
    bar.SetPosition(500, TRUE);
    // The first redraw already shows the first step: the starting position 0 is not painted again.
    EXPECT_EQ(bar.m_positions.front(), 10);
    EXPECT_EQ(bar.m_positions.back(), 500);
    // Steps are relative and limited like positions: 500 - 600 = -100 becomes 0. The next step, 0
    // + 1000, reaches the range and so resets the range to 0 as well.
    bar.StepPosition(-600);
    EXPECT_EQ(bar.GetPosition(), 0);
    bar.StepPosition(1000);
    EXPECT_EQ(bar.GetRange(), 0);

    // A transfer that ends short of its range (stopped, failed, a reply
    // shorter than announced) leaves no part of its bar behind when the
    // window sets the range back to 0.
    CCountingBar ended;
    ended.SetRange(100);
    ended.SetPosition(40);
    ended.SetRange(0);
    ended.SetPosition(0);
    // One redraw is for the move to 40 and one for clearing the bar. Setting the range and then
    // the position to 0 must not lead to two clearings.
    EXPECT_EQ(ended.m_nRedraws, 2);
    EXPECT_EQ(ended.m_positions.back(), 0);
}

TEST_F(Controls, TheProgressPaneOfARealFrameIsAsWideAsItsString)
{
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "Tool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    CProgressStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    // The 0 makes the first pane the message pane without a string of its own. The second pane
    // takes its text, and from it its width, from the string resource with the indicator's ID.
    const UINT indicators[] = {0, ID_INDICATOR_PROGRESS};
    ASSERT_TRUE(bar.SetIndicators(indicators, 2));
    EXPECT_EQ(bar.GetPaneText(1), "XXXXXXXXXX");
    bar.SetProgressPane(ID_INDICATOR_PROGRESS);
    bar.SetPaneText(1, "");
    bar.SetRange(200);
    bar.SetPosition(100);
    EXPECT_EQ(bar.GetPosition(), 100);
    // 100 + 100 reaches the range of 200, so a bar in a real window resets itself just as the
    // counting bar does.
    bar.StepPosition(100);
    EXPECT_EQ(bar.GetRange(), 0);
    // Neither pane grows with a longer text: each cuts it where it ends.
    const int nWidth = GetWidget(&frame)->frameGeometry().width();
    // A Qt label normally asks for room for its whole text, and through the layout that could push
    // the frame wider. 300 wide letters are far more than a frame 400 pixels wide can hold.
    const CString strLong(std::string(300, 'W').c_str());
    for (int nPane : {1, 0}) {
        bar.SetPaneText(nPane, strLong);
        // The layout reacts to a new text through the event loop, so the width is measured only
        // after events have run.
        RunEventsFor(20);
        EXPECT_EQ(GetWidget(&frame)->frameGeometry().width(), nWidth) << "pane " << nPane;
        // The cut affects the display alone; the pane still returns the full text.
        EXPECT_EQ(bar.GetPaneText(nPane), strLong);
    }
}

// A transfer reports every block it receives; the pane's bar is set anew
// only when it fills another pixel column, and a bar cleared at the end of a
// transfer shows again for the next one at the same place.
TEST_F(Controls, TheProgressPaneIsRedrawnPerPixelColumnNotPerBlock)
{
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "Tool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    CProgressStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    const UINT indicators[] = {0, ID_INDICATOR_PROGRESS};
    ASSERT_TRUE(bar.SetIndicators(indicators, 2));
    bar.SetProgressPane(ID_INDICATOR_PROGRESS);
    RunEventsFor(20);
    QLabel* pPane = nullptr;
    // The pane's label can be recognised only by the text from its string resource, so the search
    // has to come before anything replaces that text.
    for (QLabel* p : GetWidget(&bar)->findChildren<QLabel*>())
        if (p->text() == "XXXXXXXXXX")
            pPane = p;
    ASSERT_NE(pPane, nullptr);
    const int nWidth = pPane->width();
    ASSERT_GT(nWidth, 0);
    int nSheets = 0;
    QString strLast;
    // Called after every block, this counts how often the style sheet really differs from the one
    // seen before. The style sheet is what draws the bar.
    const auto shown = [&] {
        if (pPane->styleSheet() != strLast)
            ++nSheets;
        strLast = pPane->styleSheet();
    };
    // The second round shows that clearing the pane also forgets the last column drawn. Otherwise
    // the bar of the next transfer could be taken for unchanged and stay hidden.
    for (int nTransfer = 0; nTransfer < 2; ++nTransfer) {
        SCOPED_TRACE(nTransfer);
        nSheets = 0;
        bar.SetRange(10000);
        // The loop stops at 9999 because reaching 10000 resets the range and clears the pane,
        // which is checked separately below.
        for (int n = 1; n < 10000; ++n) {
            bar.SetPosition(n);
            shown();
        }
        // In a pane 100 pixels wide, 9999 blocks may cause at most 101 changes. The lower limit,
        // more than 50, makes sure that the bar does move along with the transfer.
        EXPECT_LE(nSheets, nWidth + 1);
        EXPECT_GT(nSheets, nWidth / 2);
        // Filled to within its last column.
        const QRegularExpressionMatch m =
            QRegularExpression(R"(stop:([0-9.e-]+) #000080, stop:[0-9.e-]+ transparent)").match(strLast);
        ASSERT_TRUE(m.hasMatch()) << strLast.toStdString();
        // The captured number is the filled share of the width. In a pane of 100 pixels, 9999 of
        // 10000 may be shown as 0.99, which is column 99 and just enough.
        EXPECT_GE(m.captured(1).toDouble() * nWidth, nWidth - 1);
        // The end of the transfer clears the pane.
        bar.SetPosition(10000);
        EXPECT_TRUE(pPane->styleSheet().isEmpty());
        // The pane is empty now, so the remembered sheet is emptied too and the first bar of the
        // next transfer counts as a change.
        strLast.clear();
    }
}

TEST_F(Controls, ATwelvePointFontIsSixteenPixelsHighOnTheScreen)
{
    CFontInfo info;
    info.Init("Arial");
    info.m_nSize = 12;
    info.m_nWeight = FW_BOLD;
    info.m_bItalic = 1;
    CFont font;
    ASSERT_TRUE(info.CreateFont(font));
    // At 96 pixels to the inch, 12 points are 12 * 96 / 72 = 16 pixels. The minus sign is the GDI
    // convention for the height of the characters without the internal leading.
    EXPECT_EQ(font.m_logFont.lfHeight, -16);
    EXPECT_EQ(font.m_logFont.lfWeight, FW_BOLD);
    EXPECT_EQ(font.m_logFont.lfItalic, 1);
    EXPECT_STREQ(font.m_logFont.lfFaceName, "Arial");
    EXPECT_EQ(GetQFont(font).pixelSize(), 16);
    // Made again, the same object holds the new size.
    info.m_nSize = 9;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The font object already holds a font here, so CreateFont has to replace it and not refuse. 9
    // * 96 / 72 gives 12 pixels.
    ASSERT_TRUE(info.CreateFont(font, &dc));
    EXPECT_EQ(font.m_logFont.lfHeight, -12);
}

TEST_F(Controls, TheFontDialogOpensWithTheSizeItReturns)
{
    CFontInfo info;
    info.Init("Times New Roman");
    info.m_nSize = 14;
    info.m_crColor = 0x0000FF;
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        auto* dlg = static_cast<CFontDialog*>(w);
        // 14 * 96 / 72 is 18.67, and the fraction is dropped, not rounded, which gives 18.
        EXPECT_EQ(dlg->m_lf.lfHeight, -18);
        EXPECT_STREQ(dlg->m_lf.lfFaceName, "Times New Roman");
        LOGFONT lf = dlg->m_lf;
        lf.lfWeight = FW_BOLD;
        // The size is passed in tenths of a point, as the Windows font dialog reports it, so 105
        // means 10.5 points.
        dlg->Choose(lf, 105, 0x00FF00);
        return IDOK;
    });
    EXPECT_EQ(info.ChooseFont(nullptr), 1);
    EXPECT_EQ(info.m_nSize, 10);  // 10.5 points, the fraction dropped
    EXPECT_EQ(info.m_nWeight, FW_BOLD);
    EXPECT_EQ(info.m_crColor, COLORREF(0x00FF00));
    EXPECT_EQ(info.m_strFaceName, "Times New Roman");

    // The same responder is given a second answer for the second dialog. After a cancel the size
    // of 10 from the first one has to remain.
    r.AnswerDialog([](CWnd*) { return IDCANCEL; });
    EXPECT_EQ(info.ChooseFont(nullptr), 0);
    EXPECT_EQ(info.m_nSize, 10);
}

TEST(XEdit, TrimToWordKeepsTheWordInsidePunctuationAndBlanks)
{
    // Only the two ends are trimmed. Signs and blanks between letters stay, so an address loses
    // its final slash but keeps its dots, and two words keep the blank between them. A text
    // without any letter becomes empty.
    const std::pair<const char*, const char*> cases[] = {
        {", hello! ", "hello"},
        {"", ""},
        {"!", ""},
        {" \t\r\n", ""},
        {"a", "a"},
        {"www.debian.org/", "www.debian.org"},
        {"(x)", "x"},
        {"one two", "one two"},
        // Bytes above 0x7F are no letters of the C locale: they go at the
        // ends as any other sign, and never as negative numbers.
        {"\xE9t\xE9", "t"},
        {"caf\xE9\xFF", "caf"},
        {"\xA0word\xA0", "word"},
    };
    for (const auto& [in, out] : cases) {
        // The trimming works on the string itself, so every pair starts from a new copy.
        CString s(in);
        CXEdit::TrimToWord(s);
        EXPECT_EQ(s, CString(out)) << in;
    }
}

// The mail layer's spelling checker, standing in: it upper-cases the text.
class CUpperSpelling : public IMailServices {
public:
    std::vector<CString> m_checked;
    // The checker gets the text by reference and changes it in place; the edit control then has to
    // write the changed text back. The text is noted before the change, so m_checked holds what
    // the control passed in.
    int SpellCheckText(CString& rText, CWnd*, BOOL bForce) override
    {
        // A check chosen from the menu has to be a forced one.
        EXPECT_TRUE(bForce);
        m_checked.push_back(rText);
        rText.MakeUpper();
        return 0;
    }
};

class XEditMenu : public Controls {
protected:
    void SetUp() override
    {
        // The host is ready at this point because its constructor, run with the fixture's, creates
        // the window.
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &m_host, 200));
        m_edit.SetWindowText("one, two three");
    }

    // Opens the right-button menu, answers it with nChoice and returns the
    // enabled commands it offered.
    std::string Menu(UINT nChoice)
    {
        CModalResponder r;
        r.Answer(int(nChoice));
        m_edit.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 5));
        // Work that the click leaves in the event queue gets time to finish before a caller looks
        // at the text.
        RunEventsFor(50);
        EXPECT_EQ(r.Asked().size(), 1u);
        return r.Asked().empty() ? std::string() : r.Asked()[0].text;
    }

    CString Text() const
    {
        CString s;
        m_edit.GetWindowText(s);
        return s;
    }

    // Declared before the edit control, the host is destroyed after it, so the parent window
    // outlives its child.
    CHostWnd m_host;
    CXEdit m_edit;
};

TEST_F(XEditMenu, DeleteRemovesTheSelectionOnlyAndIsDisabledWithoutOne)
{
    // An empty selection is only a caret, which leaves Cut and Delete nothing to work on.
    m_edit.SetSel(3, 3);
    std::string offered = Menu(0);
    // Each command in the offered text appears as its ID, a blank and its label with the
    // ampersand. Disabled ones are left out, so a missing entry means a disabled command.
    EXPECT_EQ(offered.find("33469 &Delete"), std::string::npos);
    EXPECT_EQ(offered.find("33465 Cu&t"), std::string::npos);
    EXPECT_NE(offered.find("33468 &Select All"), std::string::npos);
    EXPECT_NE(offered.find("33282 in Dictionary..."), std::string::npos);

    // Choosing a disabled command does nothing.
    Menu(ID_XEDIT_DELETE);
    EXPECT_EQ(Text(), "one, two three");

    // Characters 5 to 8 are the word and the blank after it. Without them the text is 10
    // characters long, the end that Select All has to report below.
    m_edit.SetSel(5, 9);  // "two "
    offered = Menu(ID_XEDIT_DELETE);
    EXPECT_NE(offered.find("33469 &Delete"), std::string::npos);
    EXPECT_EQ(Text(), "one, three");

    Menu(ID_XEDIT_SELECTALL);
    int a = 0, b = 0;
    m_edit.GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 10);
}

TEST_F(XEditMenu, SpellCheckReplacesTheSelectionOrTheWholeText)
{
    CUpperSpelling spelling;
    RegisterMailServices(&spelling);
    // Only the three selected characters go to the checker, and only they are replaced.
    m_edit.SetSel(5, 8);
    Menu(ID_XEDIT_SPELLCHECK);
    EXPECT_EQ(Text(), "one, TWO three");
    m_edit.SetSel(0, 0);
    Menu(ID_XEDIT_SPELLCHECK);
    EXPECT_EQ(Text(), "ONE, TWO THREE");
    // The second text already contains the capitals from the first check, so the whole text was
    // read anew from the control.
    EXPECT_EQ(spelling.m_checked, (std::vector<CString>{"two", "one, TWO three"}));
    // The checker is a local object known to the registry by its address, so it has to be taken
    // out before it goes out of scope.
    RegisterMailServices(nullptr);
}

TEST_F(XEditMenu, TheSelectedWordIsTrimmed)
{
    m_edit.SetWindowText("see , hello! now");
    // Characters 3 to 12 are a blank, a comma, a blank, the word, an exclamation mark and a blank.
    // All but the word is trimmed from the ends.
    m_edit.SetSel(3, 13);
    EXPECT_EQ(m_edit.GetSelectedWord(), "hello");
    m_edit.SetSel(4, 4);
    EXPECT_EQ(m_edit.GetSelectedWord(), "");
}

TEST_F(XEditMenu, AMultiLineControlCountsLineEndsAsTwoCharacters)
{
    CXEdit multi;
    ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 30, 200, 90), &m_host, 201));
    multi.SetWindowText("ab\r\ncd\r\nef");
    // With two characters for each line end, a and b are 0 and 1, the line end 2 and 3, and the
    // second line starts at 4. Qt's own text has one character there and would put it at 3, so
    // positions must be converted both ways.
    multi.SetSel(4, 6);
    EXPECT_EQ(multi.GetSelectedWord(), "cd");
    int a = 0, b = 0;
    multi.GetSel(a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 6);
}

// The preferences sheet on records of its own and a user directory.
class Preferences : public SettingsTest {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The slash at the end is needed, because file names are appended to the directory as they
        // are.
        m_dir = Base() + "user/";
        ::mkdir(m_dir.c_str(), 0700);
        // Every test starts from the default records and then sets just the fields it is about.
        m_prefs.SetDefaults();
    }
    bool Saved() const
    {
        struct stat st {};
        return ::stat((m_dir + "velnaro.prf").c_str(), &st) == 0;
    }

    std::string m_dir;
    CUserPreferences m_prefs;
};

TEST_F(Preferences, AMaskOfEightShowsOnlyTheMailPageAndOKSaves)
{
    // 5 minutes lie below the smallest interval that the page allows. The page shows 10 instead,
    // and OK writes this 10 back to the record.
    m_prefs.m_mail.m_nCheckInterval = 5;
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        auto* sheet = static_cast<CPropertySheet*>(w);
        EXPECT_EQ(sheet->GetPageCount(), 1);
        auto* page = dynamic_cast<CPrefsMailPg*>(sheet->GetPage(0));
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_EQ(page->m_strCaption, "Mail");
            CString interval;
            page->GetDlgItemText(IDC_MAILPG_INTERVAL, interval);
            EXPECT_EQ(interval, "10");
        }
        sheet->PressButton(PSBTN_OK);
        return IDOK;
    });
    EXPECT_EQ(ShowPreferences(nullptr, PREFS_MAIL, m_prefs, CString(m_dir.c_str())), IDOK);
    EXPECT_EQ(r.Asked().at(0).text, "Velnaro Preferences");
    EXPECT_EQ(m_prefs.m_mail.m_nCheckInterval, 10);
    EXPECT_TRUE(Saved());
}

// The program's look (its dialog font above all) for one test, and Qt's
// own again afterwards.
struct ClassicLookScope {
    // Member initialisers run before the constructor's body, so the font, palette and style are
    // read before ApplyClassicLook changes them.
    QFont font = QApplication::font();
    QPalette palette = QApplication::palette();
    QString style = QApplication::style()->name();
    ClassicLookScope() { ApplyClassicLook(); }
    ~ClassicLookScope()
    {
        QApplication::setFont(font);
        QApplication::setPalette(palette);
        // The style is set again only if its name has changed, since setting a style makes Qt
        // polish its widgets anew.
        if (QApplication::style()->name() != style)
            QApplication::setStyle(style);
    }
};

// Every push button of the Mail page shows its whole label, in the
// program's dialog font.
TEST_F(Preferences, TheMailPagesButtonsHoldTheirLabels)
{
    // The look has to be in force before the sheet is created, as the dialog font decides the size
    // of the controls. It is undone when the test ends.
    ClassicLookScope look;
    CModalResponder r;
    std::vector<std::string> checked;
    r.AnswerDialog([&](CWnd* w) {
        QWidget* page = GetWidget(static_cast<CPropertySheet*>(w)->GetPage(0));
        EXPECT_NE(page, nullptr);
        if (!page)
            return IDCANCEL;
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            QString label = button->text();
            // An ampersand marks the letter after it and takes no room itself, so it is removed
            // before measuring. A doubled one stands for a real ampersand and leaves one.
            label.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
            checked.push_back(label.toStdString());
            // Inside the button's raised edge.
            EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(label), button->width() - 4)
                << label.toStdString() << " in " << button->width() << " pixels";
        }
        return IDCANCEL;
    });
    EXPECT_EQ(ShowPreferences(nullptr, PREFS_MAIL, m_prefs, CString(m_dir.c_str())), IDCANCEL);
    // Makes sure that the loop above really saw the page's buttons; with none found, it would have
    // checked nothing.
    EXPECT_NE(std::find(checked.begin(), checked.end(), "Background Color..."), checked.end());
}

// The interval's arrows step the number in the edit beside them within
// 10..60 minutes, and the arrows stand inside the edit's right end.
TEST_F(Preferences, TheIntervalArrowsStepWithinTenToSixtyMinutes)
{
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        auto* sheet = static_cast<CPropertySheet*>(w);
        CPropertyPage* page = sheet->GetPage(0);
        auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(page->GetDlgItem(IDC_MAILPG_INTERVAL_SPIN));
        CWnd* pEdit = page->GetDlgItem(IDC_MAILPG_INTERVAL);
        EXPECT_NE(pSpin, nullptr);
        EXPECT_NE(pEdit, nullptr);
        if (!pSpin || !pEdit)
            return IDCANCEL;
        int lower = 0, upper = 0;
        pSpin->GetRange(lower, upper);
        EXPECT_EQ(lower, 10);
        EXPECT_EQ(upper, 60);
        CRect rcSpin, rcEdit;
        pSpin->GetWindowRect(&rcSpin);
        pEdit->GetWindowRect(&rcEdit);
        // The edit gives up room for the arrows at its right end, so its window now ends exactly
        // where they begin.
        EXPECT_EQ(rcSpin.left, rcEdit.right);
        EXPECT_EQ(rcSpin.top, rcEdit.top);
        const QList<QToolButton*> arrows = GetWidget(pSpin)->findChildren<QToolButton*>();
        EXPECT_EQ(arrows.size(), 2);
        if (arrows.size() != 2)
            return IDCANCEL;
        auto interval = [&] {
            CString text;
            page->GetDlgItemText(IDC_MAILPG_INTERVAL, text);
            return text.str();
        };
        // At 10 and at 60 a further step changes nothing and does not wrap round to the other end.
        // A number outside the range is brought to the nearest limit first and then stepped: 75
        // becomes 60, and one down gives 59.
        const struct {
            const char* start;
            int arrow;  // 0 up, 1 down
            const char* after;
        } steps[] = {{"10", 0, "11"}, {"11", 1, "10"}, {"10", 1, "10"}, {"60", 0, "60"},
                     {"59", 0, "60"}, {"30", 1, "29"}, {"75", 1, "59"}};
        for (const auto& step : steps) {
            // The number is written straight into the edit, as if typed, so the arrows have to
            // read it from there at each click and not count from a value of their own.
            page->SetDlgItemText(IDC_MAILPG_INTERVAL, step.start);
            arrows[step.arrow]->click();
            EXPECT_EQ(interval(), step.after) << step.start << (step.arrow ? " down" : " up");
        }
        // The low word is the position; MFC uses the high word to report an error. 59 is what the
        // last row left behind.
        EXPECT_EQ(LOWORD(pSpin->GetPos()), 59);
        return IDCANCEL;
    });
    EXPECT_EQ(ShowPreferences(nullptr, PREFS_MAIL, m_prefs, CString(m_dir.c_str())), IDCANCEL);
}

TEST_F(Preferences, CancelLeavesTheRecordsAndTheFileAlone)
{
    m_prefs.m_general.m_bConfirmExit = 1;
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        w->CheckDlgButton(IDC_GENERAL_CONFIRM_EXIT, 0);
        return IDCANCEL;
    });
    EXPECT_EQ(ShowPreferences(nullptr, PREFS_GENERAL, m_prefs, CString(m_dir.c_str())), IDCANCEL);
    EXPECT_EQ(m_prefs.m_general.m_bConfirmExit, 1);
    EXPECT_FALSE(Saved());
}

// A page another layer would register: it notes what was copied when.
std::vector<std::string> g_transfers;

// Create and Transfer are passed on as plain function pointers without any data of their own. The
// template parameter gives each page bit its own pair.
template <UINT Bit> struct TFakePage {
    static CPropertyPage* Create()
    {
        auto* page = new CPropertyPage(IDD_PREFS_GENERAL);
        page->m_strCaption = Bit == PREFS_BROWSER ? "Browser" : Bit == PREFS_HELPERS ? "Add-ons" : "News";
        return page;
    }
    static void Transfer(CPropertyPage* page, CUserPreferences&, int nDirection)
    {
        // Direction 1 copies from the records to the page, before the user sees it; the other
        // direction copies back after OK.
        g_transfers.push_back(std::string(page->m_strCaption) + (nDirection == 1 ? " in" : " out"));
    }
};

TEST_F(Preferences, TheTabsComeInTheirOrderAndTheGeneralPageCopiesItsSwitches)
{
    // The three pages are registered next to each other, but the sheet puts Mail and General
    // between them: the tab order is the sheet's own and not that of registration.
    RegisterPreferencePage(PREFS_BROWSER, {&TFakePage<PREFS_BROWSER>::Create, &TFakePage<PREFS_BROWSER>::Transfer});
    RegisterPreferencePage(PREFS_HELPERS, {&TFakePage<PREFS_HELPERS>::Create, &TFakePage<PREFS_HELPERS>::Transfer});
    RegisterPreferencePage(PREFS_NEWS, {&TFakePage<PREFS_NEWS>::Create, &TFakePage<PREFS_NEWS>::Transfer});
    g_transfers.clear();
    m_prefs.m_general.m_bStretchScenes = 1;
    m_prefs.m_general.m_bAnimateInBackground = 0;
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        auto* sheet = static_cast<CPropertySheet*>(w);
        std::vector<std::string> tabs;
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            tabs.push_back(std::string(sheet->GetPage(i)->m_strCaption));
        EXPECT_EQ(tabs, (std::vector<std::string>{"Browser", "Add-ons", "Mail", "General", "News"}));
        // Index 3 is the General page in the order just checked. It is made the active page before
        // its boxes are used, since MFC creates a page's window only when the page is first shown.
        sheet->SetActivePage(3);
        CWnd* general = sheet->GetPage(3);
        EXPECT_EQ(general->IsDlgButtonChecked(IDC_GENERAL_STRETCH_SCENES), 1u);
        general->CheckDlgButton(IDC_GENERAL_STRETCH_SCENES, 0);
        general->CheckDlgButton(IDC_GENERAL_ANIMATE_BACKGROUND, 1);
        sheet->PressButton(PSBTN_OK);
        return IDOK;
    });
    EXPECT_EQ(ShowPreferences(nullptr, PREFS_ALL, m_prefs, CString(m_dir.c_str())), IDOK);
    // All pages are filled before any is read back, both times in tab order. Mail and General do
    // not appear because they do not use the noting function.
    EXPECT_EQ(g_transfers, (std::vector<std::string>{"Browser in", "Add-ons in", "News in", "Browser out",
                                                     "Add-ons out", "News out"}));
    EXPECT_EQ(m_prefs.m_general.m_bStretchScenes, 0);
    EXPECT_EQ(m_prefs.m_general.m_bAnimateInBackground, 1);
    EXPECT_TRUE(Saved());
    // The registrations outlive the test, so they are taken back here; otherwise a later sheet
    // with all pages would contain these substitutes.
    for (UINT bit : {UINT(PREFS_BROWSER), UINT(PREFS_HELPERS), UINT(PREFS_NEWS)})
        RegisterPreferencePage(bit, {nullptr, nullptr});
}

// The installation's "DisableDeleteServerMail" and label texts on the Mail
// page, with and without the user's unlock number.
class CUnlockServices : public IMailServices {
public:
    BOOL IsServerMailRemovalUnlocked() override { return m_bUnlocked; }
    BOOL m_bUnlocked = FALSE;
};

TEST_F(Preferences, TheMailPageFollowsTheInstallationDefaults)
{
    // The installation's switch alone disables the box. With the user's unlock number the box is
    // enabled again, but it starts checked although the record says 0. A label that is missing or
    // empty in the file leaves the page's own text in place.
    const struct {
        const char* ini;
        BOOL unlocked;
        BOOL removeEnabled;
        UINT removeChecked;
        const char* returnLabel;
        const char* accountLabel;
    } cases[] = {
        {"", FALSE, TRUE, 0, "R&eturn address:", "E-mail account:"},
        {"DisableDeleteServerMail=1\nReturnAddressLabel=Member ID:\nEmailAccountLabel=Login:\n", FALSE, FALSE, 0,
         "Member ID:", "Login:"},
        {"DisableDeleteServerMail=1\nReturnAddressLabel=\n", TRUE, TRUE, 1, "R&eturn address:", "E-mail account:"},
    };
    CUnlockServices services;
    RegisterMailServices(&services);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        const std::string path = Base() + "Velnaro.ini";
        // Opening for writing empties the file, so no line of the row before remains in effect.
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "[Defaults]\n%s", c.ini);
        std::fclose(f);
        COemDefaults oem(path.c_str());
        SetSettingsSources(&oem, nullptr);
        services.m_bUnlocked = c.unlocked;
        m_prefs.m_mail.m_bRemoveFromServer = 0;
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            CWnd* page = static_cast<CPropertySheet*>(w)->GetPage(0);
            EXPECT_EQ(page->GetDlgItem(IDC_MAILPG_REMOVE_FROM_SERVER)->IsWindowEnabled(), c.removeEnabled);
            EXPECT_EQ(page->IsDlgButtonChecked(IDC_MAILPG_REMOVE_FROM_SERVER), c.removeChecked);
            CString text;
            page->GetDlgItemText(IDC_MAILPG_RETURN_LABEL, text);
            EXPECT_EQ(text, c.returnLabel);
            page->GetDlgItemText(IDC_MAILPG_ACCOUNT_LABEL, text);
            EXPECT_EQ(text, c.accountLabel);
            return IDCANCEL;
        });
        EXPECT_EQ(ShowPreferences(nullptr, PREFS_MAIL, m_prefs, CString(m_dir.c_str())), IDCANCEL);
        // The defaults object lives for one round of the loop only, so the pointer to it is
        // withdrawn before the round ends.
        SetSettingsSources(nullptr, nullptr);
    }
    RegisterMailServices(nullptr);
}

// Commands 1087 and 1088 switch the account and display controls off and on
// together; the options around them stay as they are.
TEST_F(Preferences, TheMailPageSwitchesItsAccountAndDisplayControlsAsAGroup)
{
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        CWnd* page = static_cast<CPropertySheet*>(w)->GetPage(0);
        const UINT group[] = {IDC_MAILPG_FULLNAME, IDC_MAILPG_RETURN_ADDRESS, IDC_MAILPG_PASSWORD,   IDC_MAILPG_SERVER,
                              IDC_MAILPG_ACCOUNT,  IDC_MAILPG_FONT,           IDC_MAILPG_BACKGROUND, IDC_MAILPG_SAMPLE};
        const UINT others[] = {IDC_MAILPG_CHECK_AUTOMATICALLY, IDC_MAILPG_INTERVAL, IDC_MAILPG_SIGNATURE,
                               IDC_MAILPG_NOTIFY, IDC_MAILPG_KEEP_BACKUP};
        // The controls are switched off first and then on, so the second command has a real change
        // to make. The other options must be enabled after both.
        for (UINT nCommand : {UINT(IDC_MAILPG_DISABLE_ACCOUNT), UINT(IDC_MAILPG_ENABLE_ACCOUNT)}) {
            page->SendMessage(WM_COMMAND, nCommand);
            const BOOL bOn = nCommand == IDC_MAILPG_ENABLE_ACCOUNT;
            for (UINT nID : group)
                EXPECT_EQ(page->GetDlgItem(int(nID))->IsWindowEnabled(), bOn) << nCommand << " " << nID;
            for (UINT nID : others)
                EXPECT_TRUE(page->GetDlgItem(int(nID))->IsWindowEnabled()) << nCommand << " " << nID;
        }
        return IDCANCEL;
    });
    EXPECT_EQ(ShowPreferences(nullptr, PREFS_MAIL, m_prefs, CString(m_dir.c_str())), IDCANCEL);
}

// Takes over the user directory, the records and the resource registration, and gives the tip
// tests a suite name of their own.
class TipOfTheDay : public Preferences {};

// A click on the tip panel leaves Escape and Enter to the dialog.
TEST_F(TipOfTheDay, EscapeOrEnterAfterAClickOnTheTipPanelClosesTheDialog)
{
    for (const auto& [key, result] :
         {std::pair<Qt::Key, int>{Qt::Key_Escape, IDCANCEL}, std::pair<Qt::Key, int>{Qt::Key_Return, IDOK}}) {
        CModalResponder r;
        bool ended = false;
        // The key is copied into the lambda under its own name, because C++17 does not allow a
        // lambda to capture a structured binding directly.
        r.AnswerDialog([&, key = key](CWnd* w) {
            auto* dlg = static_cast<CTipDlg*>(w);
            QWidget* panel = GetWidget(dlg->GetTipControl());
            const QPoint at(20, 20);
            // The last two button arguments are the button that caused the event and those held
            // down after it. That is the left one for the press and none for the release.
            QMouseEvent press(QEvent::MouseButtonPress, at, panel->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, panel->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(panel, &press);
            QCoreApplication::sendEvent(panel, &release);
            panel->setFocus();  // as the click gives it on a shown screen
            QKeyEvent keyPress(QEvent::KeyPress, key, Qt::NoModifier);
            // The key goes to the panel and not to the dialog, so it takes effect only if the
            // panel passes it on.
            QCoreApplication::sendEvent(panel, &keyPress);
            ended = RunEventsUntil([&] { return dlg->IsEnded(); });
            // Neither round expects IDABORT. If the key did not end the dialog, this answer would
            // become the result and the comparison below would fail.
            return IDABORT;
        });
        CTipDlg dlg(nullptr, &m_prefs, CString(m_dir.c_str()));
        EXPECT_EQ(dlg.DoModal(), result);
        EXPECT_TRUE(ended);
    }
}

// The dialog has a Close button of its own: a click ends it, and the
// settings are kept as with the window's close box.
TEST_F(TipOfTheDay, TheCloseButtonEndsTheDialog)
{
    m_prefs.m_general.m_nLastTip = 3;
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        CWnd* close = w->GetDlgItem(IDOK);
        EXPECT_NE(close, nullptr);
        if (!close)
            return IDCANCEL;
        EXPECT_STREQ(close->GetWindowTextPtr(), "Close");
        EXPECT_TRUE(close->IsWindowVisible());
        close->SendMessage(BM_CLICK);
        EXPECT_TRUE(static_cast<CDialog*>(w)->IsEnded());
        return IDABORT;
    });
    {
        CTipDlg dlg(nullptr, &m_prefs, CString(m_dir.c_str()));
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    // The dialog shows the tip after the stored one, 3 + 1, and stores the number of the tip it
    // showed last.
    EXPECT_EQ(m_prefs.m_general.m_nLastTip, 4);
}

TEST_F(TipOfTheDay, TipsWrapFromTheLastToTheFirstAndBack)
{
    // -1 means that no tip has been shown yet, so the first dialog starts with tip 0.
    m_prefs.m_general.m_nLastTip = -1;
    {
        CModalResponder r;
        r.AnswerDialog([](CWnd* w) {
            auto* dlg = static_cast<CTipDlg*>(w);
            EXPECT_EQ(dlg->GetTipCount(), 50);
            EXPECT_EQ(dlg->m_nCurrent, 0);
            CTipTextControl* tip = dlg->GetTipControl();
            EXPECT_NE(tip, nullptr);
            if (!tip)
                return IDCANCEL;
            EXPECT_EQ(tip->GetTipText(), dlg->GetTip(0));
            EXPECT_EQ(tip->m_crBackground, COLORREF(0xFFFFFF));
            w->SendMessage(WM_COMMAND, IDC_TIP_PREVIOUS);
            // There are 50 tips, numbered 0 to 49. Going back from 0 leads to 49, and going on
            // from 49 leads to 0 again.
            EXPECT_EQ(dlg->m_nCurrent, 49);
            EXPECT_EQ(tip->GetTipText(), dlg->GetTip(49));
            w->SendMessage(WM_COMMAND, IDC_TIP_NEXT);
            EXPECT_EQ(dlg->m_nCurrent, 0);
            w->SendMessage(WM_COMMAND, IDC_TIP_PREVIOUS);
            return IDCANCEL;
        });
        CTipDlg dlg(nullptr, &m_prefs, CString(m_dir.c_str()));
        dlg.DoModal();
    }
    // The 50th was shown last: the next run starts with the first.
    EXPECT_EQ(m_prefs.m_general.m_nLastTip, 49);
    CTipDlg next(nullptr, &m_prefs, CString(m_dir.c_str()));
    // The constructor already chooses the tip: 49 + 1 is past the end and becomes 0. The dialog
    // need not be run for that.
    EXPECT_EQ(next.m_nCurrent, 0);
    EXPECT_FALSE(next.GetTip(0).IsEmpty());
    // An index outside 0 to 49, on either side, gives the first tip and is not wrapped round: -1
    // does not mean the last one.
    EXPECT_EQ(next.GetTip(50), next.GetTip(0));
    EXPECT_EQ(next.GetTip(-1), next.GetTip(0));
    // The dialog was left with IDCANCEL and the file was written all the same, unlike with the
    // preferences sheet, where a cancel saves nothing.
    EXPECT_TRUE(Saved());
}

TEST_F(TipOfTheDay, UncheckingAndClosingTurnsTheStartupTipsOff)
{
    m_prefs.m_general.m_bTipsAtStartup = 1;
    m_prefs.m_general.m_nLastTip = 6;
    {
        CModalResponder r;
        r.AnswerDialog([](CWnd* w) {
            auto* dlg = static_cast<CTipDlg*>(w);
            EXPECT_EQ(dlg->m_nCurrent, 7);
            EXPECT_EQ(w->IsDlgButtonChecked(IDC_TIP_STARTUP), 1u);
            // The click turns the checked box off. The setting is copied when the dialog closes,
            // here through WM_CLOSE as from the window's close box.
            w->GetDlgItem(IDC_TIP_STARTUP)->SendMessage(BM_CLICK);
            w->SendMessage(WM_CLOSE);
            return IDOK;
        });
        CTipDlg dlg(nullptr, &m_prefs, CString(m_dir.c_str()));
        dlg.DoModal();
    }
    EXPECT_EQ(m_prefs.m_general.m_bTipsAtStartup, 0);
    EXPECT_EQ(m_prefs.m_general.m_nLastTip, 7);
    // The class stays this program's: a second dialog does not register it again.
    const CONTROLFACTORY factory = GetControlClass("zztiptext");
    EXPECT_NE(factory, nullptr);
    // Registering the class again reports success and leaves the first factory in place.
    EXPECT_TRUE(RegisterTipTextClass());
    EXPECT_EQ(GetControlClass("zztiptext"), factory);
    // The name is taken, so another factory is refused and the controls made under this name stay
    // the same.
    EXPECT_FALSE(RegisterControlClass("zztiptext", [] { return static_cast<CWnd*>(new CWnd); }));
}

}  // namespace
