// The FTP window against a scripted server: names a listing may not turn
// into local names, a link kept as a link, and a write failure injected in
// the platform's file layer.
#include "ftpwindow_support.h"
#include "support/administrator.h"
#include "support/testfaults.h"
#include "support/boxwatch.h"
#include "support/ftpscript.h"
#include "support/stallmeter.h"
#include "ftp/ftpsites.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/system/dataprotect.h"
#include "platform/ui/dialog.h"
#include "resources/templates.h"
#include "core/appservices.h"
#include "platform/ui/messages.h"
#include <sys/stat.h>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// Answers TYPE and PORT, and reads the transfer command (noted in seen).
std::string TakeTransferCommand(CScriptedPeer& p, std::string& seen)
{
    p.Answer("200 type set\r\n");
    p.Answer("200 port ok\r\n");
    const std::string command = p.Read();
    seen += command + "\n";
    return command;
}

// Answers TYPE and PORT, then the transfer command with 150, the data, and 226.
void Transfer(CScriptedPeer& p, const std::string& expected, const std::string& data, std::string& seen)
{
    const std::string command = TakeTransferCommand(p, seen);
    if (command != expected) {
        p.Send("550 not here\r\n");
        return;
    }
    p.Send("150 here it comes\r\n");
    if (p.OpenData()) {
        p.SendData(data);
        p.CloseData();
    }
    p.Send("226 done\r\n");
}

const char kListing[] = "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 ../x\r\n"
                        "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 a/b\r\n"
                        "lrwxrwxrwx   1 ftp ftp        4 Jan 01  2020 etc -> /etc\r\n"
                        "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 ok.txt\r\n";

class FtpWindowScript : public CFtpWindowTest {};

TEST_F(FtpWindowScript, UnsafeNamesAreRefusedAndALinkStaysALink)
{
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a", kListing, seen);
        // The link is fetched as itself (the server refuses a directory);
        // "../x" and "a/b" are never asked for.
        TakeTransferCommand(p, seen);
        p.Send("550 not a plain file\r\n");
        Transfer(p, "RETR ok.txt", "hello", seen);
        p.WaitForClose();
    });
    // The local side one level down, so that "../x" would land in the
    // temporary directory itself.
    QDir(m_local.path()).mkpath("in");
    m_pView->SetLocalDirectory(LocalPath("in").c_str());
    CModalResponder answers;
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunEventsUntil([&] { return m_pView->GetRemoteList()->GetRowCount() == 5; })) << Status();
    // The link shows under its own name, never its target's.
    EXPECT_EQ(Names(m_pView->GetRemoteList()), (std::vector<std::string>{"", "etc", "../x", "a/b", "ok.txt"}));

    Select(m_pView->GetRemoteList(), {"etc", "../x", "a/b", "ok.txt"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle()) << Status();
    // The names passed over are told once, when the copy is over.
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "These items were passed over: their names cannot be used on this computer or "
                                       "sent to the server.\n\n../x\na/b");
    EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(seen, "LIST -a\nRETR etc\nRETR ok.txt\n");
    EXPECT_EQ(server.received.find("CWD"), std::string::npos) << server.received;
    QDir local(m_local.path() + "/in");
    EXPECT_EQ(local.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"ok.txt"});
    EXPECT_FALSE(QFileInfo::exists(m_local.path() + "/x"));
}

// The browser's virus check as a stand-in that holds each check until the
// test ends it.
class CHeldChecks : public IBrowserServices {
public:
    int ScanForViruses(LPCTSTR lpszPath, HWND hNotify, UINT nNotifyMsg) override
    {
        return ScanFilesForViruses({lpszPath}, hNotify, nNotifyMsg);
    }
    int ScanFilesForViruses(const std::vector<CString>& files, HWND hNotify, UINT nNotifyMsg) override
    {
        std::vector<std::string> paths;
        for (const CString& file : files)
            paths.push_back(file.str());
        checks.push_back({paths, hNotify, nNotifyMsg});
        return 0;
    }
    void End(size_t i) { PostMessage(checks[i].hNotify, checks[i].nMsg, 0, 0); }
    struct Check {
        std::vector<std::string> paths;
        HWND hNotify;
        UINT nMsg;
    };
    std::vector<Check> checks;
};

