// The body file "messages.bdy": bodies one after another, each found by the
// offset and length its header records. Bodies are only ever appended; the
// file is opened and closed for every read or append.
//
// It also splits a body into its parts (mail/mimeparse.cpp): the parts of a
// MIME multipart body by boundary, the parts of the older encoded form by
// their line counts, and the inline uuencoded files of a plain text body,
// each described by a CAttachmentInfo.
#pragma once
#include <memory>
#include <string_view>
#include <vector>
#include "mail/attachinfo.h"
#include "platform/base/collections.h"
#include "platform/base/str.h"

class CMsgBody {
public:
    CMsgBody() = default;
    explicit CMsgBody(const CString& strBodyPath) : m_strBodyPath(strBodyPath) {}

    // The bytes read into strOut; a missing body file is made empty.
    LONG ReadBody(LONG nLength, LONG nOffset, CString& strOut);
    // Appends the body of a message text: everything up to the last CR LF
    // "." CR LF, the line break that ends the last line included (a text
    // without that terminator is stored whole; a text of five bytes or less
    // stores nothing). The offset of the new body, -1 when it could not be
    // written. GetStoredLength tells its length.
    LONG AppendText(const CString& strText);
    // The same for a file, from byte nOffset to its end.
    LONG AppendFromFile(LPCTSTR lpszPath, LONG nOffset);
    // Appends a body already in its stored form (StoredBodyOf), whole.
    LONG AppendStored(std::string_view stored);
    // Appends a copy of a range of the body file; the new offset or -1.
    LONG CopyRange(LONG nOffset, LONG nLength);
    LONG GetStoredLength() const { return m_nStoredLength; }

    // The stored length of a message text by the rule above.
    static LONG BodyLengthOf(const char* pText, LONG nLength);

    const CString& GetPath() const { return m_strBodyPath; }

    // --- MIME parts ------------------------------------------------------------
    // Walks the parts of a multipart body between lines "--boundary"
    // (compared exactly); a multipart part is walked in its turn, and of a
    // multipart/alternative only the alternative shown as the text is taken.
    // With bCollect FALSE (testing) it stops at the first attachment and
    // answers -1, else 0 when the walk ended. Offsets are within text.
    // bAlternative: the body itself is a multipart/alternative.
    int ParseMimeParts(const char* pszBoundary, std::string_view text, BOOL bCollect, BOOL bAlternative = FALSE);
    // Fills kind, name and encoding from a part's header block; returns 1.
    int ParsePartHeader(std::string_view header, CAttachmentInfo* pInfo);
    // "name: value" split at the first colon (no colon: all name), both
    // trimmed and stored; the name is lower-cased.
    void AddPartHeaderLine(const CString& strLine);
    // The first stored part field of that name, or NULL.
    LPCTSTR GetPartField(LPCTSTR lpszName) const;
    // TRUE when the content type names plain text the reader can show.
    BOOL IsPlainText(const CString& strValue) const;
    // Rebuilds the part list of a plain text body: text parts and the inline
    // uuencoded files between them; the number of parts.
    int SplitUuencoded(std::string_view text);
    // Rebuilds the part list of a body in the older encoded form (RFC 1505)
    // by the value of its "Encoding" field: each comma-separated subfield
    // gives a part's line count (optional on the last) and its type, and a
    // blank line stands between two parts. Text and message parts are shown;
    // a uuencoded part is the file its begin line names; a part of another
    // type is a file of that type, kept as it came. Lines the field does not
    // count are a text part of their own. The number of parts.
    int ReadEncodedParts(std::string_view text, const CString& strEncoding);
    // 0 no, 1 a boundary line, 2 the closing boundary line.
    static int IsBoundaryLine(const CString& strBoundary, std::string_view line);
    // The end of a part's header block (where its empty line begins), the
    // length when there is none; -1 when it names a file and bAllowNamed is FALSE.
    static int PartHeaderEnd(std::string_view part, BOOL bAllowNamed);

