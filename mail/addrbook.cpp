#include "mail/addrbook.h"

#include "common/mailaddress.h"
#include "core/alerts.h"
#include "core/dirmanager.h"
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/safefile.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

const char kAddrBookFileName[] = "addrbook.dat";

namespace {

const char kAddrBookSaveErrorText[] = "Unable to save the address book to %s.";

CString Trimmed(const CString& s)
{
    CString t = s;
    t.TrimLeft();
    t.TrimRight();
    return t;
}

CString TrimmedLower(const CString& s)
{
    CString t = Trimmed(s);
    t.MakeLower();
    return t;
}

}  // namespace

IMPLEMENT_SERIAL(CAddrEntry, CObject, 1)
IMPLEMENT_SERIAL(CDMAddrEntry, CAddrEntry, 1)
// A group's class record names the individual entry as its base, as the
// stored files expect; the C++ class derives from CAddrEntry.
IMPLEMENT_SERIAL(CDMAddrGroup, CDMAddrEntry, 1)
IMPLEMENT_DYNCREATE(CDMAddrBook, CObject)

// ---- entries ----------------------------------------------------------------

void CAddrEntry::Serialize(CArchive&) {}

const CString& CAddrEntry::GetField(int) const { return m_strEmpty; }

void CAddrEntry::SetField(int, const CString&) {}

void CAddrEntry::GetFullName(CString&) const {}

void CDMAddrEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        for (const CString& s : m_fields)
            ar << s;
    } else {
        for (CString& s : m_fields)
            ar >> s;
    }
}

const CString& CDMAddrEntry::GetField(int nField) const
{
    return nField >= 0 && nField < fieldCount ? m_fields[nField] : m_strEmpty;
}

void CDMAddrEntry::SetField(int nField, const CString& strText)
{
    if (nField >= 0 && nField < fieldCount)
        m_fields[nField] = strText;
}

void CDMAddrEntry::GetFullName(CString& strName) const
{
    strName = m_fields[fieldFirstName] + " " + m_fields[fieldLastName];
}

void CDMAddrGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_strName;
    else
        ar >> m_strName;
    m_members.Serialize(ar);
}

const CString& CDMAddrGroup::GetField(int nField) const { return nField == fieldNickname ? m_strName : m_strEmpty; }

void CDMAddrGroup::SetField(int nField, const CString& strText)
{
    if (nField == fieldNickname)
        m_strName = strText;
}

// ---- the book ---------------------------------------------------------------

CDMAddrBook::~CDMAddrBook()
{
    for (int i = 0; i < m_entries.GetSize(); ++i)
        delete m_entries.GetAt(i);
    m_entries.RemoveAll();
}

CAddrEntry* CDMAddrBook::GetEntryAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_entries.GetSize())
        return nullptr;
    return static_cast<CAddrEntry*>(m_entries.GetAt(nIndex));
}

int CDMAddrBook::IndexOf(const CAddrEntry* pEntry) const
{
    if (!pEntry)
        return -1;
    for (int i = 0; i < m_entries.GetSize(); ++i)
        if (m_entries.GetAt(i) == pEntry)
            return i;
    return -1;
}

int CDMAddrBook::AddEntry(CAddrEntry* pEntry)
{
    m_bModified = TRUE;
    return m_entries.Add(pEntry);
}

int CDMAddrBook::AddUniqueEntry(CAddrEntry* pEntry, BOOL bForce)
{
    m_bModified = TRUE;
    if (!pEntry)
        return -1;
    if (!bForce) {
        const CString strMail = TrimmedLower(pEntry->GetEMail());
        if (!strMail.IsEmpty()) {
            for (int i = 0; i < m_entries.GetSize(); ++i) {
                const CAddrEntry* pOther = GetEntryAt(i);
                if (pOther && TrimmedLower(pOther->GetEMail()) == strMail)
                    return -1;
            }
        }
    }
    return m_entries.Add(pEntry);
}

void CDMAddrBook::RemovePlaces(const std::vector<bool>& drop)
{
    const int nOld = m_entries.GetSize();
    // New position of every old one; -1 for a place that goes.
    std::vector<int> newIndex(size_t(nOld), -1);
    int nNew = 0;
    for (int i = 0; i < nOld; ++i) {
        if (drop[size_t(i)]) {
            delete m_entries.GetAt(i);
            continue;
        }
        newIndex[size_t(i)] = nNew;
        m_entries.SetAt(nNew++, m_entries.GetAt(i));
    }
    const int nRemoved = nOld - nNew;
    m_entries.SetSize(nNew);
    for (int i = 0; i < nNew; ++i) {
        CAddrEntry* pEntry = GetEntryAt(i);
        if (!pEntry || !pEntry->IsGroup())
            continue;
        CWordArray& members = static_cast<CDMAddrGroup*>(pEntry)->m_members;
        int nKept = 0;
        for (int m = 0; m < members.GetSize(); ++m) {
            const int nPos = members.GetAt(m);
            int nTo;
            if (nPos < nOld) {
                nTo = newIndex[size_t(nPos)];
                if (nTo < 0)
                    continue;
            } else {
                // A position past the end stays past it.
                nTo = nPos - nRemoved;
            }
            members.SetAt(nKept++, WORD(nTo));
        }
        members.SetSize(nKept);
    }
}

