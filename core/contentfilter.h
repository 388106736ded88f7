// The content filter of the logged-in user: the private and the supplied
// rating list and the check every tool makes before it opens an address.
// The application object owns one and forwards IsURLCensored and
// LoadCensoredLists to it.
#pragma once
#include <memory>

#include "core/filteruser.h"
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

class CCensoredList;
class URL;

// The user's screening level before a check; the refusing entry's rating
// after a refusal, which the address dispatcher names.
extern int g_censorRating;

class CContentFilter {
public:
    CContentFilter();
    ~CContentFilter();
    CContentFilter(const CContentFilter&) = delete;
    CContentFilter& operator=(const CContentFilter&) = delete;

    void SetUserAccess(const IFilterUserAccess* pAccess) { m_pUserAccess = pAccess; }
    BOOL GetUser(CFilterUser& user) const;

    // The login's step: both lists built afresh for the new user from the
    // base directory (ending in the path separator). The supplied list is
    // read only when the user is screened at all.
    void BuildLists(const CString& strBaseDirectory);
    // Re-reads the supplied list, after the installation got a new one.
    void LoadCensoredLists();
    void DeleteLists();

    // 1 when the location is refused to the logged-in user (and always when
    // nobody is logged in), else 0.
    int IsURLCensored(const URL& url, DWORD dwAddress) const;

    CCensoredList* GetPrivateList() const { return m_pPrivate.get(); }
    CCensoredList* GetSuppliedList() const { return m_pSupplied.get(); }
    const CString& GetBaseDirectory() const { return m_strBaseDirectory; }

private:
    const IFilterUserAccess* m_pUserAccess = nullptr;
    CString m_strBaseDirectory;
    std::unique_ptr<CCensoredList> m_pPrivate;
    std::unique_ptr<CCensoredList> m_pSupplied;
};

// The program's one content filter.
CContentFilter& ContentFilter();

// The logged-in user's filter switch; FALSE with nobody logged in.
BOOL IsContentFilterOn();

// Checks every mailbox of an address field as RFC 5322 reads it (display
// names, comments, groups and lists); 1 when any is refused, after a beep
// and the warning. A field that names no address is not refused.
int IsMailAddressCensored(LPCTSTR pszAddress);

// The address dispatcher's refusal text (string 214) for an address text
// and the rating in g_censorRating.
CString FormatDocumentRefusal(LPCTSTR pszAddressText);

// How refusals reach the user: a warning beep and a task-modal warning box
// with the program's name as caption.
void ShowFilterWarning(LPCTSTR pszText);

// File names of the two lists in the base directory.
extern const char* const kPrivateListFile;   // "Velns001.dat"
extern const char* const kSuppliedListFile;  // "Velns002.dat"
