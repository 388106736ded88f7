// Every byte of every kind of data file the program reads, damaged in turn:
// a real file of each kind, written by the program's own writer in a started
// program's home, has each of its bytes changed (inverted, one more, and the
// two bytes from there made a null or a back reference) and is read back by
// the program's own reader, then used as the program uses it. Each read either takes the file or keeps it aside
// (holding the bytes it held, the user told); none crashes. In the checked build the address sanitizer stops the run at
// an object freed twice or used after it went.
#include <gtest/gtest.h>

#include "browser/history.h"
#include "core/censoredlist.h"
#include "core/dirmanager.h"
#include "core/helperdata.h"
#include "core/newsserversdata.h"
#include "core/scenelist.h"
#include "core/standardurls.h"
#include "core/userinfo.h"
#include "core/userprefs.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "core/windowplacements.h"
#include "e2e/realprogram.h"
#include "ftp/ftpsites.h"
#include "mail/addrbook.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/msgheader.h"
#include "net/appdata.h"
#include "news/newsdoc.h"
#include "news/newsservers.h"
#include "news/nntpheader.h"
#include "news/newssource.h"
#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/filesystem.h"
#include "platform/base/wintime.h"
#include "resources/commands.h"
#include "platform/base/safefile.h"
#include "scene/clocks.h"
#include "scene/dib.h"
#include "scene/library.h"
#include "scene/monitors.h"
#include "scene/orvixsprite.h"
#include "scene/scenedoc.h"
#include "scene/scenefiles.h"
#include "support/bytes.h"
#include "support/keptaside.h"
#include "support/sceneitem.h"
#include "telnet/telnetdoc.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using testbytes::ReadBytes;

namespace {

// The file's bytes written afresh (a file the program left read-only too).
void PutBytes(const std::string& path, const std::string& bytes)
{
    ::unlink(path.c_str());
    // The old name is removed first because a read-only file cannot be opened for writing, while
    // unlinking it needs only leave to change the folder. The write then makes a new file.
    testbytes::WriteBytes(path, bytes);
}

// What the damaged-file rule tells the user, as it is told.
struct CToldTexts : IDamagedFileTeller {
    // Holds the texts in the order told. Sweep also appends the texts of message boxes here, so
    // one search covers both ways of telling the user.
    std::vector<std::string> texts;
    // The rule is given the address of this object, which is why it can be neither copied nor
    // assigned. The destructor registers null and not the teller before it, so two of these must
    // not overlap in life: the end of the second would leave the first hearing nothing.
    CToldTexts() { RegisterDamagedFileTeller(this); }
    ~CToldTexts() override { RegisterDamagedFileTeller(nullptr); }
    CToldTexts(const CToldTexts&) = delete;
    CToldTexts& operator=(const CToldTexts&) = delete;
    void TellDamagedFile(const CString& strText) override { texts.push_back(strText.c_str()); }
};

// One kind of data file: made by the program's writer at a path, and read
// back (and used) by the program's reader.
struct FileKind {
    const char* name;
    // Called once for each sweep. It must leave a file with at least one byte at the path it
    // returns, or the sweep stops at its first check.
    std::function<std::string()> make;  // the path of the file written
    // Called once on the good file and again after each change, so it must leave nothing behind
    // that alters the next read. Readers that take a folder instead of a file ignore the path and
    // use the folder they captured.
    std::function<void(const std::string& path)> read;
};

// Runs each test inside a started program, so the folders below are those of a real home. A test
// describes its files as FileKind values and hands them one by one to Sweep, which does all the
// damaging, counting and judging.
class DamagedBytes : public RealProgram {
protected:
    std::string Base() const { return theApp.GetBaseDirectory().c_str(); }
    std::string UserDir() const { return theApp.GetUserDirectory().c_str(); }
    // A folder of the home of the test's own.
    std::string Folder(const char* name) const
    {
        // Base() must end in a slash for this to join up, and the result ends in one too, so
        // callers append a file name directly. The name may be several folders deep, as in
        // "sweep/base/users", hence the making of a whole tree.
        const std::string dir = Base() + name + "/";
        MakeDirectoryTree(dir.c_str());
        return dir;
    }

