// Downloads against a real nginx on loopback: the file written is the
// server's byte for byte, the Transfer Status window gets a row per
// download and loses it at the end, Cancel stops every download, a file
// that cannot be made is said so, and a helper application gets the file
// as one argument. The window's rows and meter, and the names downloads
// get, as tables.
#include "browser/download.h"

#include "browser/downloadname.h"
#include "browser/htmldocument.h"
#include "browser/htmlframe.h"
#include "browser/navigate.h"
#include "browser/transferdlg.h"
#include "common/url.h"
#include "browser/virusscan.h"
#include "core/filterfixture.h"
#include "core/helperdata.h"
#include "core/velnaroapp.h"
#include "platform/base/safefile.h"
#include "platform/system/process.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/wnd_p.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "support/catchers.h"
#include "support/nginx.h"
#include "support/pageservices.h"
#include "support/pump.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Pattern(size_t nBytes, unsigned seed)
{
    std::string bytes(nBytes, '\0');
    unsigned x = seed;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return bytes;
}

std::string ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(missing)");
}

void WriteFile(const QString& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes.data(), qint64(bytes.size()));
}

TEST(DownloadNames, LongNamesKeepTheirRealExtension)
{
    QTemporaryDir dir;
    const CString strDirectory = (dir.path() + "/").toUtf8().constData();
    for (const char* taken : {"README", "archive.tar.gz", "report.jpeg"})
        WriteFile(dir.path() + "/" + taken, "x");
    const struct {
        const char* name;
        const char* result;
    } cases[] = {
        {"README", "README.000"},
        {"archive.tar.gz", "archive000.tar.gz"},
        {"report.jpeg", "report000.jpeg"},
        {"fresh.html", "fresh.html"},
        {"my file", "my file"},
        {"...", "aaremote"},
        {"", "aaremote"},
        {"..hidden.cfg", "hidden.cfg"},
        {"file.txt;2", "file.txt"},
        {"a\\b\nc.txt", "abc.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeLongDownloadName(c.name, strDirectory).str(), c.result) << c.name;
}

// ---- the window on its own, with keys nothing cancels

class TransferStatusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }
    static std::vector<std::string> Lines(CTransferStatusDlg* pDlg)
    {
        std::vector<std::string> lines;
        auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(IDC_TRANSFER_LIST));
        for (int i = 0; pList && i < pList->GetCount(); ++i) {
            CString strLine;
            pList->GetText(i, strLine);
            lines.push_back(strLine.str());
        }
        return lines;
    }
};

