// The HTML sink and its tokenizer.
#include "html/htmlparser.h"

#include <cstring>

#include "core/contentfilter.h"
#include "html/decodetext.h"
#include "html/elements.h"
#include "html/htmlpage.h"
#include "html/pagecharset.h"
#include "html/tablerepair.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/strings.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The first c in [p, pEnd), or null. Tags and the texts between them are
// mostly short: the first bytes are looked at here.
const char* FindByte(const char* p, const char* pEnd, char c)
{
    for (const char* pNear = pEnd - p > 16 ? p + 16 : pEnd; p < pNear; ++p)
        if (*p == c)
            return p;
    return p < pEnd ? static_cast<const char*>(std::memchr(p, c, size_t(pEnd - p))) : nullptr;
}

// An address put into a generated tag: bytes that would end the attribute
// or the tag, or split the value, are percent-encoded, which keeps the
// address the same address.
std::string EncodeForAttribute(const char* psz)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(psz); *p; ++p) {
        if (*p <= ' ' || *p == '"' || *p == '\'' || *p == '<' || *p == '>' || *p == 0x7F) {
            out += '%';
            out += kHex[*p >> 4];
            out += kHex[*p & 15];
        } else {
            out += char(*p);
        }
    }
    return out;
}

}  // namespace

Element* GetDefaultElement()
{
    static Element element(TAG_BASECLASS);
    return &element;
}

CHtmlParser::CHtmlParser(IHtmlDocument* pDocument)
    : m_pElements(&pDocument->GetElementList()),
      m_pFonts(&pDocument->GetFontTable()),
      m_pDocument(pDocument),
      m_pLastElement(GetDefaultElement()),
      m_pTableRepair(std::make_unique<TableRepair>(this))
{
    m_pCurrentFont = m_pFonts->Get(FONT_BASE);
    m_pBuffer = new char[kParseBufferSize];
    m_pBuffer[0] = 0;
}

CHtmlParser::~CHtmlParser() { delete[] m_pBuffer; }

void CHtmlParser::Begin()
{
    m_bCharsetChosen = FALSE;
    m_bDataEnded = FALSE;
    m_pUtf8.reset();
    m_pDocument->OnParseBegin();
}

BYTE* CHtmlParser::GetBuffer() { return reinterpret_cast<BYTE*>(m_pBuffer + m_nHeld); }

int CHtmlParser::GetBufferSpace()
{
    constexpr int kSpace = kParseBufferSpace - kCharsetCarry;
    return m_nHeld < kSpace ? kSpace - m_nHeld : 0;
}

BOOL CHtmlParser::TakeArrived(int& nCount)
{
    if (!m_bCharsetChosen) {
        // Nothing is tokenized before the choice: all that is held is as it
        // arrived.
        const int nValid = m_nHeld + nCount;
        std::string charset = CharsetOfContentType(m_pDocument->GetResponseContentType());
        // A text file names its character set by the reply or a byte-order
        // mark only; its first bytes wait for nothing.
        if (charset.empty()) {
            charset = SniffPageCharset(std::string_view(m_pBuffer, size_t(nValid)));
            if (charset.empty() && nValid < kCharsetWindow && !m_bDataEnded && !(m_dwParseFlags & PF_PLAINTEXT)) {
                m_nHeld = nValid;
                m_pBuffer[nValid] = 0;
                return FALSE;
            }
        }
        m_bCharsetChosen = TRUE;
        m_nHeld = 0;
        nCount = nValid;
        if (!IsUtf8Charset(charset))
            return TRUE;
        m_pUtf8 = std::make_unique<CUtf8Stream>();
        // The byte-order mark is no part of the text.
        if (nCount >= 3 && std::memcmp(m_pBuffer, "\xEF\xBB\xBF", 3) == 0) {
            nCount -= 3;
            std::memmove(m_pBuffer, m_pBuffer + 3, size_t(nCount));
        }
    }
    if (!m_pUtf8)
        return TRUE;
    char* pArrived = m_pBuffer + m_nHeld;
    std::string converted;
    m_pUtf8->Convert(std::string_view(pArrived, size_t(nCount)), converted);
    std::memcpy(pArrived, converted.data(), converted.size());
    nCount = int(converted.size());
    return TRUE;
}

