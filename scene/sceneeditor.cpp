// The scene editor: in edit mode the scene view selects, drags, re-layers,
// deletes and configures sprites, and the scene document takes new sprites
// and backgrounds from bitmap files.
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/lasterror.h"
#include "platform/base/safefile.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "resources/commands.h"
#include "resources/templates.h"
#include "scene/animview.h"
#include "scene/dib.h"
#include "scene/orvixsprite.h"
#include "scene/spritedlg.h"

#include <iterator>
#include <memory>

namespace {

// The depth each item of the sprite menu gives, in the menu's order.
struct DepthItem {
    UINT nID;
    int nDepth;
};
// The table is read in both directions: TrackSpriteMenu looks up the item for a depth to check it,
// OnSpriteZ looks up the depth for a chosen item. A depth that is not listed, such as 55, leaves
// no item checked.
constexpr DepthItem kDepthItems[] = {
    {ID_SPRITE_Z0, 0},   {ID_SPRITE_Z10, 10}, {ID_SPRITE_Z20, 20}, {ID_SPRITE_Z30, 30}, {ID_SPRITE_Z40, 40},
    {ID_SPRITE_Z50, 50}, {ID_SPRITE_Z60, 60}, {ID_SPRITE_Z70, 70}, {ID_SPRITE_Z80, 80}, {ID_SPRITE_Z90, 90},
};

const char kOnly8Bpp[] = "Only 8 bpp DIBs are supported";

// Where the scene items' commands go.
HWND MainWindow()
{
    // Null when there is no main window; sprites that take this as their target then have none.
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

}  // namespace

// ---- the scene view

void CAnimView::ShowEditStatus(CPoint scenePoint, const COrvixSprite* sprite)
{
    // Without a sprite the text holds just the cursor part. With one at 12,40 and depth 50 it goes
    // on as "Sprite: 12,40,50 Cell: 0,1.", the cell being given row first, then column.
    CString text;
    text.Format("Cursor: %d,%d. ", int(scenePoint.x), int(scenePoint.y));
    if (sprite) {
        CString part;
        part.Format("Sprite: %d,%d,%d Cell: %d,%d.", int(sprite->GetX()), int(sprite->GetY()), int(sprite->GetZ()),
                    sprite->GetRow(), sprite->GetColumn());
        text += part;
    }
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetMessageText(text);
}

// Opens the menu for the sprite under the cursor and remembers that sprite in m_pContext, which
// the depth, save, delete and properties commands then work on. A click that meets no COrvixSprite
// clears it, so those commands do nothing until a sprite is picked again.
void CAnimView::TrackSpriteMenu(CPoint point)
{
    CAnimDoc* doc = GetAnimDoc();
    // The point arrives in client coordinates: the hit test needs it in scene coordinates, the
    // popup menu further down in screen coordinates.
    const CPoint p = ClientToScene(point);
    CSprite* hit = doc ? doc->m_sprites.HitTest(p.x, p.y) : nullptr;
    // The static_cast below relies on this kind check, since the list holds plain CSprite
    // pointers.
    if (!hit || !hit->IsKindOf(RUNTIME_CLASS(COrvixSprite))) {
        m_pContext = nullptr;
        return;
    }
    m_pContext = static_cast<COrvixSprite*>(hit);
    CMenu menu;
    if (!menu.LoadMenu(IDR_SPRITE_MENU))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    if (CMenu* depths = popup->GetSubMenu(0))
        for (const DepthItem& item : kDepthItems)
            if (item.nDepth == m_pContext->GetZ())
                depths->CheckMenuItem(item.nID, MF_CHECKED);
    CPoint screen = point;
    ClientToScreen(&screen);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// ID_SPRITE_Z30, for example, sets depth 30; an id outside the table changes nothing.
void CAnimView::OnSpriteZ(UINT nID)
{
    for (const DepthItem& item : kDepthItems)
        if (item.nID == nID)
            SetContextSpriteZ(item.nDepth);
}

void CAnimView::SetContextSpriteZ(int z)
{
    CAnimDoc* doc = GetAnimDoc();
    if (!m_pContext || !doc)
        return;
    m_pContext->SetZ(z);
    Flush();
    doc->SetModifiedFlag(TRUE);
}

// Writes two files: the picture under the chosen name, then the sprite's record with the extension
// ".ovs". If the picture cannot be saved, no record is written.
void CAnimView::SaveSpriteAlone()
{
    if (!m_pContext)
        return;
    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                    "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||", this);
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = dlg.GetPathName();
    // The picture and its record may go where the scenes are (the desk
    // animation is one such); no other of the program's own files is
    // written.
    const auto FlagsFor = [](const CString& strFile) {
        return IsSceneEditorFile(strFile, {".bmp", ".dib", ".ovs"}) ? 0u : UINT(CSafeFile::userChosen);
    };
    if (!m_pContext->CDIB::Save(path, FlagsFor(path)))
        return;
    // The record goes beside the picture: only the file name's extension is
    // replaced.
    const int nameStart = path.ReverseFind('/') + 1;
    // The dot counts only inside the file name: "/a/pic.bmp" gives "/a/pic.ovs", while in
    // "/a.b/pic" the last dot lies before nameStart, so the whole path is kept and becomes
    // "/a.b/pic.ovs".
    const int dot = path.ReverseFind('.');
    const CString record = (dot >= nameStart ? path.Left(dot) : path) + ".ovs";
    COrvixSprite* sprite = m_pContext;
    // The qualified call writes the COrvixSprite record even for a sprite of a derived class. A
    // failure with ERROR_OWN_FILE brings up no message here.
    if (!WriteArchiveFile(
            record, [sprite](CArchive& ar) { sprite->COrvixSprite::Serialize(ar); }, FlagsFor(record)) &&
        GetLastError() != ERROR_OWN_FILE) {
        CString text;
        text.Format("Unable to write %s.", record.c_str());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CAnimView::DeleteSprite()
{
    CAnimDoc* doc = GetAnimDoc();
    if (!m_pContext || !doc)
        return;
    COrvixSprite* sprite = m_pContext;
    // The rectangle is taken while the sprite still exists, because the repaint below needs it
    // after the delete.
    RECT r;
    sprite->GetRect(&r);
    // Both document lists and the view must let go of the sprite before it is freed, or they would
    // keep a dangling pointer. The area is rendered only afterwards, so that it comes out without
    // the sprite.
    doc->m_animated.Remove(sprite);
    doc->m_sprites.Remove(sprite);
    ForgetSprite(sprite);
    delete sprite;
    RenderRect(&r);
    Draw(nullptr, &r);
    doc->SetModifiedFlag(TRUE);
}

// Copies the context sprite's settings into the dialog and, on OK, back again. Nothing in the
// sprite changes on Cancel, so the document is not marked modified either.
void CAnimView::EditSpriteProperties()
{
    CAnimDoc* doc = GetAnimDoc();
    if (!m_pContext || !doc || !g_pApp->IsEditMode())
        return;
    COrvixSprite* sprite = m_pContext;
    CSpritePropertiesDlg dlg(this);
    dlg.m_nColumns = sprite->GetColumnCount();
    dlg.m_nRows = sprite->GetRowCount();
    dlg.m_strAddress = sprite->GetURL();
    // An action other than command or URL is shown as -1. If it is still -1 on OK, neither branch
    // below runs and the sprite keeps its action and command.
    dlg.m_nHandler =
        sprite->m_nAction == SPRITE_ACTION_COMMAND || sprite->m_nAction == SPRITE_ACTION_URL ? sprite->m_nAction : -1;
    dlg.m_nSceneItem = FindSceneItem(sprite->m_nCommand);
    // The dialog runs its own message loop, so the context sprite may have changed or gone
    // meanwhile. The pointers are compared before the local one is used again.
    if (dlg.DoModal() != IDOK || m_pContext != sprite)
        return;
    sprite->SetURL(dlg.m_strAddress);
    sprite->SetRowCount(dlg.m_nRows);
    sprite->SetColumnCount(dlg.m_nColumns);
    if (dlg.m_nHandler == 1) {
        sprite->m_nCommand = -1;
        sprite->m_nAction = SPRITE_ACTION_URL;
    } else if (dlg.m_nHandler == 0) {
        sprite->m_nAction = SPRITE_ACTION_COMMAND;
        // Index 15 becomes command 29115, for example. An index outside the list leaves the
        // earlier command in place.
        if (dlg.m_nSceneItem >= 0 && dlg.m_nSceneItem < kSceneItemCount)
            sprite->m_nCommand = 29100 + dlg.m_nSceneItem;
        // A new command item works at once, as if the scene had been opened.
        sprite->m_hTarget = MainWindow();
    }
    doc->RebuildAnimatedList(doc->GetView());
    RenderRect(nullptr);
    Draw(nullptr, nullptr);
    doc->SetModifiedFlag(TRUE);
}

void CAnimView::OnSpriteProperties() { EditSpriteProperties(); }
void CAnimView::OnSpriteSave() { SaveSpriteAlone(); }
void CAnimView::OnSpriteDelete() { DeleteSprite(); }

// A double click works on the selected sprite rather than on the one last right-clicked, so the
// selection is made the context first.
void CAnimView::OnLButtonDblClk(UINT, CPoint)
{
    if (!g_pApp->IsEditMode() || !m_pSelected)
        return;
    m_pContext = m_pSelected;
    EditSpriteProperties();
}

// ---- the scene document

BEGIN_MESSAGE_MAP(CAnimDoc, CSceneDoc)
    ON_COMMAND(ID_EDIT_MODE, OnEditMode)
    ON_COMMAND(ID_SCENE_BACKGROUND, OnChooseBackground)
    ON_COMMAND(ID_SCENE_ADD_SPRITE, OnAddSprite)
    ON_COMMAND(ID_SCENE_NOTHING, OnNothing)
END_MESSAGE_MAP()

void CAnimDoc::OnEditMode() { UpdateEditMode(g_pApp->IsEditMode()); }

void CAnimDoc::OnNothing() {}

void CAnimDoc::OnChooseBackground()
{
    // The unique_ptr frees the image on the early returns; the old background stays until an 8 bpp
    // image has been loaded.
    auto image = std::make_unique<CDIB>();
    if (!image->Load(nullptr))
        return;
    if (image->GetBitCount() != 8) {
        AfxMessageBox(kOnly8Bpp);
        return;
    }
    // Every sprite goes with the old background.
    SetBackground(image.release(), TRUE);
}

void CAnimDoc::OnAddSprite()
{
    auto sprite = std::make_unique<COrvixSprite>();
    if (!sprite->Load(nullptr))
        return;
    if (sprite->GetBitCount() != 8) {
        AfxMessageBox(kOnly8Bpp);
        return;
    }
    // A new sprite starts in the top-left corner at depth 50, one of the depths the menu can
    // check. Command 0 stands until the properties dialog assigns one from 29100 up.
    sprite->SetPosition(0, 0);
    sprite->SetZ(50);
    sprite->m_nAction = SPRITE_ACTION_COMMAND;
    sprite->m_nCommand = 0;
    // It works at once, as the scene's own sprites do once opened.
    sprite->m_hTarget = MainWindow();
    sprite->m_bEditMode = g_pApp->IsEditMode();
    // Ownership passes from the unique_ptr to the document's list here; DeleteSprite later removes
    // the sprite from that list and frees it.
    COrvixSprite* added = sprite.release();
    m_sprites.AddByZ(added);
    SetModifiedFlag(TRUE);
    if (auto* view = dynamic_cast<CAnimView*>(GetView()))
        view->ShowNewSprite(added);
}
