/*
 * Places images in a scene, copies them around a transparent colour and reports their changes to
 * an observer. The colour is taken from pixel (0, 0) after loading, reading or remapping an image.
 * CPhasedSprite divides the image into cells, and its Render and HitTest shift the source position
 * to the current cell. The setters change the state first and then call Notify with the rectangles
 * to repaint. Initialize is virtual, so the loading code in CSprite also resets a phased sprite's
 * grid.
 */
#include "scene/sprite.h"
#include "platform/base/archive.h"

IMPLEMENT_SERIAL(CSprite, CDIB, 0)
IMPLEMENT_SERIAL(CPhasedSprite, CSprite, 0)

namespace {
// Right and bottom edges are exclusive: 0..10 and 10..20 only touch, which gives 10..10 and false.
// r may be the same object as a, as in Render, because no field of a is read again once it has
// been overwritten.
bool Intersect(RECT& r, const RECT& a, const RECT& b)
{
    r.left = std::max(a.left, b.left);
    r.top = std::max(a.top, b.top);
    r.right = std::min(a.right, b.right);
    r.bottom = std::min(a.bottom, b.bottom);
    return r.left < r.right && r.top < r.bottom;
}
}  // namespace

CSprite::CSprite() = default;

void CSprite::Serialize(CArchive& ar)
{
    CDIB::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_x << m_y << m_z;
    } else {
        ar >> m_x >> m_y >> m_z;
        // Needs the pixels that CDIB::Serialize has read above. For a phased sprite this resets
        // the grid before its stored values are applied.
        Initialize();
    }
}

BOOL CSprite::LoadFromResource(UINT id)
{
    if (!CDIB::LoadFromResource(id))
        return FALSE;
    Initialize();
    return TRUE;
}

BOOL CSprite::Load(const char* path)
{
    // CDIB::Load reads through ReadFrom, which initializes.
    return CDIB::Load(path);
}

BOOL CSprite::ReadFrom(IDibSource& file)
{
    if (!CDIB::ReadFrom(file))
        return FALSE;
    Initialize();
    return TRUE;
}

BOOL CSprite::MapToPalette(const CDIBPalette* palette, const CDIB* reference)
{
    BOOL ok = CDIB::MapToPalette(palette, reference);
    // Remapping can change the pixel's index, so the transparent colour is read again. Initialize
    // is not used here because it would also reset a phased sprite's grid.
    if (const BYTE* p = PixelAt(0, 0))
        m_bTransparent = *p;
    return ok;
}

void CSprite::GetRect(RECT* rect) const { *rect = RECT{m_x, m_y, m_x + GetWidth(), m_y + GetHeight()}; }

void CSprite::Initialize()
{
    const BYTE* p = PixelAt(0, 0);
    m_bTransparent = p ? *p : 0;
}

void CSprite::Notify(int code, const RECT* rect, const RECT* second)
{
    if (m_pNotify)
        m_pNotify->Changed(this, code, rect, second);
}

BOOL CSprite::Render(CDIB* dest, const RECT* clip)
{
    RECT r;
    GetRect(&r);
    if (clip && !Intersect(r, r, *clip))
        return FALSE;
    // The source position is the clipped corner relative to the sprite: at m_x 100 with a clip
    // starting at 110, copying begins at column 10 of the image.
    CopyRectTo(dest, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left - m_x, r.top - m_y, m_bTransparent);
    return TRUE;
}

BOOL CSprite::HitTest(int x, int y)
{
    if (x < m_x || x >= m_x + GetWidth() || y < m_y || y >= m_y + GetHeight())
        return FALSE;
    const BYTE* p = PixelAt(x - m_x, y - m_y);
    // A transparent pixel does not count as a hit, which lets a search go on to the sprites
    // behind.
    return p && *p != m_bTransparent;
}

void CSprite::SetPosition(int x, int y)
{
    RECT before, after;
    GetRect(&before);
    m_x = x;
    m_y = y;
    GetRect(&after);
    // Both rectangles are passed, since the old place has to be repainted as well as the new one.
    Notify(SPRITE_CHANGED_POSITION, &before, &after);
}

void CSprite::SetZ(int z)
{
    if (z == m_z)
        return;
    // Stored before the notification, because a receiver that sorts by depth reads the new value
    // through GetZ.
    m_z = z;
    RECT r;
    GetRect(&r);
    Notify(SPRITE_CHANGED_Z, &r, nullptr);
}

// ---- phased sprite ----

CPhasedSprite::CPhasedSprite() { ResetGrid(); }

void CPhasedSprite::ResetGrid()
{
    m_nRows = m_nColumns = 1;
    m_nRow = m_nColumn = 0;
    // The CDIB:: prefix gets the size of the whole image; the overridden GetHeight and GetWidth
    // return the cell size being set here.
    m_nCellHeight = CDIB::GetHeight();
    m_nCellWidth = CDIB::GetWidth();
}

