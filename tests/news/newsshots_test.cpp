// With VELNARO_SCREENSHOT_DIR set (under a real X display), the news dialogs
// are saved as they show: the Newsgroups dialog over a server's list, the
// News Wizard's first page and Post Article.
#include "news/newsgroupsdlg.h"
#include "news/newswizard.h"
#include "news/postarticledlg.h"

#include "core/newsserversdata.h"
#include "news/newssource.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "support/pump.h"
#include "support/freshhome.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

namespace {

class NewsScreenshots : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }
    // GTEST_SKIP leaves SetUp at once and keeps the test body from running. The two servers are
    // saved beforehand so that the dialogs have a server list to read.
    void SetUp() override
    {
        m_shots = qgetenv("VELNARO_SCREENSHOT_DIR");
        if (m_shots.isEmpty())
            GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
        CNewsServersData servers;
        for (const char* p : {"news.velnaro.example", "nntp.example.org"})
            servers.m_servers.Add(p);
        ASSERT_TRUE(servers.Save());
    }
    void Save(CWnd* pWnd, const char* pszName)
    {
        // The event loop runs for a while first, so that layout and painting still pending are
        // done before the window is grabbed.
        RunEventsFor(300);
        EXPECT_TRUE(QtWidget(pWnd->GetWidgetHandle())->grab().toImage().save(m_shots + "/" + pszName + ".png"));
    }

    QByteArray m_shots;
    CFreshHome m_home;
    CModalResponder m_answers;
};

}  // namespace

TEST_F(NewsScreenshots, NewsgroupsDialog)
{
    CNewsgroupsDlg dlg;
    for (const char* p : {"alt.velnaro.announce", "alt.velnaro.help", "alt.weather", "comp.lang.c++", "comp.lang.c",
                          "comp.os.linux.announce", "comp.os.linux.misc", "misc.test", "news.announce.newusers",
                          "news.answers", "rec.arts.books", "rec.food.cooking", "sci.space.news", "junk", "control"})
        dlg.m_groups.Add(p);
    // DoModal does not return until the dialog closes, so the answer has to be registered
    // beforehand. It runs while the dialog is up, takes the picture and then cancels.
    m_answers.AnswerDialog([&](CWnd* pDlg) {
        CTreeRowList& rows = dlg.GetRows();
        // Opens the levels above comp.lang.c and comp.lang.c++, so that the row the search finds
        // is in the picture.
        for (int i = 0; i < rows.GetCount(); ++i)
            if (rows.GetText(i, 0) == "comp" || rows.GetText(i, 0) == "lang")
                rows.Expand(i, TRUE, FALSE);
        dlg.m_strSearchText = "c++";
        // FALSE carries the search text from the member into the control, so the picture shows
        // what FindNext looked for.
        dlg.UpdateData(FALSE);
        dlg.FindNext();
        Save(pDlg, "newsgroups");
        return IDCANCEL;
    });
    dlg.DoModal();
}

TEST_F(NewsScreenshots, NewsWizardFirstPage)
{
    CNewsSource* pSlot = nullptr;
    m_answers.AnswerDialog([&](CWnd* pSheet) {
        Save(pSheet, "news-wizard");
        return IDCANCEL;
    });
    RunNewsSourceWizard(nullptr, pSlot);
    // Deleting a null pointer does nothing, so this holds whether or not the wizard filled the
    // slot.
    delete pSlot;
}

TEST_F(NewsScreenshots, PostArticle)
{
    CPostArticleDlg dlg;
    dlg.m_strNewsgroup = "alt.velnaro.help";
    dlg.m_strServer = "news.velnaro.example";
    m_answers.AnswerDialog([&](CWnd* pDlg) {
        Save(pDlg, "post-article");
        return IDCANCEL;
    });
    dlg.DoModal();
}
