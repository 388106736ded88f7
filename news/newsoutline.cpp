#include "news/newsoutline.h"

#include "common/headerwords.h"
#include "mail/msgheader.h"
#include "news/newssource.h"
#include "news/nntpheader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_set>

IMPLEMENT_DYNAMIC(CMessageInfo, CObject)
IMPLEMENT_DYNCREATE(CNodeStuff, CObject)
IMPLEMENT_DYNAMIC(CNewsSourceNode, CNodeStuff)

namespace {

const char* FieldOrEmpty(const CMsgHeader* pHeader, const char* pszName)
{
    const char* psz = pHeader ? pHeader->GetField(pszName) : nullptr;
    return psz ? psz : "";
}

// The subject as threading sees it: "re:" prefixes off, then blanks.
const char* SubjectKey(const char* psz)
{
    while (std::strlen(psz) >= 3 && (psz[0] | 0x20) == 'r' && (psz[1] | 0x20) == 'e' && psz[2] == ':')
        psz += 3;
    while (*psz == ' ')
        ++psz;
    return psz;
}

CString FoldedKey(const char* psz)
{
    std::string key(SubjectKey(psz));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return CString(std::move(key));
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// A header text as a row shows it: encoded words and UTF-8 into the code
// page. Most texts are plain ASCII and are shown as they are.
std::string_view ShownText(std::string_view text, std::string& decoded)
{
    bool bPlain = text.find("=?") == std::string_view::npos;
    for (size_t i = 0; bPlain && i < text.size(); ++i)
        bPlain = (unsigned char)text[i] < 0x80;
    if (bPlain)
        return text;
    decoded = DecodeHeaderWords(text);
    return decoded;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

LONG ReadNumber(const char* p, const char* pEnd)
{
    long long n = 0;
    for (; p < pEnd; ++p)
        n = std::min<long long>(n * 10 + (*p - '0'), INT_MAX);
    return LONG(n);
}

// One form of the designator: each separator from the left, digits before
// it (blanks between allowed) and digits after it.
BOOL FindDesignator(const char* psz, const char* pszSeparator, size_t& nFirst, size_t& nEnd, LONG& nPart, LONG& nTotal)
{
    const size_t nLength = std::strlen(psz);
    const size_t nSep = std::strlen(pszSeparator);
    for (const char* pAt = std::strstr(psz, pszSeparator); pAt; pAt = std::strstr(pAt + 1, pszSeparator)) {
        const size_t nAt = size_t(pAt - psz);
        size_t j = nAt;
        while (j > 0 && psz[j - 1] == ' ')
            --j;
        if (j == 0 || !IsDigit(psz[j - 1]))
            continue;
        size_t k = j;
        while (k > 0 && IsDigit(psz[k - 1]))
            --k;
        size_t m = nAt + nSep;
        while (m < nLength && psz[m] == ' ')
            ++m;
        if (m == nLength)
            return FALSE;
        if (!IsDigit(psz[m]))
            continue;
        size_t e = m;
        while (e < nLength && IsDigit(psz[e]))
            ++e;
        nFirst = k;
        nEnd = e;
        nPart = ReadNumber(psz + k, psz + j);
        nTotal = ReadNumber(psz + m, psz + e);
        return TRUE;
    }
    return FALSE;
}

// Frees a slot of an open hash table with linear probing: the slots after
// it that were pushed past it move back, so every key stays reachable from
// its home slot without a gap.
template <class Slots, class HomeOf, class IsFree>
void EraseProbedSlot(Slots& slots, size_t nSlot, HomeOf homeOf, IsFree isFree)
{
    const size_t nMask = slots.size() - 1;
    for (size_t j = (nSlot + 1) & nMask; !isFree(slots[j]); j = (j + 1) & nMask) {
        const size_t nHome = homeOf(slots[j]) & nMask;
        if (((j - nHome) & nMask) >= ((j - nSlot) & nMask)) {
            slots[nSlot] = slots[j];
            nSlot = j;
        }
    }
    slots[nSlot] = typename Slots::value_type();
}

}  // namespace

// ---- the records and their indexes

CNodeStuff::CNodeStuff(CObject* pObject) : m_pObject(pObject)
{
    const CMsgHeader* pHeader = DYNAMIC_DOWNCAST(CMsgHeader, pObject);
    if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, pObject))
        pHeader = pInfo->m_pHeader;
    m_pArticle = DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject);
    if (m_pArticle && m_pArticle->m_bPartFlag)
        m_strSubjectKey = FoldedKey(m_pArticle->m_strBaseSubject);
    else if (pHeader)
        m_strSubjectKey = FoldedKey(FieldOrEmpty(pHeader, "Subject"));
}

size_t CNodeIndex::FindSlot(std::string_view key, size_t nHash) const
{
    const size_t nMask = m_slots.size() - 1;
    for (size_t i = nHash & nMask;; i = (i + 1) & nMask) {
        const Slot& slot = m_slots[i];
        if (!slot.pFirst || (slot.nHash == nHash && m_keyOf(slot.pFirst) == key))
            return i;
    }
}

size_t CNodeIndex::SlotOfFirst(const CNodeStuff* pNode) const
{
    if (m_slots.empty())
        return 0;
    const std::string_view key = m_keyOf(pNode);
    const size_t nSlot = FindSlot(key, std::hash<std::string_view>()(key));
    if (m_slots[nSlot].pFirst == pNode)
        return nSlot;
    // The record's key changed since it was added: its chain is found by
    // the record itself.
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].pFirst == pNode)
            return i;
    return m_slots.size();
}

namespace {
// Slots for that many keys, at most half of them in use.
size_t SlotsFor(size_t nKeys) { return std::bit_ceil(std::max<size_t>(16, 2 * nKeys)); }
}  // namespace

void CNodeIndex::Reserve(size_t nMore)
{
    if (2 * (m_nKeys + nMore) > m_slots.size())
        Grow(SlotsFor(m_nKeys + nMore));
}

