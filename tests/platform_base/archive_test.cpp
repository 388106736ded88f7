/*
 * Pins down the byte format of the archive and its behaviour on damaged input. Store runs a
 * callback on a storing archive and returns the bytes written; Load puts given bytes into a file
 * and runs a callback on a loading archive, letting exceptions through. Golden tests compare bytes
 * and read them back, while damage tests alter them and check the cause raised. Classes and
 * objects share one index count from 1 within an archive, which explains the tags and back
 * references expected here. Loaded objects belong to the test and must be deleted once, even if an
 * array holds one twice.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include "platform/base/archive.h"
#include "platform/base/collections.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/wintime.h"
#include "tests/platform/tempdir.h"

namespace {

// Both branches of Serialize must keep the same member order, since the record holds no field
// names. A stored item is 4 bytes of m_n followed by the length-prefixed text.
class CTestItem : public CObject {
    DECLARE_SERIAL(CTestItem)
public:
    LONG m_n = 0;
    CString m_s;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_n << m_s;
        else
            ar >> m_n >> m_s;
    }
};
IMPLEMENT_SERIAL(CTestItem, CObject, 1)

class CTestTiny : public CObject {
    DECLARE_SERIAL(CTestTiny)
public:
    // The whole record is this one byte, which keeps the file small when tens of thousands are
    // written.
    BYTE m_b = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_b;
        else
            ar >> m_b;
    }
};
IMPLEMENT_SERIAL(CTestTiny, CObject, 0)

class CTestVersioned : public CObject {
    DECLARE_SERIAL(CTestVersioned)
public:
    UINT m_nSchemaRead = 0;
    // Keeps the value 7 when a schema 1 record is loaded, which shows that no m_n was read.
    LONG m_n = 7;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_n;
        } else {
            // Schema 1 records end without m_n; reading it regardless would take bytes of whatever
            // follows.
            m_nSchemaRead = ar.GetObjectSchema();
            if (m_nSchemaRead >= 2)
                ar >> m_n;
        }
    }
};
// VERSIONABLE_SCHEMA lets older schemas reach Serialize. The flag is not part of the stored
// number, which is plain 2.
IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 2)

// Owns its elements, as the program's record lists do.
class CTestHolder : public CObject {
    DECLARE_SERIAL(CTestHolder)
public:
    // Raw pointers that the destructor deletes; nulls and repeats are allowed.
    CObArray m_items;
    CString m_title;
    ~CTestHolder() override
    {
        // Back references make one object appear twice; delete it once.
        std::vector<CObject*> seen;
        for (CObject* p : m_items)
            if (p && std::find(seen.begin(), seen.end(), p) == seen.end()) {
                seen.push_back(p);
                delete p;
            }
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_title;
        else
            ar >> m_title;
        m_items.Serialize(ar);
    }
};
IMPLEMENT_SERIAL(CTestHolder, CObject, 3)

std::string Hex(const std::string& s)
{
    std::string r;
    char b[4];
    // Must be unsigned char, or bytes from 0x80 up would be sign-extended and print as more than
    // two digits.
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X ", c);
        r += b;
    }
    if (!r.empty())
        r.pop_back();
    return r;
}

std::string Store(const TempDir& dir, const std::function<void(CArchive&)>& fn)
{
    std::string path = dir / "a.dat";
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    fn(ar);
    // Closing writes out what is still buffered, so both closes must come before the file is read
    // back.
    ar.Close();
    f.Close();
    return ReadAll(path);
}

void Load(const TempDir& dir, const std::string& bytes, const std::function<void(CArchive&)>& fn)
{
    std::string path = dir / "b.dat";
    WriteAll(path, bytes);
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    fn(ar);
    ar.Close();
}

CTestItem* Item(LONG n, const char* s)
{
    auto* p = new CTestItem;
    p->m_n = n;
    p->m_s = s;
    return p;
}

}  // namespace

TEST(ArchiveGolden, StringLengthPrefixes)
{
    TempDir dir;
    // Below 255 the length is one byte. 0xFF announces a 16-bit length, and 0xFF with 0xFFFF a
    // 32-bit one: 70000 is 0x11170, stored as 70 11 01 00. 0xFFFE already takes the long form
    // because FF FE FF marks a Unicode string.
    struct Case {
        int len;
        std::string prefix;
    } cases[] = {
        {0, "00"},
        {254, "FE"},
        {255, "FF FF 00"},
        {0xFFFD, "FF FD FF"},
        {0xFFFE, "FF FF FF FE FF 00 00"},
        {70000, "FF FF FF 70 11 01 00"},
    };
    for (const Case& c : cases) {
        CString s('x', c.len);
        std::string bytes = Store(dir, [&](CArchive& ar) { ar << s; });
        // Two digits per byte with spaces between: "FF FF 00" has 8 characters, and (8 + 1) / 3
        // gives 3 bytes.
        size_t prefixLen = (c.prefix.size() + 1) / 3;
        ASSERT_EQ(bytes.size(), prefixLen + size_t(c.len)) << c.len;
        EXPECT_EQ(Hex(bytes.substr(0, prefixLen)), c.prefix) << c.len;
        CString back;
        Load(dir, bytes, [&](CArchive& ar) { ar >> back; });
        EXPECT_TRUE(back == s) << c.len;
    }
}

// One string read into over and over keeps no rest of a longer one; a NUL
// inside is text like any other byte.
TEST(ArchiveGolden, OneStringReadOverAndOver)
{
    TempDir dir;
    // Long, empty, with a NUL, short and long again. The last one, at 300, also needs the
    // three-byte length prefix.
    const CString texts[] = {CString('l', 40), CString(), CString("ab\0c", 4), CString("xyz"), CString('m', 300)};
    std::string bytes = Store(dir, [&](CArchive& ar) {
        for (const CString& t : texts)
            ar << t;
    });
    Load(dir, bytes, [&](CArchive& ar) {
        CString s;
        for (const CString& t : texts) {
            ar >> s;
            EXPECT_EQ(s.str(), t.str());
        }
    });
}

TEST(ArchiveGolden, ScalarsAreLittleEndian)
{
    TempDir dir;
    std::string bytes = Store(dir, [](CArchive& ar) {
        ar << BYTE(0x12) << WORD(0x3456) << LONG(-2) << DWORD(0x89ABCDEF) << 1.0f << 2.0;
        ar.WriteCount(5);
        // A count below 0xFFFF is one WORD. 0xFFFF itself is the escape value, so it is written as
        // FF FF followed by the DWORD 0x0000FFFF.
        ar.WriteCount(0xFFFF);
        ar << CTime(int64_t(0x12345678));
    });
    EXPECT_EQ(Hex(bytes), "12 56 34 FE FF FF FF EF CD AB 89 00 00 80 3F 00 00 00 00 00 00 00 40 "
                          "05 00 FF FF FF FF 00 00 78 56 34 12");
    Load(dir, bytes, [](CArchive& ar) {
        BYTE b;
        WORD w;
        LONG l;
        DWORD d;
        float f;
        double g;
        CTime t;
        ar >> b >> w >> l >> d >> f >> g;
        EXPECT_EQ(ar.ReadCount(), 5u);
        EXPECT_EQ(ar.ReadCount(), 0xFFFFu);
        ar >> t;
        EXPECT_EQ(b, 0x12);
        EXPECT_EQ(w, 0x3456);
        EXPECT_EQ(l, -2);
        EXPECT_EQ(d, 0x89ABCDEFu);
        EXPECT_EQ(f, 1.0f);
        EXPECT_EQ(g, 2.0);
        EXPECT_EQ(t.GetTime(), 0x12345678);
    });
}

TEST(ArchiveGolden, ObjectArrayRecords)
{
    TempDir dir;
    CTestItem* a = Item(1, "a");
    CTestItem* b = Item(2, "bc");
    // Index 1 goes to the class, 2 to a and 3 to b, so the second a is written as the bare tag 02
    // 00.
    CObArray arr;
    arr.Add(a);
    arr.Add(b);
    arr.Add(nullptr);
    arr.Add(a);  // written again: a back reference
    std::string bytes = Store(dir, [&](CArchive& ar) { arr.Serialize(ar); });
    EXPECT_EQ(Hex(bytes),
              "04 00 "                                         // count
              "FF FF 01 00 09 00 43 54 65 73 74 49 74 65 6D "  // new class, schema 1, "CTestItem"
              "01 00 00 00 01 61 "                             // first object
              "01 80 02 00 00 00 02 62 63 "                    // 0x8000 | class index 1
              "00 00 "                                         // null element
              "02 00");                                        // back reference to object 2
    delete a;
    delete b;

    CObArray back;
    Load(dir, bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetSize(), 4);
    auto* a2 = DYNAMIC_DOWNCAST(CTestItem, back[0]);
    auto* b2 = DYNAMIC_DOWNCAST(CTestItem, back[1]);
    ASSERT_TRUE(a2 && b2);
    EXPECT_EQ(a2->m_n, 1);
    EXPECT_STREQ(b2->m_s, "bc");
    EXPECT_EQ(back[2], nullptr);
    EXPECT_EQ(back[3], back[0]);
    // back[3] is the same pointer as back[0], so two deletes free everything.
    delete a2;
    delete b2;
}

// Records long enough to cross the archive's buffer several times, at every
// offset: the bytes are those built here by hand, and they load back.
TEST(ArchiveGolden, RecordsAcrossTheBufferEdge)
{
    TempDir dir;
    auto le = [](std::string& out, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    // 7 and 300 share no factor, so the 1500 texts run through every length from 0 to 299 five
    // times, using both the one-byte and the three-byte prefix.
    auto textOf = [](int i) { return std::string(size_t(i * 7 % 300), char('a' + i % 26)); };
    const int count = 1500;  // about 230 KB
    CObArray arr;
    std::string expected;
    le(expected, count, 2);
    for (int i = 0; i < count; ++i) {
        // The largest product, 1499 * 1000003 = 1499004497, still fits a 32-bit int.
        arr.Add(Item(LONG(i * 1000003), textOf(i).c_str()));
        // The first record defines the class; the others refer to it as 0x8000 | 1.
        if (i == 0) {
            expected += std::string("\xFF\xFF\x01\x00\x09\x00", 6) + "CTestItem";
        } else {
            le(expected, 0x8001, 2);
        }
        le(expected, uint32_t(i * 1000003), 4);
        std::string text = textOf(i);
        if (text.size() < 255) {
            le(expected, uint32_t(text.size()), 1);
        } else {
            le(expected, 0xFF, 1);
            le(expected, uint32_t(text.size()), 2);
        }
        expected += text;
    }
    std::string bytes = Store(dir, [&](CArchive& ar) { arr.Serialize(ar); });
    for (CObject* p : arr)
        delete p;
    ASSERT_GT(bytes.size(), size_t(3 * 64 * 1024));
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected);

    CObArray back;
    Load(dir, bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetSize(), count);
    for (int i = 0; i < count; ++i) {
        auto* p = DYNAMIC_DOWNCAST(CTestItem, back[i]);
        ASSERT_TRUE(p) << i;
        EXPECT_EQ(p->m_n, LONG(i * 1000003)) << i;
        EXPECT_EQ(p->m_s.str(), textOf(i)) << i;
        delete p;
    }
}

TEST(ArchiveGolden, BigIndexEscapeRoundTrips)
{
    TempDir dir;
    // Class CTestTiny takes index 1 and its objects 2..0x7FFF+1, so the next
    // class and objects get indices past the 16-bit tag range.
    const int nTiny = 0x7FFF;
    // Object i gets index i + 2, since the class comes first; the last, 32766, gets 0x8000.
    std::vector<std::unique_ptr<CTestTiny>> tiny;
    for (int i = 0; i < nTiny; ++i) {
        tiny.push_back(std::make_unique<CTestTiny>());
        tiny.back()->m_b = BYTE(i);
    }
    CTestItem* x = Item(5, "x");
    CTestItem* y = Item(6, "y");
    std::string bytes = Store(dir, [&](CArchive& ar) {
        for (auto& t : tiny)
            ar << t.get();
        ar << x << y << x << tiny[10].get();
    });
    delete x;
    delete y;
    // Index of class CTestItem is 0x8001, x is 0x8002, y 0x8003.
    size_t tail = bytes.size();
    // In a 16-bit tag bit 15 marks a class, and 0x7FFF says that a DWORD tag follows, with bit 31
    // as the class mark.
    std::string classRef = "FF 7F 01 80 00 80";  // 0x7FFF, DWORD 0x80008001
    std::string backRefX = "FF 7F 02 80 00 00";  // 0x7FFF, DWORD 0x8002
    std::string backRefTiny = "0C 00";           // object 12: the eleventh tiny one
    // Counting from the end: 2 bytes for the tiny reference, 6 for the one to x, and 12 for y,
    // which is a 6-byte class tag, 4 bytes of m_n and 2 of text.
    EXPECT_EQ(Hex(bytes.substr(tail - 2 - 6 - 12, 6)), classRef);
    EXPECT_EQ(Hex(bytes.substr(tail - 2 - 6, 6)), backRefX);
    EXPECT_EQ(Hex(bytes.substr(tail - 2)), backRefTiny);

    std::vector<CObject*> loaded;
    Load(dir, bytes, [&](CArchive& ar) {
        // A null class accepts whatever comes; nTiny + 4 covers the tiny objects, x, y and the two
        // references.
        for (int i = 0; i < nTiny + 4; ++i)
            loaded.push_back(ar.ReadObject(nullptr));
    });
    ASSERT_EQ(loaded.size(), size_t(nTiny + 4));
    auto* x2 = static_cast<CTestItem*>(loaded[nTiny]);
    auto* y2 = static_cast<CTestItem*>(loaded[nTiny + 1]);
    EXPECT_EQ(x2->m_n, 5);
    EXPECT_EQ(y2->m_n, 6);
    EXPECT_EQ(loaded[nTiny + 2], loaded[nTiny]);
    EXPECT_EQ(loaded[nTiny + 3], loaded[10]);
    EXPECT_EQ(static_cast<CTestTiny*>(loaded[10])->m_b, 10);
    // Stops before the last two entries, which repeat pointers already in the list.
    for (int i = 0; i < nTiny + 2; ++i)
        delete loaded[size_t(i)];
}

// The tables of objects written are kept on the thread from one archive to
// the next: each archive still counts only its own objects, whether it
// follows a large one, repeats it, or is written while another is open.
TEST(ArchiveGolden, EachArchiveCountsItsOwnObjects)
{
    TempDir dir;
    std::vector<std::unique_ptr<CTestItem>> owned;
    // owned frees the objects; the arrays hold bare pointers.
    auto make = [&](LONG n) {
        owned.push_back(std::unique_ptr<CTestItem>(Item(n, "i")));
        return owned.back().get();
    };
    CObArray small;
    small.Add(make(1));
    small.Add(small[0]);
    CObArray big;
    for (LONG i = 0; i < 20000; ++i)
        big.Add(make(i));
    big.Add(big[7]);
    auto store = [&](CObArray& arr) { return Store(dir, [&](CArchive& ar) { arr.Serialize(ar); }); };

    const std::string smallBytes = store(small);
    EXPECT_EQ(Hex(smallBytes), "02 00 FF FF 01 00 09 00 43 54 65 73 74 49 74 65 6D 01 00 00 00 01 69 02 00");
    const std::string bigBytes = store(big);
    // Repeating the large array must give the same bytes, and the small one after it must not see
    // the large one's indices.
    EXPECT_EQ(store(big), bigBytes);
    EXPECT_EQ(store(small), smallBytes);
    // The last element is a back reference to object 9 (class 1, objects
    // from 2).
    EXPECT_EQ(Hex(bigBytes.substr(bigBytes.size() - 2)), "09 00");

    // An archive written while another is open, with an object the open one
    // wrote already: a whole record of its own.
    std::string inner;
    std::string outer = Store(dir, [&](CArchive& ar) {
        ar << small[0];
        std::string path = dir / "inner.dat";
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive nested(&f, CArchive::store);
        // Starts counting afresh: a full record, then a reference to 2. The open archive keeps its
        // own table, so after this its next write of the object is a bare reference.
        nested << small[0] << small[0];
        nested.Close();
        f.Close();
        inner = ReadAll(path);
        ar << small[0];
    });
    EXPECT_EQ(Hex(outer), "FF FF 01 00 09 00 43 54 65 73 74 49 74 65 6D 01 00 00 00 01 69 02 00");
    EXPECT_EQ(inner, outer);

    // Loaded back, the back reference is the same object.
    CObArray back;
    Load(dir, bigBytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetSize(), 20001);
    EXPECT_EQ(back[20000], back[7]);
    EXPECT_EQ(static_cast<CTestItem*>(back[19999])->m_n, 19999);
    // Ends at 20000 because the last element is a second pointer to back[7].
    for (int i = 0; i < 20000; ++i)
        delete back[i];
}

// Records share larger blocks of memory: each must stay whole until it is
// itself freed, whichever thread made, loaded or frees it and whatever its
// neighbours do.
TEST(ArchiveRecords, EachLivesUntilItIsFreed)
{
    TempDir dir;
    // Every third text is short and the others longer, so neighbouring records differ in size.
    auto Text = [](LONG n) { return "record " + std::to_string(n) + (n % 3 ? " with a longer tail" : ""); };
    // Builds the content from n alone, which lets Matches check a record without a stored copy.
    // One in four is a CTestTiny.
    auto Make = [&](LONG n) -> CObject* {
        if (n % 4 == 3) {
            auto* p = new CTestTiny;
            p->m_b = BYTE(n);
            return p;
        }
        return Item(n, Text(n).c_str());
    };
    auto Matches = [&](CObject* p, LONG n) {
        if (n % 4 == 3)
            return p->IsKindOf(RUNTIME_CLASS(CTestTiny)) && static_cast<CTestTiny*>(p)->m_b == BYTE(n);
        return p->IsKindOf(RUNTIME_CLASS(CTestItem)) && static_cast<CTestItem*>(p)->m_n == n &&
               static_cast<CTestItem*>(p)->m_s.str() == Text(n);
    };
    constexpr LONG kCount = 24000;
    CObArray made;
    // Sized beforehand, so the thread below only fills slots and the array is not reallocated.
    made.SetSize(kCount);
    for (LONG i = 0; i < kCount / 2; ++i)
        made[i] = Make(i);
    // The second half is made on a thread that ends before they are used.
    std::thread([&] {
        for (LONG i = kCount / 2; i < kCount; ++i)
            made[i] = Make(i);
    }).join();
    const std::string bytes = Store(dir, [&](CArchive& ar) { made.Serialize(ar); });
    // Loaded on a thread of its own, which ends too.
    CObArray loaded;
    std::thread([&] { Load(dir, bytes, [&](CArchive& ar) { loaded.Serialize(ar); }); }).join();
    ASSERT_EQ(loaded.GetSize(), kCount);
    // Every seventh of each goes, in a scattered order, and new ones are made
    // between.
    std::vector<std::unique_ptr<CObject>> later;
    for (LONG k = 0; k < kCount; k += 7) {
        // 7919 and 24000 share no factor, so different k give different i and nothing is deleted
        // twice. For k = 7 it is 55433 % 24000 = 7433.
        const int i = int(k * 7919 % kCount);
        delete made[i];
        // Cleared so that the checks skip it and the final delete finds a null.
        made[i] = nullptr;
        delete loaded[i];
        loaded[i] = nullptr;
        later.emplace_back(Make(k));
    }
    for (LONG i = 0; i < kCount; ++i) {
        if (made[i]) {
            ASSERT_TRUE(Matches(made[i], i)) << i;
        }
        if (loaded[i]) {
            ASSERT_TRUE(Matches(loaded[i], i)) << i;
        }
    }
    // Entry k was made from k * 7, the step of the loop above.
    for (size_t k = 0; k < later.size(); ++k)
        ASSERT_TRUE(Matches(later[k].get(), LONG(k) * 7)) << k;
    // The rest are freed on another thread.
    std::thread([&] {
        for (CObject* p : made)
            delete p;
        for (CObject* p : loaded)
            delete p;
        later.clear();
    }).join();
}

TEST(ArchiveGolden, VersionableSchemaAndCollections)
{
    TempDir dir;
    CTestVersioned v;
    v.m_n = 9;
    CStringList list;
    list.AddTail("one");
    list.AddTail("two");
    CWordArray words;
    words.Add(1);
    words.Add(0x203);
    std::string bytes = Store(dir, [&](CArchive& ar) {
        ar << &v;
        list.Serialize(ar);
        words.Serialize(ar);
    });
    // The collections have no class tag: Serialize writes a count and then the bare elements, with
    // 0x203 as 03 02.
    EXPECT_EQ(Hex(bytes), "FF FF 02 00 0E 00 43 54 65 73 74 56 65 72 73 69 6F 6E 65 64 09 00 00 00 "
                          "02 00 03 6F 6E 65 03 74 77 6F "
                          "02 00 01 00 03 02");
    // An older schema 1 is accepted and reported to the object.
    std::string old = bytes.substr(0, 20);
    // The 20 bytes kept are tag, schema, name length and the 14 letters; the 4 of m_n are cut off.
    // This patches the low byte of the schema.
    old[2] = 1;
    CObject* p = nullptr;
    Load(dir, old, [&](CArchive& ar) { ar >> p; });
    auto* v2 = DYNAMIC_DOWNCAST(CTestVersioned, p);
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->m_nSchemaRead, 1u);
    EXPECT_EQ(v2->m_n, 7);
    delete p;
}

TEST(ArchiveGolden, MapsKeepTheClassLibraryOrder)
{
    // "a" and "r" share bucket 12 of 17; the newer one comes first.
    CMapStringToString m;
    // The codes 97 and 114 both leave 12 when divided by 17, while b and c land in 13 and 14,
    // hence "rabc".
    for (const char* k : {"a", "b", "c", "r"})
        m.SetAt(k, CString(k) + "!");
    std::string order;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        CString k, v;
        m.GetNextAssoc(pos, k, v);
        order += k.c_str();
    }
    EXPECT_EQ(order, "rabc");
    // Removes the head of the shared bucket; "a" behind it must still be found.
    EXPECT_TRUE(m.RemoveKey("r"));
    EXPECT_FALSE(m.RemoveKey("r"));
    CString v;
    EXPECT_TRUE(m.Lookup("a", v));
    EXPECT_STREQ(v, "a!");
}

TEST(ArchiveFile, FlushGivesBackTheReadAhead)
{
    TempDir dir;
    std::string path = dir / "f.dat";
    std::string data(4, '\0');
    data[0] = 1;
    data += "rest of the file";
    WriteAll(path, data);
    CFile f(path.c_str(), CFile::modeRead);
    {
        CArchive ar(&f, CArchive::load);
        LONG n;
        ar >> n;
        EXPECT_EQ(n, 1);
        ar.Close();
    }
    // The archive may have buffered more than the LONG; closing it must move the file back to the
    // first unread byte.
    EXPECT_EQ(f.GetPosition(), 4u);
    char buf[5] = {};
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_STREQ(buf, "rest");
}

namespace {
// A small file with every kind of record in it.
std::string GoldenHolder(const TempDir& dir)
{
    // h owns the items: its destructor frees them after the file is written, the repeated one
    // once.
    CTestHolder h;
    h.m_title = "shelf";
    CTestItem* a = Item(1, "first");
    h.m_items.Add(a);
    h.m_items.Add(Item(2, ""));
    h.m_items.Add(nullptr);
    h.m_items.Add(a);
    h.m_items.Add(new CTestVersioned);
    return Store(dir, [&](CArchive& ar) { ar << &h; });
}

// Returns the cause of the archive exception, or -1 if the holder loaded whole. Other exceptions
// pass through and fail the test.
int LoadCause(const TempDir& dir, const std::string& bytes)
{
    try {
        Load(dir, bytes, [&](CArchive& ar) {
            CTestHolder* h = nullptr;
            ar >> h;
            delete h;
        });
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}
}  // namespace

TEST(ArchiveDamage, TruncatedAtEveryByte)
{
    TempDir dir;
    std::string bytes = GoldenHolder(dir);
    // The undamaged bytes must load first, otherwise the failures below would prove nothing.
    ASSERT_EQ(LoadCause(dir, bytes), -1);
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(LoadCause(dir, bytes.substr(0, n)), CArchiveException::endOfFile) << n;
}

TEST(ArchiveDamage, BadRecordsRaiseTheArchiveException)
{
    TempDir dir;
    std::string good = GoldenHolder(dir);
    // FF FF 03 00 0B 00 "CTestHolder" 05 "shelf" 05 00 FF FF 01 00 09 00 "CTestItem" ...
    const size_t holderSchema = 2, holderName = 6, itemTag = 25, itemName = 31;
    // Tag, schema and name length take 6 bytes and the name 11, so the title's length byte is at
    // 17. "shelf" ends at 22, the item count is at 23 and the first item tag at 25. These checks
    // catch a shifted layout before the patches hit wrong bytes.
    ASSERT_EQ(good.substr(holderName, 11), "CTestHolder");
    ASSERT_EQ(good.substr(itemName, 9), "CTestItem");
    struct Case {
        const char* what;
        // Two of the replacements announce far more than the file holds, a string of 0x7FFFFFF0
        // bytes and 0x0FFFFFFF elements, and must end in endOfFile.
        std::function<void(std::string&)> damage;
        int cause;
    } cases[] = {
        {"unknown class", [&](std::string& s) { s[holderName] = 'X'; }, CArchiveException::badClass},
        {"wrong schema", [&](std::string& s) { s[holderSchema] = 4; }, CArchiveException::badSchema},
        {"class name too long", [&](std::string& s) { s[holderName - 2] = 64; }, CArchiveException::badClass},
        {"class index of an object",
         [&](std::string& s) {
             // Makes the tag 0x8002: the class bit with index 2, which belongs to the holder
             // object, not a class.
             s[itemTag] = 2;
             s[itemTag + 1] = char(0x80);
         },
         CArchiveException::badIndex},
        {"object index not yet read",
         [&](std::string& s) {
             // So far index 1 is the holder class and 2 the holder, so object 9 does not exist
             // yet.
             s[itemTag] = 9;
             s[itemTag + 1] = 0;
         },
         CArchiveException::badIndex},
        {"huge string length", [&](std::string& s) { s.replace(17, 1, "\xFF\xFF\xFF\xF0\xFF\xFF\x7F"); },
         CArchiveException::endOfFile},
        {"Unicode string marker", [&](std::string& s) { s.replace(17, 1, "\xFF\xFE\xFF"); },
         CArchiveException::generic},
        {"huge element count", [&](std::string& s) { s.replace(23, 2, "\xFF\xFF\xFF\xFF\xFF\x0F"); },
         CArchiveException::endOfFile},
        {"object of the wrong class",
         [&](std::string& s) { s.replace(holderSchema, 15, std::string("\x01\x00\x09\x00", 4) + "CTestItem"); },
         CArchiveException::badClass},
        {"NUL inside a class name", [&](std::string& s) { s[holderName + 9] = 0; }, CArchiveException::badClass},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        c.damage(bad);
        EXPECT_EQ(LoadCause(dir, bad), c.cause) << c.what;
    }
}

// A class tag read before is checked again whenever another class is asked
// for: the same record is fine for one and refused for the other.
TEST(ArchiveDamage, KnownClassTagCheckedForTheClassAsked)
{
    TempDir dir;
    std::unique_ptr<CTestItem> a(Item(1, "a")), b(Item(2, "b")), c(Item(3, "c"));
    const std::string bytes = Store(dir, [&](CArchive& ar) { ar << a.get() << b.get() << c.get(); });
    struct Case {
        // Class passed to each of the three reads; null accepts any. A base class such as CObject
        // is satisfied by a CTestItem.
        const CRuntimeClass* asked[3];
        int refused;  // which read raises badClass, -1 for none
    } cases[] = {
        {{nullptr, nullptr, nullptr}, -1},
        {{RUNTIME_CLASS(CTestItem), RUNTIME_CLASS(CObject), nullptr}, -1},
        {{nullptr, RUNTIME_CLASS(CTestTiny), nullptr}, 1},
        {{RUNTIME_CLASS(CTestItem), RUNTIME_CLASS(CTestItem), RUNTIME_CLASS(CTestTiny)}, 2},
        {{nullptr, nullptr, RUNTIME_CLASS(CTestTiny)}, 2},
    };
    for (const Case& k : cases) {
        int refused = -1;
        std::vector<std::unique_ptr<CObject>> got;
        Load(dir, bytes, [&](CArchive& ar) {
            // Stops at the first refusal, as the archive then stands in the middle of a record.
            for (int i = 0; i < 3 && refused < 0; ++i) {
                try {
                    got.emplace_back(ar.ReadObject(k.asked[i]));
                } catch (const CArchiveException& e) {
                    EXPECT_EQ(e.m_cause, CArchiveException::badClass);
                    refused = i;
                }
            }
        });
        EXPECT_EQ(refused, k.refused);
        if (k.refused < 0 && got.size() == 3) {
            EXPECT_STREQ(static_cast<CTestItem*>(got[2].get())->m_s, "c");
        }
    }
}

TEST(ArchiveDamage, WrongDirectionAndUnserializableClasses)
{
    TempDir dir;
    EXPECT_THROW(Store(dir,
                       [](CArchive& ar) {
                           BYTE b;
                           ar >> b;
                       }),
                 CArchiveException);
    // Not a serializable class, so writing it as an object must throw.
    CPtrArray notSerial;
    EXPECT_THROW(Store(dir, [&](CArchive& ar) { ar << &notSerial; }), CArchiveException);
}

// A list that owns its elements takes only objects whose records it reads
// itself: a null (unless allowed), another class or a reference back to an
// object read before (in this list or another) is damage, and what was
// taken before it stays with the list.
TEST(ArchiveDamage, OwnedListsTakeOnlyNewObjectsOfTheirClass)
{
    TempDir dir;
    std::unique_ptr<CTestItem> a(Item(1, "a")), b(Item(2, "b"));
    CTestTiny tiny;
    struct Case {
        const char* what;
        // The lists go into one archive and share its indices, so a repeat in the second list
        // refers back into the first.
        std::vector<std::vector<const CObject*>> lists;  // written one after another
        BOOL bNullAllowed;
        // Counts accepted nulls too: item, null, item makes 3.
        size_t taken;  // elements taken in all
        int cause;     // -1: read whole
    } cases[] = {
        {"two objects", {{a.get(), b.get()}}, FALSE, 2, -1},
        {"two lists", {{a.get()}, {b.get()}}, FALSE, 2, -1},
        {"a null", {{a.get(), nullptr}}, FALSE, 1, CArchiveException::badIndex},
        {"a null where empty slots are kept", {{a.get(), nullptr, b.get()}}, TRUE, 3, -1},
        {"another class", {{a.get(), &tiny}}, FALSE, 1, CArchiveException::badClass},
        {"one object twice", {{a.get(), b.get(), a.get()}}, FALSE, 2, CArchiveException::badIndex},
        {"one object twice, nulls allowed", {{a.get(), a.get()}}, TRUE, 1, CArchiveException::badIndex},
        {"one object in two lists", {{a.get()}, {b.get(), a.get()}}, FALSE, 2, CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Store(dir, [&](CArchive& ar) {
            for (const auto& list : c.lists) {
                // Writes the layout ReadOwnedList expects, a count and then the objects.
                ar.WriteCount(DWORD(list.size()));
                for (const CObject* p : list)
                    ar.WriteObject(p);
            }
        });
        // Declared outside the callback, so elements handed over before an exception stay owned
        // and can be counted.
        std::vector<std::unique_ptr<CObject>> taken;
        int cause = -1;
        Load(dir, bytes, [&](CArchive& ar) {
            try {
                for (size_t i = 0; i < c.lists.size(); ++i)
                    ReadOwnedList(
                        ar, RUNTIME_CLASS(CTestItem), [&](CObject* p) { taken.emplace_back(p); }, c.bNullAllowed);
            } catch (const CArchiveException& e) {
                cause = e.m_cause;
            }
        });
        EXPECT_EQ(cause, c.cause);
        EXPECT_EQ(taken.size(), c.taken);
        // The first list begins with a in each case, so this is the element taken first.
        if (!taken.empty() && taken[0]) {
            EXPECT_STREQ(static_cast<CTestItem*>(taken[0].get())->m_s, "a");
        }
    }
}
