// Closes through the real windows of the started program, each carried out
// whole or refused whole: every way a user closes (a window's close box and
// its own close command, Exit, a change of user, the restart of an update
// page) against every state a window can be in (a transfer running, its
// close question up, the report of its receive or news update up, a dialog
// up, unsaved work). A close either goes through with all it was for (the
// window, the program, the next user, the program started again) or changes
// nothing, and nothing posted closes the window later; a dialog it ends ends
// through its own Cancel; each window's close question and report belong to
// that window, whichever window has the focus. Boxes and dialogs run their
// real modal loops and are answered through them.
#include "e2e/realprogram.h"

#include "browser/htmldocument.h"
#include "browser/htmlframe.h"
#include "core/newsserversdata.h"
#include "ftp/ftpdoc.h"
#include "ftp/ftpview.h"
#include "html/htmltestdoc.h"
#include "html/macrotag.h"
#include "mail/addrbook.h"
#include "mail/addrbookwnd.h"
#include "mail/mailframe.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "net/rasmanager.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newssource.h"
#include "news/newsview.h"
#include "platform/system/process.h"
#include "platform/ui/dialog.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/ftpscript.h"
#include "support/rasstandin.h"
#include "support/testports.h"
#include "telnet/telnetframe.h"

#include "../mail/popserver.h"
#include "../news/nntptest.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kAnswerDelayMs = 250;
// What a route meets (a question or dialog up) stays up this long before
// its own user answers: what the route asked meanwhile, and what it asked
// of it (a dialog's Cancel and its question), is over by then, also on a
// loaded machine.
constexpr int kHeldMs = 1500;
// After the last answer: long enough for a close posted meanwhile to have
// come, had one been posted.
constexpr int kSettleMs = 3 * kAnswerDelayMs;

const char kFtpQuestion[] = "You are connected to 127.0.0.1. Are you sure you want to exit?";
const char kMailQuestion[] = "Mail is transmitting messages. Do you want to close mail and possibly lose data? Choose "
                             "No to prevent any data loss.";
const char kBookQuestion[] = "Do you want to save your changes?";
const char kComposeQuestion[] = "Do you want to save changes to the current message?";
const char kConfirmExit[] = "Are you sure you want to close Velnaro?";
const char kSaveScene[] = "Save changes to";

struct Closes : RealProgram {
    void SetUp() override
    {
        RealProgram::SetUp();
        m_boxes.emplace();
        m_boxes->SetAnswerDelay(kAnswerDelayMs);
        m_strStarted = m_home.path().toStdString() + "/started";
        SetNamedProgram(kRestartProgram, {"/bin/sh", "-c", "echo started > \"$0\"", m_strStarted});
        // A file received passes its virus check.
        SetNamedProgram("Scan.exe", {"/bin/sh", "-c", "echo 'Possibly Infected: 0' > \"$4\""});
        theApp.GetUserPreferences()->m_general.m_bConfirmExit = 0;
        m_hMain = g_pMainFrame->m_hWnd;
    }

    void TearDown() override
    {
        m_watch.reset();
        if (m_pBook && IsWindow(m_hMain))
            theApp.ReleaseAddressBook(m_pBook);
        RealProgram::TearDown();
        m_boxes.reset();
        m_ftpServer.reset();
        m_popServer.reset();
        m_nntpServer.reset();
        ClearTestPortMaps();
        ClearNamedPrograms();
    }

    // The restart command of an update page: its box, then the close that
    // starts the program again. The box is answered at once (by a responder
    // of its own), so the close comes while whatever is up now is still up.
    static void RunRestartCommand() { RunPageCommand("<VELNARO restart>", 1); }

    // A command of a page's macro tag, run as the page runs it; its boxes
    // are answered OK at once (by a responder of their own).
    static void RunPageCommand(const char* pszTag, size_t nBoxes)
    {
        CModalResponder box;
        box.SetAnswerDelay(20);
        for (size_t i = 0; i < nBoxes; ++i)
            box.Answer(IDOK);
        auto doc = ParsePage(pszTag, 17);
        CMacroMachine machine(doc->m_elements);
        doc.reset();
        for (int i = 0; i < 10 && !machine.Execute(); ++i) {
        }
        EXPECT_EQ(box.Asked().size(), nBoxes);
    }

