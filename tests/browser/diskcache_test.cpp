#include "browser/diskcache.h"

#include "common/url.h"
#include "core/browserdata.h"
#include "platform/ui/responder.h"
#include "support/diskcachesettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace {

long g_now = 1000000000;  // "gjdgxs" in base 36
long FakeNow() { return g_now; }

class DiskCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.path().toStdString() + "/cache/";
        ::mkdir(m_path.c_str(), 0700);
        CloseDiskCache();
        SetCacheDirectoryOverride(m_path.c_str());
        const CString owner("U1");
        SetCacheOwnerOverride(&owner);
        g_now = 1000000000;
        SetCacheClock(&FakeNow);
    }
    void TearDown() override
    {
        CloseDiskCache();
        SetCacheDirectoryOverride(CString());
        SetCacheOwnerOverride(nullptr);
        SetCacheClock(nullptr);
    }

    CCacheEntry* Store(const std::string& address, const std::string& bytes, const char* type = "text/html",
                       long tModified = 0)
    {
        CCacheEntry* p = CreateCacheEntry(URL(address.c_str(), GetEmptyURL()), type, tModified);
        if (p) {
            CacheWrite(p, reinterpret_cast<const BYTE*>(bytes.data()), int(bytes.size()));
            CloseCacheFile(p);
        }
        ++g_now;
        return p;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(m_path + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_path + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    bool Exists(const std::string& name) const
    {
        struct stat st;
        return ::stat((m_path + name).c_str(), &st) == 0;
    }
    void Age(const std::string& name, long tWhen) const
    {
        const utimbuf times{tWhen, tWhen};
        ::utime((m_path + name).c_str(), &times);
    }
    std::vector<std::string> Addresses() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < GetCacheEntryCount(); ++i)
            out.push_back(GetCacheEntry(i)->m_strAddress.str());
        return out;
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> out;
        for (const QString& name : QDir(QString::fromStdString(m_path)).entryList(QDir::Files, QDir::Name))
            out.push_back(name.toStdString());
        return out;
    }

    QTemporaryDir m_dir;
    std::string m_path;
    CModalResponder m_responder;  // the damaged-file notices
};

// Names: the time in base 36, a counter within the second, three characters
// of the extension.
TEST_F(DiskCacheTest, FileNamesCountWithinASecond)
{
    EXPECT_STREQ(MakeCacheFileName("orx"), "gjdgxs00.orx");
    EXPECT_STREQ(MakeCacheFileName("orx"), "gjdgxs01.orx");
    EXPECT_STREQ(MakeCacheFileName("htmlx"), "gjdgxs02.htm");
    g_now = 1700000000;
    EXPECT_STREQ(MakeCacheFileName("orx"), "s44we800.orx");
}

// What is stored reads back the same after a restart, and the index holds
// exactly the five fields a line.
TEST_F(DiskCacheTest, IndexRoundTrip)
{
    Store("http://example.com/", "<P>home", "text/html", 784111777);
    Store("http://example.com/a.gif", std::string(300, 'g'), "image/gif");
    Store("http://example.com/plain.txt?x=1", "text", "text/plain", 5);
    SaveCacheIndex();
    EXPECT_EQ(Read("Contents."), "http://example.com/\tgjdgxs00.orx\ttext/html\t784111777\t1000000000\n"
                                 "http://example.com/a.gif\tgjdgxt00.orx\timage/gif\t0\t1000000001\n"
                                 "http://example.com/plain.txt?x=1\tgjdgxu00.orx\ttext/plain\t5\t1000000002\n");
    EXPECT_EQ(Read("Contents.usr"), "U1");

    CloseDiskCache();
    LoadCacheIndex();
    ASSERT_EQ(GetCacheEntryCount(), 3);
    const CCacheEntry* p = FindCacheEntry("http://example.com/a.gif", FALSE);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_strFileName.str(), "gjdgxt00.orx");
    EXPECT_EQ(p->m_strMimeType.str(), "image/gif");
    EXPECT_EQ(p->m_nSize, 300u);
    EXPECT_EQ(p->m_tStored, 1000000001);
    EXPECT_EQ(FindCacheEntry("http://example.com/", FALSE)->m_tLastModified, 784111777);
    EXPECT_EQ(GetCacheTotal(), 7u + 300u + 4u);
    SaveCacheIndex();
    EXPECT_EQ(Read("Contents."), "http://example.com/\tgjdgxs00.orx\ttext/html\t784111777\t1000000000\n"
                                 "http://example.com/a.gif\tgjdgxt00.orx\timage/gif\t0\t1000000001\n"
                                 "http://example.com/plain.txt?x=1\tgjdgxu00.orx\ttext/plain\t5\t1000000002\n");
}

