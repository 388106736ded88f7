#include "scene/jpegdecoder.h"
#include "scene/dib.h"
#include "scene/imageelement.h"
#include "scene/scenetrace.h"
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>
#include <jpeglib.h>

namespace {

// One-pass quantization to 256 colours as the library does it, picture for
// picture: a colour map of every combination of evenly spaced levels of each
// component, and Floyd-Steinberg error diffusion over rows that alternate
// direction, each component on its own. The library walks a row once per
// component, through a range table, a level table and the map on each
// pixel's error chain. Here what comes from the last row is summed for the
// whole row first, in steps the compiler does several at a time; then a
// pixel's components go together, so that their chains overlap, and one
// table step per component takes a pixel's value plus its error to its
// level, its error and seven sixteenths of it.
class CColorQuantizer {
public:
    CColorQuantizer() = default;
    // The steps hold their own places.
    CColorQuantizer(const CColorQuantizer&) = delete;
    CColorQuantizer& operator=(const CColorQuantizer&) = delete;

    // The map for `components` (1 or 3) components and at most `colors`
    // colours, the library's choice: the largest equal number of levels
    // whose combinations fit, then one more for green, red and blue in turn
    // while they still fit.
    bool Create(int components, int colors, int width);
    int GetColorCount() const { return m_nColors; }
    // The value of a component in a colour of the map.
    BYTE ValueOf(int color, int component) const;
    // Each output pass starts with no error carried, left to right.
    void StartPass();
    // One row of samples (components interleaved) to colour indices.
    void QuantizeRow(const BYTE* samples, BYTE* out);

private:
    // A sample plus its carried error ranges within ±255 of 0..255.
    enum { Below = 256, Steps = 256 + 256 + 256 };
    // A step is 16 bytes, so that a sum times 16, rounded down to a
    // multiple of 16, is its offset in the table: no shift on the chain.
    // And what it carries to the next pixel is the place in the table that
    // the next pixel's sum is an offset from: no addition either.
    struct alignas(16) Step {
        intptr_t next;  // the table's place for a sum of 0, plus 7/16 of the error, times 16
        int16_t err;
        BYTE code;  // the level's part of the colour index
    };
    // The place of a component's step for a sum of 0.
    intptr_t Origin(int c) const { return reinterpret_cast<intptr_t>(m_steps.data() + c * Steps + Below); }
    template <int N> void SumRow(const BYTE* samples);
    template <int N, int Dir> void Diffuse(BYTE* out);

