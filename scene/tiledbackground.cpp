/*
 * Covers an area of a window with copies of one image, shifted by a scroll offset. SetBitmap
 * records the tile, its size and whether it is owned, and SetScrollOffset adds up the movements.
 * Paint gets its starting point from GetTileOrigin and draws the part of each tile that lies
 * inside the rectangle.
 */
#include "scene/tiledbackground.h"
#include "scene/dib.h"
#include "platform/draw/dc.h"
#include "platform/ui/wnd.h"
#include <algorithm>
#include <cstdlib>

CTiledBackground::CTiledBackground(CWnd* owner, UINT resourceId) : m_pOwner(owner)
{
    if (resourceId) {
        auto* tile = new CDIB;
        if (tile->LoadFromResource(resourceId)) {
            SetBitmap(tile, TRUE);
        } else {
            delete tile;
        }
    }
}

CTiledBackground::~CTiledBackground()
{
    if (m_bOwnsTile)
        delete m_pTile;
}

void CTiledBackground::SetBitmap(CDIB* image, BOOL owns)
{
    // Setting the same image again must not delete it; only its size and ownership are refreshed.
    if (m_bOwnsTile && m_pTile != image)
        delete m_pTile;
    m_pTile = image;
    m_bOwnsTile = owns;
    m_nTileWidth = image ? image->GetWidth() : 0;
    m_nTileHeight = image ? image->GetHeight() : 0;
}

void CTiledBackground::SetScrollOffset(int dx, int dy)
{
    m_nOriginX += dx;
    m_nOriginY += dy;
    // The remainder keeps its sign: with a width of 64, 70 becomes 6 and -70 becomes -6.
    if (m_nTileWidth > 0 && std::abs(m_nOriginX) >= m_nTileWidth)
        m_nOriginX %= m_nTileWidth;
    if (m_nTileHeight > 0 && std::abs(m_nOriginY) >= m_nTileHeight)
        m_nOriginY %= m_nTileHeight;
}

POINT CTiledBackground::GetTileOrigin() const
{
    // A positive offset is moved back by one tile so that no gap is left at the start: 6 becomes 6
    // - 64 = -58.
    return POINT{m_nOriginX > 0 ? m_nOriginX - m_nTileWidth : m_nOriginX,
                 m_nOriginY > 0 ? m_nOriginY - m_nTileHeight : m_nOriginY};
}

BOOL CTiledBackground::Paint(CDC* dc, const RECT* rect)
{
    if (!m_pTile || !m_pOwner || !dc || m_nTileWidth <= 0 || m_nTileHeight <= 0)
        return FALSE;
    RECT r;
    if (rect) {
        r = *rect;
    } else {
        m_pOwner->GetClientRect(&r);
    }
    const int tw = m_nTileWidth, th = m_nTileHeight;
    // With origin -58, width 64 and a left edge of 100, the first column is -58 + 158 / 64 * 64 =
    // 70, whose tile spans 70 to 134.
    const POINT o = GetTileOrigin();
    // Start at the first tile row and column that can reach the rectangle.
    const int firstX = r.left > o.x ? o.x + (r.left - o.x) / tw * tw : o.x;
    const int firstY = r.top > o.y ? o.y + (r.top - o.y) / th * th : o.y;
    for (int y = firstY; y < r.bottom; y += th) {
        if (y + th <= r.top)
            continue;
        for (int x = firstX; x < r.right; x += tw) {
            if (x + tw <= r.left)
                continue;
            const int dx = std::max(x, int(r.left)), dy = std::max(y, int(r.top));
            const int w = std::min(x + tw, int(r.right)) - dx;
            // A tile 32 high at y 80, cut off at 100, has h 20 and a source y of 112 - 100 = 12.
            const int h = std::min(y + th, int(r.bottom)) - dy;
            // Drawn at natural size: the source is the tile's visible part,
            // whose bottom overhang is the source y (rows count from the
            // bottom in the bitmap).
            m_pTile->DrawPart(dc, dx, dy, w, h, dx - x, y + th - (dy + h), w, h);
        }
    }
    return TRUE;
}
