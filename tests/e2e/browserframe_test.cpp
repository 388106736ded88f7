// The browser window against a real nginx: the frame as the application
// makes it (document, frame, view), its tool bar and address box, its
// commands and their enabling, the error box and the close question.
#include "browser/browserdlgs.h"
#include "browser/httpcatch.h"
#include "browser/toollinks.h"
#include "browser/transferdlg.h"
#include "e2e/browserwindow.h"
#include "net/asynctask.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/menu.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "scene/monitors.h"
#include "support/diskcachesettings.h"
#include "support/httpscript.h"
#include "support/nginx.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QAbstractItemView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Asks the frame's routing whether a command is enabled, as a menu does.
class CEnableProbe : public CCmdUI {
public:
    void Enable(BOOL bOn = TRUE) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    BOOL m_bEnabled = FALSE;
};

class BrowserFrameTest : public BrowserWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_web.isValid());
        ASSERT_EQ(m_nginx.Start(m_web.path(), ""), "");
        BrowserWindowTest::SetUp();
    }
    void TearDown() override
    {
        BrowserWindowTest::TearDown();
        m_nginx.Stop();
    }

    void Write(const char* name, const QByteArray& bytes) { ASSERT_TRUE(m_nginx.Write(name, bytes)) << name; }
    void Go(const std::string& path) { EXPECT_TRUE(ShowPageAndWait(m_nginx.Url(path))) << path; }
    BOOL IsEnabled(UINT nID)
    {
        CEnableProbe probe;
        probe.m_nID = nID;
        probe.DoUpdate(m_pFrame, TRUE);
        return probe.m_bEnabled;
    }
    CComboBox& Address() { return m_pFrame->GetToolBar().m_wndAddress; }
    std::vector<std::string> AddressItems()
    {
        std::vector<std::string> items;
        for (int i = 0; i < Address().GetCount(); ++i) {
            CString text;
            Address().GetLBText(i, text);
            items.push_back(text.str());
        }
        return items;
    }
    CString Title() { return m_pFrame->GetHtmlDocument()->GetPageTitle(); }
    // The content filter on, and "rated.html" a page rated above what it
    // lets through.
    void ServeARatedPage()
    {
        TurnTheFilterOn();
        if (HasFatalFailure())
            return;
        QByteArray rated = "<html><head><!-- ss~~0004 --><title>Rated</title></head><body>";
        while (rated.size() < 1500)
            rated += "<p>word</p>";
        Write("rated.html", rated);
    }

    QTemporaryDir m_web;
    CNginxServer m_nginx;
};

TEST_F(BrowserFrameTest, BarsAndMenuAreBuilt)
{
    CToolBar& bar = m_pFrame->GetToolBar();
    ASSERT_EQ(bar.GetCount(), 14);
    const UINT expected[] = {33201, 33200, 33218, 33222, 0, 33220, 0, 33213, 29116, 0, 33224, 0, 0, 15000};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(bar.GetItemID(i), expected[i]) << i;
    EXPECT_EQ(GetWidget(&bar)->height(), 90);
    CProgressStatusBar& status = m_pFrame->GetStatusBar();
    ASSERT_EQ(status.GetCount(), 2);
    EXPECT_EQ(status.GetItemID(0), 0u);
    EXPECT_EQ(status.GetItemID(1), 29172u);
    EXPECT_EQ(status.GetProgressPane(), 29172u);
    CString strLabel;
    m_pFrame->GetToolBar().m_wndLabel.GetWindowText(strLabel);
    EXPECT_EQ(strLabel, CString("Location:"));
    // The address box stretches to the animation at the right end.
    CRect rcBox, rcAnimation;
    Address().GetWindowRect(&rcBox);
    m_pFrame->GetToolBar().m_wndAnimation.GetWindowRect(&rcAnimation);
    EXPECT_LT(rcBox.right, rcAnimation.left);
    EXPECT_GT(rcBox.Width(), 400);
    GetWidget(m_pFrame)->resize(640, 600);
    RunEventsFor(50);
    CRect rcNarrow;
    Address().GetWindowRect(&rcNarrow);
    EXPECT_EQ(rcBox.Width() - rcNarrow.Width(), 160);
}

