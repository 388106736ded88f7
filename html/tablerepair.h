// The table repair of a parse: sees every new element before it is added
// and decides whether it is kept.
#pragma once
#include "platform/base/wintypes.h"

class CHtmlParser;
class Element;

class TableRepair {
public:
    explicit TableRepair(CHtmlParser* pParser) : m_pParser(pParser) {}
    // TRUE when the element is to be added.
    BOOL Filter(Element* pElement);

private:
    CHtmlParser* m_pParser;
    int m_nState = 0;
};
