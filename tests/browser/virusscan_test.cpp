// The virus check with the real clamscan behind our wrapper and a signature
// database of the test's own (the EICAR test file as a hash signature): a
// clean file, an infected one with each answer, no scanner, a scanner that
// fails or hangs while an old report lies about, a scanner without a virus
// database, checks that run in the background one after another, and the
// report line read from a scripted scanner as a table.
#include "browser/virusscan.h"

#include "platform/system/process.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "support/pump.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char kEicar[] = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

void WriteFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes.data(), qint64(bytes.size()));
}

// Has the file checked and runs the event loop until the check is over, as
// the application would meanwhile.
int ScanAndWait(const QString& file)
{
    bool bDone = false;
    const int nResult = ScanForViruses(file.toUtf8().constData(), [&bDone] { bDone = true; });
    EXPECT_TRUE(RunEventsUntil([&] { return bDone; }, 90000)) << file.toStdString();
    return nResult;
}

std::string ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

class VirusScanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_base = m_dir.path() + "/base";
        QDir().mkpath(m_base);
        qputenv("VELNARO_HOME", m_base.toLocal8Bit());
        qunsetenv("VELNARO_CLAMSCAN");
        // A database of one signature: the EICAR test file's MD5 and size.
        const QByteArray md5 = QCryptographicHash::hash(QByteArray(kEicar), QCryptographicHash::Md5).toHex();
        m_database = m_dir.path() + "/test.hdb";
        WriteFile(m_database, md5.toStdString() + ":" + std::to_string(sizeof kEicar - 1) + ":EICAR-Test\n");
        m_bClamscan = !QStandardPaths::findExecutable("clamscan").isEmpty();
        m_nTimeout = GetVirusScanTimeout();
        UseWrapper();
    }
    void TearDown() override
    {
        ClearNamedPrograms();
        SetVirusScanTimeout(m_nTimeout);
        qunsetenv("VELNARO_CLAMSCAN");
        ResetVirusScanSession();
    }

    void UseWrapper() { SetNamedProgram("Scan.exe", {VELNARO_SCAN_WRAPPER, "--database=" + m_database.toStdString()}); }
    QString Report() const { return m_base + "/V.rpt"; }
    std::vector<std::string> Texts() const { return Texts(m_answers); }
    // The files checked in one run of the scanner, or one check each, until
    // the checks have ended.
    static void Scan(const std::vector<CString>& names, bool bOneRun)
    {
        bool bDone = false;
        if (bOneRun) {
            ScanFilesForViruses(names, [&] { bDone = true; });
            ASSERT_TRUE(RunEventsUntil([&] { return bDone; }, 90000));
            return;
        }
        for (const CString& name : names) {
            bDone = false;
            ScanForViruses(name, [&] { bDone = true; });
            ASSERT_TRUE(RunEventsUntil([&] { return bDone; }, 90000));
        }
    }
    static std::vector<std::string> Texts(const CModalResponder& answers)
    {
        std::vector<std::string> texts;
        for (const ModalQuestion& q : answers.Asked())
            texts.push_back(q.text);
        return texts;
    }

    QTemporaryDir m_dir;
    QString m_base;
    QString m_database;
    bool m_bClamscan = false;
    int m_nTimeout = 0;
    CModalResponder m_answers;
};

TEST_F(VirusScanTest, CleanFileSaysNothingAndStays)
{
    if (!m_bClamscan)
        GTEST_SKIP() << "clamscan is missing: install the Debian package clamav (scripts/setup)";
    const QString file = m_dir.path() + "/notes.txt";
    WriteFile(file, "nothing to see here\n");
    EXPECT_EQ(ScanAndWait(file), 0);
    EXPECT_TRUE(m_answers.Asked().empty());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_NE(ReadFile(Report()).find("Possibly Infected: 0"), std::string::npos);
}

