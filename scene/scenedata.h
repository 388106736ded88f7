// Where the library, clocks and monitors keep their files: the base, user,
// defaults and run-time resource directories of the application (each
// ending in "/"). Tests point them at their own directories.
#pragma once
#include "platform/base/str.h"
#include <functional>

struct CSceneDataDirs {
    std::function<CString()> base;
    std::function<CString()> user;
    std::function<CString()> defaults;
    std::function<CString()> rtres;
    std::function<CString()> userName;  // the logged-in user's name
    // The general settings' bookcase number, and storing it with the
    // preference file saved at once.
    std::function<int()> getBookcase;
    std::function<void(int)> saveBookcase;
};

// Without an override each one asks the application object.
CSceneDataDirs& SceneDataDirs();
CString GetSceneBaseDir();
CString GetSceneUserDir();
CString GetSceneDefaultsDir();
CString GetSceneRTResDir();
CString GetSceneUserName();
int GetBookcaseSetting();
void SaveBookcaseSetting(int index);

// A data file that could not be read is renamed aside ("name.bak", then
// "name.bak2", ...) so that the next save does not overwrite it. Returns the
// new name, empty when nothing was moved.
CString KeepDamagedFileAside(const CString& path);