void CHtmlParser::SetHeader(CHeader* pHeader)
{
    if (m_pDocument)
        m_pDocument->SetResponseHeader(pHeader);
    else
        CParser::SetHeader(pHeader);
    if (m_pDocument && IsContentFilterOn() && !m_pDocument->IsRatingExempt()) {
        m_dwParseFlags |= PF_RATINGPENDING;
        m_ratingCheck.Arm();
    }
}

void CHtmlParser::Process(int nCount)
{
    // A caller that writes more than it was offered would have overrun the
    // buffer; only what fits counts.
    if (nCount < 0)
        nCount = 0;
    // This parser's own buffer, whatever a derived sink offers its feeder.
    if (nCount > CHtmlParser::GetBufferSpace())
        nCount = CHtmlParser::GetBufferSpace();
    if (!m_bFeeding && !TakeArrived(nCount))
        return;
    // Zero bytes in the data would cut the text short: they read as blanks.
    for (char *p = m_pBuffer + m_nHeld, *pEnd = p + nCount;
         (p = static_cast<char*>(std::memchr(p, 0, size_t(pEnd - p))));)
        *p++ = ' ';
    const int nValid = m_nHeld + nCount;
    m_pBuffer[nValid] = 0;
    if (m_bRefused) {
        m_nHeld = 0;
        return;
    }
    if (m_dwParseFlags & PF_RATINGPENDING) {
        switch (m_ratingCheck.OnProcess(m_pBuffer, nValid, m_pDocument->GetURL())) {
        case CPageRatingCheck::kWait: m_nHeld = nValid; return;
        case CPageRatingCheck::kRefuse: Refuse(); return;
        case CPageRatingCheck::kShow: m_dwParseFlags &= ~PF_RATINGPENDING; break;
        }
    }
    const char* p = m_pBuffer;
    Tokenize(p);
    const int nConsumed = int(p - m_pBuffer);
    if (nConsumed > 0 && !m_bOwnText)
        m_pDocument->AppendSourceText(m_pBuffer, nConsumed);
    m_nHeld = nValid - nConsumed;
    std::memmove(m_pBuffer, p, size_t(m_nHeld));
    m_pBuffer[m_nHeld] = 0;
    m_pDocument->Process(m_pElements->GetCount(), m_pInnermostTable != nullptr);
}

void CHtmlParser::Refuse()
{
    m_nHeld = 0;
    m_pBuffer[0] = 0;
    if (m_bRefused)
        return;
    m_bRefused = TRUE;
    m_dwParseFlags &= ~PF_RATINGPENDING;
    // The user learns which rule refused the page: a rating too high, or none.
    // The box runs the event loop: the retrieval feeding this parser ends
    // only once it is closed, so nothing under this call goes while it waits
    // (what arrives meanwhile is dropped unread).
    AfxMessageBox(m_ratingCheck.GetRefusalText());
    m_pDocument->RefusePage();
}

void CHtmlParser::FeedText(const char* pText, int nLength)
{
    while (nLength > 0 && !m_bRefused) {
        int n = CHtmlParser::GetBufferSpace();
        if (n <= 0) {
            // Nothing of the held rest could be used: it is lost, as an
            // unfinished tag is at the end of the data.
            m_nHeld = 0;
            n = CHtmlParser::GetBufferSpace();
        }
        if (n > nLength)
            n = nLength;
        std::memcpy(CHtmlParser::GetBuffer(), pText, size_t(n));
        m_bFeeding = TRUE;
        CHtmlParser::Process(n);
        m_bFeeding = FALSE;
        pText += n;
        nLength -= n;
    }
}

void CHtmlParser::ProcessString(const char* pszText) { FeedText(pszText, int(std::strlen(pszText))); }

