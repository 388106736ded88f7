/*
 * Keeps scene files and their names as two parallel string arrays sharing one index, and stores
 * both in one archive. SetLocation must come before Read or Write, which use the path it builds. A
 * read that breaks off can leave the arrays unequal, so the count and the getters go by the
 * shorter one.
 */
#include "core/scenelist.h"

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/damagedfile.h"
#include "platform/base/safefile.h"

#include <algorithm>

BOOL IsBareResourceName(const CString& name)
{
    if (name.IsEmpty() || name.FindOneOf("/\\:") >= 0)
        return FALSE;
    return name != "." && name != "..";
}

void CSceneList::SetLocation(const CString& strDir, const CString& strName)
{
    m_strDir = strDir;
    // With the directory "res/", "my.cbx" gives "res/my.cbx", but "../my.cbx" gives
    // "res/Scenes.cbx".
    m_strPath = strDir + (IsBareResourceName(strName) ? strName : CString("Scenes.cbx"));
}

int CSceneList::GetCount() const { return int(std::min(m_files.GetSize(), m_names.GetSize())); }

CString CSceneList::GetFile(int n) const { return n >= 0 && n < GetCount() ? m_files[n] : CString(); }

CString CSceneList::GetName(int n) const { return n >= 0 && n < GetCount() ? m_names[n] : CString(); }

CString CSceneList::GetScenePath(int n) const
{
    // File names come from the list file, so they are checked before being joined to the
    // directory.
    if (n < 0 || n >= GetCount() || !IsBareResourceName(m_files[n]))
        return CString();
    return m_strDir + m_files[n];
}

namespace {
void ReadStrings(CArchive& ar, CStringArray& list)
{
    DWORD n = ar.ReadCount();
    for (DWORD i = 0; i < n; ++i) {
        CString s;
        ar >> s;
        // Strings are added one by one, so a read that breaks off keeps those before it.
        list.Add(s);
    }
}

void WriteStrings(CArchive& ar, const CStringArray& list)
{
    ar.WriteCount(DWORD(list.GetSize()));
    for (int i = 0; i < int(list.GetSize()); ++i)
        ar << list[i];
}
}

void CSceneList::SerializeLists(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteStrings(ar, m_files);
        WriteStrings(ar, m_names);
    } else {
        // Emptied first, or the second attempt in Read would append to what the first one left.
        m_files.RemoveAll();
        m_names.RemoveAll();
        ReadStrings(ar, m_files);
        ReadStrings(ar, m_names);
    }
}

BOOL CSceneList::Read()
{
    // A second pass follows only a successful restore on the first, so a damaged installed copy
    // cannot cause an endless loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        BOOL bKeptAside = FALSE;
        const DataFileRead result = ReadArchiveFile(
            m_strPath, [this](CArchive& ar) { SerializeLists(ar); }, 0, &bKeptAside);
        if (result == DataFileRead::loaded)
            return TRUE;
        if (result != DataFileRead::damaged) {
            // Something not a file in its place was kept aside: the
            // installation's list takes its place.
            if (bKeptAside && attempt == 0 && RestoreInstalledCopy(m_strPath))
                continue;
            return FALSE;
        }
        // A damaged list is kept aside and the installation's list read in
        // its place; without one, the entries read whole stay.
        int n = GetCount();
        // With 5 files but only 3 names read, both lists are cut to 3; otherwise the next Add
        // would put its file and name at different indexes.
        m_files.SetSize(n);
        m_names.SetSize(n);
        if (attempt == 0 && RestoreInstalledCopy(m_strPath))
            continue;
        return TRUE;
    }
    return TRUE;
}

BOOL CSceneList::Write()
{
    return WriteArchiveFile(m_strPath, [this](CArchive& ar) { SerializeLists(ar); });
}

int CSceneList::Add(const CString& file, const CString& name)
{
    m_files.Add(file);
    m_names.Add(name);
    return int(m_files.GetSize()) - 1;
}

BOOL CSceneList::Update(int index, const CString& file, const CString& name)
{
    if (index < 0 || index >= int(m_files.GetSize()) || index >= int(m_names.GetSize()))
        return FALSE;
    m_files.SetAt(index, file);
    m_names.SetAt(index, name);
    return TRUE;
}