// Received files are checked in the background: a copy's files together once
// it is over, a single file at once. The status line says so until the check
// it names is over.
TEST_F(FtpWindowScript, TheStatusSaysAFileIsCheckedUntilItsCheckEnds)
{
    CHeldChecks held;
    RegisterBrowserServices(&held);
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a",
                 "-rw-r--r--   1 ftp ftp        3 Jan 01  2020 a.txt\r\n"
                 "-rw-r--r--   1 ftp ftp        3 Jan 01  2020 b.txt\r\n"
                 "-rw-r--r--   1 ftp ftp        3 Jan 01  2020 c.txt\r\n",
                 seen);
        Transfer(p, "RETR a.txt", "aaa", seen);
        Transfer(p, "RETR b.txt", "bbb", seen);
        Transfer(p, "RETR c.txt", "ccc", seen);
        p.WaitForClose();
    });
    CModalResponder answers;
    ConnectAndDownload(4, {"a.txt", "b.txt"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Idle()) << Status();
    ASSERT_TRUE(RunEventsUntil([&] { return held.checks.size() == 1; })) << Status();
    EXPECT_EQ(held.checks[0].paths, (std::vector<std::string>{LocalPath("a.txt"), LocalPath("b.txt")}));
    EXPECT_EQ(Status(), "Checking 2 files for viruses...");

    // One file alone is checked at once.
    OpenRemote("c.txt");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(held.checks.size(), 2u);
    EXPECT_EQ(held.checks[1].paths, std::vector<std::string>{LocalPath("c.txt")});
    const std::string checkingC = "Checking " + LocalPath("c.txt") + " for viruses...";
    EXPECT_EQ(Status(), checkingC);
    // The older check's end leaves the newer text alone.
    held.End(0);
    RunEventsFor(100);
    EXPECT_EQ(Status(), checkingC);
    held.End(1);
    EXPECT_TRUE(RunEventsUntil([&] { return Status() == "File Transfer Ready."; })) << Status();
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    RegisterBrowserServices(nullptr);
}

TEST_F(FtpWindowScript, AFailedWriteIsReportedAndLeavesNoPartialFile)
{
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a", "-rw-r--r--   1 ftp ftp   200000 Jan 01  2020 big.bin\r\n", seen);
        Transfer(p, "RETR big.bin", std::string(200000, 'b'), seen);
        // The client gives up with ABOR once it cannot write.
        for (std::string line = p.Read(); !line.empty(); line = p.Read())
            if (line == "ABOR")
                p.Send("225 ABOR command successful\r\n");
    });
    SetFileWriteFault("big.bin");
    CModalResponder answers;
    ConnectAndDownload(2, {"big.bin"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(RunEventsUntil([&] { return !answers.Asked().empty(); })) << Status();
    EXPECT_TRUE(Idle()) << Status();
    SetFileWriteFault(nullptr);
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked()[0].text, "Error writing file.");
    EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");
    QDir local(m_local.path());
    EXPECT_TRUE(local.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << local.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(",").toStdString();
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
}

// A server that announces a file's size and sends less before it says the
// file was sent: what came is not kept as the file, and the user is told,
// at once for one file, with the other files that did not arrive for a copy.
TEST_F(FtpWindowScript, AFileShorterThanAnnouncedIsNotKeptAndIsTold)
{
    std::string seen;
    const auto send = [&](CScriptedPeer& p, const std::string& data, size_t nAnnounced) {
        TakeTransferCommand(p, seen);
        p.Send("150 Opening BINARY mode data connection (" + std::to_string(nAnnounced) + " bytes).\r\n");
        if (p.OpenData()) {
            p.SendData(data);
            p.CloseData();
        }
        p.Send("226 Transfer complete.\r\n");
    };
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a",
                 "-rw-r--r--   1 ftp ftp     1000 Jan 01  2020 cut.bin\r\n"
                 "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 whole.txt\r\n",
                 seen);
        send(p, std::string(400, 'c'), 1000);
        send(p, std::string(400, 'c'), 1000);
        send(p, "hello", 5);
        p.WaitForClose();
    });
    CModalResponder answers;
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunEventsUntil([&] { return m_pView->GetRemoteList()->GetRowCount() == 3; })) << Status();
    OpenRemote("cut.bin");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "cut.bin did not arrive whole: only 400 of the 1000 bytes the server announced "
                                       "came before the server said it was sent. What came was not kept.");
    EXPECT_TRUE(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    Select(m_pView->GetRemoteList(), {"cut.bin", "whole.txt"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle()) << Status();
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[1].text,
              "These files did not arrive:\n\ncut.bin (only 400 of the 1000 bytes the server announced came)");
    EXPECT_EQ(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"whole.txt"});
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(seen, "LIST -a\nRETR cut.bin\nRETR cut.bin\nRETR whole.txt\n");
}