void CHtmlParser::End()
{
    if (m_bRefused)
        return;
    if (!m_bCharsetChosen && m_nHeld > 0) {
        // A page shorter than the window is read in what it declared.
        m_bDataEnded = TRUE;
        CHtmlParser::Process(0);
        if (m_bRefused)
            return;
    }
    if (m_pUtf8) {
        // A character the data ended in the middle of.
        std::string rest;
        m_pUtf8->Convert({}, rest, true);
        FeedText(rest.data(), int(rest.size()));
    }
    if (m_dwParseFlags & PF_RATINGPENDING) {
        // A page shorter than the label window is decided on what came.
        if (m_ratingCheck.OnEnd(m_pBuffer, m_nHeld, m_pDocument->GetURL()) == CPageRatingCheck::kRefuse) {
            Refuse();
            return;
        }
        m_dwParseFlags &= ~PF_RATINGPENDING;
        const int nHeld = m_nHeld;
        m_nHeld = 0;
        // Bytes taken already: in the code page.
        m_bFeeding = TRUE;
        CHtmlParser::Process(nHeld);
        m_bFeeding = FALSE;
    }
    // An unterminated comment or script ends with the data, and what waits
    // in the buffer is complete now; else the end tags below would be
    // swallowed by it. An unterminated style sheet stays no text to its end.
    m_dwParseFlags &= ~(PF_COMMENT | PF_SCRIPT | PF_CONTENT);
    if (m_nHeld > 0) {
        m_bFlushing = TRUE;
        const char* p = m_pBuffer;
        Tokenize(p);
        m_bFlushing = FALSE;
        m_pDocument->AppendSourceText(m_pBuffer, m_nHeld);
        m_nHeld = 0;
        m_pBuffer[0] = 0;
        m_dwParseFlags &= ~(PF_COMMENT | PF_SCRIPT | PF_STYLE | PF_CONTENT);
    }
    // Open tables close and a paragraph ends the page; the source shows only
    // what came.
    m_bOwnText = TRUE;
    while (m_pInnermostTable) {
        Element_TABLE* pBefore = m_pInnermostTable;
        FeedText("</TABLE>", 8);
        if (m_pInnermostTable == pBefore)
            break;  // kept by nothing; cannot happen with the flags cleared
    }
    FeedText("<P>", 3);
    m_bOwnText = FALSE;
    m_pDocument->OnParseComplete();
}

void CHtmlParser::Append(Element* pElement)
{
    // Content belongs to the element right before it; a tag in between ends
    // the offer.
    if (!(m_dwParseFlags & PF_SCRIPT))
        m_dwParseFlags &= ~PF_CONTENT;
    m_pElements->Add(pElement);
    pElement->m_pPrev = m_pLastElement;
    m_pLastElement = pElement;
}

void CHtmlParser::AddElement(Element* pElement)
{
    pElement->ApplyStyle(m_pCurrentFont, m_dwCurrentStyle, *m_pFonts);
    pElement->SetStyle(m_pCurrentFont, m_dwCurrentStyle);
    Append(pElement);
}

void CHtmlParser::AddFiltered(Element* pElement)
{
    if (m_pTableRepair->Filter(pElement))
        AddElement(pElement);
    else
        delete pElement;
}

void CHtmlParser::RegisterImage(Element_IMG* pElement)
{
    pElement->m_pDocument = m_pDocument->GetImageDocument();
    auto [it, bNew] = m_images.try_emplace(pElement->m_strSource.str(), pElement);
    if (!bNew) {
        // Another element already shows this source: share its image. The
        // map keeps the chain's last element, so appending is immediate.
        Element_IMG* pLast = it->second;
        pLast->m_pNextSameImage = pElement;
        it->second = pElement;
        pElement->SetFlag(EF_SHARESIMAGE);
        if (pLast->HasImage())
            pLast->UpdateLinkedImages();
        return;
    }
    m_pDocument->GetCachedImage(pElement);
    m_pDocument->AddImage(pElement);
}

