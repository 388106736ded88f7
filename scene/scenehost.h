// What the scene documents and view ask of the application object. The
// application registers its implementation at start-up; without one the
// scenes still load and draw (tests, tools), with nothing to post to.
#pragma once
#include "platform/base/wintypes.h"

class CString;
class CSceneDoc;
class CDIBPalette;

class CSceneHost {
public:
    virtual ~CSceneHost() = default;
    // The scene list (see CSceneList): append, replace, the current index.
    virtual int AddScene(const CString& file, const CString& name) = 0;
    virtual void UpdateScene(int index, const CString& file, const CString& name) = 0;
    virtual int GetCurrentScene() = 0;
    virtual BOOL IsEditMode() = 0;
    virtual BOOL IsStretchScenes() = 0;
    virtual BOOL IsAnimateInBackground() = 0;
    // The main frame: target of the scene items' commands.
    virtual HWND GetMainWindow() = 0;
    // The Scene Properties dialog; FALSE on Cancel.
    virtual BOOL EditSceneProperties(CSceneDoc& doc) = 0;
    // A URL scene: the main frame shows its address in place of the view.
    virtual void ShowURLScene(CSceneDoc& doc) = 0;
    virtual void OpenURL(const CString& address) = 0;
    virtual void SetPalette(CDIBPalette* palette) = 0;
    virtual void PlaySceneSound(const char* path) = 0;
};

CSceneHost* GetSceneHost();
void SetSceneHost(CSceneHost* host);