TEST_F(BrowserFrameTest, LargeButtonsKeepAStretchingAddressBox)
{
    m_pFrame->DestroyWindow();
    MakeFrame(TRUE);
    CToolBar& bar = m_pFrame->GetToolBar();
    EXPECT_EQ(GetWidget(&bar)->height(), 116);
    CRect rcBox, rcAnimation;
    Address().GetWindowRect(&rcBox);
    m_pFrame->GetToolBar().m_wndAnimation.GetWindowRect(&rcAnimation);
    EXPECT_LT(rcBox.right, rcAnimation.left);
    EXPECT_GT(rcBox.Width(), 400);
}

TEST_F(BrowserFrameTest, PageIsShownAndAddressBoxListsTitlesSorted)
{
    Write("b.html", "<TITLE>Beta page</TITLE><P>Second");
    Write("a.html", "<TITLE>Alpha page</TITLE><P>First <A HREF=\"b.html\">on</A>");
    Write("c.html", "<P>No title");
    Go("/b.html");
    Go("/a.html");
    Go("/c.html");
    EXPECT_EQ(m_pFrame->GetLocationText().str(), m_nginx.Url("/c.html"));
    // The page is in the frame's view, which fills the client area.
    auto* pView = dynamic_cast<CHtmlView*>(m_pFrame->GetActiveView());
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(m_pDoc->GetPageView(), static_cast<IHtmlPageView*>(pView));
    EXPECT_TRUE(GetWidget(pView)->isVisible());
    CRect rcView;
    pView->GetClientRect(&rcView);
    EXPECT_GT(rcView.Width(), 700);
    EXPECT_GT(rcView.Height(), 300);
    // The caption is the page's title, or its address without one, and
    // idle time leaves it so.
    m_pFrame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    CString strCaption;
    m_pFrame->GetWindowText(strCaption);
    EXPECT_EQ(strCaption.str(), m_nginx.Url("/c.html"));
    m_pFrame->FillAddressList();
    EXPECT_EQ(AddressItems(), (std::vector<std::string>{"Alpha page", "Beta page", m_nginx.Url("/c.html")}));

    // Choosing an item opens its history entry.
    Address().SetCurSel(1);
    m_pFrame->SendMessage(WM_COMMAND, MAKELONG(ID_BROWSE_ADDRESS_BOX, CBN_SELENDOK),
                          reinterpret_cast<LPARAM>(Address().m_hWnd));
    ASSERT_TRUE(WaitForCatchers());
    EXPECT_EQ(Title(), CString("Beta page"));
}

// What a user does: clicks into the address box, types an address and
// presses Enter (or the keypad's Enter); the keys go where the window system
// sends them, to the widget that has the focus.
TEST_F(BrowserFrameTest, TypedAddressOpensOnEnterAndTheListDropsDown)
{
    Write("a.html", "<TITLE>Alpha page</TITLE><P>First");
    Write("b.html", "<TITLE>Beta page</TITLE><P>Second");
    QWidget* pWindow = GetWidget(m_pFrame)->window();
    pWindow->show();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    auto* pBox = qobject_cast<QComboBox*>(GetWidget(&Address()));
    ASSERT_NE(pBox, nullptr);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        const std::string page = key == Qt::Key_Return ? "/a.html" : "/b.html";
        QTest::mouseClick(pBox->lineEdit(), Qt::LeftButton);
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        QTest::keyClick(pFocus, Qt::Key_A, Qt::ControlModifier);  // over what the box shows
        QTest::keyClicks(pFocus, QString::fromStdString(m_nginx.Url(page)));
        QTest::keyClick(pFocus, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_TRUE(WaitForCatchers());
        EXPECT_EQ(Title(), CString(key == Qt::Key_Return ? "Alpha page" : "Beta page"));
    }

    // The arrow drops the list of the visited pages down; the keys choose.
    QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, QPoint(pBox->width() - 6, pBox->height() / 2));
    RunEventsUntil([&] { return pBox->view()->isVisible(); }, 2000);
    ASSERT_TRUE(pBox->view()->isVisible());
    EXPECT_EQ(AddressItems(), (std::vector<std::string>{"Alpha page", "Beta page"}));
    QTest::keyClick(pBox->view(), Qt::Key_Home);
    QTest::keyClick(pBox->view(), Qt::Key_Return);
    ASSERT_TRUE(WaitForCatchers());
    EXPECT_EQ(Title(), CString("Alpha page"));
}