    bool Started() const { return QFile::exists(QString::fromStdString(m_strStarted)); }

    // The window's menu item, chosen without waiting for what it does.
    static void Choose(HWND hWnd, UINT nCommand)
    {
        QAction* pItem = MenuItem(CWnd::FromHandlePermanent(hWnd), nCommand);
        ASSERT_NE(pItem, nullptr) << nCommand;
        pItem->trigger();
    }

    // The questions asked, each with its owner.
    std::vector<std::pair<std::string, HWND>> CloseQuestions() const
    {
        std::vector<std::pair<std::string, HWND>> asked;
        for (const ModalQuestion& q : m_boxes->Asked())
            if (q.kind == ModalQuestion::MessageBox)
                asked.emplace_back(q.text, q.owner);
        return asked;
    }

    // The close box's event as the window gets it, also while a close of it
    // is under way (Qt's own close() would pass over that one).
    static void PressCloseBox(HWND hWnd)
    {
        QCloseEvent e;
        QApplication::sendEvent(GetWidget(CWnd::FromHandlePermanent(hWnd)), &e);
    }

    static void IgnoreDialEvent(UINT, RASCONNSTATE, DWORD) {}

    static HWND ModalWindowUp()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        CWnd* pWnd = pModal ? WndFromWidget(pModal) : nullptr;
        return pWnd ? pWnd->m_hWnd : nullptr;
    }

    // Runs the step once, inside the loop of the first box or dialog seen
    // up (looked for every few milliseconds), with the answers of what the
    // step brings up given after the usual delay.
    void WhenUp(std::function<void()> step)
    {
        m_boxes->SetAnswerDelay(kHeldMs);
        m_watch.emplace();
        QObject::connect(&*m_watch, &QTimer::timeout, [this, step] {
            if (!ModalWindowUp() || !m_watch->isActive())
                return;
            m_watch->stop();
            m_boxes->SetAnswerDelay(kAnswerDelayMs);
            step();
        });
        m_watch->start(10);
    }

    // The FTP window connected to a server that lists one file, "a.txt",
    // sends it when asked and waits for the window to go. The window's
    // local folder holds a file of that name.
    CFTPFrame* OpenConnectedFtp()
    {
        m_ftpServer.emplace([](CScriptedPeer& p) {
            LogIn(p, "/pub");
            for (std::string line = p.Read(); !line.empty() && line != "QUIT"; line = p.Read()) {
                const bool bList = line.rfind("LIST", 0) == 0;
                if (bList || line == "RETR a.txt") {
                    if (!p.OpenData())
                        break;
                    p.Send("150 here it comes\r\n");
                    p.SendData(bList ? "-rw-r--r--   1 ftp ftp        4 Jan 01  2020 a.txt\r\n" : "new\n");
                    p.CloseData();
                    p.Send("226 done\r\n");
                } else {
                    p.Send("200 ok\r\n");
                }
            }
            p.WaitForClose();
        });
        m_strLocal = m_mine.path().toStdString() + "/local";
        QDir().mkpath(QString::fromStdString(m_strLocal));
        QFile old(QString::fromStdString(m_strLocal + "/a.txt"));
        if (!old.open(QIODevice::WriteOnly) || old.write("old\n") != 4)
            return nullptr;
        old.close();
        auto* pFrame = dynamic_cast<CFTPFrame*>(theApp.OpenFTPWindow(theApp.GetBaseDirectory() + "ftpsrvrs.dat"));
        if (!pFrame)
            return nullptr;
        CFTPView* pView = pFrame->GetFtpView();
        pView->SetLocalDirectory(m_strLocal.c_str());
        auto* pSite = new CFtpConnection("loopback", "127.0.0.1", "", "Auto Detect", "anonymous", "anonymous@", "", "");
        pView->GetDocument()->AddConnection(pSite);
        pView->ConnectToSite(pSite);
        CFtpTransfer& engine = pView->GetDocument()->Transfer();
        if (!RunEventsUntil(
                [&] { return engine.IsConnected() && !engine.IsBusy() && pView->GetRemoteList()->GetRowCount() > 1; }))
            return nullptr;
        pView->GetDocument()->SetModifiedFlag(FALSE);
        return pFrame;
    }

    // The mail window in the middle of a receive: a message that comes a
    // byte a second, without end.
    CFrameWnd* OpenReceivingMail()
    {
        PopScript script;
        script.user = "joe";
        script.messages = {"From: Ann <ann@example.com>\r\nSubject: slow\r\n\r\nHi.\r\n"};
        script.trickleRetr = "RETR 1";
        m_popServer.emplace(script);
        SetTestPortMap(110, m_popServer->Port());
        CFrameWnd* pMail = theApp.OpenMailWindow();
        if (!pMail)
            return nullptr;
        ChooseMenuItem(pMail, ID_MAIL_SEND_RECEIVE);
        const bool bReceiving = RunEventsUntil([&] {
            const std::vector<std::string> log = m_popServer->Log();
            return std::find(log.begin(), log.end(), "RETR 1") != log.end();
        });
        return bReceiving ? pMail : nullptr;
    }

    // The news window of the newsroom's first monitor with a source of the
    // group on the scripted news server, its row selected for Update Now.
    CNewsView* OpenNewsWithSource(const char* pszGroup)
    {
        SetTestPortMap(119, m_nntpServer->Port());
        CNewsServersData servers;
        servers.Load();
        servers.m_servers.Add("127.0.0.1");
        servers.Save();
        ClickSceneItem(ID_SCENE_FIRST + 2);
        ClickSceneItem(ID_NEWS_MONITOR_FIRST);
        auto* pFrame = dynamic_cast<CNewsFrame*>(theApp.GetNewsFrame());
        if (!pFrame)
            return nullptr;
        AddNNTPNewsSource(pszGroup, nullptr, 0);
        RunEventsFor(50);
        CNewsView* pView = pFrame->GetNewsView();
        CNewsDoc* pDoc = pView->GetDocument();
        for (int i = 0; i < pDoc->GetSourceCount(); ++i)
            if (auto* p = DYNAMIC_DOWNCAST(CNNTPNewsSource, pDoc->GetSource(i)); p && p->m_strGroup == pszGroup) {
                CNewsOutline& outline = pDoc->GetOutline();
                outline.Rows().Select(-1, FALSE);
                outline.Rows().Select(outline.FindItem(p), TRUE);
                return pView;
            }
        return nullptr;
    }

    // The user's address book with an entry added and not saved, held for
    // the test.
    void AddUnsavedEntry()
    {
        m_pBook = AcquireAddressBook();
        ASSERT_NE(m_pBook, nullptr);
        auto* pEntry = new CDMAddrEntry;
        pEntry->SetNickname("ann");
        m_pBook->AddEntry(pEntry);
        m_pBook->m_bModified = TRUE;
        m_strBookPath = m_pBook->GetPath();
    }

    int SavedEntries() const
    {
        CDMAddrBook book;
        book.Load(m_strBookPath, CString());
        return book.GetCount();
    }

    // A later Exit closes the program, its questions answered so; nothing
    // of a refused restart is started then.
    void ExitAndSeeNothingStarted(int nAnswer = IDYES)
    {
        if (m_pBook)
            theApp.ReleaseAddressBook(std::exchange(m_pBook, nullptr));
        m_boxes->SetAnswerDelay(0);
        for (int i = 0; i < 5; ++i)
            m_boxes->Answer(nAnswer);
        Choose(m_hMain, ID_APP_EXIT);
        ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(m_hMain); }));
        RunEventsFor(kSettleMs);
        EXPECT_FALSE(Started());
    }

    void RestartUnderAQuestionOfTheMainWindow(bool bSceneSave);

    std::optional<CModalResponder> m_boxes;
    std::optional<QTimer> m_watch;
    std::optional<CScriptedServer> m_ftpServer;
    std::optional<CScriptedPopServer> m_popServer;
    std::optional<CScriptedNntpServer> m_nntpServer;
    std::string m_strStarted;
    QTemporaryDir m_mine;    // a folder of the user's own: the program's own refuse what is received
    std::string m_strLocal;  // the FTP window's local folder
    HWND m_hMain = nullptr;
    CDMAddrBook* m_pBook = nullptr;
    CString m_strBookPath;
};

