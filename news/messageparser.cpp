/*
 * Converts a mail or news message into HTML while it arrives. CMessageParser collects raw bytes in
 * m_pInput and has its CMessageDecoder take whole lines from it; the decoder writes text and
 * picture tags back through the parser, which stages them in the base HTML parser's own buffer and
 * passes them on with Flush. A multipart part that is no bare picture gets a nested decoder
 * writing to the same parser. Bytes of an unfinished line stay with the caller of Write, which
 * returns how many it used. End has to come last, as it brings out the held line and any
 * unfinished text.
 */
#include "news/messageparser.h"

#include "browser/catch.h"
#include "browser/memorycatch.h"
#include "core/headerwords.h"
#include "core/helperdata.h"
#include "mail/htmltext.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "news/decoders.h"
#include "platform/base/codepage.h"

#include <algorithm>
#include <cstring>

namespace {

// The header rows, with labels nine characters wide so the values line up.
const struct {
    const char* field;
    const char* label;
} kHeaderRows[] = {
    {"From", "From:    "},
    {"To", "To:      "},
    {"Subject", "Subject: "},
};

bool StartsWithNoCase(const char* psz, const char* pszPrefix)
{
    // Setting bit 0x20 folds the case of ASCII letters: 'Q' (0x51) and 'q' (0x71) both give 0x71.
    // A text shorter than the prefix ends the loop with false.
    for (; *pszPrefix; ++psz, ++pszPrefix)
        if (!*psz || (*psz | 0x20) != (*pszPrefix | 0x20))
            return false;
    return true;
}

}  // namespace

// ---- the decoder

CMessageDecoder::CMessageDecoder(CMessageParser* pParser, int nMode)
    : m_nMode(nMode), m_pParser(pParser), m_pHeader(std::make_unique<CMsgHeader>())
{}

// Finish may not have run when a retrieval is stopped, and an open picture's buffer must still be
// released.
CMessageDecoder::~CMessageDecoder() { EndPicture(); }

// Returns how many bytes the header took, 0 once it is complete, so Write goes on with the body
// from there.
int CMessageDecoder::WriteHeader(const char* pData, int nLength)
{
    if (m_pHeader->IsHeaderComplete())
        return 0;
    if (m_pHeader->GetFieldCount() == 0 && m_pHeader->m_nParseState == 0) {
        // The first line decides: a ':' before any white space starts a
        // header; until one of them has come, nothing is decided.
        int i = 0;
        // "Subject: x" stops at the colon and is a header; "Hello world" stops at the blank and is
        // body text.
        while (i < nLength && pData[i] != ':' && pData[i] != ' ' && pData[i] != '\t' && pData[i] != '\r' &&
               pData[i] != '\n')
            ++i;
        if (i == nLength)
            return 0;
        if (pData[i] != ':') {
            // An empty header is completed by hand, and 0 is returned so that the line just looked
            // at is read again as body.
            m_pHeader->ParseHeaderLines("\r\n\r\n", 4);
            OnHeaderComplete();
            return 0;
        }
    }
    const int nUsed = m_pHeader->ParseHeaderLines(pData, nLength);
    if (m_pHeader->IsHeaderComplete())
        OnHeaderComplete();
    return nUsed;
}

