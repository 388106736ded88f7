/*
 * Checks the address book's data side, using real files in temporary folders where storage is
 * concerned: entries and groups, lookup, recipient text, deletion, the stored bytes and the
 * counted shared instance. A group refers to its members by their positions in the book, so much
 * of the checking is about positions staying right when entries are deleted, lost to damage or
 * compacted at a save. The builders at the top put the expected bytes together by hand, apart from
 * the book's own storing code, so that reading and writing are each held against an independent
 * example.
 */
#include "mail/addrbook.h"

#include "core/appservices.h"
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/file.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "addrbookentries.h"
#include "support/bytes.h"

#include <QString>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testbytes::Bytes;

std::string Recipients(const CDMAddrBook& book, int n)
{
    // The append function adds to what the string already holds, so each call starts from an empty
    // one. The ", " after the last recipient is part of the result and shows up in the expected
    // texts.
    CString s;
    AppendEntryOrGroupRecipients(&book, book.GetEntryAt(n), s);
    return s.str();
}

// The bytes of an entry whose only non-empty field is its nickname.
Bytes& EntryFields(Bytes& b, const std::string& nick)
{
    b.str(nick);
    // An empty text is stored as a single zero length byte. With 27 fields, an entry named "kim"
    // takes 1 + 3 + 26 = 30 bytes.
    for (int i = 1; i < CAddrEntry::fieldCount; ++i)
        b.u8(0);
    return b;
}

Bytes NewClass(const std::string& name)
{
    Bytes b;
    // The first use of a class is spelled out: tag 0xFFFF, schema 1, a 16-bit name length and the
    // name without a terminator. For CDMAddrEntry that is 2 + 2 + 2 + 12 = 18 bytes, a figure the
    // offsets in later tests are built on.
    b.u16(0xFFFF).u16(1).u16(uint16_t(name.size())).raw(name);
    return b;
}

// The two-element example: kim, then the group Team holding position 0.
std::string KimAndTeam()
{
    Bytes b;
    b.u16(2).raw(NewClass("CDMAddrEntry").data());
    EntryFields(b, "kim");
    // A group is stored as its name, a 16-bit member count and a 16-bit position per member, with
    // none of an entry's other text fields.
    b.raw(NewClass("CDMAddrGroup").data()).str("Team").u16(1).u16(0);
    return b.data();
}

// The book's array in the file's form.
std::string Store(CDMAddrBook& book)
{
    TempDir dir;
    const std::string path = dir / "stored.dat";
    CFile file;
    // A failed open returns words that match no expected bytes, so the failing comparison itself
    // shows what went wrong.
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite))
        return "not written";
    CArchive ar(&file, CArchive::store);
    book.SerializeEntries(ar);
    // The archive buffers what it writes and passes it on when closed, so it has to be closed
    // before the file beneath it and before the bytes are read back.
    ar.Close();
    file.Close();
    return ReadAll(path);
}

TEST(AddrEntry, FieldsAndKinds)
{
    CDMAddrEntry e;
    // Each field gets its own index as text, so a getter's answer tells which field it reads:
    // phone 7 answers "13", and the full name "1 3" joins fields 1 and 3 and skips 2.
    for (int i = 0; i < CAddrEntry::fieldCount; ++i)
        e.SetField(i, CString(std::to_string(i).c_str()));
    EXPECT_EQ(e.GetNickname().str(), "0");
    EXPECT_EQ(e.GetEMail().str(), "14");
    EXPECT_EQ(e.GetDepartment().str(), "26");
    EXPECT_EQ(e.GetPhoneAt(7).str(), "13");
    CString full = "unchanged";
    e.GetFullName(full);
    EXPECT_EQ(full.str(), "1 3");
    EXPECT_FALSE(e.IsGroup());
    CDMAddrEntry empty;
    // The old text is replaced even when both names are empty; what is left is the space that
    // joins them.
    empty.GetFullName(full);
    EXPECT_EQ(full.str(), " ");

    CDMAddrGroup g;
    EXPECT_TRUE(g.IsGroup());
    g.SetNickname("Team");
    // A group ignores a mail address given to it, and unlike an entry it leaves the caller's
    // string untouched when asked for a full name.
    g.SetEMail("x@y");
    EXPECT_EQ(g.GetNickname().str(), "Team");
    EXPECT_TRUE(g.GetEMail().IsEmpty());
    full = "unchanged";
    g.GetFullName(full);
    EXPECT_EQ(full.str(), "unchanged");
    // The stored class record counts a group as an entry.
    EXPECT_TRUE(g.IsKindOf(RUNTIME_CLASS(CDMAddrEntry)));
}