    // Each byte inverted and each byte one more, and at each place the two
    // bytes an object record begins with made a null tag and a reference back
    // to the first object of the file (index 2, after its class), as a
    // record read out of step finds them; read back in turn: what is kept
    // aside holds the bytes the file held and the user is told, and nothing
    // crashes. The outcomes, counted, for the table.
    void Sweep(const FileKind& kind)
    {
        // Puts the kind's name on each failure reported during this sweep, including those raised
        // inside the make and read functions, which do not know which kind they serve.
        SCOPED_TRACE(kind.name);
        // Readers that tell in words of their own do so in a box.
        CModalResponder boxes;
        const std::string path = kind.make();
        // These bytes are held in memory for the whole sweep: every damaged version is made from
        // them, and they are put back at the end. A failed ASSERT here or below returns from Sweep
        // only, so the calling test goes on with its next kind.
        const std::string good = ReadBytes(path);
        ASSERT_FALSE(good.empty()) << path;
        ASSERT_TRUE(KeptAside(path).empty());
        // The undamaged file reads whole.
        {
            // The inner block ends this teller's life before the loop makes its own, as only one
            // may be registered at a time.
            CToldTexts told;
            kind.read(path);
            ASSERT_TRUE(KeptAside(path).empty()) << "the good file was kept aside";
            ASSERT_TRUE(told.texts.empty());
            // The text after the check is evaluated only when the check fails, so front() is never
            // called on an empty list.
            ASSERT_TRUE(boxes.Asked().empty()) << boxes.Asked().front().text;
        }
        // One way to damage a file, applied in place at the given byte. It may lengthen the
        // string: at the last byte of a 10-byte file, i = 9, the two-byte changes replace one byte
        // with two and leave 11.
        struct Change {
            const char* what;
            std::function<void(std::string&, size_t)> apply;
        };
        // Inverting turns 0x0F into 0xF0, and one more turns 0xFF into 0x00. The two-byte strings
        // are built with their length stated, since a string made from the literal alone would
        // stop at its null byte. The reference is low byte first, so 02 00 is index 2.
        const Change changes[] = {
            {"inverted", [](std::string& b, size_t i) { b[i] = char(~b[i]); }},
            {"one more", [](std::string& b, size_t i) { b[i] = char(b[i] + 1); }},
            {"a null tag", [](std::string& b, size_t i) { b.replace(i, 2, std::string(2, '\0')); }},
            {"a reference back", [](std::string& b, size_t i) { b.replace(i, 2, std::string("\x02\x00", 2)); }},
        };
        size_t nKept = 0, nRead = 0;
        // Faults are gathered here and reported after the loop, so that one bad place does not
        // hide the others and a reader wrong at every byte does not flood the output.
        std::vector<std::string> faults;
        for (size_t i = 0; i < good.size(); ++i)
            for (const Change& change : changes) {
                // Each change starts from a fresh copy of the good bytes, so damage never adds up
                // and a fault can be traced to one place and one change.
                std::string bad = good;
                change.apply(bad, i);
                // A null tag written over two bytes already zero changes nothing. Such a round
                // would read the good file again and swell the count, so it is skipped; the two
                // totals can therefore come to less than four times the file's size.
                if (bad == good)
                    continue;
                // Written anew in each round, because the read before may have moved the file
                // aside or put another in its place.
                PutBytes(path, bad);
                CToldTexts told;
                // The responder lives for the whole sweep and its list keeps growing, so this
                // marks where the present read begins. With 5 boxes before and 7 after, the loop
                // below takes those at 5 and 6.
                const size_t nAsked = boxes.Asked().size();
                kind.read(path);
                for (size_t k = nAsked; k < boxes.Asked().size(); ++k)
                    told.texts.push_back(boxes.Asked()[k].text);
                const std::vector<std::string> aside = KeptAside(path);
                const std::string where = "byte " + std::to_string(i) + ", " + change.what;
                // No copy kept aside counts as read. What the reader made of the changed bytes is
                // not judged, since many changes give a file that is still well formed; such a
                // round has only to come through without a crash.
                if (aside.empty()) {
                    ++nRead;
                    continue;
                }
                ++nKept;
                // Exactly one copy is wanted, holding the damaged bytes and not the good ones or a
                // rewritten file. Two copies from one read would be a fault even if both were
                // right.
                if (aside.size() != 1 || KeptAsideBytes(path) != bad)
                    faults.push_back(where + ": the copy kept aside does not hold the damaged bytes");
                bool bNamed = false;
                // One text holding the full path is enough. A message that speaks of damage
                // without naming the file does not count as telling the user.
                for (const std::string& text : told.texts)
                    bNamed = bNamed || text.find(path) != std::string::npos;
                if (!bNamed)
                    faults.push_back(where + ": kept aside without telling the user");
                // The next round expects to find only its own copy. One left here would make that
                // round count two, or count as kept aside a file that was read.
                for (const std::string& copy : aside)
                    ::unlink(copy.c_str());
            }
        // The last round leaves a damaged file or a replacement. Putting the good one back matters
        // to what follows: the desk animation's sweep opens the scene file left by the sweep
        // before it.
        PutBytes(path, good);
        for (size_t i = 0; i < faults.size() && i < 10; ++i)
            ADD_FAILURE() << faults[i];
        // The full number is given here, as at most ten faults are listed above. EXPECT lets the
        // table line below be printed after a failure too.
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults";
        std::printf("%-16s %6zu bytes: %6zu read, %6zu kept aside\n", kind.name, good.size(), nRead, nKept);
    }
};

// ---- the accounts and settings ---------------------------------------------

FileKind PreferenceFile(const std::string& dir)
{
    // The folder is captured by value because these functions outlive this call. The kinds written
    // inside the tests may capture by reference, since Sweep returns before their variables go.
    return {"velnaro.prf",
            [dir] {
                CUserPreferences prefs;
                prefs.Load(dir.c_str());
                EXPECT_TRUE(prefs.Save(dir.c_str()));
                return dir + "velnaro.prf";
            },
            [dir](const std::string&) {
                CUserPreferences prefs;
                prefs.Load(dir.c_str());
                prefs.m_helpers.FindByExtension("gif");
                prefs.m_helpers.GetHandlerCode("text/html");
            }};
}

TEST_F(DamagedBytes, AccountsAndSettings)
{
    const std::string prefsDir = Folder("sweep/prefs");
    Sweep(PreferenceFile(prefsDir));

    // The users file: two accounts in a users folder of its own, whose
    // new accounts (made when the file is damaged) go after each read.
    const std::string usersBase = Folder("sweep/base");
    const std::string usersDir = Folder("sweep/base/users");
    Sweep({"zulbanqe.hum",
           [&] {
               CUsersData users;
               users.SetDirectories(usersBase.c_str(), usersDir.c_str());
               for (const char* name : {"Administrator", "Pat"}) {
                   CUserInfo account;
                   account.SetName(name);
                   EXPECT_GE(users.CreateUser(account), 0);
               }
               EXPECT_TRUE(users.Save());
               return usersDir + kUsersFileName;
           },
           [&](const std::string&) {
               {
                   // The block ends this store's life before the folders of the accounts it made
                   // are removed below.
                   CUsersData users;
                   users.SetDirectories(usersBase.c_str(), usersDir.c_str());
                   users.Load();
                   for (int i = 0; i < users.GetCount(); ++i)
                       users.GetAt(i)->GetName();
               }
               for (const char* made : {"U3", "U4"})
                   RemoveTree((usersDir + made).c_str());
           }});

    const std::string placesDir = Folder("sweep/places");
    Sweep({"Wndpos.dat",
           [&] {
               CWindowPlacements places;
               places.LoadPlacements(placesDir.c_str());
               WINDOWPLACEMENT wp{};
               wp.length = sizeof wp;
               wp.showCmd = SW_SHOWNORMAL;
               wp.rcNormalPosition = {10, 20, 300, 400};
               places.SavePlacement("CMainFrame", wp);
               places.SaveTreeColumns("CMailView", {100, 200, 300}, 1, TRUE);
               return placesDir + kWindowPositionsFile;
           },
           [&](const std::string&) {
               CWindowPlacements places;
               places.LoadPlacements(placesDir.c_str());
               // Left unset because the call is there to fill it. The result is not checked: once
               // the damaged file is kept aside, having no saved placement is a proper answer.
               WINDOWPLACEMENT wp;
               places.GetSavedPlacement("CMainFrame", wp);
           }});

    Sweep({"appdata.dat",
           [&] {
               CAppData data;
               data.AddProvider(new CProviderEntry("Provider One", "joe", "", "login:", "password:", "", 20.0f, 10.0f,
                                                   1.5f, 3, "pop.example", "smtp.example", "news.example", "",
                                                   "http://one.example/", "", "", "", "", "", ""));
               data.AddProvider(new CProviderEntry("Provider Two", "pat", "", "", "", "", 0.0f, 0.0f, 0.0f, 1, "", "",
                                                   "", "", "", "", "", "", "", "", ""));
               EXPECT_TRUE(data.Save());
               return Base() + "appdata.dat";
           },
           [](const std::string&) {
               CAppData data;
               data.FindProvider("Provider Two");
               // There is no count to go by, so the walk ends at the first index that gives null.
               for (int i = 0; data.GetProvider(i); ++i)
                   data.GetProvider(i)->ComputeCharges(60);
           }});

    // Nothing is written here: the started program already has this file in its home. Were it not
    // there, the sweep's check for an empty file would fail. Urls.dat below and Scenes.cbx in the
    // scenes test are taken the same way.
    Sweep({"dirs.dat", [&] { return Base() + "dirs.dat"; },
           [&](const std::string&) {
               CDirManager dirs(Base().c_str());
               dirs.Load(nullptr);
           }});

    Sweep({"Urls.dat", [&] { return Base() + "Urls.dat"; },
           [&](const std::string&) {
               CStandardUrls urls;
               urls.Load(Base().c_str(), nullptr);
           }});

    const std::string feedPath = Folder("sweep/feed") + "newsfeed.dat";
    Sweep({"newsfeed.dat",
           [&] {
               CNewsServersData feed;
               feed.SetFilePath(feedPath.c_str());
               feed.m_servers.Add("news.one.example");
               feed.m_servers.Add("news.two.example");
               EXPECT_TRUE(feed.Save());
               return feedPath;
           },
           [](const std::string& path) {
               CNewsServersData feed;
               feed.SetFilePath(path.c_str());
               feed.Load();
           }});

    const std::string ratingPath = Folder("sweep/ratings") + "Velns001.dat";
    Sweep({"rating list",
           [&] {
               CCensoredList list(ratingPath.c_str());
               list.Add(2, "http://one.example/a/b", 0);
               list.Add(4, "http://one.example/c", 0);
               list.Add(1, "ftp://two.example/", 0x7F000001);
               EXPECT_TRUE(list.Save());
               return ratingPath;
           },
           [](const std::string& path) {
               CCensoredList list(path.c_str());
               list.Load();
               for (int i = 0; i < list.GetPathCount(); ++i) {
                   CString text;
                   list.GetPathText(text, i);
               }
           }});
}

// ---- the scenes ------------------------------------------------------------

TEST_F(DamagedBytes, Scenes)
{
    // Scenes read here find their desk animation beside them.
    const std::string rtres = Folder("sweep/rtres");
    SetSceneResourceDir(rtres);
    // The resource folder is a setting of the whole process. Putting it back in a destructor
    // covers the early return of the ASSERT below as well as the normal end.
    struct Restore {
        ~Restore() { SetSceneResourceDir(theApp.GetRTResDirectory().c_str()); }
    } restore;
    {
        std::unique_ptr<COrvixSprite> anim(MakeSceneItem(4, 6, 5, 5, 5, int(ID_DESK_BROWSER), 2, 1));
        // The call names COrvixSprite, which bypasses the virtual call: only that class's part of
        // the item is written, with nothing a class derived from it would add.
        ASSERT_TRUE(WriteArchiveFile((rtres + "deskanim.bmp").c_str(),
                                     [&](CArchive& ar) { anim->COrvixSprite::Serialize(ar); }));
    }
    const auto openScene = [](const std::string& path) {
        auto* doc = static_cast<CAnimDoc*>(RUNTIME_CLASS(CAnimDoc)->CreateObject());
        doc->OnOpenDocument(path.c_str());
        for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;)
            static_cast<CSprite*>(doc->m_sprites.GetNext(pos))->GetZ();
        // As in MFC, closing a document deletes it, so no delete follows. The document built by
        // the writer below is never opened or closed and is deleted there by hand.
        doc->OnCloseDocument();
    };
    Sweep({"scene (.ovx)",
           [&] {
               auto* doc = static_cast<CAnimDoc*>(RUNTIME_CLASS(CAnimDoc)->CreateObject());
               doc->m_strName = "Small";
               auto* back = new CDIB;
               back->Create(8, 6);
               doc->SetBackground(back, FALSE);
               doc->m_sprites.AddByZ(MakeSceneItem(3, 2, 1, 1, 1, int(ID_DESK_BROWSER)));
               doc->m_sprites.AddByZ(MakeSceneItem(2, 4, 2, 2, 2, 0, 2, 1));
               doc->m_sprites.AddByZ(MakeSceneItem(2, 2, 3, 3, 3, 0));
               const std::string path = rtres + "small.ovx";
               EXPECT_TRUE(WriteArchiveFile(path.c_str(), [doc](CArchive& ar) { doc->Serialize(ar); }));
               delete doc;
               return path;
           },
           openScene});

