// The FTP connection end to end against a real vsftpd (active mode only),
// started from a configuration written into a temporary directory.
#include "ftp/ftpentry.h"
#include "support/loopback.h"
#include "ftp/ftpsock.h"
#include "support/testports.h"
#include "support/ftplisting.h"
#include "support/ftprecorder.h"
#include "support/openfilteruser.h"
#include "support/pump.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <random>
#include <string>

namespace {

// Each test gets its own throwaway server, and one client socket is driven through login,
// transfers, directory commands and an abort. The client reports its steps to a recorder as lines
// of text; a test issues a command, runs the event loop until the expected report appears, and
// compares the trace gathered since the previous wait. LogIn has to come first. The file
// operations are also checked on disk under the server's root, so the right reports alone do not
// pass.
std::string Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

class FtpVsftpd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* const binary = "/usr/sbin/vsftpd";
        ASSERT_TRUE(QFile::exists(binary)) << "vsftpd is missing: install the Debian package vsftpd (scripts/setup)";
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("root/incoming");
        QDir(m_dir.path()).mkpath("empty");
        QDir(m_dir.path()).mkpath("local");
        // Qt gives owner, user, group and others one hex digit each, so 0x7777 is read, write and
        // execute for all four.
        QFile::setPermissions(Root("incoming"), QFileDevice::Permissions(0x7777));
        m_port = UnusedLoopbackPort();
        const QString conf = m_dir.path() + "/vsftpd.conf";
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // background=NO keeps the server a direct child of the QProcess, so TearDown can kill it.
        // The umask 022 leaves an upload at 0644 (0666 less 022); vsftpd by default hands
        // anonymous users only world-readable files, so without it up.bin could be stored but not
        // fetched again.
        f.write(QString("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                        "anonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\nanon_upload_enable=YES\n"
                        "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\nanon_root=%2/root\n"
                        "pasv_enable=NO\nport_enable=YES\nconnect_from_port_20=NO\n"
                        "secure_chroot_dir=%2/empty\nrun_as_launching_user=YES\nseccomp_sandbox=NO\n"
                        "xferlog_enable=NO\nanon_umask=022\n")
                    .arg(m_port)
                    .arg(m_dir.path())
                    .toUtf8());
        f.close();
        m_server.start(binary, {conf});
        ASSERT_TRUE(m_server.waitForStarted(5000));
        // A started process is not yet a listening one; without this wait the first Connect could
        // be refused.
        ASSERT_TRUE(RunEventsUntil([&] { return LoopbackAccepts(m_port); }, 5000)) << "vsftpd did not listen";
        // LogIn does not pass m_port on; this map from port 21 leads the client to the server.
        SetTestPortMap(21, m_port);
        m_savedDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path() + "/local");
    }
    void TearDown() override
    {
        if (m_sink.socket)
            m_sink.socket->Close();
        QDir::setCurrent(m_savedDir);
        ClearTestPortMaps();
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    QString Root(const char* pszName) const { return m_dir.path() + "/root/" + pszName; }
    // Runs until the report arrives; the trace from the call on.
    std::string Until(const std::string& note, int boundMs = 15000)
    {
        // EXPECT, because ASSERT cannot be used in a function that returns a value; after a
        // timeout the partial trace is still returned.
        EXPECT_TRUE(RunEventsUntil([&] { return m_sink.Saw(note); }, boundMs)) << m_sink.Trace();
        const std::string trace = m_sink.Trace();
        m_sink.trace.clear();
        return trace;
    }
    // Returns once the whole login has been reported; its last step, command 7, is the one
    // PrintWorkingDirectory reports too. The socket is also kept in m_sink.socket, where TearDown
    // and the abort hook find it.
    TFtpClientSocket* LogIn()
    {
        m_sink.socket = new TFtpClientSocket(nullptr, &m_sink);
        EXPECT_EQ(m_sink.socket->Connect("127.0.0.1", "anonymous", "anonymous@", "", "", 0), 0);
        EXPECT_EQ(Until("Reply 7"),
                  "Status 0\nText Looking for 127.0.0.1\nText Connected to 127.0.0.1, waiting for the server's "
                  "greeting...\nEnd 0 2\nStatus 1\nEnd 1 3\nStatus 2\nEnd 2 2\nStatus 4\n"
                  "End 4 2\nStatus 5\nEnd 5 2\nStatus 7\nReply 7\n");
        return m_sink.socket;
    }

    QTemporaryDir m_dir;
    QProcess m_server;
    unsigned short m_port = 0;
    QString m_savedDir;
    COpenFilterUser m_user;
    CFtpRecorder m_sink;
};