// A local step that cannot be done says what failed and why: a file fetched
// where a directory of its name stands is not asked about (it cannot replace
// it) but told, alone or with the other files of a copy; a rename onto a
// directory that is not empty, or of a file onto a directory, says so.
TEST_F(FtpWindowScript, EveryFailedLocalStepSaysWhatFailedAndWhy)
{
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a",
                 "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 taken\r\n"
                 "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 free.txt\r\n",
                 seen);
        Transfer(p, "RETR free.txt", "hello", seen);
        p.WaitForClose();
    });
    QDir(m_local.path()).mkpath("taken/inside");
    QDir(m_local.path()).mkpath("other");
    WriteFile(QString::fromStdString(LocalPath("note.txt")), "note\n");
    m_pView->ReadLocalDirectory();
    CModalResponder answers;
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunEventsUntil([&] { return m_pView->GetRemoteList()->GetRowCount() == 3; })) << Status();
    OpenRemote("taken");
    ASSERT_FALSE(HasFatalFailure());
    Select(m_pView->GetRemoteList(), {"taken", "free.txt"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle()) << Status();
    const std::string strTaken = "These files did not arrive:\n\ntaken (a directory of that name is in its place here)";
    std::vector<std::string> asked;
    for (const ModalQuestion& q : answers.Asked())
        asked.push_back(q.text);
    EXPECT_EQ(asked, (std::vector<std::string>{strTaken, strTaken}));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(LocalPath("taken/inside"))).isDir());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(LocalPath("free.txt"))));
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(seen, "LIST -a\nRETR free.txt\n");

    // Renames on this side; Yes to "File already exists. Overwrite?".
    const struct {
        const char* from;
        const char* to;
        bool asked;
        std::string told;
    } renames[] = {
        {"other", "taken", true, "The directory is not empty. Unable to continue."},
        {"note.txt", "taken", false, "A directory named taken is in the way: a file cannot replace it."},
        {"other", "note.txt", false, "A file named note.txt is in the way: a directory cannot replace it."},
    };
    Focus(m_pView->GetLocalList());
    for (const auto& r : renames) {
        SCOPED_TRACE(r.from + std::string(" to ") + r.to);
        m_pView->ReadLocalDirectory();
        Select(m_pView->GetLocalList(), {r.from});
        answers.AnswerDialog([&](CWnd* pDlg) {
            pDlg->SetDlgItemText(1258, r.to);
            static_cast<CDialog*>(pDlg)->OnOK();
            return IDOK;
        });
        if (r.asked)
            answers.Answer(IDYES);
        const size_t nBefore = answers.Asked().size();
        Command(ID_FTP_RENAME);
        ASSERT_EQ(answers.Asked().size(), nBefore + (r.asked ? 3 : 2));
        if (r.asked)
            EXPECT_EQ(answers.Asked()[nBefore + 1].text, "File already exists. Overwrite?");
        EXPECT_EQ(answers.Asked().back().text, r.told);
    }
    EXPECT_TRUE(QFileInfo(QString::fromStdString(LocalPath("other"))).isDir());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(LocalPath("taken/inside"))).isDir());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(LocalPath("note.txt"))).isFile());
}

// A directory the server will not remove is told in the server's words,
// which name the cause, never a guess at the user's permissions.
TEST_F(FtpWindowScript, ARefusedRemoveDirectoryGivesTheServersWords)
{
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a", "drwxr-xr-x   2 ftp ftp     4096 Jan 01  2020 full\r\n", seen);
        seen += p.Read() + "\n";
        p.Send("550 full: Directory not empty\r\n");
        p.WaitForClose();
    });
    CModalResponder answers;
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunEventsUntil([&] { return m_pView->GetRemoteList()->GetRowCount() == 2; })) << Status();
    Select(m_pView->GetRemoteList(), {"full"});
    Focus(m_pView->GetRemoteList());
    answers.Answer(IDYES);
    Command(ID_FTP_REMOVE_DIR);
    ASSERT_TRUE(Idle()) << Status();
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[1].text,
              "Server error removing directory from 127.0.0.1. The server said: \"550 full: Directory not empty\"");
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(seen, "LIST -a\nRMD full\n");
}