int CDMAddrBook::DeleteEntry(int nIndex)
{
    m_bModified = TRUE;
    if (nIndex >= 0 && nIndex < m_entries.GetSize()) {
        std::vector<bool> drop(size_t(m_entries.GetSize()), false);
        drop[size_t(nIndex)] = true;
        RemovePlaces(drop);
    }
    return m_entries.GetSize();
}

int CDMAddrBook::DeleteEntries(const std::vector<int>& positions)
{
    m_bModified = TRUE;
    std::vector<bool> drop(size_t(m_entries.GetSize()), false);
    bool any = false;
    for (int n : positions)
        if (n >= 0 && n < m_entries.GetSize())
            any = drop[size_t(n)] = true;
    if (any)
        RemovePlaces(drop);
    return m_entries.GetSize();
}

int CDMAddrBook::FindByNickname(const CString& strText) const
{
    const CString strKey = TrimmedLower(strText);
    if (strKey.IsEmpty())
        return -1;
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        const CAddrEntry* pEntry = GetEntryAt(i);
        if (!pEntry)
            continue;
        const CString strNick = TrimmedLower(pEntry->GetNickname());
        if (strNick == strKey)
            return i;
        if (strNick.IsEmpty() && !pEntry->IsGroup()) {
            CString strFull;
            pEntry->GetFullName(strFull);
            if (TrimmedLower(strFull) == strKey)
                return i;
        }
    }
    return -1;
}

CAddrEntry* CDMAddrBook::FindEntryByName(const CString& strFirst, const CString& strLast) const
{
    // Compared apart: joined, "An" "nSmith" would be taken for Ann Smith and
    // the page's data written over somebody else.
    const CString strF = Trimmed(strFirst);
    const CString strL = Trimmed(strLast);
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        CAddrEntry* pEntry = GetEntryAt(i);
        if (!pEntry || pEntry->IsGroup())
            continue;
        if (Trimmed(pEntry->GetFirstName()).CompareNoCase(strF) == 0 &&
            Trimmed(pEntry->GetLastName()).CompareNoCase(strL) == 0)
            return pEntry;
    }
    return nullptr;
}

// ---- recipient text ---------------------------------------------------------

int AppendEntryRecipient(const CDMAddrBook*, const CAddrEntry* pEntry, CString& strText)
{
    if (!pEntry || pEntry->IsGroup() || pEntry->GetEMail().IsEmpty())
        return 0;
    if (!pEntry->GetNickname().IsEmpty())
        strText += CString(QuotedPhrase(pEntry->GetNickname().view())) + " <" + pEntry->GetEMail() + ">, ";
    else
        strText += pEntry->GetEMail() + ", ";
    return 1;
}

void AppendEntryOrGroupRecipients(const CDMAddrBook* pBook, const CAddrEntry* pEntry, CString& strText)
{
    if (!pEntry)
        return;
    if (!pEntry->IsGroup()) {
        AppendEntryRecipient(pBook, pEntry, strText);
        return;
    }
    // Walked with a stack of its own, not by recursion: a file may nest
    // groups deeper than the call stack would take. A group that is already
    // being expanded (one holding itself through others) is skipped.
    struct Frame {
        const CDMAddrGroup* pGroup;
        int nNext;
    };
    std::vector<Frame> stack;
    std::unordered_set<const CAddrEntry*> open;
    stack.push_back({static_cast<const CDMAddrGroup*>(pEntry), 0});
    open.insert(pEntry);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.nNext >= top.pGroup->m_members.GetSize()) {
            open.erase(top.pGroup);
            stack.pop_back();
            continue;
        }
        const int nPos = top.pGroup->m_members.GetAt(top.nNext++);
        const CAddrEntry* pMember = pBook ? pBook->GetEntryAt(nPos) : nullptr;
        if (!pMember)
            continue;
        if (!pMember->IsGroup())
            AppendEntryRecipient(pBook, pMember, strText);
        else if (open.insert(pMember).second)
            stack.push_back({static_cast<const CDMAddrGroup*>(pMember), 0});
    }
}

// ---- the file ---------------------------------------------------------------