void CMessageDecoder::OnHeaderComplete()
{
    if (m_nMode == 1)
        m_pParser->WriteHeaderRows(*m_pHeader);
    const char* pszEncoding = m_pHeader->GetField("Content-Transfer-Encoding");
    while (pszEncoding && (*pszEncoding == ' ' || *pszEncoding == '\t'))
        ++pszEncoding;
    // Tested here because ChooseTransferDecoder gives null for quoted-printable.
    if (pszEncoding && StartsWithNoCase(pszEncoding, "quoted-printable"))
        m_pStreamDecoder = std::make_unique<CQuotedPrintableLineDecoder>();
    else
        m_pStreamDecoder.reset(ChooseTransferDecoder(*m_pHeader));
    // An encoded body starts in statePart, where PartLine takes the decoded bytes. An unencoded
    // one, multipart or not, starts as text, so lines before the first boundary are shown.
    m_nState = m_pStreamDecoder ? statePart : stateText;
    // The text's declared character set and type decide how it is shown
    // (a character set that cannot be read line by line is left as it is).
    if (const char* pszTextType = m_pHeader->GetField("Content-Type")) {
        CString strCharset;
        if (GetParameter(pszTextType, "charset", strCharset) && strCharset.Left(6).CompareNoCase("utf-16") != 0)
            m_strCharset = strCharset;
        while (*pszTextType == ' ' || *pszTextType == '\t')
            ++pszTextType;
        m_bHtml = StartsWithNoCase(pszTextType, "text/html") ? TRUE : FALSE;
    }
    // Only a multipart content type names a boundary; lines of dashes in
    // any other message are text.
    const char* pszType = m_pHeader->GetField("Content-Type");
    while (pszType && (*pszType == ' ' || *pszType == '\t'))
        ++pszType;
    CString strBoundary;
    if (pszType && StartsWithNoCase(pszType, "multipart/") && GetParameter(pszType, "boundary", strBoundary))
        m_strBoundary = strBoundary;
}

// With the boundary "abc", "--abc" has b + 2 = 5 characters and opens a part, and "--abc--" has b
// + 4 = 7 and closes the last one, while "--abcde" is also 7 long but kindOther.
int CMessageDecoder::ClassifyLine(const char* pLine, int nLength) const
{
    if (nLength >= 2 && pLine[0] == '-' && pLine[1] == '-') {
        const int b = m_strBoundary.GetLength();
        if (b == 0)
            return kindOther;
        // Blanks after a boundary line are transport padding.
        int n = nLength;
        // Stops at 2 + b, so the trimming does not eat into the boundary itself.
        while (n > 2 + b && (pLine[n - 1] == ' ' || pLine[n - 1] == '\t'))
            --n;
        // The boundary matches exactly (RFC 2046): a line that differs in
        // case is text of the part.
        if ((n == b + 2 || n == b + 4) && std::string_view(pLine + 2, size_t(b)) == m_strBoundary.view()) {
            if (n == b + 2)
                return kindBoundary;
            if (pLine[n - 2] == '-' && pLine[n - 1] == '-')
                return kindClosingBoundary;
        }
        return kindOther;
    }
    const std::string_view line(pLine, size_t(nLength));
    if (IsUuencodeBeginLine(line))
        return kindBegin;
    // "end" closes a uuencoded block or body; anywhere else it is a word.
    if ((m_nState == stateUuencoded || dynamic_cast<const CUudecoder*>(m_pStreamDecoder.get())) &&
        IsUuencodeEndLine(line))
        return kindEnd;
    return kindOther;
}