void CNodeIndex::Grow(size_t nSlots)
{
    decltype(m_slots) old(nSlots ? nSlots : std::max<size_t>(16, m_slots.size() * 2));
    old.swap(m_slots);
    const size_t nMask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.pFirst)
            continue;
        size_t i = slot.nHash & nMask;
        while (m_slots[i].pFirst)
            i = (i + 1) & nMask;
        m_slots[i] = slot;
    }
}

void CNodeIndex::EraseSlot(size_t nSlot)
{
    EraseProbedSlot(
        m_slots, nSlot, [](const Slot& slot) { return slot.nHash; }, [](const Slot& slot) { return !slot.pFirst; });
    --m_nKeys;
}

void CNodeIndex::Add(CNodeStuff* pNode)
{
    if (2 * (m_nKeys + 1) > m_slots.size())
        Grow();
    const std::string_view key = m_keyOf(pNode);
    const size_t nHash = std::hash<std::string_view>()(key);
    Slot& slot = m_slots[FindSlot(key, nHash)];
    CNodeStuff::SameKey& links = Links(pNode);
    links.pNewer = nullptr;
    links.pOlder = slot.pFirst;
    if (slot.pFirst) {
        Links(slot.pFirst).pNewer = pNode;
    } else {
        slot.nHash = nHash;
        ++m_nKeys;
    }
    slot.pFirst = pNode;
    ++m_nSize;
}

BOOL CNodeIndex::Remove(CNodeStuff* pNode)
{
    CNodeStuff::SameKey& links = Links(pNode);
    if (links.pNewer) {
        Links(links.pNewer).pOlder = links.pOlder;
    } else {
        const size_t nSlot = SlotOfFirst(pNode);
        if (nSlot == m_slots.size())
            return FALSE;
        if (links.pOlder)
            m_slots[nSlot].pFirst = links.pOlder;
        else
            EraseSlot(nSlot);
    }
    if (links.pOlder)
        Links(links.pOlder).pNewer = links.pNewer;
    links = CNodeStuff::SameKey();
    --m_nSize;
    return TRUE;
}

CNodeStuff* CNodeIndex::FindElement(const CNodeStuff* pProbe) const
{
    if (m_slots.empty())
        return nullptr;
    const std::string_view key = m_keyOf(pProbe);
    return m_slots[FindSlot(key, std::hash<std::string_view>()(key))].pFirst;
}

CNodeStuff* CNodeIndex::FindKey(const char* pszKey) const
{
    if (!pszKey)
        pszKey = "";
    if (m_slots.empty())
        return nullptr;
    const CString strNormal = m_normalize ? m_normalize(pszKey) : CString();
    const std::string_view key = m_normalize ? std::string_view(strNormal.str()) : std::string_view(pszKey);
    return m_slots[FindSlot(key, std::hash<std::string_view>()(key))].pFirst;
}

std::string_view SubjectKeyOf(const CNodeStuff* pNode) { return pNode->m_strSubjectKey.str(); }

CString FoldSubjectKey(const char* pszSubject) { return FoldedKey(pszSubject); }

std::string_view MessageIdOf(const CNodeStuff* pNode)
{
    return pNode->m_pArticle ? std::string_view(pNode->m_pArticle->m_strMessageId.str()) : std::string_view();
}

std::string_view LastReferenceOf(const CNodeStuff* pNode)
{
    return pNode->m_pArticle ? std::string_view(pNode->m_pArticle->m_strLastReference.str()) : std::string_view();
}

CNewsSourceNode::CNewsSourceNode(CNewsSource* pSource)
    : CNodeStuff(pSource),
      m_subjects(SubjectKeyOf, 0, FoldSubjectKey),
      m_messageIds(MessageIdOf, 1),
      m_lastReferences(LastReferenceOf, 2)
{}

void CNewsSourceNode::AddToIndexes(CNodeStuff* pNode)
{
    m_subjects.Add(pNode);
    m_messageIds.Add(pNode);
    m_lastReferences.Add(pNode);
}

void CNewsSourceNode::RemoveFromIndexes(CNodeStuff* pNode)
{
    m_subjects.Remove(pNode);
    m_messageIds.Remove(pNode);
    m_lastReferences.Remove(pNode);
}

CNewsSource* CNewsSourceNode::GetSource() const { return static_cast<CNewsSource*>(m_pObject); }

// ---- subjects and authors

BOOL ParsePartDesignator(const char* pszSubject, LONG& nPart, LONG& nTotal, CString& strBase)
{
    if (!pszSubject)
        return FALSE;
    size_t nFirst = 0;
    size_t nEnd = 0;
    if (!FindDesignator(pszSubject, "/", nFirst, nEnd, nPart, nTotal) &&
        !FindDesignator(pszSubject, " of ", nFirst, nEnd, nPart, nTotal))
        return FALSE;
    size_t nBefore = nFirst;
    while (nBefore > 0 &&
           (IsBlankOrTab(pszSubject[nBefore - 1]) || pszSubject[nBefore - 1] == '[' || pszSubject[nBefore - 1] == '('))
        --nBefore;
    const char* pAfter = pszSubject + nEnd;
    while (*pAfter && (IsBlankOrTab(*pAfter) || *pAfter == ']' || *pAfter == ')'))
        ++pAfter;
    strBase = CString(pszSubject, int(nBefore));
    if (nBefore > 0 && *pAfter)
        strBase += " ";
    strBase += pAfter;
    return TRUE;
}

