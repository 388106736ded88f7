// The Telnet window on real loopback sessions: keys and pasted text as the
// peer receives them, selection and copy, painting once a frame, a peer that
// floods the window, scroll-back, the host box and the close question, and a
// shell, top and vttest on Debian's telnetd.
#include "telnet/telnetdlgs.h"
#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"
#include "telnet/telnetview.h"

#include "core/appservices.h"
#include "core/contentfilter.h"
#include "core/velnaroapp.h"
#include "support/administrator.h"
#include "support/testports.h"
#include "platform/ui/caret.h"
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
#include "support/telnetdaemon.h"
#include "support/openfilteruser.h"
#include "support/dialogclick.h"
#include "support/pump.h"
#include "support/freshhome.h"
#include "support/toolframe.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QWidget>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A peer that accepts one connection, sends the greeting it was given (none
// by default) and keeps what it gets; given an answer, it sends it once the
// first whole line of data (past the opening negotiation) has come. Told
// to, it breaks the connection off with a reset.
class CRecordingPeer {
public:
    explicit CRecordingPeer(std::string greeting = {}, std::string answer = {})
        : m_greeting(std::move(greeting)), m_answer(std::move(answer))
    {
        m_listen = ListenOnLoopback(1, m_port);
        m_thread = std::thread([this] {
            const int conn = ::accept(m_listen, nullptr, nullptr);
            if (conn < 0)
                return;
            if (!m_greeting.empty())
                ::send(conn, m_greeting.data(), m_greeting.size(), MSG_NOSIGNAL);
            char buf[4096];
            for (;;) {
                if (m_reset) {
                    const linger hard{1, 0};
                    ::setsockopt(conn, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                    break;
                }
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
                if (!m_answer.empty() && m_received.find("\r\n", kOpening) != std::string::npos) {
                    ::send(conn, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
                    m_answer.clear();
                }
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
    void Reset() { m_reset = true; }
    std::string Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // What came after the opening negotiation (12 bytes).
    std::string Data() { return Received().size() > kOpening ? Received().substr(kOpening) : std::string(); }
    static constexpr size_t kOpening = 12;

private:
    std::string m_greeting;
    std::string m_answer;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reset{false};
    std::mutex m_mutex;
    std::string m_received;
};

class TelnetWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_pDoc = new CTelnetDoc;
        m_pFrame = new CTelnetFrame;
        ASSERT_TRUE(LoadToolFrame(m_pFrame, m_pDoc, RUNTIME_CLASS(CTelnetView), IDR_TELNET));
        m_pView = m_pFrame->m_pView;
        ASSERT_NE(m_pView, nullptr);
        SizeTo(80, 24);
        // After the window: its placement look-up starts the user session,
        // which links the filter to the (empty) login.
        ContentFilter().DeleteLists();
        m_user.Register();
    }

    void TearDown() override
    {
        m_pDoc->SetModifiedFlag(FALSE);
        if (m_pFrame && IsWindow(m_pFrame->m_hWnd)) {
            if (m_pDoc->IsSessionOpen())
                m_pView->OnDisconnect();
            m_pFrame->DestroyWindow();
        }
        delete m_pDoc;
        ClearTestPortMaps();
        m_user.Unregister();
    }

    // Sizes the window for a terminal of that many cells.
    void SizeTo(int columns, int rows)
    {
        m_pFrame->SizeToTerminal(columns, rows);
        RunEventsUntil(
            [&] { return m_pDoc->GetTerminal().Columns() == columns && m_pDoc->GetTerminal().Rows() == rows; }, 2000);
        ASSERT_EQ(m_pDoc->GetTerminal().Columns(), columns);
        ASSERT_EQ(m_pDoc->GetTerminal().Rows(), rows);
    }

    CTelnetConnection* AddHost(const char* name, const char* address, int port)
    {
        // 9 points, as the Connection dialog makes new hosts: 80 columns
        // fit the offscreen screen's 800 pixels.
        CFontInfo font = CTelnetConnection::DefaultFont();
        font.m_nSize = 9;
        auto* host = new CTelnetConnection(name, address, "", 0, 0, 0, 0, 0, font, 0xFFFFFF, port);
        m_pDoc->AddConnection(host);
        return host;
    }

    // Opens a session to the peer and waits until it is connected.
    void ConnectTo(CRecordingPeer& peer)
    {
        m_pView->OpenConnection(AddHost("peer", "127.0.0.1", peer.Port()));
        ASSERT_TRUE(RunEventsUntil([&] { return peer.Received().size() >= CRecordingPeer::kOpening; }));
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
            m_pDoc->ProcessByte(&ch);
    }

    std::string ScreenRow(int row)
    {
        const CTelnetLine& line = m_pDoc->GetTerminal().ScreenLine(row);
        return std::string(line.m_chars, size_t(m_pDoc->GetTerminal().Columns()));
    }

    // The screen's rows that hold something, for failure messages.
    std::string Screen()
    {
        std::string all;
        for (int row = 0; row < m_pDoc->GetTerminal().Rows(); ++row)
            if (ScreenRow(row).find_first_not_of(std::string(" \0", 2)) != std::string::npos)
                all += std::to_string(row) + ": " + ScreenRow(row) + "\n";
        return all + "cursor " + std::to_string(m_pDoc->GetTerminal().m_nRow) + "," +
               std::to_string(m_pDoc->GetTerminal().m_nColumn) + "\n";
    }

    bool ScreenHas(const std::string& text)
    {
        for (int row = 0; row < m_pDoc->GetTerminal().Rows(); ++row)
            if (ScreenRow(row).find(text) != std::string::npos)
                return true;
        return false;
    }

    CFreshHome m_home;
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
    // Letters beyond ASCII go out as UTF-8, typed or pasted.
    Key(0, Qt::NoModifier, QString(QChar(0xE9)));
    Key(0, Qt::NoModifier, QString(QChar(0x20AC)));
    SetClipboardText(CString("x\xFF!\r\nz"));
    m_pView->OnPaste();
    const std::string want = std::string("\x04", 1) + std::string("\0", 1) + "\x7F\x7F\r\n" + "\033[[H\033[[K\033[[L" +
                             "\033[D\033[A" + "a" + "\xC3\xA9\xE2\x82\xAC" + "x\xC3\xBF!\r\nz";
    ASSERT_TRUE(RunEventsUntil([&] { return peer.Data().size() >= want.size(); }));
    EXPECT_EQ(peer.Data(), want);
    // Local echo is on until the server echoes: what was typed is on the
    // screen, the letters as themselves, after the line end Enter sent.
    EXPECT_EQ(ScreenRow(1).substr(0, 3), "a\xE9\x80") << Screen();
}

// A host that never takes over the echo: what is typed shows as it goes out,
// the line end too, so the host's answer starts on a line of its own.
TEST_F(TelnetWindowTest, LocalEchoShowsTheLineEndThatWasSent)
{
    CRecordingPeer peer({}, "250 OK\r\n");
    ConnectTo(peer);
    ASSERT_EQ(m_pDoc->m_bLocalEcho, 1);
    Type("HELO client.example\r");
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("250 OK"); })) << Screen();
    EXPECT_EQ(peer.Data(), "HELO client.example\r\n");
    EXPECT_EQ(ScreenRow(0).substr(0, 20), "HELO client.example ") << Screen();
    EXPECT_EQ(ScreenRow(1).substr(0, 7), "250 OK ") << Screen();
    EXPECT_EQ(m_pDoc->GetTerminal().m_nRow, 2) << Screen();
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
    EXPECT_EQ(m_pDoc->GetSocket(), nullptr);
    EXPECT_FALSE(m_pDoc->IsSessionOpen());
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

    // Select All then Copy: every line without its trailing blanks, the
    // lines joined by CR LF; the clipboard holds LF line ends.
    m_pView->OnSelectAll();
    const std::string all = m_pView->GetSelectedText().c_str();
    std::string want = "hello world\r\nsecond line";
    for (int row = 2; row < 24; ++row)
        want += "\r\n";
    EXPECT_EQ(all, want);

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
    EXPECT_TRUE(clip.startsWith("hello world\nsecond line\n"));
    EXPECT_FALSE(clip.contains('\r'));

    // One line dragged over copies just that line.
    Feed("\r\ncopy-me-123 and more");
    EXPECT_EQ(std::string(drag(0, 2, 11, 2).c_str()), "copy-me-123");
    // A double click selects the word.
    m_pView->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(8 * cell.cx + 1, 1));
    EXPECT_EQ(std::string(m_pView->GetSelectedText().c_str()), "world");
}

