/*
 * Checks the stored list of newsgroups kept for each news server: its exact bytes on disk, what
 * becomes of a damaged file, and how a server's reply to LIST or NEWGROUPS is merged, saved and
 * offered for choice. The fixture points the program's base directory at a temporary one and
 * releases the shared database around a test, so the next GetNewsServersDatabase() reads that
 * directory's file. StoreGroupList and ChooseNewsgroup talk to a CRecordingWindow, and the tests
 * compare what it wrote down. The bytes of GoldenDatabase serve both as the expected output and,
 * cut short, as damaged input.
 */
#include "news/newsservers.h"
#include "newstestbytes.h"
#include "platform/base/stringtable.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "support/keptaside.h"
#include "support/scenedirs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace newsbytes;

namespace {

// A window that browses a server's groups, writing down what it was told.
class CRecordingWindow : public IGroupListWindow {
public:
    CString GetServerName() override { return m_strServer; }
    CTime GetRequestTime() override { return m_requestTime; }
    void SetStatusText(const char* pszText) override { m_status.emplace_back(pszText); }
    void ShowProgress(BOOL bShow) override { m_progress.push_back(bShow ? "shown" : "hidden"); }
    void StepProgress() override { ++m_nSteps; }
    CString GetNewsgroupText() override { return m_strNewsgroup; }
    void SetChosenNewsgroup(const char* pszGroup) override { m_strNewsgroup = pszGroup; }
    // Answers like a user who takes the last group listed, so a test can tell a real choice from a
    // default first row. An empty list is cancelled, because there is no last entry and the index
    // would be -1.
    int RunNewsgroupsDialog(const CStringArray& groups, CString& strChosen) override
    {
        m_shown.clear();
        for (int i = 0; i < groups.GetSize(); ++i)
            m_shown.emplace_back(groups.GetAt(i));
        ++m_nDialogs;
        if (groups.GetSize() == 0)
            return IDCANCEL;
        strChosen = groups.GetAt(groups.GetSize() - 1);
        return IDOK;
    }
    void AfterChoose() override { ++m_nAfter; }

    CString m_strServer = "news.example";
    CTime m_requestTime = CTime(7000);
    CString m_strNewsgroup;
    std::vector<std::string> m_status;
    std::vector<std::string> m_progress;
    std::vector<std::string> m_shown;
    int m_nSteps = 0;
    int m_nDialogs = 0;
    int m_nAfter = 0;
};

// The tests pick these by index, so the order matters: 0 and 1 frame the processing, 2 and 3 the
// saving, 4 and 5 the filling of the list. A run that saves nothing gives 0, 4, 5; a failed save
// leaves out just 3.
const std::vector<std::string> kSavedStatus = {
    "Processing newsgroups.  Please wait...",       "Finished processing newsgroups.",
    "Saving newsgroups to disk.  Please wait...",   "Finished saving newsgroups.",
    "Adding newsgroups to list box for display...", "Finished adding newsgroups to list box for display.",
};

class NewsServersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        // The base directory is in place before the database is released, so whatever loads the
        // database next finds this test's newssrvr.dat and not the file of another test.
        m_dirs.base = CString((m_dir.path() + "/").c_str());
        ReleaseNewsServersDatabase();
    }
    void TearDown() override { ReleaseNewsServersDatabase(); }
    std::string FilePath() const { return m_dir / "newssrvr.dat"; }

    TempDir m_dir;
    CTestSceneDirs m_dirs;
    CModalResponder m_responder;
};

// The word 0xFFFF announces a class on its first use, followed by its schema, name length and
// name. Classes and objects share one running index: CNewsServerInfo is 1, its record 2,
// CNNTPNewsSource 3, alt.a 4. That is why alt.b names its class as 0x8003, the high bit plus index
// 3.
Bytes GoldenDatabase()
{
    Bytes b;
    b.i32(1).u16(1);
    b.u16(0xFFFF).u16(1).u16(15).raw("CNewsServerInfo").i32(1).str("news.example").i32(5000).u16(2);
    b.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
    GroupFields(b, 2, "", "news.example", 0, "alt.a", 10, 1, 1).i32(0);
    b.u16(0x8003);
    GroupFields(b, 2, "", "news.example", 0, "alt.b", 3, 2, 0).i32(0);
    return b;
}

}  // namespace

