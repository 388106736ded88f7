// The newsroom and the scene switch in the started program, driven as a
// user drives them: a monitor's picture chosen in Monitor Properties from
// the news window shows on the monitor, and a scene switch cancelled at the
// save question leaves the scene shown as it was, also for the rebuild that
// follows.
#include "e2e/realprogram.h"

#include "platform/draw/qtstr_p.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/menu.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "scene/dib.h"
#include "scene/monitors.h"
#include "scene/scenedata.h"

#include <QDir>

#include <string>
#include <vector>

namespace {

class NewsroomChanges : public RealProgram {
protected:
    // The newsroom with monitor 1 opened in the news window (an empty
    // monitor: the News Wizard is cancelled).
    CFrameWnd* OpenFirstMonitor()
    {
        ClickSceneItem(ID_SCENE_FIRST + 2);
        ClickSceneItem(ID_NEWS_MONITOR_FIRST);
        RunEventsFor(50);
        return theApp.GetNewsFrame();
    }

    CAnimDoc* SceneDoc() const { return SceneView() ? SceneView()->GetAnimDoc() : nullptr; }

    // An 8-bit picture of one colour.
    static void WritePicture(const CString& path, RGBQUAD color)
    {
        CDIB dib;
        ASSERT_TRUE(dib.Create(40, 30));
        dib.GetColorTable()[1] = color;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                *dib.PixelAt(x, y) = 1;
        ASSERT_TRUE(dib.Save(path));
    }

    // The colour in the middle of the scene item that sends the command.
    RGBQUAD ItemMiddle(UINT nCommand) const
    {
        for (POSITION pos = SceneDoc()->m_sprites.GetHeadPosition(); pos;) {
            auto* pItem = static_cast<COrvixSprite*>(SceneDoc()->m_sprites.GetNext(pos));
            if (UINT(pItem->m_nCommand) == nCommand)
                return pItem
                    ->GetColorTable()[*pItem->PixelAt(pItem->CDIB::GetWidth() / 2, pItem->CDIB::GetHeight() / 2)];
        }
        ADD_FAILURE() << "no item " << nCommand;
        return RGBQUAD{};
    }

    // The colour of the scene's palette nearest to the one given: what a
    // picture of that colour shows as.
    RGBQUAD Nearest(RGBQUAD c) const
    {
        const RGBQUAD* table = SceneDoc()->GetBackground()->GetColorTable();
        RGBQUAD best = table[0];
        int bestDistance = -1;
        for (int i = 0; i < 256; ++i) {
            const int db = table[i].rgbBlue - c.rgbBlue, dg = table[i].rgbGreen - c.rgbGreen,
                      dr = table[i].rgbRed - c.rgbRed;
            const int d = db * db + dg * dg + dr * dr;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = table[i];
            }
        }
        return best;
    }

    static std::string Rgb(RGBQUAD c)
    {
        return std::to_string(c.rgbRed) + "," + std::to_string(c.rgbGreen) + "," + std::to_string(c.rgbBlue);
    }

    int GeneratedNewsroomSprites() const
    {
        int n = 0;
        for (POSITION pos = SceneDoc()->m_sprites.GetHeadPosition(); pos;) {
            CObject* p = SceneDoc()->m_sprites.GetNext(pos);
            n += p->IsKindOf(RUNTIME_CLASS(CClockSprite)) || p->IsKindOf(RUNTIME_CLASS(CTextSprite));
        }
        return n;
    }

    CString MenuTitle(int nPos) const
    {
        CString text;
        if (CMenu* pMenu = g_pMainFrame->GetMenu())
            pMenu->GetMenuString(UINT(nPos), text, MF_BYPOSITION);
        return text;
    }

    // The left button pressed at one point of the scene view, moved to a
    // second and let go there.
    void DragInScene(QPoint from, QPoint to)
    {
        QWidget* w = GetWidget(SceneView());
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        RunEventsFor(20);
    }

    void FocusScene()
    {
        ActivateWindowOf(GetWidget(SceneView()));
        SceneView()->SetFocus();
        ASSERT_TRUE(RunEventsUntil([&] { return CWnd::GetFocus() == SceneView(); }, 2000))
            << "the scene never took the keyboard focus";
    }
};

}  // namespace

