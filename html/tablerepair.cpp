#include "html/tablerepair.h"

BOOL TableRepair::Filter(Element*)
{
    // Every element is kept until the table code repairs the structure.
    (void)m_pParser;
    (void)m_nState;
    return TRUE;
}