TEST_F(NewsServersTest, GoldenFileAndAnUnchangedDatabaseIsNotWritten)
{
    {
        CNewsServersDatabase db;
        db.SetFilePath(FilePath().c_str());
        db.Load();
        EXPECT_EQ(db.GetServerCount(), 0);
        // With no file to read the database starts out modified, which is what makes the later
        // Save write one.
        EXPECT_TRUE(db.IsModified());
        CNewsServerInfo info("news.example", 0);
        ASSERT_EQ(db.AddServer(&info), 0);
        // A database object is no server record, so it is refused with -1 instead of getting an
        // index.
        EXPECT_EQ(db.AddServer(&db), -1);
        CNewsServerInfo* pRecord = db.GetServer(0);
        pRecord->m_lastCheck = CTime(5000);
        EXPECT_EQ(pRecord->AddGroup(nullptr, "news.example", "alt.a 10 1 y"), 0);
        EXPECT_EQ(pRecord->AddGroup(nullptr, "news.example", "alt.b 3 2 n"), 1);
        // The repeated name gives back index 0, and its higher number 11 is not taken over: the
        // golden bytes still hold 10.
        EXPECT_EQ(pRecord->AddGroup(nullptr, "news.example", "alt.a 11 1 y"), 0);  // listed once
        EXPECT_EQ(pRecord->AddGroup(nullptr, "news.example", "nogroup"), -1);
        EXPECT_EQ(pRecord->AddGroup(nullptr, "news.example", nullptr), -1);
        ASSERT_TRUE(db.Save());
        EXPECT_FALSE(db.IsModified());
    }
    EXPECT_EQ(testbytes::ReadBytes(FilePath()), GoldenDatabase().data());

    CNewsServersDatabase db;
    db.SetFilePath(FilePath().c_str());
    db.Load();
    EXPECT_FALSE(db.IsModified());
    ASSERT_EQ(db.GetServerCount(), 1);
    EXPECT_EQ(db.FindServer("news.example"), 0);
    EXPECT_EQ(db.FindServer("NEWS.example"), -1);  // letter case counts
    EXPECT_EQ(db.FindServer(nullptr), -1);
    const CNewsServerInfo* pRecord = db.GetServer(0);
    EXPECT_EQ(pRecord->m_lastCheck.GetTime(), 5000);
    ASSERT_EQ(pRecord->GetGroupCount(), 2);
    EXPECT_STREQ(pRecord->GetGroup(1)->GetGroup(), "alt.b");
    EXPECT_EQ(pRecord->FindGroup("alt.b"), 1);
    // Nothing changed: the file is not written again.
    ASSERT_EQ(::unlink(FilePath().c_str()), 0);
    // Save reports success although it does nothing. As the file was removed just before, a
    // needless write would show up as a new file.
    EXPECT_TRUE(db.Save());
    EXPECT_FALSE(testbytes::FileExists(FilePath()));
}

TEST_F(NewsServersTest, DamagedFileIsKeptAsideAndTheDatabaseStartsEmpty)
{
    Bytes damaged = GoldenDatabase();
    // Seven bytes less cut off the last article count and three of the four bytes of alt.b's
    // posting flag. The server record and alt.a before them are whole, yet nothing of the file is
    // kept in memory.
    testbytes::WriteBytes(FilePath(), damaged.data().substr(0, damaged.size() - 7));
    CNewsServersDatabase* pDb = GetNewsServersDatabase();
    EXPECT_EQ(pDb->GetServerCount(), 0);
    EXPECT_TRUE(pDb->IsModified());
    EXPECT_EQ(KeptAsideBytes(FilePath()), damaged.data().substr(0, damaged.size() - 7));
    // A class that is no server record where one belongs is damage too.
    ReleaseNewsServersDatabase();
    Bytes wrong;
    wrong.i32(1).u16(1).u16(0xFFFF).u16(1).u16(14).raw("CURLNewsSource").i32(1).str("").str("").i32(0).i32(0);
    testbytes::WriteBytes(FilePath(), wrong.data());
    EXPECT_EQ(GetNewsServersDatabase()->GetServerCount(), 0);
    // Two files are set aside by now, one for each damage, so the second did not replace the
    // first.
    EXPECT_EQ(KeptAside(FilePath()).size(), 2u);
}