// Takes the complete lines of the data and returns the number of bytes used; the caller has to
// offer the rest again with more data behind it. m_nPending counts the bytes of lines passed but
// not yet given to the nested decoder, which gets them in one run. That run ends at nPos, so it
// starts at nPos - m_nPending.
int CMessageDecoder::Write(const char* pData, int nLength)
{
    int nPos = WriteHeader(pData, nLength);
    if (!m_pHeader->IsHeaderComplete())
        return nPos;
    m_nPending = 0;
    for (;;) {
        int nEnd = nPos;
        while (nEnd < nLength && pData[nEnd] != '\r' && pData[nEnd] != '\n')
            ++nEnd;
        if (nEnd == nLength)
            break;
        // CR LF or LF CR is one line end, but two equal characters are two: "a\n\nb" keeps its
        // empty line.
        int nTerminator = 1;
        if (nEnd + 1 < nLength) {
            if (pData[nEnd + 1] != pData[nEnd] && (pData[nEnd + 1] == '\r' || pData[nEnd + 1] == '\n'))
                nTerminator = 2;
        } else if (!m_bFinal) {
            break;  // the other half of a CR LF may still come
        }
        const char* pLine = pData + nPos;
        const int nLineLength = nEnd - nPos;
        const int nKind = ClassifyLine(pLine, nLineLength);
        const BYTE* pDecoded = nullptr;
        int nDecoded = 0;
        // Decoded once, before the states are told apart, as a base64 decoder carries bits from
        // line to line. Boundary, begin and end lines are kept out of it.
        if (m_pStreamDecoder && nKind == kindOther) {
            pDecoded = m_pStreamDecoder->DecodeLine(pLine, nLineLength);
            nDecoded = m_pStreamDecoder->GetDecodedLength();
        }
        const int nState = m_nState;
        switch (nState) {
        case stateText:
            if (nKind == kindBegin) {
                m_pStreamDecoder = std::make_unique<CUudecoder>();
                m_nState = stateUuencoded;
                m_bUuFirstData = TRUE;
            } else if (nKind == kindBoundary) {
                m_nState = statePart;
            } else if (nKind == kindOther) {
                TextLine(pLine, nLineLength);
            }
            break;
        case statePart:
            if (nKind == kindBoundary) {
                EndPart(pLine);
            } else if (nKind == kindClosingBoundary) {
                EndPart(pLine);
                EndPicture();
                FlushDecodedText();
                m_pStreamDecoder.reset();
                // Lines after the closing boundary are shown as text again.
                m_nState = stateText;
            } else if (nKind == kindOther) {
                PartLine(pLine, nLineLength, pDecoded, nDecoded);
            }
            break;
        default:
            if (nKind == kindEnd) {
                EndPicture();
                m_pStreamDecoder.reset();
                m_nState = stateText;
            } else if (nKind == kindOther) {
                // Articles shown as one join their data lines into one file;
                // the words and signatures between them stay words.
                if (IsUuencodeDataLine(std::string_view(pLine, size_t(nLineLength))))
                    UudecodedLine(pDecoded, nDecoded);
                else if (nLineLength > 0)
                    TextLine(pLine, nLineLength);
            }
            break;
        }
        m_nPreviousState = nState;
        // Counted for every kind of line, so begin and end lines, which statePart passes over,
        // still reach a nested decoder.
        m_nPending += nLineLength + nTerminator;
        nPos = nEnd + nTerminator;
    }
    // The data belongs to the caller, which moves or drops the used bytes afterwards, so the
    // part's lines are handed on before returning.
    if (m_pNested && m_nPending > 0)
        m_pNested->Feed(pData + nPos - m_nPending, m_nPending);
    m_nPending = 0;
    return nPos;
}

void CMessageDecoder::Feed(const char* pData, int nLength)
{
    // With nothing carried, the data is read in place and just the unused tail is copied.
    // Otherwise it has to follow the carried bytes, as a line may span both.
    if (m_strCarry.empty()) {
        const int nUsed = Write(pData, nLength);
        m_strCarry.assign(pData + nUsed, size_t(nLength - nUsed));
        return;
    }
    m_strCarry.append(pData, size_t(nLength));
    const int nUsed = Write(m_strCarry.data(), int(m_strCarry.size()));
    m_strCarry.erase(0, size_t(nUsed));
}

// The order matters: the nested decoder shows its part first, FlushDecodedText may still add to
// m_strHtml, and FlushHtml then shows the whole of it.
void CMessageDecoder::Finish()
{
    m_bFinal = TRUE;
    std::string rest;
    rest.swap(m_strCarry);
    // A last line without a line end gets one, or Write would leave it unused. With the header
    // still open, "Subject: x" becomes "Subject: x\r\n\r\n".
    if (!rest.empty() && rest.back() != '\n' && rest.back() != '\r')
        rest += "\r\n";
    // A header without its empty line ends with the data.
    if (!m_pHeader->IsHeaderComplete() && (!rest.empty() || m_pHeader->GetFieldCount() > 0))
        rest += "\r\n";
    if (!rest.empty())
        Write(rest.data(), int(rest.size()));
    if (m_pNested) {
        m_pNested->Finish();
        m_pNested.reset();
    }
    FlushDecodedText();
    FlushHtml();
    EndPicture();
}