// The edit commands of the menu and the keys, with nothing of the page
// selected, reach the address box when it has the focus.
TEST_F(BrowserFrameTest, EditCommandsReachTheAddressBoxWithTheFocus)
{
    Write("edit.html", "<TITLE>Edit</TITLE><P>Text");
    Go("/edit.html");
    QWidget* pWindow = GetWidget(m_pFrame)->window();
    pWindow->show();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    auto* pBox = qobject_cast<QComboBox*>(GetWidget(&Address()));
    ASSERT_NE(pBox, nullptr);
    QTest::mouseClick(pBox->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(QApplication::focusWidget() == pBox || QApplication::focusWidget() == pBox->lineEdit());
    const QString address = QString::fromStdString(m_nginx.Url("/edit.html"));
    ASSERT_EQ(pBox->lineEdit()->text(), address);

    pBox->lineEdit()->selectAll();
    m_pFrame->PostMessage(WM_COMMAND, ID_EDIT_CUT, 0);
    RunEventsUntil([&] { return pBox->lineEdit()->text().isEmpty(); }, 2000);
    EXPECT_EQ(pBox->lineEdit()->text().toStdString(), "");

    QApplication::clipboard()->setText("http://127.0.0.1/pasted.html");
    m_pFrame->PostMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
    RunEventsUntil([&] { return !pBox->lineEdit()->text().isEmpty(); }, 2000);
    EXPECT_EQ(pBox->lineEdit()->text().toStdString(), "http://127.0.0.1/pasted.html");
    // Copy is on the menu while the box shows an item of its list.
    m_pFrame->FillAddressList();
    Address().SetCurSel(0);
    ASSERT_EQ(pBox->lineEdit()->text().toStdString(), "Edit");
    ASSERT_TRUE(IsEnabled(ID_EDIT_COPY));
    QApplication::clipboard()->clear();
    pBox->lineEdit()->selectAll();
    m_pFrame->PostMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    RunEventsUntil([] { return !QApplication::clipboard()->text().isEmpty(); }, 2000);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Edit");
    // The page shown stays as it was.
    EXPECT_EQ(Title(), CString("Edit"));
}

TEST_F(BrowserFrameTest, SelectAllOfTheEditMenuSelectsThePage)
{
    Write("all.html", "<TITLE>All</TITLE><P>First<P>Second");
    Go("/all.html");
    auto* pView = dynamic_cast<CHtmlView*>(m_pFrame->GetActiveView());
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(pView->m_rcSelection.IsRectEmpty());
    EXPECT_TRUE(IsEnabled(ID_BROWSE_SELECT_ALL));
    m_pFrame->SendMessage(WM_COMMAND, ID_BROWSE_SELECT_ALL, 0);
    // From the top of the page to below its end.
    EXPECT_LE(pView->m_rcSelection.top, 0);
    EXPECT_GT(pView->m_rcSelection.bottom, pView->GetLayout().GetTotalHeight());
    EXPECT_TRUE(IsEnabled(ID_EDIT_COPY));
}

// Dragged over with the mouse and copied with Ctrl+C, a word with a tag in
// the middle of it is one word on the clipboard.
TEST_F(BrowserFrameTest, DraggedWordsWithTagsInsideCopyWhole)
{
    Write("words.html", "<TITLE>Words</TITLE><P>foo<B>bar</B> btree_<WBR>map foo<!-- -->baz end");
    Go("/words.html");
    QWidget* pView = GetWidget(View());
    ASSERT_NE(pView, nullptr);
    QApplication::clipboard()->clear();
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseMove(pView, QPoint(pView->width() - 4, 150));
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, QPoint(pView->width() - 4, 150));
    RunEventsFor(50);
    QTest::keyClick(pView, Qt::Key_C, Qt::ControlModifier);
    RunEventsFor(50);
    const std::string text = QApplication::clipboard()->text().toStdString();
    EXPECT_NE(text.find("foobar btree_map foobaz end"), std::string::npos) << text;
}