std::string_view AuthorNameOf(std::string_view from)
{
    const size_t nOpen = from.find('(');
    if (nOpen != std::string_view::npos) {
        const size_t nClose = from.find(')');
        if (nClose != std::string_view::npos && nClose > nOpen && nClose - nOpen - 1 >= 2)
            return from.substr(nOpen + 1, nClose - nOpen - 1);
        return from;
    }
    const size_t nAngle = from.find('<');
    if (nAngle == std::string_view::npos)
        return from;
    size_t nFrom = 0;
    size_t nTo = nAngle;
    while (nFrom < nTo && from[nFrom] == ' ')
        ++nFrom;
    while (nTo > nFrom && from[nTo - 1] == ' ')
        --nTo;
    if (nTo == nFrom)
        return from;
    return from.substr(nFrom, nTo - nFrom);
}

int ExtractAuthorName(CString& strText)
{
    // The name is always shorter than the text it was found in.
    const std::string_view name = AuthorNameOf(strText.view());
    if (name.size() == strText.view().size())
        return 0;
    strText = CString(name);
    return 1;
}

// ---- the outline

CNewsOutline::CNewsOutline(INewsOutlineHost* pHost) : m_pHost(pHost ? pHost : &m_defaultHost) {}

CNewsOutline::~CNewsOutline()
{
    for (int i = 0; i < m_rows.GetCount(); ++i) {
        CNodeStuff* pNode = GetRecord(i);
        if (!pNode)
            continue;
        if (DYNAMIC_DOWNCAST(CNewsArticleGroup, pNode->m_pObject) || DYNAMIC_DOWNCAST(CMessageInfo, pNode->m_pObject))
            delete pNode->m_pObject;
        delete pNode;
    }
}

CObject* CNewsOutline::GetRowObject(int nRow) const
{
    CNodeStuff* pNode = GetRecord(nRow);
    return pNode ? pNode->m_pObject : nullptr;
}

void CNewsOutline::Attach(int nRow, CNodeStuff* pNode)
{
    pNode->m_rowId = m_rows.GetRowId(nRow);
    m_rows.SetData(nRow, pNode);
    if (pNode->m_pObject)
        *m_items.Insert(pNode->m_pObject, pNode).first = pNode;
}

void CNewsOutline::Detach(CNodeStuff* pNode)
{
    if (!pNode)
        return;
    // The object's record, when it is this one.
    if (CNodeStuff** ppHeld = m_items.Find(pNode->m_pObject); ppHeld && *ppHeld == pNode)
        m_items.Erase(pNode->m_pObject);
    const int nRow = GetRowOf(pNode);
    if (nRow >= 0 && m_rows.GetData(nRow) == pNode)
        m_rows.SetData(nRow, nullptr);
    delete pNode;
}

CNewsSourceNode* CNewsOutline::FindSourceNode(const CNewsSource* pSource) const
{
    for (CNewsSourceNode* pNode : m_sources)
        if (pNode->m_pObject == pSource)
            return pNode;
    return nullptr;
}

CNewsSourceNode* CNewsOutline::SourceNodeOf(int nRow) const
{
    CNodeStuff* pNode = GetRecord(GetSourceRowOf(nRow));
    return pNode && pNode->IsKindOf(RUNTIME_CLASS(CNewsSourceNode)) ? static_cast<CNewsSourceNode*>(pNode) : nullptr;
}

int CNewsOutline::AddSourceRow(CNewsSource* pSource)
{
    if (!pSource)
        return -1;
    CString strText;
    strText.Format("%s (%s)", pSource->GetName(), static_cast<const char*>(pSource->GetStatusText()));
    const int nRow = m_rows.AddRow(strText);
    m_rows.Select(-1, FALSE);
    m_rows.Select(nRow, TRUE);
    if (pSource->IsKindOf(RUNTIME_CLASS(CNNTPNewsSource)))
        m_rows.SetPicture(nRow, kPictureNewsgroupSource);
    else if (pSource->IsKindOf(RUNTIME_CLASS(CURLNewsSource)))
        m_rows.SetPicture(nRow, kPictureWebSource);
    else if (pSource->IsKindOf(RUNTIME_CLASS(CFolderNewsSource)))
        m_rows.SetPicture(nRow, kPictureFolderSource);
    auto* pNode = new CNewsSourceNode(pSource);
    m_sources.push_back(pNode);
    Attach(nRow, pNode);
    if (auto* pGroup = DYNAMIC_DOWNCAST(CNNTPNewsSource, pSource)) {
        // The stored count is rebuilt from the rows, which each add their
        // own unread article again.
        pGroup->m_nUnread = 0;
        const BOOL bShowRead = m_pHost->DisplaysReadArticles();
        std::vector<CNNTPMsgHeader*> shown;
        shown.reserve(size_t(pGroup->GetArticleCount()));
        for (int i = 0; i < pGroup->GetArticleCount(); ++i) {
            CNNTPMsgHeader* pHeader = pGroup->GetArticle(i);
            if (bShowRead || !pHeader->m_bRead)
                shown.push_back(pHeader);
        }
        // The source keeps its articles by message id; they are placed in
        // the order the server numbered them, the order they first came
        // in, so the outline is the one the update built.
        std::stable_sort(shown.begin(), shown.end(), [](const CNNTPMsgHeader* a, const CNNTPMsgHeader* b) {
            return a->m_nArticleNumber < b->m_nArticleNumber;
        });
        for (CNNTPMsgHeader* pHeader : shown)
            InsertArticle(pHeader, 0);
    }
    return nRow;
}

