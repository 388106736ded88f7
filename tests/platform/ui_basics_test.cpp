// Message boxes through the responder, the classic look, the registry store
// and program start with argument vectors.
#include <gtest/gtest.h>

#include "platform/draw/look_p.h"
#include "platform/ui/msgbox_p.h"
#include "platform/system/process.h"
#include "platform/base/registry.h"
#include "platform/ui/responder.h"
#include "support/registryfile.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TEST(MessageBox, ResponderAnswersAndRecords)
{
    CModalResponder r;
    r.Answer(IDNO);
    r.Answer(IDCANCEL);
    EXPECT_EQ(ShowMessageBox(nullptr, "Quit?", "Velnaro", MB_YESNOCANCEL | MB_TASKMODAL), IDNO);
    EXPECT_EQ(ShowMessageBox(nullptr, "Again?", "Velnaro", MB_OKCANCEL), IDCANCEL);
    // Unscripted: the default button answers, and it is counted.
    EXPECT_EQ(ShowMessageBox(nullptr, "Third", "Velnaro", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowMessageBox(nullptr, "Fourth", "Velnaro", MB_OK | MB_ICONEXCLAMATION), IDOK);
    ASSERT_EQ(r.Asked().size(), 4u);
    EXPECT_EQ(r.Asked()[0].text, "Quit?");
    EXPECT_EQ(r.Asked()[0].caption, "Velnaro");
    EXPECT_EQ(r.Asked()[0].type, UINT(MB_YESNOCANCEL | MB_TASKMODAL));
    EXPECT_EQ(r.Unanswered(), 2);
}

TEST(MessageBox, RespondersNest)
{
    CModalResponder outer;
    outer.Answer(IDYES);
    {
        CModalResponder inner;
        inner.Answer(IDRETRY);
        EXPECT_EQ(ShowMessageBox(nullptr, "x", "c", MB_RETRYCANCEL), IDRETRY);
        EXPECT_EQ(outer.Asked().size(), 0u);
    }
    EXPECT_EQ(ShowMessageBox(nullptr, "y", "c", MB_YESNO), IDYES);
    EXPECT_EQ(CModalResponder::Current(), &outer);
}

TEST(Look, ClassicColoursAndFaces)
{
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), 0x808080u);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 0x80));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), 0x800000u);  // 0x00BBGGRR
    EXPECT_EQ(GetSysColor(99), 0u);
    EXPECT_EQ(ColorRefToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
    const char* table[][2] = {{"MS Sans Serif", "Liberation Sans"},    {"arial", "Liberation Sans"},
                              {"Times New Roman", "Liberation Serif"}, {"Courier", "Liberation Mono"},
                              {"Courier New", "Liberation Mono"},      {"Terminal", "Liberation Mono"},
                              {"Liberation Sans", "Liberation Sans"},  {"Wingdings", "Wingdings"}};
    for (auto& row : table)
        EXPECT_EQ(SubstituteFontFace(row[0]), row[1]) << row[0];
}

namespace {
// Whether an image plugin of Qt's is loaded into this process.
bool ImagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}
}  // namespace