    int m_nComponents = 0;
    int m_nWidth = 0;
    int m_nColors = 0;
    int m_nLevels[3] = {};
    int m_nStride[3] = {};
    // Every level of every component is exact: nothing to diffuse.
    bool m_bExact = false;
    bool m_bOddRow = false;
    std::vector<Step> m_steps;  // Steps per component, never moved once made
    // The last row's errors, a slot per sample with a spare pixel at each
    // end, and this row's samples with the errors they take from it, times
    // 16, plus 8 to round.
    std::vector<int16_t> m_errors;
    std::vector<int16_t> m_sums;
};

bool CColorQuantizer::Create(int components, int colors, int width)
{
    if ((components != 1 && components != 3) || width <= 0)
        return false;
    m_nComponents = components;
    m_nWidth = width;
    int root = 1;
    for (;;) {
        long power = 1;
        for (int c = 0; c < components; ++c)
            power *= root + 1;
        if (power > colors)
            break;
        ++root;
    }
    if (root < 2)
        return false;
    m_nColors = 1;
    for (int c = 0; c < components; ++c) {
        m_nLevels[c] = root;
        m_nColors *= root;
    }
    static const int kOrder[3] = {1, 0, 2};  // green, red, blue
    for (bool grew = true; grew;) {
        grew = false;
        for (int i = 0; i < components; ++i) {
            const int c = components == 3 ? kOrder[i] : i;
            const long more = long(m_nColors) / m_nLevels[c] * (m_nLevels[c] + 1);
            if (more > colors)
                break;
            ++m_nLevels[c];
            m_nColors = int(more);
            grew = true;
        }
    }
    m_steps.assign(size_t(Steps) * size_t(components), Step{});
    m_bExact = true;
    int stride = m_nColors;
    for (int c = 0; c < components; ++c) {
        stride /= m_nLevels[c];
        m_nStride[c] = stride;
        const int top = m_nLevels[c] - 1;
        for (int i = 0; i < Steps; ++i) {
            const int v = std::clamp(i - int(Below), 0, 255);
            // Nearest level: the breaks lie halfway between the levels.
            int level = 0;
            while (v > ((2 * level + 1) * 255 + top) / (2 * top))
                ++level;
            const int err = v - (level * 255 + top / 2) / top;
            m_steps[size_t(c * Steps + i)] = Step{Origin(c) + 7 * err, int16_t(err), BYTE(level * stride)};
            m_bExact = m_bExact && err == 0;
        }
    }
    m_errors.assign(size_t(width + 2) * size_t(components), 0);
    m_sums.assign(size_t(width) * size_t(components), 0);
    return true;
}

BYTE CColorQuantizer::ValueOf(int color, int component) const
{
    const int top = m_nLevels[component] - 1;
    const int level = color / m_nStride[component] % m_nLevels[component];
    return BYTE((level * 255 + top / 2) / top);
}

void CColorQuantizer::StartPass()
{
    std::fill(m_errors.begin(), m_errors.end(), 0);
    m_bOddRow = false;
}

void CColorQuantizer::QuantizeRow(const BYTE* samples, BYTE* out)
{
    if (m_bExact) {
        // No error ever arises, so none is carried.
        const Step* steps = m_steps.data() + Below;
        for (int x = 0; x < m_nWidth; ++x) {
            BYTE code = 0;
            for (int c = 0; c < m_nComponents; ++c)
                code = BYTE(code + steps[c * Steps + samples[x * m_nComponents + c]].code);
            out[x] = code;
        }
    } else if (m_nComponents == 3) {
        SumRow<3>(samples);
        m_bOddRow ? Diffuse<3, -1>(out) : Diffuse<3, 1>(out);
    } else {
        SumRow<1>(samples);
        m_bOddRow ? Diffuse<1, -1>(out) : Diffuse<1, 1>(out);
    }
    m_bOddRow = !m_bOddRow;
}

template <int N> void CColorQuantizer::SumRow(const BYTE* samples)
{
    // Of a pixel's error, 7/16 goes to the next pixel of its row, and 3/16,
    // 5/16 and 1/16 to the pixels of the next row behind, under and ahead
    // of it: a pixel takes 1/16 of the error of the last row's pixel before
    // it in that row's direction, 5/16 of the one above and 3/16 of the one
    // after. (At the start of a pass the last row's errors are nought.) The
    // sums stay within 16 * 255 + 8 + 9 * 255.
    const int before = m_bOddRow ? N : -N;  // the last row went the other way
    const int16_t* err = m_errors.data() + N;
    int16_t* sums = m_sums.data();
    const int count = m_nWidth * N;
    int i = 0;
    // Eight at a time where the machine can.
    using Lanes = int16_t __attribute__((vector_size(16)));
    using Bytes = BYTE __attribute__((vector_size(8)));
    for (; i + 8 <= count; i += 8) {
        Lanes back, here, ahead;
        Bytes sample;
        std::memcpy(&back, err + i - before, sizeof back);
        std::memcpy(&here, err + i, sizeof here);
        std::memcpy(&ahead, err + i + before, sizeof ahead);
        std::memcpy(&sample, samples + i, sizeof sample);
        const Lanes sum = back + here * 5 + ahead * 3 + 8 + (__builtin_convertvector(sample, Lanes) << 4);
        std::memcpy(sums + i, &sum, sizeof sum);
    }
    for (; i < count; ++i)
        sums[i] = int16_t(err[i - before] + 5 * err[i] + 3 * err[i + before] + 8 + 16 * samples[i]);
}

template <int N, int Dir> void CColorQuantizer::Diffuse(BYTE* out)
{
    // The components' chains go side by side, each in locals of its own: on
    // each, the place carried from the last pixel plus the sum, times 16, is
    // the step once rounded down to a multiple of 16.
    static_assert(sizeof(Step) == 16);
    auto at = [](intptr_t place) -> const Step& { return *reinterpret_cast<const Step*>(place & ~intptr_t(15)); };
    const int first = Dir > 0 ? 0 : m_nWidth - 1;
    const int16_t* sum = m_sums.data() + first * N;
    int16_t* err = m_errors.data() + N + first * N;  // the last row's are summed
    BYTE* to = out + first;
    intptr_t carried0 = Origin(0), carried1 = N == 3 ? Origin(1) : 0, carried2 = N == 3 ? Origin(2) : 0;
    for (int n = m_nWidth; n > 0; --n) {
        const Step& step0 = at(carried0 + sum[0]);
        carried0 = step0.next;
        err[0] = step0.err;
        int code = step0.code;
        if constexpr (N == 3) {
            const Step& step1 = at(carried1 + sum[1]);
            const Step& step2 = at(carried2 + sum[2]);
            carried1 = step1.next;
            carried2 = step2.next;
            err[1] = step1.err;
            err[2] = step2.err;
            code += step1.code + step2.code;
        }
        *to = BYTE(code);
        sum += Dir * N;
        err += Dir * N;
        to += Dir;
    }
}

}  // namespace

