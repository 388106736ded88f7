// Global atoms without a length limit, and the instance channel between two
// channels of one key (the two-process case is in the end-to-end tests).
#include <gtest/gtest.h>

#include "platform/base/atom.h"
#include "platform/ui/instance.h"
#include "support/pump.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

TEST(Atoms, LongTextsCaseAndReferences)
{
    CString longText(std::string(5000, 'a'));
    ATOM a = GlobalAddAtom(longText);
    ASSERT_NE(a, 0);
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(GlobalGetAtomText(a), longText);
    char small[8];
    EXPECT_EQ(GlobalGetAtomName(a, small, sizeof small), 7u);
    EXPECT_STREQ(small, "aaaaaaa");
    ATOM b = GlobalAddAtom("Hello");
    EXPECT_EQ(GlobalAddAtom("HELLO"), b);  // same atom, second reference
    EXPECT_EQ(GlobalDeleteAtom(b), 0);
    EXPECT_EQ(GlobalGetAtomText(b), "Hello");
    EXPECT_EQ(GlobalDeleteAtom(b), 0);
    EXPECT_EQ(GlobalGetAtomText(b), "");
    EXPECT_EQ(GlobalFindAtom("hello"), 0);
    GlobalDeleteAtom(a);
}

TEST(InstanceChannel, HandsTextToTheListenerInAPrivateDirectory)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    CInstanceChannel first("/home/a/velnaro/");
    std::vector<CString> got;
    ASSERT_TRUE(first.Listen([&](const CString& t) { got.push_back(t); }));
    QFileInfo dir(QFileInfo(QString::fromLocal8Bit(first.GetPath().c_str())).absolutePath());
    EXPECT_EQ(dir.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);

    // Another installation does not reach this one.
    CInstanceChannel other("/home/b/velnaro/");
    EXPECT_FALSE(other.SendToRunning("x"));

    // The second instance blocks while sending, so it runs off the event loop here.
    CString text(std::string(70000, 'p'));
    BOOL sent = FALSE;
    std::thread second([&] {
        CInstanceChannel again("/home/a/velnaro/");
        sent = again.SendToRunning(text);
    });
    ASSERT_TRUE(RunEventsUntil([&] { return got.size() == 1; }));
    second.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(got[0], text);
    first.Close();
    CInstanceChannel later("/home/a/velnaro/");
    EXPECT_FALSE(later.SendToRunning(""));
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanceChannel, RefusesADirectoryOthersCanEnter)
{
    QTemporaryDir runtime;
    QDir(runtime.path()).mkdir("velnaro");
    QFile::setPermissions(runtime.path() + "/velnaro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    CInstanceChannel channel("/home/a/velnaro/");
    EXPECT_FALSE(channel.Listen([](const CString&) {}));
    EXPECT_FALSE(channel.SendToRunning("x"));
    qunsetenv("XDG_RUNTIME_DIR");
}

namespace {
// A raw connection to a channel's socket, as a stuck or hostile local peer.
int RawConnect(const CString& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The hand-off from another thread, since the sender blocks: TRUE when the
// sender succeeded and the listener heard the text.
bool HandOff(const char* key, const CString& text, const std::vector<CString>& got)
{
    BOOL sent = FALSE;
    std::thread second([&] { sent = CInstanceChannel(key).SendToRunning(text); });
    bool arrived = RunEventsUntil([&] { return std::find(got.begin(), got.end(), text) != got.end(); });
    second.join();
    return sent && arrived;
}
}

TEST(InstanceChannel, ReplacesAStaleSocketButNotALiveOne)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const char* key = "/home/c/velnaro/";
    CInstanceChannel first(key);
    CString path = first.GetPath();
    {
        // A crashed instance leaves its socket file behind, with nobody on it.
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
        ASSERT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(path.c_str())));
        EXPECT_FALSE(CInstanceChannel(key).SendToRunning("x"));
    }
    std::vector<CString> got;
    ASSERT_TRUE(first.Listen([&](const CString& t) { got.push_back(t); }));
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second listener on a live socket gives way and leaves it working.
    CInstanceChannel second(key);
    EXPECT_FALSE(second.Listen([&](const CString&) { ADD_FAILURE() << "heard by the second listener"; }));
    EXPECT_TRUE(HandOff(key, "one", got));
    second.Close();
    EXPECT_TRUE(HandOff(key, "two", got));

    first.Close();
    EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(path.c_str())));
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanceChannel, DropsPeersThatSendTooMuchOrNeverFinish)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const char* key = "/home/d/velnaro/";
    CInstanceChannel channel(key);
    std::vector<CString> got;
    ASSERT_TRUE(channel.Listen([&](const CString& t) { got.push_back(t); }));

    // A silent peer, connected first, and a peer that keeps sending.
    int silent = RawConnect(channel.GetPath());
    ASSERT_GE(silent, 0);
    ASSERT_EQ(::send(silent, "abc", 3, MSG_NOSIGNAL), 3);
    std::atomic<bool> floodDone{false};
    size_t flooded = 0;
    std::thread flood([&] {
        int fd = RawConnect(channel.GetPath());
        std::string chunk(65536, 'q');
        while (fd >= 0 && flooded < (size_t(64) << 20)) {
            ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            flooded += size_t(n);
        }
        if (fd >= 0)
            ::close(fd);
        floodDone = true;
    });
    ASSERT_TRUE(RunEventsUntil([&] { return floodDone.load(); }));
    flood.join();
    EXPECT_LT(flooded, size_t(64) << 20);  // the channel closed on it

    // The silent one is let go after a few seconds.
    auto closedByChannel = [&] {
        char c;
        return ::recv(silent, &c, 1, MSG_DONTWAIT) == 0;
    };
    ASSERT_TRUE(RunEventsUntil(closedByChannel));
    ::close(silent);
    EXPECT_TRUE(got.empty());

    EXPECT_TRUE(HandOff(key, "after", got));
    RunEventsFor(20);
    EXPECT_EQ(got.size(), 1u);
    qunsetenv("XDG_RUNTIME_DIR");
}
