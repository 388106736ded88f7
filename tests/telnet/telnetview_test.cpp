// The Telnet window on real loopback sessions: keys and pasted text as the
// peer receives them, selection and copy, scroll-back, the host box and the
// close question, and a shell on Debian's telnetd.
#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"
#include "telnet/telnetview.h"

#include "core/appservices.h"
#include "core/contentfilter.h"
#include "core/velnaroapp.h"
#include "platform/sockets/testports.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/loopback.h"
#include "support/openfilteruser.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QWidget>

#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// A peer that accepts one connection, says nothing and keeps what it gets.
class CRecordingPeer {
public:
    CRecordingPeer()
    {
        m_listen = ListenOnLoopback(1, m_port);
        m_thread = std::thread([this] {
            const int conn = ::accept(m_listen, nullptr, nullptr);
            if (conn < 0)
                return;
            char buf[4096];
            for (;;) {
                pollfd p{conn, POLLIN, 0};
                if (::poll(&p, 1, 50) == 0) {
                    if (m_stop)
                        break;
                    continue;
                }
                const ssize_t n = ::read(conn, buf, sizeof buf);
                if (n <= 0)
                    break;
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(buf, size_t(n));
            }
            ::close(conn);
        });
    }
    ~CRecordingPeer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    unsigned short Port() const { return m_port; }
    std::string Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // What came after the opening negotiation (9 bytes).
    std::string Data() { return Received().size() > 9 ? Received().substr(9) : std::string(); }

private:
    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_received;
};

class TelnetWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ::setenv("VELNARO_HOME", m_home.path().toLocal8Bit().constData(), 1);
        m_pDoc = new CTelnetDoc;
        m_pDoc->m_bAutoDelete = FALSE;  // the test deletes it
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CTelnetView);
        ctx.m_pCurrentDoc = m_pDoc;
        m_pFrame = new CTelnetFrame;
        ASSERT_TRUE(m_pFrame->LoadFrame(IDR_TELNET, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx));
        m_pFrame->InitialUpdateFrame(m_pDoc, TRUE);
        m_pView = m_pFrame->m_pView;
        ASSERT_NE(m_pView, nullptr);
        GetWidget(m_pFrame)->resize(900, 520);
        // After the window: its placement look-up starts the user session,
        // which links the filter to the (empty) login.
        GetContentFilter().DeleteLists();
        m_user.Register();
    }

    void TearDown() override
    {
        m_pDoc->SetModifiedFlag(FALSE);
        if (m_pFrame && IsWindow(m_pFrame->m_hWnd)) {
            if (m_pView->IsSessionOpen())
                m_pView->OnDisconnect();
            m_pFrame->DestroyWindow();
        }
        delete m_pDoc;
        ClearTestPortMaps();
        m_user.Unregister();
    }

    CTelnetConnection* AddHost(const char* name, const char* address, int port)
    {
        auto* host =
            new CTelnetConnection(name, address, "", 0, 0, 0, 0, 0, CTelnetConnection::DefaultFont(), 0xFFFFFF, port);
        m_pDoc->AddConnection(host);
        return host;
    }

    // Opens a session to the peer and waits until it is connected.
    void ConnectTo(CRecordingPeer& peer)
    {
        m_pView->OpenConnection(AddHost("peer", "127.0.0.1", peer.Port()));
        ASSERT_TRUE(RunEventsUntil([&] { return peer.Received().size() >= 9; }));
    }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(GetWidget(m_pView), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(GetWidget(m_pView), &release);
    }

    void Type(const std::string& text)
    {
        for (char ch : text)
            Key(0, Qt::NoModifier, QString(QChar(ch)));
    }

    void Feed(const std::string& bytes)
    {
        for (char ch : bytes)
            m_pView->ProcessByte(&ch);
    }

    std::string ScreenRow(int row)
    {
        const CTelnetLine& line = m_pView->GetTerminal().ScreenLine(row);
        return std::string(line.m_chars, CTelnetTerminal::kColumns);
    }

    // The screen's rows that hold something, for failure messages.
    std::string Screen()
    {
        std::string all;
        for (int row = 0; row < CTelnetTerminal::kRows; ++row)
            if (ScreenRow(row).find_first_not_of(std::string(" \0", 2)) != std::string::npos)
                all += std::to_string(row) + ": " + ScreenRow(row) + "\n";
        return all + "cursor " + std::to_string(m_pView->GetTerminal().m_nRow) + "," +
               std::to_string(m_pView->GetTerminal().m_nColumn) + "\n";
    }

    bool ScreenHas(const std::string& text)
    {
        for (int row = 0; row < CTelnetTerminal::kRows; ++row)
            if (ScreenRow(row).find(text) != std::string::npos)
                return true;
        return false;
    }

    QTemporaryDir m_home;
    COpenFilterUser m_user{COpenFilterUser::Later};
    CTelnetDoc* m_pDoc = nullptr;
    CTelnetFrame* m_pFrame = nullptr;
    CTelnetView* m_pView = nullptr;
};

