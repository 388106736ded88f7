// The scene list ("Scenes.cbx"): the scene files and their names, and the
// index of the current scene. The application object holds one.
#pragma once
#include "platform/collections.h"
#include "platform/str.h"
#include <string>

class CArchive;

class CSceneList {
public:
    // The list file: "Scenes.cbx", or the "loadscene=" name, in the
    // run-time resource directory. A name with a directory part is refused
    // and the standard name used.
    void SetListName(const char* name);
    std::string GetListPath() const;

    BOOL Read();
    void Write();
    int Add(const CString& file, const CString& name);
    void Update(int index, const CString& file, const CString& name);

    // Entries present in both lists.
    int GetCount() const;
    CString GetFile(int n) const { return m_files.GetAt(n); }
    CString GetName(int n) const { return m_names.GetAt(n); }
    // The scene file's full path, or empty when its name is not bare.
    std::string GetScenePath(int n) const;

    void SerializeLists(CArchive& ar);

    CStringArray m_files;
    CStringArray m_names;
    int m_nCurrent = 0;

private:
    CString m_strListName = "Scenes.cbx";
};