// The pop-up's searches get the selected text.
struct SearchRecorder : IBrowserServices {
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
    CTelnetTerminal& term = m_pDoc->GetTerminal();
    const int top = term.m_nTop, row = term.m_nRow, col = term.m_nColumn;
    // The thumb follows with the next frame.
    EXPECT_TRUE(RunEventsUntil([&] { return GetScrollPos(m_pView->m_hWnd, SB_VERT) == top; }, 5000));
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

// Counts the view's paint events and keeps the area of the last.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* w) : m_w(w) { w->installEventFilter(this); }
    ~CPaintCounter() override { m_w->removeEventFilter(this); }
    int paints = 0;
    QRegion last;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            last = static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }

private:
    QWidget* m_w;
};

TEST_F(TelnetWindowTest, WhatTheHostSendsIsPaintedOnceAFrameOnlyWhereItChanged)
{
    QWidget* view = GetWidget(m_pView);
    // The first picture.
    ASSERT_TRUE(RunEventsUntil([&] { return !m_pView->IsFrameDue(); }, 5000));
    RunEventsFor(100);
    CPaintCounter counter(view);
    // A burst of lines, escape sequences and a received block's end: nothing
    // is painted while the bytes are taken.
    std::string burst;
    for (int i = 0; i < 2000; ++i)
        burst += "\033[1;31mline\033[0m " + std::to_string(i) + "\r\n";
    Feed(burst);
    m_pDoc->OnReceiveDone();
    EXPECT_EQ(counter.paints, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return counter.paints > 0; }, 5000));
    RunEventsFor(100);
    EXPECT_FALSE(m_pView->IsFrameDue());
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(ScreenHas("line 1999"));
    // One more character: only its cell is painted.
    Feed("x");
    m_pDoc->OnReceiveDone();
    ASSERT_TRUE(RunEventsUntil([&] { return counter.paints > 1; }, 5000));
    const CSize cell = m_pView->GetCellSize();
    const CTelnetTerminal& term = m_pDoc->GetTerminal();
    EXPECT_EQ(counter.last.boundingRect(),
              QRect((term.m_nColumn - 1) * cell.cx, term.m_nRow * cell.cy, cell.cx, cell.cy));
}