    int GetPartCount() const { return int(m_parts.size()); }
    CAttachmentInfo* GetPart(int nIndex) const;
    // The content type of a part the walk found, lower-cased; empty when the
    // part has none (or the parts came from elsewhere).
    CString GetPartType(int nIndex) const;
    // The caller takes the parts over.
    std::vector<std::unique_ptr<CAttachmentInfo>> TakeParts() { return std::move(m_parts); }

private:
    // Part nesting deeper than this is left closed.
    static constexpr int kMaxNesting = 16;
    struct CPartSpan {
        size_t nStart, nEnd;
    };
    struct CBoundaryLine {
        size_t nLine, nNext;  // where the line starts, where the next one does
        int nKind;            // as IsBoundaryLine answers
    };
    // The first boundary line at or after nFrom; FALSE when there is none.
    static BOOL FindBoundaryLine(const CString& strBoundary, std::string_view text, size_t nFrom, CBoundaryLine& line);
    // The part after an opening boundary line, without the line end before
    // the next boundary line, which becomes the opening one; FALSE after the
    // closing line or the last part.
    static BOOL NextPartSpan(const CString& strBoundary, std::string_view text, CBoundaryLine& opening,
                             CPartSpan& span);
    // The parts between the boundary lines of a text.
    static std::vector<CPartSpan> SplitAtBoundary(const CString& strBoundary, std::string_view text);
    int WalkParts(const CString& strBoundary, std::string_view text, size_t nBase, int nDepth, BOOL bCollect);
    int WalkAlternatives(const CString& strBoundary, std::string_view text, size_t nBase, int nDepth, BOOL bCollect);
    // One part at nOffset of the whole text; -1 when testing stops.
    int TakePart(std::string_view part, size_t nOffset, int nDepth, BOOL bCollect);
    // The stored part's content type, lower-cased.
    CString GetContentType() const;

    LONG Append(const char* pData, LONG nLength);

    CString m_strBodyPath;
    LONG m_nStoredLength = 0;
    std::vector<std::unique_ptr<CAttachmentInfo>> m_parts;
    std::vector<CString> m_partTypes;  // beside m_parts when the MIME walk made them
    CStringArray m_partNames;          // of the part being read, lower-cased
    CStringArray m_partValues;
    bool m_bFirstTextSeen = false;
};

// The one form of a message's text in the store, and in the memory of a
// message that stands for one (received, stored, read from a file, a news
// article): as it travels, a dot doubled at the start of every line that
// begins with one, as received mail comes. Every writer of a body makes it
// with StoredBodyOf and every reader takes the text back with
// TextOfStoredBody; each undoes the other, byte for byte. A message being
// composed holds its text until it is made ready to go
// (CMsgHeader::BuildOutgoingMime), which gives it the stored form and the
// terminating line.
std::string StoredBodyOf(std::string_view text);
std::string TextOfStoredBody(std::string_view stored);

// The value of a parameter ("boundary", "name", "filename") of a header
// value such as a content type, as RFC 2045 and RFC 2231 write them: quoted
// or not, the name compared whole and without regard to case, continued and
// charset-marked forms put together. FALSE when it is not there.
BOOL GetParameter(const CString& strValue, LPCTSTR lpszParam, CString& strOut);
// The one rule for what names a part a file, for the parts of a multipart
// body and for a message that is one part: the "filename" of its
// disposition, else the "name" of its content type, RFC 2047 words decoded.
// FALSE when neither names one.
BOOL GetPartFileName(LPCTSTR lpszDisposition, LPCTSTR lpszType, CString& strName);
// The boundary of a multipart content type, as written, in place of the
// content type; FALSE (content type unchanged) when it has none.
BOOL GetMultipartBoundary(CString& strContentType);
// A line "begin", a blank, a mode of three digits above 0, a blank, a name.
BOOL IsUuBeginLine(const CString& strLine);
// Looks backwards from nPos, over at most nLength characters, for "[[" and
// answers the word after it up to ':' (an attachment marker of the display
// text); FALSE when there is none.
BOOL FindAttachmentMarker(std::string_view text, int nPos, int nLength, CString& strOut);