void CMessageDecoder::TextLine(const char* pLine, int nLength)
{
    // An HTML body is shown as its text once it is whole.
    if (m_bHtml) {
        m_strHtml.append(pLine, size_t(nLength));
        m_strHtml += "\r\n";
        return;
    }
    const std::string_view line(pLine, size_t(nLength));
    if (!m_strCharset.IsEmpty()) {
        ShowLine(CharsetToCodePage(line, m_strCharset.view()).view());
    } else if (std::any_of(line.begin(), line.end(), [](char c) { return (unsigned char)c >= 0x80; })) {
        // No character set declared (an article's body comes without its
        // header): UTF-8, as most posters write today, else the code page.
        ShowLine(FromUtf8OrCodePage(line).view());
    } else {
        ShowLine(line);
    }
}

void CMessageDecoder::ShowLine(std::string_view line)
{
    m_pParser->WriteText(line.data(), int(line.size()));
    m_pParser->Write("\r\n", 2);
}

void CMessageDecoder::FlushHtml()
{
    if (!m_bHtml || m_strHtml.empty())
        return;
    m_bHtml = FALSE;
    // Into the code page first: the character references decode into it.
    const CString strHtml =
        m_strCharset.IsEmpty() ? FromUtf8OrCodePage(m_strHtml) : CharsetToCodePage(m_strHtml, m_strCharset.view());
    m_strHtml.clear();
    m_strCharset.Empty();
    const CString strText = HtmlToPlainText(strHtml.view());
    std::string_view text = strText.view();
    // The loop also runs with nPos at the very end: "a\r\nb" shows two lines, and a text that is
    // empty or ends in a line break shows an empty line there.
    for (size_t nPos = 0; nPos <= text.size();) {
        size_t nEnd = text.find("\r\n", nPos);
        if (nEnd == std::string_view::npos)
            nEnd = text.size();
        ShowLine(text.substr(nPos, nEnd - nPos));
        nPos = nEnd + 2;
    }
}

// Decides at a part's start what it is. An encoded body is judged by the first line that yields
// bytes. An unencoded part is judged by its first line: a picture, or else a nested decoder that
// reads the part's own header. That line is not passed on here; with m_nPending at 0, Write counts
// it as the first of the nested decoder's run.
void CMessageDecoder::PartLine(const char* pLine, int nLength, const BYTE* pDecoded, int nDecoded)
{
    if (m_pStreamDecoder) {
        // An encoded body: a picture when its first bytes say so, else text.
        if (!m_bDecodedSeen && nDecoded > 0) {
            m_bDecodedSeen = TRUE;
            StartPicture(pDecoded, nDecoded);
        }
        if (m_nPicture)
            AppendPicture(pDecoded, nDecoded);
        else
            ShowDecodedText(pDecoded, nDecoded);
        return;
    }
    const BYTE* pBytes = reinterpret_cast<const BYTE*>(pLine);
    if (!m_pNested && !m_nPicture && !StartPicture(pBytes, nLength)) {
        m_pNested = std::make_unique<CMessageDecoder>(m_pParser, 0);
        m_nPending = 0;
    }
    if (m_nPicture)
        AppendPicture(pBytes, nLength);
}

// A block that is no picture shows nothing, as its bytes are dropped.
void CMessageDecoder::UudecodedLine(const BYTE* pDecoded, int nDecoded)
{
    // The block's first data line says whether it is a picture.
    if (m_bUuFirstData && !m_nPicture)
        StartPicture(pDecoded, nDecoded);
    m_bUuFirstData = FALSE;
    if (m_nPicture)
        AppendPicture(pDecoded, nDecoded);
}

// The part ends where the boundary line starts, so the pending run is measured back from there and
// the boundary stays out of it.
void CMessageDecoder::EndPart(const char* pLineStart)
{
    if (!m_pNested)
        return;
    if (m_nPending > 0)
        m_pNested->Feed(pLineStart - m_nPending, m_nPending);
    m_nPending = 0;
    m_pNested->Finish();
    m_pNested.reset();
}

