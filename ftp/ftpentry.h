// Rows of the FTP window's two lists: remote entries made from the lines of a
// LIST reply (UNIX and DOS/Windows NT forms, read by the network layer's
// listing reader) and local entries made from the file system, with the
// texts each shows for its date, time and attributes.
#pragma once
#include "net/ftplist.h"
#include "net/ftpreply.h"
#include "platform/base/collections.h"
#include "platform/base/object.h"
#include "platform/base/str.h"
#include <ctime>
#include <string_view>

class CFtpDirEntry : public CObject {
public:
    ~CFtpDirEntry() override = default;

    // Takes one line (changed in place); 0 when it is no entry.
    virtual int ParseLine(char* pszLine) = 0;
    virtual int InitLocal(const char* pszName, int nAttributes, unsigned long nSize, time_t fileTime, int nLinks,
                          const char* pszOwner, const char* pszGroup) = 0;
    virtual int IsDirectory() const = 0;
    virtual void GetDateTimeText(CString& strDate, CString& strTime) const;
    virtual void GetAttributeText(CString& strText) const = 0;
    // A remote symbolic link: a leaf that recursion never enters.
    virtual int IsLink() const { return 0; }
    // The name as the server sent it; the shown name is read from it once.
    void SetServerName(std::string_view name);

    // The size column's text: a number right-aligned in five places and its
    // unit, K, M, G or T. Sizes are a server's numbers: 64-bit.
    static CString FormatSize(uint64_t nSize);

    // The name in the program's code page, as it is shown and as the local
    // side names a copy; a remote entry also keeps the server's own bytes,
    // which every command about it sends back unchanged.
    CString m_strName;
    CString m_strServerName;
    int m_nAttributes = 0;
    int m_nLinks = 0;
    CString m_strOwner;
    CString m_strGroup;
    unsigned long m_nSize = 0;
    time_t m_time = -1;
};

class CFtpUnixEntry : public CFtpDirEntry {
public:
    int ParseLine(char* pszLine) override;
    int InitLocal(const char*, int, unsigned long, time_t, int, const char*, const char*) override { return 0; }
    int IsDirectory() const override;
    void GetAttributeText(CString& strText) const override;
    int IsLink() const override { return m_bIsLink; }

    int m_bIsLink = 0;
};

class CFtpDosEntry : public CFtpDirEntry {
public:
    int ParseLine(char* pszLine) override;
    int InitLocal(const char*, int, unsigned long, time_t, int, const char*, const char*) override { return 0; }
    int IsDirectory() const override { return (m_nAttributes & 0x10) != 0; }
    void GetAttributeText(CString& strText) const override;
};

// Local entries keep the time of the minute (seconds 0) and show it in the
// locale's "hh:mm tt" form; a symbolic link is a file row, never a directory.
class CFtpLocalEntry : public CFtpDirEntry {
public:
    int ParseLine(char*) override { return 0; }
    int InitLocal(const char* pszName, int nAttributes, unsigned long nSize, time_t fileTime, int nLinks,
                  const char* pszOwner, const char* pszGroup) override;
    int IsDirectory() const override { return (m_nAttributes & 0x10) != 0; }
    int IsLink() const override { return (m_nAttributes & 0x400) != 0; }
    void GetDateTimeText(CString& strDate, CString& strTime) const override;
    void GetAttributeText(CString& strText) const override;

    CString m_strTimeText;
    CString m_strDateText;
};

// Names between the program and a server: what the server sent is shown in
// the code page (it may be UTF-8 or 8-bit text), and a name typed or read on
// this computer goes to the server as UTF-8. A name the server sent is sent
// back as its own bytes, never converted there and back.
CString FromServerName(const CString& strServerName);
CString ToServerName(const CString& strName);

// The entry class for a line of a listing from a server of that type.
CFtpDirEntry* CreateEntryForLine(const char* pszLine, int nServerType);

// Turns the whole lines the listing holds into entries, appended to the
// directory or the file array (which own them), at most nMaxLines lines;
// the lines taken. bMore is set when a further line waited beyond them.
int TakeListEntries(CFtpListLines& lines, int nServerType, int nMaxLines, CObArray& directories, CObArray& files,
                    BOOL& bMore);

// The date and time texts of a time value; nothing for -1.
void FormatEntryDateTime(time_t t, CString& strDate, CString& strTime);

// Sort keys of the FTP window's lists.
enum { FTP_SORT_NAME = 0, FTP_SORT_DATE = 1, FTP_SORT_SIZE = 2, FTP_SORT_EXTENSION = 3 };
// Orders an array of entries by the key; entries with equal keys keep their
// order.
void SortEntries(CObArray& entries, int nSortKey);
// The text after the last "." of a name, or a single space when it has none.
CString GetExtensionKey(const CString& strName);
