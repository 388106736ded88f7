#include "platform/base/treerows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace {
// Rows per block: a block is split at twice this and merged with its
// neighbour when both together fit.
constexpr size_t kBlockRows = 256;
// The lowest level of a block with no rows: above every real level.
constexpr unsigned char kNoLevel = CTreeRowList::kMaxLevel + 1;
// The levels of eight rows at once: the top bit of each byte whose level is
// at most nLevel. Levels are below 128, so adding 127 - nLevel to a byte sets
// its top bit exactly when the level is greater, and never carries into the
// next byte.
uint64_t AtMostMask(const unsigned char* pLevels, int nLevel)
{
    uint64_t nWord = 0;
    std::memcpy(&nWord, pLevels, sizeof nWord);
    if constexpr (std::endian::native == std::endian::big)
        nWord = __builtin_bswap64(nWord);
    return ~(nWord + 0x0101010101010101ull * uint64_t(127 - nLevel)) & 0x8080808080808080ull;
}

// The first of levels nFrom..nCount-1 at most nLevel, eight at a time;
// nCount when none.
size_t FirstAtMost(const unsigned char* pLevels, size_t nFrom, size_t nCount, int nLevel)
{
    size_t i = nFrom;
    for (; i + 8 <= nCount; i += 8)
        if (const uint64_t nMask = AtMostMask(pLevels + i, nLevel))
            return i + size_t(std::countr_zero(nMask)) / 8;
    for (; i < nCount; ++i)
        if (pLevels[i] <= nLevel)
            return i;
    return nCount;
}

// The last of levels 0..nFrom at most nLevel, eight at a time; -1 when none.
int LastAtMost(const unsigned char* pLevels, int nFrom, int nLevel)
{
    int i = nFrom;
    for (; i >= 7; i -= 8)
        if (const uint64_t nMask = AtMostMask(pLevels + i - 7, nLevel))
            return i - 7 + (63 - std::countl_zero(nMask)) / 8;
    for (; i >= 0; --i)
        if (pLevels[i] <= nLevel)
            return i;
    return -1;
}

}  // namespace

using RowTexts = std::string;

struct CTreeRowList::Row {
    Block* pBlock = nullptr;
    void* pData = nullptr;
    // The texts of the columns set so far (the first always is), one after
    // the other in one block, each behind its length: a row of an outline
    // with a hundred thousand rows takes one allocation for all its texts.
    RowTexts texts;
    // The row's place in its block when last looked up: rows move by a
    // place or so at a time, so a look starts there. (A block holds fewer
    // than twice kBlockRows.)
    mutable uint32_t nPlace = 0;
    int nLevel = 0;
    UINT nPicture = 0;
    bool bExpanded = false;
    bool bSelected = false;
};

namespace {
constexpr size_t kLengthBytes = sizeof(uint32_t);

size_t TextLengthAt(const RowTexts& texts, size_t nAt)
{
    uint32_t nLength = 0;
    std::memcpy(&nLength, texts.data() + nAt, kLengthBytes);
    return nLength;
}

void AppendText(RowTexts& texts, std::string_view text)
{
    const auto nLength = static_cast<uint32_t>(text.size());
    texts.append(reinterpret_cast<const char*>(&nLength), kLengthBytes);
    texts.append(text);
}

// Where the column's entry starts in the texts; npos when it was never set.
size_t TextEntryAt(const RowTexts& texts, size_t nColumn)
{
    size_t nAt = 0;
    for (; nColumn > 0; --nColumn) {
        if (nAt >= texts.size())
            return std::string::npos;
        nAt += kLengthBytes + TextLengthAt(texts, nAt);
    }
    return nAt < texts.size() ? nAt : std::string::npos;
}
}  // namespace

// The walks up and down the outline read levels only: each block keeps its
// rows' levels side by side, so a walk reads bytes instead of visiting
// every row on its way.
struct CTreeRowList::Block {
    std::vector<Row*> rows;
    std::vector<unsigned char> levels;
    size_t nIndex = 0;  // place in the block list
};

