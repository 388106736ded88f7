// The FTP transfer engine by itself, without a window, against a real vsftpd:
// a get, a put, whole trees each way, a failed get and a stop in mid-file,
// with real files on both sides and what the engine tells its view recorded.
#include "ftp/ftpentry.h"
#include "ftp/ftptransfer.h"

#include "core/contentfilter.h"
#include "platform/ui/responder.h"
#include "support/filetree.h"
#include "support/openfilteruser.h"
#include "support/pump.h"
#include "support/vsftpd.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// What the engine tells the window, as a window would take it. A received
// file must be whole under its name when it is told.
class CRecordingView : public IFtpTransferView {
public:
    void ShowStatus(const char* pszText) override { statuses.emplace_back(pszText); }
    void RemoteListReady() override { ++listings; }
    void LocalDirectoryChanged(BOOL) override { ++localChanges; }
    CString FileReceived(const CString& strPath) override
    {
        const QString path = QString::fromUtf8(strPath.str().c_str());
        received.push_back(path);
        receivedWhole.push_back(QFileInfo(path).isFile() && !HasTemporaryFiles(QFileInfo(path).path()));
        return "received";
    }
    void ConnectionReset() override { ++resets; }

    bool Saw(const std::string& text) const
    {
        return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
    }

    std::vector<std::string> statuses;
    std::vector<QString> received;
    std::vector<bool> receivedWhole;
    int listings = 0;
    int localChanges = 0;
    int resets = 0;
};

class FtpTransferVsftpd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = m_server.Start();
        ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
        ASSERT_TRUE(m_local.isValid());
        ContentFilter().DeleteLists();
        m_user.Register();
        m_engine.SetLocalDirectory(m_local.path().toUtf8().constData());
    }
    void TearDown() override { m_engine.Reset(); }

    QString Server(const QString& name) const { return m_server.Root("incoming/" + name); }
    QString Local(const QString& name) const { return m_local.path() + "/" + name; }

    bool Idle(int boundMs = 30000)
    {
        return RunEventsUntil([&] { return !m_engine.IsBusy(); }, boundMs);
    }

    // Logs in and enters "incoming", the writable directory, which is then
    // the base the copies return to.
    void ConnectToIncoming()
    {
        m_engine.OpenConnection("127.0.0.1", 21);
        ASSERT_TRUE(m_engine.LogIn("anonymous", "anonymous@", "", ""));
        ASSERT_TRUE(RunEventsUntil([&] { return m_engine.IsConnected() && !m_engine.IsBusy(); }, 15000));
        ASSERT_TRUE(m_engine.EnterRemoteDirectory("incoming"));
        ASSERT_TRUE(Idle());
        m_incoming = m_engine.GetRemoteDirectory().str();
        ASSERT_TRUE(m_incoming.size() > 9 && m_incoming.compare(m_incoming.size() - 9, 9, "/incoming") == 0)
            << m_incoming;
        ASSERT_EQ(m_engine.GetRemoteBase().str(), m_incoming);
    }

    std::vector<std::string> RemoteNames()
    {
        std::vector<std::string> names;
        for (CObArray* entries : {&m_engine.GetRemoteDirectories(), &m_engine.GetRemoteFiles()})
            for (int i = 0; i < entries->GetSize(); ++i)
                names.push_back(static_cast<CFtpDirEntry*>(entries->GetAt(i))->m_strName.str());
        std::sort(names.begin(), names.end());
        return names;
    }

    static CTransferJob* Job(const std::vector<const char*>& directories, const std::vector<const char*>& files)
    {
        auto* pJob = new CTransferJob;
        for (const char* psz : directories)
            pJob->m_directories.AddTail(psz);
        for (const char* psz : files)
            pJob->m_files.AddTail(psz);
        return pJob;
    }

    CVsftpd m_server;
    QTemporaryDir m_local;
    COpenFilterUser m_user{COpenFilterUser::Later};
    CRecordingView m_view;
    CFtpTransfer m_engine{&m_view};
    std::string m_incoming;
};

TEST_F(FtpTransferVsftpd, GetsAndPutsOneFileWhole)
{
    const QByteArray bytes = RandomBytes((5 << 20) + 321, 1);
    WriteFile(Server("get.bin"), bytes);
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RemoteNames(), (std::vector<std::string>{"get.bin"}));
    EXPECT_GE(m_view.listings, 1);

    m_engine.GetOneFile("get.bin", "get.bin");
    EXPECT_TRUE(m_engine.IsBusy());
    ASSERT_TRUE(Idle()) << m_view.statuses.back();
    EXPECT_EQ(Sha256(Local("get.bin")), Sha256(Server("get.bin")));
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));
    // The file was in its place, alone, when the view heard of it; the
    // engine shows what the view made of it.
    ASSERT_EQ(m_view.received.size(), 1u);
    EXPECT_EQ(m_view.received[0], Local("get.bin"));
    EXPECT_TRUE(m_view.receivedWhole[0]);
    EXPECT_EQ(m_view.statuses.back(), "received");
    EXPECT_TRUE(m_view.Saw("Receiving get.bin"));
    EXPECT_EQ(m_engine.GetTransferFile(), nullptr);

    // Put sends the local file under its name.
    WriteFile(Local("put.bin"), RandomBytes(300000, 2));
    m_engine.PutOneFile("put.bin");
    ASSERT_TRUE(Idle()) << m_view.statuses.back();
    EXPECT_EQ(Sha256(Server("put.bin")), Sha256(Local("put.bin")));
    EXPECT_TRUE(m_view.Saw("Sending put.bin"));
    const int nListings = m_view.listings;
    ASSERT_TRUE(m_engine.Refresh());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_view.listings, nListings + 1);
    EXPECT_EQ(RemoteNames(), (std::vector<std::string>{"get.bin", "put.bin"}));
    EXPECT_TRUE(answers.Asked().empty()) << answers.Asked()[0].text;
}