// The error manager: the library's standard one with the exit and message
// hooks replaced; the exit returns to the recovery point of the call that
// failed.
struct JpegErrorMgr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct CJpegDecoder::Library {
    jpeg_decompress_struct cinfo;
    JpegErrorMgr err;
    jpeg_source_mgr src;
    CColorQuantizer quantizer;
};

namespace {

CJpegDecoder* DecoderOf(j_decompress_ptr cinfo) { return static_cast<CJpegDecoder*>(cinfo->client_data); }

void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    SceneTraceFormat("JPEG: %s\r\n", text);
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegErrorMgr*>(cinfo->err)->jump, 1);
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    // Suspend: the library returns and reads on once more data is held.
    DecoderOf(cinfo)->Stall();
    return FALSE;
}

void SkipInputData(j_decompress_ptr cinfo, long n) { DecoderOf(cinfo)->Skip(n); }

// Runs one library call under the recovery point; -1 when the library's
// error exit ended it. Only this frame and the library's lie between the
// recovery point and the exit, and none holds anything with a destructor,
// so the jump skips no clean-up.
template <class Call> int Guarded(JpegErrorMgr& err, Call call)
{
    static_assert(std::is_trivially_destructible_v<Call>);
    if (setjmp(err.jump))
        return -1;
    return int(call());
}

}  // namespace

CJpegDecoder::CJpegDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette)
    : CImageDecoder(document, element, palette),
      m_pBuffer(new BYTE[BufferSize]),
      m_pRow(new BYTE[RowBufferSize]),
      m_pSamples(new BYTE[3 * RowBufferSize]),
      m_pLib(new Library{})
{
    Library& lib = *m_pLib;
    lib.cinfo.err = jpeg_std_error(&lib.err.pub);
    lib.err.pub.error_exit = ErrorExit;
    lib.err.pub.output_message = OutputMessage;
    lib.cinfo.client_data = this;
    lib.src.init_source = InitSource;
    lib.src.fill_input_buffer = FillInputBuffer;
    lib.src.skip_input_data = SkipInputData;
    lib.src.resync_to_restart = jpeg_resync_to_restart;
    lib.src.term_source = TermSource;
    lib.src.next_input_byte = m_pBuffer.get();
    lib.src.bytes_in_buffer = 0;
}

CJpegDecoder::~CJpegDecoder()
{
    if (m_nState != Create)
        jpeg_destroy_decompress(&m_pLib->cinfo);
}

BYTE* CJpegDecoder::GetBuffer() { return m_pBuffer.get() + m_nHeld; }
int CJpegDecoder::GetBufferSpace() { return m_nCapacity - 1 - m_nHeld; }

void CJpegDecoder::Skip(long n)
{
    if (n <= 0)
        return;
    jpeg_source_mgr& src = m_pLib->src;
    const long take = std::min<long>(n, long(src.bytes_in_buffer));
    src.next_input_byte += take;
    src.bytes_in_buffer -= size_t(take);
    m_nPendingSkip += n - take;
}