TEST_F(TelnetWindowTest, KeysAndPasteAsThePeerReceivesThem)
{
    CRecordingPeer peer;
    ConnectTo(peer);
    // Control letters and Ctrl+2 go from the key itself, once.
    Key(Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
    Key(Qt::Key_2, Qt::ControlModifier, QString("2"));
    Key(Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
    Key(Qt::Key_Delete);
    Key(Qt::Key_Return, Qt::NoModifier, QString(QChar(13)));
    Key(Qt::Key_Home);
    Key(Qt::Key_End);
    Key(Qt::Key_Insert);
    Key(Qt::Key_Left);
    Key(Qt::Key_Up);
    Type("a");
    // Pasted text: LF line ends become CR LF, data byte 255 goes doubled.
    SetClipboardText(CString("x\xFFy\r\nz"));
    m_pView->OnPaste();
    const std::string want = std::string("\x04", 1) + std::string("\0", 1) + "\x7F\x7F\r\n" + "\033[[H\033[[K\033[[L" +
                             "\033[D\033[A" + "a" + "x\xFF\xFFy\r\nz";
    ASSERT_TRUE(RunEventsUntil([&] { return peer.Data().size() >= want.size(); }));
    EXPECT_EQ(peer.Data(), want);
    // Local echo is on until the server echoes: the typed "a" is on the screen.
    EXPECT_EQ(ScreenRow(0)[0], 'a');
}

TEST_F(TelnetWindowTest, EverySessionAsksTheContentFilter)
{
    // With nobody logged in the filter refuses everything: no session starts.
    CRecordingPeer peer;
    m_user.m_bLoggedIn = false;
    CModalResponder answers;
    m_pView->OpenConnection(AddHost("peer", "127.0.0.1", peer.Port()));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.Asked()[0].text.find("telnet://127.0.0.1:") != std::string::npos);
    EXPECT_EQ(m_pView->GetSocket(), nullptr);
    EXPECT_FALSE(m_pView->IsSessionOpen());
}

TEST_F(TelnetWindowTest, SelectionCopyAndTheAccelerators)
{
    Feed("hello world\r\nsecond line");
    // Drags over the same cells copy the same text whichever way they go.
    const CSize cell = m_pView->GetCellSize();
    auto drag = [&](int fromCol, int fromRow, int toCol, int toRow) {
        m_pView->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(fromCol * cell.cx + 1, fromRow * cell.cy + 1));
        m_pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toCol * cell.cx + 1, toRow * cell.cy + 1));
        m_pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(toCol * cell.cx + 1, toRow * cell.cy + 1));
        return m_pView->GetSelectedText();
    };
    const CString forward = drag(6, 0, 6, 1);
    const CString backward = drag(6, 1, 6, 0);
    EXPECT_EQ(std::string(forward.c_str()), std::string(backward.c_str()));
    EXPECT_EQ(std::string(forward.c_str()).substr(0, 5), "world");

    // Select All then Copy: 24 lines of 80 characters, each after CR LF,
    // then a final CR LF; the clipboard holds LF line ends.
    m_pView->OnSelectAll();
    const std::string all = m_pView->GetSelectedText().c_str();
    EXPECT_EQ(all.size(), size_t(24 * (2 + 80) + 2));
    EXPECT_EQ(all.substr(0, 13), "\r\nhello world");

    // Ctrl+C is the window's Copy (it never reaches a host), through the
    // frame's accelerator.
    QShortcut* copy = nullptr;
    for (QShortcut* s : GetWidget(m_pFrame)->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_C))
            copy = s;
    ASSERT_NE(copy, nullptr);
    emit copy->activated();
    RunEventsFor(50);
    const QString clip = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(clip.startsWith("\nhello world"));
    EXPECT_FALSE(clip.contains('\r'));

    // A double click selects the word.
    m_pView->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(8 * cell.cx + 1, 1));
    EXPECT_EQ(std::string(m_pView->GetSelectedText().c_str()), "world\r\n");
}