TEST_F(BrowserFrameTest, StopAndReloadFollowTheLoading)
{
    // Without a document Stop is there to press.
    CView* pView = m_pFrame->GetActiveView();
    m_pFrame->SetActiveView(nullptr, FALSE);
    EXPECT_TRUE(IsEnabled(ID_BROWSE_STOP));
    EXPECT_FALSE(IsEnabled(ID_BROWSE_RELOAD));
    m_pFrame->SetActiveView(pView, FALSE);
    Write("long.html", QByteArray("<TITLE>Long</TITLE>") + QByteArray(4 << 20, 'x'));
    BrowserNavigator().RetrieveAndShowDocument(m_nginx.Url("/long.html").c_str(), 1, 1);
    EXPECT_TRUE(IsEnabled(ID_BROWSE_STOP));
    EXPECT_FALSE(IsEnabled(ID_BROWSE_RELOAD));
    m_pFrame->SendMessage(WM_COMMAND, ID_BROWSE_STOP);
    ASSERT_TRUE(WaitForCatchers());
    EXPECT_FALSE(IsEnabled(ID_BROWSE_STOP));
    EXPECT_TRUE(IsEnabled(ID_BROWSE_RELOAD));
}

TEST_F(BrowserFrameTest, MissingPageErrorBoxComesThroughTheFrame)
{
    Write("index.html", "<TITLE>Home</TITLE><P>Welcome");
    Go("/index.html");
    Go("/nowhere.html");
    // The catcher leaves the box to the frame's posted command.
    RunEventsUntil([&] { return !m_responder.Asked().empty(); }, 5000);
    ASSERT_EQ(m_responder.Asked().size(), 1u) << m_responder.Asked()[0].text;
    EXPECT_EQ(m_responder.Asked()[0].caption, "Document Retrieve Error");
    EXPECT_EQ(m_responder.Asked()[0].text,
              "The server cannot return the requested page. The message returned was: Not Found");
    EXPECT_EQ(Title(), CString("Home"));
    EXPECT_EQ(m_pFrame->GetLocationText().str(), m_nginx.Url("/index.html"));
}

// A user closes every message box with Enter, tapped quickly: the box goes
// on the key's press, and its release, come before the program looked
// again, goes to the window the focus goes back to.
class CEnterOnBoxes {
public:
    explicit CEnterOnBoxes(QWidget* pWindow) : m_pBack(pWindow)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(20);
    }
    std::vector<std::string> m_texts;
    // Every box seen has gone, the release of its Enter has reached the
    // window and the window is active again.
    bool Settled() const { return m_nUnsettled == 0 && !QApplication::activeModalWidget(); }

private:
    void Look()
    {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox || pBox == m_pPressed)
            return;
        m_pPressed = pBox;
        m_texts.push_back(pBox->text().toStdString());
        QWidget* pFocus = QApplication::focusWidget();
        QTest::keyPress(pFocus && pFocus->window() == pBox ? pFocus : pBox, Qt::Key_Return);
        if (QWidget* pBack = m_pBack ? m_pBack->focusWidget() : nullptr)
            QCoreApplication::postEvent(pBack, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        // The window the box was over is active again, as the window
        // manager makes it.
        ++m_nUnsettled;
        QTimer::singleShot(60, [this] {
            if (m_pBack && !m_pBack->isActiveWindow()) {
                m_pBack->activateWindow();
                (void)QTest::qWaitForWindowActive(m_pBack);
            }
            --m_nUnsettled;
        });
    }
    QTimer m_timer;
    QPointer<QMessageBox> m_pPressed;
    QPointer<QWidget> m_pBack;
    int m_nUnsettled = 0;
};