CTreeRowList::CTreeRowList() = default;

CTreeRowList::~CTreeRowList() { DeleteAllRows(); }

int CTreeRowList::BlockOf(int nRow) const
{
    // Most asks are about a row near the one before: its block is tried first.
    const size_t b = m_nLastBlock;
    if (b < m_starts.size() && m_starts[b] <= nRow && nRow < (b + 1 < m_starts.size() ? m_starts[b + 1] : m_nCount))
        return int(b);
    // The last block starting at or before the row.
    const int nBlock = int(std::upper_bound(m_starts.begin(), m_starts.end(), nRow) - m_starts.begin()) - 1;
    m_nLastBlock = size_t(std::max(nBlock, 0));
    return nBlock;
}

CTreeRowList::Row* CTreeRowList::RowAt(int nRow) const
{
    if (nRow < 0 || nRow >= m_nCount)
        return nullptr;
    const size_t b = size_t(BlockOf(nRow));
    return m_blocks[b]->rows[size_t(nRow - m_starts[b])];
}

void CTreeRowList::Renumber(size_t nFromBlock)
{
    m_starts.resize(m_blocks.size());
    m_minLevels.resize(m_blocks.size());
    int nStart = nFromBlock == 0 ? 0 : m_starts[nFromBlock - 1] + int(m_blocks[nFromBlock - 1]->rows.size());
    for (size_t i = nFromBlock; i < m_blocks.size(); ++i) {
        m_blocks[i]->nIndex = i;
        m_starts[i] = nStart;
        nStart += int(m_blocks[i]->rows.size());
    }
}

void CTreeRowList::UpdateMinLevel(size_t nBlock)
{
    const std::vector<unsigned char>& levels = m_blocks[nBlock]->levels;
    m_minLevels[nBlock] = levels.empty() ? kNoLevel : *std::min_element(levels.begin(), levels.end());
}

int CTreeRowList::AddRow(const char* pszText, int nLevel) { return InsertRow(m_nCount, pszText, nLevel); }

int CTreeRowList::InsertRow(int nRow, const char* pszText, int nLevel)
{
    nLevel = std::clamp(nLevel, 0, kMaxLevel);
    ++m_nChanges;
    if (nRow < 0 || nRow > m_nCount)
        nRow = m_nCount;
    if (m_blocks.empty()) {
        m_blocks.push_back(std::make_unique<Block>());
        Renumber(0);
        m_minLevels[0] = kNoLevel;
    }
    const size_t nBlock = nRow == m_nCount ? m_blocks.size() - 1 : size_t(BlockOf(nRow));
    Block* pBlock = m_blocks[nBlock].get();
    auto* pRow = new Row;
    pRow->pBlock = pBlock;
    pRow->nLevel = nLevel;
    AppendText(pRow->texts, pszText ? std::string_view(pszText) : std::string_view());
    const size_t nAt = size_t(nRow - m_starts[nBlock]);
    pRow->nPlace = uint32_t(nAt);
    pBlock->rows.insert(pBlock->rows.begin() + std::ptrdiff_t(nAt), pRow);
    pBlock->levels.insert(pBlock->levels.begin() + std::ptrdiff_t(nAt), static_cast<unsigned char>(nLevel));
    m_minLevels[nBlock] = std::min(m_minLevels[nBlock], static_cast<unsigned char>(nLevel));
    ++m_nCount;
    // The blocks after it start one row later.
    for (size_t i = nBlock + 1; i < m_starts.size(); ++i)
        ++m_starts[i];
    if (pBlock->rows.size() >= 2 * kBlockRows) {
        auto pNew = std::make_unique<Block>();
        pNew->rows.assign(pBlock->rows.begin() + kBlockRows, pBlock->rows.end());
        pNew->levels.assign(pBlock->levels.begin() + kBlockRows, pBlock->levels.end());
        pBlock->rows.resize(kBlockRows);
        pBlock->levels.resize(kBlockRows);
        for (Row* p : pNew->rows)
            p->pBlock = pNew.get();
        m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(nBlock + 1), std::move(pNew));
        m_minLevels.insert(m_minLevels.begin() + std::ptrdiff_t(nBlock + 1), kNoLevel);
        Renumber(nBlock);
        UpdateMinLevel(nBlock);
        UpdateMinLevel(nBlock + 1);
    }
    return nRow;
}

