// The program's data files under damage, crashes and moves, each start a real
// start of the program in a process of its own (this test executable run as
// a child): every data file of a started home damaged in turn, the program
// killed while it saves, and a data folder moved to another path.
#include <gtest/gtest.h>

#include "browser/browserwiring.h"
#include "browser/navigate.h"
#include "core/appservices.h"
#include "core/corewiring.h"
#include "core/dirmanager.h"
#include "core/mainfrm.h"
#include "core/tipdlg.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "e2e/childtest.h"
#include "e2e/startapp.h"
#include "net/netwiring.h"
#include "platform/ui/afxres.h"
#include "platform/base/archive.h"
#include "platform/ui/dialog.h"
#include "platform/ui/doc.h"
#include "platform/base/file.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wndtable.h"
#include "resources/resources.h"
#include "scene/scenewiring.h"
#include "support/paths.h"
#include "support/pump.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ---- the child: one start of the program ----------------------------------

// What the child was asked to do, and where it reports.
const char kModeVar[] = "VELNARO_DATAFILES_MODE";  // "start", or "kill" and a count
const char kReportVar[] = "VELNARO_DATAFILES_REPORT";

void WriteReport(const std::string& path, BOOL started, const CModalResponder& r)
{
    std::ofstream out(path, std::ios::trunc);
    out << (started ? "started" : "refused") << "\n";
    for (const ModalQuestion& q : r.Asked())
        if (q.kind == ModalQuestion::MessageBox)
            out << q.text << "\n";
}

// The dialogs of a start, answered as a person would: the set-up wizard of a
// first start (after a damaged users file) finished as it stands, the
// login's user list by a double click on the first account.
int AnswerDialog(CWnd* dlg)
{
    if (dynamic_cast<CPropertySheet*>(dlg))
        return ID_WIZFINISH;
    // The start's tip of the day, told not to come again, so that the later
    // starts of a home leave its preference file as it is.
    if (dynamic_cast<CTipDlg*>(dlg)) {
        CWnd* show = dlg->GetDlgItem(1590);
        if (show)
            dlg->SendMessage(WM_COMMAND, MAKELONG(1590, BN_CLICKED), reinterpret_cast<LPARAM>(show->m_hWnd));
        return IDCANCEL;
    }
    CWnd* item = dlg->GetDlgItem(1000);
    auto* list = dynamic_cast<CListBox*>(item);
    if (!list || list->GetCount() == 0)
        return IDCANCEL;
    list->SetCurSel(0);
    dlg->SendMessage(WM_COMMAND, MAKELONG(1000, LBN_DBLCLK), reinterpret_cast<LPARAM>(list->m_hWnd));
    return IDCANCEL;
}

// Everything the program keeps, saved over and over (until killed).
[[noreturn]] void SaveForever()
{
    CUsersData* users = g_pApp->GetUsersData();
    CDirManager* dirs = g_pApp->GetDirManager();
    CDocument* doc = g_pMainFrame ? g_pMainFrame->GetActiveDocument() : nullptr;
    const CString scene = g_pApp->GetSceneCount() > 0 ? dirs->GetRTResDirectory() + g_pApp->GetSceneFile(0) : CString();
    for (unsigned n = 0;; ++n) {
        // Changing sizes, so an old and a new file differ.
        CString name;
        name.Format("Saved %u %s", n, std::string(n % 97, 'x').c_str());
        g_pApp->GetUserPreferences()->m_general.m_strReserved[0] = name;
        g_pApp->GetUserPreferences()->SaveToUserDirectory(*dirs);
        if (users->GetCount() > 0)
            users->GetAt(0)->m_nLabelThreshold = LONG(n % 9);
        users->Save();
        dirs->Save();
        g_pApp->WriteSceneList();
        if (doc && !scene.IsEmpty())
            doc->OnSaveDocument(scene);
    }
}

