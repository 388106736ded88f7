// CSpriteList: the scene's sprites in ascending depth (nearest first), with
// the receiver of their change notifications embedded.
#pragma once
#include "platform/base/collections.h"
#include "scene/sprite.h"

// The view that repaints what sprites change.
class ISpriteListView {
public:
    virtual ~ISpriteListView() = default;
    virtual void AddDirtyRect(const RECT& rect) = 0;
};

class CSpriteList;

class CSpriteListNotify : public CSpriteNotify {
public:
    void Changed(CSprite* sprite, int code, const RECT* rect, const RECT* second) override;

    CSpriteList* m_pList = nullptr;
    ISpriteListView* m_pView = nullptr;
};

class CSpriteList : public CObList {
    DECLARE_SERIAL(CSpriteList)
public:
    CSpriteList();
    // Does not delete the sprites: owners call RemoveAll first.
    ~CSpriteList() override = default;

    void Serialize(CArchive& ar) override;

    BOOL AddByZ(CSprite* sprite);
    CSprite* Remove(CSprite* sprite);
    void Readd(CSprite* sprite);
    // Deletes every sprite, then empties the list.
    void RemoveAll();
    CSprite* HitTest(int x, int y);

    void SetView(ISpriteListView* view) { m_notify.m_pView = view; }
    CSpriteNotify* GetNotify() { return &m_notify; }

private:
    CSpriteListNotify m_notify;
};
