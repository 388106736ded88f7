// The FTP window against a scripted server: names a listing may not turn
// into local names, a link kept as a link, and a write failure injected in
// the platform's file layer.
#include "ftpwindow_support.h"
#include "platform/base/testfaults.h"
#include "support/ftpscript.h"

namespace {

// Answers TYPE and PORT, then the transfer command with 150, the data, and 226.
void Transfer(CScriptedPeer& p, const std::string& expected, const std::string& data, std::string& seen)
{
    p.Answer("200 type set\r\n");
    p.Answer("200 port ok\r\n");
    const std::string command = p.Read();
    seen += command + "\n";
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

const char kListing[] =
    "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 ../x\r\n"
    "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 a/b\r\n"
    "lrwxrwxrwx   1 ftp ftp        4 Jan 01  2020 etc -> /etc\r\n"
    "-rw-r--r--   1 ftp ftp        5 Jan 01  2020 ok.txt\r\n";

class FtpWindowScript : public CFtpWindowTest {};

TEST_F(FtpWindowScript, UnsafeNamesAreRefusedAndALinkStaysALink)
{
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST", kListing, seen);
        // The link is fetched as itself (the server refuses a directory);
        // "../x" and "a/b" are never asked for.
        p.Answer("200 type set\r\n");
        p.Answer("200 port ok\r\n");
        seen += p.Read() + "\n";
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
    m_pView->ResetConnection();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
    EXPECT_EQ(seen, "LIST\nRETR etc\nRETR ok.txt\n");
    EXPECT_EQ(server.received.find("CWD"), std::string::npos) << server.received;
    QDir local(m_local.path() + "/in");
    EXPECT_EQ(local.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"ok.txt"});
    EXPECT_FALSE(QFileInfo::exists(m_local.path() + "/x"));
}

TEST_F(FtpWindowScript, AFailedWriteIsReportedAndLeavesNoPartialFile)
{
    std::string seen;
    CScriptedServer server([&](CScriptedPeer& p) {
        LogIn(p);
        Transfer(p, "LIST", "-rw-r--r--   1 ftp ftp   200000 Jan 01  2020 big.bin\r\n", seen);
        Transfer(p, "RETR big.bin", std::string(200000, 'b'), seen);
        // The client gives up with ABOR once it cannot write.
        for (std::string line = p.Read(); !line.empty(); line = p.Read())
            if (line == "ABOR")
                p.Send("225 ABOR command successful\r\n");
    });
    SetFileWriteFault(".$$$");
    CModalResponder answers;
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunEventsUntil([&] { return m_pView->GetRemoteList()->GetRowCount() == 2; })) << Status();
    Select(m_pView->GetRemoteList(), {"big.bin"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    EXPECT_TRUE(RunEventsUntil([&] { return !answers.Asked().empty(); })) << Status();
    EXPECT_TRUE(Idle()) << Status();
    SetFileWriteFault(nullptr);
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked()[0].text, "Error writing file.");
    EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");
    QDir local(m_local.path());
    EXPECT_TRUE(local.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << local.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(",").toStdString();
    m_pView->ResetConnection();
    EXPECT_TRUE(RunEventsUntil([&] { return server.done.load(); }));
}

}  // namespace
