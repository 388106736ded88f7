// The library: every user's bookcases of web addresses in one file,
// "Library.dat" in the base directory. Private bookcases of other users are
// set aside while a user is logged in and written back on every save.
#pragma once
#include "platform/base/object.h"
#include "platform/base/str.h"
#include <memory>
#include <vector>

class CArchive;
class CStringList;

class CBook : public CObject {
    DECLARE_SERIAL(CBook)
public:
    CBook() = default;
    CBook(const CBook& other);
    CBook& operator=(const CBook& other);

    void SetProperties(const CString& title, const CString& section, const CString& location, DWORD flags,
                       COLORREF color);
    void Read(CArchive& ar);
    void Write(CArchive& ar) const;

    CString m_strLocation;
    CString m_strTitle;
    CString m_strSection;
    CString m_strText4;
    CString m_strText5;
    DWORD m_color = 0;
    DWORD m_dwFlags = 0;
    DWORD m_dwReserved = 0;
};

class CSection : public CObject {
    DECLARE_SERIAL(CSection)
public:
    CSection() = default;
    explicit CSection(const CString& name) : m_strName(name) {}

    int FindBookIndex(const CString& title) const;
    CBook* FindBookByTitle(const CString& title) const;
    CBook* FindBookByLocation(const CString& location) const;
    // The bookcase owns the book from then on.
    void AddBook(CBook* book);
    int GetBookCount() const { return int(m_books.size()); }
    CBook* GetBook(int index) const;
    int IndexOfBook(const CBook* book) const;
    // Takes the book out without deleting it; null when the index is out of range.
    std::unique_ptr<CBook> TakeBook(int index);
    BOOL RemoveBook(int index);

    void Read(CArchive& ar);
    void Write(CArchive& ar) const;

    CString m_strName;
    std::vector<std::unique_ptr<CBook>> m_books;
    DWORD m_bPrivate = 0;
    CString m_strOwner;
};

class CLibrary : public CObject {
    DECLARE_SERIAL(CLibrary)
public:
    enum LoadResult { loaded, missing, damaged };

    CLibrary() = default;
    // The library as the named user sees it.
    explicit CLibrary(const CString& user) : m_strUser(user) {}

    // A file that cannot be read or is damaged is kept aside (see
    // KeepDamagedFile) and gives an empty library.
    LoadResult Load(const CString& path);
    // Written through a temporary file: a failure leaves the old file whole.
    BOOL Save(const CString& path);
    void SetAsidePrivate();
    void RestoreSetAside();

    int AddSection(const CString& name);
    int AddSectionCopy(CSection& section);
    CSection* FindSection(const CString& name) const;
    CSection* GetSection(int index) const;
    int GetSectionCount() const { return int(m_sections.size()); }
    int IndexOfSection(const CSection* section) const;
    void RemoveSection(const CString& name);
    // Removes exactly this bookcase, with its books.
    BOOL RemoveSection(CSection* section);
    void GetSectionNames(CStringList& names) const;
    // Moves book `index` of `from` to the end of `to` and gives it the new
    // bookcase's name; acts on the objects given, whatever their names.
    BOOL MoveBook(CSection* from, int index, CSection* to);
    int GetSetAsideCount() const { return int(m_setAside.size()); }

    const CString& GetUser() const { return m_strUser; }

private:
    void RemoveAll();

    CString m_strUser;
    std::vector<std::unique_ptr<CSection>> m_sections;
    std::vector<std::unique_ptr<CSection>> m_setAside;
};

// Shown beside the Private/Shared switch of a bookcase: the flag only hides
// a bookcase from the other accounts of this program.
extern const char kPrivateBookcaseNote[];

// The logged-in user's library; null before the first login.
CLibrary* GetLibrary();
// The base directory + "Library.dat".
CString GetLibraryPath();
// Saves the library (when there is one) and asks the main frame to rebuild
// the library scene (command 29115).
void SaveLibrary();
// At login: saves the previous user's library, then loads the one the new
// user sees.
void LoginLibrary(const CString& user);
// At exit: saves and deletes the library.
void ExitLibrary();
// What the Book Properties dialog edits: title, location, colour and the
// bookcase chosen, by object.
struct BookProperties {
    CString title;
    CString location;
    COLORREF color = 0;
    CSection* section = nullptr;
};
// What the library asks of its dialogs: by default the Book Properties
// dialog itself; tests register their own answers.
class ILibraryServices {
public:
    virtual ~ILibraryServices() = default;
    // TRUE on OK.
    virtual BOOL EditBookProperties(BookProperties& book);
};
ILibraryServices& LibraryServices();
// Null puts the defaults back.
void RegisterLibraryServices(ILibraryServices* pServices);

// Replaces the library without saving (null deletes it): the library of
// the user a login makes current, and tests.
void SetLibrary(std::unique_ptr<CLibrary> library);