void CDMAddrBook::SerializeEntries(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(m_entries.GetSize()));
        for (int i = 0; i < m_entries.GetSize(); ++i)
            ar << m_entries.GetAt(i);
        return;
    }
    for (int i = 0; i < m_entries.GetSize(); ++i)
        delete m_entries.GetAt(i);
    m_entries.RemoveAll();
    const DWORD nCount = ar.ReadCount();
    // Every element takes two bytes at least, so a count the file cannot
    // hold is not believed beyond that when the places are kept below.
    const CFile* pFile = ar.GetFile();
    const uint64_t nMostPlaces = pFile ? pFile->GetLength() / 2 : nCount;
    try {
        for (DWORD i = 0; i < nCount; ++i) {
            // An empty place keeps the positions of the entries after it.
            CObject* pObject = ar.ReadOwnedObject(RUNTIME_CLASS(CAddrEntry), TRUE);
            if (pObject) {
                // The base class is no element of a file.
                const CRuntimeClass* pClass = pObject->GetRuntimeClass();
                if (pClass != RUNTIME_CLASS(CDMAddrEntry) && pClass != RUNTIME_CLASS(CDMAddrGroup)) {
                    delete pObject;
                    ar.ThrowArchive(CArchiveException::badClass);
                }
            }
            m_entries.Add(pObject);
        }
    } catch (...) {
        // The announced places stay, empty, so that the groups' positions
        // still name the right entries.
        const uint64_t nPlaces =
            std::min<uint64_t>(nCount, std::max<uint64_t>(nMostPlaces, uint64_t(m_entries.GetSize())));
        m_entries.SetSize(int(nPlaces));
        throw;
    }
}

void CDMAddrBook::Load(const CString& strUserPath, const CString& strDefaultsPath)
{
    for (int i = 0; i < m_entries.GetSize(); ++i)
        delete m_entries.GetAt(i);
    m_entries.RemoveAll();
    m_strPath = strUserPath;
    m_bModified = FALSE;
    m_bDamaged = FALSE;
    m_bDamagedAtPath = FALSE;
    m_strKeptCopy.Empty();

    // A damaged file is kept as a copy of its own below, not moved aside.
    const auto load = [this](const CString& strPath) {
        return strPath.IsEmpty() ? DataFileRead::missing
                                 : ReadArchiveFile(
                                       strPath, [this](CArchive& ar) { SerializeEntries(ar); }, readCallerKeepsDamaged);
    };
    BOOL bAtPath = TRUE;
    DataFileRead result = load(strUserPath);
    if (result == DataFileRead::missing || result == DataFileRead::unreadable) {
        bAtPath = FALSE;
        result = load(strDefaultsPath);
    }
    if (result != DataFileRead::damaged)
        return;
    m_bDamaged = TRUE;
    m_bDamagedAtPath = bAtPath;
    if (!bAtPath)
        return;
    // Told now, with a copy kept as it is: the entries read stay in use,
    // and the file is only replaced by the next save.
    m_strKeptCopy = KeepDamagedCopy(strUserPath);
    CString strText;
    strText.Format("The file \"%s\" was damaged and could not be read whole; the address book shows the entries "
                   "that could be read.",
                   static_cast<LPCTSTR>(strUserPath));
    if (!m_strKeptCopy.IsEmpty())
        strText += " A copy of it has been kept as \"" + m_strKeptCopy + "\".";
    VelnaroAlert(strText, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CDMAddrBook::Save()
{
    CString strFailure;
    strFailure.Format(kAddrBookSaveErrorText, static_cast<LPCTSTR>(m_strPath));
    if (m_bDamaged) {
        // The damaged file goes aside before anything replaces it; without
        // that the save does not happen.
        if (m_bDamagedAtPath && m_strKeptCopy.IsEmpty()) {
            KeepDamagedFile(m_strPath);
            CFileStatus status;
            if (CFile::GetStatus(m_strPath, status)) {
                VelnaroAlert(strFailure, MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
        }
        std::vector<bool> drop(size_t(m_entries.GetSize()), false);
        for (int i = 0; i < m_entries.GetSize(); ++i)
            drop[size_t(i)] = m_entries.GetAt(i) == nullptr;
        RemovePlaces(drop);
        m_bDamaged = FALSE;
        m_bDamagedAtPath = FALSE;
        m_strKeptCopy.Empty();
    }
    if (m_strPath.IsEmpty() || !WriteArchiveFile(m_strPath, [this](CArchive& ar) { SerializeEntries(ar); })) {
        VelnaroAlert(strFailure, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// ---- the shared book --------------------------------------------------------

CDMAddrBook* CreateUserAddressBook()
{
    auto* pBook = new CDMAddrBook;
    CString strUser;
    CString strDefaults;
    if (g_pApp) {
        const CString strUserDir = g_pApp->GetUserDirectory();
        if (!strUserDir.IsEmpty())
            strUser = strUserDir + kAddrBookFileName;
        if (CDirManager* pDirs = g_pApp->GetDirManager()) {
            strDefaults = kAddrBookFileName;
            pDirs->GetDefaultsPath(strDefaults);
        }
    }
    pBook->Load(strUser, strDefaults);
    return pBook;
}

CDMAddrBook* AcquireAddressBook()
{
    if (!g_pApp)
        return nullptr;
    CAddrBookBase* pBase = g_pApp->GetAddressBook();
    CDMAddrBook* pBook = DYNAMIC_DOWNCAST(CDMAddrBook, pBase);
    if (!pBook && pBase)
        g_pApp->ReleaseAddressBook(pBase);
    return pBook;
}