// The child's body: the program's main without its loop, every question
// answered with its default button and written to the report.
int RunChild(const std::string& mode, const std::string& report)
{
    RegisterVelnaroResources();
    RegisterNetLayer();
    RegisterSceneLayer();
    RegisterBrowserLayer();
    RegisterCoreLayer();
    CModalResponder responder;
    responder.SetDefaultDialogScript(AnswerDialog);
    const BOOL started = StartApp();
    if (started)
        RunEventsFor(100);
    WriteReport(report, started, responder);
    if (mode.rfind("kill", 0) == 0 && started) {
        // A copy of the started program saves in a loop and is killed at a
        // random moment, again and again; this one then ends without a save.
        std::mt19937 rng{unsigned(::getpid())};
        const int count = std::atoi(mode.c_str() + 4);
        for (int i = 0; i < count; ++i) {
            const pid_t saver = ::fork();
            if (saver == 0)
                SaveForever();
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(rng)));
            ::kill(saver, SIGKILL);
            ::waitpid(saver, nullptr, 0);
        }
        std::_Exit(0);
    }
    if (g_pMainFrame && IsWindow(g_pMainFrame->m_hWnd))
        g_pMainFrame->DestroyWindow();
    theApp.ExitInstance();
    std::_Exit(0);
}

TEST(DataFilesChild, DISABLED_Start)
{
    const char* mode = std::getenv(kModeVar);
    const char* report = std::getenv(kReportVar);
    if (!mode || !report)
        GTEST_SKIP() << "run by the data-file tests";
    RunChild(mode, report);
}

// ---- the parent ------------------------------------------------------------

struct ChildResult {
    bool started = false;
    std::vector<std::string> asked;
};

pid_t Spawn(const std::string& home, const std::string& mode, const std::string& report)
{
    return StartChildTest("DataFilesChild.DISABLED_Start", home, {{kModeVar, mode}, {kReportVar, report}});
}

ChildResult ReadReport(const std::string& report)
{
    ChildResult r;
    std::ifstream in(report);
    std::string line;
    if (std::getline(in, line))
        r.started = line == "started";
    while (std::getline(in, line))
        r.asked.push_back(line);
    return r;
}

