// Where the library, clocks and monitors keep their files: the base, user,
// defaults and run-time resource directories (each ending in "/"), the
// logged-in user's name and the general settings' bookcase number. The
// defaults ask the application object; tests register their own.
#pragma once
#include "platform/base/str.h"

class ISceneDataDirs {
public:
    virtual ~ISceneDataDirs() = default;
    virtual CString GetBaseDir();
    virtual CString GetUserDir();
    virtual CString GetDefaultsDir();
    virtual CString GetRTResDir();
    virtual CString GetUserName();
    virtual int GetBookcase();
    // Stores the number with the preference file saved at once.
    virtual void SaveBookcase(int index);
};

ISceneDataDirs& SceneDataDirs();
// Null puts the application's answers back.
void RegisterSceneDataDirs(ISceneDataDirs* pDirs);

CString GetSceneBaseDir();
CString GetSceneUserDir();
CString GetSceneDefaultsDir();
CString GetSceneRTResDir();
CString GetSceneUserName();
int GetBookcaseSetting();
void SaveBookcaseSetting(int index);
