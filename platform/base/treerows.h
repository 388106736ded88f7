// The rows of an outline, as the tree-control kit keeps them: a flat,
// ordered list in which each row has a level, expanded and selected flags, a
// picture, one text per column and one data pointer. A row's descendants are
// the rows after it with a greater level, up to the first whose level is not
// greater. Rows are numbered from 0 by position; -1 means none.
//
// Deleting a collapsed row takes its descendants with it; of an expanded row
// only the row goes. New rows are collapsed and unselected.
//
// Rows live in blocks with their lowest level noted, so finding a row's
// position, parent or last descendant costs about the square root of the
// row count, and an outline of a hundred thousand rows is built in linear
// time. A row's id stays the same while the row moves.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

class CTreeRowList {
public:
    struct Row;
    using ROWID = const Row*;
    static constexpr int kMaxLevel = 64;

    CTreeRowList();
    ~CTreeRowList();
    CTreeRowList(const CTreeRowList&) = delete;
    CTreeRowList& operator=(const CTreeRowList&) = delete;

    int GetCount() const { return m_nCount; }
    // Appends a row; returns it.
    int AddRow(const char* pszText, int nLevel = 0);
    // A position out of range appends. Returns the row.
    int InsertRow(int nRow, const char* pszText, int nLevel = 0);
    // FALSE for a row that does not exist.
    BOOL DeleteRow(int nRow);
    void DeleteAllRows();
    // Moves the rows nFirst..nFirst+nCount-1 with their texts, data, flags
    // and ids before row nBefore (GetCount(): to the end), which may not lie
    // among them; each level changes by nLevelDelta, clamped to 0..64.
    // Returns the new position of the first; -1, and nothing moves, when
    // the rows or the place do not exist.
    int MoveRows(int nFirst, int nCount, int nBefore, int nLevelDelta = 0);
    // Rows nFirst..nFirst+nCount-1, whose levels change by nLevelDelta.
    struct Run {
        int nFirst = 0;
        int nCount = 0;
        int nLevelDelta = 0;
    };
    // Moves several runs at once, as MoveRows moves one: they go together,
    // in their order, before row nBefore, which may lie inside none of
    // them. The runs are in row order and do not overlap. The cost is that
    // of the rows moved and one pass over the blocks, however many runs
    // there are. Returns the new position of the first moved row; -1, and
    // nothing moves, when a run or the place does not exist.
    int MoveRuns(const std::vector<Run>& runs, int nBefore);

    int GetLevel(int nRow) const;
    // Clamped to 0..64.
    BOOL SetLevel(int nRow, int nLevel);
    // Adds nDelta to the levels of rows nFirst..nLast, each clamped to 0..64.
    // Blocks whose rows all stand at level 64 are passed over going deeper.
    void AddToLevels(int nFirst, int nLast, int nDelta);
    BOOL IsExpanded(int nRow) const;
    // One level, or with bAllLevels every row below too.
    void Expand(int nRow, BOOL bExpand, BOOL bAllLevels = FALSE);
    // Expands the row's ancestors.
    void MakeShown(int nRow);
    // Whether every ancestor is expanded.
    BOOL IsShown(int nRow) const;

    CString GetText(int nRow, int nColumn = 0) const;
    void SetText(int nRow, int nColumn, const char* pszText);
    void SetText(int nRow, int nColumn, std::string_view text);
    // The texts of the first columns at once; those of later columns stay.
    void SetTexts(int nRow, std::initializer_list<std::string_view> columns);
    void* GetData(int nRow) const;
    void SetData(int nRow, void* pData);
    UINT GetPicture(int nRow) const;
    void SetPicture(int nRow, UINT nPicture);

    // Row -1 selects or deselects every row.
    void Select(int nRow, BOOL bSelect);
    BOOL IsSelected(int nRow) const;
    int GetSelectedCount() const { return m_nSelected; }
    // In row order.
    void GetSelectedRows(std::vector<int>& rows) const;

    // The nearest row above with a smaller level; -1 at level 0.
    int GetParent(int nRow) const;
    // The parent of each row, for rows given in increasing order: each walk
    // back stops at the row asked before, so the rows between them are
    // read once.
    void GetParents(const std::vector<int>& rows, std::vector<int>& parents) const;
    // The nearest row above with a level at most nLevel (the row itself when
    // its own level is); -1 when none.
    int FindAncestorAtMost(int nRow, int nLevel) const;
    int GetPreviousSibling(int nRow) const;
    int GetNextSibling(int nRow) const;
    // All levels, or only the rows one level deeper.
    int GetDescendantCount(int nRow, BOOL bAllLevels = TRUE) const;
    int GetLastDescendant(int nRow) const;  // the row itself when it has none
    int GetFirstChild(int nRow) const;      // -1 when none

    // The rows whose ancestors are all expanded, in order: what a window
    // shows. One walk over the list.
    void GetShownRows(std::vector<int>& rows) const;
    // Grows with every change of the rows' number, order, levels or
    // expanded flags, so a window knows when its shown rows are stale.
    unsigned GetChangeCount() const { return m_nChanges; }

    ROWID GetRowId(int nRow) const;
    // The row's position now; -1 for a null id.
    int GetRowOf(ROWID id) const;

private:
    struct Block;
    Row* RowAt(int nRow) const;
    int BlockOf(int nRow) const;
    // The blocks' starts and places from nFromBlock on, after blocks came or went.
    void Renumber(size_t nFromBlock);
    void UpdateMinLevel(size_t nBlock);
    // The first row after nRow whose level is at most nLevel; GetCount() when none.
    int NextAtMost(int nRow, int nLevel) const;
    // The last row before nRow, and after nFloor, whose level is at most
    // nLevel; -1 when none.
    int PreviousAtMost(int nRow, int nLevel, int nFloor = -1) const;
    // Takes the rows out; with bDelete FALSE they live on for PlaceRows.
    void EraseRange(int nFirst, int nCount, BOOL bDelete = TRUE);
    // The same for runs in row order that do not overlap, in one pass.
    void EraseRuns(const std::vector<Run>& runs, BOOL bDelete);
    // Puts rows that are in no block before row nRow.
    void PlaceRows(int nRow, const std::vector<Row*>& rows);

    std::vector<std::unique_ptr<Block>> m_blocks;
    // Beside the blocks, in arrays of their own: each block's first row and
    // its lowest level, so finding a row's block and skipping blocks on a
    // walk read neither the blocks nor their rows.
    std::vector<int> m_starts;
    std::vector<unsigned char> m_minLevels;
    // The block of the row last looked up.
    mutable size_t m_nLastBlock = 0;
    int m_nCount = 0;
    int m_nSelected = 0;
    unsigned m_nChanges = 0;
};