// The bars' extension buttons show Fusion's own pictures, in either
// direction, and making a menu bar loads no image plugin for them.
TEST(Look, ExtensionButtonsShowFusionsPicturesWithoutImagePlugins)
{
    const bool bPluginsBefore = ImagePluginLoaded();
    const QString styleBefore = QApplication::style()->name();
    const QFont fontBefore = QApplication::font();
    const QPalette paletteBefore = QApplication::palette();
    ApplyClassicLook();
    {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"));
        if (!bPluginsBefore) {
            EXPECT_FALSE(ImagePluginLoaded());
        }
    }
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (QStyle::StandardPixmap sp :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            const QIcon ours = QApplication::style()->standardIcon(sp, &option);
            const QIcon theirs = fusion->standardIcon(sp, &option);
            ASSERT_FALSE(theirs.availableSizes().isEmpty());
            EXPECT_EQ(ours.availableSizes(), theirs.availableSizes()) << sp << direction;
            for (const QSize& size : theirs.availableSizes())
                EXPECT_EQ(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << sp << direction;
        }
    QApplication::setStyle(styleBefore);
    QApplication::setFont(fontBefore);
    QApplication::setPalette(paletteBefore);
}

TEST(Registry, ShellKeysPersistAndReadBack)
{
    QTemporaryDir dir;
    QByteArray file = (dir.path() + "/registry.dat").toLocal8Bit();
    SetRegistryFile(file.constData());
    const char* value = "/opt/velnaro/velnaro.exe %1";
    EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Velnaro.Browser.Document\\shell\\open\\command\\", REG_SZ, value,
                          DWORD(strlen(value))),
              0);
    HKEY key;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\VxD\\MSTCP", &key), 0);
    DWORD dw = 0x12345678;
    EXPECT_EQ(RegSetValueEx(key, "EnableDNS", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dw), 4), 0);
    RegCloseKey(key);

    // A fresh load from the file sees the same values; keys ignore letter case.
    SetRegistryFile(file.constData());
    char buf[64];
    LONG cb = sizeof buf;
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "velnaro.browser.document\\Shell\\Open\\Command", buf, &cb), 0);
    EXPECT_STREQ(buf, value);
    EXPECT_EQ(cb, LONG(strlen(value) + 1));
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\VxD\\MSTCP", 0, KEY_READ, &key),
              0);
    DWORD type = 0, got = 0, size = 2;
    EXPECT_EQ(RegQueryValueEx(key, "EnableDNS", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
              234);  // more data
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegQueryValueEx(key, "enabledns", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), 0);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(got, 0x12345678u);
    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, &type, nullptr, &size), 2);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Nowhere", &key), 2);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "System"), 0);
    EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet", &key), 2);
    SetRegistryFile(nullptr);
}

// Values set again as they are (the browser document type at every start)
// leave the store file alone; a change, or a value not there yet, is written.
TEST(Registry, SettingAnUnchangedValueDoesNotRewriteTheFile)
{
    QTemporaryDir dir;
    QByteArray file = (dir.path() + "/registry.dat").toLocal8Bit();
    SetRegistryFile(file.constData());
    auto inode = [&] {
        struct stat st {};
        return ::stat(file.constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    auto set = [](const char* key, const char* value) {
        return RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value, DWORD(strlen(value)));
    };
    ASSERT_EQ(set(".htm", "Velnaro.Browser.Document"), 0);
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    EXPECT_EQ(set(".htm", "Velnaro.Browser.Document"), 0);
    EXPECT_EQ(set(".HTM", "Velnaro.Browser.Document"), 0);
    EXPECT_EQ(inode(), first);
    // An empty value under a new name in a key that exists is new all the same.
    HKEY key;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".htm", &key), 0);
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(RegSetValueEx(key, "Empty", 0, REG_SZ, nullptr, 0), 0);
    RegCloseKey(key);
    const ino_t second = inode();
    EXPECT_NE(second, first);
    EXPECT_EQ(set(".htm", "Other.Document"), 0);
    EXPECT_NE(inode(), second);

    SetRegistryFile(file.constData());
    char buf[64];
    LONG cb = sizeof buf;
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".htm", buf, &cb), 0);
    EXPECT_STREQ(buf, "Other.Document");
    ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, ".htm", &key), 0);
    DWORD size = sizeof buf;
    EXPECT_EQ(RegQueryValueEx(key, "Empty", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), 0);
    EXPECT_EQ(size, 0u);
    RegCloseKey(key);
    SetRegistryFile(nullptr);
}

// Changes made in a batch are read back at once but reach the file together
// when the batch ends; a batch inside another waits for the outer one.
TEST(Registry, ABatchWritesTheFileOnceAtItsEnd)
{
    QTemporaryDir dir;
    QByteArray file = (dir.path() + "/registry.dat").toLocal8Bit();
    SetRegistryFile(file.constData());
    auto exists = [&] {
        struct stat st {};
        return ::stat(file.constData(), &st) == 0;
    };
    auto get = [](const char* key) {
        char buf[64] = "";
        LONG cb = sizeof buf;
        return RegQueryValue(HKEY_CLASSES_ROOT, key, buf, &cb) == 0 ? std::string(buf) : std::string("(none)");
    };
    {
        CRegistryBatch outer;
        {
            CRegistryBatch inner;
            EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "A.Type", REG_SZ, "first", 5), 0);
            EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "A.Type\\shell\\open\\command\\", REG_SZ, "prog %1", 7), 0);
        }
        EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".abc", REG_SZ, "A.Type", 6), 0);
        EXPECT_EQ(get("A.Type"), "first");
        EXPECT_FALSE(exists());
    }
    EXPECT_TRUE(exists());
    {
        CRegistryBatch nothingChanged;
        EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".abc", REG_SZ, "A.Type", 6), 0);
    }
    SetRegistryFile(file.constData());  // read back from the file
    EXPECT_EQ(get("A.Type"), "first");
    EXPECT_EQ(get("A.Type\\shell\\open\\command"), "prog %1");
    EXPECT_EQ(get(".abc"), "A.Type");
    SetRegistryFile(nullptr);
}

