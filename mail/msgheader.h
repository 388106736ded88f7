// A mail message: its header fields, where its body lies in the body file,
// the body while it is in memory, its parts and a few state words. The folder
// store keeps one per message; news derives its article header from it.
#pragma once
#include "platform/base/cells.h"
#include "platform/base/collections.h"
#include "platform/base/object.h"
#include "platform/base/str.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CAttachmentInfo;

class CMsgHeader : public CObject {
    DECLARE_SERIAL(CMsgHeader)
public:
    // A store or a group makes its headers by the hundred thousand, and
    // frees them together: they are cells (platform/base/cells.h).
    static void* operator new(size_t nSize) { return CutCell(CellKind::headers, nSize); }
    static void operator delete(void* p, size_t nSize) noexcept { FreeCell(p, nSize); }
    static void* operator new(size_t, void* p) noexcept { return p; }
    static void operator delete(void*, void*) noexcept {}

    enum State : LONG { stateQueued = 0, stateNormal = 1, stateSavedUnsent = 2 };
    // Set ("TRUE") on an Outbox message whose whole text went to the server
    // without the server's answer coming back: the server may hold it, so
    // it is not sent again unless the user sends it. Never transmitted.
    static constexpr char kSendUnknownField[] = "x-SendUnknown";
    // An Outbox message's token in the record of a sending (mail/sendrecord.h).
    static constexpr char kSendIdField[] = "x-SendId";
    // A file a draft keeps attached, by its path; one field a file.
    static constexpr char kDraftFileField[] = "x-DraftFile";
    // The store's marks, each "TRUE" when set: the message goes at the next
    // compression; it was answered (the second name is an older form).
    static constexpr char kMarkDeleteField[] = "MarkDelete";
    static constexpr char kReplyStatusField[] = "x-Reply-Status";
    static constexpr char kOldReplyStatusField[] = "Reply-Status";
    // The body file no longer holds the message's body whole.
    static constexpr char kBodyCutField[] = "x-BodyCut";
    // The mail file that private message WM_MAIL_SAVE_TO_FILE writes.
    static constexpr char kSavePathField[] = "x-SavePath";
    enum Kind : int { kindPlain = 0, kindEncoded = 1505, kindMime = 1521 };

    CMsgHeader();
    ~CMsgHeader() override;
    CMsgHeader(const CMsgHeader&) = delete;
    CMsgHeader& operator=(const CMsgHeader&) = delete;

    // Fills this header from a message file, read until its header block
    // has ended however long it is; the body stays in the file after the
    // header block, and the body length counts what was read of it. A file
    // that cannot be opened leaves the header empty with header length 0.
    void ParseFile(LPCTSTR lpszPath);
    // Fills this header from text in memory; the header block becomes the
    // header text, and the body length is the given one.
    void ParseText(const CString& strText, LONG nBodyLength);
    // Copies everything but header length, parse state and scan result.
    void Clone(const CMsgHeader& other);
    // Appends a copy of a range of the body file to its end; the offset of
    // the copy, -1 when it could not be written.
    LONG CopyBody(LPCTSTR lpszBodyPath, LONG nOffset, LONG nLength) const;
    // Empties what the parser fills; the read flag and the state stay.
    void Clear();
    void RemoveAttachments();
    // The files in the attachment names kept as the draft's fields, in
    // place of those it kept before; and the files a draft keeps, added to
    // the names given.
    void KeepDraftFiles();
    void TakeDraftFiles(CStringArray& names) const;

    // Whether the last sending of the message ended without the server's
    // answer (kSendUnknownField).
    BOOL IsSendUnknown() const;
    // Queued and not in doubt: the Outbox offer sends it.
    BOOL IsWaitingToSend() const { return m_nState == stateQueued && !IsSendUnknown(); }

    // Field names compare without regard to case; the first match wins.
    LPCTSTR GetField(LPCTSTR lpszName) const;
    // Whether one of the program's own marks is set: a field of exactly that
    // name holding exactly "TRUE".
    BOOL HasMark(LPCTSTR lpszName) const;
    // The value of the field of exactly that name; null when there is none.
    LPCTSTR GetOwnField(LPCTSTR lpszName) const;
    // Sets the mark (bSet) or takes it off: every field a lookup of the name
    // would find goes, and a set mark is added in its exact form.
    void SetMark(LPCTSTR lpszName, BOOL bSet = TRUE);
    // Takes out every field that names one of the program's own
    // (IsInternalField): a message that arrives brings none of them in.
    // How many went.
    int RemoveInternalFields();
    // TRUE when an existing field got the value, FALSE when the pair was appended.
    BOOL SetField(LPCTSTR lpszName, LPCTSTR lpszValue);
    void AddField(LPCTSTR lpszName, LPCTSTR lpszValue);
    // Room for that many fields, for a header about to get them one by one,
    // and for that many bytes of their names and values in all.
    void ReserveFields(int nCount, int nTextBytes = 0);
    int GetFieldCount() const { return int(m_fields.size()); }
    // An index out of range throws std::out_of_range.
    CString GetFieldName(int nIndex) const;
    CString GetFieldValue(int nIndex) const;
    BOOL IsHeaderComplete() const { return m_nParseState == 2; }