void CHtmlParser::SplitPreformattedText(const char* pText, int nCount)
{
    const char* p = pText;
    const char* pEnd = pText + nCount;
    std::string line;
    while (p < pEnd) {
        const char* q = p;
        while (q < pEnd && !IsLineEnd(*q) && q - p < kMaxTextRun)
            ++q;
        if (q > p) {
            line.clear();
            for (const char* r = p; r < q; ++r) {
                if (*r == '\t')
                    line.append(8 - line.size() % 8, ' ');
                else
                    line += *r;
            }
            AddFiltered(new Element_TEXT(line.data(), int(line.size()), 0));
        }
        if (q < pEnd && IsLineEnd(*q)) {
            const char c = *q++;
            if (q < pEnd && IsLineEnd(*q) && *q != c)
                ++q;
            AddFiltered(new Element_BR);
        }
        p = q;
    }
}

void CHtmlParser::EmitText(const char* pText, int nLength)
{
    if (m_dwParseFlags & PF_STYLE)
        return;
    if (m_dwParseFlags & PF_CONTENT) {
        m_pLastElement->TakeContent(pText, nLength);
        if (!(m_dwParseFlags & PF_SCRIPT))
            m_dwParseFlags &= ~PF_CONTENT;
    } else if (m_dwParseFlags & PF_PRE) {
        // The line end right after the start tag only puts the block's
        // text on a line of its own in the source: it is no empty line.
        if (m_pLastElement && m_pLastElement->GetType() == TAG_PRE && nLength > 0 && IsLineEnd(*pText)) {
            const char c = *pText++;
            --nLength;
            if (nLength > 0 && IsLineEnd(*pText) && *pText != c) {
                ++pText;
                --nLength;
            }
        }
        SplitPreformattedText(pText, nLength);
    } else {
        auto* pRun = new Element_TEXT(pText, nLength, DECODE_COLLAPSE);
        if (!pRun->m_strText.IsEmpty())
            AddFiltered(pRun);
        else
            delete pRun;
    }
    m_bDropBlanks = FALSE;
}