// A data connection from a host other than the server is refused, and the
// transfer ends with a message instead of waiting for one that never comes;
// the window is then free and the connection goes on.
TEST_F(FtpWindowScript, ARefusedDataConnectionEndsTheTransferWithAMessage)
{
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a", "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 a.txt\r\n", seen);
        TakeTransferCommand(p, seen);
        p.Send("150 here it comes\r\n");
        // From another address of this machine, not the server's.
        const int fd = p.ConnectToPort("127.0.0.2");
        for (std::string line = p.Read(); !line.empty(); line = p.Read()) {
            seen += line + "\n";
            if (line == "ABOR")
                p.Send("226 aborted\r\n");
            else if (line == "TYPE A")
                p.Send("200 type set\r\n");
        }
        if (fd >= 0)
            ::close(fd);
    });
    CModalResponder answers;
    ConnectAndDownload(2, {"a.txt"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunEventsUntil([&] { return !answers.Asked().empty(); })) << Status();
    EXPECT_EQ(answers.Asked()[0].text,
              "A data connection from 127.0.0.2 was refused: only the server may open it. The transfer was stopped.");
    EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_EQ(m_pDoc->Transfer().GetJobCount(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(LocalPath("a.txt"))));
    EXPECT_TRUE(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(m_pDoc->Transfer().IsConnected());
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(seen, "LIST -a\nRETR a.txt\nABOR\n");
}

// A refused rename says its sentence once; a local file that cannot be read
// is told in this side's words and nothing reaches the server for it.
TEST_F(FtpWindowScript, RefusalsAreToldPlainly)
{
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a", "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 a.txt\r\n", seen);
        p.Answer("550 Permission denied.\r\n");  // RNFR
        p.WaitForClose();
    });
    ASSERT_EQ(::mkfifo(LocalPath("pipe").c_str(), 0600), 0);
    m_pView->ReadLocalDirectory();
    CModalResponder answers;
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunEventsUntil([&] { return m_pView->GetRemoteList()->GetRowCount() == 2; })) << Status();

    Select(m_pView->GetRemoteList(), {"a.txt"});
    Focus(m_pView->GetRemoteList());
    answers.AnswerDialog([](CWnd* pDlg) {
        pDlg->SetDlgItemText(1258, "b.txt");
        static_cast<CDialog*>(pDlg)->OnOK();
        return IDOK;
    });
    Command(ID_FTP_RENAME);
    ASSERT_TRUE(Idle()) << Status();
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[1].text,
              "Server error renaming file. You may not have permissions to rename files on 127.0.0.1.");

    // Opening the local list's pipe sends it: it cannot be read as a file.
    Select(m_pView->GetLocalList(), {"pipe"});
    m_pView->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_FTP_LOCAL_LIST), WORD(LBN_DBLCLK)),
                         reinterpret_cast<LPARAM>(m_pView->GetLocalList()->m_hWnd));
    ASSERT_TRUE(Idle()) << Status();
    ASSERT_EQ(answers.Asked().size(), 3u);
    EXPECT_EQ(answers.Asked()[2].text, "Error opening pipe");
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(server.received.find("STOR"), std::string::npos) << server.received;
    EXPECT_EQ(server.received.find("TYPE I"), std::string::npos) << server.received;
}

// A site opened from a link on a page logs in as "Anonymous", and the
// window's rating command rates the site and folder it shows.
TEST_F(FtpWindowScript, ALinksSiteIsAnonymousAndTheSiteCanBeRated)
{
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        p.Send("220 ready\r\n");
        p.Answer("331 send password\r\n");
        p.Answer("230 in\r\n");
        p.Answer("214 Help OK.\r\n");
        p.Answer("215 UNIX Type: L8\r\n");
        p.Answer("250 changed\r\n");  // CWD to the link's path
        p.Answer("257 \"/pub/caf\xc3\xa9\" is the current directory\r\n");
        Transfer(p, "LIST -a", "", seen);
        p.WaitForClose();
    });
    CModalResponder answers;
    answers.Answer(IDYES);  // "Open a File Transfer session to ...?"
    m_pFrame->OpenBrowserConnection("127.0.0.1", "/pub/caf\xe9", 21);
    ASSERT_TRUE(RunEventsUntil([&] { return m_pDoc->Transfer().IsConnected() && !m_pDoc->Transfer().IsBusy(); }, 15000))
        << Status();
    CString strLabel;
    m_pView->GetDlgItemText(IDC_FTP_REMOTE_LABEL, strLabel);
    EXPECT_EQ(std::string(strLabel), "/pub/caf\xe9");

    // Rating the site is the administrator's alone, and shows disabled for
    // anyone else.
    CString strLocation;
    int nDialogs = 0;
    answers.AnswerDialog([&](CWnd* pDlg) {
        ++nDialogs;
        pDlg->GetDlgItemText(IDC_RATEURL_LOCATION, strLocation);
        return IDCANCEL;
    });
    CCmdUI probe;
    probe.m_nID = ID_RATE_SITE;
    probe.DoUpdate(m_pView, FALSE);
    EXPECT_FALSE(probe.m_bEnabled);
    Command(ID_RATE_SITE);
    EXPECT_EQ(nDialogs, 0);
    CLoggedInAdministrator administrator;
    probe.DoUpdate(m_pView, FALSE);
    EXPECT_TRUE(probe.m_bEnabled);
    Command(ID_RATE_SITE);
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(std::string(strLocation), "ftp://127.0.0.1/pub/caf\xe9");
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(server.received.rfind("USER Anonymous\nPASS anonymous@\n", 0), 0u) << server.received;
    EXPECT_NE(server.received.find("CWD /pub/caf\xc3\xa9\n"), std::string::npos) << server.received;
}

