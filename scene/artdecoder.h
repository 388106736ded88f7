// CArtDecoder: hands ART image data to the ART decompressor library and
// shows the bands it reports as changed.
#pragma once
#include "scene/artlib.h"
#include "scene/imagedecoder.h"
#include <memory>

class CString;
struct BITMAPINFOHEADER;

class CArtDecoder : public CImageDecoder {
public:
    CArtDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette);
    ~CArtDecoder() override;

    void Begin() override;
    BYTE* GetBuffer() override { return m_pInput.get(); }
    int GetBufferSpace() override { return BufferSize - 1; }
    void Process(int n) override;
    void End() override;

    // Shows the library's error in a warning box; the rest of the image's
    // data is ignored.
    void ReportError(const char* context, LONG code);
    static CString FormatError(const char* context, LONG code);

    // The resource data read from "ART.JRC", shared by every ART decoder.
    static int GetResourceReferences();

    enum { BufferSize = 32768, MaxResourceSize = 65533 };

private:
    bool m_bError = false;
    bool m_bHoldsResource = false;
    JGHANDLE m_hDecompress = nullptr;
    JGDIBHANDLE m_hDib = nullptr;
    const BITMAPINFOHEADER* m_pDibHeader = nullptr;
    std::unique_ptr<BYTE[]> m_pInput;
};