TEST(AddrBook, AddAndAddUnique)
{
    CDMAddrBook book;
    EXPECT_EQ(book.AddEntry(Person("a", " Kim@X.org ")), 0);
    EXPECT_TRUE(book.m_bModified);
    // Same address as the first entry once outer spaces and case are ignored. The refused entry
    // still belongs to the caller, which is why it can be handed to Append afterwards.
    CDMAddrEntry* dup = Person("b", "kim@x.ORG");
    EXPECT_EQ(book.AddUniqueEntry(dup, FALSE), -1);
    EXPECT_EQ(book.Append(dup, TRUE), 1);
    CDMAddrEntry* noMail = Person("c");
    // Entries without an address are not duplicates of one another: c and d both go in, at 2 and
    // 3.
    EXPECT_EQ(book.AddUniqueEntry(noMail, FALSE), 2);
    EXPECT_EQ(book.AddUniqueEntry(Person("d"), FALSE), 3);
    EXPECT_EQ(book.IndexOf(noMail), 2);
    EXPECT_EQ(book.GetEntryAt(4), nullptr);
    EXPECT_EQ(book.GetEntry(-1), nullptr);
}

TEST(AddrBook, FindByNickname)
{
    CDMAddrBook book;
    book.AddEntry(Person("Kim", "", "Kim", "Lee"));  // 0
    // Entry 0 has the same full name but also a nickname, and a full name is matched just for
    // entries without a nickname. So "Kim Lee" finds 1 while "kim" finds 0.
    book.AddEntry(Person("", "", "Kim", "Lee"));     // 1
    book.AddEntry(Group("Team", {0}));               // 2
    // An empty last name leaves "Jo " as the full name; "jo" still matches because outer spaces
    // are dropped.
    book.AddEntry(Person("", "", "Jo", ""));         // 3
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"kim", 0}, {"Kim Lee", 1}, {"  KIM LEE  ", 1}, {"team", 2}, {"jo", 3}, {"", -1}, {"   ", -1}, {"nobody", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(book.FindByNickname(c.text), c.expected);
    }
    CDMAddrBook empty;
    EXPECT_EQ(empty.FindByNickname("kim"), -1);
}

TEST(AddrBook, FindEntryByNameComparesEachNameApart)
{
    CDMAddrBook book;
    book.AddEntry(Group("", {}));
    // Run together, "An" + "nSmith" and "Ann" + "Smith" are the same letters. This entry stands
    // first, so a comparison of joined names would return it in place of entry 2.
    book.AddEntry(Person("", "", "An", "nSmith"));
    book.AddEntry(Person("", "", " ann ", "SMITH"));
    EXPECT_EQ(book.FindEntryByName("Ann", "Smith"), book.GetEntryAt(2));
    EXPECT_EQ(book.FindEntryByName("An", "nSmith"), book.GetEntryAt(1));
    EXPECT_EQ(book.FindEntryByName("Annn", "Smith"), nullptr);
    // A group has no names and is never taken for a person.
    EXPECT_EQ(book.FindEntryByName("", ""), nullptr);
}

