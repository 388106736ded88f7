// Qt's side of device contexts, fonts and bitmaps, for the platform's own
// painting and widgets.
#pragma once
#include "platform/draw/dc.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <memory>

// The Qt font: face substituted, height in pixels as GDI measures it.
struct CFontData {
    QFont font;
};

// A compatible bitmap has a pixmap; a bitmap made from a DIB has an image
// (its pixels with their colour table).
struct CBitmapData {
    std::unique_ptr<QPixmap> pixmap;
    std::unique_ptr<QImage> image;
};

// The painter drawn through, and the one the context began itself.
struct CDCData {
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> own;
};

inline const QFont& GetQFont(const CFont& font) { return font.Impl()->font; }
inline QPixmap* GetPixmap(const CBitmap& bitmap) { return bitmap.Impl()->pixmap.get(); }
inline const QImage* GetImage(const CBitmap& bitmap) { return bitmap.Impl()->image.get(); }

// Drawing on a device (a widget being painted, a pixmap, an image, a printer).
BOOL AttachDevice(CDC& dc, QPaintDevice* pDevice);
// Drawing through a painter someone else began (a paint event).
void AttachPainter(CDC& dc, QPainter* pPainter);
inline QPainter* GetPainter(const CDC& dc) { return dc.Impl()->painter; }
