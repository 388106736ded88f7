// Global atoms without a length limit, and the instance channel between two
// channels of one key (the two-process case is in the end-to-end tests).
#include <gtest/gtest.h>

#include "platform/base/atom.h"
#include "platform/ui/instance.h"
#include "support/pump.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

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
