// The macro commands of the mail layer, and the user's folder store as
// they reach it.
#pragma once
#include "platform/base/str.h"

class CDMFolder;
class Element_VELNARO;
class CDMFolderEntry;

// The logged-in user's folder store, shared with the mail window when that
// is open (else read from the mailbox of the user's return address), for
// the life of this object. Get is null without a mailbox.
class CMacroFolderStore {
public:
    CMacroFolderStore();
    ~CMacroFolderStore();
    CMacroFolderStore(const CMacroFolderStore&) = delete;
    CMacroFolderStore& operator=(const CMacroFolderStore&) = delete;

    CDMFolder* Get() const { return m_pStore; }
    // The folder of that name, or a new top-level one (the store saved).
    CDMFolderEntry* FindOrAddTopFolder(const CString& strName);

private:
    CDMFolder* m_pStore = nullptr;
};

// The commands: an address-book entry made or filled, a prepared message
// in a compose window, a folder with its routing rule.
void RunMacroAddressBook(Element_VELNARO& step);
void RunMacroEMail(Element_VELNARO& step);
void RunMacroMailFolder(Element_VELNARO& step);
