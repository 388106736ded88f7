#include "scene/scenedoc.h"
#include "resources/commands.h"

#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/safefile.h"
#include "platform/system/sound.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"
#include "platform/base/damagedfile.h"
#include "scene/apppalette.h"
#include "scene/dibpalette.h"
#include "scene/orvixsprite.h"
#include "scene/scenefiles.h"
#include "scene/scenepropsdlg.h"

#include <memory>
#include <vector>

namespace {
bool g_bSmallDecided = false;

// A scene that is a web page: the main frame shows its address in place of
// the scene view, and the application's document opening then drops the
// scene view.
void ShowURLScene(CSceneDoc& doc)
{
    CMainFrame* frame = g_pMainFrame;
    if (!frame)
        return;
    g_pApp->m_pPrevViewOwner = frame->GetActiveDocument();
    g_pApp->m_pPrevView = frame->GetActiveView();
    frame->OnBrowser(doc.m_strRetrieval);
    CDocument* now = frame->GetActiveDocument();
    if (now == g_pApp->m_pPrevViewOwner) {
        // The browser view could not be made: the scene view stays.
        g_pApp->m_pPrevViewOwner = nullptr;
        g_pApp->m_pPrevView = nullptr;
        return;
    }
    g_pApp->m_pReplacementDoc = now;
}

// Where the scene items' commands go: the main window, which is the frame
// the scene is shown in (the first scene opens before its frame is made the
// main window).
HWND MainWindowOf(const CDocument& doc)
{
    POSITION pos = doc.GetFirstViewPosition();
    if (CView* view = pos ? doc.GetNextView(pos) : nullptr)
        if (CFrameWnd* frame = view->GetParentFrame())
            return frame->GetSafeHwnd();
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

// The stored scene fields, read into the fields given.
void ReadSceneFields(CArchive& ar, CSceneProperties& fields)
{
    LONG v[4];
    ar >> v[0] >> v[1] >> v[2] >> v[3];
    fields.m_bContinuous = v[0];
    fields.m_bFirstTimeOnly = v[1];
    fields.m_bMusicActive = v[2];
    fields.m_bTickerActive = v[3];
    ar >> fields.m_strMusicFile >> fields.m_strName >> fields.m_strTickerURL >> fields.m_strRetrieval;
    LONG type, ticker;
    ar >> type >> ticker;
    fields.m_nSceneType = type;
    fields.m_nTickerPosition = ticker;
}
}  // namespace

void DecideSmallScene(int backgroundWidth)
{
    if (g_bSmallDecided)
        return;
    g_bSmallDecided = true;
    // Any width from 640 up takes the standard layout.
    SetSmallScene(backgroundWidth != kStandardSceneWidth && backgroundWidth < 640);
}

// Tests decide again (their support header scenereset.h declares it).
void ResetSmallSceneDecision()
{
    g_bSmallDecided = false;
    SetSmallScene(false);
}

CDIB* CreateBlankBackground()
{
    auto* image = new CDIB;
    if (!image->Create(640, 480)) {
        delete image;
        return nullptr;
    }
    PALETTEENTRY entries[256];
    GetStandardPaletteEntries(entries);
    RGBQUAD* table = image->GetColorTable();
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    // Light grey, the colour the view clears to.
    std::fill(image->GetBits(), image->GetBits() + image->GetImageSize(), BYTE(7));
    return image;
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CSceneDoc, CDocument)

CSceneDoc::CSceneDoc() = default;

void CSceneDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << LONG(m_bContinuous) << LONG(m_bFirstTimeOnly) << LONG(m_bMusicActive) << LONG(m_bTickerActive);
        ar << m_strMusicFile << m_strName << m_strTickerURL << m_strRetrieval;
        ar << LONG(m_nSceneType) << LONG(m_nTickerPosition);
    } else {
        CSceneProperties fields;
        ReadSceneFields(ar, fields);
        static_cast<CSceneProperties&>(*this) = fields;
    }
}

BOOL CSceneDoc::OnNewDocument()
{
    // The new scene's fields are asked for first: a cancelled New leaves the
    // open scene, its file and its entry in the scene list as they were.
    CSceneProperties props;
    props.m_strName = "Scene";
    if (!RunScenePropertiesDialog(props))
        return FALSE;
    if (!CDocument::OnNewDocument())
        return FALSE;
    static_cast<CSceneProperties&>(*this) = props;
    // The scene joins the scene list when it is first saved.
    m_nSceneIndex = -1;
    return TRUE;
}

BOOL CSceneDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (!CDocument::OnOpenDocument(lpszPathName)) {
        // Nothing of a file that could not be read was taken: the open
        // scene stays as it was, with its file and its entry in the scene
        // list, and no new scene is started in its place.
        SetModifiedFlag(FALSE);
        return FALSE;
    }
    m_nSceneIndex = g_pApp->GetCurrentScene();
    return TRUE;
}

