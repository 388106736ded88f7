// The grid of a table: one record of seven integers per position, row by
// row. Column 0 holds the row records, row 0 the column records; the cells
// start at (1, 1). Any access enlarges the grid to hold the position.
#pragma once
#include <vector>

#include "platform/base/wintypes.h"

struct TableRec {
    LONG n[7];
};

class TableGrid {
public:
    // Cell records.
    enum { COLSPAN = 0, ROWSPAN, HEIGHT, ALIGN, VALIGN, MINWIDTH, MAXWIDTH };
    // Column records.
    enum { COLMIN = 0, COLMAX, COLWIDTH, COLFIXED };

    // The record at (column, row); the reference holds until the next access
    // that enlarges the grid.
    TableRec& At(int nColumn, int nRow);
    // Enlarges the grid to hold (column, row) without returning a record.
    void Reserve(int nColumn, int nRow) { At(nColumn, nRow); }
    LONG& Cell(int nColumn, int nRow, int nField) { return At(nColumn, nRow).n[nField]; }
    LONG& Column(int nColumn, int nField) { return At(nColumn, 0).n[nField]; }
    LONG& RowHeight(int nRow) { return At(0, nRow).n[0]; }

    int GetColumnCount() const { return m_nColumns; }
    int GetRowCount() const { return m_nRows; }
    // Sum of the widths (or min or max widths) of columns first..first+count-1.
    LONG SumColumns(int nFirst, int nCount, int nField);
    LONG SumRows(int nFirst, int nCount);

private:
    void Grow(int nColumns, int nRows);
    static TableRec Fresh(int nColumn, int nRow);

    std::vector<TableRec> m_records;  // m_nCapColumns per row
    int m_nColumns = 0, m_nRows = 0;
    int m_nCapColumns = 0, m_nCapRows = 0;
};