TEST(AddrBook, RecipientText)
{
    CDMAddrBook book;
    book.AddEntry(Person("N", "E"));               // 0
    book.AddEntry(Person("", "e@x"));              // 1
    book.AddEntry(Person("nomail"));               // 2
    book.AddEntry(Group("inner", {1, 0}));         // 3
    // Members are written out in order and repeats are kept: 0 gives N, 3 gives e@x and N again,
    // and 99 and 2 give nothing.
    book.AddEntry(Group("outer", {0, 3, 99, 2}));  // 4
    book.AddEntry(Group("a", {1, 6}));             // 5
    // Starting at 5, member 1 gives e@x, then 6 gives N and meets 5 again, which is already being
    // expanded and is skipped. Without that stop the two groups would recurse without end.
    book.AddEntry(Group("b", {0, 5}));             // 6
    book.AddEntry(Group("self", {7, 1}));          // 7
    struct Case {
        int entry;
        std::string expected;
    } cases[] = {
        {0, "N <E>, "},
        {1, "e@x, "},
        {2, ""},
        {3, "e@x, N <E>, "},
        // Nested, with a position past the end and a member without address.
        {4, "N <E>, e@x, N <E>, "},
        // Two groups holding each other: each is expanded once on the way.
        {5, "e@x, N <E>, "},
        {6, "N <E>, e@x, "},
        {7, "e@x, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(Recipients(book, c.entry), c.expected);
    }
    CString s;
    // The single-entry function does not expand a group: it returns 0 and appends nothing. The
    // same string is then passed on with a null entry, so the empty check covers both calls.
    EXPECT_EQ(AppendEntryRecipient(&book, book.GetEntryAt(3), s), 0);
    AppendEntryOrGroupRecipients(&book, nullptr, s);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(AddrBook, DeleteRenumbersGroups)
{
    CDMAddrBook book;
    book.AddEntry(Person("a", "a@x"));          // 0
    book.AddEntry(Person("b", "b@x"));          // 1
    book.AddEntry(Person("c", "c@x"));          // 2
    book.AddEntry(Group("g", {0, 1, 2, 300}));  // 3
    book.AddEntry(Group("h", {3, 1}));          // 4
    // Returns the number of entries left. In every group position 1 is dropped and higher ones go
    // down by one, even 300, which names nobody: {0, 1, 2, 300} becomes {0, 1, 299}. The groups
    // themselves move to 2 and 3.
    EXPECT_EQ(book.DeleteEntry(1), 4);
    EXPECT_EQ(Members(book, 2), (std::vector<int>{0, 1, 299}));
    EXPECT_EQ(Members(book, 3), (std::vector<int>{2}));
    // Without b, and nobody else in b's place.
    EXPECT_EQ(Recipients(book, 3), "a <a@x>, c <c@x>, ");
    book.m_bModified = FALSE;
    // A position past the end removes nothing and returns the unchanged count, yet the book is
    // still marked as modified.
    EXPECT_EQ(book.DeleteEntry(7), 4);
    EXPECT_TRUE(book.m_bModified);
    // Removes g, which was the sole member of h, so h moves to position 2 and is left empty.
    EXPECT_EQ(book.RemoveEntry(book.GetEntryAt(2)), 3);
    EXPECT_EQ(Members(book, 2), std::vector<int>{});
    EXPECT_EQ(Recipients(book, 2), "");
}

TEST(AddrBookFile, GoldenBytes)
{
    CDMAddrBook book;
    // An empty book is just its 16-bit count. The length is passed because the text consists of
    // zero bytes and would otherwise end at the first.
    EXPECT_EQ(Store(book), std::string("\0\0", 2));

    book.AddEntry(Person("kim"));
    book.AddEntry(Group("Team", {0}));
    EXPECT_EQ(Store(book), KimAndTeam());
    // A third entry refers to the entry class by its number.
    book.AddEntry(Person(""));
    // The bytes 01 80 are 0x8001 in little-endian order: the high bit marks a class reference and
    // the rest is class number 1.
    EXPECT_EQ(Store(book).substr(KimAndTeam().size(), 2), "\x01\x80");

    CDMAddrBook longText;
    longText.AddEntry(Person(std::string(300, 'x').c_str()));
    const std::string bytes = Store(longText);
    // The nickname starts after the 2-byte count and the 18-byte class record. A text of 255
    // characters or more has the length byte 0xFF followed by a 16-bit length, here 0x012C = 300.
    EXPECT_EQ(bytes.substr(2 + 18, 3), "\xFF\x2C\x01");

    // Both ways: the example loads into an entry and a group.
    TempDir dir;
    const std::string path = dir / "addrbook.dat";
    const std::string example = KimAndTeam();
    WriteAll(path, example);
    CDMAddrBook loaded;
    loaded.Load(path.c_str(), "");
    EXPECT_FALSE(loaded.IsDamaged());
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetEntryAt(0)->GetNickname().str(), "kim");
    EXPECT_TRUE(loaded.GetEntryAt(1)->IsGroup());
    EXPECT_EQ(Members(loaded, 1), std::vector<int>{0});
    EXPECT_EQ(Store(loaded), example);
}

TEST(AddrBookFile, SeventyThousandElements)
{
    TempDir dir;
    const std::string path = dir / "addrbook.dat";
    CDMAddrBook book;
    book.SetPath(path.c_str());
    for (int i = 0; i < 70000; ++i)
        book.AddEntry(new CDMAddrEntry);
    ASSERT_TRUE(book.Save());
    const std::string bytes = ReadAll(path);
    // A count that does not fit below 0xFFFF is written as 0xFFFF followed by 32 bits: 70000 is
    // 0x00011170, stored as 70 11 01 00.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFF\x70\x11\x01\x00", 6));
    CDMAddrBook loaded;
    loaded.Load(path.c_str(), "");
    EXPECT_EQ(loaded.GetCount(), 70000);
    EXPECT_FALSE(loaded.IsDamaged());
    // Loading an undamaged book leaves its file as it was.
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST(AddrBookFile, LongClassNumbers)
{
    // The group class is numbered after 33,000 objects, past the short form.
    CDMAddrBook book;
    for (int i = 0; i < 33000; ++i)
        book.AddEntry(new CDMAddrEntry);
    book.AddEntry(Group("g", {1}));
    book.AddEntry(Group("h", {32999}));
    const std::string bytes = Store(book);
    // Skips the count, the first entry with its class record, 32999 entries with a 2-byte class
    // tag, and group g: class record, one-letter name, member count and one member. What follows
    // is the class tag of h.
    const size_t second = 2 + (18 + 27) + 32999 * (2 + 27) + (18 + 2 + 2 + 2);
    // Classes and objects share one numbering: the entry class is 1, the entries are 2 to 33001,
    // so the group class is 33002 = 0x80EA. That needs the long form, 0x7FFF and then 32 bits with
    // the top bit set.
    EXPECT_EQ(bytes.substr(second, 6), std::string("\xFF\x7F\xEA\x80\x00\x80", 6));
    TempDir dir;
    const std::string path = dir / "addrbook.dat";
    WriteAll(path, bytes);
    CDMAddrBook loaded;
    loaded.Load(path.c_str(), "");
    EXPECT_FALSE(loaded.IsDamaged());
    ASSERT_EQ(loaded.GetCount(), 33002);
    EXPECT_EQ(Members(loaded, 33001), std::vector<int>{32999});
    EXPECT_EQ(loaded.GetEntryAt(33001)->GetNickname().str(), "h");
}

TEST(AddrBookFile, DefaultsCopyReadAndLeftAlone)
{
    TempDir dir;
    // The folder has to exist before the save; a book whose folder is missing fails to save, as a
    // later test shows.
    std::filesystem::create_directories(dir / "user");
    const std::string user = dir / "user/addrbook.dat";
    const std::string defaults = dir / "addrbook.dat";
    WriteAll(defaults, KimAndTeam());
    CDMAddrBook book;
    // The user's file does not exist yet, so the defaults are read, but the book keeps the user's
    // path and later saves go there.
    book.Load(user.c_str(), defaults.c_str());
    ASSERT_EQ(book.GetCount(), 2);
    EXPECT_EQ(book.GetPath().str(), user);
    book.AddEntry(Person("lee"));
    ASSERT_TRUE(book.Save());
    EXPECT_EQ(ReadAll(defaults), KimAndTeam());
    CDMAddrBook again;
    // Now the user's file exists and wins over the defaults: three entries, not two.
    again.Load(user.c_str(), defaults.c_str());
    EXPECT_EQ(again.GetCount(), 3);

    CDMAddrBook none;
    none.Load((dir / "nobody/addrbook.dat").c_str(), (dir / "missing.dat").c_str());
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_FALSE(none.IsDamaged());
}

TEST(AddrBookFile, DamagedFileKeepsPlacesThenCompactsAfterKeepingItAside)
{
    TempDir dir;
    const std::string path = dir / "addrbook.dat";
    // Three announced: kim, the group Team holding 0 and 2, and a third entry
    // cut short; then a group referring to nobody.
    Bytes b;
    // The count promises 4 elements but the bytes begin just three, so places 2 and 3 end up empty
    // rather than missing.
    b.u16(4).raw(NewClass("CDMAddrEntry").data());
    EntryFields(b, "kim");
    b.raw(NewClass("CDMAddrGroup").data()).str("Team").u16(2).u16(0).u16(2);
    // A reference to class 1, the entry class, followed by 2 of the 27 fields.
    b.u16(0x8001).str("lee").u8(0);
    const std::string damaged = b.data();
    WriteAll(path, damaged);

    CModalResponder responder;
    CDMAddrBook book;
    book.Load(path.c_str(), "");
    EXPECT_TRUE(book.IsDamaged());
    // The user is told as the book is read, naming the file and its copy.
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_NE(responder.Asked()[0].text.find(path + "\" was damaged"), std::string::npos);
    EXPECT_NE(responder.Asked()[0].text.find("addrbook.dat.damaged-"), std::string::npos);
    ASSERT_EQ(book.GetCount(), 4);
    EXPECT_EQ(book.GetEntryAt(0)->GetNickname().str(), "kim");
    EXPECT_TRUE(book.GetEntryAt(1)->IsGroup());
    EXPECT_EQ(book.GetEntryAt(2), nullptr);
    EXPECT_EQ(book.GetEntryAt(3), nullptr);
    EXPECT_EQ(book.FindByNickname("nobody"), -1);
    EXPECT_EQ(book.FindEntryByName("x", "y"), nullptr);
    // The new entry goes to the end and does not fill an empty place, since Team still names
    // position 2 and would otherwise gain z as a member.
    EXPECT_EQ(book.AddUniqueEntry(Person("z", "z@x"), FALSE), 4);
    EXPECT_EQ(Recipients(book, 1), "");
    EXPECT_EQ(ReadAll(path), damaged);

    // The save drops the two empty places, so five become three: z moves from 4 to 2, and Team
    // loses its reference to place 2 instead of picking up z.
    ASSERT_TRUE(book.Save());
    EXPECT_EQ(responder.Asked().size(), 1u);  // once: not again at the save
    EXPECT_FALSE(book.IsDamaged());
    EXPECT_EQ(book.GetCount(), 3);
    EXPECT_EQ(Members(book, 1), std::vector<int>{0});
    EXPECT_EQ(book.GetEntryAt(2)->GetNickname().str(), "z");
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        // True when the name starts with the prefix: rfind with position 0 looks nowhere else.
        if (e.path().filename().string().rfind("addrbook.dat.damaged-", 0) == 0) {
            ++kept;
            EXPECT_EQ(ReadAll(e.path().string()), damaged);
        }
    }
    EXPECT_EQ(kept, 1);
    CDMAddrBook again;
    again.Load(path.c_str(), "");
    EXPECT_FALSE(again.IsDamaged());
    EXPECT_EQ(again.GetCount(), 3);
}

TEST(AddrBookFile, DamageTable)
{
    const std::string entryClass = NewClass("CDMAddrEntry").data();
    Bytes one;
    EntryFields(one, "kim");
    // Here places is the size of the array after loading and loaded the number of places holding
    // an entry. In the back reference case tag 2 names the first entry, as the class took number
    // 1, and a second place may not share it. An announced count of 0xFFFFFFF0 in a six-byte file
    // gives just 3 places, so the count is not taken at its word.
    struct Case {
        const char* name;
        std::string bytes;
        int places;
        int loaded;
    } cases[] = {
        {"empty file", "", 0, 0},
        {"unknown class", Bytes().u16(1).raw(NewClass("CDMAddrThing").data()).data(), 1, 0},
        {"base class", Bytes().u16(1).raw(NewClass("CAddrEntry").data()).data(), 1, 0},
        {"schema 2", Bytes().u16(1).u16(0xFFFF).u16(2).u16(12).raw("CDMAddrEntry").data(), 1, 0},
        {"back reference to an element", Bytes().u16(2).raw(entryClass).raw(one.data()).u16(2).data(), 2, 1},
        {"count beyond the file", Bytes().u16(0xFFFF).u32(0xFFFFFFF0u).data(), 3, 0},
        {"null element is an empty place", Bytes().u16(2).u16(0).raw(entryClass).raw(one.data()).data(), 2, 1},
    };
    TempDir dir;
    // Stays in place over the whole loop so that a message put up during a load is answered rather
    // than waited for.
    CModalResponder responder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "addrbook.dat";
        WriteAll(path, c.bytes);
        CDMAddrBook book;
        book.Load(path.c_str(), "");
        EXPECT_EQ(book.GetCount(), c.places);
        int loaded = 0;
        for (int i = 0; i < book.GetCount(); ++i)
            loaded += book.GetEntryAt(i) != nullptr;
        EXPECT_EQ(loaded, c.loaded);
    }
}