TEST_F(FtpWindowScript, ANamedUsersMissingPasswordIsAskedForAtConnect)
{
    // The sites' passwords are sealed with the key of the configuration
    // directory in use: "other" stands for another user of the installation.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const auto useConfig = [&](const char* pszUser) { ::setenv("XDG_CONFIG_HOME", (m_home / pszUser).c_str(), 1); };
    const CString strSites = (m_home / "sites.dat").c_str();
    useConfig("other");
    {
        CFtpConnectionArray theirs;
        theirs.AddConnection(
            new CFtpConnection("theirs", "127.0.0.1", "", "Auto Detect", "bob", "their secret", "", ""));
        ASSERT_TRUE(SaveFtpSiteList(strSites, theirs));
    }
    // This user has a key of its own.
    useConfig("me");
    ASSERT_FALSE(ProtectSecret("mine").empty());

    struct Case {
        const char* what;
        const char* user;
        const char* password;  // null: the other user's sealed one
        bool asked;
        const char* typedName;
        const char* typedPassword;  // null: Cancel
        const char* login;          // what the server hears; empty: no connection
    } const cases[] = {
        {"named user, no password", "bob", "", true, "bob", "s3cret", "USER bob\nPASS s3cret\n"},
        {"another name typed", "bob", "", true, "carol", "pw", "USER carol\nPASS pw\n"},
        {"prompt cancelled", "bob", "", true, "bob", nullptr, ""},
        {"another user's password", "bob", nullptr, true, "bob", "mine", "USER bob\nPASS mine\n"},
        {"anonymous, no password", "anonymous", "", false, "", "", "USER anonymous\nPASS anonymous@\n"},
        {"named user, stored password", "bob", "stored", false, "", "", "USER bob\nPASS stored\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pDoc->Sites().DeleteAll();
        if (c.password) {
            m_pDoc->AddConnection(
                new CFtpConnection("site", "127.0.0.1", "", "Auto Detect", c.user, c.password, "", ""));
        } else {
            ASSERT_TRUE(LoadFtpSiteList(strSites, m_pDoc->Sites()));
            ASSERT_TRUE(m_pDoc->GetConnection(0)->IsPasswordUnreadable());
        }
        CFtpConnection* pSite = m_pDoc->GetConnection(0);
        std::string seen;
        auto server = std::make_unique<CScriptedServer>([&](CScriptedPeer& p) {
            LogIn(p);
            Transfer(p, "LIST -a", "", seen);
            p.WaitForClose();
        });
        CModalResponder answers;
        std::string shownName;
        if (c.asked)
            answers.AnswerDialog([&](CWnd* pDlg) {
                CString strName;
                pDlg->GetDlgItemText(1002, strName);
                shownName = (const char*)strName;
                if (!c.typedPassword)
                    return IDCANCEL;
                pDlg->SetDlgItemText(1002, c.typedName);
                pDlg->SetDlgItemText(1350, c.typedPassword);
                static_cast<CDialog*>(pDlg)->OnOK();
                return IDOK;
            });
        m_pView->ConnectToSite(pSite);
        const bool bConnects = *c.login != 0;
        if (bConnects) {
            ASSERT_TRUE(
                RunEventsUntil([&] { return m_pDoc->Transfer().IsConnected() && !m_pDoc->Transfer().IsBusy(); }, 15000))
                << Status();
        }
        EXPECT_EQ(!answers.Asked().empty() && answers.Asked()[0].kind == ModalQuestion::Dialog, c.asked);
        if (c.asked) {
            EXPECT_EQ(answers.Asked()[0].id, UINT(IDD_AUTHORIZATION));
            EXPECT_EQ(shownName, c.user);
        }
        if (!bConnects) {
            // Nothing started: the window is free and says it is not connected.
            EXPECT_EQ(m_pDoc->Transfer().GetConnection(), nullptr);
            EXPECT_FALSE(m_pDoc->Transfer().IsBusy());
            CString strBox;
            m_pView->GetDlgItemText(IDC_FTP_SITES_BOX, strBox);
            EXPECT_EQ(std::string(strBox), "Not connected");
            continue;
        }
        m_pDoc->Transfer().Reset();
        EXPECT_TRUE(RunEventsUntil([&] { return server->done.load(); }));
        const std::string& heard = server->received;
        EXPECT_EQ(heard.substr(0, std::string(c.login).size()), c.login) << heard;
        // What was typed is for this connection only: the site keeps none.
        if (c.asked) {
            EXPECT_EQ(std::string(pSite->GetPassword()), "");
        }
    }
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

}  // namespace

// A directory listing that never ends is stopped at its bound (lines here;
// the bytes bound alike) with a message that says why; the entries that
// arrived are shown, memory stays bounded, the window keeps being served
// while the listing arrives, and the connection goes on afterwards.
// VELNARO_FIGURES_FTP_DEFAULT=1 runs it at the default bounds for the
// notes' figures.
TEST_F(FtpWindowScript, AListingWithoutEndIsStoppedAtItsBound)
{
    const bool bDefault = std::getenv("VELNARO_FIGURES_FTP_DEFAULT") != nullptr;
    const int nLines = bDefault                                   ? CFtpTransfer::kDefaultListingLines
                       : std::getenv("VELNARO_FIGURES_FTP_LINES") ? std::atoi(std::getenv("VELNARO_FIGURES_FTP_LINES"))
                                                                  : 20000;
    if (!bDefault)
        m_pDoc->Transfer().SetListingLimits(nLines, CFtpTransfer::kDefaultListingBytes);
    std::atomic<size_t> nSent{0};
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        TakeTransferCommand(p, seen);
        p.Send("150 here it comes\r\n");
        if (p.OpenData()) {
            long n = 0;
            nSent = p.SendDataUntilClosed([&] {
                std::string block;
                for (int i = 0; i < 100; ++i, ++n)
                    block += "-rw-r--r--   1 ftp ftp     1234 Jan 01  2020 file" + std::to_string(n) + ".txt\r\n";
                return block;
            });
            p.CloseData();
        }
        // The client may take its time over a long listing before it aborts.
        p.readTimeoutMs = 120000;
        for (std::string line = p.Read(); !line.empty(); line = p.Read()) {
            seen += line + "\n";
            if (line == "ABOR")
                p.Send("426 transfer aborted\r\n226 abort done\r\n");
        }
    });
    CModalResponder answers;
    const long nPeakBefore = PeakMemoryMB();
    CStallMeter stalls;
    CLoopTurns turns;
    auto* pSite = new CFtpConnection("loopback", "127.0.0.1", "", "Auto Detect", "anonymous", "anonymous@", "", "");
    m_pDoc->AddConnection(pSite);
    m_pView->ConnectToSite(pSite);
    ASSERT_TRUE(RunEventsUntil([&] { return !answers.Asked().empty(); }, 120000)) << Status();
    ASSERT_EQ(answers.Asked().size(), 1u);
    const std::string text = answers.Asked()[0].text;
    EXPECT_NE(text.find("went on beyond " + std::to_string(nLines) + " lines"), std::string::npos) << text;
    EXPECT_NE(text.find("the entries that arrived are shown"), std::string::npos) << text;
    EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");
    ASSERT_TRUE(Idle()) << Status();
    // What arrived is shown (in turns), and no more than the bound of it.
    ASSERT_TRUE(RunEventsUntil([&] { return m_pView->GetRemoteList()->GetRowCount() == nLines + 1; }, 120000))
        << m_pView->GetRemoteList()->GetRowCount();
    EXPECT_EQ(m_pDoc->Transfer().GetRemoteFiles().GetSize(), nLines);
    std::printf("[ figures ] listing without end, bound %d lines: peak memory +%ld MB, longest event-loop stall %lld "
                "ms, %zu bytes sent\n",
                nLines, PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()), nSent.load());
    EXPECT_LT(PeakMemoryMB() - nPeakBefore, bDefault ? 2000 : 400);
    EXPECT_GT(turns.Turns(), 10);
    EXPECT_TRUE(m_pDoc->Transfer().IsConnected());
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(seen, "LIST -a\nABOR\n");
}