// The caret, too, moves once a frame: a burst of text neither repaints its
// cell nor restarts its blink per character; with the frame it stands at the
// cursor.
TEST_F(TelnetWindowTest, TheCaretFollowsTheCursorWithTheFrame)
{
    CRecordingPeer peer;
    ConnectTo(peer);
    m_pView->SetFocus();
    ASSERT_TRUE(RunEventsUntil([&] { return GetCaretOwner() == m_pView->m_hWnd; }, 5000));
    ASSERT_TRUE(RunEventsUntil([&] { return !m_pView->IsFrameDue(); }, 5000));
    RunEventsFor(100);
    const CSize cell = m_pView->GetCellSize();
    const CTelnetTerminal& term = m_pDoc->GetTerminal();
    const CPoint before = CWnd::GetCaretPos();
    EXPECT_EQ(before, CPoint(term.m_nColumn * cell.cx, term.m_nRow * cell.cy));
    CPaintCounter counter(GetWidget(m_pView));
    for (const char* text : {"abc", "abc\r\nde\033[5;7Hfg", "\033[H\033[2J"}) {
        SCOPED_TRACE(text);
        // A blink's repaint still waiting goes first.
        QCoreApplication::sendPostedEvents();
        counter.paints = 0;
        const CPoint shown = CWnd::GetCaretPos();
        Feed(text);
        m_pDoc->OnReceiveDone();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(CWnd::GetCaretPos(), shown);
        EXPECT_EQ(counter.paints, 0);
        ASSERT_TRUE(RunEventsUntil([&] { return !m_pView->IsFrameDue(); }, 5000));
        EXPECT_EQ(CWnd::GetCaretPos(), CPoint(term.m_nColumn * cell.cx, term.m_nRow * cell.cy));
        EXPECT_TRUE(RunEventsUntil([&] { return counter.paints > 0; }, 5000));
    }
}