TEST_F(FtpVsftpd, OperationsReportInOrderAndFilesArriveWhole)
{
    TFtpClientSocket* s = LogIn();
    EXPECT_EQ(s->m_nServerType, FTPSERVER_UNIX);
    EXPECT_TRUE(s->m_bMkdSupported && s->m_bRmdSupported && s->m_bRnfrSupported && s->m_bDeleSupported);
    EXPECT_EQ(m_sink.lastReply.rfind("257 \"", 0), 0u) << m_sink.lastReply;

    s->ChangeDirectory("incoming");
    EXPECT_EQ(Until("End 6 0"), "Status 6\nEnd 6 0\n");

    // 1 MiB of random bytes up and down again.
    QByteArray data(1 << 20, '\0');
    // The fixed seed gives the same bytes on each run. They include line ends and zeros, so a
    // text-mode conversion would change the hash.
    std::mt19937 random(47);
    for (char& c : data)
        c = char(random());
    {
        QFile up(m_dir.path() + "/local/up.bin");
        ASSERT_TRUE(up.open(QIODevice::WriteOnly));
        up.write(data);
    }
    s->PutFile("up.bin");
    EXPECT_EQ(Until("End 18 0"), "End 13 2\nStatus 14\nStatus 18\nStatus 18\nSendProgress\nEnd 18 0\n");
    EXPECT_EQ(m_sink.sent, long(data.size()));
    QFile stored(Root("incoming/up.bin"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(Sha256(stored.readAll()), Sha256(data));

    s->GetFile("up.bin", "down.bin");
    EXPECT_EQ(Until("End 15 0"), "End 13 2\nStatus 14\nStatus 15\nReceiveData\nEnd 15 0\n");
    EXPECT_EQ(Sha256(QByteArray::fromStdString(m_sink.received)), Sha256(data));
    EXPECT_EQ(s->m_nTransferSize, long(data.size()));

    ASSERT_EQ(::symlink("up.bin", Root("incoming/link").toUtf8().constData()), 0);
    s->ListDirectory();
    EXPECT_EQ(Until("End 9 0"), "Status 13\nEnd 13 2\nStatus 14\nStatus 9\nListData\nEnd 9 0\n");
    CObArray dirs, files;
    ReadWholeListing(m_sink.listing, s->m_nServerType, dirs, files);
    ASSERT_EQ(files.GetSize(), 1) << m_sink.listing;
    ASSERT_EQ(dirs.GetSize(), 1) << m_sink.listing;
    auto* file = static_cast<CFtpDirEntry*>(files[0]);
    // The link is filed among the directories although it points to a file, hence one entry in
    // each array.
    auto* link = static_cast<CFtpUnixEntry*>(dirs[0]);
    EXPECT_EQ(file->m_strName, "up.bin");
    EXPECT_EQ(file->m_nSize, static_cast<unsigned long>(data.size()));
    EXPECT_EQ(link->m_strName, "link");
    EXPECT_TRUE(link->m_bIsLink);
    // CObArray holds bare pointers and does not delete them, so the entries are freed here.
    for (CObArray* a : {&dirs, &files})
        for (int i = 0; i < a->GetSize(); ++i)
            delete a->GetAt(i);

    s->MakeDirectory("newdir");
    EXPECT_EQ(Until("End 16 0"), "End 16 0\n");
    EXPECT_TRUE(QFileInfo(Root("incoming/newdir")).isDir());
    s->Rename("up.bin", "renamed.bin");
    EXPECT_EQ(Until("End 21 0"), "End 21 0\n");
    EXPECT_TRUE(QFile::exists(Root("incoming/renamed.bin")));
    s->DeleteFile("renamed.bin");
    EXPECT_EQ(Until("End 19 0"), "Status 19\nEnd 19 0\n");
    EXPECT_FALSE(QFile::exists(Root("incoming/renamed.bin")));
    s->RemoveDirectory("newdir");
    EXPECT_EQ(Until("End 22 0"), "End 22 0\n");
    EXPECT_FALSE(QFileInfo::exists(Root("incoming/newdir")));
    s->RemoveDirectory("newdir");
    // The folder is already gone, so the server refuses with 550; the ChangeToParent below shows
    // that the session survives a refusal.
    const std::string failed = Until("End 22 -1");
    EXPECT_EQ(failed.rfind("Error 22 550", 0), 0u) << failed;

    s->ChangeToParent();
    EXPECT_EQ(Until("End 17 0"), "Status 17\nEnd 17 0\n");
    s->Close();
    // No events are run after Close, so its report has to come from within the call.
    EXPECT_EQ(m_sink.Trace(), "Closed\n");
}

TEST_F(FtpVsftpd, AbortDuringADownload)
{
    {
        QFile big(Root("incoming/big.bin"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(16 << 20, 'x'));
    }
    TFtpClientSocket* s = LogIn();
    s->ChangeDirectory("incoming");
    Until("End 6 0");
    // Abort is called from the report of arriving data, while the download is the current command.
    // The hook must be set before GetFile, or early data could pass unseen.
    m_sink.onNote = [&](const std::string& note) {
        if (note == "ReceiveData" && m_sink.socket && m_sink.socket->m_nCurrentCommand == FTP_RETR)
            m_sink.socket->Abort();
    };
    s->GetFile("big.bin", "big.bin");
    const std::string trace = Until("Aborted");
    m_sink.onNote = nullptr;
    EXPECT_EQ(trace.rfind("End 13 2\nStatus 14\nStatus 15\nReceiveData\n", 0), 0u) << trace;
    EXPECT_LT(m_sink.received.size(), size_t(16 << 20));
    // vsftpd answers twice: the transfer's failure (426), then the ABOR
    // itself; the connection is usable after both.
    int nAborted = 0;
    // Until has emptied the trace, so what it caught is counted from the returned copy. If both
    // reports were in it, the count is 2 and the wait below ends at once; if one was, the hook
    // adds the second. No events run in between, so none is lost.
    for (size_t at = trace.find("Aborted"); at != std::string::npos; at = trace.find("Aborted", at + 1))
        ++nAborted;
    m_sink.onNote = [&](const std::string& note) { nAborted += note == "Aborted"; };
    EXPECT_TRUE(RunEventsUntil([&] { return nAborted >= 2; }, 10000)) << m_sink.Trace();
    // The hook refers to the local nAborted, and TearDown's Close can still send a report after
    // the test body has ended.
    m_sink.onNote = nullptr;
    m_sink.trace.clear();
    s->PrintWorkingDirectory();
    EXPECT_EQ(Until("Reply 7"), "Status 7\nReply 7\n");
    EXPECT_NE(m_sink.lastReply.find("/incoming"), std::string::npos);
}

}  // namespace