// A name a server sends with control characters is refused, and the box
// that says so shows them escaped, never as the bytes themselves.
TEST_F(FtpWindowScript, ARefusedNameShowsItsControlCharactersEscaped)
{
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a", "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 bad\x1b[31mname\x07.txt\r\n", seen);
        p.WaitForClose();
    });
    CModalResponder answers;
    ConnectAndDownload(2, {"bad\x1b[31mname\x07.txt"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Idle()) << Status();
    ASSERT_EQ(answers.Asked().size(), 1u);
    const std::string text = answers.Asked()[0].text;
    EXPECT_NE(text.find("bad\\x1B[31mname\\x07.txt"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
}

// The window reads a listing as the browser's pages do: a last line without
// its line end still names an entry, CR, LF and their pairs each end a
// line, and a line longer than any listing line goes whole, never a piece
// of it taken for an entry.
TEST_F(FtpWindowScript, ALastLineWithoutItsEndAndAnOverlongLineAreReadAsTheBrowserReadsThem)
{
    const std::string overlong = "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 " + std::string(40000, 'x') +
                                 " -rw-r--r--   1 ftp ftp        5 Jan 01  2020 piece.txt";
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a",
                 "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 first.txt\r" + overlong +
                     "\n\n-rw-r--r--   1 ftp ftp        5 Jan 01  2020 after.txt\n\r"
                     "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 last.txt",
                 seen);
        p.WaitForClose();
    });
    CModalResponder answers;
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunEventsUntil([&] { return m_pView->GetRemoteList()->GetRowCount() == 4; })) << Status();
    RunEventsFor(100);
    EXPECT_EQ(Names(m_pView->GetRemoteList()), (std::vector<std::string>{"", "after.txt", "first.txt", "last.txt"}));
    EXPECT_TRUE(answers.Asked().empty());
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
}

