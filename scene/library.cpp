/*
 * Holds the library in memory and moves it between memory and one file that all users share. A
 * library owns its bookcases and a bookcase owns its books, so raw pointers handed out by the
 * lookups are borrowed and end with their object. Loading splits the bookcases into those the
 * current user sees and those set aside; saving joins them again, writes them all and splits once
 * more. The free functions keep the one current library and tie its loading and saving to login,
 * explicit saves and exit.
 */
#include "scene/library.h"
#include "core/alerts.h"
#include "platform/base/registered.h"
#include "platform/ui/wnd.h"
#include "resources/commands.h"

#include "platform/base/archive.h"
#include "platform/base/collections.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/messages.h"
#include "platform/base/msgdefs.h"
#include "platform/base/damagedfile.h"
#include "platform/base/safefile.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "scene/scenedata.h"

#include <algorithm>

IMPLEMENT_SERIAL(CBook, CObject, 0)
IMPLEMENT_SERIAL(CSection, CObject, 0)
IMPLEMENT_SERIAL(CLibrary, CObject, 0)

namespace {
constexpr UINT kRebuildLibraryCommand = ID_LIBRARY_REBUILD;

// As a function-local static the pointer is constructed at the first call, whatever order other
// files' globals start in.
std::unique_ptr<CLibrary>& TheLibrary()
{
    static std::unique_ptr<CLibrary> library;
    return library;
}
}

// ---------------------------------------------------------------------------

CBook::CBook(const CBook& other) : CObject() { *this = other; }

// The copy constructor comes through here too, so a field added to the class must be added here as
// well as in Read and Write.
CBook& CBook::operator=(const CBook& other)
{
    m_strLocation = other.m_strLocation;
    m_strTitle = other.m_strTitle;
    m_strSection = other.m_strSection;
    m_strText4 = other.m_strText4;
    m_strText5 = other.m_strText5;
    m_color = other.m_color;
    m_dwFlags = other.m_dwFlags;
    m_dwReserved = other.m_dwReserved;
    return *this;
}

// The fourth and fifth texts and the reserved value keep what they held, so editing a book that
// was read from a file does not lose them.
void CBook::SetProperties(const CString& title, const CString& section, const CString& location, DWORD flags,
                          COLORREF color)
{
    m_strTitle = title;
    m_strSection = section;
    m_strLocation = location;
    m_dwFlags = flags;
    m_color = color;
}

// The order is the file format and must match Write exactly. Five strings of at least one length
// byte each and three 4-byte values give 5 + 12 = 17, the smallest book that CSection::Read
// reckons with.
void CBook::Read(CArchive& ar)
{
    ar >> m_strLocation >> m_strTitle >> m_strSection >> m_strText4 >> m_strText5;
    ar >> m_color >> m_dwFlags >> m_dwReserved;
}

void CBook::Write(CArchive& ar) const
{
    ar << m_strLocation << m_strTitle << m_strSection << m_strText4 << m_strText5;
    ar << m_color << m_dwFlags << m_dwReserved;
}

// ---------------------------------------------------------------------------

int CSection::FindBookIndex(const CString& title) const
{
    for (size_t i = 0; i < m_books.size(); ++i)
        if (m_books[i]->m_strTitle == title)
            return int(i);
    return -1;
}

CBook* CSection::FindBookByTitle(const CString& title) const
{
    int i = FindBookIndex(title);
    return i < 0 ? nullptr : m_books[size_t(i)].get();
}

CBook* CSection::FindBookByLocation(const CString& location) const
{
    for (const auto& b : m_books)
        if (b->m_strLocation == location)
            return b.get();
    return nullptr;
}

// Null is ignored, so m_books holds no empty entries. The book's m_strSection is left alone:
// callers set it to the name of this bookcase.
void CSection::AddBook(CBook* book)
{
    if (book)
        m_books.emplace_back(book);
}

CBook* CSection::GetBook(int index) const
{
    return index >= 0 && index < GetBookCount() ? m_books[size_t(index)].get() : nullptr;
}

// Compares addresses, not titles, so it tells apart two books with the same title.
int CSection::IndexOfBook(const CBook* book) const
{
    for (size_t i = 0; i < m_books.size(); ++i)
        if (m_books[i].get() == book)
            return int(i);
    return -1;
}

