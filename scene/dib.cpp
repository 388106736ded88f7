#include "scene/dib.h"
#include "scene/apppalette.h"
#include "scene/dibpalette.h"
#include "scene/maskedbitmap.h"
#include "platform/base/archive.h"
#include "platform/ui/commdlg.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/msgbox.h"
#include "platform/base/str.h"
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPaintDevice>
#include <QPainter>
#include <QSaveFile>
#include <new>
#include <unordered_map>

namespace {

DibBlock NewBlock(size_t size)
{
    return DibBlock(static_cast<BYTE*>(std::calloc(size, 1)));
}

bool SupportedBitCount(int bits) { return bits == 1 || bits == 4 || bits == 8; }

bool ValidSize(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= DIB_MAX_SIDE && height <= DIB_MAX_SIDE;
}

int MaxColors(int bitCount)
{
    switch (bitCount) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// A file given as a path, read through Qt.
class CQtFileSource : public CDibSource {
public:
    explicit CQtFileSource(QFile& f) : m_f(f) {}
    UINT Read(void* buf, UINT n) override
    {
        qint64 got = m_f.read(static_cast<char*>(buf), n);
        return got < 0 ? 0 : UINT(got);
    }
    bool Seek(uint64_t pos) override { return m_f.seek(qint64(pos)); }
    uint64_t GetPosition() override { return uint64_t(m_f.pos()); }
    uint64_t GetLength() override { return uint64_t(m_f.size()); }

private:
    QFile& m_f;
};

class CQtFileSink : public CDibSink {
public:
    explicit CQtFileSink(QIODevice& f) : m_f(f) {}
    bool Write(const void* buf, UINT n) override { return m_f.write(static_cast<const char*>(buf), n) == qint64(n); }

private:
    QIODevice& m_f;
};

class CFileSource : public CDibSource {
public:
    explicit CFileSource(CFile& f) : m_f(f) {}
    UINT Read(void* buf, UINT n) override { return m_f.Read(buf, n); }
    bool Seek(uint64_t pos) override
    {
        if (pos > 0x7FFFFFFF)
            return false;
        return m_f.Seek(LONG(pos), CFile::begin) == LONG(pos);
    }
    uint64_t GetPosition() override { return m_f.GetPosition(); }
    uint64_t GetLength() override { return m_f.GetLength(); }

private:
    CFile& m_f;
};

class CFileSink : public CDibSink {
public:
    explicit CFileSink(CFile& f) : m_f(f) {}
    bool Write(const void* buf, UINT n) override
    {
        m_f.Write(buf, n);
        return true;
    }

private:
    CFile& m_f;
};

// The file named, or the one the user picks in the file dialog when no name
// is given; empty when the dialog is cancelled.
QString ImageFileName(const char* path, BOOL open, const char* filter)
{
    if (path && *path)
        return QString::fromLocal8Bit(path);
    CFileDialog dlg(open, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
    return dlg.DoModal() == IDOK ? QString::fromLocal8Bit(dlg.GetPathName().c_str()) : QString();
}

void DibMessage(const char* text)
{
    ShowMessageBox(QApplication::activeWindow(), QString::fromLatin1(text), QStringLiteral("Velnaro"), MB_OK);
}

} // namespace

void CDibBlockFree::operator()(BYTE* p) const { std::free(p); }

int DIBColorCount(const BITMAPINFOHEADER& h)
{
    int max = MaxColors(h.biBitCount);
    if (h.biClrUsed != 0 && h.biClrUsed < DWORD(max))
        return int(h.biClrUsed);
    return max;
}

UINT CDibMemorySource::Read(void* buf, UINT n)
{
    size_t left = m_pos < m_n ? m_n - m_pos : 0;
    size_t take = std::min<size_t>(left, n);
    if (take)
        std::memcpy(buf, m_p + m_pos, take);
    m_pos += take;
    return UINT(take);
}

bool CDibMemorySource::Seek(uint64_t pos)
{
    if (pos > m_n)
        return false;
    m_pos = size_t(pos);
    return true;
}

IMPLEMENT_SERIAL(CDIB, CObject, 0)

CDIB::CDIB()
{
    Create(16, 16);
    if (!IsPaletteDisplay())
        m_dwDisplayFlags |= DisplayNoPalette;
}

CDIB::~CDIB() = default;

bool CDIB::ReplaceBlock(DibBlock block, size_t size)
{
    m_pCache.reset();
    m_pCachePalette.reset();
    m_pBlock = std::move(block);
    m_nBlockSize = size;
    m_pBits = m_pBlock.get() + DIB_INFO_SIZE;
    m_bOwnsBits = 1;
    return true;
}

BOOL CDIB::Create(int width, int height)
{
    if (!ValidSize(width, height))
        return FALSE;
    size_t size = size_t(DIBStride(width, 8) * height) + DIB_INFO_SIZE;
    auto block = NewBlock(size);
    if (!block)
        return FALSE;
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.get());
    h->biSize = DIB_HEADER_SIZE;
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = 8;
    h->biClrUsed = 256;
    auto* table = reinterpret_cast<RGBQUAD*>(block.get() + DIB_HEADER_SIZE);
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    ReplaceBlock(std::move(block), size);
    return TRUE;
}

BOOL CDIB::CreateFromPackedDIB(const BITMAPINFOHEADER* header, const BYTE* bits)
{
    if (!header || header->biSize < DIB_HEADER_SIZE || !SupportedBitCount(header->biBitCount)
        || !ValidSize(header->biWidth, header->biHeight))
        return FALSE;
    int64_t stride = DIBStride(header->biWidth, header->biBitCount);
    size_t size = size_t(stride * header->biHeight) + DIB_INFO_SIZE;
    auto block = NewBlock(size);
    if (!block)
        return FALSE;
    std::memcpy(block.get(), header, DIB_HEADER_SIZE);
    reinterpret_cast<BITMAPINFOHEADER*>(block.get())->biSize = DIB_HEADER_SIZE;
    int colors = MaxColors(header->biBitCount);
    std::memcpy(block.get() + DIB_HEADER_SIZE, reinterpret_cast<const BYTE*>(header) + header->biSize, size_t(colors) * 4);
    if (bits)
        std::memcpy(block.get() + DIB_INFO_SIZE, bits, size - DIB_INFO_SIZE);
    ReplaceBlock(std::move(block), size);
    return TRUE;
}

int CDIB::CopyBitsFromPackedDIB(const BITMAPINFOHEADER* header, const BYTE* bits)
{
    if (!header)
        return 0;
    int64_t n = DIBStride(header->biWidth, header->biBitCount) * int64_t(header->biHeight);
    // Never more than this image holds.
    if (n <= 0 || size_t(n) > GetImageSize())
        return 0;
    if (bits)
        std::memcpy(m_pBits, bits, size_t(n));
    return int(n);
}

BOOL CDIB::LoadFromResource(UINT id)
{
    QByteArray data = FindDibResource(id);
    if (data.isEmpty())
        return FALSE;
    CDibMemorySource src(data.constData(), size_t(data.size()));
    return CDIB::ReadFrom(src);
}

BOOL CDIB::Load(const char* path)
{
    QFile f(ImageFileName(path, TRUE, "Image files (*.DIB,*.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||"));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return FALSE;
    CQtFileSource src(f);
    return ReadFrom(src);
}

BOOL CDIB::LoadWholeFile(const char* path)
{
    QFile f(ImageFileName(path, TRUE, "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||"));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return FALSE;
    CQtFileSource src(f);
    return ReadWholeFile(src);
}

// Every size is checked against what the file holds before memory is used,
// and the block is sized from the checked dimensions, never from the file's
// own size fields; a failure keeps the old image.
BOOL CDIB::ReadFrom(CDibSource& file)
{
    const uint64_t start = file.GetPosition();
    const uint64_t length = file.GetLength();
    BITMAPFILEHEADER fh;
    if (file.Read(&fh, sizeof fh) != sizeof fh || fh.bfType != DIB_FILE_TYPE)
        return FALSE;
    // The header's size says which header follows; a small file with the
    // short core header holds fewer bytes than the long header would take.
    DWORD headerSize = 0;
    if (file.Read(&headerSize, sizeof headerSize) != sizeof headerSize)
        return FALSE;
    BITMAPINFOHEADER bi{};
    bool core = false;
    if (headerSize == DIB_HEADER_SIZE) {
        bi.biSize = headerSize;
        const UINT rest = UINT(sizeof bi - sizeof headerSize);
        if (file.Read(reinterpret_cast<BYTE*>(&bi) + sizeof headerSize, rest) != rest)
            return FALSE;
    } else if (headerSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER bc{};
        const UINT rest = UINT(sizeof bc - sizeof headerSize);
        if (file.Read(reinterpret_cast<BYTE*>(&bc) + sizeof headerSize, rest) != rest)
            return FALSE;
        bi.biSize = DIB_HEADER_SIZE;
        bi.biWidth = bc.bcWidth;
        bi.biHeight = bc.bcHeight;
        bi.biPlanes = bc.bcPlanes;
        bi.biBitCount = bc.bcBitCount;
        core = true;
    } else {
        return FALSE;
    }
    if (!ValidSize(bi.biWidth, bi.biHeight) || !SupportedBitCount(bi.biBitCount) || bi.biCompression != BI_RGB)
        return FALSE;
    int n = DIBColorCount(bi);
    if (n > 256)
        return FALSE;
    const uint64_t need = uint64_t(DIBStride(bi.biWidth, bi.biBitCount)) * uint64_t(bi.biHeight);
    if (fh.bfSize < fh.bfOffBits || fh.bfSize - fh.bfOffBits < need || start + fh.bfSize > length)
        return FALSE;
    const size_t size = size_t(need) + DIB_INFO_SIZE;
    auto block = NewBlock(size);
    if (!block)
        return FALSE;
    std::memcpy(block.get(), &bi, sizeof bi);
    auto* table = reinterpret_cast<RGBQUAD*>(block.get() + DIB_HEADER_SIZE);
    if (core) {
        BYTE rgb[256 * 3];
        if (file.Read(rgb, UINT(n * 3)) != UINT(n * 3))
            return FALSE;
        for (int i = 0; i < n; ++i)
            table[i] = RGBQUAD{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
    } else if (file.Read(table, UINT(n * 4)) != UINT(n * 4)) {
        return FALSE;
    }
    if (!file.Seek(start + fh.bfOffBits) || file.Read(block.get() + DIB_INFO_SIZE, UINT(need)) != UINT(need))
        return FALSE;
    // Leave the position after the pixels the file header declares.
    if (!file.Seek(start + fh.bfSize))
        return FALSE;
    reinterpret_cast<BITMAPINFOHEADER*>(block.get())->biClrUsed = DWORD(n);
    ReplaceBlock(std::move(block), size);
    return TRUE;
}

BOOL CDIB::ReadWholeFile(CDibSource& file)
{
    const uint64_t start = file.GetPosition();
    const uint64_t length = file.GetLength();
    if (length < start + sizeof(BITMAPFILEHEADER))
        return FALSE;
    BITMAPFILEHEADER fh;
    if (file.Read(&fh, sizeof fh) != sizeof fh || fh.bfType != DIB_FILE_TYPE)
        return FALSE;
    const uint64_t rest = length - start - sizeof fh;
    if (rest < DIB_HEADER_SIZE || rest > uint64_t(DIB_INFO_SIZE) + uint64_t(DIB_MAX_SIDE) * DIB_MAX_SIDE)
        return FALSE;
    auto block = NewBlock(size_t(rest));
    if (!block || file.Read(block.get(), UINT(rest)) != UINT(rest))
        return FALSE;
    const auto* bi = reinterpret_cast<const BITMAPINFOHEADER*>(block.get());
    // The pixels follow the colour table directly here, whose length comes
    // from the bit count alone.
    if (bi->biSize != DIB_HEADER_SIZE || !SupportedBitCount(bi->biBitCount) || !ValidSize(bi->biWidth, bi->biHeight))
        return FALSE;
    const uint64_t bitsAt = DIB_HEADER_SIZE + uint64_t(MaxColors(bi->biBitCount)) * 4;
    const uint64_t need = uint64_t(DIBStride(bi->biWidth, bi->biBitCount)) * uint64_t(bi->biHeight);
    if (bitsAt + need > rest)
        return FALSE;
    return CreateFromPackedDIB(bi, block.get() + bitsAt);
}

BOOL CDIB::Read(CFile& file)
{
    CFileSource src(file);
    try {
        return ReadFrom(src);
    } catch (const CFileException&) {
        return FALSE;
    }
}

BOOL CDIB::Write(CFile& file) const
{
    CFileSink sink(file);
    try {
        return WriteTo(sink);
    } catch (const CFileException&) {
        return FALSE;
    }
}

void CDIB::Serialize(CArchive& ar)
{
    // The buffered bytes and the file position must agree before the raw
    // file is used.
    ar.Flush();
    CFile* file = ar.GetFile();
    if (!file)
        AfxThrowArchiveException(CArchiveException::generic);
    if (ar.IsStoring()) {
        if (!Write(*file))
            AfxThrowArchiveException(CArchiveException::generic, ar.GetArchiveName());
    } else if (!Read(*file)) {
        AfxThrowArchiveException(CArchiveException::badSchema, ar.GetArchiveName());
    }
}

BOOL CDIB::WriteTo(CDibSink& file) const
{
    BITMAPFILEHEADER fh{};
    fh.bfType = DIB_FILE_TYPE;
    fh.bfSize = DWORD(GetImageSize() + DIB_FILE_BITS_OFFSET);
    fh.bfOffBits = DIB_FILE_BITS_OFFSET;
    return file.Write(&fh, sizeof fh) && file.Write(m_pBlock.get(), DIB_INFO_SIZE)
        && file.Write(m_pBits, UINT(GetImageSize()));
}

BOOL CDIB::Save(const char* path)
{
    const QString name = ImageFileName(path, FALSE, "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||");
    if (name.isEmpty())
        return FALSE;
    // Written beside and renamed, so a failed save leaves the old file.
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly)) {
        DibMessage("Failed to open file");
        return FALSE;
    }
    CQtFileSink sink(f);
    if (!WriteTo(sink) || !f.commit()) {
        DibMessage("Failed to save file");
        return FALSE;
    }
    return TRUE;
}