// A server whose clock runs ahead of ours lists a file it wrote a moment ago
// with a time later than ours: the row shows today's date, not a year ago.
TEST_F(FtpWindowScript, AFileOfTodayFromAServerAheadOfUsIsDatedToday)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t tAhead = time(nullptr) + 2 * 60 * 60;
    std::tm ahead{};
    localtime_r(&tAhead, &ahead);
    char date[32], shown[16];
    std::snprintf(date, sizeof date, "%s %2d %02d:%02d", kMonths[ahead.tm_mon], ahead.tm_mday, ahead.tm_hour,
                  ahead.tm_min);
    std::snprintf(shown, sizeof shown, "%02d/%02d/%02d", ahead.tm_mon + 1, ahead.tm_mday, ahead.tm_year % 100);
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST -a", std::string("-rw-r--r--   1 ftp ftp        5 ") + date + " fresh.txt\r\n", seen);
        p.WaitForClose();
    });
    CModalResponder answers;
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunEventsUntil([&] { return m_pView->GetRemoteList()->GetRowCount() == 2; })) << Status();
    EXPECT_EQ(std::string(m_pView->GetRemoteList()->GetRowText(1, 0)), "fresh.txt");
    EXPECT_EQ(std::string(m_pView->GetRemoteList()->GetRowText(1, 2)), shown) << date;
    m_pDoc->Transfer().Reset();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
}

namespace {
// The text the sites box shows.
std::string SiteShown(CFTPView* pView)
{
    auto* pBox = static_cast<CComboBox*>(pView->GetDlgItem(IDC_FTP_SITES_BOX));
    CString strText;
    if (pBox && pBox->GetCurSel() >= 0)
        pBox->GetLBText(pBox->GetCurSel(), strText);
    return (const char*)strText;
}
}  // namespace

// A server that takes its time over the greeting is waited for at most the
// idle time of the settings, and the status line says the greeting is
// awaited; one whose greeting goes on without end stops at the reply bound.
// Either way the box says why the connection ended, and the window agrees
// that no site is connected. The connection is closed before the box tells
// so: the server sees its end while the box is still up.
TEST_F(FtpWindowScript, AGreetingThatDoesNotComeWholeIsToldWhyItEnded)
{
    WritePrivateProfileString("Network", "IdleTimeout", "1", GetDataBaseDirectory() + "Velnaro.ini");
    std::atomic<bool> bServerSawClose{false};
    struct Greeting {
        const char* name;
        Script script;
        std::string told;
    };
    const Greeting greetings[] = {
        {"a byte a second",
         [&](CScriptedPeer& p) {
             if (p.SendSlowly("220 " + std::string(100, 'w') + "\r\n", 250))
                 bServerSawClose = true;
         },
         "Connection to 127.0.0.1 ended. The server did not finish its greeting within 1 seconds."},
        {"lines without end",
         [&](CScriptedPeer& p) {
             p.SendEndlessGreeting(TFtpClientSocket::kReplyLimit);
             bServerSawClose = true;
         },
         "Connection to 127.0.0.1 ended. The server's reply went on beyond 1024 KB, more than any reply has, so it "
         "was not read further."},
    };
    for (const Greeting& g : greetings) {
        SCOPED_TRACE(g.name);
        bServerSawClose = false;
        CScriptedServer server(g.script);
        CModalResponder answers;
        // The box is up a while, as a user reads it.
        answers.SetAnswerDelay(1500);
        if (std::string(g.name) == "a byte a second")
            ShootNextBox(answers, "ftp-greeting-timeout.png");
        CWhileBoxIsUp closedFirst([&] { return bServerSawClose.load(); });
        auto* pSite = new CFtpConnection("loopback", "127.0.0.1", "", "Auto Detect", "anonymous", "anonymous@", "", "");
        m_pDoc->AddConnection(pSite);
        const auto start = std::chrono::steady_clock::now();
        m_pView->ConnectToSite(pSite);
        bool bWaitShown = false;
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                if (!bWaitShown && Status() == "Connected to 127.0.0.1, waiting for the server's greeting...") {
                    bWaitShown = true;
                    if (std::string(g.name) == "a byte a second")
                        SaveShot("ftp-greeting-wait.png");
                }
                return !answers.Asked().empty();
            },
            30000))
            << Status();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("[ figures ] FTP window, greeting %s: ended after %lld ms, told \"%s\"\n", g.name,
                    static_cast<long long>(ms), answers.Asked()[0].text.c_str());
        EXPECT_TRUE(bWaitShown);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, g.told);
        ASSERT_TRUE(RunEventsUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 10000));
        EXPECT_TRUE(closedFirst.Held()) << "the server saw the close only after the box";
        EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");
        EXPECT_EQ(m_pDoc->Transfer().GetConnection(), nullptr);
        EXPECT_FALSE(m_pDoc->Transfer().IsBusy());
        EXPECT_EQ(Status(), "File Transfer Ready.");
        EXPECT_EQ(SiteShown(m_pView), "Not connected");
    }
}