// Bounded: a start that hangs (a FIFO read) fails the test rather than it.
ChildResult StartProgram(const std::string& home, const std::string& mode = "start", int boundSeconds = 120)
{
    const std::string report = home + ".report";
    ::unlink(report.c_str());
    const pid_t pid = Spawn(home, mode, report);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the program did not end its start in " << boundSeconds << " s: " << home;
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ChildResult r = ReadReport(report);
    ::unlink(report.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << " in " << home;
    return r;
}

// Every entry of a tree: relative path -> kind and content (a link: its text).
struct Entry {
    char kind = 'f';  // f file, d directory, p FIFO, l link
    std::string data;
};
using Tree = std::map<std::string, Entry>;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Walk(const std::string& root, const std::string& rel, Tree& out)
{
    DIR* d = ::opendir((root + rel).c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string r = rel + name;
        struct stat st;
        if (::lstat((root + r).c_str(), &st) != 0)
            continue;
        Entry entry;
        if (S_ISLNK(st.st_mode)) {
            char buf[4096];
            const ssize_t n = ::readlink((root + r).c_str(), buf, sizeof buf);
            entry = {'l', std::string(buf, size_t(std::max<ssize_t>(n, 0)))};
        } else if (S_ISDIR(st.st_mode)) {
            entry.kind = 'd';
            Walk(root, r + "/", out);
        } else if (S_ISFIFO(st.st_mode)) {
            entry.kind = 'p';
        } else {
            entry.data = ReadAll(root + r);
        }
        out[r] = entry;
    }
    ::closedir(d);
}

Tree Snapshot(const std::string& root)
{
    Tree t;
    Walk(root + "/", "", t);
    return t;
}

void CopyTree(const std::string& from, const std::string& to)
{
    const std::string cmd = "cp -a '" + from + "/.' '" + to + "/'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

void WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// A file's bytes with the home's own path written as "<home>", plain or in
// hexadecimal as the registry store writes its values, so homes compare.
std::string InHome(std::string data, const std::string& home)
{
    std::string hex;
    for (unsigned char c : home) {
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 15];
    }
    for (const std::string& form : {home, hex})
        for (size_t at; (at = data.find(form)) != std::string::npos;)
            data.replace(at, form.size(), "<home>");
    return data;
}

bool IsAside(const std::string& rel) { return rel.find(".damaged-") != std::string::npos; }

// The data files of a home: what the program reads back with its own
// readers (pictures, sounds and pages of the installation are not its data).
bool IsDataFile(const std::string& rel)
{
    static const char* const kNotData[] = {".bmp", ".BMP", ".wav", ".WAV", ".flc", ".FLC", ".gif",
                                           ".jpg", ".htm", ".txt", ".ico", ".png", ".hlp"};
    for (const char* ext : kNotData) {
        const size_t n = std::strlen(ext);
        if (rel.size() > n && rel.compare(rel.size() - n, n, ext) == 0)
            return rel.find("deskanim") != std::string::npos;
    }
    return rel.rfind("dib/", 0) != 0 && !IsAside(rel);
}

// A home started once from nothing, with two accounts; its data files.
class DataFiles : public ::testing::Test {
protected:
    QTemporaryDir work;
    std::string fresh;

    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        fresh = Dir("fresh");
        MakeAccounts(fresh, {"Administrator", "Pat"});
        const ChildResult first = StartProgram(fresh);
        ASSERT_TRUE(first.started);
        ASSERT_TRUE(first.asked.empty()) << first.asked.front();
    }

    std::string Dir(const std::string& name)
    {
        const std::string path = work.path().toStdString() + "/" + name;
        ::mkdir(path.c_str(), 0700);
        return path;
    }

    static void MakeAccounts(const std::string& home, const std::vector<const char*>& names)
    {
        CModalResponder quiet;
        CUsersData users;
        const std::string base = home + "/";
        users.SetDirectories(base.c_str(), (base + "users/").c_str());
        ASSERT_TRUE(users.CreateUsersDirectory());
        for (const char* name : names) {
            CUserInfo account;
            account.SetName(name);
            ASSERT_GE(users.CreateUser(account), 0);
        }
        ASSERT_TRUE(users.Save());
    }

    static std::vector<std::string> Accounts(const std::string& home)
    {
        CUsersData users;
        const std::string base = home + "/";
        users.SetDirectories(base.c_str(), (base + "users/").c_str());
        std::vector<std::string> names;
        CModalResponder quiet;
        if (users.Load())
            for (int i = 0; i < users.GetCount(); ++i)
                names.push_back(users.GetAt(i)->GetName().c_str());
        return names;
    }

    std::vector<std::string> DataFilesOf(const Tree& t) const
    {
        std::vector<std::string> files;
        for (const auto& [rel, e] : t)
            if (e.kind == 'f' && IsDataFile(rel))
                files.push_back(rel);
        return files;
    }
};

enum Damage { emptied, cutTo1, cutHalf, cutLast, flipped, hugeLength, directory, fifo, linked };
const char* const kDamageNames[] = {"empty",           "cut at 1 byte", "cut at half",
                                    "cut at length-1", "flipped bytes", "huge length field",
                                    "directory",       "FIFO",          "symbolic link"};