// A picture chosen with "..." is kept with its full path and is what the
// monitor shows at once, wherever the picture lies: in a folder of the
// user's or among the run-time resources. A typed name with a folder in it,
// which the newsroom would not show, is refused as an incorrect path.
TEST_F(NewsroomChanges, APictureChosenWithTheButtonShowsOnTheMonitorWhereverItLies)
{
    CModalResponder responder;
    CFrameWnd* pNews = OpenFirstMonitor();
    ASSERT_NE(pNews, nullptr);
    ASSERT_EQ(theApp.GetCurrentScene(), 2);
    const RGBQUAD before = ItemMiddle(ID_NEWS_MONITOR_FIRST);

    const CString strRTRes = GetSceneRTResDir();
    const CString strOwn = FromQString(m_home.path() + "/pictures/");
    ASSERT_TRUE(QDir().mkpath(m_home.path() + "/pictures"));
    struct Row {
        CString path;
        RGBQUAD color;
    };
    const std::vector<Row> rows{{strOwn + "sunset.bmp", RGBQUAD{0, 0, 255, 0}},
                                {strRTRes + "harbour.bmp", RGBQUAD{255, 0, 0, 0}}};
    for (const Row& row : rows) {
        WritePicture(row.path, row.color);
        ASSERT_NE(Rgb(Nearest(row.color)), Rgb(before)) << row.path;
        responder.AnswerDialog([&](CWnd* pDlg) {
            ShowModalWindow(pDlg);
            ClickControl(pDlg, IDC_MONITOR_CHOOSE_IMAGE);
            ClickControl(pDlg, IDOK);
            return IDCANCEL;
        });
        responder.AnswerDialog([&](CWnd* pDlg) {
            static_cast<CFileDialog*>(pDlg)->Choose(row.path);
            return IDOK;
        });
        ChooseMenuItem(pNews, ID_NEWS_MONITOR_PROPERTIES);
        EXPECT_EQ(CMonitorList().GetMonitor(1)->m_strBitmapFile, row.path);
        EXPECT_EQ(Rgb(ItemMiddle(ID_NEWS_MONITOR_FIRST)), Rgb(Nearest(row.color))) << row.path;
    }

    // A name with a folder, typed: the check refuses it, the dialog stays.
    ASSERT_TRUE(QDir().mkpath(m_home.path() + "/rtres/more"));
    WritePicture(strRTRes + "more/pier.bmp", RGBQUAD{0, 255, 0, 0});
    const size_t nAsked = responder.Asked().size();
    bool bEnded = true;
    responder.AnswerDialog([&](CWnd* pDlg) {
        pDlg->SetDlgItemText(IDC_MONITOR_IMAGE, "more/pier.bmp");
        pDlg->SendMessage(WM_COMMAND, IDOK);
        bEnded = static_cast<CDialog*>(pDlg)->IsEnded();
        return IDCANCEL;
    });
    responder.Answer(IDOK);
    ChooseMenuItem(pNews, ID_NEWS_MONITOR_PROPERTIES);
    EXPECT_FALSE(bEnded);
    ASSERT_EQ(responder.Asked().size(), nAsked + 2);
    EXPECT_EQ(responder.Asked().back().text, "You entered an incorrect path. Please enter a valid path.");
    EXPECT_EQ(CMonitorList().GetMonitor(1)->m_strBitmapFile, rows.back().path);
}

// A switch to the newsroom cancelled at the save question of the modified
// desk leaves the desk shown with its number and its menu; the rebuild that
// Monitor Properties in the news window asks for then builds no newsroom
// clocks or panels on the desk.
TEST_F(NewsroomChanges, ASceneSwitchCancelledAtTheSaveQuestionLeavesTheSceneAsItWas)
{
    CModalResponder responder;
    CFrameWnd* pNews = OpenFirstMonitor();
    ASSERT_NE(pNews, nullptr);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SCENE_FIRST);
    ASSERT_EQ(theApp.GetCurrentScene(), 0);
    ASSERT_EQ(GeneratedNewsroomSprites(), 0);

    // The designer moves an item of the desk in edit mode (F12 on and off).
    FocusScene();
    PressKey(Qt::Key_F12);
    ASSERT_TRUE(theApp.IsEditMode());
    CPoint at;
    ASSERT_TRUE(ScenePointOf(ID_DESK_MAIL, at));
    DragInScene(QPoint(at.x, at.y), QPoint(at.x + 10, at.y));
    ASSERT_TRUE(SceneDoc()->IsModified());
    FocusScene();
    PressKey(Qt::Key_F12);
    ASSERT_FALSE(theApp.IsEditMode());

    // The newsroom's item, and Cancel at the question.
    const size_t nAsked = responder.Asked().size();
    responder.Answer(IDCANCEL);
    ClickSceneItem(ID_SCENE_FIRST + 2);
    ASSERT_EQ(responder.Asked().size(), nAsked + 1);
    EXPECT_EQ(responder.Asked().back().type & MB_TYPEMASK, UINT(MB_YESNOCANCEL));
    EXPECT_EQ(theApp.GetCurrentScene(), 0);
    EXPECT_EQ(MenuTitle(2), CString("&Desk"));
    EXPECT_EQ(SceneDoc()->m_strName, CString("Desk"));
    EXPECT_TRUE(SceneDoc()->IsModified());

    responder.AnswerDialog([](CWnd* pDlg) {
        pDlg->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    ChooseMenuItem(pNews, ID_NEWS_MONITOR_PROPERTIES);
    EXPECT_EQ(GeneratedNewsroomSprites(), 0);
    EXPECT_EQ(SceneView()->m_nClockTimer, 0);
}
