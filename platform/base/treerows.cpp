/*
 * Holds an outline as a flat list of rows in display order, where a row's level alone decides its
 * parent, siblings and descendants. Rows live in blocks; m_starts gives each block's first row
 * number and m_minLevels its lowest level, and both must follow every change to the blocks.
 * Lookups by number go through BlockOf and RowAt, walks through NextAtMost and PreviousAtMost,
 * which skip whole blocks by their lowest level. Moves take rows out with EraseRuns and put the
 * same objects back with PlaceRows, so row ids stay valid. m_nChanges goes up when rows, levels or
 * expansion are changed.
 */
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
    // Copied by memcpy because the eight levels may start at any address.
    uint64_t nWord = 0;
    std::memcpy(&nWord, pLevels, sizeof nWord);
    // The first row must be in the lowest byte, as the callers turn bit positions into row
    // offsets.
    if constexpr (std::endian::native == std::endian::big)
        nWord = __builtin_bswap64(nWord);
    // For nLevel 2 each byte gets 125 added: level 2 becomes 127, top bit clear, and level 3
    // becomes 128, top bit set; the inversion then marks level 2. A bound of -1 adds 128 and marks
    // nothing.
    return ~(nWord + 0x0101010101010101ull * uint64_t(127 - nLevel)) & 0x8080808080808080ull;
}

// The first of levels nFrom..nCount-1 at most nLevel, eight at a time;
// nCount when none.
size_t FirstAtMost(const unsigned char* pLevels, size_t nFrom, size_t nCount, int nLevel)
{
    size_t i = nFrom;
    // The lowest marked bit belongs to the first match: with i at 8 and bit 23 lowest, 23 / 8 is
    // 2, so the answer is 10. The loop below takes the fewer than eight levels left over, so
    // nothing past nCount is read.
    for (; i + 8 <= nCount; i += 8)
        if (const uint64_t nMask = AtMostMask(pLevels + i, nLevel))
            return i + size_t(std::countr_zero(nMask)) / 8;
    for (; i < nCount; ++i)
        if (pLevels[i] <= nLevel)
            return i;
    return nCount;
}

// The last of levels nLow..nFrom at most nLevel, eight at a time; below
// nLow when none.
int LastAtMost(const unsigned char* pLevels, int nFrom, int nLevel, int nLow = 0)
{
    int i = nFrom;
    // Each step reads levels i - 7 to i, and the highest marked bit belongs to the last match:
    // with i at 15 and bit 47 highest, 47 / 8 is 5 and the answer is 13.
    for (; i - 7 >= nLow; i -= 8)
        if (const uint64_t nMask = AtMostMask(pLevels + i - 7, nLevel))
            return i - 7 + (63 - std::countl_zero(nMask)) / 8;
    for (; i >= nLow; --i)
        if (pLevels[i] <= nLevel)
            return i;
    return nLow - 1;
}

}  // namespace

using RowTexts = std::string;

struct CTreeRowList::Row {
    // Must be set anew whenever the row changes blocks, since GetRowOf finds the row through it.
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
    // The same value stands in the block's levels; whoever changes one must change the other.
    int nLevel = 0;
    UINT nPicture = 0;
    bool bExpanded = false;
    // Counted in m_nSelected, so a change of this flag must change the count too.
    bool bSelected = false;
    bool bGoing = false;  // marked to be taken out (EraseRuns)
};

namespace {
constexpr size_t kLengthBytes = sizeof(uint32_t);

// An entry may start at any byte, so its length is copied out rather than read through a pointer.
size_t TextLengthAt(const RowTexts& texts, size_t nAt)
{
    uint32_t nLength = 0;
    std::memcpy(&nLength, texts.data() + nAt, kLengthBytes);
    return nLength;
}

// "ab" takes six bytes: four for the length and two for the text. An empty text still takes its
// four, which keeps the column's place.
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
    // With the texts "ab", "" and "c" the entries start at 0, 6 and 10 and the whole is 15 bytes:
    // column 2 gives 10, while column 3 arrives at 15, the end, and gives npos.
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
    // rows and levels run in parallel: entry i of both is the same row, so every insert, erase and
    // split is done to both.
    std::vector<Row*> rows;
    std::vector<unsigned char> levels;
    size_t nIndex = 0;      // place in the block list
    bool bTouched = false;  // rows marked to go (EraseRuns)
};