void CPhasedSprite::Initialize()
{
    CSprite::Initialize();
    ResetGrid();
}

void CPhasedSprite::Serialize(CArchive& ar)
{
    CSprite::Serialize(ar);
    if (ar.IsStoring()) {
        ar << LONG(m_nRows) << LONG(m_nColumns) << LONG(m_nRow) << LONG(m_nColumn);
    } else {
        // The counts are applied before the position: setting a count puts the position back to 0,
        // and SetRow and SetColumn check against the counts.
        LONG rows, columns, row, column;
        ar >> rows >> columns >> row >> column;
        // Invalid values are refused and leave the reset grid.
        SetRowCount(rows);
        SetColumnCount(columns);
        SetRow(row);
        SetColumn(column);
    }
}

void CPhasedSprite::GetRect(RECT* rect) const { *rect = RECT{m_x, m_y, m_x + m_nCellWidth, m_y + m_nCellHeight}; }

BOOL CPhasedSprite::SetRowCount(int n)
{
    // A count that would leave cells less than one pixel high is refused and the grid stays as it
    // was.
    if (n <= 0 || CDIB::GetHeight() / n <= 0)
        return FALSE;
    m_nRows = n;
    // The division drops any remainder: a height of 100 in 3 rows gives cells of 33, and one pixel
    // row belongs to no cell.
    m_nCellHeight = CDIB::GetHeight() / n;
    m_nRow = 0;
    return TRUE;
}

BOOL CPhasedSprite::SetColumnCount(int n)
{
    if (n <= 0 || CDIB::GetWidth() / n <= 0)
        return FALSE;
    m_nColumns = n;
    m_nCellWidth = CDIB::GetWidth() / n;
    m_nColumn = 0;
    return TRUE;
}

BOOL CPhasedSprite::SetRow(int r)
{
    // Choosing the current row also returns FALSE and sends no notification.
    if (r < 0 || r >= m_nRows || r == m_nRow)
        return FALSE;
    m_nRow = r;
    RECT rect;
    GetRect(&rect);
    Notify(SPRITE_CHANGED_IMAGE, &rect, nullptr);
    return TRUE;
}

BOOL CPhasedSprite::SetColumn(int c)
{
    if (c < 0 || c >= m_nColumns || c == m_nColumn)
        return FALSE;
    m_nColumn = c;
    RECT rect;
    GetRect(&rect);
    Notify(SPRITE_CHANGED_IMAGE, &rect, nullptr);
    return TRUE;
}

BOOL CPhasedSprite::NextPhase()
{
    if (m_nRows == 1 && m_nColumns == 1)
        return FALSE;
    int column = m_nColumn + 1, row = m_nRow;
    if (column >= m_nColumns) {
        column = 0;
        if (++row >= m_nRows)
            row = 0;
    }
    // In a grid of 2 rows and 3 columns, row 0 column 2 is followed by row 1 column 0, and row 1
    // column 2 by row 0 column 0. The setter whose value stays the same does nothing; when both
    // change, two notifications are sent.
    SetColumn(column);
    SetRow(row);
    return TRUE;
}

int CPhasedSprite::DrawCell(CDC* dc, int x, int y, int w, int h)
{
    // Rows of cells count from the bottom of the image here, as the source
    // rectangle is in bitmap coordinates.
    return CDIB::DrawPart(dc, x, y, w, h, m_nCellWidth * m_nColumn, m_nCellHeight * m_nRow, m_nCellWidth,
                          m_nCellHeight);
}

int CPhasedSprite::Draw(CDC* dc, int x, int y) { return DrawCell(dc, x, y, m_nCellWidth, m_nCellHeight); }

BOOL CPhasedSprite::Render(CDIB* dest, const RECT* clip)
{
    RECT r;
    GetRect(&r);
    if (clip && !Intersect(r, r, *clip))
        return FALSE;
    // Limits the copy to the whole destination image, even if the destination is itself a phased
    // sprite.
    const RECT bounds{0, 0, dest->CDIB::GetWidth(), dest->CDIB::GetHeight()};
    if (!Intersect(r, r, bounds))
        return FALSE;
    // With cells 20 wide, column 2 adds 40 to the source x.
    CopyRectTo(dest, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left - m_x + m_nCellWidth * m_nColumn,
               r.top - m_y + m_nCellHeight * m_nRow, m_bTransparent);
    return TRUE;
}

BOOL CPhasedSprite::HitTest(int x, int y)
{
    if (x < m_x || x >= m_x + m_nCellWidth || y < m_y || y >= m_y + m_nCellHeight)
        return FALSE;
    // Uses the same cell offsets as Render, so a hit is tested against the cell that Render
    // copies.
    const BYTE* p = PixelAt(x - m_x + m_nCellWidth * m_nColumn, y - m_y + m_nCellHeight * m_nRow);
    return p && *p != m_bTransparent;
}
