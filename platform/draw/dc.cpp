/*
 * Carries out GDI-style drawing with a QPainter. A CDC either owns its painter, opened on a bitmap
 * or device, or borrows one; without a painter most drawing calls do nothing or report failure.
 * Selecting pens, brushes, fonts and colours only records them, and the drawing calls translate
 * them when they run. Origin, mapping and clip are kept both in the CDC's fields and in the
 * painter, so the two must change together. Pixel data in DIB form comes in through DibToImage,
 * and text is measured through a cache kept per thread.
 */
#include "platform/draw/dc_p.h"

#include "platform/draw/look_p.h"
#include "platform/draw/qtstr_p.h"
#include "platform/draw/resfile_p.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QPaintEngine>
#include <QPixmap>
#include <QRawFont>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {
QColor Q(COLORREF c) { return ColorRefToQColor(c); }
// RECT's right and bottom lie just outside the area while QRect takes a size: left 10 and right 30
// give a width of 20, columns 10 to 29.
QRect QR(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Any code not listed is drawn source-over, so source pixels with zero alpha leave the destination
// as it was.
QPainter::CompositionMode RopMode(DWORD rop)
{
    switch (rop) {
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

}  // namespace

// Copies a DIB into an image whose row 0 is the top one; pBits may be released afterwards. A null
// image is the answer to everything it does not take: missing pointers, palette-index colours,
// compression, or a depth other than 1, 4, 8, 24 or 32 bits. Callers test isNull().
QImage DibToImage(const BITMAPINFO* info, const void* pBits, UINT usage)
{
    if (!info || !pBits || usage != DIB_RGB_COLORS)
        return QImage();
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bits = h.biBitCount;
    // A biSize below 40 rules out the 12-byte core header, whose fields lie elsewhere. The lower
    // bound on biHeight is tested before the height is negated below, so the negation cannot
    // overflow.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biWidth > 0x7FFF || h.biHeight > 0x7FFF || h.biHeight < -0x7FFF ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return QImage();
    const int w = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const bool topDown = h.biHeight < 0;
    // DIB rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, (120+31)/32 = 4
    // units, so 16 bytes for 15 bytes of pixels.
    const size_t stride = size_t((int64_t(w) * bits + 31) / 32 * 4);
    const auto* src = static_cast<const BYTE*>(pBits);
    // The colour table follows the header at its stated size, not at sizeof(BITMAPINFOHEADER),
    // since longer headers exist that begin with the same fields.
    const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    if (bits >= 24) {
        QImage img(w, height, QImage::Format_RGB32);
        if (img.isNull())
            return img;
        // Pixels are stored blue, green, red. At 32 bits the fourth byte is passed over, and qRgb
        // makes each pixel opaque.
        const int bytes = bits / 8;
        for (int y = 0; y < height; ++y) {
            // A positive height means the bottom row is stored first: with 10 rows, image row 0
            // reads stored row 9.
            const BYTE* row = src + size_t(topDown ? y : height - 1 - y) * stride;
            auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                dst[x] = qRgb(row[x * bytes + 2], row[x * bytes + 1], row[x * bytes]);
        }
        return img;
    }
    QImage img(w, height, QImage::Format_Indexed8);
    if (img.isNull())
        return img;
    const int max = 1 << bits;
    // biClrUsed of 0 stands for the full table, 16 entries at 4 bits; a count of 20 there is cut
    // to 16.
    const int used = h.biClrUsed && int(h.biClrUsed) < max ? int(h.biClrUsed) : max;
    // All 256 entries exist, so any pixel byte has a colour; indexes beyond those the DIB defines
    // show black.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (int i = 0; i < used; ++i)
        table[i] = qRgb(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue);
    img.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        const BYTE* row = src + size_t(topDown ? y : height - 1 - y) * stride;
        uchar* dst = img.scanLine(y);
        if (bits == 8) {
            std::memcpy(dst, row, size_t(w));
        } else {
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts byte 0 by 4 for
            // its high half and x = 1 shifts it by 0 for the low half; at 1 bit, x = 3 shifts by
            // 4.
            const int perByte = 8 / bits, mask = (1 << bits) - 1;
            for (int x = 0; x < w; ++x)
                dst[x] = uchar((row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & mask);
        }
    }
    return img;
}

namespace {
// One set of pens shared by all device contexts and living until the program ends, so pointers to
// them handed out by SelectObject stay good. Any index but the white and null pens gives black.
CPen& StockPen(int index)
{
    static CPen white(PS_SOLID, 1, RGB(255, 255, 255)), black(PS_SOLID, 1, 0), null(PS_NULL, 0, 0);
    return index == WHITE_PEN ? white : index == NULL_PEN ? null : black;
}

CBrush& StockBrush(int index)
{
    static CBrush brushes[6] = {CBrush(RGB(255, 255, 255)), CBrush(RGB(192, 192, 192)), CBrush(RGB(128, 128, 128)),
                                CBrush(RGB(64, 64, 64)),    CBrush(RGB(0, 0, 0)),       CBrush(RGB(0, 0, 0))};
    // No constructor used above makes a null brush, so the flag is set here; FillRect tests it and
    // draws nothing.
    brushes[NULL_BRUSH].m_bNull = TRUE;
    return brushes[index >= 0 && index <= 5 ? index : 0];
}

CFont& StockFont()
{
    // Made on the first call and then kept: 80 tenths of a point come to (80*96+360)/720 = 11
    // pixels.
    static CFont font;
    if (!font.IsValid())
        font.CreatePointFont(80, "MS Sans Serif");
    return font;
}
}

CBrush* GetStockBrush(int nIndex) { return &StockBrush(nIndex); }

// Only records the values, whatever the style; ApplyPen turns them into a QPen, so creating a pen
// again while it is selected shows at the next ApplyPen.
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    m_nStyle = nPenStyle;
    m_nWidth = nWidth;
    m_color = crColor;
    m_bValid = TRUE;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_color = crColor;
    // -1 marks a solid brush; FillRect takes the hatch path from 0 up.
    m_nHatch = -1;
    m_bNull = FALSE;
    m_bValid = TRUE;
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    if (nIndex < HS_HORIZONTAL || nIndex > HS_DIAGCROSS)
        return FALSE;
    // Sets the colour and clears the null flag, but also resets the hatch, so m_nHatch must be set
    // after it. A refused index returns before this and leaves the brush as it was.
    CreateSolidBrush(crColor);
    m_nHatch = nIndex;
    return TRUE;
}

CFont::CFont() : m_pData(std::make_unique<CFontData>()) {}
// Defined where CFontData is complete, as destroying a unique_ptr to it requires.
CFont::~CFont() = default;

// Keeps the whole LOGFONT for GetLogFont and for the escapement that the text calls read. The
// QFont takes over face, height, weight, italic, underline and strike-out; width, character set
// and precision do not affect it.
BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return FALSE;
    m_logFont = *lf;
    QFont f(SubstituteFontFace(ToQString(lf->lfFaceName)));
    if (lf->lfFaceName[0] == 0)
        f.setFamily(QStringLiteral("Liberation Sans"));
    // A negative height is the character height, a positive one the cell height.
    int h = lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight > 0 ? std::max(1, lf->lfHeight * 4 / 5) : 11;
    // Qt wants the character height in pixels, above 0: -11 gives 11, a cell height of 16 gives
    // 16*4/5 = 12, and 0 gives the default 11. A cell height of 1 would round down to 0 and is
    // raised to 1.
    f.setPixelSize(h);
    // Two weights only: 600 and above is bold, so a medium 500 is drawn as normal.
    f.setWeight(lf->lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(lf->lfItalic);
    f.setUnderline(lf->lfUnderline);
    f.setStrikeOut(lf->lfStrikeOut);
    m_pData->font = f;
    m_bValid = TRUE;
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    LOGFONT lf;
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    // snprintf cuts a face name that is too long and still terminates it.
    if (lpszFacename)
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", lpszFacename);
    return CreateFontIndirect(&lf);
}

// The height is negative because a point size means character height; adding 360 before dividing
// by 720 rounds to the nearest pixel, so 120 (12 points) gives -16. The device context is not
// read, so the size is the same for a printer.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC*)
{
    LOGFONT lf;
    // Tenths of a point at 96 dots per inch.
    lf.lfHeight = -((nPointSize * kLogPixels + 360) / 720);
    lf.lfWeight = FW_NORMAL;
    if (lpszFaceName)
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", lpszFaceName);
    return CreateFontIndirect(&lf);
}

// Returns the record as it was given, fields the font ignores included. With a null pointer it
// still returns the size.
int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    if (pLogFont)
        *pLogFont = m_logFont;
    return int(sizeof(LOGFONT));
}