int CNewsOutline::RefreshSourceRow(CNewsSource* pSource)
{
    const int nRow = FindSourceItemRow(pSource);
    if (nRow < 0)
        return -1;
    CString strText;
    strText.Format("%s (%s)", pSource->GetName(), static_cast<const char*>(pSource->GetStatusText()));
    m_rows.SetText(nRow, 0, strText);
    m_pHost->SetModified();
    const int nLast = m_rows.GetLastDescendant(nRow);
    // An update keeps the rows, and the source stays open as the user left
    // it; only rows that go take the source's expansion with them.
    if (pSource->m_lastUpdate.GetTime() != 0 || nLast == nRow)
        return nRow;
    m_rows.Expand(nRow, FALSE, TRUE);
    CNewsSourceNode* pSourceNode = FindSourceNode(pSource);
    auto* pGroupSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, pSource);
    m_pHost->SetRedraw(FALSE);
    for (int i = nLast; i > nRow; --i) {
        CNodeStuff* pNode = GetRecord(i);
        CObject* pObject = pNode ? pNode->m_pObject : nullptr;
        if (auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject)) {
            if (!pHeader->m_bRead && pSource->m_nUnread > 0)
                --pSource->m_nUnread;
            if (pGroupSource)
                pGroupSource->RemoveArticle(pHeader);
            pSourceNode->RemoveFromIndexes(pNode);
            Detach(pNode);
            delete pHeader;
        } else {
            if (DYNAMIC_DOWNCAST(CNewsArticleGroup, pObject) || DYNAMIC_DOWNCAST(CMessageInfo, pObject))
                delete pObject;
            Detach(pNode);
        }
        m_rows.DeleteRow(i);
    }
    m_pHost->SetRedraw(TRUE);
    m_pHost->RedrawTree();
    m_pHost->SetModified();
    return nRow;
}

void CNewsOutline::RemoveSourceRow(CNewsSource* pSource)
{
    CNewsSourceNode* pSourceNode = FindSourceNode(pSource);
    if (!pSourceNode)
        return;
    const int nRow = GetRowOf(pSourceNode);
    const int nLast = m_rows.GetLastDescendant(nRow);
    for (int i = nRow + 1; i <= nLast; ++i) {
        CNodeStuff* pNode = GetRecord(i);
        if (!pNode)
            continue;
        if (DYNAMIC_DOWNCAST(CNewsArticleGroup, pNode->m_pObject) || DYNAMIC_DOWNCAST(CMessageInfo, pNode->m_pObject))
            delete pNode->m_pObject;
        Detach(pNode);
    }
    m_rows.Expand(nRow, FALSE, TRUE);
    m_sources.erase(std::find(m_sources.begin(), m_sources.end(), pSourceNode));
    Detach(pSourceNode);
    m_rows.DeleteRow(nRow);
}

void CNewsOutline::RemoveRowsBelow(int nRow)
{
    const int nLast = m_rows.GetLastDescendant(nRow);
    for (int i = nRow + 1; i <= nLast; ++i) {
        CNodeStuff* pNode = GetRecord(i);
        if (!pNode)
            continue;
        if (DYNAMIC_DOWNCAST(CMessageInfo, pNode->m_pObject))
            delete pNode->m_pObject;
        Detach(pNode);
    }
    m_rows.Expand(nRow, FALSE, TRUE);
    while (m_rows.GetFirstChild(nRow) >= 0)
        m_rows.DeleteRow(m_rows.GetFirstChild(nRow));
}

void CNewsOutline::AttachMessageRow(int nRow, CMessageInfo* pInfo) { Attach(nRow, new CNodeStuff(pInfo)); }

int CNewsOutline::FindSourceRow(const CNNTPMsgHeader* pHeader) const
{
    if (!pHeader || pHeader->m_strNewsgroup.IsEmpty())
        return -1;
    const char* pszPath = pHeader->GetField("Path");
    if (!pszPath)
        return -1;
    // The first host of the path, and the group; each compared up to its
    // first NUL.
    const std::string_view first(pszPath, std::strcspn(pszPath, "!,?;:"));
    const std::string_view group(pHeader->m_strNewsgroup.c_str());
    for (CNewsSourceNode* pNode : m_sources) {
        auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, pNode->m_pObject);
        if (!pSource || !pSource->GetGroup() || !*pSource->GetLocation())
            continue;
        if (EqualNoCase1252(std::string_view(pSource->m_strGroup.c_str()), group) &&
            EqualNoCase1252(first, std::string_view(pSource->GetLocation())))
            return GetRowOf(pNode);
    }
    return -1;
}