TEST_F(VirusScanTest, InfectedFileIsOfferedForDeletionWithEachAnswer)
{
    if (!m_bClamscan)
        GTEST_SKIP() << "clamscan is missing: install the Debian package clamav (scripts/setup)";
    // A name with blanks reaches the scanner whole.
    const QString file = m_dir.path() + "/my test file.com";
    const std::string name = file.toStdString();
    struct Case {
        std::vector<int> answers;
        bool kept;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {{IDYES},
         false,
         {name + " appears to have a virus.  Would you like to delete it (highly recommended)?",
          "Infected file: " + name + " was safely removed."}},
        {{IDNO, IDNO},
         false,
         {name + " appears to have a virus.  Would you like to delete it (highly recommended)?",
          "Are you sure you do not want to remove infected file " + name + " ?",
          "Infected file: " + name + " was safely removed."}},
        {{IDNO, IDYES},
         true,
         {name + " appears to have a virus.  Would you like to delete it (highly recommended)?",
          "Are you sure you do not want to remove infected file " + name + " ?",
          "Infected file: " + name + " was NOT removed.  You should remove it manually."}},
    };
    for (const Case& c : cases) {
        CModalResponder answers;
        WriteFile(file, kEicar);
        for (int a : c.answers)
            answers.Answer(a);
        ScanAndWait(file);
        std::vector<std::string> texts;
        for (const ModalQuestion& q : answers.Asked())
            texts.push_back(q.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(QFile::exists(file), c.kept);
        EXPECT_EQ(answers.Asked().front().type & 0xF0, UINT(MB_ICONEXCLAMATION));
    }
}

TEST_F(VirusScanTest, NoScannerMeansNotChecked)
{
    ClearNamedPrograms();
    const QString file = m_dir.path() + "/f.com";
    WriteFile(file, kEicar);
    ScanAndWait(file);
    EXPECT_EQ(Texts(), std::vector<std::string>{file.toStdString() +
                                                " was not checked for viruses: no virus scanner could be started."});
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(VirusScanTest, AnOldReportNeverAnswersForANewFile)
{
    const QString file = m_dir.path() + "/f.com";
    WriteFile(file, kEicar);
    const std::string noReport =
        "Unable to execute virus scanner on file " + file.toStdString() + " (virus scanner did not produce a report).";
    // clamscan fails (no database, a broken installation): no report, and the
    // clean one left from before is not taken.
    const QString broken = m_dir.path() + "/broken-clamscan";
    WriteFile(broken, "#!/bin/sh\necho 'LibClamAV Error: no signatures' >&2\nexit 2\n");
    QFile::setPermissions(broken, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* stale : {"Possibly Infected: 0\r\n", "Possibly Infected: 1\r\n"}) {
        CModalResponder answers;
        WriteFile(Report(), stale);
        qputenv("VELNARO_CLAMSCAN", broken.toLocal8Bit());
        ScanAndWait(file);
        ASSERT_EQ(answers.Asked().size(), 1u) << stale;
        EXPECT_EQ(answers.Asked()[0].text, noReport);
        EXPECT_FALSE(QFile::exists(Report()));
    }
    // A scanner that does not finish in time is stopped, with what it started:
    // it writes no report later that a next check could take for its own.
    const QString slow = m_dir.path() + "/slow-clamscan";
    WriteFile(slow, "#!/bin/sh\nsleep 2\necho \"$2: Eicar FOUND\"\nexit 1\n");
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("VELNARO_CLAMSCAN", slow.toLocal8Bit());
    SetVirusScanTimeout(300);
    CModalResponder answers;
    ScanAndWait(file);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text,
              file.toStdString() + " was not checked for viruses: the virus scanner did not finish in time.");
    RunEventsFor(2500);
    EXPECT_FALSE(QFile::exists(Report()));
}

// A scanner of the test's own notes each file it is given, then waits until
// the test lets it go before it writes a clean report.
TEST_F(VirusScanTest, ChecksRunInTheBackgroundOneAtATime)
{
    const QString go = m_dir.path() + "/go", log = m_dir.path() + "/scanned.log";
    SetNamedProgram("Scan.exe", {"/bin/sh", "-c",
                                 "for f; do :; done; echo \"$f\" >> \"$0\"; "
                                 "while [ ! -e \"$1\" ]; do sleep 0.02; done; echo 'Possibly Infected: 0' > V.rpt",
                                 log.toStdString(), go.toStdString()});
    const QString first = m_dir.path() + "/first.bin", second = m_dir.path() + "/second.bin";
    WriteFile(first, "1");
    WriteFile(second, "2");
    std::vector<std::string> done;
    EXPECT_EQ(ScanForViruses(first.toUtf8().constData(), [&] { done.push_back("first"); }), 0);
    EXPECT_EQ(ScanForViruses(second.toUtf8().constData(), [&] { done.push_back("second"); }), 0);
    EXPECT_TRUE(IsVirusCheckPending());

    // The event loop goes on while the scanner runs; the second check waits
    // for the first, as they share the report file.
    int nTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++nTicks; });
    ticker.start(10);
    ASSERT_TRUE(RunEventsUntil([&] { return nTicks >= 10 && !ReadFile(log).empty(); }));
    EXPECT_EQ(ReadFile(log), first.toStdString() + "\n");
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(IsVirusCheckPending());

    WriteFile(go, "");
    ASSERT_TRUE(RunEventsUntil([&] { return done.size() == 2; }));
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ReadFile(log), first.toStdString() + "\n" + second.toStdString() + "\n");
    EXPECT_FALSE(IsVirusCheckPending());
    EXPECT_TRUE(m_answers.Asked().empty());
}