// The books after the index move down by one: taking book 1 of three makes the former book 2 the
// new book 1.
std::unique_ptr<CBook> CSection::TakeBook(int index)
{
    if (index < 0 || index >= GetBookCount())
        return nullptr;
    std::unique_ptr<CBook> book = std::move(m_books[size_t(index)]);
    m_books.erase(m_books.begin() + index);
    return book;
}

// The pointer TakeBook returns is a temporary, so the book is deleted as soon as the comparison is
// done. An index of -1 from a failed search gives FALSE.
BOOL CSection::RemoveBook(int index) { return TakeBook(index) != nullptr; }

// Adds to the books already held, so it is meant for a new bookcase. A throw in the middle leaves
// the books read so far in place, and Load discards them with the bookcase.
void CSection::Read(CArchive& ar)
{
    LONG count = 0;
    ar >> m_strName >> m_strOwner >> m_bPrivate >> count;
    if (count < 0)
        ar.ThrowArchive(CArchiveException::badIndex);
    // Every book takes at least 17 bytes: a count beyond the data is damage.
    ar.EnsureAvailable(uint64_t(count) * 17);
    // Reserved only after the count was checked against the data left, so a damaged count cannot
    // ask for a huge allocation.
    m_books.reserve(size_t(count));
    for (LONG i = 0; i < count; ++i) {
        auto book = std::make_unique<CBook>();
        book->Read(ar);
        m_books.push_back(std::move(book));
    }
}

void CSection::Write(CArchive& ar) const
{
    ar << m_strName << m_strOwner << m_bPrivate << LONG(m_books.size());
    for (const auto& b : m_books)
        b->Write(ar);
}

// ---------------------------------------------------------------------------

void CLibrary::RemoveAll()
{
    m_sections.clear();
    m_setAside.clear();
}

// The user name must be set before, since the split at the end depends on it. A missing file gives
// an empty library and is reported apart from a damaged one.
CLibrary::LoadResult CLibrary::Load(const CString& path)
{
    RemoveAll();
    LoadResult result = loaded;
    switch (ReadArchiveFile(path, [this](CArchive& ar) {
        LONG count = 0;
        ar >> count;
        if (count < 0)
            ar.ThrowArchive(CArchiveException::badIndex);
        // The smallest bookcase is two empty strings of one byte each, the private flag and the
        // book count of 4 bytes each: 10 bytes.
        ar.EnsureAvailable(uint64_t(count) * 10);
        for (LONG i = 0; i < count; ++i) {
            auto section = std::make_unique<CSection>();
            section->Read(ar);
            m_sections.push_back(std::move(section));
        }
    })) {
    case DataFileRead::loaded: break;
    case DataFileRead::missing: result = missing; break;
    case DataFileRead::damaged:
        // Bookcases read before the damage was met are dropped too, so no half library is shown or
        // saved.
        RemoveAll();
        result = damaged;
        break;
    case DataFileRead::unreadable:
        // There but unreadable: keep it out of the way of the next save.
        KeepDamagedFile(path);
        result = damaged;
        break;
    }
    SetAsidePrivate();
    return result;
}

// Without joining the set-aside bookcases first, every save would erase the other users' private
// ones from the file. The split is made again whether or not the write succeeded.
BOOL CLibrary::Save(const CString& path)
{
    RestoreSetAside();
    BOOL ok = WriteArchiveFile(path, [this](CArchive& ar) {
        ar << LONG(m_sections.size());
        for (const auto& s : m_sections)
            s->Write(ar);
    });
    SetAsidePrivate();
    return ok;
}

// For user A, a private bookcase of A and a shared one of B stay, while a private one of B is set
// aside. Those that stay keep their order, and the objects themselves do not move, so pointers to
// them remain good.
void CLibrary::SetAsidePrivate()
{
    std::vector<std::unique_ptr<CSection>> keep;
    keep.reserve(m_sections.size());
    for (auto& s : m_sections) {
        if (s->m_bPrivate && s->m_strOwner != m_strUser)
            m_setAside.push_back(std::move(s));
        else
            keep.push_back(std::move(s));
    }
    m_sections.swap(keep);
}

void CLibrary::RestoreSetAside()
{
    for (auto& s : m_setAside)
        m_sections.push_back(std::move(s));
    // The entries are empty after the moves and must go, or the next restore would put null
    // bookcases into m_sections.
    m_setAside.clear();
}

