// The FTP window made as the application makes it (frame, document, view on
// the form), with helpers to pick rows, press buttons and wait for the
// connection, for the tests of the window against real servers.
#pragma once
#include "ftp/ftpdoc.h"
#include "ftp/ftpframe.h"
#include "ftp/ftpview.h"

#include "core/contentfilter.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wnd_p.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/openfilteruser.h"
#include "support/pump.h"
#include "support/filetree.h"
#include "support/freshhome.h"
#include "support/toolframe.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

class CFtpWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_local.isValid());
        m_pDoc = new CFTPDoc;
        m_pFrame = new CFTPFrame;
        ASSERT_TRUE(LoadToolFrame(m_pFrame, m_pDoc, RUNTIME_CLASS(CFTPView), IDR_FTP));
        m_pView = m_pFrame->GetFtpView();
        ASSERT_NE(m_pView, nullptr);
        GetWidget(m_pFrame)->resize(900, 640);
        // After the window: its placement look-up starts the user session,
        // which links the filter to the (empty) login.
        ContentFilter().DeleteLists();
        m_user.Register();
        m_pView->SetLocalDirectory(LocalPath().c_str());
    }

    void TearDown() override
    {
        m_pDoc->SetModifiedFlag(FALSE);
        if (m_pFrame && IsWindow(m_pFrame->m_hWnd)) {
            if (m_pDoc->Transfer().GetConnection())
                m_pDoc->Transfer().Reset();
            m_pFrame->DestroyWindow();
        }
        delete m_pDoc;
        m_user.Unregister();
    }

    std::string LocalPath(const std::string& name = {}) const
    {
        return m_local.path().toStdString() + (name.empty() ? "" : "/" + name);
    }

    // Connects to the loopback server on port 21 and waits for its listing.
    void Connect()
    {
        auto* pSite = new CFtpConnection("loopback", "127.0.0.1", "", "Auto Detect", "anonymous", "anonymous@", "", "");
        m_pDoc->AddConnection(pSite);
        m_pView->ConnectToSite(pSite);
        ASSERT_TRUE(
            RunEventsUntil([&] { return m_pDoc->Transfer().IsConnected() && !m_pDoc->Transfer().IsBusy(); }, 15000))
            << Status();
    }

    // With VELNARO_SCREENSHOT_DIR set, the next box is shown for real a
    // while, and the screen is saved as it shows it over the window.
    void ShootNextBox(CModalResponder& answers, const char* pszName)
    {
        const QByteArray dir = qgetenv("VELNARO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        answers.SetAnswerDelay(1500);
        auto* pWatch = new QTimer;
        QWidget* pFrame = GetWidget(m_pFrame);
        QObject::connect(pWatch, &QTimer::timeout, [pWatch, pFrame, dir, name = QString(pszName)] {
            QWidget* pBox = QApplication::activeModalWidget();
            if (!pBox || !pBox->isVisible())
                return;
            pWatch->stop();
            const QRect area = pFrame->frameGeometry();
            QTimer::singleShot(500, [area, dir, name] {
                QGuiApplication::primaryScreen()
                    ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                    .save(QString(dir) + "/" + name);
            });
            pWatch->deleteLater();
        });
        pWatch->start(50);
    }

    // Connects, waits for a listing of nRows rows and copies down the rows
    // of these names.
    void ConnectAndDownload(int nRows, const std::vector<std::string>& names)
    {
        Connect();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(RunEventsUntil([&] { return m_pView->GetRemoteList()->GetRowCount() == nRows; })) << Status();
        Select(m_pView->GetRemoteList(), names);
        Command(IDC_FTP_DOWNLOAD_BUTTON);
    }

    bool Idle(int boundMs = 30000)
    {
        return RunEventsUntil([&] { return !m_pDoc->Transfer().IsBusy(); }, boundMs);
    }

    std::string Status() const { return (const char*)m_pFrame->GetStatusText(); }

    // With VELNARO_SCREENSHOT_DIR set, the window is saved there as it shows.
    void SaveShot(const char* pszName)
    {
        const QByteArray dir = qgetenv("VELNARO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        RunEventsFor(100);
        EXPECT_TRUE(GetWidget(m_pFrame)->grab().toImage().save(QString(dir) + "/" + pszName));
    }

    // Selects the rows of these names (none: no row) and makes the first current.
    static void Select(CColumnList* pList, const std::vector<std::string>& names)
    {
        pList->SelectRow(-1);
        int nFirst = -1;
        for (const std::string& name : names)
            for (int i = 0; i < pList->GetRowCount(); ++i)
                if (std::string(pList->GetRowText(i, 0)) == name) {
                    pList->SetRowSelected(i, TRUE);
                    if (nFirst < 0)
                        nFirst = i;
                }
        if (nFirst >= 0)
            pList->SetCurrentRow(nFirst);
    }

    static std::vector<std::string> Names(CColumnList* pList)
    {
        std::vector<std::string> names;
        for (int i = 0; i < pList->GetRowCount(); ++i)
            names.push_back((const char*)pList->GetRowText(i, 0));
        return names;
    }

    void Command(UINT nID) { m_pView->SendMessage(WM_COMMAND, nID, 0); }

    // The list tells the view it has the focus, as a click on it does: the
    // commands act on its pane.
    void Focus(CColumnList* pList)
    {
        m_pView->SendMessage(WM_COMMAND, MAKELONG(WORD(pList->GetDlgCtrlID()), WORD(LBN_SETFOCUS)),
                             reinterpret_cast<LPARAM>(pList->m_hWnd));
    }

    // Opens a row of the remote list as a double click does.
    void OpenRemote(const std::string& name)
    {
        Select(m_pView->GetRemoteList(), {name});
        m_pView->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_FTP_REMOTE_LIST), WORD(LBN_DBLCLK)),
                             reinterpret_cast<LPARAM>(m_pView->GetRemoteList()->m_hWnd));
        ASSERT_TRUE(Idle()) << Status();
    }

    CFreshHome m_home;
    QTemporaryDir m_local;
    CFTPDoc* m_pDoc = nullptr;
    CFTPFrame* m_pFrame = nullptr;
    CFTPView* m_pView = nullptr;
    COpenFilterUser m_user{COpenFilterUser::Later};
};