CTreeRowList::CTreeRowList() = default;

CTreeRowList::~CTreeRowList() { DeleteAllRows(); }

// Expects a row from 0 to m_nCount - 1. With blocks starting at 0, 256 and 300, row 299 has its
// first later start at index 2, so it lies in block 1.
int CTreeRowList::BlockOf(int nRow) const
{
    // Most asks are about a row near the one before: its block is tried first.
    const size_t b = m_nLastBlock;
    // The remembered block is checked against the current starts, so it may be out of date after
    // an edit. The last block has no next start and ends at m_nCount.
    if (b < m_starts.size() && m_starts[b] <= nRow && nRow < (b + 1 < m_starts.size() ? m_starts[b + 1] : m_nCount))
        return int(b);
    // The last block starting at or before the row.
    const int nBlock = int(std::upper_bound(m_starts.begin(), m_starts.end(), nRow) - m_starts.begin()) - 1;
    m_nLastBlock = size_t(std::max(nBlock, 0));
    return nBlock;
}

// The range check that the methods taking a row number lean on: null for a number outside the
// list.
CTreeRowList::Row* CTreeRowList::RowAt(int nRow) const
{
    if (nRow < 0 || nRow >= m_nCount)
        return nullptr;
    const size_t b = size_t(BlockOf(nRow));
    return m_blocks[b]->rows[size_t(nRow - m_starts[b])];
}

// Counts the starts on from the block before nFromBlock, whose own start must be right already. It
// fits m_minLevels to the number of blocks but doesn't work out the lowest levels; the callers do
// that.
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

// Reads the whole block again, for changes after which the old lowest level may be gone.
void CTreeRowList::UpdateMinLevel(size_t nBlock)
{
    const std::vector<unsigned char>& levels = m_blocks[nBlock]->levels;
    m_minLevels[nBlock] = levels.empty() ? kNoLevel : *std::min_element(levels.begin(), levels.end());
}

int CTreeRowList::AddRow(const char* pszText, int nLevel) { return InsertRow(m_nCount, pszText, nLevel); }

// Returns where the row really went: a number outside the list puts it at the end, and a level out
// of range is brought to the nearest allowed one.
int CTreeRowList::InsertRow(int nRow, const char* pszText, int nLevel)
{
    nLevel = std::clamp(nLevel, 0, kMaxLevel);
    ++m_nChanges;
    if (nRow < 0 || nRow > m_nCount)
        nRow = m_nCount;
    if (m_blocks.empty()) {
        m_blocks.push_back(std::make_unique<Block>());
        Renumber(0);
        // Renumber leaves 0 in a new entry, which would stay the minimum for good; kNoLevel gives
        // way to the first real level.
        m_minLevels[0] = kNoLevel;
    }
    // The place after the last row belongs to no block, so an appended row goes into the last one
    // without asking BlockOf.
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
    // One more row can only lower the minimum, so the block needn't be read again.
    m_minLevels[nBlock] = std::min(m_minLevels[nBlock], static_cast<unsigned char>(nLevel));
    ++m_nCount;
    // The blocks after it start one row later.
    for (size_t i = nBlock + 1; i < m_starts.size(); ++i)
        ++m_starts[i];
    // At 512 rows the block is cut into two of 256, which bounds how many entries an insert has to
    // shift.
    if (pBlock->rows.size() >= 2 * kBlockRows) {
        auto pNew = std::make_unique<Block>();
        pNew->rows.assign(pBlock->rows.begin() + kBlockRows, pBlock->rows.end());
        pNew->levels.assign(pBlock->levels.begin() + kBlockRows, pBlock->levels.end());
        pBlock->rows.resize(kBlockRows);
        pBlock->levels.resize(kBlockRows);
        for (Row* p : pNew->rows)
            p->pBlock = pNew.get();
        m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(nBlock + 1), std::move(pNew));
        // A place is made for the new block's lowest level before Renumber, so the entries of
        // later blocks stay beside their blocks.
        m_minLevels.insert(m_minLevels.begin() + std::ptrdiff_t(nBlock + 1), kNoLevel);
        Renumber(nBlock);
        // The lowest level may have gone to either half, so both are read again.
        UpdateMinLevel(nBlock);
        UpdateMinLevel(nBlock + 1);
    }
    return nRow;
}

