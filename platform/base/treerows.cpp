#include "platform/base/treerows.h"

#include <algorithm>

namespace {
// Rows per block: a block is split at twice this and merged with its
// neighbour when both together fit.
constexpr size_t kBlockRows = 256;
}

struct CTreeRowList::Row {
    Block* pBlock = nullptr;
    int nLevel = 0;
    bool bExpanded = false;
    bool bSelected = false;
    UINT nPicture = 0;
    void* pData = nullptr;
    std::vector<CString> texts;
};

struct CTreeRowList::Block {
    std::vector<Row*> rows;
    int nStart = 0;     // position of the first row
    int nMinLevel = 0;  // lowest level of the rows held
    size_t nIndex = 0;  // place in the block list
};

CTreeRowList::CTreeRowList() = default;

CTreeRowList::~CTreeRowList() { DeleteAllRows(); }

int CTreeRowList::BlockOf(int nRow) const
{
    // The last block starting at or before the row.
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), nRow,
                               [](int n, const std::unique_ptr<Block>& b) { return n < b->nStart; });
    return int(it - m_blocks.begin()) - 1;
}

CTreeRowList::Row* CTreeRowList::RowAt(int nRow) const
{
    if (nRow < 0 || nRow >= m_nCount)
        return nullptr;
    const Block& block = *m_blocks[size_t(BlockOf(nRow))];
    return block.rows[size_t(nRow - block.nStart)];
}

void CTreeRowList::Renumber(size_t nFromBlock)
{
    int nStart = nFromBlock == 0 ? 0 : m_blocks[nFromBlock - 1]->nStart + int(m_blocks[nFromBlock - 1]->rows.size());
    for (size_t i = nFromBlock; i < m_blocks.size(); ++i) {
        m_blocks[i]->nIndex = i;
        m_blocks[i]->nStart = nStart;
        nStart += int(m_blocks[i]->rows.size());
    }
}

void CTreeRowList::UpdateMinLevel(Block& block)
{
    int nMin = kMaxLevel + 1;
    for (const Row* pRow : block.rows)
        nMin = std::min(nMin, pRow->nLevel);
    block.nMinLevel = nMin;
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
        m_blocks.back()->nMinLevel = kMaxLevel + 1;
    }
    size_t nBlock = nRow == m_nCount ? m_blocks.size() - 1 : size_t(BlockOf(nRow));
    Block* pBlock = m_blocks[nBlock].get();
    auto* pRow = new Row;
    pRow->pBlock = pBlock;
    pRow->nLevel = nLevel;
    pRow->texts.emplace_back(pszText ? pszText : "");
    pBlock->rows.insert(pBlock->rows.begin() + (nRow - pBlock->nStart), pRow);
    pBlock->nMinLevel = std::min(pBlock->nMinLevel, nLevel);
    ++m_nCount;
    if (pBlock->rows.size() >= 2 * kBlockRows) {
        auto pNew = std::make_unique<Block>();
        pNew->rows.assign(pBlock->rows.begin() + kBlockRows, pBlock->rows.end());
        pBlock->rows.resize(kBlockRows);
        for (Row* p : pNew->rows)
            p->pBlock = pNew.get();
        UpdateMinLevel(*pBlock);
        UpdateMinLevel(*pNew);
        m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(nBlock + 1), std::move(pNew));
    }
    Renumber(nBlock);
    return nRow;
}

void CTreeRowList::EraseRange(int nFirst, int nCount)
{
    if (nCount <= 0)
        return;
    ++m_nChanges;
    const size_t nRenumberFrom = size_t(BlockOf(nFirst));
    size_t nBlock = nRenumberFrom;
    size_t nAt = size_t(nFirst - m_blocks[nBlock]->nStart);
    while (nCount > 0 && nBlock < m_blocks.size()) {
        Block& block = *m_blocks[nBlock];
        const size_t nTake = std::min(size_t(nCount), block.rows.size() - nAt);
        for (size_t i = nAt; i < nAt + nTake; ++i) {
            if (block.rows[i]->bSelected)
                --m_nSelected;
            delete block.rows[i];
        }
        block.rows.erase(block.rows.begin() + std::ptrdiff_t(nAt), block.rows.begin() + std::ptrdiff_t(nAt + nTake));
        m_nCount -= int(nTake);
        nCount -= int(nTake);
        if (block.rows.empty()) {
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(nBlock));
        } else {
            UpdateMinLevel(block);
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
            a.nMinLevel = std::min(a.nMinLevel, b.nMinLevel);
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(i + 1));
        } else {
            ++i;
        }
    }
    if (!m_blocks.empty())
        Renumber(std::min(nFrom, m_blocks.size() - 1));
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
    Row* pRow = RowAt(nRow);
    if (!pRow)
        return FALSE;
    nLevel = std::clamp(nLevel, 0, kMaxLevel);
    ++m_nChanges;
    const int nOld = pRow->nLevel;
    pRow->nLevel = nLevel;
    if (nLevel < pRow->pBlock->nMinLevel)
        pRow->pBlock->nMinLevel = nLevel;
    else if (nOld == pRow->pBlock->nMinLevel && nLevel > nOld)
        UpdateMinLevel(*pRow->pBlock);
    return TRUE;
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
    if (!pRow || nColumn < 0 || size_t(nColumn) >= pRow->texts.size())
        return CString();
    return pRow->texts[size_t(nColumn)];
}

void CTreeRowList::SetText(int nRow, int nColumn, const char* pszText)
{
    Row* pRow = RowAt(nRow);
    if (!pRow || nColumn < 0 || nColumn > 255)
        return;
    if (size_t(nColumn) >= pRow->texts.size())
        pRow->texts.resize(size_t(nColumn) + 1);
    pRow->texts[size_t(nColumn)] = pszText ? pszText : "";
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
    for (auto& pBlock : m_blocks)
        for (size_t i = 0; i < pBlock->rows.size(); ++i)
            if (pBlock->rows[i]->bSelected)
                rows.push_back(pBlock->nStart + int(i));
}

int CTreeRowList::NextAtMost(int nRow, int nLevel) const
{
    int n = nRow + 1;
    if (n >= m_nCount)
        return m_nCount;
    for (size_t b = size_t(BlockOf(n)); b < m_blocks.size(); ++b) {
        const Block& block = *m_blocks[b];
        if (block.nMinLevel > nLevel)
            continue;
        for (size_t i = size_t(std::max(0, n - block.nStart)); i < block.rows.size(); ++i)
            if (block.rows[i]->nLevel <= nLevel)
                return block.nStart + int(i);
    }
    return m_nCount;
}

int CTreeRowList::PreviousAtMost(int nRow, int nLevel) const
{
    int n = std::min(nRow - 1, m_nCount - 1);
    if (n < 0)
        return -1;
    for (int b = BlockOf(n); b >= 0; --b) {
        const Block& block = *m_blocks[size_t(b)];
        if (block.nMinLevel > nLevel)
            continue;
        const int nTop = std::min(n - block.nStart, int(block.rows.size()) - 1);
        for (int i = nTop; i >= 0; --i)
            if (block.rows[size_t(i)]->nLevel <= nLevel)
                return block.nStart + i;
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
    auto it = std::find(block.rows.begin(), block.rows.end(), id);
    return block.nStart + int(it - block.rows.begin());
}