void CTreeRowList::EraseBlock(size_t nBlock)
{
    m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(nBlock));
    m_minLevels.erase(m_minLevels.begin() + std::ptrdiff_t(nBlock));
    m_starts.erase(m_starts.begin() + std::ptrdiff_t(nBlock));
}

void CTreeRowList::EraseRange(int nFirst, int nCount, BOOL bDelete)
{
    if (nCount <= 0)
        return;
    ++m_nChanges;
    const size_t nRenumberFrom = size_t(BlockOf(nFirst));
    size_t nBlock = nRenumberFrom;
    size_t nAt = size_t(nFirst - m_starts[nBlock]);
    while (nCount > 0 && nBlock < m_blocks.size()) {
        Block& block = *m_blocks[nBlock];
        const size_t nTake = std::min(size_t(nCount), block.rows.size() - nAt);
        for (size_t i = nAt; bDelete && i < nAt + nTake; ++i) {
            if (block.rows[i]->bSelected)
                --m_nSelected;
            delete block.rows[i];
        }
        block.rows.erase(block.rows.begin() + std::ptrdiff_t(nAt), block.rows.begin() + std::ptrdiff_t(nAt + nTake));
        block.levels.erase(block.levels.begin() + std::ptrdiff_t(nAt),
                           block.levels.begin() + std::ptrdiff_t(nAt + nTake));
        m_nCount -= int(nTake);
        nCount -= int(nTake);
        if (block.rows.empty()) {
            EraseBlock(nBlock);
        } else {
            UpdateMinLevel(nBlock);
            ++nBlock;
        }
        nAt = 0;
    }
    // Small neighbours are joined so the block count follows the row count.
    size_t nFrom = nRenumberFrom > 0 ? nRenumberFrom - 1 : 0;
    for (size_t i = nFrom; i + 1 < m_blocks.size() && i <= nRenumberFrom + 1;) {
        Block& a = *m_blocks[i];
        Block& b = *m_blocks[i + 1];
        if (a.rows.size() + b.rows.size() <= kBlockRows) {
            for (Row* p : b.rows)
                p->pBlock = &a;
            a.rows.insert(a.rows.end(), b.rows.begin(), b.rows.end());
            a.levels.insert(a.levels.end(), b.levels.begin(), b.levels.end());
            m_minLevels[i] = std::min(m_minLevels[i], m_minLevels[i + 1]);
            EraseBlock(i + 1);
        } else {
            ++i;
        }
    }
    if (!m_blocks.empty())
        Renumber(std::min(nFrom, m_blocks.size() - 1));
}