void CTreeRowList::EraseRange(int nFirst, int nCount, BOOL bDelete)
{
    if (nCount > 0)
        EraseRuns({Run{nFirst, nCount, 0}}, bDelete);
}

// Each run must start at an existing row; the runs may come in any order, since all are marked
// before any row goes. With bDelete false the rows are only unlinked: the caller holds them and
// m_nSelected still counts them.
void CTreeRowList::EraseRuns(const std::vector<Run>& runs, BOOL bDelete)
{
    // The rows to go are marked, block by block.
    size_t nFirstBlock = m_blocks.size();
    for (const Run& run : runs) {
        if (run.nCount <= 0)
            continue;
        size_t b = size_t(BlockOf(run.nFirst));
        nFirstBlock = std::min(nFirstBlock, b);
        size_t nAt = size_t(run.nFirst - m_starts[b]);
        // A run may go on through several blocks; after the first it continues at each block's
        // first row.
        for (int nLeft = run.nCount; nLeft > 0 && b < m_blocks.size(); ++b, nAt = 0) {
            Block& block = *m_blocks[b];
            block.bTouched = true;
            const size_t nTake = std::min(size_t(nLeft), block.rows.size() - nAt);
            for (size_t i = nAt; i < nAt + nTake; ++i)
                block.rows[i]->bGoing = true;
            nLeft -= int(nTake);
        }
    }
    if (nFirstBlock == m_blocks.size())
        return;
    ++m_nChanges;
    // One pass from the block before the first touched: marked rows leave
    // their blocks, empty blocks go, and a touched block is joined with its
    // neighbour when both together fit, so the block count follows the row
    // count.
    const size_t nFrom = nFirstBlock > 0 ? nFirstBlock - 1 : 0;
    // Blocks that stay are written back at nOut, which never gets ahead of b, so no unread block
    // is overwritten.
    size_t nOut = nFrom;
    bool bLastTouched = false;
    for (size_t b = nFrom; b < m_blocks.size(); ++b) {
        // The block is taken out of its slot; if it turns out empty or is joined to another, it is
        // freed at the end of this turn.
        std::unique_ptr<Block> pBlock = std::move(m_blocks[b]);
        unsigned char nMinLevel = m_minLevels[b];
        const bool bTouched = pBlock->bTouched;
        if (bTouched) {
            pBlock->bTouched = false;
            std::vector<Row*>& rows = pBlock->rows;
            std::vector<unsigned char>& levels = pBlock->levels;
            size_t nKept = 0;
            for (size_t i = 0; i < rows.size(); ++i) {
                Row* pRow = rows[i];
                // Rows that stay close up towards the front in their old order, levels alongside.
                if (!pRow->bGoing) {
                    rows[nKept] = pRow;
                    levels[nKept++] = levels[i];
                    continue;
                }
                // The mark is cleared because a row that is only moved comes back into the list.
                pRow->bGoing = false;
                if (bDelete) {
                    if (pRow->bSelected)
                        --m_nSelected;
                    delete pRow;
                }
            }
            m_nCount -= int(rows.size() - nKept);
            rows.resize(nKept);
            levels.resize(nKept);
            nMinLevel = levels.empty() ? kNoLevel : *std::min_element(levels.begin(), levels.end());
        }
        if (pBlock->rows.empty())
            continue;
        // Blocks of 100 and 150 rows are joined, 200 and 100 are not, as 300 is over 256. Two
        // untouched neighbours are left as they are.
        if (nOut > nFrom && (bTouched || bLastTouched) &&
            m_blocks[nOut - 1]->rows.size() + pBlock->rows.size() <= kBlockRows) {
            Block& into = *m_blocks[nOut - 1];
            for (Row* pRow : pBlock->rows)
                pRow->pBlock = &into;
            into.rows.insert(into.rows.end(), pBlock->rows.begin(), pBlock->rows.end());
            into.levels.insert(into.levels.end(), pBlock->levels.begin(), pBlock->levels.end());
            m_minLevels[nOut - 1] = std::min(m_minLevels[nOut - 1], nMinLevel);
            // A joined block counts as touched, so the next block may be joined to it as well.
            bLastTouched = true;
            continue;
        }
        m_blocks[nOut] = std::move(pBlock);
        m_minLevels[nOut] = nMinLevel;
        ++nOut;
        bLastTouched = bTouched;
    }
    m_blocks.resize(nOut);
    m_minLevels.resize(nOut);
    m_starts.resize(nOut);
    // When the blocks from nFrom on have all gone, the numbering starts at the last one left.
    if (!m_blocks.empty())
        Renumber(std::min(nFrom, m_blocks.size() - 1));
}