    // The bytes damaged are the animation's, but the reader opens the scene, which loads the
    // animation from beside it. This sweep must therefore come after the scene's, which leaves
    // small.ovx whole.
    Sweep({"deskanim.bmp", [&] { return rtres + "deskanim.bmp"; },
           [&](const std::string&) { openScene(rtres + "small.ovx"); }});

    Sweep({"Scenes.cbx", [] { return std::string(theApp.GetRTResDirectory().c_str()) + "Scenes.cbx"; },
           [](const std::string&) {
               CSceneList list;
               list.SetLocation(theApp.GetRTResDirectory(), "Scenes.cbx");
               list.Read();
               for (int i = 0; i < list.GetCount(); ++i)
                   list.GetScenePath(i);
           }});

    // The user's clocks, monitors and library, in the logged-in user's folder.
    Sweep({"clocks.dat",
           [&] {
               CClockList clocks;
               clocks.Load();
               return UserDir() + "clocks.dat";
           },
           [](const std::string&) {
               // No list is made here; the names are asked for by number, 0 to 4. However many of
               // these calls meet the damage, just one copy may be kept aside.
               for (int n = 0; n < 5; ++n)
                   GetClockName(n);
           }});

    Sweep({"monitors.dat",
           [&] {
               CMonitorList monitors;
               EXPECT_TRUE(monitors.Save());
               return UserDir() + "monitors.dat";
           },
           [](const std::string&) {
               CMonitorList monitors;
               for (int n = 0; n <= 8; ++n)
                   monitors.GetMonitor(n);
           }});

