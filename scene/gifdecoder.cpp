/*
 * Decodes the first image of a GIF while its bytes are still arriving. New bytes are written at
 * GetBuffer, at most GetBufferSpace of them, and Process runs a state machine over them until they
 * are used up. Everything needed to go on lives in members, so input may break off at any byte,
 * even inside a code. The headers and colour tables lead to a new CDIB, DecodeImageData turns the
 * LZW codes into rows, and FinishRow stores each row and reports it to the element. Done and
 * Failed both discard whatever follows.
 */
#include "scene/gifdecoder.h"
#include "scene/dib.h"
#include "scene/imageelement.h"
#include <cstring>

namespace {
// Interlace passes, then 4 for sequential rows.
const int kPassStart[5] = {0, 4, 2, 1, 0};
// Distance between the rows of one pass; passes 0 to 3 together visit each row of an interlaced
// image once.
const int kPassStep[5] = {8, 8, 4, 2, 1};
// Number of rows painted with each decoded row. In pass 0 row 8 also fills rows 9 to 15, which
// gives a coarse full picture until later passes replace them.
const int kPassFill[5] = {8, 4, 2, 1, 1};
}  // namespace

CGifDecoder::CGifDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette)
    : CImageDecoder(document, element, palette), m_pBuffer(new BYTE[BufferSize])
{}

CGifDecoder::~CGifDecoder() = default;

// -1 means no transparent colour, until a graphic control extension names one.
void CGifDecoder::Begin() { m_nTransparent = -1; }
// New bytes go behind those still held.
BYTE* CGifDecoder::GetBuffer() { return m_pBuffer.get() + m_nHeld; }
int CGifDecoder::GetBufferSpace() { return BufferSize - 1 - m_nHeld; }

void CGifDecoder::End()
{
    FreeColors();
    FinishImage();
}

// With a root size of 8, codes start at 9 bits with a limit of 512, 256 is the clear code, 257 the
// end code and 258 the first free entry.
void CGifDecoder::InitCodes(int rootSize)
{
    m_nRootSize = rootSize;
    m_nCodeSize = rootSize + 1;
    m_nCodeLimit = 1 << m_nCodeSize;
    m_nClearCode = 1 << rootSize;
    m_nEndCode = m_nClearCode + 1;
    m_nFirstFree = m_nNextFree = m_nClearCode + 2;
    m_nBlockLeft = 0;
    m_nBits = 0;
    m_nBitCount = 0;
}

