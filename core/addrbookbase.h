// The address book as the application holds it: one shared book, built by
// the mail layer on first use and counted by its users (see
// CVelnaroApp::GetAddressBook). The book itself lives in mail/addrbook.h.
#pragma once
#include "platform/base/object.h"

class CAddrEntry;
class CWnd;
class CWordArray;

class CAddrBookBase : public CObject {
public:
    CAddrBookBase() = default;
    ~CAddrBookBase() override = default;

    // The element at a position; null when there is none.
    virtual CAddrEntry* GetEntry(int /*nIndex*/) const { return nullptr; }
    // Lets the user pick entries, filling their positions; 1 for OK, 2 for
    // Cancel or refusal, 0 when there is no book to choose from.
    virtual int ChooseEntries(CWnd* /*pParent*/, int /*nFirstPage*/, CWordArray& /*positions*/) { return 0; }

    int m_nUseCount = 1;
};