int CNewsOutline::InsertArticle(CNNTPMsgHeader* pHeader, int bAddToSource)
{
    const int nSourceRow = FindSourceRow(pHeader);
    if (nSourceRow < 0)
        return -1;
    auto* pSourceNode = static_cast<CNewsSourceNode*>(GetRecord(nSourceRow));
    if (bAddToSource) {
        if (auto* pGroupSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, pSourceNode->m_pObject))
            pGroupSource->AddArticleLater(pHeader);
    }
    int nAnchor = nSourceRow;
    const char* pszSubject = pHeader->GetField("Subject");

    // The subject: a part of a series keeps its place in it, and an article
    // of a subject already shown joins it under a group row.
    LONG nPart = 0;
    LONG nTotal = 0;
    CString strBase;
    if (ParsePartDesignator(pszSubject, nPart, nTotal, strBase)) {
        pHeader->m_bPartFlag = 1;
        pHeader->m_nPartNumber = nPart;
        pHeader->m_nTotalParts = nTotal;
        pHeader->m_strBaseSubject = strBase;
    }
    // The record's keys are taken once; it finds the subject before it is
    // indexed itself.
    auto* pNode = new CNodeStuff(pHeader);
    if (CNodeStuff* pMatch = pSourceNode->m_subjects.FindElement(pNode)) {
        const int nRoot = GetThreadRoot(GetRowOf(pMatch));
        const CNodeStuff* pRootNode = GetRecord(nRoot);
        CObject* pRootObject = pRootNode ? pRootNode->m_pObject : nullptr;
        // The record tells an article from a group without a look at the
        // object, which lies wherever the heap put it long ago.
        if (const CNNTPMsgHeader* pOldRoot = pRootNode ? pRootNode->m_pArticle : nullptr) {
            std::string strShown;
            auto* pGroup = new CNewsArticleGroup(CString(ShownText(pszSubject ? pszSubject : "", strShown)));
            if (pHeader->m_bPartFlag) {
                pGroup->SetSeries(1);
                pGroup->SetTitle(CString(ShownText(pHeader->m_strBaseSubject.view(), strShown)));
                pGroup->SetTotalParts(pHeader->m_nTotalParts);
                if (pOldRoot->m_nPartNumber > 0)
                    pGroup->AddPartSeen();
            }
            const int nLevel = m_rows.GetLevel(nRoot);
            m_rows.InsertRow(nRoot, pGroup->m_strTitle, nLevel);
            Attach(nRoot, new CNodeStuff(pGroup));
            ShiftSubtreeLevel(nRoot + 1, nLevel + 1);
            // The group counts what moved under it: every article of the
            // old thread, and those of them still unread.
            const int nLast = m_rows.GetLastDescendant(nRoot);
            for (int i = nRoot + 1; i <= nLast; ++i) {
                if (auto* p = DYNAMIC_DOWNCAST(CNNTPMsgHeader, GetRowObject(i))) {
                    ++pGroup->m_nArticles;
                    if (!p->m_bRead)
                        ++pGroup->m_nUnread;
                }
            }
            nAnchor = nRoot;
        } else if (DYNAMIC_DOWNCAST(CNewsArticleGroup, pRootObject)) {
            nAnchor = nRoot;
        }
    }
    // A reference to an article shown wins over the subject.
    if (!pHeader->m_strLastReference.IsEmpty()) {
        if (CNodeStuff* pReferenced = pSourceNode->m_messageIds.FindKey(pHeader->m_strLastReference))
            nAnchor = GetRowOf(pReferenced);
    }

    // Answers to it may have come first (their order on the server, or
    // their dates, need not follow the thread): they move under it, so the
    // threads come out the same in whatever order the articles arrive. With
    // nothing else to place it, the article takes the place of the first of
    // them, in its group when it stands in one.
    std::vector<CNodeStuff*> answers = FindAnswersAlone(pSourceNode, pHeader, nAnchor);
    int nRow = m_rows.GetLastDescendant(nAnchor) + 1;
    int nParent = nAnchor;
    BOOL bInPlaceOfAnswer = FALSE;
    if (!answers.empty()) {
        const int nFirstAnswer = GetRowOf(answers.front());
        const int nAnswerParent = m_rows.GetParent(nFirstAnswer);
        if (nAnchor == nSourceRow || nAnchor == nAnswerParent) {
            nRow = nFirstAnswer;
            nParent = nAnswerParent;
            bInPlaceOfAnswer = TRUE;
            answers.erase(answers.begin());
        }
    }
    int nLowest = answers.empty() ? nRow : std::min(nRow, GetRowOf(answers.front()));
    m_rows.InsertRow(nRow, "", m_rows.GetLevel(nParent) + 1);
    if (bInPlaceOfAnswer)
        ShiftSubtreeLevel(nRow + 1, m_rows.GetLevel(nRow) + 1);
    Attach(nRow, pNode);
    pSourceNode->AddToIndexes(pNode);
    m_rows.SetPicture(nRow, kPictureArticle);
    // The name is cut out before it is decoded: a decoded name may hold the
    // characters it is cut at.
    std::string strSubject, strAuthor;
    m_rows.SetTexts(nRow,
                    {ShownText(pszSubject ? pszSubject : "", strSubject),
                     ShownText(AuthorNameOf(FieldOrEmpty(pHeader, "From")), strAuthor), FieldOrEmpty(pHeader, "Date")});
    // The new row hangs right below its parent, under the source row.
    CountAbove(nParent, nSourceRow, pHeader->m_bRead ? 0 : 1, 1);
    if (pHeader->m_bPartFlag && pHeader->m_nPartNumber > 0) {
        if (auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, GetRowObject(GetThreadRoot(nRow))))
            pGroup->AddPartSeen();
    }
    HangAnswersUnder(answers, pNode, nSourceRow);
    nRow = GetRowOf(pNode);
    nLowest = std::min(nLowest, nRow);
    if (m_nLowestChanged > nLowest || m_nLowestChanged < 0)
        m_nLowestChanged = nLowest;
    return nRow;
}

std::vector<CNodeStuff*> CNewsOutline::FindAnswersAlone(const CNewsSourceNode* pSourceNode,
                                                        const CNNTPMsgHeader* pHeader, int nAnchor) const
{
    // Every article without references shares the empty key.
    if (pHeader->m_strMessageId.IsEmpty())
        return {};
    const CNodeIndex& index = pSourceNode->m_lastReferences;
    CNodeStuff* pNewest = index.FindKey(pHeader->m_strMessageId);
    // The answers to an article shown already hang under it.
    if (!pNewest || pSourceNode->m_messageIds.FindKey(pHeader->m_strMessageId))
        return {};
    std::vector<std::pair<int, CNodeStuff*>> found;
    for (CNodeStuff* p = pNewest; p; p = index.FindOlder(p))
        if (const int nRow = GetRowOf(p); nRow >= 0)
            found.emplace_back(nRow, p);
    std::sort(found.begin(), found.end());
    // Their parents in one walk down the rows, not a walk up from each.
    std::vector<int> rows;
    rows.reserve(found.size());
    for (const auto& [nRow, p] : found)
        rows.push_back(nRow);
    std::vector<int> parents;
    m_rows.GetParents(rows, parents);
    const CNodeStuff* pAnchor = GetRecord(nAnchor);
    const BOOL bUnderArticle = pAnchor && pAnchor->m_pArticle;
    std::vector<CNodeStuff*> answers;
    answers.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const auto& [nRow, p] = found[i];
        // Below an article it already answers one of that id.
        const CNodeStuff* pParent = GetRecord(parents[i]);
        if (!pParent || pParent->m_pArticle)
            continue;
        // References that go round: the article goes below this answer.
        if (bUnderArticle && nAnchor >= nRow && nAnchor <= m_rows.GetLastDescendant(nRow))
            continue;
        answers.push_back(p);
    }
    return answers;
}