BOOL CSceneDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    CString path(lpszPathName);
    if (m_nSceneType == SCENE_ORVIX)
        m_strRetrieval = path;
    // A new scene chosen in the save dialog goes where the scenes are; no
    // other of the program's own files is written.
    const UINT nSaveFlags = m_nSaveFlags;
    if (IsSceneEditorFile(path, {".ovx"}))
        m_nSaveFlags &= ~UINT(CSafeFile::userChosen);
    const BOOL bSaved = CDocument::OnSaveDocument(lpszPathName);
    m_nSaveFlags = nSaveFlags;
    if (!bSaved)
        return FALSE;
    // Only a scene that was written is listed.
    if (m_nSceneIndex < 0)
        m_nSceneIndex = g_pApp->AddScene(GetFileNamePart(path), m_strName);
    else
        g_pApp->UpdateScene(m_nSceneIndex, GetFileNamePart(path), m_strName);
    return TRUE;
}

void CSceneDoc::EditProperties()
{
    if (RunScenePropertiesDialog(*this))
        SetModifiedFlag(TRUE);
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CAnimDoc, CSceneDoc)
IMPLEMENT_DYNCREATE(CURLDoc, CSceneDoc)

CAnimDoc::CAnimDoc() = default;

CAnimDoc::~CAnimDoc()
{
    delete m_pBackground;
    m_animated.CObList::RemoveAll();
    m_sprites.RemoveAll();
}

ISceneDocView* CAnimDoc::GetView() const
{
    POSITION pos = GetFirstViewPosition();
    return pos ? dynamic_cast<ISceneDocView*>(GetNextView(pos)) : nullptr;
}

void CAnimDoc::DeleteSprites()
{
    if (ISceneDocView* view = GetView())
        view->ForgetSprites();
    m_animated.CObList::RemoveAll();
    m_sprites.RemoveAll();
}

BOOL CAnimDoc::SetBackground(CDIB* image, BOOL bTellView)
{
    DeleteSprites();
    delete m_pBackground;
    m_pBackground = image;
    SetModifiedFlag(TRUE);
    if (image)
        DecideSmallScene(image->GetWidth());
    if (bTellView) {
        ISceneDocView* view = GetView();
        return view && image ? view->SetBackground(image) : TRUE;
    }
    return TRUE;
}

void CAnimDoc::RemoveGeneratedSprites()
{
    ISceneDocView* view = GetView();
    auto pass = [this, view](auto isKind) {
        POSITION pos = m_sprites.GetTailPosition();
        while (pos) {
            POSITION at = pos;
            auto* sprite = static_cast<CObject*>(m_sprites.GetPrev(pos));
            if (isKind(sprite)) {
                m_sprites.RemoveAt(at);
                // The animated list indexes the same sprites.
                if (POSITION a = m_animated.Find(sprite))
                    m_animated.RemoveAt(a);
                if (view)
                    view->ForgetSprite(sprite);
                delete sprite;
            }
        }
    };
    pass([](CObject* o) { return o->IsKindOf(RUNTIME_CLASS(CLibrarySprite)); });
    pass([](CObject* o) { return o->IsKindOf(RUNTIME_CLASS(CListSprite)); });
    pass(
        [](CObject* o) { return o->IsKindOf(RUNTIME_CLASS(CClockSprite)) || o->IsKindOf(RUNTIME_CLASS(CTextSprite)); });
}

COrvixSprite* CAnimDoc::LoadDeskAnimation()
{
    std::string path = SceneResourcePath("deskanim.bmp");
    for (int attempt = 0; attempt < 2 && !path.empty(); ++attempt) {
        auto sprite = std::make_unique<COrvixSprite>();
        BOOL bKeptAside = FALSE;
        const DataFileRead result = ReadArchiveFile(
            path.c_str(), [&](CArchive& ar) { sprite->Serialize(ar); }, 0, &bKeptAside);
        if (result == DataFileRead::loaded)
            return sprite.release();
        // What was kept aside, damaged or not a file, is taken again from
        // the installation.
        if ((result == DataFileRead::damaged || bKeptAside) && attempt == 0 && RestoreInstalledCopy(path.c_str()))
            continue;
        return nullptr;
    }
    return nullptr;
}

void CAnimDoc::RebuildAnimatedList(ISceneDocView* view)
{
    m_animated.CObList::RemoveAll();
    for (POSITION pos = m_sprites.GetHeadPosition(); pos;) {
        auto* sprite = static_cast<CPhasedSprite*>(m_sprites.GetNext(pos));
        if (sprite->IsKindOf(RUNTIME_CLASS(CPhasedSprite)) &&
            (sprite->GetRowCount() > 1 || sprite->GetColumnCount() > 1))
            m_animated.CObList::AddTail(sprite);
    }
    m_animated.SetView(view);
}

void CAnimDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        RemoveGeneratedSprites();
        CSceneDoc::Serialize(ar);
        ar << LONG(m_pBackground ? 1 : 0);
        if (m_pBackground)
            m_pBackground->Serialize(ar);
        m_sprites.Serialize(ar);
        return;
    }
    // The file is read whole before any of it is taken: one that fails part
    // of the way leaves the open scene as it was.
    CSceneProperties fields;
    ReadSceneFields(ar, fields);
    LONG flag;
    ar >> flag;
    std::unique_ptr<CDIB> read;
    if (flag) {
        read = std::make_unique<CDIB>();
        read->Serialize(ar);
    }
    CSpriteList sprites;
    struct SpritesRead {
        CSpriteList& list;
        ~SpritesRead() { list.RemoveAll(); }
    } owner{sprites};
    sprites.Serialize(ar);

    RemoveGeneratedSprites();
    static_cast<CSceneProperties&>(*this) = fields;
    // Without one, the previous scene's picture would show through.
    SetBackground(read ? read.release() : CreateBlankBackground(), FALSE);
    ISceneDocView* view = GetView();
    DeleteSprites();
    m_sprites.SetView(view);
    while (!sprites.IsEmpty()) {
        CObject* sprite = sprites.RemoveHead();
        if (auto* s = DYNAMIC_DOWNCAST(CSprite, sprite))
            s->SetNotify(m_sprites.GetNotify());
        m_sprites.AddTail(sprite);
    }
    SetModifiedFlag(FALSE);

    if (COrvixSprite* anim = LoadDeskAnimation()) {
        CSprite* browser = nullptr;
        for (POSITION pos = m_sprites.GetHeadPosition(); pos && !browser;) {
            auto* s = static_cast<CSprite*>(m_sprites.GetNext(pos));
            if (s->IsKindOf(RUNTIME_CLASS(COrvixSprite)) &&
                static_cast<COrvixSprite*>(s)->m_nCommand == int(ID_DESK_BROWSER))
                browser = s;
        }
        if (browser) {
            m_sprites.Remove(browser);
            if (view)
                view->ForgetSprite(browser);
            delete browser;
            m_sprites.AddByZ(anim);
        } else {
            delete anim;
        }
    }
    RebuildAnimatedList(view);
    if (view && m_pBackground)
        view->SetBackground(m_pBackground);
}

BOOL CAnimDoc::OnNewDocument()
{
    if (!CSceneDoc::OnNewDocument())
        return FALSE;
    ISceneDocView* view = GetView();
    m_sprites.SetView(view);
    m_animated.SetView(view);
    m_animated.CObList::RemoveAll();
    CDIB* image = CreateBlankBackground();
    if (image)
        SetBackground(image, TRUE);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CAnimDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (!CSceneDoc::OnOpenDocument(lpszPathName))
        return FALSE;
    if (m_nSceneType == SCENE_URL) {
        ShowURLScene(*this);
        return TRUE;
    }
    HWND target = MainWindowOf(*this);
    BOOL edit = g_pApp->IsEditMode();
    for (POSITION pos = m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<CObject*>(m_sprites.GetNext(pos));
        if (!s->IsKindOf(RUNTIME_CLASS(COrvixSprite)))
            continue;
        auto* sprite = static_cast<COrvixSprite*>(s);
        if (sprite->m_nAction == SPRITE_ACTION_COMMAND)
            sprite->m_hTarget = target;
        sprite->m_bEditMode = edit;
    }
    if (!m_strMusicFile.IsEmpty()) {
        std::string sound = SceneResourcePath(m_strMusicFile);
        if (!sound.empty())
            sndPlaySound(sound.c_str(), SND_ASYNC);  // once; a new scene's music replaces it
    }
    return TRUE;
}

void CAnimDoc::UpdateEditMode(BOOL bEditMode)
{
    for (POSITION pos = m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<CObject*>(m_sprites.GetNext(pos));
        if (s->IsKindOf(RUNTIME_CLASS(COrvixSprite)))
            static_cast<COrvixSprite*>(s)->m_bEditMode = bEditMode;
    }
}

void CAnimDoc::OnCloseDocument()
{
    DeleteSprites();
    CSceneDoc::OnCloseDocument();
}

BOOL IsSceneEditorFile(const CString& strPath, std::initializer_list<const char*> extensions)
{
    const int nSlash = strPath.ReverseFind('/');
    const CString strName = strPath.Mid(nSlash + 1);
    const int nDot = strName.ReverseFind('.');
    if (nSlash < 0 || nDot < 0 || !g_pApp)
        return FALSE;
    BOOL bKind = FALSE;
    for (const char* pszExtension : extensions)
        bKind = bKind || strName.Mid(nDot).CompareNoCase(pszExtension) == 0;
    // Its folder is the scenes' folder itself: each lies inside the other.
    const CString strFolder = strPath.Left(nSlash);
    const CString strScenes = g_pApp->GetRTResDirectory();
    return bKind && IsPathInside(strFolder + "/x", strScenes) && IsPathInside(strScenes + "x", strFolder);
}
