// Every save a user's change makes, on a full disk, in the running program:
// Rate URL, the rating list's Remove, Properties and Close, Monitor
// Properties on the scene and in the news window, Clock Properties, the News
// Servers dialog, a change of user (the history) and a scene's save (the
// scene list). Each tells the user that the file could not be saved, naming
// it, and the file keeps what it held.
#include "e2e/realprogram.h"

#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/newsserversdata.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/usersession.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "scene/clocks.h"
#include "scene/monitors.h"
#include "scene/scenedata.h"
#include "support/bytes.h"
#include "support/fulldisk.h"

#include <QDir>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string NotSaved(const char* pszWhat, const std::string& path, const char* pszMeaning = nullptr)
{
    return std::string("The ") + pszWhat + " could not be saved to " + path + ": " +
           (pszMeaning ? pszMeaning : "the changes made since it was last saved are not in the file") + ".";
}

class SaveFailures : public RealProgram {
public:
    static std::string UserPath() { return theApp.GetUserDirectory().c_str(); }
    static std::string RatingList() { return ContentFilter().GetPrivateList()->GetFilePath().c_str(); }

    // The rating list dialog from File > Set Up, its first row chosen and
    // the button pressed (Close: IDOK); a Rate URL dialog it opens is
    // answered with OK.
    static void InRatingList(UINT nButton)
    {
        CModalResponder& r = *CModalResponder::Current();
        r.AnswerDialog([nButton](CWnd* pDlg) {
            if (nButton == IDOK)
                return IDOK;
            auto* pList = dynamic_cast<CColumnList*>(pDlg->GetDlgItem(IDC_RATINGLIST_LIST));
            pList->SelectRow(0);
            pDlg->SendMessage(WM_COMMAND, MAKELONG(nButton, BN_CLICKED));
            return IDCANCEL;
        });
        r.AnswerDialog([](CWnd* pRate) {
            pRate->SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        ChooseMenuItem(g_pMainFrame, ID_SETUP_CONTENT_FILTER);
    }

    // A right click on the scene's item, its menu answered with the command,
    // the dialog the command opens with the script.
    void ChooseItemCommand(UINT nItem, UINT nCommand, CModalResponder::DialogScript script)
    {
        CPoint p;
        ASSERT_TRUE(ScenePointOf(nItem, p)) << nItem;
        QWidget* w = GetWidget(SceneView());
        ActivateWindowOf(w);
        SceneView()->SetFocus();
        CModalResponder::Current()->Answer(int(nCommand));
        CModalResponder::Current()->AnswerDialog(std::move(script));
        const QPoint at(p.x, p.y);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
        RunEventsFor(50);
    }

    // Monitor Properties and Clock Properties: the name changed, then OK.
    static CModalResponder::DialogScript Rename(UINT nNameControl)
    {
        return [nNameControl](CWnd* pDlg) {
            pDlg->SetDlgItemText(int(nNameControl), "Renamed");
            pDlg->SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        };
    }
};

struct Case {
    const char* name;
    // Before the disk fills: what the step needs.
    std::function<void(SaveFailures&)> prepare;
    // The file the step saves, and what the user is to be told.
    std::function<std::string()> path;
    std::function<std::string(const std::string& path)> told;
    // The user's step, on a full disk.
    std::function<void(SaveFailures&)> step;
};

class SaveFailureTold : public SaveFailures, public ::testing::WithParamInterface<Case> {};

TEST_P(SaveFailureTold, NamingTheFileThatKeepsWhatItHeld)
{
    const Case& c = GetParam();
    CModalResponder r;
    r.SetDefaultDialogScript([](CWnd*) { return IDCANCEL; });
    if (c.prepare)
        c.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = c.path();
    const std::string before = testbytes::ReadBytes(path);
    const size_t nAsked = r.Asked().size();
    {
        CFullDisk full;
        c.step(*this);
    }
    std::vector<std::string> boxes;
    for (size_t i = nAsked; i < r.Asked().size(); ++i)
        if (r.Asked()[i].kind == ModalQuestion::MessageBox)
            boxes.push_back(r.Asked()[i].text);
    const std::string told = c.told(path);
    std::string asked;
    for (size_t i = nAsked; i < r.Asked().size(); ++i)
        asked += "\n  " + std::to_string(int(r.Asked()[i].kind)) + " " + r.Asked()[i].text;
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), told), boxes.end()) << "not told: " << told << "; asked:" << asked;
    EXPECT_EQ(testbytes::ReadBytes(path), before);
}