void CJpegDecoder::Process(int n)
{
    jpeg_source_mgr& src = m_pLib->src;
    n = std::clamp(n, 0, GetBufferSpace());
    // Less than the room offered: the feeder has nothing more at hand.
    m_bDrained = n < GetBufferSpace();
    m_nHeld += n;
    src.bytes_in_buffer += size_t(n);
    if (m_nState == Finished) {
        // Done or failed: the rest of the data is swallowed.
        m_nHeld = 0;
        src.next_input_byte = m_pBuffer.get();
        src.bytes_in_buffer = 0;
        return;
    }
    if (m_nPendingSkip > 0) {
        const long pending = m_nPendingSkip;
        m_nPendingSkip = 0;
        Skip(pending);
    }
    const bool holding = m_bWholeFile && !m_bEnding;
    if (!holding && (!m_bStalled || src.bytes_in_buffer > 0)) {
        m_bStalled = false;
        RunStates();
    }

    // Keep the unread bytes at the start of the buffer.
    const int unread = int(src.bytes_in_buffer);
    if (m_nState == Finished) {
        m_nHeld = 0;
    } else {
        if (unread > 0 && src.next_input_byte != m_pBuffer.get())
            std::memmove(m_pBuffer.get(), src.next_input_byte, size_t(unread));
        m_nHeld = unread;
        const bool hold = m_bWholeFile && !m_bEnding;
        if ((m_bStalled && GetBufferSpace() == 0) || (hold && GetBufferSpace() < BufferSize)) {
            // The library needs more than the buffer holds (one large
            // marker segment, or a file held whole): grow it, or give up at
            // the limit.
            if (m_nCapacity >= (hold ? int(MaxWholeFileSize) : int(MaxBufferSize))) {
                Fail();
                m_nHeld = 0;
            } else {
                const int capacity = m_nCapacity * 2;
                std::unique_ptr<BYTE[]> bigger(new BYTE[size_t(capacity)]);
                std::memcpy(bigger.get(), m_pBuffer.get(), size_t(m_nHeld));
                m_pBuffer = std::move(bigger);
                m_nCapacity = capacity;
            }
        }
    }
    src.next_input_byte = m_pBuffer.get();
    src.bytes_in_buffer = size_t(m_nHeld);
}

