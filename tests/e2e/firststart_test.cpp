// The program's first start in a fresh home, with every layer of the program
// registered: its set-up wizard cancelled after the administrator set up
// accounts through its Users button asks before those accounts go; with
// nothing set up the new users file goes without a question.
#include <gtest/gtest.h>

#include "app/layers.h"
#include "core/appservices.h"
#include "core/mainfrm.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "e2e/startapp.h"
#include "net/netwiring.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/responder.h"
#include "resources/controls.h"
#include "support/pump.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

const char kKeepAccounts[] =
    "Setup was cancelled. Do you want to keep the user accounts you set up?\n\nIf you keep them, Velnaro starts "
    "with them next time; the Setup Wizard is on the File menu under Set Up. If you do not, they are deleted.";

class FirstStart : public ::testing::Test {
protected:
    QTemporaryDir m_home;

    void SetUp() override
    {
        qputenv("VELNARO_HOME", m_home.path().toLocal8Bit());
        RegisterVelnaroLayers();
    }
    void TearDown() override
    {
        if (g_pMainFrame && IsWindow(g_pMainFrame->m_hWnd))
            g_pMainFrame->DestroyWindow();
        theApp.ExitInstance();
        // Later tests start without the wizard, as the program does after a
        // first start.
        RegisterNetworkServices(nullptr);
    }

    std::string Users() const { return m_home.path().toStdString() + "/users/"; }

    // The accounts the users file holds, by name; "(no file)" without one.
    std::vector<std::string> StoredAccounts() const
    {
        if (!QFile::exists(QString::fromStdString(Users() + kUsersFileName)))
            return {"(no file)"};
        CModalResponder quiet;
        CUsersData users;
        users.SetDirectories((m_home.path().toStdString() + "/").c_str(), Users().c_str());
        users.Load();
        std::vector<std::string> names;
        for (int i = 0; i < users.GetCount(); ++i)
            names.push_back(users.GetAt(i)->GetName().c_str());
        return names;
    }

    // The first start: in the wizard, when bSetUp, Set Up Users creates Pat
    // and OK keeps it; then the wizard is cancelled. The messages asked.
    std::vector<std::string> StartAndCancelTheWizard(BOOL bSetUp, int nKeepAnswer)
    {
        CModalResponder r;
        r.AnswerDialog([bSetUp](CWnd* pSheet) {
            if (bSetUp) {
                CWnd* pPage = static_cast<CPropertySheet*>(pSheet)->GetActivePage();
                CWnd* pButton = pPage->GetDlgItem(IDC_SETUPWIZ_SETUPUSERS);
                pPage->SendMessage(WM_COMMAND, MAKELONG(IDC_SETUPWIZ_SETUPUSERS, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(pButton->m_hWnd));
            }
            return IDCANCEL;
        });
        if (bSetUp) {
            r.AnswerDialog([](CWnd* pSetup) {
                pSetup->SendMessage(WM_COMMAND, MAKELONG(IDC_USERSETUP_CREATE, BN_CLICKED));
                return IDOK;
            });
            r.AnswerDialog([](CWnd* pProperties) {
                pProperties->SetDlgItemText(IDC_USERPROPS_NAME, "Pat");
                pProperties->SetDlgItemText(IDC_USERPROPS_DATE, "7/4/85");
                pProperties->SendMessage(WM_COMMAND, IDOK);
                return IDOK;
            });
        }
        r.Answer(nKeepAnswer);
        EXPECT_FALSE(StartApp());
        std::vector<std::string> boxes;
        for (const ModalQuestion& q : r.Asked())
            if (q.kind == ModalQuestion::MessageBox)
                boxes.push_back(q.text);
        return boxes;
    }
};

struct Case {
    const char* name;
    BOOL bSetUp;
    int nAnswer;
    std::vector<std::string> asked;
    std::vector<std::string> stored;
};

class CancelledFirstWizard : public FirstStart, public ::testing::WithParamInterface<Case> {};

TEST_P(CancelledFirstWizard, AsksBeforeTheAccountsSetUpInItGo)
{
    const Case& c = GetParam();
    EXPECT_EQ(StartAndCancelTheWizard(c.bSetUp, c.nAnswer), c.asked);
    EXPECT_EQ(StoredAccounts(), c.stored);
    // Pat's folder goes with the accounts, and stays with them.
    EXPECT_EQ(QDir(QString::fromStdString(Users() + "U2")).exists(), c.stored.size() == 2);
}

INSTANTIATE_TEST_SUITE_P(
    FirstStart, CancelledFirstWizard,
    ::testing::Values(Case{"KeptWhenTheUserSaysSo", TRUE, IDYES, {kKeepAccounts}, {"Administrator", "Pat"}},
                      Case{"DeletedWhenTheUserSaysSo", TRUE, IDNO, {kKeepAccounts}, {"(no file)"}},
                      Case{"DeletedWithoutAQuestionWhenNothingWasSetUp", FALSE, IDYES, {}, {"(no file)"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