// A server that ends the session of itself: an idle session's "421
// Timeout." is told as the end it is, in the server's words, and not as a
// failure of the last command, once the connection is closed; a transfer the server cuts off leaves no part
// of the bar, and the window is ready for a new connection.
TEST_F(FtpWindowScript, TheServersEndOfTheSessionIsToldAsSuchAndLeavesNothingShown)
{
    {
        std::string seen;
        std::atomic<bool> bIdle{false}, bServerSawClose{false};
        CScriptedServer server([&](CScriptedPeer& p) {
            LogIn(p);
            Transfer(p, "LIST -a", "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 a.txt\r\n", seen);
            // The session idles until the server ends it; the client closes.
            for (int i = 0; i < 3000 && !bIdle; ++i)
                ::usleep(10000);
            p.Send("421 Timeout.\r\n");
            p.WaitForClose();
            bServerSawClose = true;
        });
        CModalResponder answers;
        Connect();
        ASSERT_FALSE(HasFatalFailure());
        // The box is up a while, as a user reads it.
        answers.SetAnswerDelay(1000);
        ShootNextBox(answers, "ftp-session-ended.png");
        CWhileBoxIsUp closedFirst([&] { return bServerSawClose.load(); });
        bIdle = true;
        ASSERT_TRUE(RunEventsUntil([&] { return !answers.Asked().empty(); }, 30000)) << Status();
        ASSERT_TRUE(RunEventsUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 10000));
        EXPECT_TRUE(closedFirst.Held()) << "the server saw the close only after the box";
        RunEventsFor(100);
        ASSERT_EQ(answers.Asked().size(), 1u) << answers.Asked()[0].text;
        EXPECT_EQ(answers.Asked()[0].text,
                  "Connection to 127.0.0.1 ended. The server closed it, saying \"421 Timeout.\"");
        EXPECT_EQ(Status(), "File Transfer Ready.");
        EXPECT_EQ(SiteShown(m_pView), "Not connected");
    }
    {
        std::atomic<bool> bPartShown{false};
        std::string seen;
        CScriptedServer server([&](CScriptedPeer& p) {
            LogIn(p);
            Transfer(p, "LIST -a", "-rw-r--r--   1 ftp ftp   400000 Jan 01  2020 big.bin\r\n", seen);
            TakeTransferCommand(p, seen);
            p.Send("150 Opening BINARY mode data connection for big.bin (400000 bytes)\r\n");
            if (!p.OpenData())
                return;
            p.SendData(std::string(100000, 'b'));
            // Until the window shows part of the bar; then the server goes.
            for (int i = 0; i < 3000 && !bPartShown; ++i)
                ::usleep(10000);
            p.CloseData();
        });
        CModalResponder answers;
        ConnectAndDownload(2, {"big.bin"});
        ASSERT_FALSE(HasFatalFailure());
        CProgressStatusBar& bar = m_pFrame->m_wndStatusBar;
        ASSERT_TRUE(RunEventsUntil([&] { return bar.GetRange() > 0 && bar.GetPosition() > 0; })) << Status();
        bPartShown = true;
        ASSERT_TRUE(RunEventsUntil([&] { return !answers.Asked().empty(); }, 30000)) << Status();
        EXPECT_EQ(answers.Asked()[0].text, "Connection to 127.0.0.1 ended.");
        EXPECT_EQ(bar.GetRange(), 0);
        EXPECT_EQ(bar.GetPosition(), 0);
        EXPECT_EQ(Status(), "File Transfer Ready.");
        EXPECT_EQ(SiteShown(m_pView), "Not connected");
        SaveShot("ftp-transfer-ended.png");
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(LocalPath("big.bin"))));
    }
}
