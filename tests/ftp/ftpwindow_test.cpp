// The FTP window against a real vsftpd: copying whole trees both ways, a
// recursive delete that meets a link, Stop in the middle of a file and the
// busy rule.
#include "ftpwindow_support.h"
#include "support/vsftpd.h"
#include <unistd.h>
#include <random>

namespace {

QByteArray RandomBytes(int n, unsigned seed)
{
    QByteArray bytes(n, '\0');
    std::mt19937 random(seed);
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

bool HasTemporaryFiles(const QString& root)
{
    QDirIterator it(root, {"*.$$$"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext();
}

class FtpWindowVsftpd : public CFtpWindowTest {
protected:
    void SetUp() override
    {
        const QString missing = m_server.Start();
        ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
        CFtpWindowTest::SetUp();
    }
    QString Server(const QString& name) const { return m_server.Root("incoming/" + name); }
    // Connects and opens "incoming", the writable directory.
    void ConnectToIncoming()
    {
        Connect();
        ASSERT_FALSE(HasFatalFailure());
        OpenRemote("incoming");
        // vsftpd runs as this user here, without a changed root: the path is
        // the whole one.
        m_incoming = (const char*)m_pView->m_strRemoteDirectory;
        ASSERT_TRUE(m_incoming.size() > 9 && m_incoming.compare(m_incoming.size() - 9, 9, "/incoming") == 0)
            << m_incoming;
        ASSERT_EQ(std::string(m_pView->m_strRemoteBase), m_incoming);
    }

    CVsftpd m_server;
    std::string m_incoming;
};

TEST_F(FtpWindowVsftpd, CopiesATreeDownAndAnotherUp)
{
    WriteFile(Server("Tree/a.txt"), "alpha\n");
    WriteFile(Server("Tree/One/b.bin"), RandomBytes(70000, 1));
    WriteFile(Server("Tree/One/Two/c.bin"), RandomBytes(300000, 2));
    WriteFile(Server("Tree/One/Two/empty"), "");
    QDir().mkpath(Server("Tree/Hollow"));
    WriteFile(Server("top.bin"), RandomBytes(5000, 3));
    // A link inside the tree is a leaf: never entered, whatever it points at.
    ASSERT_EQ(::symlink("/etc", Server("Tree/etc").toUtf8().constData()), 0);
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());

    Select(m_pView->GetRemoteList(), {"Tree", "top.bin"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle(60000)) << Status();
    EXPECT_EQ(m_pView->m_jobs.GetSize(), 0);
    // Names keep their letter case; the tree arrives whole and equal.
    std::vector<std::string> expected = Tree(m_server.Root("incoming/Tree"));
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& s) { return s.rfind("etc", 0) == 0; }),
                   expected.end());
    EXPECT_EQ(Tree(QString::fromStdString(LocalPath("Tree"))), expected);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(LocalPath("Tree/Hollow"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(LocalPath("Tree/etc"))));
    EXPECT_EQ(Sha256(QString::fromStdString(LocalPath("top.bin"))), Sha256(Server("top.bin")));
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));
    // Both sides are back where the copy started.
    EXPECT_EQ(m_pView->GetLocalDirectory().str(), LocalPath());
    EXPECT_EQ(std::string(m_pView->m_strRemoteDirectory), m_incoming);

    // Up again: a tree of our own.
    WriteFile(QString::fromStdString(LocalPath("Up/x.txt")), "x\n");
    WriteFile(QString::fromStdString(LocalPath("Up/D1/y.bin")), RandomBytes(90000, 4));
    WriteFile(QString::fromStdString(LocalPath("Up/D1/D2/z.bin")), RandomBytes(1000, 5));
    m_pView->ReadLocalDirectory();
    Select(m_pView->GetLocalList(), {"Up"});
    Command(IDC_FTP_UPLOAD_BUTTON);
    ASSERT_TRUE(Idle(60000)) << Status();
    EXPECT_EQ(Tree(Server("Up")), Tree(QString::fromStdString(LocalPath("Up"))));
    EXPECT_EQ(m_pView->GetLocalDirectory().str(), LocalPath());
    EXPECT_TRUE(RunEventsUntil([&] { return std::string(m_pView->m_strRemoteDirectory) == m_incoming; }));
    EXPECT_TRUE(Idle());
    const std::vector<std::string> remote = Names(m_pView->GetRemoteList());
    EXPECT_NE(std::find(remote.begin(), remote.end(), "Up"), remote.end());
}

TEST_F(FtpWindowVsftpd, RecursiveDeleteRemovesALinkAndLeavesItsTarget)
{
    WriteFile(Server("Target/keep.txt"), "keep\n");
    WriteFile(Server("Doomed/f1"), "1");
    WriteFile(Server("Doomed/Sub/f2"), "2");
    QDir().mkpath(Server("Doomed/Sub/Empty"));
    ASSERT_EQ(::symlink("../Target", Server("Doomed/lnk").toUtf8().constData()), 0);
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());

    Select(m_pView->GetRemoteList(), {"Doomed"});
    m_pView->m_nActivePane = FTP_PANE_REMOTE;
    answers.Answer(IDYES);
    Command(ID_FTP_DELETE);
    ASSERT_TRUE(Idle(60000)) << Status();
    ASSERT_GE(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Delete selected items?");
    EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");
    EXPECT_FALSE(QFileInfo::exists(Server("Doomed")));
    EXPECT_TRUE(QFile::exists(Server("Target/keep.txt")));
    EXPECT_TRUE(RunEventsUntil([&] { return std::string(m_pView->m_strRemoteDirectory) == m_incoming; }));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Names(m_pView->GetRemoteList()), (std::vector<std::string>{"", "Target"}));
}

TEST_F(FtpWindowVsftpd, StopInMidFileEndsTheCopyAndKeepsNoPartialFile)
{
    WriteFile(Server("big.bin"), QByteArray(48 << 20, 'x'));
    WriteFile(Server("small.txt"), "small\n");
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());

    Select(m_pView->GetRemoteList(), {"big.bin", "small.txt"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(RunEventsUntil([&] {
        return m_pView->m_bTransferOpen && QFileInfo(m_pView->m_strTransferPath.c_str()).size() > 0;
    })) << Status();

    // A second server command while one runs is refused with the busy box.
    m_pView->m_nActivePane = FTP_PANE_REMOTE;
    Command(ID_FTP_REFRESH);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Already processing command. Please wait.");
    EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");

    Command(IDC_FTP_STOP_BUTTON);
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_EQ(m_pView->m_jobs.GetSize(), 0);
    RunEventsFor(300);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(LocalPath("big.bin"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(LocalPath("small.txt"))));
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));

    // The window is free again and the connection still works.
    Command(ID_FTP_REFRESH);
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(Names(m_pView->GetRemoteList()), (std::vector<std::string>{"", "big.bin", "small.txt"}));
}

TEST_F(FtpWindowVsftpd, NoToOverwriteSkipsThatFileOnly)
{
    WriteFile(Server("a.txt"), "new a\n");
    WriteFile(Server("b.txt"), "new b\n");
    WriteFile(QString::fromStdString(LocalPath("a.txt")), "old a\n");
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    answers.Answer(IDNO);
    Select(m_pView->GetRemoteList(), {"a.txt", "b.txt"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle()) << Status();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, LocalPath("a.txt") + " already exists. Overwrite?");
    QFile a(QString::fromStdString(LocalPath("a.txt"))), b(QString::fromStdString(LocalPath("b.txt")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "old a\n");
    EXPECT_EQ(b.readAll(), "new b\n");
}

}  // namespace
