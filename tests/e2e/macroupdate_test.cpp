// An update page end to end: nginx serves the page and the program files
// (one compressed with mscompress), the browser shows the page from the
// update host, its macro tags check the files in a temporary base
// directory, ask, download into "Update/", expand and move them into place.
// A failed download takes the page's "fail" branch; a path that leaves the
// base directory and a page from another host change nothing. The SZDD
// expander is checked against msexpand.
#include "browser/htmldocument.h"
#include "browser/macropage.h"
#include "browser/macrotools.h"
#include "browser/navigate.h"
#include "common/url.h"
#include "core/appservices.h"
#include "core/filterfixture.h"
#include "html/macrotag.h"
#include "platform/base/lzexpand.h"
#include "resources/resources.h"
#include "support/catchers.h"
#include "support/nginx.h"
#include "support/pageservices.h"
#include "support/pump.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* kMsCompress = "/usr/bin/mscompress";
constexpr const char* kMsExpand = "/usr/bin/msexpand";

class AdminUser : public IUserServices {
public:
    BOOL IsAdministrator() override { return TRUE; }
};

std::string ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

void WriteBytes(const QString& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

// Text with repeats, so the compressor has matches to find.
std::string SampleText(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    static const char* const kWords[] = {"update ", "program ", "file ", "velnaro ", "data\r\n", "window "};
    std::string s;
    while (s.size() < n)
        s += kWords[rng() % 6];
    s.resize(n);
    return s;
}

// Compresses a copy with mscompress; the compressed bytes.
std::string Compress(const QString& dir, const std::string& bytes)
{
    const QString path = dir + "/sample.bin";
    QFile::remove(path + "_");
    WriteBytes(path, bytes);
    QProcess p;
    p.start(kMsCompress, {path});
    p.waitForFinished(10000);
    return ReadBytes(path + "_");
}

class MacroUpdate : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        if (!QFile::exists(kMsCompress))
            GTEST_SKIP() << "mscompress is missing: install the Debian package mscompress (scripts/setup)";
        qputenv("VELNARO_HOME", m_dir.path().toLocal8Bit());
        RegisterVelnaroResources();
        ContentFilter().BuildLists(m_strBase);
        ASSERT_TRUE(m_web.isValid());
        ASSERT_EQ(m_nginx.Start(m_web.path(), ""), "");
        RegisterUserServices(&m_admin);
        ClearPageCache();
        SetCurrentURL(nullptr);
        m_pDoc = new CHtmlDocument;
        SetBrowserDocument(m_pDoc);
        m_pages.imageLoading = true;
        m_pages.macros = true;
        RegisterMacroTools(&m_tools);
        TrustUpdateHost(m_nginx.Url("/"));
    }
    void TearDown() override
    {
        if (IsSkipped()) {
            FilterTest::TearDown();
            return;
        }
        EXPECT_TRUE(WaitForCatchers());
        EXPECT_TRUE(RunEventsUntil(
            [] {
                PollNextTask();
                return GetTaskCount() == 0;
            },
            5000))
            << "the page's tasks never ended";
        delete GetCurrentBrowserDocument();
        RegisterMacroTools(nullptr);
        RegisterUserServices(nullptr);
        ClearPageCache();
        SetCurrentURL(nullptr);
        m_nginx.Stop();
        FilterTest::TearDown();
    }

    void TrustUpdateHost(const std::string& address)
    {
        WriteBytes(m_dir.path() + "/Velnaro.ini", "[Defaults]\r\nUpdateURL=" + address + "\r\n");
    }
    void Serve(const char* name, const std::string& bytes) { WriteBytes(m_web.path() + "/www/" + name, bytes); }
    QString Base(const char* name) const { return m_dir.path() + "/" + name; }

    // Shows the page and runs the queue until its last tag has run.
    void ShowAndRun(const std::string& address)
    {
        BrowserNavigator().RetrieveAndShowDocument(address.c_str(), 1, 1);
        ASSERT_TRUE(RunEventsUntil(
            [] {
                PollNextTask();
                return GetTaskCount() == 0;
            },
            20000))
            << "the page's last tag never ran";
    }

    QTemporaryDir m_web;
    CNginxServer m_nginx;
    AdminUser m_admin;
    CTestPageServices m_pages;
    CHtmlDocument* m_pDoc = nullptr;
    // The browser's macro tools (its downloads), with "tutorial" marking
    // which branch ran.
    class CTutorialMarks : public CBrowserMacroTools {
    public:
        void Tutorial(Element_VELNARO& step) override { marks.push_back(step.GetTextOrEmpty("id").str()); }
        std::vector<std::string> marks;
    } m_tools;
    std::vector<std::string>& m_marks = m_tools.marks;
};

