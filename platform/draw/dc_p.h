// Qt's side of device contexts, fonts and bitmaps, for the platform's own
// painting and widgets.
#pragma once
#include "platform/draw/dc.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <memory>
#include <utility>
#include <vector>

// The Qt font: face substituted, height in pixels as GDI measures it.
struct CFontData {
    QFont font;
};

// A compatible bitmap has a pixmap; a bitmap made from a DIB has an image
// (its pixels with their colour table).
struct CBitmapData {
    std::unique_ptr<QPixmap> pixmap;
    std::unique_ptr<QImage> image;
    // A DIB section's pixels, which the image above draws on while it is
    // the section's own.
    std::unique_ptr<BYTE[]> sectionBits;
};

// The painter drawn through, and the one the context began itself.
struct CDCData {
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> own;
    // The clip rectangles SaveDC kept, restored with the rest of the state.
    std::vector<std::pair<CRect, BOOL>> savedClips;
};

inline const QFont& GetQFont(const CFont& font) { return font.Impl()->font; }
inline QPixmap* GetPixmap(const CBitmap& bitmap) { return bitmap.Impl()->pixmap.get(); }
inline const QImage* GetImage(const CBitmap& bitmap) { return bitmap.Impl()->image.get(); }
// A DIB section still holding its own pixels (dibsection.cpp), and its image
// made ready for a painter.
bool IsDibSection(const CBitmap& bitmap);
QImage* PrepareDibSection(CBitmap& bitmap);

// A packed DIB as a top-down image: indexed for 1, 4 and 8 bits (the table
// filled to the bit count's size with black, as unused entries are zero),
// RGB32 for 24 and 32. Null for what cannot be drawn.
QImage DibToImage(const BITMAPINFO* info, const void* pBits, UINT usage);

// Drawing on a device (a widget being painted, a pixmap, an image, a printer).
BOOL AttachDevice(CDC& dc, QPaintDevice* pDevice);
// Drawing through a painter someone else began (a paint event).
void AttachPainter(CDC& dc, QPainter* pPainter);
inline QPainter* GetPainter(const CDC& dc) { return dc.Impl()->painter; }
