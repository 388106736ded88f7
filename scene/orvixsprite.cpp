/*
 * Saves and restores what a scene item does when clicked, and draws a clock's hands onto its face.
 * The sprite kinds share one record layout, written after the phased sprite's own data. A clock
 * compares its time on each render, rebuilds its picture only when hours or minutes have changed,
 * then leaves the drawing to the base class.
 */
#include "scene/orvixsprite.h"
#include "platform/base/archive.h"
#include "platform/draw/dc.h"
#include "platform/ui/dialog.h"
#include "scene/rgbcanvas.h"
#include "resources/bitmaps.h"
#include <cmath>

IMPLEMENT_SERIAL(COrvixSprite, CPhasedSprite, 0)
IMPLEMENT_SERIAL(CLibrarySprite, COrvixSprite, 0)
IMPLEMENT_SERIAL(CListSprite, COrvixSprite, 0)
IMPLEMENT_SERIAL(CClockSprite, COrvixSprite, 0)
IMPLEMENT_SERIAL(CTextSprite, COrvixSprite, 0)

namespace {
bool g_smallScene = false;
}

bool IsSmallScene() { return g_smallScene; }
void SetSmallScene(bool small) { g_smallScene = small; }

COrvixSprite::COrvixSprite() { Create(25, 75); }

void COrvixSprite::Serialize(CArchive& ar)
{
    CPhasedSprite::Serialize(ar);
    if (ar.IsStoring()) {
        // The action comes last of the three numbers because it decides what follows: the address
        // for a URL, the address and the extra number for a book, nothing for other actions. The
        // reading branch must keep this order.
        ar << LONG(m_nCommand) << LONG(m_nFlags) << LONG(m_nAction);
        if (m_nAction == SPRITE_ACTION_URL) {
            ar << m_strURL;
        } else if (m_nAction == SPRITE_ACTION_BOOK) {
            ar << m_strURL;
            ar << LONG(m_nExtra);
        }
    } else {
        LONG command, flags, action;
        ar >> command >> flags >> action;
        m_nCommand = command;
        m_nFlags = flags;
        m_nAction = action;
        if (m_nAction == SPRITE_ACTION_URL) {
            ar >> m_strURL;
        } else if (m_nAction == SPRITE_ACTION_BOOK) {
            LONG extra;
            ar >> m_strURL;
            ar >> extra;
            m_nExtra = extra;
        }
    }
}

// The derived kinds add nothing to the record: their titles, labels and times are not stored.
void CLibrarySprite::Serialize(CArchive& ar) { COrvixSprite::Serialize(ar); }
void CTextSprite::Serialize(CArchive& ar) { COrvixSprite::Serialize(ar); }
void CListSprite::Serialize(CArchive& ar) { COrvixSprite::Serialize(ar); }
void CClockSprite::Serialize(CArchive& ar) { COrvixSprite::Serialize(ar); }

CListSprite::CListSprite()
{
    Create(1, 1);
    m_nCellWidth = m_nCellHeight = 1;
}

CListSprite::~CListSprite()
{
    // The control goes before the sprite part, its font first.
    delete m_pFont;
    m_pFont = nullptr;
    if (m_pCombo) {
        if (m_pCombo->GetSafeHwnd())
            m_pCombo->DestroyWindow();
        delete m_pCombo;
        m_pCombo = nullptr;
    }
}

void CClockSprite::Initialize() { CPhasedSprite::Initialize(); }

BOOL CClockSprite::Render(CDIB* dest, const RECT* clip)
{
    // The last values start at -1, so the default time of 0:00 still gets its hands drawn.
    if (m_nHours != m_nLastHours || m_nMinutes != m_nLastMinutes) {
        m_nLastHours = m_nHours;
        m_nLastMinutes = m_nMinutes;
        DrawFace(dest);
    }
    return CPhasedSprite::Render(dest, clip);
}

// The hands are drawn on a true-colour copy of the face and the result is
// brought back to the face's own colours.
void CClockSprite::DrawFace(CDIB* dest)
{
    // Loading the face afresh wipes the hands of the previous time.
    if (!LoadFromResource(IsSmallScene() ? IDB_CLOCK_FACE_SMALL : IDB_CLOCK_FACE))
        return;
    m_nCellHeight = CDIB::GetHeight() / m_nRows;
    m_nCellWidth = CDIB::GetWidth() / m_nColumns;

    CRgbCanvas canvas(CDIB::GetWidth(), CDIB::GetHeight());
    if (canvas.GetBits()) {
        GetRgbPixels(canvas.GetBits(), canvas.GetWidth(), canvas.GetHeight());
        CDC* dc = canvas.BeginDraw();
        CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
        CPen* oldPen = dc->SelectObject(&pen);
        const double m = m_nMinutes * 6.283184 * (1.0 / 60);
        // The hour hand also moves with the minutes: at 15:30, 15 % 12 gives 3, a quarter turn of
        // 1.571, plus 3.142 / 12 = 0.262, so 1.833 radians or 105 degrees past twelve.
        const double h = (m_nHours % 12) * 6.283184 * (1.0 / 12) + m * (1.0 / 12);
        RECT rect;
        GetRect(&rect);
        const int cx = (rect.right - rect.left) / 2, cy = (rect.bottom - rect.top) / 2;
        const double r = std::min(cx, cy) * 0.75;
        dc->MoveTo(cx, cy);
        // Rows count downwards, so the cosine is subtracted to make angle 0 point up.
        dc->LineTo(int(cx + std::sin(h) * r * 0.5), int(cy + std::cos(h) * r * (-0.5)));
        dc->MoveTo(cx, cy);
        dc->LineTo(int(cx + r * std::sin(m)), int(cy - r * std::cos(m)));
        dc->SelectObject(oldPen);
        canvas.EndDraw();
        SetPixelsFromRgb(canvas.GetBits(), canvas.GetWidth(), canvas.GetHeight());
    }
    MapToPalette(nullptr, dest);
}