// In a window whose home page failed, a page the content filter refuses
// shows the refusal alone: the Enter that closes the box does not open the
// address again (which met its half-received cached copy and named the
// page's path as a missing file); the status does not keep the refused
// page's figures, and the next address typed opens.
TEST_F(BrowserFrameTest, ARefusedPageInAWindowWithoutAPageShowsTheRefusalAlone)
{
    CloseDiskCache();
    SetCacheDirectoryOverride(m_strBase);
    const CString owner("U1");
    SetCacheOwnerOverride(&owner);
    RegisterDiskCache();
    ServeARatedPage();
    Write("plain.html", "<TITLE>Plain page</TITLE><!-- ss~~0001 --><P>Rated for all");

    QWidget* pWindow = GetWidget(m_pFrame)->window();
    pWindow->show();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    m_responder.SetAnswerDelay(10000);
    CEnterOnBoxes enter(pWindow);
    // The home page: nothing listens there.
    BrowserNavigator().RetrieveAndShowDocument("http://127.0.0.1:1/home.html", 1, 1);
    ASSERT_TRUE(WaitForCatchers());
    RunEventsUntil([&] { return enter.m_texts.size() == 1 && enter.Settled(); });
    ASSERT_EQ(enter.m_texts.size(), 1u);

    auto* pBox = qobject_cast<QComboBox*>(GetWidget(&Address()));
    ASSERT_NE(pBox, nullptr);
    auto type = [&](const std::string& address) {
        QTest::mouseClick(pBox->lineEdit(), Qt::LeftButton);
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        QTest::keyClick(pFocus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pFocus, QString::fromStdString(address));
        QTest::keyClick(pFocus, Qt::Key_Return);
    };
    type(m_nginx.Url("/rated.html"));
    // The refusal's box, and the page's retrieval ended; then the Enter that
    // closed the box has reached the window, and whatever it started has
    // ended too.
    RunEventsUntil([&] { return enter.m_texts.size() >= 2; });
    ASSERT_TRUE(WaitForCatchers());
    ASSERT_TRUE(RunEventsUntil([&] { return enter.Settled(); })) << "the Enter that closed the box never settled";
    ASSERT_TRUE(WaitForCatchers());
    ASSERT_GE(enter.m_texts.size(), 2u);
    EXPECT_EQ(enter.m_texts[1], "SafeSurf caution level prohibits viewing this document.");
    EXPECT_EQ(enter.m_texts.size(), 2u) << enter.m_texts.back();
    const CString strStatus = m_pFrame->GetStatusBar().GetPaneText(0);
    EXPECT_EQ(strStatus.Find("% of"), -1) << strStatus.str();
    EXPECT_EQ(m_pFrame->GetStatusBar().GetPosition(), 0);
    EXPECT_EQ(Title(), CString());

    type(m_nginx.Url("/plain.html"));
    ASSERT_TRUE(WaitForCatchers());
    RunEventsUntil([&] { return Title() == CString("Plain page"); });
    EXPECT_EQ(Title(), CString("Plain page"));
    EXPECT_EQ(enter.m_texts.size(), 2u) << enter.m_texts.back();

    RegisterDiskCacheWriter(nullptr);
    CloseDiskCache();
    SetCacheDirectoryOverride(CString());
    SetCacheOwnerOverride(nullptr);
}

// A page the content filter refuses, its last bytes and the server's close
// arriving together: the box that says so runs its loop inside the socket's
// own handler, which hears of the close meanwhile. The retrieval still ends.
TEST_F(BrowserFrameTest, ARefusedPageWhoseServerClosesUnderTheBoxEndsItsRetrieval)
{
    ServeARatedPage();

    m_responder.SetAnswerDelay(250);
    BrowserNavigator().RetrieveAndShowDocument(m_nginx.Url("/rated.html").c_str(), 1, 1);
    ASSERT_TRUE(RunEventsUntil([&] { return m_responder.Asked().size() == 1; }));
    EXPECT_EQ(m_responder.Asked()[0].text, "SafeSurf caution level prohibits viewing this document.");
    EXPECT_TRUE(WaitForCatchers());
    EXPECT_EQ(Title(), CString());
    EXPECT_EQ(m_responder.Asked().size(), 1u);
}

