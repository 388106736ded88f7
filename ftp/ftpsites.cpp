/*
 * Holds FTP site records in memory, reads and writes them as an archive, and sorts them for
 * display. Loading and saving pass an archive to the list's Serialize, which hands it to each
 * record in turn, so the file order is the list order. A record turns its password into protected
 * text on the way out and back on the way in. The list stores bare pointers and deletes them
 * itself, both when records are replaced or removed and when a load fails.
 */
#include "ftp/ftpsites.h"
#include "core/alerts.h"
#include "core/progexceptions.h"
#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/safefile.h"
#include "platform/system/dataprotect.h"
#include <string>

IMPLEMENT_SERIAL(CFtpConnection, CObject, 1)

CFtpConnection::CFtpConnection(const CString& strName, const CString& strAddress, const CString& strDescription,
                               const CString& strServerType, const CString& strUser, const CString& strPassword,
                               const CString& strAccount, const CString& strInitialDirectory)
{
    SetAll(strName, strAddress, strDescription, strServerType, strUser, strPassword, strAccount, strInitialDirectory);
}

// Even an empty string counts as setting the password: the kept text goes, and the next save
// stores an empty password. SetAll comes through here too.
void CFtpConnection::SetPassword(const CString& s)
{
    m_strPassword = s;
    m_strKeptStoredPassword.Empty();
}

void CFtpConnection::SetAll(const CString& strName, const CString& strAddress, const CString& strDescription,
                            const CString& strServerType, const CString& strUser, const CString& strPassword,
                            const CString& strAccount, const CString& strInitialDirectory)
{
    m_strName = strName;
    m_strAddress = strAddress;
    m_strDescription = strDescription;
    m_strServerType = strServerType;
    m_strUser = strUser;
    SetPassword(strPassword);
    m_strAccount = strAccount;
    m_strInitialDirectory = strInitialDirectory;
}

void CFtpConnection::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString strStored = m_strKeptStoredPassword;
        // At most one of the two is filled, since loading and SetPassword each clear the other. An
        // empty password is stored as an empty string, without protection.
        if (strStored.IsEmpty() && !m_strPassword.IsEmpty())
            strStored =
                ProtectSecret(std::string((const char*)m_strPassword, size_t(m_strPassword.GetLength()))).c_str();
        ar << m_strName << m_strAddress << m_strDescription << m_strServerType << m_strUser << strStored << m_strAccount
           << m_strInitialDirectory;
    } else {
        CString strStored;
        // The strings carry no tags, so this order must match the writing order above exactly.
        ar >> m_strName >> m_strAddress >> m_strDescription >> m_strServerType >> m_strUser >> strStored >>
            m_strAccount >> m_strInitialDirectory;
        std::string clear;
        m_strKeptStoredPassword.Empty();
        if (UnprotectSecret(std::string_view((const char*)strStored, size_t(strStored.GetLength())), clear)) {
            m_strPassword = clear.c_str();
        } else {
            m_strPassword.Empty();
            m_strKeptStoredPassword = strStored;
        }
    }
}

CFtpConnectionArray::~CFtpConnectionArray() { DeleteAll(); }

CFtpConnection* CFtpConnectionArray::GetConnection(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_sites.GetSize())
        throw CRangeException("GetConnection - Out of Range");
    return static_cast<CFtpConnection*>(m_sites.GetAt(nIndex));
}

// The list takes over the pointer and later deletes it, so it must come from new and be added only
// once. Returns the new record's index.
int CFtpConnectionArray::AddConnection(CFtpConnection* pSite) { return int(m_sites.Add(pSite)); }

void CFtpConnectionArray::UpdateContact(CFtpConnection* pSite, int nIndex)
{
    // Checked before anything is deleted: on a throw the list is unchanged and pSite still belongs
    // to the caller. pSite must not be the record already at nIndex, which is deleted next.
    if (nIndex < 0 || nIndex >= m_sites.GetSize())
        throw CRangeException("UpdateContact - Out of Range");
    delete static_cast<CFtpConnection*>(m_sites.GetAt(nIndex));
    m_sites.SetAt(nIndex, pSite);
}

void CFtpConnectionArray::DeleteConnection(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_sites.GetSize())
        throw CRangeException("DeleteConnection - Out of Range");
    CFtpConnection* pSite = static_cast<CFtpConnection*>(m_sites.GetAt(nIndex));
    // Later records move down by one: after deleting index 2, the old index 3 is 2.
    m_sites.RemoveAt(nIndex);
    delete pSite;
}

void CFtpConnectionArray::DeleteAll()
{
    for (int i = m_sites.GetSize() - 1; i >= 0; --i)
        delete static_cast<CFtpConnection*>(m_sites.GetAt(i));
    m_sites.RemoveAll();
}

void CFtpConnectionArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(m_sites.GetSize()));
        for (int i = 0; i < m_sites.GetSize(); ++i)
            static_cast<CFtpConnection*>(m_sites.GetAt(i))->Serialize(ar);
    } else {
        DeleteAll();
        const DWORD nCount = ar.ReadCount();
        for (DWORD i = 0; i < nCount; ++i) {
            auto* pSite = new CFtpConnection;
            try {
                pSite->Serialize(ar);
            } catch (...) {
                // The record is not in the list yet, so nothing else would free it. Records read
                // before it stay in the list.
                delete pSite;
                throw;
            }
            m_sites.Add(pSite);
        }
    }
}

BOOL LoadFtpSiteList(const CString& strPath, CFtpConnectionArray& sites)
{
    sites.DeleteAll();
    if (ReadArchiveFile(strPath, [&](CArchive& ar) { sites.Serialize(ar); }) == DataFileRead::loaded)
        return TRUE;
    // A read that fails at the third record leaves two behind; they are dropped here.
    sites.DeleteAll();
    return FALSE;
}

BOOL SaveFtpSiteList(const CString& strPath, CFtpConnectionArray& sites)
{
    if (WriteArchiveFile(strPath, [&](CArchive& ar) { sites.Serialize(ar); }))
        return TRUE;
    TellNotSaved("FTP sites", strPath);
    return FALSE;
}

void CFtpConnectionArray::SortByColumn(int nColumn)
{
    auto key = [nColumn](const void* p) {
        const auto* pSite = static_cast<const CFtpConnection*>(p);
        return nColumn == 1 ? pSite->GetDescription() : nColumn == 2 ? pSite->GetAddress() : pSite->GetName();
    };
    const int n = m_sites.GetSize();
    int h = 1;
    // Picks the starting gap: 100 records give 13, then 4 and 1 as h is divided by 3. Below 9
    // records the gap is 1, a plain insertion sort.
    while (h <= n / 9)
        h = 3 * h + 1;
    for (; h > 0; h /= 3) {
        for (int i = h; i < n; ++i) {
            void* pTaken = m_sites[i];
            const CString strTaken = key(pTaken);
            int j = i;
            // Testing j >= h first keeps j - h from going negative. Records with equal text may
            // still change their relative order through the wider gaps.
            while (j >= h && key(m_sites[j - h]).CompareNoCase(strTaken) > 0) {
                m_sites[j] = m_sites[j - h];
                j -= h;
            }
            // Only pointers move, so record addresses stay valid while indexes taken before the
            // sort may not.
            m_sites[j] = pTaken;
        }
    }
}
