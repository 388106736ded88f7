// The library file: its exact bytes, other users' private bookcases kept
// aside and written back in order, damaged files kept, and operations that
// act on the object chosen rather than the first of its name.
#include "scene/library.h"
#include "scene/scenedata.h"
#include "platform/base/collections.h"
#include "support/scenedirs.h"
#include "platform/ui/responder.h"
#include "support/keptaside.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The archive's forms, written by hand so the test states the format.
struct Bytes {
    QByteArray b;
    Bytes& Long(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& Str(const QByteArray& s)
    {
        if (s.size() < 255) {
            b.append(char(s.size()));
        } else {
            b.append(char(0xFF));
            b.append(char(s.size() & 0xFF));
            b.append(char(s.size() >> 8));
        }
        b.append(s);
        return *this;
    }
    Bytes& Book(const char* location, const char* title, const char* section, uint32_t color, const char* t4 = "",
                const char* t5 = "", uint32_t reserved = 0)
    {
        Str(location).Str(title).Str(section).Str(t4).Str(t5);
        return Long(int32_t(color)).Long(0).Long(int32_t(reserved));
    }
    Bytes& Case(const char* name, const char* owner, uint32_t priv, int books)
    {
        return Str(name).Str(owner).Long(int32_t(priv)).Long(books);
    }
};

struct LibraryFiles : ::testing::Test {
    QTemporaryDir dir;
    CTestSceneDirs dirs;
    CModalResponder quiet;  // answers the damaged-file notes
    CString path;
    void SetUp() override
    {
        path = CString(dir.filePath("Library.dat").toLocal8Bit().constData());
        dirs.base = CString((dir.path() + "/").toLocal8Bit().constData());
    }
    void TearDown() override { SetLibrary(nullptr); }
    void Write(const QByteArray& data)
    {
        QFile f(dir.filePath("Library.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray Read(const QString& name = "Library.dat")
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList Names(const CLibrary& lib)
    {
        CStringList names;
        lib.GetSectionNames(names);
        QStringList out;
        for (POSITION pos = names.GetHeadPosition(); pos;)
            out << QString((const char*)names.GetNext(pos));
        return out;
    }
};

}  // namespace

TEST_F(LibraryFiles, GoldenFileRoundTripsAndOtherUsersPrivateBookcasesMoveToTheEnd)
{
    // Ann's private bookcase stands first in the file; Bob sees the others.
    QByteArray text4(300, 'x');
    Bytes file;
    file.Long(4);
    file.Case("Ann's", "Ann", 1, 1).Book("http://a/", "A", "Ann's", 0x00FF0000);
    file.Case("News", "Ann", 0, 2)
        .Book("http://n1/", "N1", "News", 0x000000C0, text4.constData(), "five", 77)
        .Book("http://n2/", "N2", "News", 0x00123456);
    file.Case("Bob's", "Bob", 1, 0);
    file.Case("Cal's", "Cal", 1, 0);
    Write(file.b);

    CLibrary lib("Bob");
    EXPECT_EQ(lib.Load(path), CLibrary::loaded);
    EXPECT_EQ(Names(lib), QStringList({"News", "Bob's"}));
    EXPECT_EQ(lib.GetSetAsideCount(), 2);
    EXPECT_EQ(lib.FindSection("Ann's"), nullptr);
    CBook* n1 = lib.GetSection(0)->GetBook(0);
    EXPECT_EQ(n1->m_strText4.GetLength(), 300);  // long strings use the 3-byte prefix
    EXPECT_EQ(n1->m_dwReserved, 77u);

    ASSERT_TRUE(lib.Save(path));
    Bytes expected;
    expected.Long(4);
    expected.Case("News", "Ann", 0, 2)
        .Book("http://n1/", "N1", "News", 0x000000C0, text4.constData(), "five", 77)
        .Book("http://n2/", "N2", "News", 0x00123456);
    expected.Case("Bob's", "Bob", 1, 0);
    expected.Case("Ann's", "Ann", 1, 1).Book("http://a/", "A", "Ann's", 0x00FF0000);
    expected.Case("Cal's", "Cal", 1, 0);
    EXPECT_EQ(Read(), expected.b);
    // After saving Bob still sees the same, and saving again changes nothing.
    EXPECT_EQ(Names(lib), QStringList({"News", "Bob's"}));
    ASSERT_TRUE(lib.Save(path));
    EXPECT_EQ(Read(), expected.b);

    // Ann sees her own again; an owner differing only in case is someone else.
    CLibrary ann("Ann");
    ann.Load(path);
    EXPECT_EQ(Names(ann), QStringList({"News", "Ann's"}));
    CLibrary ann2("ann");
    ann2.Load(path);
    EXPECT_EQ(Names(ann2), QStringList({"News"}));
}

TEST_F(LibraryFiles, EmptyLibraryWritesOneCountAndAMissingFileLoadsEmpty)
{
    CLibrary lib("Bob");
    EXPECT_EQ(lib.Load(path), CLibrary::missing);
    EXPECT_EQ(lib.GetSectionCount(), 0);
    ASSERT_TRUE(lib.Save(path));
    EXPECT_EQ(Read(), Bytes().Long(0).b);
}

TEST_F(LibraryFiles, DamagedFileIsKeptAsideAndNotOverwritten)
{
    Bytes file;
    file.Long(2);
    file.Case("News", "Ann", 0, 3).Book("http://n1/", "N1", "News", 1);  // two books missing
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"ends early", file.b},
        {"negative count", Bytes().Long(-1).b},
        {"huge count", Bytes().Long(0x7FFFFFFF).b},
        {"short count", QByteArray("\x01\x00", 2)},
    };
    CModalResponder r;
    const std::string libraryFile = path.c_str();
    for (const auto& c : cases) {
        for (const std::string& kept : KeptAside(libraryFile))
            QFile::remove(QString::fromStdString(kept));
        Write(c.data);
        CLibrary lib("Bob");
        EXPECT_EQ(lib.Load(path), CLibrary::damaged) << c.what;
        EXPECT_EQ(lib.GetSectionCount(), 0) << c.what;
        EXPECT_FALSE(QFile::exists(dir.filePath("Library.dat"))) << c.what;
        EXPECT_EQ(KeptAsideBytes(libraryFile), c.data.toStdString()) << c.what;
    }
    // A second damaged file does not replace the first copy.
    Write("junk");
    CLibrary lib("Bob");
    lib.Load(path);
    ASSERT_EQ(KeptAside(libraryFile).size(), 2u);
    EXPECT_EQ(KeptAsideBytes(libraryFile, 1), "junk");
    lib.AddSection("New");
    ASSERT_TRUE(lib.Save(path));
    EXPECT_EQ(KeptAsideBytes(libraryFile, 1), "junk");
}

TEST_F(LibraryFiles, LookupsFindTheFirstButMovesActOnTheChosenBookcase)
{
    CLibrary lib("Bob");
    lib.AddSection("Same");
    lib.AddSection("Same");
    CSection* first = lib.GetSection(0);
    CSection* second = lib.GetSection(1);
    EXPECT_EQ(lib.FindSection("Same"), first);
    auto* book = new CBook;
    book->SetProperties("T", "Same", "http://t/", 0, 0xFF);
    second->AddBook(book);
    lib.AddSection("Other");
    CSection* other = lib.GetSection(2);

    // The book lives in the second "Same": the move takes it from there.
    ASSERT_TRUE(lib.MoveBook(second, 0, other));
    EXPECT_EQ(second->GetBookCount(), 0);
    ASSERT_EQ(other->GetBookCount(), 1);
    EXPECT_EQ(other->GetBook(0), book);
    EXPECT_EQ(book->m_strSection, CString("Other"));
    EXPECT_FALSE(lib.MoveBook(first, 0, other));  // no such book

    // Removing by object removes that one; by name, the first.
    ASSERT_TRUE(lib.RemoveSection(second));
    EXPECT_EQ(lib.GetSection(0), first);
    lib.RemoveSection("Same");
    EXPECT_EQ(Names(lib), QStringList({"Other"}));
    EXPECT_FALSE(lib.RemoveSection(second));  // gone already
}

TEST_F(LibraryFiles, NewBookcasesBelongToTheUserAndLoginSavesThePreviousLibrary)
{
    LoginLibrary("Ann");
    ASSERT_NE(GetLibrary(), nullptr);
    CSection temp("Mine");
    temp.m_bPrivate = 1;
    GetLibrary()->AddSectionCopy(temp);
    EXPECT_EQ(GetLibrary()->GetSection(0)->m_strOwner, CString("Ann"));
    EXPECT_EQ(GetLibrary()->GetSection(0)->m_bPrivate, 1u);
    auto* book = new CBook;
    book->SetProperties("Home", "Mine", "http://home/", 0, 0);
    GetLibrary()->GetSection(0)->AddBook(book);

    LoginLibrary("Bob");  // saves Ann's library first
    EXPECT_EQ(GetLibrary()->GetSectionCount(), 0);
    EXPECT_EQ(GetLibrary()->GetSetAsideCount(), 1);
    ExitLibrary();
    EXPECT_EQ(GetLibrary(), nullptr);
    CLibrary ann("Ann");
    ann.Load(path);
    ASSERT_EQ(ann.GetSectionCount(), 1);
    EXPECT_EQ(ann.GetSection(0)->GetBook(0)->m_strLocation, CString("http://home/"));
}

// A library file that cannot be written is told, naming the file, both after
// a change and when the next user logs in.
TEST_F(LibraryFiles, ALibraryThatCannotBeSavedIsTold)
{
    LoginLibrary("Ann");
    GetLibrary()->AddSection("Art");
    ASSERT_TRUE(QDir(dir.path()).mkdir("Library.dat"));  // the name is taken by a folder
    CModalResponder r;
    SaveLibrary();
    LoginLibrary("Bob");  // Bob's reading then keeps the folder aside
    const std::string text = std::string("The library could not be saved to ") + path.c_str() +
                             ": the changes made since it was last saved are not in the file.";
    ASSERT_GE(r.Asked().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.Asked()[i].kind, ModalQuestion::MessageBox);
        EXPECT_EQ(r.Asked()[i].text, text);
    }
}