LONG CDIB::GetWidth() const { return GetHeader()->biWidth; }
LONG CDIB::GetHeight() const { return GetHeader()->biHeight; }
int CDIB::GetBitCount() const { return GetHeader()->biBitCount; }
int CDIB::GetStride() const { return int(DIBStride(GetHeader()->biWidth, GetHeader()->biBitCount)); }
int CDIB::GetColorCount() const { return DIBColorCount(*GetHeader()); }
bool CDIB::HasEightBitPixels() const { return GetHeader()->biBitCount == 8; }

void CDIB::GetRect(RECT* rect) const
{
    // The image's own size, whatever a derived class reports as its size.
    *rect = RECT{0, 0, CDIB::GetWidth(), CDIB::GetHeight()};
}

// Pixel operations are for 8-bit images; others give null rather than an
// address outside their shorter rows.
const BYTE* CDIB::PixelAt(int x, int y) const
{
    const auto* h = GetHeader();
    if (h->biBitCount != 8 || x < 0 || y < 0 || x >= h->biWidth || y >= h->biHeight)
        return nullptr;
    return m_pBits + size_t(h->biHeight - 1 - y) * size_t(GetStride()) + size_t(x);
}

BYTE* CDIB::PixelAt(int x, int y) { return const_cast<BYTE*>(static_cast<const CDIB*>(this)->PixelAt(x, y)); }

