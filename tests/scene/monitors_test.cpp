// News monitors: the file's exact bytes and the defaults for a new user, the
// installation's monitor, old stored prefixes, bare names only, the picture
// fall-backs and opening monitor n.
#include "resources/resources.h"
#include "scene/dib.h"
#include "scene/library.h"
#include "scene/monitors.h"
#include "scene/scenedata.h"
#include "scene/sceneitems.h"
#include "platform/ui/frame.h"
#include "platform/ui/responder.h"
#include "support/scenedirs.h"
#include "support/keptaside.h"
#include "support/scenereset.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace {

// A string is stored as one length byte followed by its characters, with no terminator. "Sports"
// becomes the byte 6 and six letters, and an empty string is a single zero byte. A length over 255
// would not fit the byte.
QByteArray Str(const QByteArray& s) { return char(s.size()) + s; }
// The three strings follow each other without a separator, so only the length bytes mark where a
// field or a record ends. The order is name, monitor file, picture file.
QByteArray Rec(const char* a, const char* b, const char* c) { return Str(a) + Str(b) + Str(c); }

// The news layer as the tests see it: it records the monitors opened; the
// installation names no monitor unless a test says so.
struct TestMonitorServices : IMonitorServices {
    CString title, file, bitmap;
    std::vector<std::pair<CString, int>> opened;
    CFrameWnd* OpenMonitorWindow(const CString& f, int n) override
    {
        // Keeps the call order and the number as passed, sign included, so a test can compare
        // both. No window is made, hence the null result.
        opened.emplace_back(f, n);
        return nullptr;
    }
    void GetInstallationMonitor(CString& t, CString& f, CString& b) override
    {
        t = title;
        f = file;
        b = bitmap;
    }
};

struct MonitorFiles : ::testing::Test {
    QTemporaryDir root;
    CModalResponder quiet;  // answers the damaged-file notes
    QString user, defaults, rtres;
    CTestSceneDirs dirs;
    TestMonitorServices services;
    void SetUp() override
    {
        user = root.path() + "/user/";
        defaults = root.path() + "/defaults/";
        rtres = root.path() + "/rtres/";
        // QFile does not create missing directories, so these must exist before a test writes into
        // them. The paths end in a slash because file names are appended to them directly.
        for (const QString& d : {user, defaults, rtres})
            QDir().mkpath(d);
        dirs.user = CString(user.toLocal8Bit().constData());
        dirs.defaults = CString(defaults.toLocal8Bit().constData());
        dirs.rtres = CString(rtres.toLocal8Bit().constData());
        // The picture list outlives a single CMonitorList. Without this reset the counts of 17 and
        // 18 below would depend on the tests that ran earlier.
        ResetMonitorPictureList();
        RegisterMonitorServices(&services);
    }
    void TearDown() override
    {
        ResetMonitorPictureList();
        // The registered pointer leads to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed.
        RegisterMonitorServices(nullptr);
    }
    // A file that cannot be opened reads as empty, so a comparison with expected bytes fails
    // instead of stopping the test.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A one-colour picture file.
    static void Picture(const QString& path, BYTE red)
    {
        CDIB dib;
        dib.Create(4, 4);
        // Every pixel has index 1 and only this entry's red differs between pictures, so the red
        // value tells which file was loaded. RGBQUAD lists blue, green, red.
        dib.GetColorTable()[1] = RGBQUAD{0, 0, red, 0};
        std::memset(dib.GetBits(), 1, dib.GetImageSize());
        ASSERT_TRUE(dib.Save(path.toLocal8Bit().constData()));
    }
};

}  // namespace

TEST_F(MonitorFiles, NewUserGetsTheDefaultMonitorsInTheGoldenFile)
{
    // With no monitors.dat present, building the list is enough to create the defaults and write
    // them; nothing here calls Save before the file is read.
    CMonitorList list;
    // A record's place in the file is its monitor number: the temporary monitor is 0, Weather is
    // 2, and the loop below adds 5 to 8.
    QByteArray expected = Rec("Temporary News Monitor", "tempmon.mon", "defmon.bmp") +
                          Rec("World News", "wnews.mon", "wnews.bmp") + Rec("Weather", "weather.mon", "weather.bmp") +
                          Rec("Sports", "sports.mon", "sports.bmp") + Rec("Business", "business.mon", "business.bmp");
    for (int n = 5; n <= 8; ++n)
        expected += Rec(QByteArray("Monitor ") + QByteArray::number(n), "monitor" + QByteArray::number(n) + ".mon",
                        "defmon.bmp");
    EXPECT_EQ(Read(user + "monitors.dat"), expected);
    EXPECT_EQ(GetMonitorPictureCount(), 17);

    // Read back and saved again: the same bytes.
    CMonitorList again;
    EXPECT_EQ(again.GetMonitor(2)->m_strName, CString("Weather"));
    // Nine records give the numbers 0 to 8, so 9 is the first one out of range and yields null.
    EXPECT_EQ(again.GetMonitor(9), nullptr);
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(Read(user + "monitors.dat"), expected);
}

