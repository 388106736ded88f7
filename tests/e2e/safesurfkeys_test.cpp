// The SafeSurf dialog's sliders moved with the keyboard on the real widgets:
// the dialog follows the user's moves, and filling the sliders when it opens
// is no move of the user's.
#include <gtest/gtest.h>

#include "core/safesurfdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "platform/ui/wnd_p.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
void PressKey(CWnd* pCtl, int nKey)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, nKey, Qt::NoModifier);
        QCoreApplication::sendEvent(GetWidget(pCtl), &e);
    }
}
}  // namespace

TEST(SafeSurfDialog, KeysOnASliderChangeItsLevelOnly)
{
    RegisterVelnaroResources();
    // Levels outside the sliders' range are brought into it when the dialog
    // fills them; that alone marks nothing as set by hand.
    const LONG start[9] = {0, 3, 4, 5, 6, 7, 8, 9, 12};
    for (bool bMove : {false, true}) {
        CSafeSurfDlg dlg;
        std::copy(start, start + 9, dlg.m_levels.m_nCaution);
        CString caption;
        std::pair<LRESULT, LRESULT> band;
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            CWnd* pSlider = w->GetDlgItem(int(g_safeSurfCategories[2].nSliderId));
            if (bMove) {
                PressKey(pSlider, Qt::Key_Right);
                PressKey(pSlider, Qt::Key_Right);
                PressKey(pSlider, Qt::Key_Left);
            }
            // The slider's band runs from level 1 to its level.
            band = {pSlider->SendMessage(TBM_GETSELSTART), pSlider->SendMessage(TBM_GETSELEND)};
            w->GetDlgItemText(int(g_safeSurfCategories[2].nBoxId), caption);
            w->SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(caption, bMove ? "&Profanity: 5" : "&Profanity: 4");
        EXPECT_EQ(band, (std::pair<LRESULT, LRESULT>(1, bMove ? 5 : 4)));
        const LONG expected[9] = {1, 3, bMove ? 5 : 4, 5, 6, 7, 8, 9, 9};
        EXPECT_EQ(std::vector<LONG>(dlg.m_levels.m_nCaution, dlg.m_levels.m_nCaution + 9),
                  std::vector<LONG>(expected, expected + 9));
        EXPECT_EQ(dlg.m_levels.m_bSetByHand, bMove ? TRUE : FALSE);
    }
}