void CNewsOutline::HangAnswersUnder(const std::vector<CNodeStuff*>& answers, const CNodeStuff* pArticle, int nSourceRow)
{
    if (answers.empty())
        return;
    std::vector<int> rows;
    rows.reserve(answers.size());
    for (const CNodeStuff* pAnswer : answers)
        rows.push_back(GetRowOf(pAnswer));
    std::vector<int> parents;
    m_rows.GetParents(rows, parents);
    const int nArticleLevel = m_rows.GetLevel(GetRowOf(pArticle));
    std::vector<CTreeRowList::Run> runs;
    runs.reserve(answers.size());
    // The parents the answers leave, each once, in the order they leave.
    std::vector<const CNodeStuff*> oldParents;
    std::unordered_set<const CNodeStuff*> seen;
    int nArticles = 0, nUnread = 0;
    int nLeaving = 0, nLeavingUnread = 0;  // of the answers under one parent
    for (size_t i = 0; i < rows.size(); ++i) {
        const int nRow = rows[i];
        const int nLast = m_rows.GetLastDescendant(nRow);
        for (int n = nRow; n <= nLast; ++n) {
            if (const CNodeStuff* p = GetRecord(n); p && p->m_pArticle) {
                ++nLeaving;
                nLeavingUnread += p->m_pArticle->m_bRead ? 0 : 1;
            }
        }
        runs.push_back({nRow, nLast - nRow + 1, nArticleLevel + 1 - m_rows.GetLevel(nRow)});
        if (i + 1 < rows.size() && parents[i + 1] == parents[i])
            continue;
        // The counts leave the rows above the parent once for all its answers.
        CountAbove(parents[i], nSourceRow, -nLeavingUnread, -nLeaving);
        nArticles += nLeaving;
        nUnread += nLeavingUnread;
        nLeaving = nLeavingUnread = 0;
        if (const CNodeStuff* pParent = GetRecord(parents[i]); pParent && seen.insert(pParent).second)
            oldParents.push_back(pParent);
    }
    m_rows.MoveRuns(runs, m_rows.GetLastDescendant(GetRowOf(pArticle)) + 1);
    CountAbove(GetRowOf(pArticle), nSourceRow, nUnread, nArticles);
    for (const CNodeStuff* pOldParent : oldParents)
        GroupLeftByAnswers(pOldParent, pArticle);
}

void CNewsOutline::GroupLeftByAnswers(const CNodeStuff* pOldParent, const CNodeStuff* pArticle)
{
    const int nOldParent = GetRowOf(pOldParent);
    auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, GetRowObject(nOldParent));
    if (!pGroup || m_rows.GetDescendantCount(nOldParent) > 0)
        return;
    // The answers were all the group held, there for their subject: the
    // group goes with them and gathers the thread they joined, as it would
    // have had the thread come in order; a thread in a group already needs
    // no other.
    const int nTop = m_rows.FindAncestorAtMost(GetRowOf(pArticle), 1);
    const CNodeStuff* pTop = GetRecord(nTop);
    if (!pTop || !pTop->m_pArticle) {
        RemoveEmptyGroup(nOldParent);
        return;
    }
    const int nGroupRow = m_rows.MoveRows(nOldParent, 1, nTop, m_rows.GetLevel(nTop) - m_rows.GetLevel(nOldParent));
    if (m_nLowestChanged > nGroupRow || m_nLowestChanged < 0)
        m_nLowestChanged = nGroupRow;
    ShiftSubtreeLevel(nGroupRow + 1, m_rows.GetLevel(nGroupRow) + 1);
    pGroup->m_nArticles = 0;
    pGroup->m_nUnread = 0;
    const int nGroupLast = m_rows.GetLastDescendant(nGroupRow);
    for (int i = nGroupRow + 1; i <= nGroupLast; ++i) {
        if (const CNodeStuff* p = GetRecord(i); p && p->m_pArticle) {
            ++pGroup->m_nArticles;
            pGroup->m_nUnread += p->m_pArticle->m_bRead ? 0 : 1;
        }
    }
    m_pHost->RepaintRow(nGroupRow);
}

void CNewsOutline::ExpectArticles(const CNewsSource* pSource, int nCount)
{
    CNewsSourceNode* pNode = FindSourceNode(pSource);
    if (!pNode || nCount <= 0)
        return;
    pNode->m_messageIds.Reserve(size_t(nCount));
    m_items.Reserve(size_t(nCount));
}

int CNewsOutline::ShiftSubtreeLevel(int nRow, int nLevel)
{
    if (nLevel < 0 || nLevel > 63 || nRow < 0 || nRow >= m_rows.GetCount())
        return 0;
    m_rows.AddToLevels(nRow, m_rows.GetLastDescendant(nRow), nLevel - m_rows.GetLevel(nRow));
    return 1;
}

void CNewsOutline::AdjustAncestors(int nRow, int nUnread, int nArticles)
{
    CountAbove(m_rows.GetParent(nRow), -1, nUnread, nArticles);
}

void CNewsOutline::CountAbove(int nParent, int nSourceRow, int nUnread, int nArticles)
{
    // Only sources (level 0) and the groups heading threads (level 1) keep
    // counts; the answers a deep row hangs below are passed over at once,
    // and a source row the caller knows is not looked for.
    int nFirst = nParent;
    if (m_rows.GetLevel(nFirst) > 1)
        nFirst = m_rows.FindAncestorAtMost(nFirst, 1);
    const auto parentOf = [&](int n) {
        return nSourceRow >= 0 && n > nSourceRow && m_rows.GetLevel(n) == 1 ? nSourceRow : m_rows.GetParent(n);
    };
    for (int n = nFirst; n >= 0; n = parentOf(n)) {
        const CNodeStuff* pNode = GetRecord(n);
        if (!pNode || pNode->m_pArticle)
            continue;  // an article counts nothing
        CObject* pObject = pNode->m_pObject;
        if (auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, pObject)) {
            pGroup->m_nUnread += nUnread;
            pGroup->m_nArticles += nArticles;
        } else if (auto* pSource = DYNAMIC_DOWNCAST(CNewsSource, pObject)) {
            pSource->m_nUnread += nUnread;
        } else {
            continue;
        }
        if (nUnread)
            m_pHost->RepaintRow(n);
    }
}

