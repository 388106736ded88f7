// A test's own scene data directories and, when asked, bookcase setting,
// registered for the test's life. What is left unset keeps the
// application's answer.
#pragma once
#include "scene/scenedata.h"

struct CTestSceneDirs : ISceneDataDirs {
    CString base, user, defaults, rtres;
    bool ownBookcase = false;
    int bookcase = 0;
    int bookcaseSaves = 0;

    CTestSceneDirs() { RegisterSceneDataDirs(this); }
    ~CTestSceneDirs() override { RegisterSceneDataDirs(nullptr); }
    CTestSceneDirs(const CTestSceneDirs&) = delete;
    CTestSceneDirs& operator=(const CTestSceneDirs&) = delete;

    CString GetBaseDir() override { return base.IsEmpty() ? ISceneDataDirs::GetBaseDir() : base; }
    CString GetUserDir() override { return user.IsEmpty() ? ISceneDataDirs::GetUserDir() : user; }
    CString GetDefaultsDir() override { return defaults.IsEmpty() ? ISceneDataDirs::GetDefaultsDir() : defaults; }
    CString GetRTResDir() override { return rtres.IsEmpty() ? ISceneDataDirs::GetRTResDir() : rtres; }
    int GetBookcase() override { return ownBookcase ? bookcase : ISceneDataDirs::GetBookcase(); }
    void SaveBookcase(int index) override
    {
        if (!ownBookcase)
            return ISceneDataDirs::SaveBookcase(index);
        bookcase = index;
        ++bookcaseSaves;
    }
};
