// A message shown as a page: the raw text of an article or mail (an optional
// header, then the body) becomes one preformatted block of HTML — up to
// three header rows, a rule, and the body line by line. MIME multipart
// bodies are split at the boundary their content type names, each part
// converted by a nested decoder; base64, quoted-printable and x-uue bodies
// are decoded and shown as text; pictures (encoded parts or uuencoded
// blocks) become in-memory documents shown through image tags.
//
// CMessageParser is the sink the retrieval feeds; it stages the HTML it
// makes straight in the HTML parser's buffer and hands it over once per
// block of input.
#pragma once
#include "html/htmlparser.h"
#include "platform/base/str.h"

#include <memory>
#include <string>
#include <string_view>

class CMessageParser;
class CMsgHeader;
class CStreamDecoder;

class CMessageDecoder {
public:
    // Mode 1 shows the message's header rows; mode 0 (a MIME part) reads its
    // header without showing it.
    CMessageDecoder(CMessageParser* pParser, int nMode);
    virtual ~CMessageDecoder();
    CMessageDecoder(const CMessageDecoder&) = delete;
    CMessageDecoder& operator=(const CMessageDecoder&) = delete;

    enum LineKind { kindBegin = 0, kindEnd = 1, kindBoundary = 2, kindClosingBoundary = 3, kindOther = 4 };
    enum State { stateText = 0, statePart = 1, stateUuencoded = 2 };

    // Consumes header bytes and whole lines with their line ends; a last
    // line without its end is left for the next call. Returns the bytes used.
    int Write(const char* pData, int nLength);
    // A part's lines as its parent hands them on: what cannot be used yet
    // is kept for the next ones.
    void Feed(const char* pData, int nLength);
    // The data is over: what waits is taken as complete, decoded text that
    // has no line end yet is shown, and a picture is complete.
    void Finish();

    int ClassifyLine(const char* pLine, int nLength) const;
    int GetState() const { return m_nState; }

private:
    int WriteHeader(const char* pData, int nLength);
    void OnHeaderComplete();
    // A line of the text as it came: into the code page, then shown.
    void TextLine(const char* pLine, int nLength);
    // A line already in the code page.
    void ShowLine(std::string_view line);
    void PartLine(const char* pLine, int nLength, const BYTE* pDecoded, int nDecoded);
    void UudecodedLine(const BYTE* pDecoded, int nDecoded);
    void EndPart(const char* pLineStart);
    void EndPicture();
    // A picture when the bytes begin with an image signature: its buffer is
    // made and its tag written.
    BOOL StartPicture(const BYTE* pData, int nLength);
    void AppendPicture(const BYTE* pData, int nLength);
    // Decoded text: shown line by line as its line ends arrive.
    void ShowDecodedText(const BYTE* pData, int nLength);
    void FlushDecodedText();
    // An HTML body gathered whole, shown as its text.
    void FlushHtml();

    int m_nMode;
    CMessageParser* m_pParser;  // not owned
    std::unique_ptr<CMsgHeader> m_pHeader;
    std::unique_ptr<CStreamDecoder> m_pStreamDecoder;
    int m_nState = stateText;
    int m_nPreviousState = stateText;
    CString m_strBoundary;  // from a multipart content type only
    LONG m_nPicture = 0;    // the live memory buffer's number; 0 for none
    int m_nPending = 0;
    std::unique_ptr<CMessageDecoder> m_pNested;
    std::string m_strCarry;        // Feed's bytes waiting for more
    std::string m_strDecodedText;  // decoded text after its last line end
    BOOL m_bDecodedSeen = FALSE;   // the encoded body's first bytes were judged
    BOOL m_bUuFirstData = FALSE;   // no data line of the uuencoded block yet
    BOOL m_bFinal = FALSE;         // no more data: a last line end is whole
    CString m_strCharset;          // declared for the text; empty: the code page's
    BOOL m_bHtml = FALSE;          // the text is an HTML document
    std::string m_strHtml;         // its lines until the end
};

class CMessageParser : public CHtmlParser {
public:
    static constexpr int kInputBufferSize = 32767;

    explicit CMessageParser(IHtmlDocument* pDocument);
    ~CMessageParser() override;

    void Begin() override;
    BYTE* GetBuffer() override;
    int GetBufferSpace() override;
    void Process(int nCount) override;
    void End() override;

    // Stages HTML; what does not fit is handed over and staging goes on.
    void Write(const char* pData, int nLength);
    void WriteString(const char* pszText);
    // Text of the message, never taken as markup: '&', '<' and '>' become
    // character references.
    void WriteText(const char* pData, int nLength);
    void Flush();
    void WriteHeaderRows(const CMsgHeader& header);

protected:
    // Hands the staged bytes, which lie at the HTML parser's buffer, to it.
    virtual void ProcessStaged(int nCount);

private:
    void ResetStaging();
    void Convert(int nTotal);

    std::unique_ptr<CMessageDecoder> m_pDecoder;
    std::unique_ptr<char[]> m_pInput;
    int m_nHeld = 0;
    char* m_pStaging = nullptr;
    int m_nCapacity = 0;
    int m_nStaged = 0;
};