void CTreeRowList::PlaceRows(int nRow, const std::vector<Row*>& rows)
{
    if (rows.empty())
        return;
    ++m_nChanges;
    if (m_blocks.empty()) {
        m_blocks.push_back(std::make_unique<Block>());
        Renumber(0);
        m_minLevels[0] = kNoLevel;
    }
    const size_t nBlock = nRow >= m_nCount ? m_blocks.size() - 1 : size_t(BlockOf(nRow));
    Block* pBlock = m_blocks[nBlock].get();
    const size_t nAt = size_t(std::min(nRow, m_nCount) - m_starts[nBlock]);
    std::vector<unsigned char> levels;
    levels.reserve(rows.size());
    for (Row* pRow : rows) {
        pRow->pBlock = pBlock;
        levels.push_back(static_cast<unsigned char>(pRow->nLevel));
    }
    pBlock->rows.insert(pBlock->rows.begin() + std::ptrdiff_t(nAt), rows.begin(), rows.end());
    pBlock->levels.insert(pBlock->levels.begin() + std::ptrdiff_t(nAt), levels.begin(), levels.end());
    m_nCount += int(rows.size());
    // A block grown to twice its size or more is cut into blocks of the
    // usual size, the last taking the rest.
    std::vector<std::unique_ptr<Block>> added;
    if (pBlock->rows.size() >= 2 * kBlockRows) {
        size_t nFrom = kBlockRows;
        while (nFrom < pBlock->rows.size()) {
            const size_t nTo = pBlock->rows.size() - nFrom >= 2 * kBlockRows ? nFrom + kBlockRows : pBlock->rows.size();
            auto pNew = std::make_unique<Block>();
            pNew->rows.assign(pBlock->rows.begin() + std::ptrdiff_t(nFrom), pBlock->rows.begin() + std::ptrdiff_t(nTo));
            pNew->levels.assign(pBlock->levels.begin() + std::ptrdiff_t(nFrom),
                                pBlock->levels.begin() + std::ptrdiff_t(nTo));
            for (Row* p : pNew->rows)
                p->pBlock = pNew.get();
            added.push_back(std::move(pNew));
            nFrom = nTo;
        }
        pBlock->rows.resize(kBlockRows);
        pBlock->levels.resize(kBlockRows);
    }
    const size_t nAdded = added.size();
    for (size_t i = 0; i < nAdded; ++i) {
        m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(nBlock + 1 + i), std::move(added[i]));
        m_minLevels.insert(m_minLevels.begin() + std::ptrdiff_t(nBlock + 1 + i), kNoLevel);
    }
    Renumber(nBlock);
    for (size_t i = nBlock; i <= nBlock + nAdded; ++i)
        UpdateMinLevel(i);
}

int CTreeRowList::MoveRows(int nFirst, int nCount, int nBefore, int nLevelDelta)
{
    if (nCount <= 0 || nFirst < 0 || nCount > m_nCount - nFirst || nBefore < 0 || nBefore > m_nCount ||
        (nBefore > nFirst && nBefore < nFirst + nCount))
        return -1;
    std::vector<Row*> moved;
    moved.reserve(size_t(nCount));
    for (size_t b = size_t(BlockOf(nFirst)), nAt = size_t(nFirst - m_starts[b]); moved.size() < size_t(nCount);
         ++b, nAt = 0) {
        const std::vector<Row*>& blockRows = m_blocks[b]->rows;
        for (size_t i = nAt; i < blockRows.size() && moved.size() < size_t(nCount); ++i)
            moved.push_back(blockRows[i]);
    }
    EraseRange(nFirst, nCount, FALSE);
    if (nBefore > nFirst)
        nBefore -= nCount;
    for (Row* pRow : moved)
        pRow->nLevel = std::clamp(pRow->nLevel + nLevelDelta, 0, kMaxLevel);
    PlaceRows(nBefore, moved);
    return nBefore;
}

BOOL CTreeRowList::DeleteRow(int nRow)
{
    const Row* pRow = RowAt(nRow);
    if (!pRow)
        return FALSE;
    EraseRange(nRow, pRow->bExpanded ? 1 : 1 + GetDescendantCount(nRow));
    return TRUE;
}

void CTreeRowList::DeleteAllRows()
{
    for (auto& pBlock : m_blocks)
        for (Row* pRow : pBlock->rows)
            delete pRow;
    m_blocks.clear();
    m_starts.clear();
    m_minLevels.clear();
    ++m_nChanges;
    m_nCount = 0;
    m_nSelected = 0;
}

int CTreeRowList::GetLevel(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    return pRow ? pRow->nLevel : -1;
}

