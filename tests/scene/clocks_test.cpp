// World clocks: the file's exact bytes, the defaults for a new user, the
// city table with real local times, and the Clock Properties dialog.
#include "scene/clocks.h"
#include "scene/scenedata.h"
#include "scene/timezonetable.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "support/scenedirs.h"
#include "support/keptaside.h"
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Each test gets its own empty folder as the user directory, so it starts as a new user with no
// clocks.dat. The path ends in a slash because the file name is put straight after it.
struct ClockFiles : ::testing::Test {
    QTemporaryDir dir;
    CTestSceneDirs dirs;
    void SetUp() override { dirs.user = CString((dir.path() + "/").toLocal8Bit().constData()); }
    // A file that cannot be opened reads as empty, so a comparison with expected bytes fails
    // instead of stopping the test.
    QByteArray Read(const QString& name = "clocks.dat")
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QByteArray& data)
    {
        QFile f(dir.filePath("clocks.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
};

// Gives the lowest n bytes of v, lowest first: Le(0x8001, 2) is 01 80.
QByteArray Le(uint32_t v, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

// One clock as an archive stores an object. The first object of a class is preceded by the tag
// FFFF, the class's schema 1, the name's length 10 and the name itself; later ones carry only 8000
// plus the class index. The clock's own data follows: a length byte, the name, and the zone in
// four bytes.
QByteArray Clock(const QByteArray& name, int zone, bool first)
{
    QByteArray b;
    if (first)
        b += Le(0xFFFF, 2) + Le(1, 2) + Le(10, 2) + "CClockInfo";
    else
        b += Le(0x8001, 2);  // the class written first has index 1
    return b + char(name.size()) + name + Le(uint32_t(zone), 4);
}

int64_t Utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toSecsSinceEpoch();
}

}  // namespace

TEST_F(ClockFiles, NewUserGetsTheFiveDefaultClocksInTheGoldenFile)
{
    CClockList list;
    ASSERT_TRUE(list.Load());
    // The array starts with its count in two bytes. Only the first clock carries the class name,
    // so moving the first clock changes the bytes of the one that takes its place.
    QByteArray expected = Le(5, 2) + Clock("Los Angeles", 11, true) + Clock("Dallas", 23, false) +
                          Clock("New York City", 38, false) + Clock("London", 57, false) + Clock("Tokyo", 121, false);
    // Save has not been called here: loading without a file must itself have written the defaults.
    EXPECT_EQ(Read(), expected);

    // Reading it back and writing it again gives the same bytes.
    CClockList again;
    ASSERT_TRUE(again.Load());
    CClockInfo c;
    // Slot 2 is the third clock, as slots count from 0.
    ASSERT_TRUE(again.GetAt(2, c));
    EXPECT_EQ(c.m_strName, CString("New York City"));
    EXPECT_EQ(c.m_nZone, 38);
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(Read(), expected);
    EXPECT_EQ(GetClockName(4), CString("Tokyo"));
    EXPECT_EQ(GetClockName(5), CString(""));
}

TEST_F(ClockFiles, OnlyClocksZeroToFourAreStoredAndEmptySlotsReadBack)
{
    CClockList list;
    CClockInfo c("Bombay", 98);
    EXPECT_FALSE(list.SetAt(5, c));
    EXPECT_FALSE(list.SetAt(-1, c));
    // Setting slot 3 of an empty list makes it four long, which is why the stored count below is 4
    // and not 1.
    EXPECT_TRUE(list.SetAt(3, c));  // slots 0..2 stay empty
    EXPECT_FALSE(list.GetAt(0, c));
    ASSERT_TRUE(list.Save());
    // An empty slot is stored as a null object, two zero bytes. Those do not introduce a class, so
    // Bombay is still the first of its class and carries the class name.
    EXPECT_EQ(Read(), Le(4, 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) + Clock("Bombay", 98, true));
    CClockList back;
    ASSERT_TRUE(back.Load());
    EXPECT_FALSE(back.GetAt(1, c));
    ASSERT_TRUE(back.GetAt(3, c));
    EXPECT_EQ(c.m_nZone, 98);
}

TEST_F(ClockFiles, DamagedFileIsKeptAsideAndTheDefaultsReturn)
{
    // Nine bytes reach through the tag, schema and length (six bytes) and three letters of the
    // class name, so the file promises five clocks and ends inside the first.
    const QByteArray damaged = Le(5, 2) + Clock("Los Angeles", 11, true).left(9);
    Write(damaged);
    // Declared before the load, so that the message about the damage is recorded and answered
    // without a user.
    CModalResponder r;
    CClockList list;
    ASSERT_TRUE(list.Load());
    EXPECT_EQ(list.GetSize(), 5);
    const std::string path = dir.filePath("clocks.dat").toStdString();
    EXPECT_EQ(KeptAsideBytes(path), damaged.toStdString());
    // An object of another class in the array is damage too, kept beside
    // the first copy.
    Write(Le(1, 2) + Le(0xFFFF, 2) + Le(0, 2) + Le(7, 2) + "CObject");
    CClockList other;
    ASSERT_TRUE(other.Load());
    EXPECT_EQ(other.GetSize(), 5);
    EXPECT_EQ(KeptAside(path).size(), 2u);
    EXPECT_EQ(KeptAsideBytes(path), damaged.toStdString());
    // The user was told each time, naming the file.
    ASSERT_EQ(r.Asked().size(), 2u);
    EXPECT_NE(r.Asked()[0].text.find(path), std::string::npos);
}

TEST(TimeZoneTable, CitiesAndZones)
{
    EXPECT_EQ(FindTimeZoneByCity("new york city"), 38);
    EXPECT_EQ(FindTimeZoneByCity("Bombay"), 98);
    // The table's entry ends in a space and the search compares the whole text, apart from case,
    // so the name without the space is not found.
    EXPECT_EQ(FindTimeZoneByCity("Fort Worth "), 32);
    EXPECT_EQ(FindTimeZoneByCity("Fort Worth"), -1);
    EXPECT_EQ(FindTimeZoneByCity("Atlantis"), -1);
    EXPECT_EQ(FindTimeZoneByCity(nullptr), -1);
    EXPECT_STREQ(TimeZoneTable[11].label, "(GMT -08:00)");
    EXPECT_STREQ(TimeZoneTable[139].city, "Wellington");
    // Every row names a zone this machine knows.
    for (int i = 0; i < kTimeZoneCount; ++i)
        EXPECT_TRUE(QTimeZone(QByteArray(TimeZoneTable[i].zone)).isValid()) << TimeZoneTable[i].city;
}

TEST_F(ClockFiles, DefaultClocksShowLocalTimeInSummerAndWinter)
{
    struct Case {
        int64_t when;
        int hm[5][2];  // Los Angeles, Dallas, New York City, London, Tokyo
    } cases[] = {
        // 1 July 2024, 12:00 Greenwich: daylight saving in the north.
        {Utc(2024, 7, 1, 12, 0), {{5, 0}, {7, 0}, {8, 0}, {13, 0}, {21, 0}}},
        // 15 January 2024, 12:00 Greenwich: standard time everywhere.
        {Utc(2024, 1, 15, 12, 0), {{4, 0}, {6, 0}, {7, 0}, {12, 0}, {21, 0}}},
    };
    for (const Case& c : cases) {
        for (int n = 0; n < 5; ++n) {
            int h = -1, m = -1;
            GetClockTimeAt(n, c.when, h, m);
            EXPECT_EQ(h, c.hm[n][0]) << "clock " << n;
            EXPECT_EQ(m, c.hm[n][1]) << "clock " << n;
        }
    }
    int h, m;
    GetZoneTimeOfDay(98, Utc(2024, 1, 15, 12, 0), h, m);  // Bombay
    // 12:00 plus five and a half hours is 17:30. Hours and minutes are packed into one number, so
    // one comparison covers both.
    EXPECT_EQ(h * 100 + m, 1730);
    GetZoneTimeOfDay(135, Utc(2024, 1, 15, 12, 0), h, m);  // Auckland in its summer
    // Daylight saving puts Auckland 13 hours ahead in January: 12 + 13 = 25, which is 1 o'clock on
    // the next day.
    EXPECT_EQ(h, 1);
    // Numbers just below and just past the table's 140 rows, and one far off, fall back to
    // Greenwich time, so 12:34 comes back unchanged.
    for (int bad : {-1, 140, 100000}) {
        GetZoneTimeOfDay(bad, Utc(2024, 7, 1, 12, 34), h, m);
        EXPECT_EQ(h * 100 + m, 1234) << bad;
    }
}

TEST_F(ClockFiles, PropertiesDialogTakesTheCityOrUnassigned)
{
    RegisterVelnaroResources();
    // An empty name takes the chosen city's, a typed name is kept whatever the city, and no
    // selection at all gives the unassigned zone -1.
    struct Case {
        const char* choose;  // item text to select, or null to clear the selection
        const char* name;
        const char* wantName;
        int wantZone;
    } cases[] = {
        {"(GMT +05:30) Bombay", "", "Bombay", 98},
        {nullptr, "", "Unassigned", -1},
        {"(GMT) London", "Home", "Home", 57},
    };
    for (const Case& c : cases) {
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            auto* d = static_cast<CDialog*>(w);
            auto* zones = static_cast<CComboBox*>(d->GetDlgItem(1158));
            EXPECT_EQ(zones->GetCount(), kTimeZoneCount);
            if (c.choose) {
                zones->SetCurSel(zones->FindStringExact(-1, c.choose));
                // Selecting by code sends no notice in Windows, so the test sends the one that a
                // user's choice would cause.
                d->SendMessage(WM_COMMAND, MAKELONG(1158, CBN_SELCHANGE), 0);
            } else {
                zones->SetCurSel(-1);
            }
            d->SetDlgItemText(1604, c.name);
            // The OK command is what ends the dialog: the run must count as accepted although the
            // function returns IDCANCEL afterwards.
            d->SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        // Starts from a clock that no case expects, so a result left over from before cannot pass.
        CClockInfo clock("Tokyo", 121);
        ASSERT_TRUE(RunClockPropertiesDialog(clock, nullptr)) << c.wantName;
        EXPECT_EQ(clock.m_strName, CString(c.wantName));
        EXPECT_EQ(clock.m_nZone, c.wantZone);
    }
    // The dialog opens on the clock's own zone.
    CModalResponder r;
    CString selected;
    r.AnswerDialog([&](CWnd* w) {
        auto* zones = static_cast<CComboBox*>(w->GetDlgItem(1158));
        zones->GetLBText(zones->GetCurSel(), selected);
        return IDCANCEL;
    });
    CClockInfo clock("Tokyo", 121);
    EXPECT_FALSE(RunClockPropertiesDialog(clock, nullptr));
    EXPECT_EQ(selected, CString("(GMT +09:00) Tokyo"));
}

// A clock whose file cannot be written is told, naming the file.
TEST_F(ClockFiles, AClockThatCannotBeSavedIsTold)
{
    RegisterVelnaroResources();
    CModalResponder r;
    // Runs while the dialog is open, after the clocks were read and before they are saved. The
    // file must be removed first, since a folder cannot be made under a name in use; the folder
    // then makes the save fail.
    r.AnswerDialog([&](CWnd* w) {
        w->SetDlgItemText(1604, "Home");
        // The file's name is taken by a folder once the clocks were read.
        EXPECT_TRUE(QFile::remove(dir.filePath("clocks.dat")));
        EXPECT_TRUE(QDir().mkdir(dir.filePath("clocks.dat")));
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    // The second answer is for the message box that follows the dialog; answers are used in the
    // order they were given.
    r.Answer(IDOK);
    EditClock(1, nullptr);
    ASSERT_EQ(r.Asked().size(), 2u);
    EXPECT_EQ(r.Asked()[1].kind, ModalQuestion::MessageBox);
    EXPECT_EQ(r.Asked()[1].text, "The clocks could not be saved to " + dir.filePath("clocks.dat").toStdString() +
                                     ": the clock keeps its previous setting.");
}