void CDIB::CopyRectTo(CDIB* dest, int dx, int dy, int w, int h, int sx, int sy, int transparent) const
{
    if (w <= 0 || h <= 0 || !dest || !HasEightBitPixels() || !dest->HasEightBitPixels())
        return;
    // Callers clip; a rectangle that still reaches outside either image is
    // cut here rather than written past the rows.
    const LONG sw = CDIB::GetWidth(), sh = CDIB::GetHeight();
    const LONG ow = dest->CDIB::GetWidth(), oh = dest->CDIB::GetHeight();
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    w = std::min({w, sw - sx, ow - dx});
    h = std::min({h, sh - sy, oh - dy});
    if (w <= 0 || h <= 0)
        return;
    for (int i = 0; i < h; ++i) {
        const BYTE* s = PixelAt(sx, sy + i);
        BYTE* d = dest->PixelAt(dx, dy + i);
        if (transparent == -1) {
            std::memcpy(d, s, size_t(w));
        } else {
            const BYTE t = BYTE(transparent);
            for (int j = 0; j < w; ++j)
                if (s[j] != t)
                    d[j] = s[j];
        }
    }
}

void CDIB::ColorOf(int index, BYTE& r, BYTE& g, BYTE& b) const
{
    if (m_nColorUsage == DIB_PAL_COLORS) {
        WORD pi = reinterpret_cast<const WORD*>(GetColorTable())[index & 0xFF];
        if (pi < ApplicationPalette.GetEntryCount()) {
            const PALETTEENTRY& e = ApplicationPalette.Entry(pi);
            r = e.peRed, g = e.peGreen, b = e.peBlue;
        } else {
            r = g = b = 0;
        }
        return;
    }
    const RGBQUAD& q = GetColorTable()[index & 0xFF];
    r = q.rgbRed, g = q.rgbGreen, b = q.rgbBlue;
}

