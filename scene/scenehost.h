// What the scene documents and view ask of the application object. The
// application registers its host at start-up; until then (tests, tools) the
// plain host's answers hold: no scene list, no main window, no edit mode,
// scenes stretched and animated, nothing to open or play.
#pragma once
#include "platform/base/wintypes.h"

class CString;
class CSceneDoc;
class CDIBPalette;

class ISceneHost {
public:
    virtual ~ISceneHost() = default;
    // The scene list (see CSceneList): append, replace, the current index.
    virtual int AddScene(const CString& /*file*/, const CString& /*name*/) { return 0; }
    virtual void UpdateScene(int /*index*/, const CString& /*file*/, const CString& /*name*/) {}
    virtual int GetCurrentScene() { return 0; }
    virtual BOOL IsEditMode() { return FALSE; }
    virtual BOOL IsStretchScenes() { return TRUE; }
    virtual BOOL IsAnimateInBackground() { return TRUE; }
    // The main frame: target of the scene items' commands.
    virtual HWND GetMainWindow() { return nullptr; }
    // The Scene Properties dialog; FALSE on Cancel. Without one the scene
    // keeps its fields.
    virtual BOOL EditSceneProperties(CSceneDoc& /*doc*/) { return TRUE; }
    // A URL scene: the main frame shows its address in place of the view.
    virtual void ShowURLScene(CSceneDoc& /*doc*/) {}
    virtual void OpenURL(const CString& /*address*/) {}
    virtual void SetPalette(CDIBPalette* /*palette*/) {}
    virtual void PlaySceneSound(const char* /*path*/) {}
    // The main frame's help context (the view sets its scene's).
    virtual void SetMainHelpContext(int /*nContext*/) {}
};

// The registered host, or the plain one.
ISceneHost& SceneHost();
// Null puts the plain host back.
void RegisterSceneHost(ISceneHost* host);