void CHtmlParser::Tokenize(const char*& pCursor)
{
    const char* p = pCursor;
    const char* const pEnd = p + std::strlen(p);

    if (m_dwParseFlags & PF_PLAINTEXT) {
        // Whole lines only; a run of line ends at the end of the data waits,
        // so a CR LF pair split between blocks stays one break.
        const char* q = pEnd;
        while (q > p && IsLineEnd(q[-1]))
            --q;
        const char* pLast = q;
        while (pLast > p && !IsLineEnd(pLast[-1]))
            --pLast;
        if (pLast > p) {
            SplitPreformattedText(p, int(pLast - p));
            p = pLast;
        } else if (pEnd - p >= kMaxTextRun) {
            SplitPreformattedText(p, kMaxTextRun);
            p += kMaxTextRun;
        }
        pCursor = p;
        return;
    }

    // The first '>' at or after the last position asked about; pEnd when
    // there is none. Each byte is searched once per call.
    const char* pNextGt = nullptr;
    auto FindGt = [&](const char* pFrom) {
        if (!pNextGt || pNextGt < pFrom) {
            const char* pFound = FindByte(pFrom, pEnd, '>');
            pNextGt = pFound ? pFound : pEnd;
        }
        return pNextGt;
    };

    while (p < pEnd) {
        if (m_dwParseFlags & PF_COMMENT) {
            bool bEnded = false;
            while (p < pEnd) {
                const char c = *p;
                if (c == '<') {
                    ++m_nCommentDepth;
                    ++p;
                } else if (c == '>') {
                    ++p;
                    if (--m_nCommentDepth <= 0) {
                        bEnded = true;
                        break;
                    }
                } else if (c == '-') {
                    if (pEnd - p < 3)
                        break;  // the next block may complete "-->"
                    if (p[1] == '-' && p[2] == '>') {
                        p += 3;
                        bEnded = true;
                        break;
                    }
                    ++p;
                } else {
                    const char* q = p + 1;
                    while (q < pEnd && *q != '<' && *q != '>' && *q != '-')
                        ++q;
                    p = q;
                }
            }
            if (!bEnded) {
                pCursor = m_bFlushing ? pEnd : p;
                return;
            }
            m_dwParseFlags &= ~PF_COMMENT;
            continue;
        }

        if (!(m_dwParseFlags & PF_PRE) && IsHtmlBlank(static_cast<unsigned char>(*p))) {
            while (p < pEnd && IsHtmlBlank(static_cast<unsigned char>(*p)))
                ++p;
            if (!m_bDropBlanks)
                --p;
            if (p >= pEnd)
                break;
        }

        // Text up to a '<' that starts a tag. A tag whose '>' is not within
        // the longest tag is text, so a stray '<' never holds the buffer.
        const char* pText = p;
        const char* pTag = nullptr;
        const char* pTextEnd = pEnd;
        const char* q = p;
        while (q < pEnd) {
            const char* pLt = FindByte(q, pEnd, '<');
            if (!pLt)
                break;
            if (pLt + 1 == pEnd) {
                pTextEnd = pLt;  // the '<' waits with the text
                break;
            }
            const unsigned char n = static_cast<unsigned char>(pLt[1]);
            if (IsHtmlLetter(n) || n == '/' || n == '!' || n == '?') {
                const char* pGt = FindGt(pLt);
                if (pGt - pLt <= kMaxTagLength) {
                    pTag = pLt;
                    pTextEnd = pLt;
                    break;
                }
            }
            q = pLt + 1;
        }

        while (pTextEnd - pText > kMaxTextRun) {
            EmitText(pText, kMaxTextRun);
            pText += kMaxTextRun;
        }
        // A tag is taken only when its '>' has arrived; the text before it
        // waits with it, so the runs do not depend on where blocks end.
        if (!pTag || FindGt(pTag) == pEnd) {
            if (!m_bFlushing) {
                pCursor = pText;
                return;
            }
            // The data has ended: the text is complete and an unfinished
            // tag is lost.
            const char* pLast = pTag ? pTag : pEnd;
            if (pLast > pText)
                EmitText(pText, int(pLast - pText));
            pCursor = pEnd;
            return;
        }
        if (pTextEnd > pText)
            EmitText(pText, int(pTextEnd - pText));
        p = pTag;
        if ((m_dwParseFlags & PF_SCRIPT) && !StartsWithNoCase1252(std::string_view(p, size_t(pEnd - p)), "</SCRIPT")) {
            m_pLastElement->TakeContent(p, 1);
            ++p;
            continue;
        }
        if (m_dwParseFlags & PF_STYLE) {
            // A style sheet's rules are no text: only its end tag counts.
            if (!StartsWithNoCase1252(std::string_view(p, size_t(pEnd - p)), "</STYLE")) {
                ++p;
                continue;
            }
            m_dwParseFlags &= ~PF_STYLE;
        }
        if (p[1] == '?') {
            // A processing instruction ("<?xml ...?>") is neither tag nor
            // text, nor are the blanks after it.
            p = FindGt(p) + 1;
            m_bDropBlanks = TRUE;
            continue;
        }
        if (p[1] == '!' && p + 3 < pEnd && p[2] == '-' && p[3] == '-') {
            m_dwParseFlags |= PF_COMMENT;
            m_nCommentDepth = 0;
            continue;
        }
        if (p[1] == '/')
            EndTag(p);
        else
            StartTag(p);
    }
    pCursor = p;
}

Element* CHtmlParser::CreateEndElement(const char*& pCursor)
{
    const int nType = LookupTag(pCursor + 2);
    const char* pGt = FindTagEnd(pCursor);
    pCursor = pGt ? pGt + 1 : pCursor + std::strlen(pCursor);
    if (nType == TAG_TABLE) {
        auto* pEnd = new Element_ENDTABLE(m_pInnermostTable);
        if (m_pInnermostTable)
            m_pInnermostTable = m_pInnermostTable->m_pParentTable;
        return pEnd;
    }
    auto* pEnd = new Element_END(nType);
    if (nType == TAG_TD || nType == TAG_TH || nType == TAG_TR)
        pEnd->m_pTable = m_pRepairTable ? m_pRepairTable : m_pInnermostTable;
    return pEnd;
}

