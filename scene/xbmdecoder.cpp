/*
 * Turns the text of an X bitmap into an 8-bit image while the text is still arriving. The caller
 * puts data at GetBuffer, at most GetBufferSpace bytes, and reports it through Process. Until the
 * opening brace is found the text piles up and ReadHeader scans it again from the start; then
 * MakeImage creates the picture and Process turns each hex byte into eight pixels. Unfinished
 * tokens stay in the buffer for the next call. Failure and completion are final: later data is
 * dropped.
 */
#include "scene/xbmdecoder.h"
#include "common/codec.h"
#include "scene/dib.h"
#include "scene/imageelement.h"
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace {

// The name is a slice of the text with no terminator of its own, hence the length. The length test
// comes first so that s + n - t never points before the slice.
bool EndsWith(const char* s, size_t n, const char* tail)
{
    const size_t t = std::strlen(tail);
    return n >= t && std::memcmp(s + n - t, tail, t) == 0;
}

}  // namespace

CXbmDecoder::CXbmDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette)
    : CImageDecoder(document, element, palette), m_pText(new BYTE[BufferSize])
{
    m_pText[0] = 0;
}

CXbmDecoder::~CXbmDecoder() = default;

// The header is the text before "{": "#define name_width W" and
// "#define name_height H" (in either order, among comments and other
// defines such as the hot spot). Without the usual names the first two
// defines give width and height.
int CXbmDecoder::ReadHeader(int& consumed)
{
    // The string searches below stop at the NUL that Process puts after the held text.
    const char* text = reinterpret_cast<const char*>(m_pText.get());
    const int held = m_nHeld;
    long values[2] = {};
    int found = 0;
    long width = LONG_MIN, height = LONG_MIN;
    int i = 0;
    while (i < held) {
        const char c = text[i];
        if (c == '/' && i + 1 < held && text[i + 1] == '*') {
            const char* end = std::strstr(text + i + 2, "*/");
            if (!end)
                return 0;
            i = int(end - text) + 2;
        } else if (c == '/' && i + 1 < held && text[i + 1] == '/') {
            const char* end = std::strchr(text + i + 2, '\n');
            if (!end)
                return 0;
            i = int(end - text) + 1;
        } else if (c == '{') {
            // The brace itself is consumed, so the pixel data starts right behind it.
            consumed = i + 1;
            // If even one usual name is absent, both sizes come from the first two numeric
            // defines, in the order width, height.
            if (width == LONG_MIN || height == LONG_MIN) {
                if (found < 2)
                    return -1;
                width = values[0];
                height = values[1];
            }
            // Sizes from the data are checked before any memory is used.
            if (width <= 0 || height <= 0 || width > DIB_MAX_SIDE || height > DIB_MAX_SIDE)
                return -1;
            // Stored only after the range check, so a refused header leaves both sizes at 0.
            m_nWidth = int(width);
            m_nHeight = int(height);
            return 1;
        } else if (c == '#' && std::strncmp(text + i, "#define", 7) == 0) {
            // "#define", a name and a number, all on one line.
            int p = i + 7;
            auto blanks = [&] {
                while (p < held && (text[p] == ' ' || text[p] == '\t'))
                    ++p;
            };
            blanks();
            const int name = p;
            while (p < held && !std::isspace(static_cast<unsigned char>(text[p])))
                ++p;
            const size_t nameLength = size_t(p - name);
            blanks();
            const int number = p;
            if (p < held && (text[p] == '-' || text[p] == '+'))
                ++p;
            while (p < held && std::isdigit(static_cast<unsigned char>(text[p])))
                ++p;
            // A number that touches the end of the data may be cut: "1" now can turn out to be
            // "16" with the next block.
            if (p >= held)
                return 0;  // the line goes on in later data
            // The last character is tested because a lone sign also moves p past number.
            if (p > number && std::isdigit(static_cast<unsigned char>(text[p - 1]))) {
                const long v = std::strtol(text + number, nullptr, 10);
                if (found < 2)
                    values[found] = v;
                ++found;
                if (EndsWith(text + name, nameLength, "width"))
                    width = v;
                else if (EndsWith(text + name, nameLength, "height"))
                    height = v;
            }
            i = p;
        } else {
            ++i;
        }
    }
    return 0;
}