CBitmap::CBitmap() : m_pData(std::make_unique<CBitmapData>()) {}
CBitmap::~CBitmap() = default;

// A bitmap holds either an image or a pixmap, and setting one must drop the other, since GetSize
// and StretchBlt look at the image first and would show the old one. The size is at least 1 x 1,
// because a painter cannot open on a null pixmap.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight)
{
    m_pData->image.reset();
    m_pData->pixmap = std::make_unique<QPixmap>(std::max(1, nWidth), std::max(1, nHeight));
    // A new QPixmap has undefined contents until it is filled.
    m_pData->pixmap->fill(Qt::black);
    m_bValid = TRUE;
    return TRUE;
}

// With CBM_INIT, size and pixels come from pInfo and pHeader is only tested for null; without it
// pHeader gives the size of a black image. The result is an image, which SelectObject opens no
// painter on. On failure the old contents stay.
BOOL CBitmap::CreateDIBitmap(CDC*, const BITMAPINFOHEADER* pHeader, DWORD dwInit, const void* pBits,
                             const BITMAPINFO* pInfo, UINT nUsage)
{
    if (!pHeader)
        return FALSE;
    QImage img;
    if (dwInit & CBM_INIT) {
        img = DibToImage(pInfo, pBits, nUsage);
    } else {
        img = QImage(std::max(1, int(pHeader->biWidth)), std::max(1, int(std::abs(pHeader->biHeight))),
                     QImage::Format_RGB32);
        img.fill(Qt::black);
    }
    if (img.isNull())
        return FALSE;
    m_pData->pixmap.reset();
    m_pData->image = std::make_unique<QImage>(std::move(img));
    m_bValid = TRUE;
    return TRUE;
}

// Takes the whole bitmap in one call; a part of the rows returns 0 and changes nothing. The new
// image replaces the old contents, size included, rather than being copied into them.
int CBitmap::SetDIBits(CDC*, UINT nStartScan, UINT nScanLines, const void* pBits, const BITMAPINFO* pInfo, UINT nUsage)
{
    if (!pInfo || nStartScan != 0 || nScanLines != UINT(std::abs(pInfo->bmiHeader.biHeight)))
        return 0;
    QImage img = DibToImage(pInfo, pBits, nUsage);
    if (img.isNull())
        return 0;
    // A painter open on this pixmap must have ended before it is destroyed here.
    m_pData->pixmap.reset();
    m_pData->image = std::make_unique<QImage>(std::move(img));
    m_bValid = TRUE;
    return int(nScanLines);
}

// The number becomes decimal text, so 123 loads the resource named "123". The temporary array
// lives until the inner call returns.
BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(QByteArray::number(nIDResource).constData()); }

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    // Loaded into a pixmap of its own first, so a failed load leaves the bitmap unchanged.
    auto pixmap = std::make_unique<QPixmap>();
    if (!LoadResourcePixmap("bitmap", lpszResourceName, *pixmap))
        return FALSE;
    m_pData->image.reset();
    m_pData->pixmap = std::move(pixmap);
    m_bValid = TRUE;
    return TRUE;
}