TEST(Process, SplitCommandLine)
{
    EXPECT_EQ(SplitCommandLine("notepad readme.txt"), (ArgVector{"notepad", "readme.txt"}));
    EXPECT_EQ(SplitCommandLine("  a  \"b c\" d\"e f\"  "), (ArgVector{"a", "b c", "de f"}));
    EXPECT_EQ(SplitCommandLine("x \"\" y"), (ArgVector{"x", "", "y"}));
    EXPECT_TRUE(SplitCommandLine("   ").empty());
}

TEST(Process, NotepadMapsToEditorWithoutShell)
{
    QTemporaryDir dir;
    QString script = dir.path() + "/editor.sh";
    QString out = dir.path() + "/args.txt";
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file takes its name only once every argument is in it.
    f.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + ".part' && mv '" + out +
             ".part' '" + out + "'\n")
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QByteArray oldVisual = qgetenv("VISUAL"), oldEditor = qgetenv("EDITOR");
    qunsetenv("VISUAL");
    qputenv("EDITOR", (script + " --wait").toLocal8Bit());
    EXPECT_EQ(MapNamedProgram("NOTEPAD.EXE"), (ArgVector{script.toStdString(), "--wait"}));
    // Shell characters are plain bytes of the argument.
    EXPECT_GT(WinExec("notepad \"read me;$(touch x).txt\"", 5), 31u);
    for (int i = 0; i < 3000 && !QFile::exists(out); ++i)
        QThread::msleep(10);
    QFile result(out);
    for (int i = 0; i < 1000 && result.size() == 0; ++i)
        QThread::msleep(10);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("--wait\nread me;$(touch x).txt\n"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/x"));

    qputenv("VISUAL", "vi");
    EXPECT_EQ(MapNamedProgram("notepad"), (ArgVector{"vi"}));
    qunsetenv("VISUAL");
    qunsetenv("EDITOR");
    EXPECT_EQ(MapNamedProgram("notepad"), (ArgVector{"xdg-open"}));
    // An unmapped name does not start.
    EXPECT_TRUE(MapNamedProgram("scan95").empty());
    EXPECT_EQ(WinExec("scan95 /report", 5), 2u);
    SetNamedProgram("SCAN95.EXE", {"true"});
    EXPECT_EQ(MapNamedProgram("scan95"), (ArgVector{"true"}));
    ClearNamedPrograms();
    if (!oldVisual.isEmpty())
        qputenv("VISUAL", oldVisual);
    if (!oldEditor.isEmpty())
        qputenv("EDITOR", oldEditor);
}

