// The address book: individual entries and named groups of them, in one
// array whose positions name the entries everywhere else (group members,
// chosen recipients), and its file "addrbook.dat", an archive of that array.
#pragma once
#include "core/addrbookbase.h"
#include "platform/base/collections.h"
#include "platform/base/str.h"

#include <vector>

class CArchive;

// What the book holds. Every getter of a field the class does not hold
// answers an empty text, every such setter does nothing.
class CAddrEntry : public CObject {
    DECLARE_SERIAL(CAddrEntry)
public:
    // The 27 texts of an individual entry, in stored order.
    enum Field {
        fieldNickname,
        fieldFirstName,
        fieldReserved1,
        fieldLastName,
        fieldTitle,
        fieldPhone,
        fieldPhoneBusiness1,
        fieldPhoneBusiness2,
        fieldPhoneHome1,
        fieldPhoneHome2,
        fieldPhoneMobile,
        fieldPhoneModem,
        fieldPhoneFax,
        fieldPhonePager,
        fieldEMail,
        fieldReserved2,
        fieldReserved3,
        fieldStreet,
        fieldCity,
        fieldState,
        fieldCountry,
        fieldZip,
        fieldReserved4,
        fieldReserved5,
        fieldReserved6,
        fieldCompany,
        fieldDepartment,
        fieldCount
    };
    // The eight phone locations, in the order of fieldPhoneBusiness1 onwards.
    enum { phoneLocationCount = 8 };

    CAddrEntry() = default;
    ~CAddrEntry() override = default;
    void Serialize(CArchive& ar) override;

    virtual const CString& GetField(int nField) const;
    virtual void SetField(int nField, const CString& strText);
    // First name, one space, last name; a group leaves the text unchanged.
    virtual void GetFullName(CString& strName) const;

    BOOL IsGroup() const { return m_nGroup != 0; }

    const CString& GetNickname() const { return GetField(fieldNickname); }
    const CString& GetFirstName() const { return GetField(fieldFirstName); }
    const CString& GetLastName() const { return GetField(fieldLastName); }
    const CString& GetTitle() const { return GetField(fieldTitle); }
    const CString& GetPhone() const { return GetField(fieldPhone); }
    const CString& GetPhoneHome1() const { return GetField(fieldPhoneHome1); }
    const CString& GetPhoneMobile() const { return GetField(fieldPhoneMobile); }
    const CString& GetEMail() const { return GetField(fieldEMail); }
    const CString& GetStreet() const { return GetField(fieldStreet); }
    const CString& GetCity() const { return GetField(fieldCity); }
    const CString& GetState() const { return GetField(fieldState); }
    const CString& GetZip() const { return GetField(fieldZip); }
    const CString& GetCompany() const { return GetField(fieldCompany); }
    const CString& GetDepartment() const { return GetField(fieldDepartment); }
    // Location 0..7 (Business 1 .. Pager).
    const CString& GetPhoneAt(int nLocation) const { return GetField(fieldPhoneBusiness1 + nLocation); }

    void SetNickname(const CString& s) { SetField(fieldNickname, s); }
    void SetFirstName(const CString& s) { SetField(fieldFirstName, s); }
    void SetLastName(const CString& s) { SetField(fieldLastName, s); }
    void SetTitle(const CString& s) { SetField(fieldTitle, s); }
    void SetPhone(const CString& s) { SetField(fieldPhone, s); }
    void SetPhoneHome1(const CString& s) { SetField(fieldPhoneHome1, s); }
    void SetPhoneMobile(const CString& s) { SetField(fieldPhoneMobile, s); }
    void SetEMail(const CString& s) { SetField(fieldEMail, s); }
    void SetStreet(const CString& s) { SetField(fieldStreet, s); }
    void SetCity(const CString& s) { SetField(fieldCity, s); }
    void SetState(const CString& s) { SetField(fieldState, s); }
    void SetZip(const CString& s) { SetField(fieldZip, s); }
    void SetCompany(const CString& s) { SetField(fieldCompany, s); }
    void SetDepartment(const CString& s) { SetField(fieldDepartment, s); }
    void SetPhoneAt(int nLocation, const CString& s) { SetField(fieldPhoneBusiness1 + nLocation, s); }

protected:
    CString m_strEmpty;
    LONG m_nGroup = 0;  // 1 for a group; set by the constructors, not stored
    LONG m_nReserved = 0;
};

// An individual entry: 27 texts, all empty when new.
class CDMAddrEntry : public CAddrEntry {
    DECLARE_SERIAL(CDMAddrEntry)
public:
    CDMAddrEntry() = default;
    void Serialize(CArchive& ar) override;
    const CString& GetField(int nField) const override;
    void SetField(int nField, const CString& strText) override;
    void GetFullName(CString& strName) const override;

private:
    CString m_fields[fieldCount];
};

// A named group. Its run-time class counts it as an entry (the class record
// names CDMAddrEntry as its base), so group tests use IsGroup.
class CDMAddrGroup : public CAddrEntry {
    DECLARE_SERIAL(CDMAddrGroup)
public:
    CDMAddrGroup() { m_nGroup = 1; }
    void Serialize(CArchive& ar) override;
    // The nickname is the group name; it has no other field.
    const CString& GetField(int nField) const override;
    void SetField(int nField, const CString& strText) override;