// The picture: a selected cell shows inverted, underlined text has its
// line, and line-drawing figures are lines through the cell's middle.
TEST_F(TelnetWindowTest, SelectionUnderlineAndLineDrawingArePainted)
{
    Feed("ab \033[4mu\033[0m \033(0qx\033(B");
    const CSize cell = m_pView->GetCellSize();
    m_pView->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    m_pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2 * cell.cx + 1, 1));
    m_pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2 * cell.cx + 1, 1));
    RunEventsFor(50);
    const QImage picture = GetWidget(m_pView)->grab().toImage();
    auto dark = [&](int x, int y) { return qGray(picture.pixel(x, y)) < 128; };
    auto darkIn = [&](int col, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += dark(col * cell.cx + x, y);
        return n;
    };
    // "a" and "b" are selected: dark cells (the black foreground behind);
    // the blank after them is not.
    EXPECT_GT(darkIn(0, 0, cell.cx, 0, cell.cy), cell.cx * cell.cy / 2);
    EXPECT_LT(darkIn(2, 0, cell.cx, 0, cell.cy), cell.cx);
    // The underline: a dark row across the whole cell low in it.
    bool underlined = false;
    for (int y = cell.cy / 2; y < cell.cy; ++y)
        underlined = underlined || darkIn(3, 0, cell.cx, y, y + 1) == cell.cx;
    EXPECT_TRUE(underlined);
    // 'q' is a horizontal line across its cell, 'x' a vertical one down it.
    EXPECT_EQ(darkIn(5, 0, cell.cx, cell.cy / 2 - 1, cell.cy / 2 + 1) >= cell.cx, true);
    EXPECT_EQ(darkIn(5, 0, cell.cx, 0, cell.cy / 4), 0);
    EXPECT_GE(darkIn(6, cell.cx / 2 - 1, cell.cx / 2 + 1, 0, cell.cy), cell.cy);
    EXPECT_EQ(darkIn(6, 0, cell.cx / 4, 0, cell.cy), 0);
}

// A peer that sends without end, escape sequences or a subnegotiation that
// never closes: the window keeps taking the user's keys while it floods.
TEST_F(TelnetWindowTest, AFloodingPeerLeavesTheWindowAnswering)
{
    std::string sequences;
    while (sequences.size() < 65536)
        sequences += "\033[2J\033[1;31mflood\033[0m\033[12;40H\033[K\r\n";
    const std::string subnegotiation = "\xFF\xFA\x18" + std::string(65536, 'z');
    for (const auto& [name, stream] :
         {std::pair{"escape sequences", sequences}, std::pair{"subnegotiation", subnegotiation}}) {
        SCOPED_TRACE(name);
        unsigned short port = 0;
        const int listener = ListenOnLoopback(1, port);
        std::atomic<bool> gotKey{false}, stop{false};
        std::atomic<long> sent{0};
        std::thread peer([&, stream = std::string(stream)] {
            const int conn = ::accept(listener, nullptr, nullptr);
            if (conn < 0)
                return;
            // The subnegotiation opens once; the rest runs on without end.
            const std::string head = stream.substr(0, 3) == "\xFF\xFA\x18" ? stream.substr(0, 3) : std::string();
            ::send(conn, head.data(), head.size(), MSG_NOSIGNAL);
            const std::string body = head.empty() ? stream : stream.substr(3);
            QElapsedTimer clock;
            clock.start();
            char buf[256];
            while (!stop && clock.elapsed() < 60000) {
                pollfd p{conn, POLLOUT | POLLIN, 0};
                ::poll(&p, 1, 100);
                if (p.revents & POLLOUT) {
                    const ssize_t n = ::send(conn, body.data(), body.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n > 0)
                        sent += n;
                }
                if (p.revents & POLLIN) {
                    const ssize_t n = ::recv(conn, buf, sizeof buf, MSG_DONTWAIT);
                    if (n <= 0)
                        break;
                    if (std::string(buf, size_t(n)).find('k') != std::string::npos)
                        gotKey = true;  // the flood goes on after it
                }
            }
            ::close(conn);
        });
        m_pView->OpenConnection(AddHost("flood", "127.0.0.1", port));
        ASSERT_TRUE(RunEventsUntil([&] { return sent > 1 << 20; }, 10000));
        // The key is typed from a timer, which only the event loop runs.
        QTimer::singleShot(50, [&] { Type("k"); });
        // The longest time the event loop was away while the flood ran.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start(1);
        // Before, the key waited for the flood's end (a minute here).
        const bool answered = RunEventsUntil([&] { return gotKey.load(); }, 30000);
        RunEventsFor(300);
        tick.stop();
        std::cout << "[ stall    ] " << name << ": longest event-loop stall " << longest << " ms, " << (sent >> 20)
                  << " MB sent\n";
        stop = true;
        peer.join();
        ::close(listener);
        EXPECT_TRUE(answered);
        // Past the subnegotiation's bound the bytes are data again.
        if (name == std::string("subnegotiation")) {
            EXPECT_TRUE(ScreenHas("zzzz")) << Screen();
        }
        m_pView->OnDisconnect();
    }
}