void CGifDecoder::Process(int n)
{
    if (n <= 0)
        return;
    // Counts beyond the free space are cut, so the held bytes stay inside the buffer.
    m_nHeld += std::min(n, GetBufferSpace());
    const BYTE* buf = m_pBuffer.get();
    // Collects a fixed-size piece over as many calls as it takes and returns true once it is
    // complete. With 5 of the 13 header bytes held, it copies 5 and the next call continues at the
    // sixth. m_nCounter must be 0 when a new piece begins.
    auto copyBytes = [&](BYTE* dest, int want) {
        int take = std::min(want - m_nCounter, m_nHeld - m_nPos);
        std::memcpy(dest + m_nCounter, buf + m_nPos, size_t(take));
        m_nCounter += take;
        m_nPos += take;
        return m_nCounter == want;
    };
    bool more = true;
    while (more) {
        switch (m_nState) {
        case StartFile:
            m_nRow = 0;
            m_nCounter = 0;
            m_nState = ReadHeader;
            break;
        case ReadHeader:
            if (m_nPos >= m_nHeld)
                more = false;
            else if (copyBytes(m_header, 13))
                m_nState = CheckHeader;
            break;
        case CheckHeader: {
            const BYTE* h = m_header;
            // The version is checked for its form and not its value, so both 87a and 89a pass.
            if (std::memcmp(h, "GIF", 3) != 0 || h[3] < '0' || h[3] > '9' || h[4] < '0' || h[4] > '9' || h[5] < 'A' ||
                h[5] > 'z') {
                m_nState = Failed;
                break;
            }
            m_nCounter = 0;
            // A file may carry only local colour tables; one with no table
            // at all fails when its image comes.
            if (h[10] & 0x80) {
                // The low three bits hold the size exponent less one: 7 gives 256 colours, 0 gives
                // 2.
                m_nColorCount = 1 << ((h[10] & 7) + 1);
                m_nState = ReadGlobalColors;
            } else {
                m_nColorCount = 0;
                m_nState = NextBlock;
            }
            break;
        }
        case ReadGlobalColors:
            if (m_nPos >= m_nHeld)
                more = false;
            else if (copyBytes(m_globalColors, 3 * m_nColorCount))
                m_nState = NextBlock;
            break;
        case NextBlock:
            if (m_nPos >= m_nHeld) {
                more = false;
                break;
            }
            switch (buf[m_nPos++]) {
            case '!': m_nState = ExtensionLabel; break;
            case ',':
                m_nCounter = 0;
                m_nState = ReadDescriptor;
                break;
            case ';': m_nState = Done; break;
            // Any other byte between blocks is skipped.
            default: break;
            }
            break;
        case ReadDescriptor:
            if (m_nPos >= m_nHeld)
                more = false;
            else if (copyBytes(m_descriptor, 9))
                m_nState = CheckDescriptor;
            break;
        case CheckDescriptor: {
            const BYTE* d = m_descriptor;
            // The first four descriptor bytes, the image's position, are not used. Sizes are
            // stored low byte first.
            m_nWidth = d[4] | (d[5] << 8);
            m_nHeight = d[6] | (d[7] << 8);
            // Interlaced images start at pass 0; 4 selects the sequential entry of the pass
            // tables.
            m_nPass = (d[8] & 0x40) ? 0 : 4;
            m_nCounter = 0;
            if (d[8] & 0x80) {
                m_nLocalColorCount = 1 << ((d[8] & 7) + 1);
                m_nState = ReadLocalColors;
            } else {
                m_nLocalColorCount = 0;
                m_nState = m_nColorCount ? MakeImage : Failed;
            }
            break;
        }
        case ReadLocalColors:
            if (m_nPos >= m_nHeld)
                more = false;
            else if (copyBytes(m_localColors, 3 * m_nLocalColorCount))
                m_nState = MakeImage;
            break;
        case MakeImage: {
            auto image = std::make_unique<CDIB>();
            m_pRow.reset(m_nWidth > 0 ? new (std::nothrow) BYTE[size_t(m_nWidth)] : nullptr);
            if (!m_pRow || !image->Create(m_nWidth, m_nHeight)) {
                m_nState = Failed;
                break;
            }
            // A local colour table takes precedence over the global one.
            const BYTE* colors = m_nLocalColorCount ? m_localColors : m_globalColors;
            const int count = m_nLocalColorCount ? m_nLocalColorCount : m_nColorCount;
            RGBQUAD* table = image->GetColorTable();
            // Entries beyond the file's colours stay black; a pixel may still carry such an index.
            std::memset(table, 0, DIB_COLOR_TABLE_SIZE);
            for (int i = 0; i < count; ++i)
                table[i] = RGBQUAD{colors[i * 3 + 2], colors[i * 3 + 1], colors[i * 3], 0};
            m_pImage = image.release();
            SetImageSize(m_nWidth, m_nHeight);
            // The index comes from an extension ahead of the image, so it is known by now.
            m_pImage->SetTransparentIndex(m_nTransparent);
            SetupColors();
            m_nState = ReadCodeSize;
            break;
        }
        case ReadCodeSize: {
            if (m_nPos >= m_nHeld) {
                more = false;
                break;
            }
            const int root = buf[m_nPos++];
            if (root < 2 || root > 9) {
                m_nState = Failed;
                break;
            }
            InitCodes(root);
            m_nStack = 0;
            m_nRowFilled = 0;
            m_nOldCode = 0;
            m_nFirstChar = 0;
            // The first code is taken as after a clear code, so data that
            // does not start with one is not shifted by a bogus entry.
            m_bAfterClear = true;
            m_nState = ImageData;
            break;
        }
        // True when the image ended or failed, so the loop goes on to the state that discards the
        // remaining bytes.
        case ImageData: more = DecodeImageData(); break;
        case ExtensionLabel:
            if (m_nPos >= m_nHeld) {
                more = false;
                break;
            }
            m_nLabel = buf[m_nPos++];
            m_nExtLeft = 0;
            m_nExtLength = 0;
            m_nState = ExtensionData;
            break;
        case ExtensionData:
            if (m_nPos >= m_nHeld) {
                more = false;
                break;
            }
            // With nothing left of the sub-block, the next byte is the length of another one, and
            // a length of 0 closes the extension.
            if (m_nExtLeft == 0) {
                m_nExtLeft = buf[m_nPos++];
                if (m_nExtLeft == 0)
                    m_nState = ExtensionEnd;
            } else {
                int take = std::min(m_nExtLeft, m_nHeld - m_nPos);
                for (int i = 0; i < take; ++i) {
                    // Bytes that do not fit are counted but not stored, so long comments pass
                    // through without overrunning the array.
                    if (m_nExtLength < int(sizeof m_ext))
                        m_ext[m_nExtLength] = buf[m_nPos + i];
                    ++m_nExtLength;
                }
                m_nPos += take;
                m_nExtLeft -= take;
            }
            break;
        case ExtensionEnd:
            // In a graphic control extension, bit 0 of the first byte says that the fourth byte is
            // the transparent index.
            if (m_nLabel == 0xF9 && m_nExtLength >= 4 && (m_ext[0] & 1))
                m_nTransparent = m_ext[3];
            m_nState = NextBlock;
            break;
        default:  // Failed and Done swallow the rest
            // Marks all bytes as used, so the buffer is empty again for the next call.
            m_nPos = m_nHeld;
            more = false;
            break;
        }
    }
    // Every state consumes what it was given; keep any rest at the start.
    if (m_nPos < m_nHeld)
        std::memmove(m_pBuffer.get(), m_pBuffer.get() + m_nPos, size_t(m_nHeld - m_nPos));
    m_nHeld -= m_nPos;
    m_nPos = 0;
}