QImage CDIB::ToQImage(bool transparent) const
{
    const LONG w = GetHeader()->biWidth, h = GetHeader()->biHeight;
    const int bits = GetHeader()->biBitCount;
    QImage img(w, h, QImage::Format_Indexed8);
    if (img.isNull())
        return img;
    QList<QRgb> colors(256);
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        ColorOf(i, r, g, b);
        colors[i] = qRgb(r, g, b);
    }
    if (transparent && m_nTransparent >= 0 && m_nTransparent < 256)
        colors[m_nTransparent] = qRgba(0, 0, 0, 0);
    img.setColorTable(colors);
    const int stride = GetStride();
    for (LONG y = 0; y < h; ++y) {
        const BYTE* src = m_pBits + size_t(h - 1 - y) * size_t(stride);
        uchar* dst = img.scanLine(y);
        if (bits == 8) {
            std::memcpy(dst, src, size_t(w));
        } else {
            const int perByte = 8 / bits, mask = (1 << bits) - 1;
            for (LONG x = 0; x < w; ++x)
                dst[x] = uchar((src[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & mask);
        }
    }
    return img;
}

int CDIB::DrawPart(QPainter* dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh)
{
    if (!dc)
        return 0;
    // Source rectangles count rows from the bottom, as device-independent
    // bitmaps store them.
    const LONG height = GetHeader()->biHeight;
    QImage img = ToQImage();
    dc->drawImage(QRect(x, y, w, h), img, QRect(sx, height - sy - sh, sw, sh));
    return sh;
}

int CDIB::Draw(QPainter* dc, int x, int y)
{
    const LONG w = GetHeader()->biWidth, h = GetHeader()->biHeight;
    return CDIB::DrawPart(dc, x, y, w, h, 0, 0, w, h);
}

QImage CDIB::CreateDeviceBitmap() const { return ToQImage(); }

void CDIB::StretchDraw(QPainter* dc, const RECT& dest, const RECT& src)
{
    if (!dc)
        return;
    QImage img = CreateDeviceBitmap();
    dc->drawImage(QRect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top), img,
                  QRect(src.left, src.top, src.right - src.left, src.bottom - src.top));
}

