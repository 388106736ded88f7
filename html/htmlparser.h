// The HTML sink: receives a page block by block, checks its rating label,
// tokenizes what is complete into elements and hands them to the document.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "core/labelcheck.h"
#include "html/element.h"
#include "net/parser.h"
#include "platform/base/codepage.h"

class IHtmlDocument;
class CElementList;
class Element_IMG;
class Element_ISINDEX;
class Element_TABLE;
class Element_FORM;
class Element_SELECT;
class TableRepair;

// Parse flags.
enum : DWORD {
    PF_RATINGPENDING = 0x001,
    PF_PRE = 0x010,
    PF_CONTENT = 0x020,
    PF_PLAINTEXT = 0x040,
    PF_SCRIPT = 0x080,
    PF_COMMENT = 0x100,
    PF_STYLE = 0x200,  // inside STYLE: its content is no page text
};

constexpr int kParseBufferSize = 32767;
// Room kept for the terminating zero and what End appends.
constexpr int kParseBufferSpace = 32763;
// What converting a block may add to it: the held start of a character
// the block before cut.
constexpr int kCharsetCarry = 3;
// How far into a page its character set is looked for: as far as the
// rating label, so a page is held back no longer for one than the other.
constexpr int kCharsetWindow = 512;
// Longest text run emitted in one piece.
constexpr int kMaxTextRun = 16383;
// Longest tag: a '<' with no '>' within this many bytes is text. With the
// longest run waiting in front of it, the buffer still has room.
constexpr int kMaxTagLength = 16000;

class CHtmlParser : public CParser {
public:
    explicit CHtmlParser(IHtmlDocument* pDocument);
    ~CHtmlParser() override;

    void Begin() override;
    BYTE* GetBuffer() override;
    int GetBufferSpace() override;
    void SetHeader(CHeader* pHeader) override;
    void Process(int nCount) override;
    void End() override;

    // Feeds generated HTML as if it had arrived.
    void ProcessString(const char* pszText);
    void AddElement(Element* pElement);
    void Append(Element* pElement);
    void RegisterImage(Element_IMG* pElement);

    // Consumes complete tags and text from pCursor (zero-terminated); on
    // return pCursor is at the first byte that waits for more data.
    void Tokenize(const char*& pCursor);
    void SynthesizeIsindexForm(Element_ISINDEX* pElement);
    // Adds an element the table repair inserts ("<TR>", "</TD>" ...) by the
    // usual path, without offering it to the repair; end tags of cells and
    // rows belong to pTable.
    void InsertRepairTag(const char* pszTag, Element_TABLE* pTable);

    DWORD GetParseFlags() const { return m_dwParseFlags; }
    Element_TABLE* GetInnermostTable() const { return m_pInnermostTable; }
    const CPageRatingCheck& GetRatingCheck() const { return m_ratingCheck; }

protected:
    void SplitPreformattedText(const char* pText, int nCount);
    // Offers an element to the table repair and adds it when kept.
    void AddFiltered(Element* pElement);
    void EmitText(const char* pText, int nLength);
    void StartTag(const char*& pCursor);
    void EndTag(const char*& pCursor);
    Element* CreateEndElement(const char*& pCursor);
    void Refuse();
    // Copies the text into the buffer after what is held and processes it.
    void FeedText(const char* pText, int nLength);
    // Turns the page's bytes that arrived after what is held into the code
    // page, nCount becoming their new length. The character set is chosen
    // from the reply, else from the page's first bytes, which wait (FALSE)
    // until they name one or are too many to be waiting for it.
    BOOL TakeArrived(int& nCount);

    DWORD m_dwParseFlags = 0;
    CFont* m_pCurrentFont = nullptr;
    DWORD m_dwCurrentStyle = 0;
    char* m_pBuffer = nullptr;
    CElementList* m_pElements;
    const CHtmlFontTable* m_pFonts;
    int m_nHeld = 0;
    IHtmlDocument* m_pDocument;
    Element* m_pLastElement;
    std::unique_ptr<TableRepair> m_pTableRepair;
    int m_nCommentDepth = 0;
    BOOL m_bDropBlanks = FALSE;
    Element_TABLE* m_pInnermostTable = nullptr;
    Element_TABLE* m_pRepairTable = nullptr;  // while an inserted end tag is made
    Element_FORM* m_pCurrentForm = nullptr;
    Element_SELECT* m_pCurrentSelect = nullptr;
    CPageRatingCheck m_ratingCheck;
    BOOL m_bRefused = FALSE;
    BOOL m_bFlushing = FALSE;  // End: nothing more will come
    BOOL m_bOwnText = FALSE;   // End: tags of the parser's own, not the page's source
    BOOL m_bFeeding = FALSE;   // text the program made, already in the code page
    BOOL m_bCharsetChosen = FALSE;
    BOOL m_bDataEnded = FALSE;
    // Set for a page in UTF-8; none for one in the code page.
    std::unique_ptr<CUtf8Stream> m_pUtf8;
    // The first registered element of each image source: the list the
    // document keeps is searched through this.
    std::unordered_map<std::string, Element_IMG*> m_images;
};

// Plain text shown as preformatted HTML.
class CTextParser : public CHtmlParser {
public:
    using CHtmlParser::CHtmlParser;
    void Begin() override;
    void End() override;
};

// An image file shown as a page holding one IMG element. The page is
// complete when the constructor returns.
class CImageFileParser : public CHtmlParser {
public:
    CImageFileParser(IHtmlDocument* pDocument, LPCTSTR pszAddress);
};

// For content of a type without a handler: 0 save to a file, 2 show as
// text, -1 cancel.
int AskUnrecognizedType();

// The element every creation chain starts at.
Element* GetDefaultElement();