TEST_F(TransferStatusTest, RowsTotalsAndTheMeter)
{
    auto* pDlg = new CTransferStatusDlg;
    ASSERT_TRUE(pDlg->Create(nullptr));
    EXPECT_EQ(GetTransferStatusDlg(), pDlg);
    EXPECT_EQ(GetTransferStatusWindow(), pDlg);
    CString strTitle;
    pDlg->GetWindowText(strTitle);
    EXPECT_EQ(strTitle.str(), "Transfer Status");
    CProgressStatic& meter = pDlg->GetMeter();
    const LONG left = meter.m_rectMeter.left, right = meter.m_rectMeter.right;
    EXPECT_EQ(LONG(meter.m_nFillEdge), left);

    int a = 0, b = 0, c = 0;
    pDlg->AddItem(&a, "/files/a.zip");
    pDlg->AddItem(&b, "/files/b.zip");
    // Without any expected size the meter stays where it is.
    pDlg->AddItemProgress(&a, 1000);
    EXPECT_EQ(LONG(meter.m_nFillEdge), left);
    pDlg->SetItemSize(&a, 4000);
    pDlg->SetItemSize(&b, 4000);
    pDlg->AddItemProgress(&b, 1000);
    EXPECT_EQ(Lines(pDlg), (std::vector<std::string>{"1000\t4000\t/files/a.zip", "1000\t4000\t/files/b.zip"}));
    EXPECT_EQ(LONG(meter.m_nFillEdge), left + (right - left) * 25 / 100);
    // A key that names no row changes nothing.
    pDlg->AddItemProgress(&c, 5000);
    pDlg->RemoveItem(&c);
    EXPECT_EQ(pDlg->GetRowCount(), 2);
    EXPECT_EQ(pDlg->GetTotalReceived(), 2000u);

    // The first download ends: its bytes stay in the totals.
    pDlg->AddItemProgress(&a, 3000);
    pDlg->RemoveItem(&a);
    EXPECT_EQ(Lines(pDlg), (std::vector<std::string>{"1000\t4000\t/files/b.zip"}));
    EXPECT_EQ(pDlg->GetTotalReceived(), 5000u);
    EXPECT_EQ(pDlg->GetTotalExpected(), 8000u);

    // Sizes past 4 GB: the percentage is reckoned in 64 bits.
    pDlg->AddItem(&c, "/iso/big.iso");
    pDlg->SetItemSize(&c, 10'000'000'000ull - 8000);
    pDlg->AddItemProgress(&c, 5'000'000'000ull - 5000);
    EXPECT_EQ(LONG(meter.m_nFillEdge), left + (right - left) * 50 / 100);
    EXPECT_EQ(Lines(pDlg).back(), "4999995000\t9999992000\t/iso/big.iso");
    const QImage half = QtWidget(meter.GetWidgetHandle())->grab().toImage();
    EXPECT_EQ(meter.m_nPercentShown, LONG(meter.m_nFillEdge) * 100 / right);
    // The done part in the caption colour, the rest in the button face.
    const int y = int(meter.m_rectMeter.bottom) - 2;
    EXPECT_EQ(half.pixelColor(int(left) + 1, y), QColor(0, 0, 0x80));
    EXPECT_EQ(half.pixelColor(int(right) - 2, y), QColor(0xC0, 0xC0, 0xC0));
    // More than expected: the meter ends at its right edge and says 100%.
    pDlg->AddItemProgress(&b, 900'000'000'000ull);
    QtWidget(meter.GetWidgetHandle())->grab();
    EXPECT_EQ(LONG(meter.m_nFillEdge), right);
    EXPECT_EQ(meter.m_nPercentShown, 100);

    pDlg->RemoveItem(&b);
    EXPECT_EQ(GetTransferStatusDlg(), pDlg);
    pDlg->RemoveItem(&c);  // the last row takes the window with it
    EXPECT_EQ(GetTransferStatusDlg(), nullptr);
    EXPECT_EQ(GetTransferStatusWindow(), nullptr);
}

// ---- downloads from nginx

class DownloadTest : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        RegisterVelnaroResources();
        ContentFilter().BuildLists(m_strBase);
        ASSERT_TRUE(m_web.isValid());
        qputenv("VELNARO_HOME", (m_dir.path() + "/base").toLocal8Bit());
        QDir().mkpath(m_dir.path() + "/base");
        m_downloads = m_dir.path() + "/Downloads";
        QDir().mkpath(m_downloads);
        qputenv("XDG_DOWNLOAD_DIR", m_downloads.toLocal8Bit());
        const std::string error = m_nginx.Start(
            m_web.path(), "    location /slow/ { limit_rate 16k; }\n"
                          "    types { application/x-velnaro-test vtst; application/x-zip-compressed zip;\n"
                          "            application/octet-stream bin; }\n");
        ASSERT_EQ(error, "");
        // A scanner of the test's own that finds every file clean.
        SetNamedProgram("Scan.exe", {"/bin/sh", "-c", "echo 'Possibly Infected: 0' > V.rpt"});
        SetCurrentURL(nullptr);
        ClearPageCache();
        RegisterDownloads();
        m_pages.downloads = true;
        s_completed.clear();
        s_failed.clear();
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForCatchers());
        EXPECT_TRUE(RunEventsUntil([] { return !IsVirusCheckPending(); })) << "a virus check never ended";
        delete GetCurrentBrowserDocument();
        ClearPageCache();
        SetCurrentURL(nullptr);
        ClearNamedPrograms();
        qunsetenv("XDG_DOWNLOAD_DIR");
        m_nginx.Stop();
        FilterTest::TearDown();
    }

    void Serve(const char* name, const std::string& bytes) { WriteFile(m_web.path() + "/www/" + name, bytes); }
    URL Address(const char* path) const { return URL(m_nginx.Url(path).c_str(), GetEmptyURL()); }

    static void Completed(const CString& strFile, uintptr_t dwData, BOOL bSucceeded)
    {
        (bSucceeded ? s_completed : s_failed).push_back(strFile.str() + " " + std::to_string(dwData));
    }
    static inline std::vector<std::string> s_completed;
    static inline std::vector<std::string> s_failed;

    QTemporaryDir m_web;
    QString m_downloads;
    CNginxServer m_nginx;
    CTestPageServices m_pages;
};

