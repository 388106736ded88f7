// The macro commands that fill the user's mail: an address-book entry, a
// prepared message in a compose window, and a folder with its routing rule.
#include "mail/macromail.h"

#include "core/maildata.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "html/macrotag.h"
#include "mail/addrbook.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/msgheader.h"
#include "resources/messages.h"
#include "platform/ui/frame.h"

namespace {

// Address-book fields a page fills (by index), and those it empties.
struct FieldValue {
    // The index SetField takes for the field, paired below with the macro attribute whose text
    // goes into it.
    int nField;
    const char* pszAttribute;
};
const FieldValue kAddressFields[] = {
    {1, "first_name"}, {3, "last_name"}, {6, "work_phone"}, {8, "home_phone"}, {14, "e-mail"},
    {17, "street"},    {18, "city"},     {19, "state"},     {20, "country"},   {21, "zip"},
};
// These are cleared on an existing entry too, so nothing of the earlier person's details stays
// beside the page's values.
const int kEmptiedFields[] = {4, 5, 7, 9, 10, 11, 12, 13, 25, 26};

}  // namespace

// Looks the person up by first and last name together and fills the entry found, or a new one.
// Either name may be empty but not both. The book is borrowed from the application and handed back
// at the end, whether or not anything was written.
void RunMacroAddressBook(Element_VELNARO& step)
{
    const CString strFirst = step.GetTextOrEmpty("first_name");
    const CString strLast = step.GetTextOrEmpty("last_name");
    if ((strFirst.IsEmpty() && strLast.IsEmpty()) || !g_pApp)
        return;
    CAddrBookBase* pShared = g_pApp->GetAddressBook();
    // A shared book of another class gives null here; the step then changes nothing, but the book
    // is still released through pShared.
    auto* pBook = dynamic_cast<CDMAddrBook*>(pShared);
    if (pBook) {
        CAddrEntry* pEntry = pBook->FindEntryByName(strFirst, strLast);
        const bool bNew = pEntry == nullptr;
        if (bNew)
            pEntry = new CDMAddrEntry;
        pEntry->SetField(0, strFirst + " " + strLast);
        for (const FieldValue& f : kAddressFields)
            pEntry->SetField(f.nField, step.GetTextOrEmpty(f.pszAttribute));
        for (int nField : kEmptiedFields)
            pEntry->SetField(nField, CString());
        // A new entry joins the book after its fields are filled. A negative result means the book
        // did not take it, so it is still ours to delete.
        if (bNew && pBook->Append(pEntry, TRUE) < 0)
            delete pEntry;
        // The mark is set before saving and cleared after a successful save, so a failed one
        // leaves the book marked as changed.
        pBook->m_bModified = TRUE;
        if (pBook->Save())
            pBook->m_bModified = FALSE;
    }
    g_pApp->ReleaseAddressBook(pShared);
}

void RunMacroEMail(Element_VELNARO& step)
{
    CString strTo;
    if (!step.ReadText("to", strTo) || !g_pApp)
        return;
    CFrameWnd* pMail = g_pApp->OpenMailWindow();
    if (!pMail)
        return;
    // On the heap because the window gets just its address in the message below; this function
    // does not free it.
    auto* pHeader = new CMsgHeader;
    pHeader->SetField("To", strTo);
    pHeader->SetField("From", step.GetTextOrEmpty("from"));
    pHeader->SetField("Subject", step.GetTextOrEmpty("subject"));
    pHeader->SetField("CC", step.GetTextOrEmpty("cc"));
    pHeader->SetBody(step.GetTextOrEmpty("body"));
    pMail->ActivateFrame(-1);
    // The compose window shows it unchanged; the user sends it.
    pMail->SendMessage(WM_MAIL_COMPOSE_OPEN, 0, reinterpret_cast<LPARAM>(pHeader));
}

namespace {

// Compares the names with == and gives the first match, still owned by the store, or null.
CDMFolderEntry* FindTopFolderByName(const CDMFolder& store, const CString& strName)
{
    for (int i = 0; i < store.GetFolderCount(); ++i) {
        CDMFolderEntry* pEntry = store.GetFolderAt(i);
        if (pEntry && pEntry->m_strName == strName)
            return pEntry;
    }
    return nullptr;
}

}  // namespace

// Works in the order check, ask, change. A folder that already has the name ends the step before
// the question, so running the same page twice leaves the first folder and its rule as they are.
void RunMacroMailFolder(Element_VELNARO& step)
{
    CString strName, strSource;
    if (!step.ReadText("name", strName) || !step.ReadText("source", strSource))
        return;
    // Holds the shared store until this function returns; pFolder and pOld below point into it.
    CMacroFolderStore store;
    if (!store.Get() || FindTopFolderByName(*store.Get(), strName))
        return;
    CString strChange;
    strChange.Format("add the mail folder \"%s\" and file the mail from \"%s\" into it", strName.c_str(),
                     strSource.c_str());
    if (!ConfirmMacroChange(strChange))
        return;
    CDMFolderEntry* pFolder = store.Get()->MakeFolder(strName, CDMFolder::idRoot);
    if (!pFolder)
        return;
    // The source's mail goes to the new folder: a rule the address had of
    // its own goes, after the new one is in.
    CFolderRoute* pOld = store.Get()->FindOwnRoute(strSource);
    // The old rule was looked up before this call. Looked up afterwards, the search could return
    // the rule just added, and RemoveRoute would take out the new one.
    store.Get()->AddRoute(new CFolderRoute(pFolder->m_nFolderId, strName, strSource));
    if (pOld)
        store.Get()->RemoveRoute(pOld);
    store.Get()->Save();
}

// On each early return m_pStore stays null, so Get gives null and the destructor has no use to
// hand back.
CMacroFolderStore::CMacroFolderStore()
{
    if (!g_pApp)
        return;
    CString strAddress;
    g_pApp->GetUserPreferences()->m_mail.GetReturnAddress(strAddress);
    CString strDirectory;
    // This is more than a lookup: an address the mailbox list does not know gets an entry and a
    // directory here.
    if (strAddress.IsEmpty() || !Mailboxes().GetUserMailDirectory(strAddress, strDirectory))
        return;
    m_pStore = Mailboxes().GetFolders();
    // The mail window's store is loaded already; a fresh one is read here.
    if (m_pStore->GetMailboxDirectory().IsEmpty()) {
        // An empty directory marks a store that GetFolders has just made. Loading a store already
        // in use again would replace folders its other users may point to.
        m_pStore->SetMailboxDirectory(strDirectory);
        m_pStore->Load(FALSE);
    }
}

// Pairs with the one GetFolders call of the constructor. The last release deletes the store, so no
// pointer got through Get may be kept past this object.
CMacroFolderStore::~CMacroFolderStore()
{
    if (m_pStore)
        Mailboxes().ReleaseFolders();
}

// Null when there is no store. The entry returned belongs to the store.
CDMFolderEntry* CMacroFolderStore::FindOrAddTopFolder(const CString& strName)
{
    if (!m_pStore)
        return nullptr;
    if (CDMFolderEntry* pEntry = FindTopFolderByName(*m_pStore, strName))
        return pEntry;
    return m_pStore->MakeFolder(strName, CDMFolder::idRoot);
}
