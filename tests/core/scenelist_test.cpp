/*
 * Tests CSceneList, which keeps scene files and display names in two parallel lists and stores
 * them in one file, first the files and then the names. A file and a name belong together by
 * index, so an entry counts only where both lists have one. The fixture works in a temporary
 * directory: one list is given a location, filled and written, and a second list at the same
 * location reads it back.
 */
#include "core/scenelist.h"
#include "platform/ui/responder.h"
#include "support/keptaside.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct SceneListTest : ::testing::Test {
    QTemporaryDir dir;
    // The trailing slash is needed because the expected paths are formed by plainly joining
    // directory and name.
    CString Dir() const { return (dir.path() + "/").toStdString().c_str(); }
    QByteArray ReadAll(const char* name) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    CSceneList At(const char* name = "Scenes.cbx") const
    {
        CSceneList list;
        list.SetLocation(Dir(), name);
        return list;
    }
};

}  // namespace

TEST(SceneListNames, BareNamesOnly)
{
    // Separators and the colon are refused, and so are names that are exactly one or two dots,
    // while ..x is an ordinary name.
    struct Case {
        const char* name;
        bool bare;
    } cases[] = {{"desk.ovx", true},  {"Scenes.cbx", true}, {"", false},         {"..", false},  {".", false},
                 {"../x.ovx", false}, {"a/b.ovx", false},   {"a\\b.ovx", false}, {"c:x", false}, {"..x", true}};
    for (const Case& c : cases)
        EXPECT_EQ(bool(IsBareResourceName(c.name)), c.bare) << c.name;
}

TEST_F(SceneListTest, RoundTripAndLengthPrefixes)
{
    CSceneList list = At();
    list.m_files.Add("desk.ovx");
    list.m_names.Add(CString('n', 254));
    list.m_files.Add("long.ovx");
    list.m_names.Add(CString('m', 255));
    list.Write();
    QByteArray bytes = ReadAll("Scenes.cbx");
    // Count 2, "desk.ovx", "long.ovx", count 2, 254 with one byte, 255 with three.
    EXPECT_EQ(bytes.left(3), QByteArray("\x02\x00\x08", 3));
    // Two count bytes and two names of 1 + 8 bytes put the second list at offset 20. Its count
    // takes 20 and 21, the prefix 254 sits at 22 and the three-byte prefix starts at 277; the
    // whole file has 535 bytes.
    int names = 2 + 9 + 9;
    EXPECT_EQ(uint8_t(bytes[names + 2]), 254);
    EXPECT_EQ(bytes.mid(names + 2 + 1 + 254, 3), QByteArray("\xff\xff\x00", 3));
    EXPECT_EQ(bytes.size(), names + 2 + 1 + 254 + 3 + 255);

    CSceneList back = At();
    ASSERT_TRUE(back.Read());
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetName(1), CString('m', 255));
    EXPECT_EQ(back.GetScenePath(0), Dir() + "desk.ovx");

    EXPECT_EQ(back.Add("new.ovx", "Scene"), 2);
    back.Update(7, "x.ovx", "X");  // beyond the end: nothing
    back.Update(0, "desk2.ovx", "Desk");
    ASSERT_TRUE(back.Write());
    CSceneList third = At();
    ASSERT_TRUE(third.Read());
    EXPECT_EQ(third.GetCount(), 3);
    EXPECT_EQ(third.GetFile(0), CString("desk2.ovx"));
}

TEST_F(SceneListTest, OnlyEntriesBothListsHaveCount)
{
    CSceneList list = At();
    list.m_files.Add("a.ovx");
    list.m_files.Add("b.ovx");
    list.m_files.Add("../c.ovx");
    list.m_names.Add("A");
    list.Write();
    CSceneList back = At();
    ASSERT_TRUE(back.Read());
    // Index 1 has the file b.ovx but no name, so it does not count, and its path and file read as
    // empty.
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_TRUE(back.GetScenePath(1).IsEmpty());
    EXPECT_TRUE(back.GetFile(1).IsEmpty());
    back.m_names.Add("B");
    back.m_names.Add("C");
    EXPECT_TRUE(back.GetScenePath(2).IsEmpty());  // not a bare name

    // An empty list reads without error and has nothing to activate.
    At("empty.cbx").Write();
    CSceneList readEmpty = At("empty.cbx");
    // TRUE with no entries tells an empty list from a missing file, for which Read answers FALSE
    // below.
    EXPECT_TRUE(readEmpty.Read());
    EXPECT_EQ(readEmpty.GetCount(), 0);

    // A "loadscene=" name with a directory falls back to the standard name.
    EXPECT_EQ(At("../elsewhere.cbx").GetPath(), Dir() + "Scenes.cbx");
    CSceneList missing = At("missing.cbx");
    EXPECT_FALSE(missing.Read());
}

TEST_F(SceneListTest, ADamagedListKeepsTheEntriesReadWhole)
{
    CSceneList list = At();
    for (const char* f : {"a.ovx", "b.ovx", "c.ovx"}) {
        list.m_files.Add(f);
        list.m_names.Add(CString(f).Left(1));
    }
    list.Write();
    QByteArray bytes = ReadAll("Scenes.cbx");
    // Cut inside the second name: one whole entry is left.
    QFile f(dir.filePath("Scenes.cbx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The full file has 28 bytes: 2 + 3 * 6 for the files and 2 + 3 * 2 for the names. The first
    // 25 hold all three files, the name a and only the length byte of b.
    f.write(bytes.left(bytes.size() - 3));
    f.close();
    // Must exist before Read, which raises the message that it records.
    CModalResponder responder;
    CSceneList back = At();
    ASSERT_TRUE(back.Read());
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetFile(0), CString("a.ovx"));
    EXPECT_EQ(back.GetName(0), CString("a"));
    // The damaged file is kept aside whole, and the user told, naming it.
    const std::string path = dir.filePath("Scenes.cbx").toStdString();
    EXPECT_EQ(KeptAsideBytes(path), bytes.left(bytes.size() - 3).toStdString());
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_TRUE(responder.Asked()[0].text.find(path) != std::string::npos);
}