// A damaged line is passed over and reading goes on: the entries after it
// keep their files. The damaged index is kept aside for the user.
TEST_F(DiskCacheTest, DamagedLinesAreSkippedAndReadingGoesOn)
{
    Write("a.orx", "first");
    Write("b.orx", "second");
    Write("c.orx", "third");
    Write("../victim.txt", "");  // empty: a load that took it would delete it
    Write("Contents.usr", "U1");
    Write("Contents.", "http://a/\ta.orx\ttext/html\t0\t999999999\n"
                       "http://four/\tb.orx\ttext/html\t0\n"                       // four fields
                       "http://bad-number/\tb.orx\ttext/html\tzero\t999999999\n"   // not a number
                       "http://escape/\t../victim.txt\ttext/html\t0\t999999999\n"  // outside the cache
                       "\n"
                       "http://b/\tb.orx\ttext/html\t0\t999999999\n"
                       "http://c/\tc.orx\timage/gif\t0\t999999999\r\n");
    LoadCacheIndex();
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"http://a/", "http://b/", "http://c/"}));
    EXPECT_TRUE(Exists("b.orx"));
    EXPECT_TRUE(Exists("c.orx"));
    EXPECT_TRUE(Exists("../victim.txt"));
    // The damaged index was kept beside itself.
    bool bKept = false;
    for (const std::string& name : Files())
        bKept = bKept || name.rfind("Contents..damaged-", 0) == 0;
    EXPECT_TRUE(bKept);
}

// At start: missing files drop their lines, empty and expired files go,
// orphans go (directories stay). At exit: expired and discarded entries go.
TEST_F(DiskCacheTest, ExpiryOrphansAndDiscardedEntries)
{
    const long tDay = 86400;
    Write("fresh.orx", "fresh");
    Write("empty.orx", "");
    Write("old.orx", "old");
    Write("ORPHAN.ORX", "orphan");
    Write("keep.txt", "not a cache file");
    ::mkdir((m_path + "dir.orx").c_str(), 0700);
    Write("Contents.usr", "U1");
    Write("Contents.", "http://fresh/\tfresh.orx\ttext/html\t0\t999999000\n"
                       "http://empty/\tempty.orx\ttext/html\t0\t999999000\n"
                       "http://old/\told.orx\ttext/html\t0\t999999000\n"
                       "http://gone/\tgone.orx\ttext/html\t0\t999999000\n");
    Age("old.orx", g_now - 366 * tDay);
    LoadCacheIndex();
    EXPECT_EQ(Addresses(), std::vector<std::string>{"http://fresh/"});
    EXPECT_EQ(Files(), (std::vector<std::string>{"Contents.", "Contents.usr", "fresh.orx", "keep.txt"}));
    EXPECT_TRUE(Exists("dir.orx"));

    // Stored 366 days ago: deleted at exit; a discarded entry (a form's
    // answer) too, though it was never served.
    GetCacheEntry(0)->m_tStored = LONG(g_now - 366 * tDay);
    CCacheEntry* pPosted = Store("http://example.com/cgi?name=joe", "answer");
    MarkCacheEntryDiscarded(pPosted, TRUE);
    EXPECT_EQ(FindCacheEntry("http://example.com/cgi?name=joe", FALSE), nullptr);
    EXPECT_EQ(FindCacheEntry("http://example.com/cgi?name=joe", TRUE), pPosted);
    Store("http://kept/", "kept");
    SaveCacheIndex();
    EXPECT_EQ(Read("Contents."), "http://kept/\tgjdgxt00.orx\ttext/html\t0\t1000000001\n");
    EXPECT_FALSE(Exists("fresh.orx"));
    EXPECT_FALSE(Exists(pPosted->m_strFileName.str()));
}

// The index's names find their files as opening them would: without regard
// to case (such a file is no orphan), through a link to where it leads (a
// link that leads nowhere drops its line and goes as an orphan), and a file
// named twice whose first line removed it gives the second nothing.
TEST_F(DiskCacheTest, IndexNamesFindTheirFilesAsOpeningDoes)
{
    Write("Mixed.ORX", "mixed");
    Write("target.dat", "target data");
    ASSERT_EQ(::symlink((m_path + "target.dat").c_str(), (m_path + "link.orx").c_str()), 0);
    ASSERT_EQ(::symlink((m_path + "nowhere").c_str(), (m_path + "dangling.orx").c_str()), 0);
    Write("empty.orx", "");
    Write("Contents.usr", "U1");
    Write("Contents.", "http://mixed/\tmixed.orx\ttext/html\t0\t999999000\n"
                       "http://link/\tlink.orx\ttext/html\t0\t999999000\n"
                       "http://dangling/\tdangling.orx\ttext/html\t0\t999999000\n"
                       "http://empty/\tempty.orx\ttext/html\t0\t999999000\n"
                       "http://empty-again/\tEMPTY.orx\ttext/html\t0\t999999000\n");
    LoadCacheIndex();
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"http://mixed/", "http://link/"}));
    EXPECT_EQ(FindCacheEntry("http://mixed/", FALSE)->m_nSize, 5u);
    EXPECT_EQ(FindCacheEntry("http://link/", FALSE)->m_nSize, 11u);
    EXPECT_TRUE(Exists("Mixed.ORX"));
    EXPECT_EQ(Files(), (std::vector<std::string>{"Contents.", "Contents.usr", "Mixed.ORX", "link.orx", "target.dat"}));
    struct stat st;
    EXPECT_NE(::lstat((m_path + "dangling.orx").c_str(), &st), 0);
}

