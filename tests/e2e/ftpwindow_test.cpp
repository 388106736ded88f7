// The FTP window in the program started with its own registrations: an ftp
// address from a page opens the window and logs in as "Anonymous", and the
// window's rating command opens Rate URL for the site and the folder shown.
#include <gtest/gtest.h>

#include "app/layers.h"
#include "browser/toollinks.h"
#include "browser/virusscan.h"
#include "core/mainfrm.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "e2e/startapp.h"
#include "e2e/wiredprogram.h"
#include "ftp/ftpframe.h"
#include "ftp/ftpview.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/ftpscript.h"
#include "support/pump.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(FtpWindowInTheProgram, APageLinkConnectsAnonymouslyAndTheSiteIsRated)
{
    QTemporaryDir home;
    qputenv("VELNARO_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    // One account without a password: the start logs it in and asks nothing.
    const std::string base = home.path().toStdString() + "/";
    CUsersData users;
    users.SetDirectories(base.c_str(), (base + "users/").c_str());
    ASSERT_TRUE(users.CreateUsersDirectory());
    CUserInfo account;
    account.SetName("Pat");
    ASSERT_GE(users.CreateUser(account), 0);
    ASSERT_TRUE(users.Save());
    CModalResponder responder;  // the tip of the day
    RegisterVelnaroLayers();
    ASSERT_TRUE(StartApp());
    // The tip of the day is asked and answered first.
    RunEventsFor(500);

    CScriptedServer server([](CScriptedPeer& p) {
        LogIn(p, "/pub");
        p.Answer("200 type set\r\n");
        p.Answer("200 port ok\r\n");
        p.Read();  // LIST
        if (p.OpenData()) {
            p.Send("150 here it comes\r\n");
            p.CloseData();
            p.Send("226 done\r\n");
        }
        p.WaitForClose();
    });
    responder.Answer(IDYES);  // "Open a File Transfer session to 127.0.0.1?"
    FtpLinkTool().OpenFtpLink("127.0.0.1", 21, "");
    auto* pFrame = dynamic_cast<CFTPFrame*>(theApp.GetToolFrame(CVelnaroApp::toolFTP));
    ASSERT_NE(pFrame, nullptr);
    CFTPView* pView = pFrame->GetFtpView();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(RunEventsUntil(
        [&] { return pView->GetDocument()->Transfer().IsConnected() && !pView->GetDocument()->Transfer().IsBusy(); }));

    CString strLocation;
    responder.AnswerDialog([&](CWnd* pDlg) {
        pDlg->GetDlgItemText(IDC_RATEURL_LOCATION, strLocation);
        return IDCANCEL;
    });
    pFrame->SendMessage(WM_COMMAND, ID_RATE_SITE);
    EXPECT_EQ(std::string(strLocation), "ftp://127.0.0.1/pub");

    pView->GetDocument()->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(server.received.rfind("USER Anonymous\nPASS anonymous@\n", 0), 0u) << server.received;
    if (g_pMainFrame && IsWindow(g_pMainFrame->m_hWnd))
        g_pMainFrame->DestroyWindow();
    theApp.ExitInstance();
}

std::string ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The files a copy of many received are checked together once it is over,
// in as few scanner runs as the scanner's command line holds; a browser
// download's check meanwhile does not wait behind them. The scanner here
// notes each run and holds the runs on the copied files until the test
// lets them go.
TEST(FtpWindowInTheProgram, ACopiedTreeIsCheckedInOneRunAndADownloadsCheckDoesNotWaitForIt)
{
    WiredProgram program;
    RunEventsFor(500);
    QTemporaryDir mine;  // the user's own folder: the program's own refuse what is received
    const QString tree = mine.path() + "/tree";
    ASSERT_TRUE(QDir().mkpath(tree));
    const QString log = program.home.path() + "/scans.log", go = program.home.path() + "/go";
    SetNamedProgram("Scan.exe", {"/bin/sh", "-c",
                                 "log=$0 go=$1 tree=$2; shift 6; report=$1; shift; echo \"$report $#\" >> \"$log\"; "
                                 "for f; do :; done; case \"$f\" in \"$tree\"/*) "
                                 "while [ ! -e \"$go\" ]; do sleep 0.02; done;; esac; "
                                 "echo 'Possibly Infected: 0' > \"$report\"",
                                 log.toStdString(), go.toStdString(), tree.toStdString()});
    constexpr int kFiles = 40;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        std::string listing;
        for (int i = 0; i < kFiles; ++i)
            listing += "-rw-r--r--   1 ftp ftp        3 Jan 01  2020 f" + std::to_string(100 + i) + ".txt\r\n";
        for (std::string line = p.Read(); !line.empty(); line = p.Read()) {
            if (line.rfind("TYPE", 0) == 0) {
                p.Send("200 type set\r\n");
            } else if (line.rfind("PORT", 0) == 0) {
                p.Send("200 port ok\r\n");
            } else if (line == "LIST" || line.rfind("RETR ", 0) == 0) {
                p.Send("150 here it comes\r\n");
                if (p.OpenData()) {
                    p.SendData(line == "LIST" ? listing : "abc");
                    p.CloseData();
                }
                p.Send("226 done\r\n");
            } else {
                p.Send("502 not here\r\n");
            }
        }
    });
    program.responder.Answer(IDYES);  // "Open a File Transfer session to 127.0.0.1?"
    FtpLinkTool().OpenFtpLink("127.0.0.1", 21, "");
    auto* pFrame = dynamic_cast<CFTPFrame*>(theApp.GetToolFrame(CVelnaroApp::toolFTP));
    ASSERT_NE(pFrame, nullptr);
    CFTPView* pView = pFrame->GetFtpView();
    ASSERT_NE(pView, nullptr);
    CFtpTransfer& transfer = pView->GetDocument()->Transfer();
    pView->SetLocalDirectory(tree.toUtf8().constData());
    CColumnList* pRemote = pView->GetRemoteList();
    ASSERT_TRUE(RunEventsUntil([&] { return pRemote->GetRowCount() == kFiles + 1 && !transfer.IsBusy(); }));
    for (int i = 1; i < pRemote->GetRowCount(); ++i)
        pRemote->SetRowSelected(i, TRUE);
    pRemote->SetCurrentRow(1);
    pView->SendMessage(WM_COMMAND, IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(RunEventsUntil([&] { return !transfer.IsBusy() && !ReadText(log).empty(); }, 60000));
    EXPECT_EQ(QDir(tree).entryList(QDir::Files).size(), kFiles);

    // A file the browser saved meanwhile is checked at once.
    const QString saved = program.home.path() + "/saved.bin";
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("saved");
    }
    bool bSavedChecked = false;
    ScanForViruses(saved.toUtf8().constData(), [&] { bSavedChecked = true; });
    EXPECT_TRUE(RunEventsUntil([&] { return bSavedChecked; }, 15000)) << ReadText(log);
    EXPECT_TRUE(IsVirusCheckPending());
    EXPECT_EQ(std::string(pFrame->GetStatusText()), "Checking " + std::to_string(kFiles) + " files for viruses...");

    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(RunEventsUntil([] { return !IsVirusCheckPending(); }, 30000));
    EXPECT_EQ(ReadText(log), "VT.rpt " + std::to_string(kFiles) + "\nV.rpt 1\n");
    EXPECT_TRUE(RunEventsUntil([&] { return std::string(pFrame->GetStatusText()) == "File Transfer Ready."; }))
        << pFrame->GetStatusText();
    EXPECT_TRUE(program.responder.Asked().size() <= 2u);
    transfer.Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
}