TEST_F(MonitorFiles, InstallationMonitorBecomesMonitorFiveOnlyWithAFile)
{
    // A title and a picture without a monitor file: the picture still joins the list, 17 becoming
    // 18, but monitor 5 keeps its default name.
    services.title = "Local";
    services.bitmap = "local.bmp";
    {
        CMonitorList list;
        EXPECT_EQ(GetMonitorPictureCount(), 18);
        EXPECT_EQ(list.GetMonitor(5)->m_strName, CString("Monitor 5"));
    }
    // The list above has already stored its defaults. They must go, or the next list would read
    // the old monitor 5 back instead of asking the installation.
    QFile::remove(user + "monitors.dat");
    ResetMonitorPictureList();
    services.file = "local.mon";
    CMonitorList list;
    EXPECT_EQ(list.GetMonitor(5)->m_strMonitorFile, CString("local.mon"));
    EXPECT_EQ(list.GetMonitor(6)->m_strName, CString("Monitor 6"));
}

TEST_F(MonitorFiles, OldPrefixesAreDroppedExactlyAndDamagedFilesKeptAside)
{
    // Record 1 has the old prefixes in their exact lower-case form, record 2 has them in capitals.
    // Six empty records fill the file up to nine.
    QByteArray data = Rec("T", "tempmon.mon", "defmon.bmp") +
                      Rec("A", "..\\..\\defaults\\wnews.mon", "rtres\\wnews.bmp") +
                      Rec("B", "..\\..\\DEFAULTS\\x.mon", "RTRES\\x.bmp");
    for (int i = 0; i < 6; ++i)
        data += Rec("", "", "");
    Write(user + "monitors.dat", data);
    {
        CMonitorList list;
        EXPECT_EQ(list.GetMonitor(1)->m_strMonitorFile, CString("wnews.mon"));
        EXPECT_EQ(list.GetMonitor(1)->m_strBitmapFile, CString("wnews.bmp"));
        // The prefixes are compared with letter case, so the capital form is left in the name
        // untouched.
        EXPECT_EQ(list.GetMonitor(2)->m_strMonitorFile, CString("..\\..\\DEFAULTS\\x.mon"));
        EXPECT_EQ(list.GetMonitor(2)->m_strBitmapFile, CString("RTRES\\x.bmp"));
    }
    // Record 0 takes 25 bytes and the name "A" two more. The next string announces 24 characters,
    // of which only 12 lie within the first 40 bytes.
    Write(user + "monitors.dat", data.left(40));
    // Made after the fixture's own responder, this one receives the note about the damaged file
    // and can count it.
    CModalResponder r;
    CMonitorList damaged;
    EXPECT_EQ(KeptAsideBytes((user + "monitors.dat").toStdString()), data.left(40).toStdString());
    EXPECT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(damaged.GetMonitor(1)->m_strName, CString("World News"));  // defaults made afresh
}

