// The table repair of a parse: sees every new element before it is added,
// inserts the row and cell tags that incomplete table markup leaves out and
// drops stray ones.
#pragma once
#include "platform/base/wintypes.h"

class Element;
class Element_TABLE;

// What the repair asks of the parse it filters (the HTML parser, which is
// above it).
class ITableRepairParse {
public:
    virtual ~ITableRepairParse() = default;
    // Adds the tag's element as if the page had it, for that table.
    virtual void InsertRepairTag(const char* pszTag, Element_TABLE* pTable) = 0;
    virtual Element_TABLE* GetInnermostTable() const = 0;
};

class TableRepair {
public:
    explicit TableRepair(ITableRepairParse* pParser) : m_pParser(pParser) {}
    // TRUE when the element is to be added; the elements the repair
    // inserts are added before it.
    BOOL Filter(Element* pElement);
    int GetState() const { return m_nState; }

    // The class of an element for the repair: 0 other, 1 box, 2 TABLE,
    // 3 TR, 4 TD or TH, 5 end of TD or TH, 6 end of TR, 7 end of TABLE.
    static int Classify(const Element* pElement);

private:
    ITableRepairParse* m_pParser;
    int m_nState = 0;
    BOOL m_bInserting = FALSE;
};
