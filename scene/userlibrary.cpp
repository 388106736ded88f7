#include "scene/userlibrary.h"

#include "core/login.h"
#include "scene/library.h"
#include "scene/scenedata.h"

#include <memory>

namespace {

class CSceneUserLibrary : public IUserLibrary {
public:
    void SaveLibrary() override { ::SaveLibrary(); }

    // The login has just saved the leaving user's library: the new one is
    // read for the user now current, whose private bookcases it shows.
    void ReplaceLibrary(const CString& strPath) override
    {
        SetLibrary(nullptr);
        auto library = std::make_unique<CLibrary>(GetSceneUserName());
        library->Load(strPath);
        SetLibrary(std::move(library));
    }

    void ExitLibrary() override { ::ExitLibrary(); }
};

CSceneUserLibrary g_userLibrary;

}  // namespace

void RegisterSceneUserLibrary() { RegisterUserLibrary(&g_userLibrary); }