TEST_F(MonitorFiles, FilesAreBareNamesFoundInUserDefaultsAndResources)
{
    Write(user + "mine.mon", "u");
    Write(defaults + "mine.mon", "d");
    Write(defaults + "wnews.mon", "d");
    Write(rtres + "pic.bmp", "r");
    // mine.mon exists in both directories and the user's copy wins; wnews.mon is found only among
    // the defaults, pic.bmp only among the resources.
    EXPECT_EQ(GetMonitorFilePath("mine.mon"), CString((user + "mine.mon").toLocal8Bit().constData()));
    EXPECT_EQ(GetMonitorFilePath("wnews.mon"), CString((defaults + "wnews.mon").toLocal8Bit().constData()));
    EXPECT_EQ(GetMonitorFilePath("pic.bmp"), CString((rtres + "pic.bmp").toLocal8Bit().constData()));
    // Dots, both kinds of slash and a drive colon are refused even where the file exists, as with
    // ../user/mine.mon. The last name is bare but found nowhere, and gives the same empty result.
    for (const char* refused : {"", "..", ".", "../user/mine.mon", "sub/mine.mon", "..\\mine.mon", "/etc/passwd",
                                "c:mine.mon", "nothere.mon"})
        EXPECT_EQ(GetMonitorFilePath(refused), CString("")) << refused;
    const QString cwd = QDir::currentPath();
    CMonitorList list;
    // Building a list, which reads and writes files, must not leave the process in another current
    // directory.
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(MonitorFiles, PictureFallsBackToDefaultThenToABlankScreen)
{
    Picture(rtres + "wnews.bmp", 200);
    Picture(rtres + "defmon.bmp", 100);
    CMonitorList list;
    // Picture numbers start one lower than monitor numbers: picture 0 belongs to GetMonitor(1),
    // picture 1 to GetMonitor(2).
    CDIB* pic = list.GetMonitorPicture(0);  // World News
    EXPECT_EQ(pic->GetColorTable()[1].rgbRed, 200);
    pic = list.GetMonitorPicture(1);  // Weather: no picture, so defmon.bmp
    EXPECT_EQ(pic->GetColorTable()[1].rgbRed, 100);
    // Loads the red 200 picture last, so that a stale picture would show up in the check below.
    // Removing defmon.bmp then takes effect at the next call.
    list.GetMonitorPicture(0);
    QFile::remove(rtres + "defmon.bmp");
    pic = list.GetMonitorPicture(1);  // neither: not the last monitor's picture
    EXPECT_EQ(pic->GetWidth(), 1);
    EXPECT_NE(pic->GetColorTable()[*pic->PixelAt(0, 0)].rgbRed, 200);
    // The file exists, but a name with a directory in it is not accepted, and with defmon.bmp gone
    // only the blank picture remains.
    list.GetMonitor(1)->m_strBitmapFile = "../rtres/wnews.bmp";
    EXPECT_EQ(list.GetMonitorPicture(0)->GetWidth(), 1);
}

TEST_F(MonitorFiles, OpenNewsMonitorPassesTheFileAndTheSign)
{
    const auto& opened = services.opened;
    // The file is chosen by the number without its sign, so -3 and 3 both give sports.mon, while
    // the sign itself is passed on. Zero is the temporary monitor, and 9 opens nothing.
    OpenNewsMonitor(-3);
    OpenNewsMonitor(3);
    OpenNewsMonitor(0);
    OpenNewsMonitor(9);
    // The main frame's monitor items open monitors 1 to 8.
    EXPECT_TRUE(SceneItemCommands().OnCmdMsg(29147, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(SceneItemCommands().OnCmdMsg(29100, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[3], std::make_pair(CString("weather.mon"), 2));
    EXPECT_EQ(opened[0], std::make_pair(CString("sports.mon"), -3));
    EXPECT_EQ(opened[1], std::make_pair(CString("sports.mon"), 3));
    EXPECT_EQ(opened[2], std::make_pair(CString("tempmon.mon"), 0));
}

TEST_F(MonitorFiles, WithoutTheNewsLayerMonitorsAreNotAvailableButTheirDialogsAre)
{
    RegisterVelnaroResources();
    // Takes back what the fixture registered. MonitorServices() can still be called afterwards and
    // shows the properties dialog itself.
    RegisterMonitorServices(nullptr);
    CModalResponder responder;
    OpenNewsMonitor(1);
    // The properties dialogs are this layer's own: cancelled, nothing changes.
    CMonitorInfo monitor("Sports", "sports.mon", "sports.bmp");
    EXPECT_FALSE(MonitorServices().EditMonitorProperties(monitor));
    BookProperties book{"A book", "http://example.com/", 0, nullptr};
    EXPECT_FALSE(LibraryServices().EditBookProperties(book));
    EXPECT_EQ(monitor.m_strName, CString("Sports"));
    EXPECT_EQ(book.title, CString("A book"));
    std::vector<std::string> asked;
    for (const ModalQuestion& q : responder.Asked())
        asked.push_back(q.text);
    // The questions come in call order: the message from OpenNewsMonitor first, then the captions
    // of the two dialogs, which were given no answer.
    EXPECT_EQ(asked, (std::vector<std::string>{"This feature is not available in this version of Velnaro.",
                                               "Monitor Properties", "Book Properties"}));
}
