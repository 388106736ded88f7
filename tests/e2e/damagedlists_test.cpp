// A stored list damaged so that it names one of its objects twice, or holds
// a null where a record belongs, met where the user meets it in the running
// program: at the login, at a change of user, in the Newsroom, in Internet
// Providers, in a scene chosen from the Scenes menu, at the start. Each time
// the file is kept aside holding what it held, the user is told naming it,
// and the program goes on; the checked build stops at an object freed twice.
#include <gtest/gtest.h>

#include "core/dirmanager.h"
#include "core/usersdata.h"
#include "core/windowplacements.h"
#include "e2e/realprogram.h"
#include "net/appdata.h"
#include "net/netwiring.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/ui/dialog.h"
#include "resources/commands.h"
#include "scene/clocks.h"
#include "scene/dib.h"
#include "scene/scenedoc.h"
#include "support/bytes.h"
#include "support/keptaside.h"

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using testbytes::ReadBytes;

namespace {

const std::string kBackReference("\x02\x00", 2);  // the first object of the file, after its class
const std::string kNullTag("\x00\x00", 2);

uint16_t Word(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
void SetWord(std::string& b, size_t at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// A list at the end of its file, its count at that place: one element more,
// a reference back to the file's first object.
void OneMoreNamingTheFirst(std::string& b, size_t countAt)
{
    SetWord(b, countAt, uint16_t(Word(b, countAt) + 1));
    b += kBackReference;
}

// Where the record of a scene file's last sprite begins.
size_t LastSpriteAt(const std::string& path)
{
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    auto* fields = static_cast<CSceneDoc*>(RUNTIME_CLASS(CSceneDoc)->CreateObject());
    fields->CSceneDoc::Serialize(ar);
    delete fields;
    LONG flag = 0;
    ar >> flag;
    if (flag) {
        CDIB background;
        background.Serialize(ar);
    }
    const DWORD count = ar.ReadCount();
    EXPECT_GE(count, 2u);
    for (DWORD i = 0; i + 1 < count; ++i)
        delete ar.ReadObject(nullptr);
    ar.Flush();
    return size_t(file.GetPosition());
}

class DamagedLists : public RealProgram {
public:
    static std::string BasePath() { return theApp.GetBaseDirectory().c_str(); }
    static std::string UserPath() { return theApp.GetUserDirectory().c_str(); }
    static std::string UsersPath() { return theApp.GetDirManager()->GetUsersDirectory().c_str(); }
    static std::string RTResPath() { return theApp.GetRTResDirectory().c_str(); }
};

struct Case {
    const char* name;
    // The file as the program writes it; its path.
    std::function<std::string()> make;
    std::function<void(const std::string& path, std::string& bytes)> damage;
    // Met at the start: the program is started again.
    bool restart;
    // What the user does where the file is read.
    std::function<void()> step;
};

class DamagedListMet : public DamagedLists, public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedListMet, IsKeptAsideAndTheUserTold)
{
    const Case& c = GetParam();
    const std::string path = c.make();
    // What the program writes at its end is written before the damage.
    if (c.restart)
        StopProgram();
    std::string bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty()) << path;
    c.damage(path, bytes);
    ::unlink(path.c_str());
    testbytes::WriteBytes(path, bytes);

    CModalResponder r;
    r.SetDefaultDialogScript([](CWnd*) { return IDCANCEL; });
    if (c.restart)
        StartProgram();
    c.step();

    ASSERT_NE(g_pMainFrame, nullptr);
    EXPECT_EQ(KeptAside(path).size(), 1u);
    EXPECT_EQ(KeptAsideBytes(path), bytes);
    bool bTold = false;
    for (const ModalQuestion& q : r.Asked())
        bTold = bTold || (q.kind == ModalQuestion::MessageBox && q.text.find(path) != std::string::npos);
    EXPECT_TRUE(bTold) << "the user was not told of " << path;
}

void ChooseMainMenuItem(UINT nCommand) { RealProgram::ChooseMenuItem(g_pMainFrame, nCommand); }

// A scene of the installation, its last sprite's record replaced.
std::function<void(const std::string&, std::string&)> LastSpriteMade(const std::string& tag)
{
    return [tag](const std::string& path, std::string& b) { b = b.substr(0, LastSpriteAt(path)) + tag; };
}

const Case kCases[] = {
    {"DocumentTypesOneMoreAtTheLogin", [] { return DamagedLists::UserPath() + "velnaro.prf"; },
     [](const std::string&, std::string& b) {
         // The count stands before the first type's class record; the one
         // more is read from the record after the list.
         const size_t name = b.find("CMimeTypeInfo");
         ASSERT_NE(name, std::string::npos);
         SetWord(b, name - 8, uint16_t(Word(b, name - 8) + 1));
     },
     true, [] {}},
    {"WindowPositionTwiceAtAChangeOfUser",
     [] {
         theApp.SavePlacement(
             "CMainFrame", WINDOWPLACEMENT{sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, {}, {}, RECT{10, 20, 600, 500}});
         theApp.SavePlacement(
             "CHtmlFrame", WINDOWPLACEMENT{sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, {}, {}, RECT{30, 40, 500, 400}});
         return DamagedLists::UserPath() + kWindowPositionsFile;
     },
     [](const std::string&, std::string& b) { OneMoreNamingTheFirst(b, 0); }, true,
     [] { ChooseMainMenuItem(ID_LOGIN_DIFFERENT_USER); }},
    {"ClockTwiceInTheNewsroom",
     [] {
         CClockList clocks;
         clocks.Load();
         return DamagedLists::UserPath() + "clocks.dat";
     },
     [](const std::string&, std::string& b) { OneMoreNamingTheFirst(b, 0); }, false,
     [] { ChooseMainMenuItem(ID_SCENE_FIRST + 2); }},
    {"ProviderTwiceInInternetProviders",
     [] {
         CAppData providers;
         for (const char* name : {"One", "Two"}) {
             auto* entry = new CProviderEntry;
             entry->name = name;
             providers.AddProvider(entry);
         }
         EXPECT_TRUE(providers.Save());
         return DamagedLists::BasePath() + "appdata.dat";
     },
     [](const std::string&, std::string& b) {
         // The three reserved strings, empty, end the file.
         ASSERT_EQ(b.substr(b.size() - 3), std::string(3, '\0'));
         SetWord(b, 0, uint16_t(Word(b, 0) + 1));
         b.insert(b.size() - 3, kBackReference);
     },
     false, [] { ChooseMainMenuItem(ID_SETUP_PROVIDERS); }},
    {"SceneSpriteTwiceFromTheScenesMenu", [] { return DamagedLists::RTResPath() + theApp.GetSceneFile(2).c_str(); },
     LastSpriteMade(kBackReference), false, [] { ChooseMainMenuItem(ID_SCENE_FIRST + 2); }},
    {"SceneNullSpriteFromTheScenesMenu", [] { return DamagedLists::RTResPath() + theApp.GetSceneFile(2).c_str(); },
     LastSpriteMade(kNullTag), false, [] { ChooseMainMenuItem(ID_SCENE_FIRST + 2); }},
    {"AccountTwiceAtTheStart", [] { return DamagedLists::UsersPath() + kUsersFileName; },
     [](const std::string&, std::string& b) { OneMoreNamingTheFirst(b, 8); }, true, [] {}},
};

INSTANTIATE_TEST_SUITE_P(Where, DamagedListMet, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