void CJpegDecoder::RunStates()
{
    Library& lib = *m_pLib;
    j_decompress_ptr cinfo = &lib.cinfo;
    JpegErrorMgr& err = lib.err;
    for (;;) {
        switch (m_nState) {
        case Create: {
            // jpeg_create_decompress clears the structure but for the error
            // manager and the client data.
            void* client = cinfo->client_data;
            if (Guarded(err, [cinfo] {
                    jpeg_create_decompress(cinfo);
                    return 1;
                }) < 0) {
                m_nState = Finished;  // nothing to destroy but what was made
                return;
            }
            cinfo->client_data = client;
            cinfo->src = &lib.src;
            m_nState = ReadHeader;
            break;
        }
        case ReadHeader: {
            const int r = Guarded(err, [cinfo] { return jpeg_read_header(cinfo, TRUE); });
            if (r < 0)
                return Fail();
            if (r == JPEG_SUSPENDED)
                return;
            // The row buffer is fixed: a wider image is refused before any
            // row is read.
            if (cinfo->image_width > JDIMENSION(RowBufferSize)) {
                SceneTraceFormat("JPEG: image width %u exceeds %d\r\n", unsigned(cinfo->image_width),
                                 int(RowBufferSize));
                return Fail();
            }
            // Quantized to 256 colours in one pass, as the library's own
            // one-pass quantizer does it, by ours from the library's samples.
            cinfo->quantize_colors = FALSE;
            if (cinfo->jpeg_color_space != JCS_GRAYSCALE)
                cinfo->out_color_space = JCS_RGB;
            const int multi = Guarded(err, [cinfo] { return jpeg_has_multiple_scans(cinfo); });
            if (multi < 0)
                return Fail();
            cinfo->buffered_image = multi ? TRUE : FALSE;
            m_nState = StartDecompress;
            // The library's arithmetic decoder cannot wait for data inside
            // a scan (it gives up, leaving a wrong picture): such a file is
            // decoded once all of it is held.
            m_bWholeFile = cinfo->arith_code;
            if (m_bWholeFile && !m_bEnding)
                return;
            break;
        }
        case StartDecompress: {
            const int r = Guarded(err, [cinfo] { return jpeg_start_decompress(cinfo); });
            if (r < 0)
                return Fail();
            if (!r)
                return;
            if (cinfo->output_width > JDIMENSION(RowBufferSize) ||
                !lib.quantizer.Create(cinfo->output_components, cinfo->desired_number_of_colors,
                                      int(cinfo->output_width)))
                return Fail();
            m_nState = StartPass;
            break;
        }
        case StartPass:
            if (cinfo->buffered_image) {
                int r;
                do
                    r = Guarded(err, [cinfo] { return jpeg_consume_input(cinfo); });
                while (r != JPEG_SUSPENDED && r != JPEG_REACHED_EOI && r >= 0);
                if (r < 0)
                    return Fail();
                // A picture in between costs a whole decode: it is shown only
                // when the data at hand is used up and more is still to come,
                // not while a feeder that had more kept filling the buffer.
                if (r != JPEG_REACHED_EOI && !m_bDrained)
                    return;
                // Scans skipped while data came fast: the last whole one shows
                // every row now; the one still arriving follows its data.
                int scan = cinfo->input_scan_number;
                if (r != JPEG_REACHED_EOI && cinfo->input_iMCU_row < cinfo->total_iMCU_rows && scan - 1 > m_nScanShown)
                    --scan;
                m_nScanShown = scan;
                SceneTraceFormat("Progressive JPEG pass %d\n", cinfo->input_scan_number);
                r = Guarded(err, [cinfo, scan] { return jpeg_start_output(cinfo, scan); });
                if (r < 0)
                    return Fail();
                if (!r)
                    return;
            }
            if (!m_pImage && !MakeImage())
                return Fail();
            lib.quantizer.StartPass();
            m_nState = ReadRows;
            break;
        case ReadRows: {
            JSAMPROW samples = m_pSamples.get();
            while (cinfo->output_scanline < cinfo->output_height) {
                const int r =
                    Guarded(err, [cinfo, samples]() mutable { return jpeg_read_scanlines(cinfo, &samples, 1); });
                if (r < 0)
                    return Fail();
                if (r == 0)
                    return;
                const int y = int(cinfo->output_scanline) - 1;
                lib.quantizer.QuantizeRow(samples, m_pRow.get());
                WriteRow(y, m_pRow.get());
                if (m_pElement)
                    m_pElement->NewLine(y, 1, int(cinfo->output_width), int(cinfo->output_height), m_pDocument);
            }
            m_nState = FinishPass;
            break;
        }
        case FinishPass:
            if (cinfo->buffered_image) {
                const int r = Guarded(err, [cinfo] { return jpeg_finish_output(cinfo); });
                if (r < 0)
                    return Fail();
                if (!r)
                    return;
                const bool last = jpeg_input_complete(cinfo) && cinfo->output_scan_number == cinfo->input_scan_number;
                m_nState = last ? Finished : StartPass;
            } else {
                m_nState = Finished;
            }
            break;
        default: return;
        }
    }
}

bool CJpegDecoder::MakeImage()
{
    const jpeg_decompress_struct& cinfo = m_pLib->cinfo;
    const CColorQuantizer& quantizer = m_pLib->quantizer;
    const int width = int(cinfo.output_width), height = int(cinfo.output_height);
    SetImageSize(width, height);
    auto image = std::make_unique<CDIB>();
    if (!image->Create(width, height))
        return false;
    RGBQUAD* table = image->GetColorTable();
    std::memset(table, 0, DIB_COLOR_TABLE_SIZE);
    const int colors = std::min(quantizer.GetColorCount(), 256);
    for (int i = 0; i < colors; ++i) {
        if (cinfo.out_color_components < 2) {
            const BYTE v = quantizer.ValueOf(i, 0);
            table[i] = RGBQUAD{v, v, v, 0};
        } else {
            table[i] = RGBQUAD{quantizer.ValueOf(i, 2), quantizer.ValueOf(i, 1), quantizer.ValueOf(i, 0), 0};
        }
    }
    m_pImage = image.release();
    SetupColors();
    return true;
}

void CJpegDecoder::End()
{
    m_bEnding = true;
    m_bStalled = false;
    while (m_nState != Finished) {
        Process(0);
        if (m_bStalled)
            break;
    }
    FreeColors();
    FinishImage();
}