TEST_F(DownloadTest, TwoDownloadsAtOnceAreTheServersBytesInOneWindow)
{
    const std::string big = Pattern(1500000, 1), small = Pattern(300000, 2);
    Serve("files/big.bin", big);
    Serve("files/small.bin", small);
    const QString first = m_dir.path() + "/out/big.bin", second = m_dir.path() + "/out/small copy.bin";
    QDir().mkpath(m_dir.path() + "/out");
    const long tFileTime = 820454400;  // 1 January 1996
    ASSERT_TRUE(getbinaryFile(Address("/files/big.bin"), first.toUtf8().constData(), Completed, 1, tFileTime,
                              DOWNLOAD_NOTSHOWN));
    CTransferStatusDlg* pDlg = GetTransferStatusDlg();
    ASSERT_NE(pDlg, nullptr);
    EXPECT_EQ(pDlg->GetRowCount(), 1);
    ASSERT_TRUE(getbinaryFile(Address("/files/small.bin"), second.toUtf8().constData(), Completed, 2, 0, 0));
    EXPECT_EQ(GetTransferStatusDlg(), pDlg);
    EXPECT_EQ(pDlg->GetRowCount(), 2);

    uint64_t nExpected = 0, nReceived = 0;
    size_t nMostRows = 0;
    ASSERT_TRUE(RunEventsUntil([&] {
        PollNextTask();
        if (CTransferStatusDlg* p = GetTransferStatusDlg()) {
            nExpected = p->GetTotalExpected();
            nReceived = p->GetTotalReceived();
            nMostRows = std::max(nMostRows, size_t(p->GetRowCount()));
        }
        return TBrowserCatch::GetLiveCount() == 0 && !IsVirusCheckPending();
    }));
    EXPECT_EQ(ReadFile(first), big);
    EXPECT_EQ(ReadFile(second), small);
    // Both rows went, and the window with the last.
    EXPECT_EQ(GetTransferStatusDlg(), nullptr);
    EXPECT_EQ(GetTransferStatusWindow(), nullptr);
    EXPECT_EQ(nMostRows, 2u);
    EXPECT_EQ(nExpected, big.size() + small.size());
    EXPECT_LE(nReceived, big.size() + small.size());
    std::sort(s_completed.begin(), s_completed.end());
    EXPECT_EQ(s_completed, (std::vector<std::string>{first.toStdString() + " 1", second.toStdString() + " 2"}));
    struct stat st {};
    ASSERT_EQ(::stat(first.toUtf8().constData(), &st), 0);
    EXPECT_EQ(long(st.st_mtime), tFileTime);
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(DownloadTest, CancelStopsEveryDownloadAsAFailure)
{
    Serve("slow/one.bin", Pattern(400000, 3));
    Serve("slow/two.bin", Pattern(400000, 4));
    const QString one = m_dir.path() + "/one.bin", two = m_dir.path() + "/two.bin";
    WriteFile(one, "the old one");
    ASSERT_TRUE(getbinaryFile(Address("/slow/one.bin"), one.toUtf8().constData(), Completed, 1, 0, 0));
    ASSERT_TRUE(getbinaryFile(Address("/slow/two.bin"), two.toUtf8().constData(), Completed, 2, 0, 0));
    CTransferStatusDlg* pDlg = GetTransferStatusDlg();
    ASSERT_NE(pDlg, nullptr);
    ASSERT_TRUE(RunEventsUntil([&] {
        PollNextTask();
        return pDlg->GetTotalReceived() > 0;
    }));
    pDlg->SendMessage(WM_COMMAND, IDCANCEL);
    ASSERT_TRUE(WaitForCatchers());
    // Nothing of a broken download is kept, so nothing is checked.
    EXPECT_FALSE(IsVirusCheckPending());
    EXPECT_EQ(GetTransferStatusDlg(), nullptr);
    EXPECT_TRUE(s_completed.empty());
    // A caller waiting for its download hears of the failure.
    std::sort(s_failed.begin(), s_failed.end());
    EXPECT_EQ(s_failed, (std::vector<std::string>{one.toStdString() + " 1", two.toStdString() + " 2"}));
    // The file that was there stays whole, none is made, and nothing is
    // left beside them.
    EXPECT_EQ(ReadFile(one), "the old one");
    EXPECT_FALSE(QFileInfo::exists(two));
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*.~*"}, QDir::Files | QDir::Hidden), QStringList());
    // The user stopped them: nothing to tell.
    EXPECT_TRUE(m_responder.Asked().empty());
}

// The server going away before the announced length has arrived breaks the
// download, however quietly the connection closes: unlike Cancel, the file
// keeps what arrived, has it checked, and the user is told, with the file,
// the server and that it is incomplete. A run that was killed leaves its
// temporary file beside the target: the next start takes it away.
TEST_F(DownloadTest, ADownloadBrokenOffKeepsWhatArrivedAndSaysSo)
{
    const std::string whole = Pattern(400000, 5);
    Serve("slow/big.bin", whole);
    const QString target = m_downloads + "/big.bin";
    WriteFile(target, "the old big file");
    ASSERT_TRUE(getbinaryFile(Address("/slow/big.bin"), target.toUtf8().constData(), Completed, 3, 0, 0));
    CTransferStatusDlg* pDlg = GetTransferStatusDlg();
    ASSERT_NE(pDlg, nullptr);
    ASSERT_TRUE(RunEventsUntil([&] {
        PollNextTask();
        return pDlg->GetTotalReceived() > 0;
    }));
    // Half-way: the file beside the target holds what arrived so far.
    EXPECT_EQ(QDir(m_downloads).entryList({"big.bin.~*"}, QDir::Files | QDir::Hidden).size(), 1);
    m_nginx.Stop();
    ASSERT_TRUE(WaitForCatchers());
    ASSERT_TRUE(RunEventsUntil([] { return !IsVirusCheckPending(); }));
    EXPECT_TRUE(s_completed.empty());
    EXPECT_EQ(s_failed, std::vector<std::string>{target.toStdString() + " 3"});
    const std::string kept = ReadFile(target);
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), whole.size());
    EXPECT_EQ(kept, whole.substr(0, kept.size()));
    EXPECT_EQ(QDir(m_downloads).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].caption, "Download failed");
    EXPECT_EQ(m_responder.Asked()[0].text, "The download of " + target.toStdString() +
                                               " from 127.0.0.1 broke off before the whole file arrived. The file is "
                                               "incomplete: it holds only the part that arrived. Try the download "
                                               "again later.");

    // What a killed run left: its process is gone. A file of a run still
    // going (this one) stays, and so does a file a server only named as the
    // temporary files are named.
    const pid_t pid = ::fork();
    if (pid == 0) {
        CSafeFile file;
        file.OpenReplace((m_downloads + "/other.bin").toUtf8().constData());
        file.Write("half", 4);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const QStringList orphans = QDir(m_downloads).entryList({"other.bin.~*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(orphans.size(), 1);
    const QString orphan = m_downloads + "/" + orphans[0];
    const QString named = m_downloads + "/big.bin.~2147483646.7.0badf00d";
    const QString live = m_downloads + "/big.bin.~" + QString::number(::getpid()) + ".7.0badf00d";
    WriteFile(named, "a download");
    WriteFile(live, "half");
    RegisterDownloads();  // as the program's start does
    EXPECT_FALSE(QFileInfo::exists(orphan));
    EXPECT_TRUE(QFileInfo::exists(named));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_EQ(ReadFile(target), kept);
}

// The check of a complete file runs in the background: its row stays and
// says so, Cancel leaves it alone, and the completion action (a helper
// application's start) waits for the check's end.
TEST_F(DownloadTest, TheRowStaysWhileTheFileIsCheckedAndTheActionWaits)
{
    const QString go = m_dir.path() + "/go";
    SetNamedProgram("Scan.exe",
                    {"/bin/sh", "-c", "while [ ! -e \"$0\" ]; do sleep 0.02; done; echo 'Possibly Infected: 0' > V.rpt",
                     go.toStdString()});
    const std::string bytes = Pattern(20000, 7);
    Serve("files/tool.bin", bytes);
    const QString file = m_dir.path() + "/tool.bin";
    ASSERT_TRUE(getbinaryFile(Address("/files/tool.bin"), file.toUtf8().constData(), Completed, 9, 0, 0));
    ASSERT_TRUE(WaitForCatchers());
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_TRUE(IsVirusCheckPending());
    EXPECT_TRUE(s_completed.empty());
    CTransferStatusDlg* pDlg = GetTransferStatusDlg();
    ASSERT_NE(pDlg, nullptr);
    ASSERT_EQ(pDlg->GetRowCount(), 1);
    EXPECT_TRUE(pDlg->IsItemChecking(0));
    // Whole: closing the browser now asks about no transfer.
    EXPECT_FALSE(IsTransferInProgress());
    CString strLine;
    static_cast<CListBox*>(pDlg->GetDlgItem(IDC_TRANSFER_LIST))->GetText(0, strLine);
    EXPECT_EQ(strLine.str(), "20000\t20000\tScanning " + file.toStdString() + " for viruses");
    pDlg->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(GetTransferStatusDlg(), pDlg);
    EXPECT_EQ(pDlg->GetRowCount(), 1);

    WriteFile(go, "");
    ASSERT_TRUE(RunEventsUntil([] { return !IsVirusCheckPending(); }));
    EXPECT_EQ(s_completed, std::vector<std::string>{file.toStdString() + " 9"});
    EXPECT_EQ(GetTransferStatusDlg(), nullptr);
    EXPECT_EQ(GetTransferStatusWindow(), nullptr);
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(DownloadTest, AFileThatCannotBeMadeIsSaidSo)
{
    Serve("files/a.bin", "abc");
    const std::string target = m_dir.path().toStdString() + "/no such folder/a.bin";
    EXPECT_FALSE(getbinaryFile(Address("/files/a.bin"), target.c_str(), Completed, 0, 0, 0));
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].text, "Unable to create the file " + target + ". The download was not started.");
    EXPECT_EQ(TBrowserCatch::GetLiveCount(), 0);
    EXPECT_EQ(GetTransferStatusDlg(), nullptr);
}

TEST_F(DownloadTest, NamesWithoutDirectoryGoToTheDownloadDirectory)
{
    Serve("files/data.json", "{}");
    // What a server names is only ever a bare name there.
    ASSERT_TRUE(getbinaryFile(Address("/files/data.json"), "../../evil/data.json", nullptr, 0, 0, 0));
    ASSERT_TRUE(WaitForCatchers());
    EXPECT_EQ(ReadFile(m_downloads + "/data.json"), "{}");
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/evil/data.json"));
}

TEST_F(DownloadTest, SavingAPageOfferedForSavingStartsInTheDownloadDirectory)
{
    const std::string archive = "PK" + Pattern(70000, 5);
    Serve("files/report.final.zip", archive);
    CHelperData& types = theApp.GetUserPreferences()->m_helpers;
    types.SetDefaults();
    CString strStart, strOffered;
    const QString chosen = m_downloads + "/kept.zip";
    m_responder.AnswerDialog([&](CWnd* w) {
        auto* pDialog = static_cast<CFileDialog*>(w);
        strStart = pDialog->StartDirectory();
        strOffered = pDialog->m_ofn.lpstrFile;
        pDialog->Choose(chosen.toUtf8().constData());
        return IDOK;
    });
    BrowserNavigator().RetrieveAndShowDocument(m_nginx.Url("/files/report.final.zip").c_str(), 1, 1);
    ASSERT_TRUE(WaitForCatchers());
    types.DeleteAll();
    EXPECT_EQ(strStart.str(), (m_downloads + "/").toStdString());
    EXPECT_EQ(strOffered.str(), "report.final.zip");
    EXPECT_EQ(ReadFile(chosen), archive);
}

TEST_F(DownloadTest, AHelperApplicationGetsTheWholePathAsOneArgument)
{
    // A helper whose path has blanks and letters outside ASCII, started on
    // such a file: both are given in the program's text (Windows-1252), and
    // reach the system as the disk's names.
    const QString helper = m_dir.path() + "/my t\u00F6\u00F6ls/show args";
    const QString out = m_dir.path() + "/args.txt";
    WriteFile(helper, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out.toStdString() + "'\n");
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = m_dir.path() + "/a file with blanks, \"quotes\" and \u00FC.txt";
    WriteFile(file, "x");
    ExecuteAction(file.toLatin1().constData(), reinterpret_cast<uintptr_t>(helper.toLatin1().constData()));
    ASSERT_TRUE(RunEventsUntil([&] { return QFileInfo(out).size() > 0; }, 10000));
    EXPECT_EQ(ReadFile(out), "1|" + file.toStdString());

    // Through a document type whose action is to start that helper: the file
    // waits in the scratch folder under its real extension.
    const std::string bytes = Pattern(50000, 6);
    Serve("files/page.vtst", bytes);
    QFile::remove(out);
    CHelperData& types = theApp.GetUserPreferences()->m_helpers;
    types.SetDefaults();
    const LPCTSTR ext[] = {"vtst"};
    types.m_types.AddTail(new CMimeTypeInfo("application", "x-velnaro-test", ext, 1, CMimeTypeInfo::actionProgram,
                                            helper.toLatin1().constData(), 1, 0));
    BrowserNavigator().RetrieveAndShowDocument(m_nginx.Url("/files/page.vtst").c_str(), 1, 1);
    ASSERT_TRUE(WaitForCatchers());
    types.DeleteAll();
    ASSERT_TRUE(RunEventsUntil([&] { return QFileInfo(out).size() > 0; }, 10000));
    const std::string args = ReadFile(out);
    ASSERT_EQ(args.substr(0, 2), "1|");
    const QString received = QString::fromStdString(args.substr(2));
    EXPECT_TRUE(received.endsWith(".vtst")) << args;
    EXPECT_EQ(ReadFile(received), bytes);
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(DownloadTest, AHelperApplicationThatCannotStartIsTold)
{
    // The document type names a program that is no longer there: the file
    // arrives, and the user is told that the program could not open it.
    const std::string bytes = Pattern(20000, 7);
    Serve("files/gone.vtst", bytes);
    const QString helper = m_dir.path() + "/removed tools/viewer";
    CHelperData& types = theApp.GetUserPreferences()->m_helpers;
    types.SetDefaults();
    const LPCTSTR ext[] = {"vtst"};
    types.m_types.AddTail(new CMimeTypeInfo("application", "x-velnaro-test", ext, 1, CMimeTypeInfo::actionProgram,
                                            helper.toLatin1().constData(), 1, 0));
    BrowserNavigator().RetrieveAndShowDocument(m_nginx.Url("/files/gone.vtst").c_str(), 1, 1);
    ASSERT_TRUE(WaitForCatchers());
    types.DeleteAll();
    ASSERT_TRUE(RunEventsUntil([&] { return !m_responder.Asked().empty(); }, 10000));
    const std::string text = m_responder.Asked()[0].text;
    EXPECT_EQ(text.rfind("The program " + helper.toStdString() + " could not be started to open ", 0), 0u) << text;
    const std::string file = text.substr(text.rfind(' ') + 1, text.size() - text.rfind(' ') - 2);
    EXPECT_TRUE(QString::fromStdString(file).endsWith(".vtst")) << text;
    EXPECT_EQ(ReadFile(QString::fromStdString(file)), bytes);
}

}  // namespace

namespace {
// With VELNARO_SCREENSHOT_DIR set (under a real X display), the window is
// saved there as transfer-status.png with two downloads under way.
TEST_F(TransferStatusTest, Screenshot)
{
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    auto* pDlg = new CTransferStatusDlg;
    ASSERT_TRUE(pDlg->Create(nullptr));
    // A file being read, one complete and being checked for viruses, one
    // still arriving.
    int a = 0, b = 0, c = 0, check = 0;
    pDlg->AddItem(&a, "/pub/debian/README.mirrors.txt");
    pDlg->AddItem(&c, "/files/setup.exe");
    pDlg->AddItem(&b, "/files/archive.tar.gz");
    pDlg->SetItemSize(&a, 48213);
    pDlg->SetItemSize(&c, 20480);
    pDlg->SetItemSize(&b, 1482752);
    pDlg->AddItemProgress(&a, 31744);
    pDlg->AddItemProgress(&c, 20480);
    pDlg->AddItemProgress(&b, 612352);
    pDlg->MarkItemChecking(&c, &check, "Scanning /tmp/setup.exe for viruses");
    EXPECT_TRUE(pDlg->IsItemChecking(1));
    RunEventsFor(300);
    EXPECT_TRUE(QtWidget(pDlg->GetWidgetHandle())->grab().toImage().save(QString(shots) + "/transfer-status.png"));
    pDlg->RemoveItem(&a);
    pDlg->RemoveItem(&check);
    pDlg->RemoveItem(&b);
}
}  // namespace