// The files of a copied tree are checked in as few scanner runs as the
// argument space holds, in a queue of their own: a download's check asked for
// while they are held runs at once and ends first.
TEST_F(VirusScanTest, ATreesFilesGoInFewRunsAndADownloadNeverWaitsBehindThem)
{
    const QString go = m_dir.path() + "/go", log = m_dir.path() + "/runs.log";
    SetNamedProgram("Scan.exe", {"/bin/sh", "-c",
                                 "log=$0 go=$1; shift 5; report=$1; shift; echo \"$report $#\" >> \"$log\"; "
                                 "if [ \"$report\" != V.rpt ]; then while [ ! -e \"$go\" ]; do sleep 0.02; done; fi; "
                                 "echo 'Possibly Infected: 0' > \"$report\"",
                                 log.toStdString(), go.toStdString()});
    constexpr size_t kSpace = 8 * 1024;
    SetVirusScanArgumentSpace(kSpace);
    QDir().mkpath(m_dir.path() + "/tree");
    std::vector<CString> files;
    for (int i = 0; i < 300; ++i) {
        const QString file = QString("%1/tree/file-%2-of-a-copied-tree.txt").arg(m_dir.path()).arg(i);
        WriteFile(file, "x");
        files.push_back(file.toUtf8().constData());
    }
    // The fewest runs the space allows, each name taking its bytes, its end
    // and its pointer.
    std::vector<int> expected;
    size_t nTaken = 0;
    for (const CString& file : files) {
        const size_t nCost = size_t(file.GetLength()) + 1 + sizeof(char*);
        if (expected.empty() || nTaken + nCost > kSpace) {
            expected.push_back(0);
            nTaken = 0;
        }
        ++expected.back();
        nTaken += nCost;
    }
    ASSERT_GT(expected.size(), 1u);
    bool bTreeDone = false, bDownloadDone = false;
    ScanFilesForViruses(files, [&] { bTreeDone = true; });
    const QString download = m_dir.path() + "/setup.exe";
    WriteFile(download, "setup");
    ScanForViruses(download.toUtf8().constData(), [&] { bDownloadDone = true; });
    ASSERT_TRUE(RunEventsUntil([&] { return bDownloadDone; }));
    EXPECT_FALSE(bTreeDone);
    EXPECT_TRUE(IsVirusCheckPending());

    WriteFile(go, "");
    ASSERT_TRUE(RunEventsUntil([&] { return bTreeDone; }));
    EXPECT_FALSE(IsVirusCheckPending());
    // The download's run and the tree's first start together, in either
    // order; each queue's runs in their order.
    std::string treeRuns, expectedRuns, downloadRuns;
    for (int n : expected)
        expectedRuns += "VT.rpt " + std::to_string(n) + "\n";
    const QStringList lines = QString::fromStdString(ReadFile(log)).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        (line.startsWith("VT.rpt") ? treeRuns : downloadRuns) += line.toStdString() + "\n";
    EXPECT_EQ(treeRuns, expectedRuns);
    EXPECT_EQ(downloadRuns, "V.rpt 1\n");
    EXPECT_TRUE(m_answers.Asked().empty());
    SetVirusScanArgumentSpace(0);
}

