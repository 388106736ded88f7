// The pictures the scene view generates: news monitor screens and title
// panels, world clock faces and library books.
#include "scene/apppalette.h"
#include "scene/dibpalette.h"
#include "scene/orvixsprite.h"

#include "platform/draw/qtstr_p.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <vector>

namespace {
QFont SceneFont(int pixelHeight)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(true);
    return font;
}

// Four-way surface fill: the region of the seed's colour takes the new one.
void FloodFill(QImage& img, int x0, int y0, QRgb color)
{
    if (!img.rect().contains(x0, y0))
        return;
    const QRgb seed = img.pixel(x0, y0);
    if (seed == color)
        return;
    std::vector<QPoint> stack{{x0, y0}};
    while (!stack.empty()) {
        QPoint p = stack.back();
        stack.pop_back();
        if (!img.rect().contains(p) || img.pixel(p) != seed)
            continue;
        img.setPixel(p, color);
        stack.push_back({p.x() + 1, p.y()});
        stack.push_back({p.x() - 1, p.y()});
        stack.push_back({p.x(), p.y() + 1});
        stack.push_back({p.x(), p.y() - 1});
    }
}

QImage RgbImageOf(const CDIB& dib) { return dib.ToQImage().convertToFormat(QImage::Format_RGB32); }
}

void COrvixSprite::SetImageFromRgb(const QImage& image, const CDIBPalette* palette)
{
    const int w = image.width(), h = image.height();
    if (!Create(w, h))
        return;
    RGBQUAD* table = GetColorTable();
    PALETTEENTRY entries[256];
    if (palette && palette->IsValid()) {
        for (int i = 0; i < 256; ++i)
            entries[i] = i < palette->GetEntryCount() ? palette->Entry(i) : PALETTEENTRY{0, 0, 0, 0};
    } else {
        GetStandardPaletteEntries(entries);
    }
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    SetPixelsFromRgb(image.convertToFormat(QImage::Format_RGB32));
    m_nCellWidth = w / std::max(1, m_nColumns);
    m_nCellHeight = h / std::max(1, m_nRows);
}

void CTextSprite::DrawTitle(int width, int height, const CString& text)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    if (!text.IsEmpty()) {
        QPainter p(&img);
        p.setFont(SceneFont(IsSmallScene() ? 12 : 14));
        p.setPen(Qt::black);
        const QRect clip(0, 3, width, height - 3);
        p.setClipRect(clip);
        p.drawText(QRect(0, 3, width, height - 3), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   ToQString(text));
    }
    SetImageFromRgb(img, nullptr);
}

void COrvixSprite::DrawMonitorPicture(const CDIB* picture, int marginX, int marginY, const CDIB* paletteImage)
{
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return;
    const int w = CDIB::GetWidth(), h = CDIB::GetHeight();
    const QRect target(marginX, marginY - 1, w - 2 * marginX, h - 2 * marginY + 1);
    if (target.width() <= 0 || target.height() <= 0)
        return;
    // Colour on colour: every target pixel takes the nearest source pixel.
    BYTE map[256];
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& c = picture->GetColorTable()[i];
        map[i] = BYTE(NearestColorIndex(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue)));
    }
    const int sw = picture->GetWidth(), sh = picture->GetHeight();
    for (int y = std::max(0, target.top()); y <= std::min(h - 1, target.bottom()); ++y) {
        const int sy = int(int64_t(y - target.top()) * sh / target.height());
        BYTE* row = PixelAt(0, y);
        const BYTE* src = picture->PixelAt(0, sy);
        if (!row || !src)
            continue;
        for (int x = std::max(0, target.left()); x <= std::min(w - 1, target.right()); ++x)
            row[x] = map[src[int(int64_t(x - target.left()) * sw / target.width())]];
    }
    if (paletteImage)
        MapToPalette(nullptr, paletteImage);
}

void CClockSprite::Setup(POINT position, const CDIBPalette* palette)
{
    LoadFromResource(IsSmallScene() ? IDB_CLOCK_FACE_SMALL : IDB_CLOCK_FACE);
    m_nCellHeight = CDIB::GetHeight() / std::max(1, m_nRows);
    m_nCellWidth = CDIB::GetWidth() / std::max(1, m_nColumns);
    SetTransparentIndex(0);
    SetPosition(position.x, position.y);
    if (palette)
        MapToPalette(palette, nullptr);
    m_nLastHours = m_nLastMinutes = -1;
    const QTime now = QTime::currentTime();
    SetTime(now.hour(), now.minute());
}

void CClockSprite::SetTime(int hours, int minutes)
{
    m_nHours = hours;
    m_nMinutes = minutes;
    m_nLastHours = m_nLastMinutes = -1;
}

BOOL CLibrarySprite::DrawBook(int width, int height, const CString& title, COLORREF color, const CDIBPalette* palette)
{
    const bool reduced = IsSmallScene();
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::black);
    CDIB book;
    if (book.LoadFromResource(reduced ? 488 : 353)) {
        QPainter p(&img);
        p.drawImage(0, 0, RgbImageOf(book));
    }
    FloodFill(img, 4, 4, qRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
    if (!title.IsEmpty()) {
        const QRect clip(reduced ? 1 : 5, reduced ? 3 : 8, 0, 0);
        const int right = width - 5 - 1, bottom = height - 8 + 2;
        QPainter p(&img);
        p.setClipRect(QRect(QPoint(clip.left(), clip.top()), QPoint(right - 1, bottom - 1)));
        p.setFont(SceneFont(reduced ? 10 : 12));
        p.setPen(QColor(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color)));
        // Turned to run down the spine; the text's top faces right.
        p.translate(right, clip.top());
        p.rotate(90);
        p.drawText(QPoint(0, p.fontMetrics().ascent()), ToQString(title));
    }
    SetImageFromRgb(img, palette);
    if (palette)
        MapToPalette(palette, nullptr);
    return TRUE;
}
