// The Telnet hosts: one record per host (name, address, description, port
// and the terminal's font and background), the list in its file
// "telnsrvr.dat" in the base directory, and the Telnet window's document
// that holds it.
#pragma once
#include "core/browserdata.h"
#include "platform/base/collections.h"
#include "platform/base/object.h"
#include "platform/base/str.h"
#include "platform/ui/doc.h"

class CTelnetConnection : public CObject {
    DECLARE_SERIAL(CTelnetConnection)
public:
    CTelnetConnection();
    CTelnetConnection(const CString& strName, const CString& strAddress, const CString& strDescription,
                      DWORD dwReserved1, DWORD dwReserved2, DWORD dwReserved3, DWORD dwReserved4, DWORD dwReserved5,
                      const CFontInfo& font, COLORREF crBackground, int nPort);
    void Set(const CString& strName, const CString& strAddress, const CString& strDescription, DWORD dwReserved1,
             DWORD dwReserved2, DWORD dwReserved3, DWORD dwReserved4, DWORD dwReserved5, const CFontInfo& font,
             COLORREF crBackground, int nPort);

    CString GetName() const { return m_strName; }
    CString GetAddress() const { return m_strAddress; }
    CString GetDescription() const { return m_strDescription; }
    COLORREF GetBackground() const { return m_crBackground; }
    int GetPort() const { return m_nPort; }
    void Serialize(CArchive& ar) override;

    // The font description the program gives the hosts it makes itself.
    static CFontInfo DefaultFont();

    CFontInfo m_font;
    CString m_strName;
    CString m_strDescription;
    CString m_strAddress;
    DWORD m_dwReserved[5] = {};
    COLORREF m_crBackground = 0xFFFFFF;
    int m_nPort = 23;
};

// The list's records in order; it does not delete them.
class CTelnetConnectionArray : public CObject {
public:
    int Add(CTelnetConnection* pHost) { return m_hosts.Add(pHost); }
    int GetSize() const { return m_hosts.GetSize(); }
    CTelnetConnection* GetAt(int nIndex) const { return static_cast<CTelnetConnection*>(m_hosts.GetAt(nIndex)); }
    void SetAt(int nIndex, CTelnetConnection* pHost) { m_hosts.SetAt(nIndex, pHost); }
    void RemoveAt(int nIndex) { m_hosts.RemoveAt(nIndex); }
    void RemoveAll() { m_hosts.RemoveAll(); }
    // Loading appends the records read to the array; records read before a
    // damaged one stay in it (the caller owns them) when the archive throws.
    void Serialize(CArchive& ar) override;

private:
    CPtrArray m_hosts;
};

class CTelnetDoc : public CDocument {
    DECLARE_DYNCREATE(CTelnetDoc)
public:
    CTelnetDoc() = default;
    ~CTelnetDoc() override;

    int AddConnection(CTelnetConnection* pHost);
    // Both throw CRangeException for an index outside the list.
    CTelnetConnection* GetConnection(int nIndex) const;
    void DeleteConnection(int nIndex);
    int GetConnectionCount() const { return m_hosts.GetSize(); }
    void SortByName();
    void SortByAddress();
    void SortByDescription();
    void SetTitleText(const CString& strTitle) { SetTitle(strTitle); }

    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    // A modified list with a file is saved without asking; one without a
    // file cannot be closed.
    BOOL SaveModified() override;

private:
    CTelnetConnectionArray m_hosts;
};

// Sorts the array in place by a key, case-insensitively (Shell sort).
void SortTelnetHosts(CTelnetConnectionArray& hosts, CString (CTelnetConnection::*pfnKey)() const);

// Appends a host to "telnsrvr.dat" in the base directory, or to the open
// Telnet window's list when there is one. An empty port text means 23.
// FALSE when nothing was added: the file could not be written, or it is
// damaged (it is then kept aside and the user told, never replaced).
BOOL AddTelnetHost(const char* pszName, const char* pszAddress, const char* pszDescription, const char* pszPortText);
