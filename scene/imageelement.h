// What the image decoders see of a page: the image element they fill (the
// HTML engine's Element_IMG derives from CImageElement) and the document that
// shows it (CHtmlDocument implements IImageDocument).
#pragma once
#include "platform/base/wintypes.h"

class CDIB;
class CDIBPalette;
class CImageElement;

class IImageDocument {
public:
    virtual ~IImageDocument() = default;
    // Changes whenever the document starts another page.
    virtual int GetLoadNumber() const = 0;
    virtual BOOL HasFinishedLoading() const = 0;
    // The image's size is known or the image is done: lay the page out again.
    virtual void OnImageLoaded(CImageElement* element) = 0;
    // The image's retrieval is over, with or without a picture.
    virtual void OnImageEnded(CImageElement* /*element*/) {}
    virtual void SetBackground(CImageElement* element) = 0;
    // Repaint rows first .. first + count - 1 (from the top) of the element.
    virtual void RepaintImageRows(CImageElement* element, int first, int count) = 0;
};

class CImageElement {
public:
    enum : DWORD {
        ImageRequested = 0x400,
        SharesImage = 0x2000,  // the image belongs to an earlier element of the chain
        PageBackground = 0x8000,
        LoadingFromCache = 0x400000,
    };
    enum { LoadComplete = 2 };

    CImageElement() = default;
    virtual ~CImageElement();
    CImageElement(const CImageElement&) = delete;
    CImageElement& operator=(const CImageElement&) = delete;

    // Takes the image; the palette becomes a copy of the given one, or one
    // made from the image; both go along the chain. Returns the palette.
    CDIBPalette* SetImage(CDIB* image, const CDIBPalette* palette);
    // Records finished rows and asks for a repaint once enough are pending.
    void NewLine(int first, int count, int width, int height, IImageDocument* document);
    void ResetImage();

    CDIB* m_pImage = nullptr;
    CDIBPalette* m_pPalette = nullptr;
    int32_t m_nLoadState = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nPendingFirst = 0;
    int32_t m_nPendingCount = 0;
    IImageDocument* m_pDocument = nullptr;
    CImageElement* m_pNextSameImage = nullptr;
    DWORD m_dwFlags = 0;

private:
    void DropImage();
};