// Applies the damage; returns the bytes the file holds afterwards.
std::string Apply(Damage d, const std::string& path, const std::string& good, const std::string& victim)
{
    std::string bytes = good;
    switch (d) {
    case emptied: bytes.clear(); break;
    case cutTo1: bytes = good.substr(0, 1); break;
    case cutHalf: bytes = good.substr(0, good.size() / 2); break;
    case cutLast: bytes = good.substr(0, good.size() ? good.size() - 1 : 0); break;
    case flipped:
        for (size_t i = 0; i < bytes.size(); i += std::max<size_t>(1, bytes.size() / 7))
            bytes[i] = char(bytes[i] ^ 0x5A);
        break;
    case hugeLength:
        // The first length or count field of an archive sits in the first
        // eight bytes; every one of them is set to its largest value.
        for (size_t i = 0; i < std::min<size_t>(8, bytes.size()); ++i)
            bytes[i] = char(0xFF);
        break;
    case directory:
        ::unlink(path.c_str());
        ::mkdir(path.c_str(), 0700);
        return {};
    case fifo:
        ::unlink(path.c_str());
        ::mkfifo(path.c_str(), 0600);
        return {};
    case linked:
        // The link names a file outside the home, holding the good bytes.
        WriteAll(victim, good);
        ::unlink(path.c_str());
        EXPECT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
        return good;
    }
    WriteAll(path, bytes);
    return bytes;
}

}  // namespace

// The data files of a started home, the rows of the table below.
const char* const kDataFiles[] = {
    "Library.dat",          "Urls.dat",           "cache/Contents.",    "cache/Contents.usr",   "dirs.dat",
    "registry.dat",         "rtres/Scenes.cbx",   "rtres/colordat.tbl", "rtres/desk.ovx",       "rtres/deskanim.bmp",
    "rtres/library.ovx",    "rtres/map.ovx",      "rtres/newsroom.ovx", "users/U1/History.cbh", "users/U1/velnaro.prf",
    "users/U2/velnaro.prf", "users/zulbanqe.hum",
};

// The table names every data file a start leaves in a home.
TEST_F(DataFiles, TheMatrixCoversEveryDataFile)
{
    EXPECT_EQ(DataFilesOf(Snapshot(fresh)), std::vector<std::string>(std::begin(kDataFiles), std::end(kDataFiles)));
}

// The browser's busy animation is installed beside the scenes, as drawn.
TEST_F(DataFiles, BrowserAnimationIsInstalled)
{
    const Tree t = Snapshot(fresh);
    ASSERT_TRUE(t.count("rtres/brwsanim.bmp"));
    EXPECT_EQ(t.at("rtres/brwsanim.bmp").data, ReadAll(testpaths::SourceDir() + "/resources/res/bitmap/brwsanim.bmp"));
}

class DamageMatrix : public DataFiles, public ::testing::WithParamInterface<const char*> {};