    Sweep({"Library.dat",
           [&] {
               const std::string path = Base() + "Library.dat";
               CLibrary library("Administrator");
               library.Load(path.c_str());
               for (const char* name : {"Shared", "Mine"}) {
                   CSection bookcase(name);
                   // Gives one section of each sort: "Mine" begins with M and is private, "Shared"
                   // is not.
                   bookcase.m_bPrivate = name[0] == 'M';
                   // The library holds a copy of the section, found again by the index returned.
                   // The book must go into that copy, as the local one is gone at the end of this
                   // round.
                   CSection* pAdded = library.GetSection(library.AddSectionCopy(bookcase));
                   auto* book = new CBook;
                   book->SetProperties(name, name, "http://one.example/", 0, RGB(10, 20, 30));
                   pAdded->AddBook(book);
               }
               EXPECT_TRUE(library.Save(path.c_str()));
               return path;
           },
           [](const std::string& path) {
               CLibrary library("Administrator");
               library.Load(path.c_str());
               for (int i = 0; i < library.GetSectionCount(); ++i)
                   library.GetSection(i)->GetBookCount();
           }});
}

// ---- the tools' files ------------------------------------------------------

TEST_F(DamagedBytes, ToolFiles)
{
    const std::string historyPath = UserDir() + "History.cbh";
    Sweep({"History.cbh",
           [&] {
               CURLHistory history;
               history.Load(historyPath.c_str());
               // Fixed times, 100 seconds apart, keep the times stored in the file the same from
               // run to run.
               history.RecordVisit("http://one.example/", CTime(1700000000));
               history.RecordVisit("http://two.example/page", CTime(1700000100));
               EXPECT_TRUE(history.Save(historyPath.c_str()));
               return historyPath;
           },
           [](const std::string& path) {
               CURLHistory history;
               history.Load(path.c_str());
           }});

    const std::string mailRoot = Folder("sweep/mail");
    Sweep({"maildirs.dat",
           [&] {
               CMailboxData mailboxes;
               mailboxes.SetDirectories(mailRoot.c_str(), Base().c_str());
               mailboxes.Load();
               mailboxes.FindOrAddMailbox("joe@example.com");
               mailboxes.FindOrAddMailbox("pat@example.com");
               EXPECT_TRUE(mailboxes.Save());
               return mailRoot + "maildirs.dat";
           },
           [&](const std::string&) {
               CMailboxData mailboxes;
               mailboxes.SetDirectories(mailRoot.c_str(), Base().c_str());
               mailboxes.Load();
               for (int i = 0; i < mailboxes.GetCount(); ++i)
                   mailboxes.GetAt(i);
           }});

    const std::string mailbox = Folder("sweep/mailbox");
    Sweep({"messages.hdr",
           [&] {
               CDMFolder store;
               store.SetMailboxDirectory(mailbox.c_str());
               store.Load(FALSE);
               testbytes::WriteBytes(mailbox + "messages.bdy", std::string(40, 'x'));
               for (int i = 0; i < 2; ++i) {
                   auto* p = new CMsgHeader;
                   p->AddField("Subject", i ? "two" : "one");
                   // The two bodies fill the 40-byte body file exactly: the first takes bytes 0 to
                   // 19 and the second 20 to 39.
                   p->m_nBodyOffset = i * 20;
                   p->m_nBodyLength = 20;
                   store.FindFolder(CDMFolder::idInbox)->AddMessage(p);
               }
               store.AddRoute(new CFolderRoute(CDMFolder::idInbox, "Inbox", "joe@example.com"));
               EXPECT_TRUE(store.Save());
               return std::string(store.GetHeaderPath().c_str());
           },
           [&](const std::string&) {
               // The body file is kept aside with a damaged header file, and
               // the store starts afresh: each read gets the bodies back.
               testbytes::WriteBytes(mailbox + "messages.bdy", std::string(40, 'x'));
               {
                   CDMFolder store;
                   store.SetMailboxDirectory(mailbox.c_str());
                   store.Load(FALSE);
                   for (int i = 0; i < store.GetFolderCount(); ++i)
                       store.GetFolderAt(i)->GetMessageCount();
               }
               // Sweep clears only the copies of the path it was given, the header file's. Those
               // of the body file are cleared here, or they would pile up with each damaged read.
               for (const std::string& copy : KeptAside(mailbox + "messages.bdy"))
                   ::unlink(copy.c_str());
           }});

    const std::string bookPath = Folder("sweep/book") + "addrbook.dat";
    Sweep({"address book",
           [&] {
               CDMAddrBook book;
               book.Load(bookPath.c_str(), "");
               auto* kim = new CDMAddrEntry;
               kim->SetNickname("kim");
               kim->SetField(CAddrEntry::fieldEMail, "kim@example.com");
               book.AddEntry(kim);
               auto* team = new CDMAddrGroup;
               team->SetField(CAddrEntry::fieldNickname, "Team");
               team->m_members.Add(0);
               book.AddEntry(team);
               EXPECT_TRUE(book.Save());
               return bookPath;
           },
           [](const std::string& path) {
               // A damaged book is read as far as it goes and kept aside by
               // the save that follows.
               CDMAddrBook book;
               book.Load(path.c_str(), "");
               for (int i = 0; i < book.GetCount(); ++i)
                   if (CAddrEntry* e = book.GetEntryAt(i))
                       e->GetNickname();
               book.Save();
           }});

    const std::string newsPath = Folder("sweep/news") + "newssrvr.dat";
    Sweep({"newssrvr.dat",
           [&] {
               CNewsServersDatabase servers;
               servers.SetFilePath(newsPath.c_str());
               servers.Load();
               CNewsServerInfo one;
               one.m_strServer = "news.example";
               servers.AddServer(&one);
               CNewsServerInfo two;
               two.m_strServer = "news2.example";
               servers.AddServer(&two);
               EXPECT_TRUE(servers.Save());
               return newsPath;
           },
           [](const std::string& path) {
               CNewsServersDatabase servers;
               servers.SetFilePath(path.c_str());
               servers.Load();
               // Asks for the server added second, so the search has to go past the first record.
               servers.FindServer("news2.example");
           }});

    const std::string monitorPath = Folder("sweep/newsdoc") + "sweep.mon";
    Sweep({"news file (.mon)",
           [&] {
               auto* doc = static_cast<CNewsDoc*>(RUNTIME_CLASS(CNewsDoc)->CreateObject());
               // The text has the form of an NNTP active list line: group, highest number, lowest
               // number, posting flag. This source is given two articles and the one added below
               // none, so the file holds both a filled and an empty article list.
               auto* one = new CNNTPNewsSource("comp.one", "news.example", "comp.one 20 11 y", 0);
               for (int i = 0; i < 2; ++i) {
                   auto* header = new CNNTPMsgHeader;
                   header->AddField("Subject", i ? "two" : "one");
                   header->AddField("Message-ID", i ? "<2@news.example>" : "<1@news.example>");
                   one->AddArticle(header);
               }
               doc->m_sources.Add(one);
               doc->m_sources.Add(new CNNTPNewsSource("comp.two", "news.example", "comp.two 5 1 y", 0));
               EXPECT_TRUE(WriteArchiveFile(monitorPath.c_str(), [doc](CArchive& ar) { doc->Serialize(ar); }));
               delete doc;
               return monitorPath;
           },
           [](const std::string& path) {
               auto* doc = static_cast<CNewsDoc*>(RUNTIME_CLASS(CNewsDoc)->CreateObject());
               // The outline is filled only from a document that opened. The delete below runs
               // either way.
               if (doc->OnOpenDocument(path.c_str()))
                   doc->FillOutline();
               delete doc;
           }});

    const std::string sitesPath = Folder("sweep/ftp") + "ftpsites.dat";
    Sweep({"FTP sites",
           [&] {
               CFtpConnectionArray sites;
               for (const char* host : {"ftp.one.example", "ftp.two.example"}) {
                   auto* site = new CFtpConnection;
                   site->SetName(host);
                   site->SetAddress(host);
                   sites.AddConnection(site);
               }
               EXPECT_TRUE(SaveFtpSiteList(sitesPath.c_str(), sites));
               return sitesPath;
           },
           [](const std::string& path) {
               CFtpConnectionArray sites;
               LoadFtpSiteList(path.c_str(), sites);
           }});

    const std::string hostsPath = Base() + "telnsrvr.dat";
    Sweep({"telnsrvr.dat",
           [&] {
               // No path or save is given: the call itself puts the host into the program's own
               // list, which is why the file is in the base folder and not in one of the sweep's.
               EXPECT_TRUE(AddTelnetHost("One", "one.example", "first", "23"));
               EXPECT_TRUE(AddTelnetHost("Two", "two.example", "second", "2323"));
               return hostsPath;
           },
           [](const std::string& path) {
               auto* doc = static_cast<CTelnetDoc*>(RUNTIME_CLASS(CTelnetDoc)->CreateObject());
               doc->OnOpenDocument(path.c_str());
               delete doc;
           }});
}

}  // namespace