// The pop-up's searches get the selected text.
struct SearchRecorder : CBrowserServices {
    std::vector<std::string> asked;
    int DoInternetSearch(CWnd*, int nKind, CString& rText) override
    {
        asked.push_back("internet " + std::to_string(nKind) + " " + rText.c_str());
        return 0;
    }
    void DoReferenceSearch(CWnd*, int nKind, LPCTSTR lpszText) override
    {
        asked.push_back("reference " + std::to_string(nKind) + " " + lpszText);
    }
};

TEST_F(TelnetWindowTest, ThePopupSearchesTakeTheSelectedText)
{
    Feed("hello world\r\nsecond line");
    SearchRecorder searches;
    RegisterBrowserServices(&searches);
    const CSize cell = m_pView->GetCellSize();
    m_pView->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(8 * cell.cx + 1, 1));
    for (UINT id : {UINT(ID_SEARCH_INTERNET), UINT(ID_SEARCH_DICTIONARY), UINT(ID_SEARCH_ENCYCLOPEDIA)})
        m_pView->SendMessage(WM_COMMAND, id);
    RegisterBrowserServices(nullptr);
    EXPECT_EQ(searches.asked, (std::vector<std::string>{"internet 0 world", "reference 0 world", "reference 1 world"}));
}

TEST_F(TelnetWindowTest, ScrollBackReturnsToTheLiveScreenOnTheNextByte)
{
    for (int i = 0; i < 40; ++i)
        Feed("line " + std::to_string(i) + "\r\n");
    CTelnetTerminal& term = m_pView->GetTerminal();
    const int top = term.m_nTop, row = term.m_nRow, col = term.m_nColumn;
    EXPECT_EQ(GetScrollPos(m_pView->m_hWnd, SB_VERT), top);
    m_pView->SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(term.m_nTop, std::max(0, top - 24));
    // The window's scroll bar: its line arrow reaches the view, and the
    // thumb follows the shown lines.
    auto* bar = GetWidget(m_pView)->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisibleTo(GetWidget(m_pView)));
    EXPECT_EQ(bar->maximum(), 150);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(term.m_nTop, std::max(0, top - 24) + 1);
    EXPECT_EQ(bar->value(), term.m_nTop);
    Feed("x");
    EXPECT_EQ(term.m_nTop, top);
    EXPECT_EQ(term.m_nRow, row);
    EXPECT_EQ(term.m_nColumn, col + 1);
    EXPECT_EQ(bar->value(), top);
}