BOOL CTreeRowList::SetLevel(int nRow, int nLevel)
{
    if (nRow < 0 || nRow >= m_nCount)
        return FALSE;
    const size_t b = size_t(BlockOf(nRow));
    const size_t nAt = size_t(nRow - m_starts[b]);
    Row* pRow = m_blocks[b]->rows[nAt];
    nLevel = std::clamp(nLevel, 0, kMaxLevel);
    ++m_nChanges;
    const int nOld = pRow->nLevel;
    pRow->nLevel = nLevel;
    m_blocks[b]->levels[nAt] = static_cast<unsigned char>(nLevel);
    if (nLevel < m_minLevels[b])
        m_minLevels[b] = static_cast<unsigned char>(nLevel);
    else if (nOld == m_minLevels[b] && nLevel > nOld)
        UpdateMinLevel(b);
    return TRUE;
}

void CTreeRowList::AddToLevels(int nFirst, int nLast, int nDelta)
{
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, m_nCount - 1);
    if (nFirst > nLast || nDelta == 0)
        return;
    ++m_nChanges;
    for (size_t b = size_t(BlockOf(nFirst)); b < m_blocks.size() && m_starts[b] <= nLast; ++b) {
        if (nDelta > 0 && m_minLevels[b] >= kMaxLevel)
            continue;
        Block& block = *m_blocks[b];
        const size_t nFrom = size_t(std::max(nFirst - m_starts[b], 0));
        const size_t nTo = std::min(size_t(nLast - m_starts[b] + 1), block.rows.size());
        for (size_t i = nFrom; i < nTo; ++i) {
            const int nLevel = std::clamp(int(block.levels[i]) + nDelta, 0, kMaxLevel);
            block.levels[i] = static_cast<unsigned char>(nLevel);
            block.rows[i]->nLevel = nLevel;
        }
        UpdateMinLevel(b);
    }
}

BOOL CTreeRowList::IsExpanded(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    return pRow && pRow->bExpanded;
}

void CTreeRowList::Expand(int nRow, BOOL bExpand, BOOL bAllLevels)
{
    Row* pRow = RowAt(nRow);
    if (!pRow)
        return;
    ++m_nChanges;
    pRow->bExpanded = bExpand != 0;
    if (bAllLevels) {
        const int nLast = GetLastDescendant(nRow);
        for (int i = nRow + 1; i <= nLast; ++i)
            RowAt(i)->bExpanded = bExpand != 0;
    }
}

void CTreeRowList::MakeShown(int nRow)
{
    ++m_nChanges;
    for (int n = GetParent(nRow); n >= 0; n = GetParent(n))
        RowAt(n)->bExpanded = true;
}

BOOL CTreeRowList::IsShown(int nRow) const
{
    if (!RowAt(nRow))
        return FALSE;
    for (int n = GetParent(nRow); n >= 0; n = GetParent(n))
        if (!RowAt(n)->bExpanded)
            return FALSE;
    return TRUE;
}

CString CTreeRowList::GetText(int nRow, int nColumn) const
{
    const Row* pRow = RowAt(nRow);
    if (!pRow || nColumn < 0)
        return CString();
    const size_t nAt = TextEntryAt(pRow->texts, size_t(nColumn));
    if (nAt == std::string::npos)
        return CString();
    return CString(std::string_view(pRow->texts).substr(nAt + kLengthBytes, TextLengthAt(pRow->texts, nAt)));
}

void CTreeRowList::SetText(int nRow, int nColumn, const char* pszText)
{
    SetText(nRow, nColumn, std::string_view(pszText ? pszText : ""));
}

void CTreeRowList::SetText(int nRow, int nColumn, std::string_view text)
{
    Row* pRow = RowAt(nRow);
    if (!pRow || nColumn < 0 || nColumn > 255)
        return;
    RowTexts& texts = pRow->texts;
    size_t nAt = 0;
    for (int i = 0; i < nColumn; ++i) {
        if (nAt == texts.size())
            AppendText(texts, {});
        nAt += kLengthBytes + TextLengthAt(texts, nAt);
    }
    if (nAt == texts.size()) {
        AppendText(texts, text);
        return;
    }
    const auto nLength = static_cast<uint32_t>(text.size());
    texts.replace(nAt + kLengthBytes, TextLengthAt(texts, nAt), text);
    std::memcpy(texts.data() + nAt, &nLength, kLengthBytes);
}