// A tree copied from a site whose names are not ASCII: the FTP window says
// that its files are being checked for as long as the check runs (also after
// the copy's last steps have shown their own end), the infected file is found
// by the real scanner, its box names it, and it goes; "File Transfer Ready."
// once the check is over. The scanner waits for the test's word before it
// runs.
TEST(FtpWindowInTheProgram, ATreeWithNamesOutsideAsciiIsCheckedAndTheWindowSaysSo)
{
    if (QStandardPaths::findExecutable("clamscan").isEmpty())
        GTEST_SKIP() << "clamscan is missing: install the Debian package clamav (scripts/setup)";
    WiredProgram program;
    RunEventsFor(500);
    QTemporaryDir mine;  // the user's own folder: the program's own refuse what is received
    const QString tree = mine.path() + "/tree";
    ASSERT_TRUE(QDir().mkpath(tree));
    const char kEicar[] = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
    const QString database = program.home.path() + "/test.hdb";
    {
        QFile f(database);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray md5 = QCryptographicHash::hash(QByteArray(kEicar), QCryptographicHash::Md5).toHex();
        f.write(md5 + ":" + QByteArray::number(int(sizeof kEicar - 1)) + ":EICAR-Test\n");
    }
    const QString go = program.home.path() + "/go", log = go + ".log";
    SetNamedProgram("Scan.exe",
                    {"/bin/sh", "-c",
                     "go=$0 scan=$1 db=$2; shift 2; echo run >> \"$go.log\"; "
                     "while [ ! -e \"$go\" ]; do sleep 0.02; done; exec \"$scan\" \"--database=$db\" \"$@\"",
                     go.toStdString(), VELNARO_SCAN_WRAPPER, database.toStdString()});
    const std::string dir = "Gr\xC3\xBC\xC3\x9F"
                            "e";
    const auto Line = [](const char* type, const std::string& name, size_t size) {
        return std::string(type) + "rw-r--r--   1 ftp ftp " + std::to_string(size) + " Jan 01  2020 " + name + "\r\n";
    };
    const std::map<std::string, std::string> files = {
        {"/plain.txt", "plain\n"},
        {"/" + dir + "/\xC3\xBCmlaut.txt", "clean\n"},
        {"/" + dir + "/\xC3\xBC-eicar.com", kEicar},
    };
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        std::string cwd = "/";
        for (std::string line = p.Read(); !line.empty(); line = p.Read()) {
            const std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
            if (line.rfind("TYPE", 0) == 0) {
                p.Send("200 type set\r\n");
            } else if (line.rfind("PORT", 0) == 0) {
                p.Send("200 port ok\r\n");
            } else if (line.rfind("CWD ", 0) == 0) {
                cwd = arg == ".." ? "/" : arg[0] == '/' ? arg : (cwd == "/" ? "/" : cwd + "/") + arg;
                p.Send("250 ok\r\n");
            } else if (line == "CDUP") {
                cwd = "/";
                p.Send("250 ok\r\n");
            } else if (line == "PWD") {
                p.Send("257 \"" + cwd + "\" is the current directory\r\n");
            } else if (line == "LIST" || line.rfind("RETR ", 0) == 0) {
                std::string data;
                if (line == "LIST" && cwd == "/")
                    data = Line("d", dir, 4096) + Line("-", "plain.txt", 6);
                else if (line == "LIST")
                    data = Line("-", "\xC3\xBCmlaut.txt", 6) + Line("-", "\xC3\xBC-eicar.com", sizeof kEicar - 1);
                else if (auto it = files.find((cwd == "/" ? "/" : cwd + "/") + arg); it != files.end())
                    data = it->second;
                else {
                    p.Send("550 not here\r\n");
                    continue;
                }
                p.Send("150 here it comes\r\n");
                if (p.OpenData()) {
                    p.SendData(data);
                    p.CloseData();
                }
                p.Send("226 done\r\n");
            } else {
                p.Send("502 not here\r\n");
            }
        }
    });
    program.responder.Answer(IDYES);  // "Open a File Transfer session to 127.0.0.1?"
    FtpLinkTool().OpenFtpLink("127.0.0.1", 21, "");
    auto* pFrame = dynamic_cast<CFTPFrame*>(theApp.GetToolFrame(CVelnaroApp::toolFTP));
    ASSERT_NE(pFrame, nullptr);
    CFTPView* pView = pFrame->GetFtpView();
    ASSERT_NE(pView, nullptr);
    CFtpTransfer& transfer = pView->GetDocument()->Transfer();
    pView->SetLocalDirectory(tree.toUtf8().constData());
    CColumnList* pRemote = pView->GetRemoteList();
    ASSERT_TRUE(RunEventsUntil([&] { return pRemote->GetRowCount() == 3 && !transfer.IsBusy(); }));
    for (int i = 1; i < pRemote->GetRowCount(); ++i)
        pRemote->SetRowSelected(i, TRUE);
    pRemote->SetCurrentRow(1);
    program.responder.Answer(IDYES);  // delete the infected file
    pView->SendMessage(WM_COMMAND, IDC_FTP_DOWNLOAD_BUTTON);

    // The copy is over and its files are being checked: the window says so,
    // also once the steps that end the copy have shown theirs.
    ASSERT_TRUE(RunEventsUntil([&] { return !transfer.IsBusy() && !ReadText(log).empty(); }, 60000));
    RunEventsFor(500);
    EXPECT_FALSE(transfer.IsBusy());
    EXPECT_TRUE(IsVirusCheckPending());
    EXPECT_EQ(std::string(pFrame->GetStatusText()), "Checking 3 files for viruses...");
    // Under a display, for the screenshots (VELNARO_SCREENSHOT_DIR).
    if (const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR"); !shots.isEmpty())
        EXPECT_TRUE(GetWidget(pFrame)->grab().toImage().save(QString(shots) + "/ftp-virus-check.png"));
    const std::string local = tree.toStdString() + "/" + dir + "/";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(local + "\xC3\xBC-eicar.com")));

    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(RunEventsUntil([] { return !IsVirusCheckPending(); }, 90000));
    std::vector<std::string> told;
    for (const ModalQuestion& q : program.responder.Asked())
        if (q.text.find("virus") != std::string::npos || q.text.find("Infected") != std::string::npos)
            told.push_back(q.text);
    EXPECT_EQ(told, (std::vector<std::string>{
                        local + "\xC3\xBC-eicar.com appears to have a virus.  Would you like to delete it (highly "
                                "recommended)?",
                        "Infected file: " + local + "\xC3\xBC-eicar.com was safely removed."}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(local + "\xC3\xBC-eicar.com")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(local + "\xC3\xBCmlaut.txt")));
    EXPECT_TRUE(QFile::exists(tree + "/plain.txt"));
    EXPECT_TRUE(RunEventsUntil([&] { return std::string(pFrame->GetStatusText()) == "File Transfer Ready."; }))
        << pFrame->GetStatusText();
    transfer.Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
}

}  // namespace