void CDIB::CacheDeviceBitmap()
{
    if (m_nTransparent == -1 || m_pCache)
        return;
    m_pCache = std::make_unique<CMaskedBitmap>();
    m_pCache->SetBitmap(CreateDeviceBitmap());
    m_pCachePalette = std::make_unique<CDIBPalette>();
    m_pCachePalette->CreateFromDIB(this);
}

void CDIB::FreeDeviceBitmap()
{
    m_pCache.reset();
    m_pCachePalette.reset();
}

void CDIB::DrawTransparent(QPainter* dc, int x, int y, int w, int h, CDIBPalette*)
{
    if (!dc)
        return;
    const LONG iw = GetHeader()->biWidth, ih = GetHeader()->biHeight;
    if (m_nTransparent == -1 || dc->device()->devType() == QInternal::Printer) {
        CDIB::DrawPart(dc, x, y, w, h, 0, 0, iw, ih);
        return;
    }
    const bool made = !m_pCache;
    CacheDeviceBitmap();
    m_pCache->SetBitmap(CreateDeviceBitmap());
    m_pCache->DrawMasked(dc, RECT{x, y, x + w, y + h}, RECT{0, 0, iw, ih}, PALETTEINDEX(WORD(m_nTransparent)));
    if (made)
        FreeDeviceBitmap();
}