TEST_F(FtpTransferVsftpd, AGetTheServerRefusesLeavesNothingBehind)
{
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    m_engine.GetOneFile("absent.bin", "absent.bin");
    ASSERT_TRUE(Idle());
    // The refusal is quiet: the step ends as any other.
    EXPECT_TRUE(answers.Asked().empty()) << answers.Asked()[0].text;
    EXPECT_EQ(m_view.statuses.back(), "File Transfer Ready.");
    EXPECT_FALSE(QFileInfo::exists(Local("absent.bin")));
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));
    EXPECT_TRUE(m_view.received.empty());
    // The connection is still good.
    ASSERT_TRUE(m_engine.Refresh());
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(m_engine.IsConnected());
}

TEST_F(FtpTransferVsftpd, CopiesATreeDownAndAnotherUp)
{
    WriteFile(Server("Tree/a.txt"), "alpha\n");
    WriteFile(Server("Tree/One/b.bin"), RandomBytes(70000, 3));
    WriteFile(Server("Tree/One/Two/c.bin"), RandomBytes(300000, 4));
    WriteFile(Server("Tree/One/Two/empty"), "");
    QDir().mkpath(Server("Tree/Hollow"));
    WriteFile(Server("top.bin"), RandomBytes(5000, 5));
    // A link inside the tree is a leaf: never entered, whatever it points at.
    ASSERT_EQ(::symlink("/etc", Server("Tree/etc").toUtf8().constData()), 0);
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());

    m_engine.StartDownload(Job({"Tree"}, {"top.bin"}), TRUE);
    EXPECT_EQ(m_engine.GetState(), FtpTransferState::downloading);
    ASSERT_TRUE(Idle(60000)) << m_view.statuses.back();
    EXPECT_EQ(m_engine.GetJobCount(), 0);
    std::vector<std::string> expected = Tree(Server("Tree"));
    expected.erase(
        std::remove_if(expected.begin(), expected.end(), [](const std::string& s) { return s.rfind("etc", 0) == 0; }),
        expected.end());
    EXPECT_EQ(Tree(Local("Tree")), expected);
    EXPECT_TRUE(QFileInfo(Local("Tree/Hollow")).isDir());
    EXPECT_FALSE(QFileInfo::exists(Local("Tree/etc")));
    EXPECT_EQ(Sha256(Local("top.bin")), Sha256(Server("top.bin")));
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));
    EXPECT_EQ(m_view.received.size(), 5u);
    EXPECT_EQ(std::count(m_view.receivedWhole.begin(), m_view.receivedWhole.end(), true), 5);
    // Both sides are back where the copy started, and the view was told of
    // each local directory on the way.
    EXPECT_EQ(m_engine.GetLocalDirectory().str(), m_local.path().toStdString());
    EXPECT_EQ(m_engine.GetRemoteDirectory().str(), m_incoming);
    EXPECT_GE(m_view.localChanges, 6);

    // Up again: a tree of our own, with a file that takes several turns and
    // ends in mid-block, and a directory with nothing in it.
    WriteFile(Local("Up/x.txt"), "x\n");
    WriteFile(Local("Up/D1/y.bin"), RandomBytes(90000, 6));
    WriteFile(Local("Up/D1/large.bin"), RandomBytes((3 << 20) + 12345, 7));
    WriteFile(Local("Up/D1/D2/z.bin"), RandomBytes(1000, 8));
    QDir().mkpath(Local("Up/Empty"));
    m_engine.StartUpload(Job({"Up"}, {}));
    EXPECT_EQ(m_engine.GetState(), FtpTransferState::uploading);
    ASSERT_TRUE(Idle(60000)) << m_view.statuses.back();
    EXPECT_EQ(Tree(Server("Up")), Tree(Local("Up")));
    EXPECT_TRUE(QFileInfo(Server("Up/Empty")).isDir());
    EXPECT_EQ(m_engine.GetLocalDirectory().str(), m_local.path().toStdString());
    EXPECT_EQ(m_engine.GetRemoteDirectory().str(), m_incoming);
    EXPECT_TRUE(answers.Asked().empty()) << answers.Asked()[0].text;
}

TEST_F(FtpTransferVsftpd, StopInMidFileEndsTheCopyAndKeepsNoPartialFile)
{
    WriteFile(Server("big.bin"), QByteArray(48 << 20, 'x'));
    WriteFile(Server("small.txt"), "small\n");
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());

    m_engine.StartDownload(Job({}, {"big.bin", "small.txt"}), FALSE);
    ASSERT_TRUE(
        RunEventsUntil([&] { return m_engine.GetTransferFile() && m_engine.GetTransferFile()->GetLength() > 0; }));
    m_engine.Stop();
    EXPECT_TRUE(m_view.Saw("Canceling transfer, please wait..."));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_engine.GetState(), FtpTransferState::idle);
    EXPECT_EQ(m_engine.GetJobCount(), 0);
    RunEventsFor(300);
    EXPECT_FALSE(QFile::exists(Local("big.bin")));
    EXPECT_FALSE(QFile::exists(Local("small.txt")));
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));
    EXPECT_TRUE(m_view.received.empty());
    EXPECT_TRUE(answers.Asked().empty()) << answers.Asked()[0].text;

    // The engine is free again and the connection still works.
    ASSERT_TRUE(m_engine.Refresh());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(RemoteNames(), (std::vector<std::string>{"big.bin", "small.txt"}));
    m_engine.GetOneFile("small.txt", "small.txt");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Sha256(Local("small.txt")), Sha256(Server("small.txt")));
}

}  // namespace