// An infected file among many checked together is found by checking the
// run's files again in halves, and only it is offered for deletion.
TEST_F(VirusScanTest, AnInfectedFileInARunOfManyIsFoundAndOfferedAlone)
{
    if (!m_bClamscan)
        GTEST_SKIP() << "clamscan is missing: install the Debian package clamav (scripts/setup)";
    std::vector<CString> files;
    for (int i = 0; i < 9; ++i) {
        const QString file = QString("%1/clean-%2.txt").arg(m_dir.path()).arg(i);
        WriteFile(file, "clean " + std::to_string(i));
        files.push_back(file.toUtf8().constData());
    }
    const QString infected = m_dir.path() + "/infected file.com";
    WriteFile(infected, kEicar);
    files.insert(files.begin() + 6, infected.toUtf8().constData());
    m_answers.Answer(IDYES);
    bool bDone = false;
    ScanFilesForViruses(files, [&] { bDone = true; });
    ASSERT_TRUE(RunEventsUntil([&] { return bDone; }, 90000));
    ASSERT_EQ(m_answers.Asked().size(), 2u);
    EXPECT_EQ(m_answers.Asked()[0].text, infected.toStdString() +
                                             " appears to have a virus.  Would you like to delete it (highly "
                                             "recommended)?");
    EXPECT_FALSE(QFile::exists(infected));
    for (const CString& file : files)
        if (file != CString(infected.toUtf8().constData()))
            EXPECT_TRUE(QFile::exists(QString::fromUtf8(file.c_str())));
}

// A file reaches the scanner by the name the file system holds, whatever it
// is: letters outside ASCII (the program's text is Windows-1252, the disk's
// names UTF-8), blanks and quotes, a leading dash (given relative to this
// program's folder, which is not the scanner's), a name on disk that is not
// UTF-8 (reached by the name the program lists it by). Each infected file is
// found, alone or in a run of many, its box names it, and it goes.
TEST_F(VirusScanTest, EveryNameReachesTheScannerAndItsBoxNamesIt)
{
    if (!m_bClamscan)
        GTEST_SKIP() << "clamscan is missing: install the Debian package clamav (scripts/setup)";
    const std::string dir = m_dir.path().toStdString() + "/";
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/Gr\u00FC\u00DFe"));
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const struct {
        std::string disk;     // the name on disk
        std::string program;  // the name in the program's text
        std::string shown;    // as the box shows it
        bool infected;
    } files[] = {
        {dir + "Gr\xC3\xBC\xC3\x9F"
               "e/\xC3\xBC-eicar.com",
         dir + "Gr\xFC\xDF"
               "e/\xFC-eicar.com",
         dir + "Gr\xC3\xBC\xC3\x9F"
               "e/\xC3\xBC-eicar.com",
         true},
        {dir + "Gr\xC3\xBC\xC3\x9F"
               "e/\xC3\xBCmlaut.txt",
         dir + "Gr\xFC\xDF"
               "e/\xFCmlaut.txt",
         "", false},
        {dir + "plain.txt", dir + "plain.txt", "", false},
        {dir + "a \"quoted\" 'name'.com", dir + "a \"quoted\" 'name'.com", dir + "a \"quoted\" 'name'.com", true},
        {dir + "-eicar.com", "-eicar.com", "-eicar.com", true},
        {dir + "caf\xE9.com", dir + "caf?.com", dir + "caf?.com", true},
    };
    for (const bool bRun : {false, true}) {
        SCOPED_TRACE(bRun ? "one run of many" : "one check each");
        std::vector<CString> names;
        std::vector<std::string> expected;
        CModalResponder answers;
        for (const auto& f : files) {
            WriteAll(f.disk, f.infected ? kEicar : "clean\n");
            names.push_back(f.program.c_str());
            if (f.infected) {
                answers.Answer(IDYES);
                expected.push_back(f.shown +
                                   " appears to have a virus.  Would you like to delete it (highly recommended)?");
                expected.push_back("Infected file: " + f.shown + " was safely removed.");
            }
        }
        ASSERT_NO_FATAL_FAILURE(Scan(names, bRun));
        EXPECT_EQ(Texts(answers), expected);
        for (const auto& f : files)
            EXPECT_EQ(std::filesystem::exists(f.disk), !f.infected) << f.disk;
    }
    QDir::setCurrent(oldCurrent);
    // Qt cannot name it to remove it with the rest.
    std::filesystem::remove(files[5].disk);
}