TEST_F(NewsServersTest, FirstListThenNewGroupsThenAnEmptyNewGroups)
{
    // The group name is 4 + 600 = 604 characters long, which is where the 604 in the checks below
    // comes from.
    const std::string longLine = "alt." + std::string(600, 'l') + " 9 1 y";
    CRecordingWindow window;
    StoreGroupList(window, 215,
                   ("215 Newsgroups follow\r\nalt.a 10 1 y\r\nalt.b 3 2 n\r\n" + longLine + "\r\n.\r\n").c_str());
    EXPECT_EQ(window.m_status, kSavedStatus);
    EXPECT_EQ(window.m_progress, (std::vector<std::string>{"shown", "hidden"}));
    EXPECT_EQ(window.m_nSteps, 3);
    EXPECT_EQ(window.m_shown, (std::vector<std::string>{"alt.a", "alt.b", longLine.substr(0, 604)}));
    EXPECT_EQ(window.m_strNewsgroup, CString(longLine.substr(0, 604).c_str()));
    EXPECT_EQ(window.m_nAfter, 1);
    {
        CNewsServersDatabase disk;
        disk.SetFilePath(FilePath().c_str());
        disk.Load();
        ASSERT_EQ(disk.GetServerCount(), 1);
        EXPECT_EQ(disk.GetServer(0)->GetGroupCount(), 3);
        // The list is complete as of the request.
        EXPECT_EQ(disk.GetServer(0)->m_lastCheck.GetTime(), 7000);
    }

    // A reply of another kind stores nothing and says nothing.
    CRecordingWindow refused;
    // The code says 231 while the text opens with 215, and this mismatch is enough to leave the
    // reply alone.
    StoreGroupList(refused, 231, "215 Newsgroups follow\r\nalt.z 1 1 y\r\n.\r\n");
    EXPECT_TRUE(refused.m_status.empty());
    EXPECT_EQ(refused.m_nDialogs, 0);

    // NEWGROUPS naming a group already listed adds only the new one.
    CRecordingWindow news;
    news.m_requestTime = CTime(8000);
    StoreGroupList(news, 231, "231 New newsgroups follow\r\nalt.b 4 2 y\r\nalt.c 5 1 y\r\n.\r\n");
    EXPECT_EQ(news.m_status, kSavedStatus);
    // Three groups were held and alt.c makes four. The repeated alt.b adds no row, and the new
    // name goes to the end.
    EXPECT_EQ(news.m_shown.size(), 4u);
    EXPECT_EQ(news.m_shown.back(), "alt.c");
    const CNewsServerInfo* pRecord = GetNewsServersDatabase()->FindServerInfo("news.example");
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->m_lastCheck.GetTime(), 8000);
    const std::string saved = testbytes::ReadBytes(FilePath());

    // Nothing new: nothing changes, nothing is saved, the check time stays.
    CRecordingWindow empty;
    // The later time must not reach the record: with no new group the stored check time stays at
    // 8000.
    empty.m_requestTime = CTime(9000);
    StoreGroupList(empty, 231, "231 New newsgroups follow\r\n.\r\n");
    EXPECT_EQ(empty.m_status, (std::vector<std::string>{kSavedStatus[0], kSavedStatus[4], kSavedStatus[5]}));
    EXPECT_FALSE(GetNewsServersDatabase()->IsModified());
    EXPECT_EQ(pRecord->m_lastCheck.GetTime(), 8000);
    EXPECT_EQ(testbytes::ReadBytes(FilePath()), saved);
}

TEST_F(NewsServersTest, AFailedSaveIsReportedAndNotCalledFinished)
{
    // The directory does not exist, so the file cannot be created. The path is changed before the
    // database is first used in this test.
    m_dirs.base = CString((m_dir.path() + "/no such directory/").c_str());
    CRecordingWindow window;
    StoreGroupList(window, 215, "215 Newsgroups follow\r\nalt.a 10 1 y\r\n.\r\n");
    EXPECT_EQ(window.m_status, (std::vector<std::string>{kSavedStatus[0], kSavedStatus[1], kSavedStatus[2],
                                                         kSavedStatus[4], kSavedStatus[5]}));
    // The record was stored in memory and stays marked for the next save.
    EXPECT_TRUE(GetNewsServersDatabase()->IsModified());
    ASSERT_FALSE(m_responder.Asked().empty());
    EXPECT_EQ(m_responder.Asked().back().text, "Failed to save document.");
}

TEST_F(NewsServersTest, ChoosingWithoutARecordShowsNothing)
{
    CRecordingWindow window;
    window.m_strServer = "unknown.example";
    ChooseNewsgroup(window);
    EXPECT_EQ(window.m_nDialogs, 0);
    // AfterChoose runs even when no dialog was shown, so a window can rely on it to finish its
    // request.
    EXPECT_EQ(window.m_nAfter, 1);
    EXPECT_TRUE(window.m_status.empty());
}