int CDIB::DrawPartTransparent(QPainter* dc, const RECT& dest, const RECT& src, CDIBPalette*)
{
    if (!dc)
        return 0;
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    if (m_nTransparent != -1 && m_pCache) {
        m_pCache->SetBitmap(CreateDeviceBitmap());
        // Source rows count from the bottom; the device copy is top-down.
        const int top = GetHeader()->biHeight - sh - src.top;
        m_pCache->DrawMasked(dc, dest, RECT{src.left, top, src.left + sw, top + sh}, PALETTEINDEX(WORD(m_nTransparent)));
        return sh;
    }
    return CDIB::DrawPart(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, src.left, src.top, sw, sh);
}

int CMaskedBitmap::GetWidth()
{
    if (!m_nWidth)
        m_nWidth = m_image.width();
    return m_nWidth;
}

int CMaskedBitmap::GetHeight()
{
    if (!m_nHeight)
        m_nHeight = m_image.height();
    return m_nHeight;
}

void CMaskedBitmap::DrawMasked(QPainter* dc, const RECT& dest, const RECT& src, COLORREF transparent)
{
    if (!dc || m_image.isNull())
        return;
    QImage img = m_image;
    if ((transparent & 0x01000000u) && img.format() == QImage::Format_Indexed8) {
        int i = int(transparent & 0xFFFF);
        if (i < img.colorCount())
            img.setColor(i, qRgba(0, 0, 0, 0));
    }
    dc->drawImage(QRect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top), img,
                  QRect(src.left, src.top, src.right - src.left, src.bottom - src.top));
}

// ---- colour mapping ----

int CDIB::NearestColorIndex(COLORREF color) const
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int best = 0, bestDist = INT32_MAX;
    for (int i = 0; i < 256; ++i) {
        BYTE cr, cg, cb;
        ColorOf(i, cr, cg, cb);
        int d = (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

void CDIB::SetPixelsFromRgb(const QImage& rgb)
{
    // Pictures hold few colours: each is looked up once. The whole image is
    // filled, not the cell a sprite reports as its size.
    std::unordered_map<QRgb, BYTE> nearest;
    const LONG w = std::min<LONG>(CDIB::GetWidth(), rgb.width()), h = std::min<LONG>(CDIB::GetHeight(), rgb.height());
    for (LONG y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        BYTE* row = PixelAt(0, y);
        if (!row)
            return;
        for (LONG x = 0; x < w; ++x) {
            const QRgb c = src[x] & 0xFFFFFF;
            auto it = nearest.find(c);
            if (it == nearest.end())
                it = nearest.emplace(c, BYTE(NearestColorIndex(RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c))))))
                         .first;
            row[x] = it->second;
        }
    }
}

namespace {
void RemapPixels(BYTE* bits, size_t n, const BYTE* map)
{
    for (size_t i = 0; i < n; ++i)
        bits[i] = map[bits[i]];
}
}

