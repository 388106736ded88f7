#include "scene/jpegdecoder.h"
#include "scene/dib.h"
#include "scene/imageelement.h"
#include "scene/scenetrace.h"
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <jpeglib.h>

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
            cinfo->quantize_colors = TRUE;
            if (cinfo->jpeg_color_space != JCS_GRAYSCALE)
                cinfo->out_color_space = JCS_RGB;
            cinfo->two_pass_quantize = FALSE;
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
            if (cinfo->output_width > JDIMENSION(RowBufferSize) || cinfo->output_components != 1)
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
            m_nState = ReadRows;
            break;
        case ReadRows: {
            JSAMPROW row = m_pRow.get();
            while (cinfo->output_scanline < cinfo->output_height) {
                const int r = Guarded(err, [cinfo, row]() mutable { return jpeg_read_scanlines(cinfo, &row, 1); });
                if (r < 0)
                    return Fail();
                if (r == 0)
                    return;
                const int y = int(cinfo->output_scanline) - 1;
                WriteRow(y, row);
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
    const int width = int(cinfo.output_width), height = int(cinfo.output_height);
    SetImageSize(width, height);
    auto image = std::make_unique<CDIB>();
    if (!image->Create(width, height))
        return false;
    RGBQUAD* table = image->GetColorTable();
    std::memset(table, 0, DIB_COLOR_TABLE_SIZE);
    const int colors = std::min(cinfo.actual_number_of_colors, 256);
    for (int i = 0; i < colors; ++i) {
        if (cinfo.out_color_components < 2) {
            const BYTE v = cinfo.colormap[0][i];
            table[i] = RGBQUAD{v, v, v, 0};
        } else {
            table[i] = RGBQUAD{cinfo.colormap[2][i], cinfo.colormap[1][i], cinfo.colormap[0][i], 0};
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