// Every data file x every damage: the program starts (or refuses, naming the
// file), the damaged file is kept aside (and the user told, naming it) unless
// it read whole, no other file changes, nothing is written through a link,
// and the next start is a plain one. One file's rows per test, four at a time.
TEST_P(DamageMatrix, EveryDamage)
{
    const Tree good = Snapshot(fresh);
    // A second start of the undamaged home: what every file holds after one.
    const std::string clean = Dir("clean");
    CopyTree(fresh, clean);
    ASSERT_TRUE(StartProgram(clean).started);
    const Tree afterClean = Snapshot(clean);
    const std::vector<std::string> files = {GetParam()};
    ASSERT_TRUE(good.count(files[0]));

    struct Row {
        std::string rel;
        Damage damage;
        std::string home, victim, damaged;
        ChildResult first, second;
        bool secondRun = false;
        Tree after;
    };
    std::vector<Row> rows;
    for (const std::string& rel : files)
        for (int k = emptied; k <= linked; ++k) {
            Row row;
            row.rel = rel;
            row.damage = Damage(k);
            row.home = Dir("row" + std::to_string(rows.size()));
            CopyTree(fresh, row.home);
            row.victim = row.home + ".victim";
            row.damaged = Apply(row.damage, row.home + "/" + rel, good.at(rel).data, row.victim);
            rows.push_back(std::move(row));
        }
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < rows.size();) {
                Row& row = rows[i];
                row.first = StartProgram(row.home);
                // Started again when anything happened: nothing more to say.
                row.secondRun = !row.first.started || !row.first.asked.empty();
                if (row.secondRun)
                    row.second = StartProgram(row.home);
                row.after = Snapshot(row.home);
            }
        });
    for (std::thread& t : workers)
        t.join();

    std::vector<std::string> table;
    for (const Row& row : rows) {
        const std::string& rel = row.rel;
        const Damage damage = row.damage;
        SCOPED_TRACE(rel + " / " + kDamageNames[damage]);
        const Tree& after = row.after;
        bool named = false;
        for (const std::string& text : row.first.asked)
            named = named || text.find(row.home + "/" + rel) != std::string::npos;
        // Kept aside: an entry beside the file, holding what the file held.
        bool kept = false;
        for (const auto& [r, e] : after) {
            if (r.rfind(rel + ".damaged-", 0) != 0)
                continue;
            if ((damage == directory && e.kind == 'd') || (damage == fifo && e.kind == 'p') ||
                (e.kind == 'f' && e.data == row.damaged))
                kept = true;
        }
        const auto now = after.find(rel);
        const bool regular = now != after.end() && now->second.kind == 'f';
        const std::string nowData = regular ? InHome(now->second.data, row.home) : std::string();
        const bool readWhole = regular && damage != directory && damage != fifo &&
                               (now->second.data == row.damaged || nowData == InHome(good.at(rel).data, fresh) ||
                                (afterClean.count(rel) && nowData == InHome(afterClean.at(rel).data, clean)));

        EXPECT_TRUE(row.first.started || named) << "refused without naming the file";
        if (row.secondRun) {
            EXPECT_TRUE(row.second.started) << "the second start failed";
            // Told once: the second start asks nothing.
            EXPECT_TRUE(row.second.asked.empty()) << "asked again: " << row.second.asked.front();
        }
        // What the file held is still there, in it or kept aside.
        if (damage != linked) {
            EXPECT_TRUE(kept || readWhole || row.damaged.empty()) << "the damaged file is lost";
        }
        if (kept) {
            EXPECT_TRUE(named) << "kept aside without telling the user";
        }
        // Nothing written through a link.
        if (damage == linked) {
            EXPECT_EQ(ReadAll(row.victim), good.at(rel).data) << "written through the link";
        }
        // No other file changed.
        for (const auto& [r, e] : afterClean) {
            if (r == rel || IsAside(r) || e.kind != 'f' || !IsDataFile(r) || !good.count(r))
                continue;
            // A damaged users file is recovered as a first start, whose set-up
            // wizard writes its settings into the registry store.
            if (rel == "users/zulbanqe.hum" && r == "registry.dat")
                continue;
            // ... and logs in an account of its own, whose disk cache the
            // cache then is.
            if (rel == "users/zulbanqe.hum" && r == "cache/Contents.usr")
                continue;
            const auto it = after.find(r);
            EXPECT_TRUE(it != after.end() && InHome(it->second.data, row.home) == InHome(e.data, clean))
                << "changed: " << r;
        }
        table.push_back(rel + " | " + kDamageNames[damage] + " | " + (row.first.started ? "starts" : "refuses") +
                        (kept      ? " | kept aside"
                         : regular ? " | read"
                                   : " | missing") +
                        (named ? ", user told" : ""));
    }
    for (const std::string& line : table)
        std::printf("%s\n", line.c_str());
}