// Runs the LZW data as far as the held bytes go. Returns true when the image
// data has ended (or failed), false when it needs more bytes.
bool CGifDecoder::DecodeImageData()
{
    const BYTE* buf = m_pBuffer.get();
    int pos = m_nPos;
    const int held = m_nHeld;
    // The bit buffer and code size are worked on as locals and must be written back at the end, or
    // the next call would resume in the wrong place.
    uint32_t bits = m_nBits;
    int bitCount = m_nBitCount;
    int codeSize = m_nCodeSize;
    uint32_t codeMask = (1u << codeSize) - 1;
    const int width = m_nWidth;
    BYTE* row = m_pRow.get();
    bool ended = false;

    while (pos < held && !ended) {
        // Image data comes in sub-blocks led by a length byte. Codes run across their borders, so
        // the bit buffer is kept from one to the next.
        if (m_nBlockLeft == 0) {
            m_nBlockLeft = buf[pos++];
            // The block terminator ends the image data.
            if (m_nBlockLeft == 0) {
                m_nState = Done;
                ended = true;
            }
            continue;
        }
        int take = std::min(m_nBlockLeft, held - pos);
        const int stop = pos + take;
        while (pos < stop && !ended) {
            // Codes are packed from the lowest bit up. With 9-bit codes, the second byte completes
            // the first code and leaves 7 bits for the next.
            bits |= uint32_t(buf[pos++]) << bitCount;
            bitCount += 8;
            --m_nBlockLeft;
            while (bitCount >= codeSize) {
                int code = int(bits & codeMask);
                bits >>= codeSize;
                bitCount -= codeSize;
                // Entries are forgotten by moving the free mark back; their old contents are
                // overwritten as new ones are added.
                if (code == m_nClearCode) {
                    codeSize = m_nRootSize + 1;
                    codeMask = (1u << codeSize) - 1;
                    m_nNextFree = m_nFirstFree;
                    m_nCodeLimit = 1 << codeSize;
                    m_bAfterClear = true;
                    continue;
                }
                if (code == m_nEndCode) {
                    m_nState = Done;
                    ended = true;
                    break;
                }
                BYTE* stack = m_stack;
                int sp = m_nStack;
                // There is no previous string to extend here, so the code stands for a single
                // colour and adds no entry.
                if (m_bAfterClear) {
                    if (code >= m_nNextFree)
                        code = 0;
                    m_nFirstChar = m_nOldCode = code;
                    stack[sp++] = BYTE(code);
                    m_bAfterClear = false;
                } else {
                    if (code > m_nNextFree) {
                        // Not yet defined: the data is damaged.
                        m_nState = Failed;
                        ended = true;
                        break;
                    }
                    const int in = code;
                    // The code names the entry about to be made: the previous string followed by
                    // its own first colour. With root size 2, the codes 1 and 6 after a clear give
                    // 1, then 1 1, and entry 6 becomes that pair.
                    if (code == m_nNextFree) {
                        stack[sp++] = BYTE(m_nFirstChar);
                        code = m_nOldCode;
                    }
                    // Following the prefixes yields the string from its last colour to its first;
                    // popping the stack puts it in order again.
                    while (code >= m_nFirstFree && sp < 4096) {
                        stack[sp++] = m_suffix[code];
                        code = m_prefix[code];
                    }
                    stack[sp++] = BYTE(code);
                    m_nFirstChar = code;
                    // At 4096 entries the table is full and stays as it is until a clear code.
                    if (m_nNextFree < m_nCodeLimit) {
                        m_suffix[m_nNextFree] = BYTE(m_nFirstChar);
                        m_prefix[m_nNextFree] = WORD(m_nOldCode);
                        ++m_nNextFree;
                    }
                    m_nOldCode = in;
                    // Codes grow by a bit once the next entry would not fit: after entry 511 is
                    // made, 9 bits become 10. The width stops at 12.
                    if (m_nNextFree >= m_nCodeLimit && codeSize < 12) {
                        m_nCodeLimit <<= 1;
                        ++codeSize;
                        codeMask = (1u << codeSize) - 1;
                    }
                }
                // Move the string into rows.
                while (sp > 0) {
                    // A string may cross the end of a row, so it is moved in pieces no longer than
                    // the space left.
                    int n = std::min(sp, width - m_nRowFilled);
                    BYTE* out = row + m_nRowFilled;
                    for (int i = 0; i < n; ++i)
                        out[i] = stack[--sp];
                    m_nRowFilled += n;
                    if (m_nRowFilled == width && !FinishRow()) {
                        // Every row is in: the rest of the file is not needed.
                        sp = 0;
                        m_nState = Done;
                        ended = true;
                        break;
                    }
                }
                m_nStack = sp;
                if (ended)
                    break;
            }
        }
    }
    // Once the image has ended, the held bytes after it are dropped.
    m_nPos = ended ? held : pos;
    m_nBits = bits;
    m_nBitCount = bitCount;
    m_nCodeSize = codeSize;
    return ended;
}

// Returns true while rows are still to come. The row is repeated downwards as far as the pass asks
// and the height allows: row 8 of a 10-row interlaced image fills rows 8 and 9.
bool CGifDecoder::FinishRow()
{
    const int last = std::min(m_nRow + kPassFill[m_nPass], m_nHeight);
    for (int r = m_nRow; r < last; ++r)
        WriteRow(r, m_pRow.get());
    if (last > m_nRow && m_pElement)
        m_pElement->NewLine(m_nRow, last - m_nRow, m_nWidth, m_nHeight, m_pDocument);
    m_nRowFilled = 0;
    m_nRow += kPassStep[m_nPass];
    if (m_nRow < m_nHeight)
        return true;
    // Pass 3 is the last interlaced pass and 4 is the sequential one, so either ends the image.
    if (m_nPass >= 3)
        return false;
    // Passes that start below a short image have no rows.
    do {
        // With a height of 3, pass 1 would start at row 4 and is skipped; pass 2 brings row 2 and
        // pass 3 row 1.
        ++m_nPass;
        m_nRow = kPassStart[m_nPass];
    } while (m_nRow >= m_nHeight && m_nPass < 3);
    return m_nRow < m_nHeight;
}