// Names are not checked for duplicates. The new bookcase belongs to the current user and is always
// the last, which is the index returned.
int CLibrary::AddSection(const CString& name)
{
    auto section = std::make_unique<CSection>(name);
    section->m_strOwner = m_strUser;
    m_sections.push_back(std::move(section));
    return GetSectionCount() - 1;
}

// Copies the name, owner and private flag but not the books, and also writes the current user into
// the section passed in.
int CLibrary::AddSectionCopy(CSection& section)
{
    section.m_strOwner = m_strUser;
    auto copy = std::make_unique<CSection>(section.m_strName);
    copy->m_strOwner = section.m_strOwner;
    copy->m_bPrivate = section.m_bPrivate;
    m_sections.push_back(std::move(copy));
    return GetSectionCount() - 1;
}

CSection* CLibrary::FindSection(const CString& name) const
{
    for (const auto& s : m_sections)
        if (s->m_strName == name)
            return s.get();
    return nullptr;
}

CSection* CLibrary::GetSection(int index) const
{
    return index >= 0 && index < GetSectionCount() ? m_sections[size_t(index)].get() : nullptr;
}

// The argument is only compared, never followed, so the library dialog can ask about a bookcase
// that may already be deleted. Null gives -1.
int CLibrary::IndexOfSection(const CSection* section) const
{
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].get() == section)
            return int(i);
    return -1;
}

void CLibrary::RemoveSection(const CString& name) { RemoveSection(FindSection(name)); }

BOOL CLibrary::RemoveSection(CSection* section)
{
    int i = IndexOfSection(section);
    if (i < 0)
        return FALSE;
    m_sections.erase(m_sections.begin() + i);
    return TRUE;
}

void CLibrary::GetSectionNames(CStringList& names) const
{
    for (const auto& s : m_sections)
        names.AddTail(s->m_strName);
}

BOOL CLibrary::MoveBook(CSection* from, int index, CSection* to)
{
    // Both bookcases must be in this library before `from` is followed to look for the book.
    if (IndexOfSection(from) < 0 || IndexOfSection(to) < 0 || !from->GetBook(index))
        return FALSE;
    if (from == to)
        return TRUE;
    std::unique_ptr<CBook> book = from->TakeBook(index);
    book->m_strSection = to->m_strName;
    to->AddBook(book.release());
    return TRUE;
}

// ---------------------------------------------------------------------------

const char kPrivateBookcaseNote[] =
    "Private bookcases are hidden from the other users of Velnaro on this computer; they are not protected, and "
    "anyone who can read the library file can read them.";

CLibrary* GetLibrary() { return TheLibrary().get(); }

CString GetLibraryPath() { return GetSceneBaseDir() + "Library.dat"; }

namespace {
// Writes the library; a file that cannot be written is told (the library in
// use still holds the changes, and the next save tries again).
void SaveLibraryTelling(CLibrary& library)
{
    const CString path = GetLibraryPath();
    if (!library.Save(path))
        TellNotSaved("library", path);
}
}  // namespace

// The rebuild command is posted, not sent, so the scene is rebuilt from the message loop after the
// caller has finished. It is posted even when the file could not be written, since the library in
// memory has changed all the same.
void SaveLibrary()
{
    CLibrary* library = GetLibrary();
    if (!library || GetSceneBaseDir().IsEmpty())
        return;
    SaveLibraryTelling(*library);
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        ::PostMessage(main->GetSafeHwnd(), WM_COMMAND, kRebuildLibraryCommand, 0);
}

// The old library is written before the new one is read because both use the same file: the next
// user then sees the shared changes. GetLibrary gives null while the new one loads.
void LoginLibrary(const CString& user)
{
    if (GetLibrary() && !GetSceneBaseDir().IsEmpty())
        SaveLibraryTelling(*GetLibrary());
    TheLibrary().reset();
    auto library = std::make_unique<CLibrary>(user);
    if (!GetSceneBaseDir().IsEmpty())
        library->Load(GetLibraryPath());
    TheLibrary() = std::move(library);
}

void ExitLibrary()
{
    if (GetLibrary() && !GetSceneBaseDir().IsEmpty())
        SaveLibraryTelling(*GetLibrary());
    TheLibrary().reset();
}

void SetLibrary(std::unique_ptr<CLibrary> library) { TheLibrary() = std::move(library); }

ILibraryServices& LibraryServices() { return RegisteredOrDefault<ILibraryServices>(); }

void RegisterLibraryServices(ILibraryServices* pServices) { Registered<ILibraryServices>() = pServices; }