void CNewsOutline::AddUnread(int nRow) { AdjustAncestors(nRow, 1, 0); }

void CNewsOutline::RemoveUnread(int nRow) { AdjustAncestors(nRow, -1, 0); }

CMsgHeader* CNewsOutline::ApplyReadState(int nRow, int bRead, CFolderNewsSource*& pFolderSource)
{
    pFolderSource = nullptr;
    CObject* pObject = GetRowObject(nRow);
    CMsgHeader* pHeader = DYNAMIC_DOWNCAST(CMsgHeader, pObject);
    if (auto* pInfo = DYNAMIC_DOWNCAST(CMessageInfo, pObject))
        pHeader = pInfo->m_pHeader;
    if (!pHeader)
        return nullptr;
    if (pHeader->m_bRead != bRead) {
        pHeader->m_bRead = bRead;
        if (bRead)
            RemoveUnread(nRow);
        else
            AddUnread(nRow);
        m_pHost->SetModified();
    }
    m_pHost->RepaintRow(nRow);
    pFolderSource = DYNAMIC_DOWNCAST(CFolderNewsSource, GetRowObject(GetSourceRowOf(nRow)));
    return pHeader;
}

void CNewsOutline::SetReadState(int nRow, int bRead)
{
    bRead = bRead ? 1 : 0;
    CFolderNewsSource* pFolderSource = nullptr;
    CMsgHeader* pHeader = ApplyReadState(nRow, bRead, pFolderSource);
    if (pHeader && pFolderSource)
        m_pHost->MailReadStatesChanged(pFolderSource, {pHeader}, bRead);
}

void CNewsOutline::SetReadStates(const std::vector<int>& rows, int bRead)
{
    bRead = bRead ? 1 : 0;
    // A source's rows lie together, so the list of sources stays short.
    std::vector<std::pair<CFolderNewsSource*, std::vector<CMsgHeader*>>> marked;
    for (int nRow : rows) {
        CFolderNewsSource* pFolderSource = nullptr;
        CMsgHeader* pHeader = ApplyReadState(nRow, bRead, pFolderSource);
        if (!pHeader || !pFolderSource)
            continue;
        auto it = std::find_if(marked.rbegin(), marked.rend(), [&](const auto& m) { return m.first == pFolderSource; });
        if (it == marked.rend()) {
            marked.emplace_back(pFolderSource, std::vector<CMsgHeader*>());
            it = marked.rbegin();
        }
        it->second.push_back(pHeader);
    }
    for (const auto& [pFolderSource, headers] : marked)
        m_pHost->MailReadStatesChanged(pFolderSource, headers, bRead);
}

void CNewsOutline::RemoveEmptyGroup(int nRow)
{
    auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, GetRowObject(nRow));
    if (!pGroup || m_rows.GetDescendantCount(nRow) > 0)
        return;
    Detach(GetRecord(nRow));
    delete pGroup;
    m_rows.DeleteRow(nRow);
}

void CNewsOutline::RemoveArticleRowAlone(int nRow)
{
    CNodeStuff* pNode = GetRecord(nRow);
    if (auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, pNode ? pNode->m_pObject : nullptr)) {
        AdjustAncestors(nRow, pHeader->m_bRead ? 0 : -1, -1);
    }
    if (CNewsSourceNode* pSourceNode = SourceNodeOf(nRow))
        pSourceNode->RemoveFromIndexes(pNode);
    Detach(pNode);
    m_rows.Expand(nRow, TRUE);
    m_rows.DeleteRow(nRow);
}

int CNewsOutline::RemoveArticleRow(CObject* pObject)
{
    int nRow = FindItem(pObject);
    if (nRow < 0)
        return 0;
    m_pHost->SetRedraw(FALSE);
    const int nLevel = m_rows.GetLevel(nRow);
    const int nParent = m_rows.GetParent(nRow);
    if (m_rows.GetDescendantCount(nRow) == 0) {
        auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, GetRowObject(nParent));
        if (pGroup && m_rows.GetDescendantCount(nParent) <= 1) {
            // The group's last article: the group row goes first, alone.
            Detach(GetRecord(nParent));
            delete pGroup;
            m_rows.Expand(nParent, TRUE);
            m_rows.DeleteRow(nParent);
            --nRow;
            // The article takes the group's place for the moment it is still
            // there; one level deeper it would count towards the thread
            // above it.
            ShiftSubtreeLevel(nRow, nLevel - 1);
        }
    } else {
        m_rows.MakeShown(nRow);
        m_rows.Expand(nRow, TRUE, TRUE);
        std::vector<int> children;
        for (int n = m_rows.GetFirstChild(nRow); n >= 0; n = m_rows.GetNextSibling(n))
            children.push_back(n);
        for (int n : children) {
            ShiftSubtreeLevel(n, nLevel);
            m_rows.Expand(n, FALSE);
        }
    }
    RemoveArticleRowAlone(nRow);
    m_pHost->SetRedraw(TRUE);
    m_pHost->RedrawTree();
    return 1;
}