// The host box lists the same records as the Hosts dialog: a host removed
// or made there is gone from or shown in the box when the dialog closes, and
// the box stays on the host it showed.
TEST_F(TelnetWindowTest, TheHostBoxFollowsTheHostsDialog)
{
    AddHost("alpha", "127.0.0.1", 1);
    AddHost("beta", "127.0.0.1", 2);
    AddHost("gamma", "127.0.0.1", 3);
    m_pFrame->FillHostBox(nullptr);
    m_pFrame->m_wndHostBox.SetCurSel(2);
    const auto BoxTexts = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < m_pFrame->m_wndHostBox.GetCount(); ++i) {
            CString text;
            m_pFrame->m_wndHostBox.GetLBText(i, text);
            texts.push_back(std::string(text.c_str()) + (i == m_pFrame->m_wndHostBox.GetCurSel() ? " *" : ""));
        }
        return texts;
    };
    CModalResponder answers;
    answers.AnswerDialog([&](CWnd* w) {
        auto* dlg = dynamic_cast<CTelnetHostsDialog*>(w);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return IDCANCEL;
        dlg->GetList().SelectRow(1);  // beta
        answers.Answer(IDYES);
        ClickButton(dlg, IDC_HOSTS_REMOVE);
        answers.AnswerDialog([](CWnd* conn) {
            conn->SetDlgItemText(IDC_CONN_NAME, "delta");
            conn->SetDlgItemText(IDC_CONN_ADDRESS, "127.0.0.1");
            ClickButton(conn, IDOK);
            return IDOK;
        });
        ClickButton(dlg, IDC_HOSTS_CREATE);
        return IDCANCEL;
    });
    m_pView->SendMessage(WM_COMMAND, ID_TELNET_CONNECT);
    ASSERT_EQ(BoxTexts(), (std::vector<std::string>{"alpha", "delta", "gamma *"}));
    // Each host of the box is one of the list: choosing it opens nothing
    // that is gone (no session either: the port answers nobody).
    for (int i = 0; i < 3; ++i) {
        auto* host = reinterpret_cast<CTelnetConnection*>(m_pFrame->m_wndHostBox.GetItemData(i));
        bool listed = false;
        for (int h = 0; h < m_pDoc->GetConnectionCount(); ++h)
            listed = listed || m_pDoc->GetConnection(h) == host;
        EXPECT_TRUE(listed) << i;
    }
}