enum class Route { closeBox, fileClose, exit, changeOfUser, restart };
enum class State {
    transfer,
    question,
    ftpTransferQuestion,
    mailQuestion,
    mailReport,
    newsRefusal,
    newsCutShort,
    bookDialog,
    telnetDialog,
    unsaved
};

struct Row {
    State state;
    Route route;
};

std::string RowName(const Row& row)
{
    static const char* const states[] = {
        "ATransferRunning",    "ItsQuestionUp",       "TheOverwriteQuestionUp", "TheMailWindowsQuestionUp",
        "ItsReceivesReportUp", "ItsUpdatesRefusalUp", "ItsUpdateCutShortUp",    "TheAddressBookUp",
        "TelnetHostsUp",       "UnsavedText"};
    static const char* const routes[] = {"CloseBox", "FileClose", "Exit", "ChangeOfUser", "Restart"};
    return std::string(states[int(row.state)]) + "_" + routes[int(row.route)];
}

void PrintTo(const Row& row, std::ostream* os) { *os << RowName(row); }

struct RouteAgainstState : Closes, ::testing::WithParamInterface<Row> {};

}  // namespace

// The window's state is set up with the focus in the main window, then the
// route asks while that state holds (its question, report or dialog up), and
// each box and dialog is answered through itself. A window whose close
// question or report is up refuses every route whole, and one whose dialog
// is up an exit, a change of user and a restart; the window's own close ends
// its dialog through the dialog's Cancel, which asks to save the book; each
// question and report is asked once, as the window's own.
TEST_P(RouteAgainstState, IsCarriedOutWholeOrRefusedWhole)
{
    const State state = GetParam().state;
    const Route route = GetParam().route;
    const bool bDialog = state == State::bookDialog || state == State::telnetDialog;
    const bool bRefused =
        state == State::question || state == State::ftpTransferQuestion || state == State::mailQuestion ||
        state == State::mailReport || state == State::newsRefusal || state == State::newsCutShort ||
        (bDialog && (route == Route::exit || route == Route::changeOfUser || route == Route::restart));
    const bool bProgramGoes = !bRefused && (route == Route::exit || route == Route::restart);

    // The window and what its state asks of the user.
    HWND hWindow = nullptr;
    UINT nCloseCommand = 0;
    const char* pszQuestion = nullptr;
    std::function<void()> block;  // what holds the state while the route asks
    bool bDialogLived = false;    // a dialog stayed for its user's own answer
    // The window the state holds, the command that closes it, and the
    // question its close asks (null for none).
    const auto Take = [&](CWnd* pWindow, UINT nClose, const char* pszAsks) {
        hWindow = pWindow->m_hWnd;
        nCloseCommand = nClose;
        pszQuestion = pszAsks;
    };
    switch (state) {
    case State::transfer:
    case State::question: {
        CFTPFrame* pFtp = OpenConnectedFtp();
        ASSERT_NE(pFtp, nullptr);
        Take(pFtp, ID_FTP_CLOSE, kFtpQuestion);
        // Yes closes a connected window; the question the route meets is
        // answered No.
        m_boxes->Answer(state == State::transfer ? IDYES : IDNO);
        if (state == State::question)
            block = [pFtp] { PressCloseBox(pFtp->m_hWnd); };
        break;
    }
    case State::ftpTransferQuestion: {
        CFTPFrame* pFtp = OpenConnectedFtp();
        ASSERT_NE(pFtp, nullptr);
        Take(pFtp, ID_FTP_CLOSE, nullptr);
        // Yes: the file is replaced, and the window stays connected.
        m_boxes->Answer(IDYES);
        CFTPView* pView = pFtp->GetFtpView();
        CColumnList* pRemote = pView->GetRemoteList();
        pRemote->SelectRow(-1);
        for (int i = 0; i < pRemote->GetRowCount(); ++i)
            if (pRemote->GetRowText(i, 0) == CString("a.txt")) {
                pRemote->SetRowSelected(i, TRUE);
                pRemote->SetCurrentRow(i);
            }
        block = [pView] { pView->SendMessage(WM_COMMAND, IDC_FTP_DOWNLOAD_BUTTON, 0); };
        break;
    }
    case State::mailQuestion: {
        CFrameWnd* pMail = OpenReceivingMail();
        ASSERT_NE(pMail, nullptr);
        Take(pMail, ID_FILE_CLOSE, kMailQuestion);
        m_boxes->Answer(IDNO);
        block = [pMail] { PressCloseBox(pMail->m_hWnd); };
        break;
    }
    case State::mailReport: {
        // The server refuses the password; the receive's report of it comes
        // while the user works in the main window, and he reads it.
        PopScript script;
        script.user = "joe";
        script.failAt = "PASS secret";
        m_popServer.emplace(script);
        SetTestPortMap(110, m_popServer->Port());
        CFrameWnd* pMail = theApp.OpenMailWindow();
        ASSERT_NE(pMail, nullptr);
        Take(pMail, ID_FILE_CLOSE, nullptr);
        m_boxes->Answer(IDOK);
        block = [pMail] { pMail->SendMessage(WM_COMMAND, ID_MAIL_SEND_RECEIVE); };
        break;
    }
    case State::newsRefusal:
    case State::newsCutShort: {
        // The server does not carry the group, or ends the connection
        // before it answers for it; the update's report comes while the
        // user works in the main window, and he reads it.
        m_nntpServer.emplace();
        if (state == State::newsRefusal)
            m_nntpServer->Answer("GROUP", "411 no such newsgroup\r\n");
        else
            m_nntpServer->m_closeAfter = "GROUP";
        m_nntpServer->Answer("QUIT", "205 bye\r\n");
        CNewsView* pView = OpenNewsWithSource("alt.velnaro.nowhere");
        ASSERT_NE(pView, nullptr);
        Take(pView->GetParentFrame(), ID_FILE_CLOSE, nullptr);
        m_boxes->Answer(IDOK);
        block = [pView] { pView->SendMessage(WM_COMMAND, ID_NEWS_UPDATE_NOW); };
        break;
    }
    case State::bookDialog: {
        CFrameWnd* pMail = theApp.OpenMailWindow();
        ASSERT_NE(pMail, nullptr);
        Take(pMail, ID_FILE_CLOSE, kBookQuestion);
        ASSERT_NO_FATAL_FAILURE(AddUnsavedEntry());
        // Should the sheet live to be answered, its user closes it from its
        // own menu, and it asks.
        m_boxes->AnswerDialog([&](CWnd* pSheet) {
            bDialogLived = true;
            Choose(pSheet->m_hWnd, ID_AB_CLOSE);
            RunEventsUntil([&] { return static_cast<CPropertySheet*>(pSheet)->IsEnded(); });
            return IDCANCEL;
        });
        m_boxes->Answer(IDYES);
        block = [pMail] { pMail->SendMessage(WM_COMMAND, ID_MAIL_ADDRESS_BOOK); };
        break;
    }
    case State::telnetDialog: {
        CFrameWnd* pTelnet = theApp.OpenTelnetWindow(theApp.GetBaseDirectory() + "telnsrvr.dat");
        ASSERT_NE(pTelnet, nullptr);
        Take(pTelnet, ID_TELNET_CLOSE, nullptr);
        m_boxes->AnswerDialog([&](CWnd*) {
            bDialogLived = true;
            return IDCANCEL;
        });
        block = [pTelnet] { pTelnet->SendMessage(WM_COMMAND, ID_TELNET_CONNECT); };
        break;
    }
    case State::unsaved: {
        CFrameWnd* pMail = theApp.OpenMailWindow();
        ASSERT_NE(pMail, nullptr);
        CMailBodyFrame* pCompose = ComposeMail(pMail);
        ASSERT_NE(pCompose, nullptr);
        ClickControl(pCompose->GetMessageView(), IDC_MSG_SUBJECT);
        TypeText("Lunch");
        Take(pCompose, ID_MSG_CLOSE, kComposeQuestion);
        m_boxes->Answer(IDNO);  // not saved: the window goes with its text
        break;
    }
    }
    ActivateWindowOf(GetWidget(g_pMainFrame));

    HWND hDialog = nullptr;
    int nLogin = -1;
    bool bAsked = false;
    const auto ask = [&] {
        hDialog = ModalWindowUp();
        switch (route) {
        case Route::closeBox: PressCloseBox(hWindow); break;
        case Route::fileClose: Choose(hWindow, nCloseCommand); break;
        case Route::exit: Choose(m_hMain, ID_APP_EXIT); break;
        case Route::changeOfUser: nLogin = UserServices().Login(); break;
        case Route::restart: RunRestartCommand(); break;
        }
        bAsked = true;
    };
    if (block) {
        WhenUp(ask);
        block();
    } else {
        ask();
    }
    ASSERT_TRUE(
        RunEventsUntil([&] { return bAsked && !ModalWindowUp() && (route != Route::changeOfUser || nLogin >= 0); }));
    RunEventsFor(kSettleMs);

    EXPECT_EQ(IsWindow(hWindow), bRefused);
    EXPECT_EQ(IsWindow(m_hMain), !bProgramGoes);
    if (route == Route::changeOfUser)
        EXPECT_EQ(nLogin, bRefused ? FALSE : TRUE);
    if (route == Route::restart) {
        if (bRefused)
            EXPECT_FALSE(Started());
        else
            EXPECT_TRUE(RunEventsUntil([&] { return Started(); }));
    }
    if (bDialog)
        EXPECT_EQ(bDialogLived, bRefused) << "a refused close leaves the dialog to its user, another ends it";
    const std::vector<std::pair<std::string, HWND>> asked = CloseQuestions();
    if (pszQuestion) {
        ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
        EXPECT_EQ(asked[0].first, pszQuestion);
        EXPECT_EQ(asked[0].second, state == State::bookDialog ? hDialog : hWindow);
    } else if (state == State::mailReport) {
        ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
        EXPECT_EQ(asked[0].first.rfind("Your mail server did not accept the password", 0), 0u) << asked[0].first;
        EXPECT_EQ(asked[0].second, hWindow);
    } else if (state == State::newsRefusal || state == State::newsCutShort) {
        ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
        const std::string strStart = state == State::newsRefusal
                                         ? "The following error was reported by the news server 127.0.0.1"
                                         : "The following error occurred with the news server 127.0.0.1";
        EXPECT_EQ(asked[0].first.rfind(strStart, 0), 0u) << asked[0].first;
        EXPECT_EQ(asked[0].second, hWindow);
    } else if (state == State::ftpTransferQuestion) {
        ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
        EXPECT_EQ(asked[0].first, m_strLocal + "/a.txt already exists. Overwrite?");
        EXPECT_EQ(asked[0].second, hWindow);
    } else {
        EXPECT_TRUE(asked.empty()) << ::testing::PrintToString(asked);
    }
    if (state == State::bookDialog)
        EXPECT_EQ(SavedEntries(), 1);
    if (state == State::ftpTransferQuestion)
        EXPECT_TRUE(RunEventsUntil([&] {
            QFile file(QString::fromStdString(m_strLocal + "/a.txt"));
            return file.open(QIODevice::ReadOnly) && file.readAll() == "new\n";
        })) << "the download the user let go on is whole";

    if (route == Route::restart && bRefused) {
        ASSERT_NO_FATAL_FAILURE(ExitAndSeeNothingStarted());
    } else if (state == State::mailQuestion && IsWindow(hWindow)) {
        // The receive that never ends goes with its window.
        m_boxes->SetAnswerDelay(0);
        m_boxes->Answer(IDYES);
        PressCloseBox(hWindow);
        EXPECT_FALSE(IsWindow(hWindow));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Closes, RouteAgainstState, ::testing::ValuesIn([] {
        std::vector<Row> rows;
        for (State state :
             {State::transfer, State::question, State::ftpTransferQuestion, State::mailQuestion, State::mailReport,
              State::newsRefusal, State::newsCutShort, State::bookDialog, State::telnetDialog, State::unsaved})
            for (Route route : {Route::closeBox, Route::fileClose, Route::exit, Route::changeOfUser, Route::restart})
                rows.push_back({state, route});
        return rows;
    }()),
    [](const ::testing::TestParamInfo<Row>& info) { return RowName(info.param); });

// The close that a restart asks for meets a question of the main window (its
// question before the program closes, or the scene's save question as it
// closes), asked as the main window's own though the focus is in a tool
// window: the restart is refused with that close and forgets what it was to
// start. The user's answer keeps the program, and a later Exit starts
// nothing.
void Closes::RestartUnderAQuestionOfTheMainWindow(bool bSceneSave)
{
    CFrameWnd* pTelnet = theApp.OpenTelnetWindow(theApp.GetBaseDirectory() + "telnsrvr.dat");
    ASSERT_NE(pTelnet, nullptr);
    ActivateWindowOf(GetWidget(pTelnet));
    if (bSceneSave)
        g_pMainFrame->GetActiveDocument()->SetModifiedFlag(TRUE);
    else
        theApp.GetUserPreferences()->m_general.m_bConfirmExit = 1;
    m_boxes->Answer(bSceneSave ? IDCANCEL : IDNO);
    bool bAsked = false;
    WhenUp([&] {
        RunRestartCommand();
        bAsked = true;
    });
    if (bSceneSave)
        Choose(m_hMain, ID_APP_EXIT);
    else
        PressCloseBox(m_hMain);
    ASSERT_TRUE(RunEventsUntil([&] { return bAsked && !ModalWindowUp(); }));
    RunEventsFor(kSettleMs);
    ASSERT_TRUE(IsWindow(m_hMain));
    const std::vector<std::pair<std::string, HWND>> asked = CloseQuestions();
    ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
    EXPECT_EQ(asked[0].first.rfind(bSceneSave ? kSaveScene : kConfirmExit, 0), 0u) << asked[0].first;
    EXPECT_EQ(asked[0].second, m_hMain);
    EXPECT_FALSE(Started());
    ASSERT_NO_FATAL_FAILURE(ExitAndSeeNothingStarted(IDNO));
}

TEST_F(Closes, ARestartUnderTheQuestionBeforeClosingStartsNothingThenOrAtALaterExit)
{
    RestartUnderAQuestionOfTheMainWindow(false);
}

TEST_F(Closes, ARestartUnderTheScenesSaveQuestionStartsNothingThenOrAtALaterExit)
{
    RestartUnderAQuestionOfTheMainWindow(true);
}

// The Address Book opened from the desk belongs to the main window, with an
// entry added and not saved. The restart ends it through its own Cancel,
// which asks to save the book (the sheet's own question), and closes the
// program and starts it again; a change of user, which would give the
// leaving user's book to the next one, is refused whole and leaves the book
// to its user, who closes it and is asked.
TEST_F(Closes, TheDesksAddressBookEndsThroughItsCancelForARestartAndKeepsAChangeOfUser)
{
    for (const bool bRestart : {false, true}) {
        SCOPED_TRACE(bRestart ? "the restart" : "a change of user");
        ASSERT_NO_FATAL_FAILURE(AddUnsavedEntry());
        const int nInBook = m_pBook->GetCount();
        bool bLived = false;
        m_boxes->AnswerDialog([&](CWnd* pSheet) {
            bLived = true;
            Choose(pSheet->m_hWnd, ID_AB_CLOSE);
            RunEventsUntil([&] { return static_cast<CPropertySheet*>(pSheet)->IsEnded(); });
            return IDCANCEL;
        });
        m_boxes->Answer(IDYES);  // save the book
        HWND hSheet = nullptr;
        int nLogin = -1;
        WhenUp([&] {
            hSheet = ModalWindowUp();
            if (bRestart)
                RunRestartCommand();
            else
                nLogin = UserServices().Login();
        });
        ClickSceneItem(ID_DESK_ADDRESS_BOOK);
        ASSERT_TRUE(RunEventsUntil([&] { return hSheet && !ModalWindowUp(); }));
        RunEventsFor(kSettleMs);
        const std::vector<std::pair<std::string, HWND>> asked = CloseQuestions();
        ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
        EXPECT_EQ(asked[0].first, kBookQuestion);
        EXPECT_EQ(asked[0].second, hSheet);
        EXPECT_EQ(SavedEntries(), nInBook);
        EXPECT_EQ(bLived, !bRestart);
        if (bRestart) {
            EXPECT_FALSE(IsWindow(m_hMain));
            EXPECT_TRUE(RunEventsUntil([&] { return Started(); }));
            m_pBook = nullptr;  // went with the program
        } else {
            EXPECT_EQ(nLogin, FALSE);
            EXPECT_TRUE(IsWindow(m_hMain));
            theApp.ReleaseAddressBook(std::exchange(m_pBook, nullptr));
            // The next round asks afresh.
            m_boxes.emplace();
            m_boxes->SetAnswerDelay(kAnswerDelayMs);
        }
    }
}

// A command that closes the browser before it goes on (a setup page's
// disconnect, which then hangs up; About, which opens a fresh browser on its
// page) meets the browser with a dialog up (its History): the browser's
// close is refused whole, and so is the command. The browser and its dialog
// are left to their user, the connection stays, and the browser shows what
// it showed.
TEST_F(Closes, ACommandThatClosesTheBrowserFirstStopsWhereTheBrowserStays)
{
    ResetRasStandIn();
    SetModemStepDelay(0);
    ASSERT_EQ(CRasManager::CreateEntry("Acme", "", "", "555-0100", RASFP_Ppp, "", "", "", "", 0, ""), 0u);
    {
        CRasManager manager;
        RASDIALPARAMS params{};
        params.dwSize = sizeof params;
        std::strcpy(params.szEntryName, "Acme");
        HRASCONN hConnection = 0;
        ASSERT_EQ(g_ras.RasDial(nullptr, manager.GetPhonebookPath(), &params, 0,
                                reinterpret_cast<void*>(&IgnoreDialEvent), &hConnection),
                  0u);
        ASSERT_TRUE(RunEventsUntil([&] {
            RASCONNSTATUS status{};
            status.dwSize = sizeof status;
            return g_ras.RasGetConnectStatus(hConnection, &status) == 0 && status.rasconnstate == RASCS_Connected;
        }));
    }
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"a setup page's disconnect", [] { RunPageCommand("<VELNARO dialer disconnect=disconnect>", 0); }},
        {"About", [this] { Choose(m_hMain, ID_APP_ABOUT); }},
    };
    for (const auto& entry : commands) {
        SCOPED_TRACE(entry.first);
        const std::function<void()>& command = entry.second;
        auto* pBrowser = dynamic_cast<CHtmlFrame*>(theApp.OpenBrowserWindow());
        ASSERT_NE(pBrowser, nullptr);
        const HWND hBrowser = pBrowser->m_hWnd;
        bool bDialogLived = false;
        m_boxes->AnswerDialog([&](CWnd*) {
            bDialogLived = true;
            return IDCANCEL;
        });
        bool bAsked = false;
        WhenUp([&] {
            command();
            bAsked = true;
        });
        ChooseMenuItem(pBrowser, ID_BROWSE_HISTORY);
        ASSERT_TRUE(RunEventsUntil([&] { return bAsked && !ModalWindowUp(); }));
        RunEventsFor(kSettleMs);
        EXPECT_TRUE(bDialogLived);
        ASSERT_TRUE(IsWindow(hBrowser));
        EXPECT_EQ(theApp.GetBrowserFrame(), pBrowser);
        EXPECT_NE(pBrowser->GetHtmlDocument()->GetURLText(), CString("velnaro:about"));
        EXPECT_EQ(RasStandInConnectionCount(), 1u);
    }
    ResetRasStandIn();
}