// Links rows that are in no block, with their levels already set, before nRow, or at the end when
// nRow is past it. m_nSelected is left alone because EraseRuns didn't count them out.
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
        // Rows that the cut below carries into a new block get their pointer set again there.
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
            // Of 1000 rows the first 256 stay; 744 are left, so a block of 256 is cut off, and the
            // last 488 stay together, being fewer than 512.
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
    // Starts and lowest levels are brought up to date from the block that grew; the blocks added
    // after it have held only kNoLevel so far.
    Renumber(nBlock);
    for (size_t i = nBlock; i <= nBlock + nAdded; ++i)
        UpdateMinLevel(i);
}

int CTreeRowList::MoveRows(int nFirst, int nCount, int nBefore, int nLevelDelta)
{
    return MoveRuns({Run{nFirst, nCount, nLevelDelta}}, nBefore);
}

// nBefore is counted with the runs still in place. Returns the new number of the first moved row,
// or -1 when the request is refused, in which case nothing has changed.
int CTreeRowList::MoveRuns(const std::vector<Run>& runs, int nBefore)
{
    if (runs.empty() || nBefore < 0 || nBefore > m_nCount)
        return -1;
    // Runs that meet with the same change of level are one.
    std::vector<Run> joined;
    joined.reserve(runs.size());
    int nEnd = 0;
    int nMoved = 0;
    int nMovedBefore = 0;  // rows of the runs above the place
    for (const Run& run : runs) {
        // Runs must be in ascending order, apart from each other and inside the list, and the
        // place may not lie within one. As nEnd starts at 0, a negative first row is refused here
        // too; the length is compared by subtraction so that the sum can't overflow.
        if (run.nCount <= 0 || run.nFirst < nEnd || run.nCount > m_nCount - run.nFirst ||
            (nBefore > run.nFirst && nBefore < run.nFirst + run.nCount))
            return -1;
        nEnd = run.nFirst + run.nCount;
        nMoved += run.nCount;
        if (nEnd <= nBefore)
            nMovedBefore += run.nCount;
        if (!joined.empty() && joined.back().nFirst + joined.back().nCount == run.nFirst &&
            joined.back().nLevelDelta == run.nLevelDelta)
            joined.back().nCount += run.nCount;
        else
            joined.push_back(run);
    }
    // Moving rows 2 to 4 before row 8 gives 8 - 3 = 5, the place once they have been taken out.
    const int nPlace = nBefore - nMovedBefore;
    // Rows that stand where they go change their levels only.
    if (joined.size() == 1 && nPlace == joined.front().nFirst) {
        const Run& run = joined.front();
        ++m_nChanges;
        AddToLevels(run.nFirst, run.nFirst + run.nCount - 1, run.nLevelDelta);
        return nPlace;
    }
    // The rows are collected before EraseRuns, which renumbers everything behind them.
    std::vector<Row*> moved;
    moved.reserve(size_t(nMoved));
    for (const Run& run : joined) {
        const size_t nFrom = moved.size();
        for (size_t b = size_t(BlockOf(run.nFirst)), nAt = size_t(run.nFirst - m_starts[b]);
             moved.size() - nFrom < size_t(run.nCount); ++b, nAt = 0) {
            const std::vector<Row*>& blockRows = m_blocks[b]->rows;
            for (size_t i = nAt; i < blockRows.size() && moved.size() - nFrom < size_t(run.nCount); ++i)
                moved.push_back(blockRows[i]);
        }
        for (size_t i = nFrom; i < moved.size(); ++i)
            moved[i]->nLevel = std::clamp(moved[i]->nLevel + run.nLevelDelta, 0, kMaxLevel);
    }
    // FALSE keeps the row objects alive, and with them their texts, data, selection and ids.
    EraseRuns(joined, FALSE);
    PlaceRows(nPlace, moved);
    return nPlace;
}