void CHtmlParser::InsertRepairTag(const char* pszTag, Element_TABLE* pTable)
{
    const char* p = pszTag;
    m_pRepairTable = pTable;
    if (p[1] == '/')
        EndTag(p);
    else
        StartTag(p);
    m_pRepairTable = nullptr;
}

void CHtmlParser::EndTag(const char*& pCursor)
{
    Element* pElement = CreateEndElement(pCursor);
    const BOOL bKept = m_pTableRepair->Filter(pElement);
    if (bKept)
        AddElement(pElement);
    if (pElement->GetType() == TAG_END) {
        switch (static_cast<Element_END*>(pElement)->m_nEndedType) {
        case TAG_FORM:
            m_pCurrentForm = nullptr;
            m_pCurrentSelect = nullptr;
            break;
        case TAG_SELECT: m_pCurrentSelect = nullptr; break;
        case TAG_PRE:
        case TAG_LISTING:
        case TAG_PLAINTEXT:
        case TAG_XMP: m_dwParseFlags &= ~PF_PRE; break;
        case TAG_SCRIPT: m_dwParseFlags &= ~(PF_SCRIPT | PF_CONTENT); break;
        case TAG_H1:
        case TAG_H2:
        case TAG_H3:
        case TAG_H4:
        case TAG_H5:
        case TAG_H6:
        case TAG_TD:
        case TAG_TH:
        case TAG_TR: m_bDropBlanks = TRUE; break;
        default: break;
        }
    } else {
        m_bDropBlanks = TRUE;
    }
    if (!bKept)
        delete pElement;
}

void CHtmlParser::StartTag(const char*& pCursor)
{
    const int nType = LookupTag(pCursor + 1);
    if (nType == TAG_BASECLASS && StartsWithNoCase1252(std::string_view(pCursor, ::strnlen(pCursor, 7)), "<STYLE") &&
        !IsHtmlLetter(static_cast<unsigned char>(pCursor[6])) && !IsHtmlDigit(static_cast<unsigned char>(pCursor[6])))
        m_dwParseFlags |= PF_STYLE;
    Element* pElement = CreateElement(nType);
    if (!m_pTableRepair->Filter(pElement)) {
        pElement->Element::ParseAttributes(pCursor);
        delete pElement;
        return;
    }
    Append(pElement);
    if (nType == TAG_TR || nType == TAG_TD || nType == TAG_TH)
        static_cast<TableItemBase*>(pElement)->m_pTable = m_pInnermostTable;
    // Only these types make form controls; the cast is asked of them alone.
    const bool bControlType = nType == TAG_INPUT || nType == TAG_SELECT || nType == TAG_TEXTAREA;
    auto* pControl = bControlType ? dynamic_cast<Element_INPUT*>(pElement) : nullptr;
    if (pControl) {
        pControl->m_pForm = m_pCurrentForm;
        pControl->m_pFormFont = m_pFonts->Get(FONT_FIXED);
        pControl->m_pParentWindow = m_pCurrentForm ? m_pDocument->GetControlParent() : nullptr;
    } else if (nType == TAG_OPTION) {
        static_cast<Element_OPTION*>(pElement)->m_pSelect = m_pCurrentSelect;
    } else if (nType == TAG_FORM) {
        auto* pForm = static_cast<Element_FORM*>(pElement);
        pForm->m_bOwnHost = IsOwnServiceHost(m_pDocument->GetURL());
        pForm->m_bUtf8 = m_pUtf8 != nullptr;
        m_pCurrentForm = pForm;
    }
    pElement->ParseAttributes(pCursor);
    if (nType == TAG_SELECT && m_pCurrentForm)
        m_pCurrentSelect = static_cast<Element_SELECT*>(pElement);
    if (nType == TAG_TABLE) {
        auto* pTable = static_cast<Element_TABLE*>(pElement);
        pTable->m_pParentTable = m_pInnermostTable;
        m_pInnermostTable = pTable;
    }
    pElement->ApplyStyle(m_pCurrentFont, m_dwCurrentStyle, *m_pFonts);
    pElement->SetStyle(m_pCurrentFont, m_dwCurrentStyle);

    const DWORD dwFlags = pElement->GetFlags();
    if (!(m_dwParseFlags & PF_PRE) && (dwFlags & EF_SWALLOWBLANKS))
        m_bDropBlanks = TRUE;
    if (nType == TAG_VELNARO)
        m_pDocument->MarkMacroPage();
    else if (nType == TAG_ISINDEX)
        SynthesizeIsindexForm(static_cast<Element_ISINDEX*>(pElement));
    if (dwFlags & EF_FORMCONTROL)
        m_pDocument->AddFormControl(pElement);
    if (pControl && pControl->m_pImage) {
        // An image button's picture follows it in the page.
        Element_IMG* pImage = pControl->m_pImage;
        pImage->ApplyStyle(m_pCurrentFont, m_dwCurrentStyle, *m_pFonts);
        pImage->SetStyle(m_pCurrentFont, m_dwCurrentStyle);
        Append(pImage);
        RegisterImage(pImage);
    }
    if (dwFlags & EF_IMAGE) {
        RegisterImage(static_cast<Element_IMG*>(pElement));
    } else if (nType == TAG_BODY) {
        m_pDocument->SetBodyColors(static_cast<Element_BODY*>(pElement));
        CString strBackground;
        if (pElement->GetAttributeValue("background", strBackground) && !strBackground.IsEmpty()) {
            const std::string strTag = "<img src=\"" + EncodeForAttribute(strBackground) + "\">";
            auto* pImage = new Element_IMG;
            const char* p = strTag.c_str();
            pImage->ParseAttributes(p);
            pImage->SetFlag(EF_BACKGROUND);
            m_pDocument->AdoptBackground(pImage);
            RegisterImage(pImage);
        }
    } else if (pElement->GetType() == TAG_PRE) {
        // LISTING, PLAINTEXT and XMP elements are PRE elements too.
        m_dwParseFlags |= PF_PRE;
    } else if (nType == TAG_SCRIPT) {
        m_dwParseFlags |= PF_SCRIPT;
    }
    if (pElement->TakeContent("", 0))
        m_dwParseFlags |= PF_CONTENT;
}

