// The scene list ("Scenes.cbx"): the scene files and their names, and the
// index of the current scene. The application object holds the program's one
// list; the artwork tool writes the installation's.
#pragma once
#include "platform/base/collections.h"
#include "platform/base/str.h"

class CArchive;

// A name that stays inside its directory: not empty, no "/", "\\" or ":",
// not "." or "..".
BOOL IsBareResourceName(const CString& name);

class CSceneList {
public:
    // The list file is the directory (ending in "/") + name; a name with a
    // directory part is refused and "Scenes.cbx" used, so a "loadscene="
    // name stays in the run-time resource directory.
    void SetLocation(const CString& strDir, const CString& strName);
    const CString& GetPath() const { return m_strPath; }

    // FALSE when the file cannot be opened; a damaged file keeps the entries
    // read whole.
    BOOL Read();
    // FALSE when the file could not be written: the lists in memory stay as
    // they are.
    BOOL Write();
    // The lists changed in memory; Write writes them.
    int Add(const CString& file, const CString& name);
    // Indexes at or beyond the end are ignored (FALSE).
    BOOL Update(int index, const CString& file, const CString& name);

    // Only the entries both lists have count.
    int GetCount() const;
    CString GetFile(int n) const;
    CString GetName(int n) const;
    // The list's directory + scene file n, or empty when n is out of range or
    // its file name is not bare.
    CString GetScenePath(int n) const;

    void SerializeLists(CArchive& ar);

    CStringArray m_files;
    CStringArray m_names;
    int m_nCurrent = -1;

private:
    CString m_strDir;
    CString m_strPath;
};