// After a page the server does not have, in whatever form its answer
// comes (a page of its own announced or not, no page at all), and asked for
// while another page was still arriving, the progress pane draws no bar:
// not after the missing page, and not on the window's next pages, those
// whose length is announced and those whose length is not (for which the
// pane is never drawn, so what it showed before would stay).
TEST_F(BrowserFrameTest, AfterAMissingPageTheProgressPaneEndsEmpty)
{
    QByteArray big = "<TITLE>Big page</TITLE>";
    while (big.size() < 200000)
        big += "<P>A line of the big page to fill it.\n";
    Write("big.html", big);
    Write("small.html", "<TITLE>Small page</TITLE><P>Short");
    const std::string page = "<HTML><BODY><H1>404 Not Found</H1>" + std::string(3000, 'x') + "</BODY></HTML>";
    CScriptedHttpServer server([&page](int, const std::string& request) -> CScriptedHttpServer::Reply {
        const std::string missing = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nConnection: close\r\n";
        const std::string found = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n";
        auto asked = [&request](const char* pszPath) { return request.find(pszPath) != std::string::npos; };
        if (asked(" /announced "))
            return missing + "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page;
        if (asked(" /unannounced "))
            return missing + "\r\n" + page;
        if (asked(" /empty "))
            return missing + "Content-Length: 0\r\n\r\n";
        if (asked(" /nothing "))
            return missing + "\r\n";
        if (asked(" /arriving "))
            return {found + "Content-Length: 100000\r\n\r\n<TITLE>Arriving</TITLE>" + std::string(40000, 'y'), true};
        return found + "\r\n<TITLE>Unannounced</TITLE><P>No length given" + std::string(5000, 'z');
    });
    CProgressStatusBar& bar = m_pFrame->GetStatusBar();
    auto drawsABar = [&bar] {
        for (QLabel* pPane : GetWidget(&bar)->findChildren<QLabel*>())
            if (pPane->styleSheet().contains("gradient"))
                return true;
        return false;
    };
    const std::string missing[] = {m_nginx.Url("/nowhere.html"), server.Url("/announced"), server.Url("/unannounced"),
                                   server.Url("/empty"), server.Url("/nothing")};
    for (const std::string& address : missing) {
        SCOPED_TRACE(address);
        for (bool bWhileArriving : {false, true}) {
            SCOPED_TRACE(bWhileArriving);
            Go("/big.html");
            EXPECT_FALSE(drawsABar());
            if (bWhileArriving) {
                BrowserNavigator().RetrieveAndShowDocument(server.Url("/arriving").c_str(), 1, 1);
                RunEventsUntil([&] { return bar.GetPosition() > 0; }, 5000);
                ASSERT_GT(bar.GetPosition(), 0);
                ASSERT_TRUE(drawsABar());
            }
            EXPECT_TRUE(ShowPageAndWait(address));
            RunEventsFor(50);
            EXPECT_FALSE(drawsABar());
            EXPECT_TRUE(ShowPageAndWait(server.Url("/unannounced-page")));
            EXPECT_EQ(Title(), CString("Unannounced"));
            EXPECT_FALSE(drawsABar());
            Go("/small.html");
            EXPECT_FALSE(drawsABar());
            EXPECT_EQ(bar.GetRange(), 0);
        }
    }
    EXPECT_GE(m_responder.Asked().size(), 10u);
}

TEST_F(BrowserFrameTest, ClosingAsksWhileATransferRuns)
{
    CWnd transfer;
    ASSERT_TRUE(transfer.CreateEx(0, nullptr, "Transfer Status", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    SetTransferStatusWindow(&transfer);
    m_responder.Answer(IDNO);
    m_pFrame->SendMessage(WM_CLOSE);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].text,
              "A file transfer is in progress, are you sure you want to close the browser?");
    EXPECT_EQ(m_responder.Asked()[0].caption, "Velnaro");
    EXPECT_TRUE(IsWindow(m_hFrame));
    EXPECT_EQ(GetHtmlFrame(), m_pFrame);

    m_responder.Answer(IDYES);
    m_pFrame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(m_hFrame));
    EXPECT_EQ(GetHtmlFrame(), nullptr);
    SetTransferStatusWindow(nullptr);
    transfer.DestroyWindow();
}

