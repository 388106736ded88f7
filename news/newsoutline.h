// The news document's outline as data: one row per source at level 0, the
// articles of a newsgroup source threaded below it (an answer under the
// article it answers, articles of one subject gathered under a group row),
// the three sorted indexes of each source, the unread counters, the read
// state, removals and the moves between articles. The news view draws these
// rows; everything here runs without one.
#pragma once
#include "platform/base/object.h"
#include "platform/base/pointertable.h"
#include "platform/base/str.h"
#include "platform/base/treerows.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDMFolder;
class CMsgHeader;
class CNNTPMsgHeader;
class CNewsArticleGroup;
class CNewsSource;
class CFolderNewsSource;

// The object of a row that stands for a message of a mail folder; neither
// the folder nor the header is owned.
class CMessageInfo : public CObject {
    DECLARE_DYNAMIC(CMessageInfo)
public:
    CMessageInfo(CDMFolder* pFolder, CMsgHeader* pHeader) : m_pFolder(pFolder), m_pHeader(pHeader) {}
    CDMFolder* m_pFolder;
    CMsgHeader* m_pHeader;
};

// A row's record: what the row shows, and which row that is. The row is
// found through the row list's id for it, so it stays right however many
// rows come and go above it.
class CNodeStuff : public CObject {
    DECLARE_DYNCREATE(CNodeStuff)
public:
    CNodeStuff() = default;
    // The object's header must be complete: what the indexes compare is
    // taken from it now.
    explicit CNodeStuff(CObject* pObject);
    CObject* m_pObject = nullptr;
    CTreeRowList::ROWID m_rowId = nullptr;
    // The article shown (null for other rows), and its subject as threading
    // compares it: "re:" prefixes and blanks off, letters in lower case.
    const CNNTPMsgHeader* m_pArticle = nullptr;
    CString m_strSubjectKey;

    // The record's places in the indexes of its source: in each, the
    // records of one key are chained, the last added first.
    static constexpr int kIndexes = 3;
    struct SameKey {
        CNodeStuff* pNewer = nullptr;
        CNodeStuff* pOlder = nullptr;
    };
    SameKey m_sameKey[kIndexes];
};

// Records by a key taken from each: the subject as threading compares it,
// the message id or the last reference. A record goes before those with the
// same key; lookups find the first of them. The threading of a large group
// adds and looks up keys on every article: they are found through an open
// hash table of the chains' first records, which costs no allocation per
// record, and a record leaves its chain without a search.
class CNodeIndex {
public:
    using KeyOf = std::string_view (*)(const CNodeStuff* pNode);
    // Turns a key asked for into the form the records' keys have (null: as it is).
    using Normalize = CString (*)(const char* pszKey);
    // nChain: which of the records' chains (0..2) this index uses.
    CNodeIndex(KeyOf keyOf, int nChain, Normalize normalize = nullptr)
        : m_keyOf(keyOf), m_nChain(nChain), m_normalize(normalize)
    {}
    CNodeIndex(const CNodeIndex&) = delete;
    CNodeIndex& operator=(const CNodeIndex&) = delete;

    void Add(CNodeStuff* pNode);
    // Takes out that very record; FALSE when it is not held.
    BOOL Remove(CNodeStuff* pNode);
    // The first record with the probe's key.
    CNodeStuff* FindElement(const CNodeStuff* pProbe) const;
    CNodeStuff* FindKey(const char* pszKey) const;
    // The record added before this one with the same key; null after the
    // first of them.
    CNodeStuff* FindOlder(const CNodeStuff* pNode) const { return pNode->m_sameKey[m_nChain].pOlder; }
    int GetSize() const { return m_nSize; }
    // Room for that many more keys without growing on the way.
    void Reserve(size_t nMore);

private:
    struct Slot {
        size_t nHash = 0;
        CNodeStuff* pFirst = nullptr;  // null: the slot is free
    };
    // The slot holding the key, or the free slot where it would go.
    size_t FindSlot(std::string_view key, size_t nHash) const;
    // The slot whose chain starts with the record; the table's size when none.
    size_t SlotOfFirst(const CNodeStuff* pNode) const;
    void EraseSlot(size_t nSlot);
    // To nSlots, a power of two; by default twice the size.
    void Grow(size_t nSlots = 0);
    CNodeStuff::SameKey& Links(CNodeStuff* pNode) const { return pNode->m_sameKey[m_nChain]; }