void CTreeRowList::SetTexts(int nRow, std::initializer_list<std::string_view> columns)
{
    Row* pRow = RowAt(nRow);
    if (!pRow)
        return;
    // The columns after those given keep their texts.
    const size_t nRest = TextEntryAt(pRow->texts, columns.size());
    size_t nSize = nRest == std::string::npos ? 0 : pRow->texts.size() - nRest;
    for (const std::string_view text : columns)
        nSize += kLengthBytes + text.size();
    RowTexts texts;
    texts.reserve(nSize);
    for (const std::string_view text : columns)
        AppendText(texts, text);
    if (nRest != std::string::npos)
        texts.append(pRow->texts, nRest);
    pRow->texts = std::move(texts);
}

void* CTreeRowList::GetData(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    return pRow ? pRow->pData : nullptr;
}

void CTreeRowList::SetData(int nRow, void* pData)
{
    if (Row* pRow = RowAt(nRow))
        pRow->pData = pData;
}

UINT CTreeRowList::GetPicture(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    return pRow ? pRow->nPicture : 0;
}

void CTreeRowList::SetPicture(int nRow, UINT nPicture)
{
    if (Row* pRow = RowAt(nRow))
        pRow->nPicture = nPicture;
}

void CTreeRowList::Select(int nRow, BOOL bSelect)
{
    auto set = [&](Row* pRow) {
        if (pRow->bSelected != (bSelect != 0)) {
            pRow->bSelected = bSelect != 0;
            m_nSelected += bSelect ? 1 : -1;
        }
    };
    if (nRow == -1) {
        for (auto& pBlock : m_blocks)
            for (Row* pRow : pBlock->rows)
                set(pRow);
        return;
    }
    if (Row* pRow = RowAt(nRow))
        set(pRow);
}

BOOL CTreeRowList::IsSelected(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    return pRow && pRow->bSelected;
}

void CTreeRowList::GetSelectedRows(std::vector<int>& rows) const
{
    rows.clear();
    for (size_t b = 0; b < m_blocks.size(); ++b)
        for (size_t i = 0; i < m_blocks[b]->rows.size(); ++i)
            if (m_blocks[b]->rows[i]->bSelected)
                rows.push_back(m_starts[b] + int(i));
}

int CTreeRowList::NextAtMost(int nRow, int nLevel) const
{
    nLevel = std::clamp(nLevel, -1, kMaxLevel);
    const int n = nRow + 1;
    if (n >= m_nCount)
        return m_nCount;
    // Blocks whose lowest level is above the bound are passed over by their
    // lowest levels alone, eight at a time too.
    const size_t nBlocks = m_blocks.size();
    for (size_t b = FirstAtMost(m_minLevels.data(), size_t(BlockOf(n)), nBlocks, nLevel); b < nBlocks;
         b = FirstAtMost(m_minLevels.data(), b + 1, nBlocks, nLevel)) {
        const std::vector<unsigned char>& levels = m_blocks[b]->levels;
        const size_t nFrom = size_t(std::max(0, n - m_starts[b]));
        const size_t i = FirstAtMost(levels.data(), nFrom, levels.size(), nLevel);
        if (i < levels.size())
            return m_starts[b] + int(i);
    }
    return m_nCount;
}

