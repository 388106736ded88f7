// The library and standard-address commands.
#include "html/macrocontent.h"

#include "core/velnaroapp.h"
#include "platform/base/file.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "scene/library.h"

// Files a link in the library without asking the user. Category, title and src must all be present
// and not empty, or nothing is touched.
void RunLibrary(Element_VELNARO& step)
{
    CString strCategory, strTitle, strLocation;
    if (!step.ReadText("category", strCategory) || !step.ReadText("title", strTitle) ||
        !step.ReadText("src", strLocation))
        return;
    CLibrary* pLibrary = GetLibrary();
    if (!pLibrary)
        return;
    CSection* pBookcase = pLibrary->FindSection(strCategory);
    // A category seen for the first time gets its section here; AddSection's result is the index
    // GetSection looks up.
    if (!pBookcase)
        pBookcase = pLibrary->GetSection(pLibrary->AddSection(strCategory));
    if (!pBookcase)
        return;
    CBook book;
    book.SetProperties(strTitle, strCategory, strLocation, 0, RGB(0, 0, 255));
    // The book is left out only when the section knows both its title and its location; a known
    // title with a new location is still added.
    if (!(pBookcase->FindBookByTitle(strTitle) && pBookcase->FindBookByLocation(strLocation)))
        pBookcase->AddBook(new CBook(book));
    SaveLibrary();
}

void RunSetUrl(Element_VELNARO& step)
{
    // A missing urlindex becomes -1 and falls out at the range check, as 0 and 18 do.
    const int nIndex = step.GetInteger("urlindex", -1);
    // Entries past the table's end are not made: readers take them as empty.
    if (nIndex < 1 || nIndex > 17 || !g_pApp || nIndex >= g_pApp->GetStandardUrlCount())
        return;
    const CString strAddress = step.GetTextOrEmpty("href");
    CString strChange;
    strChange.Format("change the program's standard address %d to \"%s\"", nIndex, strAddress.c_str());
    if (!ConfirmMacroChange(strChange))
        return;
    if (g_pApp->SetStandardUrl(nIndex, strAddress))
        return;
    CString strText;
    strText.Format("The program's standard address %d could not be saved to %s: the change lasts until the "
                   "program ends.",
                   nIndex, (GetDataBaseDirectory() + "Urls.dat").c_str());
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}