TEST_F(TelnetWindowTest, HostBoxAndCloseQuestions)
{
    CRecordingPeer peer;
    AddHost("alpha", "127.0.0.1", 1);
    CTelnetConnection* beta = AddHost("beta", "127.0.0.1", peer.Port());
    m_pFrame->FillHostBox(beta);
    EXPECT_EQ(m_pFrame->m_wndHostBox.GetCurSel(), 1);
    m_pView->OpenConnection(beta);
    ASSERT_TRUE(RunEventsUntil([&] { return peer.Received().size() >= CRecordingPeer::kOpening; }));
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
    EXPECT_TRUE(m_pDoc->IsSessionOpen());

    // Rating the host rates its telnet address; it is the administrator's
    // alone, and shows disabled for anyone else.
    {
        CModalResponder answers;
        CString location;
        int nDialogs = 0;
        const auto rate = [&](CWnd* dlg) {
            ++nDialogs;
            dlg->GetDlgItemText(IDC_RATEURL_LOCATION, location);
            return IDCANCEL;
        };
        CCmdUI probe;
        probe.m_nID = ID_RATE_SITE;
        answers.AnswerDialog(rate);
        probe.DoUpdate(m_pView, FALSE);
        EXPECT_FALSE(probe.m_bEnabled);
        m_pView->SendMessage(WM_COMMAND, ID_RATE_SITE);
        EXPECT_EQ(nDialogs, 0);

        CLoggedInAdministrator administrator;
        probe.DoUpdate(m_pView, FALSE);
        EXPECT_TRUE(probe.m_bEnabled);
        m_pView->SendMessage(WM_COMMAND, ID_RATE_SITE);
        EXPECT_EQ(nDialogs, 1);
        EXPECT_EQ(std::string(location.c_str()),
                  "telnet://" + std::string(beta->GetAddress().c_str()) + ":" + std::to_string(beta->GetPort()) + "/");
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
    EXPECT_EQ(m_pDoc->GetHost(), beta);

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

// A host that turns its echo on and off at every prompt, more often than a
// few times: each change is followed, so the password typed after the last
// WILL ECHO reaches the host and is never shown on the screen.
TEST_F(TelnetWindowTest, EveryEchoChangeOfTheHostIsFollowed)
{
    std::string greeting;
    for (int i = 0; i < 3; ++i)
        greeting += "\xFF\xFB\x01Password: \xFF\xFC\x01\r\nWrong.\r\n";
    greeting += "\xFF\xFB\x01Password: ";
    CRecordingPeer peer(greeting);
    ConnectTo(peer);
    // Seven changes, seven answers.
    ASSERT_TRUE(RunEventsUntil([&] { return peer.Received().size() >= CRecordingPeer::kOpening + 7 * 3; }))
        << peer.Received().size();
    ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->GetTerminal().m_nRow == 6; })) << Screen();
    EXPECT_EQ(m_pDoc->m_bLocalEcho, 0);
    Type("secret");
    ASSERT_TRUE(RunEventsUntil([&] { return peer.Received().find("secret") != std::string::npos; }));
    RunEventsFor(50);
    EXPECT_FALSE(ScreenHas("secret")) << Screen();
}

// A host that turns its echo back and forth a dozen times with nothing
// between, ending with its own echo on: the answers stop after a few (the
// exchange would never end with a peer that reverses each one), but every
// change is still followed, so the password typed after the last one is
// never shown.
TEST_F(TelnetWindowTest, EchoChangesWithNothingBetweenAreFollowedToTheLast)
{
    std::string greeting;
    for (int i = 0; i < 6; ++i)
        greeting += "\xFF\xFB\x01\xFF\xFC\x01";
    greeting += "\xFF\xFB\x01Password: ";
    CRecordingPeer peer(greeting);
    ConnectTo(peer);
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("Password: "); })) << Screen();
    EXPECT_EQ(m_pDoc->m_bLocalEcho, 0);
    Type("secret");
    ASSERT_TRUE(RunEventsUntil([&] { return peer.Received().find("secret") != std::string::npos; }));
    RunEventsFor(50);
    EXPECT_FALSE(ScreenHas("secret")) << Screen();
}

// Why a session did not start, or broke off, is what the status line keeps:
// a name nobody knows, a port nobody listens on and a session the host
// resets each say so, and none of them is replaced by the plain end of a
// session.
TEST_F(TelnetWindowTest, WhyASessionDidNotStartOrEndedStaysInTheStatusLine)
{
    const auto pane = [&] { return std::string(m_pFrame->m_wndStatusBar.GetPaneText(0).c_str()); };
    int nFree = 0;
    {
        unsigned short wPort = 0;
        const int probe = ListenOnLoopback(1, wPort);
        ::close(probe);
        nFree = wPort;
    }
    const struct {
        const char* address;
        int port;
        std::string status;
    } failures[] = {
        {"nonexistent-host.invalid", 23, "Could not find nonexistent-host.invalid"},
        {"127.0.0.1", nFree, "Could not connect to 127.0.0.1"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.address);
        m_pView->OpenConnection(AddHost("host", f.address, f.port));
        ASSERT_TRUE(RunEventsUntil([&] { return !m_pDoc->IsSessionOpen(); }, 20000));
        RunEventsFor(100);
        EXPECT_EQ(pane(), f.status);
        EXPECT_EQ(std::string(m_pDoc->GetTitle().c_str()), "Not connected");
    }

    CRecordingPeer peer;
    ConnectTo(peer);
    ASSERT_TRUE(RunEventsUntil([&] { return pane() == "Connected to 127.0.0.1"; })) << pane();
    peer.Reset();
    ASSERT_TRUE(RunEventsUntil([&] { return !m_pDoc->IsSessionOpen(); }, 10000));
    RunEventsFor(100);
    EXPECT_EQ(pane(), "Connection to 127.0.0.1 lost. The server broke off the connection.");
    EXPECT_EQ(std::string(m_pDoc->GetTitle().c_str()), "Not connected");
}