// Another user's index is never read: their pages are not served, and
// their files go.
TEST_F(DiskCacheTest, AnotherUsersCacheIsEmptied)
{
    Store("http://private.example.com/mail", "secret");
    SaveCacheIndex();
    CloseDiskCache();
    const CString other("U2");
    SetCacheOwnerOverride(&other);
    LoadCacheIndex();
    EXPECT_EQ(GetCacheEntryCount(), 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"Contents.", "Contents.usr"}));
    SaveCacheIndex();
    EXPECT_EQ(Read("Contents."), "");
    EXPECT_EQ(Read("Contents.usr"), "U2");
    // No owner file at all (an older cache) counts as someone else's.
    Store("http://x/", "x");
    SaveCacheIndex();
    ::unlink((m_path + "Contents.usr").c_str());
    CloseDiskCache();
    LoadCacheIndex();
    EXPECT_EQ(GetCacheEntryCount(), 0);
}

// The login empties the cache: entries being written stay until they are
// closed but are never served again.
TEST_F(DiskCacheTest, EmptyCacheKeepsOnlyWhatIsBeingWritten)
{
    Store("http://one/", "1");
    CCacheEntry* pOpen = CreateCacheEntry(URL("http://open/", GetEmptyURL()), "text/html", 0);
    ASSERT_NE(pOpen, nullptr);
    EXPECT_TRUE(IsCacheEntryBeingWritten(pOpen));
    EmptyCache();
    EXPECT_EQ(Addresses(), std::vector<std::string>{"http://open/"});
    EXPECT_EQ(FindCacheEntry("http://open/", FALSE), nullptr);
    EXPECT_EQ(Files(), std::vector<std::string>{pOpen->m_strFileName.str()});
    CloseCacheFile(pOpen);
    SaveCacheIndex();
    EXPECT_EQ(Files(), (std::vector<std::string>{"Contents.", "Contents.usr"}));
}

// Look-ups: the newest entry of an address; discarded ones only when asked;
// nothing while caching is off. A new copy replaces an idle one; an address
// being written gets no second entry.
TEST_F(DiskCacheTest, LookupsAndReplacement)
{
    CCacheEntry* pFirst = Store("http://a/", "old");
    const std::string strFirstFile = pFirst->m_strFileName.str();
    CCacheEntry* pSecond = Store("http://a/", "new");
    EXPECT_EQ(GetCacheEntryCount(), 1);
    EXPECT_FALSE(Exists(strFirstFile));
    EXPECT_EQ(FindCacheEntryForURL(URL("http://a/", GetEmptyURL()), FALSE), pSecond);
    EXPECT_EQ(FindCacheEntry("http://A/", FALSE), nullptr) << "compared byte for byte";
    CCacheEntry* pOpen = CreateCacheEntry(URL("http://b/", GetEmptyURL()), "text/html", 0);
    EXPECT_EQ(CreateCacheEntry(URL("http://b/", GetEmptyURL()), "text/html", 0), nullptr);
    CloseCacheFile(pOpen);
    EXPECT_FALSE(IsCacheEntryBeingWritten(pOpen));
    CBrowserData off;
    off.m_bCachingEnabled = 0;
    ApplyCacheSettings(off, 1000000000);
    EXPECT_EQ(FindCacheEntry("http://a/", TRUE), nullptr);
    EXPECT_EQ(CreateCacheEntry(URL("http://c/", GetEmptyURL()), "text/html", 0), nullptr);
}

// The limit: a share of the free space, in 64 bits. Lowering it removes the
// oldest entries not being written until the total fits; a write that goes
// over removes one.
TEST_F(DiskCacheTest, SizeLimitFromFreeSpace)
{
    CBrowserData browser;
    browser.m_nCacheShare = 10;
    ApplyCacheSettings(browser, uint64_t(8) << 40);  // 8 TB free
    EXPECT_EQ(GetCacheLimit(), (uint64_t(8) << 40) / 100 * 10);
    EXPECT_GT(GetCacheDriveFreeSpace(), 0u);

    const std::string block(100000, 'x');
    std::vector<CCacheEntry*> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back(Store("http://host/" + std::to_string(i), block));
    CCacheEntry* pOpen = CreateCacheEntry(URL("http://host/open", GetEmptyURL()), "text/html", 0);
    // Stored earliest of all, but being written: it stays.
    pOpen->m_tStored = 1;
    browser.m_nCacheShare = 1;
    ApplyCacheSettings(browser, 40000000);  // 40 MB free: 400 KB
    EXPECT_EQ(GetCacheLimit(), 400000u);
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"http://host/2", "http://host/3", "http://host/4", "http://host/5",
                                                     "http://host/open"}));
    EXPECT_EQ(GetCacheTotal(), 400000u);
    CacheWrite(pOpen, reinterpret_cast<const BYTE*>(block.data()), 1);
    EXPECT_EQ(Addresses(),
              (std::vector<std::string>{"http://host/3", "http://host/4", "http://host/5", "http://host/open"}));
    EXPECT_EQ(GetCacheTotal(), 300001u);
    CloseCacheFile(pOpen);
}

}  // namespace