    KeyOf m_keyOf;
    int m_nChain;
    Normalize m_normalize;
    std::vector<Slot> m_slots;  // a power of two, at most half in use
    size_t m_nKeys = 0;
    int m_nSize = 0;
};

// The keys of the three indexes. Subjects: the base subject of a part,
// else "Subject", with leading "re:" taken off three characters at a time
// and then blanks; letters fold.
std::string_view SubjectKeyOf(const CNodeStuff* pNode);
CString FoldSubjectKey(const char* pszSubject);
std::string_view MessageIdOf(const CNodeStuff* pNode);
std::string_view LastReferenceOf(const CNodeStuff* pNode);

// The record of a source row, with the indexes over its article records.
class CNewsSourceNode : public CNodeStuff {
    DECLARE_DYNAMIC(CNewsSourceNode)
public:
    explicit CNewsSourceNode(CNewsSource* pSource);
    void AddToIndexes(CNodeStuff* pNode);
    void RemoveFromIndexes(CNodeStuff* pNode);
    CNewsSource* GetSource() const;

    CNodeIndex m_subjects;
    CNodeIndex m_messageIds;
    CNodeIndex m_lastReferences;
};

// The part designator of a subject ("2/5", "[2/5]", "2 of 5"): TRUE with the
// part number, the total and the subject without it; FALSE when there is
// none.
BOOL ParsePartDesignator(const char* pszSubject, LONG& nPart, LONG& nTotal, CString& strBase);

// The author's name of a From text: between the first "(" and ")" when at
// least two characters lie there, else before a "<", else the text. 1 when
// the text was replaced.
int ExtractAuthorName(CString& strText);
// The same name as a part of the text (the text itself when none).
std::string_view AuthorNameOf(std::string_view from);

// Row pictures.
enum : UINT {
    kPictureNewsgroupSource = 275,
    kPictureWebSource = 270,
    kPictureFolderSource = 265,
    kPictureArticle = 292,
};

// What the outline asks of its window and of the rest of the program; the
// defaults do nothing.
class INewsOutlineHost {
public:
    virtual ~INewsOutlineHost() = default;
    virtual void RepaintRow(int nRow) { (void)nRow; }
    // Drawing off while many rows change, then on again.
    virtual void SetRedraw(BOOL bRedraw) { (void)bRedraw; }
    virtual void RedrawTree() {}
    virtual void SetModified() {}
    // The news preference that shows read articles.
    virtual BOOL DisplaysReadArticles() { return TRUE; }
    // Messages of one mail-folder source changed their read flag in one
    // command: the mail window shows the marks of those very messages, or
    // the store is saved; told once, so the store is saved once.
    virtual void MailReadStatesChanged(CFolderNewsSource* pSource, const std::vector<CMsgHeader*>& headers, int bRead)
    {
        (void)pSource;
        (void)headers;
        (void)bRead;
    }
};

class CNewsOutline {
public:
    explicit CNewsOutline(INewsOutlineHost* pHost = nullptr);
    // Deletes every record and what the outline owns: groups and mail
    // message rows' objects.
    ~CNewsOutline();
    CNewsOutline(const CNewsOutline&) = delete;
    CNewsOutline& operator=(const CNewsOutline&) = delete;

    CTreeRowList& Rows() { return m_rows; }
    const CTreeRowList& Rows() const { return m_rows; }
    CNodeStuff* GetRecord(int nRow) const { return static_cast<CNodeStuff*>(m_rows.GetData(nRow)); }
    CObject* GetRowObject(int nRow) const;
    int GetRowOf(const CNodeStuff* pNode) const { return pNode ? m_rows.GetRowOf(pNode->m_rowId) : -1; }
    const std::vector<CNewsSourceNode*>& GetSourceList() const { return m_sources; }

