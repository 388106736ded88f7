// An idle Telnet session of the started program, on Debian's telnetd: the
// main window's timers and the program's idle work go on, but while no byte
// arrives the Telnet window asks nothing of the system clipboard (on X11
// every ask is a round trip to the display server) and paints nothing but
// its blinking caret's cell, and that only while it has the focus.
#include "e2e/realprogram.h"

#include "platform/ui/caret.h"
#include "platform/ui/messages.h"
#include "resources/commands.h"
#include "support/telnetdaemon.h"
#include "support/testports.h"
#include "telnet/telnetdoc.h"
#include "telnet/telnetframe.h"
#include "telnet/telnetview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPaintEvent>
#include <QPointer>

#include <string>
#include <vector>

namespace {

// Clipboard data that counts how often it is asked what it holds.
class CCountingMimeData : public QMimeData {
public:
    explicit CCountingMimeData(int* pAsks) : m_pAsks(pAsks) {}
    bool hasFormat(const QString& mimeType) const override
    {
        ++*m_pAsks;
        return QMimeData::hasFormat(mimeType);
    }
    QStringList formats() const override
    {
        ++*m_pAsks;
        return QMimeData::formats();
    }

private:
    int* m_pAsks;
};

// The paint events of a window's widgets, with their areas in the widget's
// own coordinates.
class CPaintLog : public QObject {
public:
    explicit CPaintLog(QWidget* pWindow)
    {
        QList<QWidget*> widgets = pWindow->findChildren<QWidget*>();
        widgets.push_back(pWindow);
        for (QWidget* w : widgets) {
            w->installEventFilter(this);
            m_widgets.push_back(w);
        }
    }
    ~CPaintLog() override
    {
        for (QWidget* w : m_widgets)
            if (w)
                w->removeEventFilter(this);
    }
    struct Paint {
        QObject* widget;
        QRect area;
    };
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            paints.push_back({o, static_cast<QPaintEvent*>(e)->region().boundingRect()});
        return false;
    }

private:
    QList<QPointer<QWidget>> m_widgets;
};

class TelnetIdle : public RealProgram {
protected:
    void SetUp() override
    {
        RealProgram::SetUp();
        // The idle work of the running program: every idle call updates the
        // tool windows' commands, the Telnet window's Paste among them.
        SetIdleHandler([this](LONG n) {
            ++m_nIdleCalls;
            return theApp.OnIdle(n);
        });
    }
    void TearDown() override
    {
        SetIdleHandler(nullptr);
        ClearTestPortMaps();
        RealProgram::TearDown();
    }
    int m_nIdleCalls = 0;
};

}  // namespace