CSize CBitmap::GetSize() const
{
    if (m_pData->image)
        return CSize(m_pData->image->width(), m_pData->image->height());
    return m_pData->pixmap ? CSize(m_pData->pixmap->width(), m_pData->pixmap->height()) : CSize();
}

CDC::CDC() : m_pData(std::make_unique<CDCData>()) {}

// Detach ends an owned painter while the bitmap or device it draws on must still exist, so the
// context has to go before they do.
CDC::~CDC() { Detach(); }

// The context owns the painter but not the device. The result says whether the painter could
// begin; when it could not, the inactive painter stays attached, which is why StartDoc and
// StartPage test isActive().
BOOL AttachDevice(CDC& dc, QPaintDevice* pDevice)
{
    dc.Detach();
    if (!pDevice)
        return FALSE;
    CDCData* d = dc.Impl();
    d->own = std::make_unique<QPainter>(pDevice);
    d->painter = d->own.get();
    return d->painter->isActive();
}

// The painter is borrowed: own stays empty, so Detach forgets it without ending it, and it must
// outlive its use here.
void AttachPainter(CDC& dc, QPainter* pPainter)
{
    dc.Detach();
    dc.Impl()->painter = pPainter;
}

// Needs the painter attached beforehand; without an active one it returns -1. Resetting the count
// makes the next StartPage the first page.
int CDC::StartDoc(LPCTSTR)
{
    m_nPagesEnded = 0;
    return m_pData->painter && m_pData->painter->isActive() ? 1 : -1;
}

int CDC::StartPage()
{
    if (!m_pData->painter || !m_pData->painter->isActive())
        return -1;
    // Beginning to paint on a paged device already opens page one, so only later pages ask for a
    // new one. Asking here and not in EndPage keeps a blank page from following the last.
    if (m_nPagesEnded > 0) {
        auto* paged = dynamic_cast<QPagedPaintDevice*>(m_pData->painter->device());
        if (!paged || !paged->newPage())
            return -1;
    }
    return 1;
}

int CDC::EndPage()
{
    ++m_nPagesEnded;
    return 1;
}

int CDC::EndDoc()
{
    // The result of end() tells whether the output was completed, and has to be taken before
    // Detach throws the painter away. A borrowed painter is not ended, and the answer is then -1.
    const bool ok = m_pData->own && m_pData->own->isActive() && m_pData->own->end();
    Detach();
    return ok ? 1 : -1;
}

int CDC::AbortDoc()
{
    Detach();
    return 1;
}

// Ends and deletes an owned painter, or lets go of a borrowed one still running. Selected objects
// and the mapping fields are not touched. A second call finds nothing left to do.
void CDC::Detach()
{
    if (m_pData->own && m_pData->own->isActive())
        m_pData->own->end();
    m_pData->own.reset();
    m_pData->painter = nullptr;
}

// The context has no painter until a bitmap that can be drawn on is selected; until then its
// drawing calls have no effect.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    Detach();
    return TRUE;
}

// Pushes the painter's state, the mapping fields and the clip together, and RestoreDC pops them
// together. Selected objects and text colours are not among them. The result is the new depth, 1
// for the first save.
int CDC::SaveDC()
{
    if (m_pData->painter)
        m_pData->painter->save();
    m_saved.push_back(SavedState{m_viewportOrg, m_nMapMode, m_windowExt, m_viewportExt});
    m_pData->savedClips.emplace_back(m_clip, m_bClip);
    return int(m_saved.size());
}

// The argument is not read: a call undoes the latest SaveDC, and returns FALSE when none is left.
BOOL CDC::RestoreDC(int)
{
    if (m_saved.empty())
        return FALSE;
    const SavedState state = m_saved.back();
    m_saved.pop_back();
    // The painter's own state holds the transform these describe.
    m_viewportOrg = state.viewportOrg;
    // Written to the fields directly, since going through SetMapMode or SetWindowExt would scale
    // the painter, which restore() below already puts back.
    m_nMapMode = state.nMapMode;
    m_windowExt = state.windowExt;
    m_viewportExt = state.viewportExt;
    if (!m_pData->savedClips.empty()) {
        std::tie(m_clip, m_bClip) = m_pData->savedClips.back();
        m_pData->savedClips.pop_back();
    }
    // Pairs with the save() in SaveDC, so the same painter must be attached at both calls.
    if (m_pData->painter)
        m_pData->painter->restore();
    return TRUE;
}

BOOL CDC::IsPrinting() const
{
    return m_bPrinting || (m_pData->painter && m_pData->painter->device() &&
                           m_pData->painter->device()->devType() == QInternal::Printer);
}

int CDC::GetDeviceCaps(int nIndex) const
{
    // Only the printing flag leads to the painter's device; otherwise the answers describe the
    // screen. Indexes the device branch does not know fall through to the common answers below.
    if (const QPaintDevice* device = m_bPrinting && m_pData->painter ? m_pData->painter->device() : nullptr) {
        switch (nIndex) {
        case HORZRES: return device->width();
        case VERTRES: return device->height();
        case LOGPIXELSX: return device->logicalDpiX();
        case LOGPIXELSY: return device->logicalDpiY();
        default: break;
        }
    }
    switch (nIndex) {
    case LOGPIXELSX:
    case LOGPIXELSY: return kLogPixels;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case RASTERCAPS: return 0;  // true colour: no palette device
    case HORZRES:
    case VERTRES: {
        QScreen* s = QGuiApplication::primaryScreen();
        // A plain default for when there is no primary screen.
        QSize size = s ? s->size() : QSize(1024, 768);
        return nIndex == HORZRES ? size.width() : size.height();
    }
    case NUMCOLORS: return -1;
    case SIZEPALETTE: return 0;
    }
    return 0;
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (!pObject)
        return nullptr;
    // The kind decides the cast, so it must match the object's real class. Each overload returns
    // the object selected before, for the caller to select again later.
    switch (pObject->GetKind()) {
    case CGdiObject::Pen: return SelectObject(static_cast<CPen*>(pObject));
    case CGdiObject::Brush: return SelectObject(static_cast<CBrush*>(pObject));
    case CGdiObject::Font: return SelectObject(static_cast<CFont*>(pObject));
    case CGdiObject::Bitmap: return SelectObject(static_cast<CBitmap*>(pObject));
    default: return nullptr;
    }
}

