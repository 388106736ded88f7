// CTiledBackground: fills a window's background with a repeated picture that
// scrolls with the window's contents.
#pragma once
#include "platform/base/wintypes.h"

class CDC;
class CDIB;
class CWnd;

class CTiledBackground {
public:
    // With a non-zero id the tile is loaded from that "DIB" resource and owned.
    CTiledBackground(CWnd* owner, UINT resourceId);
    virtual ~CTiledBackground();
    CTiledBackground(const CTiledBackground&) = delete;
    CTiledBackground& operator=(const CTiledBackground&) = delete;

    void SetBitmap(CDIB* image, BOOL owns);
    CDIB* GetBitmap() const { return m_pTile; }
    void SetOwner(CWnd* owner) { m_pOwner = owner; }
    void SetScrollOffset(int dx, int dy);
    POINT GetOrigin() const { return POINT{m_nOriginX, m_nOriginY}; }
    // Where the first tile starts: at or left of / above the window's corner.
    POINT GetTileOrigin() const;
    // Paints the rectangle (the owner's whole client area when null). FALSE
    // without a tile or an owner: the caller then erases as usual.
    virtual BOOL Paint(CDC* dc, const RECT* rect);

private:
    int m_nOriginX = 0;
    int m_nOriginY = 0;
    int m_nTileWidth = 0;
    int m_nTileHeight = 0;
    CWnd* m_pOwner = nullptr;
    int m_bOwnsTile = 0;
    CDIB* m_pTile = nullptr;
};