BOOL CTreeRowList::DeleteRow(int nRow)
{
    const Row* pRow = RowAt(nRow);
    if (!pRow)
        return FALSE;
    // An expanded row goes alone and leaves its descendants in the list; for a collapsed row those
    // counted by GetDescendantCount go with it.
    EraseRange(nRow, pRow->bExpanded ? 1 : 1 + GetDescendantCount(nRow));
    return TRUE;
}

// The blocks hold plain pointers, so the rows are deleted here before the blocks are cleared.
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
    // A lower level is the new minimum at once. Only when a row that held the minimum goes deeper
    // must the block be read again, as another row may still hold it.
    if (nLevel < m_minLevels[b])
        m_minLevels[b] = static_cast<unsigned char>(nLevel);
    else if (nOld == m_minLevels[b] && nLevel > nOld)
        UpdateMinLevel(b);
    return TRUE;
}

// Both ends are included and cut to the list.
void CTreeRowList::AddToLevels(int nFirst, int nLast, int nDelta)
{
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, m_nCount - 1);
    if (nFirst > nLast || nDelta == 0)
        return;
    ++m_nChanges;
    for (size_t b = size_t(BlockOf(nFirst)); b < m_blocks.size() && m_starts[b] <= nLast; ++b) {
        // With every row at the deepest level already, nothing in the block can go deeper.
        if (nDelta > 0 && m_minLevels[b] >= kMaxLevel)
            continue;
        Block& block = *m_blocks[b];
        const size_t nFrom = size_t(std::max(nFirst - m_starts[b], 0));
        const size_t nTo = std::min(size_t(nLast - m_starts[b] + 1), block.rows.size());
        for (size_t i = nFrom; i < nTo; ++i) {
            // Each row is clamped by itself, so differences can be lost: levels 1 and 2 lowered by
            // 2 both become 0.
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
        // Expansion doesn't affect levels, so the range of descendants stays the same during the
        // loop.
        const int nLast = GetLastDescendant(nRow);
        for (int i = nRow + 1; i <= nLast; ++i)
            RowAt(i)->bExpanded = bExpand != 0;
    }
}

// Expands every ancestor but not the row itself.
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
    // The text is taken by its stored length, as no terminator stands between the columns.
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
    // Columns not set so far are filled in as empty, so that the n-th entry is always column n.
    // Setting column 2 when only "ab" is there adds an empty entry at 6 and the new text at 10.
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
    // The old length must be read before it is overwritten, and replace may move the buffer, so
    // the new length is written last through a fresh pointer.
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
    // Built apart at its full size and then moved in, so the row's texts are allocated once
    // however many columns are given.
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
    // The count changes only when the flag does, so selecting a row twice counts it once.
    auto set = [&](Row* pRow) {
        if (pRow->bSelected != (bSelect != 0)) {
            pRow->bSelected = bSelect != 0;
            m_nSelected += bSelect ? 1 : -1;
        }
    };
    // Row -1 stands for all rows.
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

