// Scene documents: the scene fields, the background and the sprites of the
// main window's picture, stored in ".ovx" files.
#pragma once
#include "platform/ui/doc.h"
#include "platform/base/str.h"
#include "scene/scenepropsdlg.h"
#include "scene/spritelist.h"

#include <initializer_list>

class CDIB;
class COrvixSprite;

// The width of the standard scene layout; other widths use the small one.
constexpr int kStandardSceneWidth = 747;

// What a scene document needs of its view.
class ISceneDocView : public ISpriteListView {
public:
    virtual BOOL SetBackground(CDIB* background) = 0;
    // The document is about to delete the sprite, or every sprite of the
    // scene: the view lets go of what it holds of them.
    virtual void ForgetSprite(CObject* sprite) = 0;
    virtual void ForgetSprites() = 0;
};

class CSceneDoc : public CDocument, public CSceneProperties {
    DECLARE_DYNCREATE(CSceneDoc)
public:
    CSceneDoc();

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void EditProperties();

    // The scene's entry in the scene list; -1 for a new scene until its
    // first save.
    int m_nSceneIndex = 0;
};

class CAnimDoc : public CSceneDoc {
    DECLARE_DYNCREATE(CAnimDoc)
public:
    CAnimDoc();
    ~CAnimDoc() override;

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;

    // Takes the image; the sprites go with the old background.
    BOOL SetBackground(CDIB* image, BOOL bTellView);
    CDIB* GetBackground() const { return m_pBackground; }
    ISceneDocView* GetView() const;
    COrvixSprite* LoadDeskAnimation();
    void RemoveGeneratedSprites();
    // Copies the application's edit-mode flag into every sprite.
    void UpdateEditMode(BOOL bEditMode);
    // The multi-cell sprites of the scene, in depth order.
    void RebuildAnimatedList(ISceneDocView* view);

    CSpriteList m_sprites;
    CSpriteList m_animated;

protected:
    // Every sprite of the scene deleted, the view told first.
    void DeleteSprites();

    // The scene editor's commands (edit mode, background, new sprite).
    afx_msg void OnEditMode();
    afx_msg void OnChooseBackground();
    afx_msg void OnAddSprite();
    afx_msg void OnNothing();
    DECLARE_MESSAGE_MAP()

private:
    CDIB* m_pBackground = nullptr;
};

class CURLDoc : public CSceneDoc {
    DECLARE_DYNCREATE(CURLDoc)
};

// A fresh 640 x 480 background on the application colours, for new scenes
// and for scenes stored without one.
CDIB* CreateBlankBackground();

// The small-scene switch is chosen once per run, by the first background a
// scene sets; later scenes never change it.
void DecideSmallScene(int backgroundWidth);

// A file of the scene editor's own kinds (one of the extensions, with their
// ".") directly in the scenes' folder, the run-time resources: the editor
// writes its scenes and its sprites' pictures and records there (the desk
// animation "deskanim.bmp" among them). Anywhere else among the program's
// own files a path the user chose is refused (CSafeFile::userChosen).
BOOL IsSceneEditorFile(const CString& strPath, std::initializer_list<const char*> extensions);