INSTANTIATE_TEST_SUITE_P(DataFiles, DamageMatrix, ::testing::ValuesIn(kDataFiles),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* p = info.param; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The program saving in a loop, killed at random moments: afterwards every
// file reads whole and the program starts, with nothing to keep aside; the
// temporary files of the killed saves are gone after that start.
TEST_F(DataFiles, KilledWhileSaving)
{
    // Four rounds of 25 kills, each round followed by a look at the files and
    // a start; bounded by the children's own bounds. A file that a clean start
    // leaves empty (the index of an empty disk cache) may stay empty.
    const Tree start = Snapshot(fresh);
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const ChildResult killer = StartProgram(fresh, "kill25");
        ASSERT_TRUE(killer.started);
        // Every data file whole: none empty, none kept aside.
        for (const auto& [rel, e] : Snapshot(fresh)) {
            EXPECT_FALSE(IsAside(rel)) << rel;
            const auto before = start.find(rel);
            if (e.kind == 'f' && IsDataFile(rel) && rel.find(".~") == std::string::npos &&
                !(before != start.end() && before->second.data.empty())) {
                EXPECT_FALSE(e.data.empty()) << rel << " empty";
            }
        }
        const ChildResult r = StartProgram(fresh);
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(r.asked.empty()) << r.asked.front();
        // The start removed what the killed saves left behind.
        for (const auto& [rel, e] : Snapshot(fresh)) {
            EXPECT_EQ(rel.find(".~"), std::string::npos) << "left behind: " << rel;
        }
        if (HasFailure())
            return;
    }
    EXPECT_EQ(Accounts(fresh), (std::vector<std::string>{"Administrator", "Pat"}));
}

// A data folder copied to another path: with the old one removed, and with it
// still there, the program starts on the new one with every account and
// touches nothing of the old one. "dirs.dat" as the program used to write it
// (absolute paths) moves as well as the relative form written now.
TEST_F(DataFiles, MovedDataFolder)
{
    // The absolute form an earlier version wrote.
    const std::string base = fresh + "/";
    {
        std::string bytes;
        for (const char* sub : {"cache/", "defaults/", "library/", "mail/", "rtres/", "temp/", "users/"}) {
            const std::string p = base + sub;
            bytes += char(p.size());
            bytes += p;
        }
        WriteAll(base + "dirs.dat", bytes);
    }
    for (const bool oldStays : {true, false}) {
        SCOPED_TRACE(oldStays ? "old folder still there" : "old folder removed");
        const std::string old = Dir(oldStays ? "old1" : "old2");
        CopyTree(fresh, old);
        const std::string moved = Dir(oldStays ? "moved1" : "moved2");
        CopyTree(old, moved);
        // The old folder's own dirs.dat names the fresh home's folders: make
        // it name its own, as it did before it was copied.
        {
            std::string bytes;
            for (const char* sub : {"cache/", "defaults/", "library/", "mail/", "rtres/", "temp/", "users/"}) {
                const std::string p = old + "/" + sub;
                bytes += char(p.size());
                bytes += p;
            }
            WriteAll(old + "/dirs.dat", bytes);
            WriteAll(moved + "/dirs.dat", bytes);
        }
        const Tree before = Snapshot(old);
        if (!oldStays) {
            ASSERT_EQ(std::system(("rm -rf '" + old + "'").c_str()), 0);
        }

        const ChildResult r = StartProgram(moved);
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(r.asked.empty()) << r.asked.front();
        EXPECT_EQ(Accounts(moved), (std::vector<std::string>{"Administrator", "Pat"}));
        // The new folder's directories are its own.
        CDirManager movedDirs((moved + "/").c_str());
        {
            CModalResponder quiet;
            movedDirs.Load(nullptr);
        }
        EXPECT_EQ(std::string(movedDirs.GetUsersDirectory()), moved + "/users/");
        EXPECT_EQ(std::string(movedDirs.GetRTResDirectory()), moved + "/rtres/");
        if (oldStays) {
            const Tree afterOld = Snapshot(old);
            EXPECT_EQ(afterOld.size(), before.size());
            for (const auto& [rel, e] : before) {
                const auto it = afterOld.find(rel);
                EXPECT_TRUE(it != afterOld.end() && it->second.data == e.data) << "old folder changed: " << rel;
            }
        } else {
            struct stat st;
            EXPECT_NE(::stat(old.c_str(), &st), 0) << "the old folder was made again";
        }
    }
}