// A port is 1 to 65535: one typed outside that is refused in the Connection
// dialog, which stays open for a right one; a host record that holds one
// (an older list, the file) opens no session and says why, never reaching
// the port modulo 65536.
TEST_F(TelnetWindowTest, APortOutsideOneTo65535IsRefusedWithAMessage)
{
    CTelnetConnection* pHost = AddHost("peer", "127.0.0.1", 23);
    CModalResponder answers;
    answers.AnswerDialog([&](CWnd* pDialog) {
        // Each refusal leaves the dialog open for the next try.
        for (const char* pszPort : {"65559", "0", "-5", "23x", ""}) {
            pDialog->SetDlgItemText(IDC_CONN_PORT, pszPort);
            pDialog->SendMessage(WM_COMMAND, IDOK);
        }
        pDialog->SetDlgItemText(IDC_CONN_PORT, "2323");
        pDialog->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    EXPECT_TRUE(CTelnetConnectionDialog::EditHost(m_pDoc, pHost, m_pView));
    EXPECT_EQ(pHost->GetPort(), 2323);
    std::vector<std::string> texts;
    for (const ModalQuestion& q : answers.Asked())
        if (q.kind == ModalQuestion::MessageBox)
            texts.push_back(q.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "\"65559\" is not a port. A port is a number from 1 to 65535.",
                         "\"0\" is not a port. A port is a number from 1 to 65535.",
                         "\"-5\" is not a port. A port is a number from 1 to 65535.",
                         "\"23x\" is not a port. A port is a number from 1 to 65535.",
                         "\"\" is not a port. A port is a number from 1 to 65535.",
                     }));

    // A record read with such a port: refused, with the same words.
    CRecordingPeer peer;
    SetTestPortMap(23, peer.Port());
    pHost->m_nPort = 65536 + 23;
    CModalResponder refusal;
    m_pView->OpenConnection(pHost);
    ASSERT_EQ(refusal.Asked().size(), 1u);
    EXPECT_EQ(refusal.Asked()[0].text, "\"65559\" is not a port. A port is a number from 1 to 65535.");
    RunEventsFor(300);
    EXPECT_FALSE(m_pDoc->IsSessionOpen());
    EXPECT_EQ(peer.Received(), "");
}

TEST_F(TelnetWindowTest, ShellOnTelnetd)
{
    ASSERT_TRUE(CTelnetDaemon::Installed()) << "telnetd missing: install the package inetutils-telnetd";
    CTelnetDaemon daemon(m_home.path());
    // The client keeps port 23; the test map sends it to the daemon's port.
    SetTestPortMap(23, daemon.Port());
    m_pView->OpenConnection(AddHost("telnetd", "127.0.0.1", 23));
    ASSERT_TRUE(RunEventsUntil([&] { return daemon.AcceptWhenReady() && ScreenHas("$ "); }, 20000))
        << Screen() << m_pFrame->m_wndStatusBar.GetPaneText(0).c_str();

    // The server echoes: no local echo, and the terminal type is vt100.
    EXPECT_EQ(m_pDoc->m_bLocalEcho, 0);
    Type("echo $TERM\r");
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("vt100"); })) << Screen();

    // Ctrl+D sends byte 4: it ends od's input after one typed line.
    Type("od -An -tx1\r");
    RunEventsFor(300);
    Type("a\r");
    RunEventsFor(300);
    Key(Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas(" 61 0a"); })) << Screen();

    // Pasted text: "\xFF" goes as UTF-8 and, in binary mode, the line end
    // as CR alone (the terminal is raw, so the line discipline changes
    // nothing).
    // The paste waits until the terminal is raw: the shell's "READY" (typed
    // split, so the command line itself never shows the word) comes after
    // stty has changed it.
    Type("stty raw -echo; echo RE''ADY; od -An -tx1 -N4; stty sane\r");
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("READY"); })) << Screen();
    SetClipboardText(CString("\xFF\r\nx"));
    m_pView->OnPaste();
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas(" c3 bf 0d 78"); })) << Screen();
}

