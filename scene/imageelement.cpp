/*
 * Shares one image and palette along a chain of elements and batches finished rows into repaints.
 * SetImage makes the element it is called on the owner and flags those after it with SharesImage,
 * which DropImage checks before deleting.
 */
#include "scene/imageelement.h"
#include "scene/dib.h"
#include "scene/dibpalette.h"

CImageElement::~CImageElement() { DropImage(); }

// Only the element that owns the image deletes it; the others of the chain
// hold the same pointers.
void CImageElement::DropImage()
{
    if (!(m_dwFlags & SharesImage)) {
        delete m_pImage;
        delete m_pPalette;
    }
    m_pImage = nullptr;
    m_pPalette = nullptr;
}

CDIBPalette* CImageElement::SetImage(CDIB* image, const CDIBPalette* palette)
{
    // Given the same image again, an owner replaces only its palette.
    if (m_pImage != image)
        DropImage();
    else if (!(m_dwFlags & SharesImage))
        delete m_pPalette;
    m_dwFlags &= ~DWORD(SharesImage);
    m_pImage = image;
    auto* own = new CDIBPalette;
    if (palette && palette->IsValid()) {
        PALETTEENTRY entries[256] = {};
        palette->GetPaletteEntries(0, 256, entries);
        own->CreatePalette(entries, 256);
    } else if (image) {
        own->CreateFromDIB(image);
    }
    m_pPalette = own;
    for (CImageElement* e = m_pNextSameImage; e; e = e->m_pNextSameImage) {
        // Must precede setting the flag, or an image this element owned would leak.
        if (e->m_pImage != image)
            e->DropImage();
        e->m_dwFlags |= SharesImage;
        e->m_pImage = image;
        e->m_pPalette = own;
    }
    return own;
}

void CImageElement::NewLine(int first, int count, int width, int height, IImageDocument* document)
{
    (void)width;
    for (CImageElement* e = this; e; e = e->m_pNextSameImage) {
        // A row above the pending range, as when a new pass starts at the top, restarts the range.
        if (e->m_nPendingCount <= 0 || first < e->m_nPendingFirst) {
            e->m_nPendingFirst = first;
            e->m_nPendingCount = count;
        } else {
            // Gaps are included: rows 10 to 12 pending plus row 15 give max(3, 15 + 1 - 10) = 6
            // rows.
            e->m_nPendingCount = std::max(e->m_nPendingCount, first + count - e->m_nPendingFirst);
        }
        if (!document)
            continue;
        int threshold = (e->m_pImage && e->m_pImage->GetTransparentIndex() != -1) ? 50 : 8;
        // The last row flushes any remainder: with height 20 and threshold 8, rows 16 to 19 go out
        // at row 19.
        if (first + count >= height)
            threshold = 1;
        if (e->m_nPendingCount >= threshold) {
            document->RepaintImageRows(e, e->m_nPendingFirst, e->m_nPendingCount);
            e->m_nPendingCount = 0;
        }
    }
}

void CImageElement::ResetImage()
{
    DropImage();
    // A zero size lets SetImageSize fill in the next image's.
    m_nWidth = 0;
    m_nHeight = 0;
    m_nLoadState = 0;
}
