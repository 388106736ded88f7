/*
 * Keeps the scene list as two parallel string arrays, where a file and its name share an index,
 * and stores them one after the other in a single archive. Reading replaces both arrays, while
 * adding or updating an entry writes the whole list back at once. Paths for the list and its
 * scenes are formed through SceneResourcePath, which gives an empty path for a name that is not
 * bare.
 */
#include "scene/scenelist.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "scene/scenefiles.h"

#include <algorithm>

void CSceneList::SetListName(const char* name)
{
    m_strListName = IsBareFileName(name) ? name : "Scenes.cbx";
}

std::string CSceneList::GetListPath() const { return SceneResourcePath(m_strListName); }

// The shorter array decides: five files with three names count as three scenes.
int CSceneList::GetCount() const { return int(std::min(m_files.GetSize(), m_names.GetSize())); }

std::string CSceneList::GetScenePath(int n) const
{
    if (n < 0 || n >= GetCount())
        return {};
    return SceneResourcePath(m_files[n]);
}

namespace {
void ReadStrings(CArchive& ar, CStringArray& list)
{
    DWORD n = ar.ReadCount();
    for (DWORD i = 0; i < n; ++i) {
        CString s;
        ar >> s;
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
        m_files.RemoveAll();
        m_names.RemoveAll();
        ReadStrings(ar, m_files);
        ReadStrings(ar, m_names);
    }
}

BOOL CSceneList::Read()
{
    CFile file;
    std::string path = GetListPath();
    // When the file cannot be opened, the arrays keep their present contents.
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        SerializeLists(ar);
        ar.Close();
    } catch (const CException&) {
        // A damaged list keeps what was read whole.
        int n = GetCount();
        // Cuts both arrays to the same length so that the pairs still match. A break after five
        // files and two names leaves two scenes; a break among the files leaves none, as no name
        // has been read yet.
        m_files.SetSize(n);
        m_names.SetSize(n);
    }
    return TRUE;
}

void CSceneList::Write()
{
    CFile file;
    std::string path = GetListPath();
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite))
        return;
    try {
        CArchive ar(&file, CArchive::store, 4096);
        SerializeLists(ar);
        ar.Close();
    } catch (const CException&) {
    }
}

int CSceneList::Add(const CString& file, const CString& name)
{
    m_files.Add(file);
    m_names.Add(name);
    Write();
    return int(m_files.GetSize()) - 1;
}

void CSceneList::Update(int index, const CString& file, const CString& name)
{
    // The index must exist in both arrays, otherwise nothing is changed or written.
    if (index < 0 || index >= int(m_files.GetSize()) || index >= int(m_names.GetSize()))
        return;
    m_files.SetAt(index, file);
    m_names.SetAt(index, name);
    Write();
}