// The listed time of 12:00:00 on 15 January 1997 in UTC.
constexpr int64_t kNoon = 853329600;

const char kTail[] = "<VELNARO if downloadfiles=ok><VELNARO updatefiles tutorial id=ok>"
                     "<VELNARO if downloadfiles=fail><VELNARO tutorial id=fail>";

TEST_F(MacroUpdate, OutOfDateFilesAreFetchedExpandedAndMovedIntoPlace)
{
    const std::string readme = SampleText(30000, 1);
    const std::string big = SampleText(50000, 2);
    const std::string compressed = Compress(m_web.path(), big);
    ASSERT_TRUE(IsLzCompressed(compressed));
    ASSERT_LT(compressed.size(), big.size());
    Serve("update/readme.txt", readme);
    Serve("update/big.da_", compressed);
    // A current file stays as it is and is not fetched.
    WriteBytes(Base("current.txt"), "same");
    std::filesystem::last_write_time(
        Base("current.txt").toStdString(),
        std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(time_t(kNoon))));
    Serve("update/index.html", "<TITLE>Update</TITLE><P>Checking your files."
                               "<VELNARO downloadfiles file=\"docs\\readme.txt, 30000, 12:00:00 1/15/97, readme.txt\">"
                               "<VELNARO file=\"data\\big.dat,50000,12:00:00 1/15/97,http://127.0.0.1:" +
                                   std::to_string(m_nginx.Port()) +
                                   "/update/big.da_\">"
                                   "<VELNARO file=\"current.txt, 4, 12:00:00 1/15/97, missing.txt\">"
                                   "<VELNARO file=\"..\\..\\escape.txt, 30000, 12:00:00 1/15/97, readme.txt\">"
                                   "<VELNARO file=\"C:\\escape.txt, 30000, 12:00:00 1/15/97, readme.txt\">" +
                                   kTail);
    m_responder.Answer(IDYES);
    m_responder.Answer(IDYES);
    ShowAndRun(m_nginx.Url("/update/index.html"));

    ASSERT_EQ(m_responder.Asked().size(), 2u);
    EXPECT_EQ(m_responder.Asked()[0].caption, "Would you like to update?");
    EXPECT_EQ(m_responder.Asked()[0].text,
              "Your copy of Velnaro (version 1.5) is out of date.  You need 2 files totalling 78 Kb.  Would you "
              "like Velnaro to update itself?  It will take about 2 minutes at 14400 baud.");
    // Moving program files is asked too.
    EXPECT_NE(m_responder.Asked()[1].text.find("replace program files"), std::string::npos);
    EXPECT_EQ(m_marks, std::vector<std::string>{"ok"});
    EXPECT_EQ(ReadBytes(Base("docs/readme.txt")), readme);
    EXPECT_EQ(ReadBytes(Base("data/big.dat")), big);
    struct stat st {};
    ASSERT_EQ(stat(Base("data/big.dat").toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(int64_t(st.st_mtime), kNoon);
    EXPECT_EQ(ReadBytes(Base("current.txt")), "same");
    // The emptied "Update" folders are gone; nothing was written outside.
    EXPECT_FALSE(QFileInfo::exists(Base("Update")));
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/../escape.txt"));
    EXPECT_FALSE(QFileInfo::exists(Base("C:")));
    EXPECT_FALSE(QFileInfo::exists(Base("escape.txt")));

    // Everything current now: only the status line would say so.
    m_marks.clear();
    const size_t nAsked = m_responder.Asked().size();
    ShowAndRun(m_nginx.Url("/update/index.html"));
    EXPECT_EQ(m_responder.Asked().size(), nAsked);
    EXPECT_TRUE(m_marks.empty());  // no batch ran: neither branch
}

TEST_F(MacroUpdate, AFailedDownloadTakesTheFailBranch)
{
    Serve("update/readme.txt", SampleText(1000, 3));
    Serve("update/index.html", "<VELNARO downloadfiles file=\"docs\\readme.txt, 1000, 12:00:00 1/15/97, readme.txt\">"
                               "<VELNARO file=\"big.dat, 500, 12:00:00 1/15/97, nothere.da_\">" +
                                   std::string(kTail));
    m_responder.Answer(IDYES);
    ShowAndRun(m_nginx.Url("/update/index.html"));
    EXPECT_EQ(m_marks, std::vector<std::string>{"fail"});
    // What did arrive waits in "Update/"; nothing was moved.
    EXPECT_TRUE(QFileInfo::exists(Base("Update/docs/readme.txt")));
    EXPECT_FALSE(QFileInfo::exists(Base("docs/readme.txt")));
    EXPECT_FALSE(QFileInfo::exists(Base("Update/big.dat")));
}

TEST_F(MacroUpdate, APageFromAnotherHostRunsNothing)
{
    TrustUpdateHost("http://localhost:" + std::to_string(m_nginx.Port()) + "/");
    Serve("update/readme.txt", "x");
    Serve("update/index.html",
          "<VELNARO downloadfiles file=\"readme.txt, 1, 12:00:00 1/15/97, readme.txt\"><VELNARO tutorial id=ran>");
    ShowAndRun(m_nginx.Url("/update/index.html"));
    EXPECT_TRUE(m_marks.empty());
    EXPECT_TRUE(m_responder.Asked().empty());
    EXPECT_FALSE(QFileInfo::exists(Base("Update")));
}

TEST_F(MacroUpdate, ExpansionMatchesMsexpand)
{
    std::mt19937 rng(7);
    std::string noise(9000, '\0');
    for (char& c : noise)
        c = char(rng());
    // mscompress writes short files wrongly (their last bytes as zeros), so
    // the samples start above that and the small cases are written here.
    const std::vector<std::string> samples = {
        std::string(5000, ' '),
        std::string(70000, 'z'),
        SampleText(100000, 9),
        noise,
    };
    for (const std::string& original : samples) {
        const std::string compressed = Compress(m_web.path(), original);
        ASSERT_TRUE(IsLzCompressed(compressed)) << original.size();
        std::string ours;
        ASSERT_TRUE(LzExpand(compressed, ours)) << original.size();
        EXPECT_EQ(ours, original) << original.size();
        // msexpand on the same bytes agrees.
        const QString path = m_web.path() + "/check.bin_";
        WriteBytes(path, compressed);
        QProcess p;
        p.start(kMsExpand, {path});
        p.waitForFinished(10000);
        EXPECT_EQ(ReadBytes(m_web.path() + "/check.bin"), original) << original.size();
        QFile::remove(m_web.path() + "/check.bin");
        // Cut short: refused, never a shorter file.
        if (compressed.size() > 20) {
            std::string out = "untouched";
            EXPECT_FALSE(LzExpand(compressed.substr(0, compressed.size() - 3), out));
            EXPECT_EQ(out, "untouched");
        }
    }
    auto sz = [](uint8_t nLength, std::initializer_list<uint8_t> body) {
        std::string s("SZDD\x88\xF0\x27\x33"
                      "A",
                      9);
        s += '\0';
        s += char(nLength);
        s.append(3, '\0');
        for (uint8_t b : body)
            s += char(b);
        return s;
    };
    struct Small {
        std::string in;
        bool ok;
        std::string out;
    };
    const Small small[] = {
        {sz(0, {}), true, ""},
        {sz(3, {0x07, 'a', 'b', 'c'}), true, "abc"},
        // A reference into the window before any output: its blanks.
        {sz(3, {0x00, 0xF0, 0xF0}), true, "   "},
        {sz(4, {0x07, 'a', 'b', 'c'}), false, ""},  // shorter than its header says
        {sz(2, {0x00, 0xF0}), false, ""},           // a reference cut in half
        {std::string("SZDD\x88\xF0\x27\x33"
                     "A\0\x05",
                     11),
         false, ""},  // header cut short
    };
    for (const Small& c : small) {
        std::string out = "untouched";
        EXPECT_EQ(LzExpand(c.in, out), c.ok) << c.out;
        EXPECT_EQ(out, c.ok ? c.out : std::string("untouched"));
    }
    // Not compressed: passes unchanged.
    std::string plain;
    ASSERT_TRUE(LzExpand("MZ plain bytes", plain));
    EXPECT_EQ(plain, "MZ plain bytes");
}

}  // namespace