namespace {
// Fields of a process's stat from the third on (state, parent, ...); empty
// when there is no such process.
QList<QByteArray> StatFields(long pid)
{
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll().trimmed();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

std::string RestartWordFor(long pid, unsigned long long nStartDelta = 0)
{
    const QList<QByteArray> fields = StatFields(pid);
    const unsigned long long start = fields.size() > 19 ? fields[19].toULongLong() : 0;
    return "--restart-after=" + std::to_string(pid) + ":" + std::to_string(start + nStartDelta);
}
}  // namespace

TEST(Process, RestartIsThisProgramToldToWaitForThisProcess)
{
    const std::string self = QFileInfo("/proc/self/exe").symLinkTarget().toStdString();
    const std::string word = RestartWordFor(long(::getpid()));
    EXPECT_EQ(MapNamedProgram("restart.exe"), (ArgVector{self, word}));
    EXPECT_EQ(MapNamedProgram("C:\\VELNARO\\RESTART.EXE"), (ArgVector{self, word}));
    EXPECT_EQ(FindNamedProgram("restart.exe"), self);
    // A restart program configured instead is told the same.
    SetNamedProgram("restart.exe", {"/opt/gone/restart", "-q"});
    EXPECT_EQ(MapNamedProgram("restart"), (ArgVector{"/opt/gone/restart", "-q", word}));
    EXPECT_EQ(FindNamedProgram("restart"), "");
    SetNamedProgram("restart.exe", {"true"});
    EXPECT_EQ(FindNamedProgram("restart"), QStandardPaths::findExecutable("true").toStdString());
    ClearNamedPrograms();
}

TEST(Process, RestartedProgramWaitsUntilTheOldProcessHasEnded)
{
    // The old process: a real one that ends on its own a little later.
    QProcess old;
    old.start("sleep", {"0.8"});
    ASSERT_TRUE(old.waitForStarted());
    const long pid = long(old.processId());
    std::string word = RestartWordFor(pid);
    std::string self = "velnaro", page = "page.htm";
    {
        char* argv[] = {self.data(), word.data(), page.data(), nullptr};
        int argc = 3;
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(WaitForRestartedProcess(argc, argv));
        EXPECT_GT(timer.elapsed(), 400);
        // It has ended: nothing is left of it but its exit status.
        const QList<QByteArray> fields = StatFields(pid);
        EXPECT_TRUE(fields.isEmpty() || fields[0] == "Z") << fields.value(0).toStdString();
        // The word is no file to open; the rest of the command line stays.
        ASSERT_EQ(argc, 2);
        EXPECT_STREQ(argv[1], "page.htm");
        EXPECT_EQ(argv[2], nullptr);
    }
    ASSERT_TRUE(old.waitForFinished());

    // Not waited for: a process that has ended, a later process under the
    // old one's id (another start time), a word without a process.
    for (std::string w : {word, RestartWordFor(long(::getpid()), 1), std::string("--restart-after=x")}) {
        char* argv[] = {self.data(), w.data(), nullptr};
        int argc = 2;
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(WaitForRestartedProcess(argc, argv)) << w;
        EXPECT_LT(timer.elapsed(), 300) << w;
        EXPECT_EQ(argc, 1) << w;
        EXPECT_EQ(argv[1], nullptr) << w;
    }
    char* argv[] = {self.data(), page.data(), nullptr};
    int argc = 2;
    EXPECT_FALSE(WaitForRestartedProcess(argc, argv));
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "page.htm");
}

// A word naming this process or the system's first is not waited for; one
// naming a process that is stopped (or never ends) is waited for a bounded
// time, then the program starts. Each wait runs on a thread of its own, so
// a wait without end fails the test instead of holding it.
TEST(Process, RestartedProgramWaitsABoundedTimeAndNeverForItself)
{
    const pid_t stopped = ::fork();
    if (stopped == 0) {
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    ASSERT_GT(stopped, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return StatFields(stopped).value(0) == "T"; }, 5000));
    const int nLimit = SetRestartWaitLimit(800);
    const struct {
        const char* what;
        long pid;
        int nAtLeastMs;
        int nAtMostMs;
    } cases[] = {
        {"this process", long(::getpid()), 0, 300},
        {"the system's first", 1, 0, 300},
        {"a stopped process", long(stopped), 700, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto word = std::make_shared<std::string>(RestartWordFor(c.pid));
        auto done = std::make_shared<std::atomic<bool>>(false);
        QElapsedTimer timer;
        timer.start();
        std::thread([word, done] {
            std::string self = "velnaro";
            char* argv[] = {self.data(), word->data(), nullptr};
            int argc = 2;
            WaitForRestartedProcess(argc, argv);
            *done = true;
        }).detach();
        const bool bEnded = QTest::qWaitFor([&] { return done->load(); }, 10000);
        EXPECT_TRUE(bEnded) << "still waiting after 10 s";
        if (bEnded) {
            EXPECT_GE(timer.elapsed(), c.nAtLeastMs);
            EXPECT_LE(timer.elapsed(), c.nAtMostMs);
        }
    }
    SetRestartWaitLimit(nLimit);
    ::kill(stopped, SIGKILL);
    ::waitpid(stopped, nullptr, 0);
}
