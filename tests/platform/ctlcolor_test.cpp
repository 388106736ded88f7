// Edit controls ask their parent for their colours before they paint
// (WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC when read-only), and paint with
// what it answers; an answer of 0 gives them their own look back.
#include <gtest/gtest.h>

#include "platform/ui/ctlcolor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/wnd_p.h"

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <vector>

namespace {

constexpr COLORREF kPaleYellow = RGB(255, 255, 192), kRed = RGB(255, 0, 0);

// A parent whose answer the tests can change: m_bColour decides whether it colours at all,
// m_bSetText whether it sets the text colour besides returning its brush. Each request is
// recorded.
class CColouringParent : public CFrameWnd {
public:
    CBrush m_brush;
    BOOL m_bColour = TRUE;
    BOOL m_bSetText = TRUE;
    struct Asked {
        UINT nCtlColor;
        CWnd* pWnd;
        COLORREF crTextBefore;
    };
    std::vector<Asked> m_asked;

    afx_msg CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        // Recorded before anything is changed, so the colour noted is the one the context arrived
        // with.
        m_asked.push_back({nCtlColor, pWnd, pDC->GetTextColor()});
        // The default handling runs in either case; its result is passed on unchanged when
        // colouring is switched off.
        auto* pDefault = reinterpret_cast<CBrush*>(Default());
        if (!m_bColour)
            return pDefault;
        if (m_bSetText)
            pDC->SetTextColor(kRed);
        return &m_brush;
    }
    // CFrameWnd deletes itself at this point. The parent is a member of the fixture and not
    // allocated with new, so that must not happen.
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouringParent, CFrameWnd)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

QImage Shot(CWnd& wnd) { return GetWidget(&wnd)->grab().toImage(); }

// Smoothed glyph edges blend with the background, so each channel may be off by up to 39. For red,
// (230, 30, 30) matches, but pale yellow does not, as its green is 255 away.
bool HasTextIn(const QImage& img, QRgb colour)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - qRed(colour)) < 40 && std::abs(c.green() - qGreen(colour)) < 40 &&
                std::abs(c.blue() - qBlue(colour)) < 40)
                return true;
        }
    return false;
}

struct ColouredEdits : testing::Test {
    CColouringParent parent;
    void SetUp() override
    {
        ASSERT_TRUE(parent.Create(nullptr, "Colours", WS_OVERLAPPEDWINDOW, CRect(0, 0, 420, 300)));
        // The brush has to exist before the window is shown, because a child edit that paints is
        // answered with its address.
        parent.m_brush.CreateSolidBrush(kPaleYellow);
        parent.ShowWindow(SW_SHOW);
    }
    void TearDown() override { parent.DestroyWindow(); }
};

TEST_F(ColouredEdits, EachKindAsksWithItsMessageAndPaintsInTheAnswer)
{
    struct Case {
        const char* name;
        DWORD style;
        UINT nCtlColor;
        CPoint background;  // a point of the box no text covers
    } cases[] = {
        {"multi-line", ES_MULTILINE | WS_VSCROLL, CTLCOLOR_EDIT, CPoint(8, 100)},
        {"single-line", ES_AUTOHSCROLL, CTLCOLOR_EDIT, CPoint(200, 10)},
        {"read-only", ES_READONLY | ES_AUTOHSCROLL, CTLCOLOR_STATIC, CPoint(200, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEdit edit;
        // The taller box leaves the point (8, 100) well below its one line of text; in the low
        // boxes the point (200, 10) lies to the right of it.
        const int cy = c.style & ES_MULTILINE ? 120 : 22;
        ASSERT_TRUE(
            edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | c.style, CRect(10, 10, 250, 10 + cy), &parent, 100));
        edit.SetWindowText("Hello world");
        // Leaves just the requests made while the picture is taken, so the first entry belongs to
        // this painting.
        parent.m_asked.clear();
        const QImage img = Shot(edit);
        ASSERT_FALSE(parent.m_asked.empty());
        EXPECT_EQ(c.nCtlColor, parent.m_asked.front().nCtlColor);
        EXPECT_EQ(&edit, parent.m_asked.front().pWnd);
        // The context comes with the control's own text colour.
        EXPECT_EQ(RGB(0, 0, 0), parent.m_asked.front().crTextBefore);
        // An exact match is possible here, as no text or smoothing touches this point.
        EXPECT_EQ(QColor(255, 255, 192).rgb(), img.pixelColor(c.background.x, c.background.y).rgb());
        EXPECT_TRUE(HasTextIn(img, qRgb(255, 0, 0))) << "the text is drawn in the parent's colour";
        EXPECT_FALSE(HasTextIn(img, qRgb(0, 0, 0))) << "and in no other";
        // The next case uses the same place and id, so this box has to go first.
        edit.DestroyWindow();
    }
}

TEST_F(ColouredEdits, AParentThatStopsColouringGivesTheControlItsOwnLookBack)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, CRect(10, 10, 250, 130), &parent, 100));
    edit.SetWindowText("Some text");
    // Taken before the first picture, to be compared at the end with the palette after colouring
    // has stopped.
    const QColor own = GetWidget(&edit)->palette().color(QPalette::Base);
    // Shows that colouring worked to begin with; without it, the checks for the control's own look
    // could pass for nothing.
    ASSERT_EQ(QColor(255, 255, 192).rgb(), Shot(edit).pixelColor(8, 100).rgb());

    // Only a brush: the text keeps the control's colour.
    parent.m_bSetText = FALSE;
    QImage img = Shot(edit);
    EXPECT_EQ(QColor(255, 255, 192).rgb(), img.pixelColor(8, 100).rgb());
    EXPECT_TRUE(HasTextIn(img, qRgb(0, 0, 0)));
    EXPECT_FALSE(HasTextIn(img, qRgb(255, 0, 0)));

    parent.m_bColour = FALSE;
    img = Shot(edit);
    EXPECT_EQ(own.rgb(), img.pixelColor(8, 100).rgb());
    EXPECT_EQ(own, GetWidget(&edit)->palette().color(QPalette::Base));
    edit.DestroyWindow();
}

}  // namespace
