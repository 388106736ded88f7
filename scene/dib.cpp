/*
 * Loads, builds, copies and saves bitmaps held as one block: header, 256-entry colour table, then
 * bottom-up pixel rows. Loading goes from a path, a resource or an open file through a source
 * object to ReadFrom, or to ReadWholeFile, which hands its result to CreateFromPackedDIB. Each of
 * these paths fills a fresh block and passes it to ReplaceBlock last, so a failure leaves the
 * current image in place. Saving runs through WriteTo and a sink object. Read, Write and the file
 * loaders turn file exceptions into FALSE, and Serialize turns that FALSE into an archive
 * exception.
 */
#include "scene/dib.h"
#include "scene/dibresources.h"
#include "scene/dibpalette.h"
#include "scene/maskedbitmap.h"
#include "platform/base/archive.h"
#include "platform/ui/commdlg.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/msgbox.h"
#include "platform/base/lasterror.h"
#include "platform/base/str.h"
#include "platform/ui/app.h"
#include "platform/base/codepage.h"
#include "platform/base/safefile.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool SupportedBitCount(int bits) { return bits == 1 || bits == 4 || bits == 8; }

// The parameters are 64-bit, so sizes from a header are compared without narrowing. A negative
// height, which marks a top-down bitmap, is refused; the row arithmetic in PixelAt counts on
// bottom-up rows.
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

class CFileSource : public IDibSource {
public:
    explicit CFileSource(CFile& f) : m_f(f) {}
    UINT Read(void* buf, UINT n) override { return m_f.Read(buf, n); }
    bool Seek(uint64_t pos) override
    {
        // CFile::Seek takes a signed 32-bit offset, and a larger position would turn negative in
        // the cast.
        if (pos > 0x7FFFFFFF)
            return false;
        return m_f.Seek(LONG(pos), CFile::begin) == LONG(pos);
    }
    uint64_t GetPosition() override { return m_f.GetPosition(); }
    uint64_t GetLength() override { return m_f.GetLength(); }

private:
    CFile& m_f;
};

class CFileSink : public IDibSink {
public:
    explicit CFileSink(CFile& f) : m_f(f) {}
    // True whenever the file's Write returns; a failed write arrives as a CFileException instead,
    // which CDIB::Write and Save catch.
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
// A name given is in the system's own encoding.
CString ImageFileName(const char* path, BOOL open, const char* filter)
{
    if (path && *path)
        return FromUtf8(path);
    CFileDialog dlg(open, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
    return dlg.DoModal() == IDOK ? dlg.GetPathName() : CString();
}

void DibMessage(const char* text) { AfxMessageBox(text, MB_OK); }

}  // namespace

// The block comes from calloc, so it has to go back through free and not delete[].
void CDibBlockFree::operator()(BYTE* p) const { std::free(p); }

// Null when memory runs out, which callers must test for. The zero fill is relied on: Create never
// writes biCompression or the pixels, so they stay BI_RGB and index 0.
DibBlock NewDibBlock(size_t size) { return DibBlock(static_cast<BYTE*>(std::calloc(size, 1))); }

// A biClrUsed of 0, or one at or above the limit for the depth, means a full table. For 8 bits, 16
// gives 16, while 0 and 300 both give 256. A depth MaxColors does not list gives 0.
int DIBColorCount(const BITMAPINFOHEADER& h)
{
    int max = MaxColors(h.biBitCount);
    if (h.biClrUsed != 0 && h.biClrUsed < DWORD(max))
        return int(h.biClrUsed);
    return max;
}

// Gives a short count near the end and 0 at the end, so callers compare the result with what they
// asked for.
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
    // A position equal to the size is allowed: ReadFrom finishes by seeking to the end of the
    // picture, which may be the end of the data.
    if (pos > m_n)
        return false;
    m_pos = size_t(pos);
    return true;
}

IMPLEMENT_SERIAL(CDIB, CObject, 0)

CDIB::CDIB()
{
    // A small image exists from the start because GetHeader and the size getters read the block
    // without a null check.
    Create(16, 16);
    // This flag makes the palette mapping and dithering methods return early or take another
    // route.
    if (!IsPaletteDisplay())
        m_dwDisplayFlags |= DisplayNoPalette;
}