int CNewsOutline::RemoveArticleRows(const std::vector<CNNTPMsgHeader*>& headers, int bRepaint)
{
    int bAll = 1;
    m_pHost->SetRedraw(FALSE);
    for (CNNTPMsgHeader* pHeader : headers) {
        const int nRow = FindItem(pHeader);
        if (nRow < 0) {
            bAll = 0;
            continue;
        }
        m_rows.MakeShown(nRow);
        m_rows.Expand(nRow, TRUE, TRUE);
        if (const int nChild = m_rows.GetFirstChild(nRow); nChild >= 0)
            ShiftSubtreeLevel(nChild, m_rows.GetLevel(nRow));
        const int nParent = m_rows.GetParent(nRow);
        RemoveArticleRowAlone(nRow);
        RemoveEmptyGroup(nParent);
    }
    m_pHost->SetRedraw(TRUE);
    if (bRepaint)
        m_pHost->RedrawTree();
    return bAll;
}

int CNewsOutline::FindItem(const CObject* pObject) const
{
    CNodeStuff* const* ppNode = m_items.Find(pObject);
    return ppNode ? GetRowOf(*ppNode) : -1;
}

int CNewsOutline::FindSourceItemRow(const CNewsSource* pSource) const { return GetRowOf(FindSourceNode(pSource)); }

int CNewsOutline::FindArticleRow(const CNNTPMsgHeader* pHeader) const
{
    const int nSourceRow = FindSourceRow(pHeader);
    if (nSourceRow < 0)
        return -1;
    const char* pszId = pHeader->GetField("Message-ID");
    if (!pszId)
        pszId = pHeader->m_strMessageId;
    auto* pSourceNode = static_cast<CNewsSourceNode*>(GetRecord(nSourceRow));
    return GetRowOf(pSourceNode->m_messageIds.FindKey(pszId));
}

int CNewsOutline::GetThreadRoot(int nRow) const
{
    const int nRoot = m_rows.FindAncestorAtMost(nRow, 1);
    return nRoot >= 0 && m_rows.GetLevel(nRoot) == 1 ? nRoot : -1;
}

int CNewsOutline::GetSourceRowOf(int nRow) const { return m_rows.FindAncestorAtMost(nRow, 0); }

int CNewsOutline::PreviousArticleRow(const CNNTPMsgHeader* pHeader, int bWithinThread) const
{
    const int nRow = FindArticleRow(pHeader);
    const int nRoot = GetThreadRoot(nRow);
    if (nRow < 0 || nRoot < 0)
        return -1;
    if (bWithinThread) {
        if (nRow == nRoot)
            return -1;
        if (nRow - 1 == nRoot && DYNAMIC_DOWNCAST(CNewsArticleGroup, GetRowObject(nRoot)))
            return -1;
        return nRow - 1;
    }
    const int nPrevious = m_rows.GetPreviousSibling(nRoot);
    if (nPrevious < 0)
        return -1;
    if (DYNAMIC_DOWNCAST(CNNTPMsgHeader, GetRowObject(nPrevious)))
        return nPrevious;
    if (DYNAMIC_DOWNCAST(CNewsArticleGroup, GetRowObject(nPrevious)) &&
        DYNAMIC_DOWNCAST(CNNTPMsgHeader, GetRowObject(nPrevious + 1)))
        return nPrevious + 1;
    return -1;
}

int CNewsOutline::NextArticleRow(const CNNTPMsgHeader* pHeader, int bWithinThread) const
{
    const int nRow = FindArticleRow(pHeader);
    const int nRoot = GetThreadRoot(nRow);
    if (nRow < 0 || nRoot < 0)
        return -1;
    if (bWithinThread)
        return nRow + 1 <= m_rows.GetLastDescendant(nRoot) ? nRow + 1 : -1;
    const int nNext = m_rows.GetNextSibling(nRoot);
    if (nNext < 0)
        return -1;
    if (DYNAMIC_DOWNCAST(CNNTPMsgHeader, GetRowObject(nNext)))
        return nNext;
    if (DYNAMIC_DOWNCAST(CNewsArticleGroup, GetRowObject(nNext)) &&
        DYNAMIC_DOWNCAST(CNNTPMsgHeader, GetRowObject(nNext + 1)))
        return nNext + 1;
    return -1;
}

void CNewsOutline::ClearNewMarks(int nSourceRow)
{
    if (!DYNAMIC_DOWNCAST(CNNTPNewsSource, GetRowObject(nSourceRow)))
        return;
    const int nLast = m_rows.GetLastDescendant(nSourceRow);
    for (int i = nSourceRow + 1; i <= nLast; ++i)
        if (auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, GetRowObject(i)))
            pHeader->m_bNew = 0;
}

void CNewsOutline::RemoveOldHeaders(int nSourceRow, LONG nFirstAvailable)
{
    auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, GetRowObject(nSourceRow));
    if (!pSource)
        return;
    m_pHost->SetRedraw(FALSE);
    for (int i = m_rows.GetLastDescendant(nSourceRow); i > nSourceRow; --i) {
        if (i >= m_rows.GetCount())
            continue;
        CObject* pObject = GetRowObject(i);
        auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject);
        auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, pObject);
        if (pHeader && pHeader->m_nArticleNumber < nFirstAvailable) {
            // Its answers move up a level and stay.
            const int nLast = m_rows.GetLastDescendant(i);
            for (int n = i + 1; n <= nLast; ++n)
                m_rows.SetLevel(n, m_rows.GetLevel(n) - 1);
            RemoveArticleRowAlone(i);
            pSource->RemoveArticle(pHeader);
            delete pHeader;
        } else if (pGroup && pGroup->m_nArticles < 2) {
            const int nLast = m_rows.GetLastDescendant(i);
            for (int n = i + 1; n <= nLast; ++n)
                m_rows.SetLevel(n, m_rows.GetLevel(n) - 1);
            Detach(GetRecord(i));
            delete pGroup;
            m_rows.Expand(i, TRUE);
            m_rows.DeleteRow(i);
        }
    }
    m_pHost->SetRedraw(TRUE);
    m_pHost->RedrawTree();
    m_pHost->SetModified();
}