CPen* CDC::SelectObject(CPen* pPen)
{
    // With nothing selected the stock pen is returned, never null, so callers can put back what
    // they got. Passing null selects the stock pen again. The context does not own the pen, which
    // must stay alive while selected.
    CPen* old = m_pPen ? m_pPen : &StockPen(BLACK_PEN);
    m_pPen = pPen;
    return old;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    CBrush* old = m_pBrush ? m_pBrush : &StockBrush(WHITE_BRUSH);
    m_pBrush = pBrush;
    return old;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    CFont* old = m_pFontSel ? m_pFontSel : &StockFont();
    // Text is drawn through calls that give the painter the font selected.
    m_pFontSel = pFont;
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    CBitmap* old = m_pBitmap;
    // Ends the painter on the old bitmap before another is opened, so the old pixmap can then be
    // read or freed. Unlike the other overloads, this one returns null when no bitmap was
    // selected.
    Detach();
    m_pBitmap = pBitmap;
    // A bitmap made from a DIB is only read from: no painter on it. A DIB
    // section is drawn on in its own pixels.
    if (pBitmap && pBitmap->Impl()->pixmap.get())
        AttachDevice(*this, pBitmap->Impl()->pixmap.get());
    else if (pBitmap && IsDibSection(*pBitmap))
        AttachDevice(*this, PrepareDibSection(*pBitmap));
    return old;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    if (nIndex == WHITE_PEN || nIndex == BLACK_PEN || nIndex == NULL_PEN)
        return SelectObject(&StockPen(nIndex));
    if (nIndex == ANSI_VAR_FONT || nIndex == DEFAULT_GUI_FONT)
        return SelectObject(&StockFont());
    // All other indexes are taken as brushes, and StockBrush turns one out of range into white.
    return SelectObject(&StockBrush(nIndex));
}

// Only records the colour; the text calls give it to the painter as they draw.
COLORREF CDC::SetTextColor(COLORREF c)
{
    COLORREF o = m_textColor;
    m_textColor = c;
    return o;
}
COLORREF CDC::SetBkColor(COLORREF c)
{
    COLORREF o = m_bkColor;
    m_bkColor = c;
    return o;
}
int CDC::SetBkMode(int m)
{
    int o = m_bkMode;
    m_bkMode = m;
    return o;
}

// The painter moves by the difference from the old origin, so a transform it came with is kept.
// Its translate counts in units already scaled, hence the division: at scale 2, going from 0 to 10
// device units translates by 5.
CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint old = m_viewportOrg;
    // The origin is in device units, before any scaling of the mapping.
    if (m_pData->painter)
        m_pData->painter->translate((x - old.x) / ScaleX(), (y - old.y) / ScaleY());
    m_viewportOrg = CPoint(x, y);
    return old;
}

// Device units per drawing unit: a window extent of 100 shown on a viewport extent of 200 gives
// 2.0. Outside MM_ANISOTROPIC, or with a window extent of 0, it is 1.0.
double CDC::ScaleX() const
{
    return m_nMapMode == MM_ANISOTROPIC && m_windowExt.cx ? double(m_viewportExt.cx) / m_windowExt.cx : 1.0;
}

double CDC::ScaleY() const
{
    return m_nMapMode == MM_ANISOTROPIC && m_windowExt.cy ? double(m_viewportExt.cy) / m_windowExt.cy : 1.0;
}

// The painter already holds the old scale, so it gets only the ratio: from 2 to 3 it scales by
// 1.5. The device origin stays in place. Callers must read the old scales before they change a
// field.
void CDC::ApplyMapping(double oldScaleX, double oldScaleY)
{
    const double sx = ScaleX(), sy = ScaleY();
    if (m_pData->painter && (sx != oldScaleX || sy != oldScaleY) && oldScaleX != 0 && oldScaleY != 0)
        m_pData->painter->scale(sx / oldScaleX, sy / oldScaleY);
}

int CDC::SetMapMode(int nMapMode)
{
    const int old = m_nMapMode;
    const double ox = ScaleX(), oy = ScaleY();
    // Any other mode becomes MM_TEXT, one unit to a pixel. The extents are kept meanwhile and
    // count again when MM_ANISOTROPIC comes back.
    m_nMapMode = nMapMode == MM_ANISOTROPIC ? MM_ANISOTROPIC : MM_TEXT;
    ApplyMapping(ox, oy);
    return old;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    const CSize old = m_windowExt;
    const double ox = ScaleX(), oy = ScaleY();
    // A zero in either extent would make the scale useless, so both old values stay. In MM_TEXT
    // the new extents are recorded, but the scale remains 1.
    if (cx && cy)
        m_windowExt = CSize(cx, cy);
    ApplyMapping(ox, oy);
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    const CSize old = m_viewportExt;
    const double ox = ScaleX(), oy = ScaleY();
    if (cx && cy)
        m_viewportExt = CSize(cx, cy);
    ApplyMapping(ox, oy);
    return old;
}

int CDC::SetStretchBltMode(int nStretchMode)
{
    const int old = m_nStretchMode;
    m_nStretchMode = nStretchMode;
    return old;
}