    // A null text empties the body; the body length follows the text.
    void SetBody(LPCTSTR lpszText);
    // NULL when there is no body text.
    LPCTSTR GetBody() const;
    LPCTSTR AppendBody(LPCTSTR lpszText);

    // The header length: the bytes up to and including the first empty
    // line, 0 when there is none (then the whole text is body).
    virtual int ParseHeader(const char* pText, int nLength);
    // Resumable: consumes whole header lines and returns the bytes used; a
    // line is taken only once the next one shows whether it is continued, so
    // the caller hands the unused rest again with more text.
    int ParseHeaderLines(const char* pBuffer, int nLength);
    void AddHeaderLine(const CString& strLine);

    // The address of the named field's first mailbox as RFC 5322 reads it
    // (common/mailaddress.h), empty when it holds none with an "@".
    void GetAddress(LPCTSTR lpszName, CString& strOut) const;
    // The whole field with its RFC 2047 encoded words decoded into the code
    // page; empty when the field is absent. Whatever builds a message, a
    // file, an address, a match or a search from a field reads this.
    CString GetDecodedField(LPCTSTR lpszName) const;
    // A field is painted by its first this many characters: a header of any
    // length keeps its fields, and a line of megabytes would hold up every
    // paint of the list and the reading window.
    static constexpr int kLongestShownField = 4096;
    // The texts below are only painted (list rows, the reading window's
    // header lines, titles, status text): they are cut, and never feed a
    // reply, a file or a match.
    // The name the message list shows for the field, decoded as
    // GetDecodedField decodes.
    void GetDisplayAddress(LPCTSTR lpszName, CString& strOut) const;
    // The first characters of the field, decoded as GetDecodedField decodes.
    CString GetFieldForDisplay(LPCTSTR lpszName) const;
    BOOL HasMimeVersion(CString& strOut) const;
    BOOL HasEncodingField(CString& strOut) const;
    // kindMime, kindEncoded or kindPlain: selects the body reader.
    int GetMimeKind() const;
    int GetAttachmentCount() const { return m_parts.GetSize(); }
    CAttachmentInfo* GetPartAt(int nIndex) const;
    // The header takes the part over.
    void AddPart(CAttachmentInfo* pPart);

    // The header block as transmitted: each field as name, ": ", value and
    // CR LF, then an empty line. Line breaks inside a name or value become
    // blanks, so no value can start a field or the body of its own.
    CString BuildHeaderText() const;

    // --- MIME parts and the text shown (mail/msgtext.cpp) ---------------
    // The body lives in memory (m_strBodyText) or in the body file
    // lpszBodyPath at the header's offset and length; stored bodies keep the
    // transfer's doubled dots, which every reader here takes off.
    CString GetRawBody(LPCTSTR lpszBodyPath) const;
    // Fills the part records once (later calls only list them); the names
    // of the attachments go to names; answers how many attachments.
    int ScanAttachments(CStringArray& names, LPCTSTR lpszBodyPath);
    // Sets the attachment flag; answers it for MIME messages, else 0.
    int DetectAttachments(LPCTSTR lpszBodyPath);
    BOOL HasMimeAttachments(const CString& strBoundary, LPCTSTR lpszBodyPath) const;
    // The text the reading window shows: text parts decoded, each
    // attachment as a marker line naming it.
    void GetBodyText(CString& strOut, LPCTSTR lpszBodyPath) const;
    // strText in: the body; out: the display text of that kind.
    void GetMimeText(CString& strText) const;
    void GetEncodedText(CString& strText) const;
    void BuildPlainDisplayText(CString& strText) const;
    // 1 when a field value or the display text holds the text (case
    // ignored), else -1.
    int ContainsText(LPCTSTR lpszText, LPCTSTR lpszBodyPath) const;