TEST_F(TelnetWindowTest, HostBoxAndCloseQuestions)
{
    CRecordingPeer peer;
    AddHost("alpha", "127.0.0.1", 1);
    CTelnetConnection* beta = AddHost("beta", "127.0.0.1", peer.Port());
    m_pFrame->FillHostBox(beta);
    EXPECT_EQ(m_pFrame->m_wndHostBox.GetCurSel(), 1);
    m_pView->OpenConnection(beta);
    ASSERT_TRUE(RunEventsUntil([&] { return peer.Received().size() >= 9; }));
    EXPECT_EQ(std::string(m_pDoc->GetTitle().c_str()), "beta");

    // Closing while connected asks; No keeps the window and the session.
    {
        CModalResponder answers;
        answers.Answer(IDNO);
        m_pFrame->SendMessage(WM_CLOSE);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, "You are still connected. Disconnect?");
        EXPECT_EQ(answers.Asked()[0].caption, "Telnet");
    }
    EXPECT_TRUE(IsWindow(m_pFrame->m_hWnd));
    EXPECT_TRUE(m_pView->IsSessionOpen());

    // Rating the host rates its telnet address.
    {
        CModalResponder answers;
        CString location;
        answers.AnswerDialog([&](CWnd* dlg) {
            dlg->GetDlgItemText(IDC_RATEURL_LOCATION, location);
            return IDCANCEL;
        });
        m_pView->SendMessage(WM_COMMAND, ID_RATE_SITE);
        EXPECT_EQ(std::string(location.c_str()),
                  "telnet://" + std::string(beta->GetAddress().c_str()) + ":" + std::to_string(beta->GetPort()));
    }

    // Choosing a host while connected asks too; No keeps the session.
    {
        CModalResponder answers;
        answers.Answer(IDNO);
        m_pFrame->m_wndHostBox.SetCurSel(0);
        m_pFrame->SendMessage(WM_COMMAND, MAKELONG(15006, CBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(m_pFrame->m_wndHostBox.m_hWnd));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, "You are already connected. Disconnect?");
        EXPECT_EQ(answers.Asked()[0].caption, "Telnet");
    }
    EXPECT_EQ(m_pView->GetHost(), beta);

    m_pView->OnDisconnect();
    EXPECT_EQ(std::string(m_pDoc->GetTitle().c_str()), "Not connected");
    EXPECT_EQ(std::string(m_pFrame->m_wndStatusBar.GetPaneText(0).c_str()), "Connection to beta ended.");
    // Closing with no session open asks nothing (the list is saved first: a
    // modified list without a file keeps the window open).
    m_pDoc->SetModifiedFlag(FALSE);
    const HWND hFrame = m_pFrame->m_hWnd;
    {
        CModalResponder answers;
        m_pFrame->SendMessage(WM_CLOSE);
        EXPECT_TRUE(answers.Asked().empty());
    }
    EXPECT_FALSE(IsWindow(hFrame));
    m_pFrame = nullptr;
}

// Debian's telnetd, handed the connection as inetd would, with a login
// script of the test's own that starts a shell.
class CTelnetDaemon {
public:
    explicit CTelnetDaemon(const std::string& dir)
    {
        m_script = dir + "/login.sh";
        std::ofstream(m_script) << "#!/bin/sh\nPS1='$ ' exec /bin/sh -i\n";
        ::chmod(m_script.c_str(), 0755);
        m_listen = ListenOnLoopback(1, m_port);
    }
    ~CTelnetDaemon()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_listen);
    }
    static bool Installed() { return ::access(kDaemon, X_OK) == 0; }
    unsigned short Port() const { return m_port; }

    // Accepts the client's connection and starts the daemon on it.
    bool AcceptWhenReady()
    {
        pollfd p{m_listen, POLLIN, 0};
        if (m_pid > 0 || ::poll(&p, 1, 0) <= 0)
            return m_pid > 0;
        const int conn = ::accept(m_listen, nullptr, nullptr);
        if (conn < 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int fd = 0; fd < 3; ++fd)
            posix_spawn_file_actions_adddup2(&actions, conn, fd);
        const std::string exec = "--exec-login=" + m_script;
        char* argv[] = {const_cast<char*>(kDaemon), const_cast<char*>("-h"), const_cast<char*>(exec.c_str()), nullptr};
        const int rc = posix_spawn(&m_pid, kDaemon, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(conn);
        return rc == 0;
    }

    static constexpr const char* kDaemon = "/usr/sbin/telnetd";

private:
    std::string m_script;
    int m_listen = -1;
    unsigned short m_port = 0;
    pid_t m_pid = -1;
};

