/*
 * Keeps a table's records in one row-by-row array that grows when a cell outside it is asked for.
 * At is the way in to a cell and calls Grow when needed; the sums read row 0 for columns and
 * column 0 for rows. Records are found by the capacity's width, not by the number of columns in
 * use.
 */
#include "html/tablegrid.h"

#include <algorithm>

#include "html/flowcontext.h"

TableRec TableGrid::Fresh(int nColumn, int nRow)
{
    if (nColumn == 0 || nRow == 0)
        return TableRec{{0, 0, 0, 0, 0, 0, 0}};
    // Cells outside row 0 and column 0 start with these values, while the edge records start at
    // zero so that untouched ones add nothing to a sum.
    return TableRec{{1, 1, 0, -1, -1, 0, 0}};
}

void TableGrid::Grow(int nColumns, int nRows)
{
    // Capacity doubles, so a table that grows cell by cell is copied a
    // logarithmic number of times.
    if (nColumns > m_nCapColumns || nRows > m_nCapRows) {
        // Needing 5 with room for 4 gives 8; the first cell gives 4.
        auto grown = [](int nNeeded, int nCap) { return nNeeded <= nCap ? nCap : std::max({nNeeded, 2 * nCap, 4}); };
        const int nCapColumns = grown(nColumns, m_nCapColumns);
        const int nCapRows = grown(nRows, m_nCapRows);
        // A wider capacity moves each record's index, so the old ones are copied cell by cell.
        std::vector<TableRec> records;
        records.reserve(size_t(nCapColumns) * size_t(nCapRows));
        for (int r = 0; r < nCapRows; ++r)
            for (int c = 0; c < nCapColumns; ++c)
                records.push_back(c < m_nCapColumns && r < m_nCapRows
                                      ? m_records[size_t(r) * size_t(m_nCapColumns) + size_t(c)]
                                      : Fresh(c, r));
        m_records.swap(records);
        m_nCapColumns = nCapColumns;
        m_nCapRows = nCapRows;
    }
    m_nColumns = std::max(m_nColumns, nColumns);
    m_nRows = std::max(m_nRows, nRows);
}

// Negative places are taken as 0. The reference is good only until a later call enlarges the
// array.
TableRec& TableGrid::At(int nColumn, int nRow)
{
    nColumn = std::max(nColumn, 0);
    nRow = std::max(nRow, 0);
    if (nColumn >= m_nColumns || nRow >= m_nRows)
        Grow(std::max(m_nColumns, nColumn + 1), std::max(m_nRows, nRow + 1));
    return m_records[size_t(nRow) * size_t(m_nCapColumns) + size_t(nColumn)];
}

LONG TableGrid::SumColumns(int nFirst, int nCount, int nField)
{
    if (nCount <= 0)
        return 0;
    Reserve(nFirst + nCount - 1, 0);
    long long nSum = 0;
    for (int c = nFirst; c < nFirst + nCount; ++c)
        nSum += At(c, 0).n[nField];
    // The sum is made in a wider type and limited before it is narrowed to LONG.
    return LONG(std::clamp<long long>(nSum, -kMaxPagePlace, kMaxPagePlace));
}

LONG TableGrid::SumRows(int nFirst, int nCount)
{
    if (nCount <= 0)
        return 0;
    Reserve(0, nFirst + nCount - 1);
    long long nSum = 0;
    for (int r = nFirst; r < nFirst + nCount; ++r)
        nSum += At(0, r).n[0];
    return LONG(std::clamp<long long>(nSum, -kMaxPagePlace, kMaxPagePlace));
}