BOOL CDIB::MapToPalette(const CDIBPalette* palette, const CDIB* reference)
{
    if (!HasEightBitPixels())
        return FALSE;
    if (m_dwDisplayFlags & DisplayNoPalette) {
        if (reference)
            MapToColorTable(reference);
        return TRUE;
    }
    if (!palette || !palette->IsValid())
        return FALSE;
    BYTE map[256];
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        ColorOf(i, r, g, b);
        map[i] = BYTE(palette->GetNearestPaletteIndex(RGB(r, g, b)));
    }
    RemapPixels(m_pBits, GetImageSize(), map);
    RGBQUAD* table = GetColorTable();
    std::memset(table, 0, DIB_COLOR_TABLE_SIZE);
    for (int i = 0; i < std::min(256, palette->GetEntryCount()); ++i) {
        const PALETTEENTRY& e = palette->Entry(i);
        table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    m_nColorUsage = DIB_RGB_COLORS;
    GetHeader()->biClrUsed = 256;
    return TRUE;
}

BOOL CDIB::MapToColorTable(const CDIB* reference)
{
    if (!reference || !HasEightBitPixels())
        return FALSE;
    BYTE map[256];
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        ColorOf(i, r, g, b);
        map[i] = BYTE(reference->NearestColorIndex(RGB(r, g, b)));
    }
    RemapPixels(m_pBits, GetImageSize(), map);
    RGBQUAD* table = GetColorTable();
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        reference->ColorOf(i, r, g, b);
        table[i] = RGBQUAD{b, g, r, 0};
    }
    m_nColorUsage = DIB_RGB_COLORS;
    GetHeader()->biClrUsed = 256;
    return TRUE;
}

BOOL CDIB::MapColorTableToPalette(const CDIBPalette* palette, BYTE* map)
{
    if ((m_dwDisplayFlags & DisplayNoPalette) || !palette || !palette->IsValid())
        return FALSE;
    if (map) {
        for (int i = 0; i < 256; ++i) {
            BYTE r, g, b;
            ColorOf(i, r, g, b);
            map[i] = BYTE(palette->GetNearestPaletteIndex(RGB(r, g, b)));
        }
    }
    if (m_nTransparent != -1) {
        m_nUnmappedTransparent = m_nTransparent;
        BYTE r, g, b;
        ColorOf(m_nTransparent, r, g, b);
        m_nTransparent = int(palette->GetNearestPaletteIndex(RGB(r, g, b)));
    }
    RGBQUAD* table = GetColorTable();
    std::memset(table, 0, DIB_COLOR_TABLE_SIZE);
    for (int i = 0; i < std::min(256, palette->GetEntryCount()); ++i) {
        const PALETTEENTRY& e = palette->Entry(i);
        table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    m_nColorUsage = DIB_RGB_COLORS;
    GetHeader()->biClrUsed = 256;
    return TRUE;
}

void CDIB::UsePaletteIndices()
{
    if (m_dwDisplayFlags & DisplayNoPalette)
        return;
    auto* words = reinterpret_cast<WORD*>(GetColorTable());
    for (int i = 0; i < 256; ++i)
        words[i] = WORD(i);
    m_nColorUsage = DIB_PAL_COLORS;
}

// ---- dithering ----

void CDIB::PrepareDither(const CDIBPalette* palette)
{
    if ((m_dwDisplayFlags & DisplayNoPalette) || !palette || !HasEightBitPixels())
        return;
    FreeDither();
    // Sized by the image, whatever cell a sprite reports as its size.
    m_nDitherWidth = CDIB::GetWidth();
    m_nDitherHeight = CDIB::GetHeight();
    m_nPlaneLength = 256;
    m_pDitherPlanes = NewBlock(768);
    m_pDitherColors = NewBlock(DIB_COLOR_TABLE_SIZE);
    m_pDitherErrors.reset(new (std::nothrow) int32_t[3 * size_t(m_nDitherWidth + 2)]());
    if (!m_pDitherPlanes || !m_pDitherColors || !m_pDitherErrors) {
        FreeDither();
        return;
    }
    for (int i = 0; i < std::min(256, palette->GetEntryCount()); ++i) {
        const PALETTEENTRY& e = palette->Entry(i);
        m_pDitherPlanes[i] = e.peRed;
        m_pDitherPlanes[256 + i] = e.peGreen;
        m_pDitherPlanes[512 + i] = e.peBlue;
    }
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        ColorOf(i, r, g, b);
        m_pDitherColors[i * 4] = b;
        m_pDitherColors[i * 4 + 1] = g;
        m_pDitherColors[i * 4 + 2] = r;
    }
    m_bDithering = 1;
}

