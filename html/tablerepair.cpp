#include "html/tablerepair.h"

#include "html/elements.h"

namespace {

// What one (state, class) pair does: the next state and, in this order,
// the tags put in before the element.
enum : unsigned {
    END_P = 0x01,
    END_TD = 0x02,
    END_TR = 0x04,
    NEW_TR = 0x08,
    NEW_TD = 0x10,
    DROP = 0x20,
    OR_4 = 0x40,  // the next state is 4 when a table is still open, else 0
};
struct Step {
    int nNext;
    unsigned nActions;
};

const Step kSteps[5][8] = {
    // outside tables
    {{0, 0}, {0, 0}, {1, END_P}, {0, DROP}, {0, DROP}, {0, DROP}, {0, DROP}, {0, DROP}},
    // table, no row
    {{1, 0},
     {1, 0},
     {1, END_P | NEW_TR | NEW_TD},
     {3, END_P},
     {4, END_P | NEW_TR},
     {3, DROP},
     {2, DROP},
     {0, OR_4 | END_P}},
    // after a row
    {{2, 0}, {4, NEW_TR | NEW_TD}, {1, 0}, {3, 0}, {4, NEW_TR}, {2, DROP}, {2, DROP}, {0, OR_4}},
    // row, no cell
    {{3, 0}, {4, NEW_TD}, {1, NEW_TD}, {3, END_TR}, {4, 0}, {3, DROP}, {2, 0}, {0, OR_4 | END_TR}},
    // in a cell
    {{4, 0},
     {4, 0},
     {1, 0},
     {3, END_P | END_TD | END_TR},
     {4, END_P | END_TD},
     {3, END_P},
     {2, END_P | END_TD},
     {0, OR_4 | END_P | END_TD | END_TR}},
};

}  // namespace

int TableRepair::Classify(const Element* pElement)
{
    switch (pElement->GetType()) {
    case TAG_TABLE: return 2;
    case TAG_TR: return 3;
    case TAG_TD:
    case TAG_TH: return 4;
    case TAG_ENDTABLE: return 7;
    case TAG_END:
        switch (static_cast<const Element_END*>(pElement)->m_nEndedType) {
        case TAG_TD:
        case TAG_TH: return 5;
        case TAG_TR: return 6;
        default: return 0;
        }
    default: return pElement->IsBox() ? 1 : 0;
    }
}

BOOL TableRepair::Filter(Element* pElement)
{
    if (m_bInserting)
        return TRUE;
    const int nClass = Classify(pElement);
    const Step step = kSteps[m_nState][nClass];
    // Most elements of most pages change nothing here.
    if (step.nActions == 0) {
        m_nState = step.nNext;
        return TRUE;
    }
    // An end of TABLE has already closed its table: its own cell and row
    // ends belong to it.
    Element_TABLE* pTable = nClass == 7 ? static_cast<Element_ENDTABLE*>(pElement)->m_pTable : nullptr;
    m_bInserting = TRUE;
    if (step.nActions & END_P)
        m_pParser->InsertRepairTag("</P>", pTable);
    if (step.nActions & END_TD)
        m_pParser->InsertRepairTag("</TD>", pTable);
    if (step.nActions & END_TR)
        m_pParser->InsertRepairTag("</TR>", pTable);
    if (step.nActions & NEW_TR)
        m_pParser->InsertRepairTag("<TR>", pTable);
    if (step.nActions & NEW_TD)
        m_pParser->InsertRepairTag("<TD>", pTable);
    m_bInserting = FALSE;
    m_nState = step.nNext;
    if (step.nActions & OR_4)
        m_nState = m_pParser->GetInnermostTable() ? 4 : 0;
    return (step.nActions & DROP) ? FALSE : TRUE;
}