// Does not test for a painter, so callers must have one. A width of 0 becomes 1 pixel, and styles
// other than null, dash and dot are drawn solid.
void CDC::ApplyPen()
{
    CPen* p = m_pPen ? m_pPen : &StockPen(BLACK_PEN);
    if (p->m_nStyle == PS_NULL) {
        m_pData->painter->setPen(Qt::NoPen);
        return;
    }
    QPen pen(Q(p->m_color));
    pen.setWidth(std::max(1, p->m_nWidth));
    pen.setStyle(p->m_nStyle == PS_DASH ? Qt::DashLine : p->m_nStyle == PS_DOT ? Qt::DotLine : Qt::SolidLine);
    m_pData->painter->setPen(pen);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n)
{
    if (!m_pData->painter || !s)
        return FALSE;
    // A negative length is taken as 0, giving an empty text.
    QString text = ToQString(std::string_view(s, size_t(std::max(0, n))));
    m_pData->painter->setFont(m_pFontSel ? GetQFont(*m_pFontSel) : GetQFont(StockFont()));
    QFontMetrics fm(m_pData->painter->font());
    // A font with an escapement turns the text about its top-left corner,
    // counter-clockwise in tenths of a degree.
    const LONG escapement = m_pFontSel ? m_pFontSel->m_logFont.lfEscapement : 0;
    if (escapement % 3600) {
        // Qt turns clockwise for positive angles, hence the minus. The next line brings the angle
        // into -180 (excluded) to 180: an escapement of 900 gives -90, and 2700 gives -270 and
        // then 90.
        double angle = std::fmod(-escapement / 10.0, 360.0);
        angle += angle <= -180 ? 360 : angle > 180 ? -360 : 0;
        m_pData->painter->save();
        m_pData->painter->translate(x, y);
        m_pData->painter->rotate(angle);
        // The translation has moved the painter's origin to the text's corner, so the drawing
        // below starts from 0, 0.
        x = y = 0;
    }
    if (m_bkMode == OPAQUE)
        m_pData->painter->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), Q(m_bkColor));
    m_pData->painter->setPen(Q(m_textColor));
    // y is the top of the text, while drawText wants the baseline, one ascent lower.
    m_pData->painter->drawText(x, y + fm.ascent(), text);
    if (escapement % 3600)
        m_pData->painter->restore();
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT, LPCRECT lpRect, LPCTSTR s, UINT n, int* lpDx)
{
    if (m_pData->painter && lpRect && m_bkMode == OPAQUE)
        m_pData->painter->fillRect(QR(*lpRect), Q(m_bkColor));
    const CFont& font = m_pFontSel ? *m_pFontSel : StockFont();
    // Without spacings, or with a turned font, TextOut does the work; it also makes the failure
    // answer for a missing painter or text.
    if (!lpDx || !m_pData->painter || !s || font.m_logFont.lfEscapement % 3600)
        return TextOut(x, y, s, int(n));
    // The glyphs placed one by one in a single run: far cheaper than a text
    // layout per character. The font's own file serves every character of
    // the code page.
    const QFont& qfont = GetQFont(font);
    static QFont s_lastFont;
    static QRawFont s_raw;
    // The raw font is built again only when the font differs from the last one drawn, as callers
    // tend to draw many texts in one font.
    if (!s_raw.isValid() || !(qfont == s_lastFont)) {
        s_raw = QRawFont::fromFont(qfont);
        s_lastFont = qfont;
    }
    const QString text = ToQString(std::string_view(s, n));
    const QList<quint32> glyphs = s_raw.glyphIndexesForString(text);
    // lpDx has one entry per character, so each character must have given exactly one glyph for
    // the spacings to line up; otherwise the text is drawn with its natural widths.
    if (!s_raw.isValid() || glyphs.size() != text.size())
        return TextOut(x, y, s, int(n));
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    const qreal baseline = y + s_raw.ascent();
    qreal at = x;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        positions.append(QPointF(at, baseline));
        // With x = 10 and spacings 7, 5, 6 the glyphs stand at 10, 17 and 22; the last spacing
        // places nothing.
        at += lpDx[i];
    }
    QGlyphRun run;
    run.setRawFont(s_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    // A raw font carries no underline or strike-out, so the run is told of them.
    run.setUnderline(qfont.underline());
    run.setStrikeOut(qfont.strikeOut());
    m_pData->painter->setPen(Q(m_textColor));
    m_pData->painter->drawGlyphRun(QPointF(0, 0), run);
    return TRUE;
}