void CDIB::DitherRows(int firstRow, int count)
{
    if (!m_bDithering || (m_dwDisplayFlags & DisplayNoPalette) || firstRow < 0 || firstRow >= m_nDitherHeight)
        return;
    // The image must still have the size dithering was prepared for.
    if (CDIB::GetWidth() != m_nDitherWidth || CDIB::GetHeight() != m_nDitherHeight || !HasEightBitPixels())
        return;
    const int w = m_nDitherWidth;
    const int last = int(std::min<int64_t>(int64_t(firstRow) + count, m_nDitherHeight));
    int32_t* err[3];
    for (int c = 0; c < 3; ++c)
        err[c] = m_pDitherErrors.get() + size_t(c) * size_t(w + 2) + 1;  // index -1..w
    const BYTE* planes[3] = {m_pDitherPlanes.get(), m_pDitherPlanes.get() + 256, m_pDitherPlanes.get() + 512};
    static const int srcOffset[3] = {2, 1, 0};  // red, green, blue inside blue-green-red-0
    for (int r = firstRow; r < last; ++r) {
        BYTE* row = PixelAt(0, r);
        int32_t carry[3];
        for (int c = 0; c < 3; ++c) {
            carry[c] = err[c][0];
            err[c][0] = 0;
        }
        for (int j = 0; j < w; ++j) {
            const int v = row[j];
            if (v == m_nUnmappedTransparent) {
                row[j] = BYTE(m_nTransparent);
                if (j < w - 1)
                    for (int c = 0; c < 3; ++c) {
                        carry[c] = err[c][j + 1];
                        err[c][j + 1] = 0;
                    }
                continue;
            }
            int x[3];
            for (int c = 0; c < 3; ++c)
                x[c] = std::clamp(int(m_pDitherColors[v * 4 + srcOffset[c]]) + carry[c], 0, 255);
            const BYTE n = NearestColorTable[ColorTableIndex(x[0], x[1], x[2])];
            row[j] = n;
            for (int c = 0; c < 3; ++c) {
                const int e = x[c] - planes[c][n];
                const int h = e >> 1, k = e - h, d = (3 * h) >> 8;
                err[c][j - 1] += d;
                err[c][j] += h - d;
                carry[c] = err[c][j + 1] + k - (k >> 8);
                err[c][j + 1] = k >> 8;
            }
        }
    }
}

void CDIB::FreeDither()
{
    if (m_dwDisplayFlags & DisplayNoPalette)
        return;
    m_pDitherPlanes.reset();
    m_pDitherErrors.reset();
    m_pDitherColors.reset();
    m_bDithering = 0;
}

// ---- export ----

void CDIB::AppendHex(CString& text) const
{
    static const char digits[] = "0123456789abcdef";
    std::string hex(2 * m_nBlockSize, '0');
    for (size_t i = 0; i < m_nBlockSize; ++i) {
        const BYTE b = m_pBlock[i];
        hex[2 * i] = digits[b >> 4];
        hex[2 * i + 1] = digits[b & 15];
    }
    text += hex.c_str();
}

void CDIB::CopyToClipboard(QWidget*) const
{
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip)
        return;
    // A whole BMP file is the portable form of the packed image here.
    QByteArray bmp;
    BITMAPFILEHEADER fh{};
    fh.bfType = DIB_FILE_TYPE;
    fh.bfSize = DWORD(m_nBlockSize + 14);
    fh.bfOffBits = DIB_FILE_BITS_OFFSET;
    bmp.append(reinterpret_cast<const char*>(&fh), sizeof fh);
    bmp.append(reinterpret_cast<const char*>(m_pBlock.get()), qsizetype(m_nBlockSize));
    auto* data = new QMimeData;
    data->setData("image/bmp", bmp);
    data->setImageData(ToQImage());
    clip->setMimeData(data);
}
