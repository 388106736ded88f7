/*
 * Feeds blocks of image data to the decompressor and turns what it has decoded so far into a
 * picture. The first decoder loads a resource buffer that later ones share by count, and the last
 * holder frees it. Begin opens a handle, Process passes on each block and announces the changed
 * rows, and End finishes the image and closes the handle. The first error sets m_bError, after
 * which Process ignores further data.
 */
#include "scene/artdecoder.h"
#include "scene/dib.h"
#include "scene/imageelement.h"
#include "scene/scenetrace.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/msgbox.h"
#include "platform/base/str.h"
#include "platform/ui/app.h"
#include <vector>

namespace {

// The resource buffer of all ART decoders and its reference count.
std::vector<BYTE>* g_pResource = nullptr;
// Counts the decoders whose m_bHoldsResource is set; one that found no resource file is not
// included.
int g_nResourceRefs = 0;

void ShowWarning(const CString& text) { AfxMessageBox(text, MB_OK | MB_ICONWARNING); }

// The whole file, or nothing when it is missing, unreadable or too large.
bool ReadResourceFile(std::vector<BYTE>& data)
{
    CFile file;
    if (!file.Open("ART.JRC", CFile::modeRead))
        return false;
    try {
        const DWORD length = file.GetLength();
        // Checked before the resize, so an oversized file is refused without allocating memory for
        // it.
        if (length > DWORD(CArtDecoder::MaxResourceSize))
            return false;
        data.resize(length);
        if (length && file.Read(data.data(), length) != length)
            return false;
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

// The bits of a packed DIB follow its header and colour table.
const BYTE* PackedBits(const BITMAPINFOHEADER* h)
{
    // A zero biClrUsed means a full table for depths up to 8 bits: 8 bits give 256 entries of 4
    // bytes, so with a 40-byte header the bits start at 1064. At 24 bits a zero means no table.
    DWORD colors = h->biClrUsed;
    if (!colors && h->biBitCount <= 8)
        colors = DWORD(1) << h->biBitCount;
    return reinterpret_cast<const BYTE*>(h) + h->biSize + colors * 4;
}

}  // namespace

CArtDecoder::CArtDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette)
    : CImageDecoder(document, element, palette), m_pInput(new BYTE[BufferSize])
{
    if (!g_pResource) {
        auto data = std::make_unique<std::vector<BYTE>>();
        // The global stays null on failure, so the next decoder tries the file again. This one
        // takes no reference, and its destructor must not give one back.
        if (!ReadResourceFile(*data)) {
            ShowWarning("No External Resource Data Found.");
            return;
        }
        g_pResource = data.release();
        if (LONG err = JgSetDecompressResourceBuffer(g_pResource->data(), LONG(g_pResource->size())))
            ReportError("Reading Resource Data", err);
    }
    ++g_nResourceRefs;
    m_bHoldsResource = true;
}

CArtDecoder::~CArtDecoder()
{
    // The library is told to drop the buffer before the memory is deleted, since it was given a
    // bare pointer into it.
    if (m_bHoldsResource && --g_nResourceRefs == 0) {
        JgSetDecompressResourceBuffer(nullptr, 0);
        delete g_pResource;
        g_pResource = nullptr;
    }
}

int CArtDecoder::GetResourceReferences() { return g_nResourceRefs; }

void CArtDecoder::Begin()
{
    m_hDecompress = nullptr;
    m_hDib = nullptr;
    // An error already shown for this image is not followed by another.
    if (m_bError)
        return;
    const int32_t parameters[13] = {52, 8, 9, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0};
    if (LONG err = JgInitDecompress(&m_hDecompress, parameters))
        ReportError("Error occurred in JgInitDecompress().", err);
}

void CArtDecoder::Process(int n)
{
    if (m_bError || n <= 0)
        return;
    n = std::min(n, GetBufferSpace());
    int32_t newData = 0;
    if (LONG err = JgDecompressImageBlock(m_hDecompress, m_pInput.get(), n, &newData)) {
        ReportError("Error returned from JgDecompressImageBlock().", err);
        return;
    }
    JG_DECOMPRESS_INFO info = {};
    info.size = sizeof info;
    JgGetDecompressInfo(m_hDecompress, &info);
    if (!newData)
        return;
    // The header is kept from the first block with new data. Later blocks only copy the bits again
    // into the image already handed over.
    if (m_pDibHeader) {
        m_pImage->CopyBitsFromPackedDIB(m_pDibHeader, PackedBits(m_pDibHeader));
    } else {
        if (LONG err = JgGetImageHandleDIB(m_hDecompress, &m_hDib); err || !m_hDib) {
            ReportError("Error while getting DIB.", err);
            return;
        }
        m_pDibHeader = static_cast<const BITMAPINFOHEADER*>(m_hDib);
        auto image = std::make_unique<CDIB>();
        if (!image->CreateFromPackedDIB(m_pDibHeader, PackedBits(m_pDibHeader))) {
            m_pDibHeader = nullptr;
            // No library call failed here, so a code is supplied whose class bits select "Bad
            // Data".
            ReportError("Error while getting DIB.", 0x6000);
            return;
        }
        m_pImage = image.release();
        SetImageSize(m_pDibHeader->biWidth, m_pDibHeader->biHeight);
        GiveImage(m_pPalette);
    }
    // Both rows are inclusive, hence the + 1: first 10 and last 19 announce 10 rows.
    const int first = info.fields[JG_INFO_FIRST_ROW], last = info.fields[JG_INFO_LAST_ROW];
    SceneTraceFormat("pImage->NewLine(%d,%d,%d,%d)\r\n", first, last - first + 1, 0, 0);
    if (m_pElement && last >= first)
        m_pElement->NewLine(first, last - first + 1, 0, 0, m_pDocument);
}

void CArtDecoder::End()
{
    FinishImage();
    // The handle is null when Begin stopped at an earlier error, and then there is nothing to
    // close.
    if (m_hDecompress)
        JgDecompressDone(m_hDecompress);
}

CString CArtDecoder::FormatError(const char* context, LONG code)
{
    const char* kind;
    // Bits 12 to 15 alone choose the class: 0x4003 masks to 0x4000, "Argument Error", while the
    // message prints the whole code in decimal.
    switch (code & 0xF000) {
    case 0x0000: kind = "Unknown Type"; break;
    case 0x1000: kind = "General Exception"; break;
    case 0x2000: kind = "Memory Allocation"; break;
    case 0x3000: kind = "File I/O Error"; break;
    case 0x4000: kind = "Argument Error"; break;
    case 0x5000: kind = "Version Error"; break;
    case 0x6000: kind = "Bad Data"; break;
    case 0x7000: kind = "Internal Consistency"; break;
    default: kind = "[Unknown Class]"; break;
    }
    CString text;
    text.Format("ART Decompressor Error (%d).\nClass = %s.\n%s", int(code), kind, context);
    return text;
}

void CArtDecoder::ReportError(const char* context, LONG code)
{
    m_bError = true;
    ShowWarning(FormatError(context, code));
}