TEST_F(TelnetIdle, AnIdleSessionAsksNothingAndPaintsOnlyItsCaretWhileFocused)
{
    ASSERT_TRUE(CTelnetDaemon::Installed()) << "telnetd missing: install the package inetutils-telnetd";
    CTelnetDaemon daemon(m_home.path().toStdString());
    SetTestPortMap(23, daemon.Port());
    auto* pFrame = dynamic_cast<CTelnetFrame*>(theApp.OpenTelnetWindow(theApp.GetBaseDirectory() + "telnsrvr.dat"));
    ASSERT_NE(pFrame, nullptr);
    auto* pDoc = dynamic_cast<CTelnetDoc*>(theApp.GetToolDocument(CVelnaroApp::toolTelnet));
    ASSERT_NE(pDoc, nullptr);
    CTelnetView* pView = pFrame->m_pView;
    ASSERT_NE(pView, nullptr);
    auto* pHost = new CTelnetConnection("telnetd", "127.0.0.1", "", 0, 0, 0, 0, 0, CTelnetConnection::DefaultFont(),
                                        0xFFFFFF, 23);
    pDoc->AddConnection(pHost);
    pView->OpenConnection(pHost);
    const auto screenHas = [&](const std::string& text) {
        const CTelnetTerminal& term = pDoc->GetTerminal();
        for (int row = 0; row < term.Rows(); ++row)
            if (std::string(term.ScreenLine(row).m_chars, size_t(term.Columns())).find(text) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(RunEventsUntil([&] { return daemon.AcceptWhenReady() && screenHas("$ "); }, 20000));
    ASSERT_TRUE(pDoc->IsSessionOpen());
    int nAsks = 0;
    auto* pText = new CCountingMimeData(&nAsks);
    pText->setText("pasted");
    QGuiApplication::clipboard()->setMimeData(pText);
    QAction* pPaste = ToolBarButton(pFrame, ID_TELNET_PASTE);
    ASSERT_NE(pPaste, nullptr);
    ASSERT_TRUE(RunEventsUntil([&] { return pPaste->isEnabled(); }, 5000));
    // The shell's last bytes, and the frame they bring, go by.
    RunEventsFor(500);

    // The main window active: two seconds of idle work and timers.
    ActivateWindowOf(GetWidget(g_pMainFrame));
    RunEventsFor(300);
    {
        CPaintLog log(GetWidget(pFrame));
        nAsks = 0;
        m_nIdleCalls = 0;
        RunEventsFor(2000);
        EXPECT_GT(m_nIdleCalls, 40);  // the Telnet window's commands were updated all along
        EXPECT_EQ(nAsks, 0);
        EXPECT_TRUE(pPaste->isEnabled());
        EXPECT_EQ(log.paints.size(), 0u);
    }

    // The Telnet window active, its terminal focused: the caret blinks, and
    // each blink paints the caret's cell alone.
    ActivateWindowOf(GetWidget(pFrame));
    pView->SetFocus();
    ASSERT_TRUE(RunEventsUntil([&] { return GetCaretOwner() == pView->m_hWnd; }, 5000));
    RunEventsFor(300);
    {
        const CSize cell = pView->GetCellSize();
        const CPoint caret = CWnd::GetCaretPos();
        const QRect caretCell(caret.x, caret.y, cell.cx, cell.cy);
        CPaintLog log(GetWidget(pFrame));
        nAsks = 0;
        m_nIdleCalls = 0;
        RunEventsFor(2000);
        EXPECT_GT(m_nIdleCalls, 40);
        EXPECT_EQ(nAsks, 0);
        EXPECT_GE(log.paints.size(), 2u);  // it blinks
        EXPECT_LE(log.paints.size(), 6u);  // every 530 ms
        for (const CPaintLog::Paint& paint : log.paints) {
            EXPECT_EQ(paint.widget, GetWidget(pView));
            EXPECT_EQ(paint.area, caretCell);
        }
    }

    // A clipboard that changes is asked again, and then no more: Paste
    // follows it.
    for (const bool bText : {false, true}) {
        auto* pData = new CCountingMimeData(&nAsks);
        if (bText)
            pData->setText("again");
        QGuiApplication::clipboard()->setMimeData(pData);
        EXPECT_TRUE(RunEventsUntil([&] { return pPaste->isEnabled() == bText; }, 5000)) << bText;
        nAsks = 0;
        RunEventsFor(500);
        EXPECT_EQ(nAsks, 0) << bText;
    }
    pView->OnDisconnect();
}

namespace {

// A telnet address of the usual form, "telnet://host/", opened as a page
// link is: the host is the host (the slash is no part of its name), the
// user is asked about that host, and the session runs on it.
TEST_F(TelnetIdle, ATelnetAddressEndingInASlashConnectsToItsHost)
{
    ASSERT_TRUE(CTelnetDaemon::Installed()) << "telnetd missing: install the package inetutils-telnetd";
    CTelnetDaemon daemon(m_home.path().toStdString());
    SetTestPortMap(23, daemon.Port());
    CModalResponder answers;
    answers.Answer(IDYES);
    theApp.OpenURL("telnet://127.0.0.1/");
    auto* pDoc = dynamic_cast<CTelnetDoc*>(theApp.GetToolDocument(CVelnaroApp::toolTelnet));
    ASSERT_NE(pDoc, nullptr);
    const auto screenHas = [&](const std::string& text) {
        const CTelnetTerminal& term = pDoc->GetTerminal();
        for (int row = 0; row < term.Rows(); ++row)
            if (std::string(term.ScreenLine(row).m_chars, size_t(term.Columns())).find(text) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(RunEventsUntil([&] { return daemon.AcceptWhenReady() && screenHas("$ "); }, 20000))
        << pDoc->GetStatusText().c_str();
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked()[0].text, "Open a Telnet session to 127.0.0.1, port 23?");
    EXPECT_TRUE(pDoc->IsSessionOpen());
    auto* pFrame = dynamic_cast<CTelnetFrame*>(theApp.GetToolFrame(CVelnaroApp::toolTelnet));
    ASSERT_NE(pFrame, nullptr);
    pFrame->m_pView->OnDisconnect();
}

}  // namespace