void RateAPage(SaveFailures&)
{
    CCensoredList* pList = ContentFilter().GetPrivateList();
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(pList->Add(4, "http://www.example.com/", 0));
    ASSERT_TRUE(pList->Save());
}

std::string RatingListNotSaved(const std::string& path) { return NotSaved("rating list", path); }

void OpenTheNewsroom(SaveFailures& t) { t.ClickSceneItem(ID_SCENE_FIRST + 2); }

std::string Monitors() { return SaveFailures::UserPath() + "monitors.dat"; }

const Case kCases[] = {
    {"RateURL", RateAPage, SaveFailures::RatingList, RatingListNotSaved,
     [](SaveFailures&) { SaveFailures::InRatingList(IDC_RATINGLIST_CREATE); }},
    {"RatingListRemove", RateAPage, SaveFailures::RatingList, RatingListNotSaved,
     [](SaveFailures&) { SaveFailures::InRatingList(IDC_RATINGLIST_REMOVE); }},
    {"RatingListProperties", RateAPage, SaveFailures::RatingList, RatingListNotSaved,
     [](SaveFailures&) { SaveFailures::InRatingList(IDC_RATINGLIST_PROPERTIES); }},
    {"RatingListClose", RateAPage, SaveFailures::RatingList, RatingListNotSaved,
     [](SaveFailures&) { SaveFailures::InRatingList(IDOK); }},
    {"MonitorPropertiesOnTheScene", OpenTheNewsroom, Monitors,
     [](const std::string& path) { return NotSaved("news monitors", path); },
     [](SaveFailures& t) {
         t.ChooseItemCommand(ID_NEWS_MONITOR_FIRST, ID_ITEM_PROPERTIES, SaveFailures::Rename(IDC_MONITOR_NAME));
     }},
    {"MonitorPropertiesInTheNewsWindow",
     [](SaveFailures& t) {
         OpenTheNewsroom(t);
         t.ClickSceneItem(ID_NEWS_MONITOR_FIRST);  // the News Wizard cancelled: an empty monitor
         ASSERT_NE(theApp.GetNewsFrame(), nullptr);
     },
     Monitors, [](const std::string& path) { return NotSaved("news monitors", path); },
     [](SaveFailures&) {
         CModalResponder::Current()->AnswerDialog(SaveFailures::Rename(IDC_MONITOR_NAME));
         RealProgram::ChooseMenuItem(theApp.GetNewsFrame(), ID_NEWS_MONITOR_PROPERTIES);
     }},
    {"ClockProperties", OpenTheNewsroom, [] { return SaveFailures::UserPath() + "clocks.dat"; },
     [](const std::string& path) { return NotSaved("clocks", path, "the clock keeps its previous setting"); },
     [](SaveFailures& t) {
         CModalResponder::Current()->AnswerDialog(SaveFailures::Rename(IDC_CLOCK_NAME));
         t.ClickSceneItem(ID_CLOCK_FIRST);
     }},
    {"NewsServers",
     [](SaveFailures& t) {
         OpenTheNewsroom(t);
         CNewsServersData servers;
         servers.m_servers.Add("news.example.com");
         ASSERT_TRUE(servers.Save());
     },
     [] { return std::string(CNewsServersData().GetFilePath().c_str()); },
     [](const std::string& path) { return NotSaved("news servers", path); },
     [](SaveFailures&) {
         CModalResponder::Current()->AnswerDialog([](CWnd* pDlg) {
             pDlg->SendMessage(WM_COMMAND, IDOK);
             return IDOK;
         });
         RealProgram::ChooseMenuItem(g_pMainFrame, ID_NEWS_SERVERS);
     }},
    {"HistoryAtAChangeOfUser",
     [](SaveFailures&) {
         // A second account, so that the change of user is offered.
         CUserInfo pat;
         pat.SetName("Pat");
         ASSERT_GE(UserSession().GetUsersData().CreateUser(pat), 0);
     },
     [] { return SaveFailures::UserPath() + "History.cbh"; },
     [](const std::string& path) { return NotSaved("history", path); },
     [](SaveFailures&) { RealProgram::ChooseMenuItem(g_pMainFrame, ID_LOGIN_DIFFERENT_USER); }},
    {"SceneListAtASceneSave", nullptr, [] { return std::string(theApp.GetRTResDirectory().c_str()) + "Scenes.cbx"; },
     [](const std::string& path) { return NotSaved("scene list", path); },
     [](SaveFailures&) { theApp.UpdateScene(0, theApp.GetSceneFile(0), "Desk"); }},
};

INSTANTIATE_TEST_SUITE_P(OnAFullDisk, SaveFailureTold, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