// The first row after nRow whose level is at most nLevel, or m_nCount when there is none.
int CTreeRowList::NextAtMost(int nRow, int nLevel) const
{
    // AtMostMask needs a bound in this range; kMaxLevel at most also keeps kNoLevel from matching.
    nLevel = std::clamp(nLevel, -1, kMaxLevel);
    const int n = nRow + 1;
    if (n >= m_nCount)
        return m_nCount;
    // Blocks whose lowest level is above the bound are passed over by their
    // lowest levels alone, eight at a time too.
    const size_t nBlocks = m_blocks.size();
    // The first block may owe its lowest level to a row before n; the search in it then finds
    // nothing and goes on to the next block that qualifies.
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

// The last row before nRow and after nFloor whose level is at most nLevel, or -1 when there is
// none. The floor row itself is left out; a floor of -1 sets no limit.
int CTreeRowList::PreviousAtMost(int nRow, int nLevel, int nFloor) const
{
    nLevel = std::clamp(nLevel, -1, kMaxLevel);
    nFloor = std::max(nFloor, -1);
    const int n = std::min(nRow - 1, m_nCount - 1);
    if (n <= nFloor)
        return -1;
    // The blocks and rows at the floor and below are not read.
    const int nLowBlock = nFloor >= 0 ? BlockOf(nFloor) : 0;
    for (int b = LastAtMost(m_minLevels.data(), BlockOf(n), nLevel, nLowBlock); b >= nLowBlock;
         b = LastAtMost(m_minLevels.data(), b - 1, nLevel, nLowBlock)) {
        const std::vector<unsigned char>& levels = m_blocks[size_t(b)]->levels;
        const int nStart = m_starts[size_t(b)];
        // Only the block holding the floor has a lower limit inside it; the blocks above that one
        // are searched from their first row.
        const int nLow = b == nLowBlock ? std::max(0, nFloor + 1 - nStart) : 0;
        const int i = LastAtMost(levels.data(), std::min(n - nStart, int(levels.size()) - 1), nLevel, nLow);
        if (i >= nLow)
            return nStart + i;
    }
    return -1;
}
// The parent is the nearest row above with a lower level, however much lower: under a row of level
// 0, a row of level 2 has that row as its parent.
int CTreeRowList::GetParent(int nRow) const
{
    const Row* pRow = RowAt(nRow);
    if (!pRow || pRow->nLevel == 0)
        return -1;
    return PreviousAtMost(nRow, pRow->nLevel - 1);
}

// Gives the same answers as GetParent for each row, but with rows in ascending order each search
// stops at the row asked before, so the stretches between them are read once.
void CTreeRowList::GetParents(const std::vector<int>& rows, std::vector<int>& parents) const
{
    parents.assign(rows.size(), -1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int nRow = rows[i];
        const Row* pRow = RowAt(nRow);
        if (!pRow || pRow->nLevel == 0)
            continue;
        const int nPrev = i > 0 ? rows[i - 1] : -1;
        const int nPrevLevel = GetLevel(nPrev);
        if (nPrev < 0 || nPrev >= nRow || nPrevLevel < 0) {
            parents[i] = GetParent(nRow);
            continue;
        }
        // A parent between the row asked before and this one; else that
        // row itself, or its parent, or an ancestor further up.
        int nParent = PreviousAtMost(nRow, pRow->nLevel - 1, nPrev);
        if (nParent < 0) {
            // With levels 0, 1, 2, 1 and rows 1 and 3 asked, nothing between them is at level 0;
            // both are at level 1, so row 3 shares row 1's parent, row 0.
            if (nPrevLevel < pRow->nLevel)
                nParent = nPrev;
            else if (nPrevLevel == pRow->nLevel)
                nParent = parents[i - 1];
            else
                nParent = PreviousAtMost(nPrev, pRow->nLevel - 1);
        }
        parents[i] = nParent;
    }
}

// The row itself counts: it is returned when its own level is low enough.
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
    // The search stops at the first row of the same or a lower level; a lower one is the parent,
    // so there is no sibling before this row.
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

// The descendants end just before the next row of the same or a lower level. A row without any
// gives its own number.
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
    // Only rows exactly one level deeper count as children: in levels 0, 2 the first row has one
    // descendant but no child.
    for (int i = nRow + 1; i <= nLast; ++i)
        if (RowAt(i)->nLevel == pRow->nLevel + 1)
            ++nChildren;
    return nChildren;
}

// Like the count of children, it passes over descendants that skip a level.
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
            // With levels 0, 1, 2, 0, row 0 expanded and row 1 collapsed, the limit becomes 1 at
            // row 1: row 2 is hidden, and row 3 at level 0 is shown and sets the limit afresh.
            nHiddenBelow = pRow->bExpanded ? kMaxLevel + 1 : pRow->nLevel;
        }
    }
}

// The id is the address of the row object: it lasts through moves and block splits, until the row
// is deleted.
CTreeRowList::ROWID CTreeRowList::GetRowId(int nRow) const { return RowAt(nRow); }

// The id must belong to a row still in the list, as it is followed without a check; only null
// gives -1.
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
        // Nothing from the old place on, so the row has moved up and is looked for in the part
        // before it.
        if (it == block.rows.end())
            it = std::find(block.rows.begin(), from, id);
        nAt = size_t(it - block.rows.begin());
    }
    // Remembered for the next call: after two rows are inserted above in the block, a row last
    // seen at 10 is found at 12 in a few steps.
    id->nPlace = uint32_t(nAt);
    return m_starts[block.nIndex] + int(nAt);
}