TEST_F(TelnetWindowTest, ShellOnTelnetd)
{
    ASSERT_TRUE(CTelnetDaemon::Installed()) << "telnetd missing: install the package inetutils-telnetd";
    CTelnetDaemon daemon(m_home.path().toStdString());
    // The client keeps port 23; the test map sends it to the daemon's port.
    SetTestPortMap(23, daemon.Port());
    m_pView->OpenConnection(AddHost("telnetd", "127.0.0.1", 23));
    ASSERT_TRUE(RunEventsUntil([&] { return daemon.AcceptWhenReady() && ScreenHas("$ "); }, 20000))
        << Screen() << m_pFrame->m_wndStatusBar.GetPaneText(0).c_str();

    // The server echoes: no local echo, and the terminal type is vt100.
    EXPECT_EQ(m_pView->m_bLocalEcho, 0);
    Type("echo $TERM\r");
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("vt100"); })) << Screen();

    // Ctrl+D sends byte 4: it ends od's input after one typed line.
    Type("od -An -tx1\r");
    RunEventsFor(300);
    Type("a\r");
    RunEventsFor(300);
    Key(Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas(" 61 0a"); })) << Screen();

    // Pasted 0xFF and a line end: the doubled 0xFF reaches the program as
    // one 0xFF, the CR LF as the server's CR (the terminal is raw, so the
    // line discipline changes nothing).
    Type("stty raw -echo; od -An -tx1 -N2; stty sane\r");
    RunEventsFor(500);
    SetClipboardText(CString("\xFF\r\n"));
    m_pView->OnPaste();
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas(" ff 0d"); })) << Screen();
}

// vttest's first screen, run from a shell on telnetd: its cursor-movement
// test draws the top and bottom borders and its instructions. This terminal
// is the program's VT100 subset, not a whole VT100: it wraps at once in
// column 79 (so vttest's side borders, written up to the last column, break)
// and has no screen alignment (ESC # 8, which fills the frame of E's).
TEST_F(TelnetWindowTest, VttestFirstScreenOnTelnetd)
{
    ASSERT_TRUE(CTelnetDaemon::Installed()) << "telnetd missing: install the package inetutils-telnetd";
    ASSERT_EQ(::access("/usr/bin/vttest", X_OK), 0) << "vttest missing: install the package vttest";
    CTelnetDaemon daemon(m_home.path().toStdString());
    SetTestPortMap(23, daemon.Port());
    m_pView->OpenConnection(AddHost("telnetd", "127.0.0.1", 23));
    ASSERT_TRUE(RunEventsUntil([&] { return daemon.AcceptWhenReady() && ScreenHas("$ "); }, 20000)) << Screen();
    // vttest first asks for the terminal's identity (ESC [ 0 c), which this
    // terminal leaves unanswered (it answers status reports only): a Return
    // stands in for the answer it waits for.
    Type("vttest\r");
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("$ vttest"); })) << Screen();
    RunEventsFor(1000);
    Type("\r");
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("Enter choice number"); }, 20000)) << Screen();
    EXPECT_TRUE(ScreenHas("1. Test of cursor movements")) << Screen();
    Type("1\r");
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("Push <RETURN>"); }, 20000)) << Screen();
    EXPECT_EQ(ScreenRow(0), std::string(80, '*')) << Screen();
    EXPECT_EQ(ScreenRow(23), std::string(80, '*')) << Screen();
    EXPECT_EQ(ScreenRow(1).substr(1, 78), std::string(78, '+')) << Screen();
    EXPECT_TRUE(ScreenHas("with  one (1) free position around it.")) << Screen();
}

}  // namespace