int CDC::DrawText(LPCTSTR s, int n, LPRECT r, UINT fmt)
{
    if (!s || !r)
        return 0;
    // A negative length means the text runs to its terminator.
    if (n < 0)
        n = int(std::strlen(s));
    QString text = ToQString(std::string_view(s, size_t(n)));
    QFont font = m_pFontSel ? GetQFont(*m_pFontSel) : GetQFont(StockFont());
    QFontMetrics fm(font);
    int flags = (fmt & DT_CENTER) ? Qt::AlignHCenter : (fmt & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (fmt & DT_VCENTER) ? Qt::AlignVCenter : (fmt & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    if (fmt & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (fmt & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    if (fmt & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // Unless told otherwise, "&" is not drawn but underlines the character after it, as in menus
    // and labels.
    if (!(fmt & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    QRect box = QR(*r);
    QRect need = fm.boundingRect(box, flags, text);
    // Measuring only: right and bottom move to fit the text while left and top stay. This comes
    // before the painter test, so it works without one.
    if (fmt & DT_CALCRECT) {
        r->right = r->left + need.width();
        r->bottom = r->top + need.height();
        return need.height();
    }
    if (m_pData->painter) {
        m_pData->painter->setFont(font);
        // Only the part of the box the text takes up gets the background colour, not the whole
        // rectangle.
        if (m_bkMode == OPAQUE)
            m_pData->painter->fillRect(need.intersected(box), Q(m_bkColor));
        m_pData->painter->setPen(Q(m_textColor));
        // Shortened after measuring, so the returned height is that of the full text.
        if (fmt & DT_END_ELLIPSIS)
            text = fm.elidedText(text, Qt::ElideRight, box.width());
        m_pData->painter->drawText(box, flags, text);
    }
    return need.height();
}

namespace {
// The widths of texts in each font, kept: laying out a page measures the
// same words again and again, and shaping a text is by far the dearest part
// of measuring it. A text measures the same in a font whenever it is
// measured, so a kept width is the one measuring gives.
//
// A line is measured as the sum of its words, each with the blanks before
// it, and of what the font adds or takes between a word's last character and
// the blank after it (kerning: the pair measured together against the two
// alone). Widths are kept in Qt's own fixed point (64ths of a pixel) and
// rounded as Qt rounds a whole text, so the sum is the width of the whole
// line as Qt measures it.
class CTextWidths {
public:
    CSize Measure(const QFont& font, std::string_view text)
    {
        Font& f = Find(font);
        return CSize(Round(Fixed(f, text)), f.tm.tmHeight);
    }
    // The reference points into the cache and may dangle once another font is looked up, so
    // callers copy it at once.
    const TEXTMETRIC& Metrics(const QFont& font) { return Find(font).tm; }

private:
    // Words longer than this are measured each time and not kept.
    static constexpr size_t kMaxLength = 32;
    // Bounds on what is kept: past them it starts over.
    static constexpr size_t kMaxTexts = size_t(1) << 16;
    static constexpr size_t kMaxFonts = 64;
    struct Hash {
        using is_transparent = void;
        // With is_transparent, find() takes a string_view as it is, so looking up a kept width
        // builds no std::string.
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct Font {
        // The TEXTMETRIC is filled in whole pixels from QFontMetrics, while widths are measured
        // with the fractional QFontMetricsF.
        explicit Font(const QFont& f) : font(f), metrics(f)
        {
            const QFontMetrics fm(f);
            tm.tmHeight = fm.height();
            tm.tmAscent = fm.ascent();
            tm.tmDescent = fm.descent();
            // What the line height adds to the character height: a height of 14 at 11 pixels gives
            // 3. Never below 0.
            tm.tmInternalLeading = std::max(0, fm.height() - f.pixelSize());
            tm.tmExternalLeading = std::max(0, fm.leading());
            tm.tmAveCharWidth = fm.averageCharWidth();
            tm.tmMaxCharWidth = fm.maxWidth();
            tm.tmWeight = f.bold() ? FW_BOLD : FW_NORMAL;
        }
        QFont font;
        QFontMetricsF metrics;
        TEXTMETRIC tm{};
        std::unordered_map<std::string, int, Hash, std::equal_to<>> widths;
        // Per character, what the font adds between it and a blank after it,
        // once known.
        int blankKern[256] = {};
        bool blankKernKnown[256] = {};
    };
    // Qt's rounding of its fixed point to whole pixels.
    static int Round(int nFixed) { return ((nFixed + 32) & -64) >> 6; }
    // To 64ths of a pixel: a width of 7.5 becomes 480.
    static int Shape(const Font& f, std::string_view text)
    {
        return text.empty() ? 0 : int(std::lround(f.metrics.horizontalAdvance(ToQString(text)) * 64));
    }
    // A text kept, or measured and kept.
    static int Kept(Font& f, std::string_view text)
    {
        auto it = f.widths.find(text);
        if (it == f.widths.end()) {
            // Cleared before the new entry goes in, so the iterator returned by emplace is good.
            // Callers get the number itself, which outlives any clearing.
            if (f.widths.size() >= kMaxTexts)
                f.widths.clear();
            it = f.widths.emplace(std::string(text), Shape(f, text)).first;
        }
        return it->second;
    }
    static int BlankKern(Font& f, char c)
    {
        const auto n = static_cast<unsigned char>(c);
        if (!f.blankKernKnown[n]) {
            const char pair[2] = {c, ' '};
            // If the pair measures 700, the character 500 and the blank 210, the kerning is -10.
            // The three widths are values, so it does not matter if the map is cleared between the
            // calls.
            f.blankKern[n] = Kept(f, std::string_view(pair, 2)) - Kept(f, std::string_view(pair, 1)) - Kept(f, " ");
            f.blankKernKnown[n] = true;
        }
        return f.blankKern[n];
    }
    // "ab  cd" ends a word at i = 2 and again at the end, so the sum is "ab", the kerning of b
    // before a blank, and "  cd". Blanks go with the word after them; trailing ones form a last
    // piece. The loop runs to i == size() to close that piece.
    static int Fixed(Font& f, std::string_view text)
    {
        int nSum = 0;
        size_t nWord = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            const bool bEnd = i == text.size();
            // Control characters (a tab's width depends on where it stands):
            // the text measured whole.
            if (!bEnd && static_cast<unsigned char>(text[i]) < 0x20)
                return Whole(f, text);
            // A word ends where a blank follows a character that is not one.
            if (bEnd || (text[i] == ' ' && i > nWord && text[i - 1] != ' ')) {
                // A single word, or an empty text, has nothing to be added up.
                if (nWord == 0 && bEnd)
                    return Whole(f, text);
                // A word too long to keep: the text measured whole.
                if (i - nWord > kMaxLength)
                    return Whole(f, text);
                nSum += Kept(f, text.substr(nWord, i - nWord));
                if (!bEnd)
                    nSum += BlankKern(f, text[i - 1]);
                nWord = i;
            }
        }
        return nSum;
    }
    static int Whole(Font& f, std::string_view text)
    {
        // Short texts are kept under their full spelling; longer ones are measured each time so
        // they do not fill the map.
        return text.size() <= kMaxLength ? Kept(f, text) : Shape(f, text);
    }
    Font& Find(const QFont& font)
    {
        // isCopyOf only compares shared data, so the usual case, the same CFont again, costs
        // almost nothing. Comparing fonts field by field comes last, for equal fonts created
        // separately.
        if (m_pLast && m_pLast->font.isCopyOf(font))
            return *m_pLast;
        for (const auto& f : m_fonts)
            if (f->font.isCopyOf(font))
                return *(m_pLast = f.get());
        auto it = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const auto& f) { return f->font == font; });
        if (it == m_fonts.end()) {
            // Destroys every Font, so m_pLast and references given out earlier are dead until
            // m_pLast is set again below.
            if (m_fonts.size() >= kMaxFonts)
                m_fonts.clear();
            m_fonts.push_back(std::make_unique<Font>(font));
            it = m_fonts.end() - 1;
        }
        m_pLast = it->get();
        return *m_pLast;
    }
    // Held by pointer so a Font keeps its address, and m_pLast stays good, when the vector grows.
    std::vector<std::unique_ptr<Font>> m_fonts;
    Font* m_pLast = nullptr;
};

CTextWidths& TextWidths()
{
    // One cache per thread, so lookups need no lock.
    thread_local CTextWidths widths;
    return widths;
}
}  // namespace

// Needs no painter. A null text has width 0 but still the height of a line.
CSize CDC::GetTextExtent(LPCTSTR s, int n) const
{
    const QFont& font = m_pFontSel ? GetQFont(*m_pFontSel) : GetQFont(StockFont());
    return TextWidths().Measure(font, s ? std::string_view(s, size_t(std::max(0, n))) : std::string_view());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    *tm = TextWidths().Metrics(m_pFontSel ? GetQFont(*m_pFontSel) : GetQFont(StockFont()));
    return TRUE;
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    if (m_pData->painter && r)
        m_pData->painter->fillRect(QR(*r), Q(c));
    // The fill colour remains as the background colour for later text and hatches, even when
    // nothing was drawn.
    m_bkColor = c;
}

void CDC::FillRect(LPCRECT r, CBrush* pBrush)
{
    if (!m_pData->painter || !r || !pBrush || pBrush->m_bNull)
        return;
    if (pBrush->m_nHatch < 0) {
        m_pData->painter->fillRect(QR(*r), Q(pBrush->m_color));
        return;
    }
    // Indexed by the hatch style, so the order must follow the HS_ constants from HS_HORIZONTAL to
    // HS_DIAGCROSS.
    static const Qt::BrushStyle hatches[6] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                              Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // The spaces between the hatch lines show the background colour unless
    // the mode is transparent.
    if (m_bkMode == OPAQUE)
        m_pData->painter->fillRect(QR(*r), Q(m_bkColor));
    m_pData->painter->fillRect(QR(*r), QBrush(Q(pBrush->m_color), hatches[std::clamp(pBrush->m_nHatch, 0, 5)]));
}

void CDC::FrameRect(LPCRECT r, CBrush* pBrush)
{
    if (!r || r->right <= r->left || r->bottom <= r->top)
        return;
    // Four strips one pixel thick, all inside the rectangle: for 0 to 10 the right edge is column
    // 9. Filling strips lets the brush colour the frame and leaves the pen out of it.
    const CRect edges[4] = {
        CRect(r->left, r->top, r->right, r->top + 1), CRect(r->left, r->bottom - 1, r->right, r->bottom),
        CRect(r->left, r->top, r->left + 1, r->bottom), CRect(r->right - 1, r->top, r->right, r->bottom)};
    for (const CRect& e : edges)
        FillRect(&e, pBrush);
}

void CDC::DrawFocusRect(LPCRECT r)
{
    if (!m_pData->painter || !r)
        return;
    m_pData->painter->save();
    // White combined by exclusive-or inverts what is there, so drawing the same rectangle a second
    // time removes it. The saved state keeps this mode from reaching later drawing.
    m_pData->painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white);
    pen.setStyle(Qt::DotLine);
    m_pData->painter->setPen(pen);
    m_pData->painter->setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the size given, so 20 wide is passed as 19.
    m_pData->painter->drawRect(r->left, r->top, r->right - r->left - 1, r->bottom - r->top - 1);
    m_pData->painter->restore();
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    if (m_pData->painter)
        m_pData->painter->fillRect(QRect(x, y, 1, 1), Q(c));
    return c;
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c)
{
    CRect r(x, y, x + cx, y + cy);
    FillSolidRect(&r, c);
}

// Inverting is exclusive-or, with white for DSTINVERT and with the brush colour for PATINVERT, so
// repeating it restores the area. Codes not named here fill with the brush colour, or white when
// no brush is selected; a hatch is not looked at.
BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    if (!m_pData->painter)
        return FALSE;
    QRect q(x, y, w, h);
    if (rop == BLACKNESS)
        m_pData->painter->fillRect(q, Qt::black);
    else if (rop == WHITENESS)
        m_pData->painter->fillRect(q, Qt::white);
    else if (rop == DSTINVERT || rop == PATINVERT) {
        m_pData->painter->save();
        m_pData->painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        m_pData->painter->fillRect(q, rop == DSTINVERT ? QColor(Qt::white) : Q(m_pBrush ? m_pBrush->m_color : 0));
        m_pData->painter->restore();
    } else
        m_pData->painter->fillRect(q, Q(m_pBrush ? m_pBrush->m_color : RGB(255, 255, 255)));
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
{
    return StretchBlt(x, y, w, h, src, xs, ys, w, h, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop)
{
    // The source must have a bitmap selected; a context on a window or printer cannot be read
    // from.
    if (!m_pData->painter || !src || !src->m_pBitmap)
        return FALSE;
    if (const QImage* image = src->m_pBitmap->Impl()->image.get()) {
        m_pData->painter->save();
        m_pData->painter->setCompositionMode(RopMode(rop));
        m_pData->painter->drawImage(QRect(x, y, w, h), *image, QRect(xs, ys, ws, hs));
        m_pData->painter->restore();
        return TRUE;
    }
    if (!src->m_pBitmap->Impl()->pixmap.get())
        return FALSE;
    // The source painter must have finished before its pixmap is read.
    if (src->m_pData->painter)
        src->m_pData->painter->end();
    m_pData->painter->save();
    m_pData->painter->setCompositionMode(RopMode(rop));
    m_pData->painter->drawPixmap(QRect(x, y, w, h), *src->m_pBitmap->Impl()->pixmap.get(), QRect(xs, ys, ws, hs));
    m_pData->painter->restore();
    // Opens the source's painter on its pixmap again so it can go on being drawn on. begin()
    // starts from the painter's default state.
    if (src->m_pData->own)
        src->m_pData->own->begin(src->m_pBitmap->Impl()->pixmap.get());
    return TRUE;
}

// Decodes the whole DIB on each call, even for a small part of it. Returns the number of source
// rows, 0 when there is no painter or the DIB is refused.
int CDC::StretchDIBits(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* lpBits,
                       const BITMAPINFO* lpbmi, UINT iUsage, DWORD dwRop)
{
    if (!m_pData->painter)
        return 0;
    QImage img = DibToImage(lpbmi, lpBits, iUsage);
    if (img.isNull())
        return 0;
    // Drawn from 32-bit pixels: the painter's own way with a colour table
    // costs several times the conversion (about 7 ms for the 400 x 250
    // start-up picture).
    if (img.format() == QImage::Format_Indexed8)
        img = img.convertToFormat(QImage::Format_RGB32);
    // A bottom-up DIB counts source rows from its bottom.
    const int top = lpbmi->bmiHeader.biHeight > 0 ? img.height() - ys - hs : ys;
    // With 100 bottom-up rows, ys = 10 and hs = 20, top is 100-10-20 = 70, so image rows 70 to 89
    // are drawn. A plain copy needs no change of mode and so no saved state.
    if (dwRop == SRCCOPY) {
        m_pData->painter->drawImage(QRect(x, y, w, h), img, QRect(xs, top, ws, hs));
    } else {
        m_pData->painter->save();
        m_pData->painter->setCompositionMode(RopMode(dwRop));
        m_pData->painter->drawImage(QRect(x, y, w, h), img, QRect(xs, top, ws, hs));
        m_pData->painter->restore();
    }
    return hs;
}

int CDC::SetDIBitsToDevice(int x, int y, DWORD w, DWORD h, int xs, int ys, UINT uStartScan, UINT cScanLines,
                           const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage)
{
    // The rows must all come in one call; delivery in bands returns 0.
    if (!lpbmi || uStartScan != 0 || cScanLines < UINT(std::abs(lpbmi->bmiHeader.biHeight)))
        return 0;
    return StretchDIBits(x, y, int(w), int(h), xs, ys, int(w), int(h), lpBits, lpbmi, iUsage, SRCCOPY) ? int(cScanLines)
                                                                                                       : 0;
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT crTransparent)
{
    if (!m_pData->painter || !src || !src->m_pBitmap)
        return FALSE;
    QImage img;
    if (const QImage* image = src->m_pBitmap->Impl()->image.get()) {
        // A cheap shared copy: changing it below makes it separate first, so the source bitmap
        // keeps its pixels.
        img = *image;
    } else if (const QPixmap* pixmap = src->m_pBitmap->Impl()->pixmap.get()) {
        // As in StretchBlt, the source's painter ends before the pixmap is read and begins again
        // after.
        if (src->m_pData->painter)
            src->m_pData->painter->end();
        img = pixmap->toImage();
        if (src->m_pData->own)
            src->m_pData->own->begin(src->m_pBitmap->Impl()->pixmap.get());
    } else {
        return FALSE;
    }
    if (crTransparent & 0x01000000u) {
        // An entry of the colour table; a bitmap without one draws opaque.
        const int index = int(crTransparent & 0xFFFF);
        // PALETTEINDEX(3) is 0x01000003 and gives index 3. Clearing the alpha of that entry hides
        // every pixel using it, without touching the pixels.
        if (img.format() == QImage::Format_Indexed8 && index < img.colorCount())
            img.setColor(index, qRgba(0, 0, 0, 0));
    } else {
        img = img.convertToFormat(QImage::Format_ARGB32);
        // rgb() always has full alpha, so the pixels are compared with theirs forced to full. Only
        // an exact colour match becomes transparent, wherever in the picture it stands.
        const QRgb key = Q(crTransparent).rgb();
        for (int row = 0; row < img.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
            for (int col = 0; col < img.width(); ++col)
                if ((line[col] | 0xFF000000u) == key)
                    line[col] = 0;
        }
    }
    m_pData->painter->drawImage(QRect(x, y, w, h), img, QRect(xs, ys, ws, hs));
    return TRUE;
}

// Starts from the device's area and narrows it by each limit in force. Without a painter the box
// is empty. The result is 1 for an empty box and 2 for a rectangle.
int CDC::GetClipBox(LPRECT lpRect) const
{
    if (!lpRect)
        return 0;
    QRect box;
    if (QPainter* painter = m_pData->painter) {
        // The device's own rectangle (a widget's, where its painting goes to
        // its window's picture) and the part being painted (in the picture's
        // coordinates, a widget's offset in its window included) each mapped
        // back to the drawing's coordinates.
        if (QPaintDevice* device = painter->device())
            box = painter->worldTransform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
        if (QPaintEngine* engine = painter->paintEngine(); engine && !engine->systemClip().isEmpty())
            box &= painter->deviceTransform().inverted().mapRect(engine->systemClip().boundingRect());
        // Already in drawing coordinates, so it is not mapped; toAlignedRect rounds outward so
        // that partly covered pixels count.
        if (painter->hasClipping())
            box &= painter->clipBoundingRect().toAlignedRect();
    }
    *lpRect = CRect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    return box.isEmpty() ? 1 : 2;
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    CRect r(x1, y1, x2, y2);
    // Kept beside the painter's clip so SaveDC can store it: columns 0 to 100 followed by 50 to
    // 150 leave 50 to 100. It is recorded even when there is no painter.
    m_clip = m_bClip ? CRect(std::max(m_clip.left, r.left), std::max(m_clip.top, r.top),
                             std::min(m_clip.right, r.right), std::min(m_clip.bottom, r.bottom))
                     : r;
    m_bClip = TRUE;
    if (m_pData->painter)
        m_pData->painter->setClipRect(QR(m_clip), Qt::IntersectClip);
    return 2;  // SIMPLEREGION
}