// A download that is whole and only waits for its virus check is no
// transfer in progress: closing asks nothing; one still arriving is asked of.
TEST_F(BrowserFrameTest, ClosingAsksNothingOfADownloadThatOnlyAwaitsItsCheck)
{
    auto* pDlg = new CTransferStatusDlg;
    ASSERT_TRUE(pDlg->Create(nullptr));
    int nArriving = 0, nDone = 0, nCheck = 0;
    pDlg->AddItem(&nDone, "setup.exe");
    pDlg->MarkItemChecking(&nDone, &nCheck, "Scanning /tmp/setup.exe for viruses");
    pDlg->AddItem(&nArriving, "big.iso");
    m_responder.Answer(IDNO);
    m_pFrame->SendMessage(WM_CLOSE);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_TRUE(IsWindow(m_hFrame));

    // The arriving one is over; the checked one stays in the window.
    pDlg->RemoveItem(&nArriving);
    ASSERT_EQ(GetTransferStatusDlg(), pDlg);
    m_pFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_FALSE(IsWindow(m_hFrame));
    EXPECT_EQ(GetHtmlFrame(), nullptr);
    pDlg->RemoveItem(&nCheck);
    EXPECT_EQ(GetTransferStatusDlg(), nullptr);
}

// The monitors and the news window as the news layer offers them.
class CRecordingMonitors : public IMonitorServices {
public:
    CFrameWnd* OpenMonitorWindow(const CString&, int n) override
    {
        opened.push_back(n);
        return nullptr;
    }
    std::vector<int> opened;
};
class CRecordingNewsLinks : public INewsLinkTool {
public:
    int AddWebPage(LPCTSTR pszAddress, LPCTSTR pszName) override
    {
        pages.push_back(std::string(pszAddress) + " | " + pszName);
        return Added;
    }
    std::vector<std::string> pages;
};

TEST_F(BrowserFrameTest, ToNewsMonitorAddsThePageUnderItsTitle)
{
    CRecordingMonitors monitors;
    CRecordingNewsLinks news;
    RegisterMonitorServices(&monitors);
    RegisterNewsLinkTool(&news);
    Write("news.html", "<TITLE>Daily news</TITLE><P>Today");
    Go("/news.html");
    // The second monitor of the list is chosen.
    int nChosen = -1;
    auto choose = [&nChosen](int nItem) {
        return [&nChosen, nItem](CWnd* w) {
            auto* pList = static_cast<CListBox*>(w->GetDlgItem(IDC_SELECTMONITOR_LIST));
            EXPECT_FALSE(w->GetDlgItem(IDOK)->IsWindowEnabled());
            pList->SetCurSel(nItem);
            w->SendMessage(WM_COMMAND, MAKELONG(IDC_SELECTMONITOR_LIST, LBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(pList->m_hWnd));
            nChosen = int(pList->GetItemData(nItem));
            w->SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        };
    };
    m_responder.AnswerDialog(choose(1));
    m_pFrame->SendMessage(WM_COMMAND, ID_BROWSE_TO_NEWS_MONITOR);
    ASSERT_GE(nChosen, 1);
    EXPECT_EQ(monitors.opened, std::vector<int>{-nChosen});
    EXPECT_EQ(news.pages, std::vector<std::string>{m_nginx.Url("/news.html") + " | Daily news"});
    // Cancel: nothing opens, nothing is added.
    m_responder.AnswerDialog([](CWnd*) { return IDCANCEL; });
    m_pFrame->SendMessage(WM_COMMAND, ID_BROWSE_TO_NEWS_MONITOR);
    EXPECT_EQ(monitors.opened.size(), 1u);
    EXPECT_EQ(news.pages.size(), 1u);
    RegisterMonitorServices(nullptr);
    RegisterNewsLinkTool(nullptr);
}

}  // namespace
