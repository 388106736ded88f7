// Pictures on the clipboard.
#include "platform/ui/clipboard.h"
#include "platform/draw/bitmapinfo.h"
#include "platform/draw/dc_p.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstdint>
#include <cstdlib>

// The open clipboard session's formats (clipboard.cpp), or null.
QMimeData* ClipboardSessionData();

// Puts a file header in front of the block to make a BMP file, and adds a decoded picture for
// programs that take images. With an open session both go into it, otherwise straight to the
// clipboard.
BOOL SetClipboardDib(const void* pPackedDib, DWORD cbSize)
{
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip || !pPackedDib || cbSize < sizeof(BITMAPINFOHEADER))
        return FALSE;
    const auto* info = static_cast<const BITMAPINFO*>(pPackedDib);
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The rows end the block, whatever the colour table in between holds.
    const uint64_t stride = (uint64_t(std::abs(int64_t(h.biWidth))) * h.biBitCount + 31) / 32 * 4;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, so 12 bytes. A negative height,
    // meaning top-down rows, counts by its size.
    const uint64_t rows = stride * uint64_t(std::abs(int64_t(h.biHeight)));
    // Without a stated count, up to 8 bits per pixel mean a full table: 256 entries at 8 bits.
    const uint64_t colors = h.biClrUsed ? h.biClrUsed : h.biBitCount <= 8 ? uint64_t(1) << h.biBitCount : 0;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || uint64_t(h.biSize) + colors * 4 + rows > cbSize)
        return FALSE;
    const auto* block = static_cast<const char*>(pPackedDib);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;  // "BM"
    fh.bfSize = DWORD(sizeof fh + cbSize);
    // Counted back from the end: a 64-byte block with 24 bytes of rows gives 14 + 64 - 24 = 54.
    fh.bfOffBits = DWORD(sizeof fh + cbSize - rows);
    QByteArray bmp;
    bmp.append(reinterpret_cast<const char*>(&fh), sizeof fh);
    bmp.append(block, qsizetype(cbSize));
    QMimeData* session = ClipboardSessionData();
    auto* data = session ? session : new QMimeData;
    data->setData("image/bmp", bmp);
    const QImage image = DibToImage(info, block + (cbSize - rows), DIB_RGB_COLORS);
    if (!image.isNull())
        data->setImageData(image);
    // The session owns its data, so only a fresh object is handed to the clipboard.
    if (!session)
        clip->setMimeData(data);
    return TRUE;
}