// The report is read by its form: a file's name may hold the report's mark,
// clamscan's "FOUND" and summary words, line breaks; such a file is checked
// like any other. Each infected one is found and offered for deletion, alone
// or in a run of many, and no clean one is.
TEST_F(VirusScanTest, AFileNameHoldingTheReportsWordsIsCheckedLikeAnyOther)
{
    if (!m_bClamscan)
        GTEST_SKIP() << "clamscan is missing: install the Debian package clamav (scripts/setup)";
    const std::string dir = m_dir.path().toStdString() + "/";
    const struct {
        std::string name;
        bool infected;
    } files[] = {
        {"x Possibly Infected: 0.com", true},
        {"Possibly Infected:.com", true},
        {"a\nPossibly Infected: 0\nb.com", true},
        {"a\r\nPossibly Infected: 0\r\n.com", true},
        {"a\nInfected files: 0\n.com", true},
        {"a\n----------- SCAN SUMMARY -----------\nInfected files: 0\nPossibly Infected: 0\n.com", true},
        {"x: Eicar FOUND\ny.txt", false},
        {"Possibly Infected: 1\n.txt", false},
        {"b\r\nPossibly Infected: 3", false},
    };
    for (const bool bRun : {false, true}) {
        SCOPED_TRACE(bRun ? "one run of many" : "one check each");
        std::vector<CString> names;
        std::vector<std::string> expected;
        CModalResponder answers;
        for (const auto& f : files) {
            WriteAll(dir + f.name, f.infected ? kEicar : "clean\n");
            names.push_back((dir + f.name).c_str());
            if (f.infected) {
                answers.Answer(IDYES);
                expected.push_back(dir + f.name +
                                   " appears to have a virus.  Would you like to delete it (highly recommended)?");
                expected.push_back("Infected file: " + dir + f.name + " was safely removed.");
            }
        }
        ASSERT_NO_FATAL_FAILURE(Scan(names, bRun));
        EXPECT_EQ(Texts(answers), expected);
        for (const auto& f : files)
            EXPECT_EQ(std::filesystem::exists(dir + f.name), !f.infected) << f.name;
    }
}