// Defined here, where CMaskedBitmap and CDIBPalette are complete types, as the unique_ptr members
// need that to delete them.
CDIB::~CDIB() = default;

// Takes ownership of a finished block. The cached device bitmap, its palette and the screen copy
// were made from the old pixels, so they go first. The transparent index and any dither state stay
// as they were.
bool CDIB::ReplaceBlock(DibBlock block, size_t size)
{
    m_pCache.reset();
    m_pCachePalette.reset();
    m_pScreen.reset();
    m_pBlock = std::move(block);
    m_nBlockSize = size;
    // Pixels start at this fixed offset whatever the bit count, so a 16-colour image still has
    // room for 256 table entries before them.
    m_pBits = m_pBlock.get() + DIB_INFO_SIZE;
    m_bOwnsBits = 1;
    return true;
}

// Makes an 8-bit image with a grey ramp for its table, entry i being (i, i, i), and pixels of
// index 0, which is black. FALSE for a refused size or lack of memory, with the old image kept.
BOOL CDIB::Create(int width, int height)
{
    if (!ValidSize(width, height))
        return FALSE;
    size_t size = size_t(DIBStride(width, 8) * height) + DIB_INFO_SIZE;
    auto block = NewDibBlock(size);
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

// Copies a header, its colour table and, when bits is not null, the pixels into a new block;
// without bits the pixels stay 0. The caller must supply stride times height bytes of pixels. The
// old block is released only after the copying, so the arguments may point into it.
BOOL CDIB::CreateFromPackedDIB(const BITMAPINFOHEADER* header, const BYTE* bits)
{
    if (!header || header->biSize < DIB_HEADER_SIZE || !SupportedBitCount(header->biBitCount) ||
        !ValidSize(header->biWidth, header->biHeight))
        return FALSE;
    int64_t stride = DIBStride(header->biWidth, header->biBitCount);
    size_t size = size_t(stride * header->biHeight) + DIB_INFO_SIZE;
    auto block = NewDibBlock(size);
    if (!block)
        return FALSE;
    // A longer header is cut down to the basic one, so biSize must be set again to match.
    std::memcpy(block.get(), header, DIB_HEADER_SIZE);
    reinterpret_cast<BITMAPINFOHEADER*>(block.get())->biSize = DIB_HEADER_SIZE;
    int colors = MaxColors(header->biBitCount);
    // The table follows the source's own header length, not the trimmed one. A full table for the
    // depth is read whatever biClrUsed says, so the memory must hold 256 entries for 8 bits or 16
    // for 4 bits.
    std::memcpy(block.get() + DIB_HEADER_SIZE, reinterpret_cast<const BYTE*>(header) + header->biSize,
                size_t(colors) * 4);
    if (bits)
        std::memcpy(block.get() + DIB_INFO_SIZE, bits, size - DIB_INFO_SIZE);
    ReplaceBlock(std::move(block), size);
    return TRUE;
}

// Returns the number of pixel bytes the header describes, or 0 if that is more than this image
// holds. With null bits nothing is copied and the result serves as a size query. Only the byte
// count is compared, not the width, height or depth.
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
    const std::string data = FindDibResource(id);
    if (data.empty())
        return FALSE;
    CDibMemorySource src(data.data(), data.size());
    // The qualified call uses this class's ReadFrom even when a derived class overrides it. The
    // source only points into data, which therefore has to outlive it.
    return CDIB::ReadFrom(src);
}

BOOL CDIB::Load(const char* path)
{
    const CString name = ImageFileName(path, TRUE, "Image files (*.DIB,*.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||");
    CFile f;
    if (name.IsEmpty() || !f.Open(name, CFile::modeRead))
        return FALSE;
    try {
        CFileSource src(f);
        // A virtual call, so a derived image reads its own format from the opened file.
        return ReadFrom(src);
    } catch (const CFileException&) {
        return FALSE;
    }
}

BOOL CDIB::LoadWholeFile(const char* path)
{
    const CString name = ImageFileName(path, TRUE, "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||");
    CFile f;
    if (name.IsEmpty() || !f.Open(name, CFile::modeRead))
        return FALSE;
    try {
        CFileSource src(f);
        return ReadWholeFile(src);
    } catch (const CFileException&) {
        return FALSE;
    }
}