// The signature has to lie within the bytes of this one line. On success the page gets its tag at
// once, naming a memory buffer that later lines fill. Otherwise m_nPicture stays 0, which means no
// picture.
BOOL CMessageDecoder::StartPicture(const BYTE* pData, int nLength)
{
    if (!pData || nLength < 2)
        return FALSE;
    const CMimeTypeInfo* pType = FindMimeTypeBySignature(pData, nLength, DocumentTypes());
    if (!pType || pType->m_strType.CompareNoCase("image") != 0)
        return FALSE;
    auto* pBuffer = new CMemoryBuffer;  // the live-buffer table keeps it
    m_nPicture = pBuffer->GetNumber();
    CString strTag;
    strTag.Format("<IMG SRC=%s ALT=\"Inline image\"><BR>", static_cast<const char*>(pBuffer->GetName()));
    m_pParser->WriteString(strTag);
    if (!m_pStreamDecoder)
        m_pParser->Write("\r\n", 2);
    return TRUE;
}

void CMessageDecoder::AppendPicture(const BYTE* pData, int nLength)
{
    // Looked up by number each time: a page that went away took its buffer.
    if (CMemoryBuffer* pBuffer = CMemoryBuffer::Find(m_nPicture); pBuffer && nLength > 0)
        pBuffer->Append(pData, nLength);
}

void CMessageDecoder::EndPicture()
{
    if (!m_nPicture)
        return;
    CMemoryBuffer::Release(m_nPicture);
    m_nPicture = 0;
}