bool CXbmDecoder::MakeImage()
{
    auto image = std::make_unique<CDIB>();
    if (!image->Create(m_nWidth, m_nHeight))
        return false;
    RGBQUAD* table = image->GetColorTable();
    std::memset(table, 0, DIB_COLOR_TABLE_SIZE);
    table[0] = RGBQUAD{0, 255, 0, 0};  // green, transparent
    table[1] = RGBQUAD{0, 0, 0, 0};
    image->GetHeader()->biClrUsed = 2;
    image->SetTransparentIndex(0);
    // Ownership leaves the local pointer here; the early return above still frees the image.
    m_pImage = image.release();
    m_nStride = m_pImage->GetStride();
    m_nBytesPerRow = (m_nWidth + 7) / 8;
    SetImageSize(m_nWidth, m_nHeight);
    GiveImage(m_pPalette);
    // DIB rows run from the bottom up, so the first row of the text goes to the highest row in
    // memory.
    m_nRow = m_nHeight - 1;
    m_nColumn = 0;
    m_pWrite = m_pImage->GetBits() + size_t(m_nRow) * size_t(m_nStride);
    return true;
}

void CXbmDecoder::Process(int n)
{
    // Two bytes of the buffer are kept out of the space on offer, so the terminator written below
    // always fits.
    n = std::clamp(n, 0, GetBufferSpace());
    if (m_bFailed || m_bDone) {
        // Nothing more to read: the rest of the data is swallowed.
        m_nHeld = 0;
        m_pText[0] = 0;
        return;
    }
    m_nHeld += n;
    m_pText[m_nHeld] = 0;
    BYTE* text = m_pText.get();
    int pos = 0;
    if (!m_pImage) {
        const int r = ReadHeader(pos);
        if (r < 0 || (r == 1 && !MakeImage())) {
            m_bFailed = true;
            m_nHeld = 0;
            return;
        }
        if (r == 0) {
            // A header that fills the whole buffer is not one.
            if (GetBufferSpace() == 0) {
                m_bFailed = true;
                m_nHeld = 0;
            }
            return;
        }
    }
    while (m_nRow >= 0) {
        // Tested before more text is read, so the last row is completed without waiting for the
        // closing brace.
        if (m_nColumn >= m_nWidth) {
            // Clears the padding that fills the row up to its stride.
            std::memset(m_pWrite + m_nWidth, 0, size_t(m_nStride - m_nWidth));
            if (m_pElement)
                m_pElement->NewLine(m_nHeight - 1 - m_nRow, 1, m_nWidth, m_nHeight, m_pDocument);
            m_nColumn = 0;
            if (--m_nRow < 0) {
                m_bDone = true;
                break;
            }
            m_pWrite = m_pImage->GetBits() + size_t(m_nRow) * size_t(m_nStride);
        }
        while (pos < m_nHeld && (std::isspace(text[pos]) || text[pos] == ','))
            ++pos;
        if (m_nHeld - pos < 4)
            break;  // the token is completed by later data
        const BYTE* t = text + pos;
        const int hi = HexDigitValue(t[2]), lo = HexDigitValue(t[3]);
        // Exactly two hex digits are needed: "0x5," is refused, "0x05" is taken.
        if (t[0] != '0' || (t[1] != 'x' && t[1] != 'X') || hi < 0 || lo < 0) {
            // Not a byte of the bitmap: the picture ends here.
            m_bFailed = true;
            break;
        }
        pos += 4;
        const int bits = hi << 4 | lo;
        // The lowest bit is the leftmost pixel: 0x05 gives 1, 0, 1 and five zeros. At width 10 the
        // second byte of a row gives two pixels and its other six bits are dropped.
        for (int b = 0; b < 8 && m_nColumn < m_nWidth; ++b)
            m_pWrite[m_nColumn++] = BYTE((bits >> b) & 1);
    }
    if (m_bFailed || m_bDone) {
        m_nHeld = 0;
    } else {
        // Moves the unread rest to the front, where GetBuffer will append to it; the ranges may
        // overlap, hence memmove.
        std::memmove(text, text + pos, size_t(m_nHeld - pos));
        m_nHeld -= pos;
    }
    text[m_nHeld] = 0;
}