// The cursor keys follow the mode the host sets (as less and vi set it
// through the terminal's description): ESC O and the letter once the host
// asked for application cursor keys, ESC [ and the letter again once it
// took that back.
TEST_F(TelnetWindowTest, TheCursorKeysSendWhatTheHostsModeAsksFor)
{
    ASSERT_TRUE(CTelnetDaemon::Installed()) << "telnetd missing: install the package inetutils-telnetd";
    CTelnetDaemon daemon(m_home.path());
    SetTestPortMap(23, daemon.Port());
    m_pView->OpenConnection(AddHost("telnetd", "127.0.0.1", 23));
    ASSERT_TRUE(RunEventsUntil([&] { return daemon.AcceptWhenReady() && ScreenHas("$ "); }, 20000)) << Screen();
    const struct {
        const char* mode;
        const char* seen;
    } modes[] = {{"h", " 1b 4f 41 1b 4f 44"}, {"l", " 1b 5b 41 1b 5b 44"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        // The keys are pressed once the terminal is raw and the mode set:
        // the shell's "READY" and the mode (typed split) come after both.
        Type(std::string("clear; stty raw -echo; printf '\\033[?1") + m.mode + "'; echo RE''ADY-" + m.mode +
             "; od -An -tx1 -N6; stty sane\r");
        ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas(std::string("READY-") + m.mode); })) << Screen();
        Key(Qt::Key_Up);
        Key(Qt::Key_Left);
        ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas(m.seen); })) << Screen();
    }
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
    CTelnetDaemon daemon(m_home.path());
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

// The window's size is the terminal's: the shell's terminal learns it at
// login and again when the window is resized; typed letters beyond ASCII
// reach the shell as UTF-8 and its UTF-8 comes back as the letters.
TEST_F(TelnetWindowTest, WindowSizeAndUtf8OnTelnetd)
{
    ASSERT_TRUE(CTelnetDaemon::Installed()) << "telnetd missing: install the package inetutils-telnetd";
    CTelnetDaemon daemon(m_home.path());
    SetTestPortMap(23, daemon.Port());
    m_pView->OpenConnection(AddHost("telnetd", "127.0.0.1", 23));
    ASSERT_TRUE(RunEventsUntil([&] { return daemon.AcceptWhenReady() && ScreenHas("$ "); }, 20000)) << Screen();
    Type("stty size\r");
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("24 80"); })) << Screen();
    SizeTo(100, 30);
    Type("clear; stty size\r");
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("30 100"); })) << Screen();

    Type("od -An -tx1\r");
    RunEventsFor(300);
    Key(0, Qt::NoModifier, QString(QChar(0xE9)));
    Key(0, Qt::NoModifier, QString(QChar(0x20AC)));
    Type("\r");
    RunEventsFor(300);
    Key(Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas(" c3 a9 e2 82 ac 0a"); })) << Screen();
    // The shell's echo of the typed line shows the letters.
    EXPECT_TRUE(ScreenHas("\xE9\x80")) << Screen();
}

// top on a vt100: its renditions end with SI (the character set back to
// ASCII), which shows nothing, and every line starts where top puts it.
TEST_F(TelnetWindowTest, TopOnTelnetd)
{
    ASSERT_TRUE(CTelnetDaemon::Installed()) << "telnetd missing: install the package inetutils-telnetd";
    CTelnetDaemon daemon(m_home.path());
    SetTestPortMap(23, daemon.Port());
    m_pView->OpenConnection(AddHost("telnetd", "127.0.0.1", 23));
    ASSERT_TRUE(RunEventsUntil([&] { return daemon.AcceptWhenReady() && ScreenHas("$ "); }, 20000)) << Screen();
    Type("top -d 1\r");
    ASSERT_TRUE(RunEventsUntil([&] { return ScreenHas("load average") && ScreenHas("PID"); }, 20000)) << Screen();
    RunEventsFor(500);
    for (int row = 0; row < m_pDoc->GetTerminal().Rows(); ++row) {
        const std::string line = ScreenRow(row);
        EXPECT_EQ(line.find_first_of("\x0E\x0F"), std::string::npos) << Screen();
    }
    EXPECT_EQ(ScreenRow(0).substr(0, 6), "top - ") << Screen();
    Type("q");
    ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->GetTerminal().m_nRow < 23 || ScreenHas("$ "); })) << Screen();
}

}  // namespace