    // Positions of the members in the book, in member order.
    CWordArray m_members;

private:
    CString m_strName;
};

class CDMAddrBook : public CAddrBookBase {
    DECLARE_DYNCREATE(CDMAddrBook)
public:
    // An empty book that saves to nothing; Load gives it its file.
    CDMAddrBook() = default;
    ~CDMAddrBook() override;
    CDMAddrBook(const CDMAddrBook&) = delete;
    CDMAddrBook& operator=(const CDMAddrBook&) = delete;

    // Reads the user's file, else the defaults copy; the book saves to the
    // user's path either way. A damaged file loads what it could read: the
    // places it announced but did not hold stay empty so that group
    // positions stay right, and every walk of the book skips them.
    void Load(const CString& strUserPath, const CString& strDefaultsPath);
    // Writes the book to its path through a temporary file. A damaged file
    // read from that path is kept aside first and the empty places go (the
    // groups renumbered). A failure is reported to the user, leaves the old
    // file and answers FALSE. The modified flag is the callers' to clear.
    BOOL Save();
    // The array in the file's form; loading stops at damage as Load says
    // (the archive's exception is passed on after the places are kept).
    void SerializeEntries(CArchive& ar);

    CAddrEntry* GetEntry(int nIndex) const override { return GetEntryAt(nIndex); }
    CAddrEntry* GetEntryAt(int nIndex) const;
    int GetCount() const { return m_entries.GetSize(); }
    int IndexOf(const CAddrEntry* pEntry) const;

    // Appends without any check; the book owns the entry.
    int AddEntry(CAddrEntry* pEntry);
    // Appends unless another element has the same e-mail address (trimmed,
    // lowered, not empty) and bForce is 0; -1 when refused, and the caller
    // keeps the entry.
    int AddUniqueEntry(CAddrEntry* pEntry, BOOL bForce);
    // The name the page macro knows it by.
    int Append(CAddrEntry* pEntry, BOOL bForce) { return AddUniqueEntry(pEntry, bForce); }
    // Deletes the element and removes its place; every group's members that
    // named it go and later positions move down with their entries. Returns
    // the new count.
    int DeleteEntry(int nIndex);
    int RemoveEntry(CAddrEntry* pEntry) { return DeleteEntry(IndexOf(pEntry)); }
    // DeleteEntry for several positions at once (one pass over the groups);
    // positions outside the book are ignored. Returns the new count.
    int DeleteEntries(const std::vector<int>& positions);

    // The Address Book window (mail/addrbookwnd.cpp): the user picks entries,
    // whose positions fill the list (none: an internal one); 1 after OK, 2
    // after Cancel or when the book is already open in a window.
    int ChooseEntries(CWnd* pParent, int nFirstPage, CWordArray* pPositions);
    int ChooseEntries(CWnd* pParent, int nFirstPage, CWordArray& positions) override
    {
        return ChooseEntries(pParent, nFirstPage, &positions);
    }
    // Personal Information for an individual (-1: a new one), Group
    // Properties for a group (-2: a new one). The position of an entry the
    // dialog added, else -1.
    int EditEntry(CWnd* pParent, int nIndex);

    // The recipient look-up: the nickname (a group's name), else for an entry
    // without nickname its full name; trimmed and lowered. -1 when none.
    int FindByNickname(const CString& strText) const;
    // The individual whose first and last names, each trimmed, equal the
    // given ones without regard to case; null when none.
    CAddrEntry* FindEntryByName(const CString& strFirst, const CString& strLast) const;

    const CString& GetPath() const { return m_strPath; }
    void SetPath(const CString& strPath) { m_strPath = strPath; }
    // TRUE when the file read was damaged and has not been written again
    // (a copy is kept, and the user told, as it is read).
    BOOL IsDamaged() const { return m_bDamaged; }

    BOOL m_bModified = FALSE;
    // FALSE while an address-book window holds the book.
    BOOL m_bAvailable = TRUE;

private:
    // Removes the places marked in drop (one flag per place), deleting what
    // they hold, and renumbers every group's members to match.
    void RemovePlaces(const std::vector<bool>& drop);

    CObArray m_entries;
    CString m_strPath;
    BOOL m_bDamaged = FALSE;
    // Whether the damaged file was the one at m_strPath.
    BOOL m_bDamagedAtPath = FALSE;
    CString m_strKeptCopy;  // where a copy of it was kept when it was read
};

// Recipient text: "nickname <e-mail>, " or "e-mail, " appended for an
// individual with an e-mail address; 1 when something was appended.
int AppendEntryRecipient(const CDMAddrBook* pBook, const CAddrEntry* pEntry, CString& strText);
// An individual as above; a group's members in order, member groups expanded
// the same way except one already being expanded, missing positions skipped.
void AppendEntryOrGroupRecipients(const CDMAddrBook* pBook, const CAddrEntry* pEntry, CString& strText);

// The shared book of the application as the mail code's own type; null when
// none could be made. Release it with CVelnaroApp::ReleaseAddressBook.
CDMAddrBook* AcquireAddressBook();
// Builds and reads the book of the logged-in user ("addrbook.dat" in the
// user's directory, else in the installation's defaults directory).
CDMAddrBook* CreateUserAddressBook();

extern const char kAddrBookFileName[];