// Encoded lines do not match text lines, so text is kept until its line feed comes: "ab\r\ncd"
// shows "ab" and keeps "cd". The CR is looked for when the LF is found, so it may have come with
// an earlier call.
void CMessageDecoder::ShowDecodedText(const BYTE* pData, int nLength)
{
    m_strDecodedText.append(reinterpret_cast<const char*>(pData), size_t(nLength));
    size_t nStart = 0;
    for (size_t nEnd; (nEnd = m_strDecodedText.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1) {
        size_t nLineEnd = nEnd;
        if (nLineEnd > nStart && m_strDecodedText[nLineEnd - 1] == '\r')
            --nLineEnd;
        TextLine(m_strDecodedText.data() + nStart, int(nLineEnd - nStart));
    }
    m_strDecodedText.erase(0, nStart);
}

void CMessageDecoder::FlushDecodedText()
{
    if (m_strDecodedText.empty())
        return;
    // The LF of this CR did not come, and the CR is no part of the line.
    if (m_strDecodedText.back() == '\r')
        m_strDecodedText.pop_back();
    TextLine(m_strDecodedText.data(), int(m_strDecodedText.size()));
    m_strDecodedText.clear();
}

// ---- the sink

CMessageParser::CMessageParser(IHtmlDocument* pDocument)
    : CHtmlParser(pDocument),
      m_pDecoder(std::make_unique<CMessageDecoder>(this, 1)),
      m_pInput(new char[kInputBufferSize + 2])
{
    m_pInput[0] = 0;
    ResetStaging();
}

CMessageParser::~CMessageParser() = default;

void CMessageParser::Begin()
{
    CHtmlParser::Begin();
    ResetStaging();
}

// New bytes go behind the held ones, so an unfinished line and its rest lie together.
BYTE* CMessageParser::GetBuffer() { return reinterpret_cast<BYTE*>(m_pInput.get() + m_nHeld); }

// One byte is kept back for the closing zero that Convert writes.
int CMessageParser::GetBufferSpace() { return kInputBufferSize - 1 - m_nHeld; }

void CMessageParser::Convert(int nTotal)
{
    m_pInput[nTotal] = 0;
    int nConsumed = m_pDecoder->Write(m_pInput.get(), nTotal);
    // For a buffer size of K, nTotal is at most K - 1, so the CR lands at K - 1, the LF at K and
    // the zero at K + 1, the last of the K + 2 bytes allocated.
    if (nConsumed == 0 && nTotal >= kInputBufferSize - 1) {
        // A line longer than the whole buffer is broken where it ends.
        m_pInput[nTotal++] = '\r';
        m_pInput[nTotal++] = '\n';
        m_pInput[nTotal] = 0;
        nConsumed = m_pDecoder->Write(m_pInput.get(), nTotal);
    }
    // Nothing stays that could never be used: the buffer must take more.
    if (nTotal - nConsumed >= kInputBufferSize - 1)
        nConsumed = nTotal;
    m_nHeld = nTotal - nConsumed;
    // The two ranges may overlap, which memcpy does not allow.
    std::memmove(m_pInput.get(), m_pInput.get() + nConsumed, size_t(m_nHeld));
    m_pInput[m_nHeld] = 0;
}

void CMessageParser::Process(int nCount)
{
    nCount = std::clamp(nCount, 0, GetBufferSpace());
    Convert(m_nHeld + nCount);
    Flush();
}

// Feed puts the unfinished line into the decoder's carry, where Finish picks it up. Flush comes
// before the base class's End, or the last text would stay behind in the staging buffer.
void CMessageParser::End()
{
    if (m_nHeld > 0) {
        m_pDecoder->Feed(m_pInput.get(), m_nHeld);
        m_nHeld = 0;
    }
    m_pDecoder->Finish();
    Flush();
    CHtmlParser::End();
}

// Data longer than the room left is split: with 10 bytes free, 25 go out as 10 and then as much as
// the next buffer takes.
void CMessageParser::Write(const char* pData, int nLength)
{
    while (nLength > 0) {
        int nRoom = m_nCapacity - m_nStaged;
        if (nRoom <= 0) {
            Flush();
            nRoom = m_nCapacity - m_nStaged;
            if (nRoom <= 0)
                return;  // the HTML parser takes nothing more
        }
        const int n = std::min(nRoom, nLength);
        std::memcpy(m_pStaging + m_nStaged, pData, size_t(n));
        m_nStaged += n;
        pData += n;
        nLength -= n;
    }
}

void CMessageParser::WriteString(const char* pszText)
{
    if (pszText)
        Write(pszText, int(std::strlen(pszText)));
}

// Replaces the three characters that would be read as markup and copies the runs between them:
// "a<b" goes out in three writes, "a", the entity and "b".
void CMessageParser::WriteText(const char* pData, int nLength)
{
    int nRun = 0;
    for (int i = 0; i < nLength; ++i) {
        const char* pszEntity = pData[i] == '&'   ? "&amp;"
                                : pData[i] == '<' ? "&lt;"
                                : pData[i] == '>' ? "&gt;"
                                                  : nullptr;
        if (!pszEntity)
            continue;
        Write(pData + nRun, i - nRun);
        WriteString(pszEntity);
        nRun = i + 1;
    }
    Write(pData + nRun, nLength - nRun);
}

void CMessageParser::Flush()
{
    if (m_nStaged > 0)
        ProcessStaged(m_nStaged);
    ResetStaging();
}

void CMessageParser::ProcessStaged(int nCount) { CHtmlParser::Process(nCount); }

// The base parser's buffer and its room are asked for anew after data was processed, as either may
// have changed. Whatever is still staged is forgotten, so Flush passes it on first.
void CMessageParser::ResetStaging()
{
    m_pStaging = reinterpret_cast<char*>(CHtmlParser::GetBuffer());
    m_nCapacity = CHtmlParser::GetBufferSpace();
    m_nStaged = 0;
}

void CMessageParser::WriteHeaderRows(const CMsgHeader& header)
{
    // The preformatted block is opened even when no row follows, and it is not closed here, so the
    // CR LF that ShowLine writes also breaks the lines of the body.
    WriteString("<PRE WRAP>");
    BOOL bAny = FALSE;
    for (const auto& row : kHeaderRows) {
        const char* pszValue = header.GetField(row.field);
        if (!pszValue)
            continue;
        WriteString(row.label);
        // Encoded words are decoded before WriteText escapes the value, since the decoded text may
        // itself hold a '<'.
        const std::string strShown = DecodeHeaderWords(pszValue);
        WriteText(strShown.data(), int(strShown.size()));
        WriteString("<BR>");
        bAny = TRUE;
    }
    if (bAny)
        WriteString("<HR>");
}