int CTreeRowList::PreviousAtMost(int nRow, int nLevel) const
{
    nLevel = std::clamp(nLevel, -1, kMaxLevel);
    const int n = std::min(nRow - 1, m_nCount - 1);
    if (n < 0)
        return -1;
    for (int b = LastAtMost(m_minLevels.data(), BlockOf(n), nLevel); b >= 0;
         b = LastAtMost(m_minLevels.data(), b - 1, nLevel)) {
        const std::vector<unsigned char>& levels = m_blocks[size_t(b)]->levels;
        const int i = LastAtMost(levels.data(), std::min(n - m_starts[size_t(b)], int(levels.size()) - 1), nLevel);
        if (i >= 0)
            return m_starts[size_t(b)] + i;
    }
    return -1;
}
int CTreeRowList::GetParent(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    if (!pRow || pRow->nLevel == 0)
        return -1;
    return PreviousAtMost(nRow, pRow->nLevel - 1);
}

int CTreeRowList::FindAncestorAtMost(int nRow, int nLevel) const
{
    const Row* pRow = RowAt(nRow);
    if (!pRow)
        return -1;
    if (pRow->nLevel <= nLevel)
        return nRow;
    return PreviousAtMost(nRow, nLevel);
}

int CTreeRowList::GetPreviousSibling(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    if (!pRow)
        return -1;
    const int n = PreviousAtMost(nRow, pRow->nLevel);
    return n >= 0 && RowAt(n)->nLevel == pRow->nLevel ? n : -1;
}

int CTreeRowList::GetNextSibling(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    if (!pRow)
        return -1;
    const int n = NextAtMost(nRow, pRow->nLevel);
    return n < m_nCount && RowAt(n)->nLevel == pRow->nLevel ? n : -1;
}

int CTreeRowList::GetLastDescendant(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    if (!pRow)
        return -1;
    return NextAtMost(nRow, pRow->nLevel) - 1;
}

int CTreeRowList::GetDescendantCount(int nRow, BOOL bAllLevels) const
{
    const Row* pRow = RowAt(nRow);
    if (!pRow)
        return 0;
    const int nLast = GetLastDescendant(nRow);
    if (bAllLevels)
        return nLast - nRow;
    int nChildren = 0;
    for (int i = nRow + 1; i <= nLast; ++i)
        if (RowAt(i)->nLevel == pRow->nLevel + 1)
            ++nChildren;
    return nChildren;
}

int CTreeRowList::GetFirstChild(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    if (!pRow)
        return -1;
    const int nLast = GetLastDescendant(nRow);
    for (int i = nRow + 1; i <= nLast; ++i)
        if (RowAt(i)->nLevel == pRow->nLevel + 1)
            return i;
    return -1;
}

void CTreeRowList::GetShownRows(std::vector<int>& rows) const
{
    rows.clear();
    // Rows deeper than a collapsed row's level are hidden until the level
    // comes back up to it.
    int nHiddenBelow = kMaxLevel + 1;
    int n = 0;
    for (const auto& pBlock : m_blocks) {
        for (const Row* pRow : pBlock->rows) {
            if (pRow->nLevel > nHiddenBelow) {
                ++n;
                continue;
            }
            rows.push_back(n++);
            nHiddenBelow = pRow->bExpanded ? kMaxLevel + 1 : pRow->nLevel;
        }
    }
}

CTreeRowList::ROWID CTreeRowList::GetRowId(int nRow) const { return RowAt(nRow); }

int CTreeRowList::GetRowOf(ROWID id) const
{
    if (!id)
        return -1;
    const Block& block = *id->pBlock;
    const auto at = [&](size_t n) { return n < block.rows.size() && block.rows[n] == id; };
    size_t nAt = id->nPlace;
    if (!at(nAt)) {
        // Rows come in above a row more often than they go: it is looked for
        // after its last place first.
        const auto from = block.rows.begin() + std::ptrdiff_t(std::min(nAt, block.rows.size()));
        auto it = std::find(from, block.rows.end(), id);
        if (it == block.rows.end())
            it = std::find(block.rows.begin(), from, id);
        nAt = size_t(it - block.rows.begin());
    }
    id->nPlace = uint32_t(nAt);
    return m_starts[block.nIndex] + int(nAt);
}
