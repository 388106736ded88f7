/*
 * Keeps sprites in ascending z and turns their change notices into repaint requests. AddByZ and
 * Serialize attach the embedded notifier to a sprite, which then reports its changes to Changed. A
 * new z moves the sprite within the list, and the rectangles go to the view if one is set.
 */
#include "scene/spritelist.h"
#include "platform/base/archive.h"

IMPLEMENT_SERIAL(CSpriteList, CObList, 0)

CSpriteList::CSpriteList() : CObList(10) { m_notify.m_pList = this; }

void CSpriteListNotify::Changed(CSprite* sprite, int code, const RECT* rect, const RECT* second)
{
    // Done before the view is checked, so the order stays right even without a view.
    if ((code & SPRITE_CHANGED_Z) && m_pList)
        m_pList->Readd(sprite);
    if (!m_pView)
        return;
    if ((code & (SPRITE_CHANGED_Z | SPRITE_CHANGED_POSITION | SPRITE_CHANGED_IMAGE)) && rect)
        m_pView->AddDirtyRect(*rect);
    if ((code & SPRITE_CHANGED_POSITION) && second)
        m_pView->AddDirtyRect(*second);
}

void CSpriteList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CObList::Serialize(ar);
        return;
    }
    // Stored in ascending depth; kept in that order.
    ReadOwnedList(ar, RUNTIME_CLASS(CSprite), [this](CObject* pObject) {
        // The notifier is not part of a sprite's stored data and is attached again after reading.
        static_cast<CSprite*>(pObject)->SetNotify(&m_notify);
        AddTail(pObject);
    });
}

BOOL CSpriteList::AddByZ(CSprite* sprite)
{
    sprite->SetNotify(&m_notify);
    const LONG z = sprite->GetZ();
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION here = pos;
        auto* other = static_cast<CSprite*>(GetNext(pos));
        // With >= a sprite goes in front of others of equal depth: adding z 50 to 10, 50, 50
        // places it second.
        if (other->GetZ() >= z) {
            InsertBefore(here, sprite);
            return TRUE;
        }
    }
    AddTail(sprite);
    return TRUE;
}

// The sprite is not deleted and keeps its notifier; null means that it was not in the list.
CSprite* CSpriteList::Remove(CSprite* sprite)
{
    POSITION pos = Find(sprite);
    if (!pos)
        return nullptr;
    RemoveAt(pos);
    return sprite;
}

void CSpriteList::Readd(CSprite* sprite)
{
    if (Remove(sprite))
        AddByZ(sprite);
}

void CSpriteList::RemoveAll()
{
    // GetNext moves pos on before the sprite it returns is deleted.
    for (POSITION pos = GetHeadPosition(); pos;)
        delete GetNext(pos);
    CObList::RemoveAll();
}

CSprite* CSpriteList::HitTest(int x, int y)
{
    // The search starts at the lowest z, so the nearest of several overlapping sprites is
    // returned.
    for (POSITION pos = GetHeadPosition(); pos;) {
        auto* sprite = static_cast<CSprite*>(GetNext(pos));
        if (sprite->HitTest(x, y))
            return sprite;
    }
    return nullptr;
}