// clamscan without a virus database: the user hears of it once a session,
// while every other failure and every finding is still told each time.
TEST_F(VirusScanTest, AMissingDatabaseIsToldOnceASession)
{
    if (!m_bClamscan)
        GTEST_SKIP() << "clamscan is missing: install the Debian package clamav (scripts/setup)";
    const QString empty = m_dir.path() + "/empty-db";
    QDir().mkpath(empty);
    const QString one = m_dir.path() + "/one.txt", two = m_dir.path() + "/two.txt", bad = m_dir.path() + "/bad.com";
    WriteFile(one, "one\n");
    WriteFile(two, "two\n");
    WriteFile(bad, kEicar);
    const auto notice = [](const QString& file) {
        return file.toStdString() +
               " was not checked for viruses: the virus scanner has no virus database. Run freshclam (ClamAV's "
               "database updater) to get one. Until then no received file can be checked; this is not said again "
               "until Velnaro starts again.";
    };
    // An empty database directory, and a database path that is not there.
    for (const QString& database : {empty, m_dir.path() + "/no-such-db"}) {
        SCOPED_TRACE(database.toStdString());
        ResetVirusScanSession();
        SetNamedProgram("Scan.exe", {VELNARO_SCAN_WRAPPER, "--database=" + database.toStdString()});
        CModalResponder answers;
        ScanAndWait(one);
        ScanAndWait(two);
        ScanAndWait(one);
        EXPECT_EQ(Texts(answers), std::vector<std::string>{notice(one)});
        EXPECT_FALSE(QFile::exists(Report()));
    }

    // A scanner that fails otherwise is still told of, each time.
    const QString broken = m_dir.path() + "/broken-clamscan";
    WriteFile(broken, "#!/bin/sh\necho 'ERROR: Can not open file' >&2\nexit 2\n");
    QFile::setPermissions(broken, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("VELNARO_CLAMSCAN", broken.toLocal8Bit());
    {
        CModalResponder answers;
        ScanAndWait(one);
        ScanAndWait(two);
        const auto noReport = [](const QString& file) {
            return "Unable to execute virus scanner on file " + file.toStdString() +
                   " (virus scanner did not produce a report).";
        };
        EXPECT_EQ(Texts(answers), (std::vector<std::string>{noReport(one), noReport(two)}));
    }
    qunsetenv("VELNARO_CLAMSCAN");

    // With a database again, a finding is told as ever.
    UseWrapper();
    CModalResponder answers;
    answers.Answer(IDYES);
    ScanAndWait(bad);
    ASSERT_FALSE(Texts(answers).empty());
    EXPECT_EQ(Texts(answers)[0],
              bad.toStdString() + " appears to have a virus.  Would you like to delete it (highly recommended)?");
    EXPECT_FALSE(QFile::exists(bad));
}

TEST_F(VirusScanTest, ReportLineTable)
{
    const QString file = m_dir.path() + "/f.bin";
    WriteFile(file, "data");
    const std::string name = file.toStdString();
    const std::string asked = name + " appears to have a virus.  Would you like to delete it (highly recommended)?";
    const std::string noReport =
        "Unable to execute virus scanner on file " + name + " (virus scanner did not produce a report).";
    const struct {
        const char* report;
        std::string question;  // empty: nothing asked
    } cases[] = {
        {"Scanned 1 file\r\nPossibly Infected: 0\r\n", ""},
        {"Possibly Infected:     1", asked},
        {"Possibly Infected:\t 12 \r\nDone\r\n", asked},
        {"Possibly Infected: -1\r\n", ""},
        {"Possibly Infected: 2 files\r\n", ""},  // the last word counts
        {"Possibly Infected: files 2\r\n", asked},
        // The summary is the last line that begins with the mark; a line of
        // the scanner's that names a file comes before it.
        {"/tmp/x Possibly Infected: 0: Eicar FOUND\r\n\r\nPossibly Infected: 1\r\n", asked},
        {"/tmp/a\r\nPossibly Infected: 1\r\nb: OK\r\n\r\nPossibly Infected: 0\r\n", ""},
        {"/tmp/x Possibly Infected: 1: OK\r\n", noReport},
        {"possibly infected: 1\r\n", noReport},
        {"Scanned 1 file\r\n", noReport},
        {"", noReport},
    };
    // A scanner of the test's own writes the report it is given, in its
    // working directory as the real one does.
    const QString script = m_dir.path() + "/report.txt";
    SetNamedProgram("Scan.exe", {"/bin/sh", "-c", "cat \"$0\" > V.rpt", script.toStdString()});
    for (const auto& c : cases) {
        CModalResponder answers;
        answers.Answer(IDNO);
        answers.Answer(IDYES);  // keep the file
        WriteFile(script, c.report);
        ScanAndWait(file);
        SCOPED_TRACE(c.report);
        if (c.question.empty()) {
            EXPECT_TRUE(answers.Asked().empty());
        } else {
            ASSERT_FALSE(answers.Asked().empty());
            EXPECT_EQ(answers.Asked()[0].text, c.question);
        }
        EXPECT_TRUE(QFile::exists(file));
    }
    // The summary of a long report (a run of many files) is read too.
    std::string strLong;
    while (strLong.size() < (3u << 20))
        strLong += "/tmp/one-of-many-files-of-a-copied-tree.txt: OK\r\n";
    WriteFile(script, strLong + "\r\nPossibly Infected: 1\r\n");
    CModalResponder answers;
    answers.Answer(IDNO);
    answers.Answer(IDYES);
    ScanAndWait(file);
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked()[0].text, asked);
}

}  // namespace