    // --- Outgoing messages (mail/outgoing.cpp) --------------------------
    // Turns the composed message (header text, body text, the files in the
    // attachment names) into its transmission form; mode 4 forwards the
    // stored parts of the message too. FALSE, with the user told, when an
    // attachment cannot be read: the message must not be queued then.
    BOOL BuildOutgoingMime(int nMode, LPCTSTR lpszBodyPath = nullptr);
    BOOL BuildForwardMime(LPCTSTR lpszBodyPath);
    // A copy of the prepared message in the scratch file "lastmsg.$$$".
    BOOL WriteLastMessageCopy() const;
    // Header text from the fields and the stored body (already in its
    // transmission form) with the terminating line, ready to transmit.
    BOOL PrepareForSending(LPCTSTR lpszBodyPath);
    // A stored message sent again: From, To, Date (now), Subject and cc, its
    // display text as the body, prepared as a new message would be.
    BOOL PrepareResend(CMsgHeader& out, const CString& strFullName, const CString& strReturnAddress,
                       LPCTSTR lpszBodyPath) const;
    // The header block to transmit: the program's own fields left out, and
    // values with characters beyond ASCII written as RFC 2047 words.
    CString BuildTransmitHeaderText() const;

    // Body offset, body length, read flag, attachment flag, state, names,
    // values, parts.
    void Serialize(CArchive& ar) override;

    CStringArray m_attachmentNames;
    LONG m_nScanResult = 0;
    LONG m_nBodyOffset = 0;
    LONG m_nBodyLength = 0;
    LONG m_bRead = 0;
    LONG m_nState = stateQueued;
    LONG m_nAttachmentFlag = 0;  // 1 for a message carrying attachments
    LONG m_nHeaderLength = 0;
    LONG m_nPartCount = 0;
    CString m_strHeaderText;
    CString m_strBodyText;
    LONG m_nParseState = 0;

private:
    void DeleteParts();
    // The first field of that name (case ignored), -1 when none.
    int FindField(LPCTSTR lpszName) const;

    // A field's name and value: where each lies in the field text, and its
    // length. Both are followed there by a NUL.
    struct FieldAt {
        uint32_t nName;
        uint32_t nNameLength;
        uint32_t nValue;
        uint32_t nValueLength;
    };
    // Both cells beside the header's own.
    using FieldText = std::basic_string<char, std::char_traits<char>, CellAllocator<char, CellKind::headers>>;
    using FieldTable = std::vector<FieldAt, CellAllocator<FieldAt, CellKind::headers>>;
    std::string_view FieldNameAt(const FieldAt& field) const
    {
        return {m_fieldText.data() + field.nName, field.nNameLength};
    }
    std::string_view FieldValueAt(const FieldAt& field) const
    {
        return {m_fieldText.data() + field.nValue, field.nValueLength};
    }
    // Appends the text and its NUL to the field text; returns where it starts.
    uint32_t AppendFieldText(std::string_view text);
    void AppendField(std::string_view name, std::string_view value);
    // The bytes the fields use of the field text.
    size_t LiveFieldBytes() const;
    // The fields as the store keeps them: all names, then all values. When
    // loading, FALSE if there are not as many values as names.
    bool SerializeFields(CArchive& ar);

    // The names and values of all fields in one block, rather than one heap
    // string each: a group's overview makes a hundred thousand headers. A
    // value replaced by a longer one leaves its old bytes unused until the
    // text is next rebuilt.
    FieldText m_fieldText;
    FieldTable m_fields;
    CObArray m_parts;     // of CAttachmentInfo, owned
    CString m_strFolded;  // a folded line waiting for its continuation
};

// "name: value" and CR LF, folded as RFC 5322 folds a long line: a line
// break goes before a blank so that no line is longer than 78 characters
// where a blank allows it (a word longer than that stays whole).
std::string FoldedHeaderLine(std::string_view name, std::string_view value);

// The fields the program keeps for itself; they are never transmitted, and
// never taken from a message that arrives. A name counts as field lookups
// read it: up to its first NUL, without the blanks and line breaks around
// it, in any case.
bool IsInternalField(std::string_view name);

// Dot transparency of message text: mode 1 doubles a dot that begins a line,
// mode 0 takes one dot off a line that begins with two (the pair
// StoredBodyOf and TextOfStoredBody, mail/msgbody.h); other modes change
// nothing. Returns the new length.
int StuffDots(CString& strText, int nMode);

// Local date "YYYYMMDD" and local time "YYYYMMDDhhmmss"; both return TRUE.
BOOL TodayStamp(CString& strOut);
BOOL NowStamp(CString& strOut);

// The current time for a "Date" field: "%a, %d %b %Y %H:%M:%S " then " %s%.2ld%.2ld"
// with the zone's sign, hours and minutes.
void FormatMailDate(CString& strOut);
// The same for a given moment (seconds since 1970), for tests.
void FormatMailDateAt(int64_t nTime, CString& strOut);