void CHtmlParser::SynthesizeIsindexForm(Element_ISINDEX* pElement)
{
    std::string text = "<FORM METHOD=GET ACTION=\"";
    text += pElement->m_strHref.str();
    text += "\">";
    if (pElement->m_bHasPrompt) {
        text += pElement->m_strPrompt.str();
        text += ' ';
    } else {
        text += "This is a searchable index. Enter search keywords: ";
    }
    text += "<INPUT NAME=formISINDEX size=32></FORM>";
    const char* p = text.c_str();
    Tokenize(p);
}

void CTextParser::Begin()
{
    CHtmlParser::Begin();
    const char* p = "<HTML><HEAD><TITLE>TXT file</TITLE></HEAD><BODY><PRE>";
    Tokenize(p);
    m_dwParseFlags |= PF_PLAINTEXT;
}

void CTextParser::End()
{
    m_dwParseFlags &= ~PF_PLAINTEXT;
    if (GetBufferSpace() > 20) {
        std::memcpy(GetBuffer(), "</PRE></BODY></HTML>", 20);
        Process(20);
    }
    CHtmlParser::End();
}

CImageFileParser::CImageFileParser(IHtmlDocument* pDocument, LPCTSTR pszAddress) : CHtmlParser(pDocument)
{
    Begin();
    std::string text = "<HTML><HEAD><TITLE>Image file</TITLE></HEAD><BODY><IMG SRC=\"";
    text += EncodeForAttribute(pszAddress ? pszAddress : "");
    text += "\"><P></BODY></HTML>";
    const char* p = text.c_str();
    Tokenize(p);
    End();
}

int AskUnrecognizedType()
{
    switch (AfxMessageBox(IDS_UNRECOGNIZED_TYPE, MB_YESNOCANCEL)) {
    case IDYES: return 0;
    case IDNO: return 2;
    default: return -1;
    }
}
