// The newsroom macro command: a news monitor opened and a source added to
// the news window.
#include "news/macronews.h"

#include "core/velnaroapp.h"
#include "html/macrotag.h"
#include "mail/folderstore.h"
#include "mail/macromail.h"
#include "news/newsdoc.h"
#include "scene/monitors.h"

// Without "monitor" the number is 0, and 3 is passed on as -3. A number outside -8 to 8 opens no
// monitor, yet the source is still added.
void RunMacroNewsroom(Element_VELNARO& step)
{
    const int n = step.GetInteger("monitor", 0);
    if (n >= -8 && n <= 8)
        OpenNewsMonitor(-n);
    if (!g_pApp || !g_pApp->GetNewsFrame())
        return;
    CString strFolder, strGroup, strSource;
    const CString strDisplay = step.GetTextOrEmpty("display_name");
    // The first attribute that can be read wins: "folder", then "newsgroup", then "src". A
    // folder's source is called by "name" or else by the folder attribute; "display_name" serves
    // the other two.
    if (step.ReadText("folder", strFolder)) {
        CMacroFolderStore store;
        CDMFolderEntry* pFolder = store.FindOrAddTopFolder(strFolder);
        if (!pFolder)
            return;
        CString strName;
        if (!step.ReadText("name", strName))
            strName = strFolder;
        AddFolderNewsSource(int(pFolder->m_nFolderId), pFolder->m_strName, strName, 0);
    } else if (step.ReadText("newsgroup", strGroup)) {
        AddNNTPNewsSource(strGroup, strDisplay, 0);
    } else if (step.ReadText("src", strSource)) {
        AddURLNewsSource(strSource, strDisplay, 0);
    }
}