// Every size is checked against what the file holds before memory is used,
// and the block is sized from the checked dimensions, never from the file's
// own size fields; a failure keeps the old image.
BOOL CDIB::ReadFrom(IDibSource& file)
{
    // Offsets in the file header count from here, not from the start of the file, so a picture can
    // sit in the middle of an archive.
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
        // The four size bytes have been read already; only the remainder of the header is still to
        // come.
        const UINT rest = UINT(sizeof bi - sizeof headerSize);
        if (file.Read(reinterpret_cast<BYTE*>(&bi) + sizeof headerSize, rest) != rest)
            return FALSE;
    } else if (headerSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER bc{};
        const UINT rest = UINT(sizeof bc - sizeof headerSize);
        if (file.Read(reinterpret_cast<BYTE*>(&bc) + sizeof headerSize, rest) != rest)
            return FALSE;
        // The short header is widened to the long form, so the checks below and the stored block
        // deal with one layout. Its missing fields stay 0, which means BI_RGB and a full colour
        // table.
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
    // The first test keeps the unsigned subtraction in the second from wrapping. For a 16 by 16
    // image of 8 bits, need is 256; with bfOffBits 1078, bfSize must be at least 1334, and that
    // many bytes must exist after start.
    if (fh.bfSize < fh.bfOffBits || fh.bfSize - fh.bfOffBits < need || start + fh.bfSize > length)
        return FALSE;
    const size_t size = size_t(need) + DIB_INFO_SIZE;
    auto block = NewDibBlock(size);
    if (!block)
        return FALSE;
    std::memcpy(block.get(), &bi, sizeof bi);
    auto* table = reinterpret_cast<RGBQUAD*>(block.get() + DIB_HEADER_SIZE);
    if (core) {
        // Core tables hold three bytes a colour in blue, green, red order, the order of RGBQUAD
        // without its last byte. The buffer fits because n is at most 256.
        BYTE rgb[256 * 3];
        if (file.Read(rgb, UINT(n * 3)) != UINT(n * 3))
            return FALSE;
        for (int i = 0; i < n; ++i)
            table[i] = RGBQUAD{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
    } else if (file.Read(table, UINT(n * 4)) != UINT(n * 4)) {
        return FALSE;
    }
    // The pixels are found through bfOffBits, so a gap between the colour table and the pixels
    // does no harm.
    if (!file.Seek(start + fh.bfOffBits) || file.Read(block.get() + DIB_INFO_SIZE, UINT(need)) != UINT(need))
        return FALSE;
    // Leave the position after the pixels the file header declares.
    if (!file.Seek(start + fh.bfSize))
        return FALSE;
    // The count is stored outright, so 0 or an excessive value from the file does not survive.
    // Entries past n remain zero.
    reinterpret_cast<BITMAPINFOHEADER*>(block.get())->biClrUsed = DWORD(n);
    ReplaceBlock(std::move(block), size);
    return TRUE;
}

// Takes the rest of the source as one picture and ignores the offset and size fields of the file
// header. Bytes left over after the pixels are accepted.
BOOL CDIB::ReadWholeFile(IDibSource& file)
{
    const uint64_t start = file.GetPosition();
    const uint64_t length = file.GetLength();
    // Without this test the unsigned subtraction for rest could wrap to a huge number.
    if (length < start + sizeof(BITMAPFILEHEADER))
        return FALSE;
    BITMAPFILEHEADER fh;
    if (file.Read(&fh, sizeof fh) != sizeof fh || fh.bfType != DIB_FILE_TYPE)
        return FALSE;
    const uint64_t rest = length - start - sizeof fh;
    // The lower limit makes the header fields readable; the upper one, a full table plus one byte
    // per pixel at the largest size, bounds the allocation.
    if (rest < DIB_HEADER_SIZE || rest > uint64_t(DIB_INFO_SIZE) + uint64_t(DIB_MAX_SIDE) * DIB_MAX_SIDE)
        return FALSE;
    auto block = NewDibBlock(size_t(rest));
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
    // The copy also moves the pixels into place: with 4 bits they lie 104 bytes into this buffer
    // (40 + 16 * 4), but an image's block keeps them at DIB_INFO_SIZE.
    return CreateFromPackedDIB(bi, block.get() + bitsAt);
}

// On success the file is left just after the picture; on failure its position is wherever reading
// stopped.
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

// Writes the whole 256-entry table even for shallower images, so bfOffBits is the same for each
// file. The && chain stops at the first write that fails.
BOOL CDIB::WriteTo(IDibSink& file) const
{
    BITMAPFILEHEADER fh{};
    fh.bfType = DIB_FILE_TYPE;
    fh.bfSize = DWORD(GetImageSize() + DIB_FILE_BITS_OFFSET);
    fh.bfOffBits = DIB_FILE_BITS_OFFSET;
    return file.Write(&fh, sizeof fh) && file.Write(m_pBlock.get(), DIB_INFO_SIZE) &&
           file.Write(m_pBits, UINT(GetImageSize()));
}

BOOL CDIB::Save(const char* path, UINT nSafeFlags)
{
    const CString name = ImageFileName(path, FALSE, "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||");
    if (name.IsEmpty())
        return FALSE;
    // Written beside and renamed, so a failed save leaves the old file.
    CSafeFile f;
    CFileException error;
    // A name that came from the dialog is marked as the user's own choice.
    const UINT nFlags = path && *path ? nSafeFlags : nSafeFlags | CSafeFile::userChosen;
    if (!f.OpenReplace(name, nFlags, &error)) {
        // This one error gets no message box; the caller just sees FALSE.
        if (error.m_lOsError != LONG(ERROR_OWN_FILE))
            DibMessage("Failed to open file");
        return FALSE;
    }
    try {
        CFileSink sink(f);
        // Thrown so that a sink reporting false ends in the same Abort and message as a file
        // exception.
        if (!WriteTo(sink))
            throw CFileException(CFileException::generic, 0, f.GetTargetPath());
        // Inside the try block, so a CFileException raised while committing also leads to Abort.
        f.Commit();
    } catch (const CFileException&) {
        f.Abort();
        DibMessage("Failed to save file");
        return FALSE;
    }
    return TRUE;
}

// Virtual, and a derived class may report another size. Code that walks the pixels calls
// CDIB::GetWidth and CDIB::GetHeight, or reads the header, to get the real one.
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
    // Callers count y from the top, but the bottom row is stored first. In a 16 by 16 image y = 0
    // starts at byte 240 and y = 15 at byte 0.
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
    // Cutting the source's left edge moves the destination by the same amount: sx = -3, dx = 5, w
    // = 10 becomes sx = 0, dx = 8, w = 7.
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    // This can only raise sx, so the source clipping above still holds afterwards.
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    w = std::min({w, sw - sx, ow - dx});
    h = std::min({h, sh - sy, oh - dy});
    if (w <= 0 || h <= 0)
        return;
    // After clipping, both PixelAt calls are inside 8-bit images, so their results need no null
    // test.
    for (int i = 0; i < h; ++i) {
        const BYTE* s = PixelAt(sx, sy + i);
        BYTE* d = dest->PixelAt(dx, dy + i);
        // -1 means an opaque copy and is tested before the cast, which would turn it into index
        // 255.
        if (transparent == -1) {
            std::memcpy(d, s, size_t(w));
        } else {
            const BYTE t = BYTE(transparent);
            for (int j = 0; j < w; ++j)
                if (s[j] != t)
                    d[j] = s[j];
        }
    }
    // The clipped rectangle is reported, right and bottom exclusive, so the next paint remakes
    // just that area.
    const RECT changed{dx, dy, dx + w, dy + h};
    dest->PixelsChanged(&changed);
}

// The palette of a picture: its colour table (CDIBPalette, scene/dibpalette.h).
BOOL CDIBPalette::CreateFromDIB(const CDIB* image)
{
    if (!image)
        return FALSE;
    const int n = image->GetColorCount();
    if (n <= 0)
        return FALSE;
    // Filled apart from m_entries, so the old palette stays whole until the new one is complete.
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(n));
    const RGBQUAD* table = image->GetColorTable();
    // The table is read as RGBQUADs, so the image must not be holding palette indices from
    // UsePaletteIndices.
    for (int i = 0; i < n; ++i)
        entries[size_t(i)] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    m_entries = std::move(entries);
    return TRUE;
}