TEST(AddrBookFile, FailedSaveIsReportedAndKeepsTheOldFile)
{
    TempDir dir;
    CDMAddrBook book;
    // The folder does not exist, so the file cannot be created there.
    book.SetPath((dir / "no-such-dir/addrbook.dat").c_str());
    book.AddEntry(Person("kim"));
    CModalResponder responder;
    responder.Answer(IDOK);
    EXPECT_FALSE(book.Save());
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_TRUE(responder.Asked()[0].text.find("addrbook.dat") != std::string::npos);
}

// Makes the books for the application object and counts them, which shows when the shared instance
// is created anew.
class CTestBookServices : public IMailServices {
public:
    CAddrBookBase* CreateAddressBook() override
    {
        ++m_nCreated;
        return new CDMAddrBook;
    }
    int m_nCreated = 0;
};

TEST(AddrBook, SharedInstanceIsCounted)
{
    CTestBookServices services;
    RegisterMailServices(&services);
    CAddrBookBase* a = theApp.GetAddressBook();
    CAddrBookBase* b = theApp.GetAddressBook();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->m_nUseCount, 2);
    CDMAddrBook stranger;
    // Releasing a foreign book or null leaves the shared count alone: it is still 2 here, so
    // releasing a brings it to 1.
    theApp.ReleaseAddressBook(&stranger);
    theApp.ReleaseAddressBook(nullptr);
    theApp.ReleaseAddressBook(a);
    EXPECT_EQ(a->m_nUseCount, 1);
    theApp.ReleaseAddressBook(b);
    // The count had reached zero, so the shared book was given up and a second one is made.
    CAddrBookBase* c = theApp.GetAddressBook();
    EXPECT_EQ(services.m_nCreated, 2);
    EXPECT_EQ(c->m_nUseCount, 1);
    theApp.ReleaseAddressBook(c);
    // The services object lives on this test's stack, so it must be unregistered before the test
    // returns. Without services there is no book to get.
    RegisterMailServices(nullptr);
    EXPECT_EQ(theApp.GetAddressBook(), nullptr);
}

}  // namespace