    int AddSourceRow(CNewsSource* pSource);
    int RefreshSourceRow(CNewsSource* pSource);
    void RemoveSourceRow(CNewsSource* pSource);
    // The rows below a mail-folder source go with their records and their
    // message objects; the source row stays, collapsed.
    void RemoveRowsBelow(int nRow);
    // A mail message's row, known by its object from now on; the outline
    // owns the object.
    void AttachMessageRow(int nRow, CMessageInfo* pInfo);
    // -1 when no newsgroup source of the outline takes the article.
    int InsertArticle(CNNTPMsgHeader* pHeader, int bAddToSource);
    // 1 when removed, 0 when the object has no row.
    int RemoveArticleRow(CObject* pObject);
    // 1 when every header had a row.
    int RemoveArticleRows(const std::vector<CNNTPMsgHeader*>& headers, int bRepaint);
    // About that many articles of the source are coming: its indexes of
    // message ids and the records by object make room for them at once
    // rather than growing by halves on the way.
    void ExpectArticles(const CNewsSource* pSource, int nCount);
    void SetReadState(int nRow, int bRead);
    // The same for many rows at once: the messages of each mail-folder
    // source among them are told to the host together.
    void SetReadStates(const std::vector<int>& rows, int bRead);
    void AddUnread(int nRow);
    void RemoveUnread(int nRow);
    // 1 when the row itself was moved; levels outside 0..63 are refused.
    int ShiftSubtreeLevel(int nRow, int nLevel);

    int PreviousArticleRow(const CNNTPMsgHeader* pHeader, int bWithinThread) const;
    int NextArticleRow(const CNNTPMsgHeader* pHeader, int bWithinThread) const;

    int FindSourceRow(const CNNTPMsgHeader* pHeader) const;
    int FindArticleRow(const CNNTPMsgHeader* pHeader) const;
    int FindItem(const CObject* pObject) const;
    int FindSourceItemRow(const CNewsSource* pSource) const;
    int GetThreadRoot(int nRow) const;
    int GetSourceRowOf(int nRow) const;

    // After a group update: the new marks of the source's articles go, and
    // the headers the server no longer has are taken out.
    void ClearNewMarks(int nSourceRow);
    void RemoveOldHeaders(int nSourceRow, LONG nFirstAvailable);

    // The lowest row a retrieval changed; a busy period starts it at 0x8000.
    int m_nLowestChanged = -1;

private:
    CNewsSourceNode* FindSourceNode(const CNewsSource* pSource) const;
    // Sets the row's read flag and its counts; the header (null when the
    // row has none) and the mail-folder source it belongs to, if any.
    CMsgHeader* ApplyReadState(int nRow, int bRead, CFolderNewsSource*& pFolderSource);
    CNewsSourceNode* SourceNodeOf(int nRow) const;
    // A record for the row, known by its object from now on.
    void Attach(int nRow, CNodeStuff* pNode);
    // Forgets the record of a row about to go, and deletes it.
    void Detach(CNodeStuff* pNode);
    // Each group above the row gets its unread and article counts changed,
    // each source its unread count.
    void AdjustAncestors(int nRow, int nUnread, int nArticles);
    // The same from the row's parent on; nSourceRow: the source row above
    // it when known, else -1.
    void CountAbove(int nParent, int nSourceRow, int nUnread, int nArticles);
    // Takes an article row out alone: its children first move up a level,
    // the counts above it are kept right, the record leaves the indexes.
    void RemoveArticleRowAlone(int nRow);
    // Removes a group row that no longer has any row below it.
    void RemoveEmptyGroup(int nRow);
    // The rows of answers to the article that came before it: each stands
    // right under the source or a group, as no article of the id it answers
    // was shown then. In row order; one that holds the row nAnchor, where
    // the article goes, is left where it is; none when an article of the
    // same id is shown already.
    std::vector<CNodeStuff*> FindAnswersAlone(const CNewsSourceNode* pSourceNode, const CNNTPMsgHeader* pHeader,
                                              int nAnchor) const;
    // Moves the answers' rows (in row order), each with the rows below it,
    // to the end of those below the article's row, all in one move of the
    // rows; the counts above both places follow. A group an answer leaves
    // empty gathers the thread it joined, unless that stands in a group
    // already; then it goes.
    void HangAnswersUnder(const std::vector<CNodeStuff*>& answers, const CNodeStuff* pArticle, int nSourceRow);
    // What a group the answers left, and that holds nothing now, becomes.
    void GroupLeftByAnswers(const CNodeStuff* pOldParent, const CNodeStuff* pArticle);

    INewsOutlineHost m_defaultHost;
    INewsOutlineHost* m_pHost;
    CTreeRowList m_rows;
    std::vector<CNewsSourceNode*> m_sources;
    // The records by their objects.
    CPointerTable<CNodeStuff*> m_items;
};
